#include "sheet/engrave/accidental_columns.h"

#include "sheet/engrave/staff_metrics.h"

#include <algorithm>
#include <numeric>

namespace {

// How far a sign's ink reaches above and below its staff position, in staff steps. The signs are
// set at two thirds of the staff's size (24 px against a staff space of 9 px at scale 1), which
// makes a sharp reach about 1.9 steps either way, a natural 1.8 and a flat 2.35 up and 0.95 down
// in the music fonts the sheet uses.
struct Reach {
    double up = 0.0;
    double down = 0.0;
};

Reach reachOf(QChar glyph)
{
    switch (glyph.unicode()) {
    case 0xE260: return {2.35, 0.95};  // flat
    case 0xE261: return {1.8, 1.8};    // natural
    default: return {1.9, 1.9};        // sharp, and anything else as wide as it
    }
}

// Signs closer than this stand too near to read apart even where their ink does not meet.
constexpr double kClearance = 0.3;

bool touch(const ChordSign& a, const ChordSign& b)
{
    const ChordSign& upper = a.offset >= b.offset ? a : b;
    const ChordSign& lower = a.offset >= b.offset ? b : a;
    return reachOf(upper.glyph).down + reachOf(lower.glyph).up + kClearance > double(upper.offset - lower.offset);
}

}  // namespace

std::vector<int> accidentalColumns(std::span<const ChordSign> signs)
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
                if (placed[j] && columns[j] == column && touch(signs[i], signs[j]))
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

int accidentalColumnCount(std::span<const ChordSign> signs)
{
    const std::vector<int> columns = accidentalColumns(signs);
    return columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end()) + 1;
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

double accidentalsExtraReach(std::span<const ChordSign> signs, bool headsDisplaced, NoteStyle style, double scale)
{
    if (signs.empty())
        return 0.0;
    const double columns = double(accidentalColumnCount(signs) - 1) * accidentalColumnWidth(style) * scale;
    return columns + (headsDisplaced ? kHeadAsideShift * printHeadScale(style, scale) : 0.0);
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

bool headsMovedAside(bool headDisplaced, const std::vector<bool>* chordDisplaced)
{
    return headDisplaced ||
           (chordDisplaced && std::find(chordDisplaced->begin(), chordDisplaced->end(), true) != chordDisplaced->end());
}

double accidentalColumnWidth(NoteStyle style)
{
    return std::max(7.5, accidentalInkWidth(style) + 1.5);
}
