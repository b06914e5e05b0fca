#pragma once

#include "audio/audio_output_device_port.h"
#include "settings/app_settings.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class AppSettingsController;
class MidiInputPort;
class PrintModeController;
class QvStrings;

// What each tab of the settings dialog shows, as data: its section headers, its rows with their
// current values and what each control does when it reports a new one. The dialog's view draws
// these entries and calls back; it decides nothing itself. Every tab is built again from the
// settings after each change, so a row always shows what the settings hold.
namespace settings_dialog {

// The row's two layouts: standard (the control centred on the title line), wide (the control may
// take the row's width), and plain (neither).
enum class RowShape { standard, wide, plain };

struct Checkbox {
    bool value = false;
    // Called with the opposite of value when the box is clicked.
    std::function<void(bool)> onChanged;
};

struct Dropdown {
    std::vector<QString> labels;
    // Index into labels; none shows emptyText, dimmed.
    std::optional<int> selected;
    std::function<void(int index)> onChosen;
    QString emptyText;
    // The items are names the program does not choose (MIDI devices): shortened with an ellipsis
    // where they are long. The other lists and emptyText are always shown in full.
    bool namesMayShorten = false;
    // The note-style list: the style each item previews in the open menu.
    std::vector<NoteStyle> previews;
};

// A "−" value "+" stepper; it does not clamp, the setter behind onChanged does.
struct Stepper {
    double value = 0.0;
    QString unit;
    double step = 1.0;
    double boxWidth = 46.0;
    std::function<void(double)> onChanged;
};

// The page margins: a label in a 70-px box before each stepper.
struct LabelledStepper {
    QString key;
    QString label;
    Stepper stepper;
};
struct StepperColumn {
    std::vector<LabelledStepper> lines;
};

// A small outlined text button.
struct MiniButton {
    QString label;
    std::function<void()> onTap;
};

struct LanguageFlags {
    AppLanguage current = AppLanguage::de;
    std::function<void(AppLanguage)> onChosen;
};
// The four interface languages in the order of the flag buttons, each with its own name.
struct LanguageChoice {
    AppLanguage language;
    QString name;
};
const std::vector<LanguageChoice>& languageChoices();

// A folder setting: its path (or the empty text, dimmed and in italics), "Reset" while a path is
// set, and "Choose…".
struct FolderField {
    QString shownText;
    bool isEmpty = true;
    std::optional<MiniButton> reset;
    MiniButton choose;
};

struct RadioLine {
    QString key;
    QString label;
    bool selected = false;
    std::function<void()> onTap;
};
// The start preset under its radio line: the preset's name (or the factory text, dimmed and in
// italics) and "Choose…".
struct PresetLine {
    QString name;
    bool factoryDefault = true;
    MiniButton choose;
};
struct RadioColumn {
    std::vector<std::variant<RadioLine, PresetLine>> lines;
};

using Control = std::variant<Checkbox, Dropdown, Stepper, StepperColumn, MiniButton, LanguageFlags, FolderField,
                             RadioColumn>;

// Dropdowns and checkboxes may rise above the row's top to centre on its title line; other controls
// stop at the top.
bool mayRiseAboveTop(const Control& control);

struct Row {
    // Stable across rebuilds and languages ("general.language"): the view keeps the keyboard on the
    // same control through a rebuild by it.
    QString key;
    RowShape shape = RowShape::standard;
    QString label;
    QString hint;
    // The hint draws its runs of music symbols (♪♩♫♬‿) larger than the words.
    bool largeMusicSymbols = false;
    Control control;
    // A line under the whole row: the key summary of the note-input scheme, or an explanation.
    std::optional<QString> below;
};

struct SectionHeader {
    QString title;
    bool first = false;
};

// A line of text standing alone in the column, dimmed.
struct TextNote {
    QString text;
};

// The MIDI status line and the "Refresh" button to its right.
struct MidiStatus {
    enum class Tone { connected, failed, idle };
    QString text;
    Tone tone = Tone::idle;
    MiniButton refresh;
};

using Entry = std::variant<SectionHeader, Row, TextNote, MidiStatus>;

// What the tabs need beyond the settings. Pointers may be null: without a print-mode controller the
// Print tab leaves its variant row out, without a MIDI input the Audio tab says it is not available.
struct TabInputs {
    AppSettingsController& settings;
    PrintModeController* printMode = nullptr;
    MidiInputPort* midi = nullptr;
    std::optional<AudioOutputInfo> outputDevice;
    std::function<void()> showChordTypes;
    std::function<void()> chooseProjectFolder;
    std::function<void()> choosePresetsFolder;
    std::function<void()> chooseStartPreset;
    // The Audio tab's SoundFont: choose a file, or go back to the program's own; without them the
    // reset only clears the setting.
    std::function<void()> chooseSoundFont;
    std::function<void()> resetSoundFont;
    // Why the last SoundFont tried did not load, shown under the row.
    std::optional<QString> soundFontProblem;
};

std::vector<Entry> generalTab(const TabInputs& in, const QvStrings& s);
std::vector<Entry> printTab(const TabInputs& in, const QvStrings& s);
std::vector<Entry> appearanceTab(const TabInputs& in, const QvStrings& s);
std::vector<Entry> audioTab(const TabInputs& in, const QvStrings& s);
// The entries of the tab at the index (0 … 3); any other index has none.
std::vector<Entry> tabEntries(int index, const TabInputs& in, const QvStrings& s);

// A hint cut into runs of music symbols (drawn large) and of other text, in order.
struct HintRun {
    QString text;
    bool musicSymbols = false;
};
std::vector<HintRun> musicSymbolRuns(const QString& hint);

// The buffer sizes the engine takes, with their length in milliseconds at 44,100 Hz.
QString bufferSizeLabel(int frames);

} // namespace settings_dialog
