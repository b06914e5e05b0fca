/*
 * Handles mouse and keyboard input on the chord rows and staves of the sheet canvas, and paints
 * the looks that follow it. An event filter on the canvas and on one shared text field feeds
 * everything: a press becomes a Press with a gesture object, keys go to the per-chord blocks in
 * editors_, and a StaffClickLayer serves the one staff under the pointer. Results leave through
 * callbacks to the input port, which look the bar up again when they fire, because the sheet may
 * have been rebuilt since. The overlay reads the shared state (press_, hover_, editing_,
 * selection_, staff_) while painting, so code that changes it must ask for a repaint.
 */
#include "app/sheet/chord_row_input.h"

#include "app/window/main_window_view.h"
#include "model/chord_syntax.h"
#include "model/song.h"
#include "model/vrn_file.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/free_text_boxes.h"
#include "sheet/paint/line_element.h"
#include "sheet/state/modifier_watch.h"
#include "app/sheet/sheet_canvas.h"
#include "sheet/input/sheet_input_port.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/input/staff_feedback.h"
#include "sheet/state/tuplet_buildup.h"
#include "theme/qv_colors.h"
#include "widgets/bounded_text_fields.h"
#include "widgets/scaled_bar.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Measured in widget pixels, not sheet units, so a drag needs the same hand movement at every
// zoom.
constexpr double kDragStart = 3.0;

// A length over a chord row: white bold text on the accent colour.
void paintLengthLabel(QPainter& p, const QRectF& box, const QString& text)
{
    p.save();
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::NoPen);
    p.setBrush(QvColors::accent());
    p.drawRoundedRect(box, 4.0, 4.0);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
    p.restore();
}

// The label's box: its text with 6 px on either side, 2 px above and below.
QRectF lengthLabelBox(const QPainter& p, QPointF topLeft, const QString& text)
{
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    // Size and weight must match what paintLengthLabel sets, or the box measured here won't fit
    // the text drawn there.
    const QFontMetricsF m(f);
    return QRectF(topLeft, QSizeF(m.horizontalAdvance(text) + 12.0, m.height() + 4.0));
}

// The text the song stores for a chord, or nothing when the song has no such chord.
std::optional<QString> storedChordText(const Song& song, ChordRef ref)
{
    // A reference can be older than the song it is looked up in, for example after an undo, so
    // both indexes are checked. An empty result means there is no such chord; an existing chord
    // without text gives an empty string.
    if (ref.bar < 0 || ref.bar >= int(song.bars.size()) || ref.chord < 0 ||
        ref.chord >= int(song.bars[size_t(ref.bar)]->chordBars.size()))
        return std::nullopt;
    return song.bars[size_t(ref.bar)]->chordBars[size_t(ref.chord)].chord;
}

}  // namespace

// What a press on a chord row started.
struct ChordRowInput::Press {
    // The kind decides which gesture object below is set: slot and continuation each have their
    // own, while block, grip and the two handles share gestures. A cut is done within the press
    // itself and leaves no Press behind.
    enum class Kind { slot, block, grip, leftHandle, rightHandle, continuation, cut };
    Kind kind = Kind::block;
    int bar = 0;
    // Stays -1 for slots and continuations; only a press on a chord block sets it.
    int chord = -1;
    QPointF startWidget;
    QPointF lastWidget;
    // Set once the pointer is 3 px away from its start and not cleared again, so coming back to
    // the start doesn't turn a drag into a click.
    bool moved = false;
    bool shift = false;
    // A copy taken at the press, so it stays valid when the row is rebuilt during the gesture.
    QRectF rect;  // the segment's rectangle on the sheet
    std::unique_ptr<EmptyBarSlotGesture> slot;
    std::unique_ptr<ChordGestures> gestures;
    std::unique_ptr<ContinuationGestures> continuation;
};

// Paints over the canvas what follows the pointer; takes no input.
class ChordRowInput::Overlay : public QWidget {
public:
    Overlay(ChordRowInput& input, QWidget* parent) : QWidget(parent), input_(input)
    {
        // The overlay covers the whole canvas. Without this attribute it would take the mouse
        // events that the filter waits for on the canvas.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Sheet coordinates as the canvas maps them, also when the workspace placed it.
        const double z = input_.canvas_->scale();
        // An empty rectangle maps to the place of the sheet's origin in the widget. The shift
        // comes before the scaling, so it counts in widget pixels and isn't multiplied by the
        // zoom.
        p.translate(input_.canvas_->toWidget(QRectF()).topLeft());
        p.scale(z, z);
        p.setRenderHint(QPainter::Antialiasing);
        input_.paintRowLooks(p);
        if (input_.press_) {
            const Press& pr = *input_.press_;
            ZugRahmen frame;
            // A Press holds at most one of the two. For a slot the frame stays in its default
            // state.
            if (pr.gestures)
                frame = pr.gestures->mitZugKante();
            else if (pr.continuation)
                frame = pr.continuation->mitZugKante();
            if (frame.aktiv && frame.groesse) {
                // The left edge moves out by extraLinks while frameWidth gives the full width, so
                // an extension to the left grows away from the pressed segment instead of shifting
                // it.
                const QRectF r(pr.rect.left() - frame.extraLinks, pr.rect.top(), frame.frameWidth(),
                               frame.groesse->height());
                p.setPen(QPen(QvColors::accent(), 1.4));
                p.setBrush(QvColors::accentLight());
                p.drawRoundedRect(r, 6.0, 6.0);
                if (const auto label = frame.labelText()) {
                    QFont f = font();
                    f.setPixelSize(11);
                    f.setBold(true);
                    p.setFont(f);
                    const double w = QFontMetricsF(f).horizontalAdvance(*label) + 12.0;
                    // The label sticks out 6 units past the edge it belongs to: on the left it
                    // begins 6 before the frame, on the right it ends 6 after it.
                    const double left = frame.labelLinks ? r.left() - 6.0 : r.right() + 6.0 - w;
                    const QRectF pill(left, r.top() - 20.0, w, 15.0);
                    p.setPen(Qt::NoPen);
                    p.setBrush(QvColors::accent());
                    p.drawRoundedRect(pill, 4.0, 4.0);
                    p.setPen(Qt::white);
                    p.drawText(pill, Qt::AlignCenter, *label);
                }
            }
            if (pr.gestures && pr.gestures->dragging()) {
                p.setPen(QPen(QvColors::accent(), 1.5));
                p.setBrush(Qt::NoBrush);
                // The outline moves sideways only. It starts from the rectangle at press time, so
                // it follows the drag even while the block itself stays where it is.
                p.drawRoundedRect(pr.rect.translated(pr.gestures->dragDx(), 0.0), 6.0, 6.0);
            }
            if (pr.slot && pr.slot->dragging()) {
                if (const auto range = pr.slot->snappedDragRange()) {
                    // Sheet units per beat. A slot of 4 beats drawn 200 wide gives 50, so a range
                    // one beat into the slot and 2 beats long is painted from 50 to 150. A slot
                    // without length gives 0 instead of a division by zero.
                    const double d = pr.slot->lengthBeats() > 0.0 ? pr.rect.width() / pr.slot->lengthBeats() : 0.0;
                    const QRectF r(pr.rect.left() + (range->start - pr.slot->startBeat()) * d, pr.rect.top() + 1.0,
                                   range->length * d, pr.rect.height() - 2.0);
                    p.setPen(QPen(QvColors::accent(), 1.5));
                    p.setBrush(QvColors::accentLight());
                    p.drawRoundedRect(r, 3.0, 3.0);
                    const QString length = noteValueLabel(range->length);
                    const QRectF label = lengthLabelBox(p, QPointF(), length);
                    // Only the height of the measured box is used. The width is fixed at 40 so
                    // that the label stays centred on the range; a longer text runs over the edge,
                    // as paintLengthLabel draws it unclipped.
                    paintLengthLabel(p, QRectF(r.center().x() - 20.0, pr.rect.top() - 20.0, 40.0, label.height()),
                                     length);
                }
            }
        }
        if (const std::optional<ShownStaffFeedback> shown = input_.staffFeedback()) {
            if (const BarElement* bar = input_.barElement(shown->bar)) {
                p.save();
                // The feedback is given relative to the staff's upper left corner, so the
                // painter's origin moves there for the call below.
                p.translate(bar->geometry().staff.topLeft());
                const AppSettings s = input_.services_.settings ? input_.services_.settings() : AppSettings::defaults();
                const StaffFeedback& f = shown->feedback;
                // staff_ can be dereferenced here because staffFeedback returns a value only while
                // the layer exists.
                paintStaffFeedback(p, f, *input_.staff_,
                                   StaffFeedbackStyle{QvColors::accent(), QvColors::danger(), QvColors::text(),
                                                      s.noteStyle, s.activeNoteValue});
                p.restore();
                if (f.hintText && f.hintAnchor) {
                    // The hint keeps its size at every zoom: it is placed, not scaled, with the sheet.
                    const QPointF at = input_.canvas_->toWidget(
                                                    QRectF(bar->geometry().staff.topLeft() + *f.hintAnchor, QSizeF()))
                                           .topLeft();
                    // This drops zoom and offset for good, so painting in sheet coordinates has to
                    // come before it.
                    p.resetTransform();
                    paintHintTooltip(p, at, *f.hintText);
                }
            }
        }
    }

    // The tooltip look of the small controls, at most 220 px wide, its text wrapped to fit.
    void paintHintTooltip(QPainter& p, QPointF topLeft, const QString& text) const
    {
        QFont f = font();
        f.setPixelSize(int(QvTooltipStyle::fontSize()));
        p.setFont(f);
        const QMarginsF pad = QvTooltipStyle::paddingFor(1.0);
        const double maxText = 220.0 - pad.left() - pad.right();
        // The width limits the text and the 1000 is only room for the lines to wrap into. The box
        // is then built from the measured size, so a short hint gets a narrow box.
        const QRectF textBox = QFontMetricsF(f).boundingRect(QRectF(0, 0, maxText, 1000.0), Qt::TextWordWrap, text);
        const QRectF box(topLeft, QSizeF(textBox.width() + pad.left() + pad.right(),
                                         textBox.height() + pad.top() + pad.bottom()));
        const QvBoxDecoration d = QvTooltipStyle::decoration();
        const double bw = d.borderWidths ? d.borderWidths->left() : 0.0;
        p.setPen(bw > 0.0 ? QPen(d.borderColor, bw) : QPen(Qt::NoPen));
        p.setBrush(d.color);
        // A pen is centred on its path. Pulling the path in by half the border width keeps the
        // whole border inside the box.
        p.drawRoundedRect(box.adjusted(bw / 2.0, bw / 2.0, -bw / 2.0, -bw / 2.0), d.radius.value_or(0.0),
                          d.radius.value_or(0.0));
        p.setPen(QvTooltipStyle::textColor());
        p.drawText(box.marginsRemoved(pad), Qt::TextWordWrap, text);
    }

private:
    ChordRowInput& input_;
};

// The port must be set, as edits_ is built from it before the body runs. The settings, modifiers,
// inPlaceEdits, chordMenu and standAside services may be missing; each is tested where it is used.
ChordRowInput::ChordRowInput(SheetCanvas* canvas, Services services)
    : QObject(canvas), canvas_(canvas), services_(std::move(services)), edits_(*services_.port)
{
    canvas_->installEventFilter(this);
    auto* overlay = new Overlay(*this, canvas_);
    overlay->setGeometry(canvas_->rect());
    overlay->show();
    overlay_ = overlay;
    editor_ = new QLineEdit(canvas_);
    editor_->setFrame(false);
    boundSongTextField(editor_, VrnTextBounds::kChord);
    editor_->setContextMenuPolicy(Qt::NoContextMenu);
    editor_->setTextMargins(0, 0, 0, 0);
    editor_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #5680C0; border: none; "
                                          "padding: 0px; selection-background-color: #C9D6F0; }"));
    editor_->hide();
    editor_->installEventFilter(this);
    // textEdited reports the musician's typing but not a setText call, so placeEditor can fill the
    // field without sending the text back into the block.
    connect(editor_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (editing_)
            editorFor(*editing_).setText(t);
    });
    if (services_.modifiers)
        connect(services_.modifiers, &Observable::changed, this, [this] {
            // Pressing or releasing a modifier can change what the staff shows while the mouse
            // rests, so no mouse event would bring the repaint.
            if (staff_) {
                staff_->setModifiers(services_.modifiers->modifiers());
                repaintOverlay();
            }
        });
}

ChordRowInput::~ChordRowInput()
{
    // Both tasks capture this object and must not fire after it has gone.
    pendingTap_.cancel();
    ticker_.cancel();
}

void ChordRowInput::setSelection(const SelectionState& selection)
{
    // The old selection is kept because only chords that were not in it start to glow. Extending a
    // selection from two chords to three lights up the third alone.
    const SelectionState before = selection_;
    selection_ = selection;
    // The new selection is already stored here; leaving early only skips the glow.
    if (!selection.balkenLeuchten() || !services_.scheduler)
        return;
    bool glows = false;
    // Only chords on screen glow: a selection of the whole song builds no bars off screen.
    for (const ChordRef& c : selection.selectedChords())
        if (!before.isChordSelected(c.bar, c.chord) && canvas_->page().builtBarElement(c.bar)) {
            ChordBlockEditor& e = editorFor(c);
            // The first call puts the block into the unselected state, so the second one is a
            // change for it even if it already counted itself as selected.
            e.followSelection({.selected = false, .glow = false});
            e.followSelection({.selected = true, .glow = true});
            glows = glows || e.glowProgress().has_value();
        }
    if (glows)
        animate();
}

void ChordRowInput::animate()
{
    // One ticker serves the glow of all blocks and the refusal flash. A call while it runs adds
    // nothing, as each tick looks at all of them again.
    if (ticker_.active() || !services_.scheduler)
        return;
    ticker_ = services_.scheduler->every(std::chrono::milliseconds(16), [this] {
        bool running = editing_ && editorFor(*editing_).errorFlash();
        for (const auto& [ref, e] : editors_)
            running = running || e->glowProgress().has_value();
        // The repaint comes before the ticker stops, so the last tick paints the rows without the
        // glow or flash that has just ended.
        repaintOverlay();
        if (!running)
            ticker_.cancel();
    });
}

void ChordRowInput::followRowHover(QPointF sheet, bool outside)
{
    std::optional<int> over;
    // With outside set, the point means nothing: callers pass an empty one, and that could lie in
    // a bar.
    if (!outside)
        if (const BarElement* bar = barAt(sheet); bar && bar->chordRow() && bar->geometry().chordRow.contains(sheet))
            over = bar->key().felder.barIndex;
    // The canvas hears of a change only when the hover state reports one, not on each mouse move.
    if (rowHover_.pointerAt(over, sheet))
        canvas_->setChordRowHoverBar(rowHover_.lookBar());
}

void ChordRowInput::setHover(QPointF sheet)
{
    std::optional<Hover> next;
    // During a press or an edit next stays empty, which also removes a hover look left from
    // before.
    if (!press_ && !editing_) {
        const BarElement* bar = barAt(sheet);
        const ChordRowSegmentView* seg = bar && bar->chordRow() && !bar->chordRow()->print
                                             ? bar->chordRow()->segmentAt(sheet)
                                             : nullptr;
        if (seg) {
            Hover h{bar->key().felder.barIndex, seg->key, std::nullopt, std::nullopt};
            if (const auto* c = std::get_if<ChordSegment>(&seg->segment); c && bar->chordRow()->cutMode) {
                // Only a new snapped beat changes what the scissors show.
                h.cutBeat = snappedCutBeat(sheet.x() - seg->rect.left(), seg->rect.width(), c->chord.startBeat,
                                           c->chord.lengthBeats, bar->chordRow()->gridStep);
            } else if (std::holds_alternative<ChordSegment>(seg->segment)) {
                const double dx = sheet.x() - seg->rect.left();
                // The side handles are tested before the grip, so a block's upper corners resize
                // it, and on a very narrow block the left handle wins. mousePress tests in the
                // same order; if one changes, the look no longer matches what a press does.
                h.zone = dx <= chord_block_zone::kHandle                        ? ChordBlockZone::leftHandle
                         : dx >= seg->rect.width() - chord_block_zone::kHandle ? ChordBlockZone::rightHandle
                         : sheet.y() - seg->rect.top() <= chord_block_zone::kGrip ? ChordBlockZone::grip
                                                                                  : ChordBlockZone::body;
            }
            const auto* gap = std::get_if<GapSegment>(&seg->segment);
            const auto* cont = std::get_if<ChordContinuationSegment>(&seg->segment);
            // A gap that is no slot and a continuation that doesn't end in this bar get no hover
            // look.
            if ((!gap || gap->isSlot) && (!cont || cont->endsHere))
                next = h;
        }
    }
    // Most moves stay within one zone or one snapped beat. Comparing first avoids a repaint for
    // them.
    if (next == hover_)
        return;
    hover_ = next;
    repaintOverlay();
}

void ChordRowInput::paintRowLooks(QPainter& p) const
{
    // The hover holds a bar index and a segment key, not a pointer, and is resolved at each paint.
    // After a rebuild the segment is found anew, or nothing is painted if it has gone.
    const auto segmentOf = [this](int barIdx, const QString& key) -> const ChordRowSegmentView* {
        const BarElement* bar = barElement(barIdx);
        if (!bar || !bar->chordRow() || bar->chordRow()->print)
            return nullptr;
        for (const ChordRowSegmentView& s : bar->chordRow()->segments)
            if (s.key == key)
                return &s;
        return nullptr;
    };
    const auto chordOf = [this](ChordRef ref) -> const ChordRowSegmentView* {
        const BarElement* bar = barElement(ref.bar);
        return bar && bar->chordRow() && !bar->chordRow()->print ? bar->chordRow()->chordView(ref.chord) : nullptr;
    };
    // Later layers cover earlier ones: selection shadows first, then glow, hover, the looks of a
    // running gesture and the edit box. The chord being edited gets no shadow, as the edit box
    // takes its place.
    for (const ChordRef& c : selection_.selectedChords())
        if (!(editing_ && *editing_ == c))
            if (const ChordRowSegmentView* seg = chordOf(c))
                paintChordSelectedShadow(p, *seg);
    for (const auto& [ref, e] : editors_)
        if (const auto v = e->glowProgress())
            if (const ChordRowSegmentView* seg = chordOf(ref))
                paintChordGlow(p, seg->rect, leuchtWelle(*v));
    if (hover_ && !press_) {
        if (const ChordRowSegmentView* seg = segmentOf(hover_->bar, hover_->key)) {
            if (std::holds_alternative<GapSegment>(seg->segment)) {
                paintSlotHover(p, seg->rect, false);
            } else if (std::holds_alternative<ChordContinuationSegment>(seg->segment)) {
                paintContinuationStrip(p, seg->rect, false);
            } else if (const BarElement* bar = barElement(hover_->bar); bar->chordRow()->cutMode) {
                // The scissors: the cut line snapped to the grid, and the length of the first part.
                const auto& c = std::get<ChordSegment>(seg->segment);
                if (const auto x = cutXForBeat(hover_->cutBeat, seg->rect.width(), c.chord.startBeat,
                                               c.chord.lengthBeats)) {
                    const double lineX = seg->rect.left() + *x;
                    QPen pen(QvColors::accent(), 1.5);
                    pen.setCapStyle(Qt::RoundCap);
                    p.setPen(pen);
                    p.drawLine(QPointF(lineX, seg->rect.top()), QPointF(lineX, seg->rect.bottom()));
                    // The label shows a length, not a position: cutting a chord that starts at
                    // beat 2 at beat 3 shows the note value of one beat.
                    const QString length = noteValueLabel(*hover_->cutBeat - c.chord.startBeat);
                    paintLengthLabel(p, lengthLabelBox(p, QPointF(lineX - 18.0, seg->rect.top() - 20.0), length),
                                     length);
                }
            } else {
                // Gaps and continuations were handled above, so the segment is a chord and
                // std::get finds it.
                const auto& c = std::get<ChordSegment>(seg->segment);
                // Looks the block up without creating one; a chord merely hovered needs no editor.
                // One without a block counts as not hidden.
                const auto it = editors_.find(ChordRef{hover_->bar, c.chordIndex});
                const bool hidden = it != editors_.end() && it->second->cursorHidden();
                if (!hidden)
                    paintChordBlockHover(p, *seg,
                                         {.zone = hover_->zone,
                                          .selected = selection_.isChordSelected(hover_->bar, c.chordIndex)});
            }
        }
    }
    if (press_) {
        const Press& pr = *press_;
        if (pr.slot && pr.slot->dragging())
            paintSlotHover(p, pr.rect, true);
        if (pr.continuation && pr.continuation->resizing())
            paintContinuationStrip(p, pr.rect, true);
        // A resized block keeps its highlighted handle even when the pointer has run ahead of the
        // edge, because this depends on the gesture and not on the zone under the pointer.
        if (pr.gestures && (pr.gestures->resizingLeft() || pr.gestures->resizingRight()))
            if (const ChordRowSegmentView* seg = chordOf(ChordRef{pr.bar, pr.chord}))
                paintChordBlockHover(p, *seg,
                                     {.selected = true,
                                      .resizingLeft = pr.gestures->resizingLeft(),
                                      .resizingRight = pr.gestures->resizingRight()});
    }
    if (editing_) {
        const auto it = editors_.find(*editing_);
        if (const ChordRowSegmentView* seg = chordOf(*editing_))
            paintChordEditBox(p, *seg, it != editors_.end() && it->second->errorFlash());
    }
}

std::optional<ChordRef> ChordRowInput::editingChord() const
{
    return editing_;
}

const BarElement* ChordRowInput::barElement(int bar) const
{
    return canvas_->page().barElement(bar);
}

const LineElement* ChordRowInput::lineOf(int bar) const
{
    // The end is exclusive: a line that starts at bar 4 and holds 4 bars covers 4 to 7. Bar 8
    // belongs to the next line.
    for (const auto& line : canvas_->page().lines())
        if (bar >= line->firstBarIndex() && bar < line->firstBarIndex() + int(line->bars().size()))
            return line.get();
    return nullptr;
}

const BarElement* ChordRowInput::barAt(QPointF sheet) const
{
    // Bars lie inside their line's box, so the line under the point is the one to look in.
    if (const LineElement* line = canvas_->page().lineAt(sheet))
        for (const auto& bar : line->bars())
            if (bar && bar->geometry().rect.contains(sheet))
                return bar.get();
    return nullptr;
}

// Returns the block of a chord and creates it on first use with the text the song holds. The
// origin counts only on creation; an existing block comes back unchanged, which is why
// openEditorNow removes an old one first. The reference is valid until the entry is erased, for
// example by addChord or dropStaleEditors, and creation needs a scheduler.
ChordBlockEditor& ChordRowInput::editorFor(ChordRef ref, ChordBlockEditor::Origin origin)
{
    auto it = editors_.find(ref);
    if (it != editors_.end())
        return *it->second;
    const QString stored = storedChordText(canvas_->layout().song(), ref).value_or(QString());
    ChordBlockCallbacks cb;
    // What the block asks goes to the state while its bar is on the sheet.
    const auto shown = [this, ref] { return barElement(ref.bar) != nullptr; };
    SheetInputPort* port = services_.port;
    cb.onUpdate = [this, ref, shown](const QString& text) {
        if (shown())
            edits_.setChordText(ref.bar, ref.chord, text);
    };
    // A block that goes while its editor is open reports the end after the frame; the rows and the
    // page it would report to may have gone with it (its tab was closed).
    cb.onEditingChanged = [this, self = QPointer<ChordRowInput>(this), ref, shown, port](bool editing) {
        if (!self)
            return;
        if (editing) {
            // Set before the field is placed, as placeEditor reads the chord from here.
            editing_ = ref;
            // Registers a way to end the edit from outside, once per open field. The function
            // looks at editing_ when called, so it ends whichever chord is open then.
            if (services_.inPlaceEdits && !openEdit_)
                openEdit_ = services_.inPlaceEdits->open([this] {
                    if (editing_)
                        editorFor(*editing_).leaveEdit();
                });
            placeEditor();
        } else if (editing_ == ref) {
            // Cleared before the field closes, because closing moves the focus and the filter's
            // FocusOut branch ends any edit still noted here. The branch runs only for the chord
            // that owns the field, so a late report from another one can't close it.
            editing_.reset();
            openEdit_.close();
            closeEditorWidget();
            // The row under a pointer that has not moved stays without its hover look.
            if (rowHover_.editEnded(ref.bar))
                canvas_->setChordRowHoverBar(rowHover_.lookBar());
        }
        // The state is told last, when field and editing_ already agree, since it may react by
        // rebuilding the rows.
        if (shown())
            port->chordEditingChanged(ref.bar, ref.chord, editing);
    };
    cb.onSelectionRequest = [ref, shown, port](SelectionMode m) {
        if (shown())
            port->selectChord(ref.bar, ref.chord, m);
    };
    cb.onClearSelection = [shown, port] {
        if (shown())
            port->clearSelection();
    };
    cb.onTab = [ref, shown, port](bool back) {
        // A slot that moves on opens its editor in the new place when the rows show it (carryTypingOn).
        if (shown())
            port->chordTab(ref.bar, ref.chord, back);
    };
    cb.onArrow = [ref, shown, port](bool back) {
        if (shown())
            port->chordArrow(ref.bar, ref.chord, back);
    };
    cb.onVerticalArrow = [ref, shown, port](bool up) {
        if (shown())
            port->chordVerticalArrow(ref.bar, ref.chord, up);
    };
    cb.onPreExtensionCycle = [ref, shown, port] {
        if (shown())
            port->chordPreExtensionCycle(ref.bar, ref.chord);
    };
    cb.onChordAction = [ref, shown, port](ChordAction a) {
        if (shown())
            port->chordAction(ref.bar, ref.chord, a);
    };
    ChordBlockFocus focus;
    focus.focusEditor = [this] {
        // A field that already has the keys keeps what was typed into it: selecting all again
        // would let the next key replace it.
        if (editor_ && !editor_->hasFocus()) {
            editor_->setFocus(Qt::OtherFocusReason);
            editor_->selectAll();
        }
    };
    // Only a field that holds the keyboard gives it back. Otherwise the end of an edit would pull
    // the focus away from wherever the musician went.
    focus.releaseEditor = [this] {
        if (editor_ && editor_->hasFocus())
            canvas_->setFocus(Qt::OtherFocusReason);
    };
    focus.selectionHasFocus = [this] { return canvas_->hasFocus(); };
    // A chord stored while a menu or a dialog has the keyboard (a command ended its edit) leaves the
    // keyboard there.
    focus.requestSelectionFocus = [this] {
        if (!QvMainWindowView::dialogCovers(canvas_))
            canvas_->setFocus(Qt::OtherFocusReason);
    };
    auto editor =
        std::make_unique<ChordBlockEditor>(*services_.scheduler, stored, std::move(cb), std::move(focus), origin);
    ChordBlockEditor& e = *editor;
    editors_[ref] = std::move(editor);
    return e;
}

void ChordRowInput::dropStaleEditors()
{
    // Blocks keep their state by chord index; an editor that is closed and not the selected
    // chord's has nothing left to keep.
    for (auto it = editors_.begin(); it != editors_.end();) {
        // A hidden cursor is state too: paintRowLooks asks the block for it, and a fresh block
        // would bring the hover look back under a resting pointer.
        const bool keep = it->second->editing() || selection_.isChordSelected(it->first.bar, it->first.chord) ||
                          it->second->cursorHidden();
        if (!keep && !(editing_ && *editing_ == it->first))
            it = editors_.erase(it);
        else
            ++it;
    }
}

void ChordRowInput::followSong()
{
    // A block outlives the song it was made with: Tab's copy, a paste, a transposition, undo and redo
    // or a split change its chord and keep its place. It offers, keeps on Escape and stores on Enter
    // the chord the song holds now, never the one it was made with. A chord without text that a
    // rebuild shows (undo or redo brought it back) stays closed: only a slot the musician makes
    // opens its editor (addChord, carryTypingOn).
    const Song& song = canvas_->layout().song();
    // Where the song no longer has a chord at this index, the block is left as it is;
    // dropStaleEditors clears it once nothing holds it.
    for (const auto& [ref, editor] : editors_)
        if (std::optional<QString> stored = storedChordText(song, ref))
            editor->setStoredChord(std::move(*stored));
}

std::optional<ChordRef> ChordRowInput::shownMovedSlot(const Song& before) const
{
    // The rows on screen (and near it). Other chords without text may be there too, one that undo
    // brought back: the slot Tab made is the one the song did not hold before.
    const Song& song = canvas_->layout().song();
    const auto heldBefore = [&before](int b, const ChordBar& chord) {
        // A bar beyond the end of the old song held nothing before, so any chord in it counts as
        // new.
        if (b >= int(before.bars.size()))
            return false;
        // Only the bar with the same index is searched. A slot that moved from bar 3 into bar 4 is
        // missing from the old bar 4 and is thus recognised, unless an equal chord stood there
        // already.
        const auto& chords = before.bars[size_t(b)]->chordBars;
        return std::find(chords.begin(), chords.end(), chord) != chords.end();
    };
    for (const auto& line : canvas_->page().lines()) {
        for (const auto& element : line->bars()) {
            const BarElement* bar = element.get();
            if (!bar || !bar->chordRow() || bar->chordRow()->print)
                continue;
            const int b = bar->key().felder.barIndex;
            const auto& chords = song.bars[size_t(b)]->chordBars;
            for (int c = 0; c < int(chords.size()); ++c) {
                const ChordBar& chord = chords[size_t(c)];
                // The chord must have no text, be shown in the row and be new. The first match in
                // page order wins.
                if (chord.chord.isEmpty() && bar->chordRow()->chordView(c) && !heldBefore(b, chord))
                    return ChordRef{b, c};
            }
        }
    }
    return std::nullopt;
}

void ChordRowInput::openEditorNow(ChordRef ref, ChordBlockEditor::Origin origin)
{
    if (!barElement(ref.bar))
        return;
    // If this chord is already open, its block and typed text stay, and only the focus part below
    // runs.
    if (!editing_ || *editing_ != ref) {
        // A block made for this place before holds another chord's state.
        if (const auto it = editors_.find(ref); it != editors_.end() && !it->second->editing())
            editors_.erase(it);
        // startEdit reports back through onEditingChanged, which sets editing_ and places the
        // field. The test after it therefore passes only if the edit has begun and the row shows
        // the chord.
        editorFor(ref, origin).startEdit();
    }
    // The field takes the keys now, not after the frame: keys typed right behind the one that
    // opened it are already on their way and must not reach the sheet.
    if (editing_ == ref && editor_ && editor_->isVisible() && !editor_->hasFocus()) {
        editor_->setFocus(Qt::OtherFocusReason);
        editor_->selectAll();
    }
}

// Called after a Tab with the selection and the song from before the key. Comparing them with the
// present state shows where Tab went, so the caller must save both before it hands the key on.
void ChordRowInput::carryTypingOn(std::optional<ChordRef> selectedBefore, const Song& before)
{
    // Any older mark is dropped first, so each of the exits below leaves either a fresh mark or
    // none.
    typeOver_.reset();
    if (editing_)
        return;
    // Where Tab went: the chord it selected (the copy it made, or the neighbour it reached) takes
    // the chord typed next; the empty slot it moved on opens its editor. A selection Tab did not
    // make is not where it went.
    if (const auto primary = selection_.primaryChord();
        primary && primary != selectedBefore && selection_.selectedChords().size() == 1
        && selection_.isChordSelected(primary->bar, primary->chord)) {
        // The mark lasts for one key: selectedChordKey takes it out at the next key that isn't a
        // modifier, and a mouse press on the canvas clears it.
        typeOver_ = primary;
        return;
    }
    if (const std::optional<ChordRef> slot = shownMovedSlot(before))
        openEditorNow(*slot, ChordBlockEditor::Origin::newSlot);
}

void ChordRowInput::startEdit(ChordRef chord)
{
    // Unlike openEditorNow, this keeps the state of an existing block and leaves the focus to the
    // block's own focusEditor request.
    editorFor(chord).startEdit();
}

void ChordRowInput::placeEditor()
{
    if (!editor_ || !editing_)
        return;
    const BarElement* bar = barElement(editing_->bar);
    const ChordRowSegmentView* seg = bar && bar->chordRow() ? bar->chordRow()->chordView(editing_->chord) : nullptr;
    if (!seg) {
        // Only the field goes. editing_ stays set and the block keeps its text, so a later paint
        // that shows the chord again brings the field back.
        editor_->hide();
        return;
    }
    const QRectF r = canvas_->toWidget(seg->rect);
    const double z = canvas_->scale();
    QFont f = editor_->font();
    // The text grows with the zoom, 16 px at 1.0 and 24 px at 1.5, but not below 6 px: at 0.25 it
    // would be 4.
    f.setPixelSize(std::max(6, int(std::lround(16.0 * z))));
    f.setWeight(QFont::Medium);
    editor_->setFont(f);
    const double h = 20.0 * z;
    // At zoom 1 a block 100 wide gets a field from 6 to 98, leaving 2 free on the right. The
    // minimum of 10 keeps a field for blocks narrower than their margins.
    editor_->setGeometry(QRectF(r.left() + 6.0 * z, r.center().y() - h / 2.0, std::max(10.0, r.width() - 8.0 * z), h)
                             .toAlignedRect());
    editor_->setPlaceholderText(QvStrings(services_.settings ? services_.settings().language : AppLanguage::de)
                                    .chordInputHint());
    const QString text = editorFor(*editing_).text();
    // This method runs on every paint of the canvas. Setting an equal text again would move the
    // cursor to the end and drop the selection while the musician types.
    if (editor_->text() != text)
        editor_->setText(text);
    editor_->show();
    editor_->raise();
}

void ChordRowInput::closeEditorWidget()
{
    if (!editor_)
        return;
    // The sheet takes the keys before the field hides: a hidden field's focus would first go to the
    // next widget of the window, which repaints itself on the way in and out.
    if (editor_->hasFocus()) {
        // Marks this loss of focus as intended, so the FocusOut branch of the filter doesn't end
        // the edit a second time. The rollback restores the old value on leaving the block.
        const QScopedValueRollback handing(handingFocusBack_, true);
        canvas_->setFocus(Qt::OtherFocusReason);
    }
    editor_->hide();
}

void ChordRowInput::addChord(int barIdx, double start, double length)
{
    if (!barElement(barIdx))
        return;
    // No result means that the new chord can't be placed there; the song and the editors then stay
    // untouched.
    const std::optional<BarWithNewChord> made = barWithNewChord(services_.port->song(), barIdx, start, length);
    if (!made)
        return;
    const int index = made->chord;
    // Blocks are kept by chord index, and a new chord can shift the indexes behind it. Kept blocks
    // would then hold another chord's text.
    editors_.clear();
    services_.port->updateBar(barIdx, made->bar);
    // The state rebuilt the rows while it took the bar: the new chord's editor opens at once.
    openEditorNow(ChordRef{barIdx, index}, ChordBlockEditor::Origin::newSlot);
}

// Gives a key pressed on the canvas to the selected chord. Returns true when the key is used up;
// false lets it go on to the canvas and its own shortcuts.
bool ChordRowInput::selectedChordKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, const QString& text)
{
    // The Shift that comes before a capital letter is part of typing it.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr
        || key == Qt::Key_Meta || key == Qt::Key_CapsLock)
        return false;
    // Read and cleared in one step, before any return below, so that type-over is open to the
    // first key after Tab and to no later one.
    const std::optional<ChordRef> typeOver = std::exchange(typeOver_, std::nullopt);
    if (editing_ || !selection_.primaryChord())
        return false;
    const ChordRef ref = *selection_.primaryChord();
    // A primary chord can be set without being part of the selection; then the key isn't meant for
    // it.
    if (!selection_.isChordSelected(ref.bar, ref.chord))
        return false;
    // Right after Tab, the chord Tab went to takes a typed chord as its new text: "C Tab F Tab"
    // types on without Enter, and no letter of it reaches the sheet's own keys.
    const bool typed = !text.isEmpty() && text.front().isPrint() && !text.front().isSpace()
                       && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typeOver == ref && typed) {
        openEditorNow(ref);
        if (editing_ == ref && editor_) {
            // openEditorNow selected the whole text, so the insert replaces the old chord: with
            // "C" in the field, typing F leaves "F".
            editor_->insert(text);
            // Takes the text back from the field and not from the key, so the block holds what the
            // field accepted within its bounds.
            editorFor(ref).setText(editor_->text());
            return true;
        }
        return false;
    }
    ChordBlockEditor& e = editorFor(ref);
    // The block may have been created a line ago and know nothing of the selection. It is told
    // before the key, and without glow, as nothing was newly selected.
    e.followSelection({.selected = true, .glow = false});
    const std::optional<ChordRef> before = selection_.primaryChord();
    // Held while the key acts: the song it replaces tells the slot Tab made from other empty chords.
    const std::shared_ptr<const Song> songBefore = canvas_->layout().songPtr();
    // The key can replace the song and with it the rows, so the code after this reads the members
    // again and no longer uses e.
    const bool taken = e.onSelectionKeyEvent(key, modifiers, autoRepeat);
    if (editing_ == ref)
        openEditorNow(ref);  // Enter: the field takes the keys that follow at once
    else if (taken && !autoRepeat && (key == Qt::Key_Tab || key == Qt::Key_Backtab))
        carryTypingOn(before, *songBefore);
    return taken;
}

// Gathers all that the click layer needs to judge a pointer position on this bar's staff. The bar
// must have a note row, as it is dereferenced without a test; callers make sure of it through
// staffAt.
StaffClickInputs ChordRowInput::staffInputs(const BarElement& bar) const
{
    StaffClickInputs in;
    const NoteRowLayout& row = *bar.noteRow();
    const BarKey::Felder& f = bar.key().felder;
    const SheetLayout& layout = canvas_->layout();
    // Without a settings service the values the layout was built with are used.
    const AppSettings s = services_.settings ? services_.settings() : layout.settings();
    const NotesRow base = notesRowBase(layout, f.barIndex);
    const NoteRowContext context = noteRowContext(layout);
    in.spacing = row.spacing;
    in.cursorInBar = f.cursorBeat.has_value();
    in.compassCursorShown = f.compassCursorShown;
    in.placedHeads = row.staffAnchors;
    in.cursorBeat = f.cursorBeat;
    in.selectedNoteIndex = f.selectedNoteIdx;
    in.noteEditMode = f.noteEditMode;
    in.chordBars = f.bar->chordBars;
    in.autoChordNotesMode = f.autoChordNotesMode;
    in.barIndex = f.barIndex;
    in.modeB = bar.geometry().modeB;
    in.leftInset = row.leftBarlineZone;
    in.rightInset = row.rightBarlineZone;
    in.layerWidth = bar.geometry().staff.width();
    in.pxPerBeat = row.pxPerBeat;
    in.staffLeft = row.insets.left;
    in.barBeats = f.barLength;
    in.effectiveSubdivisions = base.effectiveSubdivisions;
    in.subdivisionsPerBeat = s.subdivisionsPerBeat;
    in.midY = row.lineY;
    in.notes = f.bar->notes;
    // Two lists go in: the notes stored in the bar above, and here those the row resolved for
    // display.
    in.shownNotes = row.resolved;
    in.nextBarFirstNote = f.nextFirstNote;
    in.hasNoteTap = f.noteTapEnabled;
    in.showGrid = f.noteEditMode;
    in.activeNoteValue = s.activeNoteValue;
    in.activeTupletRatio = s.activeTupletRatio;
    in.accidentalDisplayMode = s.accidentalDisplayMode;
    in.clefStepOffset = base.clefStepOffset;
    in.keyFlats = context.keyFlats;
    in.keySharps = context.keySharps;
    in.strings = QvStrings(s.language);
    return in;
}

const BarElement* ChordRowInput::staffAt(QPointF sheet) const
{
    const BarElement* bar = barAt(sheet);
    // Failing one of these conditions means there is no staff for input here, and the mouse event
    // goes on to the chord row.
    if (!bar || !bar->noteRow() || !bar->noteRow()->hasClickLayer || !bar->key().felder.acceptsManualNotes ||
        !bar->geometry().staff.contains(sheet))
        return nullptr;
    // A free text lies over the staff: the pointer on it is the text's.
    if (free_text_boxes::boxAt(canvas_->page().freeTexts(), sheet))
        return nullptr;
    return bar;
}

void ChordRowInput::hoverStaff(QPointF sheet)
{
    const BarElement* bar = staffAt(sheet);
    if (!bar) {
        leaveStaff();
        return;
    }
    const int index = bar->key().felder.barIndex;
    // One layer serves one bar. On the way to the next bar the old one is closed and a new one is
    // made, as its callbacks are bound to the bar index.
    if (!staff_ || staffBar_ != index) {
        leaveStaff();
        StaffClickCallbacks cb;
        // Every staff callback goes to the state while the bar is on the sheet, checked when it fires
        // (the bar may be rebuilt).
        const auto toBar = [this, index](auto call) {
            return [this, index, call](auto... args) {
                if (barElement(index))
                    call(*services_.port, index, args...);
            };
        };
        using P = SheetInputPort;
        cb.onAddManualNote = toBar([](P& p, int b, const Note& n) { p.addManualNote(b, n); });
        cb.onRemoveManualNoteAt = toBar([](P& p, int b, double beat) { p.removeManualNoteAt(b, beat); });
        cb.onToggleTieAt = toBar([](P& p, int b, double beat) { p.toggleTieAt(b, beat); });
        cb.onNoteTap = toBar([](P& p, int b, int i) { p.noteTap(b, i); });
        cb.onNoteDoubleTap = toBar([](P& p, int b, int i) { p.noteDoubleTap(b, i); });
        cb.onAutoNoteDoubleTap = toBar([](P& p, int b, double beat, int st) { p.autoNoteDoubleTap(b, beat, st); });
        cb.onHoverNoteChanged = toBar([](P& p, int b, std::optional<int> i) { p.hoverNoteChanged(b, i); });
        cb.onPreviewPitch = toBar([](P& p, int, std::optional<int> m) { p.previewPitch(m); });
        // Passed on without the bar check, because the tuplet ratio is a setting and belongs to no
        // bar.
        cb.setActiveTupletRatio = services_.setActiveTupletRatio;
        staff_ = std::make_shared<StaffClickLayer>(*services_.scheduler, std::move(cb), services_.buildup);
        staffBar_ = index;
        // The modifiers signal reports only changes. A key already held when the pointer arrives
        // must be handed over here.
        if (services_.modifiers)
            staff_->setModifiers(services_.modifiers->modifiers());
    }
    // Inputs come before the position, and on each move, so the layer judges the pointer by the
    // bar's present notes and geometry and not by those from before a rebuild.
    staff_->setInputs(staffInputs(*bar));
    staff_->hoverAn(sheet - bar->geometry().staff.topLeft());
    showStaffPointer();
    repaintOverlay();
}

void ChordRowInput::showStaffPointer()
{
    // Needs a layer; both callers test or create staff_ first.
    switch (staff_->build().pointer) {
    case StaffFeedback::Pointer::hidden: canvas_->setCursor(Qt::BlankCursor); break;
    case StaffFeedback::Pointer::hand: canvas_->setCursor(Qt::PointingHandCursor); break;
    case StaffFeedback::Pointer::arrow: canvas_->setCursor(Qt::ArrowCursor); break;
    }
}

void ChordRowInput::followStaff()
{
    if (!staff_ || !staffBar_)
        return;
    const BarElement* bar = barElement(*staffBar_);
    // The layer keeps the pointer relative to the staff. Added to the staff's new corner, it is
    // tested again: if a rebuild put a text over it, or the bar no longer takes notes, the layer
    // goes.
    if (!bar || !staff_->hoverPos() || staffAt(bar->geometry().staff.topLeft() + *staff_->hoverPos()) != bar) {
        leaveStaff();
        return;
    }
    staff_->setInputs(staffInputs(*bar));
    showStaffPointer();
    repaintOverlay();
}

void ChordRowInput::followStaffPointer(QPointF widget)
{
    hoverStaff(canvas_->toSheet(widget));
}

bool ChordRowInput::pressStaff(QPointF widget)
{
    const QPointF sheet = canvas_->toSheet(widget);
    const BarElement* bar = staffAt(sheet);
    // The layer comes from an earlier hover. A press on a staff the pointer hasn't moved over yet
    // isn't taken here and goes on to the chord row.
    if (!bar || !staff_ || staffBar_ != bar->key().felder.barIndex)
        return false;
    // A single click takes effect once the double-click time has passed without a second.
    staff_->hoverAn(sheet - bar->geometry().staff.topLeft());
    pendingTap_ = services_.scheduler->after(Scheduler::Duration(QApplication::doubleClickInterval()), [this] {
        pendingTap_.release();
        // The local pointer keeps the layer alive while the tap runs, since the tap can change the
        // song and lead to staff_ being reset. If the pointer has left the staves by now, staff_
        // is empty and the tap is dropped.
        if (const std::shared_ptr<StaffClickLayer> layer = staff_)
            layer->onTap();
        repaintOverlay();
    });
    return true;
}

bool ChordRowInput::doublePressStaff(QPointF widget)
{
    const QPointF sheet = canvas_->toSheet(widget);
    const BarElement* bar = staffAt(sheet);
    if (!bar || !staff_ || staffBar_ != bar->key().felder.barIndex)
        return false;
    // The first click of the pair is still waiting for its time to pass. Cancelling it means the
    // double click acts alone.
    pendingTap_.cancel();
    const std::shared_ptr<StaffClickLayer> layer = staff_;
    layer->onDoubleTapDown(sheet - bar->geometry().staff.topLeft());
    return true;
}

std::optional<ChordRowInput::ShownStaffFeedback> ChordRowInput::staffFeedback() const
{
    // The bar can leave the sheet while the layer still exists, so the overlay gets nothing to
    // paint until followStaff or a mouse move clears it up.
    if (!staff_ || !staffBar_ || !barElement(*staffBar_))
        return std::nullopt;
    return ShownStaffFeedback{*staffBar_, staff_->build()};
}

void ChordRowInput::leaveStaff()
{
    if (!staff_)
        return;
    // hoverAus has to run while the layer exists; a reset alone would skip it.
    staff_->hoverAus();
    staff_.reset();
    staffBar_.reset();
    canvas_->unsetCursor();
    repaintOverlay();
}

void ChordRowInput::repaintOverlay()
{
    if (overlay_) {
        if (overlay_->geometry() != canvas_->rect())
            overlay_->setGeometry(canvas_->rect());
        // The order matters: the overlay rises above the canvas's other children, then the field
        // above the overlay, which would otherwise paint the edit box over the typed text.
        overlay_->raise();
        if (editor_ && editor_->isVisible())
            editor_->raise();
        overlay_->update();
    }
}

// Returns true when the press is used up here, and the canvas then doesn't see it. The staff is
// asked before the chord row, and only the left button starts a gesture.
bool ChordRowInput::mousePress(QPointF widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF global)
{
    const QPointF sheet = canvas_->toSheet(widget);
    typeOver_.reset();
    const BarElement* bar = barAt(sheet);
    if (!bar)
        return false;
    if (editing_) {
        // A press anywhere but in the field leaves the edit.
        editorFor(*editing_).leaveEdit();
    }
    const int barIdx = bar->key().felder.barIndex;
    if (button == Qt::LeftButton && pressStaff(widget))
        return true;
    if (!bar->chordRow())
        return false;
    const ChordRowView& row = *bar->chordRow();
    const ChordRowSegmentView* seg = row.segmentAt(sheet);
    if (!seg)
        return false;
    if (button == Qt::RightButton) {
        if (services_.chordMenu) {
            if (const auto* c = std::get_if<ChordSegment>(&seg->segment))
                services_.chordMenu(barIdx, c->chordIndex, 0.0, 0.0, global);
            else if (const auto* g = std::get_if<GapSegment>(&seg->segment); g && g->isSlot)
                services_.chordMenu(barIdx, -1, g->start, g->length, global);
        }
        // The right click is used up on every segment of the row, also where no menu opens. The
        // menu gets either a chord index with zeros, or -1 with the slot's start and length.
        return true;
    }
    if (button != Qt::LeftButton)
        return false;
    press_ = std::make_unique<Press>();
    Press& pr = *press_;
    pr.bar = barIdx;
    pr.startWidget = pr.lastWidget = widget;
    pr.shift = modifiers.testFlag(Qt::ShiftModifier);
    pr.rect = seg->rect;
    if (const auto* g = std::get_if<GapSegment>(&seg->segment)) {
        // A gap that takes no chord still swallows the press, but leaves no Press, so the moves
        // and the release that follow do nothing.
        if (!g->isSlot) {
            press_.reset();
            return true;
        }
        pr.kind = Press::Kind::slot;
        // A click and a drag both end in addChord. The gesture works out start and length from the
        // slot, the grid and the width set below.
        pr.slot = std::make_unique<EmptyBarSlotGesture>(g->start, g->length, row.gridStep,
                                                        [this, barIdx](double s, double l) { addChord(barIdx, s, l); });
        pr.slot->setSlotWidth(seg->rect.width());
        return true;
    }
    if (const auto* k = std::get_if<ChordContinuationSegment>(&seg->segment)) {
        pr.kind = Press::Kind::continuation;
        ContinuationCallbacks cb;
        cb.onResizeCrossBarAt = [this, barIdx](int b, int c, double l) {
            if (barElement(barIdx))
                services_.port->chordResizeCrossBar(b, c, l);
        };
        // The segment is copied into the callback, as the row it points into can be rebuilt during
        // the drag. The line is looked up at each call for the same reason.
        cb.crossBarLengthForX = [this, barIdx, k = *k](double x) -> std::optional<double> {
            const LineElement* line = barElement(barIdx) ? lineOf(barIdx) : nullptr;
            return line ? line->crossBarLengthForX(k.sourceBar, k.sourceChord, x) : std::nullopt;
        };
        cb.onResizeBegin = [this, barIdx] {
            if (barElement(barIdx))
                services_.port->chordResizing(true);
        };
        cb.onResizeFinish = [this, barIdx] {
            if (barElement(barIdx))
                services_.port->chordResizing(false);
        };
        // Selects the chord in the bar where it begins: the arguments carry the source bar and
        // chord, while barIdx only checks that the pressed bar is still shown.
        cb.onSelectionRequestAt = [this, barIdx](int b, int c, SelectionMode m) {
            if (barElement(barIdx))
                services_.port->selectChord(b, c, m);
        };
        pr.continuation = std::make_unique<ContinuationGestures>(std::move(cb));
        pr.continuation->setInputs(ContinuationInputs{k->chord, k->endsHere, k->sourceBar, k->sourceChord,
                                                      row.pixelsPerBeat, row.barBeats, row.gridStep});
        return true;
    }
    const auto& c = std::get<ChordSegment>(seg->segment);
    pr.chord = c.chordIndex;
    if (row.cutMode) {
        pr.kind = Press::Kind::cut;
        const double x = sheet.x() - seg->rect.left();
        if (const auto beat = snappedCutBeat(x, seg->rect.width(), c.chord.startBeat, c.chord.lengthBeats, row.gridStep))
            services_.port->chordSplit(barIdx, c.chordIndex, *beat);
        // The cut is complete, so the release that follows finds no press. The split can rebuild
        // the row, and neither the row nor the segment is used after it.
        press_.reset();
        return true;
    }
    const double dx = sheet.x() - seg->rect.left();
    const double dy = sheet.y() - seg->rect.top();
    // Keep these zones in step with setHover and with the cursor choice in mouseMove. A distance
    // exactly equal to the handle width still counts as the handle.
    if (dx <= chord_block_zone::kHandle)
        pr.kind = Press::Kind::leftHandle;
    else if (dx >= seg->rect.width() - chord_block_zone::kHandle)
        pr.kind = Press::Kind::rightHandle;
    else if (dy <= chord_block_zone::kGrip)
        pr.kind = Press::Kind::grip;
    else
        pr.kind = Press::Kind::block;
    const int chord = c.chordIndex;
    ChordGestureCallbacks cb;
    // The chord's changes go to the state as finished bars while its bar is on the sheet.
    const auto shown = [this, barIdx] { return barElement(barIdx) != nullptr; };
    cb.onMove = [this, barIdx, chord, shown](double start) {
        if (shown())
            edits_.moveChord(barIdx, chord, start);
    };
    cb.onResize = [this, barIdx, chord](double length) {
        // The bar is looked up at the time of the call, which also gives the bar length valid then
        // and not the one at the press.
        if (const BarElement* e = barElement(barIdx))
            edits_.resizeChord(barIdx, chord, length, e->key().felder.barLength);
    };
    cb.crossBarLengthForX = [this, barIdx, chord](double x) -> std::optional<double> {
        const LineElement* line = barElement(barIdx) ? lineOf(barIdx) : nullptr;
        return line ? line->crossBarLengthForX(barIdx, chord, x) : std::nullopt;
    };
    cb.onResizeLeft = [this, barIdx, chord, shown](double start, double length) {
        if (shown())
            edits_.resizeChordLeft(barIdx, chord, start, length);
    };
    cb.onPreExtensionChange = [this, barIdx, chord, shown](double f) {
        if (shown())
            services_.port->chordPreExtensionChange(barIdx, chord, f);
    };
    cb.onResizeBegin = [this, shown] {
        if (shown())
            services_.port->chordResizing(true);
    };
    cb.onResizeFinish = [this, shown] {
        if (shown())
            services_.port->chordResizing(false);
    };
    cb.onSelectionRequest = [this, barIdx, chord, shown](SelectionMode m) {
        if (shown())
            services_.port->selectChord(barIdx, chord, m);
    };
    pr.gestures = std::make_unique<ChordGestures>(std::move(cb));
    ChordGestureInputs in;
    in.chord = c.chord;
    in.pixelsPerBeat = row.pixelsPerBeat;
    // The neighbours' ends and the resize limit are taken once, at the press. They hold for the
    // whole gesture.
    in.prevEndBeat = seg->block->prevEndBeat;
    in.nextStartBeat = seg->block->nextStartBeat;
    in.resizeLimitBeats = seg->block->resizeLimitBeats;
    in.gridStep = row.gridStep;
    in.barIndex = barIdx;
    pr.gestures->setInputs(in);
    const std::optional<QSizeF> size = seg->rect.size();
    // A handle starts resizing at the press, without waiting for the 3 px. The release must
    // therefore end the resize even if the pointer never moved; the grip waits for the threshold
    // in mouseMove.
    if (pr.kind == Press::Kind::leftHandle)
        pr.gestures->onLeftResizeStart(false, size);
    else if (pr.kind == Press::Kind::rightHandle)
        pr.gestures->onResizeStart(false, size);
    return true;
}

bool ChordRowInput::mouseMove(QPointF widget, Qt::MouseButtons buttons)
{
    const QPointF sheet = canvas_->toSheet(widget);
    // Without a held left button a move is only a hover, even if a press is still noted.
    if (!press_ || !buttons.testFlag(Qt::LeftButton)) {
        if (editing_)
            return false;
        hoverStaff(sheet);
        // While a staff has the pointer, the chord row gets a point far outside every bar, which
        // clears its hover look.
        setHover(staff_ ? QPointF(-1e9, -1e9) : sheet);
        if (!staff_ && press_ == nullptr) {
            const BarElement* bar = barAt(sheet);
            const ChordRowSegmentView* seg = bar && bar->chordRow() ? bar->chordRow()->segmentAt(sheet) : nullptr;
            if (seg && std::holds_alternative<GapSegment>(seg->segment))
                canvas_->setCursor(Qt::CrossCursor);
            else if (seg && std::holds_alternative<ChordSegment>(seg->segment) && bar->chordRow()->cutMode)
                canvas_->setCursor(Qt::CrossCursor);
            else if (seg && std::holds_alternative<ChordSegment>(seg->segment)) {
                const double dx = sheet.x() - seg->rect.left();
                // The cursor follows the same zones as a press: sideways arrows at the handles, an
                // open hand on the grip and a pointing hand on the body.
                const bool edge = dx <= chord_block_zone::kHandle || dx >= seg->rect.width() - chord_block_zone::kHandle;
                canvas_->setCursor(edge ? Qt::SizeHorCursor
                                        : (sheet.y() - seg->rect.top() <= chord_block_zone::kGrip ? Qt::OpenHandCursor
                                                                                                   : Qt::PointingHandCursor));
            } else {
                canvas_->unsetCursor();
            }
        }
        return false;
    }
    Press& pr = *press_;
    const double z = canvas_->scale();
    // The step since the last move, in sheet units: 10 px at zoom 2 are 5 units.
    const double dx = (widget.x() - pr.lastWidget.x()) / z;
    const double globalX = canvas_->toSheet(widget).x();
    // The straight distance counts: 3 px to one side starts the drag, while 2 px across and 2 px
    // down make 2.83 and don't.
    if (!pr.moved && QLineF(widget, pr.startWidget).length() >= kDragStart) {
        pr.moved = true;
        // The slot's range begins where the button went down and not where the threshold was
        // passed, so the first pixels aren't lost. The update below then runs in the same event.
        if (pr.slot)
            pr.slot->onPanStart(canvas_->toSheet(pr.startWidget).x() - pr.rect.left());
        if (pr.kind == Press::Kind::grip && pr.gestures)
            pr.gestures->onDragStart(false);
        if (pr.continuation)
            pr.continuation->onResizeStart(pr.rect.size());
    }
    if (pr.moved) {
        if (pr.slot)
            pr.slot->onPanUpdate(sheet.x() - pr.rect.left());
        if (pr.gestures) {
            if (pr.kind == Press::Kind::grip)
                pr.gestures->onDragUpdate(dx);
            else if (pr.kind == Press::Kind::rightHandle)
                pr.gestures->onResizeUpdate(dx, globalX);
            else if (pr.kind == Press::Kind::leftHandle)
                pr.gestures->onLeftResizeUpdate(dx);
        }
        if (pr.continuation)
            pr.continuation->onResizeUpdate(globalX, dx);
    }
    // Advanced on each move, also below the threshold, because dx must be the step since the
    // previous move and not the distance from the start.
    pr.lastWidget = widget;
    repaintOverlay();
    return true;
}

bool ChordRowInput::mouseRelease(QPointF)
{
    if (!press_)
        return false;
    // Taken out of the member first, so callbacks that repaint or change the hover see no running
    // press. The gesture object lives until the end of this method, while its callbacks run.
    std::unique_ptr<Press> pr = std::move(press_);
    switch (pr->kind) {
    case Press::Kind::slot:
        if (pr->moved)
            pr->slot->onPanEnd();
        else
            pr->slot->onTap();
        break;
    case Press::Kind::continuation:
        if (pr->moved)
            pr->continuation->onResizeEnd();
        else
            pr->continuation->onTap(pr->shift);
        break;
    case Press::Kind::grip:
        if (pr->moved)
            pr->gestures->onDragEnd();
        else
            editorFor(ChordRef{pr->bar, pr->chord}).selectViaGrip(pr->shift);
        break;
    // No test of moved here, unlike the other kinds: the resize began at the press, and its begin
    // needs an end.
    case Press::Kind::rightHandle: pr->gestures->onResizeEnd(); break;
    case Press::Kind::leftHandle: pr->gestures->onLeftResizeEnd(); break;
    // The body of a block can't be dragged. A move of 3 px or more that starts there ends without
    // effect, a shorter one counts as a tap.
    case Press::Kind::block:
        if (!pr->moved)
            editorFor(ChordRef{pr->bar, pr->chord}).onBlockTap(pr->shift);
        break;
    case Press::Kind::cut: break;
    }
    repaintOverlay();
    return true;
}

bool ChordRowInput::mouseDouble(QPointF widget, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return false;
    if (doublePressStaff(widget))
        return true;
    const QPointF sheet = canvas_->toSheet(widget);
    const BarElement* bar = barAt(sheet);
    // A chord block sees a double click as its second tap.
    if (bar && bar->chordRow() && bar->chordRow()->segmentAt(sheet)) {
        // Qt sends a double click in place of the second press, so press and release are played
        // here. The release that Qt sends afterwards finds no press and does nothing. The empty
        // global position is fine, as only the right button uses it.
        const auto handled = mousePress(widget, button, {}, QPointF());
        mouseRelease(widget);
        return handled;
    }
    return false;
}

// Entry point for the field's and the canvas's events. True stops an event here; false lets the
// widget handle it as well.
bool ChordRowInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress && editing_) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Copied because the key can end the edit or move it to another chord, and the tests
            // below must still refer to the one it began with.
            const ChordRef ref = *editing_;
            const std::optional<ChordRef> selectedBefore = selection_.primaryChord();
            // Holding the pointer keeps the old song alive through the key, for the comparison in
            // carryTypingOn.
            const std::shared_ptr<const Song> songBefore = canvas_->layout().songPtr();
            const bool taken = editorFor(ref).onEditorKeyEvent(k->key(), k->modifiers());
            // A refused text shows the refusal colours until the flash ends.
            if (editing_ == ref && editorFor(ref).errorFlash()) {
                repaintOverlay();
                // The flash ends by time and not by an event, so the ticker has to repaint until
                // it is over.
                animate();
            }
            // Typing goes on where Tab went.
            if (taken && !editing_ && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab))
                carryTypingOn(selectedBefore, *songBefore);
            return taken;
        }
        if (event->type() == QEvent::FocusOut && editing_) {
            const auto* f = static_cast<QFocusEvent*>(event);
            // Losing the focus ends the edit, with three exceptions: a popup has taken it for a
            // while, the field isn't visible, or closeEditorWidget is handing it back itself.
            if (f->reason() != Qt::PopupFocusReason && editor_->isVisible() && !handingFocusBack_)
                editorFor(*editing_).leaveEdit();
        }
        return false;
    }
    if (watched != canvas_)
        return false;
    const bool pointer = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                         || event->type() == QEvent::MouseButtonRelease
                         || event->type() == QEvent::MouseButtonDblClick;
    // While the service asks to stand aside, mouse events go to the canvas untouched and the row
    // hover is cleared, as no move would end it now. Keys, resizing and painting aren't affected.
    if (pointer && services_.standAside && services_.standAside()) {
        followRowHover(QPointF(), true);
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        return mousePress(m->position(), m->button(), m->modifiers(), m->globalPosition());
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        followRowHover(canvas_->toSheet(m->position()), false);
        mouseMove(m->position(), m->buttons());
        return false;  // the canvas keeps its own hover
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        return mouseRelease(m->position());
    }
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(event);
        return mouseDouble(m->position(), m->button());
    }
    case QEvent::Leave:
        followRowHover(QPointF(), true);
        // The pointer sends no more moves after leaving, so the staff layer and the segment hover
        // must be cleared here, or their looks would stay on the sheet.
        leaveStaff();
        setHover(QPointF(-1e9, -1e9));
        return false;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        return selectedChordKey(k->key(), k->modifiers(), k->isAutoRepeat(), k->text());
    }
    case QEvent::Resize:
    case QEvent::Paint:
        // The canvas was rebuilt or repainted: the editor follows its chord.
        if (editing_)
            placeEditor();
        if (overlay_ && overlay_->geometry() != canvas_->rect())
            overlay_->setGeometry(canvas_->rect());
        // Blocks are created whenever a chord is tapped, selected with glow or given a key.
        // Clearing them at each paint keeps the map down to those still in use.
        if (event->type() == QEvent::Paint)
            dropStaleEditors();
        return false;
    default: return false;
    }
}
