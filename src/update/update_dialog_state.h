#pragma once

#include "update/update_port.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QvStrings;

// What the update dialog shows, read afresh from the update state on every change: it holds
// nothing of its own.

// One entry of the status block: a line of text, or a thin progress bar.
struct UpdateDialogItem {
    enum class Kind { line, progress };
    Kind kind = Kind::line;
    QString text;
    bool muted = false;
    bool small = false;
    // A progress bar's value from 0 to 1; none: a moving bar.
    std::optional<double> value;

    bool operator==(const UpdateDialogItem&) const = default;
};

enum class UpdateDialogAction { close, later, install, cancel, retry, openDownloadPage };

struct UpdateDialogButton {
    UpdateDialogAction action;
    QString label;
    bool primary = false;

    bool operator==(const UpdateDialogButton&) const = default;
};

struct UpdateDialogContent {
    QString title;
    std::vector<UpdateDialogItem> items;
    // Left to right; none while a check or a verification runs, which end by themselves.
    std::vector<UpdateDialogButton> buttons;
};

namespace update_dialog {

UpdateDialogContent content(const UpdatePort& update, const QvStrings& strings);
// What Escape does: the shown button that closes the dialog without installing (Close, Later); none
// while a check, a download or a verification runs.
std::optional<UpdateDialogAction> escapeAction(const UpdateDialogContent& content);
// Bytes as whole megabytes (1,048,576 bytes), to the nearest.
QString mb(qint64 bytes);

} // namespace update_dialog

// What the dialog's buttons do. The dialog gives the ways to close itself (with the result) and to
// open a page in the browser.
class UpdateDialogFlow {
public:
    UpdateDialogFlow(UpdatePort& update, std::function<void(bool install)> close, std::function<void(const QUrl&)> openUrl)
        : update_(update), close_(std::move(close)), openUrl_(std::move(openUrl))
    {
    }

    void act(UpdateDialogAction action);
    // The dialog has closed by other means; a running install step then closes nothing.
    void closed() { *open_ = false; }

private:
    void install();

    UpdatePort& update_;
    std::function<void(bool)> close_;
    std::function<void(const QUrl&)> openUrl_;
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};
