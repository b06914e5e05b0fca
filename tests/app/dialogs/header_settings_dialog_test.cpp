/*
 * Drives the song header dialog with keys and clicks and checks what it hands back. HeaderRig
 * opens it on a given song and records each changed song, each refusal reason and the completion
 * of the dialog; the tests then compare these records with what the panel shows. The number of
 * reports matters as much as their content, since a change has to arrive exactly once and a
 * rejected one not at all. Dropdown choices are signalled directly, without opening a popup.
 */
#include "app/dialogs/header_settings_dialog_view.h"

#include "app/dialogs/dialog_rig.h"
#include "model/bar.h"
#include "support/qstring_printer.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStringList>

#include <gtest/gtest.h>

namespace header_settings_dialog_test {

// The dialog opened over the rig's window on a song, with every song it handed on.
struct HeaderRig {
    // The callbacks write into reported and refused through this, and both members exist before
    // the body opens the dialog. Without openKeyHelp the dialog gets an empty function.
    explicit HeaderRig(Song song, AppLanguage language = AppLanguage::en,
                       std::function<Pending<Done>()> openKeyHelp = nullptr)
        : rig(language)
    {
        closed = showHeaderSettingsDialog(
            &rig.window, QvStrings(language), song, [this](const Song& s) { reported.push_back(s); },
            [this](const QString& reason) { refused.push_back(reason); }, true, std::move(openKeyHelp));
        // Both pointers are null if no dialog opened. The widgets belong to the rig's window, so
        // the pointers are not to be used once the dialog has closed and settle() has run.
        dialog = rig.dialogs().empty() ? nullptr : rig.dialogs().back();
        panel = dialog ? dialog->findChild<HeaderSettingsPanel*>() : nullptr;
    }

    // Emits activated with the index of the entry holding the value, as if the user had picked it.
    // A value missing from the list emits nothing, and the caller notices by the report that does
    // not come.
    template <typename T>
    static void choose(QvDropdownButton<T>* list, const T& value)
    {
        const auto& items = list->items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].value == value)
                emit list->activated(int(i));
    }

    DialogRig rig;
    std::vector<Song> reported;
    QStringList refused;
    // Completes when the dialog has closed, which lets a test tell a commit that keeps the dialog
    // open from one that ends it.
    Pending<Done> closed;
    QvOverlayDialog* dialog = nullptr;
    HeaderSettingsPanel* panel = nullptr;
};

// The title typed into the focused field and never committed by the field itself (no Enter, no
// focus moved) reaches the song on every way the dialog can end, once.
TEST(HeaderSettingsDialog, ATypedTitleIsKeptHoweverTheDialogEnds)
{
    enum class Way { escape, veil, closeButton, windowClosing };
    for (const Way way : {Way::escape, Way::veil, Way::closeButton, Way::windowClosing}) {
        HeaderRig h{Song{}};
        ASSERT_NE(h.panel, nullptr);
        // The dialog itself has to put the keyboard into the title field on opening; nothing here
        // sets the focus.
        ASSERT_EQ(QApplication::focusWidget(), h.panel->titleField()) << int(way);
        QTest::keyClicks(h.panel->titleField(), QStringLiteral("Solar"));
        // Typing alone reports nothing, so the report checked below must come from the way the
        // dialog ends.
        EXPECT_TRUE(h.reported.empty()) << int(way);
        switch (way) {
        case Way::escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        // The point lies near the corner of the overlay, outside the card.
        case Way::veil: QTest::mouseClick(h.dialog, Qt::LeftButton, {}, QPoint(3, 3)); break;
        case Way::closeButton: DialogRig::button(h.dialog, QStringLiteral("Close"))->click(); break;
        // The event is sent straight to the window and not through close(), so the window stays
        // shown. The dialog has to notice an event that is addressed to its parent.
        case Way::windowClosing: {
            QCloseEvent close;
            QApplication::sendEvent(&h.rig.window, &close);
            break;
        }
        }
        // Exactly one: the field losing the focus and the dialog ending must not both report the
        // same title.
        ASSERT_EQ(h.reported.size(), 1u) << int(way);
        EXPECT_EQ(h.reported[0].title, QStringLiteral("Solar")) << int(way);
        // Closing the window asks first (the songs may refuse): the dialog stays until then.
        EXPECT_EQ(h.closed.isComplete(), way != Way::windowClosing) << int(way);
        DialogRig::settle();
    }
}

// Enter does two things at once, committing the field and closing the dialog, and still yields a
// single report.
TEST(HeaderSettingsDialog, EnterInAFieldCommitsAndCloses)
{
    Song song;
    song.tempoBpm = 120;
    HeaderRig h(song);
    h.panel->tempoField()->setFocus();
    // Selected text is replaced by typing; without this the digits would join the 120 already
    // there.
    h.panel->tempoField()->selectAll();
    QTest::keyClicks(h.panel->tempoField(), QStringLiteral("999"));
    QTest::keyClick(h.panel->tempoField(), Qt::Key_Return);
    ASSERT_EQ(h.reported.size(), 1u);
    // The tempo is limited to 400 at the top, so 999 arrives as 400, in the song and in the field
    // alike.
    EXPECT_EQ(h.reported[0].tempoBpm, 400);
    EXPECT_EQ(h.panel->tempoField()->text(), QStringLiteral("400"));
    EXPECT_TRUE(h.closed.isComplete());
}

// Text that is no number is accepted while typing and dropped on commit: the field returns to the
// song's 96, and since the song has not changed, nothing is reported.
TEST(HeaderSettingsDialog, LettersInTheTempoFieldBringTheTempoBack)
{
    Song song;
    song.tempoBpm = 96;
    HeaderRig h(song);
    h.panel->tempoField()->setFocus();
    h.panel->tempoField()->selectAll();
    QTest::keyClicks(h.panel->tempoField(), QStringLiteral("fast"));
    EXPECT_EQ(h.panel->tempoField()->text(), QStringLiteral("fast"));
    // Leaving the field commits it.
    h.panel->composerField()->setFocus();
    EXPECT_EQ(h.panel->tempoField()->text(), QStringLiteral("96"));
    EXPECT_TRUE(h.reported.empty());
    EXPECT_FALSE(h.closed.isComplete());
}

// Songs store German key names while the list shows them in the dialog's language: h-Moll appears
// as B minor. B minor and D major share two sharps, so the switch changes the name and leaves the
// signature at 2.
TEST(HeaderSettingsDialog, AMinorKeyListsMinorKeysAndTheToggleSwitchesToTheRelativeMajor)
{
    Song song;
    song.keyName = QStringLiteral("h-Moll");
    song.keySigSharps = 2;
    HeaderRig h(song);
    QvDropdownButton<QString>* keys = h.panel->keyList();
    EXPECT_EQ(keys->items().front().value, QStringLiteral("a-Moll"));
    EXPECT_EQ(keys->shownText(), QStringLiteral("B minor  (2♯)"));
    EXPECT_TRUE(h.panel->modeToggle()->isMinor());

    // segment(false) is the major half of the toggle, segment(true) the minor half.
    QTest::mouseClick(h.panel->modeToggle(), Qt::LeftButton, {}, h.panel->modeToggle()->segment(false).center());
    ASSERT_EQ(h.reported.size(), 1u);
    EXPECT_EQ(h.reported[0].keyName, QStringLiteral("D-Dur"));
    EXPECT_EQ(h.reported[0].keySigSharps, 2);
    EXPECT_FALSE(h.panel->modeToggle()->isMinor());
    // Fetched again after the switch, so the test does not depend on the panel keeping the same
    // list widget.
    QvDropdownButton<QString>* majorKeys = h.panel->keyList();
    EXPECT_EQ(majorKeys->items().front().value, QStringLiteral("C-Dur"));
    EXPECT_EQ(majorKeys->shownText(), QStringLiteral("D major  (2♯)"));

    HeaderRig::choose(majorKeys, QStringLiteral("Es-Dur"));
    ASSERT_EQ(h.reported.size(), 2u);
    EXPECT_EQ(h.reported[1].keySigFlats, 3);
    // The two sharps of D major have to be cleared when the three flats of E flat major are set; a
    // song must not end up with both.
    EXPECT_EQ(h.reported[1].keySigSharps, 0);
    EXPECT_EQ(h.panel->keyList()->shownText(), QStringLiteral("Eb major  (3♭)"));
}

// Runs the same steps with transpose 0 and 2. Any value other than 0 is expected to lock the key
// list and the toggle and to show the part's row, here with B♭ for 2.
TEST(HeaderSettingsDialog, APartLocksTheKeyAndShowsItsRow)
{
    for (const int transpose : {0, 2}) {
        Song song;
        song.keyName = QStringLiteral("D-Dur");
        song.keySigSharps = 2;
        song.transpose = transpose;
        HeaderRig h(song);
        const bool locked = transpose != 0;
        EXPECT_EQ(h.panel->keyList()->isEnabled(), !locked) << transpose;
        EXPECT_EQ(h.panel->modeToggle()->isEnabled(), !locked) << transpose;
        // Locked, the closed list still names the key.
        EXPECT_EQ(h.panel->keyList()->shownText(), QStringLiteral("D major  (2♯)")) << transpose;
        EXPECT_EQ(h.panel->keyHint()->text(), locked ? QvStrings(AppLanguage::en).headerKeyLockedHint()
                                                     : QvStrings(AppLanguage::en).headerKeyHint());
        // isHidden() tells whether the row itself was hidden, whatever the state of the widgets
        // around it.
        EXPECT_EQ(h.panel->partRow()->isHidden(), !locked) << transpose;
        if (locked) {
            EXPECT_EQ(h.panel->partText()->text(), QStringLiteral(u"B\u266D"));
        }
        // A tap on the disabled toggle changes nothing; the help stays at hand.
        QTest::mouseClick(h.panel->modeToggle(), Qt::LeftButton, {}, h.panel->modeToggle()->segment(true).center());
        // The unlocked run shows that the click really hits the minor half, as it reports a
        // change; only then does the silence of the locked run mean something.
        EXPECT_EQ(h.reported.empty(), locked) << transpose;
        EXPECT_TRUE(h.panel->keyHelpButton()->isEnabled());
        DialogRig::settle();
    }
}

TEST(HeaderSettingsDialog, APresetReplacesUncommittedTypingInTheStyleField)
{
    Song song;
    song.playStyle = QStringLiteral("Bossa");
    HeaderRig h(song);
    EXPECT_EQ(h.panel->styleField()->text(), QStringLiteral("Bossa"));
    // No preset of that name: the list shows the dimmed "none".
    EXPECT_EQ(h.panel->styleList()->currentIndex(), -1);
    EXPECT_EQ(h.panel->styleList()->shownText(), QStringLiteral("none"));

    // Puts text into the field without committing it, so the choice that follows meets a pending
    // edit.
    h.panel->styleField()->setText(QStringLiteral("Bossa Sam"));
    HeaderRig::choose(h.panel->styleList(), QStringLiteral("Bossa Nova"));
    // A single report, already with the preset, shows that "Bossa Sam" never reached the song.
    ASSERT_EQ(h.reported.size(), 1u);
    EXPECT_EQ(h.reported[0].playStyle, QStringLiteral("Bossa Nova"));
    EXPECT_EQ(h.panel->styleField()->text(), QStringLiteral("Bossa Nova"));
    EXPECT_EQ(h.panel->styleList()->shownText(), QStringLiteral("Bossa Nova"));

    // Choosing the entry without a style clears the field as well, and the list then has no
    // current preset.
    HeaderRig::choose(h.panel->styleList(), QString());
    EXPECT_EQ(h.reported.back().playStyle, QString());
    EXPECT_EQ(h.panel->styleField()->text(), QString());
    EXPECT_EQ(h.panel->styleList()->currentIndex(), -1);
}

TEST(HeaderSettingsDialog, ArrowsStepTheTimeSignatureAndTheContent)
{
    Song song;
    song.timeSigNumerator = 4;
    song.timeSigDenominator = 4;
    HeaderRig h(song);
    QTest::mouseClick(h.panel->numerator()->upArrow(), Qt::LeftButton);
    // The denominator goes from 4 to 8 and not to 5: it steps through note values while the
    // numerator counts by one.
    QTest::mouseClick(h.panel->denominator()->upArrow(), Qt::LeftButton);
    EXPECT_EQ(h.panel->numerator()->valueText(), QStringLiteral("5"));
    EXPECT_EQ(h.panel->denominator()->valueText(), QStringLiteral("8"));
    ASSERT_EQ(h.reported.size(), 2u);
    // Each click reports once, and the second report carries both changes, 5/8, so the steps build
    // on each other.
    EXPECT_EQ(h.reported[1].timeSigNumerator, 5);
    EXPECT_EQ(h.reported[1].timeSigDenominator, 8);

    // The transposition stepper shows no number; up moves C major to D flat major.
    EXPECT_EQ(h.panel->transposition()->valueText(), QString());
    QTest::mouseClick(h.panel->transposition()->upArrow(), Qt::LeftButton);
    // One semitone above C is written as D flat with five flats, not as C sharp.
    EXPECT_EQ(h.reported.back().keyName, QStringLiteral("Des-Dur"));
    EXPECT_EQ(h.panel->keyList()->shownText(), QStringLiteral("Db major  (5♭)"));
}

// Up from a melody that reaches key 127: the song stays as it is, and the reason goes out to be shown;
// down still moves it.
TEST(HeaderSettingsDialog, AStepOffMidisKeysIsRefusedWithItsReason)
{
    Song song;
    Bar bar;
    // 127 is the highest MIDI key, so a single step up already leaves the range while a step down
    // gives 126.
    bar.notes = {Note{0.0, 1.0, false, 127}};
    song.bars = {std::make_shared<const Bar>(bar)};
    HeaderRig h(song);
    QTest::mouseClick(h.panel->transposition()->upArrow(), Qt::LeftButton);
    EXPECT_TRUE(h.reported.empty());
    EXPECT_EQ(h.refused, QStringList{QStringLiteral("Transpose not possible: out of pitch range.")});
    EXPECT_EQ(h.panel->keyList()->shownText(), QStringLiteral("C major"));
    QTest::mouseClick(h.panel->transposition()->downArrow(), Qt::LeftButton);
    ASSERT_EQ(h.reported.size(), 1u);
    EXPECT_EQ(h.reported[0].bars[0]->notes[0].pitchMidi, 126);
    // Still the one reason from the step up; the step down that succeeded adds none.
    EXPECT_EQ(h.refused.size(), 1);
}

TEST(HeaderSettingsDialog, TheKeyHelpOpensOverTheDialogAndTheKeyboardComesBack)
{
    Pending<Done> help;
    int opened = 0;
    HeaderRig h(Song{}, AppLanguage::en, [&] {
        ++opened;
        // The test keeps one copy and the dialog gets the other, so completing help below has to
        // reach the dialog's copy.
        help = Pending<Done>();
        return help;
    });
    EXPECT_EQ(h.panel->keyHelpButton()->toolTip(), QStringLiteral("Read more in the help"));
    QTest::mouseClick(h.panel->keyHelpButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    // Moves the keyboard off the title field, where it stood since opening; otherwise the check
    // after the help closes would hold without anything having happened.
    h.panel->composerField()->setFocus();
    help.complete({});
    EXPECT_EQ(QApplication::focusWidget(), h.panel->titleField());
    EXPECT_FALSE(h.closed.isComplete());
}

} // namespace header_settings_dialog_test
