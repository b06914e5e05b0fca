#include "update/update_network.h"

#include "update/update_log.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

enum class GetOutcome {
    done,
    cancelled,
    unanswered, // no connection, a time-out, a TLS failure, a transfer cut short
    refused,    // the server answered with something we do not take: a status, a body over the cap
    local,      // the body could not be kept (the file could not be written)
};

struct GetHandlers {
    // After a 200 head, with the announced length or -1; false stops the transfer.
    std::function<bool(qint64 length)> head;
    // Every piece of the body in order; false stops the transfer.
    std::function<bool(const QByteArray& piece)> piece;
    std::function<void(GetOutcome, const QString& error)> end;
};

// One GET over HTTPS on a network manager of its own, which goes with it, closing its connections.
// Every phase (connecting, the head, each piece of the body) has the stall limit; the whole may have
// a deadline. Deletes itself once ended.
class UpdateHttpsGet : public QObject {
public:
    UpdateHttpsGet(Scheduler& scheduler, const QUrl& url, const QSslConfiguration& tls, std::chrono::milliseconds stall,
                   std::optional<std::chrono::milliseconds> deadline, qint64 cap, GetHandlers handlers)
        : scheduler_(scheduler), stall_(stall), cap_(cap), handlers_(std::move(handlers))
    {
        auto* manager = new QNetworkAccessManager(this);
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        QNetworkRequest request(url);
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
        if (deadline)
            deadline_ = scheduler_.after(*deadline, [this] { end(GetOutcome::unanswered, QStringLiteral("Zeitlimit überschritten")); });
    }

    void cancel() { end(GetOutcome::cancelled, QStringLiteral("abgebrochen")); }

private:
    void restartStall()
    {
        stallTimer_ = scheduler_.after(stall_, [this] { end(GetOutcome::unanswered, QStringLiteral("keine Antwort in der Zeit")); });
    }

    void onHead()
    {
        if (ended_ || headSeen_)
            return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        headSeen_ = true;
        restartStall();
        if (status.toInt() != 200) {
            end(GetOutcome::refused, QStringLiteral("HTTP ") + QString::number(status.toInt()));
            return;
        }
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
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
        onHead();
        if (ended_ || !headSeen_)
            return;
        const QByteArray piece = reply_->readAll();
        if (piece.isEmpty())
            return;
        restartStall();
        received_ += piece.size();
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
        onData();
        if (ended_)
            return;
        if (reply_->error() != QNetworkReply::NoError || !headSeen_) {
            end(GetOutcome::unanswered, reply_->errorString());
            return;
        }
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
        ended_ = true;
        stallTimer_.cancel();
        deadline_.cancel();
        if (reply_) {
            disconnect(reply_, nullptr, this, nullptr);
            // A reply that has already failed has nothing left to stop; its connection goes with the
            // network manager.
            if (!reply_->isFinished() && reply_->error() == QNetworkReply::NoError)
                reply_->abort();
        }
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

#ifdef VARNEL_UPDATE_TEST_MODE
// A local installer (test builds): copied piece by piece, one piece per turn of the event loop, so
// that a cancel is seen between pieces. Deletes itself once ended.
class UpdateLocalCopy : public QObject {
public:
    UpdateLocalCopy(Scheduler& scheduler, const QString& source, std::shared_ptr<QFile> target, qint64 cap,
                    std::function<void(qint64, qint64)> progress, Pending<TransferResult> finished)
        : scheduler_(scheduler), source_(source), target_(std::move(target)), cap_(cap), progress_(std::move(progress)),
          finished_(std::move(finished))
    {
        if (!source_.open(QIODevice::ReadOnly) || !target_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            next_ = scheduler_.after(Scheduler::Duration(0), [this] { end(TransferEnd::failed, QStringLiteral("Testdatei nicht lesbar")); });
            return;
        }
        total_ = source_.size();
        next_ = scheduler_.after(Scheduler::Duration(0), [this] { step(); });
    }

    void cancel() { end(TransferEnd::cancelled, QStringLiteral("abgebrochen")); }

private:
    void step()
    {
        const QByteArray piece = source_.read(64 * 1024);
        if (piece.isEmpty())
            return end(TransferEnd::done, {});
        received_ += piece.size();
        if (received_ > cap_ || target_->write(piece) != piece.size())
            return end(TransferEnd::failed, QStringLiteral("Testdatei nicht kopierbar"));
        if (progress_)
            progress_(received_, total_);
        next_ = scheduler_.after(Scheduler::Duration(0), [this] { step(); });
    }

    void end(TransferEnd how, const QString& error)
    {
        if (ended_)
            return;
        ended_ = true;
        next_.cancel();
        target_->close();
        deleteLater();
        fulfil(finished_, TransferResult{how, error});
    }

    Scheduler& scheduler_;
    QFile source_;
    std::shared_ptr<QFile> target_;
    qint64 cap_;
    std::function<void(qint64, qint64)> progress_;
    Pending<TransferResult> finished_;
    Scheduler::Handle next_;
    qint64 total_ = 0;
    qint64 received_ = 0;
    bool ended_ = false;
};
#endif

} // namespace

struct QtUpdatePlatform::Impl {
    // Asking for the system's TLS settings loads the TLS backend and its libraries; the program only
    // needs them once it fetches something, not while it starts.
    std::optional<QSslConfiguration> tls;
    QList<QPointer<UpdateHttpsGet>> running;

    const QSslConfiguration& tlsConfig()
    {
        if (!tls)
            tls = QSslConfiguration::defaultConfiguration();
        return *tls;
    }

    UpdateHttpsGet* track(UpdateHttpsGet* get)
    {
        running.removeAll(nullptr);
        running.append(get);
        return get;
    }

#ifdef VARNEL_UPDATE_TEST_MODE
    QList<QPointer<UpdateLocalCopy>> copies;

    UpdateLocalCopy* trackCopy(UpdateLocalCopy* copy)
    {
        copies.removeAll(nullptr);
        copies.append(copy);
        return copy;
    }
#endif
};

QtUpdatePlatform::QtUpdatePlatform(Scheduler& scheduler, UpdateSite site, std::unique_ptr<InstallerSystem> installer,
                                   UpdateLimits limits)
    : impl_(std::make_unique<Impl>()),
      scheduler_(scheduler),
      site_(std::move(site)),
      installer_(std::move(installer)),
      limits_(limits),
      downloadRoot_(QDir::tempPath())
{
}

QtUpdatePlatform::~QtUpdatePlatform()
{
    const auto running = impl_->running;
    for (const QPointer<UpdateHttpsGet>& get : running) {
        if (get)
            get->cancel();
    }
#ifdef VARNEL_UPDATE_TEST_MODE
    const auto copies = impl_->copies;
    for (const QPointer<UpdateLocalCopy>& copy : copies) {
        if (copy)
            copy->cancel();
    }
#endif
}

void QtUpdatePlatform::setTestManifest([[maybe_unused]] const QString& path)
{
#ifdef VARNEL_UPDATE_TEST_MODE
    testManifest_ = path;
#endif
}

void QtUpdatePlatform::setTls(const QSslConfiguration& tls)
{
    impl_->tls = tls;
}

void QtUpdatePlatform::setDownloadRoot(const QString& folder)
{
    downloadRoot_ = folder;
}

Pending<ManifestFetch> QtUpdatePlatform::fetchInfo()
{
#ifdef VARNEL_UPDATE_TEST_MODE
    if (testManifest_) {
        QFile file(*testManifest_);
        if (!file.open(QIODevice::ReadOnly))
            return Pending<ManifestFetch>::completed({std::nullopt, true, QStringLiteral("Testdatei nicht lesbar")});
        QByteArray body = file.read(limits_.manifestCap + 1);
        if (body.size() > limits_.manifestCap)
            return Pending<ManifestFetch>::completed({std::nullopt, true, QStringLiteral("Testdatei zu groß")});
        return Pending<ManifestFetch>::completed({std::move(body), true, {}});
    }
#endif
    Pending<ManifestFetch> result;
    auto body = std::make_shared<QByteArray>();
    impl_->track(new UpdateHttpsGet(
        scheduler_, site_.manifestUrl(), impl_->tlsConfig(), limits_.stall, limits_.manifestDeadline, limits_.manifestCap,
        {{},
         [body](const QByteArray& piece) {
             body->append(piece);
             return true;
         },
         [body, result](GetOutcome outcome, const QString& error) {
             if (outcome == GetOutcome::done)
                 fulfil(result, ManifestFetch{*body, true, {}});
             else
                 fulfil(result, ManifestFetch{std::nullopt, outcome == GetOutcome::refused, error});
         }}));
    return result;
}

std::optional<QString> QtUpdatePlatform::prepareTarget(const UpdateInfo& info)
{
    if (!folder_.isEmpty()) {
        QDir(folder_).removeRecursively();
        folder_.clear();
    }
    // A folder of its own, made with a name nobody could foresee and open to this user only, so that
    // nothing else can put a file where the installer is checked and then started.
    QDir().mkpath(downloadRoot_);
    QTemporaryDir dir(QDir(downloadRoot_).filePath(QStringLiteral("varnel-update-XXXXXX")));
    if (!dir.isValid())
        return std::nullopt;
    dir.setAutoRemove(false);
    folder_ = dir.path();
    return QDir(folder_).filePath(info.fileName());
}

InstallerTransfer QtUpdatePlatform::download(const QUrl& url, const QString& target,
                                             std::function<void(qint64 received, qint64 total)> progress)
{
    InstallerTransfer transfer;
    Pending<TransferResult> finished = transfer.finished;
    auto file = std::make_shared<QFile>(target);
    auto received = std::make_shared<qint64>(0);
    auto total = std::make_shared<qint64>(0);
#ifdef VARNEL_UPDATE_TEST_MODE
    if (url.isLocalFile()) {
        QPointer<UpdateLocalCopy> copy = impl_->trackCopy(
            new UpdateLocalCopy(scheduler_, url.toLocalFile(), file, limits_.installerCap, std::move(progress), finished));
        transfer.cancel = [copy] {
            if (copy)
                copy->cancel();
        };
        return transfer;
    }
#endif
    if (url.scheme() != QLatin1StringView("https")) {
        finished.complete({TransferEnd::failed, QStringLiteral("keine https-Adresse")});
        transfer.cancel = [] {};
        return transfer;
    }
    QPointer<UpdateHttpsGet> get = impl_->track(new UpdateHttpsGet(
        scheduler_, url, impl_->tlsConfig(), limits_.stall, std::nullopt, limits_.installerCap,
        {[file, total](qint64 length) {
             *total = std::max<qint64>(length, 0);
             return file->open(QIODevice::WriteOnly | QIODevice::Truncate);
         },
         [file, received, total, progress](const QByteArray& piece) {
             if (file->write(piece) != piece.size())
                 return false;
             *received += piece.size();
             if (progress)
                 progress(*received, *total);
             return true;
         },
         [file, finished](GetOutcome outcome, const QString& error) {
             file->close();
             const TransferEnd end = outcome == GetOutcome::done        ? TransferEnd::done
                                     : outcome == GetOutcome::cancelled ? TransferEnd::cancelled
                                                                        : TransferEnd::failed;
             if (end == TransferEnd::failed)
                 updateLog(QStringLiteral("Download fehlgeschlagen: ") + error);
             fulfil(finished, TransferResult{end, error});
         }}));
    transfer.cancel = [get] {
        if (get)
            get->cancel();
    };
    return transfer;
}

Pending<InstallerCheck> QtUpdatePlatform::verify(const QString& file, const UpdateInfo& info)
{
    return installer_->verify(file, info);
}

Pending<bool> QtUpdatePlatform::launchInstaller(const QString& file)
{
    return installer_->launch(file);
}

bool QtUpdatePlatform::installSupported() const
{
    return installer_->supported();
}
