/*
 * Fills a patch and lays it over the defaults, so a field without a line here keeps its default.
 * The numbers are ones that loading accepts as they stand, so that a save followed by a load can
 * give back an equal record; a value outside its range would return clamped. The row count in the
 * field table does not cover this list, so a new stored setting needs its line here too.
 */
#pragma once

#include "settings/app_settings.h"

#include <QString>

// For the tests and benchmarks of the settings: a record with every stored field away from its
// default (the four fields that are not stored left at theirs), the texts with the commas, quotes and
// letters beyond ASCII that a user's folders and devices have.
inline AppSettings everySettingChanged()
{
    AppSettings::Patch p;
    p.noteStyle = NoteStyle::petaluma;
    p.chordVoicing = ChordVoicingStyle::rich;
    p.showNotationInModeA = false;
    p.showNotationInModeB = false;
    p.instrumentPatch = 128;
    p.metronomeOn = true;
    p.autoChordOn = false;
    p.ownNotesAudioOn = false;
    // Half a bar passes because NotNegative neither rounds nor asks for a whole number.
    p.countInBars = 0.5;
    p.globalModus = SongModus::modeB;
    p.showShortcutHints = false;
    p.languagePrompted = true;
    p.tutorialAtStart = false;
    p.askTitleOnNewSong = false;
    p.autoUpdateCheck = false;
    p.activeNoteValue = 0.25;
    p.subdivisionsPerBeat = 3.0;
    // This row has no range and no steps, so the digits must survive storage in full.
    p.zoomLevel = 1.3333333333333333;
    p.zoomFitMode = true;
    p.language = AppLanguage::es;
    p.keyboardLayout = KeyboardLayout::us;
    p.reverseTempoSwipe = false;
    p.showRepeatedHeaders = true;
    p.slashesActive = true;
    p.printRowDensity = PrintRowDensity::compact;
    p.accidentalDisplayMode = AccidentalDisplayMode::chordBased;
    p.halfDiminishedStyle = HalfDiminishedStyle::minorSevenFlatFive;
    p.useInternationalNoteNames = false;
    p.schemeName = QvSchemeName::dunkelRuhig;
    p.chordColorPreset = ChordColorPreset::warmSand;
    p.chordColorWithGradient = false;
    p.harmonySevenths = true;
    p.invertZoomDirection = true;
    p.settingsDialogPosX = -120.5;
    p.settingsDialogPosY = 33.25;
    p.projectFolderPath = QStringLiteral("/home/ünï/Songs, alt");
    p.midiDeviceId = QStringLiteral("usb:1");
    // Needs the device id set as well, since saving removes the name's key when midiDeviceId is
    // absent.
    p.midiDeviceName = QStringLiteral("@Keys \"88\"");
    p.startPresetPath = QStringLiteral("/p/start.vrn");
    p.startPresetBookmark = QStringLiteral("bm-start");
    p.presetsFolderPath = QStringLiteral("/p");
    p.presetsFolderBookmark = QStringLiteral("bm-p");
    p.startupMode = AppStartupMode::lastProject;
    p.startViewRaw = StartView::lastUsed;
    p.noteInputScheme = NoteInputScheme::museScore;
    p.syncopationSingleGlyph = false;
    p.lyricsFontSize = 17.5;
    p.lyricsFont = LyricsFont::handwritten;
    p.showLyricsRaw = false;
    p.titleFontSize = 71.5;
    p.topBarScale = 1.25;
    // Lies on a step of barScale: 1.4 × 20 = 28, and 28 ÷ 20 gives 1.4 again. A value such as 1.42
    // would load as 1.4.
    p.songBarScale = 1.4;
    p.printMarginTopMm = 10.0;
    p.printMarginBottomMm = 12.5;
    p.printMarginLeftMm = 3.0;
    p.printMarginRightMm = 40.0;
    p.reverbOn = true;
    p.reverbRoomSize = 0.9;
    p.reverbDamp = 0.1;
    p.reverbMix = 1.0;
    p.audioBufferFrames = 2048;
    // 1000 is the upper end of latencyMs and comes back as it is; an entry of 0 would be dropped
    // on loading.
    p.audioLatencyByDevice = LatencyMap{{QStringLiteral("hdmi, 2"), 40}, {QStringLiteral("usb"), 1000}};
    p.zwischenspeicherMinuten = 0;
    p.soundFontPath = QStringLiteral("/home/ünï/Klänge/Grand Piano.sf2");
    return AppSettings::defaults().copyWith(p);
}
