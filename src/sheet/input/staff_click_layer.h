#pragma once

#include "base/scheduler.h"
#include "i18n/qv_strings.h"
#include "model/bar.h"
#include "model/chord_tones.h"
#include "model/note.h"
#include "settings/app_settings.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/resolved_notes.h"

#include <QChar>
#include <Qt>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TupletBuildupController;

// The pointer layer over one bar's staff: turns pointer positions into beats and staff steps,
// decides what a click, a Shift+click, an Alt+click or a double click means there, and works out
// the feedback to show while the pointer hovers. It never changes the song: notes, removals, bow
// toggles and selections go up through its callbacks.

// The pitch a pointer position stands for: none outside mode B.
struct DiatonicPreview {
    std::optional<int> midi;
    std::optional<QChar> accidental;
    bool isChordTone = false;

    friend bool operator==(const DiatonicPreview&, const DiatonicPreview&) = default;
};

// What a tie preview says of the note (or automatic chord note) under the pointer and its successor.
enum class TieFeedback { ok, alreadyTied, successorIsRest, pitchMismatch, inBeamGroup, noSuccessor };

struct StaffClickInputs {
    BeatSpacing spacing;
    bool cursorInBar = false;
    bool compassCursorShown = false;
    std::vector<StaffAnchor> placedHeads;
    std::optional<double> cursorBeat;
    std::optional<int> selectedNoteIndex;
    bool noteEditMode = false;
    std::vector<ChordBar> chordBars;
    AutoChordNotesMode autoChordNotesMode = AutoChordNotesMode::none;
    int barIndex = 0;
    bool modeB = false;
    double leftInset = 0.0;
    double rightInset = 0.0;
    double layerWidth = 0.0;
    double pxPerBeat = 0.0;
    double staffLeft = 0.0;
    double barBeats = 4.0;
    double effectiveSubdivisions = 2.0;
    double subdivisionsPerBeat = 2.0;
    double midY = 0.0;
    std::vector<Note> notes;
    std::vector<ResolvedNote> shownNotes;
    std::optional<Note> nextBarFirstNote;
    bool hasNoteTap = false;  // note-edit mode hands the note-tap callback
    bool showGrid = false;
    bool chordResizing = false;
    // What the layer reads from above.
    double activeNoteValue = 1.0;
    int activeTupletRatio = 1;
    AccidentalDisplayMode accidentalDisplayMode = AccidentalDisplayMode::keyBased;
    int clefStepOffset = 0;
    int keyFlats = 0;
    int keySharps = 0;
    QvStrings strings;
};

struct StaffClickCallbacks {
    std::function<void(const Note&)> onAddManualNote;
    std::function<void(double beat)> onRemoveManualNoteAt;
    std::function<void(double beat)> onToggleTieAt;
    std::function<void(int noteIndex)> onNoteTap;
    std::function<void(int noteIndex)> onNoteDoubleTap;
    std::function<void(double beat, int step)> onAutoNoteDoubleTap;
    std::function<void(bool inside)> onStaffHoverChanged;
    std::function<void(std::optional<int> noteIndex)> onHoverNoteChanged;
    std::function<void(std::optional<int> midi)> onPreviewPitch;
    std::function<void(int ratio)> setActiveTupletRatio;
};

struct TiePreview {
    double fromX = 0.0;
    double toX = 0.0;
    double fromY = 0.0;
    double toY = 0.0;
    TieFeedback feedback = TieFeedback::ok;

    friend bool operator==(const TiePreview&, const TiePreview&) = default;
};

// Everything a build of the layer shows, in layer coordinates, bottom to top.
struct StaffFeedback {
    bool grid = false;
    std::optional<double> targetBeat;
    struct PreviewNote {
        double beat = 0.0;
        double centreY = 0.0;
        std::optional<QChar> accidental;
        bool chordTone = false;
        std::optional<int> ledgerStep;  // mode B, outside the staff
    };
    std::optional<PreviewNote> preview;
    std::optional<QPointF> occupiedDot;  // top-left of the 6 px dot
    std::optional<QPointF> compass;      // top-left of the 16 px icon
    std::optional<QPointF> hoverBadge;
    std::optional<QPointF> selectedBadge;
    std::optional<QPointF> refusalMark;   // top-left of the 14 px mark
    std::optional<QPointF> deleteMarker;  // top-left of the 14 px circle
    std::optional<TiePreview> tie;
    std::optional<QString> hintText;
    std::optional<QPointF> hintAnchor;
    std::optional<QPointF> deleteCursor;  // its centre
    // Hidden where the preview or the delete cursor stands in for the system pointer; the arrow
    // while the keys drive the compass and nothing stands in for it.
    enum class Pointer { hidden, hand, arrow };
    Pointer pointer = Pointer::hidden;
};

// The y of a note head: the middle line when the staff shows no pitches, one step below it for a
// pitchless note, else its step.
double noteHeadYInLayer(int clefStepOffset, bool showsPitch, std::optional<int> pitch, double midY,
                        std::optional<int> overrideStep = std::nullopt, double vScale = 1.0);

class StaffClickLayer {
public:
    StaffClickLayer(Scheduler& scheduler, StaffClickCallbacks callbacks, TupletBuildupController* buildup);
    ~StaffClickLayer();
    StaffClickLayer(const StaffClickLayer&) = delete;
    StaffClickLayer& operator=(const StaffClickLayer&) = delete;

    // A build: new inputs.
    void setInputs(StaffClickInputs inputs);
    const StaffClickInputs& inputs() const { return in_; }

    // Geometry.
    double columnX(double beat) const;
    double rawBeatFromX(double x) const;
    double snapBeat(double x) const;
    double softSnapBeat(double x) const;
    int staffStep(double y) const;
    double softStaffStep(double y) const;
    // A note of the grid's step fits the bar: the grid step is no longer than the bar.
    bool placementFits() const;
    DiatonicPreview diatonicPreview(QPointF pointer) const;
    int hitTestNote(double beat) const;
    bool zeigerLiegtAufNote(int index, QPointF pointer) const;
    bool inStrichZone(QPointF pointer) const;

    // Chord lookups.
    int autoChordIdxAtBeat(double beat) const;
    bool preferFlatForChordAt(double beat) const;
    std::optional<std::vector<int>> tonesForChordAt(double beat) const;
    std::optional<ChordToneLetters> lettersForChordAt(double beat) const;
    std::optional<int> autoRootPitch(const QString& chord) const;
    double spelledNoteHeadY(const Note& note) const;
    double tieSourceAnchorBeat(const Note& note) const;
    TieFeedback tieFeedbackFor(int noteIndex) const;

    bool keyboardDrivesKompass() const;
    bool shiftBelongsToKeyboard() const { return in_.noteEditMode; }
    std::optional<int> kompassTargetNoteIdx() const;
    bool tupletBuildupActiveFor() const;

    // Pointer and keys.
    void hoverAn(QPointF pointer);
    void hoverAus();
    // The application's modifier state changed (or was read at start): Alt, Shift and Control count.
    void setModifiers(Qt::KeyboardModifiers held);
    bool altHeld() const { return altHeld_; }
    bool shiftHeld() const { return shiftHeld_; }
    bool shiftConsumed() const { return shiftConsumed_; }
    bool staffHovered() const { return staffHovered_; }
    const std::optional<QPointF>& hoverPos() const { return hoverPos_; }

    // A click acts at the last hover position.
    void onTap();
    // A double click at its own position, in layer coordinates.
    void onDoubleTapDown(QPointF position);

    StaffFeedback build() const;

private:
    void reportHoverNote(std::optional<QPointF> pointer);
    void handleTupletTap(QPointF pointer);
    Note newNote(double start, double length, std::optional<int> pitch) const;
    const ChordBar* chordHolding(double beat, bool skipEmptyAndNoChord) const;

    Scheduler& scheduler_;
    StaffClickCallbacks cb_;
    TupletBuildupController* buildup_;
    StaffClickInputs in_;
    bool staffHovered_ = false;
    std::optional<QPointF> hoverPos_;
    bool altHeld_ = false;
    bool shiftHeld_ = false;
    bool controlHeld_ = false;
    bool shiftConsumed_ = false;
    std::optional<int> lastHoverNote_;
    std::optional<int> lastPreviewPitch_;
};
