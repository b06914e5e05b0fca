#pragma once

#include "base/assets.h"
#include "support/bundled_fonts.h"
#include "widgets/glyphs/smufl_painters.h"

#include <gtest/gtest.h>

namespace music_fonts {

// A test that measures or draws the sheet with the bundled text and music fonts: they are loaded
// once, and without them the test says what to do and skips.
class MusicFontsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { loadBundledFonts(); }

    void SetUp() override
    {
        SKIP_WITHOUT_BUNDLED_FONTS();
        if (!SmuflFont::resolve(QStringLiteral("Sebastian")))
            GTEST_SKIP() << "the bundled music fonts are missing: run scripts/setup.sh";
    }
};

}  // namespace music_fonts
