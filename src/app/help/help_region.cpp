/*
 * Registers a widget as a help area when the object is built, takes the registration back in the
 * destructor, and answers where the area is by mapping the widget into its window at the moment of
 * asking.
 */
#include "app/help/help_region.h"

#include <utility>

std::optional<QRectF> visibleWindowRect(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return std::nullopt;
    const QWidget* window = widget->window();
    return QRectF(QPointF(widget->mapTo(window, QPoint(0, 0))), QSizeF(widget->size()));
}

WidgetHelpArea::WidgetHelpArea(HelpController* help, QString id, QWidget* widget, bool drops)
    : QObject(widget), help_(help), id_(std::move(id)), widget_(widget), drops_(drops)
{
    if (help_)
        help_->registerArea(id_, this);
}

WidgetHelpArea::~WidgetHelpArea()
{
    if (help_)
        help_->unregisterArea(id_, this);
}

std::vector<QRectF> WidgetHelpArea::visibleRects() const
{
    if (const std::optional<QRectF> r = visibleWindowRect(widget_))
        return {*r};
    return {};
}

void WidgetHelpArea::setId(const QString& id)
{
    if (id == id_)
        return;
    if (help_) {
        // The old id is taken back before id_ changes, so the destructor finds the registration
        // under the id stored last.
        help_->unregisterArea(id_, this);
        help_->registerArea(id, this);
    }
    id_ = id;
}

HelpRegion::HelpRegion(HelpController* help, QString id, QWidget* widget, HelpIcon icon)
    : WidgetHelpArea(help, std::move(id), widget, true)
{
    // The parameter id was moved into the base, so the stored copy is read here.
    if (help && icon)
        help->registerIcon(this->id(), std::move(icon));
}

TutorialMark::TutorialMark(HelpController* help, QString id, QWidget* widget, TutorialMenu menu)
    : WidgetHelpArea(help, std::move(id), widget, false), menu_(std::move(menu))
{
}
