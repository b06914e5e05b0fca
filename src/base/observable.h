#pragma once

#include <QObject>

// The one notifier base of the program: buses, mode controllers and settings derive from it and
// call notify() after a change. Receivers read the new state through plain getters.
class Observable : public QObject {
    Q_OBJECT
public:
    explicit Observable(QObject* parent = nullptr) : QObject(parent) {}

signals:
    void changed();

protected:
    void notify() { emit changed(); }
};
