// A melody note tied over a barline, as the sheet draws it on screen and in print: the note it ties
// into is written as the tie's start, on the start's step and without a sign of its own, whatever
// the chord of the new bar would make of the pitch.

#include "base/text_metrics.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/layout/cross_bar_ties.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/sheet_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tied_over_barline_test {

namespace {

Note pitched(double start, double length, int pitch, BowToNext bow = BowToNext::none)
{
    return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch, .bowToNext = bow};
}

BarPtr barOf(const char* chord, std::vector<Note> notes)
{
    Bar b;
    b.notes = std::move(notes);
    if (*chord)
        b.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromUtf8(chord)}};
    return std::make_shared<const Bar>(b);
}

// How the row draws the note that starts at a beat: the step its head stands on and the number of
// signs drawn at it; none when no head starts there.
struct Drawn {
    int step = 0;
    int signs = 0;

    friend bool operator==(const Drawn&, const Drawn&) = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << "step " << d.step << " with " << d.signs << " sign(s)";
}

std::optional<Drawn> drawnAt(const NoteRowLayout& row, double beat, double scale)
{
    std::optional<Drawn> drawn;
    for (const DisplayItem& item : row.items) {
        const auto* glyph = std::get_if<GlyphItem>(&item.shape);
        if (item.layer != NoteRowLayer::notes || !glyph || item.noteIndex < 0 ||
            size_t(item.noteIndex) >= row.resolved.size() ||
            std::abs(row.resolved[size_t(item.noteIndex)].note.startBeat - beat) > 1e-6)
            continue;
        if (glyph->code >= 0xE0A2 && glyph->code <= 0xE0A4) {
            const int signs = drawn ? drawn->signs : 0;
            drawn = Drawn{int(std::lround((row.lineY - glyph->at.y()) / (4.5 * scale))), signs};
        } else if (glyph->code >= 0xE260 && glyph->code <= 0xE264) {
            if (!drawn)
                drawn = Drawn{};
            ++drawn->signs;
        }
    }
    return drawn;
}

// The song's sheet in mode B, on screen or in print, four bars a line.
void show(PageElement& page, std::vector<BarPtr> bars, int sharps, int flats, AccidentalDisplayMode display, bool print)
{
    auto song = std::make_shared<Song>();
    song->keySigSharps = sharps;
    song->keySigFlats = flats;
    song->barsPerLine = 4;
    song->bars = std::move(bars);
    PageElement::Update u;
    u.song = song;
    u.settings = AppSettings::defaults();
    u.settings.globalModus = SongModus::modeB;
    u.settings.accidentalDisplayMode = display;
    u.print = print;
    page.update(u);
}

// The bows the first line draws over its barlines, for a song in B flat major.
std::vector<CrossBarTie> bowsOf(std::vector<BarPtr> bars, bool print)
{
    const QFontTextMetrics metrics;
    PageElement page(metrics);
    show(page, std::move(bars), 0, 2, AccidentalDisplayMode::keyBased, print);
    const LineGeometry& line = page.layout().line(0);
    return lineBows(sheet_overlays::crossBarTieLineOf(page.layout(), 0), line.barWidths, line.barLefts,
                    line.headerWidth);
}

}  // namespace

// Treble clef steps from the middle line (B4): D4 −5, E4 −4, F4 −3, G4 −2, A4 −1. Each case: the
// notes where the tie starts and where it arrives, worked out by hand.
TEST(TiedOverBarline, TheNoteTiedIntoIsWrittenAsItsStartOnScreenAndInPrint)
{
    const BowToNext tie = BowToNext::tie;
    struct Expected {
        int bar;
        double beat;
        Drawn drawn;
    };
    struct Case {
        const char* name;
        int sharps;
        int flats;
        AccidentalDisplayMode display;
        std::vector<BarPtr> bars;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        // Under Gm the F sharp alone would be G flat in B flat major, on the G's step with a flat.
        {"F sharp under D7 tied into Gm in B flat major",
         0, 2, AccidentalDisplayMode::keyBased,
         {barOf("D7", {pitched(0, 2, 62), pitched(2, 2, 66, tie)}), barOf("Gm", {pitched(0, 2, 66), pitched(2, 2, 67)})},
         {{0, 2, {-3, 1}}, {1, 0, {-3, 0}}}},
        // Under D7 the pitch would be F sharp; the F sharp after the tied note is spelled so again.
        {"G flat under Ebm7 tied into D7, an F sharp after it",
         0, 2, AccidentalDisplayMode::keyBased,
         {barOf("Ebm7", {pitched(0, 2, 63), pitched(2, 2, 66, tie)}),
          barOf("D7", {pitched(0, 1, 66), pitched(1, 1, 66), pitched(2, 2, 69)})},
         {{0, 2, {-2, 1}}, {1, 0, {-2, 0}}, {1, 1, {-3, 1}}}},
        // The key's G sharp, tied into Fm, whose A flat follows on the A's step.
        {"E major: G sharp tied into Fm",
         4, 0, AccidentalDisplayMode::keyBased,
         {barOf("E", {pitched(0, 2, 64), pitched(2, 2, 68, tie)}), barOf("Fm", {pitched(0, 2, 68), pitched(2, 2, 68)})},
         {{0, 2, {-2, 0}}, {1, 0, {-2, 0}}, {1, 2, {-1, 1}}}},
        // Chord by chord every black key shows its sign, the tied note none.
        {"chord by chord: D flat under Db tied into A7",
         0, 0, AccidentalDisplayMode::chordBased,
         {barOf("Db", {pitched(0, 2, 65), pitched(2, 2, 61, tie)}), barOf("A7", {pitched(0, 2, 61), pitched(2, 2, 61)})},
         {{0, 2, {-5, 1}}, {1, 0, {-5, 0}}, {1, 2, {-6, 1}}}},
        // Held through a whole bar and on into a third: every bar writes the F sharp it began as.
        {"a run of ties over two barlines",
         0, 2, AccidentalDisplayMode::keyBased,
         {barOf("D7", {pitched(0, 2, 62), pitched(2, 2, 66, tie)}), barOf("Gm", {pitched(0, 4, 66, tie)}),
          barOf("Ebmaj7", {pitched(0, 2, 66), pitched(2, 2, 70)})},
         {{0, 2, {-3, 1}}, {1, 0, {-3, 0}}, {2, 0, {-3, 0}}}},
    };
    const QFontTextMetrics metrics;
    for (const bool print : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (print ? ", in print" : ", on screen"));
            PageElement page(metrics);
            show(page, c.bars, c.sharps, c.flats, c.display, print);
            for (const Expected& e : c.expected) {
                const BarElement* bar = page.barElement(e.bar);
                ASSERT_TRUE(bar && bar->noteRow());
                EXPECT_EQ(drawnAt(*bar->noteRow(), e.beat, print ? 1.5 : 1.0), e.drawn)
                    << "bar " << e.bar + 1 << ", beat " << e.beat;
            }
        }
    }
}

// The tie over the barline lies at the height of the note it starts from: G flat under Ebm7 tied
// into D7 lies as it lies into a bar that keeps Ebm7, not at the F sharp D7 would write.
TEST(TiedOverBarline, TheTieLiesAtTheStepItsStartIsWrittenOn)
{
    const BowToNext tie = BowToNext::tie;
    const auto song = [&](const char* next) {
        return std::vector<BarPtr>{barOf("Ebm7", {pitched(0, 2, 63), pitched(2, 2, 66, tie)}),
                                   barOf(next, {pitched(0, 2, 66), pitched(2, 2, 67)})};
    };
    for (const bool print : {false, true}) {
        SCOPED_TRACE(print ? "in print" : "on screen");
        const std::vector<CrossBarTie> intoD7 = bowsOf(song("D7"), print);
        const std::vector<CrossBarTie> intoEbm7 = bowsOf(song("Ebm7"), print);
        ASSERT_EQ(intoD7.size(), 1u);
        ASSERT_EQ(intoEbm7.size(), 1u);
        EXPECT_EQ(intoD7[0].y, intoEbm7[0].y);
        EXPECT_EQ(intoD7[0].above, intoEbm7[0].above);
    }
}

}  // namespace tied_over_barline_test
