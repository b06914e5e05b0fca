/*
 * Turns pointer input on the sheet into changes to sections, voltas, markers and line breaks, and
 * draws the looks and tool cursors that go with them. press() decides who owns a gesture and notes
 * it in pressed_; move() and release() follow that note, even if the active tool has changed
 * since. Song, selection and hover state belong to page_, while this class holds the gesture in
 * progress and the label fades. followSectionLooks() brings the fades in line with the page's
 * state, and paint() then only reads them, so it has to run after a state change for a label to
 * fade.
 */
#include "sheet/input/form_canvas.h"

#include "i18n/qv_strings.h"

#include "shell/marker_place_controller.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/section_mode_controller.h"
#include "shell/volta_mode_controller.h"
#include "sheet/paint/barline_painter.h"
#include "sheet/state/song_form_port.h"
#include "sheet/layout/section_labels.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/sheet_overlays.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

const QColor kCursorInk = QColor::fromRgba(0xFF3A3A3A);


// The size is rounded to whole pixels, so 16.4 gives 16, and kept at 1 or more because Qt refuses
// a pixel size of zero or below.
QFont cursorFace(double px, int weight, bool italic = false)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

// The text of a marker cursor, its size and slant; none for the drawn glyphs.
struct CursorText {
    QString text;
    double size = 16.0;
    bool italic = false;
};

// markerCursorSize() and paintMarkerCursor() both ask here first and go on to their own switches
// only when there is no text. A kind given a text here is therefore measured and painted as text,
// whatever those switches say.
std::optional<CursorText> cursorTextOf(MarkerKind kind)
{
    switch (kind) {
    case MarkerKind::noChord: return CursorText{QStringLiteral("N.C."), 21.0};
    case MarkerKind::fine: return CursorText{QStringLiteral("Fine"), 21.0, true};
    case MarkerKind::daCapo: return CursorText{QStringLiteral("D.C."), 18.0};
    case MarkerKind::daCapoFine: return CursorText{QStringLiteral("D.C. al Fine"), 16.0};
    case MarkerKind::daCapoCoda: return CursorText{QStringLiteral("D.C. al Coda"), 16.0};
    case MarkerKind::dalSegno: return CursorText{QStringLiteral("D.S."), 18.0};
    case MarkerKind::dalSegnoFine: return CursorText{QStringLiteral("D.S. al Fine"), 16.0};
    case MarkerKind::dalSegnoCoda: return CursorText{QStringLiteral("D.S. al Coda"), 16.0};
    case MarkerKind::toCoda: return CursorText{QStringLiteral("To Coda"), 16.0};
    default: return std::nullopt;
    }
}

// The height is the font's pixel size, not its line height, so the box stays tight: an 18 px face
// gives a height of 18.
QSizeF cursorTextSize(const QString& text, const QFont& font)
{
    const QFontMetricsF m(font);
    return {m.horizontalAdvance(text), font.pixelSize() * 1.0};
}

}  // namespace

// ---------------------------------------------------------------- pointer

FormCanvas::Tool FormCanvas::tool() const
{
    // The order is the priority when several modes are on. Note editing comes first and turns
    // every form tool off. The volta tool counts in any state but idle, as it takes more than one
    // step, while the section and marker tools count only while placing.
    const NoteEditModeController* noteEdit = page_.noteEditModeController();
    if (noteEdit && noteEdit->active())
        return Tool::none;
    const VoltaModeController* volta = page_.voltaModeController();
    if (volta && volta->state() != VoltaModeState::idle)
        return Tool::volta;
    const SectionModeController* section = page_.sectionModeController();
    if (section && section->state() == SectionModeState::placing)
        return Tool::section;
    const MarkerPlaceController* marker = page_.markerPlaceController();
    if (marker && marker->state() == MarkerPlaceState::placing)
        return Tool::marker;
    return Tool::none;
}

// True means the canvas has taken the press. An active tool comes before everything on the sheet;
// without one the order is section label, line break buttons, volta strip. pressed_ must be set on
// every path that returns true, as move() and release() look only at it.
bool FormCanvas::press(bool secondary, QPointF local, QPointF global)
{
    switch (tool()) {
    case Tool::volta:
        // Only the volta tool leaves the secondary button alone; the section and marker tools take
        // a press of either button.
        if (secondary)
            return false;
        // The gesture is noted before the page is called, so the moves and the release still go to
        // the volta if the call changes the mode.
        pressed_ = Pressed::volta;
        page_.onVoltaPointerDown(local);
        return true;
    case Tool::section:
        pressed_ = Pressed::swallowed;
        page_.onSectionPointerDown(local);
        return true;
    case Tool::marker:
        pressed_ = Pressed::swallowed;
        // The move goes first, so the page has the pointer's place even when no hover came before
        // this press.
        page_.onMarkerPlacePointerMove(local);
        page_.onMarkerPlacePointerDown(local);
        return true;
    case Tool::none: break;
    }
    // The test below needs its `label &&`: two empty optionals compare equal, so without it a
    // press beside all labels would be swallowed whenever no label is in edit.
    const std::optional<int> label = sectionLabelAt(local);
    // The label in edit takes no gesture of its own.
    if (label && label == page_.placing().editingSection) {
        pressed_ = Pressed::swallowed;
        return true;
    }
    // A secondary press is settled here, so it never reaches the line break buttons, the label
    // drag or the volta strip.
    if (secondary) {
        if (label && onSectionMenu) {
            pressed_ = Pressed::swallowed;
            onSectionMenu(*label, global);
            return true;
        }
        return false;
    }
    for (const LineBreakButtons& b : lineBreakButtons(QRectF(local, QSizeF(0.0, 0.0)))) {
        // A button that can't act still takes the press, so a click on a dimmed button does not
        // fall through to a label or strip at the same place.
        if (b.pullUp.contains(local) || b.pushDown.contains(local)) {
            pressed_ = Pressed::swallowed;
            if (b.pullUp.contains(local) && b.canPullUp)
                page_.pullBarUpToLine(b.line);
            else if (b.pushDown.contains(local) && b.canPushDown)
                page_.pushBarDownFromLine(b.line);
            return true;
        }
    }
    if (label) {
        pressed_ = Pressed::label;
        labelBar_ = label;
        // Kept fixed for the whole gesture: both the slop test and the drag offsets are measured
        // from it.
        labelPressAt_ = local;
        lastDragOffset_ = QPointF();
        page_.setSelectedSection(label);
        // The press selects the label at once, but only this timer turns it into a drag. Without a
        // scheduler a label can be selected and not dragged.
        if (scheduler_)
            longPress_ = scheduler_->after(kLongPress, [this] {
                longPress_.release();
                startSectionDrag();
            });
        return true;
    }
    QPointF inStrip;
    if (std::optional<VoltaStrip> strip = voltaStripAt(local, &inStrip); strip && strip->acceptsAt(inStrip)) {
        // The strip is moved into a member because the pan goes on after this call. It keeps the
        // bars and volta pairs it was built from at the press, while hover() builds a fresh strip
        // each time.
        strip_ = std::move(strip);
        pressed_ = Pressed::voltaStrip;
        strip_->panStart(inStrip, global);
        return true;
    }
    return false;
}

// False only when no press is held, so the caller can tell a gesture's move from a free one. A
// swallowed press takes its moves too and does nothing with them.
bool FormCanvas::move(QPointF local, QPointF global)
{
    switch (pressed_) {
    case Pressed::none: return false;
    case Pressed::volta: page_.onVoltaPointerMove(local); return true;
    case Pressed::voltaStrip:
        if (strip_)
            strip_->panUpdate(global);
        // The pointer that leaves the strip while it resizes leaves the group's hover with it.
        if (!voltaStripAt(local, nullptr))
            page_.handleVoltaHover(std::nullopt);
        return true;
    case Pressed::swallowed: return true;
    case Pressed::label: {
        if (!labelDragging_) {
            // The distance is the straight line from the press point, not the path travelled. Once
            // it passes kSlop the long press is off for good: going back to the start does not
            // bring it back, and the label stays merely selected until the release.
            if (QLineF(labelPressAt_, local).length() > kSlop)
                longPress_.cancel();
            return true;
        }
        // The layout may no longer have the bar. Returning before lastDragOffset_ is written loses
        // no movement, as the next delta then includes what was skipped here.
        const BarGeometry* bar = layout_ && labelBar_ ? layout_->bar(*labelBar_) : nullptr;
        if (!bar)
            return true;
        // The pointer's movement since the last move, in sheet units: the label follows the pointer
        // wherever the label is drawn.
        const QPointF offset = local - labelPressAt_;
        // For a press at x = 100 and moves to 110 and 125 the offsets are 10 and 25, so the deltas
        // passed on are 10 and 15.
        const QPointF delta = offset - lastDragOffset_;
        lastDragOffset_ = offset;
        // Copied before the call, since the drag can move the label and with it the page's
        // selected section.
        const int was = *labelBar_;
        page_.handleSectionDrag(was, delta, layout_->line(bar->line).barLefts);
        // Moved into another bar: the label goes on as that bar's, still under the pointer.
        if (const std::optional<int> now = page_.selection().selectedSection; now && *now != was) {
            labelBar_ = now;
            // The hover goes along only if it was on the bar just left; a hover on some other
            // label stays where it is.
            if (page_.placing().hoveredSection == was)
                hoverSection(now);
        }
        return true;
    }
    }
    return false;
}

// For a pointer with no gesture of its own. While a tool is active the label and volta hovers are
// cleared, not left as they were, so no old look stays lit under the tool's cursor.
void FormCanvas::hover(QPointF local)
{
    switch (tool()) {
    case Tool::volta: page_.onVoltaPointerMove(local); break;
    case Tool::section: page_.onSectionPointerMove(local); break;
    case Tool::marker: page_.onMarkerPlacePointerMove(local); break;
    case Tool::none: break;
    }
    hoverSection(tool() == Tool::none ? sectionLabelAt(local) : std::nullopt);
    std::optional<VoltaPair> volta;
    QPointF inStrip;
    // The strip lives only for this call: it works out which pair is under the pointer, and the
    // page keeps the answer. A point on no strip, or one the strip does not react to, passes an
    // empty pair and so ends the hover.
    if (tool() == Tool::none)
        if (std::optional<VoltaStrip> strip = voltaStripAt(local, &inStrip); strip && strip->hover(inStrip))
            volta = strip->hoverPair();
    page_.handleVoltaHover(volta);
}

void FormCanvas::leave()
{
    // A pressed label keeps its hover, so its look does not drop out when a drag runs off the
    // sheet.
    if (pressed_ != Pressed::label)
        hoverSection(std::nullopt);
    page_.handleVoltaHover(std::nullopt);
}

// The old label is switched off before the new one is switched on: from bar 3 to bar 7 the page
// gets (3, false), then (7, true). The same bar again makes no call, so this can run on every
// pointer move.
void FormCanvas::hoverSection(std::optional<int> bar)
{
    const std::optional<int> was = page_.placing().hoveredSection;
    if (was == bar)
        return;
    if (was)
        page_.handleSectionHoverChange(*was, false);
    if (bar)
        page_.handleSectionHoverChange(*bar, true);
}

void FormCanvas::startSectionDrag()
{
    // Guards against a timer that comes when the label is no longer pressed.
    if (pressed_ != Pressed::label || !labelBar_)
        return;
    labelDragging_ = true;
    page_.handleSectionDragStart(*labelBar_);
}

// Ends only the canvas's part of the press. The selection made by press() stays, and so does
// wherever the drag has put the label.
void FormCanvas::endSectionPress()
{
    longPress_.cancel();
    labelDragging_ = false;
    labelBar_.reset();
}

bool FormCanvas::release()
{
    // pressed_ is cleared before any call goes out, so the gesture ends once: a release or cancel
    // that comes during or after these calls finds nothing to end and returns false.
    const Pressed was = pressed_;
    pressed_ = Pressed::none;
    switch (was) {
    case Pressed::none: return false;
    case Pressed::volta: page_.onVoltaPointerUp(); return true;
    case Pressed::voltaStrip:
        if (strip_)
            strip_->panEnd();
        strip_.reset();
        return true;
    case Pressed::swallowed: return true;
    case Pressed::label: endSectionPress(); return true;
    }
    return true;
}

// A cancelled gesture ends just as a released one does: the volta gets its pointer up and the
// strip its pan end. Nothing is rolled back here.
void FormCanvas::cancel() { release(); }

// ---------------------------------------------------------------- hit tests

std::vector<FormCanvas::LineBreakButtons> FormCanvas::lineBreakButtons(const QRectF& area) const
{
    // The printed sheet has no buttons, so it has neither their hits nor their painting, as both
    // go through here.
    std::vector<LineBreakButtons> out;
    if (!layout_ || layout_->print())
        return out;
    // Only the area's top and bottom count, and `to` is one past the last line. Callers with a
    // point pass an empty rect at it and must still test each button themselves.
    const auto [from, to] = layout_->linesBetween(area.top(), area.bottom());
    for (int l = from; l < to; ++l) {
        const LineGeometry& g = layout_->line(l);
        if (g.barCount == 0)
            continue;
        using sheet_geometry::kLineBreakButtonWidth;
        const QRectF both = g.lineBreakButtons();
        LineBreakButtons b;
        b.line = g.index;
        // The line gives one rect for the pair: pull up takes a button's width at its left end and
        // push down the same at its right end.
        b.pullUp = QRectF(both.topLeft(), QSizeF(kLineBreakButtonWidth, both.height()));
        b.pushDown = QRectF(both.right() - kLineBreakButtonWidth, both.top(), kLineBreakButtonWidth, both.height());
        b.canPullUp = page_.canPullUp(g.index);
        b.canPushDown = page_.canPushDown(g.index);
        out.push_back(b);
    }
    return out;
}

// A button that can't act is reported too, with its flag false, so the caller can show the text
// and still tell the two states apart.
std::optional<FormCanvas::ButtonHover> FormCanvas::lineBreakButtonAt(QPointF local) const
{
    const QvStrings s(page_.language());
    for (const LineBreakButtons& b : lineBreakButtons(QRectF(local, QSizeF(0.0, 0.0)))) {
        if (b.pullUp.contains(local))
            return ButtonHover{s.lineBreakPullUp(), b.canPullUp};
        if (b.pushDown.contains(local))
            return ButtonHover{s.lineBreakPushDown(), b.canPushDown};
    }
    return std::nullopt;
}

std::optional<int> FormCanvas::sectionLabelAt(QPointF local) const
{
    if (!layout_)
        return std::nullopt;
    return sheet_overlays::sectionLabelAt(*layout_, metrics_, local);
}

std::optional<Qt::CursorShape> FormCanvas::sectionCursor() const
{
    // The drag comes first, so the closed hand stays even when the pointer has no label under it.
    // An empty result leaves the cursor's shape to the caller.
    if (labelDragging_)
        return Qt::ClosedHandCursor;
    const std::optional<int> hovered = page_.placing().hoveredSection;
    if (!hovered || tool() != Tool::none)
        return std::nullopt;
    return hovered == page_.placing().editingSection ? Qt::IBeamCursor : Qt::PointingHandCursor;
}

// The selected section wins over the hovered one, so at most one anchor is shown at a time.
std::optional<int> FormCanvas::anchoredSection() const
{
    if (const std::optional<int> selected = page_.selection().selectedSection)
        return selected;
    return page_.placing().hoveredSection;
}

// The same bar can be selected, hovered and in edit at once, so its box may appear more than once.
// The margin of 2 is the one repaintSection() uses; keep them alike.
std::vector<QRectF> FormCanvas::sectionLookAreas() const
{
    std::vector<QRectF> out;
    if (!layout_)
        return out;
    const PlacingState& placing = page_.placing();
    for (const std::optional<int>& bar : {page_.selection().selectedSection, placing.hoveredSection, placing.editingSection}) {
        if (!bar)
            continue;
        if (const auto label = sheet_overlays::sectionLabelOf(*layout_, metrics_, *bar))
            out.push_back(label->box.adjusted(-2.0, -2.0, 2.0, 2.0));
    }
    if (const std::optional<int> bar = anchoredSection())
        if (const auto anchor = sheet_overlays::sectionAnchorOf(*layout_, metrics_, *bar))
            out.push_back(anchor->reach());
    return out;
}

// Builds a new strip for the line under the point on each call. `stripLocal` may be null and is
// written only on a hit, measured from the band's top left corner.
std::optional<VoltaStrip> FormCanvas::voltaStripAt(QPointF local, QPointF* stripLocal) const
{
    if (!layout_ || layout_->print())
        return std::nullopt;
    const auto [from, to] = layout_->linesBetween(local.y(), local.y());
    for (int l = from; l < to; ++l) {
        const LineGeometry& g = layout_->line(l);
        if (!g.hasVolta || g.barCount == 0 || g.barLefts.size() < 2)
            continue;
        // The last entry of barLefts serves as the band's width, so the entries count from the bar
        // area's left edge. The size check above makes sure there is at least one bar between two
        // edges.
        const QRectF band(g.barAreaLeft(), g.top + g.markerHeight, g.barLefts.back(), VoltaStrip::kHeight);
        if (!band.contains(local))
            continue;
        std::vector<BarPtr> bars;
        for (int i = 0; i < g.barCount; ++i)
            bars.push_back(layout_->song().barAt(g.firstBar + i));
        // The callbacks hold the page and not this function's locals, because press() keeps the
        // strip after the return. The page has to outlive the strip.
        SongFormPort* page = &page_;
        VoltaStrip strip(VoltaStrip::Input{.voltaPairs = page_.song().voltaPairs,
                                           .firstBarIndex = g.firstBar,
                                           .barCount = g.barCount,
                                           .barLefts = g.barLefts,
                                           .bars = std::move(bars),
                                           .leadingBarline = g.leadingBarline},
                         VoltaStrip::Callbacks{
                             .onVoltaChanged =
                                 [page](const VoltaPair& old, const VoltaPair& next) {
                                     return page->handleVoltaChanged(old, next);
                                 },
                             .onVoltaResizeBegin = [page] { page->handleVoltaResizeBegin(); },
                             .onVoltaResizeEnd = [page] { page->handleVoltaResizeEnd(); },
                             .globalBarIdxAt = [page](QPointF global) { return page->globalBarIdxAt(global); },
                         });
        if (stripLocal)
            *stripLocal = local - band.topLeft();
        return strip;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- painting

std::optional<QRectF> FormCanvas::cursorRect() const
{
    const PlacingState& placing = page_.placing();
    const auto around = [](QPointF at, QSizeF size) {
        return QRectF(at.x() - size.width() / 2.0, at.y() - size.height() / 2.0, size.width(), size.height());
    };
    switch (tool()) {
    case Tool::volta:
        if (placing.voltaCursorPos) {
            // Centred on the pointer like the cursor that paintVoltaCursor() draws: its box of 57
            // and gap of 3 leave 24 of the 84 for the arrow. A change of size there needs one
            // here.
            QRectF r = around(*placing.voltaCursorPos, QSizeF(84.0, 24.0));
            // The status box is shifted sideways to stay on the sheet, so the full width is taken.
            // It starts 28 below the pointer, which leaves 52 of the 80 for the box.
            if (placing.voltaStatusText)
                r = r.united(QRectF(0.0, placing.voltaCursorPos->y(), sheet_geometry::kSheetWidth, 80.0));
            return r;
        }
        return std::nullopt;
    case Tool::section:
        if (placing.sectionCursorPos)
            return around(*placing.sectionCursorPos, QSizeF(260.0, 30.0));
        return std::nullopt;
    case Tool::marker:
        if (placing.markerCursorPos)
            return around(*placing.markerCursorPos, QSizeF(130.0, 40.0));
        return std::nullopt;
    case Tool::none: break;
    }
    return std::nullopt;
}

// Painted from back to front: line break buttons, section looks, then the tool's cursor over both.
void FormCanvas::paint(QPainter& p, const QRectF& exposed) const
{
    const QFont label = cursorFace(12.0, 700);
    for (const LineBreakButtons& b : lineBreakButtons(exposed)) {
        // The lines were chosen by height alone; this also drops buttons to the left or right of
        // the exposed part.
        if (!exposed.intersects(b.pullUp.united(b.pushDown)))
            continue;
        for (const auto& [rect, text, enabled] :
             {std::tuple{b.pullUp, QStringLiteral("+"), b.canPullUp},
              std::tuple{b.pushDown, QString(QChar(0x2212)), b.canPushDown}}) {
            p.save();
            p.setOpacity(enabled ? 1.0 : 0.35);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QvColors::borderMid(), 1.0));
            p.setBrush(QvColors::sheet());
            // The half unit inset keeps a border 1 wide inside the rect: for a left edge at 10 the
            // line is centred on 10.5 and covers 10 to 11.
            p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
            p.setFont(label);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawText(rect, Qt::AlignCenter, text);
            p.restore();
        }
    }
    paintSectionLooks(p, exposed);
    const PlacingState& placing = page_.placing();
    // Each case may use its mode controller without a null check, because tool() names a mode only
    // when that controller exists.
    switch (tool()) {
    case Tool::volta:
        if (placing.voltaCursorPos) {
            paintVoltaCursor(p, *placing.voltaCursorPos,
                             page_.voltaModeController()->state() == VoltaModeState::settingVolta2 ? 2 : 1);
            if (placing.voltaStatusText)
                paintVoltaStatus(p, *placing.voltaCursorPos, *placing.voltaStatusText, sheet_geometry::kSheetWidth);
        }
        break;
    case Tool::section:
        if (placing.sectionCursorPos && page_.sectionModeController()->label())
            paintSectionCursor(p, *placing.sectionCursorPos, *page_.sectionModeController()->label());
        break;
    case Tool::marker:
        if (placing.markerCursorPos && page_.markerPlaceController()->kind())
            paintMarkerCursor(p, *placing.markerCursorPos, *page_.markerPlaceController()->kind());
        break;
    case Tool::none: break;
    }
}

section_labels::BoxLook FormCanvas::sectionLook(int bar) const
{
    const PlacingState& placing = page_.placing();
    // labelBar_ is set from the press on, so it counts as dragged only together with
    // labelDragging_. An empty optional never equals a bar.
    return section_labels::lookOf(bar == page_.selection().selectedSection, bar == placing.editingSection,
                                  labelDragging_ && bar == labelBar_, bar == placing.hoveredSection);
}

void FormCanvas::repaintSection(int bar) const
{
    if (!onRepaint || !layout_)
        return;
    if (const auto label = sheet_overlays::sectionLabelOf(*layout_, metrics_, bar))
        onRepaint(label->box.adjusted(-2.0, -2.0, 2.0, 2.0));
}

void FormCanvas::followSectionLooks()
{
    using section_labels::BoxColours;
    // Only the few bars whose look may change are asked about, in this song and the one before.
    const auto labelled = [](const Song& song, int bar) {
        // The range test must come before the index: a bar kept from the hover, the selection or
        // an old fade may be past the end of a shorter song.
        return bar >= 0 && bar < barCount(song) && song.bars[size_t(bar)]->sectionLabel &&
               !song.bars[size_t(bar)]->sectionLabel->isEmpty();
    };
    const Song& song = page_.song();
    // Swapped before the early return below, so the next call always compares with the song of
    // this one, even if nothing could fade now.
    const SongPtr had = std::exchange(labelledIn_, page_.songPtr());
    // The printed sheet shows every label alike.
    if (!scheduler_ || !layout_ || layout_->print()) {
        labelFades_.clear();
        return;
    }
    std::vector<int> bars;
    const PlacingState& placing = page_.placing();
    for (const std::optional<int>& bar :
         {placing.hoveredSection, page_.selection().selectedSection, placing.editingSection, labelBar_})
        if (bar)
            bars.push_back(*bar);
    // Bars that have a fade are asked about again even when nothing points at them any more; that
    // is how a label finds its way back to plain.
    for (const auto& [bar, fade] : labelFades_)
        bars.push_back(bar);
    // One bar can come from several sources and must be handled once. Working on this copy also
    // lets the loop erase from labelFades_.
    std::sort(bars.begin(), bars.end());
    bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
    const BoxColours plain = section_labels::boxColours(section_labels::BoxLook::plain);
    for (const int bar : bars) {
        // A label that is gone takes its fade with it at once, as there is no box left to fade.
        if (!labelled(song, bar)) {
            labelFades_.erase(bar);
            continue;
        }
        const BoxColours target = section_labels::boxColours(sectionLook(bar));
        auto it = labelFades_.find(bar);
        if (it == labelFades_.end()) {
            if (target == plain)
                continue;
            // A label the last song already had starts plain and fades to its new look. One that
            // is new in this song starts at the target, so it appears in its look with no fade.
            const bool known = had && labelled(*had, bar);
            it = labelFades_.try_emplace(bar, *scheduler_, kLookFade, known ? plain : target, [this, bar] {
                repaintSection(bar);
            }).first;
        }
        it->second.fadeTo(target);
        // A fade at rest in plain has nothing more to show. One still running back stays in the
        // map until a later call finds it finished.
        if (!it->second.running() && target == plain)
            labelFades_.erase(it);
    }
}

void FormCanvas::paintSectionLooks(QPainter& p, const QRectF& exposed) const
{
    if (!layout_)
        return;
    const PlacingState& placing = page_.placing();
    const std::optional<int> selected = page_.selection().selectedSection;
    // The printed sheet shows every label alike; the sheet itself draws them plain.
    if (!layout_->print()) {
        // Each bar goes in once; a box painted twice would double any see-through colour.
        std::vector<int> shown;
        const auto show = [&shown](int bar) {
            if (std::find(shown.begin(), shown.end(), bar) == shown.end())
                shown.push_back(bar);
        };
        // A label on its way back to plain is drawn until it gets there.
        for (const auto& [bar, fade] : labelFades_)
            if (fade.running())
                show(bar);
        for (const std::optional<int>& bar : {placing.hoveredSection, selected, placing.editingSection})
            if (bar)
                show(*bar);
        for (const int bar : shown) {
            const auto label = sheet_overlays::sectionLabelOf(*layout_, metrics_, bar);
            if (!label || !exposed.intersects(label->box))
                continue;
            // Without a fade the look's own colours are used, so labels still change their look,
            // at once, when there is no scheduler.
            const auto fade = labelFades_.find(bar);
            section_labels::paintBox(p, metrics_, label->placement,
                                     fade != labelFades_.end() ? fade->second.shown()
                                                               : section_labels::boxColours(sectionLook(bar)));
        }
    }
    if (const std::optional<int> bar = anchoredSection())
        if (const auto anchor = sheet_overlays::sectionAnchorOf(*layout_, metrics_, *bar);
            anchor && exposed.intersects(anchor->reach()))
            section_labels::paintAnchor(p, *anchor);
}

void FormCanvas::paintVoltaCursor(QPainter& p, QPointF at, int ending)
{
    const QFont labelFont = cursorFace(16.0, 700);
    const QFont arrowFont = cursorFace(21.0, 700);
    const QString arrow = QStringLiteral("\u2192");
    const double arrowWidth = QFontMetricsF(arrowFont).horizontalAdvance(arrow);
    const QSizeF size(57.0 + 3.0 + arrowWidth, 24.0);
    // Box, gap and arrow are centred as one: with an arrow 20 wide the whole is 80, so the box
    // starts 40 left of the pointer.
    const QPointF topLeft = at - QPointF(size.width() / 2.0, size.height() / 2.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kCursorInk, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    const QRectF box(topLeft, QSizeF(57.0, 24.0));
    // The path is not closed, which leaves the bracket open at the bottom. The top edge is set in
    // by 1, half the pen, so its stroke stays inside the box.
    QPainterPath open;
    open.moveTo(box.bottomLeft());
    open.lineTo(box.topLeft() + QPointF(1.0, 1.0));
    open.lineTo(box.topRight() + QPointF(-1.0, 1.0));
    open.lineTo(box.bottomRight());
    p.drawPath(open);
    p.setFont(labelFont);
    p.drawText(QRectF(box.left() + 6.0, box.top() + 3.0, 50.0, 16.0), Qt::AlignLeft | Qt::AlignTop,
               ending == 2 ? QStringLiteral("2.") : QStringLiteral("1."));
    p.setFont(arrowFont);
    p.drawText(QRectF(box.right() + 3.0, box.top(), arrowWidth + 2.0, 24.0), Qt::AlignLeft | Qt::AlignVCenter, arrow);
    p.restore();
}

void FormCanvas::paintVoltaStatus(QPainter& p, QPointF at, const QString& text, double sheetWidth)
{
    constexpr double kWidth = 280.0;
    // Starts 6 right of the pointer unless that would run off the sheet: on a sheet 800 wide a
    // pointer at 700 gives 520, not 706. The outer max keeps it from going below 0 on a sheet
    // narrower than the box.
    const double x = std::max(0.0, std::min(at.x() + 6.0, sheetWidth - kWidth));
    const QFont font = cursorFace(12.0, 500);
    // Text wraps at 260, which is kWidth less 10 of padding on each side. The box then shrinks to
    // the text: 100 by 15 becomes 120 by 27, and the padding taken off when drawing gives back 100
    // by 15.
    const QRectF textBox = QFontMetricsF(font).boundingRect(QRectF(0, 0, kWidth - 20.0, 400.0), Qt::TextWordWrap, text);
    const QRectF box(x, at.y() + 28.0, textBox.width() + 20.0, textBox.height() + 12.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x33, 0x33, 0x33, 235));
    p.drawRoundedRect(box, 6.0, 6.0);
    p.setPen(Qt::white);
    p.setFont(font);
    p.drawText(box.adjusted(10.0, 6.0, -10.0, -6.0), Qt::TextWordWrap, text);
    p.restore();
}

void FormCanvas::paintSectionCursor(QPainter& p, QPointF at, const QString& label)
{
    const QFont font = cursorFace(18.0, 700);
    const QSizeF text = cursorTextSize(label, font);
    // Leaves 5 on each side of the text; the 18 px face gives a height of 18 * 1.1 + 2 = 21.8.
    const QSizeF size(text.width() + 10.0, text.height() * 1.1 + 2.0);
    const QRectF box(at - QPointF(size.width() / 2.0, size.height() / 2.0), size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = QvColors::sheetChordBorder();
    border.setAlphaF(0.55f);
    p.setPen(QPen(border, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
    p.setFont(font);
    p.setPen(kCursorInk);
    p.drawText(box, Qt::AlignCenter, label);
    p.restore();
}

// Must agree with what paintMarkerCursor() draws, which uses this size to centre the glyph on the
// pointer. The faces, glyph sizes and line widths are written out in both.
QSizeF FormCanvas::markerCursorSize(MarkerKind kind)
{
    if (const std::optional<CursorText> t = cursorTextOf(kind))
        return cursorTextSize(t->text, cursorFace(t->size, 700, t->italic));
    switch (kind) {
    case MarkerKind::segno: return SmuflTextLook{QString(QChar(char16_t(0xE047))), 33.0, kCursorInk}.measure();
    case MarkerKind::coda: return SmuflTextLook{QString(QChar(char16_t(0xE048))), 33.0, kCursorInk}.measure();
    case MarkerKind::wdhStart:
    case MarkerKind::wdhEnd: return {20.0, 32.0};
    // Line, gap and line: 8.5 wide here and 12 for the final one. The gap ends at 2.5 + 3.5 = 6,
    // which is where the second line is painted.
    case MarkerKind::strichDouble: return {2.5 + 3.5 + 2.5, 30.0};
    case MarkerKind::strichFinal: return {2.5 + 3.5 + 6.0, 30.0};
    case MarkerKind::timeSig: {
        const TimeSigToolGlyphLook look{22.0, kCursorInk};
        return {look.side(), look.side()};
    }
    default: return {20.0, 20.0};
    }
}

void FormCanvas::paintMarkerCursor(QPainter& p, QPointF at, MarkerKind kind)
{
    const QSizeF size = markerCursorSize(kind);
    const QPointF topLeft = at - QPointF(size.width() / 2.0, size.height() / 2.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Text kinds are done here and leave early, so this branch needs its own restore to match the
    // save above.
    if (const std::optional<CursorText> t = cursorTextOf(kind)) {
        p.setFont(cursorFace(t->size, 700, t->italic));
        p.setPen(kCursorInk);
        p.drawText(QRectF(topLeft, size), Qt::AlignCenter, t->text);
        p.restore();
        return;
    }
    switch (kind) {
    case MarkerKind::segno: SmuflTextLook{QString(QChar(char16_t(0xE047))), 33.0, kCursorInk}.paint(p, topLeft); break;
    case MarkerKind::coda: SmuflTextLook{QString(QChar(char16_t(0xE048))), 33.0, kCursorInk}.paint(p, topLeft); break;
    case MarkerKind::wdhStart: paintRepeatCursor(p, topLeft, 1); break;
    case MarkerKind::wdhEnd: paintRepeatCursor(p, topLeft, -1); break;
    case MarkerKind::strichDouble:
    case MarkerKind::strichFinal: {
        const double second = kind == MarkerKind::strichFinal ? 6.0 : 2.5;
        p.fillRect(QRectF(topLeft, QSizeF(2.5, 30.0)), kCursorInk);
        p.fillRect(QRectF(topLeft + QPointF(6.0, 0.0), QSizeF(second, 30.0)), kCursorInk);
        break;
    }
    case MarkerKind::timeSig:
        TimeSigToolGlyphLook{22.0, kCursorInk}.paint(p, topLeft, QGuiApplication::font(), kCursorInk);
        break;
    // A kind with no case here still gets a size of 20 by 20 but draws nothing.
    default: break;
    }
    p.restore();
}

// Above zero the dots stand right of the thick line, below zero left of it, and zero draws both
// sides. The width of 20 and height of 32 must match markerCursorSize().
void FormCanvas::paintRepeatCursor(QPainter& p, QPointF topLeft, int direction)
{
    const double width = direction == 0 ? 30.0 : 20.0;
    const double h = 32.0;
    const double top = 8.0;
    const double bottom = h - 8.0;
    const double middle = h / 2.0;
    p.save();
    p.translate(topLeft);
    p.setRenderHint(QPainter::Antialiasing);
    const auto thick = [&](double x, int d) {
        p.setPen(QPen(kCursorInk, 3.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
        paintRepeatFlags(p, kCursorInk, bottom, top, d, 3.0, 0.5, x);
    };
    const auto thin = [&](double x) {
        p.setPen(QPen(kCursorInk, 1.3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
    };
    // With the middle at 16 the dots sit at 12.8 and 19.2, evenly about it.
    const auto dots = [&](double x) {
        p.setPen(Qt::NoPen);
        p.setBrush(kCursorInk);
        p.drawEllipse(QPointF(x, middle - 3.2), 1.5, 1.5);
        p.drawEllipse(QPointF(x, middle + 3.2), 1.5, 1.5);
    };
    if (direction < 0) {
        // The mirror image of the branch below within a width of 20: the lines at 15 and 11.7 and
        // the dots at 8.1 answer to 5, 8.3 and 11.9.
        const double x = width - 5.0;
        thick(x, -1);
        thin(x - 3.3);
        dots(x - 3.3 - 3.6);
    } else if (direction > 0) {
        thick(5.0, 1);
        thin(8.3);
        dots(11.9);
    } else {
        const double x = width / 2.0;
        thick(x, 1);
        // thick() has drawn the flags of one side only; this adds the other side's on the same
        // line.
        paintRepeatFlags(p, kCursorInk, bottom, top, -1, 3.0, 0.5, x);
        thin(x - 3.3);
        thin(x + 3.3);
        dots(x - 6.9);
        dots(x + 6.9);
    }
    p.restore();
}
