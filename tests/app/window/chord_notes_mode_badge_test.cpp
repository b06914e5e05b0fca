#include "settings/app_settings_controller.h"
#include "shell/chord_notes_mode.h"
#include "app/window/chord_notes_mode_badge.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <cmath>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_notes_mode_badge_test {

namespace {

struct BadgeFixture : ::testing::Test {
    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    ChordNotesMode mode;
    QWidget parent;
    ChordNotesModeBadge* badge = nullptr;

    void SetUp() override
    {
        settings.setLanguage(AppLanguage::en);
        badge = new ChordNotesModeBadge(mode, AppSettingsScope(settings), &parent);
        parent.resize(1000, 200);
        parent.show();
    }

    // Border 1 and padding 10 on both sides, the 9 px dot and the 8 px gap around the text.
    int expectedWidth() const
    {
        QFont f = badge->font();
        f.setPointSizeF(12.0);
        return int(std::ceil(39.0 + std::ceil(QFontMetricsF(f).horizontalAdvance(badge->text()))));
    }
};

} // namespace

TEST_F(BadgeFixture, HiddenAndSizelessWhileTheModeIsOff)
{
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(badge->sizeHint(), QSize(0, 0));
}

TEST_F(BadgeFixture, ShowsThePillWhileTheModeIsOn)
{
    mode.toggle();
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(),
              QStringLiteral("Chord-notes mode (M): own notes hidden \u00B7 M or Esc shows them again"));
    EXPECT_EQ(badge->width(), expectedWidth());
    EXPECT_GE(badge->height(), 9 + 12);

    // Its corner pixels lie outside the rounded border; its left edge is the accent border.
    const QImage image = badge->grab().toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(image.pixel(0, image.height() / 2)), 0);

    mode.toggle();
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(badge->sizeHint(), QSize(0, 0));
}

TEST_F(BadgeFixture, FollowsTheInterfaceLanguage)
{
    mode.toggle();
    const int english = badge->width();
    settings.setLanguage(AppLanguage::de);
    EXPECT_EQ(badge->text(), QStringLiteral("Akkord-Noten-Modus (M): eigene Noten ausgeblendet \u00B7 M oder Esc "
                                            "blendet sie wieder ein"));
    EXPECT_EQ(badge->width(), expectedWidth());
    EXPECT_NE(badge->width(), english);
}

TEST_F(BadgeFixture, TakesNoPointerInput)
{
    EXPECT_TRUE(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace chord_notes_mode_badge_test
