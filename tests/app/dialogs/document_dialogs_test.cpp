#include "dialog_rig.h"

#include "app/dialogs/dialog_parts.h"
#include "app/window/document_dialogs_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace document_dialogs_test {

namespace {

void pressEscape(QWidget* at)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(at, &down);
}

void pressOnVeil(QvOverlayDialog* dialog)
{
    const QPointF corner(4, 4);
    ASSERT_FALSE(dialog->cardRect().contains(corner.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, corner, dialog->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
}

}  // namespace

// Lines of a dialog text lie the given factor of its size apart: three lines of 12 px at 1.35 take
// 3 × 16.2 = 48.6 px, at 1.3 of 13 px 3 × 16.9 = 50.7 px.
TEST(DocumentDialogs, TextLinesLieTheirLineHeightApart)
{
    DialogRig rig;
    struct Case {
        int px;
        double lineHeight;
        double height;
    };
    for (const Case& c : {Case{12, 1.35, 48.6}, Case{13, 1.3, 50.7}, Case{12, 1.45, 52.2}}) {
        QLabel* label = qvDialogTextSpaced(qvEscapedLines(QStringLiteral("one\ntwo\nthree")), c.px, c.lineHeight,
                                           &rig.window);
        EXPECT_NEAR(label->sizeHint().height(), c.height, 1.0) << c.px << " px at " << c.lineHeight;
        delete label;
    }
    QLabel* plain = qvDialogTextSpaced(qvEscapedLines(QStringLiteral("<b>&</b>")), 12, 1.35, &rig.window);
    EXPECT_TRUE(plain->text().contains(QStringLiteral("&lt;b&gt;&amp;&lt;/b&gt;"))) << "the text is no markup";
    delete plain;
}

// The questions lie over the window's veil as the program's other dialogs do; a click on the veil
// leaves them open, a button answers, Escape closes them without a choice.
TEST(DocumentDialogs, QuestionsLieOverTheVeilAndAnswerByTheirButtons)
{
    DialogRig rig;
    QvDocumentDialogs questions(rig.settings, &rig.window);

    std::optional<bool> saveAs;
    questions.showFirstSaveDialog().then([&saveAs](bool go) { saveAs = go; });
    ASSERT_EQ(rig.dialogs().size(), 1u);
    QvOverlayDialog* dialog = rig.dialogs()[0];
    EXPECT_LE(dialog->cardRect().width(), 360);
    EXPECT_TRUE(rig.texts(dialog->card()).join(u' ').contains(QStringLiteral("Save unsaved song")));
    pressOnVeil(dialog);
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_FALSE(saveAs);
    QvDialogButton* go = DialogRig::button(dialog->card(), QStringLiteral("Save As…"));
    ASSERT_NE(go, nullptr);
    EXPECT_TRUE(go->primary());
    go->click();
    EXPECT_EQ(saveAs, true);
    EXPECT_TRUE(rig.dialogs().empty());
    DialogRig::settle();

    std::optional<std::optional<DiscardChoice>> discard;
    questions.showDiscardChangesDialog().then([&discard](const std::optional<DiscardChoice>& c) { discard = c; });
    ASSERT_EQ(rig.dialogs().size(), 1u);
    pressEscape(rig.dialogs()[0]);
    ASSERT_TRUE(discard);
    EXPECT_EQ(*discard, std::nullopt);
    DialogRig::settle();

    questions.showDiscardChangesDialog().then([&discard](const std::optional<DiscardChoice>& c) { discard = c; });
    DialogRig::button(rig.dialogs()[0]->card(), QStringLiteral("Discard"))->click();
    EXPECT_EQ(*discard, DiscardChoice::discard);
    DialogRig::settle();

    std::optional<QuitChoice> quit;
    questions.showQuitConfirm(QStringLiteral("Save the changes?")).then([&quit](QuitChoice c) { quit = c; });
    ASSERT_EQ(rig.dialogs().size(), 1u);
    pressEscape(rig.dialogs()[0]);
    EXPECT_EQ(quit, QuitChoice::cancel);
}

// Before a save over a file someone else wrote: the file's name, the three ways on, Save As where the
// keyboard rests; Escape keeps the file as it is.
TEST(DocumentDialogs, TheFileChangedQuestionNamesTheFileAndAnswersByItsButtons)
{
    DialogRig rig;
    QvDocumentDialogs questions(rig.settings, &rig.window);
    struct Case {
        const char* button;  // none: Escape
        FileChangedChoice choice;
    };
    for (const Case& c : {Case{"Overwrite", FileChangedChoice::overwrite}, Case{"Save As…", FileChangedChoice::saveAs},
                          Case{"Cancel", FileChangedChoice::cancel}, Case{nullptr, FileChangedChoice::cancel}}) {
        SCOPED_TRACE(c.button ? c.button : "Escape");
        std::optional<FileChangedChoice> answer;
        questions.showFileChangedQuestion(QStringLiteral("Blues.vrn")).then([&answer](FileChangedChoice a) {
            answer = a;
        });
        ASSERT_EQ(rig.dialogs().size(), 1u);
        QvOverlayDialog* dialog = rig.dialogs()[0];
        const QString shown = rig.texts(dialog->card()).join(u' ');
        EXPECT_TRUE(shown.contains(QStringLiteral("File changed elsewhere"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("“Blues.vrn” has been changed"))) << shown.toStdString();
        EXPECT_TRUE(DialogRig::button(dialog->card(), QStringLiteral("Save As…"))->primary());
        pressOnVeil(dialog);
        EXPECT_FALSE(answer) << "a click beside it is no answer";
        if (c.button)
            DialogRig::button(dialog->card(), QString::fromUtf8(c.button))->click();
        else
            pressEscape(dialog);
        EXPECT_EQ(answer, c.choice);
        EXPECT_TRUE(rig.dialogs().empty());
        DialogRig::settle();
    }
}

}  // namespace document_dialogs_test
