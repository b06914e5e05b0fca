#include "widgets/bounded_text_fields.h"

#include "model/vrn_file.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QValidator>

#include <algorithm>
#include <optional>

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

// An edit of the field: the stretch [from, to) of its text, in the document's positions, and the text
// that takes its place.
struct FieldEdit {
    int from = 0;
    int to = 0;
    QString text;
};

// What the cut keeps of the edit, with the field's text on either side of its stretch. The document's
// plain text has one unit for each of its positions.
std::optional<QString> keptOf(const QTextDocument& document, const FieldEdit& edit, const InsertionCut& cut)
{
    const QString all = document.toPlainText();
    const QStringView whole(all);
    const qsizetype from = std::clamp<qsizetype>(edit.from, 0, whole.size());
    const qsizetype to = std::clamp<qsizetype>(edit.to, from, whole.size());
    return cut(whole.first(from), edit.text, whole.sliced(to));
}

// The field's text with the stretch [from, to) taken out: what the field holds once it has taken its
// selection away.
QString textWithout(const QTextDocument& document, int from, int to)
{
    const QString all = document.toPlainText();
    return all.first(from) + all.sliced(to);
}

// Puts what the cut kept in the edit's place, as one step of the field's undo history.
template <typename Field>
void replaceStretch(Field& field, const FieldEdit& edit, const QString& kept)
{
    QTextCursor at = field.textCursor();
    at.setPosition(edit.from);
    at.setPosition(edit.to, QTextCursor::KeepAnchor);
    at.insertText(kept);
    field.setTextCursor(at);
    field.ensureCursorVisible();
}

// The edit made through the cut: as the field makes it when the cut keeps it whole (false: the field
// goes on), else what the cut keeps (true: nothing more happens). A typed text the cut keeps nothing of
// leaves the field as it was, its selection included.
template <typename Field>
bool editThroughCut(Field& field, const FieldEdit& edit, const InsertionCut& cut)
{
    const std::optional<QString> kept = keptOf(*field.document(), edit, cut);
    if (kept == edit.text)
        return false;
    if (kept && !kept->isEmpty())
        replaceStretch(field, edit, *kept);
    return true;
}

// Whether the field would take its selection away, with nothing in its place.
bool selectionTaken(const QTextCursor& at, const InsertionCut& cut)
{
    return !at.hasSelection() || keptOf(*at.document(), FieldEdit{at.selectionStart(), at.selectionEnd(), {}}, cut);
}

// Whether a text typed with the key goes into a field, as Qt's fields decide it: a format character,
// or printable text without the command modifier (a surrogate pair, a private character or a tab
// included); nothing for the keys that move or edit.
bool typesText(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) || c == u'\t';
}

// The edit a key makes in Qt's multi-line fields, tried in the order they try the keys; none for a key
// that edits nothing or only goes back in the field's history. Undo and Redo return the field to a
// text it held, which the cut took.
std::optional<FieldEdit> editOfKey(QTextCursor at, const QKeyEvent* event)
{
    const int start = at.selectionStart();
    const int end = at.selectionEnd();
    const bool selected = at.hasSelection();
    const auto removed = [](int from, int to) {
        return from < to ? std::optional<FieldEdit>(FieldEdit{from, to, {}}) : std::nullopt;
    };
    const auto removedTo = [&](QTextCursor::MoveOperation move) {
        if (!selected)
            at.movePosition(move, QTextCursor::KeepAnchor);
        return removed(at.selectionStart(), at.selectionEnd());
    };
    const auto previousCharacter = [&] {
        if (selected)
            return removed(start, end);
        // One character back, a surrogate pair whole, as Backspace takes it.
        const QTextDocument& document = *at.document();
        int from = at.position() - 1;
        if (from > 0 && document.characterAt(from).isLowSurrogate() &&
            document.characterAt(from - 1).isHighSurrogate())
            --from;
        return removed(std::max(from, 0), at.position());
    };
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        return previousCharacter();
    if (event->matches(QKeySequence::InsertParagraphSeparator) ||
        event->matches(QKeySequence::InsertLineSeparator))
        return FieldEdit{start, end, QStringLiteral("\n")};
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return std::nullopt;
    if (event->matches(QKeySequence::Cut))
        return removed(start, end);
    if (event->matches(QKeySequence::Paste))
        return std::nullopt;  // the paste comes through the cut of what a paste inserts
    if (event->matches(QKeySequence::Delete))
        return removedTo(QTextCursor::NextCharacter);
    if (event->matches(QKeySequence::Backspace))
        return previousCharacter();
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return removedTo(QTextCursor::NextWord);
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return removedTo(QTextCursor::PreviousWord);
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        const QTextBlock block = at.block();
        at.movePosition(at.position() == block.position() + block.length() - 2 ? QTextCursor::Right
                                                                               : QTextCursor::EndOfBlock,
                        QTextCursor::KeepAnchor);
        return removed(at.selectionStart(), at.selectionEnd());
    }
    if (typesText(event))
        return FieldEdit{start, end, event->text()};
    return std::nullopt;
}

}  // namespace

void boundSongTextField(QLineEdit* field, qsizetype bound)
{
    // Qt puts a maximum length in force by setting the text again, which leaves the cursor at its
    // end: a field bounded after it was given its text would open scrolled to the text's end.
    const int cursor = field->cursorPosition();
    field->setMaxLength(int(bound));
    field->setCursorPosition(std::min(cursor, int(field->text().size())));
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

namespace cut_edits {

template <typename Field>
bool takeKey(Field& field, QKeyEvent* event, const InsertionCut& cut)
{
    if (!cut || field.isReadOnly())
        return false;
    const std::optional<FieldEdit> edit = editOfKey(field.textCursor(), event);
    if (!edit || !editThroughCut(field, *edit, cut))
        return false;
    event->accept();
    return true;
}

template <typename Field>
bool takeInputMethod(Field& field, QInputMethodEvent* event, const InsertionCut& cut)
{
    if (!cut || field.isReadOnly())
        return false;
    const QTextCursor at = field.textCursor();
    const QString commit = event->commitString();
    const QTextLayout* layout = at.block().layout();
    const bool input = !commit.isEmpty() || event->replacementLength() > 0 ||
                       (layout && event->preeditString() != layout->preeditAreaText());
    if (!input)
        return false;
    // The field takes the selection away first, then puts the committed text in place of the stretch
    // the event names around the cursor.
    if (!selectionTaken(at, cut)) {
        event->accept();
        return true;
    }
    if (commit.isEmpty() && event->replacementLength() <= 0)
        return false;
    const QString rest = textWithout(*field.document(), at.selectionStart(), at.selectionEnd());
    const qsizetype from = std::clamp<qsizetype>(at.selectionStart() + event->replacementStart(), 0, rest.size());
    const qsizetype to = std::clamp<qsizetype>(from + std::max(event->replacementLength(), 0), from, rest.size());
    const std::optional<QString> kept = cut(QStringView(rest).first(from), commit, QStringView(rest).sliced(to));
    if (kept == commit)
        return false;
    event->accept();
    if (!kept)
        return true;
    QTextCursor edit = at;
    edit.beginEditBlock();
    edit.removeSelectedText();
    edit.setPosition(int(from));
    edit.setPosition(int(to), QTextCursor::KeepAnchor);
    edit.insertText(*kept);
    edit.endEditBlock();
    field.setTextCursor(edit);
    field.ensureCursorVisible();
    // A text still being composed goes on as the event had it.
    if (!event->preeditString().isEmpty()) {
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QCoreApplication::sendEvent(&field, &composing);
    }
    return true;
}

template <typename Field>
void insertFromMimeData(Field& field, const QMimeData* source, const InsertionCut& cut, const PasteCutTold& told)
{
    const QString text = insertedLines(source);
    if (text.isNull())
        return;
    const QTextCursor at = field.textCursor();
    const FieldEdit edit{at.selectionStart(), at.selectionEnd(), text};
    const std::optional<QString> kept = cut ? keptOf(*field.document(), edit, cut) : std::optional<QString>(text);
    const bool whole = kept == text;
    // The text around the paste as it was, for whoever is told: the field holds the paste by then.
    const QString was = whole || !told ? QString() : field.document()->toPlainText();
    if (kept)
        replaceStretch(field, edit, *kept);
    if (!whole && told) {
        const qsizetype from = std::clamp<qsizetype>(edit.from, 0, was.size());
        const qsizetype to = std::clamp<qsizetype>(edit.to, from, was.size());
        told(QStringView(was).first(from), text, QStringView(was).sliced(to));
    }
}

template <typename Field>
bool refuseMove(Field& field, QDropEvent* event, const InsertionCut& cut)
{
    const QObject* source = event->source();
    const QTextCursor at = field.textCursor();
    if (!cut || field.isReadOnly() || event->dropAction() != Qt::MoveAction || !at.hasSelection() ||
        (source != field.viewport() && source != &field))
        return false;
    const QString moved = insertedLines(event->mimeData());
    if (moved.isNull())
        return false;
    // The field takes the selection away, then drops the text where the drag ends: the move is taken
    // when both are taken whole.
    const int start = at.selectionStart();
    const int end = at.selectionEnd();
    bool taken = selectionTaken(at, cut);
    if (taken) {
        const int to = field.cursorForPosition(event->position().toPoint()).position();
        const int into = to <= start ? to : (to >= end ? to - (end - start) : start);
        const QString rest = textWithout(*field.document(), start, end);
        taken = cut(QStringView(rest).first(into), moved, QStringView(rest).sliced(into)) == moved;
    }
    if (taken)
        return false;
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    return true;
}

template <typename Field>
void showMenu(Field& field, QContextMenuEvent* event, const InsertionCut& cut)
{
    QMenu* menu = field.createStandardContextMenu();
    const QTextCursor at = field.textCursor();
    if (cut && !selectionTaken(at, cut))
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("edit-cut") ||
                action->objectName() == QLatin1String("edit-delete"))
                action->setEnabled(false);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

template <typename Field>
void insertTyped(Field& field, const QString& text, const InsertionCut& cut)
{
    const QTextCursor at = field.textCursor();
    const FieldEdit edit{at.selectionStart(), at.selectionEnd(), text};
    if (!cut || !editThroughCut(field, edit, cut))
        replaceStretch(field, edit, text);
}

template bool takeKey(QTextEdit&, QKeyEvent*, const InsertionCut&);
template bool takeKey(QPlainTextEdit&, QKeyEvent*, const InsertionCut&);
template bool takeInputMethod(QTextEdit&, QInputMethodEvent*, const InsertionCut&);
template bool takeInputMethod(QPlainTextEdit&, QInputMethodEvent*, const InsertionCut&);
template void insertFromMimeData(QTextEdit&, const QMimeData*, const InsertionCut&, const PasteCutTold&);
template void insertFromMimeData(QPlainTextEdit&, const QMimeData*, const InsertionCut&, const PasteCutTold&);
template bool refuseMove(QTextEdit&, QDropEvent*, const InsertionCut&);
template bool refuseMove(QPlainTextEdit&, QDropEvent*, const InsertionCut&);
template void showMenu(QTextEdit&, QContextMenuEvent*, const InsertionCut&);
template void showMenu(QPlainTextEdit&, QContextMenuEvent*, const InsertionCut&);
template void insertTyped(QTextEdit&, const QString&, const InsertionCut&);
template void insertTyped(QPlainTextEdit&, const QString&, const InsertionCut&);

}  // namespace cut_edits
