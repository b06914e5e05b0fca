#pragma once

#include "base/scheduler.h"
#include "settings/app_language.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class AppSettingsController;
class QPainter;

// What every control of a tool bar needs from where it stands: the clock for its tool tip and its
// popups, the settings for the interface language, and the bar's scale.
struct TbEnv {
    Scheduler* scheduler = nullptr;
    AppSettingsController* settings = nullptr;
    double scale = 1.0;
    // Takes the keyboard focus from whatever holds it and hands it to the sheet (or the window), after
    // a tap or a choice in a list; without one the focused view simply loses the focus.
    std::function<void()> unfocus;
};

// A text in the interface face at a pixel size and weight, drawn at the bar's own, unscaled size.
struct TbText {
    QString text;
    double size = 11.0;
    int weight = 400;
    double lineHeight = 1.0;

    double width() const;
    double height() const { return size * lineHeight; }
    // Centred in a box.
    void drawCentred(QPainter& p, const QRectF& box, const QColor& color) const;
    // With the line box's top-left corner at a point.
    void draw(QPainter& p, const QPointF& topLeft, const QColor& color) const;
};

// One control of a tool bar: designed in the bar's unscaled pixels and shown at the bar's scale.
// It keeps only its pointer-hover flag; it shows its tool tip after a delay of hovering, styled by
// the bar, and takes a tap as a press and release inside it.
class TbControlView : public QWidget {
public:
    static constexpr std::chrono::milliseconds kTipDelay{400};

    TbControlView(const TbEnv& env, QWidget* parent);
    ~TbControlView() override;

    // The size at scale 1.
    virtual QSizeF naturalSize() const = 0;
    double scale() const { return env_.scale; }
    void setScale(double scale);
    // Placed with its top-left corner at a point of the parent, in the bar's unscaled pixels.
    void place(const QPointF& naturalTopLeft);

    bool hovering() const { return hovering_; }
    const QString& tooltipText() const { return tip_; }
    // The tool tip shown now, if any.
    const std::optional<QString>& shownTip() const { return shownTip_; }
    // Shows the tool tip at once (after a tap, for controls that ask for it).
    void showTipNow();
    void hideTip();

    QSize sizeHint() const override;

protected:
    // Draws at scale 1, in a box of naturalSize().
    virtual void paintNatural(QPainter& p) = 0;
    // A point (unscaled) that takes taps; the whole box by default.
    virtual bool takesTapAt(const QPointF& naturalPoint) const;
    virtual void tapped() {}
    // The pointer over the control: the hand, the arrow for controls that take no taps now.
    virtual Qt::CursorShape cursorShape() const { return Qt::PointingHandCursor; }
    // Called when the hover flag changed.
    virtual void hoverChanged() {}
    // How long the pointer rests on the control before its tool tip shows.
    virtual std::chrono::milliseconds tipDelay() const { return kTipDelay; }

    void setTooltipText(const QString& text);
    void refreshCursor();
    // Where the control's list opens: 4 px below its bottom-left corner, in its window.
    QPointF listAnchor() const;
    AppLanguage language() const;
    // After a tap or a choice in the control's list: the keyboard focus goes back after the frame.
    void unfocusAfterFrame();
    const TbEnv& env() const { return env_; }
    QPointF toNatural(const QPointF& widgetPoint) const { return widgetPoint / env_.scale; }

    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    TbEnv env_;
    QPointF naturalTopLeft_;
    bool hovering_ = false;
    bool pressed_ = false;
    QString tip_;
    std::optional<QString> shownTip_;
    Scheduler::Handle tipWait_;
    Scheduler::Handle unfocus_;
};
