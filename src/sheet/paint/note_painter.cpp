/*
 * Draws a stretch of a display list, choosing the drawing code by the type of each item's shape.
 * One font cache lives for the length of a call and serves all its glyphs. Helpers that move, turn
 * or scale the painter restore it afterwards, while the short branches set the pen and brush they
 * need, so no item depends on the one before. The two note row functions split one list at the
 * same index, which leaves room for the click layer between them.
 */
#include "sheet/paint/note_painter.h"

#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// The count of this list sizes the cache below, which is indexed by the enum's value. A font added
// to the enum has to be added here too, or its index runs past the array.
constexpr MusicFont kAllFonts[] = {MusicFont::bravura, MusicFont::petaluma, MusicFont::sebastian};

// Music fonts at the reference size, looked up once per paint.
class MusicFonts {
public:
    const std::optional<QFont>& font(MusicFont f)
    {
        Entry& e = entries_[size_t(f)];
        // A flag apart from the font itself, so that a family that was not found is not looked up
        // again for every glyph.
        if (!e.looked) {
            e.looked = true;
            e.font = SmuflFont::resolve(musicFontFamily(f));
        }
        return e.font;
    }

    double advance(MusicFont f, const QString& text)
    {
        // Called for its effect of filling the entry. Without it, an advance asked before the font
        // would read an empty entry and come out as 0.
        font(f);
        const Entry& e = entries_[size_t(f)];
        return e.font ? shapedTextAdvance(*e.font, text) : 0.0;
    }

private:
    struct Entry {
        bool looked = false;
        std::optional<QFont> font;
    };
    std::array<Entry, std::size(kAllFonts)> entries_;
};

void paintGlyph(QPainter& p, MusicFonts& fonts, const GlyphItem& g)
{
    const auto& font = fonts.font(g.font);
    // Written as a negated comparison so that a size that is not a number is turned away along
    // with zero and negative ones.
    if (!font || !(g.size > 0.0))
        return;
    // A second code joins the same string, so both are measured, anchored and drawn as one piece.
    QString text(QChar(g.code));
    if (g.code2)
        text.append(QChar(g.code2));
    // Fonts are held at the reference size only, and both the advance and the painter are scaled.
    // At half the reference size k is 0.5, and an advance of 30 becomes 15; a glyph at x 100 then
    // starts at 92.5 when centred and at 85 when anchored by its right edge.
    const double k = g.size / SmuflFont::kReferencePx;
    const double width = fonts.advance(g.font, text) * k;
    double x = g.at.x();
    if (g.anchor == GlyphAnchor::centre)
        x -= width / 2.0;
    else if (g.anchor == GlyphAnchor::rightEdge)
        x -= width;
    p.save();
    // Move first, then scale: the other way round the position itself would be scaled as well.
    p.translate(x, g.at.y());
    p.scale(k, k);
    p.setFont(*font);
    p.setPen(g.color);
    drawShapedText(p, QPointF(0.0, 0.0), text);
    p.restore();
}

void paintOval(QPainter& p, const OvalItem& o)
{
    p.save();
    // With the origin on the centre and the box laid evenly around it, the oval turns in place.
    p.translate(o.centre);
    p.rotate(o.rotation);
    const QRectF box(-o.width / 2.0, -o.height / 2.0, o.width, o.height);
    // A stroke makes a hollow oval, and its outline reaches half the stroke beyond the given width
    // and height. Without one the oval is filled to exactly that size.
    if (o.stroke > 0.0) {
        p.setPen(QPen(o.color, o.stroke));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(o.color);
    }
    p.drawEllipse(box);
    p.restore();
}

void paintText(QPainter& p, const TextItem& t)
{
    QFont face = ScaledTextLine::textFace(QGuiApplication::font(), t.bold ? QFont::Bold : QFont::Normal);
    face.setItalic(t.italic);
    const ScaledTextLine line{face, t.size, 1.0};
    QPointF topLeft = t.at;
    // The item's point is the middle of the text when centred and its top-left corner otherwise.
    if (t.centred)
        topLeft -= QPointF(line.width(t.text) / 2.0, line.height() / 2.0);
    line.draw(p, topLeft, t.text, t.color);
}

// Four arrows from the middle of a square: the move marker.
void paintMoveArrows(QPainter& p, const MoveArrowsItem& m)
{
    const double s = m.size;
    const QPointF c = m.topLeft + QPointF(s / 2.0, s / 2.0);
    // 0.45 of the size plus half the pen, 0.05, makes 0.5, so the round line ends just touch the
    // edge of the square.
    const double reach = s * 0.45;
    const double head = s * 0.18;
    p.save();
    p.setPen(QPen(m.color, s / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(c - QPointF(reach, 0.0), c + QPointF(reach, 0.0));
    p.drawLine(c - QPointF(0.0, reach), c + QPointF(0.0, reach));
    const QPointF tips[] = {{reach, 0.0}, {-reach, 0.0}, {0.0, reach}, {0.0, -reach}};
    for (const QPointF& d : tips) {
        const QPointF tip = c + d;
        // Dividing by the reach leaves a unit vector along the arm. For size 20 the right tip is
        // (9, 0), back is (3.6, 0) and side is (0, −3.6), so the head's strokes end at (5.4, −3.6)
        // and (5.4, 3.6) from the middle.
        const QPointF back = d / reach * head;
        const QPointF side(back.y(), -back.x());
        p.drawLine(tip, tip - back + side);
        p.drawLine(tip, tip - back - side);
    }
    p.restore();
}

}  // namespace

void paintDisplayItems(QPainter& p, const DisplayList& items, size_t from, size_t to)
{
    MusicFonts fonts;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // An end past the list is cut to its size, and a start at or after the end draws nothing.
    for (size_t i = from; i < to && i < items.size(); ++i) {
        // The branch is chosen at compile time for each shape type. A type without a branch still
        // compiles and draws nothing, so a new item needs its own branch to be seen.
        std::visit(
            [&](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<T, GlyphItem>) {
                    paintGlyph(p, fonts, shape);
                } else if constexpr (std::is_same_v<T, RectItem>) {
                    p.fillRect(shape.rect, shape.color);
                } else if constexpr (std::is_same_v<T, OvalItem>) {
                    paintOval(p, shape);
                } else if constexpr (std::is_same_v<T, QuadItem>) {
                    QPainterPath path;
                    path.moveTo(shape.points[0]);
                    for (size_t k = 1; k < shape.points.size(); ++k)
                        path.lineTo(shape.points[k]);
                    path.closeSubpath();
                    p.fillPath(path, shape.color);
                } else if constexpr (std::is_same_v<T, BowItem>) {
                    QPainterPath path;
                    path.moveTo(shape.shape.from);
                    // Out along the outer curve and back along the inner one: the fill between
                    // them gives the bow its thickness, which runs to a point at both ends.
                    path.quadTo(shape.shape.outer, shape.shape.to);
                    path.quadTo(shape.shape.inner, shape.shape.from);
                    path.closeSubpath();
                    p.fillPath(path, shape.color);
                } else if constexpr (std::is_same_v<T, StrokeItem>) {
                    const Qt::PenCapStyle cap = shape.cap == StrokeCap::round ? Qt::RoundCap : Qt::SquareCap;
                    p.setPen(QPen(shape.color, shape.width, Qt::SolidLine, cap, Qt::MiterJoin));
                    p.setBrush(Qt::NoBrush);
                    // The points sit in an array of fixed size, so the count is held within it; a
                    // negative count draws nothing.
                    p.drawPolyline(shape.points.data(), std::clamp(shape.count, 0, int(shape.points.size())));
                } else if constexpr (std::is_same_v<T, FrameItem>) {
                    p.setPen(QPen(shape.color, shape.width));
                    p.setBrush(Qt::NoBrush);
                    // Keeps the whole stroke inside the item's rectangle; the radius applies to
                    // the middle of the stroke.
                    const double inset = shape.width / 2.0;
                    p.drawRoundedRect(shape.rect.adjusted(inset, inset, -inset, -inset), shape.radius, shape.radius);
                } else if constexpr (std::is_same_v<T, TextItem>) {
                    paintText(p, shape);
                } else if constexpr (std::is_same_v<T, TimeSigItem>) {
                    SmuflTimeSignatureLook look;
                    look.numerator = shape.numerator;
                    look.denominator = shape.denominator;
                    look.size = shape.size;
                    look.color = shape.color;
                    look.paint(p, shape.topLeft);
                } else if constexpr (std::is_same_v<T, DigitsItem>) {
                    SmuflDigitsLook{shape.number, shape.size, shape.color}.paint(p, shape.topLeft);
                } else if constexpr (std::is_same_v<T, MoveArrowsItem>) {
                    paintMoveArrows(p, shape);
                }
            },
            items[i].shape);
    }
    p.restore();
}

void paintNoteRowBelowClickLayer(QPainter& p, const NoteRowLayout& layout)
{
    paintDisplayItems(p, layout.items, 0, layout.clickLayerIndex);
}

void paintNoteRowAboveClickLayer(QPainter& p, const NoteRowLayout& layout)
{
    paintDisplayItems(p, layout.items, layout.clickLayerIndex, layout.items.size());
}
