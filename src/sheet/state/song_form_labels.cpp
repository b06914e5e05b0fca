// The song form edits of section labels: placing with the tool, dragging, the inline edit, sizes
// and deleting (SongFormOps).

#include "sheet/state/song_form_ops.h"

#include "base/text_metrics.h"
#include "model/edits/bar_form_edits.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"
#include "shell/section_mode_controller.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/layout/section_labels.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/state/sheet_dialog_port.h"
#include "sheet/layout/sheet_layout.h"

#include <algorithm>

using bar_form::setBar;

// ---------------------------------------------------------------- section labels

void SongFormOps::setEditingSection(std::optional<int> bar)
{
    if (bar != placing_.editingSection)
        page_.setState([&] { placing_.editingSection = bar; });
}

void SongFormOps::onSectionModeChanged()
{
    if (!page_.mounted())
        return;
    const SectionModeController* c = page_.sectionModeController();
    if (c && c->state() == SectionModeState::placing && page_.focusNode().request)
        page_.focusNode().request();
    page_.setState([] {});
}

// A single press ends the placing mode, even when it hits no bar and so places no label. A
// controller without a label text places an empty one.
void SongFormOps::onSectionPointerDown(QPointF local)
{
    SectionModeController* c = page_.sectionModeController();
    if (!c || c->state() != SectionModeState::placing)
        return;
    if (const std::optional<int> bar = page_.barIdxAt(local, 37.0))
        page_.placeSectionLabel(*bar, c->label().value_or(QString()));
    c->complete();
}

void SongFormOps::onSectionPointerMove(QPointF local)
{
    if (placing_.sectionCursorPos != local)
        page_.setState([&] { placing_.sectionCursorPos = local; });
}

void SongFormOps::handleSectionDragStart(int bar)
{
    page_.setSelectedSection(bar);
    // The undo step comes with the first move that changes the song (a label only held leaves none).
    page_.beginDragUndo();
}

double SongFormOps::globalBarHeight() const { return page_.song().modus == SongModus::modeB ? 140.0 : 82.0; }

// The added 12 applies to measured and estimated widths alike. Without a measurer, a small label
// of five characters counts as 0.6 * 10 * 5 + 12 = 42.
double SongFormOps::measureSectionLabelWidth(const QString& label, SectionLabelSize size) const
{
    const double px = size == SectionLabelSize::small ? 10.0 : size == SectionLabelSize::large ? 16.0 : 12.0;
    const TextStyle style{QString(), px, 700, true, 1.1};
    // Without a measurer the label counts as 0.6 of its size per character.
    const double w = metrics_ ? metrics_->width(label, style) : 0.6 * px * static_cast<double>(label.size());
    return w + 12.0;
}

// Moves the label by delta in the coordinates of its line, then stores the result as an offset
// from the left edge of the bar that holds it. lefts gives the bars' left edges, and its entry
// after the last bar serves as the right limit. Once the label reaches another bar without a
// label, it changes over to that bar.
void SongFormOps::handleSectionDrag(int a, QPointF delta, const std::vector<double>& lefts)
{
    const Song& song = page_.song();
    if (!inSong(song, a) || lefts.size() < 2 || !barAtIndex(song, a).sectionLabel)
        return;
    const Bar& bar = barAtIndex(song, a);
    const int line = lineOfBar(song, a);
    const int f = firstBarOfLine(song, line);
    const int k = a - f;
    // The number of bars in the line, cut at the end of the song: a line from bar 8 with four bars
    // gives m = 2 in a song of 10.
    const int m = std::min(f + barsInLine(song, line), barCount(song)) - f;
    const double above = page_.geometry() ? page_.geometry()->lineAboveRowHeight(line) : 0.0;
    const double h = above + 17.0;
    // Without a stored offset the label starts where the line shows it, clear of its bar's marks.
    const Offset start = section_labels::startOffset(bar, k, lefts, above, false, metrics_);
    const double y = std::clamp(start.dy + delta.y(), -h - 12.0, globalBarHeight() - 16.5);
    // The index is held within lefts, so a list shorter than the line gives its last edge instead
    // of reading past the end.
    const auto leftAt = [&](int i) { return lefts[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(lefts.size()) - 1))]; };
    const double x0 = leftAt(k);
    const double right = leftAt(m);
    const double w = measureSectionLabelWidth(*bar.sectionLabel, bar.sectionLabelSize);
    // The inner max keeps the upper limit from falling below 0, which std::clamp requires; a label
    // wider than its line stays at the left edge.
    const double x = std::clamp(x0 + start.dx + delta.x(), 0.0, std::max(0.0, right - w));
    // The label's own left edge decides the bar, not the pointer.
    const int t = barIndexAtX(lefts, m, x);
    const int target = f + t;
    // Held still, or against the limits: the label stays where it is drawn and nothing is written.
    if ((target == a || !inSong(song, target) || barAtIndex(song, target).sectionLabel)
        && Offset{x - leftAt(k), y} == start)
        return;
    Song next = song;
    std::optional<int> selectTo;
    if (target == a) {
        setBar(next, a, {.sectionLabelOffset = Offset{x - leftAt(t), y}});
    } else if (inSong(next, target) && !barAtIndex(next, target).sectionLabel) {
        // Both bars change in the same copy, so the label is never on two bars or on none. The
        // offset is counted from the new bar: with its left edge at 100 and x = 130, it is 30.
        setBar(next, a, {.clearSectionLabel = true, .clearSectionLabelOffset = true});
        setBar(next, target, {.sectionLabel = *bar.sectionLabel, .sectionLabelOffset = Offset{x - leftAt(t), y}});
        selectTo = target;
    } else {
        // The target bar has a label of its own, which must not be overwritten. The dragged one
        // stays with bar a, and its offset may reach beyond that bar.
        setBar(next, a, {.sectionLabelOffset = Offset{x - leftAt(k), y}});
    }
    // Belongs to beginDragUndo in handleSectionDragStart and comes before setSong, while the page
    // still holds the song from before this move.
    page_.takeDragUndo(false);
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        if (selectTo)
            page_.sel().selectedSection = selectTo;
    });
}

// A leave report counts only for the bar that is marked. If entering bar 4 is reported before
// leaving bar 3, the mark on bar 4 survives.
void SongFormOps::handleSectionHoverChange(int bar, bool hovering)
{
    std::optional<int>& hovered = placing_.hoveredSection;
    if (hovering && hovered != bar)
        page_.setState([&] { hovered = bar; });
    else if (!hovering && hovered == bar)
        page_.setState([&] { hovered.reset(); });
}

void SongFormOps::handleSectionEditSubmit(int bar, const QString& typed)
{
    if (!inSong(page_.song(), bar))
        return;
    // The text is bounded before the comparison, so typing that is cut back to the stored label
    // makes no undo step. The edit field closes and the focus returns in either case.
    const QString text = boundedSongText(typed, VrnTextBounds::kSectionLabel);
    if (barAtIndex(page_.song(), bar).sectionLabel != text) {
        Song next = page_.song();
        setBar(next, bar, {.sectionLabel = text});
        page_.commitSong(std::move(next), {.undoable = true});
    }
    setEditingSection(std::nullopt);
    if (page_.focusNode().request)
        page_.focusNode().request();
}

void SongFormOps::handleSectionEditCancel(int)
{
    setEditingSection(std::nullopt);
    if (page_.focusNode().request)
        page_.focusNode().request();
}

void SongFormOps::setSectionLabelSize(int bar, SectionLabelSize size)
{
    if (!inSong(page_.song(), bar) || barAtIndex(page_.song(), bar).sectionLabelSize == size)
        return;
    page_.updateBar(bar, page_.song().bars[static_cast<size_t>(bar)]->copyShared({.sectionLabelSize = size}));
}

void SongFormOps::handleSectionDelete(int bar)
{
    if (!inSong(page_.song(), bar) || !barAtIndex(page_.song(), bar).sectionLabel)
        return;
    page_.pushUndo();
    Song next = page_.song();
    setBar(next, bar, {.clearSectionLabel = true});
    // The hover and edit marks go in the same update as the label; left behind, they would point
    // to a bar that has none.
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        if (placing_.hoveredSection == bar)
            placing_.hoveredSection.reset();
        if (placing_.editingSection == bar)
            placing_.editingSection.reset();
    });
}
