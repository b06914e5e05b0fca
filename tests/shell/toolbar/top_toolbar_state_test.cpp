/*
 * Drives the top toolbar's state without a view: a rig supplies fake ports, two tabs, a
 * hand-driven clock and a simulated scroll strip. The item tests build the row from the current
 * settings, call a control's handler and look for the effect in the settings controller, the
 * engine or one of the tab's buses. The state tests count calls of the rebuild hook and follow the
 * scroll triangles, whose width changes the very extents they are computed from. Controls are
 * snapshots of one build, so a test fetches them again to see a changed label or flag.
 */
#include "base/fake_scheduler.h"
#include "base/fake_text_metrics.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_ports.h"
#include "shell/toolbar/top_toolbar_state.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace top_toolbar_state_test {

namespace {

// The tests compare labels and tooltips as English text, so the language is fixed here and not
// left to the default.
AppSettings englishSettings()
{
    AppSettings s;
    s.language = AppLanguage::en;
    return s;
}

// A strip as the view lays it out: the row, a viewport that loses 22 px to each triangle shown, and
// an offset kept inside the extents.
struct FakeStrip {
    // A row or viewport of 0 means not laid out yet; the rig's hooks then report no value.
    double row = 0.0;
    double viewport = 0.0;
    double offset = 0.0;
    // Content that grows each time the strip reaches its end (a strip that never settles).
    double growAtEnd = 0.0;
    // Set by the rig once the state exists. While it is null no triangle takes any width.
    const QvTopToolbarState* state = nullptr;

    // Width left for the row. With a viewport of 600 it is 600 without triangles, 578 with one and
    // 556 with both, so a row of 1000 ends at 400, 422 or 444.
    double visible() const
    {
        return viewport - (state && state->canScrollBack() ? 22.0 : 0.0) -
               (state && state->canScrollForward() ? 22.0 : 0.0);
    }
    // Held at 0 for a row narrower than the viewport; std::clamp below needs an upper bound that
    // is not under the lower one.
    double max() const { return std::max(0.0, row - visible()); }
    void clamp() { offset = std::clamp(offset, 0.0, max()); }
};

struct Rig {
    Rig()
    {
        // The hooks capture this, so the rig has to stay where it was constructed.
        QvTopToolbarState::Hooks hooks;
        hooks.rebuild = [this] {
            ++rebuilds;
            // A rebuild may show or hide a triangle and so move the end; the offset is pulled back
            // inside, as a real strip would do at layout. When the right triangle goes at 444, the
            // end falls to 422 and the offset with it.
            strip.clamp();
        };
        hooks.rowWidth = [this]() -> std::optional<double> {
            return strip.row > 0 ? std::optional<double>(strip.row) : std::nullopt;
        };
        hooks.scrollPosition = [this]() -> std::optional<StripScroll> {
            if (strip.viewport <= 0)
                return std::nullopt;
            return StripScroll{strip.offset, 0.0, strip.max()};
        };
        hooks.jumpTo = [this](double offset) {
            strip.offset = offset;
            // The end is read before the row can grow, and the offset is compared with it after
            // clamping, so a jump past the end counts as reaching it. The tolerance of 1e-9
            // absorbs rounding in the animated offsets.
            const double before = strip.max();
            strip.clamp();
            if (strip.growAtEnd > 0 && strip.offset >= before - 1e-9)
                strip.row += strip.growAtEnd;
            // Comes last, so that the triangles are judged by the new offset and the grown row. A
            // change of them calls the rebuild hook, which clamps again.
            state->recomputeAffordance();
        };
        TopToolbarShared shared;
        shared.settings = &settings;
        shared.engine = &engine;
        shared.midi = &midi;
        shared.dialogs = &dialogs;
        shared.metrics = &metrics;
        shared.openInstrumentPicker = [this] { ++pickerOpened; };
        state = std::make_unique<QvTopToolbarState>(clock, shared, natural, std::move(hooks));
        state->setTab(TopToolbarTab::of(tab));
        // Closes the circle: from here on the strip's width depends on the triangles the state
        // shows.
        strip.state = state.get();
    }

    // The items as the view builds them from the current settings.
    TbItems items()
    {
        const AppSettings& s = settings.settings();
        // Each mode has its own notation setting, and the build receives the one that belongs to
        // the current mode.
        const bool modeB = s.globalModus == SongModus::modeB;
        return state->buildToolbarItems(modeB ? s.showNotationInModeB : s.showNotationInModeA, modeB, s,
                                        QvStrings(s.language));
    }
    TbControl control(const QString& name)
    {
        // Kept in a local because find() returns a pointer into the row. The control is copied out
        // before the row goes, which lets tests keep it and call its handlers later.
        const TbItems all = items();
        const TbControl* c = all.find(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        // An unknown name has already failed the test above; the empty control only spares the
        // caller a null pointer.
        return c ? *c : TbControl{};
    }
    void tap(const QString& name)
    {
        const TbControl c = control(name);
        // Leaves only tap(), not the calling test, whose later checks still run.
        ASSERT_TRUE(c.onTap) << name.toStdString() << " takes no taps";
        c.onTap();
    }
    // Changes the settings the bar reads, through the controller as the program does.
    template <typename F>
    void change(F&& f)
    {
        // Edits a copy and writes it back through the setters below. A field without a setter in
        // this list is silently dropped, so a test that changes a new field needs its setter added
        // here.
        AppSettings s = settings.settings();
        f(s);
        settings.setGlobalModus(s.globalModus);
        settings.setShowNotationInModeA(s.showNotationInModeA);
        settings.setShowNotationInModeB(s.showNotationInModeB);
        settings.setSlashesActive(s.slashesActive);
        settings.setMetronomeOn(s.metronomeOn);
        settings.setCountInBars(s.countInBars);
        settings.setAutoChordOn(s.autoChordOn);
        settings.setOwnNotesAudioOn(s.ownNotesAudioOn);
        settings.setInstrumentPatch(s.instrumentPatch);
        settings.setSubdivisionsPerBeat(s.subdivisionsPerBeat);
    }

    FakeScheduler clock;
    // The callback that receives settings does nothing, so no test writes anything outside the
    // rig.
    AppSettingsController settings{englishSettings(), [](const AppSettings&) {}};
    FakeAudioEngine engine;
    FakeMidiInput midi;
    FakeDialogs dialogs;
    FakeTextMetrics metrics;
    DokumentTab tab{clock};
    // Never shown at first; the rebuild test switches to it to see that the bar lets go of the
    // former tab.
    DokumentTab other{clock};
    Value<double> natural{0.0};
    FakeStrip strip;
    int rebuilds = 0;
    int pickerOpened = 0;
    // Declared last and therefore destroyed first, while the clock, the settings, the fakes and
    // the tabs it was given still exist.
    std::unique_ptr<QvTopToolbarState> state;
};

} // namespace

TEST(TopToolbarItems, ThirteenGroupsInTheirOrderWithTheirSpacing)
{
    Rig rig;
    const TbItems items = rig.items();
    // The 8 + 4 + 1 groups make up the thirteen that row() returns in one sequence, with the PDF
    // group at its end.
    EXPECT_EQ(items.leading.size(), 8u);
    EXPECT_EQ(items.trailing.size(), 4u);
    EXPECT_EQ(items.pdf.size(), 1u);
    struct Row {
        const char* id;
        QStringList labels;
        QStringList controls;
        // What follows the group; the gap is a width only where this is TbAfter::gap and 0 in the
        // other rows.
        TbAfter after;
        double gap;
    };
    const Row expected[] = {
        {"tt.play", {"Transport"}, {"taktZurueck", "play", "taktVor"}, TbAfter::gap, 12.0},
        {"tt.loop", {"Loop"}, {"loop"}, TbAfter::gap, 12.0},
        {"tt.repeat", {"Arr."}, {"repeat"}, TbAfter::separator, 0.0},
        {"tt.midi", {"MIDI Input"}, {"midi"}, TbAfter::separator, 0.0},
        {"tt.instrument", {"Instrument"}, {"instrument"}, TbAfter::separator, 0.0},
        {"tt.autochord", {"Audio On/Off"}, {"ownNotesAudio", "chordsAudio"}, TbAfter::separator, 0.0},
        {"tt.undo", {"Undo / Redo"}, {"undo", "redo"}, TbAfter::separator, 0.0},
        {"tt.mode",
         {"Mode", "+", "Global display"},
         {"modus", "notation", "chordDisplay", "slashes", "accidentals"},
         TbAfter::separator,
         0.0},
        {"tt.barsperline", {"Bars/line"}, {"barsPerLine"}, TbAfter::gap, 8.0},
        {"tt.raster", {"Grid"}, {"grid"}, TbAfter::separator, 0.0},
        {"tt.zoom", {"Zoom  100%"}, {"zoom"}, TbAfter::separator, 0.0},
        {"tt.tempo", {"Tempo · Metronome · Count-in"}, {"tempo"}, TbAfter::separator, 0.0},
        {"tt.pdf", {"PDF"}, {"density", "pdfPreview", "pdfExport"}, TbAfter::end, 0.0},
    };
    const std::vector<TbGroup> row = items.row();
    // Stops here on a different count, because the loop indexes both sequences with the same i.
    ASSERT_EQ(row.size(), std::size(expected));
    for (size_t i = 0; i < row.size(); ++i) {
        const Row& e = expected[i];
        EXPECT_EQ(row[i].helpId, QString::fromLatin1(e.id)) << i;
        QStringList labels;
        QStringList controls;
        // Labels and controls are gathered across the sections of a group: tt.mode has three
        // sections, and its five controls are compared as one list.
        for (const TbSection& s : row[i].sections) {
            labels << s.label;
            for (const TbControl& c : s.controls)
                controls << c.name;
        }
        EXPECT_EQ(labels, e.labels) << e.id;
        EXPECT_EQ(controls, e.controls) << e.id;
        EXPECT_EQ(row[i].after, e.after) << e.id;
        EXPECT_EQ(row[i].gap, e.gap) << e.id;
    }
    // Inside the groups: 4 px around play, 6 between the sound toggles, 8 between undo and redo,
    // a short separator before the accidentals, 4 and 2 in the PDF group.
    EXPECT_EQ(rig.control("taktZurueck").gapAfter, 4.0);
    EXPECT_EQ(rig.control("play").gapAfter, 4.0);
    EXPECT_EQ(rig.control("ownNotesAudio").gapAfter, 6.0);
    EXPECT_EQ(rig.control("undo").gapAfter, 8.0);
    EXPECT_TRUE(rig.control("slashes").shortSeparatorAfter);
    EXPECT_EQ(rig.control("density").gapAfter, 4.0);
    EXPECT_EQ(rig.control("pdfPreview").gapAfter, 2.0);
    // Index 7 is tt.mode, the last of the leading groups.
    EXPECT_EQ(row[7].sidePadding, 6.0);
}

TEST(TopToolbarItems, DisplayTogglesFollowModeNotationSlashesAndChordNotes)
{
    struct Flags {
        bool active;
        bool disabled;
    };
    struct Case {
        const char* name;
        // The notation flag goes into both modes' settings below, so a row need not care which of
        // them the build reads.
        bool modeB, showNotation, slashes, chordNotes;
        AutoChordNotesMode songMode;
        Flags notation, chordDisplay, slashToggle;
    };
    using M = AutoChordNotesMode;
    // Active and disabled are independent. Slashes win over a notation setting that is on: in the
    // second row notation reads inactive although showNotation is true. Chord-notes mode locks all
    // three toggles in mode B, yet notation and chord display keep showing their value.
    const Case cases[] = {
        {"mode A with notes", false, true, false, false, M::triad, {true, false}, {false, true}, {false, true}},
        {"mode A, slashes left on", false, true, true, false, M::triad, {false, false}, {false, true}, {true, true}},
        {"mode B, full chords", true, true, false, false, M::triad, {true, false}, {true, false}, {false, false}},
        {"mode B, roots", true, true, false, false, M::root, {true, false}, {false, false}, {false, false}},
        {"mode B without notes", true, false, false, false, M::triad, {false, false}, {false, true}, {false, false}},
        {"mode B with slashes", true, true, true, false, M::triad, {false, false}, {false, true}, {true, false}},
        {"mode B, chord-notes mode", true, true, false, true, M::triad, {true, true}, {true, true}, {false, true}},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that no setting of the row before carries over.
        Rig rig;
        rig.change([&](AppSettings& s) {
            s.globalModus = c.modeB ? SongModus::modeB : SongModus::modeA;
            s.showNotationInModeA = c.showNotation;
            s.showNotationInModeB = c.showNotation;
            s.slashesActive = c.slashes;
        });
        // Chord display follows the song and chord-notes mode the tab, so neither goes through the
        // settings.
        rig.tab.songInfoBus.setAutoChordNotesMode(c.songMode);
        rig.tab.chordNotesMode.set(c.chordNotes);
        const auto check = [&](const char* name, Flags f) {
            const TbControl t = rig.control(QString::fromLatin1(name));
            EXPECT_EQ(t.active, f.active) << c.name << ": " << name << " active";
            EXPECT_EQ(t.disabled, f.disabled) << c.name << ": " << name << " disabled";
        };
        check("notation", c.notation);
        check("chordDisplay", c.chordDisplay);
        check("slashes", c.slashToggle);
        EXPECT_EQ(rig.control("modus").label, c.modeB ? QStringLiteral("B") : QStringLiteral("A")) << c.name;
    }
}

TEST(TopToolbarItems, ModeBOpensWithItsNotationAndModeAChangesOnlyTheMode)
{
    Rig rig;
    rig.change([](AppSettings& s) { s.showNotationInModeB = false; });
    std::vector<std::pair<SongModus, bool>> seen;
    QObject::connect(&rig.settings, &Observable::changed, [&] {
        // Records both values at each notification, which makes the order of the two writes
        // visible and not just their result.
        seen.emplace_back(rig.settings.settings().globalModus, rig.settings.settings().showNotationInModeB);
    });
    rig.tap(QStringLiteral("modus"));
    // The first entry still has mode A with the notation already on. With the writes the other way
    // round a listener would be told of mode B without notation and could draw that state.
    const std::vector<std::pair<SongModus, bool>> toB{{SongModus::modeA, true}, {SongModus::modeB, true}};
    EXPECT_EQ(seen, toB) << "notation for mode B is on before the mode changes";
    rig.change([](AppSettings& s) { s.showNotationInModeB = false; });
    // change() notifies too, and its entry must not be counted with those of the tap.
    seen.clear();
    rig.tap(QStringLiteral("modus"));
    // A single notification: going back to mode A leaves mode B's notation off, as it was just
    // set.
    const std::vector<std::pair<SongModus, bool>> toA{{SongModus::modeA, false}};
    EXPECT_EQ(seen, toA);
}

TEST(TopToolbarItems, NotationAndSlashesTurnEachOtherOff)
{
    Rig rig;
    rig.change([](AppSettings& s) {
        s.globalModus = SongModus::modeB;
        // Off from the start, so that a handler that wrote to both modes would be caught when
        // notation is switched on.
        s.showNotationInModeA = false;
    });
    rig.tap(QStringLiteral("slashes"));
    EXPECT_TRUE(rig.settings.settings().slashesActive);
    EXPECT_FALSE(rig.settings.settings().showNotationInModeB) << "slashes on: this mode's notation off";
    EXPECT_FALSE(rig.settings.settings().showNotationInModeA) << "the other mode's untouched";
    // One tap has two effects here: with slashes on, the toggle clears them and turns the notation
    // of mode B on.
    rig.tap(QStringLiteral("notation"));
    EXPECT_FALSE(rig.settings.settings().slashesActive);
    EXPECT_TRUE(rig.settings.settings().showNotationInModeB);
    rig.tap(QStringLiteral("notation"));
    EXPECT_FALSE(rig.settings.settings().showNotationInModeB) << "without slashes it simply toggles";
    // On and off again: the notation was off before the first tap, and the second does not bring
    // it back.
    rig.tap(QStringLiteral("slashes"));
    rig.tap(QStringLiteral("slashes"));
    EXPECT_FALSE(rig.settings.settings().slashesActive);
    EXPECT_FALSE(rig.settings.settings().showNotationInModeB) << "slashes off leave the notation alone";

    // In mode A the notation toggle works on mode A's setting.
    rig.change([](AppSettings& s) {
        s.globalModus = SongModus::modeA;
        s.showNotationInModeA = false;
        s.showNotationInModeB = false;
    });
    rig.tap(QStringLiteral("notation"));
    EXPECT_TRUE(rig.settings.settings().showNotationInModeA);
    EXPECT_FALSE(rig.settings.settings().showNotationInModeB);
}

TEST(TopToolbarItems, ChordDisplayAndAccidentalsRequestTheOtherValue)
{
    Rig rig;
    rig.change([](AppSettings& s) { s.globalModus = SongModus::modeB; });
    rig.tab.songInfoBus.setAutoChordNotesMode(AutoChordNotesMode::triad);
    rig.tap(QStringLiteral("chordDisplay"));
    // The tap only leaves a request on the tab's bus; the song's own mode is still triad at this
    // point.
    EXPECT_EQ(rig.tab.songInfoBus.pendingAutoChordNotesMode(), AutoChordNotesMode::root);
    // Stands in for the receiver: the request is taken and the new mode set by hand, after which
    // the next tap has to ask for the opposite value.
    rig.tab.songInfoBus.takeRequests();
    rig.tab.songInfoBus.setAutoChordNotesMode(AutoChordNotesMode::root);
    rig.tap(QStringLiteral("chordDisplay"));
    EXPECT_EQ(rig.tab.songInfoBus.pendingAutoChordNotesMode(), AutoChordNotesMode::triad);

    const TbControl accidentals = rig.control(QStringLiteral("accidentals"));
    EXPECT_TRUE(accidentals.active);
    EXPECT_TRUE(accidentals.tipAfterTap);
    EXPECT_EQ(accidentals.tooltip, QStringLiteral("Current accidental display: Key-based"));
    // Unlike chord display this writes straight to the settings, with no request in between. The
    // control held here keeps its old tooltip, so the checks below fetch a new one.
    accidentals.onTap();
    EXPECT_EQ(rig.settings.settings().accidentalDisplayMode, AccidentalDisplayMode::chordBased);
    EXPECT_EQ(rig.control(QStringLiteral("accidentals")).tooltip, QStringLiteral("Current accidental display: Chord-based"));
    EXPECT_FALSE(rig.control(QStringLiteral("accidentals")).active);
}

TEST(TopToolbarItems, LoopIsDimmedWhileArmedAndMarksTheSong)
{
    Rig rig;
    TbControl loop = rig.control(QStringLiteral("loop"));
    EXPECT_FALSE(loop.active);
    EXPECT_EQ(loop.opacity, 1.0);
    loop.onTap();
    EXPECT_TRUE(rig.engine.loopEnabled());
    EXPECT_TRUE(rig.tab.songInfoBus.dirty()) << "the loop is saved with the song";
    // Fetched again, since the copy from before the tap still says inactive.
    loop = rig.control(QStringLiteral("loop"));
    EXPECT_TRUE(loop.active);
    EXPECT_EQ(loop.opacity, 0.55) << "on without a selection: armed";
    // The same loop with a bar selection is shown at full strength: the dimming depends on both
    // the loop and the selection.
    rig.tab.hasBarSelection.set(true);
    EXPECT_EQ(rig.control(QStringLiteral("loop")).opacity, 1.0);

    // The loop tap has already marked the song; without this reset the check after the repeat tap
    // would pass even if repeat marked nothing.
    rig.tab.songInfoBus.setDirty(false);
    EXPECT_TRUE(rig.control(QStringLiteral("repeat")).active);
    rig.tap(QStringLiteral("repeat"));
    EXPECT_FALSE(rig.engine.repeatPlayback());
    EXPECT_TRUE(rig.tab.songInfoBus.dirty());
    EXPECT_FALSE(rig.control(QStringLiteral("repeat")).active);
}

TEST(TopToolbarItems, UndoAndRedoTakeTapsOnlyWithAStep)
{
    Rig rig;
    EXPECT_EQ(rig.control(QStringLiteral("undo")).opacity, 0.35);
    // Without a step there is no handler at all, not one that does nothing, so the view can tell
    // that the button takes no taps.
    EXPECT_FALSE(rig.control(QStringLiteral("undo")).onTap);
    EXPECT_FALSE(rig.control(QStringLiteral("redo")).onTap);
    EXPECT_TRUE(rig.control(QStringLiteral("undo")).flip);
    EXPECT_FALSE(rig.control(QStringLiteral("redo")).flip);
    // Only one of the two is available at a time, which shows that each button follows its own
    // flag.
    rig.tab.undoRedoBus.setAvailability({.canUndo = true, .canRedo = false});
    EXPECT_EQ(rig.control(QStringLiteral("undo")).opacity, 1.0);
    EXPECT_EQ(rig.control(QStringLiteral("redo")).opacity, 0.35);
    rig.tap(QStringLiteral("undo"));
    EXPECT_EQ(rig.tab.undoRedoBus.request(), UndoRedoRequest::undo);
    rig.tab.undoRedoBus.setAvailability({.canUndo = false, .canRedo = true});
    rig.tap(QStringLiteral("redo"));
    EXPECT_EQ(rig.tab.undoRedoBus.request(), UndoRedoRequest::redo);
}

TEST(TopToolbarItems, PlayStartsWithTheBuildsSettingsAndStopEndsTheCompass)
{
    Rig rig;
    rig.change([](AppSettings& s) {
        // Off on purpose: the click expected in the first play can then come only from record
        // mode.
        s.metronomeOn = false;
        s.countInBars = 2.0;
    });
    EXPECT_EQ(rig.control(QStringLiteral("play")).tooltip, QStringLiteral("Play · Space"));
    rig.midi.setMode(MidiInputMode::record);
    // Switched on before the start, so that both halves are tested: play leaves it on, stop turns
    // it off.
    rig.tab.noteEditModeController.activate();
    rig.tap(QStringLiteral("play"));
    ASSERT_EQ(rig.engine.plays.size(), 1u);
    EXPECT_TRUE(rig.engine.plays[0].metronomeOn) << "recording clicks along whatever the setting";
    EXPECT_EQ(rig.engine.plays[0].countInBars, 2.0);
    EXPECT_TRUE(rig.tab.noteEditModeController.active()) << "starting leaves the compass alone";

    // Play and stop are one control under the same name; which of them a tap performs depends on
    // the engine at the time of the build or tap.
    const TbControl stop = rig.control(QStringLiteral("play"));
    EXPECT_TRUE(stop.playing);
    EXPECT_EQ(stop.tooltip, QStringLiteral("Stop · Space"));
    stop.onTap();
    EXPECT_FALSE(rig.engine.isPlaying());
    EXPECT_EQ(rig.engine.stops, 1);
    EXPECT_FALSE(rig.tab.noteEditModeController.active()) << "stopping ends the compass";

    // Outside record mode the metronome setting counts again, so the second play carries false.
    rig.midi.setMode(MidiInputMode::audition);
    rig.tap(QStringLiteral("play"));
    ASSERT_EQ(rig.engine.plays.size(), 2u);
    EXPECT_FALSE(rig.engine.plays[1].metronomeOn);
}

TEST(TopToolbarItems, StartBarButtonsAskTheSheet)
{
    Rig rig;
    rig.tap(QStringLiteral("taktZurueck"));
    // Taken before the next tap, so that the second check cannot be met by the first button's
    // intent.
    EXPECT_EQ(rig.tab.barMutationBus.take(), BarMutationIntent::startTaktZurueck);
    rig.tap(QStringLiteral("taktVor"));
    EXPECT_EQ(rig.tab.barMutationBus.take(), BarMutationIntent::startTaktVor);
}

TEST(TopToolbarItems, TransportSettingsReachTheEngine)
{
    Rig rig;
    rig.change([](AppSettings& s) {
        s.metronomeOn = false;
        s.countInBars = 1.0;
        s.autoChordOn = false;
        s.ownNotesAudioOn = true;
    });
    // The engine is not touched at once: shown() leaves the work to the scheduler, and flush()
    // below runs it.
    rig.state->shown();
    EXPECT_FALSE(rig.engine.chordsMuted) << "not before the first frame";
    rig.clock.flush();
    // Mute flags are the reverse of the settings: chords off becomes muted, own notes on becomes
    // not muted, metronome off becomes muted. The count-in is passed on as a number.
    EXPECT_TRUE(rig.engine.chordsMuted);
    EXPECT_FALSE(rig.engine.ownNotesMuted);
    EXPECT_TRUE(rig.engine.metronomeMuted);
    EXPECT_EQ(rig.engine.countIn, 1.0);

    // Copied by value, because the control it comes from is a temporary that ends with this
    // statement.
    const TbMetro metro = *rig.control(QStringLiteral("tempo")).metro;
    EXPECT_FALSE(metro.metronomeOn);
    EXPECT_EQ(metro.countInLabel, QStringLiteral("1"));
    // One tap has to reach the stored setting, the engine's metronome switch and its mute flag;
    // otherwise the bar and the sound would disagree.
    metro.onMetronome();
    EXPECT_TRUE(rig.settings.settings().metronomeOn);
    EXPECT_TRUE(rig.engine.metronome);
    EXPECT_FALSE(rig.engine.metronomeMuted);
    // The handler reads the controller, not the build: the same item switches back.
    metro.onMetronome();
    EXPECT_FALSE(rig.settings.settings().metronomeOn);
    EXPECT_TRUE(rig.engine.metronomeMuted);

    // The menu hands over its text, which is turned into 0.5 and then both stored and sent to the
    // engine.
    metro.onCountIn(QStringLiteral("½"));
    EXPECT_EQ(rig.settings.settings().countInBars, 0.5);
    EXPECT_EQ(rig.engine.countIn, 0.5);
    metro.onCountIn(QStringLiteral("3"));
    EXPECT_EQ(rig.settings.settings().countInBars, 0.5) << "not offered: ignored";
    EXPECT_EQ(rig.control(QStringLiteral("tempo")).metro->countInLabel, QStringLiteral("½"));
}

TEST(TopToolbarItems, SoundTogglesReadTheControllerAndMuteTheEngine)
{
    Rig rig;
    // Both controls are fetched once, before any tap. The second tap on ownNotes turns the sound
    // back on only because its handler looks up the current setting; one that used the value of
    // the build would write off twice.
    const TbControl ownNotes = rig.control(QStringLiteral("ownNotesAudio"));
    const TbControl chords = rig.control(QStringLiteral("chordsAudio"));
    EXPECT_TRUE(ownNotes.active);
    EXPECT_TRUE(chords.active);
    ownNotes.onTap();
    EXPECT_FALSE(rig.settings.settings().ownNotesAudioOn);
    EXPECT_TRUE(rig.engine.ownNotesMuted);
    ownNotes.onTap();
    EXPECT_TRUE(rig.settings.settings().ownNotesAudioOn);
    EXPECT_FALSE(rig.engine.ownNotesMuted);
    chords.onTap();
    EXPECT_FALSE(rig.settings.settings().autoChordOn);
    EXPECT_TRUE(rig.engine.chordsMuted);
}

TEST(TopToolbarItems, MidiModeChoiceFooterAndWarning)
{
    Rig rig;
    TbControl midi = rig.control(QStringLiteral("midi"));
    EXPECT_EQ(midi.items, QStringList({"Off", "Playback", "Step-time", "Record"}));
    EXPECT_EQ(midi.label, QStringLiteral("Off"));
    // "Step-time": 9 characters × 5.5 px, plus 21.
    EXPECT_DOUBLE_EQ(midi.width, 9 * 5.5 + 21.0);
    ASSERT_EQ(midi.hints.size(), 1u);
    EXPECT_EQ(midi.hints.at(QStringLiteral("Record")), QStringLiteral("Ctrl+R"));
    EXPECT_FALSE(midi.warn);
    // Asserted because the next line dereferences it; the footer is an optional that is present
    // only while no device is connected.
    ASSERT_TRUE(midi.footerLabel) << "no device connected";
    EXPECT_EQ(*midi.footerLabel, QStringLiteral("Choose MIDI device …"));
    midi.onFooter();
    EXPECT_EQ(rig.dialogs.opened, QStringList({"settings"}));
    EXPECT_EQ(rig.dialogs.settingsPage, SettingsDialogPage::audio);

    midi.onSelected(QStringLiteral("Record"));
    EXPECT_EQ(rig.midi.mode(), MidiInputMode::record);
    // The German label while the bar is in English: labels are matched in the current language
    // only, and the mode stays as it was.
    midi.onSelected(QStringLiteral("Aufnahme"));
    EXPECT_EQ(rig.midi.mode(), MidiInputMode::record) << "a text that is no label changes nothing";
    midi = rig.control(QStringLiteral("midi"));
    EXPECT_TRUE(midi.warn);
    EXPECT_EQ(midi.label, QStringLiteral("Record"));

    // The footer depends on the connection alone here: the mode is still record when it
    // disappears.
    rig.midi.setConnected(true);
    EXPECT_FALSE(rig.control(QStringLiteral("midi")).footerLabel);
}

TEST(TopToolbarItems, InstrumentButtonKeepsItsWidthAndOpensTheWindowsMenu)
{
    Rig rig;
    rig.change([](AppSettings& s) { s.instrumentPatch = 7; });
    TbControl instrument = rig.control(QStringLiteral("instrument"));
    EXPECT_EQ(instrument.label, QStringLiteral("Grand Piano")) << "a program the menu does not offer";
    // "Drawbar Organ", the longest name: 13 characters × 6 px at 12 px, plus 21.
    EXPECT_DOUBLE_EQ(instrument.width, 13 * 6.0 + 21.0);
    // The button has no list of its own; the tap goes to the callback that the rig passed in and
    // counts.
    instrument.onTap();
    EXPECT_EQ(rig.pickerOpened, 1);
    rig.change([](AppSettings& s) { s.instrumentPatch = 24; });
    EXPECT_EQ(rig.control(QStringLiteral("instrument")).label, QStringLiteral("Nylon Guitar"));
    // "Nylon Guitar" has 12 characters and would need 72 + 21 = 93. The width stays at 78 + 21 =
    // 99, so the buttons after it do not move when the instrument changes.
    EXPECT_DOUBLE_EQ(rig.control(QStringLiteral("instrument")).width, 13 * 6.0 + 21.0);
}

TEST(TopToolbarItems, BarsPerLineGridAndTempoGoWhereTheyBelong)
{
    Rig rig;
    // 5 is not among the choices on purpose: the label must show the song's real value and not the
    // nearest entry.
    rig.tab.songInfoBus.setBarsPerLine(5);
    TbControl bars = rig.control(QStringLiteral("barsPerLine"));
    EXPECT_EQ(bars.label, QStringLiteral("5")) << "the song's value, offered or not";
    EXPECT_EQ(bars.items, QStringList({"2", "3", "4", "6", "8"}));
    EXPECT_EQ(bars.width, 44.0);
    bars.onSelected(QStringLiteral("6"));
    // Only requested: the text becomes the number 6 on the tab's bus, for the receiver to apply.
    EXPECT_EQ(rig.tab.songInfoBus.pendingBarsPerLine(), 6);
    EXPECT_EQ(rig.items().row()[8].sections[0].tooltip, QStringLiteral("Bars per line"));

    // 3.0 matches no offered grid and is shown as 1/8, the fallback of the label conversion.
    rig.change([](AppSettings& s) { s.subdivisionsPerBeat = 3.0; });
    TbControl grid = rig.control(QStringLiteral("grid"));
    EXPECT_EQ(grid.label, QStringLiteral("1/8"));
    EXPECT_EQ(grid.width, 46.0);
    grid.onSelected(QStringLiteral("1/16"));
    EXPECT_EQ(rig.settings.settings().subdivisionsPerBeat, 4.0);

    rig.tab.songInfoBus.setInfo(QStringLiteral("Song"), {}, 120);
    const TbMetro metro = *rig.control(QStringLiteral("tempo")).metro;
    EXPECT_EQ(metro.bpm, 120);
    // 85 lies within the limits and passes unchanged; the 1000 below is held at 400 before it is
    // requested.
    metro.onTempo(85);
    EXPECT_EQ(rig.tab.songInfoBus.pendingTempoBpm(), 85);
    metro.onTempo(1000);
    EXPECT_EQ(rig.tab.songInfoBus.pendingTempoBpm(), 400) << "no tempo outside 20..400 reaches the sheet";
}

TEST(TopToolbarItems, ZoomShowsFitWidthWithTheFittedPercentInItsLabelLine)
{
    Rig rig;
    rig.tab.zoomController.updateAvailableWidth(1183.75);
    rig.tab.zoomController.fitWidth();
    // Checks the premise: the label line below shows 87% only if the fitted zoom is about 0.874.
    ASSERT_NEAR(rig.tab.zoomController.zoom(), 0.874, 1e-3);
    // Held in a local, because the pointers from find() are used while this row has to stay alive.
    TbItems items = rig.items();
    EXPECT_EQ(items.find(QStringLiteral("zoom"))->label, QStringLiteral("Fit width"));
    EXPECT_EQ(items.row()[10].sections[0].label, QStringLiteral("Zoom  87%"));

    const int before = rig.rebuilds;
    // Choosing a percentage also leaves fit mode; otherwise the next change of width would replace
    // the 75%.
    items.find(QStringLiteral("zoom"))->onSelected(QStringLiteral("75%"));
    EXPECT_DOUBLE_EQ(rig.tab.zoomController.zoom(), 0.75);
    EXPECT_FALSE(rig.tab.zoomController.fitMode());
    EXPECT_EQ(rig.control(QStringLiteral("zoom")).label, QStringLiteral("75%"));
    // At least one: the handler rebuilds, and the zoom controller's own notification may add
    // another.
    EXPECT_GE(rig.rebuilds, before + 1);
    const int afterChoice = rig.rebuilds;
    rig.control(QStringLiteral("zoom")).onSelected(QStringLiteral("huge"));
    EXPECT_DOUBLE_EQ(rig.tab.zoomController.zoom(), 0.75);
    // Exactly one: the zoom did not change, so this rebuild comes from the handler itself. It lets
    // the menu show the real value again after a text that means nothing.
    EXPECT_EQ(rig.rebuilds, afterChoice + 1) << "rebuilt in every case";
    rig.control(QStringLiteral("zoom")).onSelected(QStringLiteral("Fit width"));
    EXPECT_TRUE(rig.tab.zoomController.fitMode());
}

TEST(TopToolbarItems, PdfGroupPreviewExportAndDensity)
{
    Rig rig;
    TbControl preview = rig.control(QStringLiteral("pdfPreview"));
    EXPECT_FALSE(preview.active);
    preview.onTap();
    // Compared with off only, so the test does not depend on which variant the preview opens with.
    EXPECT_NE(rig.tab.printModeController.variant(), PrintModeVariant::off);
    EXPECT_TRUE(rig.control(QStringLiteral("pdfPreview")).active);
    rig.tap(QStringLiteral("pdfPreview"));
    EXPECT_EQ(rig.tab.printModeController.variant(), PrintModeVariant::off);

    rig.tap(QStringLiteral("pdfExport"));
    // Export is a single request on the tab's bus, not a state, which is why the button does not
    // light up afterwards.
    EXPECT_EQ(rig.tab.pdfExportBus.take(), PdfExportAction::exportPdf);
    EXPECT_FALSE(rig.control(QStringLiteral("pdfExport")).active);

    TbControl density = rig.control(QStringLiteral("density"));
    EXPECT_TRUE(density.expanded);
    EXPECT_EQ(density.tooltip, QStringLiteral("Print density: Expanded, click for Compact"));
    // The tooltip names the current density and the one a click leads to; the tap then stores
    // compact in the settings.
    density.onTap();
    EXPECT_EQ(rig.settings.settings().printRowDensity, PrintRowDensity::compact);
}

TEST(TopToolbarState, RebuildsForTheActiveTabOnly)
{
    Rig rig;
    // Each of the tab's objects the bar follows, and a change of it.
    struct Source {
        const char* name;
        // Each of these has to alter the value on every call, by toggling or adding, since setting
        // an equal value need not notify.
        std::function<void(DokumentTab&)> change;
    };
    const Source sources[] = {
        {"zoom", [](DokumentTab& t) { t.zoomController.setZoom(t.zoomController.zoom() + 0.25); }},
        {"print mode", [](DokumentTab& t) { t.printModeController.toggle(); }},
        {"song info", [](DokumentTab& t) { t.songInfoBus.setBarsPerLine(t.songInfoBus.barsPerLine() + 1); }},
        {"chord-notes mode", [](DokumentTab& t) { t.chordNotesMode.toggle(); }},
        {"undo availability",
         [](DokumentTab& t) {
             t.undoRedoBus.setAvailability({.canUndo = !t.undoRedoBus.canUndo(), .canRedo = false});
         }},
        {"bar selection", [](DokumentTab& t) { t.hasBarSelection.set(!t.hasBarSelection.get()); }},
    };
    for (const Source& s : sources) {
        int before = rig.rebuilds;
        s.change(rig.tab);
        EXPECT_GT(rig.rebuilds, before) << s.name << " of the active tab";
    }
    // From here the bar has to follow the other tab and ignore the first, which can still change
    // while it is in the background.
    rig.state->setTab(TopToolbarTab::of(rig.other));
    for (const Source& s : sources) {
        // One count serves both checks: if the old tab causes no rebuild, any increase after that
        // belongs to the new one.
        int before = rig.rebuilds;
        s.change(rig.tab);
        EXPECT_EQ(rig.rebuilds, before) << s.name << " of the tab left behind";
        s.change(rig.other);
        EXPECT_GT(rig.rebuilds, before) << s.name << " of the new tab";
    }
    // Shared by every tab: the settings, the engine, the MIDI input.
    int before = rig.rebuilds;
    rig.settings.setMetronomeOn(!rig.settings.settings().metronomeOn);
    rig.engine.setPlaying(true);
    rig.midi.setMode(MidiInputMode::stepTime);
    // Exactly one rebuild for each of the three changes; a listener left connected twice by the
    // tab switch would show up here.
    EXPECT_EQ(rig.rebuilds, before + 3);
    rig.state->dispose();
    before = rig.rebuilds;
    // The loop above raised this tab's zoom by 0.25, so 1.0 is a real change that would cause a
    // rebuild if the bar still listened.
    rig.other.zoomController.setZoom(1.0);
    rig.settings.setMetronomeOn(!rig.settings.settings().metronomeOn);
    EXPECT_EQ(rig.rebuilds, before) << "nothing after disposal";
}

TEST(TopToolbarState, TrianglesShowWhereTheStripCanScroll)
{
    struct Case {
        double offset, max;
        bool back, forward;
    };
    const Case cases[] = {
        {0.0, 0.0, false, false},   // everything fits
        {0.0, 300.0, false, true},  // at the start
        {300.0, 300.0, true, false},  // at the end
        {150.0, 300.0, true, true},   // in between
        {1.0, 300.0, false, true},    // within 1 px of the start counts as the start
        {299.0, 300.0, true, false},  // and of the end as the end
        {1.5, 300.0, true, true},
    };
    for (const Case& c : cases) {
        bool back = false;
        bool forward = false;
        int rebuilds = 0;
        Value<double> natural{0.0};
        QvTopToolbarState::Hooks hooks;
        hooks.rebuild = [&] { ++rebuilds; };
        hooks.rowWidth = [] { return std::optional<double>(900.0); };
        // A fixed position: here the extents do not react to the triangles, so each row tests the
        // 1 px threshold alone.
        hooks.scrollPosition = [&] { return std::optional<StripScroll>(StripScroll{c.offset, 0.0, c.max}); };
        FakeScheduler clock;
        // The shared ports are empty and jumpTo is unset; recomputing the triangles has to work
        // without either of them.
        QvTopToolbarState state(clock, {}, natural, hooks);
        state.recomputeAffordance();
        back = state.canScrollBack();
        forward = state.canScrollForward();
        EXPECT_EQ(back, c.back) << c.offset << " of " << c.max;
        EXPECT_EQ(forward, c.forward) << c.offset << " of " << c.max;
        // Both flags start false. In the middle of the strip both turn true in one call, and that
        // still costs a single rebuild.
        EXPECT_EQ(rebuilds, (c.back || c.forward) ? 1 : 0) << "rebuilt only for a change";
        state.recomputeAffordance();
        EXPECT_EQ(rebuilds, (c.back || c.forward) ? 1 : 0) << "and only once";
        // 900 + 2 × 8. It is published in every case, also when everything fits and nothing is
        // rebuilt.
        EXPECT_EQ(natural.get(), 916.0) << "the row and 8 px on either side";
    }
}

TEST(TopToolbarState, NoWidthAndNoScrollPositionBeforeTheFirstLayout)
{
    Rig rig;
    // Row and viewport are 0, so both hooks return nothing. The natural width stays 0 and does not
    // become the 16 px of padding alone.
    rig.state->recomputeAffordance();
    EXPECT_EQ(rig.natural.get(), 0.0);
    EXPECT_FALSE(rig.state->canScrollBack());
    EXPECT_FALSE(rig.state->canScrollForward());
    rig.state->scrollToEdge(true);
    EXPECT_FALSE(rig.state->scrolling()) << "nothing to scroll";
}

TEST(TopToolbarState, ATapOnTheRightTriangleFollowsTheEndAsTheLeftOneAppears)
{
    Rig rig;
    rig.strip.row = 1000.0;
    rig.strip.viewport = 600.0;
    // Measured first at 600 px without triangles, where the end lies at 400. That shows the right
    // triangle, which takes 22 px and moves the end to 422.
    rig.state->recomputeAffordance();
    ASSERT_TRUE(rig.state->canScrollForward());
    // With the right triangle the strip is 578 wide: its end lies at 422.
    rig.state->scrollToEdge(true);
    // The last frame by then is at 256 ms, just short of the full 260.
    rig.clock.advance(std::chrono::milliseconds(259));
    EXPECT_TRUE(rig.state->scrolling());
    EXPECT_LT(rig.strip.offset, 422.0);
    // The run ends at the first frame after 260 ms (frames every 16 ms: at 272).
    rig.clock.advance(std::chrono::milliseconds(13));
    // The run keeps the target it had at the start, even though the end has moved meanwhile.
    EXPECT_DOUBLE_EQ(rig.strip.offset, 422.0);
    // The left triangle came on the way and took 22 px: the end moved to 444, and a 120 ms run
    // follows it.
    EXPECT_TRUE(rig.state->canScrollBack());
    EXPECT_TRUE(rig.state->scrolling()) << "the follow-up";
    // 391 ms after the tap. The follow-up began at 272 and needs until 392, so it is still
    // running.
    rig.clock.advance(std::chrono::milliseconds(119));
    EXPECT_TRUE(rig.state->scrolling());
    rig.clock.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(rig.state->scrolling());
    // At the end the right triangle goes, and the strip with one triangle ends at 422 again.
    EXPECT_TRUE(rig.state->canScrollBack());
    EXPECT_FALSE(rig.state->canScrollForward());
    // Compared with max() and not with a number: the follow-up goes to 444, the right triangle
    // disappears, and the rebuild clamps the offset to the new end at 422.
    EXPECT_DOUBLE_EQ(rig.strip.offset, rig.strip.max());

    rig.state->scrollToEdge(false);
    // Long enough for the run and its follow-ups; the start stays at 0 whichever triangles are
    // shown.
    rig.clock.advance(std::chrono::milliseconds(1000));
    EXPECT_DOUBLE_EQ(rig.strip.offset, 0.0);
    EXPECT_FALSE(rig.state->canScrollBack());
    EXPECT_TRUE(rig.state->canScrollForward());
}

TEST(TopToolbarState, AtMostTwoFollowUpsForOneTap)
{
    Rig rig;
    rig.strip.row = 1000.0;
    rig.strip.viewport = 600.0;
    rig.state->recomputeAffordance();
    // Content that grows by 50 px whenever the strip reaches its end: it is never reached for good.
    rig.strip.growAtEnd = 50.0;
    rig.state->scrollToEdge(true);
    // Far more than 260 + 2 × 120 ms, so a strip still scrolling afterwards would be following its
    // end without limit.
    rig.clock.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(rig.state->scrolling());
    // The first run stops short of the end the left triangle moved on the way; the two follow-ups
    // each reach their end, and the strip grows each time. A fourth run would have grown it again.
    EXPECT_DOUBLE_EQ(rig.strip.row, 1000.0 + 2 * 50.0);
    // The runs end at 422, 444 and 494. The second makes the row 1050 and moves the end to 494,
    // the third makes it 1100 and the end 544, so the offset stays 50 px short.
    EXPECT_LT(rig.strip.offset, rig.strip.max() - 1.0);
    EXPECT_TRUE(rig.state->canScrollForward()) << "the strip was left short of its end";
}

} // namespace top_toolbar_state_test
