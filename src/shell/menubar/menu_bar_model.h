#pragma once

#include "base/value.h"
#include "i18n/qv_strings.h"
#include "model/example_songs.h"
#include "model/transpose.h"
#include "shell/menubar/menu_entry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class AudioExportBus;
class BarMutationBus;
class DialogPort;
class HelpController;
class MidiInputPort;
class MusicXmlExportBus;
class PdfExportBus;
class PresetBus;
class PrintModeController;
class RecentFilesController;
class SongInfoBus;
class SongIoBus;
class TransposeBus;
class UpdatePort;

// What the menu bar is given by the main window for the active tab: the window's operations, the
// shared services and the tab's buses. Every menu command goes out through one of these.
struct MenuBarInputs {
    // With it the Help menu offers the update check and the bar shows the update icon.
    UpdatePort* updateController = nullptr;
    // The update dialog, after a fresh check when the flag is true.
    std::function<void(bool pruefen)> onUpdate;
    std::function<void()> onReverb;
    std::function<void()> onToolbarsFit;
    std::function<void()> onToolbarsReset;
    std::function<void()> onNewSong;
    std::function<void()> onOpenFile;
    std::function<void(const QString& path)> onOpenRecent;
    std::function<void()> onImportMusicXml;
    std::function<void(const QString& path, const std::optional<QString>& dateiBookmark)> onLoadPreset;
    std::function<void()> onSavePreset;
    std::function<void(const ExampleSong&)> onLoadExample;
    // Asks for a cancellable end of the program: every tab is asked and may refuse.
    std::function<void()> onQuit;
    HelpController* helpController = nullptr;
    // The window's dialogs; an entry whose dialog the port does not offer is greyed.
    DialogPort* dialogs = nullptr;
    TransposeBus* transposeBus = nullptr;
    PdfExportBus* pdfExportBus = nullptr;
    MusicXmlExportBus* musicXmlExportBus = nullptr;
    PrintModeController* printModeController = nullptr;
    MidiInputPort* midiInput = nullptr;
    AudioExportBus* audioExportBus = nullptr;
    const Value<bool>* hasBarSelection = nullptr;
    BarMutationBus* barMutationBus = nullptr;
    SongInfoBus* songInfoBus = nullptr;
    SongIoBus* songIoBus = nullptr;
    RecentFilesController* recentFiles = nullptr;
    PresetBus* presetBus = nullptr;
};

// One top-level menu as its trigger shows it.
struct MenuTriggerData {
    QString label;
    std::vector<MenuEntry> entries;  // none: the trigger is greyed
    std::optional<QString> hint;     // shown as the menu's header
    bool stepper = false;            // the transposition stepper heads the menu instead of a hint
    std::optional<QString> tutorialId;  // the id the tour finds the trigger under
};

enum class MenuBarMenu { file, transposition, bar, tools, view, help };

// The six menus in the bar's order, and each on its own (the Transposition and Bar menus are made
// again whenever the transposition or the bar selection changes). The recent paths come newest
// first; everything else is read from the inputs as they stand.
const std::vector<MenuBarMenu>& menuBarMenus();
MenuTriggerData buildMenu(MenuBarMenu menu, const QvStrings& s, const MenuBarInputs& in, const QStringList& recentPaths);

std::vector<MenuEntry> fileMenu(const QvStrings& s, const MenuBarInputs& in, const QStringList& recentPaths);
std::vector<MenuEntry> presetSubmenu(const QvStrings& s, const MenuBarInputs& in);
std::vector<MenuEntry> transposeMenu(const QvStrings& s, const MenuBarInputs& in);
std::vector<MenuEntry> barOpsMenu(const QvStrings& s, const MenuBarInputs& in);
std::vector<MenuEntry> toolsMenu(const QvStrings& s, const MenuBarInputs& in);
std::vector<MenuEntry> viewMenu(const QvStrings& s, const MenuBarInputs& in);
std::vector<MenuEntry> helpMenu(const QvStrings& s, const MenuBarInputs& in);

// The song as the bar's title shows it: the title, then ": " and the composer when there is one; the
// composer alone when the song has no title.
QString songTitleLine(const QString& title, const QString& composer);

// The label of a transposition preset in the menus.
QString transposeLabel(const QvStrings& s, const TransposePreset& preset);
