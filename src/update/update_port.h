#pragma once

#include "base/observable.h"
#include "base/pending.h"
#include "update/update_info.h"

#include <QUrl>

#include <functional>
#include <optional>

enum class UpdateStatus {
    idle,        // nothing known, or a shown result was acknowledged without an offer
    checking,    // a manual check is fetching the manifest
    upToDate,    // the manifest offers no newer build
    noInfo,      // the server answered without a usable manifest
    available,   // a newer build is known
    downloading, // its installer is being downloaded
    verifying,   // the downloaded installer is being verified
    ready,       // the verified installer waits to be started
    failed,      // the last step failed; see the failure
};

enum class UpdateFailure {
    check,    // the manifest was not fetched
    download, // the installer was not downloaded, or not started
    verify,   // the installer failed verification
};

// The update checks, download and installation as the window, the menu bar and the update dialog
// use them; it notifies on every change. The window's main use is the automatic hint; the dialog
// reads the state and drives the download.
class UpdatePort : public Observable {
public:
    virtual UpdateStatus status() const = 0;
    // The offered newer build, while one is known.
    virtual const std::optional<UpdateInfo>& info() const = 0;
    virtual std::optional<UpdateFailure> failure() const = 0;
    // Bytes of the installer received, and expected (0 when the server did not say).
    virtual qint64 received() const = 0;
    virtual qint64 total() const = 0;
    // An automatically found update waits to be offered.
    virtual bool hintPending() const = 0;
    // Whether this system can verify and start an installer; where it cannot, an offer is taken
    // from the download page by hand.
    virtual bool installSupported() const = 0;
    virtual QUrl downloadPage() const = 0;

    // Fetches the manifest unless a check or download is under way.
    virtual Pending<Done> checkNow() = 0;
    // Checks at once when automatic checks are on, then every 24 hours, asking each time.
    virtual void startAutoChecks(std::function<bool()> enabled) = 0;
    // Lowers the hint and remembers the offered build, so it is not offered again automatically.
    virtual Pending<Done> markAutoShown() = 0;
    // A shown result (up to date, no information, a failure) is done with: back to the offer, or idle.
    virtual void acknowledge() = 0;
    // Downloads and verifies the offered installer; true when it is ready to start.
    virtual Pending<bool> download() = 0;
    // Stops a running download at once; it ends back on the offer.
    virtual void cancelDownload() = 0;
    // A ready installer becomes an available update again (a song refused to close).
    virtual void installDeclined() = 0;
    // Starts the downloaded installer to run after the program has ended; false on failure.
    virtual Pending<bool> launchInstaller() = 0;
    // Stops the automatic checks and any transfer; nothing is notified any more.
    virtual void dispose() = 0;
};
