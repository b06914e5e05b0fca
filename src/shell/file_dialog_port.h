#pragma once

#include "base/pending.h"

#include <QString>
#include <QStringList>

#include <optional>

// An open-file dialog's question: its type group, the extensions and the folder it starts in.
struct FileDialogRequest {
    QString filterGroup;
    QStringList fileExtensions;
    std::optional<QString> startFolder;
};

// A save dialog's question: its one type group, the folder it starts in and the name it proposes.
struct SaveDialogRequest {
    QString filterGroup;
    QStringList fileExtensions;
    std::optional<QString> startFolder;
    QString proposal;
};

// The platform's file dialogs, as everything that opens or writes a file the user chooses asks for
// them: the program shows Qt's dialogs, tests answer by hand.
class FileDialogPort {
public:
    virtual ~FileDialogPort() = default;

    // The chosen file; none when the dialog was cancelled.
    virtual Pending<std::optional<QString>> chooseFile(const FileDialogRequest& dialogRequest) = 0;
    // The location as the user typed or picked it (it may lack the extension); none when cancelled.
    virtual Pending<std::optional<QString>> chooseSaveLocation(const SaveDialogRequest& dialogRequest) = 0;
    // The chosen folder, starting in the given one (or where the platform likes); none when cancelled.
    virtual Pending<std::optional<QString>> chooseFolder(const std::optional<QString>& startFolder) = 0;
};
