#include "real_dialogs_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "app/menu/menu_bar_parts.h"
#include "app/sheet/free_text_editor_view.h"
#include "model/vrn_file.h"
#include "support/qstring_printer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// Bars per line 2, chords in the bars: the first text line typed with five bars' texts takes no colon
// past its line's two bars, so the rest of the typing stays in the second bar, as the field shows it,
// and Apply gives the next line's bars nothing of it. Pasted over it, the same texts keep two bars a
// line, each line's rest left out, and Apply stores what the field shows.
TEST_F(TextPasteFlow, TheLyricsFieldTakesNoMoreBarsThanItsLineHas)
{
    Song s = song();
    s.barsPerLine = 2;
    s.manualLineBreaks = false;
    std::vector<BarPtr> bars;
    for (const char* chord : {"C", "Am7", "Dm7", "G7", "C", "Am7"})
        bars.push_back(std::make_shared<const Bar>()->copyShared({.chordBars = std::vector<ChordBar>{
                                                                      ChordBar{.startBeat = 0.0,
                                                                               .lengthBeats = 4.0,
                                                                               .chord = QString::fromLatin1(chord)}}}));
    s.bars.assign(bars);
    state->aktiv().songIoBus.requestAdopt(s);
    settle();
    ASSERT_EQ(song().bars.size(), 6u);
    const auto lyrics = [this] {
        QStringList out;
        for (const BarPtr& bar : song().bars)
            out << bar->lyrics;
        return out.join(u'|');
    };

    key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    auto* verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(verse, nullptr) << "the lyrics editor has the keyboard";
    QTest::keyClicks(verse, QStringLiteral("uno dos : tres : cua tro : cin co : seis"));
    settle();
    EXPECT_EQ(verse->toPlainText(), QStringLiteral("uno dos : tres  cua tro  cin co  seis"));
    clickInDialog(QStringLiteral("Apply"));
    ASSERT_EQ(topDialog(), nullptr);
    EXPECT_EQ(lyrics(), QStringLiteral("uno dos|tres  cua tro  cin co  seis||||"));

    key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(verse, nullptr);
    replaceByPaste(QStringLiteral("uno dos : tres : cua tro\ncin co : seis : siete\nla : li : lo\nlu"));
    EXPECT_EQ(verse->toPlainText(), QStringLiteral("uno dos : tres \ncin co : seis \nla : li "));
    clickInDialog(QStringLiteral("Apply"));
    ASSERT_EQ(topDialog(), nullptr);
    EXPECT_EQ(lyrics(), QStringLiteral("uno dos|tres|cin co|seis|la|li"));
}

// Lyrics pasted past the song's last line: the editor keeps the lines the song has and says at once,
// under the verse, what it left out; the next edit takes the note away, and Apply stores what the
// field shows.
TEST_F(TextPasteFlow, ALyricsPastePastTheLastLineSaysWhatItLeftOut)
{
    Song s = song();
    s.barsPerLine = 2;
    s.manualLineBreaks = false;
    s.bars.assign(std::vector<BarPtr>(4, std::make_shared<const Bar>()));
    state->aktiv().songIoBus.requestAdopt(s);
    settle();
    ASSERT_EQ(song().bars.size(), 4u);

    key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    auto* verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(verse, nullptr) << "the lyrics editor has the keyboard";
    auto* note = topDialog()->findChild<QLabel*>(QStringLiteral("qvLyricsLeftOut"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());

    replaceByPaste(QStringLiteral("Ma- : ry\nhad a : lit- : tle\nlamb, : its\nfleece : was\n\n"));
    EXPECT_EQ(verse->toPlainText(), QStringLiteral("Ma- : ry\nhad a : lit- "));
    ASSERT_TRUE(note->isVisible()) << "the paste was cut without a word";
    EXPECT_EQ(note->text(), QStringLiteral("One pasted bar text was left out: its line has no bar left for it. "
                                           "2 pasted lines were left out: the song has no more lines."));
    EXPECT_TRUE(topDialog()->cardRect().contains(note->geometry().translated(note->parentWidget()->pos())));

    QTest::keyClick(verse, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(verse, QStringLiteral("tle"));
    settle();
    EXPECT_FALSE(note->isVisible());
    clickInDialog(QStringLiteral("Apply"));
    ASSERT_EQ(topDialog(), nullptr);
    QStringList stored;
    for (const BarPtr& bar : song().bars)
        stored << bar->lyrics;
    EXPECT_EQ(stored.join(u'|'), QStringLiteral("Ma-|ry|had a|lit- tle"));
}

// A text as its runs of one character, so that a failure shows where texts of thousands differ:
// "a×1500 ' : ' b×1500".
std::string runsOf(const QString& text)
{
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && text.at(end) == text.at(i))
            ++end;
        const QString c = text.at(i) == u'\n' ? QStringLiteral("\\n") : QString(text.at(i));
        out += (out.empty() ? "" : " ") + (end - i > 3 ? c.toStdString() + "×" + std::to_string(end - i)
                                                      : "'" + text.sliced(i, end - i).toStdString() + "'");
        i = end;
    }
    return out;
}

// The lyrics field holds two bars' texts of 1,500 characters each, more than a bar keeps together. No
// edit joins them: each way of taking the colon or the line break between them away leaves the field as
// it was, and Apply stores what the field shows. An edit that keeps them apart, and a join within what a
// bar keeps, are taken.
TEST_F(TextPasteFlow, TheLyricsFieldJoinsNoTwoBarsPastWhatABarKeeps)
{
    const QString a1500(1500, u'a');
    const QString b1500(1500, u'b');
    const QString twoBars = a1500 + QStringLiteral(" : ") + b1500;  // the colon at 1501, bar 2 from 1503
    const QString twoLines = a1500 + u'\n' + b1500;  // the second line from 1501
    const QString a900(900, u'a');
    const QString b900(900, u'b');
    const auto menuAction = [this](QTextEdit* field, const char* name) {
        const QPoint at = field->cursorRect().center();
        QContextMenuEvent ask(QContextMenuEvent::Keyboard, at, field->viewport()->mapToGlobal(at));
        QApplication::sendEvent(field->viewport(), &ask);
        QMenu* menu = field->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr) << "the field's menu";
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        menu->close();
        window.activateWindow();
        settle();
    };
    struct Case {
        const char* name;
        QString text;
        int anchor;
        int cursor;
        std::function<void(QTextEdit*)> edit;
        QString shown;
        std::vector<std::pair<int, QString>> bars;  // what Apply stores: the bar's index and its lyrics
    };
    const std::vector<std::pair<int, QString>> bothBars = {{0, a1500}, {1, b1500}, {2, QString()}};
    const Case cases[] = {
        {"Backspace after the colon", twoBars, 1502, 1502, [this](QTextEdit*) { key(Qt::Key_Backspace); }, twoBars,
         bothBars},
        {"Shift+Backspace after the colon", twoBars, 1502, 1502,
         [this](QTextEdit*) { key(Qt::Key_Backspace, Qt::ShiftModifier); }, twoBars, bothBars},
        {"Delete before the colon", twoBars, 1501, 1501, [this](QTextEdit*) { key(Qt::Key_Delete); }, twoBars,
         bothBars},
        {"Ctrl+Backspace before the second bar's word", twoBars, 1503, 1503,
         [this](QTextEdit*) { key(Qt::Key_Backspace, Qt::ControlModifier); }, twoBars, bothBars},
        {"Ctrl+Delete before the colon", twoBars, 1501, 1501,
         [this](QTextEdit*) { key(Qt::Key_Delete, Qt::ControlModifier); }, twoBars, bothBars},
        {"Backspace over a selection across the colon", twoBars, 1490, 1510,
         [this](QTextEdit*) { key(Qt::Key_Backspace); }, twoBars, bothBars},
        {"Delete over it", twoBars, 1510, 1490, [this](QTextEdit*) { key(Qt::Key_Delete); }, twoBars, bothBars},
        {"Ctrl+X over it", twoBars, 1490, 1510, [this](QTextEdit*) { key(Qt::Key_X, Qt::ControlModifier); }, twoBars,
         bothBars},
        {"Shift+Delete over it", twoBars, 1490, 1510, [this](QTextEdit*) { key(Qt::Key_Delete, Qt::ShiftModifier); },
         twoBars, bothBars},
        {"a paste over it", twoBars, 1490, 1510,
         [this](QTextEdit*) {
             QGuiApplication::clipboard()->setText(QStringLiteral("x"));
             key(Qt::Key_V, Qt::ControlModifier);
         },
         twoBars, bothBars},
        {"the menu's Delete over it", twoBars, 1490, 1510,
         [&](QTextEdit* field) { menuAction(field, "edit-delete"); }, twoBars, bothBars},
        {"the menu's Cut over it", twoBars, 1490, 1510, [&](QTextEdit* field) { menuAction(field, "edit-cut"); },
         twoBars, bothBars},
        {"an input method composing over it", twoBars, 1490, 1510,
         [](QTextEdit* field) {
             QInputMethodEvent composing(QStringLiteral("k"), {});
             QApplication::sendEvent(field, &composing);
         },
         twoBars, bothBars},
        {"Backspace at the start of the second line", twoLines, 1501, 1501,
         [this](QTextEdit*) { key(Qt::Key_Backspace); }, twoLines, {{0, a1500}, {1, QString()}, {4, b1500}}},
        {"Enter over the selection keeps the bars apart", twoBars, 1490, 1510,
         [this](QTextEdit*) { key(Qt::Key_Return); }, QString(1490, u'a') + u'\n' + QString(1493, u'b'),
         {{0, QString(1490, u'a')}, {1, QString()}, {4, QString(1493, u'b')}}},
        {"a join within what a bar keeps", a900 + QStringLiteral(" : ") + b900, 902, 902,
         [this](QTextEdit*) { key(Qt::Key_Backspace); }, a900 + QStringLiteral("  ") + b900,
         {{0, a900 + QStringLiteral("  ") + b900}, {1, QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
        auto* verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
        ASSERT_NE(verse, nullptr) << "the lyrics editor has the keyboard";
        replaceByPaste(c.text);
        ASSERT_EQ(runsOf(verse->toPlainText()), runsOf(c.text));
        QTextCursor at = verse->textCursor();
        at.setPosition(c.anchor);
        at.setPosition(c.cursor, QTextCursor::KeepAnchor);
        verse->setTextCursor(at);
        c.edit(verse);
        settle();
        EXPECT_EQ(runsOf(verse->toPlainText()), runsOf(c.shown));
        clickInDialog(QStringLiteral("Apply"));
        ASSERT_EQ(topDialog(), nullptr);
        for (const auto& [bar, lyrics] : c.bars)
            EXPECT_EQ(runsOf(song().bars[size_t(bar)]->lyrics), runsOf(lyrics)) << "bar " << bar + 1;
    }
}

// A join the field does not take leaves its history as it was: Undo goes back over the edits it took,
// one at a time, and Redo brings them again.
TEST_F(TextPasteFlow, AJoinNotTakenLeavesTheLyricsFieldsHistoryAsItWas)
{
    key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    auto* verse = qobject_cast<QTextEdit*>(QApplication::focusWidget());
    ASSERT_NE(verse, nullptr) << "the lyrics editor has the keyboard";
    const QString opened = verse->toPlainText();
    const QString twoBars = QString(1500, u'a') + QStringLiteral(" : ") + QString(1500, u'b');
    replaceByPaste(twoBars);
    // Typed at the start, so that it is a step of its own and not part of the paste's.
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    const QString typed = u'c' + twoBars;
    ASSERT_EQ(runsOf(verse->toPlainText()), runsOf(typed));
    QTextCursor at = verse->textCursor();
    at.setPosition(1503);  // after the colon
    verse->setTextCursor(at);
    key(Qt::Key_Backspace);
    EXPECT_EQ(runsOf(verse->toPlainText()), runsOf(typed)) << "the join was taken";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(runsOf(verse->toPlainText()), runsOf(twoBars)) << "Undo takes the letter away";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(runsOf(verse->toPlainText()), runsOf(opened)) << "and then the paste";
    key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(runsOf(verse->toPlainText()), runsOf(typed)) << "Redo brings both again";
    key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(runsOf(verse->toPlainText()), runsOf(typed)) << "and nothing more";
    clickInDialog(QStringLiteral("Apply"));
    ASSERT_EQ(topDialog(), nullptr);
    EXPECT_EQ(runsOf(song().bars[0]->lyrics), runsOf(u'c' + QString(1500, u'a')));
    EXPECT_EQ(runsOf(song().bars[1]->lyrics), runsOf(QString(1500, u'b')));
}

// A free text holding nearly its bound, all of it selected and replaced by a paste of nearly the whole
// bound: the selected text is counted as replaced, so all of the paste is kept. Typing into the full
// text then takes nothing, and neither does a line break.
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
    QTextCursor middle = field->textCursor();
    middle.setPosition(2000);
    field->setTextCursor(middle);
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), QString(VrnTextBounds::kFreeText - 1, u'y') + u'z')
        << "the full text took a line break";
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
    HeaderSettingsPanel* panel = openHeader();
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
