#pragma once

#include "base/observable.h"
#include "settings/app_settings.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class AppSettingsStore;

// Owns the one current AppSettings of the program. Every setter builds a copy, and an accepted change
// (one that leaves the settings unequal) re-applies the process-wide state that follows the settings
// (active colour scheme, chord-box colours, the two chord-symbol flags), makes the copy current,
// notifies and saves. A change that leaves the settings equal does nothing at all. The ranges the
// setters keep are SettingRanges (settings/app_settings_store.h), which loading keeps as well.
class AppSettingsController : public Observable {
public:
    // Called with the record after every accepted change; the program passes AppSettingsStore::save.
    using SaveFn = std::function<void(const AppSettings&)>;

    // Takes the loaded record and applies its scheme, chord colours and chord-symbol flags; neither
    // notifies nor saves.
    AppSettingsController(AppSettings initial, SaveFn save, QObject* parent = nullptr);
    // Saves through the store, which must outlive the controller.
    AppSettingsController(AppSettings initial, const AppSettingsStore& store, QObject* parent = nullptr);

    const AppSettings& settings() const { return settings_; }

    struct PrintMargins {
        std::optional<double> topMm{};
        std::optional<double> bottomMm{};
        std::optional<double> leftMm{};
        std::optional<double> rightMm{};
    };
    struct Reverb {
        std::optional<bool> on{};
        std::optional<double> roomSize{};
        std::optional<double> damp{};
        std::optional<double> mix{};
    };

    void setNoteStyle(NoteStyle value);
    void setChordVoicing(ChordVoicingStyle value);
    void setShowNotationInModeA(bool value);
    void setShowNotationInModeB(bool value);
    void setDefaultTempoBpm(int bpm);  // clamped to 20..400
    void setInstrumentPatch(int patch);
    void setMetronomeOn(bool value);
    void setAutoChordOn(bool value);
    void setOwnNotesAudioOn(bool value);
    void setCountInBars(double bars);
    void setGlobalModus(SongModus value);
    void setShowShortcutHints(bool value);
    // The first-start language question was answered: the language and its keyboard layout.
    void markLanguagePrompted(AppLanguage language);
    void setTutorialAtStart(bool value);
    void setAskTitleOnNewSong(bool value);
    void setAutoUpdateCheck(bool value);
    void setActiveNote(double beats);
    void setActiveTupletRatio(int ratio);  // 1 or 3
    void setSubdivisionsPerBeat(double value);
    void setZoomState(bool fitToWidth, double zoom);  // both in one change
    // English selects the us layout, every other language the german one, whatever was chosen before.
    void setLanguage(AppLanguage language);
    void setKeyboardLayout(KeyboardLayout value);
    void setShowTitleAndComposerInPrint(bool value);
    void setShowManualNotesHint(bool value);
    void setReverseTempoSwipe(bool value);
    void setShowRepeatedHeaders(bool value);
    void setSlashesActive(bool value);
    void setPrintRowDensity(PrintRowDensity value);
    void setAccidentalDisplayMode(AccidentalDisplayMode value);
    void setHalfDiminishedStyle(HalfDiminishedStyle value);
    void setUseInternationalNoteNames(bool value);
    void setSchemeName(QvSchemeName value);
    void setChordColorPreset(ChordColorPreset value);
    void setChordColorWithGradient(bool value);
    void setHarmonySevenths(bool value);
    void setInvertZoomDirection(bool value);
    void setSettingsDialogPosition(QPointF position);
    // Trimmed; absent or blank clears it.
    void setProjectFolderPath(const std::optional<QString>& path);
    // An absent id clears both; otherwise the id and the name, an absent name stored as empty text.
    void setMidiDevice(const std::optional<QString>& id, const std::optional<QString>& name);
    // Trimmed; blank clears path and bookmark. A path given without a bookmark drops the old one.
    void setStartPresetPath(const QString& path, const std::optional<QString>& bookmark = std::nullopt);
    // Trimmed; absent or blank clears path and bookmark.
    void setPresetsFolderPath(const std::optional<QString>& path,
                              const std::optional<QString>& bookmark = std::nullopt);
    // Kept as given (a file name may end in a space); absent or blank goes back to the program's own bank.
    void setSoundFontPath(const std::optional<QString>& path);
    void setStartupMode(AppStartupMode value);
    void setStartView(StartView value);
    // Applies the start-view preset of the view to the current settings.
    void applyStartViewValues(StartView view);
    void setNoteInputScheme(NoteInputScheme value);
    void setSyncopationSingleGlyph(bool value);
    void setLyricsFontSize(double size);  // clamped to 10..28
    void setLyricsFont(LyricsFont value);
    void setShowLyrics(bool value);
    void setTitleFontSize(double size);  // clamped to 18..72
    void setTopBarScale(double scale);   // leistenFaktor
    void setSongBarScale(double scale);  // leistenFaktor
    // Each given margin clamped to 0..40 mm; margins not given stay.
    void setPrintMargins(const PrintMargins& margins);
    // Each given value clamped to 0..1; values not given (or NaN) stay.
    void setReverb(const Reverb& reverb);
    void setAudioBufferFrames(int frames);  // ignored unless 256, 512, 1024 or 2048
    // Clamped to 0..1000 ms; 0 removes the device's entry.
    void setAudioLatencyMs(const QString& deviceKey, int ms);
    void setZwischenspeicherMinuten(int minutes);  // ignored unless 1, 2, 5, 10 or 0
    void resetToDefaults();

    // Tool bar scale: to the nearest 0.05 (halves away from zero), from 1.0 to 20.0.
    static double leistenFaktor(double scale);

private:
    void apply(const AppSettings& next);

    AppSettings settings_;
    SaveFn save_;
};
