#pragma once

#include "model/bar.h"
#include "model/note_input_keys.h"
#include "settings/app_language.h"
#include "theme/qv_scheme_name.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Enumerations that only the settings use. Each is stored by its bare value name (valueName);
// debugText gives "Enum.value"; the *FromName functions compare exactly and case-sensitively.

enum class NoteStyle { ovals, bravura, petaluma, sebastian };
enum class ChordVoicingStyle { block, smooth, rich };
enum class KeyboardLayout { german, us };
enum class PrintRowDensity { compact, expanded };
enum class LyricsFont { sans, handwritten };
enum class AccidentalDisplayMode { chordBased, keyBased };
enum class HalfDiminishedStyle { symbol, minorSevenFlatFive };
enum class AppStartupMode { emptySheet, startPreset, lastProject };
enum class StartView { chart, notes, lastUsed, ask };
// Not a setting: the current mode of the MIDI keyboard lives with the MIDI input.
enum class MidiInputMode { off, audition, stepTime, record };

QString valueName(NoteStyle value);
QString valueName(ChordVoicingStyle value);
QString valueName(KeyboardLayout value);
QString valueName(PrintRowDensity value);
QString valueName(LyricsFont value);
QString valueName(AccidentalDisplayMode value);
QString valueName(HalfDiminishedStyle value);
QString valueName(QvSchemeName value);
QString valueName(ChordColorPreset value);
QString valueName(AppStartupMode value);
QString valueName(StartView value);
QString valueName(MidiInputMode value);

QString debugText(NoteStyle value);
QString debugText(ChordVoicingStyle value);
QString debugText(KeyboardLayout value);
QString debugText(PrintRowDensity value);
QString debugText(LyricsFont value);
QString debugText(AccidentalDisplayMode value);
QString debugText(HalfDiminishedStyle value);
QString debugText(QvSchemeName value);
QString debugText(ChordColorPreset value);
QString debugText(AppStartupMode value);
QString debugText(StartView value);
QString debugText(MidiInputMode value);

std::optional<NoteStyle> noteStyleFromName(const QString& name);
std::optional<ChordVoicingStyle> chordVoicingStyleFromName(const QString& name);
std::optional<KeyboardLayout> keyboardLayoutFromName(const QString& name);
std::optional<PrintRowDensity> printRowDensityFromName(const QString& name);
std::optional<LyricsFont> lyricsFontFromName(const QString& name);
std::optional<AccidentalDisplayMode> accidentalDisplayModeFromName(const QString& name);
std::optional<HalfDiminishedStyle> halfDiminishedStyleFromName(const QString& name);
std::optional<QvSchemeName> qvSchemeNameFromName(const QString& name);
std::optional<ChordColorPreset> chordColorPresetFromName(const QString& name);
std::optional<AppStartupMode> appStartupModeFromName(const QString& name);
std::optional<StartView> startViewFromName(const QString& name);
std::optional<MidiInputMode> midiInputModeFromName(const QString& name);

// Latency compensation in milliseconds per audio output device key. Kept sorted by key, so two maps
// with the same entries are equal whatever order they were filled in.
using LatencyMap = std::map<QString, int>;

// ---------------------------------------------------------------------------------------------
// Every user setting of the program in one record. Exactly one current instance exists (owned by
// AppSettingsController); it is never changed in place, only replaced by a copy (copyWith).
//
// Invariants kept by the controller and the store, not checked here: audioBufferFrames is one of
// 256, 512, 1024, 2048; zwischenspeicherMinuten one of 1, 2, 5, 10, 0; every latency lies in 1..1000.
//
// A field added here needs its member of Patch and its row in settings/app_settings_fields.h, which
// copyWith, equality, the hash and the store walk.
struct AppSettings {
    NoteStyle noteStyle = NoteStyle::sebastian;
    ChordVoicingStyle chordVoicing = ChordVoicingStyle::smooth;
    bool showNotationInModeA = true;
    bool showNotationInModeB = true;
    int defaultTempoBpm = 120;  // not stored: follows the last tempo entered in this run
    int instrumentPatch = 0;    // General MIDI program from 0; 128 is the drum kit
    bool metronomeOn = false;
    bool autoChordOn = true;
    bool ownNotesAudioOn = true;
    double countInBars = 1.0;
    SongModus globalModus = SongModus::modeA;
    bool showShortcutHints = true;
    bool languagePrompted = false;
    bool tutorialAtStart = true;
    bool askTitleOnNewSong = true;
    bool autoUpdateCheck = true;
    double activeNoteValue = 1.0;  // in beats, a quarter is 1.0
    int activeTupletRatio = 1;     // not stored: 1 none, 3 triplet
    double subdivisionsPerBeat = 2.0;
    double zoomLevel = 1.0;
    bool zoomFitMode = false;
    AppLanguage language = AppLanguage::de;
    KeyboardLayout keyboardLayout = KeyboardLayout::german;
    bool showTitleAndComposerInPrint = true;  // not stored
    bool showManualNotesHint = true;          // not stored
    bool reverseTempoSwipe = true;
    bool showRepeatedHeaders = false;
    bool slashesActive = false;
    PrintRowDensity printRowDensity = PrintRowDensity::expanded;
    AccidentalDisplayMode accidentalDisplayMode = AccidentalDisplayMode::keyBased;
    HalfDiminishedStyle halfDiminishedStyle = HalfDiminishedStyle::symbol;
    bool useInternationalNoteNames = true;
    QvSchemeName schemeName = QvSchemeName::hell;
    ChordColorPreset chordColorPreset = ChordColorPreset::blaugrau;
    bool chordColorWithGradient = true;
    bool harmonySevenths = false;
    bool invertZoomDirection = false;
    std::optional<double> settingsDialogPosX;
    std::optional<double> settingsDialogPosY;
    std::optional<QString> projectFolderPath;
    std::optional<QString> midiDeviceId;
    std::optional<QString> midiDeviceName;
    std::optional<QString> startPresetPath;
    std::optional<QString> startPresetBookmark;
    std::optional<QString> presetsFolderPath;
    std::optional<QString> presetsFolderBookmark;
    AppStartupMode startupMode = AppStartupMode::startPreset;
    std::optional<StartView> startViewRaw;  // absent reads as ask
    NoteInputScheme noteInputScheme = NoteInputScheme::varnel;
    bool syncopationSingleGlyph = true;
    double lyricsFontSize = 13.0;
    LyricsFont lyricsFont = LyricsFont::sans;
    std::optional<bool> showLyricsRaw;  // absent reads as shown
    double titleFontSize = 34.0;
    double topBarScale = 1.0;
    double songBarScale = 1.0;
    double printMarginTopMm = 0.0;
    double printMarginBottomMm = 0.0;
    double printMarginLeftMm = 0.0;
    double printMarginRightMm = 0.0;
    bool reverbOn = false;
    double reverbRoomSize = 0.35;
    double reverbDamp = 0.6;
    double reverbMix = 0.2;
    int audioBufferFrames = 512;
    LatencyMap audioLatencyByDevice;
    int zwischenspeicherMinuten = 2;
    // The SoundFont the user chose; absent plays the program's own bank.
    std::optional<QString> soundFontPath;

    // One optional per field: a field that is not given keeps its value. A nullable field cannot be
    // made absent through its own entry; the four clear flags do that for the paths and the device.
    struct Patch {
        std::optional<NoteStyle> noteStyle{};
        std::optional<ChordVoicingStyle> chordVoicing{};
        std::optional<bool> showNotationInModeA{};
        std::optional<bool> showNotationInModeB{};
        std::optional<int> defaultTempoBpm{};
        std::optional<int> instrumentPatch{};
        std::optional<bool> metronomeOn{};
        std::optional<bool> autoChordOn{};
        std::optional<bool> ownNotesAudioOn{};
        std::optional<double> countInBars{};
        std::optional<SongModus> globalModus{};
        std::optional<bool> showShortcutHints{};
        std::optional<bool> languagePrompted{};
        std::optional<bool> tutorialAtStart{};
        std::optional<bool> askTitleOnNewSong{};
        std::optional<bool> autoUpdateCheck{};
        std::optional<double> activeNoteValue{};
        std::optional<int> activeTupletRatio{};
        std::optional<double> subdivisionsPerBeat{};
        std::optional<double> zoomLevel{};
        std::optional<bool> zoomFitMode{};
        std::optional<AppLanguage> language{};
        std::optional<KeyboardLayout> keyboardLayout{};
        std::optional<bool> showTitleAndComposerInPrint{};
        std::optional<bool> showManualNotesHint{};
        std::optional<bool> reverseTempoSwipe{};
        std::optional<bool> showRepeatedHeaders{};
        std::optional<bool> slashesActive{};
        std::optional<PrintRowDensity> printRowDensity{};
        std::optional<AccidentalDisplayMode> accidentalDisplayMode{};
        std::optional<HalfDiminishedStyle> halfDiminishedStyle{};
        std::optional<bool> useInternationalNoteNames{};
        std::optional<QvSchemeName> schemeName{};
        std::optional<ChordColorPreset> chordColorPreset{};
        std::optional<bool> chordColorWithGradient{};
        std::optional<bool> harmonySevenths{};
        std::optional<bool> invertZoomDirection{};
        std::optional<double> settingsDialogPosX{};
        std::optional<double> settingsDialogPosY{};
        std::optional<QString> projectFolderPath{};
        std::optional<QString> midiDeviceId{};
        std::optional<QString> midiDeviceName{};
        std::optional<QString> startPresetPath{};
        std::optional<QString> startPresetBookmark{};
        std::optional<QString> presetsFolderPath{};
        std::optional<QString> presetsFolderBookmark{};
        std::optional<AppStartupMode> startupMode{};
        std::optional<StartView> startViewRaw{};
        std::optional<NoteInputScheme> noteInputScheme{};
        std::optional<bool> syncopationSingleGlyph{};
        std::optional<double> lyricsFontSize{};
        std::optional<LyricsFont> lyricsFont{};
        std::optional<bool> showLyricsRaw{};
        std::optional<double> titleFontSize{};
        std::optional<double> topBarScale{};
        std::optional<double> songBarScale{};
        std::optional<double> printMarginTopMm{};
        std::optional<double> printMarginBottomMm{};
        std::optional<double> printMarginLeftMm{};
        std::optional<double> printMarginRightMm{};
        std::optional<bool> reverbOn{};
        std::optional<double> reverbRoomSize{};
        std::optional<double> reverbDamp{};
        std::optional<double> reverbMix{};
        std::optional<int> audioBufferFrames{};
        std::optional<LatencyMap> audioLatencyByDevice{};
        std::optional<int> zwischenspeicherMinuten{};
        std::optional<QString> soundFontPath{};

        // Makes projectFolderPath absent, whatever path is given with it.
        bool clearProjectFolder = false;
        // Makes midiDeviceId and midiDeviceName absent.
        bool clearMidiDevice = false;
        // Makes startPresetPath and startPresetBookmark absent.
        bool clearStartPreset = false;
        // Makes presetsFolderPath and presetsFolderBookmark absent.
        bool clearPresetsFolder = false;
        // Makes soundFontPath absent.
        bool clearSoundFont = false;
    };

    // The shared record with every field at its default.
    static const AppSettings& defaults();

    // A copy with the given fields replaced. The bookmarks follow their paths: a bookmark is kept
    // only when neither a new path nor a new bookmark is given, so a new path alone drops it.
    AppSettings copyWith(const Patch& patch) const;

    // Latency in milliseconds stored for an audio output device key; 0 when there is none.
    int latencyMsFor(const QString& deviceKey) const;

    // Readings that every user applies to the two nullable fields.
    bool showLyrics() const { return showLyricsRaw.value_or(true); }
    StartView startView() const { return startViewRaw.value_or(StartView::ask); }

    // Field by field. Reals compare by value, and two NaNs count as equal so that no record is ever
    // unequal to itself.
    friend bool operator==(const AppSettings& a, const AppSettings& b);
};

// The settings but the next note's value and triplet entry, which the note-entry keys change at every
// press and only note entry and its cursor read: views that show neither compare these.
AppSettings withoutNextNote(const AppSettings& settings);

// Combines every field; equal records hash alike.
size_t qHash(const AppSettings& settings, size_t seed = 0) noexcept;

template <>
struct std::hash<AppSettings> {
    size_t operator()(const AppSettings& settings) const noexcept { return qHash(settings); }
};
