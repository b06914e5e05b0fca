#include "widgets/tooltip_bounds.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace {

// The name the toolkit gives the label of its tooltip.
const QString kTooltipLabel = QStringLiteral("qtooltip_label");

} // namespace

QvTooltipBounds::QvTooltipBounds(QWidget* window, QObject* parent) : QObject(parent), window_(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

QvTooltipBounds::~QvTooltipBounds()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QRect QvTooltipBounds::placeInside(QRect tip, QRect area)
{
    const int x = std::max(area.left(), std::min(tip.left(), area.right() + 1 - tip.width()));
    const int y = std::max(area.top(), std::min(tip.top(), area.bottom() + 1 - tip.height()));
    return {QPoint(x, y), tip.size()};
}

bool QvTooltipBounds::eventFilter(QObject* watched, QEvent* e)
{
    // Every event of the application passes here: only a tooltip shown, moved or resized is looked at.
    const QEvent::Type type = e->type();
    if ((type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) || placing_ || !window_
        || !watched->isWidgetType())
        return false;
    auto* tip = static_cast<QWidget*>(watched);
    if (!tip->isWindow() || tip->objectName() != kTooltipLabel || !window_->isVisible())
        return false;
    const QRect area(window_->mapToGlobal(QPoint(0, 0)), window_->size());
    // A window is moved by its frame's corner: the frame is what must lie inside.
    const QRect inside = placeInside(tip->frameGeometry(), area);
    if (inside.topLeft() != tip->pos()) {
        placing_ = true;
        tip->move(inside.topLeft());
        placing_ = false;
    }
    return false;
}
