/*
 * Checks a draggable settings panel: where it opens, how far it moves, how high it may be, when
 * its place is stored and which message follows closing. A drag lives in the frame until panEnd
 * hands it to the settings; resolvedPosition prefers the drag, then the stored place, then the
 * default. The last tests cover the layout of a settings row, with its label on the left and its
 * control on the right.
 */
#include "shell/settings_dialog/settings_dialog_frame.h"
#include "shell/settings_dialog/settings_row_layout.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <optional>

namespace settings_dialog_frame_test {

using namespace settings_dialog;

// Fresh default settings for a test; the callback ignores what it is handed, so changes stay in
// memory.
struct Rig {
    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
};

// The expected places below are worked out for this size; another size needs new numbers there.
const QSizeF kWindow(1000, 800);

TEST(SettingsDialogFrame, PlaceWithoutDragOrStoredPositionIsTheDefault)
{
    Rig rig;
    const SettingsDialogFrame frame(0, NoteInputScheme::varnel);
    // (1000 − 540) ÷ 2 = 230, 150 from the top.
    EXPECT_EQ(frame.resolvedPosition(kWindow, rig.settings.settings()), QPointF(230, 150));
    // A window narrower than the panel: the default is used as it is, with its negative x.
    EXPECT_EQ(frame.resolvedPosition(QSizeF(400, 700), rig.settings.settings()), QPointF(-70, 150));
}

TEST(SettingsDialogFrame, DragsStopWhereSixtyPixelsStayReachable)
{
    // The stops follow from a panel 540 wide of which 60 pixels stay in the window: 60 − 540 =
    // −480 on the left, 1000 − 60 = 940 on the right, 800 − 60 = 740 at the bottom. At the top the
    // stop is 0, so the panel's upper edge never leaves the window.
    struct Case {
        const char* name;
        QPointF delta;
        QPointF expected;
    };
    // From the default place (230, 150) in a 1000 × 800 window: x stays within −480 … 940, y within
    // 0 … 740; one pixel short of each edge still moves.
    const Case cases[] = {
        {"far left", {-2000, 0}, {-480, 150}},
        {"just inside the left edge", {-709, 0}, {-479, 150}},
        {"far up", {0, -500}, {230, 0}},
        {"just below the top", {0, -149}, {230, 1}},
        {"far right", {2000, 0}, {940, 150}},
        {"just inside the right edge", {709, 0}, {939, 150}},
        {"far down", {0, 2000}, {230, 740}},
        {"just above the bottom stop", {0, 589}, {230, 739}},
    };
    Rig rig;
    for (const Case& c : cases) {
        // A new frame for every case, since deltas add up within one frame and each case counts
        // from the default place.
        SettingsDialogFrame frame(0, NoteInputScheme::varnel);
        frame.panStart();
        EXPECT_TRUE(frame.dragging()) << c.name;
        frame.panUpdate(c.delta, kWindow);
        EXPECT_EQ(frame.dragPosition(), std::optional<QPointF>(c.expected)) << c.name;
        EXPECT_EQ(frame.resolvedPosition(kWindow, rig.settings.settings()), c.expected) << c.name;
    }
}

TEST(SettingsDialogFrame, ADragStartsFromTheDefaultNotFromTheStoredPlaceAndIsStoredAtItsEnd)
{
    Rig rig;
    rig.settings.setSettingsDialogPosition(QPointF(10, 20));
    SettingsDialogFrame frame(0, NoteInputScheme::varnel);
    EXPECT_EQ(frame.resolvedPosition(kWindow, rig.settings.settings()), QPointF(10, 20));
    frame.panStart();
    frame.panUpdate(QPointF(5, 5), kWindow);
    frame.panUpdate(QPointF(5, 5), kWindow);
    // Both updates count, from the default and not from the stored (10, 20): 230 + 5 + 5 = 240 and
    // 150 + 5 + 5 = 160.
    EXPECT_EQ(frame.resolvedPosition(kWindow, rig.settings.settings()), QPointF(240, 160));
    // Not stored before the drag ends.
    EXPECT_EQ(rig.settings.settings().settingsDialogPosX, std::optional<double>(10));
    frame.panEnd(rig.settings);
    EXPECT_FALSE(frame.dragging());
    EXPECT_EQ(rig.settings.settings().settingsDialogPosX, std::optional<double>(240));
    EXPECT_EQ(rig.settings.settings().settingsDialogPosY, std::optional<double>(160));

    // The next opening starts there, clamped to the window of that time.
    const SettingsDialogFrame next(0, NoteInputScheme::varnel);
    EXPECT_EQ(next.resolvedPosition(kWindow, rig.settings.settings()), QPointF(240, 160));
    // The smaller window pulls the stored place back as it is read: 280 − 60 = 220 and 190 − 60 =
    // 130.
    EXPECT_EQ(next.resolvedPosition(QSizeF(280, 190), rig.settings.settings()), QPointF(220, 130));
}

TEST(SettingsDialogFrame, AfterTheFactoryResetADragOfThisOpeningStaysAndOtherwiseTheDefaultReturns)
{
    Rig rig;
    rig.settings.setSettingsDialogPosition(QPointF(10, 20));
    SettingsDialogFrame dragged(0, NoteInputScheme::varnel);
    // Works without panStart: the first update starts from the default by itself, 230 − 30 = 200.
    dragged.panUpdate(QPointF(-30, 0), kWindow);
    const SettingsDialogFrame untouched(0, NoteInputScheme::varnel);
    rig.settings.resetToDefaults();
    EXPECT_EQ(rig.settings.settings().settingsDialogPosX, std::nullopt);
    // The dragged place is held by the frame, so clearing the settings does not reach it; the
    // other frame has nothing but the default left.
    EXPECT_EQ(dragged.resolvedPosition(kWindow, rig.settings.settings()), QPointF(200, 150));
    EXPECT_EQ(untouched.resolvedPosition(kWindow, rig.settings.settings()), QPointF(230, 150));
}

TEST(SettingsDialogFrame, EndingADragThatNeverMovedStoresNothing)
{
    Rig rig;
    SettingsDialogFrame frame(0, NoteInputScheme::varnel);
    frame.panStart();
    // With no update there is no dragged place to store, and the empty setting lets a later
    // opening use the default.
    frame.panEnd(rig.settings);
    EXPECT_EQ(rig.settings.settings().settingsDialogPosX, std::nullopt);
    EXPECT_EQ(rig.settings.settings().settingsDialogPosY, std::nullopt);
}

TEST(SettingsDialogFrame, AWindowLowerThanSixtyPixelsKeepsThePanelAtTheTop)
{
    // The bottom stop would be 40 − 60 = −20, which lies above the top stop 0. The top stop wins,
    // so y goes from 30 to 0.
    EXPECT_EQ(clampToScreen(QPointF(0, 30), QSizeF(800, 40)), QPointF(0, 0));
}

TEST(SettingsDialogFrame, PanelHeightIsMostOfTheWindowHeldBetween360And900)
{
    // The height is 0.85 of the window's, then held within the two limits; 0.85 × 800 = 680 passes
    // unchanged.
    EXPECT_DOUBLE_EQ(panelMaxHeight(400), 360.0);   // 340 is too low
    EXPECT_DOUBLE_EQ(panelMaxHeight(800), 680.0);
    EXPECT_DOUBLE_EQ(panelMaxHeight(1200), 900.0);  // 1020 is too high
}

// The limit is the smaller of the plain limit and the room below the panel's top less 12, but at
// least 360. With the top at 700 in a window of 800 the room is 800 − 700 − 12 = 88, so 360 holds.
TEST(SettingsDialogFrame, ThePanelStopsAboveTheWindowsBottomButNotBelow360)
{
    // 0.85 × 800 = 680 would reach from 150 to 830; 800 − 150 − 12 = 638 fits.
    EXPECT_DOUBLE_EQ(panelHeightLimit(800, 150), 638.0);
    // Room enough: the plain limit.
    EXPECT_DOUBLE_EQ(panelHeightLimit(1200, 150), 900.0);
    // The room is 1000 − 12 = 988, so 0.85 × 1000 = 850 decides.
    EXPECT_DOUBLE_EQ(panelHeightLimit(1000, 0), 850.0);
    // Dragged low, it keeps 360 and reaches below.
    EXPECT_DOUBLE_EQ(panelHeightLimit(800, 700), 360.0);
    Rig rig;
    SettingsDialogFrame frame(0, NoteInputScheme::varnel);
    frame.panUpdate(QPointF(0, -150), kWindow);
    // The limit follows the dragged place: with the top at 0 the room is 788 and the plain 680
    // applies, where the default place would give 638.
    EXPECT_DOUBLE_EQ(frame.heightLimit(kWindow, rig.settings.settings()), 680.0);
}

TEST(SettingsDialogFrame, TheNewShortcutSchemeIsNamedAfterClosingOnlyWhenItChanged)
{
    struct Case {
        NoteInputScheme atOpen;
        NoteInputScheme atClose;
        // Empty where no message is expected, because the scheme at closing equals the one at
        // opening.
        std::optional<QString> english;
    };
    const Case cases[] = {
        {NoteInputScheme::varnel, NoteInputScheme::dorico, QStringLiteral("Shortcuts are now set to: Dorico")},
        {NoteInputScheme::varnel, NoteInputScheme::museScore, QStringLiteral("Shortcuts are now set to: MuseScore")},
        {NoteInputScheme::dorico, NoteInputScheme::varnel, QStringLiteral("Shortcuts are now set to: Varnel")},
        {NoteInputScheme::dorico, NoteInputScheme::dorico, std::nullopt},
    };
    for (const Case& c : cases) {
        Rig rig;
        // The frame keeps the scheme it is built with, and closingMessage compares that with the
        // scheme in the settings it is given.
        const SettingsDialogFrame frame(0, c.atOpen);
        rig.settings.setNoteInputScheme(c.atClose);
        EXPECT_EQ(frame.closingMessage(rig.settings.settings(), QvStrings(AppLanguage::en)), c.english);
    }
    Rig rig;
    const SettingsDialogFrame frame(0, NoteInputScheme::varnel);
    rig.settings.setNoteInputScheme(NoteInputScheme::museScore);
    // The language comes with this call; the scheme's name stays the same in both languages.
    EXPECT_EQ(frame.closingMessage(rig.settings.settings(), QvStrings(AppLanguage::de)),
              QStringLiteral("Shortcuts sind jetzt eingestellt auf: MuseScore"));
}

// ---- the row's two columns ----------------------------------------------------------------------

TEST(SettingsRowLayout, ADropdownOrCheckboxCentresOnTheTitleLineOtherControlsStopAtTheTop)
{
    struct Case {
        const char* name;
        RowLayoutSpec spec;
        double controlHeight;
        // Shift from the top of the row, half of line height less control height: (15 − 32) ÷ 2 =
        // −8.5 rises, (15 − 11) ÷ 2 = 2 moves down. A dropdown higher than 40 is not shifted at
        // all, so 41 gives 0 and not −13.
        double dy;
    };
    const RowLayoutSpec dropdown{false, 15.0, false};
    // The last flag forbids rising above the row's top: (15 − 26) ÷ 2 = −5.5 becomes 0 for the
    // stepper, while the dropdown may go negative.
    const RowLayoutSpec stepper{false, 15.0, true};
    const Case cases[] = {
        {"32-px dropdown on a 15-px line rises", dropdown, 32, -8.5},
        {"26-px stepper on a 15-px line stops at the top", stepper, 26, 0},
        {"a control lower than the line moves down", stepper, 11, 2},
        {"a 40-px dropdown still centres", dropdown, 40, -12.5},
        {"a 41-px dropdown stays at the top", dropdown, 41, 0},
        {"a row not aligned to its title", RowLayoutSpec{false, std::nullopt, false}, 32, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(controlOffset(c.spec, c.controlHeight), c.dy) << c.name;
}

TEST(SettingsRowLayout, TheLabelGetsTheWidthBesideAtLeastTwoHundredPixelsOfControl)
{
    // 500 − 16 − 200 = 284 for any control up to 200 wide; a wide row whose control needs 400 leaves
    // 500 − 16 − 400 = 84.
    EXPECT_DOUBLE_EQ(labelColumnWidth(500, 120), 284.0);
    EXPECT_DOUBLE_EQ(labelColumnWidth(500, 400), 84.0);
    // 150 − 16 − 200 = −66 is held at 0, so the label's width does not turn negative.
    EXPECT_DOUBLE_EQ(labelColumnWidth(150, 120), 0.0);
    EXPECT_DOUBLE_EQ(controlMaxWidth(500, false), 200.0);
    // A wide row offers its control everything but the gap: 500 − 16 = 484.
    EXPECT_DOUBLE_EQ(controlMaxWidth(500, true), 484.0);
    // A wide row with no more than the standard column keeps the standard column.
    EXPECT_DOUBLE_EQ(controlMaxWidth(216, true), 200.0);
    // One pixel past the switch: 217 − 16 = 201 is more than the standard 200.
    EXPECT_DOUBLE_EQ(controlMaxWidth(217, true), 201.0);
}

TEST(SettingsRowLayout, TheControlStandsFlushRightAndTheRowIsAsHighAsItsTallerColumn)
{
    const RowLayoutSpec dropdown{false, 15.0, false};
    // The risen dropdown takes no height below the top: the two-line label decides.
    RowPlacement p = placeRow(500, dropdown, QSizeF(120, 32), 30);
    // Flush right: 500 − 120 = 380.
    EXPECT_DOUBLE_EQ(p.controlX, 380.0);
    EXPECT_DOUBLE_EQ(p.controlY, -8.5);
    EXPECT_DOUBLE_EQ(p.labelWidth, 284.0);
    // A negative offset counts as 0 here: the control takes its full 32, not 32 − 8.5 = 23.5, and
    // that exceeds the label's 30.
    EXPECT_DOUBLE_EQ(p.height, 32.0);
    // A control lower down the row adds its offset.
    p = placeRow(500, RowLayoutSpec{false, 15.0, true}, QSizeF(60, 11), 8);
    EXPECT_DOUBLE_EQ(p.controlY, 2.0);
    // 2 + 11 = 13, more than the label's 8.
    EXPECT_DOUBLE_EQ(p.height, 13.0);
    // A tall label.
    p = placeRow(500, RowLayoutSpec{true, std::nullopt, true}, QSizeF(400, 50), 90);
    EXPECT_DOUBLE_EQ(p.controlX, 100.0);
    // Label 84, gap 16 and control 400 fill the 500 exactly, which is why the control starts at
    // 100.
    EXPECT_DOUBLE_EQ(p.labelWidth, 84.0);
    // The control needs just 50 from the top, so the label's 90 sets the height.
    EXPECT_DOUBLE_EQ(p.height, 90.0);
}

} // namespace settings_dialog_frame_test
