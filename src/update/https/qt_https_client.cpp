/*
 * Runs HTTPS downloads as self-deleting transfer objects and keeps weak pointers to them, so that
 * the client can cancel what is still running. Within a transfer, Qt's signals lead through the
 * head, the body pieces and the finish, and each step first makes sure that the one before it has
 * been handled. Success, refusal, time-out and cancelling all go through end(), which settles the
 * outcome once and reports it to the caller's end handler.
 */
#include "update/https/qt_https_client.h"

#include "base/scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>

#include <utility>

// One GET over HTTPS on a network manager of its own, which goes with it, closing its connections.
// Every phase (connecting, the head, each piece of the body) has the stall limit; the whole may have
// a deadline. Deletes itself once ended.
class UpdateHttpsGet : public QObject {
public:
    UpdateHttpsGet(Scheduler& scheduler, const GetRequest& get, const QSslConfiguration& tls, GetHandlers handlers)
        : scheduler_(scheduler), stall_(get.stall), cap_(get.cap), handlers_(std::move(handlers))
    {
        auto* manager = new QNetworkAccessManager(this);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QNetworkRequest request(get.url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // The body as sent, so that its length can be held against Content-Length.
        request.setRawHeader("Accept-Encoding", "identity");
        request.setSslConfiguration(tls);
        reply_ = manager->get(request);
        connect(reply_, &QNetworkReply::encrypted, this, [this] { restartStall(); });
        connect(reply_, &QNetworkReply::metaDataChanged, this, [this] { onHead(); });
        connect(reply_, &QNetworkReply::readyRead, this, [this] { onData(); });
        connect(reply_, &QNetworkReply::finished, this, [this] { onFinished(); });
        restartStall();
        // Counted from the start of the transfer and not renewed by progress, unlike the stall
        // limit.
        if (get.deadline)
            deadline_ = scheduler_.after(*get.deadline, [this] { end(GetOutcome::unanswered, QStringLiteral("Zeitlimit überschritten")); });
    }

    void cancel() { end(GetOutcome::cancelled, QStringLiteral("abgebrochen")); }

private:
    void restartStall()
    {
        stallTimer_ = scheduler_.after(stall_, [this] { end(GetOutcome::unanswered, QStringLiteral("keine Antwort in der Zeit")); });
    }

    void onHead()
    {
        // Called by the signal and again from onData, so headSeen_ keeps the checks and the head
        // handler to one run.
        if (ended_ || headSeen_)
            return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        headSeen_ = true;
        restartStall();
        // Redirects are not followed, so they end here too: a 301 is refused as "HTTP 301".
        if (status.toInt() != 200) {
            end(GetOutcome::refused, QStringLiteral("HTTP ") + QString::number(status.toInt()));
            return;
        }
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        // -1 means that no length was announced. The cap is then enforced only on the bytes
        // received, and onFinished skips its length comparison.
        length_ = length.isValid() ? length.toLongLong() : -1;
        if (length_ > cap_) {
            end(GetOutcome::refused, QStringLiteral("angekündigt zu groß: ") + QString::number(length_));
            return;
        }
        if (handlers_.head && !handlers_.head(length_))
            end(GetOutcome::local, QStringLiteral("Ziel nicht beschreibbar"));
    }

    void onData()
    {
        if (ended_)
            return;
        // The head handler must have run before the first piece is handed on. It may also end the
        // transfer, hence the second look at ended_.
        onHead();
        if (ended_ || !headSeen_)
            return;
        const QByteArray piece = reply_->readAll();
        if (piece.isEmpty())
            return;
        restartStall();
        received_ += piece.size();
        // Checked before the piece is handed on: with a cap of 100 and 90 bytes received, a piece
        // of 20 makes 110 and never reaches the handler.
        if (received_ > cap_) {
            end(GetOutcome::refused, QStringLiteral("größer als erlaubt"));
            return;
        }
        if (handlers_.piece && !handlers_.piece(piece))
            end(GetOutcome::local, QStringLiteral("Ziel nicht beschreibbar"));
    }

    void onFinished()
    {
        if (ended_)
            return;
        // Takes what is still buffered, so that received_ is complete before it is compared below.
        onData();
        if (ended_)
            return;
        if (reply_->error() != QNetworkReply::NoError || !headSeen_) {
            end(GetOutcome::unanswered, reply_->errorString());
            return;
        }
        // A connection closed early can look like a normal finish. With 1000 bytes announced and
        // 600 received, the outcome is unanswered, not done.
        if (length_ >= 0 && received_ != length_) {
            end(GetOutcome::unanswered, QStringLiteral("Länge ") + QString::number(received_) +
                                            QStringLiteral(" statt ") + QString::number(length_));
            return;
        }
        end(GetOutcome::done, {});
    }

    void end(GetOutcome outcome, const QString& error)
    {
        if (ended_)
            return;
        // Set before anything else, so that a cancel coming from the end handler finds the
        // transfer ended and returns.
        ended_ = true;
        stallTimer_.cancel();
        deadline_.cancel();
        if (reply_) {
            // abort() emits finished itself; without the disconnect it would call back into this
            // object.
            disconnect(reply_, nullptr, this, nullptr);
            // A reply that has already failed has nothing left to stop; its connection goes with the
            // network manager.
            if (!reply_->isFinished() && reply_->error() == QNetworkReply::NoError)
                reply_->abort();
        }
        // The handler is moved out and the others are dropped before it is called, which releases
        // what they captured. deleteLater keeps this object alive until control is back in the
        // event loop, so the handler may still use the cancel function.
        auto endHandler = std::move(handlers_.end);
        handlers_ = {};
        deleteLater();
        if (endHandler)
            endHandler(outcome, error);
    }

    Scheduler& scheduler_;
    std::chrono::milliseconds stall_;
    qint64 cap_;
    GetHandlers handlers_;
    QPointer<QNetworkReply> reply_;
    Scheduler::Handle stallTimer_;
    Scheduler::Handle deadline_;
    bool headSeen_ = false;
    bool ended_ = false;
    qint64 length_ = -1;
    qint64 received_ = 0;
};

QtHttpsClient::QtHttpsClient(Scheduler& scheduler, std::optional<QSslConfiguration> tls)
    : scheduler_(scheduler), tls_(std::move(tls))
{
}

QtHttpsClient::~QtHttpsClient()
{
    // A copy, because an end handler run by cancel() may reach get(), which changes running_.
    const auto running = running_;
    for (const QPointer<UpdateHttpsGet>& get : running) {
        if (get)
            get->cancel();
    }
}

std::function<void()> QtHttpsClient::get(const GetRequest& request, GetHandlers handlers)
{
    // Kept after the first fetch, so later transfers use the same configuration.
    if (!tls_)
        tls_ = QSslConfiguration::defaultConfiguration();
    // Transfers that deleted themselves have left null pointers behind.
    running_.removeAll(nullptr);
    QPointer<UpdateHttpsGet> get = new UpdateHttpsGet(scheduler_, request, *tls_, std::move(handlers));
    running_.append(get);
    // Holds only the weak pointer, so it may be called after the transfer or the client is gone.
    return [get] {
        if (get)
            get->cancel();
    };
}
