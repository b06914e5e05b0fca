/*
 * Turns the rows of the sheet's chord menu into popup entries with painted icons, shows the popup
 * and carries the chosen action back. The page builds the rows for the given place;
 * chordMenuEntries copies them in order and gets a paint function for each entry's icon from
 * iconFor. Once the popup reports its result, a continuation either flips the tab's chord-notes
 * mode or hands the action to the page, then gives the focus back to the sheet and completes the
 * pending result. Page and mode can both go while the menu is open, so the continuation checks
 * guarded pointers before it touches either.
 */
#include "app/sheet/chord_menu_view.h"

#include "shell/chord_notes_mode.h"
#include "app/sheet/bar_menu_view.h"
#include "sheet/state/chord_note_ops.h"
#include "sheet/state/bar_chord_menu_port.h"
#include "widgets/menu_icons.h"
#include "widgets/popup_menu.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

namespace {

QPen strokeOf(const QColor& color, double width = 1.2)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Text centred in the box, at a pixel size and weight.
void centredText(QPainter& p, const QRectF& box, const QString& text, double px, int weight, const QColor& color)
{
    QFont f = p.font();
    // Whole pixel sizes only: 8.5 becomes 9, and a size that would round to zero is raised to 1,
    // because QFont refuses a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(weight));
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

// Note heads on a stem, painted in a 22 × 24 box scaled into the icon's box.
void noteHeads(QPainter& p, const QRectF& box, const QColor& color, int heads, bool filled)
{
    p.save();
    // The smaller ratio keeps the proportions. A 16 × 16 box gives min(0.727, 0.667) = 0.667, so
    // the drawing becomes about 14.7 × 16 and the translation below centres it.
    const double s = std::min(box.width() / 22.0, box.height() / 24.0);
    p.translate(box.center().x() - 11.0 * s, box.center().y() - 12.0 * s);
    p.scale(s, s);
    const double headW = 5.0;
    const double headH = 3.2;
    const double bottom = 24.0 - 4.0;
    p.setPen(strokeOf(color, 1.1));
    for (int i = 0; i < heads; ++i) {
        // Heads stack upwards, 3.2 × 1.4 = 4.48 units apart: three heads have their centres at y
        // 20, 15.52 and 11.04, all below the stem's upper end at 2.
        const QPointF c(9.0, bottom - i * headH * 1.4);
        p.save();
        p.translate(c);
        p.rotate(-20.0);
        p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
        p.drawEllipse(QRectF(-headW / 2.0 * 1.3, -headH / 2.0 * 1.3, headW * 1.3, headH * 1.3));
        p.restore();
    }
    // The stem runs at x = 9 + 3.1 = 12.1, just inside the right edge of the tilted heads, so it
    // touches them without a gap.
    p.drawLine(QPointF(9.0 + headW * 0.62, bottom), QPointF(9.0 + headW * 0.62, 2.0));
    p.restore();
}

// The small pictures in front of the rows; common shapes drawn with the painter.
QvMenuIcon iconFor(ChordMenuIcon icon)
{
    switch (icon) {
    case ChordMenuIcon::none: return {};
    case ChordMenuIcon::scissors:
        return [](QPainter& p, const QRectF& b, const QColor& c) {
            p.setPen(strokeOf(c));
            p.setBrush(Qt::NoBrush);
            const double r = b.width() * 0.16;
            p.drawEllipse(QPointF(b.left() + r + 1, b.bottom() - r - 1), r, r);
            p.drawEllipse(QPointF(b.right() - r - 1, b.bottom() - r - 1), r, r);
            p.drawLine(QPointF(b.left() + r * 2, b.bottom() - r * 2), QPointF(b.right() - 2, b.top() + 1));
            p.drawLine(QPointF(b.right() - r * 2, b.bottom() - r * 2), QPointF(b.left() + 2, b.top() + 1));
        };
    case ChordMenuIcon::copy: return menuIcon(MenuIconShape::copy);
    case ChordMenuIcon::paste: return menuIcon(MenuIconShape::paste);
    case ChordMenuIcon::bin: return menuIcon(MenuIconShape::bin);
    case ChordMenuIcon::chordBox:
        return [](QPainter& p, const QRectF& b, const QColor& c) {
            p.setPen(strokeOf(c, 1.0));
            p.setBrush(Qt::NoBrush);
            const QRectF frame(b.left() - 2, b.center().y() - 5, b.width() + 4, 10);
            p.drawRoundedRect(frame, 3, 3);
            centredText(p, frame, QStringLiteral("Em7"), 8.0, 600, c);
        };
    case ChordMenuIcon::eyeOpen: return menuIcon(MenuIconShape::eye);
    case ChordMenuIcon::eyeCrossed: return menuIcon(MenuIconShape::eyeOff);
    case ChordMenuIcon::chordBar:
        return [](QPainter& p, const QRectF& b, const QColor& c) {
            p.fillRect(QRectF(b.left() - 2, b.center().y() - 5.5, 1, 11), c);
            p.fillRect(QRectF(b.right() + 1, b.center().y() - 5.5, 1, 11), c);
            centredText(p, b.adjusted(-1, 0, 1, 0), QStringLiteral("Am"), 8.5, 600, c);
        };
    case ChordMenuIcon::noteFilled:
        return [](QPainter& p, const QRectF& b, const QColor& c) { noteHeads(p, b, c, 1, true); };
    case ChordMenuIcon::triadHollow:
        return [](QPainter& p, const QRectF& b, const QColor& c) { noteHeads(p, b, c, 3, false); };
    case ChordMenuIcon::staff:
        return [](QPainter& p, const QRectF& b, const QColor& c) {
            p.setRenderHint(QPainter::Antialiasing);
            const double h = b.height();
            p.setPen(QPen(c, 0.9));
            for (int i = 0; i < 5; ++i) {
                // The five lines lie at 18, 34, 50, 66 and 82 % of the height. The upright line
                // drawn after the loop runs from 0.18 to 0.82 and so ends on the outer two; change
                // these numbers together.
                const double y = b.top() + 0.18 * h + i * 0.16 * h;
                p.drawLine(QPointF(b.left() + 0.5, y), QPointF(b.right() - 0.5, y));
            }
            p.setPen(QPen(c, 1.2));
            p.drawLine(QPointF(b.left() + 1, b.top() + 0.18 * h), QPointF(b.left() + 1, b.top() + 0.82 * h));
        };
    case ChordMenuIcon::slash:
        return [](QPainter& p, const QRectF& b, const QColor& c) {
            centredText(p, b, QStringLiteral("/"), 17.0, 500, c);
        };
    case ChordMenuIcon::restore:
        return [](QPainter& p, const QRectF& b, const QColor& c) {
            p.setPen(strokeOf(c));
            p.setBrush(Qt::NoBrush);
            const QRectF ring = b.adjusted(2, 2, -2, -2);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. The arc starts at 100°, just left of the top, and sweeps 290°, which leaves
            // a 70° gap to the right of the arrow tip.
            p.drawArc(ring, 100 * 16, 290 * 16);
            const QPointF tip(ring.center().x() - 1, ring.top());
            p.drawLine(tip, tip + QPointF(3, -2));
            p.drawLine(tip, tip + QPointF(3, 2));
        };
    }
    // An empty function, the same result as for none: the row gets no picture.
    return {};
}

}  // namespace

std::vector<QvMenuEntry<ChordAction>> chordMenuEntries(const std::vector<ChordMenuRow>& rows)
{
    std::vector<QvMenuEntry<ChordAction>> entries;
    entries.reserve(rows.size());
    for (const ChordMenuRow& r : rows) {
        switch (r.kind) {
        case ChordMenuRow::Kind::divider: entries.push_back(QvMenuEntry<ChordAction>::divider()); break;
        case ChordMenuRow::Kind::header: entries.push_back(QvMenuEntry<ChordAction>::header(r.label)); break;
        case ChordMenuRow::Kind::entry: {
            QvMenuEntry<ChordAction> e;
            e.value = r.value;
            e.label = r.label;
            e.shortcut = r.shortcut;
            e.leading = iconFor(r.icon);
            e.enabled = r.enabled;
            entries.push_back(std::move(e));
            break;
        }
        }
    }
    return entries;
}

Pending<Done> showChordMenuPopup(BarChordMenuPort& page, QWidget* caller, Scheduler& scheduler,
                                 ChordNotesMode* chordNotesMode, const ChordMenuPlace& place, QPointF global)
{
    // The chord-notes mode is read once, when the rows are built.
    const auto model = page.chordMenuModel(place, chordNotesMode && chordNotesMode->get());
    QvPopupOptions<ChordAction> options;
    options.itemHeight = 25.0;
    options.itemIndent = 5.0;
    options.passthroughOutsideTaps = true;
    options.outsideClickOnlyCloses = place.afterDragSelect;
    Pending<Done> done;
    // The port is a plain interface pointer and can't tell whether its object still lives. The
    // QPointer to the page's QObject turns null on deletion and answers that for it.
    QPointer<QObject> guard(page.pageObject());
    BarChordMenuPort* port = &page;
    // The mode belongs to the tab, which may close while the menu is open.
    QPointer<QObject> mode(chordNotesMode);
    // The choice arrives later, after this function has returned, so the continuation captures
    // copies and pointers and no reference to an argument.
    QvPopupMenu::show(QvPopupContext(caller, scheduler, model.language), chordMenuEntries(model.rows),
                      windowPoint(caller, global), QvSurface::sheet(), options)
        .then([guard, port, mode, chordNotesMode, place, done](const std::optional<ChordAction>& chosen) {
            // This row needs page and mode alive. For a tab without a mode the QPointer is null
            // from the start, so the raw pointer isn't used and the choice has no effect.
            if (chosen && *chosen == ChordAction::toggleOwnNotes) {
                if (guard && mode)
                    chordNotesMode->toggle();
            } else if (chosen && guard) {
                port->runChordMenuChoice(place, *chosen);
            }
            // Runs for a menu closed without a choice too, since the popup took the keyboard from
            // the sheet in either case.
            if (guard)
                port->reclaimSheetFocus();
            // Captured values are const in this lambda, so a copy is completed. That reaches the
            // caller's result because copies of a Pending stand for the same one.
            Pending<Done>(done).complete(Done{});
        });
    return done;
}
