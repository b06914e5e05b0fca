#include "widgets/bounded_text_fields.h"

#include "model/vrn_file.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace bounded_text_fields_test {

namespace {

const QString kNote = QStringLiteral("\U0001F3B5");  // two code units

bool holdsHalfACharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool high = text.at(i).isHighSurrogate();
        const bool low = text.at(i).isLowSurrogate();
        if ((high && (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate())) ||
            (low && (i == 0 || !text.at(i - 1).isHighSurrogate())))
            return true;
    }
    return false;
}

// A paste where the field's bound of ten falls inside the note, wherever the paste lands: the field
// keeps the paste up to the note, and the cursor stands behind what it kept.
TEST(BoundSongTextField, APasteAcrossTheBoundStopsBeforeTheCharacter)
{
    struct Case {
        const char* name;
        QString held;
        int selectionStart;
        int selectionLength;  // the cursor alone when 0
        QString pasted;
        QString kept;
        int cursor;
    };
    const Case cases[] = {
        {"into an empty field", QString(), 0, 0, QStringLiteral("abcdefghi") + kNote + QStringLiteral("xyz"),
         QStringLiteral("abcdefghi"), 9},
        {"between the field's letters", QStringLiteral("abcd"), 2, 0, QStringLiteral("12345") + kNote,
         QStringLiteral("ab12345cd"), 7},
        {"over a selection of a full field", QStringLiteral("abcdefghij"), 2, 2, QStringLiteral("1") + kNote,
         QStringLiteral("ab1efghij"), 3},
        {"a note that fits is kept whole", QStringLiteral("abcdef"), 6, 0, QStringLiteral("gh") + kNote + u'!',
         QStringLiteral("abcdefgh") + kNote, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit field;
        boundSongTextField(&field, 10);
        field.setText(c.held);
        field.setSelection(c.selectionStart, c.selectionLength);
        if (c.selectionLength == 0)
            field.setCursorPosition(c.selectionStart);
        QGuiApplication::clipboard()->setText(c.pasted);
        field.paste();
        EXPECT_EQ(field.text(), c.kept);
        EXPECT_EQ(field.cursorPosition(), c.cursor);
        EXPECT_FALSE(holdsHalfACharacter(field.text()));
    }
}

// A text set from outside (a song's title, a chord) is cut as the song file's reader cuts it.
TEST(BoundSongTextField, ASetTextIsCutAsTheFileReaderCutsIt)
{
    for (const QString& text : {QString(499, u'a') + kNote + QStringLiteral("tail"), QString(498, u'a') + kNote + u'b',
                                QString(700, u'z')}) {
        QLineEdit field;
        boundSongTextField(&field, VrnTextBounds::kTitle);
        field.setText(text);
        const QByteArray file = R"({"formatVersion":1,"song":{"title":")" + text.toUtf8() + R"(","bars":[]}})";
        EXPECT_EQ(field.text(), VrnFile::decodeUtf8(file).title) << text.size();
        EXPECT_FALSE(holdsHalfACharacter(field.text()));
    }
}

// Whatever a text brings as its line breaks, the field holds one "\n" for each; rich text comes as
// its plain text; the cut is handed what will be inserted and where.
TEST(CutPasteTextFields, APasteIsCutAsLinesAtTheCursor)
{
    QString seen;
    int seenAt = -1;
    CutPastePlainTextEdit field([&](QStringView before, const QString& inserted, QStringView) {
        seen = inserted;
        seenAt = int(before.size());
        return inserted.left(7);
    });
    field.setPlainText(QStringLiteral("[]"));
    QTextCursor cursor = field.textCursor();
    cursor.setPosition(1);
    field.setTextCursor(cursor);
    auto* data = new QMimeData;  // the clipboard takes it
    data->setText(QStringLiteral("a\r\nb\rc\u2028d\u2029e"));
    data->setHtml(QStringLiteral("<b>not this</b>"));
    QGuiApplication::clipboard()->setMimeData(data);
    field.paste();
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(seen, QStringLiteral("a\nb\nc\nd\ne"));
    EXPECT_EQ(seenAt, 1);
    EXPECT_EQ(field.toPlainText(), QStringLiteral("[a\nb\nc\nd]"));
    EXPECT_EQ(field.textCursor().position(), 8);
}

}  // namespace

}  // namespace bounded_text_fields_test
