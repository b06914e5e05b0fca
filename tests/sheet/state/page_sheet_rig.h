#pragma once

// A sheet page on a real document tab, with fake time, fake engine and MIDI input, and stand-ins for
// the menus, the message bar, the overlay and the keyboard; for the page-state tests and for whatever
// else drives a page without a window.

#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
#include "sheet/layout/fake_sheet_geometry.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_ports.h"
#include "shell/noten_ablage.h"
#include "sheet/state/fake_sheet_ports.h"
#include "sheet/state/page_sheet.h"
#include "support/chord_songs.h"

#include <QStringList>

#include <memory>

namespace sheet_test {

struct PageSheetRig {
    PageSheetRig() = default;
    PageSheetRig(const PageSheetRig&) = delete;
    PageSheetRig& operator=(const PageSheetRig&) = delete;
    ~PageSheetRig()
    {
        if (page)
            page->dispose();
        page.reset();
    }

    PageSheet config()
    {
        PageSheet c = PageSheet::forTab(tab);
        c.notenAblage = &ablage;
        c.focusNode.release = [this] { focusLog << QStringLiteral("release"); };
        c.focusNode.request = [this] { focusLog << QStringLiteral("request"); };
        if (withEngine)
            c.audioEngine = enginePort ? enginePort : &engine;
        if (withMidi)
            c.midiInput = midiPort ? midiPort : &midi;
        return c;
    }

    // The fixture's stand-in services; a test adds the ones it needs beyond them.
    SheetServices services()
    {
        return SheetServices{.settings = settings,
                             .scheduler = scheduler,
                             .status = &status,
                             .messages = &messages,
                             .menus = &menus,
                             .overlay = &overlay,
                             .keyboard = &keyboard,
                             .documents = documents};
    }

    // Builds and starts the page with the configuration as it is now.
    PageSheetState& start()
    {
        page = std::make_unique<PageSheetState>(config(), services());
        page->initState();
        QObject::connect(page.get(), &Observable::changed, [this] { ++stateUpdates; });
        return *page;
    }

    // Starts the page on the given song, with the three-line screen geometry.
    PageSheetState& startWith(SongPtr song)
    {
        start();
        page->setSong(std::move(song));
        page->setGeometry(&geometry);
        scheduler.flush();
        return *page;
    }

    FakeScheduler scheduler;
    AppSettingsController settings{AppSettings{}, [](const AppSettings&) {}};
    StatusOverlayController status{scheduler};
    FakeMessageBar messages;
    FakeSheetMenus menus;
    FakeSheetOverlay overlay;
    FakeHardwareKeyboard keyboard;
    DokumentTab tab{scheduler};
    NotenAblage ablage;
    FakeAudioEngine engine;
    FakeMidiInput midi;
    // The dialogs and files of the document's life, for the tests that need them.
    const DocumentServices* documents = nullptr;
    bool withEngine = true;
    bool withMidi = true;
    // The real engine or MIDI input in place of the fakes, for the tests that drive them.
    AudioEnginePort* enginePort = nullptr;
    MidiInputPort* midiPort = nullptr;
    FakeSheetGeometry geometry = threeScreenLines();
    QStringList focusLog;
    int stateUpdates = 0;
    std::unique_ptr<PageSheetState> page;
};

}  // namespace sheet_test
