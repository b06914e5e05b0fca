#pragma once

#include "base/observable.h"

#include <Qt>

class QEvent;

// Alt, Shift and Control as the whole application sees them, not as the focused widget does: the
// staff layers of every bar read these. One filter for the application, installed by the first
// who asks; it only looks at key events and never takes one.
class ModifierWatch : public Observable {
    Q_OBJECT
public:
    ModifierWatch() = default;

    // The application's watch, installed on the application at the first call.
    static ModifierWatch& shared();

    bool alt() const { return alt_; }
    bool shift() const { return shift_; }
    bool control() const { return control_; }
    Qt::KeyboardModifiers modifiers() const;

    // Takes the state from a modifier set (as read at start); notifies on a change.
    void setModifiers(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set(bool alt, bool shift, bool control);

    bool alt_ = false;
    bool shift_ = false;
    bool control_ = false;
};
