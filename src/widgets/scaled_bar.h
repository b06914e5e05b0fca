#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <limits>
#include <optional>

class QPainter;

// Layout bounds handed from a parent to a child, as in a box layout; maxima may be infinite.
struct QvBoxConstraints {
    double minWidth = 0.0;
    double maxWidth = std::numeric_limits<double>::infinity();
    double minHeight = 0.0;
    double maxHeight = std::numeric_limits<double>::infinity();

    QSizeF constrain(const QSizeF& size) const;
    QSizeF smallest() const { return {minWidth, minHeight}; }
    bool operator==(const QvBoxConstraints&) const = default;
};

// A scale that is not a positive finite number behaves as 1: a broken setting must not make a
// tool bar vanish or explode.
double qvSaneScale(double scale);

// The maths of a box that lays its child out smaller by `scale` and then draws, hit-tests and
// measures it magnified, so a whole tool bar grows evenly. Kept free of widgets for testing.
class RenderQvScaledBar {
public:
    explicit RenderQvScaledBar(double scale = 1.0) : scale_(qvSaneScale(scale)) {}

    double scale() const { return scale_; }
    // True when the box must be laid out anew (and so repainted); an equal scale changes nothing.
    bool setScale(double scale);

    QvBoxConstraints childConstraints(const QvBoxConstraints& k) const;
    // The box's size for a child laid out under childConstraints(k); without a child, k's smallest.
    QSizeF sizeFor(const QvBoxConstraints& k, const std::optional<QSizeF>& childSize) const;
    double intrinsicFromChild(double childIntrinsic) const { return childIntrinsic * scale_; }
    double childExtentFor(double extent) const { return extent / scale_; }
    std::optional<double> baseline(std::optional<double> childBaseline) const;

    QTransform paintTransform() const { return QTransform::fromScale(scale_, scale_); }
    bool needsTransform() const { return scale_ != 1.0; }
    QPointF toChild(const QPointF& boxPoint) const { return boxPoint / scale_; }
    QPointF fromChild(const QPointF& childPoint) const { return childPoint * scale_; }

private:
    double scale_;
};

// A box look (fill, border per side, plain corner radius); gradients and shadows ride along.
struct QvBoxDecoration {
    QColor color;
    std::optional<QMarginsF> borderWidths; // left, top, right, bottom
    QColor borderColor;
    std::optional<double> radius;
    bool radiusIsDirectional = false; // start/end radii are not scaled
    std::optional<QColor> shadowColor;
    QPointF shadowOffset;
    double shadowBlur = 0.0;
    bool operator==(const QvBoxDecoration&) const = default;
};

QvBoxDecoration qvScaleBoxDecoration(const QvBoxDecoration& decoration, double scale);

// What a subtree sets of the tooltip look (unset values keep the theme's): text size, padding,
// distance below the pointer and the box.
struct QvTooltipOverrides {
    // A text style may be set without its own size; scaled, it then takes the default 14.
    bool hasTextStyle = false;
    std::optional<double> fontSize;
    std::optional<QMarginsF> padding;
    bool paddingIsDirectional = false; // start/end padding, resolved left-to-right before scaling
    std::optional<double> verticalOffset;
    std::optional<QvBoxDecoration> decoration;
    bool operator==(const QvTooltipOverrides&) const = default;
};

QvTooltipOverrides scaledTooltipTheme(const QvTooltipOverrides& theme, double scale);

// The application theme's tooltip look (of the active scheme) in the terms above.
QvTooltipOverrides qvThemeTooltipOverrides();
// The QToolTip rule that applies a tooltip look to a widget's subtree.
QString qvTooltipStyleSheet(const QvTooltipOverrides& theme);

// Custom-painted content of a scaled bar, designed in unscaled pixel metrics.
class QvScaledContent {
public:
    virtual ~QvScaledContent() = default;
    virtual QSizeF layout(const QvBoxConstraints& constraints) = 0;
    virtual void paint(QPainter& p) = 0;
    // Pointer events in the content's own (unscaled) coordinates; true when handled.
    virtual bool press(const QPointF&, Qt::MouseButton) { return false; }
    virtual bool move(const QPointF&) { return false; }
    virtual bool release(const QPointF&, Qt::MouseButton) { return false; }
    virtual void leave() {}
    virtual std::optional<QString> tooltipAt(const QPointF&) const { return std::nullopt; }
};

// The widget that hosts scaled content: the tool bar columns of the main window, popup menus and
// the song tool bar's tooltips. Views below find the factor with QvBarScale::of.
class QvScaledBar : public QWidget {
    Q_OBJECT
public:
    explicit QvScaledBar(double scale, QvScaledContent* content = nullptr, QWidget* parent = nullptr);

    double scale() const { return box_.scale(); }
    void setScale(double scale);
    void setContent(QvScaledContent* content);
    QvScaledContent* content() const { return content_; }
    const RenderQvScaledBar& box() const { return box_; }
    // The tooltip look of this bar's subtree: the theme's, magnified by the scale.
    QvTooltipOverrides tooltipTheme() const;
    int layoutCount() const { return layoutCount_; }

    QSize sizeHint() const override;
    // The widget's rectangle in its window's logical pixels.
    QRectF globalRectOf(const QRectF& contentRect) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;
    // Lays the content out again, for a size it asks for anew.
    void relayout();

private:
    void applyTooltipTheme();

    RenderQvScaledBar box_;
    QvScaledContent* content_ = nullptr;
    QSizeF contentSize_;
    int layoutCount_ = 0;
};

// The scale of the nearest scaled bar above a widget; 1 where there is none.
struct QvBarScale {
    QvBarScale() = delete;
    static double of(const QWidget* widget);
    static double read(const QWidget* widget) { return of(widget); }
};

// A widget's rectangle in its window's logical pixels.
QRectF qvGlobalRect(const QWidget* widget);
