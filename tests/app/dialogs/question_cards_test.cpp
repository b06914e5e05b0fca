/*
 * Runs a table of question cards through one loop. For each row the loop opens the card on a new
 * DialogRig, finds the button the row names, checks that it is both drawn as primary and set as
 * the dialog's default, and sends Return to the widget that has the focus. The cards answer with
 * different types, so answerOf turns each result into text in a shared slot that stays empty until
 * the card is answered. An empty slot therefore means the card is still open, and a wrong text
 * means another button was pressed.
 */
#include "app/dialogs/settings_dialog_view.h"
#include "app/sheet/form_dialogs_view.h"
#include "app/window/document_dialogs_view.h"

#include "app/dialogs/dialog_rig.h"
#include "i18n/qv_strings.h"
#include "support/qstring_printer.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace question_cards_test {

namespace {

// A question card as it opens, and what it answered (none while open), written out.
using Answer = std::shared_ptr<std::optional<QString>>;

// One row of the table. The open function must leave its card showing on the given rig and hand
// back the slot without waiting for an answer.
struct Card {
    const char* name;
    std::function<Answer(DialogRig&)> open;
    const char* pressedByEnter;  // the label of the button drawn as the default
    const char* expected;        // its answer
};

// T cannot be deduced from a lambda or a plain function passed as std::function, so the calls name
// it, as in answerOf<bool>.
template <typename T>
Answer answerOf(Pending<T> pending, std::function<QString(const T&)> text)
{
    // The callback shares ownership of the slot, because this function returns long before the
    // card is answered.
    auto answer = std::make_shared<std::optional<QString>>();
    pending.then([answer, text](const T& value) { *answer = text(value); });
    return answer;
}

QString yesNo(const bool& yes)
{
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

}  // namespace

// Every question card: Enter presses the button drawn as the default (the primary one), wherever the
// card puts the keyboard when it opens.
TEST(QuestionCards, EnterPressesTheButtonDrawnAsTheDefault)
{
    // Declared ahead of the table because a lambda captures it by reference and runs later, in the
    // loop.
    const std::vector<bar_form::TimeSigOverflow> overflow{{3, 1, 2}};
    const Card cards[] = {
        {"time signature",
         [](DialogRig& rig) {
             // This object is gone when the lambda returns, while the card stays open on the rig's
             // window. The answer has to arrive without it.
             QtSheetDialogs sheet(&rig.window, [] { return AppLanguage::en; });
             // The 3/4 handed in is confirmed untouched, so the expected answer is the same 3/4.
             return answerOf<std::optional<TimeSig>>(sheet.showTimeSigDialog(5, TimeSig{3, 4}),
                                                     [](const std::optional<TimeSig>& t) {
                                                         return t ? QStringLiteral("%1/%2").arg(t->num).arg(t->den)
                                                                  : QStringLiteral("none");
                                                     });
         },
         "Set", "3/4"},
        {"time-signature cut",
         [&overflow](DialogRig& rig) {
             QtSheetDialogs sheet(&rig.window, [] { return AppLanguage::en; });
             return answerOf<bool>(sheet.showTimeSigCutDialog(overflow), yesNo);
         },
         "Cut and set", "yes"},
        {"own notes",
         [](DialogRig& rig) {
             QtSheetDialogs sheet(&rig.window, [] { return AppLanguage::en; });
             return answerOf<bool>(sheet.showManualNotesHelp(), yesNo);
         },
         "Remove own notes", "yes"},
        {"factory reset",
         [](DialogRig& rig) {
             return answerOf<bool>(confirmResetDefaults(&rig.window, QvStrings(AppLanguage::en)), yesNo);
         },
         "Reset", "yes"},
        {"first save",
         [](DialogRig& rig) {
             QvDocumentDialogs questions(rig.settings, &rig.window);
             return answerOf<bool>(questions.showFirstSaveDialog(), yesNo);
         },
         "Save As…", "yes"},
        {"discard changes",
         [](DialogRig& rig) {
             QvDocumentDialogs questions(rig.settings, &rig.window);
             return answerOf<std::optional<DiscardChoice>>(
                 questions.showDiscardChangesDialog(), [](const std::optional<DiscardChoice>& c) {
                     // An empty optional compares unequal to save, so a dismissed card reads
                     // "other" just like a different choice.
                     return c == DiscardChoice::save ? QStringLiteral("save") : QStringLiteral("other");
                 });
         },
         "Save", "save"},
        {"quit",
         [](DialogRig& rig) {
             QvDocumentDialogs questions(rig.settings, &rig.window);
             return answerOf<QuitChoice>(questions.showQuitConfirm(QStringLiteral("Save the changes?")),
                                         [](const QuitChoice& c) {
                                             return c == QuitChoice::save ? QStringLiteral("save")
                                                                          : QStringLiteral("other");
                                         });
         },
         "Save", "save"},
        {"file changed elsewhere",
         [](DialogRig& rig) {
             QvDocumentDialogs questions(rig.settings, &rig.window);
             return answerOf<FileChangedChoice>(questions.showFileChangedQuestion(QStringLiteral("Blues.vrn")),
                                                [](const FileChangedChoice& c) {
                                                    return c == FileChangedChoice::saveAs ? QStringLiteral("save as")
                                                                                          : QStringLiteral("other");
                                                });
         },
         "Save As…", "save as"},
        {"backup",
         [](DialogRig& rig) {
             QvDocumentDialogs questions(rig.settings, &rig.window);
             return answerOf<std::optional<bool>>(questions.showBackupQuestion({QStringLiteral("Blues, 10:15")}),
                                                  [](const std::optional<bool>& restore) {
                                                      // Comparing with true matters: testing the optional
                                                      // itself would also accept one that holds false.
                                                      return restore == true ? QStringLiteral("restore")
                                                                             : QStringLiteral("other");
                                                  });
         },
         "Restore", "restore"},
    };
    for (const Card& card : cards) {
        SCOPED_TRACE(card.name);
        // A new rig for each card, so the count of one dialog below holds for each row.
        DialogRig rig;
        const Answer answer = card.open(rig);
        // A failed ASSERT leaves the whole test, so the rows after it are not tried. The trace
        // above names the card it stopped at.
        ASSERT_EQ(rig.dialogs().size(), 1u);
        QvOverlayDialog* dialog = rig.dialogs()[0];
        QvDialogButton* drawn = DialogRig::button(dialog->card(), QString::fromUtf8(card.pressedByEnter));
        ASSERT_NE(drawn, nullptr);
        // Being drawn as primary and being the dialog's default button are separate properties;
        // the two checks here hold them together.
        EXPECT_TRUE(drawn->primary()) << "the fixture names the button drawn as the default";
        EXPECT_EQ(dialog->defaultButton(), drawn);
        // The key goes to the focused widget, not straight to the drawn button, which would test
        // only that button's own key handling.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Return);
        ASSERT_TRUE(answer->has_value()) << "Enter left the card open";
        // The first star follows the shared pointer, the second reads the optional, which is
        // allowed only after the has_value check.
        EXPECT_EQ(**answer, QString::fromUtf8(card.expected));
        EXPECT_TRUE(rig.dialogs().empty());
        DialogRig::settle();
    }
}

}  // namespace question_cards_test
