#include "real_dialogs_rig.h"

#include "app/dialogs/header_settings_dialog_view.h"
#include "app/menu/menu_bar_parts.h"
#include "model/example_songs.h"
#include "support/qstring_printer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// The song header opened over an example song whose composer is longer than its field, and again
// after longer texts were typed: every field opens showing the start of its text, and the song
// keeps what was typed. Checked in the real window, in each language.
namespace header_fields_flow_test {

namespace {

class HeaderFieldsFlow : public RealDialogsWindow, public ::testing::WithParamInterface<AppLanguage> {
protected:
    // The character the field shows first at its left edge: 0 while its text is shown from the start.
    static int firstShown(QLineEdit* field)
    {
        const QRect inside = field->contentsRect();
        return field->cursorPositionAt(QPoint(inside.left() + 4, inside.center().y()));
    }
    // The header's text fields by name, with what each shows first.
    static QString shownFrom(HeaderSettingsPanel* panel)
    {
        return QStringLiteral("title %1, composer %2, style %3, tempo %4")
            .arg(firstShown(panel->titleField()))
            .arg(firstShown(panel->composerField()))
            .arg(firstShown(panel->styleField()))
            .arg(firstShown(panel->tempoField()));
    }
};

const QString kAllFromTheStart = QStringLiteral("title 0, composer 0, style 0, tempo 0");

}  // namespace

TEST_P(HeaderFieldsFlow, EveryFieldOpensShowingTheStartOfItsText)
{
    settings.setLanguage(GetParam());
    settle();
    state->beispielLaden(exampleSongs().front());
    settle();
    ASSERT_EQ(song().composer, QStringLiteral("Text: John Newton; Melodie: New Britain"));

    HeaderSettingsPanel* panel = openHeader();
    ASSERT_NE(panel, nullptr);
    QLineEdit* composer = panel->composerField();
    ASSERT_GT(composer->fontMetrics().horizontalAdvance(composer->text()), composer->width())
        << "the composer is longer than its field";
    EXPECT_EQ(shownFrom(panel), kAllFromTheStart);

    // Longer texts typed into the title (it has the keyboard) and the style, then the dialog closed.
    const QString title = QStringLiteral("Amazing Grace (How Sweet the Sound), Verses One to Four");
    const QString style = QStringLiteral("Slow gospel ballad in three");
    ASSERT_EQ(QApplication::focusWidget(), panel->titleField());
    key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(panel->titleField(), title);
    QTest::mouseClick(panel->styleField(), Qt::LeftButton);
    panel->styleField()->selectAll();
    QTest::keyClicks(panel->styleField(), style);
    key(Qt::Key_Escape);
    ASSERT_EQ(topDialog(), nullptr);
    EXPECT_EQ(song().title, title);
    EXPECT_EQ(song().playStyle, style);
    EXPECT_EQ(song().composer, QStringLiteral("Text: John Newton; Melodie: New Britain"));

    panel = openHeader();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleField()->text(), title);
    EXPECT_EQ(panel->styleField()->text(), style);
    EXPECT_EQ(shownFrom(panel), kAllFromTheStart);
    key(Qt::Key_Escape);
    EXPECT_EQ(song().title, title) << "opening and closing changes nothing";
    EXPECT_EQ(song().playStyle, style);
}

INSTANTIATE_TEST_SUITE_P(Languages, HeaderFieldsFlow,
                         ::testing::Values(AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it));

}  // namespace header_fields_flow_test
