/*
 * Implements the file dialog, document question and backup store ports without a screen or a disk.
 * A dialog call notes its request, puts a fresh pending answer in a public member and returns it,
 * so a test plays the user by completing that member. The backup store appends its calls to one
 * list: writes and deletes wait on the reply kept there, while listing and reading answer at once
 * from data the test must fill in beforehand.
 */
#pragma once

#include "io/file_error.h"
#include "io/zwischenspeicher.h"
#include "shell/document_dialogs.h"
#include "shell/file_dialog_port.h"

#include <QByteArray>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

// Stand-ins for tests: they note what was asked and keep the answers open for the test to give.

class FakeFileDialogs : public FileDialogPort {
public:
    Pending<std::optional<QString>> chooseFile(const FileDialogRequest& dialogRequest) override
    {
        offen.push_back(dialogRequest);
        // Each call gets its own answer, since the earlier one may already be completed. After a
        // second call the first answer can no longer be reached through this member, so complete
        // it before then.
        openAnswer = Pending<std::optional<QString>>();
        return openAnswer;
    }
    Pending<std::optional<QString>> chooseSaveLocation(const SaveDialogRequest& dialogRequest) override
    {
        saveRequests.push_back(dialogRequest);
        saveAnswer = Pending<std::optional<QString>>();
        return saveAnswer;
    }

    Pending<std::optional<QString>> chooseFolder(const std::optional<QString>& startFolder) override
    {
        folderStarts.push_back(startFolder);
        ordner = Pending<std::optional<QString>>();
        return ordner;
    }

    std::vector<FileDialogRequest> offen;
    std::vector<SaveDialogRequest> saveRequests;
    std::vector<std::optional<QString>> folderStarts;
    Pending<std::optional<QString>> openAnswer;
    Pending<std::optional<QString>> saveAnswer;
    Pending<std::optional<QString>> ordner;
};

// Logs a fixed word per question and leaves its answer in the member for that question. The call
// replaces the member, so a test must complete the answer after the call, not before.
class FakeDocumentDialogs : public DocumentDialogPort {
public:
    Pending<bool> showFirstSaveDialog() override
    {
        opened << QStringLiteral("firstSave");
        firstSave = Pending<bool>();
        return firstSave;
    }
    Pending<std::optional<DiscardChoice>> showDiscardChangesDialog() override
    {
        opened << QStringLiteral("discard");
        discard = Pending<std::optional<DiscardChoice>>();
        return discard;
    }
    Pending<QuitChoice> showQuitConfirm(const QString& message) override
    {
        opened << QStringLiteral("quit");
        messages << message;
        quit = Pending<QuitChoice>();
        return quit;
    }
    Pending<FileChangedChoice> showFileChangedQuestion(const QString& fileName) override
    {
        opened << QStringLiteral("fileChanged");
        // Shares messages with the quit question, while the other questions add nothing there, so
        // positions differ: a discard question followed by this one gives two entries in opened
        // and one in messages.
        messages << fileName;
        fileChanged = Pending<FileChangedChoice>();
        return fileChanged;
    }
    Pending<std::optional<bool>> showBackupQuestion(const QStringList& textLines) override
    {
        opened << QStringLiteral("backups");
        backupLines = textLines;
        backups = Pending<std::optional<bool>>();
        return backups;
    }

    QStringList opened;
    QStringList messages;
    QStringList backupLines;
    Pending<bool> firstSave;
    Pending<std::optional<DiscardChoice>> discard;
    Pending<QuitChoice> quit;
    Pending<FileChangedChoice> fileChanged;
    Pending<std::optional<bool>> backups;
};

// A backup store whose operations wait until the test answers them, in any order it likes.
class FakeBackupStore : public BackupStore {
public:
    struct Call {
        QString art;  // "schreiben", "loeschen", "liste", "lesen"
        QString id;
        std::optional<QString> anzeigeName;
        QString text;
        std::optional<QString> originalPfad;
        Pending<bool> reply;
    };

    // A write answered false fails for the reason set here (none: a failure of another kind).
    Pending<BackupWrite> schreiben(const std::optional<QString>& anzeigeName, const QString& id, const QByteArray& text,
                                   const std::optional<QString>& originalPfad) override
    {
        calls.push_back({QStringLiteral("schreiben"), id, anzeigeName, QString::fromUtf8(text), originalPfad, {}});
        Pending<BackupWrite> written;
        // The test answers with a bool but the caller waits for a BackupWrite, so the reply is
        // translated here. The failure reason is copied at the time of the call; changing
        // writeFailure afterwards affects later writes only.
        calls.back().reply.then([written, why = writeFailure](bool ok) mutable {
            written.complete(ok ? BackupWrite{true, std::nullopt} : BackupWrite{false, why});
        });
        return written;
    }
    Pending<bool> loeschen(const QString& id) override
    {
        calls.push_back({QStringLiteral("loeschen"), id, std::nullopt, {}, std::nullopt, {}});
        return calls.back().reply;
    }
    Pending<std::vector<Sicherung>> liste() override
    {
        calls.push_back({QStringLiteral("liste"), {}, std::nullopt, {}, std::nullopt, {}});
        return Pending<std::vector<Sicherung>>::completed(listed);
    }
    Pending<ReadBackup> readBackup(const Sicherung& sicherung) override
    {
        calls.push_back({QStringLiteral("lesen"), sicherung.id, std::nullopt, {}, std::nullopt, {}});
        // An id missing from contents gives a completed result with its error set, not an answer
        // left open.
        const auto it = contents.find(sicherung.id);
        ReadBackup g;
        if (it == contents.end())
            g.fehler = QStringLiteral("fehlt");
        else
            g = it->second;
        return Pending<ReadBackup>::completed(std::move(g));
    }

    // "schreiben 17-a", "loeschen 17-a" … in the order they reached the store.
    QStringList callLog() const
    {
        // A listing has no id and appears as the bare word: a write of 17-a and then a listing
        // give "schreiben 17-a", "liste".
        QStringList out;
        for (const Call& a : calls)
            out << (a.id.isEmpty() ? a.art : a.art + u' ' + a.id);
        return out;
    }
    // Answers every open write and delete, oldest first.
    void answerAll(bool ok = true)
    {
        // Index and size are read anew in each round, so a call appended while an answer is being
        // delivered is answered in the same pass; an iterator would not survive the vector
        // growing.
        for (size_t i = 0; i < calls.size(); ++i)
            calls[i].reply.complete(ok);
    }

    std::vector<Call> calls;
    std::optional<FileSystemError> writeFailure;
    std::vector<Sicherung> listed;
    std::map<QString, ReadBackup> contents;
};
