/*
 * Drives StaffClickLayer through hovers, taps, double taps and modifier changes in one 4/4 bar of
 * known pixel geometry, and checks which edits it reports and what feedback it would draw. A test
 * hands the layer a StaffClickInputs, sets modifiers if it needs them, hovers, then reads the
 * StaffFeedback from build() or the calls StaffClickLog has recorded. A tap carries no position
 * and acts where the pointer last hovered, so the hover has to come first. Inputs, modifiers and
 * the used-up state of Shift stay in the layer between calls, while the progress of a triplet
 * lives in a separate TupletBuildupController.
 */
#include "sheet/input/staff_click_layer.h"

#include "base/fake_scheduler.h"
#include "sheet/state/tuplet_buildup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace staff_click_layer_test {

namespace {

// A 4/4 bar on a staff 200 px wide: 50 px per beat from x = 10, the middle line at y = 40.
constexpr double kLeft = 10.0;
// Four beats end the staff at x = 10 + 4 * 50 = 210, which leaves 20 px of the 230 px layer to its
// right.
constexpr double kPx = 50.0;
// Step 0 is the middle line. A step is 4.5 px, and since y grows downwards, higher steps have
// smaller y: step 2 is at 31, step -2 at 49.
constexpr double kMid = 40.0;

// An empty pitch makes the pitchless note of mode A. Tuplet fields keep their defaults, so a test
// that needs them sets them on the result.
Note note(double start, double length, std::optional<int> pitch, BowToNext bow = BowToNext::none)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    n.bowToNext = bow;
    return n;
}

// A rest is marked by its flag, not by the missing pitch alone: a mode A note has no pitch either.
Note rest(double start, double length)
{
    Note n = note(start, length, std::nullopt);
    n.isRest = true;
    return n;
}

ChordBar chord(double start, double length, const QString& text)
{
    ChordBar c;
    c.startBeat = start;
    c.lengthBeats = length;
    c.chord = text;
    return c;
}

// The starting point that tests copy and alter; a change reaches the layer only through another
// setInputs. Two subdivisions per beat make a grid step of 0.5 beats, so the grid points are 0,
// 0.5, 1 and so on up to 3.5.
StaffClickInputs bar4(bool modeB = true)
{
    StaffClickInputs in;
    in.modeB = modeB;
    in.layerWidth = 230.0;
    in.pxPerBeat = kPx;
    in.staffLeft = kLeft;
    in.barBeats = 4.0;
    in.effectiveSubdivisions = 2.0;
    in.subdivisionsPerBeat = 2.0;
    in.midY = kMid;
    in.barIndex = 5;
    in.strings = QvStrings(AppLanguage::en);
    return in;
}

// Where a click must hover to aim at a beat (the target line stands 12.5 px right of the
// column) and a staff step.
QPointF aim(double beat, int step = 0)
{
    // For example aim(2.0, 6) is x = 10 + 100 + 12.5 = 122.5 and y = 40 - 27 = 13.
    return QPointF(kLeft + beat * kPx + 12.5, kMid - 4.5 * step);
}
// A point inside a note's span, for the raw hit tests.
QPointF on(double beat, int step = 0)
{
    // The extra pixel, 0.02 beat at this scale, keeps the point inside the span instead of on its
    // edge, where rounding could decide the hit.
    return QPointF(kLeft + beat * kPx + 1.0, kMid - 4.5 * step);
}

// Keeps the calls in order in one list per callback, so a test can tell a missing or repeated call
// from a single one and can check the arguments.
struct StaffClickLog {
    std::vector<Note> added;
    std::vector<double> removed;
    std::vector<double> toggled;
    std::vector<int> tapped;
    std::vector<int> doubleTapped;
    std::vector<std::pair<double, int>> autoDoubleTapped;
    std::vector<std::optional<int>> hoverNotes;
    std::vector<std::optional<int>> previewPitches;
    std::vector<bool> hover;
    std::vector<int> ratios;

    // The lambdas hold the address of this log, so it must stay where it is and outlive the layer
    // that receives them.
    StaffClickCallbacks callbacks()
    {
        StaffClickCallbacks cb;
        cb.onAddManualNote = [this](const Note& n) { added.push_back(n); };
        cb.onRemoveManualNoteAt = [this](double b) { removed.push_back(b); };
        cb.onToggleTieAt = [this](double b) { toggled.push_back(b); };
        cb.onNoteTap = [this](int i) { tapped.push_back(i); };
        cb.onNoteDoubleTap = [this](int i) { doubleTapped.push_back(i); };
        cb.onAutoNoteDoubleTap = [this](double b, int s) { autoDoubleTapped.emplace_back(b, s); };
        cb.onStaffHoverChanged = [this](bool in) { hover.push_back(in); };
        cb.onHoverNoteChanged = [this](std::optional<int> i) { hoverNotes.push_back(i); };
        cb.onPreviewPitch = [this](std::optional<int> m) { previewPitches.push_back(m); };
        cb.setActiveTupletRatio = [this](int r) { ratios.push_back(r); };
        return cb;
    }
};

// The order of the members matters: the layer's initializer uses the clock, the log and the
// build-up, so they are declared before it, and being destroyed in reverse order they also outlive
// it.
struct StaffClickLayerTest : ::testing::Test {
    FakeScheduler clock;
    StaffClickLog log;
    TupletBuildupController buildup;
    StaffClickLayer layer{clock, log.callbacks(), &buildup};

    // onTap takes no position, so the hover supplies it. Modifiers stay as the test last set them.
    void click(QPointF at)
    {
        layer.hoverAn(at);
        layer.onTap();
    }
};

TEST_F(StaffClickLayerTest, SnapsToTheGridOneStepBeforeTheBarEnd)
{
    layer.setInputs(bar4());
    // The nearest grid point to 3.9 would be 4.0, but a note there would start on the barline. The
    // bound is the bar length less one step, 4 - 0.5 = 3.5.
    EXPECT_DOUBLE_EQ(layer.snapBeat(aim(3.9).x()), 3.5) << "the last grid point";
    EXPECT_DOUBLE_EQ(layer.snapBeat(-50.0), 0.0) << "left of the staff";
    EXPECT_DOUBLE_EQ(layer.snapBeat(aim(1.25).x()), 1.5) << "halfway: the later point";
    EXPECT_DOUBLE_EQ(layer.snapBeat(aim(1.2499).x()), 1.0);
    // The preview leans 15 % toward the grid: from 1.2 toward 1.0.
    EXPECT_NEAR(layer.softSnapBeat(aim(1.2).x()), 1.17, 1e-9);
}

TEST_F(StaffClickLayerTest, AGridStepLongerThanTheBarStaysInsideItAndPlacesNothing)
{
    StaffClickInputs in = bar4(false);
    in.barBeats = 3.0;
    // A quarter of a subdivision per beat is a step of 4 beats. The usual bound would be 3 - 4 =
    // -1, which must be raised to 0 or a click would snap to before the bar.
    in.effectiveSubdivisions = 0.25;  // a whole-note grid in a 3/4 bar
    layer.setInputs(in);
    EXPECT_DOUBLE_EQ(layer.snapBeat(aim(2.9).x()), 0.0) << "the upper bound never goes below the lower";
    EXPECT_DOUBLE_EQ(layer.softSnapBeat(aim(0.0).x()), 0.0);
    EXPECT_FALSE(layer.placementFits());
    click(aim(1.0));
    EXPECT_TRUE(log.added.empty()) << "a note that cannot fit is refused";

    // Now the bound is 4 - 4 = 0: beat 0 is the one grid point, and a whole note there ends
    // exactly at the barline.
    in.barBeats = 4.0;
    layer.setInputs(in);
    EXPECT_TRUE(layer.placementFits()) << "a whole-note grid in 4/4 fits exactly";
}

TEST_F(StaffClickLayerTest, StepsStayBetweenMinusTenAndTwelve)
{
    layer.setInputs(bar4());
    EXPECT_EQ(layer.staffStep(-1000.0), 12);
    EXPECT_EQ(layer.staffStep(1000.0), -10);
    // 13.5 + 2.2 = 15.7 px above the middle line is 3.49 steps and rounds to 3; the next check, at
    // 15.75 px, is exactly 3.5 steps.
    EXPECT_EQ(layer.staffStep(kMid - 4.5 * 3 - 2.2), 3);
    EXPECT_EQ(layer.staffStep(kMid - 4.5 * 3 - 2.25), 4) << "half a step rounds away from zero";
    // The pointer is at step 2.25, and 2.25 - 0.6 * 0.25 = 2.1. The preview leans more strongly in
    // pitch than the 15 % it leans in time.
    EXPECT_NEAR(layer.softStaffStep(kMid - 4.5 * 2.25), 2.1, 1e-9) << "pulled 60 % toward step 2";
}

TEST_F(StaffClickLayerTest, AClickInModeBAddsTheNaturalPitchOfItsStep)
{
    struct Row {
        int step;
        int clefOffset;
        int midi;
    };
    // Step 0 is B4 (71). Steps count note letters, not semitones: one up is C5, a semitone away,
    // and one down is A4, two semitones away. An offset of 12 reads the same place twelve letters
    // lower, as D3 (50).
    for (const Row& r : {Row{0, 0, 71}, Row{1, 0, 72}, Row{-1, 0, 69}, Row{7, 0, 83}, Row{-7, 0, 59}, Row{0, 12, 50}}) {
        // One layer and one log serve all rows, so without this the count of one below would fail
        // from the second row on.
        log.added.clear();
        StaffClickInputs in = bar4();
        in.clefStepOffset = r.clefOffset;
        layer.setInputs(in);
        click(aim(2.0, r.step));
        ASSERT_EQ(log.added.size(), 1u);
        EXPECT_EQ(log.added[0].pitchMidi, r.midi) << "step " << r.step << " offset " << r.clefOffset;
        EXPECT_DOUBLE_EQ(log.added[0].startBeat, 2.0);
    }
}

TEST_F(StaffClickLayerTest, TheChordAtTheBeatSpellsTheClick)
{
    StaffClickInputs in = bar4();
    in.chordBars = {chord(0, 4, QStringLiteral("Eb"))};
    layer.setInputs(in);
    // Step 2 is D natural; the chord has E flat a semitone up, not D: D stays… unless the chord
    // holds the black key beside it. Step 3 (E) becomes E flat, the chord's tone.
    const DiatonicPreview d = layer.diatonicPreview(aim(1.0, 3));
    // Step 3 is a natural E5, 76; the chord over the whole bar holds E flat, so the preview goes a
    // semitone down to 75.
    EXPECT_EQ(d.midi, 75);
    EXPECT_TRUE(d.isChordTone);
}

TEST_F(StaffClickLayerTest, InModeAAClickAddsAPitchlessNoteOfTheActiveValue)
{
    StaffClickInputs in = bar4(false);
    in.activeNoteValue = 0.5;
    layer.setInputs(in);
    // Beat 1.6 snaps to 1.5. The click aims at step 3, yet the note gets no pitch, since the
    // height of the pointer counts only in mode B.
    click(aim(1.6, 3));
    ASSERT_EQ(log.added.size(), 1u);
    EXPECT_EQ(log.added[0], note(1.5, 0.5, std::nullopt));
    EXPECT_TRUE(layer.diatonicPreview(aim(1.0)) == DiatonicPreview{}) << "no pitch outside mode B";
}

TEST_F(StaffClickLayerTest, ATupletNoteIsHitJustOutsideItsSpan)
{
    StaffClickInputs in = bar4();
    // The span runs from 1.0 to about 1.667. The checks below place the limit of its margin
    // between 0.083 beat, still a hit, and 0.11 beat, a miss.
    Note t = note(1.0, 2.0 / 3.0, 72);
    t.tupletRatio = 3;
    t.tupletIndex = 0;
    in.notes = {t, note(2.0, 1.0, 72)};
    layer.setInputs(in);
    EXPECT_EQ(layer.hitTestNote(0.95), 0);
    EXPECT_EQ(layer.hitTestNote(1.75), 0) << "0.083 after its end";
    EXPECT_EQ(layer.hitTestNote(0.89), -1) << "0.11 away";
    EXPECT_EQ(layer.hitTestNote(2.5), 1);
    // The plain note gets no such margin: with its span from 2.0 to 3.0, beat 3.0 already belongs
    // to whatever follows.
    EXPECT_EQ(layer.hitTestNote(3.0), -1) << "a note holds its beats up to its end, not the end";
}

// Shift+click on the first of two notes, with what follows it.
TEST_F(StaffClickLayerTest, ShiftClickTieMatrix)
{
    struct Row {
        const char* name;
        std::vector<Note> notes;
        std::optional<Note> nextBar;
        // Kept apart from the feedback because a toggle does not need TieFeedback::ok: alreadyTied
        // still toggles, to take the tie away, and so does pitchMismatch, as a slur. In the rows
        // below successorIsRest, noSuccessor and inBeamGroup refuse.
        bool toggles;
        TieFeedback feedback;
    };
    const std::vector<Row> rows{
        {"tied to an equal pitch: removes it", {note(0, 1, 72, BowToNext::tie), note(1, 1, 72)}, {}, true,
         TieFeedback::alreadyTied},
        {"different pitches: a slur", {note(0, 1, 72), note(1, 1, 74)}, {}, true, TieFeedback::pitchMismatch},
        {"equal quarters: a tie", {note(0, 1, 72), note(1, 1, 72)}, {}, true, TieFeedback::ok},
        {"followed by a rest", {note(0, 1, 72), rest(1, 1)}, {}, false, TieFeedback::successorIsRest},
        {"a gap of more than 0.01", {note(0, 1, 72), note(1.02, 1, 72)}, {}, false, TieFeedback::successorIsRest},
        {"end of the piece", {note(0, 4, 72)}, {}, false, TieFeedback::noSuccessor},
        {"two eighths of one beat, equal", {note(0, 0.5, 72), note(0.5, 0.5, 72)}, {}, false, TieFeedback::inBeamGroup},
        {"two eighths across a beat", {note(0.5, 0.5, 72), note(1, 0.5, 72)}, {}, true, TieFeedback::ok},
        {"across the barline", {note(0, 4, 72)}, note(0, 1, 72), true, TieFeedback::ok},
    };
    for (const Row& r : rows) {
        log.toggled.clear();
        log.added.clear();
        StaffClickInputs in = bar4();
        in.notes = r.notes;
        // Matters when the clicked note fills the bar to its end: an empty value then means the
        // piece ends here, a note means the tie can cross the barline.
        in.nextBarFirstNote = r.nextBar;
        layer.setInputs(in);
        layer.setModifiers(Qt::ShiftModifier);
        const QPointF p = on(r.notes[0].startBeat, 1);
        layer.hoverAn(p);
        // Built before the tap, because a tap that toggles uses up the Shift press and the tie
        // preview then disappears.
        const StaffFeedback f = layer.build();
        ASSERT_TRUE(f.tie) << r.name;
        EXPECT_EQ(f.tie->feedback, r.feedback) << r.name;
        EXPECT_EQ(f.hintText, QStringLiteral("Shift+click: add or remove tie / legato slur")) << r.name;
        layer.onTap();
        EXPECT_EQ(log.toggled.size(), r.toggles ? 1u : 0u) << r.name;
        EXPECT_TRUE(log.added.empty()) << r.name;
        // Letting Shift go makes the next row's press a fresh one; otherwise its click would count
        // as an ordinary click after a row that toggled.
        layer.setModifiers(Qt::NoModifier);
    }
}

TEST_F(StaffClickLayerTest, ASecondShiftClickOfOnePressIsAnOrdinaryClick)
{
    StaffClickInputs in = bar4();
    in.notes = {note(0, 1, 72), note(1, 1, 74)};
    layer.setInputs(in);
    layer.setModifiers(Qt::ShiftModifier);
    click(on(0.0, 1));
    // The callback receives the raw beat under the pointer, neither snapped nor replaced by the
    // note's start.
    EXPECT_EQ(log.toggled, std::vector<double>{layer.rawBeatFromX(on(0.0, 1).x())});
    EXPECT_TRUE(layer.shiftConsumed());
    EXPECT_FALSE(layer.build().tie) << "the preview hides until Shift is released";
    // Shift is still held here. Beat 2.0 is where the second note ends, so the spot is free and
    // the click adds a note.
    click(aim(2.0, 0));
    EXPECT_EQ(log.added.size(), 1u);
    layer.setModifiers(Qt::NoModifier);
    EXPECT_FALSE(layer.shiftConsumed());
}

TEST_F(StaffClickLayerTest, ShiftClickOnARestOrInNoteEditModeTogglesNothing)
{
    StaffClickInputs in = bar4();
    in.notes = {rest(0, 1), note(1, 1, 72)};
    layer.setInputs(in);
    layer.setModifiers(Qt::ShiftModifier);
    click(on(0.0));
    EXPECT_TRUE(log.toggled.empty());
    EXPECT_TRUE(log.added.empty()) << "the tie rule ends the click";

    in.noteEditMode = true;
    layer.setInputs(in);
    click(on(1.0, 1));
    EXPECT_TRUE(log.toggled.empty()) << "Shift belongs to Shift+Enter";
}

TEST_F(StaffClickLayerTest, ShiftClickWithoutANoteTogglesTheChordNote)
{
    StaffClickInputs in = bar4();
    in.chordBars = {chord(0, 2, QStringLiteral("C")), chord(2, 2, QStringLiteral("G"))};
    in.autoChordNotesMode = AutoChordNotesMode::root;
    layer.setInputs(in);
    layer.setModifiers(Qt::ShiftModifier);
    layer.hoverAn(on(0.5));
    const StaffFeedback f = layer.build();
    ASSERT_TRUE(f.tie);
    EXPECT_EQ(f.tie->feedback, TieFeedback::ok);
    // From C4 (60, step -6) to G4 (67, step -2).
    EXPECT_DOUBLE_EQ(f.tie->fromY, kMid + 27.0);
    EXPECT_DOUBLE_EQ(f.tie->toY, kMid + 9.0);
    EXPECT_DOUBLE_EQ(f.tie->toX, kLeft + 2.0 * kPx + 7.0);
    layer.onTap();
    EXPECT_EQ(log.toggled.size(), 1u);
}

TEST_F(StaffClickLayerTest, AltClickRemovesTheNoteOrWhatLiesAtTheSnappedBeat)
{
    StaffClickInputs in = bar4();
    in.notes = {note(1.0, 1.0, 72)};
    in.chordBars = {chord(0, 4, QStringLiteral("C"))};
    layer.setInputs(in);
    layer.setModifiers(Qt::AltModifier);
    // Inside the note from 1.0 to 2.0, so its start, 1.0, is reported rather than the snapped beat
    // 1.5. The next click hits no note and reports 3.1 snapped to 3.0.
    click(on(1.6, 1));
    click(aim(3.1, 1));
    EXPECT_EQ(log.removed, (std::vector<double>{1.0, 3.0}));

    // Hovering an automatic chord note with Alt: the hint, no delete marker.
    layer.hoverAn(on(2.5));
    const StaffFeedback f = layer.build();
    EXPECT_FALSE(f.deleteMarker);
    EXPECT_EQ(f.hintText, QStringLiteral("Alt+click: chord notes can only be removed via the chord bar"));
    layer.hoverAn(on(1.2, 1));
    EXPECT_TRUE(layer.build().deleteMarker);
}

TEST_F(StaffClickLayerTest, InNoteEditModeAClickOnTheHeadSelectsAndTwoStepsAwayPlaces)
{
    StaffClickInputs in = bar4();
    in.noteEditMode = true;
    in.hasNoteTap = true;
    in.notes = {note(1.0, 1.0, 72)};  // C5, step 1
    in.placedHeads = {StaffAnchor{1.0, 1}};
    layer.setInputs(in);
    // x = 10 + 50 + 1 + 12 = 73 is within half a pixel of the aiming column for beat 1, so the two
    // clicks of this test differ in height alone: step 1 on the head, then step 3.
    click(QPointF(on(1.0).x() + 12.0, kMid - 4.5));
    EXPECT_EQ(log.tapped, std::vector<int>{0});
    EXPECT_TRUE(log.added.empty());
    click(QPointF(on(1.0).x() + 12.0, kMid - 13.5));
    EXPECT_EQ(log.added.size(), 1u) << "step 3: a new note on the same column";
}

TEST_F(StaffClickLayerTest, TripletBuildUpFillsThreeSlotsThenEnds)
{
    StaffClickInputs in = bar4();
    in.activeTupletRatio = 3;
    in.activeNoteValue = 1.0;
    layer.setInputs(in);

    layer.hoverAn(aim(3.0));
    // Three notes of 2/3 beat take 2 beats, which from beat 3 would end at 5. From beat 2, as in
    // the clicks below, they end exactly at 4.
    EXPECT_TRUE(layer.build().refusalMark) << "3 + 2 > 4";
    layer.onTap();
    EXPECT_TRUE(log.added.empty());

    click(aim(2.0, 1));
    // The beat comes from the next open slot, 2.667, and not from the pointer, but the pitch still
    // follows the pointer: step 2 gives D5 (74).
    click(aim(0.0, 2));  // the pointer plays no part while the build-up runs
    click(aim(3.5, 3));
    ASSERT_EQ(log.added.size(), 3u);
    const double starts[] = {2.0, 2.0 + 2.0 / 3.0, 2.0 + 4.0 / 3.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(log.added[size_t(i)].startBeat, starts[i], 1e-12) << i;
        EXPECT_NEAR(log.added[size_t(i)].lengthBeats, 2.0 / 3.0, 1e-12);
        EXPECT_EQ(log.added[size_t(i)].tupletRatio, 3);
        EXPECT_EQ(log.added[size_t(i)].tupletIndex, i);
    }
    EXPECT_EQ(log.added[1].pitchMidi, 74) << "the natural of the pointer's step";
    EXPECT_FALSE(buildup.state());
    // On the third note the layer asks through the callback for ratio 1, once, which ends triplet
    // entry.
    EXPECT_EQ(log.ratios, std::vector<int>{1});
}

TEST_F(StaffClickLayerTest, AGivenUpTripletIsLeftToThePage)
{
    // The page takes a given-up triplet back in one step (melody_keys_test); the layer removing the
    // notes one by one would hand each gap to the refill and arm triplet entry again.
    StaffClickInputs in = bar4();
    in.activeTupletRatio = 3;
    layer.setInputs(in);
    click(aim(1.0));
    click(aim(1.0));
    ASSERT_TRUE(layer.tupletBuildupActiveFor());
    // Two of the three slots are filled when the value and the ratio change, which is what gives
    // the triplet up.
    in.activeNoteValue = 0.5;
    in.activeTupletRatio = 1;
    layer.setInputs(in);
    // Runs what is waiting in the scheduler, so that a removal put off until later would show in
    // the log too.
    clock.flush();
    EXPECT_TRUE(log.removed.empty());
    EXPECT_TRUE(buildup.isActive());
}

TEST_F(StaffClickLayerTest, DoubleClicks)
{
    StaffClickInputs in = bar4();
    in.notes = {note(1.0, 1.0, 72)};
    layer.setInputs(in);
    layer.onDoubleTapDown(on(1.5, 1));
    // No note lies here, so the other callback gets the snapped beat and the step. A double tap
    // brings its own position and needs no hover before it.
    layer.onDoubleTapDown(aim(3.0, -2));
    EXPECT_EQ(log.doubleTapped, std::vector<int>{0});
    ASSERT_EQ(log.autoDoubleTapped.size(), 1u);
    EXPECT_EQ(log.autoDoubleTapped[0], (std::pair<double, int>{3.0, -2}));

    layer.setInputs(bar4(false));
    layer.onDoubleTapDown(aim(3.0));
    EXPECT_EQ(log.autoDoubleTapped.size(), 1u) << "mode A: nothing";
}

TEST_F(StaffClickLayerTest, HoverIsReportedOnlyWhenItChanges)
{
    StaffClickInputs in = bar4();
    in.notes = {note(1.0, 1.0, 72)};
    in.placedHeads = {StaffAnchor{1.0, 1}};
    in.leftInset = 6.0;
    layer.setInputs(in);
    layer.hoverAn(on(1.2, 1));
    layer.hoverAn(on(1.4, 1));
    layer.hoverAn(on(1.4, 5));  // far from the head
    EXPECT_EQ(log.hover, std::vector<bool>{true});
    // The move from 1.2 to 1.4 stays on the same head and adds no entry; four steps above it the
    // note is let go, though the pointer is still over the staff.
    EXPECT_EQ(log.hoverNotes, (std::vector<std::optional<int>>{0, std::nullopt}));
    EXPECT_TRUE(log.previewPitches.empty()) << "Control is not held";

    layer.setModifiers(Qt::ControlModifier);
    layer.hoverAn(aim(2.0, 1));
    EXPECT_EQ(log.previewPitches, (std::vector<std::optional<int>>{72}));

    // x = 3 lies within the left inset of 6 px. Leaving also withdraws the previewed pitch, even
    // with Control still held.
    layer.hoverAn(QPointF(3.0, kMid));  // the barline zone counts as leaving
    EXPECT_EQ(log.hover, (std::vector<bool>{true, false}));
    EXPECT_EQ(log.previewPitches.back(), std::nullopt);
    layer.onTap();
    EXPECT_TRUE(log.added.empty()) << "no hover position, no click";
}

TEST_F(StaffClickLayerTest, WhatABuildShows)
{
    StaffClickInputs in = bar4();
    in.placedHeads = {StaffAnchor{2.0, 6}};
    layer.setInputs(in);
    EXPECT_FALSE(layer.build().grid) << "no pointer, no resize";
    layer.hoverAn(aim(2.0, 6));
    const StaffFeedback f = layer.build();
    EXPECT_TRUE(f.grid);
    EXPECT_EQ(f.targetBeat, 2.0);
    ASSERT_TRUE(f.preview);
    EXPECT_EQ(f.preview->ledgerStep, 6);
    ASSERT_TRUE(f.occupiedDot);
    // x = 10 + 100 + 12.5 - 3 = 119.5 and y = 40 - 27 - 43.5 = -30.5, so the dot is drawn above
    // the layer's own top edge.
    EXPECT_EQ(*f.occupiedDot, QPointF(kLeft + 100.0 + 12.5 - 3.0, kMid - 27.0 - 43.5));
    EXPECT_FALSE(f.compass) << "not in note-edit mode";
    EXPECT_EQ(f.pointer, StaffFeedback::Pointer::hidden);
}

TEST_F(StaffClickLayerTest, WhileTheKeysDriveThePointerShowsNothingButAClickStillActsWhereItIs)
{
    struct Case {
        const char* name;
        bool cursorShown;  // the compass's keyboard phase, anywhere on the page
        bool cursorHere;   // the compass cursor lies in this bar
    };
    // Either flag is enough to silence the pointer's feedback, so the cases set one at a time.
    for (const Case& c : {Case{"the keyboard phase", true, false}, Case{"the cursor in this bar", false, true}}) {
        SCOPED_TRACE(c.name);
        // A log and a layer of its own give each case a fresh start; the layer is declared second
        // so that it is destroyed before the log its callbacks write to.
        StaffClickLog own;
        StaffClickLayer l{clock, own.callbacks(), &buildup};
        StaffClickInputs in = bar4();
        in.noteEditMode = true;
        in.hasNoteTap = true;
        in.showGrid = true;
        in.compassCursorShown = c.cursorShown;
        in.cursorInBar = c.cursorHere;
        in.cursorBeat = c.cursorHere ? std::optional<double>(0.0) : std::nullopt;
        in.placedHeads = {StaffAnchor{2.0, 6}};
        l.setInputs(in);
        // The same head and pointer position give a target beat, a preview and a dot in
        // WhatABuildShows, so there would be something to show here.
        l.hoverAn(aim(2.0, 6));
        const StaffFeedback f = l.build();
        EXPECT_TRUE(f.grid) << "note-edit mode shows the grid";
        EXPECT_FALSE(f.targetBeat);
        EXPECT_FALSE(f.preview);
        EXPECT_FALSE(f.occupiedDot);
        EXPECT_FALSE(f.compass);
        EXPECT_EQ(f.pointer, StaffFeedback::Pointer::arrow) << "nothing stands in for the system pointer";
        // Moving on before the tap shows that hovering is still tracked while nothing is drawn:
        // the note lands at beat 3.0 with the pitch of step 2, 74.
        l.hoverAn(aim(3.0, 2));
        l.onTap();
        ASSERT_EQ(own.added.size(), 1u);
        EXPECT_EQ(own.added[0].startBeat, 3.0);
        EXPECT_EQ(own.added[0].pitchMidi, 74);
        // With Alt held the pointer is back: it aims the removal.
        l.setModifiers(Qt::AltModifier);
        EXPECT_EQ(l.build().pointer, StaffFeedback::Pointer::hidden);
    }
}

}  // namespace

}  // namespace staff_click_layer_test
