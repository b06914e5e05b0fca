#pragma once

#include "base/observable.h"
#include "settings/app_settings.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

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

    void setNoteStyle(NoteStyle value) { change(&Patch::noteStyle, value); }
    void setChordVoicing(ChordVoicingStyle value) { change(&Patch::chordVoicing, value); }
    void setShowNotationInModeA(bool value) { change(&Patch::showNotationInModeA, value); }
    void setShowNotationInModeB(bool value) { change(&Patch::showNotationInModeB, value); }
    void setDefaultTempoBpm(int bpm);  // clamped to 20..400
    void setInstrumentPatch(int patch) { change(&Patch::instrumentPatch, patch); }
    void setMetronomeOn(bool value) { change(&Patch::metronomeOn, value); }
    void setAutoChordOn(bool value) { change(&Patch::autoChordOn, value); }
    void setOwnNotesAudioOn(bool value) { change(&Patch::ownNotesAudioOn, value); }
    void setCountInBars(double bars) { change(&Patch::countInBars, bars); }
    void setGlobalModus(SongModus value) { change(&Patch::globalModus, value); }
    void setShowShortcutHints(bool value) { change(&Patch::showShortcutHints, value); }
    // The first-start language question was answered: the language and its keyboard layout.
    void markLanguagePrompted(AppLanguage language);
    void setTutorialAtStart(bool value) { change(&Patch::tutorialAtStart, value); }
    void setAskTitleOnNewSong(bool value) { change(&Patch::askTitleOnNewSong, value); }
    void setAutoUpdateCheck(bool value) { change(&Patch::autoUpdateCheck, value); }
    void setActiveNote(double beats) { change(&Patch::activeNoteValue, beats); }
    void setActiveTupletRatio(int ratio) { change(&Patch::activeTupletRatio, ratio); }  // 1 or 3
    void setSubdivisionsPerBeat(double value) { change(&Patch::subdivisionsPerBeat, value); }
    void setZoomState(bool fitToWidth, double zoom);  // both in one change
    // English selects the us layout, every other language the german one, whatever was chosen before.
    void setLanguage(AppLanguage language);
    void setKeyboardLayout(KeyboardLayout value) { change(&Patch::keyboardLayout, value); }
    void setShowTitleAndComposerInPrint(bool value) { change(&Patch::showTitleAndComposerInPrint, value); }
    void setShowManualNotesHint(bool value) { change(&Patch::showManualNotesHint, value); }
    void setReverseTempoSwipe(bool value) { change(&Patch::reverseTempoSwipe, value); }
    void setShowRepeatedHeaders(bool value) { change(&Patch::showRepeatedHeaders, value); }
    void setSlashesActive(bool value) { change(&Patch::slashesActive, value); }
    void setPrintRowDensity(PrintRowDensity value) { change(&Patch::printRowDensity, value); }
    void setAccidentalDisplayMode(AccidentalDisplayMode value) { change(&Patch::accidentalDisplayMode, value); }
    void setHalfDiminishedStyle(HalfDiminishedStyle value) { change(&Patch::halfDiminishedStyle, value); }
    void setUseInternationalNoteNames(bool value) { change(&Patch::useInternationalNoteNames, value); }
    void setSchemeName(QvSchemeName value) { change(&Patch::schemeName, value); }
    void setChordColorPreset(ChordColorPreset value) { change(&Patch::chordColorPreset, value); }
    void setChordColorWithGradient(bool value) { change(&Patch::chordColorWithGradient, value); }
    void setHarmonySevenths(bool value) { change(&Patch::harmonySevenths, value); }
    void setInvertZoomDirection(bool value) { change(&Patch::invertZoomDirection, value); }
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
    void setStartupMode(AppStartupMode value) { change(&Patch::startupMode, value); }
    void setStartView(StartView value) { change(&Patch::startViewRaw, value); }
    // Applies the start-view preset of the view to the current settings.
    void applyStartViewValues(StartView view);
    void setNoteInputScheme(NoteInputScheme value) { change(&Patch::noteInputScheme, value); }
    void setSyncopationSingleGlyph(bool value) { change(&Patch::syncopationSingleGlyph, value); }
    void setLyricsFontSize(double size);  // clamped to 10..28
    void setLyricsFont(LyricsFont value) { change(&Patch::lyricsFont, value); }
    void setShowLyrics(bool value) { change(&Patch::showLyricsRaw, value); }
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
    using Patch = AppSettings::Patch;

    // One field of a patch given, the copy applied.
    template <typename T>
    void change(std::optional<T> Patch::*field, std::type_identity_t<T> value)
    {
        Patch patch;
        patch.*field = std::move(value);
        apply(settings_.copyWith(patch));
    }
    void apply(const AppSettings& next);

    AppSettings settings_;
    SaveFn save_;
};
