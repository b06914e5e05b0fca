#pragma once

#include <QDragLeaveEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QStringView>
#include <QTextEdit>

#include <functional>
#include <optional>
#include <utility>

class QContextMenuEvent;
class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QLineEdit;
class QMimeData;
class QWidget;

// Holds a one-line field to the bound of the song text it edits. Qt's own maximum length cuts what is
// pasted, dropped or set by UTF-16 code units, which can leave the first half of a character (an
// emoji, a rare CJK character) before the cursor; the field then keeps that cut one unit shorter,
// before the character, by the rule the song file's readers cut with. The field's cursor stays where
// it was.
void boundSongTextField(QLineEdit* field, qsizetype bound);

// The text a paste or drop brings, with its line breaks as a text field holds them: "\r\n", "\r",
// U+2028 and U+2029 each as one "\n". A null text when it brings none.
QString insertedLines(const QMimeData* source);

// What a multi-line field keeps of a text about to take the place of a stretch of it: of nothing when
// the cursor has no selection, and nothing is put in place of a removal. `before` and `after` are the
// field's text on either side of the stretch. None when the field takes no part of the edit, not even
// the removal: when what stays on either side would join into more than the field keeps.
using InsertionCut =
    std::function<std::optional<QString>(QStringView before, const QString& inserted, QStringView after)>;

// Told after a paste or drop that the field took only in part, or not at all: the text it brought, and
// the field's text on either side of where it went, as they stood before it.
using PasteCutTold = std::function<void(QStringView before, const QString& pasted, QStringView after)>;

// How a multi-line field (a QTextEdit or a QPlainTextEdit) takes each way it is edited through its cut.
// Those that answer say whether they took the event, which the field then does not pass on.
namespace cut_edits {
// A key that types, breaks a line or removes text (a character, a word, the rest of a line, a cut):
// taken as Qt's field takes it when the cut keeps the edit whole; otherwise what the cut keeps, which
// may be nothing at all. Undo and Redo only go back to texts the field held.
template <typename Edit>
bool takeKey(Edit& field, QKeyEvent* event, const InsertionCut& cut);
// An input method's text, and the selection or the stretch around the cursor it replaces.
template <typename Edit>
bool takeInputMethod(Edit& field, QInputMethodEvent* event, const InsertionCut& cut);
// A paste or drop at the cursor, over its selection; told when the cut did not take it whole.
template <typename Edit>
void insertFromMimeData(Edit& field, const QMimeData* source, const InsertionCut& cut, const PasteCutTold& told = {});
// A drag moved within the field is taken whole or not at all: a move never loses text.
template <typename Edit>
bool refuseMove(Edit& field, QDropEvent* event, const InsertionCut& cut);
// The field's menu, whose Cut and Delete are off while the field would not take the selection away.
template <typename Edit>
void showMenu(Edit& field, QContextMenuEvent* event, const InsertionCut& cut);
// A text put in at the cursor as though typed.
template <typename Edit>
void insertTyped(Edit& field, const QString& text, const InsertionCut& cut);
}  // namespace cut_edits

// Multi-line fields that take no more than they keep: a paste or drop is cut before it is inserted (a
// text of megabytes would otherwise be laid out whole on the interface thread before anything cut
// it), and so is what is typed, so that what the field shows is what it keeps; and an edit that would
// join the text on either side of what it removes into more than the field keeps is not taken. Rich
// text is taken as its plain text.
template <typename Edit>
class CutPasteEdit : public Edit {
public:
    explicit CutPasteEdit(InsertionCut cut, QWidget* parent = nullptr) : Edit(parent), cut_(std::move(cut)) {}

    // Puts text in at the cursor as though it were typed: only what the cut keeps.
    void insertTyped(const QString& text) { cut_edits::insertTyped<Edit>(*this, text, cut_); }
    // Whom to tell when a paste or drop was not taken whole: what was typed is seen as it goes in, a
    // paste is not.
    void setPasteCutTold(PasteCutTold told) { told_ = std::move(told); }

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        cut_edits::insertFromMimeData<Edit>(*this, source, cut_, told_);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!cut_edits::takeKey<Edit>(*this, event, cut_))
            Edit::keyPressEvent(event);
    }
    void inputMethodEvent(QInputMethodEvent* event) override
    {
        if (!cut_edits::takeInputMethod<Edit>(*this, event, cut_))
            Edit::inputMethodEvent(event);
    }
    void dropEvent(QDropEvent* event) override
    {
        if (cut_edits::refuseMove<Edit>(*this, event, cut_)) {
            // The drag ends as one that left the field: its drop mark goes, and the text stays put.
            QDragLeaveEvent leave;
            Edit::dragLeaveEvent(&leave);
            return;
        }
        Edit::dropEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override { cut_edits::showMenu<Edit>(*this, event, cut_); }

private:
    InsertionCut cut_;
    PasteCutTold told_;
};

using CutPasteTextEdit = CutPasteEdit<QTextEdit>;
using CutPastePlainTextEdit = CutPasteEdit<QPlainTextEdit>;
