#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class TransposeBus;

// A square step button of the transposition stepper: its character centred in a thin rounded frame,
// drawn at the scale of the popup it lies in.
class TStepBtn : public QWidget {
public:
    TStepBtn(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString label_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};

// The head of the Transposition menu: "Transpose song + own notes", then − and +, which move the
// song by a semitone down or up without closing the menu.
class TransposeMenuStepper : public QWidget {
public:
    TransposeMenuStepper(TransposeBus* transposeBus, QString text, QWidget* parent = nullptr);
    TStepBtn* minus() const { return minus_; }
    TStepBtn* plus() const { return plus_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    QFont textFont() const;
    double textWidth() const;

    QPointer<TransposeBus> bus_;
    QString text_;
    TStepBtn* minus_;
    TStepBtn* plus_;
};
