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

void logFehler(const QString& wo, const std::exception& e)
{
    qDebug().noquote() << QStringLiteral("[Zwischenspeicher] ") + wo + QStringLiteral(": ") +
                              QString::fromUtf8(e.what());
}

// What the message bar says of a backup that could not be read, in the words an open of its file gets.
QString unreadableBackupText(const QvStrings& s, const GeleseneSicherung& gelesen, const QString& datei)
{
    if (gelesen.fileError)
        return s.readError(fileReadErrorDetail(s, *gelesen.fileError));
    const QString name = QFileInfo(datei).fileName();
    if (gelesen.songError)
        return s.songFileProblem(name, gelesen.songError->problem(), gelesen.songError->bar());
    return s.songFileProblem(name, VrnProblem::damaged);
}

}  // namespace

Pending<std::optional<QString>> QvAppShellState::dateiDialog(const DateiDialogAnfrage& anfrage)
{
    if (dienste_.documents && dienste_.documents->fileDialogs)
        return dienste_.documents->fileDialogs->dateiWaehlen(anfrage);
    return Pending<std::optional<QString>>::completed(std::nullopt);
}

void QvAppShellState::presetSpeichern()
{
    if (!disposed())
        aktiv().songIoBus.requestPresetSpeichern();
}

Pending<Done> QvAppShellState::beispielLaden(const ExampleSong& beispiel)
{
    if (disposed())
        return Pending<Done>::completed({});
    std::optional<Song> song;
    try {
        song = loadExampleSong(beispiel);
    } catch (const std::exception&) {
        // An example that cannot be read is left out without a word.
        return Pending<Done>::completed({});
    }
    inhaltInTab([song = *song](DokumentTab& tab) { tab.songIoBus.requestAdopt(song); });
    return Pending<Done>::completed({});
}

Pending<Done> QvAppShellState::musicXmlImportieren()
{
    Pending<Done> ende;
    const Alive alive = alive_;
    dateiDialog({QStringLiteral("MusicXML"),
                 {QStringLiteral("musicxml"), QStringLiteral("xml"), QStringLiteral("mxl")},
                 settings().settings().projectFolderPath})
        .then([=, this](const std::optional<QString>& path) {
            if (*alive && path && !path->isEmpty())
                dateiInTab([path = *path](DokumentTab& tab, const Pending<bool>& taken) {
                    tab.musicXmlImportBus.requestImport(path, taken);
                });
            fulfil(ende);
        });
    return ende;
}

Pending<std::optional<bool>> QvAppShellState::sicherungsFrage(const std::vector<Sicherung>& sicherungen)
{
    if (!dienste_.documents || !dienste_.documents->questions)
        return Pending<std::optional<bool>>::completed(std::nullopt);
    const QvStrings s(settings().settings().language);
    QStringList zeilen;
    for (const Sicherung& b : sicherungen) {
        const QString name = b.anzeigeName && !b.anzeigeName->trimmed().isEmpty() ? *b.anzeigeName : s.tabUnbenannt();
        zeilen << name + QStringLiteral("   ") + s.sicherungZeit(b.zeit);
    }
    return dienste_.documents->questions->showBackupQuestion(zeilen);
}

void QvAppShellState::sicherungenAusSpeicherAnbieten(Pending<Done> fertig)
{
    SicherungsSpeicher* speicher = dienste_.documents ? dienste_.documents->backups : nullptr;
    if (!speicher || disposed())
        return fulfil(fertig);
    const Alive alive = alive_;
    speicher->liste().then([=, this](const std::vector<Sicherung>& liste) {
        if (!*alive || liste.empty())
            return fulfil(fertig);
        try {
            sicherungsFrage(liste).then([=, this](const std::optional<bool>& antwort) {
                if (!*alive || !antwort)
                    return fulfil(fertig);
                if (*antwort) {
                    sicherungenWiederherstellen(liste).then([fertig](const Done&) { fulfil(fertig); });
                    return;
                }
                for (const Sicherung& b : liste)
                    speicher->loeschen(b.id);
                fulfil(fertig);
            });
        } catch (const std::exception& e) {
            // The rest of the start goes on whatever happened here.
            logFehler(QStringLiteral("Angebot abgebrochen"), e);
            fulfil(fertig);
        }
    });
}

Pending<Done> QvAppShellState::sicherungenWiederherstellen(std::vector<Sicherung> sicherungen)
{
    Pending<Done> ende;
    wiederherstellenAb(std::make_shared<std::vector<Sicherung>>(std::move(sicherungen)), 0, ende);
    return ende;
}

void QvAppShellState::wiederherstellenAb(std::shared_ptr<std::vector<Sicherung>> liste, size_t next,
                                         Pending<Done> ende)
{
    SicherungsSpeicher* speicher = dienste_.documents ? dienste_.documents->backups : nullptr;
    if (!speicher || disposed() || next >= liste->size())
        return fulfil(ende);
    const Alive alive = alive_;
    const Sicherung sicherung = (*liste)[next];
    speicher->lesen(sicherung).then([=, this](const GeleseneSicherung& gelesen) {
        if (!*alive)
            return fulfil(ende);
        // One that cannot be read stays on disk (the store has logged it) and the user is told why, as
        // for a file opened; the others go on.
        if (!gelesen.song) {
            meldung([gelesen, datei = sicherung.datei](const QvStrings& s) {
                return FensterMeldung{.text = unreadableBackupText(s, gelesen, datei)};
            });
            return wiederherstellenAb(liste, next + 1, ende);
        }
        const Song song = *gelesen.song;
        const VrnEditorState state = gelesen.editorState.value_or(VrnEditorState{});
        const QString id = sicherung.id;
        const std::optional<QString> pfad = sicherung.originalPfad;
        // The document the backup was made for, opened again and untouched, takes it back.
        int ziel = -1;
        if (pfad) {
            for (size_t i = 0; i < tabs_.size(); ++i) {
                const SongInfoBus& info = tabs_[i]->songInfoBus;
                if (info.filePath() == pfad && !info.dirty()) {
                    ziel = static_cast<int>(i);
                    break;
                }
            }
        }
        if (ziel >= 0) {
            tabWechselnAuf(ziel);
            tabs_[static_cast<size_t>(ziel)]->songIoBus.requestWiederherstellen(state, id, pfad, song);
        } else {
            inhaltInTab([=](DokumentTab& tab) { tab.songIoBus.requestWiederherstellen(state, id, pfad, song); });
        }
        nachFrame([=, this] { wiederherstellenAb(liste, next + 1, ende); });
    });
}
