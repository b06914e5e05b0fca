/*
 * Turns free-text sizes into their stored names and back through the shared name table, and copies
 * an annotation with a patch laid over it.
 */
#include "model/free_text.h"

#include "model/enum_names.h"

QString valueName(FreeTextSize value)
{
    return enum_names::qNameOf(enum_names::kFreeTextSize, value);
}

QString debugText(FreeTextSize value)
{
    return enum_names::qDebugTextOf(enum_names::kFreeTextSize, value);
}

std::optional<FreeTextSize> freeTextSizeFromName(const QString& name)
{
    return enum_names::fromQName<FreeTextSize>(enum_names::kFreeTextSize, name);
}

FreeTextAnnotation FreeTextAnnotation::copyWith(const Patch& patch) const
{
    FreeTextAnnotation result = *this;
    if (patch.position) {
        result.position = *patch.position;
    }
    if (patch.text) {
        result.text = *patch.text;
    }
    if (patch.size) {
        result.size = *patch.size;
    }
    // Both sides are optional here: without the check, a patch that leaves the bar out would clear
    // the link.
    if (patch.linkedBarIdx) {
        result.linkedBarIdx = patch.linkedBarIdx;
    }
    if (patch.linkedOffset) {
        result.linkedOffset = patch.linkedOffset;
    }
    return result;
}
