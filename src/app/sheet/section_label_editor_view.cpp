#include "app/sheet/section_label_editor_view.h"

#include "model/vrn_file.h"
#include "sheet/input/form_canvas.h"
#include "sheet/state/song_form_port.h"
#include "app/sheet/sheet_canvas.h"
#include "theme/qv_colors.h"
#include "widgets/bounded_text_fields.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>

#include <optional>
#include <utility>

SectionLabelEditor::SectionLabelEditor(SheetCanvas* canvas, SongFormPort& page, const FormCanvas& form,
                                       std::function<bool()> standAside, InPlaceEdits* edits)
    : CanvasTextEditor(canvas, edits), form_(form), standAside_(std::move(standAside)), edit_(page, metrics_)
{
    field_ = new QLineEdit(canvas_);
    field_->setObjectName(QStringLiteral("SectionLabel-Edit"));
    boundSongTextField(field_, VrnTextBounds::kSectionLabel);
    field_->setFrame(false);
    field_->setTextMargins(0, 0, 0, 0);
    field_->setCursor(Qt::IBeamCursor);
    prepareField(field_, u"QLineEdit");
    connect(field_, &QLineEdit::returnPressed, this, [this] { edit_.submit(field_->text()); });
    connect(field_, &QLineEdit::textChanged, this, [this] { place(); });
}

SectionLabelEditor::~SectionLabelEditor()
{
    if (field_)
        field_->removeEventFilter(this);
}

void SectionLabelEditor::paint(QPainter& p, const QRectF& exposed) const
{
    if (!boxes_ || !exposed.intersects(frameArea(*boxes_)))
        return;
    // The highlighted frame around the field, over the label's own box, which it hides.
    const SectionLabelEdit::Boxes& b = *boxes_;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(b.label, b.print ? QColor(Qt::white) : QvColors::sheet());
    const double border = b.print ? 1.5 : 1.0;
    p.setPen(QPen(b.print ? QColor::fromRgba(0xFF1A1A1A) : QvColors::accent(), border));
    p.setBrush(b.print ? QColor(Qt::transparent) : QvColors::accentLight());
    p.drawRoundedRect(b.frame.adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0), 3.0, 3.0);
    p.restore();
}

QRectF SectionLabelEditor::frameArea(const SectionLabelEdit::Boxes& boxes)
{
    return boxes.frame.united(boxes.label);
}

void SectionLabelEditor::setBoxes(std::optional<SectionLabelEdit::Boxes> boxes)
{
    // Only a real change repaints: the canvas's paint places the field again.
    if (boxes == boxes_)
        return;
    repaintBoxes(boxes_, boxes, &SectionLabelEditor::frameArea);
    boxes_ = std::move(boxes);
}

void SectionLabelEditor::follow()
{
    const std::optional<int> bar = edit_.bar();
    if (!switchEdit(shown_, bar, [this] { edit_.cancel(); })) {
        place();
        return;
    }
    if (!bar) {
        setBoxes(std::nullopt);
        // The sheet takes the keys before the field hides, or the next widget of the window would
        // take them on the way and repaint itself.
        if (field_->hasFocus()) {
            const QScopedValueRollback handing(handingFocusBack_, true);
            canvas_->setFocus(Qt::OtherFocusReason);
        }
        field_->hide();
        return;
    }
    field_->setText(edit_.storedText());
    place();
    if (!boxes_)
        return;
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
}

void SectionLabelEditor::place()
{
    if (!shown_) {
        setBoxes(std::nullopt);
        field_->hide();
        return;
    }
    setBoxes(edit_.boxes(canvas_->layout(), field_->text()));
    if (!boxes_) {
        field_->hide();
        return;
    }
    placeField(field_, boxes_->field, {.weight = 700, .size = boxes_->fontSize, .italic = true});
}

bool SectionLabelEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Escape belongs to the field while it is open, not to a window shortcut.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                edit_.cancel();
                return true;
            }
            return false;
        case QEvent::FocusOut:
            // Leaving the field ends the edit without a change; a popup taking the focus does not.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && field_->isVisible() &&
                !handingFocusBack_)
                edit_.cancel();
            return false;
        default: return false;
        }
    }
    if (watched != canvas_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton || (standAside_ && standAside_()))
            return false;
        // The press of the double click goes on to select the label as a tap would.
        edit_.doubleTap(form_.sectionLabelAt(canvas_->toSheet(m->position())));
        return false;
    }
    case QEvent::Resize:
    case QEvent::Paint:
        // Zoom, scroll and layout changes move the label: the field follows.
        if (shown_)
            place();
        return false;
    default: return false;
    }
}
