// Songs entering the window besides the open dialog: presets, example songs, MusicXML, and the
// crash backups offered at start.

#include "i18n/qv_strings.h"
#include "io/zwischenspeicher.h"
#include "settings/app_settings_controller.h"
#include "shell/app_shell_state.h"
#include "shell/document_dialogs.h"
#include "shell/file_error_text.h"

#include <QDebug>
#include <QFileInfo>

#include <exception>

namespace {

void logFailure(const QString& wo, const std::exception& e)
{
    qDebug().noquote() << QStringLiteral("[Zwischenspeicher] ") + wo + QStringLiteral(": ") +
                              QString::fromUtf8(e.what());
}

// What the message bar says of a backup that could not be read, in the words an open of its file gets.
QString unreadableBackupText(const QvStrings& s, const ReadBackup& loaded, const QString& datei)
{
    // The three cases are tried in order: a failed file read, then a problem in the song itself
    // with its bar, and last "damaged" for a backup that has no song and gives neither reason.
    if (loaded.fileError)
        return s.readError(fileReadErrorDetail(s, *loaded.fileError));
    const QString name = QFileInfo(datei).fileName();
    if (loaded.songError)
        return s.songFileProblem(name, loaded.songError->problem(), loaded.songError->bar());
    return s.songFileProblem(name, VrnProblem::damaged);
}

}  // namespace

Pending<std::optional<QString>> QvAppShellState::fileDialog(const FileDialogRequest& dialogRequest)
{
    // Without a dialog service the answer is an already completed nullopt, which
    // musicXmlImportieren takes as no file chosen.
    if (services_.documents && services_.documents->fileDialogs)
        return services_.documents->fileDialogs->chooseFile(dialogRequest);
    return Pending<std::optional<QString>>::completed(std::nullopt);
}

void QvAppShellState::presetSpeichern()
{
    if (!disposed())
        aktiv().songIoBus.requestPresetSpeichern();
}

Pending<Done> QvAppShellState::beispielLaden(const ExampleSong& exampleSong)
{
    if (disposed())
        return Pending<Done>::completed({});
    std::optional<Song> song;
    try {
        // The optional lets the song be filled inside the try and used after it, so only the
        // loading is covered by the catch.
        song = loadExampleSong(exampleSong);
    } catch (const std::exception&) {
        // An example that cannot be read is left out without a word.
        return Pending<Done>::completed({});
    }
    // The closure owns a copy of the song, as the local one ends with this method. The result is
    // completed once the song is handed over and does not wait for the tab to adopt it.
    inhaltInTab([song = *song](DokumentTab& tab) { tab.songIoBus.requestAdopt(song); });
    return Pending<Done>::completed({});
}

Pending<Done> QvAppShellState::musicXmlImportieren()
{
    Pending<Done> done;
    // The callback captures a raw `this` and may run after this object is gone. The copied flag
    // outlives the object and must be tested before any member is touched.
    const Alive alive = alive_;
    fileDialog({QStringLiteral("MusicXML"),
                 {QStringLiteral("musicxml"), QStringLiteral("xml"), QStringLiteral("mxl")},
                 settings().settings().projectFolderPath})
        .then([=, this](const std::optional<QString>& path) {
            if (*alive && path && !path->isEmpty())
                fileIntoTab([path = *path](DokumentTab& tab, const Pending<bool>& taken) {
                    tab.musicXmlImportBus.requestImport(path, taken);
                });
            // Fulfilled on every route, also without a path or with the window gone, so a caller
            // is not left waiting. It marks the end of the dialog, not of the import, which gets
            // its own `taken`.
            fulfil(done);
        });
    return done;
}

Pending<std::optional<bool>> QvAppShellState::sicherungsFrage(const std::vector<Sicherung>& backupList)
{
    // No answer is different from "no": offerBackupsFromStore deletes the backups on false but
    // leaves them alone on nullopt.
    if (!services_.documents || !services_.documents->questions)
        return Pending<std::optional<bool>>::completed(std::nullopt);
    const QvStrings s(settings().settings().language);
    QStringList textLines;
    for (const Sicherung& b : backupList) {
        // A missing or blank name is replaced by the text for an untitled tab; any other name is
        // shown untrimmed.
        const QString name = b.anzeigeName && !b.anzeigeName->trimmed().isEmpty() ? *b.anzeigeName : s.tabUnbenannt();
        textLines << name + QStringLiteral("   ") + s.sicherungZeit(b.zeit);
    }
    return services_.documents->questions->showBackupQuestion(textLines);
}

// Lists the stored backups, asks about them and then restores or deletes them. Each branch has to
// fulfil `finish` itself, since the start goes on only after it; a new early return must do the
// same.
void QvAppShellState::offerBackupsFromStore(Pending<Done> finish)
{
    BackupStore* backupStore = services_.documents ? services_.documents->backups : nullptr;
    if (!backupStore || disposed())
        return fulfil(finish);
    const Alive alive = alive_;
    backupStore->liste().then([=, this](const std::vector<Sicherung>& liste) {
        if (!*alive || liste.empty())
            return fulfil(finish);
        try {
            sicherungsFrage(liste).then([=, this](const std::optional<bool>& reply) {
                if (!*alive || !reply)
                    return fulfil(finish);
                // With "yes", `finish` waits until restoreFrom has gone through the whole list.
                if (*reply) {
                    sicherungenWiederherstellen(liste).then([finish](const Done&) { fulfil(finish); });
                    return;
                }
                for (const Sicherung& b : liste)
                    backupStore->loeschen(b.id);
                fulfil(finish);
            });
        } catch (const std::exception& e) {
            // The rest of the start goes on whatever happened here.
            logFailure(QStringLiteral("offer abandoned"), e);
            fulfil(finish);
        }
    });
}

Pending<Done> QvAppShellState::sicherungenWiederherstellen(std::vector<Sicherung> backupList)
{
    Pending<Done> done;
    // The list sits behind a shared pointer because the steps run in callbacks after this method
    // has returned; each step passes the same list on with a higher index.
    restoreFrom(std::make_shared<std::vector<Sicherung>>(std::move(backupList)), 0, done);
    return done;
}

// One step of an asynchronous loop: it reads the backup at `next`, places it in a tab and calls
// itself with next + 1. `done` is fulfilled at the end of the list, or earlier when the store or
// the window is gone.
void QvAppShellState::restoreFrom(std::shared_ptr<std::vector<Sicherung>> liste, size_t next,
                                         Pending<Done> done)
{
    BackupStore* backupStore = services_.documents ? services_.documents->backups : nullptr;
    if (!backupStore || disposed() || next >= liste->size())
        return fulfil(done);
    const Alive alive = alive_;
    const Sicherung sicherung = (*liste)[next];
    backupStore->readBackup(sicherung).then([=, this](const ReadBackup& loaded) {
        if (!*alive)
            return fulfil(done);
        // One that cannot be read stays on disk (the store has logged it) and the user is told why, as
        // for a file opened; the others go on.
        if (!loaded.song) {
            // The message captures its data by value, as its text is only built when it is called
            // with the strings.
            postMessage([loaded, datei = sicherung.datei](const QvStrings& s) {
                return WindowMessage{.text = unreadableBackupText(s, loaded, datei)};
            });
            return restoreFrom(liste, next + 1, done);
        }
        const Song song = *loaded.song;
        const VrnEditorState state = loaded.editorState.value_or(VrnEditorState{});
        const QString id = sicherung.id;
        const std::optional<QString> filePath = sicherung.originalPfad;
        // The document the backup was made for, opened again and untouched, takes it back.
        int targetBars = -1;
        // A backup without an original path skips the search and goes through inhaltInTab.
        // Otherwise the first tab with that path and no unsaved changes wins. If tabs 0 and 2 show
        // the file and tab 0 is dirty, targetBars becomes 2; if both are dirty it stays -1, so
        // neither tab's edits are replaced.
        if (filePath) {
            for (size_t i = 0; i < tabs_.size(); ++i) {
                const SongInfoBus& info = tabs_[i]->songInfoBus;
                if (info.filePath() == filePath && !info.dirty()) {
                    targetBars = static_cast<int>(i);
                    break;
                }
            }
        }
        if (targetBars >= 0) {
            tabWechselnAuf(targetBars);
            tabs_[static_cast<size_t>(targetBars)]->songIoBus.requestWiederherstellen(state, id, filePath, song);
        } else {
            inhaltInTab([=](DokumentTab& tab) { tab.songIoBus.requestWiederherstellen(state, id, filePath, song); });
        }
        // The next backup is started through afterFrame, not at once, and only after this one's
        // request has been made, so the backups are handled one by one in list order.
        afterFrame([=, this] { restoreFrom(liste, next + 1, done); });
    });
}
