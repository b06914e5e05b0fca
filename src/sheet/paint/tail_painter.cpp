#include "sheet/paint/tail_painter.h"

#include "model/chord_syntax.h"
#include "sheet/paint/chord_glyph_text.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/pre_extension_tail.h"
#include "sheet/engrave/sheet_common.h"
#include "theme/qv_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <variant>

namespace tail_painter {

namespace {

constexpr double kTailRadius = 6.0;
constexpr double kTailNameInset = 7.0;
constexpr double kCrossLineNamePad = 2.0;
// On screen a name keeps this much room to its beam's right end.
constexpr double kTailNameRightRoom = 4.0;
// In print: the least gap between the bar's last name and the tail's.
constexpr double kPrintedTailNameGap = 3.0;

// The border of the three sides away from the square one, as an open line.
QPainterPath tailBorderPath(const QRectF& r, bool roundLeft, double radius)
{
    const double cornerRadius = std::min(radius, r.width() / 2.0);
    QPainterPath path;
    if (roundLeft) {
        path.moveTo(r.topRight());
        path.lineTo(r.left() + cornerRadius, r.top());
        path.quadTo(r.topLeft(), QPointF(r.left(), r.top() + cornerRadius));
        path.lineTo(r.left(), r.bottom() - cornerRadius);
        path.quadTo(r.bottomLeft(), QPointF(r.left() + cornerRadius, r.bottom()));
        path.lineTo(r.bottomRight());
    } else {
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - cornerRadius, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + cornerRadius));
        path.lineTo(r.right(), r.bottom() - cornerRadius);
        path.quadTo(r.bottomRight(), QPointF(r.right() - cornerRadius, r.bottom()));
        path.lineTo(r.bottomLeft());
    }
    return path;
}

TextStyle tailNameStyle(PrintModeVariant look)
{
    return printModeChordTextStyle(look, 18.0, 33.8);
}

QString tailNameOf(const ChordBar& chord, bool print)
{
    if (print && chord.hideInPrintMode)
        return {};
    return QStringLiteral("^") + ChordSyntax::toDisplay(chord.chord, true);
}

}  // namespace

const ChordRowSegmentView* trailingStretch(const ChordRowView& row)
{
    for (const ChordRowSegmentView& seg : row.segments) {
        const auto* gap = std::get_if<GapSegment>(&seg.segment);
        if (gap && !gap->isSlot && gap->length > 0.0 && seg.rect.width() > 0.0)
            return &seg;
    }
    return nullptr;
}

QRectF TailPiece::reach() const
{
    QRectF r = zone.united(beam).united(nameBox);
    // The halo of a selected beam.
    return r.adjusted(-3.0, -3.0, 3.0, 3.0);
}

TailPiece place(bool crossLine, const QRectF& stretch, double barEnd, double zoneEnd, bool print, double nameWidth,
                double lineBox)
{
    TailPiece t;
    t.crossLine = crossLine;
    const double rowTop = stretch.top();
    const double z = chord_zone::textZoneHeight(print);
    const double h = chord_zone::chordBoxHeight(print);
    const double nameZone = chord_zone::nameZoneHeight(print);
    t.beam = QRectF(stretch.left(), rowTop + z, std::max(0.0, barEnd - stretch.left()), h);
    t.zone = QRectF(stretch.left(), rowTop, std::max(0.0, zoneEnd - stretch.left()), chord_zone::rowHeight(print));
    if (crossLine) {
        // Right-aligned at the line's end: a long name reaches further left.
        const double w = nameWidth + 2.0 * kCrossLineNamePad;
        t.nameBox = QRectF(barEnd - w, rowTop, w, nameZone);
        t.nameAt.setX(t.nameBox.left() + kCrossLineNamePad);
    } else {
        // Left-aligned in the tail after the inset, but anchored at its right edge: a name wider than
        // the tail grows to the left.
        const double w = std::max(t.beam.width(), kTailNameInset + nameWidth);
        t.nameBox = QRectF(t.beam.right() - w, rowTop, w, nameZone);
        t.nameAt.setX(t.nameBox.left() + kTailNameInset);
    }
    t.nameAt.setY(print ? t.nameBox.bottom() - lineBox : t.nameBox.center().y() - lineBox / 2.0);
    return t;
}

std::vector<TailPiece> piecesOf(const LineElement& line, bool print)
{
    std::vector<TailPiece> out;
    const auto& bars = line.bars();
    // In print the names are set in the look the bars' rows are printed in.
    PrintModeVariant look = print ? PrintModeVariant::handwritten : PrintModeVariant::off;
    const auto row = std::find_if(bars.begin(), bars.end(), [](const auto& bar) { return bar && bar->chordRow(); });
    if (print && row != bars.end() && (*row)->chordRow()->variant != PrintModeVariant::off)
        look = (*row)->chordRow()->variant;
    const TextStyle style = tailNameStyle(look);
    for (size_t i = 0; i < bars.size(); ++i) {
        const BarElement* before = bars[i].get();
        if (!before || !before->chordRow())
            continue;
        const ChordRowSegmentView* stretch = trailingStretch(*before->chordRow());
        if (!stretch)
            continue;
        const BarGeometry& g = before->geometry();
        const BarKey::Felder& f = before->key().felder;
        // The chord whose tail is drawn here: the next slot's in the same line, the next line's
        // first at the line's end. The first bar of a line never draws its own. A multi-bar rest's
        // slot ends with its last bar, so the tail of the bar after the rest lies at its end.
        const size_t next = i + size_t(std::max(g.slotSpan, 1));
        std::optional<ChordBar> chord;
        bool selected = false;
        const bool crossLine = next >= bars.size();
        if (crossLine) {
            chord = f.trailingPreExtensionChord;
        } else if (const BarElement* owner = bars[next].get(); owner && owner->chordRow() && owner->key().felder.bar) {
            const BarKey& k = owner->key();
            chord = pre_extension_tail::incomingChord(*k.felder.bar, k.felder.isFirstInLine);
            selected = k.felder.selected || k.selectedChordIdx.count(0) > 0;
        }
        QString name = chord ? tailNameOf(*chord, print) : QString();
        TextStyle nameStyle = style;
        const auto widthOf = [&](const QString& text) { return chordGlyphTextWidth(text, nameStyle, print); };
        double nameWidth = name.isEmpty() ? 0.0 : widthOf(name);
        TailPiece t = place(crossLine, stretch->rect, g.inner.right(), g.rect.right(), print, nameWidth,
                            style.lineBoxHeight());
        // On screen the name keeps inside its beam, as a chord's own name keeps inside its block,
        // clear of the name before it: cut where it is too wide, left out where not even its first
        // letter fits.
        if (!print && nameWidth > 0.0) {
            const double room =
                t.beam.width() - (crossLine ? 2.0 * kCrossLineNamePad : kTailNameInset + kTailNameRightRoom);
            if (nameWidth > room) {
                name = room > 0.0 ? cutWithEllipsis(name, room, widthOf) : QString();
                if (!name.isEmpty() && widthOf(name) > room)
                    name.clear();
                nameWidth = name.isEmpty() ? 0.0 : widthOf(name);
                t = place(crossLine, stretch->rect, g.inner.right(), g.rect.right(), print, nameWidth,
                          style.lineBoxHeight());
            }
        }
        // In print the bar's own names give way to it first (fitPrintedChordNames); where they
        // cannot give way enough, in a line too short for them, it is set smaller, as they are.
        if (print && !crossLine && nameWidth > 0.0)
            if (const std::optional<double> namesRight = before->chordRow()->printedNamesRight) {
                const double room = g.inner.right() - (*namesRight + kPrintedTailNameGap);
                if (nameWidth > room) {
                    nameStyle.size *= std::max(kLeastPrintedNameScale, room / nameWidth);
                    nameWidth = widthOf(name);
                    t = place(crossLine, stretch->rect, g.inner.right(), g.rect.right(), print, nameWidth,
                              nameStyle.lineBoxHeight());
                }
            }
        t.bar = f.barIndex + int(next - i);
        t.barBefore = f.barIndex;
        t.drawn = chord.has_value();
        if (chord) {
            t.chord = *chord;
            t.name = name;
            t.nameStyle = nameStyle;
            t.struckThrough = !print && chord->hideInPrintMode;
        }
        t.selected = selected;
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<double> nameLeftOf(bool crossLine, const QRectF& stretch, double barEnd, double zoneEnd,
                                 const ChordBar& chord, PrintModeVariant look)
{
    const bool print = look != PrintModeVariant::off;
    const QString name = tailNameOf(chord, print);
    if (name.isEmpty())
        return std::nullopt;
    const TextStyle style = tailNameStyle(look);
    return place(crossLine, stretch, barEnd, zoneEnd, print, chordGlyphTextWidth(name, style, print), style.lineBoxHeight())
        .nameAt.x();
}

void paint(QPainter& p, const std::vector<TailPiece>& pieces, const AppSettings& settings, bool print)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const TailPiece& t : pieces) {
        if (!t.drawn)
            continue;
        const bool roundLeft = !t.crossLine;
        if (!print && t.beam.width() > 0.0) {
            const QRectF box = t.beam.adjusted(roundLeft ? 0.5 : 0.0, 0.5, roundLeft ? 0.0 : -0.5, -0.5);
            const QPainterPath path = chordBlockPath(box, {.left = !roundLeft, .right = roundLeft}, kTailRadius);
            const bool selected = t.selected && !t.crossLine;
            if (selected) {
                const QPainterPath halo =
                    chordBlockPath(box.adjusted(roundLeft ? -2.0 : 0.0, -2.0, roundLeft ? 0.0 : 2.0, 2.0),
                                   {.left = !roundLeft, .right = roundLeft}, kTailRadius + 2.0);
                p.fillPath(halo.subtracted(path), QvColors::accentLight());
            }
            if (const auto g = QvColors::sheetChordGradient(
                    settings.chordColorPreset, {.withGradient = settings.chordColorWithGradient, .printing = false})) {
                p.save();
                p.setClipPath(path, Qt::IntersectClip);
                p.fillRect(box, *g);
                p.restore();
            } else {
                p.fillPath(path, QvColors::sheetChord());
            }
            const QColor border =
                selected ? QvColors::accent() : QvColors::sheetChordBorderFor(settings.chordColorPreset, false);
            // The border's open ends stop half its width short of the beam's end, so that its ink ends
            // with the beam's, at the barline, clear of the frame's line there.
            const QRectF bordered = box.adjusted(roundLeft ? 0.0 : 0.5, 0.0, roundLeft ? -0.5 : 0.0, 0.0);
            p.strokePath(tailBorderPath(bordered, roundLeft, kTailRadius), QPen(border, 1.0));
        }
        if (t.name.isEmpty())
            continue;
        // A name outside the beam gets a white ground so that it reads over the staff's lines.
        if (t.crossLine && !chord_zone::insideChordBox(print))
            p.fillRect(t.nameBox, Qt::white);
        const QColor color =
            t.struckThrough ? withAlpha(QColor::fromRgba(0xFF1A1A1A), 0.45) : chord_zone::nameColor(print);
        paintChordGlyphText(p, t.nameAt, t.name, t.nameStyle, print, color);
        if (t.struckThrough) {
            const double w = chordGlyphTextWidth(t.name, t.nameStyle, print);
            const double y = t.nameAt.y() + t.nameStyle.lineBoxHeight() / 2.0;
            p.setPen(QPen(color, 1.0));
            p.drawLine(QPointF(t.nameAt.x(), y), QPointF(t.nameAt.x() + w, y));
        }
    }
    p.restore();
}

}  // namespace tail_painter
