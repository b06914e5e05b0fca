#pragma once

#include "app/sheet/canvas_text_editor.h"
#include "sheet/paint/free_text_boxes.h"
#include "shell/in_place_edits.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>

class FreeTextPort;
class QPainter;

// The inline editor of a free text: a multi-line field over the canvas in the text's place, under a
// hint row that names Shift+Enter for a line break, in a framed box that grows with the text. It
// opens and closes with the page's edited text; Enter commits, Shift+Enter breaks the line, Escape
// cancels. Losing the keyboard alone does not end the edit; a command on the song commits it, as a
// tap beside it does.
class FreeTextEditor : public CanvasTextEditor {
public:
    FreeTextEditor(SheetCanvas* canvas, FreeTextPort& page, InPlaceEdits* edits);
    ~FreeTextEditor() override;

    // The text field; none until a text is first edited.
    QPlainTextEdit* field() const { return field_; }
    bool open() const { return shown_.has_value(); }
    // The page's edited text changed, or the layout did: open, move or close the field.
    void follow();
    // The hint row and the box around the field, in sheet coordinates.
    void paint(QPainter& p, const QRectF& exposed) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* ensureField();
    void place();
    void setPlace(std::optional<free_text_boxes::EditorPlace> place);
    // The hint row's texts in the page's language.
    free_text_boxes::EditorHint hint() const;

    FreeTextPort& page_;
    QPointer<QPlainTextEdit> field_;
    std::optional<QString> shown_;
    std::optional<free_text_boxes::EditorPlace> place_;
    bool settingText_ = false;
};
