#include "sheet/engrave/note_row_layout.h"

#include "engraving_fixtures.h"
#include "sheet/engrave/note_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_row_layout_test {

namespace {

using fx::chord;
using fx::note;
using fx::rest;

template <typename T>
std::vector<T> shapes(const NoteRowLayout& layout, NoteRowLayer layer)
{
    std::vector<T> out;
    for (const DisplayItem& item : layout.items)
        if (item.layer == layer)
            if (const T* shape = std::get_if<T>(&item.shape))
                out.push_back(*shape);
    return out;
}

std::vector<GlyphItem> glyphsWithCode(const NoteRowLayout& layout, char16_t code)
{
    std::vector<GlyphItem> out;
    for (const GlyphItem& g : shapes<GlyphItem>(layout, NoteRowLayer::notes))
        if (g.code == code)
            out.push_back(g);
    return out;
}

NoteRowContext screen()
{
    NoteRowContext c;
    c.accent = QColor(0xFF0000FF);
    c.danger = QColor(0xFFFF0000);
    c.accidentalDisplayMode = AccidentalDisplayMode::chordBased;
    return c;
}

NoteRowContext print()
{
    NoteRowContext c = screen();
    c.print = true;
    return c;
}

NotesRow modeB(BarPtr bar)
{
    NotesRow r = fx::row(std::move(bar));
    r.modeB = true;
    return r;
}

TEST(NoteRowGeometry, InsetsAndLineY)
{
    NotesRow r = modeB(fx::bar({}));
    EXPECT_EQ(noteRowInsets(r, screen()).left, 4);
    EXPECT_EQ(noteRowInsets(r, screen()).right, 4);
    r.sectionStartAtLineStart = true;
    EXPECT_EQ(noteRowInsets(r, screen()).left, 12);
    r.sectionStartAtLineStart = false;
    r.incomingBarline = Barline::repeatBoth;
    EXPECT_EQ(noteRowInsets(r, screen()).left, 20);
    r.scale = 1.5;
    EXPECT_EQ(noteRowInsets(r, print()).left, 30);
    r.afterPrintHeader = true;  // the header column shows the repeat sign
    EXPECT_EQ(noteRowInsets(r, print()).left, 6);
    r = modeB(fx::bar({}));
    r.timeSig = TimeSigDisplay{4, 12};
    EXPECT_DOUBLE_EQ(noteRowInsets(r, screen()).left, 4 + 2 * 0.5 * 14.045454545454545 + 6);
    r.endBarline = Barline::repeatEnd;
    EXPECT_EQ(noteRowInsets(r, screen()).right, 22);
    r.scale = 1.5;
    EXPECT_EQ(noteRowInsets(r, print()).right, 33);

    EXPECT_EQ(notesRowLineY({.print = false, .modeB = true}, 100), 50);
    EXPECT_EQ(notesRowLineY({.print = false, .modeB = false}, 100), 64);
    EXPECT_EQ(notesRowLineY({.print = true, .modeB = false}, 100), 70);
}

TEST(NoteRowLayout, AnEmptyBarShowsOneWholeRestAndTwoAnchors)
{
    const NoteRowLayout l = layoutNoteRow(modeB(fx::bar({})), screen(), 208, 100);
    EXPECT_EQ(l.pxPerBeat, 50);
    EXPECT_EQ(l.beatAnchors, (std::vector<BeatAnchor>{{0, 15}, {4, 215}}));
    const auto rests = glyphsWithCode(l, 0xE4E3);
    ASSERT_EQ(rests.size(), 1u);
    // Centred over the bar's span, hanging from the fourth line: a staff space (9 px) above the middle.
    EXPECT_EQ(rests[0].at, QPointF(104, 41));
    EXPECT_EQ(shapes<RectItem>(l, NoteRowLayer::staff).size(), 5u);
    EXPECT_EQ(shapes<RectItem>(l, NoteRowLayer::staff)[0].rect, QRectF(4, 31.5, 200, 1));
    EXPECT_TRUE(l.hasClickLayer);
    EXPECT_EQ(l.clickLayerIndex, l.items.size());
}

TEST(NoteRowLayout, OnlyTheWholeRestHangsFromTheFourthLine)
{
    // A half note on beat 0 leaves a half rest on beats 2 and 3: it keeps the middle line (y 50).
    const NoteRowLayout half = layoutNoteRow(modeB(fx::bar({note(0, 2, 72)})), screen(), 208, 100);
    const auto halfRests = glyphsWithCode(half, 0xE4E4);
    ASSERT_EQ(halfRests.size(), 1u);
    EXPECT_EQ(halfRests[0].at.y(), 50);
    // In print the staff space is 13.5 px: the whole rest hangs 13.5 px above the middle line.
    NotesRow printed = modeB(fx::bar({}));
    printed.scale = 1.5;
    const NoteRowLayout p = layoutNoteRow(printed, print(), 208, 100);
    const auto whole = glyphsWithCode(p, 0xE4E3);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0].at.y(), notesRowLineY({.print = true, .modeB = true}, 100) - 13.5);
    // On the single line of mode A the whole rest stays on the line.
    const NoteRowLayout a = layoutNoteRow(fx::row(fx::bar({})), screen(), 208, 100);
    const auto oneLine = glyphsWithCode(a, 0xE4E3);
    ASSERT_EQ(oneLine.size(), 1u);
    EXPECT_EQ(oneLine[0].at.y(), 64);
}

TEST(NoteRowLayout, NotesStandOnTheirStepsAtTheirBeats)
{
    // A quarter D5 at beat 1: head at left inset + 1 beat + 7, 2 steps above the middle line.
    const NoteRowLayout l = layoutNoteRow(modeB(fx::bar({note(1, 1, 74)})), screen(), 208, 100);
    const auto heads = glyphsWithCode(l, 0xE0A4);
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_EQ(heads[0].at, QPointF(4 + 50 + 7, 50 - 9));
    EXPECT_EQ(heads[0].font, MusicFont::sebastian);
    // Stem down from the middle line up: at the head's left edge, 31.5 long.
    const auto stems = shapes<RectItem>(l, NoteRowLayer::notes);
    ASSERT_EQ(stems.size(), 1u);
    EXPECT_EQ(stems[0].rect, QRectF(4 + 50 + 1.5 - 0.6, 41, 1.2, 31.5));
    EXPECT_EQ(l.staffAnchors, (std::vector<StaffAnchor>{{1, 2}}));
    EXPECT_EQ(l.beatAnchors.size(), 4u);  // 0, the note, the rest after it, 4
}

TEST(NoteRowLayout, ModeASitsOnOneLineWithoutPitches)
{
    NotesRow r = fx::row(fx::bar({note(0, 2, 60), note(0, 2, 76), fx::forced(note(2, 2, 66), 1)}));
    const NoteRowLayout l = layoutNoteRow(r, screen(), 208, 100);
    const auto heads = glyphsWithCode(l, 0xE0A3);
    ASSERT_EQ(heads.size(), 2u);  // the second note at beat 0 is not drawn
    EXPECT_EQ(heads[0].at.y(), 64);
    EXPECT_EQ(heads[1].at.y(), 64);
    for (const GlyphItem& g : shapes<GlyphItem>(l, NoteRowLayer::notes))
        EXPECT_NE(g.code, 0xE262) << "no accidentals in mode A";
    for (const RectItem& stem : shapes<RectItem>(l, NoteRowLayer::notes))
        EXPECT_LT(stem.rect.top(), 64);  // stems up
    const auto line = shapes<RectItem>(l, NoteRowLayer::staff);
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].rect, QRectF(4, 64, 200, 1));
}

// In mode A the chord row lies right above the single line, where a staff's triplet bracket would
// stand (46 px over the heads): the bracket comes down to just over its beam, the "3" (11 px × scale
// high, centred on the bracket) ending 1.5 px × scale above the beam. Mode B keeps the staff's place.
TEST(NoteRowLayout, InModeATheTripletBracketSitsJustOverItsBeam)
{
    constexpr double third = 1.0 / 3.0;
    const BarPtr bar = fx::bar({fx::triplet(note(0, third, 64), 0), fx::triplet(note(third, third, 64), 1),
                                fx::triplet(note(2 * third, third, 64), 2), note(1, 3, 64)});
    struct Case {
        const char* name;
        bool modeB;
        bool print;
        double height;
    };
    for (const Case& c : {Case{"mode A, screen bar", false, false, 29.0}, Case{"mode A, print bar", false, true, 40.0},
                          Case{"mode B, screen", true, false, 100.0}}) {
        SCOPED_TRACE(c.name);
        NotesRow r = fx::row(bar);
        r.modeB = c.modeB;
        r.scale = c.print ? 1.5 : 1.0;
        const NoteRowLayout l = layoutNoteRow(r, c.print ? print() : screen(), 208, c.height);
        const auto numerals = shapes<TextItem>(l, NoteRowLayer::tupletBrackets);
        ASSERT_EQ(numerals.size(), 1u);
        const double y = numerals[0].at.y();
        for (const StrokeItem& half : shapes<StrokeItem>(l, NoteRowLayer::tupletBrackets))
            EXPECT_DOUBLE_EQ(half.points[1].y(), y);
        const auto beams = shapes<QuadItem>(l, NoteRowLayer::beams);
        ASSERT_FALSE(beams.empty());
        double beamTop = beams[0].points[0].y();
        for (const QuadItem& q : beams)
            for (const QPointF& p : q.points)
                beamTop = std::min(beamTop, p.y());
        if (c.modeB) {
            // E4 four steps below the middle line at 50: its head at 68, the bracket 46 above.
            EXPECT_DOUBLE_EQ(y, 22.0);
        } else {
            const double s = r.scale;
            EXPECT_DOUBLE_EQ(y + 5.5 * s, beamTop - 1.5 * s);
            // Far lower than the staff's place: the line lies at height / 2 + 14 on screen, + 20 in print.
            const double lineY = c.height / 2.0 + (c.print ? 20.0 : 14.0);
            EXPECT_GT(y, lineY - 46.0 * s + 5.0);
        }
    }
}

TEST(NoteRowLayout, SlashesInsteadOfNotation)
{
    auto bar = std::make_shared<Bar>(*fx::bar({note(0, 4, 72)}, {chord(0, 2.4, "C"), chord(2.4, 1.6, "G")}));
    bar->slashes = BarSlashes::on;
    NotesRow r = modeB(bar);
    r.showNotation = false;
    const NoteRowLayout l = layoutNoteRow(r, screen(), 208, 100);
    EXPECT_TRUE(l.resolved.empty());
    const auto slashes = shapes<StrokeItem>(l, NoteRowLayer::staff);
    ASSERT_EQ(slashes.size(), 4u);  // 2.4 beats: two slashes; 1.6: two
    // The first chord spans 120 px: slashes in the middle of each half.
    EXPECT_EQ(slashes[0].points[0], QPointF(4 + 30 - 7, 50 + 13.5));
    EXPECT_EQ(slashes[0].points[1], QPointF(4 + 30 + 7, 50 - 13.5));
    EXPECT_EQ(slashes[0].width, 3);
    EXPECT_TRUE(glyphsWithCode(l, 0xE0A2).empty());
    // A chord that runs on for thousands of beats draws only what this bar shows.
    bar->chordBars = {chord(0, 1e9, "C")};
    EXPECT_EQ(shapes<StrokeItem>(layoutNoteRow(r, screen(), 208, 100), NoteRowLayer::staff).size(), 4u);
    // So does one that a damaged file starts long before the bar: beats 0 to 2 show, two slashes
    // in the middle of each 50 px beat.
    bar->chordBars = {chord(-1e9, 1e9 + 2, "C")};
    const auto early = shapes<StrokeItem>(layoutNoteRow(r, screen(), 208, 100), NoteRowLayer::staff);
    ASSERT_EQ(early.size(), 2u);
    EXPECT_EQ(early[0].points[0].x(), 4 + 25 - 7);
    EXPECT_EQ(early[1].points[0].x(), 4 + 75 - 7);
}

TEST(NoteRowLayout, AChordHeldAcrossTheBarlineKeepsOneSlashPerBeatOfItsWholeLength)
{
    // Bars of 4/4 with slashes, 50 px a beat from 4 px in: a slash in the middle of beat b stands at
    // 4 + 50 × (b + 0.5). A chord's slashes are spread over its whole length, each in the bar where
    // its middle lies.
    struct Case {
        const char* name;
        std::vector<ChordBar> chords;
        std::optional<IncomingContinuation> incoming;
        std::vector<double> middles;
    };
    const std::vector<Case> cases{
        // G7 from beat 2 for four beats: its first two slashes in its bar, on beats 2 and 3 ...
        {"held on", {chord(0, 2, "C"), chord(2, 4, "G7")}, std::nullopt, {29, 79, 129, 179}},
        // ... the other two in the next bar, on its beats 0 and 1, before the bar's own F.
        {"held in", {chord(2, 2, "F")}, IncomingContinuation{chord(2, 4, "G7"), 2.0, {}}, {29, 79, 129, 179}},
        // Ten beats from beat 1 of the bar before last end at beat 3 here: slashes 8 to 10 of ten.
        {"two barlines on", {chord(3, 1, "F")}, IncomingContinuation{chord(1, 10, "C"), 3.0, {}}, {29, 79, 129, 179}},
        // 2.5 beats from beat 3: three slashes 5/6 beat apart; the second and third fall in the
        // next bar, at its beats 0.25 and 1.0833.
        {"a length between beats", {chord(2, 2, "F")}, IncomingContinuation{chord(3, 2.5, "D"), 1.5, {}},
         {16.5, 4 + 50 * (13.0 / 12.0), 129, 179}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = std::make_shared<Bar>(*fx::bar({}, c.chords));
        bar->slashes = BarSlashes::on;
        NotesRow r = modeB(bar);
        r.showNotation = false;
        r.incomingContinuation = c.incoming;
        std::vector<double> middles;
        for (const StrokeItem& s : shapes<StrokeItem>(layoutNoteRow(r, screen(), 208, 100), NoteRowLayer::staff))
            middles.push_back(s.points[0].x() + 7.0);
        ASSERT_EQ(middles.size(), c.middles.size());
        for (size_t i = 0; i < middles.size(); ++i)
            EXPECT_NEAR(middles[i], c.middles[i], 1e-9) << "slash " << i;
    }
    // The held chord's own bar: one of its three slashes, on 3 + 5/12.
    auto source = std::make_shared<Bar>(*fx::bar({}, {chord(3, 2.5, "D")}));
    source->slashes = BarSlashes::on;
    NotesRow r = modeB(source);
    r.showNotation = false;
    const auto own = shapes<StrokeItem>(layoutNoteRow(r, screen(), 208, 100), NoteRowLayer::staff);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NEAR(own[0].points[0].x() + 7.0, 4 + 50 * (3.0 + 5.0 / 12.0), 1e-9);
}

// A chord held across the barline: its notes in the next bar continue the ones tied over from its
// start, written on the same steps and without signs of their own, whatever signs the start shows.
TEST(NoteRowLayout, AChordHeldIntoTheBarIsWrittenAsItsStartWithoutSignsOfItsOwn)
{
    struct Case {
        const char* name;
        const char* chord;
        int keyFlats;
        AccidentalDisplayMode display;
        std::vector<double> headYs;     // every head, from the lowest: 50 − 4.5 × step
        size_t signsAtTheStart;
    };
    const Case cases[] = {
        // D flat 4, F 4, A flat 4, C 5 on steps −5, −3, −1, 1: the key's flats, no signs at the start.
        {"Dbmaj7 in D flat major", "Dbmaj7", 5, AccidentalDisplayMode::keyBased, {72.5, 63.5, 54.5, 45.5}, 0},
        // In C major the start shows its two flats.
        {"Dbmaj7 in C major", "Dbmaj7", 0, AccidentalDisplayMode::keyBased, {72.5, 63.5, 54.5, 45.5}, 2},
        // F sharp 4, A sharp 4, C sharp 5, E 5 on steps −3, −1, 1, 3; three sharps at the start.
        {"F#7 shown chord by chord", "F#7", 0, AccidentalDisplayMode::chordBased, {63.5, 54.5, 45.5, 36.5}, 3},
    };
    const auto headYs = [](const NoteRowLayout& l, NoteRowLayer layer) {
        std::vector<double> ys;
        for (const GlyphItem& g : shapes<GlyphItem>(l, layer))
            if (g.code >= 0xE0A2 && g.code <= 0xE0A4)
                ys.push_back(g.at.y());
        std::sort(ys.begin(), ys.end(), std::greater<>());
        return ys;
    };
    const auto signCount = [](const NoteRowLayout& l, NoteRowLayer layer) {
        size_t n = 0;
        for (const GlyphItem& g : shapes<GlyphItem>(l, layer))
            n += g.code >= 0xE260 && g.code <= 0xE264 ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteRowContext context = screen();
        context.accidentalDisplayMode = c.display;
        context.keyFlats = c.keyFlats;
        // The chord's start: six beats from beat 0, drawn up to the barline.
        NotesRow start = modeB(fx::bar({}, {chord(0, 6, c.chord)}));
        start.autoChordNotesMode = AutoChordNotesMode::triad;
        const NoteRowLayout first = layoutNoteRow(start, context, 208, 100);
        EXPECT_EQ(headYs(first, NoteRowLayer::notes), c.headYs);
        EXPECT_EQ(signCount(first, NoteRowLayer::notes), c.signsAtTheStart);
        // Its last two beats in the next bar, before the bar's own chord on beat 2.
        NotesRow next = modeB(fx::bar({}, {chord(2, 2, "Gbmaj7")}));
        next.autoChordNotesMode = AutoChordNotesMode::triad;
        next.incomingContinuation = IncomingContinuation{chord(0, 6, c.chord), 2.0, {}};
        const NoteRowLayout held = layoutNoteRow(next, context, 208, 100);
        EXPECT_EQ(headYs(held, NoteRowLayer::continuationNotes), c.headYs);
        EXPECT_EQ(signCount(held, NoteRowLayer::continuationNotes), 0u);
    }
}

// A chord held into the bar is written for as long as it sounds there, in the values any note of
// that length takes from the bar's start, tied to each other: not one glyph a value short.
TEST(NoteRowLayout, AChordHeldIntoTheBarIsWrittenAsLongAsItSoundsThere)
{
    constexpr char16_t whole = 0xE0A2, half = 0xE0A3, black = 0xE0A4;
    struct Case {
        const char* name;
        double barBeats, beatUnit;
        double held;                  // beats of the bar the chord sounds in
        std::vector<ChordBar> chords;  // the bar's own
        AutoChordNotesMode mode;
        std::vector<char16_t> heads;  // by piece, from the bar's start
        size_t dots;
        size_t ties;
    };
    const Case cases[] = {
        {"6/4, the whole bar: a dotted whole", 6, 1, 6, {}, AutoChordNotesMode::root, {whole}, 1, 0},
        {"5/4, the whole bar: a whole tied to a quarter", 5, 1, 5, {}, AutoChordNotesMode::root, {whole, black}, 0, 1},
        {"4/4, two and a half beats: a half tied to an eighth", 4, 1, 2.5, {chord(2.5, 1.5, "F")},
         AutoChordNotesMode::root, {half, black}, 0, 1},
        {"6/8, two and a half beats: a dotted quarter tied to a quarter", 3, 1.5, 2.5, {chord(2.5, 0.5, "F")},
         AutoChordNotesMode::root, {black, black}, 1, 1},
        {"a triad of 5/4 held for the bar: a tie for each of its three notes", 5, 1, 5, {},
         AutoChordNotesMode::triad, {whole, black}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotesRow r = modeB(fx::bar({}, c.chords));
        r.barBeats = c.barBeats;
        r.beatUnit = c.beatUnit;
        r.autoChordNotesMode = c.mode;
        r.incomingContinuation = IncomingContinuation{chord(0, 4 + c.held, "C"), c.held, {}};
        const NoteRowLayout l = layoutNoteRow(r, screen(), 300, 100);
        std::vector<std::pair<double, char16_t>> heads;
        size_t dots = 0;
        for (const GlyphItem& g : shapes<GlyphItem>(l, NoteRowLayer::continuationNotes)) {
            if (g.code >= whole && g.code <= black && g.at.y() == 50 + 4.5 * 6)  // C 4, the chord's lowest
                heads.emplace_back(g.at.x(), g.code);
            dots += g.code == 0xE1E7 && g.at.y() > 50 + 4.5 * 4 ? 1 : 0;
        }
        std::sort(heads.begin(), heads.end());
        std::vector<char16_t> codes;
        for (const auto& [x, code] : heads)
            codes.push_back(code);
        EXPECT_EQ(codes, c.heads);
        EXPECT_EQ(dots, c.dots);
        EXPECT_EQ(shapes<BowItem>(l, NoteRowLayer::ties).size(), c.ties);
    }
}

// A chord held into the bar is written there as a chord of the bar is: its low notes on their ledger
// lines, the upper note of a second beside the lower across the stem.
TEST(NoteRowLayout, AChordHeldIntoTheBarHasItsLedgerLinesAndSeconds)
{
    struct Case {
        const char* name;
        const char* chord;
        size_t ledgerLinesAtC4;  // step −6
        bool secondAside;        // C 4 and D 4 in two columns
    };
    const Case cases[] = {
        {"C: C 4 on its ledger line", "C", 1, false},
        {"Csus2: D 4 a second above C 4, across the stem", "Csus2", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotesRow r = modeB(fx::bar({}, {chord(2, 2, "F")}));
        r.autoChordNotesMode = AutoChordNotesMode::triad;
        r.incomingContinuation = IncomingContinuation{chord(0, 6, c.chord), 2.0, {}};
        const NoteRowLayout l = layoutNoteRow(r, screen(), 208, 100);
        size_t lines = 0;
        for (const RectItem& line : shapes<RectItem>(l, NoteRowLayer::staff))
            lines += line.rect.top() == 50 + 27 - 0.5 ? 1 : 0;
        EXPECT_EQ(lines, c.ledgerLinesAtC4);
        std::optional<double> cx;
        std::optional<double> dx;
        for (const GlyphItem& g : shapes<GlyphItem>(l, NoteRowLayer::continuationNotes)) {
            if (g.code != 0xE0A3)
                continue;
            if (g.at.y() == 50 + 27)
                cx = g.at.x();
            if (g.at.y() == 50 + 22.5)
                dx = g.at.x();
        }
        ASSERT_TRUE(cx);
        if (c.secondAside) {
            ASSERT_TRUE(dx);
            EXPECT_GT(*dx - *cx, 5.0);
        }
    }
}

TEST(NoteRowLayout, LedgerLinesOncePerStepAndPlace)
{
    // B3 (step -7): one line at -6. D6 (step 9): lines at 6 and 8.
    NoteRowLayout l = layoutNoteRow(modeB(fx::bar({note(0, 2, 59), note(2, 2, 86)})), screen(), 208, 100);
    auto lines = shapes<RectItem>(l, NoteRowLayer::staff);
    ASSERT_EQ(lines.size(), 5u + 3u);
    EXPECT_EQ(lines[5].rect, QRectF(11 - 10, 50 + 27 - 0.5, 20, 1));
    EXPECT_EQ(lines[6].rect.top(), 50 - 27 - 0.5);
    EXPECT_EQ(lines[7].rect.top(), 50 - 36 - 0.5);
    // A3 and C4 in one chord share the line at -6.
    l = layoutNoteRow(modeB(fx::bar({note(0, 4, 57), note(0, 4, 60)})), screen(), 208, 100);
    EXPECT_EQ(shapes<RectItem>(l, NoteRowLayer::staff).size(), 5u + 2u);
    // A chord note written as D flat stands on step -5 and needs no ledger line.
    l = layoutNoteRow(modeB(fx::bar({note(0, 4, 64), note(0, 4, 61)}, {chord(0, 4, "Db")})), screen(), 208, 100);
    EXPECT_EQ(shapes<RectItem>(l, NoteRowLayer::staff).size(), 5u);
}

TEST(NoteRowLayout, AccidentalAtTheBarStartClearsTheBarline)
{
    NotesRow r = modeB(fx::bar({note(0, 4, 66)}));
    r.incomingBarline = Barline::repeatEnd;
    NoteRowLayout l = layoutNoteRow(r, screen(), 208, 100);
    EXPECT_EQ(glyphsWithCode(l, 0xE0A2)[0].at.x(), 4 + 7 + 18);
    r.incomingBarline = Barline::normal;
    l = layoutNoteRow(r, screen(), 208, 100);
    EXPECT_EQ(glyphsWithCode(l, 0xE0A2)[0].at.x(), 4 + 7 + 12);
    // The flat sits left of the head: its right edge 2 px before the whole note's head, which
    // reaches 8 px left of its centre.
    const auto flats = glyphsWithCode(l, 0xE260);
    ASSERT_EQ(flats.size(), 1u);
    EXPECT_EQ(flats[0].anchor, GlyphAnchor::rightEdge);
    EXPECT_EQ(flats[0].at, QPointF(4 + 7 + 12 - 10, 50 + 9));
    // In a bar that draws its own leading repeat sign the note does not move.
    r.incomingBarline = Barline::repeatStart;
    l = layoutNoteRow(r, screen(), 208, 100);
    EXPECT_EQ(glyphsWithCode(l, 0xE0A2)[0].at.x(), 20 + 7);
}

TEST(NoteRowLayout, AnAnticipatedChordsNoteStandsClearOfTheRepeatEndBeforeIt)
{
    // Half a beat anticipated at 50 px a beat: its head 25 px before where this bar's notes start.
    struct Case {
        const char* name;
        Barline before;
        double headX;
    };
    const Case cases[] = {
        {"plain barline", Barline::normal, -4 - 25},
        {"repeat end: its dots and thick line keep 18 px", Barline::repeatEnd, -4 - 25 - 18},
        // This bar's own sign takes 16 px more: 184 px for four beats, 46 px a beat.
        {"repeat end and start", Barline::repeatBoth, -20 - 23 - 18},
        {"final double barline", Barline::finalDouble, -4 - 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChordBar anticipated = chord(0, 4, "C");
        anticipated.preExtension = 0.125;
        NotesRow r = modeB(fx::bar({}, {anticipated}));
        r.incomingPreExtensionChord = anticipated;
        r.incomingBarline = c.before;
        r.incomingRepeat = c.before == Barline::repeatBoth;
        const NoteRowLayout l = layoutNoteRow(r, screen(), 208, 100);
        const auto glyphs = shapes<GlyphItem>(l, NoteRowLayer::preExtensionNotes);
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(glyphs.front().at.x(), c.headX);
    }
}

TEST(NoteRowLayout, SelectedNotesAreRingedAndChordTonesTinted)
{
    // E4 and G4 start together under C; the selected one is a chord tone.
    NotesRow r = modeB(fx::bar({note(0, 2, 64), note(0, 1, 67), note(2, 2, 69)}, {chord(0, 4, "C")}));
    r.selectedNoteIndex = 0;
    NoteRowLayout l = layoutNoteRow(r, screen(), 208, 100);
    const auto rings = shapes<OvalItem>(l, NoteRowLayer::notes);
    EXPECT_EQ(rings.size(), 2u);
    EXPECT_EQ(glyphsWithCode(l, 0xE0A3)[0].color, QColor::fromRgba(0xFF3FAA6E));
    EXPECT_EQ(glyphsWithCode(l, 0xE0A4)[0].color, QColor::fromRgba(0xFF3FAA6E));
    EXPECT_EQ(glyphsWithCode(l, 0xE0A3)[1].color, QColor::fromRgba(0xFF1A1A1A));  // the A at beat 2
    const auto marker = shapes<MoveArrowsItem>(l, NoteRowLayer::selectedMarker);
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].topLeft, QPointF(4 + 17, 50 - 8 + 4 * 4.5));
    // A selected note that is no chord tone is ringed only.
    r.bar = fx::bar({note(0, 2, 66), note(2, 2, 69)}, {chord(0, 4, "C")});
    l = layoutNoteRow(r, screen(), 208, 100);
    EXPECT_EQ(glyphsWithCode(l, 0xE0A3)[0].color, QColor::fromRgba(0xFF1A1A1A));
    EXPECT_EQ(shapes<OvalItem>(l, NoteRowLayer::notes).size(), 1u);
    // An index outside the bar's notes is ignored.
    r.selectedNoteIndex = 7;
    l = layoutNoteRow(r, screen(), 208, 100);
    EXPECT_TRUE(shapes<OvalItem>(l, NoteRowLayer::notes).empty());
    EXPECT_TRUE(shapes<MoveArrowsItem>(l, NoteRowLayer::selectedMarker).empty());
}

TEST(NoteRowLayout, DiatonicPeekTintsNotesOfTheKey)
{
    NotesRow r = modeB(fx::bar({note(0, 2, 66), note(2, 2, 67)}, {chord(0, 4, "D")}));
    NoteRowContext c = screen();
    c.diatonicPeek = true;
    c.accidentalDisplayMode = AccidentalDisplayMode::keyBased;  // C major: G in, F sharp out
    NoteRowLayout l = layoutNoteRow(r, c, 208, 100);
    auto heads = glyphsWithCode(l, 0xE0A3);
    EXPECT_EQ(heads[0].color, QColor::fromRgba(0xFF1A1A1A));
    EXPECT_EQ(heads[1].color, QColor::fromRgba(0xFF3FAA6E));
    c.accidentalDisplayMode = AccidentalDisplayMode::chordBased;  // D major chord: F sharp in, G out
    heads = glyphsWithCode(layoutNoteRow(r, c, 208, 100), 0xE0A3);
    EXPECT_EQ(heads[0].color, QColor::fromRgba(0xFF3FAA6E));
    EXPECT_EQ(heads[1].color, QColor::fromRgba(0xFF1A1A1A));
}

TEST(NoteRowLayout, CompassCursorGhostMarksAndTripletHint)
{
    NotesRow r = modeB(fx::bar({note(1, 1, 72)}, {chord(0, 4, "C")}));
    r.cursorBeat = 1;
    r.cursorStep = 1;
    NoteRowContext c = screen();
    c.activeTupletRatio = 3;
    NoteRowLayout l = layoutNoteRow(r, c, 208, 100);
    const auto dots = shapes<OvalItem>(l, NoteRowLayer::compassCursor);
    ASSERT_EQ(dots.size(), 1u);  // on an existing note
    EXPECT_EQ(dots[0].centre, QPointF(54 + 12.5, 50 - 43.5 - 4.5 + 3));
    EXPECT_EQ(dots[0].color, c.danger);
    const auto texts = shapes<TextItem>(l, NoteRowLayer::compassCursor);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("3"));
    EXPECT_EQ(texts[0].at, QPointF(53, 2));
    // The ghost C is a chord tone: green; enlarged 1.08 about its box centre.
    const auto ghost = shapes<GlyphItem>(l, NoteRowLayer::compassCursor);
    ASSERT_FALSE(ghost.empty());
    EXPECT_EQ(ghost[0].color, QColor::fromRgba(0xFF3FAA6E));
    EXPECT_DOUBLE_EQ(ghost[0].size, 36 * 1.08);
    EXPECT_DOUBLE_EQ(ghost[0].at.x(), 71.5 + (66.5 - 71.5) * 1.08);
    // On another step no dot; D is no chord tone: ink at 40 %.
    r.cursorStep = 2;
    l = layoutNoteRow(r, c, 208, 100);
    EXPECT_TRUE(shapes<OvalItem>(l, NoteRowLayer::compassCursor).empty());
    EXPECT_EQ(shapes<GlyphItem>(l, NoteRowLayer::compassCursor)[0].color.alpha(), 102);
}

TEST(NoteRowLayout, PrintDrawsItsOwnBarlinePieces)
{
    NotesRow r = modeB(fx::bar({}));
    r.scale = 1.5;
    NoteRowLayout l = layoutNoteRow(r, print(), 300, 160);
    auto pieces = shapes<RectItem>(l, NoteRowLayer::barlinePieces);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].rect, QRectF(300 - 2.25, 80 - 27.75, 2.25, 55.5));
    EXPECT_EQ(pieces[0].color, QColor::fromRgba(0xFF333333));
    EXPECT_EQ(l.clickLayerIndex, l.items.size() - 1);  // above the click layer
    r.lastInLine = true;
    r.endBarline = Barline::finalDouble;
    l = layoutNoteRow(r, print(), 300, 160);
    EXPECT_TRUE(shapes<RectItem>(l, NoteRowLayer::barlinePieces).empty());
    EXPECT_EQ(shapes<SpecialBarlineItem>(l, NoteRowLayer::specialBarlines).size(), 1u);
    EXPECT_TRUE(shapes<RectItem>(layoutNoteRow(r, screen(), 300, 160), NoteRowLayer::barlinePieces).empty());
}

// A printed staff closes every bar with a plain line at its right edge unless the end barline's own
// sign stands there: a double, final or repeat sign, or a repeat's start, which the next bar draws at
// its head (at a line's end the line's last bar closes it itself).
TEST(NoteRowLayout, PrintedStaffClosesEachBarAtItsRightEdge)
{
    struct Case {
        Barline end;
        bool lastInLine;
        bool plainLine;
    };
    const Case cases[] = {
        {Barline::normal, false, true},         {Barline::normal, true, true},
        {Barline::finalThin, false, true},      {Barline::finalThin, true, true},
        {Barline::doubleBarline, false, false}, {Barline::doubleBarline, true, false},
        {Barline::finalDouble, false, false},   {Barline::finalDouble, true, false},
        {Barline::repeatStart, false, false},   {Barline::repeatStart, true, true},
        {Barline::repeatEnd, false, false},     {Barline::repeatEnd, true, false},
        {Barline::repeatBoth, false, false},    {Barline::repeatBoth, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << valueName(c.end).toStdString() << (c.lastInLine ? ", last of its line" : ""));
        NotesRow r = modeB(fx::bar({note(0, 4, 72)}));
        r.scale = 1.5;
        r.endBarline = c.end;
        r.lastInLine = c.lastInLine;
        const NoteRowLayout l = layoutNoteRow(r, print(), 300, 160);
        const auto pieces = shapes<RectItem>(l, NoteRowLayer::barlinePieces);
        const bool atRight = std::any_of(pieces.begin(), pieces.end(), [](const RectItem& piece) {
            return piece.rect == QRectF(300 - 2.25, 80 - 27.75, 2.25, 55.5);
        });
        EXPECT_EQ(atRight, c.plainLine);
    }
}

TEST(NoteRowLayout, MultiBarRestShowsItsCountAndNoNotes)
{
    NotesRow r = modeB(fx::bar({note(0, 4, 72)}));
    r.multiRestSpan = 12;
    const NoteRowLayout l = layoutNoteRow(r, screen(), 208, 100);
    EXPECT_TRUE(l.resolved.empty());
    const auto digits = shapes<DigitsItem>(l, NoteRowLayer::multiRest);
    ASSERT_EQ(digits.size(), 1u);
    EXPECT_EQ(digits[0].number, 12);
    EXPECT_DOUBLE_EQ(digits[0].topLeft.x(), (208 - 14.045454545454545) / 2);
}

TEST(NoteRowLayout, ChordBowsOnlyOverAutomaticChordNotes)
{
    NotesRow r = modeB(fx::bar({}, {chord(0, 2, "G", BowToNext::tie), chord(2, 2, "D")}));
    r.autoChordNotesMode = AutoChordNotesMode::triad;
    EXPECT_EQ(shapes<BowItem>(layoutNoteRow(r, screen(), 208, 100), NoteRowLayer::chordBows).size(), 3u);
    r.showNotation = false;
    EXPECT_TRUE(shapes<BowItem>(layoutNoteRow(r, screen(), 208, 100), NoteRowLayer::chordBows).empty());
    // A melody of its own hides the chord notes, and with them their bows.
    r.showNotation = true;
    r.bar = fx::bar({note(0, 4, 72)}, {chord(0, 2, "G", BowToNext::tie), chord(2, 2, "D")});
    EXPECT_TRUE(shapes<BowItem>(layoutNoteRow(r, screen(), 208, 100), NoteRowLayer::chordBows).empty());
}

TEST(NoteRowLayout, DamagedWidthsAndLengthsStillLayOut)
{
    NotesRow r = modeB(fx::bar({note(0, 1, 72)}));
    r.barBeats = std::numeric_limits<double>::quiet_NaN();
    NoteRowLayout l = layoutNoteRow(r, screen(), 5, 100);  // insets take the whole width
    EXPECT_EQ(l.pxPerBeat, 0);
    EXPECT_EQ(glyphsWithCode(l, 0xE0A4)[0].at.x(), 4 + 7);
    l = layoutNoteRow(r, screen(), std::numeric_limits<double>::infinity(), 100);
    EXPECT_EQ(l.pxPerBeat, 0);
}

}  // namespace

}  // namespace note_row_layout_test
