#pragma once

#include "base/scheduler.h"
#include "settings/app_language.h"
#include "shell/file_dialog_port.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The file dialogs of the program: Qt's dialogs, opened window-modal over the given window and
// answering when they close. Each speaks the interface's language as it is when the dialog opens,
// its dates and sizes included, with columns as wide as what they show.
class QtFileDialogs : public FileDialogPort {
public:
    explicit QtFileDialogs(QWidget* window = nullptr) : window_(window) {}
    void setWindow(QWidget* window) { window_ = window; }
    void setLanguage(std::function<AppLanguage()> language) { language_ = std::move(language); }

    Pending<std::optional<QString>> chooseFile(const FileDialogRequest& dialogRequest) override;
    Pending<std::optional<QString>> chooseSaveLocation(const SaveDialogRequest& dialogRequest) override;
    Pending<std::optional<QString>> chooseFolder(const std::optional<QString>& startFolder) override;

    // Makes a save dialog `delay` from now and paints it unseen. A run's first file dialog loads Qt's
    // translation and the pieces of its views, fonts and style, which would otherwise be waited for by
    // the first export or save that asks where.
    void prepareAfter(Scheduler& scheduler, Scheduler::Duration delay);

private:
    // Puts Qt in the interface's language and gives the dialog's parent.
    QWidget* prepare() const;
    std::optional<AppLanguage> language() const;

    QPointer<QWidget> window_;
    std::function<AppLanguage()> language_;
    Scheduler::Handle prepared_;
};
