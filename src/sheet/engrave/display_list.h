#pragma once

#include "model/bar.h"
#include "settings/app_settings.h"
#include "sheet/engrave/ties_slurs.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// What the note row draws, as plain values in paint order: music-font glyphs by code point and
// baseline position, filled rectangles (staff, ledger lines, stems), ovals, beams, bows, strokes
// and a few composite signs. Laying out needs no font; only painting measures glyphs.

enum class MusicFont : uint8_t { bravura, petaluma, sebastian };

QString musicFontFamily(MusicFont font);
// The note style's font; drawn oval heads take their other glyphs from Bravura.
MusicFont musicFontFor(NoteStyle style);

// Which point of the glyph's advance sits on the anchor's x; the baseline is always on its y.
enum class GlyphAnchor : uint8_t { centre, leftEdge, rightEdge };

struct GlyphItem {
    char16_t code = 0;
    char16_t code2 = 0;  // a second glyph right after the first (a rest's dot), or 0
    MusicFont font = MusicFont::bravura;
    double size = 36.0;  // font size in px
    QPointF at;
    GlyphAnchor anchor = GlyphAnchor::centre;
    QColor color;

    friend bool operator==(const GlyphItem&, const GlyphItem&) = default;
};

struct RectItem {
    QRectF rect;
    QColor color;

    friend bool operator==(const RectItem&, const RectItem&) = default;
};

// An ellipse of width × height centred on a point and turned by `rotation` degrees (clockwise
// on screen); filled when stroke is 0.
struct OvalItem {
    QPointF centre;
    double width = 0.0;
    double height = 0.0;
    double rotation = 0.0;
    double stroke = 0.0;
    QColor color;

    friend bool operator==(const OvalItem&, const OvalItem&) = default;
};

// A filled four-cornered band: beams.
struct QuadItem {
    std::array<QPointF, 4> points{};
    QColor color;

    friend bool operator==(const QuadItem&, const QuadItem&) = default;
};

struct BowItem {
    BowShape shape;
    QColor color;

    friend bool operator==(const BowItem&, const BowItem&) = default;
};

enum class StrokeCap : uint8_t { round, square };

// An open polyline of two or three points.
struct StrokeItem {
    std::array<QPointF, 3> points{};
    int count = 2;
    double width = 1.0;
    StrokeCap cap = StrokeCap::round;
    QColor color;

    friend bool operator==(const StrokeItem&, const StrokeItem&) = default;
};

// A rounded outline.
struct FrameItem {
    QRectF rect;
    double radius = 0.0;
    double width = 1.0;
    QColor color;

    friend bool operator==(const FrameItem&, const FrameItem&) = default;
};

// Text in the interface face, line height 1.0, centred on a point or with its top-left corner there.
struct TextItem {
    QString text;
    double size = 11.0;
    bool bold = false;
    bool italic = false;
    bool centred = true;
    QPointF at;
    QColor color;

    friend bool operator==(const TextItem&, const TextItem&) = default;
};

struct TimeSigItem {
    int numerator = 4;
    int denominator = 4;
    double size = 14.0;
    QPointF topLeft;
    QColor color;

    friend bool operator==(const TimeSigItem&, const TimeSigItem&) = default;
};

// A whole number in time-signature digits (the count over a multi-bar rest).
struct DigitsItem {
    int number = 0;
    double size = 14.0;
    QPointF topLeft;
    QColor color;

    friend bool operator==(const DigitsItem&, const DigitsItem&) = default;
};

// The four-way arrows that mark the selected note and the compass cursor.
struct MoveArrowsItem {
    QPointF topLeft;
    double size = 16.0;
    QColor color;

    friend bool operator==(const MoveArrowsItem&, const MoveArrowsItem&) = default;
};

// Signs the bar frame paints with its own painters, placed where the row's layers put them.
struct MultiRestItem {
    double lineY = 0.0;
    double scale = 1.0;
    double leftInset = 0.0;
    QRectF row;
    QColor color;

    friend bool operator==(const MultiRestItem&, const MultiRestItem&) = default;
};

struct SpecialBarlineItem {
    Barline endBarline = Barline::normal;
    std::optional<Barline> incomingBarline;
    QColor color;
    double top = 0.0;
    double bottom = 0.0;
    double scale = 1.0;
    int repeatCount = 2;
    bool drawLeadingRepeat = false;
    bool firstInLine = false;
    bool lastInLine = false;
    bool outerThinLine = true;
    bool sectionStartDouble = false;
    QRectF row;

    friend bool operator==(const SpecialBarlineItem&, const SpecialBarlineItem&) = default;
};

using DisplayShape = std::variant<GlyphItem, RectItem, OvalItem, QuadItem, BowItem, StrokeItem, FrameItem, TextItem,
                                  TimeSigItem, DigitsItem, MoveArrowsItem, MultiRestItem, SpecialBarlineItem>;

// The layers of the row, bottom to top.
enum class NoteRowLayer : uint8_t {
    timeSignature = 1,
    staff = 2,
    multiRest = 3,
    continuationNotes = 4,
    preExtensionNotes = 5,
    trailingPreExtension = 6,
    notes = 7,
    beams = 8,
    tupletBrackets = 9,
    selectedMarker = 10,
    compassCursor = 11,
    ties = 12,
    chordBows = 13,
    clickLayer = 14,
    barlinePieces = 15,
    specialBarlines = 16,
};

struct DisplayItem {
    NoteRowLayer layer = NoteRowLayer::staff;
    int noteIndex = -1;  // the resolved note a notes-layer item belongs to
    DisplayShape shape;

    DisplayItem() = default;
    template <typename Shape>
    DisplayItem(NoteRowLayer l, int index, Shape&& s) : layer(l), noteIndex(index), shape(std::forward<Shape>(s))
    {
    }

    friend bool operator==(const DisplayItem&, const DisplayItem&) = default;
};

using DisplayList = std::vector<DisplayItem>;
