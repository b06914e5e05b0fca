#include "base/text_metrics.h"

#include "base/assets.h"

#include <QFont>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "support/bundled_fonts.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace text_metrics_test {

// The interface face is the application font of the moment: a measurer that first measured under
// another font (the start, before the theme's font was set) measures as one made afterwards.
TEST(QFontTextMetrics, TheInterfaceFaceFollowsTheApplicationFont)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts(BundledFonts::firstFrame);
    const QFont saved = QGuiApplication::font();
    const QString label = QStringLiteral("Grand Piano");
    const TextStyle interface{QString(), 12.0};
    const TextStyle mono{QStringLiteral("IBM Plex Mono"), 12.0};

    QFont before;
    before.setFamilies({QStringLiteral("IBM Plex Mono")});
    QGuiApplication::setFont(before);
    QFontTextMetrics early;
    const double monoWidth = early.width(label, interface);
    EXPECT_DOUBLE_EQ(monoWidth, early.width(label, mono));

    QFont theme;
    theme.setFamilies({QStringLiteral("IBM Plex Sans")});
    QGuiApplication::setFont(theme);
    const QFontTextMetrics late;
    const double sansWidth = late.width(label, interface);
    EXPECT_NE(sansWidth, monoWidth);
    EXPECT_DOUBLE_EQ(early.width(label, interface), sansWidth);
    // A named face is not the interface face: it stays what it was.
    EXPECT_DOUBLE_EQ(early.width(label, mono), monoWidth);
    QGuiApplication::setFont(saved);
}

}  // namespace text_metrics_test
