#pragma once

#include "base/observable.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

// The print preview of a tab. Code chooses by the value's name, never by its position: another part
// of the program lists the variants in another order.
enum class PrintModeVariant { off, formal, handwritten };

class PrintModeController : public Observable {
public:
    // The preview shown now.
    PrintModeVariant variant() const { return variant_; }
    // The last variant other than off: where the print button returns to.
    PrintModeVariant lastVariant() const { return lastVariant_; }

    // Off goes to the last variant, any variant goes to off.
    void toggle();
    // Shows the variant and, unless it is off, remembers it as the last one.
    void setVariant(PrintModeVariant variant);

private:
    void apply(PrintModeVariant variant);

    PrintModeVariant variant_ = PrintModeVariant::off;
    PrintModeVariant lastVariant_ = PrintModeVariant::handwritten;
};

// Hands a tab's print mode down to the views of its sheet. A default-made scope stands for "no
// scope above": print mode off.
class PrintModeScope {
public:
    PrintModeScope() = default;
    explicit PrintModeScope(const PrintModeController& controller) : controller_(&controller) {}

    // Print mode is on (the variant is not off).
    bool of() const { return isActive(); }
    bool isActive() const { return variantOf() != PrintModeVariant::off; }
    PrintModeVariant variantOf() const { return controller_ ? controller_->variant() : PrintModeVariant::off; }

    // Calls `rebuild` whenever the variant changes, for as long as `context` lives; nothing without
    // a scope.
    QMetaObject::Connection watch(QObject* context, std::function<void()> rebuild) const
    {
        if (!controller_)
            return {};
        return QObject::connect(controller_, &Observable::changed, context, std::move(rebuild));
    }

private:
    const PrintModeController* controller_ = nullptr;
};
