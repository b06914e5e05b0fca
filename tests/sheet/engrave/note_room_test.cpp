// The room notes ask before they are written: how many glyphs a note can become, and the width that
// surely holds what notes of a kind ask.

#include "sheet/engrave/note_room.h"

#include "model/bar.h"
#include "sheet/engrave/rhythm_spelling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_room_test {

// Every note and automatic chord note on the grid of sixteenths, in every metre whose beat is one,
// two or four quarters, with syncopations drawn either way and cut at the bar's end as the row cuts
// it, becomes no more glyphs than the song's facts count for it; and a few, by hand, exactly so many.
TEST(NoteRoom, ANoteBecomesNoMoreGlyphsThanCountedForIt)
{
    const struct {
        double beatUnit;
        std::vector<int> barBeats;
    } metres[] = {{1.0, {1, 2, 3, 4, 5, 6, 7, 8}}, {2.0, {2, 4, 6, 8}}, {4.0, {4, 8}}};
    int notes = 0;
    for (const auto& metre : metres) {
        for (const int beats : metre.barBeats) {
            for (const bool syncopation : {true, false}) {
                for (int start = 0; start < 4 * beats; ++start) {
                    for (int length = 1; length <= 36; ++length) {
                        const double t = start / 4.0;
                        const double l = length / 4.0;
                        const size_t pieces =
                            decomposeNoteValue(syncopation, t, std::min(l, beats - t), beats, metre.beatUnit).size();
                        ASSERT_LE(int(pieces), staffPiecesAtMost(t, l))
                            << "a note of " << l << " at " << t << " in a bar of " << beats << " beats of "
                            << metre.beatUnit << (syncopation ? "" : ", syncopations tied");
                        ++notes;
                    }
                }
            }
        }
    }
    EXPECT_GT(notes, 10000);
    // A quarter in its beat: one; an eighth over a beat's end, syncopations tied: a sixteenth each
    // side; a quarter from the half beat, so too: two eighths; a dotted quarter from the half beat:
    // up to three.
    EXPECT_EQ(staffPiecesAtMost(1.0, 1.0), 1);
    EXPECT_EQ(staffPiecesAtMost(0.75, 0.5), 2);
    EXPECT_EQ(decomposeNoteValue(false, 0.75, 0.5, 4.0, 1.0).size(), 2u);
    EXPECT_EQ(staffPiecesAtMost(1.5, 1.0), 2);
    EXPECT_EQ(decomposeNoteValue(false, 1.5, 1.0, 4.0, 1.0).size(), 2u);
    EXPECT_EQ(staffPiecesAtMost(1.5, 1.5), 3);
    // From a beat: as many as the beats of its length.
    EXPECT_EQ(staffPiecesAtMost(0.0, 4.0), 4);
    EXPECT_EQ(staffPiecesAtMost(1.0, 2.5), 3);
}

// Every rest on the grid of sixteenths, in every metre whose beat is one, two or four quarters, cut
// at the bar's end, becomes no more glyphs than the song's facts count for it; and a few, by hand,
// exactly so many.
TEST(NoteRoom, ARestBecomesNoMoreGlyphsThanCountedForIt)
{
    const struct {
        double beatUnit;
        std::vector<int> barBeats;
    } metres[] = {{1.0, {1, 2, 3, 4, 5, 6, 7, 8}}, {2.0, {2, 4, 6, 8}}, {4.0, {4, 8}}};
    for (const auto& metre : metres) {
        for (const int beats : metre.barBeats) {
            for (int start = 0; start < 4 * beats; ++start) {
                for (int length = 1; start + length <= 4 * beats; ++length) {
                    const double t = start / 4.0;
                    const double l = length / 4.0;
                    ASSERT_LE(int(decomposeRest(t, l, beats, metre.beatUnit).size()), staffRestsAtMost(t, l))
                        << "a rest of " << l << " at " << t << " in a bar of " << beats << " beats of "
                        << metre.beatUnit;
                }
            }
        }
    }
    // A sixteenth from the last sixteenth of a beat to its end: one; a dotted eighth from the
    // second sixteenth and a half from there: a dotted eighth, a quarter and a sixteenth.
    EXPECT_EQ(decomposeRest(0.75, 0.25, 4.0, 1.0).size(), 1u);
    EXPECT_EQ(decomposeRest(0.25, 2.0, 4.0, 1.0).size(), 3u);
    EXPECT_EQ(staffRestsAtMost(0.25, 2.0), 4);
}

// The bound of notes of a kind, worked out by hand. Sebastian on screen (scale 1): a head's ink 6 px
// either side of its centre, 7 px into its glyph; a stem's right edge 6.1 px right of the centre, and
// a short note's flag 7.6 px right of the stem's middle (20.1 px into the glyph), which may meet the
// next note's head; a ledger line 7 px either side of the centre; a dot's ink 12.75 px right of it; a
// whole note's head 8 px either side; a head moved aside 12 px; a sign's right edge 2 px left of the
// head, 5.8 px wide, a further column 7.3 px on (the sharp and 1.5 px of air); 2 px of air; the first
// note moved 18 px (a wide barline) and its signs' further reach clear of the barline (and of a whole
// note's head moved aside, 16 px); a final barline's lines 2.5 px further
// into the bar than its inset. In print (scale 1.5) a head reaches 7.5 px, a stem 7.9 px, a flag
// 25.4 px into the glyph, a ledger line 10.5 px and a whole note's head 10 px, a sign is 8.7 px wide
// 3 px left of its head, the dot's ink ends 17.625 px right of the centre, the air is 3 px and the
// final barline 3.75 px; the move clear of the barline stays 18 px.
TEST(NoteRoom, TheBoundOfNotesOfAKind)
{
    const struct {
        const char* name;
        NoteRoomFacts facts;
        double scale;
        double bound;
    } cases[] = {
        // A sign reaches 6.8 px left of the glyph, the flag 20.1 right; first moved: 38.1. Before it
        // 2 + 6.8 = 8.8, after it 2 and the final barline's 2.5: 8.8 + 38.1 + 4.5.
        {"one note", {.columns = 1}, 1.0, 51.4},
        // The first as above, 38.1 + 6.8 + 2, and the last after it: 20.1 + 2 + 2.5.
        {"two notes", {.columns = 2}, 1.0, 8.8 + 46.9 + 24.6},
        // A whole note's head reaches 15 px, less than a flag, and its wider head keeps its sign 2 px
        // further left: 8.8 px left of the glyph.
        {"a whole note may stand", {.columns = 2, .whole = true}, 1.0, 10.8 + (38.1 + 8.8 + 2) + 24.6},
        // Two notes a second apart: heads aside reach 25 px right, and the dot stands right of them
        // (7 + 6 + 4.5 + 12 + 2.25 = 31.75), beyond a flag or a ledger line; two signs in two columns
        // 26.1 px left (2 + 12 + 7.3 + 5.8 left of the head's edge); the first moved 18 + 7.3 + 16.
        {"chords of two with a dot", {.columns = 3, .chord = 2, .dotted = true}, 1.0,
         28.1 + (73.05 + 26.1 + 2) + (31.75 + 26.1 + 2) + 31.75 + 2 + 2.5},
        // In print: a flag 25.4 px right, a sign 12.2 px left; the first moved 43.4.
        {"two notes in print", {.columns = 2}, 1.5, 15.2 + (43.4 + 12.2 + 3) + 25.4 + 3 + 3.75},
        {"no notes", {.columns = 0}, 1.0, 0.0},
        // A rest reaches 8.7 px either side of its middle (the dotted half, the widest); after it
        // the rest's half, the next one's reach and the air: 19.4 px, and its whole stretch twice
        // that, more than a flag 7 px beyond the stem, the rest and the half after it.
        {"a rest alone", {.columns = 0, .rests = 1}, 1.0, 2 * 19.4},
        // On mode A's line no sign nor ledger line: the heads begin 1 px into their glyphs, the
        // first's flag reaches 20.1, and the last's; 2 px before.
        {"two notes and a rest on mode A's line", {.columns = 2, .rests = 1, .signs = false}, 1.0,
         2 + (20.1 + 2) + 20.1 + 2 + 2.5 + 2 * 19.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(roomWidthBound(c.facts, NoteStyle::sebastian, c.scale), c.bound, 1e-9);
    }
}

}  // namespace note_room_test
