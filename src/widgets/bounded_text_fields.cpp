#include "widgets/bounded_text_fields.h"

#include "model/vrn_file.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <QValidator>

namespace {

// Qt applies the maximum length before it asks the validator, so the validator sees the cut already
// made: the field is full and the insertion ends at the cursor.
class WholeCharacterBound : public QValidator {
public:
    WholeCharacterBound(qsizetype bound, QObject* parent) : QValidator(parent), bound_(bound) {}

    State validate(QString& text, int& pos) const override
    {
        if (text.size() < bound_ || pos <= 0 || pos > text.size())
            return Acceptable;
        const qsizetype kept = cutBeforeCharacter(text, pos);
        // A cursor between the halves of a whole character is no cut of Qt's.
        const bool wholeAfter = pos < text.size() && text.at(pos).isLowSurrogate();
        if (kept < pos && !wholeAfter) {
            text.remove(kept, pos - kept);
            pos = int(kept);
        }
        return Acceptable;
    }

private:
    qsizetype bound_;
};

// Inserts what the cut keeps of the typed text; false when it keeps it whole.
template <typename Edit>
bool insertTypedCut(Edit& edit, const QString& typed, const InsertionCut& cut)
{
    QTextCursor at = edit.textCursor();
    const QString kept = cut(typed, at);
    if (kept == typed)
        return false;
    if (!kept.isEmpty()) {
        at.insertText(kept);
        edit.setTextCursor(at);
        edit.ensureCursorVisible();
    }
    return true;
}

// What a key types into a text field: printable text without the command modifier, as Qt's fields
// take it; nothing for the keys that edit, move or break lines.
QString typedText(const QKeyEvent* event)
{
    const QString text = event->text();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (text.isEmpty() || !text.at(0).isPrint() || mods == Qt::ControlModifier ||
        mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return QString();
    return text;
}

template <typename Edit>
bool typingCut(Edit& edit, QKeyEvent* event, const InsertionCut& cut)
{
    const QString typed = typedText(event);
    if (typed.isEmpty() || !cut || edit.isReadOnly() || !insertTypedCut(edit, typed, cut))
        return false;
    event->accept();
    return true;
}

// A finished input method text (no text being composed): what it commits is typed text.
template <typename Edit>
bool typingCut(Edit& edit, QInputMethodEvent* event, const InsertionCut& cut)
{
    const QString typed = event->commitString();
    if (typed.isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() != 0 || !cut ||
        edit.isReadOnly() || !insertTypedCut(edit, typed, cut))
        return false;
    event->accept();
    return true;
}

template <typename Edit>
void insertCut(Edit& edit, const QMimeData* source, const InsertionCut& cut)
{
    const QString text = insertedLines(source);
    if (text.isNull())
        return;
    QTextCursor at = edit.textCursor();
    at.insertText(cut ? cut(text, at) : text);
    edit.setTextCursor(at);
    edit.ensureCursorVisible();
}

}  // namespace

void boundSongTextField(QLineEdit* field, qsizetype bound)
{
    field->setMaxLength(int(bound));
    field->setValidator(new WholeCharacterBound(bound, field));
}

QString insertedLines(const QMimeData* source)
{
    if (!source)
        return QString();
    QString text = source->text();
    if (text.isNull())
        return text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const char16_t breakChar : {u'\r', u'\u2028', u'\u2029'})
        text.replace(QChar(breakChar), QLatin1Char('\n'));
    return text;
}

void insertCutText(QTextEdit& field, const QMimeData* source, const InsertionCut& cut)
{
    insertCut(field, source, cut);
}

void insertCutText(QPlainTextEdit& field, const QMimeData* source, const InsertionCut& cut)
{
    insertCut(field, source, cut);
}

bool insertCutTyping(QTextEdit& field, QKeyEvent* event, const InsertionCut& cut)
{
    return typingCut(field, event, cut);
}

bool insertCutTyping(QPlainTextEdit& field, QKeyEvent* event, const InsertionCut& cut)
{
    return typingCut(field, event, cut);
}

bool insertCutTyping(QTextEdit& field, QInputMethodEvent* event, const InsertionCut& cut)
{
    return typingCut(field, event, cut);
}

bool insertCutTyping(QPlainTextEdit& field, QInputMethodEvent* event, const InsertionCut& cut)
{
    return typingCut(field, event, cut);
}
