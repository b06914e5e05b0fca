/*
 * Opens the keyboard shortcuts, reverb, language, song title and start view dialogs, drives them
 * with simulated clicks and keys, and checks what they show, what they write and when they end.
 * Each test builds a DialogRig, opens a dialog over rig.window, takes the last entry of
 * rig.dialogs() and finds the controls below it by type, object name or button text. The show
 * functions return a Pending that completes when the dialog ends, so the tests read it before and
 * after an action. Tests that loop over cases build a new rig for each and call settle() before
 * the next one.
 */
#include "app/dialogs/reverb_dialog_view.h"
#include "app/dialogs/shortcuts_dialog_view.h"
#include "app/dialogs/start_questions_view.h"

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/dialog_rig.h"
#include "app/dialogs/program_look.h"
#include "i18n/qv_strings.h"
#include "support/bundled_fonts.h"
#include "support/contrast.h"
#include "support/qstring_printer.h"
#include "theme/qv_colors.h"
#include "theme/qv_scheme.h"
#include "widgets/language_flag.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <utility>

#include <gtest/gtest.h>

namespace song_dialogs_test {

// Searches all levels below the widget, in the order of Qt's child tree. The paging test takes
// back() as the last row of the list, which holds only while the caps are created in row order.
// The pointers are borrowed: the caps still belong to their parents.
std::vector<ShortcutKeyCap*> keyCaps(const QWidget* in)
{
    const QList<ShortcutKeyCap*> found = in->findChildren<ShortcutKeyCap*>();
    return {found.begin(), found.end()};
}

// Compares by key(), the whole text of a key, so a cap whose text is broken over two lines still
// counts as one entry. Duplicates stay in the list.
QStringList capKeys(const QWidget* in)
{
    QStringList keys;
    for (const ShortcutKeyCap* cap : keyCaps(in))
        keys << cap->key();
    return keys;
}

// ---- Keyboard shortcuts

TEST(ShortcutsDialog, FollowsTheSchemeAndLanguageWhileOpen)
{
    DialogRig rig(AppLanguage::en);
    rig.settings.setNoteInputScheme(NoteInputScheme::museScore);
    const Pending<Done> closed = showShortcutsDialog(&rig.window, rig.settings);
    ASSERT_EQ(rig.dialogs().size(), 1u);
    QvOverlayDialog* d = rig.dialogs().back();
    EXPECT_EQ(d->cardRect().width(), 460);
    QStringList keys = capKeys(d);
    EXPECT_TRUE(keys.contains(QStringLiteral("Ctrl+3")));
    EXPECT_FALSE(keys.contains(QStringLiteral("Y")));
    EXPECT_TRUE(DialogRig::texts(d).contains(QStringLiteral("Keyboard shortcuts")));

    // Scheme and language change with the dialog open, and no events are processed before the caps
    // are read again. The dialog must therefore refresh within the setters, and an old cap still
    // hanging in the widget tree would be found as "Ctrl+3" and fail the check below.
    rig.settings.setNoteInputScheme(NoteInputScheme::dorico);
    rig.settings.setLanguage(AppLanguage::de);
    keys = capKeys(d);
    EXPECT_TRUE(keys.contains(QStringLiteral(";")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Strg+Umschalt+Z")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Umschalt+8")));
    EXPECT_FALSE(keys.contains(QStringLiteral("Ctrl+3")));
    EXPECT_TRUE(DialogRig::texts(d).contains(QvStrings(AppLanguage::de).shortcutsTitle()));

    // The key goes to whichever widget has the focus, so this also needs the dialog to have taken
    // the focus when it opened.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(closed.isComplete());
}

TEST(ShortcutsDialog, NoKeyCapTakesMoreThanTwoLines)
{
    DialogRig rig(AppLanguage::de);
    showShortcutsDialog(&rig.window, rig.settings);
    QvOverlayDialog* d = rig.dialogs().back();
    // Widths and line counts are those of the finished layout, so the layout and its pending
    // events must run before the caps are measured.
    d->relayout();
    QApplication::processEvents();
    int twoLines = 0;
    for (ShortcutKeyCap* cap : keyCaps(d)) {
        EXPECT_LE(cap->lineCount(), 2) << cap->key().toStdString();
        EXPECT_LE(cap->width(), 100) << cap->key().toStdString();
        twoLines += cap->lineCount() == 2 ? 1 : 0;
    }
    // The longest key ("Strg+Umschalt+Klick") needs its second line, and breaks after a plus.
    EXPECT_GE(twoLines, 1);
    // Also the veil closes it.
    const Pending<Done> again = showShortcutsDialog(&rig.window, rig.settings);
    // Nothing here has closed the first dialog, so back() is what picks the newer one. The point
    // (3, 3) is in the overlay's top left corner, beside the card.
    QTest::mouseClick(rig.dialogs().back(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(again.isComplete());
}

namespace {

// The bar's parts where its style puts them for its value now, as the bar finds them itself.
QRect scrollBarPart(const QScrollBar* bar, QStyle::SubControl part)
{
    // QScrollBar::initStyleOption() is protected, so the option is filled by hand. The style works
    // out the thumb's place from range, page step and slider position; a field left out here would
    // give a rectangle other than the one the bar paints.
    QStyleOptionSlider o;
    o.initFrom(bar);
    o.orientation = bar->orientation();
    o.minimum = bar->minimum();
    o.maximum = bar->maximum();
    o.sliderPosition = bar->sliderPosition();
    o.sliderValue = bar->value();
    o.singleStep = bar->singleStep();
    o.pageStep = bar->pageStep();
    o.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, part, bar);
}

// The rows of the track (in the bar's coordinates) whose colour, down its middle, stands out from
// the card as a mark must: what the eye takes for the thumb.
std::pair<int, int> standingOut(const QvOverlayDialog* d, const QScrollBar* bar)
{
    // The grabbed image is in device pixels while widget coordinates are logical, hence the
    // factor: at a ratio of 2 the point (10, 20) on the card is read from pixel (20, 40).
    const QImage card = d->card()->grab().toImage();
    const double ratio = card.devicePixelRatio();
    const QRect track = scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
    int first = -1;
    int last = -1;
    for (int y = track.top(); y <= track.bottom(); ++y) {
        const QPoint at = bar->mapTo(d->card(), QPoint(track.center().x(), y));
        const QColor pixel = card.pixelColor(QPointF(at * ratio).toPoint());
        if (contrast_test::contrastRatio(pixel, QvColors::panelBg()) >= 3.0) {
            // first keeps the earliest row and last is overwritten by each later one, so the pair
            // spans everything that stands out, gaps included. A stray mark above or below the
            // thumb widens the span and fails the caller's bounds. With no such row both stay -1,
            // and the caller's check on the length gets 0.
            first = first < 0 ? y : first;
            last = y;
        }
    }
    return {first, last};
}

}  // namespace

// Paged down to its end as a click below the thumb does, the list shows its last row in every
// language, and the thumb, the one part of the bar that stands out from the card, sits at the
// bottom of the bar and nowhere else; back at the top it sits at the top. Each language in another
// scheme.
TEST(ShortcutsDialog, PagedToItsEndTheListShowsItsLastRowAndTheThumbShowsWhere)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    const std::pair<AppLanguage, const QvScheme*> cases[] = {{AppLanguage::de, &kQvSchemeHell()},
                                                             {AppLanguage::en, &kQvSchemeDunkel()},
                                                             {AppLanguage::es, &kQvSchemeHellRuhig()},
                                                             {AppLanguage::it, &kQvSchemeDunkelRuhig()}};
    for (const auto& [language, scheme] : cases) {
        SCOPED_TRACE(valueName(language).toStdString());
        // Declared before the rig, so the scheme is in place when the window and dialog are built
        // and stays until they are gone.
        const ProgramLook look(*scheme);
        DialogRig rig(language, QSize(1400, 900));
        showShortcutsDialog(&rig.window, rig.settings);
        QvOverlayDialog* d = rig.dialogs().back();
        QApplication::processEvents();
        auto* list = d->findChild<QScrollArea*>(QStringLiteral("qvShortcutsList"));
        ASSERT_NE(list, nullptr);
        QScrollBar* bar = list->verticalScrollBar();
        // The rest of the case needs a list that scrolls. Should the window become tall enough for
        // all rows, this stops the test instead of letting it pass without paging.
        ASSERT_TRUE(bar->isVisible()) << "the list is longer than the window";

        const QRect top = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
        const auto [topFirst, topLast] = standingOut(d, bar);
        EXPECT_GE(topFirst, top.top()) << "thumb " << top.top() << ".." << top.bottom();
        EXPECT_LE(topLast, top.bottom());
        // Four fifths of the thumb is enough, since rows at its ends may fall short of the
        // contrast: a thumb 100 rows high needs a span of at least 80.
        EXPECT_GE(topLast - topFirst, top.height() * 4 / 5);

        // The limit of 20 clicks ends the loop if the bar does not move; the check of the value
        // after it then fails instead of the test hanging.
        for (int clicks = 0; clicks < 20 && bar->value() < bar->maximum(); ++clicks) {
            // The area below the thumb shrinks with each page, so its centre is worked out anew
            // for every click. A point kept from the first round could end up on the thumb.
            QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPart(bar, QStyle::SC_ScrollBarAddPage).center());
            QApplication::processEvents();
        }
        EXPECT_EQ(bar->value(), bar->maximum());
        ShortcutKeyCap* lastCap = keyCaps(list->widget()).back();
        EXPECT_EQ(lastCap->key(), QvStrings(language).kbd(QStringLiteral("F4"), {.cmd = false, .alt = true}));
        // The cap's rectangle in viewport coordinates. Being contained in the viewport means that
        // the whole cap is scrolled into view, not just its upper edge.
        const QRect lastRow(lastCap->mapTo(list->viewport(), QPoint()), lastCap->size());
        EXPECT_TRUE(list->viewport()->rect().contains(lastRow)) << lastRow.top() << ".." << lastRow.bottom();

        const QRect end = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
        EXPECT_EQ(end.bottom(), scrollBarPart(bar, QStyle::SC_ScrollBarGroove).bottom());
        const auto [endFirst, endLast] = standingOut(d, bar);
        EXPECT_GE(endFirst, end.top()) << "thumb " << end.top() << ".." << end.bottom();
        EXPECT_LE(endLast, end.bottom());
        EXPECT_GE(endLast - endFirst, end.height() * 4 / 5);
        d->close();
        DialogRig::settle();
    }
}

// ---- Reverb

TEST(ReverbDialog, SlidersFollowTheSwitchAndWriteTheirSettingOnEveryStep)
{
    DialogRig rig(AppLanguage::en);
    const Pending<Done> closed = showReverbDialog(&rig.window, rig.settings);
    auto* panel = rig.dialogs().back()->findChild<ReverbPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(rig.dialogs().back()->cardRect().width(), 380);
    EXPECT_EQ(panel->percent(ReverbField::roomSize)->text(), QStringLiteral("35%"));
    EXPECT_EQ(panel->percent(ReverbField::damp)->text(), QStringLiteral("60%"));
    EXPECT_EQ(panel->percent(ReverbField::mix)->text(), QStringLiteral("20%"));
    // Off: nothing can be dragged and the values are dimmed.
    for (const ReverbField f : {ReverbField::roomSize, ReverbField::damp, ReverbField::mix}) {
        EXPECT_FALSE(panel->slider(f)->isEnabled());
        EXPECT_EQ(panel->percent(f)->palette().color(QPalette::WindowText), QvColors::textTertiary());
    }

    // Only the switch is clicked; sliders and value colours must follow from the changed setting,
    // without reopening the dialog.
    QTest::mouseClick(panel->onSwitch(), Qt::LeftButton);
    EXPECT_TRUE(rig.settings.settings().reverbOn);
    for (const ReverbField f : {ReverbField::roomSize, ReverbField::damp, ReverbField::mix}) {
        EXPECT_TRUE(panel->slider(f)->isEnabled());
        EXPECT_EQ(panel->percent(f)->palette().color(QPalette::WindowText), QvColors::text());
    }
    // Switched on, the values stay as they were.
    EXPECT_DOUBLE_EQ(rig.settings.settings().reverbRoomSize, 0.35);

    QSlider* mix = panel->slider(ReverbField::mix);
    std::vector<double> written;
    // Records the mix at each change signal, so the list shows how often the settings were written
    // as well as the values. The window is the context object, which ends the connection when the
    // window is destroyed.
    QObject::connect(&rig.settings, &Observable::changed, &rig.window,
                     [&] { written.push_back(rig.settings.settings().reverbMix); });
    // The slider counts in thousandths: 210 is written as 0.21, 1000 as 1.0. Comparing the whole
    // list below proves one write per step, none merged and none doubled.
    mix->setValue(210);
    mix->setValue(1000);
    mix->setValue(0);
    EXPECT_EQ(written, (std::vector<double>{0.21, 1.0, 0.0}));
    EXPECT_EQ(panel->percent(ReverbField::mix)->text(), QStringLiteral("0%"));
    EXPECT_DOUBLE_EQ(rig.settings.settings().reverbDamp, 0.6);

    // A change from elsewhere shows at once.
    rig.settings.setReverb({.roomSize = 1.0});
    EXPECT_EQ(panel->slider(ReverbField::roomSize)->value(), 1000);
    EXPECT_EQ(panel->percent(ReverbField::roomSize)->text(), QStringLiteral("100%"));

    // Enter closes it like Escape, wherever the keyboard is among its controls; closing writes nothing.
    mix->setFocus();
    // The listener hears changes from any source, so the list is emptied here to leave only what
    // closing might write.
    written.clear();
    // The keypad's Enter is Key_Enter with the keypad modifier, a different key code from
    // Key_Return on the main keyboard.
    QTest::keyClick(mix, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(closed.isComplete());
    EXPECT_TRUE(written.empty());
}

// ---- The start questions

TEST(LanguagePicker, OnlyAChoiceEndsItAndSetsLanguageLayoutAndFlag)
{
    struct Case {
        int row;
        AppLanguage language;
        KeyboardLayout layout;
    };
    const Case cases[] = {
        {0, AppLanguage::de, KeyboardLayout::german},
        {1, AppLanguage::en, KeyboardLayout::us},
        {2, AppLanguage::es, KeyboardLayout::german},
        {3, AppLanguage::it, KeyboardLayout::german},
    };
    for (const Case& c : cases) {
        DialogRig rig(AppLanguage::en);
        // Starts from the layout the case does not expect, so a match at the end can only come
        // from the choice. Row 1 expects us and therefore starts with german.
        rig.settings.setKeyboardLayout(c.layout == KeyboardLayout::us ? KeyboardLayout::german : KeyboardLayout::us);
        const Pending<Done> closed = showLanguagePickerDialog(&rig.window, rig.settings);
        QvOverlayDialog* d = rig.dialogs().back();
        EXPECT_EQ(d->cardRect().width(), 360);
        EXPECT_TRUE(DialogRig::texts(d).contains(QStringLiteral("Sprache · Language")));
        int flags = 0;
        for (QWidget* w : d->findChildren<QWidget*>())
            flags += dynamic_cast<LanguageFlag*>(w) ? 1 : 0;
        EXPECT_EQ(flags, 4);
        // keyClick() needs a widget to send to, so the overlay stands in when nothing has the
        // focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_FALSE(closed.isComplete());
        EXPECT_FALSE(rig.settings.settings().languagePrompted);

        const QList<StartChoiceButton*> rows = d->findChildren<StartChoiceButton*>();
        // Has to be an ASSERT: the row index below would run past the end of a shorter list.
        ASSERT_EQ(rows.size(), 4);
        QTest::mouseClick(rows[c.row], Qt::LeftButton);
        EXPECT_TRUE(closed.isComplete());
        EXPECT_EQ(rig.settings.settings().language, c.language) << c.row;
        EXPECT_EQ(rig.settings.settings().keyboardLayout, c.layout) << c.row;
        EXPECT_TRUE(rig.settings.settings().languagePrompted);
        DialogRig::settle();
    }
}

TEST(NewSongTitleDialog, ContinueNeedsATitleAndOnlyTheButtonsEndIt)
{
    DialogRig rig(AppLanguage::en);
    const Pending<NewSongTitleAnswer> answer = showNewSongTitleDialog(&rig.window, QvStrings(AppLanguage::en));
    QvOverlayDialog* d = rig.dialogs().back();
    auto* field = d->findChild<QLineEdit*>();
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Song title"));
    QvDialogButton* next = DialogRig::button(d, QStringLiteral("Continue"));
    EXPECT_FALSE(next->isEnabled());

    // Blanks alone make the field non-empty but are no title, so Continue stays disabled, and
    // Return must not get round that.
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(next->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Escape);
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(answer.isComplete());

    // The three blanks from above are still in the field, which now holds "   Blue Bossa  ". The
    // answer must come back trimmed at both ends.
    QTest::keyClicks(field, QStringLiteral("Blue Bossa  "));
    EXPECT_TRUE(next->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(answer.isComplete());
    EXPECT_EQ(answer.value()->titel, QStringLiteral("Blue Bossa"));
    EXPECT_TRUE(answer.value()->weiterFragen);
}

TEST(NewSongTitleDialog, ClearedFlagAndCancelAnswerNoTitleAndStopAsking)
{
    DialogRig rig(AppLanguage::en);
    const Pending<NewSongTitleAnswer> answer = showNewSongTitleDialog(&rig.window, QvStrings(AppLanguage::en));
    QvOverlayDialog* d = rig.dialogs().back();
    auto* ask = d->findChild<QvCheckRow*>();
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->isChecked());
    // A tap on the label turns the box over too.
    QTest::mouseClick(ask->label(), Qt::LeftButton);
    EXPECT_FALSE(ask->isChecked());
    // With a title typed in, the empty answer below shows that Cancel drops the text instead of
    // passing it on. The cleared flag is still reported.
    QTest::keyClicks(d->findChild<QLineEdit*>(), QStringLiteral("Solar"));
    DialogRig::button(d, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(answer.isComplete());
    EXPECT_EQ(answer.value()->titel, std::nullopt);
    EXPECT_FALSE(answer.value()->weiterFragen);
}

TEST(StartViewDialog, ACardEndsItWithTheFlagAndNothingElseDoes)
{
    struct Case {
        int card;
        bool remember;
        StartView view;
    };
    // Card 2 runs with and without the flag, which shows that the flag changes only remember and
    // not the view.
    const Case cases[] = {
        {2, true, StartView::lastUsed},
        {2, false, StartView::lastUsed},
        {0, false, StartView::chart},
        {1, true, StartView::notes},
    };
    for (const Case& c : cases) {
        DialogRig rig(AppLanguage::en);
        const Pending<std::optional<StartViewChoice>> answer =
            showStartViewDialog(&rig.window, QvStrings(AppLanguage::en));
        QvOverlayDialog* d = rig.dialogs().back();
        EXPECT_EQ(d->cardRect().width(), 440);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_FALSE(answer.isComplete());
        auto* flag = d->findChild<QvCheckRow*>();
        EXPECT_FALSE(flag->isChecked());
        // The box starts unticked, so a single click sets it and no click leaves remember false.
        if (c.remember)
            QTest::mouseClick(flag, Qt::LeftButton);
        const QList<StartChoiceButton*> cards = d->findChildren<StartChoiceButton*>();
        ASSERT_EQ(cards.size(), 3);
        QTest::mouseClick(cards[c.card], Qt::LeftButton);
        ASSERT_TRUE(answer.isComplete());
        // Two layers: the Pending tells whether the dialog has ended, the optional inside it
        // whether a view was chosen. The reference points into answer, which outlives it in this
        // round of the loop.
        const std::optional<StartViewChoice>& choice = *answer.value();
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->view, c.view) << c.card;
        EXPECT_EQ(choice->remember, c.remember) << c.card;
        DialogRig::settle();
    }
}

} // namespace song_dialogs_test
