#pragma once

#include "widgets/scaled_bar.h"
#include "widgets/tap_area.h"

#include <QColor>
#include <QMarginsF>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPainter;

// Tooltip look of the shared small controls (differs from the theme's default tooltip).
struct QvTooltipStyle {
    QvTooltipStyle() = delete;
    static double fontSize() { return 11.0; }
    static double lineHeight() { return 1.35; }
    static QColor textColor();
    static QvBoxDecoration decoration();
    static QMarginsF paddingFor(double scale);
    static double fontSizeFor(double scale) { return 11.0 * scale; }
    static QvBoxDecoration decorationFor(double scale);
    // A style sheet for QToolTip inside a widget at the given scale.
    static QString styleSheetFor(double scale);
};

// Rounds halves away from zero, as the stepper shows its value.
long long qvRoundHalfAway(double value);

// The upright (or lying) pill with three grip lines.
struct PillPainter {
    QColor outlineColor;
    QColor lineColor;
    bool rotated = false;
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const PillPainter& old) const
    {
        return outlineColor != old.outlineColor || lineColor != old.lineColor || rotated != old.rotated;
    }
};

// The pill-shaped grip that resizes a tool bar: drag along its direction, double-click resets.
class QvSizeGrip : public QWidget {
public:
    struct Callbacks {
        std::function<void()> onStart;
        std::function<void(double)> onUpdate;
        std::function<void()> onEnd;
        std::function<void()> onReset;
    };
    QvSizeGrip(QString tooltip, Callbacks callbacks, bool horizontal, QWidget* parent = nullptr);

    bool hovered() const { return hovered_; }
    bool dragging() const { return dragging_; }
    bool active() const { return hovered_ || dragging_; }
    PillPainter pill() const;
    QSize sizeHint() const override;
    // Ends a drag that the system cancelled (focus loss, grab taken away).
    void cancelDrag();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void endDrag();

    Callbacks callbacks_;
    bool horizontal_;
    bool hovered_ = false;
    bool dragging_ = false;
    bool pressed_ = false;
    QPointF pressAt_;
    QPointF lastAt_;
};

// A square "−" or "+" button of the size stepper and the Transposition menu's stepper: 24 × 24,
// drawn magnified when its owner gives it a larger square.
class StepBtn : public QvTapArea {
public:
    StepBtn(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {24, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
};

// Minus button, value with unit, plus button. It does not clamp: the owner's callback does.
class QvSizeStepper : public QWidget {
public:
    QvSizeStepper(double value, std::function<void(double)> onChanged, QString unit, double step, double valueWidth,
                  QWidget* parent = nullptr);
    static QString valueText(double value, const QString& unit);
    QString text() const { return valueText(value_, unit_); }
    void setValue(double value);
    StepBtn* minusButton() const { return minus_; }
    StepBtn* plusButton() const { return plus_; }

private:
    double value_;
    QString unit_;
    StepBtn* minus_;
    StepBtn* plus_;
    class QLabel* label_;
};

// The grip strip at the top of a movable dialog.
class QvDragHandle : public QWidget {
public:
    struct Callbacks {
        std::function<void(QPointF)> onPanStart;
        std::function<void(QPointF)> onPanUpdate; // delta since the last update
        std::function<void()> onPanEnd;
        std::function<void()> onPanCancel;
    };
    explicit QvDragHandle(Callbacks callbacks, QWidget* parent = nullptr);
    void setDragging(bool dragging);
    bool dragging() const { return dragging_; }
    QSize sizeHint() const override { return {40, 18}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    Callbacks callbacks_;
    bool dragging_ = false;
    bool panning_ = false;
    QPointF last_;
};

// The triangle at the end of an overflowing strip, with the number of hidden items.
struct ScrollTrianglePainter {
    bool pointsRight = true;
    QColor color;
    void paint(QPainter& p, const QSizeF& size) const;
    bool shouldRepaint(const ScrollTrianglePainter& old) const
    {
        return pointsRight != old.pointsRight || color != old.color;
    }
};

class QvScrollAffordance : public QvTapArea {
public:
    QvScrollAffordance(bool pointsRight, std::function<void()> onTap, std::optional<int> hiddenCount = std::nullopt,
                       QWidget* parent = nullptr);
    static int widthFor(std::optional<int> hiddenCount);
    // Left edge of the badge for a box and badge width.
    static double badgeLeft(bool pointsRight, double boxWidth, double badgeWidth);
    void setHiddenCount(std::optional<int> hiddenCount);
    bool showsBadge() const { return hiddenCount_ && *hiddenCount_ >= 1; }
    ScrollTrianglePainter triangle() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool pointsRight_;
    std::optional<int> hiddenCount_;
};

// A word-wrapped label of plain text in the given font and colour.
QLabel* qvTextLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

// The action button of dialogs; disabled without a callback.
class QvDialogButton : public QPushButton {
public:
    QvDialogButton(const QString& label, std::function<void()> onPressed, bool primary, QWidget* parent = nullptr);
    bool primary() const { return primary_; }
    // The height a dialog button takes in the parent: a dialog keeps it where a state has no buttons.
    static int heightIn(const QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool primary_;
};
