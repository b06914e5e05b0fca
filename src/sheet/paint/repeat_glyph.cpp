/*
 * Draws a bar-repeat sign and a multi-bar rest. The sign is sized through two tables of ink
 * extents, one for chord fonts and one for music fonts: paintBarRepeatGlyph() matches it to the
 * height of a chord letter, while simileTinteSize() and paintSimileTinte() match it to a height
 * the caller gives. The rest is three rectangles, computed by multiRestBarGeometry() and filled by
 * paintMultiRestBar().
 */
#include "sheet/paint/repeat_glyph.h"

#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Top and bottom of the ink as fractions of the font size, measured upwards from the baseline, so
// a negative bottom lies below it. Unlisted families get the last pair.
ZeichenMass chordFontMass(const QString& family)
{
    if (family == QLatin1String("PetalumaScript"))
        return {0.775, -0.003};
    if (family == QLatin1String("Norfolk PlainChords Std"))
        return {0.737, -0.015};
    return {0.71, -0.012};
}

ZeichenMass musicFontMass(const QString& family)
{
    if (family == QLatin1String("Petaluma"))
        return {0.175, -0.25};
    if (family == QLatin1String("Sebastian"))
        return {0.242, -0.265};
    return {0.279, -0.25};
}

// The names returned here are also the keys of musicFontMass(); a new font needs an entry there,
// or it is sized with the fallback extents.
QString simileMusicFont(NoteStyle style)
{
    switch (style) {
    case NoteStyle::petaluma:
        return QStringLiteral("Petaluma");
    case NoteStyle::sebastian:
        return QStringLiteral("Sebastian");
    case NoteStyle::ovals:
    case NoteStyle::bravura:
        break;
    }
    return QStringLiteral("Bravura");
}

// Scales the sign so that its ink is as tall as the chord font's: PetalumaScript at 20 px has
// 0.778 × 20 = 15.56 px of ink, and Petaluma's sign covers 0.425 of its size, so the result is
// about 36.6. A size that is not finite and positive counts as 18.
double simileGlyphSize(const TextStyle& chordStyle, const QString& musicFont)
{
    const ZeichenMass cm = chordFontMass(chordStyle.family);
    const ZeichenMass gm = musicFontMass(musicFont);
    const double fs = std::isfinite(chordStyle.size) && chordStyle.size > 0.0 ? chordStyle.size : 18.0;
    return (cm.top - cm.bottom) * fs / (gm.top - gm.bottom);
}

void paintBarRepeatGlyph(QPainter& p, const QRectF& box, const TextStyle& chordStyle, NoteStyle noteStyle,
                         const QColor& color)
{
    const QString family = simileMusicFont(noteStyle);
    const auto music = SmuflFont::resolve(family);
    if (!music)
        return;
    const double fs = std::isfinite(chordStyle.size) && chordStyle.size > 0.0 ? chordStyle.size : 18.0;
    const double gs = simileGlyphSize(chordStyle, family);
    QFont chordFont = chordStyle.family.isEmpty() ? QGuiApplication::font() : QFont(chordStyle.family);
    const ScaledTextLine letter{ScaledTextLine::textFace(chordFont, chordStyle.weight), fs, chordStyle.lineHeight};
    const ScaledTextLine glyph{*music, gs, 1.0};
    const ZeichenMass cm = chordFontMass(chordStyle.family);
    const ZeichenMass gm = musicFontMass(family);
    // Ink top of the letter less ink top of the sign, both for a line starting at y = 0. Since the
    // ink heights match, the bottoms then align as well. The box's height plays no part.
    const double dy = (letter.baseline() - cm.top * fs) - (glyph.baseline() - gm.top * gs);
    const QString sign{QChar(kSimileGlyph)};
    const double w = glyph.width(sign);
    glyph.draw(p, QPointF(box.left() + (box.width() - w) / 2.0, box.top() + dy), sign, color);
}

namespace {

// The sign in a music font sized so that its ink is `height` tall.
std::optional<ScaledTextLine> simileTinteLine(double height, const QString& fontFamily)
{
    if (!std::isfinite(height) || height <= 0.0)
        return std::nullopt;
    const auto music = SmuflFont::resolve(fontFamily);
    if (!music)
        return std::nullopt;
    const ZeichenMass gm = musicFontMass(fontFamily);
    // The inverse of the ink extent: 24 px of ink in Bravura needs a font size of 24 / 0.529,
    // about 45.4.
    return ScaledTextLine{*music, height / (gm.top - gm.bottom), 1.0};
}

}  // namespace

QSizeF simileTinteSize(double height, const QString& fontFamily)
{
    const auto line = simileTinteLine(height, fontFamily);
    if (!line)
        return {};
    return QSizeF(line->width(QString(QChar(kSimileGlyph))), height);
}

void paintSimileTinte(QPainter& p, const QRectF& box, const QString& fontFamily, const QColor& color)
{
    const auto line = simileTinteLine(box.height(), fontFamily);
    if (!line)
        return;
    const ZeichenMass gm = musicFontMass(fontFamily);
    const QString sign{QChar(kSimileGlyph)};
    // Cancels the space between the line's top and the ink, so the ink starts at the box's top
    // edge and fills its height.
    const double dy = -(line->baseline() - gm.top * line->size);
    line->draw(p, QPointF(box.left() + (box.width() - line->width(sign)) / 2.0, box.top() + dy), sign, color);
}

std::optional<MultiRestBarGeometry> multiRestBarGeometry(const QSizeF& box, double scale, double inset,
                                                         std::optional<double> centerY)
{
    const double s = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    const double cy = centerY.value_or(box.height() / 2.0);
    const double t = 9.0 * s;
    const double xl = inset + 0.8 * t;
    const double xr = box.width() - inset - 0.8 * t;
    // Too narrow for a bar at least as long as it is thick: at scale 1 and inset 4 the box must be
    // 8 + 14.4 + 9 = 31.4 wide. A NaN width fails here too.
    if (!(xr - xl >= t))
        return std::nullopt;
    // The end strokes grow with the scale but never get thinner than 1.6. They lie inside the
    // bar's ends and are three times its thickness, 27 at scale 1, whatever the box's height.
    const double stroke = std::max(1.6, 1.6 * s);
    MultiRestBarGeometry g;
    g.bar = QRectF(xl, cy - t / 2.0, xr - xl, t);
    g.leftStroke = QRectF(xl, cy - 1.5 * t, stroke, 3.0 * t);
    g.rightStroke = QRectF(xr - stroke, cy - 1.5 * t, stroke, 3.0 * t);
    return g;
}

void paintMultiRestBar(QPainter& p, const QSizeF& box, double scale, double inset, std::optional<double> centerY,
                       const QColor& color)
{
    const auto g = multiRestBarGeometry(box, scale, inset, centerY);
    if (!g)
        return;
    p.fillRect(g->bar, color);
    p.fillRect(g->leftStroke, color);
    p.fillRect(g->rightStroke, color);
}
