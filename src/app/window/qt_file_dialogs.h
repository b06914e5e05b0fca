#pragma once

#include "shell/file_dialog_port.h"

#include <QPointer>
#include <QWidget>

// The file dialogs of the program: Qt's dialogs, opened window-modal over the given window and
// answering when they close.
class QtFileDialogs : public FileDialogPort {
public:
    explicit QtFileDialogs(QWidget* window = nullptr) : window_(window) {}
    void setWindow(QWidget* window) { window_ = window; }

    Pending<std::optional<QString>> dateiWaehlen(const DateiDialogAnfrage& anfrage) override;
    Pending<std::optional<QString>> speicherortWaehlen(const SpeicherDialogAnfrage& anfrage) override;
    Pending<std::optional<QString>> ordnerWaehlen(const std::optional<QString>& startOrdner) override;

private:
    QPointer<QWidget> window_;
};
