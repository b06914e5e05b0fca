// The settings as the start reads them before the first frame, and what every settings change costs.
// LoadFromFile: the preferences file of a user who changed every setting, opened and read into the
// record as the start does. Qt keeps a file it has read for the process and reads it again only once
// its size or modification time changed: the file's time is moved on before each iteration (untimed),
// so that every fresh store parses it as the start's does.
// LoadFromMemory: the same keys from an in-memory store, so what is timed is the record's own reading
// (one typed get per key, the fallbacks and ranges), not the file. SaveToMemory: the full set written
// as after every change. CompareAndHash and CopyWith: what the controller and the views do with the
// record on every change (an equality test that finds no difference, a hash, a one-field copy).

#include "settings/app_settings.h"
#include "settings/app_settings_store.h"
#include "settings/every_setting_changed.h"
#include "settings/fake_preferences_store.h"
#include "settings/preferences_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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

void BM_SettingsLoadFromFile(benchmark::State& state)
{
    benchCore();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    {
        QSettingsPreferencesStore prefs(path);
        AppSettingsStore(prefs).save(everySettingChanged());
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QDateTime modified = QFileInfo(path).lastModified();
    for (auto _ : state) {
        state.PauseTiming();
        modified = modified.addSecs(1);
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        state.ResumeTiming();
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
