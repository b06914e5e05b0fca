#include "sheet/engrave/note_glyph.h"

#include "sheet/engrave/accidental_columns.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_glyph_test {

namespace {

template <typename T>
std::vector<T> shapes(const DisplayList& list)
{
    std::vector<T> out;
    for (const DisplayItem& item : list)
        if (const T* shape = std::get_if<T>(&item.shape))
            out.push_back(*shape);
    return out;
}

DisplayList draw(const NoteGlyph& g, double scale = 1.0, NoteStyle style = NoteStyle::bravura, double height = 100)
{
    DisplayList out;
    appendNoteGlyph(out, g, QPointF(0, 0), height, GlyphStyle{style, scale, QColor(0xFF0000FF)}, NoteRowLayer::notes, 3);
    return out;
}

NoteGlyph noteOf(double value, bool stemDown = false)
{
    NoteGlyph g;
    g.value = value;
    g.stemDown = stemDown;
    return g;
}

TEST(NoteGlyphCodes, ByValue)
{
    // A whole summed from triplet pieces falls short of 4 by a rounding error and is still a whole.
    const std::pair<double, char16_t> heads[] = {{4, 0xE0A2}, {3.99995, 0xE0A2}, {3.9998, 0xE0A3}, {3, 0xE0A3},
                                                 {2, 0xE0A3}, {1.5, 0xE0A4}, {0.25, 0xE0A4}};
    for (const auto& [v, code] : heads)
        EXPECT_EQ(noteHeadGlyph(v), code) << v;
    const std::pair<double, char16_t> rests[] = {{4, 0xE4E3},     {3.99995, 0xE4E3}, {3.9998, 0xE4E4}, {3, 0xE4E4},
                                                 {2, 0xE4E4},     {1.5, 0xE4E5},     {1, 0xE4E5},      {0.75, 0xE4E6},
                                                 {0.5, 0xE4E6},   {0.375, 0xE4E7},   {0.25, 0xE4E7}};
    for (const auto& [v, code] : rests)
        EXPECT_EQ(restGlyph(v), code) << v;
    EXPECT_EQ(flagGlyph(0.75, false), 0xE240);
    EXPECT_EQ(flagGlyph(0.5, true), 0xE241);
    EXPECT_EQ(flagGlyph(0.375, false), 0xE242);
    EXPECT_EQ(flagGlyph(0.25, true), 0xE243);
    EXPECT_EQ(flagGlyph(0.125, false), 0xE244);
    EXPECT_EQ(flagGlyph(0.125, true), 0xE245);
    EXPECT_TRUE(isDottedNoteValue(1.5));
    EXPECT_FALSE(isDottedNoteValue(1.25));
}

// The signs of close chord notes never stand on each other: the highest nearest the heads, the
// others in further columns to the left, by 7.5 px a column at scale 1.
TEST(NoteGlyph, AccidentalsThatWouldTouchStandInFurtherColumns)
{
    const QChar flat{smufl::kFlat};
    const QChar sharp{smufl::kSharp};
    const QChar natural{smufl::kNatural};
    struct Case {
        const char* name;
        std::vector<ChordSign> signs;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"one sign", {{0, sharp}}, {0}},
        {"a second: E flat under F sharp", {{1, flat}, {2, sharp}}, {1, 0}},
        {"a third: the flat's ink reaches the sharp above", {{0, flat}, {2, sharp}}, {1, 0}},
        {"a sixth: both beside the heads", {{0, sharp}, {5, sharp}}, {0, 0}},
        {"a flat a fourth under a flat", {{0, flat}, {3, flat}}, {1, 0}},
        // A flat's ink reaches 2.35 steps up but only 0.95 down, a sharp's 1.9 either way: wider
        // mixed pairs touch when the flat is the lower sign and stand beside each other when it is
        // the upper one.
        {"a flat a fourth under a sharp: its stem reaches the sharp", {{0, flat}, {3, sharp}}, {1, 0}},
        {"a sharp a fourth under a flat: the flat's bowl comes too near", {{0, sharp}, {3, flat}}, {1, 0}},
        {"a flat a fifth under a sharp: its stem reaches the sharp", {{0, flat}, {4, sharp}}, {1, 0}},
        {"a sharp a fifth under a flat: both beside the heads", {{0, sharp}, {4, flat}}, {0, 0}},
        {"a flat a sixth under a sharp: both beside the heads", {{0, flat}, {5, sharp}}, {0, 0}},
        {"a flat a fifth under a natural: its stem reaches the natural", {{0, flat}, {4, natural}}, {1, 0}},
        {"a natural a fifth under a flat: both beside the heads", {{0, natural}, {4, flat}}, {0, 0}},
        {"three flats a third apart: outer ones beside the heads, the middle further out",
         {{0, flat}, {2, flat}, {4, flat}},
         {0, 1, 0}},
        {"four signs in seconds: the highest, the lowest, the second highest, the second lowest outward",
         {{0, sharp}, {1, natural}, {2, flat}, {3, sharp}},
         {1, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accidentalColumns(c.signs, NoteStyle::bravura), c.columns);
    }

    // D7(b9)'s chord notes as whole notes: D, E♭ (a second above, moved aside), F♯, A, C; each sign's
    // right edge 2 px left of the whole heads' left edge (7 − 8 − 2 = −3), the E♭'s one column further
    // left (a Bravura sharp, 6 px, and 1.5 px of air).
    const std::vector<int> offsets{1, 2, 4, 6};
    const std::vector<AccidentalGlyph> signs{flat, sharp, std::nullopt, std::nullopt};
    const std::vector<int> displaced{1, 0, 0, 0};
    NoteGlyph chordGlyph = noteOf(4.0);
    chordGlyph.chordOffsets = offsets;
    chordGlyph.chordAccidentals = signs;
    chordGlyph.chordDisplaced = &displaced;
    const auto signAt = [](const DisplayList& list, char16_t code) {
        for (const GlyphItem& g : shapes<GlyphItem>(list))
            if (g.code == code)
                return g.at;
        return QPointF(1e9, 1e9);
    };
    DisplayList out = draw(chordGlyph);
    EXPECT_EQ(signAt(out, smufl::kSharp), QPointF(-3.0, 50 - 2 * 4.5));
    EXPECT_EQ(signAt(out, smufl::kFlat), QPointF(-3.0 - 7.5, 50 - 4.5));
    // Stem down, the E♭'s head moves to the left of the others, by a whole note's head width (16 px):
    // the signs keep left of it too.
    chordGlyph.stemDown = true;
    out = draw(chordGlyph);
    EXPECT_EQ(signAt(out, smufl::kSharp), QPointF(-3.0 - 16.0, 50 - 2 * 4.5));
    EXPECT_EQ(signAt(out, smufl::kFlat), QPointF(-3.0 - 16.0 - 7.5, 50 - 4.5));
}

TEST(NoteGlyph, StemsFlagsAndDots)
{
    // A half note with stem down: stem at 7 - 6 + 0.5 = 1.5, no flag.
    DisplayList out = draw(noteOf(2, true));
    auto stems = shapes<RectItem>(out);
    ASSERT_EQ(stems.size(), 1u);
    EXPECT_EQ(stems[0].rect, QRectF(1.5 - 0.6, 50, 1.2, 31.5));
    EXPECT_EQ(shapes<GlyphItem>(out).size(), 1u);
    EXPECT_EQ(out[0].noteIndex, 3);

    // An eighth with stem up: a flag at the stem's top, its left edge on the stem.
    out = draw(noteOf(0.5));
    auto glyphs = shapes<GlyphItem>(out);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].code, 0xE240);
    EXPECT_EQ(glyphs[1].anchor, GlyphAnchor::leftEdge);
    EXPECT_EQ(glyphs[1].at, QPointF(12.5, 50 - 31.5));
    EXPECT_EQ(glyphs[1].size, 26);
    NoteGlyph beamed = noteOf(0.5);
    beamed.beamed = true;
    beamed.stemLength = 40;
    out = draw(beamed);
    EXPECT_EQ(shapes<GlyphItem>(out).size(), 1u);
    EXPECT_EQ(shapes<RectItem>(out)[0].rect.height(), 40);

    // A dotted quarter: the dot 4.5 right of the head's right edge. 1.25 has none.
    glyphs = shapes<GlyphItem>(draw(noteOf(1.5)));
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].code, 0xE1E7);
    EXPECT_EQ(glyphs[1].at, QPointF(7 + 6 + 4.5, 50));
    EXPECT_EQ(shapes<GlyphItem>(draw(noteOf(1.25))).size(), 1u);
    // A whole note: no stem, a rounding error short of 4 either. A dotted sixteenth: a sixteenth flag
    // and a dot.
    EXPECT_TRUE(shapes<RectItem>(draw(noteOf(4))).empty());
    EXPECT_TRUE(shapes<RectItem>(draw(noteOf(3.99995))).empty());
    EXPECT_EQ(shapes<RectItem>(draw(noteOf(3.9998))).size(), 1u);
    glyphs = shapes<GlyphItem>(draw(noteOf(0.375)));
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1].code, 0xE242);
    EXPECT_EQ(glyphs[2].code, 0xE1E7);
    // The dotted whole of a full 6/4 bar: a whole head without a stem, and its dot 4.5 right of the
    // whole head's wider ink (8 px). The whole rest of a 12/8 bar has no dot.
    out = draw(noteOf(6));
    EXPECT_TRUE(shapes<RectItem>(out).empty());
    glyphs = shapes<GlyphItem>(out);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].code, 0xE0A2);
    EXPECT_EQ(glyphs[1].code, 0xE1E7);
    EXPECT_EQ(glyphs[1].at, QPointF(7 + 8 + 4.5, 50));
    NoteGlyph wholeBarRest = noteOf(6);
    wholeBarRest.isRest = true;
    glyphs = shapes<GlyphItem>(draw(wholeBarRest));
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].code, 0xE4E3);
    EXPECT_EQ(glyphs[0].code2, 0);
}

TEST(NoteGlyph, StemLengthBounds)
{
    // Stem up in a low box: it ends at most 15 px above the box's top edge.
    EXPECT_EQ(shapes<RectItem>(draw(noteOf(1), 1, NoteStyle::bravura, 20))[0].rect, QRectF(12.5 - 0.6, -15, 1.2, 25));
    // A beam's stem length never goes below 22.5; print stems are 1.325 times longer.
    NoteGlyph g = noteOf(0.5, true);
    g.stemLength = 10;
    g.beamed = true;
    EXPECT_EQ(shapes<RectItem>(draw(g))[0].rect.height(), 22.5);
    EXPECT_DOUBLE_EQ(shapes<RectItem>(draw(noteOf(1, true), 1.5))[0].rect.height(), 31.5 * 1.325);
}

TEST(NoteGlyph, ChordHeadsAccidentalsAndDisplacement)
{
    // Offsets 2 and 4, stem up: from L above the top head (18 above the main one) down to the main head.
    std::vector<int> offsets = {2, 4};
    NoteGlyph g = noteOf(1);
    g.chordOffsets = offsets;
    DisplayList out = draw(g);
    auto heads = shapes<GlyphItem>(out);
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[1].at, QPointF(7, 41));
    EXPECT_EQ(heads[2].at, QPointF(7, 32));
    EXPECT_EQ(shapes<RectItem>(out)[0].rect, QRectF(12.5 - 0.6, 32 - 31.5, 1.2, 18 + 31.5));
    // In print the head at offset 2 stands 13.5 px above the main head.
    heads = shapes<GlyphItem>(draw(g, 1.5));
    EXPECT_EQ(heads[0].at.y() - heads[1].at.y(), 13.5);

    // A second with stem up: the upper head moves 12 × h right, its sign stays left of the stem side.
    std::vector<int> second = {1};
    std::vector<AccidentalGlyph> signs = {QChar(0xE262)};
    std::vector<int> displaced = {1};
    g = noteOf(1);
    g.chordOffsets = second;
    g.chordAccidentals = signs;
    g.chordDisplaced = &displaced;
    heads = shapes<GlyphItem>(draw(g));
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(heads[1].at, QPointF(19, 45.5));
    EXPECT_EQ(heads[2].code, 0xE262);
    EXPECT_EQ(heads[2].at, QPointF(7 - 6 - 2, 45.5));
    EXPECT_EQ(heads[2].size, 24);
    // Stem down: a displaced main head moves left.
    g = noteOf(1, true);
    g.headDisplaced = 1;
    EXPECT_EQ(shapes<GlyphItem>(draw(g))[0].at, QPointF(-5, 50));
    EXPECT_EQ(shapes<GlyphItem>(draw(g, 1.5))[0].at, QPointF(7 - 15, 50));

    // A♭, A♯ and B, three notes within a second: stem up, A♯ 12 px right and B 24 px right.
    std::vector<int> cluster = {0, 1};
    std::vector<int> columns = {1, 2};
    std::vector<AccidentalGlyph> clusterSigns = {QChar(0xE262), std::nullopt};
    g = noteOf(1);
    g.chordOffsets = cluster;
    g.chordAccidentals = clusterSigns;
    g.chordDisplaced = &columns;
    heads = shapes<GlyphItem>(draw(g));
    ASSERT_EQ(heads.size(), 4u);
    EXPECT_EQ(heads[0].at.x(), 7);
    EXPECT_EQ(heads[1].at.x(), 19);
    EXPECT_EQ(heads[3].at.x(), 31);
    // Stem down, the main head two head widths left of the stem: its sign 2 px left of it (7 − 24 − 6 − 2).
    std::vector<int> downColumns = {1, 0};
    std::vector<AccidentalGlyph> headSign = {std::nullopt, std::nullopt};
    g = noteOf(1, true);
    g.accidental = QChar(0xE260);
    g.chordOffsets = cluster;
    g.chordAccidentals = headSign;
    g.headDisplaced = 2;
    g.chordDisplaced = &downColumns;
    heads = shapes<GlyphItem>(draw(g));
    ASSERT_EQ(heads.size(), 4u);
    EXPECT_EQ(heads[0].at.x(), 7 - 24);
    EXPECT_EQ(heads[1].code, 0xE260);
    EXPECT_EQ(heads[1].at.x(), 7 - 24 - 6 - 2);
    EXPECT_EQ(heads[2].at.x(), 7 - 12);
    EXPECT_EQ(heads[3].at.x(), 7);
}

TEST(NoteGlyph, RestsColoursOvalsAndSelection)
{
    NoteGlyph rest = noteOf(3);
    rest.isRest = true;
    rest.selected = true;
    rest.faded = true;
    DisplayList out = draw(rest);
    auto glyphs = shapes<GlyphItem>(out);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].code, 0xE4E4);
    EXPECT_EQ(glyphs[0].code2, 0xE1E7);
    EXPECT_EQ(glyphs[0].at, QPointF(12, 50));
    EXPECT_EQ(glyphs[0].color.alpha(), 89);  // 35 %
    const auto frames = shapes<FrameItem>(out);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, QRectF(0, 0, 24, 100));

    NoteGlyph tinted = noteOf(1);
    tinted.faded = true;
    tinted.color = QColor(0xFF3FAA6E);
    EXPECT_EQ(shapes<GlyphItem>(draw(tinted))[0].color, QColor(0xFF3FAA6E));

    NoteGlyph selected = noteOf(1);
    selected.selected = true;
    const auto ring = shapes<OvalItem>(draw(selected));
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0], (OvalItem{{7, 50}, 13, 16, 0, 1.5, QColor(0xFF0000FF)}));

    const auto whole = shapes<OvalItem>(draw(noteOf(4), 1, NoteStyle::ovals));
    EXPECT_EQ(whole[0], (OvalItem{{7, 50}, 7.6, 13, -8, 1.6, QColor(0xFF1A1A1A)}));
    const auto half = shapes<OvalItem>(draw(noteOf(2), 1.5, NoteStyle::ovals));
    EXPECT_EQ(half[0], (OvalItem{{7, 50}, 7 * 1.5, 10.4 * 1.5, -25, 1.5 * 1.5, QColor(0xFF1A1A1A)}));
    const auto dotted = shapes<OvalItem>(draw(noteOf(1.5), 1, NoteStyle::ovals));
    ASSERT_EQ(dotted.size(), 2u);
    EXPECT_EQ(dotted[0].stroke, 0);
    EXPECT_EQ(dotted[1], (OvalItem{{7 + 4.7 + 4.5, 50}, 2.8, 2.8, 0, 0, QColor(0xFF1A1A1A)}));
}

TEST(GridDots, LargerDotsOnWholeBeats)
{
    DotsRow row;
    const DisplayList dots = gridDots(row, 208, 7);
    const auto ovals = shapes<OvalItem>(dots);
    ASSERT_EQ(ovals.size(), 8u);
    EXPECT_EQ(ovals[0], (OvalItem{{4 + 12.5, 3.5}, 3, 3, 0, 0, QColor(0xFFAAAAAA)}));
    EXPECT_EQ(ovals[1], (OvalItem{{4 + 25 + 12.5, 3.5}, 2, 2, 0, 0, QColor(0xFFD0D0D0)}));
    EXPECT_EQ(ovals[7].centre.x(), 4 + 175 + 12.5);
    row.chordResizing = true;
    EXPECT_EQ(shapes<OvalItem>(gridDots(row, 208, 7))[0].centre.x(), 4);
    row.subdivisionsPerBeat = 100;  // held at 4 a beat
    EXPECT_EQ(gridDots(row, 208, 7).size(), 16u);
    EXPECT_TRUE(gridDots(row, 8, 7).empty());
}

}  // namespace

}  // namespace note_glyph_test
