#pragma once

#include "base/pending.h"

#include <QString>
#include <QStringList>

#include <optional>

// The answers of the close or quit question and of the question before unsaved changes are replaced.
enum class QuitChoice { save, discard, cancel };
enum class DiscardChoice { save, discard, cancel };
// The answer before a save over a song file that someone else wrote since the page read or wrote it.
enum class FileChangedChoice { overwrite, saveAs, cancel };

// The questions of a document's life: before a song's first save, before unsaved changes are
// replaced or closed, before a save over a file changed elsewhere, and at start about crash backups. Each is modal and answers once.
class DocumentDialogPort {
public:
    virtual ~DocumentDialogPort() = default;

    // True to go on to the save dialog.
    virtual Pending<bool> showFirstSaveDialog() = 0;
    // None when the dialog closed without a choice.
    virtual Pending<std::optional<DiscardChoice>> showDiscardChangesDialog() = 0;
    // Titled "Unsaved changes" with the given message; closed without a choice it answers cancel.
    virtual Pending<QuitChoice> showQuitConfirm(const QString& message) = 0;
    // The song's file (its bare name given) was written elsewhere since this page read or wrote it;
    // closed without a choice it answers cancel.
    virtual Pending<FileChangedChoice> showFileChangedQuestion(const QString& fileName) = 0;
    // One line per backup (name and time). True restores, false discards, none leaves them for the
    // next start.
    virtual Pending<std::optional<bool>> showBackupQuestion(const QStringList& textLines) = 0;
};
