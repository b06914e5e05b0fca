#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextEdit>

#include <functional>
#include <utility>

class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QMimeData;
class QTextCursor;
class QWidget;

// Holds a one-line field to the bound of the song text it edits. Qt's own maximum length cuts what is
// pasted, dropped or set by UTF-16 code units, which can leave the first half of a character (an
// emoji, a rare CJK character) before the cursor; the field then keeps that cut one unit shorter,
// before the character, by the rule the song file's readers cut with.
void boundSongTextField(QLineEdit* field, qsizetype bound);

// The text a paste or drop brings, with its line breaks as a text field holds them: "\r\n", "\r",
// U+2028 and U+2029 each as one "\n". A null text when it brings none.
QString insertedLines(const QMimeData* source);

// What a multi-line field keeps of a text about to be inserted at the cursor (whose selection, if
// any, the text replaces).
using InsertionCut = std::function<QString(const QString& inserted, const QTextCursor& at)>;

// Inserts what the cut keeps of a paste or drop at the field's cursor.
void insertCutText(QTextEdit& field, const QMimeData* source, const InsertionCut& cut);
void insertCutText(QPlainTextEdit& field, const QMimeData* source, const InsertionCut& cut);

// A key or input method that types text inserts only what the cut keeps of it: nothing once the field
// holds all it keeps. True when the event was taken so; false for any other event, and for text the
// cut keeps whole, which the field then inserts as it always does.
bool insertCutTyping(QTextEdit& field, QKeyEvent* event, const InsertionCut& cut);
bool insertCutTyping(QPlainTextEdit& field, QKeyEvent* event, const InsertionCut& cut);
bool insertCutTyping(QTextEdit& field, QInputMethodEvent* event, const InsertionCut& cut);
bool insertCutTyping(QPlainTextEdit& field, QInputMethodEvent* event, const InsertionCut& cut);

// Multi-line fields that take no more than they keep: a paste or drop is cut before it is inserted (a
// text of megabytes would otherwise be laid out whole on the interface thread before anything cut
// it), and so is what is typed, so that what the field shows is what it keeps. Rich text is taken as
// its plain text.
template <typename Edit>
class CutPasteEdit : public Edit {
public:
    explicit CutPasteEdit(InsertionCut cut, QWidget* parent = nullptr) : Edit(parent), cut_(std::move(cut)) {}

protected:
    void insertFromMimeData(const QMimeData* source) override { insertCutText(*this, source, cut_); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!insertCutTyping(*this, event, cut_))
            Edit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (!insertCutTyping(*this, event, cut_))
            Edit::inputMethodEvent(event);
    }

private:
    InsertionCut cut_;
};

using CutPasteTextEdit = CutPasteEdit<QTextEdit>;
using CutPastePlainTextEdit = CutPasteEdit<QPlainTextEdit>;
