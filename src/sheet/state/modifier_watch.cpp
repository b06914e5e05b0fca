/*
 * Tracks whether Alt, Shift and Control are down across the whole application and notifies when
 * that changes. One shared object filters the application's events; key events and changes of
 * focus or activation both end in the same setter, which drops repeats.
 */
#include "sheet/state/modifier_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

ModifierWatch& ModifierWatch::shared()
{
    // The initialiser runs once, so the application object must exist before the first call, or no
    // filter is installed. The application then owns the watch, and the reference must not outlive
    // it.
    static ModifierWatch* watch = [] {
        auto* w = new ModifierWatch();
        if (QCoreApplication* app = QCoreApplication::instance()) {
            w->setParent(app);
            app->installEventFilter(w);
            if (qobject_cast<QGuiApplication*>(app))
                w->setModifiers(QGuiApplication::queryKeyboardModifiers());
        }
        return w;
    }();
    return *watch;
}

void ModifierWatch::setModifiers(Qt::KeyboardModifiers m)
{
    set(m.testFlag(Qt::AltModifier), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier));
}

Qt::KeyboardModifiers ModifierWatch::modifiers() const
{
    return (alt_ ? Qt::AltModifier : Qt::NoModifier) | (shift_ ? Qt::ShiftModifier : Qt::NoModifier) |
           (control_ ? Qt::ControlModifier : Qt::NoModifier);
}

void ModifierWatch::set(bool alt, bool shift, bool control)
{
    if (alt == alt_ && shift == shift_ && control == control_)
        return;
    // All three are stored before the notification, so a listener that reads them back sees the
    // new state.
    alt_ = alt;
    shift_ = shift;
    control_ = control;
    notify();
}

bool ModifierWatch::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        const auto* k = static_cast<const QKeyEvent*>(event);
        // A modifier key's own event may not yet (or still) carry its flag: the key decides.
        const bool down = t == QEvent::KeyPress;
        bool alt = k->modifiers().testFlag(Qt::AltModifier);
        bool shift = k->modifiers().testFlag(Qt::ShiftModifier);
        bool control = k->modifiers().testFlag(Qt::ControlModifier);
        // A Shift press whose flags still lack Shift gives true, and its release gives false even
        // if the flag is still set.
        switch (k->key()) {
        case Qt::Key_Alt: alt = down; break;
        case Qt::Key_Shift: shift = down; break;
        case Qt::Key_Control: control = down; break;
        default: break;
        }
        // The same event reaches the filter once per receiver on its way up: only the first counts.
        set(alt, shift, control);
    } else if (t == QEvent::ApplicationStateChange || t == QEvent::WindowDeactivate) {
        // Keys released while another application has the focus send no event here, so the real
        // keyboard state is queried. The query needs a GUI application.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            setModifiers(QGuiApplication::queryKeyboardModifiers());
    }
    // The base filter returns false, so events are observed and still reach their receivers.
    return QObject::eventFilter(watched, event);
}
