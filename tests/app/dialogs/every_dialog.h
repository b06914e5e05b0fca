/*
 * Keeps one table of named openers, so that a test can run the same check over each dialog listed
 * in it. The test builds a fresh Rig for a row, calls open on it, flushes the clock and takes the
 * topmost entry of the rig's dialogs(). The Rig owns the fakes and the settings that the openers
 * pass on, and it has to outlive the dialogs opened with it. The song and lyrics builders supply
 * content that fills the larger dialogs.
 */
#pragma once

// Every dialog of the program, opened over a rig's window as its menu, tool bar or sheet opens it:
// for the tests that hold for all of them.

#include "app/dialogs/about_dialog_view.h"
#include "app/dialogs/arrangement_check_dialog_view.h"
#include "app/dialogs/chord_types_dialog_view.h"
#include "app/dialogs/harmony_analysis_dialog_view.h"
#include "app/dialogs/header_settings_dialog_view.h"
#include "app/dialogs/lyrics_dialog_view.h"
#include "app/dialogs/reverb_dialog_view.h"
#include "app/dialogs/settings_dialog_view.h"
#include "app/dialogs/shortcuts_dialog_view.h"
#include "app/dialogs/start_questions_view.h"
#include "app/dialogs/whats_new_dialog_view.h"
#include "app/sheet/form_dialogs_view.h"
#include "app/window/document_dialogs_view.h"

#include "app/dialogs/dialog_rig.h"
#include "audio/fake_audio_engine.h"
#include "base/fake_background_work.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "shell/fake_ports.h"
#include "support/harmony_bars.h"
#include "support/song_form_builder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace every_dialog {

// What a dialog of the table is opened with; each dialog takes what it needs.
struct Rig : DialogRig {
    explicit Rig(AppLanguage language) : DialogRig(language, QSize(1200, 900)) {}

    // Passes the rig's own fake work, so the analysis is finished when the opener calls
    // work.finishAll() and not at some moment of a real thread.
    AnalysisDialogServices analysis() { return {settings, clock, work, [](const QString&) {}}; }
    // Makes a new object on each call, which is gone at the end of the caller's statement while
    // the dialog stays open. The lambda reads the language when it is asked, so a later change of
    // the settings counts.
    QtSheetDialogs sheet() { return QtSheetDialogs(&window, [this] { return settings.settings().language; }); }
    QvStrings strings() const { return QvStrings(settings.settings().language); }

    FakeBackgroundWork work;
    FakeAudioEngine engine;
    // The clock is a member of the base and therefore already built here; the same holds for the
    // settings and window used by questions below.
    StatusOverlayController status{clock};
    FakeAudioOutputDevice output;
    FakeMidiInput midi;
    QvDocumentDialogs questions{settings, &window};
    std::vector<Pending<Done>> opened;
};

// A song whose last bars carry melody, numbered into four digits: bars 995 to 1003 are listed.
inline Song longSong()
{
    Song song;
    // Indexes count from 0 and bars from 1: indexes 0 to 993 give 994 empty bars, and indexes 994
    // to 1002 give the nine bars with notes, 995 to 1003.
    for (int i = 0; i < 1003; ++i)
        song.bars.push_back(i < 994 ? std::make_shared<const Bar>() : makeBar({{60, 1}, {64, 1}, {67, 1}, {64, 1}}));
    return song;
}

// A sung lead sheet whose bars get four suggestions and the note that another chord fits the chain
// better, the widest rows the chord list has.
inline Song sungSong()
{
    // The test data directory comes from the environment, so the test run has to set it.
    QFile file(QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(QStringLiteral("print/hundred_bars.vrn")));
    // ADD_FAILURE marks the test as failed but does not leave the function; the decoder then gets
    // an empty byte array.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "the sung song is missing";
    return VrnFile::decodeUtf8(file.readAll());
}

// Two lines of four bars, the first verse written.
inline LyricsEditorInput lyricsInput()
{
    LyricsEditorInput in;
    in.verses[0] = {QStringLiteral("Oh"), QStringLiteral("when"), QStringLiteral("the"), QStringLiteral("saints"),
                    QStringLiteral("go"), QStringLiteral("march"), QStringLiteral("ing"), QStringLiteral("in")};
    // The other verses get eight empty syllables, as many as the first verse has words, so each
    // verse fills the same slots.
    for (int v = 1; v < kLyricsVerses; ++v)
        in.verses[size_t(v)] = std::vector<QString>(8);
    // Four slots in each of two lines make the eight entries of a verse; the sum has to change
    // together with the verses.
    in.slotsPerLine = {4, 4};
    return in;
}

// A row of the table: the name goes into the trace of a failing test, and open drops whatever the
// show function returns, so a test finds the dialog through the rig.
struct Dialog {
    const char* name;
    std::function<void(Rig&)> open;
};

// Built on the first call and kept until the program ends, so the reference stays valid. The
// openers capture nothing and take all they need from the rig they are given, so a row can be
// opened again on another rig.
inline const std::vector<Dialog>& dialogs()
{
    // The four settings rows differ only in their last number, 0 to 3, so that each page is opened
    // as a dialog of its own.
    static const std::vector<Dialog> table = {
        {"about", [](Rig& r) { showAboutDialog(&r.window, r.strings(), r.browser); }},
        {"what's new", [](Rig& r) { showWhatsNewDialog(&r.window, r.strings()); }},
        {"shortcuts", [](Rig& r) { showShortcutsDialog(&r.window, r.settings); }},
        {"chord types", [](Rig& r) { showChordTypesDialog(&r.window, r.strings()); }},
        {"reverb", [](Rig& r) { showReverbDialog(&r.window, r.settings); }},
        {"language question", [](Rig& r) { showLanguagePickerDialog(&r.window, r.settings); }},
        {"title question", [](Rig& r) { showNewSongTitleDialog(&r.window, r.strings()); }},
        {"start view question", [](Rig& r) { showStartViewDialog(&r.window, r.strings()); }},
        {"settings: general",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 0}); }},
        {"settings: print",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 1}); }},
        {"settings: appearance",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 2}); }},
        {"settings: audio",
         [](Rig& r) { showSettingsDialog(&r.window, {r.settings, r.clock, &r.status, &r.output}, {nullptr, nullptr, &r.midi, 3}); }},
        {"factory reset", [](Rig& r) { confirmResetDefaults(&r.window, r.strings()); }},
        {"harmony analysis",
         [](Rig& r) {
             // Shown first, finished after: finishAll() completes the work the dialog has started,
             // so tests meet the card with its results. The two openers below keep the same order.
             showHarmonyAnalysisDialog(&r.window, r.analysis(), &r.engine, longSong());
             r.work.finishAll();
         }},
        {"harmony analysis of a sung song",
         [](Rig& r) {
             showHarmonyAnalysisDialog(&r.window, r.analysis(), &r.engine, sungSong());
             r.work.finishAll();
         }},
        {"arrangement check",
         [](Rig& r) {
             showArrangementCheckDialog(&r.window, r.analysis(), song_form_test::formSong(". S S"));
             r.work.finishAll();
         }},
        {"time signature", [](Rig& r) { r.sheet().showTimeSigDialog(1000, TimeSig{3, 4}); }},
        {"time-signature cut", [](Rig& r) { r.sheet().showTimeSigCutDialog({{1000, 2, 3}, {1001, 1, 0}}); }},
        {"own notes", [](Rig& r) { r.sheet().showManualNotesHelp(); }},
        {"first save", [](Rig& r) { r.questions.showFirstSaveDialog(); }},
        {"discard changes", [](Rig& r) { r.questions.showDiscardChangesDialog(); }},
        {"quit", [](Rig& r) { r.questions.showQuitConfirm(r.strings().quitConfirmMessage(QStringLiteral("Blues"))); }},
        {"file changed elsewhere", [](Rig& r) { r.questions.showFileChangedQuestion(QStringLiteral("Blues.vrn")); }},
        {"backup", [](Rig& r) { r.questions.showBackupQuestion({QStringLiteral("Blues, 10:15")}); }},
        {"song header",
         [](Rig& r) {
             // The callbacks ignore what the dialog hands out, and the last one returns a Pending
             // that nothing completes.
             showHeaderSettingsDialog(&r.window, r.strings(), Song{}, [](const Song&) {}, [](const QString&) {}, true,
                                      [] { return Pending<Done>(); });
         }},
        {"lyrics", [](Rig& r) { showLyricsEditorDialog(&r.window, r.settings, lyricsInput()); }},
        {"package licences", [](Rig& r) { showPackageLicenses(&r.window, r.strings()); }},
    };
    return table;
}

}  // namespace every_dialog
