/*
 * Checks the geometry and the tables behind the guided tour without opening a window. On-screen
 * areas are played by fixed rectangles registered with a HelpController under string ids:
 * anchorRect picks one rectangle for an id and stepRect joins those of a step's targets.
 * tutorialHole turns such a rectangle into the cut-out, and tutorialCardPosition finds room for
 * the card beside it. The step table is pinned by position, which the stepRect test relies on when
 * it picks steps by index.
 */
#include "shell/help/tutorial.h"

#include "i18n/qv_strings.h"
#include "shell/help/help_mode.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace tutorial_test {

using namespace Qt::StringLiterals;

// A help area whose rectangles the test dictates. They stay public so that a test can move an area
// after registering it; the next lookup then sees the new place.
struct Place : HelpArea {
    explicit Place(std::vector<QRectF> r) : rects(std::move(r)) {}
    std::vector<QRectF> visibleRects() const override { return rects; }
    std::vector<QRectF> rects;
};

TEST(TutorialCardPosition, CentredUnlessItCoversTheHoleThenBesideItWithinTheMargins)
{
    // A 1000 × 700 window and a 340 × 200 card: centred at (330, 250), covering x 330..670, y 250..450.
    const QSizeF window(1000, 700);
    const QSizeF card(340, 200);
    struct Row {
        const char* name;
        std::optional<QRectF> hole;
        QPointF expected;
    };
    // The gap to the hole is 12 and the margin to the window's edge 8. Below a hole ending at y
    // 480 the card runs from 492 to 692, just inside 700 - 8; one pixel more pushes it out. Above
    // that hole it would start at 219 - 12 - 200 = 7, one short of the margin, and the sides lack
    // width, so the centre is the last resort even though it covers the hole.
    const Row rows[] = {
        {"no hole", std::nullopt, {330, 250}},
        {"hole clear of the centre", QRectF(10, 10, 100, 50), {330, 250}},
        {"hole touching the card's right edge", QRectF(670, 250, 100, 100), {330, 250}},
        {"hole in the upper half: 12 px below it", QRectF(400, 200, 200, 100), {330, 312}},
        {"top edge: below", QRectF(300, 0, 400, 300), {330, 312}},
        {"bottom edge: above", QRectF(300, 400, 400, 300), {330, 188}},
        {"left edge: to its right", QRectF(0, 100, 450, 500), {462, 250}},
        {"right edge: to its left", QRectF(550, 100, 450, 500), {198, 250}},
        {"tall hole, right and left equally near: right", QRectF(450, 20, 100, 660), {562, 250}},
        {"below fits exactly at the bottom margin", QRectF(300, 219, 400, 261), {330, 492}},
        {"one pixel more and nothing fits: centred", QRectF(300, 219, 400, 262), {330, 250}},
        {"hole over the whole window: centred", QRectF(-4, -4, 1008, 708), {330, 250}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(tutorialCardPosition(window, card, row.hole), row.expected) << row.name;
}

TEST(TutorialHole, TheTargetAndTheMenusGrownByFour)
{
    EXPECT_FALSE(tutorialHole(std::nullopt, std::nullopt));
    EXPECT_EQ(tutorialHole(QRectF(10, 20, 30, 40), std::nullopt), QRectF(6, 16, 38, 48));
    EXPECT_EQ(tutorialHole(std::nullopt, QRectF(10, 20, 30, 40)), QRectF(6, 16, 38, 48));
    // Joined first, grown afterwards: the two span x 10..60 and y 20..160, and 4 more on each side
    // gives 58 by 148 from (6, 16).
    EXPECT_EQ(tutorialHole(QRectF(10, 20, 30, 40), QRectF(10, 60, 50, 100)), QRectF(6, 16, 58, 148));
}

TEST(AnchorRect, TopMostThenLeftMostAndSheetPartsWhollyInsideTheSheet)
{
    HelpController help;
    Place playA({QRectF(100, 10, 50, 30)});
    // Less than half a pixel lower counts as the same row, so the left-most wins; an empty box is
    // never taken.
    Place playB({QRectF(20, 10.4, 50, 30), QRectF(0, 0, 0, 30)});
    // Furthest left of the non-empty boxes, but 40 px below the first row: height is decided
    // before the left edge.
    Place playC({QRectF(0, 50, 10, 10)});
    help.registerArea(u"tt.play"_s, &playA);
    help.registerArea(u"tt.play"_s, &playB);
    help.registerArea(u"tt.play"_s, &playC);
    EXPECT_EQ(anchorRect(&help, u"tt.play"_s), QRectF(20, 10.4, 50, 30));

    // 0.6 px above playA and 1 px above playB is a row of its own, so it wins although it lies
    // furthest right.
    Place higher({QRectF(300, 9.4, 10, 10)});
    help.registerArea(u"tt.play"_s, &higher);
    EXPECT_EQ(anchorRect(&help, u"tt.play"_s), QRectF(300, 9.4, 10, 10));

    // Sheet parts: without a visible sheet none; a zone reaching above the visible sheet is skipped.
    Place chords({QRectF(150, 90, 100, 40), QRectF(300, 150, 100, 40), QRectF(120, 150, 100, 40)});
    help.registerArea(u"sheet.balken"_s, &chords);
    EXPECT_FALSE(anchorRect(&help, u"sheet.balken"_s));
    Place sheet({QRectF(100, 100, 600, 400)});
    help.registerArea(u"sheet"_s, &sheet);
    EXPECT_EQ(anchorRect(&help, u"sheet.balken"_s), QRectF(120, 150, 100, 40));
    EXPECT_FALSE(anchorRect(&help, u"tt.nie"_s));
    EXPECT_FALSE(anchorRect(nullptr, u"tt.play"_s));
}

TEST(StepRect, TheUnionOfWhatIsFoundElseTheSheetForMissingSheetParts)
{
    HelpController help;
    const std::vector<TutorialStep>& steps = tutorialSteps();
    // Picked by position, as pinned in the step table test below: 1 has three toolbar targets, 8
    // the two sheet zones.
    const TutorialStep& transport = steps[1];
    const TutorialStep& bar = steps[8];

    // Nothing to point at: no controller, a step without targets, and toolbar targets that no area
    // is registered for.
    EXPECT_FALSE(stepRect(nullptr, transport));
    EXPECT_FALSE(stepRect(&help, steps[0]));
    EXPECT_FALSE(stepRect(&help, transport));

    // Together they span x 10..180 and y 28..72, hence 170 by 44.
    Place play({QRectF(10, 30, 80, 40)});
    Place repeat({QRectF(150, 28, 30, 44)});
    help.registerArea(u"tt.play"_s, &play);
    help.registerArea(u"tt.repeat"_s, &repeat);
    // The loop group is not there: the other two are joined.
    EXPECT_EQ(stepRect(&help, transport), QRectF(10, 28, 170, 44));

    Place sheet({QRectF(80, 120, 900, 500)});
    help.registerArea(u"sheet"_s, &sheet);
    // Neither zone is shown: the whole visible sheet.
    EXPECT_EQ(stepRect(&help, bar), QRectF(80, 120, 900, 500));
    Place chords({QRectF(100, 140, 200, 30)});
    Place notes({QRectF(100, 170, 200, 60)});
    help.registerArea(u"sheet.balken"_s, &chords);
    help.registerArea(u"sheet.notensystem"_s, &notes);
    EXPECT_EQ(stepRect(&help, bar), QRectF(100, 140, 200, 90));
    // One zone found: that one alone, not the sheet.
    notes.rects = {QRectF(100, 600, 200, 60)};
    // The second zone now ends at y 660, below the sheet's lower edge at 620, so it counts as not
    // found.
    EXPECT_EQ(stepRect(&help, bar), QRectF(100, 140, 200, 30));
}

TEST(TutorialSteps, TwelveStepsWithTheirTargetsAndEnglishTitles)
{
    const QvStrings en(AppLanguage::en);
    const std::vector<TutorialStep>& steps = tutorialSteps();
    // Must stop here on a wrong count, since the loop below reads rows at each index of steps.
    ASSERT_EQ(steps.size(), 12u);
    struct Row {
        std::vector<QString> targets;
        QString title;
        bool logo;
        bool menus;
    };
    // The menu ids of the last three steps are the strings that the menu bar test expects as
    // tutorialId; a rename has to reach both.
    const Row rows[] = {
        {{}, u"Welcome to Varnel Pro"_s, true, false},
        {{u"tt.play"_s, u"tt.loop"_s, u"tt.repeat"_s}, u"Transport, Loop, Arr."_s, false, false},
        {{u"tt.midi"_s, u"tt.instrument"_s, u"tt.autochord"_s}, u"MIDI Input, Instrument, Audio On/Off"_s, false, false},
        {{u"tt.mode"_s}, u"Global display"_s, false, false},
        {{u"tt.barsperline"_s, u"tt.raster"_s, u"tt.zoom"_s, u"tt.tempo"_s},
         u"Bars/line, Grid, Zoom, Tempo · Metronome · Count-in"_s, false, false},
        {{u"tt.pdf"_s}, u"Compact, PDF"_s, false, false},
        {{u"st"_s}, u"Song toolbar"_s, false, false},
        {{u"sheet.headbar"_s}, u"Song header"_s, false, false},
        {{u"sheet.balken"_s, u"sheet.notensystem"_s}, u"Bar and preview note"_s, false, false},
        {{u"menu.transpose"_s}, u"Transposition"_s, false, true},
        {{u"menu.bar"_s}, u"Bar"_s, false, true},
        {{u"menu.tools"_s}, u"Tools"_s, false, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].targetIds, rows[i].targets) << i + 1;
        EXPECT_EQ(steps[i].title(en), rows[i].title) << i + 1;
        EXPECT_EQ(steps[i].showLogo, rows[i].logo) << i + 1;
        EXPECT_EQ(steps[i].showMenus, rows[i].menus) << i + 1;
        EXPECT_FALSE(steps[i].body(en).isEmpty()) << i + 1;
    }
    EXPECT_TRUE(steps[0].body(en).startsWith(u"Good to have you here."_s));
}

TEST(TutorialTour, MovesOnlyWithinTheStepsAndCountsFromOne)
{
    TutorialTour tour(12);
    EXPECT_EQ(tour.counter(), u"1 / 12"_s);
    // A refused move returns false and leaves the index where it was. The counter shows the index
    // plus one, so index 11 reads 12 / 12.
    EXPECT_FALSE(tour.go(-1));
    EXPECT_EQ(tour.index(), 0);
    EXPECT_TRUE(tour.go(11));
    EXPECT_TRUE(tour.atLast());
    EXPECT_EQ(tour.counter(), u"12 / 12"_s);
    EXPECT_FALSE(tour.go(12));
    EXPECT_EQ(tour.index(), 11);
}

TEST(TutorialKeys, EscapeClosesArrowsAndEnterMoveOthersPass)
{
    // Qt has separate codes for the main Return key and the keypad's Enter, so each needs its row.
    // No action means that the key is not the tour's.
    const std::pair<int, std::optional<TutorialKeyAction>> rows[] = {
        {Qt::Key_Escape, TutorialKeyAction::close}, {Qt::Key_Right, TutorialKeyAction::next},
        {Qt::Key_Return, TutorialKeyAction::next},  {Qt::Key_Enter, TutorialKeyAction::next},
        {Qt::Key_Left, TutorialKeyAction::back},    {Qt::Key_Up, std::nullopt},
        {Qt::Key_Down, std::nullopt},               {Qt::Key_Space, std::nullopt},
        {Qt::Key_Tab, std::nullopt},
    };
    for (const auto& [key, action] : rows)
        EXPECT_EQ(tutorialKeyAction(key), action) << key;
}

} // namespace tutorial_test
