// Every dialog is finished with the keyboard alone: what takes a click takes the keyboard too.

#include "app/dialogs/every_dialog.h"
#include "app/sheet/form_popups_view.h"
#include "support/qstring_printer.h"
#include "widgets/focus_ring.h"
#include "widgets/tap_area.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <typeinfo>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace dialog_keys_test {

using every_dialog::Dialog;
using every_dialog::dialogs;
using every_dialog::Rig;

namespace {

std::string nameOf(const QWidget* w)
{
    const QString text = w->property("text").toString();
    return (w->objectName().isEmpty() ? QString() : w->objectName() + u' ').toStdString() + typeid(*w).name()
        + (text.isEmpty() ? std::string() : " \"" + text.toStdString() + "\"");
}

// The controls of the card that answer a click: those that show the click pointer.
QList<QWidget*> clickable(const QWidget* card)
{
    QList<QWidget*> out;
    for (QWidget* w : card->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && w->testAttribute(Qt::WA_SetCursor)
            && w->cursor().shape() == Qt::PointingHandCursor)
            out << w;
    }
    return out;
}

// Whether a key does something where the keyboard stands: a control that answers a click (Space and
// Enter press it) or one that takes keys of its own (text, a slider, a list).
bool pressable(const QWidget* w, const QList<QWidget*>& clicked)
{
    return clicked.contains(w) || qobject_cast<const QvTapArea*>(w) || qobject_cast<const QAbstractButton*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSlider*>(w)
        || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w);
}

}  // namespace

// Tab walks every control that answers a click, and the ring marks each one the keyboard is on; each
// place Tab stops at is a control a key presses or types into, never the bare card.
TEST(DialogKeys, TabReachesEveryControlThatTakesAClickAndTheRingMarksIt)
{
    for (const Dialog& dialog : dialogs()) {
        SCOPED_TRACE(dialog.name);
        Rig rig(AppLanguage::en);
        dialog.open(rig);
        rig.clock.flush();
        const std::vector<QvOverlayDialog*> open = rig.dialogs();
        ASSERT_FALSE(open.empty()) << "the dialog did not open";
        QvOverlayDialog* top = open.back();
        QCoreApplication::processEvents();
        const QList<QWidget*> wanted = clickable(top->card());
        QSet<QWidget*> reached;
        for (int i = 0; i < 3 * int(wanted.size()) + 8; ++i) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            QTest::keyClick(at, Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !top->card()->isAncestorOf(focus)) {
                ADD_FAILURE() << "Tab left the card";
                break;
            }
            EXPECT_EQ(top->focusRing()->target(), focus) << nameOf(focus);
            if (!reached.contains(focus))
                EXPECT_TRUE(pressable(focus, wanted)) << nameOf(focus) << " is a Tab stop no key presses";
            reached << focus;
        }
        // A control takes the keyboard itself or through the part of it that does (a row's box).
        const auto takesKeyboard = [&reached](const QWidget* w) {
            for (const QWidget* r : reached)
                if (r == w || w->isAncestorOf(r))
                    return true;
            return false;
        };
        for (QWidget* w : wanted)
            EXPECT_TRUE(takesKeyboard(w)) << nameOf(w) << " takes a click but not the keyboard";
        for (QvOverlayDialog* d : rig.dialogs())
            d->close();
        DialogRig::settle();
    }
}

// The controls the program draws itself answer Space and Enter, from the main keys and from the
// number pad, as they answer a click, once Tab has taken the keyboard to them.
TEST(DialogKeys, SpaceAndEnterPressAControlDrawnByHandAsAClickDoes)
{
    struct Row {
        const char* name;
        std::function<void(Rig&)> open;
        std::function<QWidget*(QWidget* card)> control;
        std::function<QString(QWidget* card, Rig&)> shown;  // what the control changes
        const char* afterSpace;
        const char* afterEnter;
        const char* afterKeypadEnter;
    };
    const auto harmony = [](Rig& r) {
        showHarmonyAnalysisDialog(&r.window, r.analysis(), &r.engine, every_dialog::sungSong());
        r.work.finishAll();
    };
    const Row rows[] = {
        {"time signature: the numerator's up arrow",
         [](Rig& r) { r.sheet().showTimeSigDialog(5, TimeSig{3, 4}); },
         [](QWidget* card) { return card->findChild<TimeSigDialog*>()->numerator()->upArrow(); },
         [](QWidget* card, Rig&) { return card->findChild<TimeSigDialog*>()->numerator()->text(); }, "4", "5", "6"},
        {"song header: major or minor",
         [](Rig& r) {
             showHeaderSettingsDialog(&r.window, r.strings(), Song{}, [](const Song&) {}, [](const QString&) {}, true,
                                      [] { return Pending<Done>(); });
         },
         [](QWidget* card) { return card->findChild<HeaderSettingsPanel*>()->modeToggle(); },
         [](QWidget* card, Rig&) {
             return card->findChild<HeaderSettingsPanel*>()->modeToggle()->isMinor() ? QStringLiteral("minor")
                                                                                      : QStringLiteral("major");
         },
         "minor", "major", "minor"},
        {"harmony analysis: the sevenths switch",
         harmony,
         [](QWidget* card) { return card->findChildren<QWidget*>(QStringLiteral("qvHarmonySwitch")).last(); },
         [](QWidget*, Rig& r) {
             return r.settings.settings().harmonySevenths ? QStringLiteral("sevenths") : QStringLiteral("triads");
         },
         "sevenths", "triads", "sevenths"},
        {"harmony analysis: the explanation of the sevenths switch",
         harmony,
         [](QWidget* card) { return card->findChildren<QWidget*>(QStringLiteral("qvHarmonyExplain")).last(); },
         [](QWidget* card, Rig& r) {
             for (const QLabel* label : card->findChildren<QLabel*>())
                 if (label->text() == r.strings().harmonySeventhsHint())
                     return label->isVisible() ? QStringLiteral("unfolded") : QStringLiteral("folded");
             return QString();
         },
         "unfolded", "folded", "unfolded"},
        {"lyrics: the tab of verse 2",
         [](Rig& r) { showLyricsEditorDialog(&r.window, r.settings, every_dialog::lyricsInput()); },
         [](QWidget* card) { return card->findChildren<LyricsVerseTab*>().value(1); },
         [](QWidget* card, Rig&) {
             for (LyricsVerseTab* tab : card->findChildren<LyricsVerseTab*>())
                 if (tab->selected())
                     return tab->shownText();
             return QString();
         },
         "Verse 2", "Verse 2", "Verse 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(AppLanguage::en);
        row.open(rig);
        rig.clock.flush();
        ASSERT_FALSE(rig.dialogs().empty());
        QWidget* card = rig.dialogs().back()->card();
        QWidget* control = row.control(card);
        ASSERT_NE(control, nullptr);
        struct Press {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char* expected;
        };
        const Press presses[] = {{"Space", Qt::Key_Space, Qt::NoModifier, row.afterSpace},
                                 {"Enter", Qt::Key_Return, Qt::NoModifier, row.afterEnter},
                                 {"Enter of the number pad", Qt::Key_Enter, Qt::KeypadModifier, row.afterKeypadEnter}};
        for (const Press& press : presses) {
            for (int i = 0; i < 60 && QApplication::focusWidget() != control; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), control) << "Tab does not reach it";
            QTest::keyClick(control, press.key, press.modifiers);
            EXPECT_EQ(row.shown(card, rig), QString::fromUtf8(press.expected)) << press.name;
            ASSERT_FALSE(rig.dialogs().empty()) << press.name << " closed the dialog";
        }
        for (QvOverlayDialog* d : rig.dialogs())
            d->close();
        DialogRig::settle();
    }
}

}  // namespace dialog_keys_test
