#pragma once

#include "base/scheduler.h"
#include "base/text_metrics.h"
#include "model/marker_kind.h"
#include "sheet/paint/look_fade.h"
#include "sheet/paint/section_label_looks.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/volta_strip.h"

#include <QPointF>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class SongFormPort;
class QPainter;

// The song form's part of the sheet canvas, without widgets: which of the page's placing handlers
// (volta, section label, marker) a pointer event reaches while a tool is on, the drag of a volta
// bracket's end in its strip, the two line-break buttons of every line, a secondary click on a
// section label, the hover, selection and long-press drag of the section labels with the line from
// a label to its bar, and the cursor glyph of the placing tool. The canvas asks it first; what it does
// not take goes to the sheet's own pointer handling.
class FormCanvas {
public:
    // The two line-break buttons of one line, in sheet coordinates.
    struct LineBreakButtons {
        int line = 0;
        QRectF pullUp;    // "+"
        QRectF pushDown;  // "−"
        bool canPullUp = false;
        bool canPushDown = false;
    };

    // A label held this long is dragged; a press that moves further first is no long press.
    static constexpr Scheduler::Duration kLongPress{100};
    static constexpr double kSlop = 18.0;
    // A label's frame and fill go over to a new look in this time.
    static constexpr Scheduler::Duration kLookFade{100};

    // Without a scheduler a held label is not dragged.
    FormCanvas(SongFormPort& page, const TextMetrics& metrics, Scheduler* scheduler = nullptr)
        : page_(page), metrics_(metrics), scheduler_(scheduler)
    {
    }

    // The layout the canvas shows now; hit tests read it.
    void setLayout(std::shared_ptr<const SheetLayout> layout) { layout_ = std::move(layout); }
    // Opens the section label menu at a window position (the view supplies the popup).
    std::function<void(int bar, QPointF global)> onSectionMenu;
    // What of the sheet to repaint while a label goes over to another look (sheet coordinates).
    std::function<void(const QRectF&)> onRepaint;

    // A press, with the position in sheet coordinates and on the screen; true when it was taken (the
    // sheet's own handling then sees none of it, up to the release).
    bool press(bool secondary, QPointF local, QPointF global);
    // A move with the button held; true while a press of ours runs.
    bool move(QPointF local, QPointF global);
    // A move without a button: the placing tool's cursor follows, or the section label under the
    // pointer becomes the hovered one.
    void hover(QPointF local);
    // The pointer left the sheet.
    void leave();
    bool release();
    void cancel();
    bool active() const { return pressed_ != Pressed::none; }
    // A placing tool is on: the pointer belongs to it, not to the chord rows and staves.
    bool placing() const { return tool() != Tool::none; }

    // The buttons of the lines that reach into the area (none in print).
    std::vector<LineBreakButtons> lineBreakButtons(const QRectF& area) const;
    // The line-break button under the point: its tooltip and whether it takes a click.
    struct ButtonHover {
        QString tooltip;
        bool enabled = false;
        friend bool operator==(const ButtonHover&, const ButtonHover&) = default;
    };
    std::optional<ButtonHover> lineBreakButtonAt(QPointF local) const;
    // The marker tool draws its own cursor glyph in place of the system pointer.
    bool hidesPointer() const { return tool() == Tool::marker; }
    // Where the current placing tool's cursor glyph is drawn; none without a tool or pointer.
    std::optional<QRectF> cursorRect() const;
    // The sheet's section label under the point (with its bar), from the labels' boxes.
    std::optional<int> sectionLabelAt(QPointF local) const;
    // A press on a section label runs (held, or dragging it).
    bool holdsSectionLabel() const { return pressed_ == Pressed::label; }
    // A section label is held long enough to be dragged.
    bool draggingSection() const { return labelDragging_; }
    // The pointer over a section label: grabbing while dragging, a text cursor over the label in
    // edit, else the click cursor; none off the labels.
    std::optional<Qt::CursorShape> sectionCursor() const;
    // Where the highlighted and hovered labels and the line to a label's bar are drawn: what to
    // repaint when they change.
    std::vector<QRectF> sectionLookAreas() const;
    // After a change of the page: the labels whose look changed go over to the new one from what
    // they show now. Without a scheduler, or until this is called, looks change at once.
    void followSectionLooks();
    // The strip of the line under the point, built for a drag of the song's brackets.
    std::optional<VoltaStrip> voltaStripAt(QPointF local, QPointF* stripLocal) const;

    // Line-break buttons, the looks of the selected and hovered section labels with the line to the
    // bar of one of them, and the placing cursor, in sheet coordinates.
    void paint(QPainter& p, const QRectF& exposed) const;

    // The glyphs of the placing cursors, centred on the point (also drawn in tests).
    static void paintVoltaCursor(QPainter& p, QPointF at, int ending);
    static void paintVoltaStatus(QPainter& p, QPointF at, const QString& text, double sheetWidth);
    static void paintSectionCursor(QPainter& p, QPointF at, const QString& label);
    static void paintMarkerCursor(QPainter& p, QPointF at, MarkerKind kind);
    // The repeat sign of the marker cursor: direction 1 start, -1 end, 0 both sides.
    static void paintRepeatCursor(QPainter& p, QPointF topLeft, int direction);
    static QSizeF markerCursorSize(MarkerKind kind);

private:
    enum class Pressed { none, volta, swallowed, voltaStrip, label };
    enum class Tool { none, volta, section, marker };
    Tool tool() const;
    void hoverSection(std::optional<int> bar);
    void startSectionDrag();
    void endSectionPress();
    // The label whose line to its bar shows: the selected one, else the hovered one.
    std::optional<int> anchoredSection() const;
    void paintSectionLooks(QPainter& p, const QRectF& exposed) const;
    section_labels::BoxLook sectionLook(int bar) const;
    void repaintSection(int bar) const;

    SongFormPort& page_;
    const TextMetrics& metrics_;
    std::shared_ptr<const SheetLayout> layout_;
    Pressed pressed_ = Pressed::none;
    std::optional<VoltaStrip> strip_;
    Scheduler* scheduler_ = nullptr;
    // The held section label (it follows the label into another bar), where it was pressed and
    // how far the drag has moved it so far, in sheet units.
    std::optional<int> labelBar_;
    QPointF labelPressAt_;
    QPointF lastDragOffset_;
    bool labelDragging_ = false;
    Scheduler::Handle longPress_;
    // The labels on their way to another look, or shown in one other than plain, by bar; and the
    // song the looks were last followed in (a label new to a bar shows its look at once).
    std::map<int, LookFade<section_labels::BoxColours>> labelFades_;
    SongPtr labelledIn_;
};
