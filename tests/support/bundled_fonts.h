#pragma once

#include "base/assets.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

// Whether the font files that scripts/setup.sh installs are in the asset folder. Only the files are
// looked at: whether the program registers them is for the tests to find out.
inline bool bundledFontFilesPresent()
{
    const QString base = assetDir();
    if (base.isEmpty())
        return false;
    const QDir fonts(QDir(base).filePath(QStringLiteral("fonts")));
    return !fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf"), QStringLiteral("*.woff")}, QDir::Files)
                .isEmpty();
}

// For a test that draws or measures with the bundled fonts: without them it says what to do and skips
// instead of failing on some pixel far from the cause.
#define SKIP_WITHOUT_BUNDLED_FONTS()     \
    if (!bundledFontFilesPresent())      \
    GTEST_SKIP() << "the bundled fonts are missing: run scripts/setup.sh"
