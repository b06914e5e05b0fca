#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Keeps every tooltip inside the window: the toolkit keeps a tooltip only inside the screen, so one
// shown near the window's edge (the "−" at the end of a line) reached past it, and on a window that
// does not fill the screen it was cut there. Watches the application's tooltip as it is shown, moved
// or resized and puts it back inside the window.
class QvTooltipBounds : public QObject {
public:
    // Watches the application's events from now on, for the tooltips over window.
    explicit QvTooltipBounds(QWidget* window, QObject* parent = nullptr);
    ~QvTooltipBounds() override;

    // Where a tooltip of the given place lies inside the area: moved left or up as far as it reaches
    // past the right or bottom edge, then right or down as far as it reaches past the left or top
    // edge (a tooltip larger than the area starts at its left or top edge). Its size stays.
    static QRect placeInside(QRect tip, QRect area);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> window_;
    bool placing_ = false;
};
