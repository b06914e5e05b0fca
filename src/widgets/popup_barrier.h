#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

// How a popup treats presses outside its box.
enum class QvOutsideClick {
    tapDismisses,        // a completed tap closes the popup; nothing below gets it
    pressCloses,         // the press closes the popup and goes no further
    pressClosesAndPasses // the press closes the popup and also reaches what lies below
};

// The popup's two options that decide it (`QvPopupOptions`).
struct QvOutsideClickOptions {
    bool passthroughOutsideTaps = false;
    bool outsideClickOnlyCloses = false;
};
QvOutsideClick qvOutsideClickMode(QvOutsideClickOptions options);

// The invisible layer under a top-level popup that catches pointer presses outside the box.
class QvPopupBarrier : public QWidget {
    Q_OBJECT
public:
    QvPopupBarrier(QvOutsideClick mode, std::function<void()> onDismiss, std::function<void(QPointF)> onHover,
                   QWidget* layer);

    QvOutsideClick mode() const { return mode_; }
    // Deletes the barrier, after the press it is handling has ended.
    void retire();
    // The widget a passed-through press went to, while that press lasts.
    QWidget* forwardTarget() const { return forward_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void press(QMouseEvent* e);
    void forward(QMouseEvent* e);
    QWidget* widgetBelow(const QPoint& layerPos);

    QvOutsideClick mode_;
    std::function<void()> onDismiss_;
    std::function<void(QPointF)> onHover_;
    QPointer<QWidget> forward_;
    bool pressing_ = false;
    QPointF pressAt_;
    bool retired_ = false;
};
