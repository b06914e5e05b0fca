/*
 * Draws one song's sheet in a widget and repaints as little as it can. Changes to the song,
 * settings or view go into one shared input and end in rebuild(), which has the page update its
 * elements and turns the areas it reports into widget updates; zoom and placement leave the
 * elements alone and only repaint. Painting, hit testing and repaint requests share the mapping
 * made of origin() and scale(), so they agree on where a bar lies. Pointer moves go to the page
 * first, then to the bar under the pointer.
 */
#include "app/sheet/sheet_canvas.h"

#include "theme/qv_colors.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// A soft shadow around a rectangle: black at half strength at its edges, fading out over 16 px.
// Drawn as gradients along the edges and at the corners only, since the paper covers the rest.
void paintShadow(QPainter& p, const QRectF& r, const QRectF& dirty)
{
    constexpr double kReach = 16.0;
    const QColor strong(0, 0, 0, 64);
    const QColor none(0, 0, 0, 0);
    // The box lies just outside one edge of the paper, and the gradient runs outwards from that
    // edge.
    const auto band = [&](const QRectF& box, QPointF from, QPointF to) {
        if (!box.intersects(dirty))
            return;
        QLinearGradient g(from, to);
        g.setColorAt(0.0, strong);
        g.setColorAt(1.0, none);
        p.fillRect(box, g);
    };
    band(QRectF(r.left() - kReach, r.top(), kReach, r.height()), r.topLeft(), r.topLeft() - QPointF(kReach, 0.0));
    band(QRectF(r.right(), r.top(), kReach, r.height()), r.topRight(), r.topRight() + QPointF(kReach, 0.0));
    band(QRectF(r.left(), r.top() - kReach, r.width(), kReach), r.topLeft(), r.topLeft() - QPointF(0.0, kReach));
    band(QRectF(r.left(), r.bottom(), r.width(), kReach), r.bottomLeft(), r.bottomLeft() + QPointF(0.0, kReach));
    const auto corner = [&](QPointF c, double dx, double dy) {
        // dx and dy point away from the paper, so a left or top corner gives a negative size,
        // which normalized() turns round: from (100, 100) with -1, -1 the box spans 84 to 100 both
        // ways.
        const QRectF box = QRectF(c, c + QPointF(dx * kReach, dy * kReach)).normalized();
        if (!box.intersects(dirty))
            return;
        QRadialGradient g(c, kReach);
        g.setColorAt(0.0, strong);
        g.setColorAt(1.0, none);
        p.fillRect(box, g);
    };
    corner(r.topLeft(), -1.0, -1.0);
    corner(r.topRight(), 1.0, -1.0);
    corner(r.bottomLeft(), -1.0, 1.0);
    corner(r.bottomRight(), 1.0, 1.0);
}

}  // namespace

SheetCanvas::SheetCanvas(QWidget* parent) : QWidget(parent), page_(metrics_)
{
    setMouseTracking(true);
    // With this attribute Qt does not clear the background first, so paintSheet() has to cover the
    // whole dirty area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    input_.settings = AppSettings::defaults();
    rebuild();
}

SheetCanvas::~SheetCanvas() = default;

void SheetCanvas::setSong(std::shared_ptr<const Song> song)
{
    input_.song = std::move(song);
    rebuild();
}

void SheetCanvas::setSettings(const AppSettings& settings)
{
    input_.settings = settings;
    rebuild();
}

void SheetCanvas::setPrintMode(bool print)
{
    input_.print = print;
    rebuild();
}

void SheetCanvas::setViewState(const SheetViewState& view)
{
    input_.view = view;
    rebuild();
}

// The canvas does not own the host. Bars may call into it while they are destroyed, so the input
// has to be cleared before the host goes, as SheetPage does in its destructor.
void SheetCanvas::setBarHost(BarHost* host)
{
    input_.host = host;
    rebuild();
}

void SheetCanvas::setZoom(double zoom)
{
    // NaN would pass through the clamp and never equal the stored zoom, so a non-finite value
    // becomes 1.0; a zoom of 20 becomes 8.0.
    const double z = std::isfinite(zoom) ? std::clamp(zoom, 0.1, 8.0) : 1.0;
    if (z == zoom_)
        return;
    zoom_ = z;
    if (!placed_)
        resize(sizeHint());
    update();
}

void SheetCanvas::setInput(PageElement::Update input)
{
    input_ = std::move(input);
    rebuild();
}

void SheetCanvas::place(double zoom, double contentScale, QPointF offset, bool whitePage)
{
    const double z = std::isfinite(zoom) && zoom > 0.0 ? zoom : 1.0;
    const double t = std::isfinite(contentScale) && contentScale > 0.0 ? contentScale : 1.0;
    // The first call gets through even with default values, as placed_ is still false. From then
    // on the canvas no longer resizes itself.
    if (placed_ && z == zoom_ && t == contentScale_ && offset == contentOffset_ && whitePage == whitePage_)
        return;
    placed_ = true;
    zoom_ = z;
    contentScale_ = t;
    contentOffset_ = offset;
    whitePage_ = whitePage;
    update();
}

void SheetCanvas::rebuild()
{
    // Noted before the update, so the page works with the area visible now and not with that of
    // the last paint.
    noteShownArea();
    lastBuilt_ = page_.update(input_);
    if (!placed_) {
        resize(sizeHint());
        update();
        return;
    }
    if (page_.changedAll()) {
        update();
        return;
    }
    for (const QRectF& r : page_.changedAreas())
        repaintSheet(r);
}

QSize SheetCanvas::sizeHint() const
{
    const QRectF sheet = page_.rect();
    // Rounded up so that no fraction of the paper is cut off: a width of 595 at zoom 1.5 is 892.5,
    // giving 893 plus 48 for both margins, 941.
    return QSize(int(std::ceil(sheet.width() * zoom_)) + 2 * kMargin, int(std::ceil(sheet.height() * zoom_)) + 2 * kMargin);
}

QPointF SheetCanvas::origin() const
{
    // The offset is multiplied by the zoom alone, not by contentScale_: with offset 10, zoom 2 and
    // contentScale 0.5 the origin lies at 20, and sheet coordinate 30 lands at 20 + 30 × 1 = 50.
    return placed_ ? contentOffset_ * zoom_ : QPointF(kMargin, kMargin);
}

QPointF SheetCanvas::toSheet(const QPointF& widgetPoint) const
{
    return (widgetPoint - origin()) / scale();
}

QRectF SheetCanvas::toWidget(const QRectF& sheetRect) const
{
    return QRectF(sheetRect.topLeft() * scale() + origin(), sheetRect.size() * scale());
}

QRectF SheetCanvas::shownArea() const
{
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        return {};
    return QRectF(toSheet(QPointF(visible.topLeft())), QSizeF(visible.size()) / scale());
}

void SheetCanvas::noteShownArea()
{
    // While nothing is visible the page keeps the last area it was told.
    if (const QRectF shown = shownArea(); !shown.isEmpty())
        page_.setShownArea(shown);
}

void SheetCanvas::paintEvent(QPaintEvent* event)
{
    // Scrolling can expose another part of the sheet without a rebuild, so the area is noted here
    // too.
    noteShownArea();
    QPainter p(this);
    paintSheet(p, event->rect());
}

void SheetCanvas::paintSheet(QPainter& p, const QRect& dirty) const
{
    p.save();
    // The workspace shows only around the paper; the paper paints itself.
    const QRectF paper = toWidget(page_.rect());
    // The paper is cut out 2 px smaller on each side, so its fractional, antialiased edges blend
    // with a painted background.
    const QRegion around = QRegion(dirty).subtracted(QRegion(paper.toAlignedRect().adjusted(2, 2, -2, -2)));
    const QColor beside = placed_ && whitePage_ ? QColor(Qt::white) : QvColors::workBg();
    for (const QRect& r : around)
        p.fillRect(r, beside);
    if (!input_.print && !QvColors::istHell())
        paintShadow(p, paper.translated(0.0, 4.0), QRectF(dirty));
    // The origin is in widget pixels, so the shift has to come before the scaling.
    p.translate(origin());
    p.scale(scale(), scale());
    const QRectF exposed(toSheet(dirty.topLeft()), QSizeF(dirty.size()) / scale());
    page_.paint(p, exposed);
    p.restore();
}

void SheetCanvas::repaintSheet(const QRectF& sheetRect, int margin)
{
    if (!sheetRect.isEmpty())
        update(toWidget(sheetRect).toAlignedRect().adjusted(-margin, -margin, margin, margin));
}

BarElement* SheetCanvas::hoveredBar() const
{
    if (hoveredSerial_ == 0)
        return nullptr;
    const LineElement* line = page_.line(hoveredLine_);
    if (!line || hoveredLocal_ < 0 || hoveredLocal_ >= int(line->bars().size()))
        return nullptr;
    // The place may hold another element after a rebuild; only a matching serial proves it is the
    // one that was hovered.
    BarElement* bar = line->bars()[size_t(hoveredLocal_)].get();
    return bar && bar->serial() == hoveredSerial_ ? bar : nullptr;
}

void SheetCanvas::hover(const QPointF& point)
{
    repaintSheet(page_.pointerMoved(point));
    BarElement* hit = dynamic_cast<BarElement*>(page_.hitTest(point));
    // The old bar is looked up before the fields below are overwritten, and told only if the
    // pointer really left it. A hit on something other than a bar counts as leaving.
    if (BarElement* was = hoveredBar(); was && was != hit)
        repaintSheet(was->pointerLeft());
    hoveredLine_ = hit ? hit->geometry().line : -1;
    hoveredLocal_ = hit ? hit->geometry().local : -1;
    hoveredSerial_ = hit ? hit->serial() : 0;
    if (hit)
        repaintSheet(hit->pointerMoved(point));
}

void SheetCanvas::mouseMoveEvent(QMouseEvent* event)
{
    hover(toSheet(event->position()));
}

void SheetCanvas::focusInEvent(QFocusEvent*) {}

void SheetCanvas::focusOutEvent(QFocusEvent*) {}

void SheetCanvas::leaveEvent(QEvent*)
{
    repaintSheet(page_.pointerLeft());
    if (BarElement* was = hoveredBar())
        repaintSheet(was->pointerLeft());
    // Clearing the serial is enough: hoveredBar() checks it before it looks at the line and place.
    hoveredSerial_ = 0;
}
