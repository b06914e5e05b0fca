#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "update/update_dialog_state.h"
#include "update/update_port.h"
#include "widgets/overlay_dialog.h"

#include <QObject>
#include <QPointer>

#include <vector>

class AppSettingsController;
class QHBoxLayout;
class QLabel;
class QvDialogButton;
class QvProgressLine;
class UrlOpener;

// The update dialog: a view of the update state that follows it through checking, the offer, the
// download, the verification and failures without being reopened. It closes only through its own
// buttons, and Escape where one of them closes it without an answer (Close, Later); a running check
// or verification has none and ends by itself, a download can be cancelled. Closing acknowledges the
// shown result. The answer is true only when the user chose to install and the installer is ready.
class QvUpdateDialog : public QObject {
    Q_OBJECT
public:
    QvUpdateDialog(QWidget* window, UpdatePort& update, AppSettingsController& settings, Scheduler& scheduler,
                   UrlOpener& opener);

    const Pending<bool>& result() const { return result_; }
    QvOverlayDialog* overlay() const { return overlay_; }
    const UpdateDialogContent& shown() const { return shown_; }
    // The buttons as shown, left to right.
    const std::vector<QvDialogButton*>& buttons() const { return buttons_; }
    QWidget* buttonRow() const { return buttonRow_; }
    QLabel* title() const { return title_; }
    std::vector<QLabel*> lines() const;
    QvProgressLine* progress() const;

private:
    void rebuild();
    void build(const UpdateDialogContent& content);
    void finish(bool install);

    UpdatePort& update_;
    AppSettingsController& settings_;
    Scheduler& scheduler_;
    QPointer<QvOverlayDialog> overlay_;
    UpdateDialogFlow flow_;
    Pending<bool> result_;
    std::optional<bool> chosen_;
    bool closed_ = false;
    UpdateDialogContent shown_;
    QLabel* title_ = nullptr;
    QWidget* body_ = nullptr;
    std::vector<QWidget*> items_;
    QWidget* buttonRow_ = nullptr;
    std::vector<QvDialogButton*> buttons_;
};

// Opens the update dialog over the window.
Pending<bool> showUpdateDialog(QWidget* window, UpdatePort& update, AppSettingsController& settings,
                               Scheduler& scheduler, UrlOpener& opener);
