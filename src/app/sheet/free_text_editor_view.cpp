/*
 * Runs the in-place edit of one free text as a plain text field laid over the canvas. The page
 * owns the edited id and text: follow() compares that id with shown_ and opens, moves or closes
 * the field, while typing goes back through setEditorText(). Each change of text or canvas ends in
 * place(), which finds the text in the song, computes its box and hint row, and puts the field
 * inside them. The frame and hint are painted on the canvas from place_, so setPlace() must ask
 * for the repaint whenever that value changes.
 */
#include "app/sheet/free_text_editor_view.h"

#include "app/sheet/sheet_canvas.h"
#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "sheet/state/free_text_port.h"
#include "theme/qv_colors.h"
#include "widgets/bounded_text_fields.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringView>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace {

const QColor kHintInk = QColor::fromRgba(0xFF999999);

// The hint row and box joined, then grown by 2 on each side, so a left edge at 100 gives an area
// from 98. setPlace() repaints this area and paint() tests against it, so both must use the same
// margin.
QRectF editorArea(const free_text_boxes::EditorPlace& place)
{
    return place.hintRow.united(place.box).adjusted(-2.0, -2.0, 2.0, 2.0);
}

}  // namespace

FreeTextEditor::FreeTextEditor(SheetCanvas* canvas, FreeTextPort& page, InPlaceEdits* edits)
    : CanvasTextEditor(canvas, edits), page_(page)
{
    // The page keeps this callback and may call it at a time when no field has been made or it is
    // hidden, hence both checks.
    page_.setEditorFocusRequest([this] {
        if (field_ && field_->isVisible())
            field_->setFocus(Qt::OtherFocusReason);
    });
}

QPlainTextEdit* FreeTextEditor::ensureField()
{
    // Made when a text is first edited: a text field with a style sheet of its own is among the
    // dearer views to make and polish, and most pages never edit a free text.
    if (field_)
        return field_;
    // A paste takes only the room the text has left: the box lays the field's text out at every
    // change, and the song keeps no more than its bound.
    field_ = new CutPastePlainTextEdit(
        [](QStringView before, const QString& inserted, QStringView after) -> std::optional<QString> {
            // The room left is the bound minus the text on both sides of the insertion. A text
            // already 5 over the bound would give -5, so the result is held at 0 and nothing is
            // inserted.
            const qsizetype held = before.size() + after.size();
            return boundedSongText(inserted, std::max<qsizetype>(0, VrnTextBounds::kFreeText - held));
        },
        canvas_);
    field_->setObjectName(QStringLiteral("FreeTextEdit"));
    field_->setFrameShape(QFrame::NoFrame);
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setLineWrapMode(QPlainTextEdit::NoWrap);
    field_->setCursorWidth(1);
    field_->document()->setDocumentMargin(0);
    prepareField(field_, u"QPlainTextEdit");
    connect(field_, &QPlainTextEdit::textChanged, this, [this] {
        // Text that follow() loads into the field is not typing, so it must not be written back to
        // the page.
        if (settingText_ || !shown_)
            return;
        page_.setEditorText(field_->toPlainText());
        place();
    });
    return field_;
}

FreeTextEditor::~FreeTextEditor()
{
    // The callback captures this, so the page must drop it before the editor is gone.
    page_.setEditorFocusRequest({});
    if (field_)
        field_->removeEventFilter(this);
}

void FreeTextEditor::follow()
{
    const std::optional<QString> id = page_.freeText().editingFreeTextId;
    // A false result means the edit has not changed over, so the field keeps its text and caret
    // and only its position is worked out again.
    if (!switchEdit(shown_, id, [this] { page_.commitFreeTextEdit(); })) {
        place();
        return;
    }
    if (!id) {
        setPlace(std::nullopt);
        if (!field_)
            return;
        // Read before hide(), because a hidden widget loses the focus and the answer would then be
        // false.
        const bool hadFocus = field_->hasFocus();
        field_->hide();
        if (hadFocus)
            canvas_->setFocus(Qt::OtherFocusReason);
        return;
    }
    ensureField();
    // setPlainText() emits textChanged before it returns, so the flag has to enclose the call.
    settingText_ = true;
    field_->setPlainText(page_.editorText());
    settingText_ = false;
    // setPlainText() leaves the caret at the start; an edit begins at the end of the text.
    field_->moveCursor(QTextCursor::End);
    place();
    // The field takes the keyboard as soon as it shows; the page claims it again after two frames.
    if (field_->isVisible())
        field_->setFocus(Qt::OtherFocusReason);
}

void FreeTextEditor::setPlace(std::optional<free_text_boxes::EditorPlace> place)
{
    const auto same = [](const std::optional<free_text_boxes::EditorPlace>& a,
                         const std::optional<free_text_boxes::EditorPlace>& b) {
        // Once the first test passes, a set a means that b is set too, so both can be
        // dereferenced.
        return a.has_value() == b.has_value() && (!a || (a->box == b->box && a->hintRow == b->hintRow));
    };
    if (same(place, place_))
        return;
    // Needs the old place as well as the new one, so it runs before place_ is overwritten.
    repaintBoxes(place_, place, editorArea);
    place_ = std::move(place);
}

void FreeTextEditor::place()
{
    const FreeTextAnnotation* text = nullptr;
    if (shown_)
        for (const FreeTextAnnotation& t : page_.song().freeTexts)
            if (t.id == *shown_)
                text = &t;
    // An edited id that is not in the song hides the field and frame but leaves shown_ as it is;
    // only follow() ends the edit.
    if (!text) {
        setPlace(std::nullopt);
        if (field_)
            field_->hide();
        return;
    }
    ensureField();
    const QPointF anchor = page_.resolveFreeTextPosition(*text);
    // Measured from the field's current text rather than the song's, so the box grows while the
    // user types.
    setPlace(free_text_boxes::editorPlace(metrics_, *text, anchor, field_->toPlainText(), hint()));
    // A box of 100 × 40 leaves 66 × 22 inside its padding, and the field then gets 74 × 24.
    const QRectF inside = place_->box.adjusted(17.0, 9.0, -17.0, -9.0);
    // A little more room than the text needs: the field never scrolls its first line away.
    placeField(field_, inside.adjusted(0.0, 0.0, 8.0, 2.0), {.weight = 500, .size = place_->style.size});
}

void FreeTextEditor::paint(QPainter& p, const QRectF& exposed) const
{
    if (!place_ || !exposed.intersects(editorArea(*place_)))
        return;
    const free_text_boxes::EditorPlace& e = *place_;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const free_text_boxes::EditorHint texts = hint();
    const auto line = [](const TextStyle& style) {
        return ScaledTextLine{ScaledTextLine::textFace(QGuiApplication::font(), style.weight), style.size,
                              style.lineHeight};
    };
    const ScaledTextLine label = line(free_text_boxes::kEditorHintLabelStyle);
    label.draw(p, QPointF(e.hintRow.left(), e.hintRow.top() + 6.0), texts.label, kHintInk);
    // Starts where the label ends; the two spaces hint() appends to the label make the gap.
    line(free_text_boxes::kEditorHintKeyStyle)
        .draw(p, QPointF(e.hintRow.left() + label.width(texts.label), e.hintRow.top()), texts.key, kHintInk);
    p.setPen(QPen(QvColors::accent(), 1.0));
    p.setBrush(QvColors::sheet());
    // A 1-wide line is centred on its path, so the half-unit inset keeps it inside the box: a left
    // edge at 10 is stroked from 10 to 11.
    p.drawRoundedRect(e.box.adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
    p.restore();
}

free_text_boxes::EditorHint FreeTextEditor::hint() const
{
    const QvStrings s(page_.language());
    return {s.freeTextLineBreakHint() + QStringLiteral("  "),
            s.kbd(QStringLiteral("Enter"), QvKbd{.cmd = false, .shift = true})};
}

bool FreeTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Escape and Enter belong to the field while it is open, not to a window shortcut.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which
                // the branch below handles.
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape) {
                page_.cancelFreeTextEdit();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // The cast holds because ensureField() is the one place that makes the field, and
                // it makes this type.
                if (k->modifiers() & Qt::ShiftModifier)
                    static_cast<CutPastePlainTextEdit*>(field_.data())->insertTyped(QStringLiteral("\n"));
                else
                    page_.commitFreeTextEdit();
                return true;
            }
        }
        return false;
    }
    // Paint events come through here too, so setPlace() must stay silent for an unchanged place,
    // or each paint would ask for the next. The event itself goes on to the canvas.
    if (watched == canvas_ && (event->type() == QEvent::Resize || event->type() == QEvent::Paint) && shown_)
        place();
    return false;
}
