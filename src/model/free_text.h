#pragma once

#include "model/offset.h"

#include <QString>

#include <optional>

enum class FreeTextSize { small, medium, large };

QString valueName(FreeTextSize value);
QString debugText(FreeTextSize value);  // "FreeTextSize.small"
std::optional<FreeTextSize> freeTextSizeFromName(const QString& name);

// A free text on the sheet, optionally linked to a bar and beat, or a chord text block.
struct FreeTextAnnotation {
    QString id{};        // unique within the song; for a chord text block the ctId of its chord
    Offset position{};   // where the text stands when it is not linked
    QString text{};
    FreeTextSize size = FreeTextSize::medium;
    std::optional<int> linkedBarIdx{};
    std::optional<double> linkedBeatPos{};  // none counts as beat 0
    std::optional<Offset> linkedOffset{};
    bool isChordTextblock = false;

    // id, linkedBeatPos and isChordTextblock cannot be changed by a copy, and a copy never unlinks.
    struct Patch {
        std::optional<Offset> position{};
        std::optional<QString> text{};
        std::optional<FreeTextSize> size{};
        std::optional<int> linkedBarIdx{};
        std::optional<Offset> linkedOffset{};
    };

    FreeTextAnnotation copyWith(const Patch& patch) const;
};
