/*
 * Checks the conversions between the toolbar's stored values and the texts its menus show, and the
 * shortening of long texts. Grid, count-in and zoom are tested in both directions, because a menu
 * hands back only the chosen text and the value has to be recovered from it. Unknown input is
 * handled in two ways: grid and instrument fall back to a default, while count-in and zoom labels
 * give no value, so that the caller can ignore them.
 */
#include "base/fake_text_metrics.h"
#include "i18n/qv_strings.h"
#include "shell/smart_truncate.h"
#include "shell/toolbar/toolbar_choices.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace toolbar_choices_test {

using namespace toolbar_choices;

TEST(ToolbarChoices, GridLabelFromSubdivisions)
{
    struct Case {
        double subdivisions;
        const char* label;
    };
    // The distance to an offered value decides: 0.25005 is 0.00005 from 0.25 and still reads 1/1,
    // while 0.2502 is 0.0002 away and falls back to 1/8.
    const Case cases[] = {
        {4.0, "1/16"},     {2.0, "1/8"},     {1.0, "1/4"},  {0.5, "1/2"},    {0.25, "1/1"},
        {4.00005, "1/16"}, {0.25005, "1/1"},  // within 1e-4
        {0.2502, "1/8"},   {3.0, "1/8"},     {0.0, "1/8"},  // not offered
    };
    for (const Case& c : cases)
        EXPECT_EQ(rasterLabelFromSubdivisions(c.subdivisions), QString::fromLatin1(c.label)) << c.subdivisions;
}

TEST(ToolbarChoices, SubdivisionsFromGridLabel)
{
    struct Case {
        const char* label;
        double subdivisions;
    };
    // An unknown or empty label gives 2.0, the value of 1/8, so both directions share one
    // fallback.
    for (const Case c : {Case{"1/16", 4.0}, Case{"1/8", 2.0}, Case{"1/4", 1.0}, Case{"1/2", 0.5},
                         Case{"1/1", 0.25}, Case{"1/32", 2.0}, Case{"", 2.0}})
        EXPECT_DOUBLE_EQ(subdivisionsFromRasterLabel(QString::fromLatin1(c.label)), c.subdivisions) << c.label;
    EXPECT_EQ(rasterItems(), QStringList({"1/1", "1/2", "1/4", "1/8", "1/16"}));
}

TEST(ToolbarChoices, CountInTextsBothWays)
{
    EXPECT_EQ(countInItems(), QStringList({"0", "½", "1", "2"}));
    EXPECT_EQ(countInLabel(0.5), QStringLiteral("½"));
    EXPECT_EQ(countInLabel(0.0), QStringLiteral("0"));
    // 1.5 is not on offer and is shown as the whole number below it.
    EXPECT_EQ(countInLabel(1.5), QStringLiteral("1"));
    EXPECT_EQ(countInLabel(2.0), QStringLiteral("2"));
    EXPECT_EQ(countInFromLabel(QStringLiteral("½")), 0.5);
    EXPECT_EQ(countInFromLabel(QStringLiteral("0")), 0.0);
    EXPECT_EQ(countInFromLabel(QStringLiteral("1")), 1.0);
    EXPECT_EQ(countInFromLabel(QStringLiteral("2")), 2.0);
    // Only the exact menu texts count: "3" is a number but not offered, and 0.5 has to be written
    // as ½.
    EXPECT_EQ(countInFromLabel(QStringLiteral("3")), std::nullopt);
    EXPECT_EQ(countInFromLabel(QStringLiteral("0.5")), std::nullopt);
}

TEST(ToolbarChoices, ZoomLabelsAndChoices)
{
    const QvStrings en(AppLanguage::en);
    EXPECT_EQ(zoomItems(en), QStringList({"Fit width", "50%", "60%", "75%", "100%", "125%", "150%", "200%"}));
    EXPECT_EQ(zoomLabelFor(en, 0.874, true), QStringLiteral("Fit width"));
    // Rounded to the nearest percent: 87.4 gives 87, and 125.6 below gives 126.
    EXPECT_EQ(zoomLabelFor(en, 0.874, false), QStringLiteral("87%"));
    EXPECT_EQ(zoomLabelFor(en, 1.256, false), QStringLiteral("126%"));
    // The label line always shows the number, held to 50 … 200 %.
    EXPECT_EQ(zoomLineFor(0.874), QStringLiteral("Zoom  87%"));
    EXPECT_EQ(zoomLineFor(0.3), QStringLiteral("Zoom  50%"));
    EXPECT_EQ(zoomLineFor(2.6), QStringLiteral("Zoom  200%"));

    const auto fit = zoomChoiceFromLabel(en, QStringLiteral("Fit width"));
    ASSERT_TRUE(fit);
    EXPECT_TRUE(fit->fitWidth);
    const auto percent = zoomChoiceFromLabel(en, QStringLiteral("75%"));
    ASSERT_TRUE(percent);
    EXPECT_FALSE(percent->fitWidth);
    EXPECT_DOUBLE_EQ(percent->zoom, 0.75);
    EXPECT_EQ(zoomChoiceFromLabel(en, QStringLiteral("Seitenbreite")), std::nullopt) << "another language's text";
    EXPECT_EQ(zoomChoiceFromLabel(en, QStringLiteral("large")), std::nullopt);
}

TEST(ToolbarChoices, InstrumentNameFallsBackToTheGrandPiano)
{
    const QvStrings en(AppLanguage::en);
    EXPECT_EQ(instrumentLabel(en, 48), QStringLiteral("Strings"));
    EXPECT_EQ(instrumentLabel(en, 128), QStringLiteral("Drum Kit"));
    // Program 7 is not in the menu, so it takes the first entry's name instead of an empty one.
    EXPECT_EQ(instrumentLabel(en, 7), QStringLiteral("Grand Piano"));
    EXPECT_EQ(instrumentLabels(en).size(), 10);
    EXPECT_EQ(instrumentLabels(en).first(), QStringLiteral("Grand Piano"));
    EXPECT_EQ(instrumentLabels(en).last(), QStringLiteral("Drum Kit"));
}

TEST(ToolbarChoices, FlyoutWidthIsTheWidestLabelAndItsPadding)
{
    // Each character is half the font size wide: "Playback" at 11 px is 8 × 5.5 = 44.
    const FakeTextMetrics metrics;
    EXPECT_DOUBLE_EQ(flyoutBreiteFuer(metrics, {"Off", "Playback", "Record"}), 44.0 + 21.0);
    // At 12 px: "Playback" is 48.
    EXPECT_DOUBLE_EQ(flyoutBreiteFuer(metrics, {"Off", "Playback"}, 12.0), 48.0 + 21.0);
    // Without labels the widest text counts as 0 and only the padding of 21 is left.
    EXPECT_DOUBLE_EQ(flyoutBreiteFuer(metrics, {}), 21.0);
}

TEST(SmartTruncate, CountsCharactersNotCodeUnits)
{
    // 30 characters stay; 31 keep their first 24 and last 5.
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(smartTruncate(thirty), thirty);
    // The result is 24 + 1 + 5 = 30 characters, so a shortened text is never longer than the
    // limit.
    EXPECT_EQ(smartTruncate(thirty + u'4'), QStringLiteral("abcdefghijklmnopqrstuvwx…01234"));
    // Emoji lie outside the basic plane: two code units each, one character. Thirty of them stay.
    const QString note = QString::fromUcs4(U"\U0001F3B5", 1);
    // Sixty code units, but thirty characters: a limit on QString::size() would shorten this text.
    EXPECT_EQ(smartTruncate(note.repeated(30)), note.repeated(30));
    // 31: cut between characters, never inside one.
    const QString cut = smartTruncate(note.repeated(31));
    EXPECT_EQ(cut, note.repeated(24) + u'…' + note.repeated(5));
    // Counted in UCS-4, where an emoji is one element: 24 + 1 + 5.
    EXPECT_EQ(cut.toUcs4().size(), 30);
    // A pair at the cut: 23 letters, then emoji; the 24th character is a whole emoji.
    const QString mixed = QString(23, u'a') + note.repeated(10);
    // 23 letters and 10 emoji are 33 characters. The first 24 are the letters and one emoji, and
    // the last 5 are emoji; a cut after 24 code units would split the first pair.
    EXPECT_EQ(smartTruncate(mixed), QString(23, u'a') + note + u'…' + note.repeated(5));
}

} // namespace toolbar_choices_test
