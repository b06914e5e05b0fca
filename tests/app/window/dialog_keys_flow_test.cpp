#include "real_dialogs_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "support/qstring_printer.h"
#include "widgets/focus_ring.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// The dialogs worked with the keys alone in the real window: Tab walks the song header in the order
// its controls are drawn, the ring around the control with the keyboard is drawn whole, the shortcuts
// list scrolls with the keys, and Escape in the lyrics editor asks before typed verses are lost.
namespace dialog_keys_flow_test {

namespace {

class DialogKeysFlow : public RealDialogsWindow {
protected:
    // The song header by the keys: its entry is the first of the Tools menu.
    HeaderSettingsPanel* headerByKeys()
    {
        key(Qt::Key_O, Qt::AltModifier);
        key(Qt::Key_Return);
        return find<HeaderSettingsPanel>();
    }

    // The control of the song header that has the keyboard.
    static QString withKeys(HeaderSettingsPanel* p)
    {
        const QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("(nothing)");
        const std::pair<const QWidget*, const char*> named[] = {
            {p->titleField(), "title"},
            {p->composerField(), "composer"},
            {p->tempoField(), "tempo"},
            {p->styleField(), "style"},
            {p->styleList(), "style list"},
            {p->feelList(), "feel"},
            {p->clefList(), "clef"},
            {p->modeToggle(), "major/minor"},
            {p->keyList(), "key list"},
            {p->keyHelpButton(), "?"},
            {p->numerator()->upArrow(), "numerator up"},
            {p->numerator()->downArrow(), "numerator down"},
            {p->denominator()->upArrow(), "denominator up"},
            {p->denominator()->downArrow(), "denominator down"},
            {p->transposition()->upArrow(), "transposition up"},
            {p->transposition()->downArrow(), "transposition down"},
        };
        for (const auto& [control, name] : named)
            if (focus == control || control->isAncestorOf(focus))
                return QString::fromLatin1(name);
        if (const auto* button = dynamic_cast<const QvDialogButton*>(focus))
            return button->text();
        return QString::fromLatin1(focus->metaObject()->className());
    }

    // Whether the ring around the control with the keyboard is shown whole: none of it lies outside
    // a widget it is drawn in, up to the dialog's card.
    QString ring()
    {
        for (QWidget* r : window.findChildren<QWidget*>(QStringLiteral("qvFocusRing"))) {
            if (!r->isVisible())
                continue;
            for (QWidget* in = r->parentWidget(); in; in = in->parentWidget()) {
                if (!in->rect().contains(QRect(r->mapTo(in, QPoint(0, 0)), r->size())))
                    return QStringLiteral("cut off by ") + QString::fromLatin1(in->metaObject()->className());
                if (in->objectName() == QStringLiteral("qvDialogCard"))
                    break;
            }
            return QStringLiteral("whole");
        }
        return QStringLiteral("none");
    }

    // Tab from the title round the dialog back to it: the controls in the order Tab reaches them, and
    // the ring at each that is not drawn whole.
    QStringList walk(HeaderSettingsPanel* p, QStringList& rings)
    {
        QStringList order;
        for (int i = 0; i < 30; ++i) {
            key(Qt::Key_Tab);
            const QString at = withKeys(p);
            if (const QString r = ring(); r != QStringLiteral("whole"))
                rings << at + QStringLiteral(": ") + r;
            if (at == QStringLiteral("title"))
                break;
            order << at;
        }
        return order;
    }
};

const QStringList kDrawnOrder = {
    QStringLiteral("composer"),         QStringLiteral("tempo"),
    QStringLiteral("style"),            QStringLiteral("style list"),
    QStringLiteral("feel"),             QStringLiteral("clef"),
    QStringLiteral("major/minor"),      QStringLiteral("key list"),
    QStringLiteral("?"),                QStringLiteral("numerator up"),
    QStringLiteral("numerator down"),   QStringLiteral("denominator up"),
    QStringLiteral("denominator down"), QStringLiteral("transposition up"),
    QStringLiteral("transposition down"), QStringLiteral("Close"),
};

}  // namespace

// Tab walks the song header top to bottom and, within a row, left to right, also after major or
// minor built the key list anew; the ring around each control is drawn whole.
TEST_F(DialogKeysFlow, TabWalksTheSongHeaderInTheOrderItIsDrawnWithTheWholeRingOnEach)
{
    settings.setLanguage(AppLanguage::en);
    settle();
    HeaderSettingsPanel* panel = headerByKeys();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(withKeys(panel), QStringLiteral("title"));
    QStringList rings;
    EXPECT_EQ(walk(panel, rings), kDrawnOrder);
    EXPECT_EQ(rings, QStringList());

    // Space on major/minor: the song turns to A minor and the list shows the minor keys.
    for (int i = 0; i < 7; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(withKeys(panel), QStringLiteral("major/minor"));
    key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(song().keyName, QStringLiteral("a-Moll"));
    for (int i = 0; i < 30 && withKeys(panel) != QStringLiteral("title"); ++i)
        key(Qt::Key_Tab);
    rings.clear();
    EXPECT_EQ(walk(panel, rings), kDrawnOrder) << "after the key list was built anew";
    EXPECT_EQ(rings, QStringList());
    key(Qt::Key_Escape);
    EXPECT_EQ(topDialog(), nullptr);
}

// The shortcuts list takes the keys when it opens: the arrows, Page Down, End and Home scroll it, and
// Enter and Escape still close the dialog.
TEST_F(DialogKeysFlow, TheShortcutsListScrollsWithTheKeys)
{
    settings.setLanguage(AppLanguage::en);
    settle();
    for (const Qt::Key closing : {Qt::Key_Return, Qt::Key_Escape}) {
        key(Qt::Key_S, Qt::AltModifier);
        auto* list = window.findChild<QScrollArea*>(QStringLiteral("qvShortcutsList"));
        ASSERT_NE(list, nullptr) << (topDialog() ? topDialog()->objectName().toStdString() : "no dialog");
        const QScrollBar* bar = list->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 2 * bar->singleStep()) << "the list is longer than the dialog";
        EXPECT_EQ(bar->value(), 0);
        key(Qt::Key_Up);
        EXPECT_EQ(bar->value(), 0);
        key(Qt::Key_Down);
        EXPECT_EQ(bar->value(), bar->singleStep());
        key(Qt::Key_End);
        EXPECT_EQ(bar->value(), bar->maximum()) << "the general section at the end is in sight";
        key(Qt::Key_Up);
        EXPECT_EQ(bar->value(), bar->maximum() - bar->singleStep());
        key(Qt::Key_Home);
        EXPECT_EQ(bar->value(), 0);
        key(Qt::Key_PageDown);
        EXPECT_EQ(bar->value(), std::min(bar->pageStep(), bar->maximum()));
        key(Qt::Key_PageUp);
        EXPECT_EQ(bar->value(), 0);
        key(closing);
        EXPECT_EQ(topDialog(), nullptr);
    }
}

// Escape in the lyrics editor while it holds verses typed and not applied asks, as closing a changed
// song does: keep editing (also Escape on the question), discard, or apply (the default). Without
// changes it closes at once.
TEST_F(DialogKeysFlow, EscapeInTheLyricsEditorAsksBeforeTypedVersesAreLost)
{
    settings.setLanguage(AppLanguage::en);
    settle();
    const auto lyrics = [this] {
        return song().bars[0]->lyrics + u'|' + song().bars[1]->lyrics;
    };
    const auto lyricsEditor = [this] {
        QvOverlayDialog* d = window.findChild<QvOverlayDialog*>(QStringLiteral("qvLyricsEditor"));
        return d && d->isOpen() ? d : nullptr;
    };
    // The dialog in front: the lyrics question or another, and its buttons.
    const auto asked = [this] {
        QvOverlayDialog* d = topDialog();
        if (!d)
            return QStringLiteral("nothing");
        QStringList buttons;
        for (const QvDialogButton* b : d->findChildren<QvDialogButton*>())
            buttons << b->text();
        const bool lyricsQuestion = dialogText().contains(
            QStringLiteral("The lyrics hold changes that are not applied yet. Apply them before closing?"));
        return (lyricsQuestion ? QStringLiteral("the lyrics question: ") : QStringLiteral("another dialog: "))
            + buttons.join(QStringLiteral(" | "));
    };
    const QString question = QStringLiteral("the lyrics question: Keep editing | Discard | Apply");
    const auto open = [this, &lyricsEditor] {
        key(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
        return lyricsEditor() != nullptr;
    };
    const auto typeVerse = [this](const QString& text) {
        for (const QChar c : text)
            key(Qt::Key(c.toUpper().unicode()), Qt::NoModifier, QString(c));
    };

    ASSERT_TRUE(open());
    typeVerse(QStringLiteral("amazing : grace"));
    key(Qt::Key_Escape);
    ASSERT_NE(lyricsEditor(), nullptr) << "Escape threw the typed verse away";
    EXPECT_EQ(asked(), question);
    EXPECT_EQ(lyrics(), QStringLiteral("|"));

    // Escape on the question keeps editing: the verse is still there, and typing goes on in it.
    key(Qt::Key_Escape);
    ASSERT_NE(lyricsEditor(), nullptr);
    EXPECT_EQ(topDialog(), lyricsEditor());
    typeVerse(QStringLiteral("s"));
    EXPECT_EQ(lyrics(), QStringLiteral("|"));

    // Discard, reached with Shift+Tab from Apply and pressed with Space: the song keeps no lyrics.
    key(Qt::Key_Escape);
    ASSERT_EQ(asked(), question);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(lyricsEditor(), nullptr);
    EXPECT_EQ(lyrics(), QStringLiteral("|"));

    // Enter on the question applies, as one undo step.
    ASSERT_TRUE(open());
    typeVerse(QStringLiteral("amazing : grace"));
    key(Qt::Key_Escape);
    ASSERT_EQ(asked(), question);
    key(Qt::Key_Return);
    EXPECT_EQ(lyricsEditor(), nullptr);
    EXPECT_EQ(lyrics(), QStringLiteral("amazing|grace"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lyrics(), QStringLiteral("|"));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(lyrics(), QStringLiteral("amazing|grace"));

    // A click beside the card asks too; Discard leaves the song as it was.
    ASSERT_TRUE(open());
    typeVerse(QStringLiteral(" x"));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_EQ(asked(), question);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(lyricsEditor(), nullptr);
    EXPECT_EQ(lyrics(), QStringLiteral("amazing|grace"));

    // Nothing typed: Escape closes at once.
    ASSERT_TRUE(open());
    key(Qt::Key_Escape);
    EXPECT_EQ(lyricsEditor(), nullptr);
    EXPECT_EQ(topDialog(), nullptr);
    EXPECT_EQ(lyrics(), QStringLiteral("amazing|grace"));
}

}  // namespace dialog_keys_flow_test
