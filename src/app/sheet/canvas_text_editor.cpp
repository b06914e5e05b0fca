/*
 * Prepares and places a text field over the canvas and holds the window's in-place edit while a
 * text is being edited. The object filters the events of both canvas and field, so a subclass's
 * eventFilter has to tell them apart by the watched object.
 */
#include "app/sheet/canvas_text_editor.h"

#include "app/sheet/sheet_canvas.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QFont>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

CanvasTextEditor::CanvasTextEditor(SheetCanvas* canvas, InPlaceEdits* edits)
    : QObject(canvas), canvas_(canvas), edits_(edits)
{
    canvas_->installEventFilter(this);
}

void CanvasTextEditor::prepareField(QWidget* field, QStringView type)
{
    field->setContextMenuPolicy(Qt::NoContextMenu);
    field->setStyleSheet(type.toString() +
                         QStringLiteral(" { background: transparent; color: #1A1A1A; border: none; padding: 0px; }"));
    field->hide();
    field->installEventFilter(this);
}

void CanvasTextEditor::placeField(QWidget* field, const QRectF& sheetRect, const Face& face) const
{
    QFont font = ScaledTextLine::textFace(QGuiApplication::font(), face.weight);
    if (face.italic)
        font.setItalic(true);
    // A size of 12 at scale 1.5 gives 18 pixels; at scale 0.2 the rounded 2 is raised to 4.
    font.setPixelSize(std::max(4, int(std::lround(face.size * canvas_->scale()))));
    if (field->font() != font)
        field->setFont(font);
    const QRect fieldRect = canvas_->toWidget(sheetRect).toAlignedRect();
    if (field->geometry() != fieldRect)
        field->setGeometry(fieldRect);
    if (!field->isVisible()) {
        field->show();
        field->raise();
    }
}

void CanvasTextEditor::holdEdit(bool editing, const std::function<void()>& end)
{
    // An edit already held is kept when the editor moves straight to another text, so the end
    // given first stays in force. Without edits_ nothing is held.
    if (!editing)
        openEdit_.close();
    else if (edits_ && !openEdit_)
        openEdit_ = edits_->open(end);
}

void CanvasTextEditor::repaintSheet(const QRectF& area) const
{
    canvas_->repaintSheet(area);
}
