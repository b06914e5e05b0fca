#pragma once

#include "base/text_metrics.h"
#include "settings/app_settings.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// Two signs of the song form drawn as glyphs: the simile sign of a bar that repeats the previous
// one, and the H-shaped bar of a multi-bar rest.

inline constexpr char16_t kSimileGlyph = 0xE500;

// Ink extent of a font in em, above (top) and below (bottom, negative) the baseline.
struct ZeichenMass {
    double top = 0.0;
    double bottom = 0.0;
};

// Chord fonts: an unknown family reads as the default font. Music fonts: an unknown one as Bravura.
ZeichenMass chordFontMass(const QString& family);
ZeichenMass musicFontMass(const QString& family);
QString simileMusicFont(NoteStyle style);

// The simile sign's size for a chord style: its ink as tall as the chord font's capitals with
// their descent. A style without a size counts as 18 px.
double simileGlyphSize(const TextStyle& chordStyle, const QString& musicFont);

// Draws the sign centred in a box as wide as the box and as high as a capital "C" of the chord
// style, the top of its ink where a capital letter's top would be.
void paintBarRepeatGlyph(QPainter& p, const QRectF& box, const TextStyle& chordStyle, NoteStyle noteStyle,
                         const QColor& color);

// The sign with its ink `height` tall in a music font (an unknown one measures as Bravura): as wide
// as the glyph, as high as its ink. Empty when the font is not installed or the height is not positive.
QSizeF simileTinteSize(double height, const QString& fontFamily);
// Paints it centred in the box's width with the top of its ink at the box's top; the box's height is
// the ink's.
void paintSimileTinte(QPainter& p, const QRectF& box, const QString& fontFamily, const QColor& color);

// The multi-bar rest sign across a box: a thick bar 9 × scale high between two end strokes
// 27 × scale high; nothing when the box is too narrow.
struct MultiRestBarGeometry {
    QRectF bar;
    QRectF leftStroke;
    QRectF rightStroke;
};
std::optional<MultiRestBarGeometry> multiRestBarGeometry(const QSizeF& box, double scale, double inset,
                                                         std::optional<double> centerY);
void paintMultiRestBar(QPainter& p, const QSizeF& box, double scale, double inset, std::optional<double> centerY,
                       const QColor& color);
