#pragma once

#include "app/toolbar/tb_control_view.h"
#include "shell/toolbar/top_toolbar_items.h"

#include <QPointer>

#include <functional>

// The controls of the top tool bar. Each is built once and then given its item (TbControl) anew at
// every build of the bar: label, flags, tool tip and callbacks; it keeps only its hover flag.

// A control driven by an item of the bar.
class TbSpecControl : public TbControlView {
public:
    using TbControlView::TbControlView;

    // Takes the item's values; repaints and resizes only when they change what is shown.
    void apply(const TbControl& spec);
    const TbControl& spec() const { return spec_; }
    // The colour of the content: the accent while active, the text colour otherwise.
    QColor contentColor() const;

    // Makes the view for an item's kind.
    static TbSpecControl* make(TbControlKind kind, const TbEnv& env, QWidget* parent);

protected:
    virtual void applied() {}
    bool takesTapAt(const QPointF& naturalPoint) const override;
    void tapped() override;

    TbControl spec_;
};

// A text or a drawn glyph in a 28 px high box.
class TbBtn : public TbSpecControl {
public:
    using TbSpecControl::TbSpecControl;
    QSizeF naturalSize() const override;

protected:
    void paintNatural(QPainter& p) override;

private:
    QSizeF contentSize() const;
};

class PlayButton : public TbSpecControl {
public:
    using TbSpecControl::TbSpecControl;
    QSizeF naturalSize() const override { return {44.0, 28.0}; }
    QColor glyphColor() const;
    QColor borderColor() const;
    QColor background() const;

protected:
    void paintNatural(QPainter& p) override;
};

// A 28 × 28 toggle that may be disabled: dimmed, deaf to taps, with the arrow pointer.
class IconBtn : public TbSpecControl {
public:
    using TbSpecControl::TbSpecControl;
    QSizeF naturalSize() const override { return {28.0, 28.0}; }
    QColor background() const;

protected:
    void paintNatural(QPainter& p) override;
    bool takesTapAt(const QPointF& naturalPoint) const override;
    void tapped() override;
    Qt::CursorShape cursorShape() const override;
    void applied() override { refreshCursor(); }

private:
    Scheduler::Handle tipAfterTap_;
};

// The round A/B toggle; only the circle takes taps.
class ModusToggleBtn : public TbSpecControl {
public:
    using TbSpecControl::TbSpecControl;
    QSizeF naturalSize() const override { return {28.0, 28.0}; }

protected:
    void paintNatural(QPainter& p) override;
    bool takesTapAt(const QPointF& naturalPoint) const override;
};

// The print-density toggle; its accent look follows the pointer, not the value.
class DensityToggleBtn : public TbSpecControl {
public:
    using TbSpecControl::TbSpecControl;
    QSizeF naturalSize() const override { return {28.0, 28.0}; }

protected:
    void paintNatural(QPainter& p) override;
    std::chrono::milliseconds tipDelay() const override { return std::chrono::milliseconds(300); }
};

// A button that opens a list of its choices under itself: the drop-downs, the zoom and the MIDI
// mode. The choice goes to the callback the control holds when the choice arrives.
class FlyoutBtn : public TbSpecControl {
public:
    // The popup value of the footer entry: a NUL character followed by "footer".
    static QString footerValue();

    using TbSpecControl::TbSpecControl;
    QSizeF naturalSize() const override { return {spec_.width, 28.0}; }
    // The label as shown: on one line, cut with an ellipsis when too long.
    QString shownLabel() const;
    void open();

protected:
    void paintNatural(QPainter& p) override;
    // The whole box opens the list.
    bool takesTapAt(const QPointF& naturalPoint) const override { return TbControlView::takesTapAt(naturalPoint); }
    void tapped() override { open(); }

};
