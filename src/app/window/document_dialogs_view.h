#pragma once

#include "shell/document_dialogs.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppSettingsController;

// A question over the window in the look of the document questions: the text and a right-aligned row
// of buttons, the keyboard on the last one, drawn as the default. A click beside it does not close
// it; Escape does, without an answer. Answers with the index of the button pressed.
Pending<std::optional<int>> showDocumentQuestion(QWidget* window, const QString& text, const QStringList& buttons);

// The document questions as the program shows them: modal boxes in the panel colour over the window,
// in the interface language of the moment they open.
class QvDocumentDialogs : public DocumentDialogPort {
public:
    QvDocumentDialogs(AppSettingsController& settings, QWidget* window = nullptr)
        : settings_(settings), window_(window)
    {
    }
    void setWindow(QWidget* window) { window_ = window; }

    Pending<bool> showFirstSaveDialog() override;
    Pending<std::optional<DiscardChoice>> showDiscardChangesDialog() override;
    Pending<QuitChoice> showQuitConfirm(const QString& message) override;
    Pending<FileChangedChoice> showFileChangedQuestion(const QString& fileName) override;
    Pending<std::optional<bool>> showBackupQuestion(const QStringList& textLines) override;

private:
    AppSettingsController& settings_;
    QPointer<QWidget> window_;
};
