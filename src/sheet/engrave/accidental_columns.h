#pragma once

#include "settings/app_settings.h"
#include "sheet/engrave/staff_positions.h"

#include <QChar>

#include <span>
#include <vector>

// The accidentals of one chord glyph, set apart as engravers set them: signs whose glyphs would
// touch stand in further columns to the left, the highest sign nearest the heads, then the lowest,
// the second highest, the second lowest and so on, each in the nearest column where it touches no
// sign already there.

// One sign of a chord glyph: its head's staff steps above the main head, and the glyph.
struct ChordSign {
    int offset = 0;
    QChar glyph;
};

// The ink of the widest sign (a sharp) in the style's music font, at scale 1: the outermost column
// reaches this far left of its right edge.
double accidentalInkWidth(NoteStyle style);

// How far a sign's ink may reach right of its right edge, at scale 1: Petaluma's sharp leans out.
double accidentalInkOverhang(NoteStyle style);

// The column of each sign, in the order given: 0 beside the heads, 1 left of it, … Signs touch by
// how far their ink reaches up and down in the style's music font.
std::vector<int> accidentalColumns(std::span<const ChordSign> signs, NoteStyle style);
// How far left of the first column's right edge each sign's column stands, at scale 1: a column
// stands left of the widest sign of the column before it, with 1.5 px of air.
std::vector<double> accidentalColumnLefts(std::span<const ChordSign> signs, std::span<const int> columns,
                                          NoteStyle style);
// How far the signs' ink reaches left of the first column's right edge, at scale 1.
double accidentalsReach(std::span<const ChordSign> signs, NoteStyle style);

// The signs of a head and its chord notes, the head's first.
std::vector<ChordSign> chordSignsOf(const AccidentalGlyph& accidental, std::span<const int> chordOffsets,
                                    std::span<const AccidentalGlyph> chordAccidentals);
// How much further left than one sign beside the heads the signs reach: the columns they are set
// apart into and signs wider than a sharp, and the heads (of the value) moved aside, `headsAside`
// head widths, that they keep clear of.
double accidentalsExtraReach(std::span<const ChordSign> signs, int headsAside, NoteStyle style, double scale,
                             double value);
// How many head widths across the stem the chord's heads reach: 0 where none moves aside (a second),
// 2 where one stands a head further out than the other side.
int headsMovedAside(int headDisplaced, const std::vector<int>* chordDisplaced);
