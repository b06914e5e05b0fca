/*
 * Hosts custom-painted content that is laid out in unscaled units and shown magnified.
 * RenderQvScaledBar holds the factor and the conversions; QvScaledBar divides the bounds and
 * pointer positions by it on the way in, and multiplies sizes and painting by it on the way out. A
 * new scale, new content, a resize or a new parent leads to relayout, which stores the content
 * size that sizeHint later reports. Tooltips are native ones, so they grow through a generated
 * style sheet instead of the painter's transform.
 */
#include "widgets/scaled_bar.h"

#include "theme/qv_theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

#include <algorithm>
#include <cmath>

QSizeF QvBoxConstraints::constrain(const QSizeF& size) const
{
    // std::clamp needs its lower bound not to exceed the upper one, so a maximum below the minimum
    // is raised to it: with minimum 50 and maximum 30 the result is 50.
    return {std::clamp(size.width(), minWidth, std::max(minWidth, maxWidth)),
            std::clamp(size.height(), minHeight, std::max(minHeight, maxHeight))};
}

double qvSaneScale(double scale)
{
    return (std::isfinite(scale) && scale > 0.0) ? scale : 1.0;
}

bool RenderQvScaledBar::setScale(double scale)
{
    const double next = qvSaneScale(scale);
    // The cleaned value is compared, so passing NaN to a box already at 1 counts as no change.
    if (next == scale_)
        return false;
    scale_ = next;
    return true;
}

QvBoxConstraints RenderQvScaledBar::childConstraints(const QvBoxConstraints& k) const
{
    // Dividing here and multiplying in sizeFor cancel out: a maximum of 300 at scale 1.5 lets the
    // child use 200, which fills 300 again. Infinite bounds stay infinite.
    auto div = [this](double v) { return std::isfinite(v) ? v / scale_ : v; };
    return {div(k.minWidth), div(k.maxWidth), div(k.minHeight), div(k.maxHeight)};
}

QSizeF RenderQvScaledBar::sizeFor(const QvBoxConstraints& k, const std::optional<QSizeF>& childSize) const
{
    if (!childSize)
        return k.smallest();
    return k.constrain(*childSize * scale_);
}

std::optional<double> RenderQvScaledBar::baseline(std::optional<double> childBaseline) const
{
    if (!childBaseline)
        return std::nullopt;
    return *childBaseline * scale_;
}

QvBoxDecoration qvScaleBoxDecoration(const QvBoxDecoration& decoration, double scale)
{
    if (scale == 1.0)
        return decoration;
    QvBoxDecoration out = decoration;
    // Each side keeps its own width. Colours and shadow values are carried over from the copy
    // unscaled.
    if (out.borderWidths) {
        const QMarginsF b = *out.borderWidths;
        out.borderWidths = QMarginsF(b.left() * scale, b.top() * scale, b.right() * scale, b.bottom() * scale);
    }
    if (out.radius && !out.radiusIsDirectional)
        out.radius = *out.radius * scale;
    return out;
}

QvTooltipOverrides scaledTooltipTheme(const QvTooltipOverrides& theme, double scale)
{
    if (scale == 1.0)
        return theme;
    QvTooltipOverrides out = theme;
    // With neither a size nor a text style the font size stays unset. A style without a size gives
    // 14, so 21 at scale 1.5.
    if (theme.fontSize || theme.hasTextStyle)
        out.fontSize = theme.fontSize.value_or(14.0) * scale;
    if (theme.padding) {
        const QMarginsF p = *theme.padding; // start/end are already left/right for left-to-right text
        out.padding = QMarginsF(p.left() * scale, p.top() * scale, p.right() * scale, p.bottom() * scale);
        out.paddingIsDirectional = false;
    }
    // Unlike the optional parts around it, the offset is always filled in: an unset one becomes 24
    // times the scale, 36 at 1.5.
    out.verticalOffset = theme.verticalOffset.value_or(24.0) * scale;
    if (theme.decoration)
        out.decoration = qvScaleBoxDecoration(*theme.decoration, scale);
    return out;
}

QvTooltipOverrides qvThemeTooltipOverrides()
{
    const QvTooltipTheme tip = QvTheme::forActiveScheme().tooltip;
    QvTooltipOverrides out;
    out.hasTextStyle = true;
    out.fontSize = tip.textStyle.sizePt;
    out.padding = QMarginsF(tip.paddingHorizontal, tip.paddingVertical, tip.paddingHorizontal, tip.paddingVertical);
    QvBoxDecoration box;
    box.color = tip.background;
    box.borderWidths = QMarginsF(tip.border.width, tip.border.width, tip.border.width, tip.border.width);
    box.borderColor = tip.border.color;
    box.radius = tip.radius;
    out.decoration = box;
    return out;
}

QString qvTooltipStyleSheet(const QvTooltipOverrides& theme)
{
    // Only what the look sets; the rest (text colour, font family) cascades from the application.
    QStringList rules;
    if (theme.fontSize)
        rules << QStringLiteral("font-size: %1pt;").arg(*theme.fontSize);
    // Style sheets list padding as top, right, bottom, left, while QMarginsF is built from left,
    // top, right, bottom; hence the order of the arguments.
    if (theme.padding)
        rules << QStringLiteral("padding: %1px %2px %3px %4px;")
                     .arg(theme.padding->top())
                     .arg(theme.padding->right())
                     .arg(theme.padding->bottom())
                     .arg(theme.padding->left());
    if (theme.decoration) {
        const QvBoxDecoration& d = *theme.decoration;
        rules << QStringLiteral("background-color: %1;").arg(d.color.name(QColor::HexArgb));
        // One width serves all four sides and is taken from the left one.
        if (d.borderWidths)
            rules << QStringLiteral("border: %1px solid %2;")
                         .arg(d.borderWidths->left())
                         .arg(d.borderColor.name(QColor::HexArgb));
        if (d.radius)
            rules << QStringLiteral("border-radius: %1px;").arg(*d.radius);
    }
    if (rules.isEmpty())
        return {};
    return QStringLiteral("QToolTip { %1 }").arg(rules.join(QLatin1Char(' ')));
}

// The content is held as a plain pointer that the bar does not delete, so it must stay alive until
// it is replaced through setContent or the bar is gone. It may be null.
QvScaledBar::QvScaledBar(double scale, QvScaledContent* content, QWidget* parent)
    : QWidget(parent), box_(scale), content_(content)
{
    // Without tracking, move events arrive only while a button is held and the content could not
    // follow a hovering pointer.
    setMouseTracking(true);
    applyTooltipTheme();
    relayout();
}

void QvScaledBar::setScale(double scale)
{
    if (box_.setScale(scale)) {
        applyTooltipTheme();
        relayout();
    }
}

QvTooltipOverrides QvScaledBar::tooltipTheme() const
{
    return scaledTooltipTheme(qvThemeTooltipOverrides(), box_.scale());
}

void QvScaledBar::applyTooltipTheme()
{
    // At 1.0 the theme's tooltips apply unchanged; otherwise every tooltip of the subtree
    // (the content's and its child widgets') grows with the bar. Rebuilt from the active scheme
    // each time, so a scheme switch is taken up at the next tooltip.
    const QString sheet = box_.needsTransform() ? qvTooltipStyleSheet(tooltipTheme()) : QString();
    // Setting a style sheet makes Qt restyle the whole subtree, so an equal one is skipped.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

void QvScaledBar::setContent(QvScaledContent* content)
{
    content_ = content;
    relayout();
}

void QvScaledBar::relayout()
{
    ++layoutCount_;
    if (content_) {
        QvBoxConstraints k;
        // The parent's width is the only bound given. A width of 0 leaves the content unbounded;
        // 600 at scale 1.5 gives it at most 400.
        if (parentWidget())
            k.maxWidth = parentWidget()->width() > 0 ? parentWidget()->width() : k.maxWidth;
        contentSize_ = content_->layout(box_.childConstraints(k));
    } else {
        contentSize_ = QSizeF();
    }
    updateGeometry();
    update();
}

QSize QvScaledBar::sizeHint() const
{
    const QSizeF s = box_.sizeFor(QvBoxConstraints{}, content_ ? std::optional<QSizeF>(contentSize_) : std::nullopt);
    // Rounded up so that a fraction of a pixel is not cut off: 101 wide at scale 1.25 is 126.25
    // and asks for 127.
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

QRectF QvScaledBar::globalRectOf(const QRectF& contentRect) const
{
    // Scaled first, then moved by the bar's unscaled position in its window: at scale 1.5 a
    // rectangle at 10, 4 of size 20 × 20 becomes 15, 6 of size 30 × 30 before the move.
    const QRectF inBox = box_.paintTransform().mapRect(contentRect);
    return inBox.translated(mapTo(window(), QPoint(0, 0)));
}

void QvScaledBar::paintEvent(QPaintEvent*)
{
    if (!content_)
        return;
    QPainter p(this);
    if (box_.needsTransform())
        p.setTransform(box_.paintTransform(), true);
    content_->paint(p);
}

void QvScaledBar::mousePressEvent(QMouseEvent* e)
{
    // A press the content does not handle goes to the base class, which ignores it so that Qt
    // offers it to the parent widget.
    if (!content_ || !content_->press(box_.toChild(e->position()), e->button()))
        QWidget::mousePressEvent(e);
    else
        update();
}

void QvScaledBar::mouseMoveEvent(QMouseEvent* e)
{
    if (content_ && content_->move(box_.toChild(e->position())))
        update();
    else
        QWidget::mouseMoveEvent(e);
}

void QvScaledBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (!content_ || !content_->release(box_.toChild(e->position()), e->button()))
        QWidget::mouseReleaseEvent(e);
    else
        update();
}

void QvScaledBar::leaveEvent(QEvent* e)
{
    if (content_) {
        content_->leave();
        update();
    }
    QWidget::leaveEvent(e);
}

bool QvScaledBar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && content_) {
        auto* help = static_cast<QHelpEvent*>(e);
        // The sheet is refreshed before the text is shown, and the bar is passed to showText as
        // the widget whose style the tooltip takes.
        applyTooltipTheme();
        if (auto tip = content_->tooltipAt(box_.toChild(help->pos())))
            QToolTip::showText(help->globalPos(), *tip, this);
        else
            QToolTip::hideText();
        // Handled even without a tip, so the base class does not show the widget's own tooltip
        // instead.
        return true;
    }
    // The content's width limit comes from the parent, so a new parent needs a new layout as much
    // as a new size does.
    if (e->type() == QEvent::Resize || e->type() == QEvent::ParentChange)
        relayout();
    return QWidget::event(e);
}

double QvBarScale::of(const QWidget* widget)
{
    // The search starts at the widget itself, so a bar yields its own scale. With nested bars the
    // innermost one wins and the factors are not multiplied.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* bar = qobject_cast<const QvScaledBar*>(w))
            return bar->scale();
    }
    return 1.0;
}

QRectF qvGlobalRect(const QWidget* widget)
{
    if (!widget)
        return {};
    return QRectF(QPointF(widget->mapTo(widget->window(), QPoint(0, 0))), QSizeF(widget->size()));
}
