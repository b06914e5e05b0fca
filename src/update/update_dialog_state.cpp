/*
 * Translates the update state into what the dialog shows, and button presses back into calls on
 * the update port. content() rebuilds title, items and buttons from the port at each call, and
 * escapeAction() chooses among the buttons it produced. UpdateDialogFlow::act() carries out the
 * chosen action; install() closes the dialog with true once a verified installer is ready. The
 * shared open_ flag keeps a download that ends later from closing a dialog already gone.
 */
#include "update/update_dialog_state.h"

#include "i18n/qv_strings.h"

#include <algorithm>
#include <cmath>

namespace update_dialog {

// Halves round up: 1,572,864 bytes are 1.5 and show as 2, while a download shows 0 until it
// reaches 524,288 bytes.
QString mb(qint64 bytes)
{
    return QString::number(std::llround(double(bytes) / 1048576.0));
}

UpdateDialogContent content(const UpdatePort& update, const QvStrings& s)
{
    using Kind = UpdateDialogItem::Kind;
    const UpdateStatus status = update.status();
    const std::optional<UpdateInfo>& info = update.info();
    const auto line = [](QString text, bool muted = false, bool small = false) {
        return UpdateDialogItem{Kind::line, std::move(text), muted, small, std::nullopt};
    };
    const auto progress = [](std::optional<double> value) {
        return UpdateDialogItem{Kind::progress, QString(), false, false, value};
    };
    const QString offer = info ? s.updateAvailable(info->label()) : QString();

    UpdateDialogContent c;
    // info may still hold an offer from an earlier check, so its presence alone does not decide
    // the title: a running or failed check keeps the check title.
    const bool checkTitle = !info || status == UpdateStatus::checking || status == UpdateStatus::upToDate ||
                            status == UpdateStatus::noInfo || update.failure() == UpdateFailure::check;
    c.title = checkTitle ? s.menuCheckUpdates() : s.updateTitle();
    const UpdateDialogButton closeButton{UpdateDialogAction::close, s.reverbClose(), true};

    switch (status) {
    case UpdateStatus::idle:
    case UpdateStatus::upToDate:
        c.items = {line(s.updateUpToDate())};
        c.buttons = {closeButton};
        break;
    case UpdateStatus::checking:
        // No buttons: the check ends by itself, at the latest when the transfer stalls.
        c.items = {line(s.updateChecking(), true), progress(std::nullopt)};
        break;
    case UpdateStatus::noInfo:
        c.items = {line(s.updateNoInfo())};
        c.buttons = {closeButton};
        break;
    case UpdateStatus::available:
    case UpdateStatus::ready:
        c.items = {line(offer), line(s.updateInstalled(), true)};
        if (update.installSupported()) {
            c.items.push_back(line(s.updateInstallHint(), true, true));
            c.buttons = {{UpdateDialogAction::later, s.updateLater(), false},
                         {UpdateDialogAction::install, s.updateInstallNow(), true}};
        } else {
            c.items.push_back(line(s.updateInstallUnsupported(), true, true));
            c.buttons = {{UpdateDialogAction::later, s.updateLater(), false},
                         {UpdateDialogAction::openDownloadPage, s.updateOpenDownloadPage(), true}};
        }
        break;
    case UpdateStatus::downloading: {
        const qint64 total = update.total();
        // Without a known total the bar has no value and just moves. 30 of 120 bytes give 0.25;
        // the clamp holds the bar at 1 if more arrives than was announced.
        const std::optional<double> value =
            total >= 1 ? std::optional<double>(std::clamp(double(update.received()) / double(total), 0.0, 1.0))
                       : std::nullopt;
        c.items = {line(offer), line(s.updateInstalled(), true), progress(value),
                   line(s.updateDownloading(mb(update.received()), total > 0 ? mb(total) : QStringLiteral("?")), true,
                        true)};
        c.buttons = {{UpdateDialogAction::cancel, s.lyricsFlyoutCancel(), false}};
        break;
    }
    // No buttons here, so escapeAction() finds nothing and the dialog stays until the verification
    // ends.
    case UpdateStatus::verifying:
        c.items = {line(offer), progress(std::nullopt), line(s.updateVerifying(), true, true)};
        break;
    case UpdateStatus::failed: {
        const std::optional<UpdateFailure> failure = update.failure();
        // A failure that is neither verify nor download, an unset one included, gets the text of a
        // failed check.
        c.items = {line(failure == UpdateFailure::verify     ? s.updateVerifyFailed()
                        : failure == UpdateFailure::download ? s.updateDownloadFailed()
                                                             : s.updateCheckFailed())};
        c.buttons = {{UpdateDialogAction::retry, s.updateRetry(), false}, closeButton};
        break;
    }
    }
    return c;
}

std::optional<UpdateDialogAction> escapeAction(const UpdateDialogContent& content)
{
    // Searches by action, not position: after a failure Retry stands first, yet Escape picks
    // Close. Cancel is not matched, so Escape does not stop a download.
    for (const UpdateDialogButton& b : content.buttons) {
        if (b.action == UpdateDialogAction::close || b.action == UpdateDialogAction::later)
            return b.action;
    }
    return std::nullopt;
}

} // namespace update_dialog

void UpdateDialogFlow::act(UpdateDialogAction action)
{
    switch (action) {
    case UpdateDialogAction::close:
    case UpdateDialogAction::later:
        close_(false);
        return;
    case UpdateDialogAction::install: install(); return;
    case UpdateDialogAction::cancel: update_.cancelDownload(); return;
    case UpdateDialogAction::retry:
        // A failed check has to be repeated as a check. After a download or verify failure the
        // offer is still known, so the retry goes straight to a new download.
        if (update_.failure() == UpdateFailure::check)
            update_.checkNow();
        else
            install();
        return;
    case UpdateDialogAction::openDownloadPage:
        openUrl_(update_.downloadPage());
        close_(false);
        return;
    }
}

void UpdateDialogFlow::install()
{
    // Verified while the dialog was closed: nothing left to download.
    if (update_.status() == UpdateStatus::ready) {
        close_(true);
        return;
    }
    // The handler takes copies of the flag and the callback instead of this, so it stays valid if
    // the flow is destroyed while the download runs.
    const std::shared_ptr<bool> open = open_;
    const std::function<void(bool)> close = close_;
    update_.download().then([open, close](bool ready) {
        // A false result leaves the dialog on whatever the update state has become.
        if (ready && *open)
            close(true);
    });
}
