#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QPainter;

// The icons both tool bars draw themselves. Each painter draws into a box whose top-left corner is
// the painter's origin, anti-aliased, in its one colour; the geometry functions give the shapes
// the painters draw, so a drawing can be checked point by point. No widget here.

// Play (a triangle pointing right) or stop (a rounded square).
struct TransportGlyphPainter {
    bool playing = false;
    QColor color;

    static QPainterPath shape(bool playing, const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const TransportGlyphPainter& old) const
    {
        return playing != old.playing || color != old.color;
    }
};

// A metronome: the triangular body and the rod turned 5° to the left, with its weight at the tip.
struct MetronomeIconPainter {
    QColor color;

    static constexpr double kStroke = 1.4;
    static constexpr double kTipRadius = 1.6;
    static constexpr double kPivotRadius = 2.0;

    struct Geometry {
        std::array<QPointF, 3> body;
        QPointF pivot;
        QPointF tip;
    };
    static Geometry geometry(const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const MetronomeIconPainter& old) const { return color != old.color; }
};

// An end-repeat sign: two dots, a thin and a thick line.
struct RepeatPlayGlyphPainter {
    QColor color;

    static constexpr double kDotRadius = 1.4;
    static constexpr double kThinStroke = 1.4;
    static constexpr double kThickStroke = 2.8;

    struct Geometry {
        std::array<QPointF, 2> dots;
        QLineF thin;
        QLineF thick;
    };
    static Geometry geometry(const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const RepeatPlayGlyphPainter& old) const { return color != old.color; }
};

// A frame of 2 px dashes with 1.5 px gaps, each side starting with a dash at its top or left end.
struct DashedRectPainter {
    QColor color;

    static constexpr double kDash = 2.0;
    static constexpr double kPeriod = 3.5;

    // Every dash, along the top, the bottom, the left and the right side in that order; a dash
    // that would run past its side is cut at the corner.
    static std::vector<QLineF> dashes(const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const DashedRectPainter& old) const { return color != old.color; }
};

// A filled crescent, thickest in the middle: a tie.
struct TiePainter {
    QColor color;

    static QPainterPath shape(const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const TiePainter& old) const { return color != old.color; }
};

// A tuplet bracket with a 5 px gap in the middle of its top line for the number.
struct TupletBracketPainter {
    QColor color;

    // The left half, then the right half, each from its hook's end to the gap.
    static std::array<QPolygonF, 2> halves(const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const TupletBracketPainter& old) const { return color != old.color; }
};

enum class StrichGlyphKind { doubleBar, finalBar };

// A double barline (two thin lines) or a final barline (a thin and a thick line), centred.
struct StrichPreviewPainter {
    StrichGlyphKind kind = StrichGlyphKind::doubleBar;
    QColor color;

    // A vertical line: its centre, its width and its ends.
    struct Line {
        double x = 0.0;
        double width = 0.0;
        double top = 0.0;
        double bottom = 0.0;
    };
    static std::array<Line, 2> lines(StrichGlyphKind kind, const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const StrichPreviewPainter& old) const { return kind != old.kind || color != old.color; }
};

// The top tool bar's skip icons: a bar and a triangle, pointing back to the previous bar or on to
// the next one.
struct SkipGlyphPainter {
    bool forward = false;
    QColor color;

    static QPainterPath shape(bool forward, const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const SkipGlyphPainter& old) const { return forward != old.forward || color != old.color; }
};

// The print-density icons: three widely spaced rows (expanded) or four close ones (compact).
struct DensityGlyphPainter {
    bool expanded = true;
    QColor color;

    static std::vector<QRectF> rows(bool expanded, const QSizeF& size);
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const DensityGlyphPainter& old) const
    {
        return expanded != old.expanded || color != old.color;
    }
};

// ---- Glyph views: fixed-size drawings of text, boxes and painters. ----
// Those without a colour of their own draw in the ambient colour their button or menu row sets;
// without one they fall back to a colour of the active scheme.

// A text at its size and weight, with an optional letter spacing, line height 1.0.
struct GlyphLook {
    QString text;
    double size = 14.0;
    int weight = QFont::Normal;
    std::optional<double> letterSpacing;

    // The glyphs of the song tool's buttons: repeats, volta and jumps.
    static GlyphLook repeats() { return {QStringLiteral(":||:"), 13.0, QFont::Bold, -1.0}; }
    static GlyphLook volta() { return {QStringLiteral("1.—"), 12.0, QFont::DemiBold, std::nullopt}; }
    static GlyphLook jumps() { return {QStringLiteral("D.C."), 11.0, QFont::DemiBold, std::nullopt}; }

    QFont font(const QFont& base) const;
    QSizeF measure(const QFont& base) const;
    void paint(QPainter& p, const QPointF& topLeft, const QFont& base, const QColor& ambient) const;
};

// "T" at 16 px, weight 500: the lyrics tool.
struct TextGlyphLook {
    static GlyphLook look() { return {QStringLiteral("T"), 16.0, QFont::Medium, std::nullopt}; }
};

// Two upright bars: the barline tool.
struct DoubleStrokeGlyphLook {
    double n = 18.0;

    static double barWidth(double n);
    static double gap(double n);
    static QColor fallback();
    QSizeF size() const { return {2.0 * barWidth(n) + gap(n), n}; }
    std::array<QRectF, 2> bars(const QPointF& topLeft) const;
    void paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const;
};

// A framed "A": the section tool.
struct SectionMarkerIconLook {
    static QSizeF size() { return {18.0, 14.0}; }
    static QColor fallback();
    void paint(QPainter& p, const QPointF& topLeft, const QFont& base, std::optional<QColor> ambient) const;
};

// A "T" in a dashed frame: the text tool.
struct FreeTextIconLook {
    static QSizeF size() { return {18.0, 16.0}; }
    static QColor fallback();
    void paint(QPainter& p, const QPointF& topLeft, const QFont& base, std::optional<QColor> ambient) const;
};

struct TieGlyphLook {
    static QSizeF size() { return {22.0, 10.0}; }
    static QColor fallback();
    void paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const;
};

// A quarter note with a dot beside it, pushed down by 8 px.
struct DottedNoteGlyphLook {
    static constexpr double kNoteSize = 16.0;
    static constexpr double kGap = 3.0;
    static constexpr double kDot = 4.0;
    static constexpr double kDrop = 8.0;

    static QString noteGlyph() { return QString(QChar(0xE1D5)); }
    static QColor fallback();
    // The note's width in the music font; none when the font is missing.
    static std::optional<double> noteWidth();
    QSizeF size() const;
    // The dot's box, relative to the view's top-left corner.
    QRectF dotRect() const;
    void paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const;
};

// A tuplet bracket over a "3".
struct TupletGlyphLook {
    static QSizeF size() { return {22.0, 14.0}; }
    static QColor fallback();
    void paint(QPainter& p, const QPointF& topLeft, const QFont& base, std::optional<QColor> ambient) const;
};

struct StrichPreviewGlyphLook {
    StrichGlyphKind kind = StrichGlyphKind::doubleBar;

    static QSizeF size() { return {26.0, 22.0}; }
    static QColor fallback();
    void paint(QPainter& p, const QPointF& topLeft, std::optional<QColor> ambient) const;
};

// The content of the repeat-playback button, in the colour its button hands it.
struct RepeatPlayGlyphLook {
    QColor color;

    static QSizeF size() { return {15.0, 22.0}; }
    void paint(QPainter& p, const QPointF& topLeft) const;
};
