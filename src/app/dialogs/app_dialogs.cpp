/*
 * Opens the program's dialogs over its window. Each method hands the work to a free function and
 * adds what this object holds, such as the settings, the scheduler and the background work. Every
 * method that shows a dialog asks host() first: without a window to open over, those that return a
 * Pending complete it at once with an empty or negative answer, so a waiting caller still goes on,
 * and the others do nothing. Callbacks that open something later hold the window in a QPointer and
 * check it again. Only the settings dialog leaves state between calls, a flag that bars a second
 * one.
 */
#include "app/dialogs/app_dialogs.h"

#include "app/dialogs/about_dialog_view.h"
#include "app/dialogs/lyrics_dialog_view.h"
#include "app/dialogs/arrangement_check_dialog_view.h"
#include "app/dialogs/harmony_analysis_dialog_view.h"
#include "app/dialogs/header_settings_dialog_view.h"
#include "app/dialogs/reverb_dialog_view.h"
#include "app/dialogs/settings_dialog_view.h"
#include "app/dialogs/shortcuts_dialog_view.h"
#include "app/dialogs/start_questions_view.h"
#include "app/dialogs/update_dialog_view.h"
#include "app/dialogs/whats_new_dialog_view.h"
#include "app/help/help_browser_view.h"
#include "app/sheet/form_dialogs_view.h"
#include "base/background_work.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/help/help_mode.h"

QWidget* QvAppDialogs::host() const
{
    // The hidden test goes to the top-level window, as window_ may be a widget inside it, but
    // window_ itself is handed out. A window_ already destroyed reads as null through the QPointer
    // and gives null as well.
    return window_ && !window_->window()->isHidden() ? window_.data() : nullptr;
}

Pending<Done> QvAppDialogs::showHeaderSettingsDialog(const Song& song, std::function<void(const Song&)> onChange,
                                                     std::function<void(const QString&)> onRefused,
                                                     bool useInternationalNoteNames)
{
    QWidget* window = host();
    if (!window)
        return Pending<Done>::completed({});
    // Copied once, so the help and the cut question opened from this dialog keep the language it
    // opened in, even if the setting changes meanwhile.
    const AppLanguage language = settings_.settings().language;
    // The help about keys opens over the dialog, so over the whole window, not over its sheet area.
    QPointer<QWidget> over(window->window());
    // The help callback captures the scheduler through this local reference and so does not need
    // this object.
    Scheduler& scheduler = scheduler_;
    // A time signature that would cut notes or chords asks with the question a signature set from a
    // bar asks, over the song header.
    TimeSigCutQuestion askCut = [over, language](const std::vector<bar_form::TimeSigOverflow>& overflow) {
        // With the window gone nobody can be asked, so the question counts as answered with no.
        if (!over)
            return Pending<bool>::completed(false);
        return QtSheetDialogs(over, [language] { return language; }).showTimeSigCutDialog(overflow);
    };
    // The leading :: is needed here and in the methods below: inside the class the plain name
    // would find the method itself and hide the free function.
    return ::showHeaderSettingsDialog(
        window, QvStrings(language), song, std::move(onChange), std::move(onRefused), useInternationalNoteNames,
        [over, &scheduler, language] {
            if (!over)
                return Pending<Done>::completed({});
            return ::showHelpBrowser(over, scheduler, language, helpTargetFor(QStringLiteral("dialog.key")));
        },
        std::move(askCut));
}

// Works on the settings passed in, not on settings_.
void QvAppDialogs::showLanguagePickerDialog(AppSettingsController& settings)
{
    if (QWidget* window = host())
        ::showLanguagePickerDialog(window, settings);
}

Pending<NewSongTitleAnswer> QvAppDialogs::showNewSongTitleDialog()
{
    QWidget* window = host();
    if (!window)
        return Pending<NewSongTitleAnswer>::completed({});
    return ::showNewSongTitleDialog(window, QvStrings(settings_.settings().language));
}

void QvAppDialogs::showReverbDialog()
{
    if (QWidget* window = host())
        ::showReverbDialog(window, settings_);
}

void QvAppDialogs::showShortcutsDialog()
{
    if (QWidget* window = host())
        ::showShortcutsDialog(window, settings_);
}

Pending<std::optional<StartViewChoice>> QvAppDialogs::showStartViewDialog()
{
    QWidget* window = host();
    if (!window)
        return Pending<std::optional<StartViewChoice>>::completed(std::nullopt);
    return ::showStartViewDialog(window, QvStrings(settings_.settings().language));
}

namespace {

// Makes a thread pool only when no work is given; otherwise the owning pointer stays null and
// nothing is built for nothing.
std::unique_ptr<BackgroundWork> ownAnalysisWork(BackgroundWork* given)
{
    return given ? nullptr : std::make_unique<ThreadPoolWork>();
}

} // namespace

// ownWork_ is declared before work_ in the class and so is initialised first; the other way round,
// work_ would bind through a pointer not yet set. *ownWork_ is reached only when work is null,
// which is just when ownWork_ holds something. Work that is given is kept by reference and must
// outlive this object.
QvAppDialogs::QvAppDialogs(HelpViews& help, AppSettingsController& settings, Scheduler& scheduler, UrlOpener& opener,
                           BackgroundWork* work)
    : QvHelpDialogs(help),
      settings_(settings),
      scheduler_(scheduler),
      opener_(opener),
      ownWork_(ownAnalysisWork(work)),
      work_(work ? *work : *ownWork_)
{
}

// Defined here, where BackgroundWork is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
QvAppDialogs::~QvAppDialogs() = default;

Pending<std::optional<Song>> QvAppDialogs::showHarmonyAnalysisDialog(AudioEnginePort* engine, const Song& song)
{
    QWidget* window = host();
    if (!window)
        return Pending<std::optional<Song>>::completed(std::nullopt);
    // The help opens over the dialog that asks for it, so over the whole window, not under its veil.
    const QPointer<QWidget> over(window->window());
    // The language is read when the help opens, not when the dialog does, unlike in
    // showHeaderSettingsDialog.
    AnalysisDialogServices services{settings_, scheduler_, work_, [this, over](const QString& node) {
                                        if (over)
                                            ::showHelpBrowser(over, scheduler_, settings_.settings().language,
                                                              node);
                                    }};
    return ::showHarmonyAnalysisDialog(window, services, engine, song);
}

Pending<std::vector<int>> QvAppDialogs::showArrangementCheckDialog(const Song& song)
{
    QWidget* window = host();
    if (!window)
        return Pending<std::vector<int>>::completed({});
    // openHelp stays empty, as the arrangement check's view does not call it.
    return ::showArrangementCheckDialog(window, AnalysisDialogServices{settings_, scheduler_, work_, {}}, song);
}

Pending<std::optional<LyricsEditorResult>> QvAppDialogs::showLyricsEditor(const LyricsEditorInput& input)
{
    QWidget* window = host();
    if (!window)
        return Pending<std::optional<LyricsEditorResult>>::completed(std::nullopt);
    return ::showLyricsEditorDialog(window, settings_, input);
}

Pending<bool> QvAppDialogs::showUpdateDialog(UpdatePort& update)
{
    QWidget* window = host();
    if (!window)
        return Pending<bool>::completed(false);
    return ::showUpdateDialog(window, update, settings_, scheduler_, opener_);
}

void QvAppDialogs::showWhatsNewDialog()
{
    if (QWidget* window = host())
        ::showWhatsNewDialog(window, QvStrings(settings_.settings().language));
}

void QvAppDialogs::showAboutDialog()
{
    if (QWidget* window = host())
        ::showAboutDialog(window, QvStrings(settings_.settings().language), opener_);
}

void QvAppDialogs::showSettingsDialog(SongInfoBus* songInfoBus, PrintModeController* printMode, MidiInputPort* midi,
                                      SettingsDialogPage initialPage)
{
    QWidget* window = host();
    if (!window || settingsOpen_)
        return;
    // Set before the dialog is shown: if its answer were complete at once, the continuation would
    // clear the flag first, and setting it afterwards would bar the settings dialog for good.
    settingsOpen_ = true;
    ::showSettingsDialog(window, {settings_, scheduler_, status_, output_, picks_},
                         {songInfoBus, printMode, midi, int(initialPage)})
        .then([this](const Done&) { settingsOpen_ = false; });
}
