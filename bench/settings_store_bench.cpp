// The settings as the start reads them before the first frame, and what every settings change costs.
// LoadFromFile: the preferences file of a user who changed every setting, opened and read into the
// record as the start does (a fresh store each iteration, so the file is parsed every time).
// LoadFromMemory: the same keys from an in-memory store, so what is timed is the record's own reading
// (one typed get per key, the fallbacks and ranges), not the file. SaveToMemory: the full set written
// as after every change. CompareAndHash and CopyWith: what the controller and the views do with the
// record on every change (an equality test that finds no difference, a hash, a one-field copy).

#include "settings/app_settings.h"
#include "settings/app_settings_store.h"
#include "settings/fake_preferences_store.h"
#include "settings/preferences_store.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QCoreApplication& benchCore()
{
    static int argc = 1;
    static char name[] = "varnel_bench";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Every stored setting away from its default, the paths with the texts a user's folders have.
AppSettings everySettingChanged()
{
    AppSettings::Patch p;
    p.noteStyle = NoteStyle::petaluma;
    p.chordVoicing = ChordVoicingStyle::rich;
    p.showNotationInModeA = false;
    p.instrumentPatch = 24;
    p.metronomeOn = true;
    p.countInBars = 2.0;
    p.globalModus = SongModus::modeB;
    p.languagePrompted = true;
    p.tutorialAtStart = false;
    p.activeNoteValue = 0.5;
    p.subdivisionsPerBeat = 4.0;
    p.zoomLevel = 1.25;
    p.zoomFitMode = true;
    p.language = AppLanguage::en;
    p.keyboardLayout = KeyboardLayout::us;
    p.printRowDensity = PrintRowDensity::compact;
    p.schemeName = QvSchemeName::dunkel;
    p.chordColorPreset = ChordColorPreset::sageMint;
    p.settingsDialogPosX = 412.0;
    p.settingsDialogPosY = 180.0;
    p.projectFolderPath = QStringLiteral("/home/musician/Lead Sheets");
    p.midiDeviceId = QStringLiteral("usb-midi:20:0");
    p.midiDeviceName = QStringLiteral("Digital Piano MIDI 1");
    p.startPresetPath = QStringLiteral("/home/musician/Lead Sheets/Vorlagen/Jazz 4-4.vrn");
    p.presetsFolderPath = QStringLiteral("/home/musician/Lead Sheets/Vorlagen");
    p.startupMode = AppStartupMode::lastProject;
    p.startViewRaw = StartView::chart;
    p.lyricsFontSize = 15.0;
    p.showLyricsRaw = true;
    p.titleFontSize = 40.0;
    p.topBarScale = 1.25;
    p.printMarginTopMm = 10.0;
    p.printMarginLeftMm = 5.0;
    p.reverbOn = true;
    p.reverbRoomSize = 0.5;
    p.audioBufferFrames = 1024;
    p.audioLatencyByDevice = LatencyMap{{QStringLiteral("hdmi:0"), 40}, {QStringLiteral("usb:1"), 12}};
    p.zwischenspeicherMinuten = 5;
    p.soundFontPath = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
    return AppSettings::defaults().copyWith(p);
}

void BM_SettingsLoadFromFile(benchmark::State& state)
{
    benchCore();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    {
        QSettingsPreferencesStore prefs(path);
        AppSettingsStore(prefs).save(everySettingChanged());
    }
    for (auto _ : state) {
        QSettingsPreferencesStore prefs(path);
        benchmark::DoNotOptimize(AppSettingsStore(prefs).load());
    }
}

void BM_SettingsLoadFromMemory(benchmark::State& state)
{
    FakePreferencesStore prefs;
    AppSettingsStore(prefs).save(everySettingChanged());
    const AppSettingsStore store(prefs);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.load());
}

void BM_SettingsSaveToMemory(benchmark::State& state)
{
    FakePreferencesStore prefs;
    const AppSettingsStore store(prefs);
    const AppSettings settings = everySettingChanged();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.save(settings));
}

void BM_SettingsCompareAndHash(benchmark::State& state)
{
    const AppSettings a = everySettingChanged();
    const AppSettings b = a;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(qHash(a));
    }
}

void BM_SettingsCopyWith(benchmark::State& state)
{
    const AppSettings settings = everySettingChanged();
    AppSettings::Patch patch;
    patch.zoomLevel = 1.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(settings.copyWith(patch));
}

}  // namespace

BENCHMARK(BM_SettingsLoadFromFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsLoadFromMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsSaveToMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SettingsCompareAndHash)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SettingsCopyWith)->Unit(benchmark::kNanosecond);
