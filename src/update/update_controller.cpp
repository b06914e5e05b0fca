/*
 * Runs the update cycle as a state machine around status_: a check reads the manifest, a build
 * newer than the running one becomes an offer, download() fetches and verifies its installer, and
 * launchInstaller() starts it. fetch() serves both checkNow() and autoCheck(). Asynchronous
 * answers that use members first test the shared alive_ flag, because they may arrive after the
 * controller has been destroyed, and disposed_, because they may arrive after dispose(). Status
 * changes are followed by changed(), so observers can read the new state.
 */
#include "update/update_controller.h"

#include "settings/preferences_store.h"
#include "update/update_log.h"

#include <QFile>

#include <utility>

// A running build of 49 becomes 0 in test mode, so a manifest offering build 12 still passes the
// greater-than test of both checks. The scheduler and the preferences are held by reference and
// must outlive the controller.
UpdateController::UpdateController(std::unique_ptr<UpdatePlatform> platform, Scheduler& scheduler,
                                   PreferencesStore& preferences, int runningBuild, bool testMode)
    : platform_(std::move(platform)),
      scheduler_(scheduler),
      preferences_(preferences),
      testMode_(testMode),
      currentBuild_(testMode ? 0 : runningBuild)
{
}

UpdateController::~UpdateController()
{
    // Disposing comes first, while the members still exist, since cancelling a transfer may call
    // straight back into its finished handler. The flag then turns away answers that arrive later.
    dispose();
    *alive_ = false;
}

bool UpdateController::installSupported() const
{
    return platform_->installSupported();
}

QUrl UpdateController::downloadPage() const
{
    return platform_->site().downloadPage;
}

// ready counts as busy although nothing runs: a check or a second download would otherwise
// overwrite the state that holds the verified installer.
bool UpdateController::busy() const
{
    return status_ == UpdateStatus::checking || status_ == UpdateStatus::downloading ||
           status_ == UpdateStatus::verifying || status_ == UpdateStatus::ready;
}

void UpdateController::changed()
{
    if (!disposed_)
        notify();
}

Pending<UpdateController::Fetched> UpdateController::fetch()
{
    Pending<Fetched> result;
    // Copied so that the handler needs neither this nor an alive_ test.
    const UpdateSite site = platform_->site();
    const bool testMode = testMode_;
    platform_->fetchInfo().then([result, site, testMode](const ManifestFetch& f) {
        if (!f.body) {
            updateLog(QStringLiteral("no update information: ") + f.error);
            fulfil(result, Fetched{std::nullopt, f.answered});
            return;
        }
        std::optional<UpdateInfo> offer = UpdateInfo::parse(*f.body, site, testMode);
        if (!offer)
            updateLog(QStringLiteral("manifest unusable"));
        fulfil(result, Fetched{std::move(offer), true});
    });
    return result;
}

Pending<Done> UpdateController::checkNow()
{
    if (disposed_ || busy())
        return Pending<Done>::completed({});
    status_ = UpdateStatus::checking;
    failure_.reset();
    changed();
    Pending<Done> done;
    const std::shared_ptr<bool> alive = alive_;
    fetch().then([this, alive, done](const Fetched& f) {
        // The answer counts only while this check is still the current step. done is fulfilled in
        // any case, so a caller waiting on it is not left hanging.
        if (!*alive || disposed_ || status_ != UpdateStatus::checking) {
            fulfil(done);
            return;
        }
        if (!f.offer) {
            // info_ is left alone in both cases, so an offer from an earlier check survives and
            // acknowledge() can return to it.
            if (f.answered) {
                status_ = UpdateStatus::noInfo;
            } else {
                status_ = UpdateStatus::failed;
                failure_ = UpdateFailure::check;
            }
        } else if (f.offer->build > currentBuild_) {
            info_ = f.offer;
            status_ = UpdateStatus::available;
        } else {
            // With build 49 running, a manifest naming 49 or 48 withdraws any earlier offer;
            // acknowledge() then leads to idle.
            info_.reset();
            status_ = UpdateStatus::upToDate;
        }
        changed();
        fulfil(done);
    });
    return done;
}

void UpdateController::startAutoChecks(std::function<bool()> enabled)
{
    // A second call replaces the running timer instead of adding another beside it.
    autoTimer_.cancel();
    if (disposed_)
        return;
    autoEnabled_ = std::move(enabled);
    if (autoEnabled_ && autoEnabled_())
        autoCheck();
    // The predicate is asked again at each tick, so a changed answer takes effect without a new
    // call.
    autoTimer_ = scheduler_.every(autoInterval, [this] {
        if (autoEnabled_ && autoEnabled_())
            autoCheck();
    });
}

// Works silently: the status never becomes checking, and a failed or empty answer leaves
// everything as it was.
void UpdateController::autoCheck()
{
    if (disposed_ || busy())
        return;
    const std::shared_ptr<bool> alive = alive_;
    fetch().then([this, alive](const Fetched& f) {
        if (!*alive || disposed_ || !f.offer || f.offer->build <= currentBuild_)
            return;
        // A manual check under way decides itself; a download or a ready installer must not be
        // turned back into a mere offer (the dialog would offer a second download beside it).
        if (busy())
            return;
        info_ = f.offer;
        status_ = UpdateStatus::available;
        const QVariant stored = preferences_.value(hintKey);
        // Nothing stored counts as 0. With 49 stored, an offer of 49 raises no hint and 50 does; a
        // stored value that cannot be read as a number raises it too.
        const std::optional<qint64> hinted =
            stored.isValid() ? preferences_value::toInt(stored) : std::optional<qint64>(0);
        if (!hinted || *hinted < info_->build)
            hintPending_ = true;
        changed();
    });
}

Pending<Done> UpdateController::markAutoShown()
{
    hintPending_ = false;
    if (info_) {
        preferences_.setValue(hintKey, info_->build);
        // A store that cannot keep it only means the hint may come once more.
        preferences_.flush();
    }
    return Pending<Done>::completed({});
}

// Leaves only the end results of a check or download; running steps and a ready installer are not
// disturbed.
void UpdateController::acknowledge()
{
    if (status_ != UpdateStatus::upToDate && status_ != UpdateStatus::noInfo && status_ != UpdateStatus::failed)
        return;
    status_ = info_ ? UpdateStatus::available : UpdateStatus::idle;
    failure_.reset();
    changed();
}

void UpdateController::installDeclined()
{
    if (status_ != UpdateStatus::ready)
        return;
    status_ = UpdateStatus::available;
    installerFile_.reset();
    changed();
}

Pending<bool> UpdateController::download()
{
    if (disposed_ || !info_ || busy() || !platform_->installSupported())
        return Pending<bool>::completed(false);
    received_ = 0;
    total_ = 0;
    failure_.reset();
    installerFile_.reset();
    status_ = UpdateStatus::downloading;
    changed();

    // This copy is used for the target, the transfer and the verification, so the file is judged
    // against the same offer it was fetched for.
    const UpdateInfo offer = *info_;
    const std::optional<QString> target = platform_->prepareTarget(offer);
    if (!target) {
        updateLog(QStringLiteral("no folder for the download"));
        status_ = UpdateStatus::failed;
        failure_ = UpdateFailure::download;
        changed();
        return Pending<bool>::completed(false);
    }
    Pending<bool> result;
    const std::shared_ptr<bool> alive = alive_;
    InstallerTransfer transfer =
        platform_->download(offer.url, *target, [this, alive](qint64 received, qint64 total) {
            if (!*alive || disposed_)
                return;
            received_ = received;
            total_ = total;
            changed();
        });
    // Stored before the handler is attached: if that handler runs at once, its reset of the member
    // must come last, or a finished transfer would still look cancellable.
    cancelTransfer_ = transfer.cancel;
    transfer.finished.then([this, alive, result, offer, target](const TransferResult& r) {
        if (!*alive)
            return fulfil(result, false);
        cancelTransfer_ = nullptr;
        if (disposed_)
            return fulfil(result, false);
        if (r.end != TransferEnd::done) {
            if (r.end == TransferEnd::cancelled) {
                // Cancelling is no failure; info_ is still set, so the offer can be downloaded
                // again.
                status_ = UpdateStatus::available;
            } else {
                status_ = UpdateStatus::failed;
                failure_ = UpdateFailure::download;
            }
            changed();
            return fulfil(result, false);
        }
        status_ = UpdateStatus::verifying;
        changed();
        platform_->verify(*target, offer).then([this, alive, result, target](InstallerCheck check) {
            if (!*alive || disposed_)
                return fulfil(result, false);
            // Only ok leads to ready. Other results, notSupported included, delete the file and
            // end as a verify failure.
            if (check == InstallerCheck::ok) {
                installerFile_ = *target;
                status_ = UpdateStatus::ready;
                changed();
                return fulfil(result, true);
            }
            updateLog(QStringLiteral("installer refused: ") + *target);
            QFile::remove(*target);
            status_ = UpdateStatus::failed;
            failure_ = UpdateFailure::verify;
            changed();
            fulfil(result, false);
        });
    });
    return result;
}

void UpdateController::cancelDownload()
{
    if (status_ != UpdateStatus::downloading || !cancelTransfer_)
        return;
    // Moved out before the call, because cancelling may run the finished handler at once, and that
    // handler resets the member while the function would still be executing. The status change is
    // left to that handler.
    auto cancel = std::move(cancelTransfer_);
    cancelTransfer_ = nullptr;
    cancel();
}

Pending<bool> UpdateController::launchInstaller()
{
    if (disposed_ || !installerFile_ || status_ != UpdateStatus::ready)
        return Pending<bool>::completed(false);
    Pending<bool> result;
    const std::shared_ptr<bool> alive = alive_;
    // A successful start keeps the status at ready. The result is fulfilled even when the
    // controller has gone, only the state is then left alone.
    platform_->launchInstaller(*installerFile_).then([this, alive, result](bool started) {
        if (started)
            return fulfil(result, true);
        if (*alive && !disposed_) {
            status_ = UpdateStatus::failed;
            failure_ = UpdateFailure::download;
            changed();
        }
        fulfil(result, false);
    });
    return result;
}

void UpdateController::dispose()
{
    if (disposed_)
        return;
    // Set before the cancel below, so handlers it triggers change no status and notify nobody. A
    // repeated call, such as the destructor's, returns above.
    disposed_ = true;
    autoTimer_.cancel();
    autoEnabled_ = nullptr;
    if (cancelTransfer_) {
        auto cancel = std::move(cancelTransfer_);
        cancelTransfer_ = nullptr;
        cancel();
    }
    disconnect(this, &Observable::changed, nullptr, nullptr);
}
