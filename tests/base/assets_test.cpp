#include "base/assets.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace assets_test {

// The setup step installs the fonts; the program must find and register them from a build tree.
TEST(Assets, BundledFontsRegisterUnderTheirFamilies)
{
    ASSERT_FALSE(assetDir().isEmpty());
    SKIP_WITHOUT_BUNDLED_FONTS();
    EXPECT_GT(loadBundledFonts(), 0);
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Bravura", "Bravura Text", "Petaluma", "Petaluma Script", "Sebastian", "IBM Plex Sans",
                               "IBM Plex Mono", "IBM Plex Serif"})
        EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
    // The names the program asks for resolve to the installed faces.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("BravuraText"))).family(), QStringLiteral("Bravura Text"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("PetalumaScript"))).family(), QStringLiteral("Petaluma Script"));
}

}  // namespace assets_test
