#pragma once

#include "base/scheduler.h"
#include "i18n/qv_strings.h"
#include "sheet/input/chord_block_editor.h"
#include "sheet/input/chord_gestures.h"
#include "sheet/input/chord_row_edits.h"
#include "sheet/input/chord_row_hover.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/layout/chord_slot.h"
#include "sheet/state/selection_model.h"
#include "sheet/input/staff_click_layer.h"
#include "shell/in_place_edits.h"

#include <QLineEdit>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class BarElement;
class LineElement;
class SheetInputPort;

class QPainter;
class QWidget;
class SheetCanvas;
class TupletBuildupController;
class ModifierWatch;

// The pointer and keyboard side of the chord rows and staves of one sheet canvas: it finds the
// chord block, empty stretch, continuation or staff under the pointer in the laid-out bars,
// drives their gesture and editor logic, places the one real text field over the chord being
// typed, and paints what follows the pointer (grip frames, staff feedback) on a layer over the
// canvas that takes no input. Everything the user does goes to the page's state through the
// input port; the chord row's changes as finished bars (`ChordRowEdits`).
class ChordRowInput : public QObject {
public:
    struct Services {
        Scheduler* scheduler = nullptr;
        // The way to the page's state; required.
        SheetInputPort* port = nullptr;
        TupletBuildupController* buildup = nullptr;
        ModifierWatch* modifiers = nullptr;
        std::function<AppSettings()> settings;
        std::function<void(int ratio)> setActiveTupletRatio;
        // Opens the chord menu at a global position; `chord` -1 for an empty stretch.
        std::function<void(int bar, int chord, double start, double length, QPointF global)> chordMenu;
        // While this holds, the pointer passes by (another tool of the page has it).
        std::function<bool()> standAside;
        // The tab's open editors: the chord's field is one of them while it is open.
        InPlaceEdits* inPlaceEdits = nullptr;
    };

    ChordRowInput(SheetCanvas* canvas, Services services);
    ~ChordRowInput() override;

    // The chord whose editor is open, and its text field.
    std::optional<ChordRef> editingChord() const;
    const ChordRowHover& rowHover() const { return rowHover_; }
    QLineEdit* editor() const { return editor_; }
    // Opens the editor of a chord (Enter on a selected chord, a double tap, a new slot).
    void startEdit(ChordRef chord);
    // The sheet was rebuilt: every block takes its chord's text as the song now stores it.
    void followSong();
    // Hands a key to the selected chord: true when it was taken. `text` is what the key types.
    bool selectedChordKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, const QString& text = {});

    // The sheet's current selection, for the keys of the selected chord; a chord newly selected by
    // a rubberband over chord rows plays its glow.
    void setSelection(const SelectionState& selection);

    // The sheet was built again: the staff under the pointer takes its bar as it is now, so that what
    // it shows follows the keys as well as the pointer (the compass taking over, a value key).
    void followStaff();
    // While the keys drive the compass its layer hands the pointer to the staves alone: a move, and
    // a press or double press of the primary button, true when a staff took it.
    void followStaffPointer(QPointF widget);
    bool pressStaff(QPointF widget);
    bool doublePressStaff(QPointF widget);
    // What the staff under the pointer shows, in the coordinates of the bar's staff.
    struct ShownStaffFeedback {
        int bar = 0;
        StaffFeedback feedback;
    };
    std::optional<ShownStaffFeedback> staffFeedback() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press;
    class Overlay;
    friend class Overlay;

    const BarElement* barAt(QPointF sheet) const;
    const BarElement* barElement(int bar) const;
    const LineElement* lineOf(int bar) const;
    ChordBlockEditor& editorFor(ChordRef ref, ChordBlockEditor::Origin origin = ChordBlockEditor::Origin::songChord);
    void placeEditor();
    // The slot Tab moved on, when the rows show it: the chord without text that the song before the
    // key did not hold.
    std::optional<ChordRef> shownMovedSlot(const Song& before) const;
    // Opens a shown chord's editor and gives its field the keys at once.
    void openEditorNow(ChordRef ref, ChordBlockEditor::Origin origin = ChordBlockEditor::Origin::songChord);
    // After Tab: the chord Tab selected takes the chord typed next, a slot Tab moved opens its
    // editor, so typing goes on there.
    void carryTypingOn(std::optional<ChordRef> selectedBefore, const Song& before);
    // The chord Tab has just selected, until the next key or press.
    std::optional<ChordRef> typeOver_;
    void closeEditorWidget();
    void dropStaleEditors();
    bool mousePress(QPointF widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF global);
    bool mouseMove(QPointF widget, Qt::MouseButtons buttons);
    bool mouseRelease(QPointF widget);
    bool mouseDouble(QPointF widget, Qt::MouseButton button);
    // The bar whose staff takes notes at the point, none where a free text lies over it.
    const BarElement* staffAt(QPointF sheet) const;
    void hoverStaff(QPointF sheet);
    // The system pointer over the staff: hidden where the feedback stands in for it.
    void showStaffPointer();
    void leaveStaff();
    StaffClickInputs staffInputs(const BarElement& bar) const;
    void addChord(int bar, double start, double length);
    void repaintOverlay();
    // What follows the pointer on the chord rows: hover, handles, the edit box, shadows and glows.
    void paintRowLooks(QPainter& p) const;
    void setHover(QPointF sheet);
    // Repaints the overlay every frame while a glow or a refusal flash runs.
    void animate();

    SheetCanvas* canvas_;
    Services services_;
    ChordRowEdits edits_;
    QPointer<QLineEdit> editor_;
    // The field hands the keyboard back to the sheet: its own leaving is no leaving of the edit.
    bool handingFocusBack_ = false;
    QWidget* overlay_ = nullptr;
    SelectionState selection_;
    std::map<ChordRef, std::unique_ptr<ChordBlockEditor>> editors_;
    std::optional<ChordRef> editing_;
    // Held while a chord's field is open: a command on the song leaves the edit first.
    InPlaceEdits::Open openEdit_;
    std::unique_ptr<Press> press_;
    // The staff under the pointer.
    std::optional<int> staffBar_;
    // Shared: a tap holds it while what the tap does rebuilds the sheet, which may let go of it.
    std::shared_ptr<StaffClickLayer> staff_;
    Scheduler::Handle pendingTap_;
    // Which chord row shows its hover look, followed on every pointer move over the canvas.
    ChordRowHover rowHover_;
    void followRowHover(QPointF sheet, bool outside);
    // The chord row segment under the pointer: its bar, its key and, on a chord, the zone.
    struct Hover {
        int bar = 0;
        QString key;
        std::optional<ChordBlockZone> zone;
        std::optional<double> cutBeat;  // in cut mode: where the chord would be cut
        friend bool operator==(const Hover&, const Hover&) = default;
    };
    std::optional<Hover> hover_;
    Scheduler::Handle ticker_;
};
