#include "sheet/engrave/accidental_columns.h"

#include "sheet/engrave/display_list.h"
#include "sheet/engrave/staff_metrics.h"

#include <algorithm>
#include <numeric>

namespace {

// How far a sign's ink reaches left of where it stands (its right edge) and above and below its
// staff position in staff steps, at scale 1. The signs are set at two thirds of the staff's size
// (24 px against a staff space of 9 px), measured from the outlines of the bundled faces: each face
// draws them of another width and height (a double flat is as wide as two flats, a double sharp a
// small cross no higher than a head, Petaluma's hand writes a wide sharp and tall naturals).
struct SignInk {
    double width = 0.0;
    double up = 0.0;
    double down = 0.0;
};

SignInk signInkOf(QChar glyph, NoteStyle style)
{
    const MusicFont font = style == NoteStyle::petaluma    ? MusicFont::petaluma
                           : style == NoteStyle::sebastian ? MusicFont::sebastian
                                                           : MusicFont::bravura;
    switch (glyph.unicode()) {
    case 0xE260:  // flat
        return font == MusicFont::petaluma ? SignInk{5.0, 2.52, 1.11}
               : font == MusicFont::sebastian ? SignInk{5.2, 2.43, 0.87}
                                              : SignInk{5.4, 2.34, 0.93};
    case 0xE261:  // natural
        return font == MusicFont::petaluma ? SignInk{5.1, 2.46, 2.43}
               : font == MusicFont::sebastian ? SignInk{4.3, 1.81, 1.81}
                                              : SignInk{4.0, 1.82, 1.79};
    case 0xE263:  // double sharp
        return font == MusicFont::petaluma ? SignInk{6.9, 0.85, 0.85}
               : font == MusicFont::sebastian ? SignInk{6.9, 0.76, 0.76}
                                              : SignInk{6.0, 0.68, 0.67};
    case 0xE264:  // double flat
        return font == MusicFont::petaluma ? SignInk{8.6, 2.38, 1.17}
               : font == MusicFont::sebastian ? SignInk{9.6, 2.43, 0.87}
                                              : SignInk{9.9, 2.33, 0.93};
    default:  // sharp, and anything else as wide as it
        return font == MusicFont::petaluma ? SignInk{9.7, 2.04, 2.05}
               : font == MusicFont::sebastian ? SignInk{5.8, 1.81, 1.81}
                                              : SignInk{6.0, 1.87, 1.86};
    }
}

// Signs closer than this (in staff steps) stand too near to read apart even where their ink does
// not meet.
constexpr double kClearance = 0.3;

// Air between two columns of signs, at scale 1.
constexpr double kColumnAir = 1.5;

bool touch(const ChordSign& a, const ChordSign& b, NoteStyle style)
{
    const ChordSign& upper = a.offset >= b.offset ? a : b;
    const ChordSign& lower = a.offset >= b.offset ? b : a;
    return signInkOf(upper.glyph, style).down + signInkOf(lower.glyph, style).up + kClearance >
           double(upper.offset - lower.offset);
}

}  // namespace

std::vector<int> accidentalColumns(std::span<const ChordSign> signs, NoteStyle style)
{
    const size_t n = signs.size();
    std::vector<int> columns(n, 0);
    if (n < 2)
        return columns;
    std::vector<size_t> byHeight(n);
    std::iota(byHeight.begin(), byHeight.end(), size_t(0));
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&](size_t a, size_t b) { return signs[a].offset > signs[b].offset; });
    // Highest, lowest, second highest, second lowest, …
    std::vector<size_t> order;
    order.reserve(n);
    for (size_t k = 0; k < n; ++k)
        order.push_back(k % 2 == 0 ? byHeight[k / 2] : byHeight[n - 1 - k / 2]);
    std::vector<bool> placed(n, false);
    for (const size_t i : order) {
        const auto clashesIn = [&](int column) {
            for (size_t j = 0; j < n; ++j)
                if (placed[j] && columns[j] == column && touch(signs[i], signs[j], style))
                    return true;
            return false;
        };
        int column = 0;
        while (clashesIn(column))
            ++column;
        columns[i] = column;
        placed[i] = true;
    }
    return columns;
}

std::vector<double> accidentalColumnLefts(std::span<const ChordSign> signs, std::span<const int> columns,
                                          NoteStyle style)
{
    int count = 0;
    for (const int c : columns)
        count = std::max(count, c + 1);
    std::vector<double> widest(size_t(count), 0.0);
    for (size_t i = 0; i < signs.size() && i < columns.size(); ++i)
        widest[size_t(columns[i])] = std::max(widest[size_t(columns[i])], signInkOf(signs[i].glyph, style).width);
    // Each column stands left of the widest sign of the one before it.
    std::vector<double> edge(size_t(count), 0.0);
    for (size_t c = 1; c < edge.size(); ++c)
        edge[c] = edge[c - 1] + widest[c - 1] + kColumnAir;
    std::vector<double> lefts;
    lefts.reserve(signs.size());
    for (size_t i = 0; i < signs.size() && i < columns.size(); ++i)
        lefts.push_back(edge[size_t(columns[i])]);
    return lefts;
}

double accidentalsReach(std::span<const ChordSign> signs, NoteStyle style)
{
    const std::vector<int> columns = accidentalColumns(signs, style);
    const std::vector<double> lefts = accidentalColumnLefts(signs, columns, style);
    double reach = 0.0;
    for (size_t i = 0; i < signs.size(); ++i)
        reach = std::max(reach, lefts[i] + signInkOf(signs[i].glyph, style).width);
    return reach;
}

std::vector<ChordSign> chordSignsOf(const AccidentalGlyph& accidental, std::span<const int> chordOffsets,
                                    std::span<const AccidentalGlyph> chordAccidentals)
{
    std::vector<ChordSign> signs;
    if (accidental)
        signs.push_back({0, *accidental});
    for (size_t i = 0; i < chordOffsets.size() && i < chordAccidentals.size(); ++i)
        if (chordAccidentals[i])
            signs.push_back({chordOffsets[i], *chordAccidentals[i]});
    return signs;
}

double accidentalsExtraReach(std::span<const ChordSign> signs, int headsAside, NoteStyle style, double scale,
                             double value)
{
    if (signs.empty())
        return 0.0;
    const double apart = std::max(0.0, accidentalsReach(signs, style) - accidentalInkWidth(style)) * scale;
    return apart + headsAside * headAsideShift(style, scale, value);
}

double accidentalInkWidth(NoteStyle style)
{
    // Sharps set at 24 px: 6.0 px wide in Bravura, 5.8 in Sebastian, 9.9 in Petaluma's hand.
    switch (style) {
    case NoteStyle::petaluma: return 9.9;
    case NoteStyle::sebastian: return 5.8;
    case NoteStyle::ovals:
    case NoteStyle::bravura: return 6.0;
    }
    return 9.9;
}

double accidentalInkOverhang(NoteStyle style)
{
    // Measured from the outlines at 24 px: Petaluma's sharp 0.25 px, every other sign 0.06 or less.
    return style == NoteStyle::petaluma ? 0.25 : 0.06;
}

int headsMovedAside(int headDisplaced, const std::vector<int>* chordDisplaced)
{
    int most = headDisplaced;
    if (chordDisplaced)
        for (const int columns : *chordDisplaced)
            most = std::max(most, columns);
    return most;
}

