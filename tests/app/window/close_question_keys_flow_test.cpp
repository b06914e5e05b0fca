#include "real_dialogs_rig.h"

#include "support/qstring_printer.h"
#include "widgets/focus_ring.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The close question of a changed song answered with the keyboard alone: the keys walk its buttons,
// a ring shows where the keyboard is, and Enter or Space press that button.
namespace close_question_keys_flow_test {

namespace {

struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class CloseQuestionKeys : public RealDialogsWindow {
protected:
    // A second tab with a chord typed into it, and Ctrl+W: the question over the window.
    void askToCloseAChangedSong()
    {
        key(Qt::Key_N, Qt::ControlModifier);
        ASSERT_EQ(state->tabs().size(), 2u);
        typeChord(0, QStringLiteral("C"));
        ASSERT_TRUE(state->aktiv().songInfoBus.dirty());
        key(Qt::Key_W, Qt::ControlModifier);
        ASSERT_NE(topDialog(), nullptr);
        ASSERT_TRUE(dialogText().contains(QStringLiteral("before closing the tab")));
    }
    QvDialogButton* button(const QString& label)
    {
        for (QvDialogButton* b : topDialog()->card()->findChildren<QvDialogButton*>())
            if (b->text() == label)
                return b;
        return nullptr;
    }
};

}  // namespace

// Discard is reached from the button the question opens on (Save) by every way the keys walk, and
// pressed by Enter and by Space: the tab goes unsaved.
TEST_F(CloseQuestionKeys, TabShiftTabOrTheArrowsReachDiscardAndEnterOrSpacePressIt)
{
    struct Way {
        const char* name;
        std::vector<KeyPress> walk;
        Qt::Key press;
    };
    const Way ways[] = {
        {"Tab, Tab, Enter", {{Qt::Key_Tab}, {Qt::Key_Tab}}, Qt::Key_Return},
        {"Shift+Tab, Space", {{Qt::Key_Backtab, Qt::ShiftModifier}}, Qt::Key_Space},
        {"Left, Enter", {{Qt::Key_Left}}, Qt::Key_Return},
        {"Down, Down, Space", {{Qt::Key_Down}, {Qt::Key_Down}}, Qt::Key_Space},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        askToCloseAChangedSong();
        if (HasFatalFailure())
            return;
        QvOverlayDialog* question = topDialog();
        for (const KeyPress& k : way.walk)
            key(k.key, k.modifiers);
        ASSERT_EQ(topDialog(), question);
        QvDialogButton* discard = button(QStringLiteral("Discard"));
        ASSERT_NE(discard, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), discard);
        EXPECT_EQ(question->focusRing()->target(), discard) << "the keyboard's button is not marked";
        key(way.press);
        EXPECT_TRUE(files.saveRequests.empty()) << "Save was pressed";
        ASSERT_EQ(topDialog(), nullptr);
        ASSERT_EQ(state->tabs().size(), 1u) << "the changed tab is still open";
    }
}

// Walked round, the keys come back to the button the question opened on; Escape still cancels.
TEST_F(CloseQuestionKeys, TheKeysWalkTheButtonsRoundAndEscapeKeepsTheTab)
{
    askToCloseAChangedSong();
    if (HasFatalFailure())
        return;
    QvOverlayDialog* question = topDialog();
    QStringList walked;
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Right);
        auto* focus = dynamic_cast<QvDialogButton*>(QApplication::focusWidget());
        ASSERT_NE(focus, nullptr);
        walked << focus->text();
        EXPECT_EQ(question->focusRing()->target(), focus);
    }
    EXPECT_EQ(walked, (QStringList{"Cancel", "Discard", "Save", "Cancel"}));
    key(Qt::Key_Escape);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(state->tabs().size(), 2u);
    EXPECT_TRUE(state->aktiv().songInfoBus.dirty());
    EXPECT_TRUE(files.saveRequests.empty());
}

}  // namespace close_question_keys_flow_test
