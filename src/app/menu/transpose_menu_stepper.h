#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class StepBtn;
class TransposeBus;

// The head of the Transposition menu: "Transpose song + own notes", then − and +, which move the
// song by a semitone down or up without closing the menu. Drawn at the scale of its popup.
class TransposeMenuStepper : public QWidget {
public:
    TransposeMenuStepper(TransposeBus* transposeBus, QString text, QWidget* parent = nullptr);
    StepBtn* minus() const { return minus_; }
    StepBtn* plus() const { return plus_; }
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
    StepBtn* minus_;
    StepBtn* plus_;
};
