#pragma once

#include "base/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class AppSettingsController;
class AudioEnginePort;
class BarMutationBus;
class ChordNotesMode;
class DialogPort;
class DokumentTab;
class InPlaceEdits;
class MidiInputPort;
class NoteEditModeController;
class PdfExportBus;
class PrintModeController;
class SongInfoBus;
class TextMetrics;
class UndoRedoBus;
class ZoomController;

// The active tab's objects the top tool bar reads and sends requests to.
struct TopToolbarTab {
    BarMutationBus* barMutationBus = nullptr;
    ZoomController* zoomController = nullptr;
    PdfExportBus* pdfExportBus = nullptr;
    PrintModeController* printModeController = nullptr;
    SongInfoBus* songInfoBus = nullptr;
    UndoRedoBus* undoRedoBus = nullptr;
    NoteEditModeController* noteEditModeController = nullptr;
    ChordNotesMode* chordNotesMode = nullptr;
    // True while bars are selected in the tab's sheet.
    Value<bool>* hasBarSelection = nullptr;
    // The editors open on the tab's song: the tempo field joins them while it is open, and playback
    // ends them first.
    InPlaceEdits* inPlaceEdits = nullptr;

    static TopToolbarTab of(DokumentTab& tab);
    bool complete() const;
    friend bool operator==(const TopToolbarTab&, const TopToolbarTab&) = default;
};

// What the top tool bar shares with the whole window: the settings, the one engine and MIDI input,
// the dialogs, the text measure for its flyout widths and the window's instrument menu.
struct TopToolbarShared {
    AppSettingsController* settings = nullptr;
    AudioEnginePort* engine = nullptr;
    MidiInputPort* midi = nullptr;
    DialogPort* dialogs = nullptr;
    const TextMetrics* metrics = nullptr;
    std::function<void()> openInstrumentPicker;
};

// ---- The items as plain data: what each control shows and what it does. ----

enum class TbControlKind {
    button,   // TbBtn: a text or a drawn glyph in a 28 px high box
    play,     // PlayButton
    icon,     // IconBtn: a 28 × 28 toggle that may be disabled
    modus,    // ModusToggleBtn: the round A/B toggle
    density,  // DensityToggleBtn
    flyout,   // FlyoutBtn, also as Dropdown and MIDI mode toggle
    metro,    // MetroGroup: tempo, metronome, count-in
};

// What a button draws instead of its label.
enum class TbGlyph { none, skipBack, skipForward, repeatPlay, manualNotes, threeNotes, oneNote };

// The tempo, metronome and count-in group.
struct TbMetro {
    int bpm = 120;
    std::function<void(int)> onTempo;
    // The tab the tempo belongs to: the typed field is one of its editors.
    InPlaceEdits* edits = nullptr;
    bool metronomeOn = false;
    std::function<void()> onMetronome;
    QString countInLabel;
    QStringList countInItems;
    std::function<void(const QString&)> onCountIn;
};

struct TbControl {
    // Which control this is, for the view and for tests: "play", "loop", "undo", …
    QString name;
    TbControlKind kind = TbControlKind::button;
    QString label;
    TbGlyph glyph = TbGlyph::none;
    double fontSize = 11.0;
    int fontWeight = 400;
    double padX = 6.0;
    // The content mirrored top to bottom.
    bool flip = false;
    double opacity = 1.0;
    bool active = false;
    bool disabled = false;
    // The tool tip is shown at once after a tap, with the rebuilt control's text.
    bool tipAfterTap = false;
    // Empty: no tool tip.
    QString tooltip;
    // None: the control takes no taps.
    std::function<void()> onTap;

    // Width of a fixed-width button or of a flyout and its list; 0 for a button sized to content.
    double width = 0.0;
    // Flyouts: the choices, each both value and label, a shortcut text per choice, an optional
    // footer entry under a divider, and a border in the danger colour.
    QStringList items;
    std::map<QString, QString> hints;
    std::optional<QString> footerLabel;
    std::function<void()> onFooter;
    bool warn = false;
    std::function<void(const QString&)> onSelected;

    // The play button: playback runs. The density toggle: the print rows are expanded.
    bool playing = false;
    bool expanded = false;

    std::optional<TbMetro> metro;

    // Room to the next control of the same row: a gap, or a short separator.
    double gapAfter = 0.0;
    bool shortSeparatorAfter = false;
};

// A labelled item (a small label above a row of controls, with an optional tool tip for the row),
// or the "+" between the two items of the display group.
struct TbSection {
    enum class Kind { item, plus };
    Kind kind = Kind::item;
    QString label;
    QString tooltip;
    std::vector<TbControl> controls;
};

enum class TbAfter { separator, gap, end };

// One group of the row, registered for help under its id.
struct TbGroup {
    QString helpId;
    std::vector<TbSection> sections;
    // Free space on either side of the group's content.
    double sidePadding = 0.0;
    TbAfter after = TbAfter::separator;
    double gap = 0.0;
};

// The groups in three pieces, joined in this order into the row.
struct TbItems {
    std::vector<TbGroup> leading;
    std::vector<TbGroup> trailing;
    std::vector<TbGroup> pdf;

    std::vector<TbGroup> row() const;
    // A control by name, or null.
    const TbControl* find(const QString& name) const;
};
