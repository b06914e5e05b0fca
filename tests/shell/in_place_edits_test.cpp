#include "shell/in_place_edits.h"

#include "base/fake_scheduler.h"
#include "shell/dokument_tab.h"
#include "shell_state_rig.h"
#include "support/qstring_printer.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace in_place_edits_test {

namespace {

// An editor that notes each time it is ended and closes then, as the real ones do.
struct Editor {
    Editor(InPlaceEdits& edits, QStringList& log, QString name) : log_(log), name_(std::move(name))
    {
        open = edits.open([this] { end(); });
    }
    void end()
    {
        log_ << name_;
        if (onEnd)
            onEnd();
        open.close();
    }
    InPlaceEdits::Open open;
    std::function<void()> onEnd;

private:
    QStringList& log_;
    QString name_;
};

} // namespace

// Each open editor is ended once: one that a commit of another opens on the way too, one that
// another's commit closes not, and a second round asked for from inside an ending adds nothing.
TEST(InPlaceEdits, EndAllEndsEachOpenEditorOnce)
{
    InPlaceEdits edits;
    QStringList log;
    Editor chord(edits, log, QStringLiteral("chord"));
    Editor label(edits, log, QStringLiteral("label"));
    Editor tempo(edits, log, QStringLiteral("tempo"));
    std::optional<Editor> opened;
    // The chord's commit asks for a round of its own and closes the label's field.
    chord.onEnd = [&] {
        edits.endAll();
        label.open.close();
    };
    // The tempo's commit opens another editor.
    tempo.onEnd = [&] { opened.emplace(edits, log, QStringLiteral("opened")); };
    ASSERT_TRUE(edits.anyOpen());
    edits.endAll();
    EXPECT_EQ(log, (QStringList{QStringLiteral("chord"), QStringLiteral("tempo"), QStringLiteral("opened")}));
    EXPECT_FALSE(edits.anyOpen());

    // Nothing open: a round ends nothing. A closed editor is not reached again.
    edits.endAll();
    EXPECT_EQ(log.size(), 3);
    Editor later(edits, log, QStringLiteral("later"));
    later.open.close();
    edits.endAll();
    EXPECT_EQ(log.size(), 3);
}

// Every request a tab's sheet takes ends the tab's open editors before the request is set: what an
// editor commits never meets a request half set (an undo step published during an undo request
// would run that undo in the middle of the commit).
TEST(InPlaceEdits, EveryRequestOnATabsBusesEndsItsEditorsBeforeItIsSet)
{
    struct Case {
        const char* name;
        std::function<void(DokumentTab&)> request;
        std::function<bool(const DokumentTab&)> pending;
    };
    const auto io = [](const DokumentTab& t) { return t.songIoBus.intent().has_value(); };
    const auto undo = [](const DokumentTab& t) { return t.undoRedoBus.request().has_value(); };
    const auto transpose = [](const DokumentTab& t) {
        return t.transposeBus.pendingTranspose() || t.transposeBus.pendingTransposeBy()
               || t.transposeBus.pendingOctaveShift();
    };
    const auto info = [](const DokumentTab& t) {
        const SongInfoBus& b = t.songInfoBus;
        return b.pendingTempoBpm() || b.pendingBarsPerLine() || b.pendingAutoChordNotesMode() || b.editRequested()
               || b.pendingPristine();
    };
    const auto aktion = [](const DokumentTab& t) { return t.tabAktionBus.aktion().has_value(); };
    const Case cases[] = {
        {"save", [](DokumentTab& t) { t.songIoBus.requestSave(); }, io},
        {"save as", [](DokumentTab& t) { t.songIoBus.requestSaveAs(); }, io},
        {"open", [](DokumentTab& t) { t.songIoBus.requestOpenPath(QStringLiteral("/songs/a.vrn")); }, io},
        {"load preset",
         [](DokumentTab& t) { t.songIoBus.requestPresetLaden(QStringLiteral("/p.vrn"), std::nullopt, std::nullopt); },
         io},
        {"save preset", [](DokumentTab& t) { t.songIoBus.requestPresetSpeichern(); }, io},
        {"adopt", [](DokumentTab& t) { t.songIoBus.requestAdopt(Song()); }, io},
        {"restore",
         [](DokumentTab& t) { t.songIoBus.requestWiederherstellen({}, QStringLiteral("1"), std::nullopt, Song()); },
         io},
        {"new song with title", [](DokumentTab& t) { t.songIoBus.requestNeuMitTitel(QStringLiteral("Blues")); }, io},
        {"undo", [](DokumentTab& t) { t.undoRedoBus.requestUndo(); }, undo},
        {"redo", [](DokumentTab& t) { t.undoRedoBus.requestRedo(); }, undo},
        {"transpose to", [](DokumentTab& t) { t.transposeBus.requestTranspose(2); }, transpose},
        {"transposed copy", [](DokumentTab& t) { t.transposeBus.requestTransposeSaveAs(2, QStringLiteral("D")); },
         transpose},
        {"transpose by", [](DokumentTab& t) { t.transposeBus.requestTransposeBy(1); }, transpose},
        {"octave", [](DokumentTab& t) { t.transposeBus.requestOctaveShift(12, false); }, transpose},
        {"bar menu", [](DokumentTab& t) { t.barMutationBus.request(BarMutationIntent::insertBarAfter); },
         [](const DokumentTab& t) { return t.barMutationBus.intent().has_value(); }},
        {"PDF", [](DokumentTab& t) { t.pdfExportBus.requestExport(); },
         [](const DokumentTab& t) { return t.pdfExportBus.action().has_value(); }},
        {"MusicXML export", [](DokumentTab& t) { t.musicXmlExportBus.requestExport(); },
         [](const DokumentTab& t) { return t.musicXmlExportBus.pending(); }},
        {"MusicXML import", [](DokumentTab& t) { t.musicXmlImportBus.requestImport(QStringLiteral("/a.xml")); },
         [](const DokumentTab& t) { return t.musicXmlImportBus.path().has_value(); }},
        {"song tool", [](DokumentTab& t) { t.songToolsBus.request(SongToolAction::lyrics); },
         [](const DokumentTab& t) { return t.songToolsBus.action().has_value(); }},
        {"tempo", [](DokumentTab& t) { t.songInfoBus.requestTempoUpdate(96); }, info},
        {"bars per line", [](DokumentTab& t) { t.songInfoBus.requestBarsPerLineUpdate(2); }, info},
        {"chord notes",
         [](DokumentTab& t) { t.songInfoBus.requestAutoChordNotesModeUpdate(AutoChordNotesMode::triad); }, info},
        {"song header", [](DokumentTab& t) { t.songInfoBus.requestEdit(); }, info},
        {"pristine", [](DokumentTab& t) { t.songInfoBus.markPristine(); }, info},
        {"close", [](DokumentTab& t) { t.tabAktionBus.schliessenAnfragen(); }, aktion},
        {"copy", [](DokumentTab& t) { t.tabAktionBus.kopieAnfragen(); }, aktion},
    };
    FakeScheduler clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DokumentTab tab(clock);
        QStringList log;
        Editor chord(tab.inPlaceEdits, log, QStringLiteral("chord"));
        std::optional<bool> pendingWhenEnded;
        chord.onEnd = [&] { pendingWhenEnded = c.pending(tab); };
        c.request(tab);
        EXPECT_EQ(log, QStringList{QStringLiteral("chord")});
        EXPECT_EQ(pendingWhenEnded, false);
        EXPECT_TRUE(c.pending(tab)) << "the request is set afterwards";
    }
}

// What the window does without a bus: leaving the tab in front for another, taking it for a file,
// playing and the audio exports end its editors first; the other tab's are left alone.
TEST(InPlaceEdits, TheWindowEndsTheEditorsOfTheTabInFrontBeforeItLeavesOrPlaysIt)
{
    struct Case {
        const char* name;
        std::function<void(ShellStateRig&)> run;
    };
    const Case cases[] = {
        {"switch", [](ShellStateRig& r) { r.state->tabWechselnAuf(0); }},
        {"next tab", [](ShellStateRig& r) { r.state->tabWeiter(1); }},
        {"new tab", [](ShellStateRig& r) { r.state->neuerTab(); }},
        {"file into the tab", [](ShellStateRig& r) { r.state->dateiInTabOeffnen(QStringLiteral("/songs/b.vrn")); }},
        {"play key", [](ShellStateRig& r) { r.state->windowAction(WindowIntent::togglePlay, false); }},
        {"record", [](ShellStateRig& r) { r.state->windowAction(WindowIntent::toggleRecord, false); }},
        {"WAV", [](ShellStateRig& r) { r.state->audioExportBus().requestExport(AudioExportFormat::wav); }},
        {"MIDI file", [](ShellStateRig& r) { r.state->audioExportBus().requestExport(AudioExportFormat::midi); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellStateRig rig;
        rig.pastSplash();
        rig.state->neuerTab();
        ASSERT_EQ(rig.state->aktiverTab(), 1);
        QStringList log;
        Editor other(rig.tab(0).inPlaceEdits, log, QStringLiteral("other tab"));
        Editor front(rig.tab(1).inPlaceEdits, log, QStringLiteral("tab in front"));
        c.run(rig);
        EXPECT_EQ(log, QStringList{QStringLiteral("tab in front")});
    }
}

} // namespace in_place_edits_test
