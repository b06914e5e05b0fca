#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

// The accent outline around the control that has the keyboard, shown while the dialog is worked
// with the keys (a key that moves or types shows it, a click hides it), as long as the control lies
// inside root.
class QvFocusRing : public QObject {
    Q_OBJECT
public:
    explicit QvFocusRing(QWidget* root);
    ~QvFocusRing() override;
    bool shown() const;
    // The control the ring is drawn around; null while hidden.
    QWidget* target() const;
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<QWidget> root_;
    QPointer<QWidget> ring_;
    QPointer<QWidget> target_;
    bool keyboard_ = false;
};
