/*
 * Fetches the update manifest into memory, streams an installer to disk, and leaves checking and
 * starting it to the installer system. A caller goes from fetchInfo() through prepareTarget(),
 * which makes the folder, to download(), verify() and launchInstaller(). Both kinds of HTTPS
 * transfer share the one client that client() opens at first need, so extra authorities have to be
 * set before then. Their callbacks hold buffers and files by shared pointer, because they run
 * after the function that started them has returned.
 */
#include "update/update_network.h"

#include "update/https_module.h"
#include "update/update_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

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
            // A failed open is also reported in a later turn, so the caller already holds its
            // transfer when the result arrives.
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
        // The read at the end of the file comes back empty and ends the copy: 150000 bytes give
        // pieces of 65536, 65536 and 18928, and the fourth turn completes it.
        if (piece.isEmpty())
            return end(TransferEnd::done, {});
        received_ += piece.size();
        // The cap is tested first, so the piece that crosses it is not written; a file of exactly
        // cap_ bytes passes.
        if (received_ > cap_ || target_->write(piece) != piece.size())
            return end(TransferEnd::failed, QStringLiteral("Testdatei nicht kopierbar"));
        if (progress_)
            progress_(received_, total_);
        next_ = scheduler_.after(Scheduler::Duration(0), [this] { step(); });
    }

    // Only the first end counts, so a later cancel changes nothing. The waiting turn is cancelled
    // so that step() does not run on a closed file, and the target is closed before the result is
    // given, so its receiver finds the bytes written out. The deletion is deferred because the
    // call may come from within step().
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
#ifdef VARNEL_UPDATE_TEST_MODE
    QList<QPointer<UpdateLocalCopy>> copies;

    UpdateLocalCopy* trackCopy(UpdateLocalCopy* copy)
    {
        // Copies that have deleted themselves read as null here; dropping them keeps the list from
        // growing with each download.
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
    // The transfers still running end, cancelled, while the platform is whole.
    client_.reset();
#ifdef VARNEL_UPDATE_TEST_MODE
    // Walks a copy of the list, since completing a result may run code that changes the original.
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

void QtUpdatePlatform::setExtraAuthorities(const QStringList& pemFiles)
{
    extraAuthorities_ = pemFiles;
}

void QtUpdatePlatform::setHttpsClient(std::unique_ptr<HttpsClient> client)
{
    client_ = std::move(client);
}

HttpsClient* QtUpdatePlatform::client(QString& error)
{
    // A reason kept in clientError_ stops further attempts, so later calls return null with the
    // same text instead of opening the module again.
    if (!client_ && clientError_.isEmpty()) {
        client_ = openHttpsClient(httpsModuleNear(QCoreApplication::applicationDirPath()), scheduler_,
                                  extraAuthorities_, &clientError_);
        if (!client_)
            updateLog(clientError_);
    }
    error = clientError_;
    return client_.get();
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
        // One byte over the cap is enough to show that the file is too large without loading the
        // rest: manifestCap bytes pass, manifestCap + 1 do not.
        QByteArray body = file.read(limits_.manifestCap + 1);
        if (body.size() > limits_.manifestCap)
            return Pending<ManifestFetch>::completed({std::nullopt, true, QStringLiteral("Testdatei zu groß")});
        return Pending<ManifestFetch>::completed({std::move(body), true, {}});
    }
#endif
    QString noClient;
    HttpsClient* https = client(noClient);
    if (!https)
        return Pending<ManifestFetch>::completed({std::nullopt, false, noClient});
    Pending<ManifestFetch> result;
    auto body = std::make_shared<QByteArray>();
    https->get(
        GetRequest{site_.manifestUrl(), limits_.stall, limits_.manifestDeadline, limits_.manifestCap},
        {{},
         [body](const QByteArray& piece) {
             body->append(piece);
             return true;
         },
         [body, result](GetOutcome outcome, const QString& error) {
             // Of the ends without a body, only refused is reported as an answer from the server.
             if (outcome == GetOutcome::done)
                 fulfil(result, ManifestFetch{*body, true, {}});
             else
                 fulfil(result, ManifestFetch{std::nullopt, outcome == GetOutcome::refused, error});
         }});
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
    // Otherwise the folder would be deleted when dir goes out of scope at the return. From here
    // folder_ records it and the next call removes it, so a path from an earlier call must no
    // longer be used.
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
        // Calling an empty std::function throws, so a transfer that never started still gets a
        // cancel that does nothing.
        transfer.cancel = [] {};
        return transfer;
    }
    QString noClient;
    HttpsClient* https = client(noClient);
    if (!https) {
        finished.complete({TransferEnd::failed, noClient});
        transfer.cancel = [] {};
        return transfer;
    }
    // Unlike the manifest, an installer has no deadline for the whole, only the stall limit
    // between pieces: 512 MiB at 1 MiB per second takes 512 seconds, far more than the manifest's
    // 15. A negative length becomes 0, which stands for an unknown total.
    transfer.cancel = https->get(
        GetRequest{url, limits_.stall, std::nullopt, limits_.installerCap},
        {[file, total](qint64 length) {
             *total = std::max<qint64>(length, 0);
             return file->open(QIODevice::WriteOnly | QIODevice::Truncate);
         },
         [file, received, total, progress](const QByteArray& piece) {
             // A short write, as on a full disk, returns false before the piece is counted or
             // reported.
             if (file->write(piece) != piece.size())
                 return false;
             *received += piece.size();
             if (progress)
                 progress(*received, *total);
             return true;
         },
         [file, finished](GetOutcome outcome, const QString& error) {
             // Closing flushes the file, so its bytes are handed to the system before a receiver
             // of the result goes on to verify it.
             file->close();
             const TransferEnd end = outcome == GetOutcome::done        ? TransferEnd::done
                                     : outcome == GetOutcome::cancelled ? TransferEnd::cancelled
                                                                        : TransferEnd::failed;
             if (end == TransferEnd::failed)
                 updateLog(QStringLiteral("download failed: ") + error);
             fulfil(finished, TransferResult{end, error});
         }});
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
