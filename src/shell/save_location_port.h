#pragma once

#include "base/pending.h"
#include "shell/file_dialog_port.h"

#include <QString>

#include <optional>

// What a save dialog is asked: one file type with its extension, the folder it opens in and the
// name it proposes.
struct SaveLocationRequest {
    QString typeGroup;  // "PDF", "MIDI", …
    QString extension;  // without the dot
    std::optional<QString> initialFolder{};
    QString suggestedName{};
};

// The platform's save dialog as exports use it: the chosen location, or none when cancelled.
class SaveLocationPort {
public:
    virtual ~SaveLocationPort() = default;
    virtual Pending<std::optional<QString>> askSaveLocation(const SaveLocationRequest& request) = 0;
};

// For tests: answers every request with the location set beforehand and keeps the last request.
class FakeSaveLocation : public SaveLocationPort {
public:
    std::optional<QString> answer{};
    std::optional<SaveLocationRequest> lastRequest{};
    int asked = 0;

    Pending<std::optional<QString>> askSaveLocation(const SaveLocationRequest& request) override
    {
        lastRequest = request;
        ++asked;
        return Pending<std::optional<QString>>::completed(answer);
    }
};

// The save dialog of the platform's file dialogs, as exports ask for it.
class FileDialogSaveLocation : public SaveLocationPort {
public:
    explicit FileDialogSaveLocation(FileDialogPort* dialogs) : dialogs_(dialogs) {}

    // No file dialogs: as if cancelled.
    Pending<std::optional<QString>> askSaveLocation(const SaveLocationRequest& r) override
    {
        if (!dialogs_)
            return Pending<std::optional<QString>>::completed(std::nullopt);
        return dialogs_->chooseSaveLocation(SaveDialogRequest{
            .filterGroup = r.typeGroup, .fileExtensions = {r.extension}, .startFolder = r.initialFolder, .proposal = r.suggestedName});
    }

private:
    FileDialogPort* dialogs_;
};
