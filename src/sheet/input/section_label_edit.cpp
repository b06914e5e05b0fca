/*
 * Drives the inline edit of a section label from state that the page holds. A double tap sets the
 * edited bar, `boxes` places the field from the layout and the typed text, and `submit` or
 * `cancel` hands the end of the edit to the page. Since `bar` is read afresh each time, calls made
 * when no edit runs do nothing.
 */
#include "sheet/input/section_label_edit.h"

#include "model/song.h"
#include "sheet/state/song_form_port.h"
#include "sheet/paint/sheet_overlays.h"
#include "sheet/state/song_form_ops.h"

std::optional<int> SectionLabelEdit::bar() const
{
    return page_.placing().editingSection;
}

QString SectionLabelEdit::storedText() const
{
    const std::optional<int> b = bar();
    if (!b || !inSong(page_.song(), *b))
        return {};
    return barAtIndex(page_.song(), *b).sectionLabel.value_or(QString());
}

bool SectionLabelEdit::doubleTap(std::optional<int> labelBar)
{
    // A running edit refuses a second one, so an open field is not switched to another label.
    if (bar() || !labelBar || !inSong(page_.song(), *labelBar))
        return false;
    page_.setEditingSection(*labelBar);
    return true;
}

std::optional<SectionLabelEdit::Boxes> SectionLabelEdit::boxes(const SheetLayout& layout, const QString& text) const
{
    const std::optional<int> b = bar();
    const std::optional<sheet_overlays::PlacedSectionLabel> placed =
        b ? sheet_overlays::sectionLabelOf(layout, metrics_, *b) : std::nullopt;
    if (!placed)
        return std::nullopt;
    const bool print = layout.print();
    const QRectF& label = placed->box;
    // The field sits where the label's text sits: inside the border, 5 px in and 1 px down.
    const double border = print ? 1.5 : 1.0;
    const SectionLabelSize size = placed->placement.size;
    const double width = section_labels::measureEditWidth(metrics_, text, size, print);
    const TextStyle style = section_labels::editTextStyle(size, print);
    const QRectF field(label.left() + border + 5.0, label.top() + border + 1.0, width, style.lineBoxHeight());
    // Undoes the field's inset, so the frame shares the label's top left corner and grows with the
    // text. On screen a label at (100, 50) puts the field at (106, 52), and the frame is 12 px
    // wider than the field.
    const QRectF frame = field.adjusted(-border - 5.0, -border - 1.0, border + 5.0, border + 1.0);
    return Boxes{frame, field, label, style.size, print};
}

void SectionLabelEdit::submit(const QString& text)
{
    const std::optional<int> b = bar();
    if (!b)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        page_.handleSectionEditCancel(*b);
    else
        page_.handleSectionEditSubmit(*b, trimmed);
}

void SectionLabelEdit::cancel()
{
    if (const std::optional<int> b = bar())
        page_.handleSectionEditCancel(*b);
}
