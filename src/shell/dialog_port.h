#pragma once

#include "base/pending.h"
#include "model/song.h"
#include "settings/app_settings.h"
#include "shell/dialogs/lyrics_editor.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppSettingsController;
class AudioEnginePort;
class HelpController;
class MidiInputPort;
class PrintModeController;
class SongInfoBus;
class UpdatePort;

// The answer of the new-song title question; no answer is (none, ask again).
struct NewSongTitleAnswer {
    std::optional<QString> titel;
    bool weiterFragen = true;
};

struct StartViewChoice {
    StartView view = StartView::chart;
    // Do not ask again.
    bool remember = false;
};

enum class SettingsDialogPage { general = 0, print = 1, appearance = 2, audio = 3 };

// The dialogs that the window's menus open, for asking a port whether it has them.
enum class WindowDialog {
    settings,
    shortcuts,
    reverb,
    songHeader,
    harmonyAnalysis,
    arrangementCheck,
    helpBrowser,
    tutorial,
    update,
    whatsNew,
    about,
    // The sheet's lyrics editor for the whole song, opened by the song tool bar's lyrics tool.
    lyricsEditor,
};

// The dialogs and the views that open over the window (help, tutorial, update), as the window and
// the sheets open them. The dialogs come later; until then, and in tests, something else answers
// here. Each knows the window it opens over.
class DialogPort {
public:
    virtual ~DialogPort() = default;

    // Whether the dialog really opens here. A port that stands in for dialogs still to come says no
    // for them, and the menus grey the entries that would open them; a port that has the dialog
    // says yes.
    virtual bool offers(WindowDialog) const { return true; }

    // Completes when the report is closed: with the bars of the finding the user clicked to go to
    // them, else empty.
    virtual Pending<std::vector<int>> showArrangementCheckDialog(const Song& song) = 0;
    // The song with the analysis applied, or none when cancelled.
    virtual Pending<std::optional<Song>> showHarmonyAnalysisDialog(AudioEnginePort* engine, const Song& song) = 0;
    // Every edit hands the whole new song to onChange at once; an edit the dialog refuses hands
    // onRefused the reason, for the window's message bar. Completes when the dialog closes.
    virtual Pending<Done> showHeaderSettingsDialog(const Song& song, std::function<void(const Song&)> onChange,
                                                   std::function<void(const QString&)> onRefused,
                                                   bool useInternationalNoteNames) = 0;
    // The first-start language choice; cannot be dismissed; the choice goes into the settings.
    virtual void showLanguagePickerDialog(AppSettingsController& settings) = 0;
    // Cannot be dismissed.
    virtual Pending<NewSongTitleAnswer> showNewSongTitleDialog() = 0;
    virtual void showReverbDialog() = 0;
    virtual void showSettingsDialog(SongInfoBus* songInfoBus, PrintModeController* printMode, MidiInputPort* midi,
                                    SettingsDialogPage initialPage = SettingsDialogPage::general) = 0;
    virtual void showShortcutsDialog() = 0;
    // Cannot be dismissed; none when no choice came back.
    virtual Pending<std::optional<StartViewChoice>> showStartViewDialog() = 0;

    // The help window, at the page of the help node id or at its first chapter; completes when it
    // closes.
    virtual Pending<Done> showHelpBrowser(const std::optional<QString>& openId) = 0;
    // The help slides of the compass (note-edit) tool, under their header.
    virtual void showKompassHelp() = 0;
    // The guided tour, finding its areas through the help controller (the window's when none is
    // given); completes when it ends. While a tour runs, its completion is answered again.
    virtual Pending<Done> showTutorial(HelpController* help) = 0;
    // Cannot be dismissed; true when the user chose to install and the installer is ready.
    virtual Pending<bool> showUpdateDialog(UpdatePort& update) = 0;
    virtual void showWhatsNewDialog() = 0;
    virtual void showAboutDialog() = 0;
    // The lyrics of the whole song, verse by verse; the four verses' slot texts on Apply, none when
    // it was cancelled or dismissed.
    virtual Pending<std::optional<LyricsEditorResult>> showLyricsEditor(const LyricsEditorInput& input) = 0;
};
