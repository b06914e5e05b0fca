#pragma once

#include <QWidget>

#include <functional>

class QKeyEvent;

// Space or Enter alone (the keypad's Enter too), the keys that press the control that has the
// keyboard: runs press and takes the key; any other key is left to whoever is next. Whether it took it.
bool pressFocusedControl(QKeyEvent* e, const std::function<void()>& press);

// A small painted control that is tapped: the click cursor, a left click released over it runs the
// tap, and it knows whether the pointer is over it (repainting when that changes). What it looks
// like is its subclass's. It takes no keyboard focus unless its owner gives it a focus policy; then
// Space and Enter tap it.
class QvTapArea : public QWidget {
    Q_OBJECT
public:
    explicit QvTapArea(std::function<void()> onTap, QWidget* parent = nullptr);

    bool hovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::function<void()> onTap_;
    bool hovered_ = false;
};
