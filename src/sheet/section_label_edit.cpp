/*
 * Runs the inline edit of a bar's section label. Which bar is being edited is kept in the page's
 * placing state, not here, and the methods read it through bar(). A double tap starts the edit,
 * boxes() lays the text field over the drawn label, and submit() or cancel() passes the outcome to
 * the page's song form operations.
 */
#include "sheet/section_label_edit.h"

#include "model/song.h"
#include "sheet/page_sheet.h"
#include "sheet/sheet_overlays.h"
#include "sheet/song_form_ops.h"

std::optional<int> SectionLabelEdit::bar() const
{
    return page_.placing().editingSection;
}

QString SectionLabelEdit::storedText() const
{
    const std::optional<int> b = bar();
    // The index is checked against the present song, so an edit whose bar has gone reads as empty
    // text.
    if (!b || !inSong(page_.song(), *b))
        return {};
    return barAtIndex(page_.song(), *b).sectionLabel.value_or(QString());
}

bool SectionLabelEdit::doubleTap(std::optional<int> labelBar)
{
    // An edit already open blocks a new one; false tells the caller that the tap opened nothing.
    if (bar() || !labelBar || !inSong(page_.song(), *labelBar))
        return false;
    page_.setEditingSection(*labelBar);
    return true;
}

std::optional<SectionLabelEdit::Boxes> SectionLabelEdit::boxes(const SheetLayout& layout, const QString& text) const
{
    const std::optional<int> b = bar();
    const BarGeometry* geometry = b ? layout.bar(*b) : nullptr;
    if (!geometry)
        return std::nullopt;
    const LineGeometry& g = layout.line(geometry->line);
    const bool print = layout.print();
    // Labels are placed for the whole line at once, and only the edited bar's placement is kept.
    section_labels::Input in;
    for (int i = 0; i < g.barCount; ++i)
        in.bars.push_back(layout.song().barAt(g.firstBar + i));
    in.firstBarIndex = g.firstBar;
    in.barLefts = g.barLefts;
    in.aboveRowHeight = g.aboveRow();
    in.print = print;
    if (print)
        in.refLines = sheet_overlays::printRefsOf(layout, g.index);
    for (section_labels::Placement placed : section_labels::place(in)) {
        if (placed.bar != *b)
            continue;
        // Placements are relative to the line's bar area, so they are shifted into sheet
        // coordinates before measuring.
        placed.topLeft += QPointF(g.barAreaLeft(), g.top);
        const QRectF label = section_labels::boxRect(metrics_, placed, print);
        // The field sits where the label's text sits: inside the border, 5 px in and 1 px down.
        const double border = print ? 1.5 : 1.0;
        const double width = section_labels::measureEditWidth(metrics_, text, placed.size, print);
        const TextStyle style = section_labels::editTextStyle(placed.size, print);
        const QRectF field(label.left() + border + 5.0, label.top() + border + 1.0, width, style.lineBoxHeight());
        // The frame undoes the field's inset, 6 px sideways and 2 px up and down on screen, so its
        // corner stays on the label's while its width follows the typed text.
        const QRectF frame = field.adjusted(-border - 5.0, -border - 1.0, border + 5.0, border + 1.0);
        return Boxes{frame, field, label, style.size, print};
    }
    return std::nullopt;
}

void SectionLabelEdit::submit(const QString& text)
{
    const std::optional<int> b = bar();
    if (!b)
        return;
    const QString trimmed = text.trimmed();
    // Blank text takes the cancel path, so an empty label is not submitted.
    if (trimmed.isEmpty())
        page_.songForm().handleSectionEditCancel(*b);
    else
        page_.songForm().handleSectionEditSubmit(*b, trimmed);
}

void SectionLabelEdit::cancel()
{
    if (const std::optional<int> b = bar())
        page_.songForm().handleSectionEditCancel(*b);
}
