#pragma once

#include "base/value.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

// True while Control and Shift are held without Alt: the sheets then show the diatonic peek. One
// for the whole application.
class DiatonicPeek : public Value<bool> {
public:
    DiatonicPeek() : Value<bool>(false) {}
};

// Hands the flag down to every sheet; a default-made scope reads as false.
class DiatonicPeekScope {
public:
    DiatonicPeekScope() = default;
    explicit DiatonicPeekScope(const DiatonicPeek& peek) : peek_(&peek) {}

    bool of() const { return peek_ && peek_->get(); }

    QMetaObject::Connection watch(QObject* context, std::function<void()> rebuild) const
    {
        if (!peek_)
            return {};
        return QObject::connect(peek_, &Observable::changed, context, std::move(rebuild));
    }

private:
    const DiatonicPeek* peek_ = nullptr;
};
