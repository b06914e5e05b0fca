#include "shell/print_mode_controller.h"

void PrintModeController::toggle()
{
    apply(variant_ == PrintModeVariant::off ? lastVariant_ : PrintModeVariant::off);
}

void PrintModeController::setVariant(PrintModeVariant variant)
{
    // Remembered before the notification, so listeners already read the new last variant.
    if (variant != PrintModeVariant::off)
        lastVariant_ = variant;
    apply(variant);
}

void PrintModeController::apply(PrintModeVariant variant)
{
    if (variant == variant_)
        return;
    variant_ = variant;
    notify();
}
