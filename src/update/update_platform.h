#pragma once

#include "base/pending.h"
#include "update/update_info.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// One fetch of the manifest.
struct ManifestFetch {
    std::optional<QByteArray> body;
    // Without a body: whether the server (or the test file) still gave an answer (a status other
    // than 200, a body over the cap, an unreadable file), as against no connection, a time-out or a
    // TLS failure.
    bool answered = false;
    // Why there is no body, for the log.
    QString error;
};

enum class TransferEnd { done, cancelled, failed };

struct TransferResult {
    TransferEnd end = TransferEnd::failed;
    QString error;
};

// A running download of an installer.
struct InstallerTransfer {
    Pending<TransferResult> finished;
    // Stops the transfer at once; finished then completes with cancelled. Harmless once finished.
    std::function<void()> cancel;
};

// The outcome of checking a downloaded installer.
enum class InstallerCheck {
    ok,
    failed,       // the check did not run, failed, timed out or printed something unreadable
    unsignedFile, // the signature is not valid
    wrongSigner,
    wrongVersion,
    notSupported, // this system cannot check installers
};

// What the update controller needs of the system: the network, files and the installer steps.
class UpdatePlatform {
public:
    virtual ~UpdatePlatform() = default;

    virtual const UpdateSite& site() const = 0;
    virtual Pending<ManifestFetch> fetchInfo() = 0;
    // A new folder of this download's own, the previous download's folder removed; the installer's
    // path in it, or none when no folder could be made.
    virtual std::optional<QString> prepareTarget(const UpdateInfo& info) = 0;
    // Streams the installer at url into the file target, reporting bytes received and expected
    // (0 when unknown) after every piece.
    virtual InstallerTransfer download(const QUrl& url, const QString& target,
                                       std::function<void(qint64 received, qint64 total)> progress) = 0;
    virtual Pending<InstallerCheck> verify(const QString& file, const UpdateInfo& info) = 0;
    // Starts the installer to run once this program has ended; false when it could not be started.
    virtual Pending<bool> launchInstaller(const QString& file) = 0;
    virtual bool installSupported() const = 0;
};
