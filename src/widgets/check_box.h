#pragma once

#include <QAbstractButton>

#include <functional>

// The program's checkbox: a compact box showing a value it is given. A click (or Space, or Enter
// through its dialog) reports the opposite value and changes nothing itself: the owner answers with
// setValue, so a refused change never shows. Takes the keyboard only by Tab.
class QvCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    QvCheckBox(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool value_;
    bool hovered_ = false;
    std::function<void(bool)> onChanged_;
};
