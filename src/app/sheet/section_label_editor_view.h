#pragma once

#include "app/sheet/canvas_text_editor.h"
#include "sheet/input/section_label_edit.h"
#include "shell/in_place_edits.h"

#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class FormCanvas;
class SongFormPort;
class QLineEdit;
class QPainter;

// The text field of a section label in inline edit, placed over the canvas where the label stands,
// in the label's own type at the canvas's zoom, in a highlighted frame that follows the text's width.
// It opens and closes with the page's edited label; a double tap on a label starts the edit, Enter
// submits, Escape and leaving the field cancel; a command on the song cancels it as leaving does.
class SectionLabelEditor : public CanvasTextEditor {
public:
    SectionLabelEditor(SheetCanvas* canvas, SongFormPort& page, const FormCanvas& form,
                       std::function<bool()> standAside, InPlaceEdits* edits);
    ~SectionLabelEditor() override;

    QLineEdit* field() const { return field_; }
    // The field is shown for a label in edit.
    bool open() const { return shown_.has_value(); }
    // The page's edited label changed, or the layout did: open, move or close the field.
    void follow();
    // The highlighted frame around the field, in sheet coordinates, over the sheet.
    void paint(QPainter& p, const QRectF& exposed) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    static QRectF frameArea(const SectionLabelEdit::Boxes& boxes);
    void setBoxes(std::optional<SectionLabelEdit::Boxes> boxes);

    const FormCanvas& form_;
    std::function<bool()> standAside_;
    SectionLabelEdit edit_;
    QPointer<QLineEdit> field_;
    // The field hands the keyboard back to the sheet: its own leaving is no cancel.
    bool handingFocusBack_ = false;
    // The bar whose label the field shows now.
    std::optional<int> shown_;
    std::optional<SectionLabelEdit::Boxes> boxes_;
};
