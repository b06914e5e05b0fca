#pragma once

// The main window's state with stand-ins for everything it is given and a clock stepped by hand,
// shared by the tests of the window's state and of the songs entering it.

#include "audio/audio_engine.h"
#include "audio/fake_native_output.h"
#include "audio/fake_synth.h"
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "io/preset_store.h"
#include "model/app_version.h"
#include "settings/app_settings_controller.h"
#include "settings/fake_preferences_store.h"
#include "shell/app_shell_state.h"
#include "shell/fake_document_ports.h"
#include "shell/fake_ports.h"
#include "shell/whats_new_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Dialogs that also say whether one of them lies over the window, as the real window would.
class ShellStateDialogs : public FakeDialogs {
public:
    void showLanguagePickerDialog(AppSettingsController& s) override
    {
        FakeDialogs::showLanguagePickerDialog(s);
        open = true;
    }
    void showWhatsNewDialog() override
    {
        FakeDialogs::showWhatsNewDialog();
        open = true;
    }
    void showShortcutsDialog() override
    {
        FakeDialogs::showShortcutsDialog();
        if (shortcutsShownBy)
            shortcutsShownBy->showShortcutsDialog();
    }
    bool open = false;
    // Where a rig with the program's own dialogs shows the shortcuts the window's Alt+S asks for.
    DialogPort* shortcutsShownBy = nullptr;
};

// A start that asks nothing: no language or title question, no tutorial, no update check.
AppSettings quietSettings(AppLanguage language = AppLanguage::de)
{
    AppSettings s;
    s.language = language;
    s.languagePrompted = true;
    s.tutorialAtStart = false;
    s.askTitleOnNewSong = false;
    s.autoUpdateCheck = false;
    s.startViewRaw = StartView::lastUsed;
    s.startupMode = AppStartupMode::emptySheet;
    return s;
}

[[maybe_unused]] Song songTitled(const QString& title)
{
    Song::Patch p;
    p.title = title;
    return Song().copyWith(p);
}

struct ShellStateRig {
    explicit ShellStateRig(AppSettings s = quietSettings(), std::optional<QString> startFile = std::nullopt)
        : status(clock),
          settings(std::move(s), [this](const AppSettings&) { ++saves; }),
          context{settings, status, clock},
          presets(docs.path(), docs.filePath(QStringLiteral("factory.vrn"))),
          fileOpen(std::move(startFile))
    {
        // This build's list has been seen.
        prefs.values.insert(WhatsNewStore::key, app_version::build());
        QFile asset(docs.filePath(QStringLiteral("factory.vrn")));
        asset.open(QIODevice::WriteOnly);
        asset.write("{}");
    }

    // The state, not started yet; the services it makes are noted in `made` in their order.
    QvAppShellState& make()
    {
        state = std::make_unique<QvAppShellState>(AppShellServices{
            context, prefs, presets, dialogs, output, fileOpenFrom ? *fileOpenFrom : fileOpen,
            [this]() -> std::unique_ptr<AudioEnginePort> {
                made << QStringLiteral("engine");
                if (programEngine) {
                    auto e = std::make_unique<AudioEngine>(clock, std::make_unique<FakeSynthBank>(),
                                                           std::make_unique<FakeNativeOutput>(nativeOutput),
                                                           [] { return 0.0; });
                    ownEngine = e.get();
                    return e;
                }
                auto e = std::make_unique<FakeAudioEngine>();
                engine = e.get();
                return e;
            },
            [this] {
                made << QStringLiteral("help");
                auto h = std::make_unique<HelpController>();
                help = h.get();
                return h;
            },
            [this](int build) {
                made << QStringLiteral("update %1").arg(build);
                auto u = std::make_unique<FakeUpdate>();
                update = u.get();
                return u;
            },
            [this](AudioEnginePort&) {
                made << QStringLiteral("midi");
                auto m = std::make_unique<FakeMidiInput>();
                midi = m.get();
                return m;
            },
            &documents});
        auto& p = state->shellPlatform();
        p.splashDone = [this] { return splash; };
        p.firstFramePainted = [this] { return firstFrame; };
        p.dialogOnTop = [this] { return dialogs.open; };
        p.queryKeyboard = [this] { return keyboardNow; };
        p.deliverRelease = [this](int key) { delivered.push_back(key); };
        return *state;
    }

    // Start and first dependency pass, then the first frame.
    QvAppShellState& started()
    {
        if (!state)
            make();
        state->start();
        state->checkDependencies();
        clock.flush();
        return *state;
    }

    // Started, and the splash is over: the backup check has run up to its question.
    QvAppShellState& pastSplash()
    {
        started();
        splash.complete({});
        clock.flush();
        return *state;
    }

    DokumentTab& tab(int i) { return *state->tabs()[static_cast<size_t>(i)]; }
    // A tab made for a file, not shown until its sheet takes the file.
    DokumentTab& incoming(int i) { return *state->incomingTabs()[static_cast<size_t>(i)]; }
    // The sheet's answer to a file the window handed it, as a sheet that takes or refuses it gives it.
    static void answerOpen(DokumentTab& tab, bool taken)
    {
        const std::optional<SongIoRequest> request = tab.songIoBus.take();
        ASSERT_TRUE(request && request->opened);
        fulfil(*request->opened, taken);
    }
    static void answerImport(DokumentTab& tab, bool taken)
    {
        const auto request = tab.musicXmlImportBus.take();
        ASSERT_TRUE(request.has_value());
        fulfil(request->second, taken);
    }
    void named(int i, const QString& title) { tab(i).songInfoBus.setInfo(title, {}, 120); }
    // The sheet's side of the close question, as a sheet with the given dirty flag answers it.
    void answerClose(int i, bool may) { tab(i).tabAktionBus.schliessenAntworten(may); }

    QTemporaryDir docs;
    FakeScheduler clock;
    StatusOverlayController status;
    int saves = 0;
    AppSettingsController settings;
    AppContext context;
    FakePreferencesStore prefs;
    PresetStore presets;
    ShellStateDialogs dialogs;
    FakeAudioOutputDevice output;
    CommandLineFileOpen fileOpen;
    // Where the files from outside come from instead, when a test sets it before make().
    FileOpenPort* fileOpenFrom = nullptr;
    FakeFileDialogs files;
    FakeDocumentDialogs questions;
    FakeBackupStore store;
    DocumentServices documents{&files, &questions, &dialogs, &store, &presets};
    Pending<Done> splash;
    // The window's first frame: drawn at once unless a test holds it back.
    Pending<Done> firstFrame = Pending<Done>::completed({});
    std::optional<Qt::KeyboardModifiers> keyboardNow;
    std::vector<int> delivered;
    QStringList made;
    // The program's own engine on stand-in synthesizers and output, when a test asks for it before
    // make(): what it plays and renders is then built from the song it was handed. The stand-in
    // engine is not made then.
    bool programEngine = false;
    FakeOutputState nativeOutput;
    AudioEngine* ownEngine = nullptr;
    FakeAudioEngine* engine = nullptr;
    HelpController* help = nullptr;
    FakeUpdate* update = nullptr;
    FakeMidiInput* midi = nullptr;
    std::unique_ptr<QvAppShellState> state;
};

} // namespace
