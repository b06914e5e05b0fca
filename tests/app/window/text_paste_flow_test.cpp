#include "real_dialogs_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "app/menu/menu_bar_parts.h"
#include "app/sheet/free_text_editor_view.h"
#include "model/vrn_file.h"
#include "support/qstring_printer.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace text_paste_flow_test {

namespace {

const QString kNote = QStringLiteral("\U0001F3B5");  // two code units

class TextPasteFlow : public RealDialogsWindow {};

// Lyrics, Ctrl+A, Ctrl+V with a huge text: the editor holds only what its slots can store, Apply
// stores what the whole text gave each bar, and the file keeps it.
TEST_F(TextPasteFlow, AHugePasteIntoTheLyricsEditorKeepsWhatTheBarsStore)
{
    key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    auto* verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(verse, nullptr) << "the lyrics editor has the keyboard";
    ASSERT_EQ(verse->objectName(), QStringLiteral("lyrics-verse-0"));
    const int bars = int(song().bars.size());
    ASSERT_GE(bars, 8);

    // The first bar's text is longer than a bar keeps; a flood of lines follows the song's own.
    QString pasted = QString(2999, u'a') + QStringLiteral(" : two : three : four\nfive : six");
    for (int i = 0; i < 12000; ++i)
        pasted += QStringLiteral("\nla la la : la");
    replaceByPaste(pasted);
    EXPECT_LT(verse->toPlainText().size(), bars * 6008) << "the editor laid out more than the bars can hold";
    clickInDialog(QStringLiteral("Apply"));
    ASSERT_EQ(topDialog(), nullptr);
    EXPECT_EQ(song().bars[0]->lyrics, QString(2000, u'a'));
    EXPECT_EQ(song().bars[3]->lyrics, QStringLiteral("four"));
    EXPECT_EQ(song().bars[5]->lyrics, QStringLiteral("six"));
    EXPECT_EQ(song().bars[6]->lyrics, QString()) << "a line holds as many bars as the song's line";
    EXPECT_EQ(savedAndReopenedDiffers(), "");
}

// Lyrics, a paste that fills the first bar's 2,000 characters, then typing at its end: the field takes
// no more than the bar keeps, so what it shows is what Apply stores; a colon moves on to the next bar,
// which takes the typing.
TEST_F(TextPasteFlow, TheLyricsFieldTakesNoMoreThanItsBarKeeps)
{
    key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    auto* verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(verse, nullptr) << "the lyrics editor has the keyboard";
    const QString full(VrnTextBounds::kLyrics, u'a');
    replaceByPaste(full);
    ASSERT_EQ(verse->toPlainText(), full);
    key(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    key(Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    EXPECT_EQ(verse->toPlainText(), full + u' ') << "the full bar took a letter";
    key(Qt::Key_Colon, Qt::ShiftModifier, QStringLiteral(":"));
    key(Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    EXPECT_EQ(verse->toPlainText(), full + QStringLiteral(" :d"));
    const QString shown = verse->toPlainText();
    clickInDialog(QStringLiteral("Apply"));
    ASSERT_EQ(topDialog(), nullptr);
    EXPECT_EQ(song().bars[0]->lyrics, full);
    EXPECT_EQ(song().bars[1]->lyrics, QStringLiteral("d"));
    EXPECT_EQ(song().bars[0]->lyrics + QStringLiteral(" :") + song().bars[1]->lyrics, shown);
}

// A free text holding nearly its bound, all of it selected and replaced by a paste of nearly the whole
// bound: the selected text is counted as replaced, so all of the paste is kept. Typing into the full
// text then takes nothing.
TEST_F(TextPasteFlow, APasteOverTheWholeOfANearlyFullFreeTextKeepsAllOfIt)
{
    key(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    const QRectF bar = page().layout().bar(1)->rect;
    const QPoint at = page().toWidget(QRectF(bar.left() + 30.0, bar.top() - 20.0, 1.0, 1.0)).topLeft().toPoint();
    QTest::mouseMove(&page(), at);
    QTest::mouseClick(&page(), Qt::LeftButton, {}, at);
    settle();
    QPlainTextEdit* field = page().freeTextEditor().field();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->hasFocus());
    replaceByPaste(QString(VrnTextBounds::kFreeText - 10, u'x'));
    ASSERT_EQ(field->toPlainText(), QString(VrnTextBounds::kFreeText - 10, u'x'));
    const QString pasted = QString(VrnTextBounds::kFreeText - 1, u'y') + kNote;
    replaceByPaste(pasted);
    EXPECT_EQ(field->toPlainText(), QString(VrnTextBounds::kFreeText - 1, u'y'))
        << "the whole paste up to the character its bound splits";
    key(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(field->toPlainText(), QString(VrnTextBounds::kFreeText - 1, u'y') + u'z');
    key(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(field->toPlainText(), QString(VrnTextBounds::kFreeText - 1, u'y') + u'z') << "the full text took more";
    key(Qt::Key_Return);
    ASSERT_EQ(song().freeTexts.size(), 1u);
    EXPECT_EQ(song().freeTexts[0].text, QString(VrnTextBounds::kFreeText - 1, u'y') + u'z');
}

// The text tool's field, Ctrl+V with a huge text whose kept end falls inside a character: the field
// holds what the song keeps, up to that character, and Enter stores it.
TEST_F(TextPasteFlow, AHugePasteIntoAFreeTextKeepsWhatTheSongKeeps)
{
    key(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    const QRectF bar = page().layout().bar(1)->rect;
    const QPoint at = page().toWidget(QRectF(bar.left() + 30.0, bar.top() - 20.0, 1.0, 1.0)).topLeft().toPoint();
    QTest::mouseMove(&page(), at);
    QTest::mouseClick(&page(), Qt::LeftButton, {}, at);
    settle();
    QPlainTextEdit* field = page().freeTextEditor().field();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->hasFocus());
    replaceByPaste(QString(VrnTextBounds::kFreeText - 1, u'x') + kNote + QString(100000, u'y'));
    EXPECT_EQ(field->toPlainText(), QString(VrnTextBounds::kFreeText - 1, u'x'));
    key(Qt::Key_Return);
    ASSERT_EQ(song().freeTexts.size(), 1u);
    EXPECT_EQ(song().freeTexts[0].text, QString(VrnTextBounds::kFreeText - 1, u'x'));
    EXPECT_EQ(savedAndReopenedDiffers(), "");
}

// The song header's title and composer: a paste whose 500th unit is half an emoji keeps the 499 units
// before it, in the field, on the sheet and in the file, as the file's reader would.
TEST_F(TextPasteFlow, APastedTitleAndComposerStopBeforeTheCharacterAtTheirBound)
{
    auto* label = find<TitleLabel>();
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    settle();
    auto* panel = find<HeaderSettingsPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), panel->titleField());
    const QString kept = QString(499, u't');
    replaceByPaste(kept + kNote + QStringLiteral(" and more"));
    EXPECT_EQ(panel->titleField()->text(), kept);
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), panel->composerField());
    replaceByPaste(kept + kNote);
    EXPECT_EQ(panel->composerField()->text(), kept);
    key(Qt::Key_Escape);
    ASSERT_EQ(topDialog(), nullptr);
    EXPECT_EQ(song().title, kept);
    EXPECT_EQ(song().composer, kept);
    EXPECT_EQ(state->aktiv().songInfoBus.title(), kept) << "what the sheet and the title bar show";
    EXPECT_EQ(savedAndReopenedDiffers(), "");
}

}  // namespace

}  // namespace text_paste_flow_test
