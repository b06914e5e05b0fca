/*
 * Builds the menu bar's six menus as data. buildMenu sets the label and calls one function per
 * menu; the rows carry closures that send a request to a bus, open a dialog or call a window
 * callback. Selection, presets, current transposition and offered dialogs are read from the inputs
 * while building, so a menu shows that moment's state and must be built anew to follow a change.
 * The closures copy what they need, because they run after the inputs and strings passed in may be
 * gone. A null target or empty callback makes a click do nothing.
 */
#include "shell/menubar/menu_bar_model.h"

#include "shell/audio_export_bus.h"
#include "shell/bar_mutation_bus.h"
#include "shell/dialog_port.h"
#include "shell/midi_input_port.h"
#include "shell/musicxml_export_bus.h"
#include "shell/pdf_export_bus.h"
#include "shell/print_mode_controller.h"
#include "shell/preset_bus.h"
#include "shell/recent_files_controller.h"
#include "shell/song_info_bus.h"
#include "shell/song_io_bus.h"
#include "shell/transpose_bus.h"

#include <QPointer>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// How many recent files stand directly in the File menu; the submenu above them lists them all.
constexpr int kRecentInMenu = 5;

MenuEntry row(QString label, std::function<void()> action, std::optional<QString> shortcut = std::nullopt)
{
    MenuEntry e;
    e.label = std::move(label);
    e.action = std::move(action);
    e.shortcut = std::move(shortcut);
    return e;
}

MenuEntry parentRow(QString label, std::vector<MenuEntry> submenu)
{
    MenuEntry e;
    e.label = std::move(label);
    e.submenu = std::move(submenu);
    return e;
}

// A command that reaches its target through the pointer. A bus of a tab is watched: a menu still
// open when its tab has gone does nothing.
template <typename T, typename Fn>
std::function<void()> on(T* target, Fn fn)
{
    // The static type of the pointer decides. A QObject is held by QPointer, which turns null when
    // the object is destroyed; any other target is held as a plain pointer and has to outlive the
    // entry.
    if constexpr (std::is_base_of_v<QObject, T>) {
        return [target = QPointer<T>(target), fn] {
            if (target)
                fn(*target);
        };
    } else {
        return [target, fn] {
            if (target)
                fn(*target);
        };
    }
}

// Wraps the callback so that an empty one is skipped; calling an empty std::function directly
// would throw std::bad_function_call.
std::function<void()> call(const std::function<void()>& fn)
{
    return [fn] {
        if (fn)
            fn();
    };
}

// An entry whose dialog the window does not have yet stays in its place, greyed, and says why.
MenuEntry needs(MenuEntry e, const QvStrings& s, const MenuBarInputs& in, WindowDialog dialog)
{
    // Having no dialog port at all counts as not offering the dialog. The row keeps its action and
    // shortcut; only the greying and the tooltip are added.
    if (!in.dialogs || !in.dialogs->offers(dialog)) {
        e.disabled = true;
        e.tooltip = s.menuEntryNotYet();
    }
    return e;
}

MenuEntry barIntent(const MenuBarInputs& in, QString label, BarMutationIntent intent)
{
    return row(std::move(label), on(in.barMutationBus, [intent](BarMutationBus& b) { b.request(intent); }));
}

// No selection source counts as no selection. The value is read once per build and decides the
// greying of the rows, not what their actions do.
bool barsSelected(const MenuBarInputs& in)
{
    return in.hasBarSelection && in.hasBarSelection->get();
}

MenuEntry recentRow(const MenuBarInputs& in, const QString& path)
{
    // The callback is copied out so that the closure does not refer back to the inputs.
    const auto open = in.onOpenRecent;
    return row(recentFileLabel(path), [open, path] {
        if (open)
            open(path);
    });
}

} // namespace

const std::vector<MenuBarMenu>& menuBarMenus()
{
    static const std::vector<MenuBarMenu> menus{MenuBarMenu::file, MenuBarMenu::transposition, MenuBarMenu::bar,
                                                MenuBarMenu::tools, MenuBarMenu::view,          MenuBarMenu::help};
    return menus;
}

MenuTriggerData buildMenu(MenuBarMenu menu, const QvStrings& s, const MenuBarInputs& in, const QStringList& recentPaths)
{
    MenuTriggerData d;
    switch (menu) {
    case MenuBarMenu::file:
        d.label = s.menuFile();
        d.entries = fileMenu(s, in, recentPaths);
        break;
    case MenuBarMenu::transposition:
        d.label = s.menuTransposition();
        d.entries = transposeMenu(s, in);
        d.stepper = true;
        d.tutorialId = QStringLiteral("menu.transpose");
        break;
    case MenuBarMenu::bar:
        d.label = s.lyricsFlyoutBarLabel();
        d.entries = barOpsMenu(s, in);
        // The same test greys the four bar rows in barOpsMenu, so the hint appears exactly when
        // they are greyed.
        if (!barsSelected(in))
            d.hint = s.toolsMenuNeedsSelection();
        d.tutorialId = QStringLiteral("menu.bar");
        break;
    case MenuBarMenu::tools:
        d.label = s.menuTools();
        d.entries = toolsMenu(s, in);
        d.tutorialId = QStringLiteral("menu.tools");
        break;
    case MenuBarMenu::view:
        d.label = s.menuView();
        d.entries = viewMenu(s, in);
        break;
    case MenuBarMenu::help:
        d.label = s.menuHelp();
        d.entries = helpMenu(s, in);
        break;
    }
    return d;
}

std::vector<MenuEntry> fileMenu(const QvStrings& s, const MenuBarInputs& in, const QStringList& recentPaths)
{
    std::vector<MenuEntry> m;
    m.push_back(row(s.fileNew(), call(in.onNewSong), s.kbd(QStringLiteral("N"))));
    m.push_back(row(s.fileOpen(), call(in.onOpenFile), s.kbd(QStringLiteral("O"))));
    // With eight recent files the submenu gets eight rows and the first five are repeated below
    // it. With none, the submenu, its separator and the direct rows are all left out, and Open is
    // followed by the separator before Save.
    if (!recentPaths.isEmpty()) {
        std::vector<MenuEntry> all;
        for (const QString& path : recentPaths)
            all.push_back(recentRow(in, path));
        m.push_back(parentRow(s.fileRecentMore(), std::move(all)));
        m.push_back(MenuEntry::separatorLine());
        // The type is spelled out because std::min needs both arguments alike, and the list's size
        // is a qsizetype while the limit is an int.
        const qsizetype shown = std::min<qsizetype>(recentPaths.size(), kRecentInMenu);
        for (qsizetype i = 0; i < shown; ++i)
            m.push_back(recentRow(in, recentPaths[i]));
    }
    m.push_back(MenuEntry::separatorLine());
    m.push_back(row(s.fileSave(), on(in.songIoBus, [](SongIoBus& b) { b.requestSave(); }), s.kbd(QStringLiteral("S"))));
    m.push_back(row(s.fileSaveAs(), on(in.songIoBus, [](SongIoBus& b) { b.requestSaveAs(); }),
                    s.kbd(QStringLiteral("S"), {.shift = true})));
    m.push_back(MenuEntry::separatorLine());
    m.push_back(parentRow(s.filePresets(), presetSubmenu(s, in)));
    m.push_back(MenuEntry::separatorLine());
    std::vector<MenuEntry> examples;
    for (const ExampleSong& example : exampleSongs()) {
        // Callback and example are both captured by value, as the loop's variables end long before
        // a click.
        const auto load = in.onLoadExample;
        examples.push_back(row(example.title, [load, example] {
            if (load)
                load(example);
        }));
    }
    m.push_back(parentRow(s.fileExampleSongs(), std::move(examples)));
    m.push_back(MenuEntry::separatorLine());
    // Audio and MIDI share one bus and differ only in the format they request; PDF and MusicXML
    // each have their own.
    m.push_back(parentRow(
        s.fileExport(),
        {row(s.fileExportPdf(), on(in.pdfExportBus, [](PdfExportBus& b) { b.requestExport(); })),
         row(s.fileExportMusicXml(), on(in.musicXmlExportBus, [](MusicXmlExportBus& b) { b.requestExport(); })),
         row(s.fileExportAudio(),
             on(in.audioExportBus, [](AudioExportBus& b) { b.requestExport(AudioExportFormat::wav); })),
         row(s.fileExportMidi(),
             on(in.audioExportBus, [](AudioExportBus& b) { b.requestExport(AudioExportFormat::midi); }))}));
    m.push_back(MenuEntry::separatorLine());
    m.push_back(parentRow(s.fileImport(), {row(s.fileImportMusicXml(), call(in.onImportMusicXml))}));
    m.push_back(MenuEntry::separatorLine());
    // Not built with on(), which watches a single target: here three objects of the tab are
    // watched one by one. If one has gone by the time of the click, the dialog still opens and
    // gets null in its place.
    m.push_back(needs(row(s.fileSettings(),
                          [dialogs = in.dialogs, info = QPointer<SongInfoBus>(in.songInfoBus),
                           print = QPointer<PrintModeController>(in.printModeController),
                           midi = QPointer<MidiInputPort>(in.midiInput)] {
                              if (dialogs)
                                  dialogs->showSettingsDialog(info, print, midi, SettingsDialogPage::general);
                          },
                          s.kbd(QStringLiteral(","))),
                      s, in, WindowDialog::settings));
    // The cmd flag is turned off explicitly, leaving Alt with the same S that Save and Save As
    // use.
    m.push_back(needs(row(s.fileShortcuts(),
                          [dialogs = in.dialogs] {
                              if (dialogs)
                                  dialogs->showShortcutsDialog();
                          },
                          s.kbd(QStringLiteral("S"), {.cmd = false, .alt = true})),
                      s, in, WindowDialog::shortcuts));
    m.push_back(MenuEntry::separatorLine());
    m.push_back(row(s.fileQuit(), call(in.onQuit), s.kbd(QStringLiteral("F4"), {.cmd = false, .alt = true})));
    return m;
}

std::vector<MenuEntry> presetSubmenu(const QvStrings& s, const MenuBarInputs& in)
{
    std::vector<MenuEntry> m;
    m.push_back(row(s.presetSaveCurrent(), call(in.onSavePreset)));
    m.push_back(MenuEntry::separatorLine());
    // A missing bus is treated like an empty preset list.
    const std::vector<PresetInfo> presets = in.presetBus ? in.presetBus->presets() : std::vector<PresetInfo>{};
    if (presets.empty()) {
        // Keeps the submenu from ending in a bare separator: a greyed row says that there are no
        // presets yet.
        MenuEntry none = row(s.presetNoneYet(), MenuEntry::noop);
        none.disabled = true;
        m.push_back(std::move(none));
        return m;
    }
    for (const PresetInfo& preset : presets) {
        const auto load = in.onLoadPreset;
        // Only the path is kept from the preset, as a copy, because the local list is gone when
        // the row is clicked.
        m.push_back(row(preset.name, [load, path = preset.path] {
            if (load)
                load(path, std::nullopt);
        }));
    }
    return m;
}

// Joins title and composer for display: "Song" and "Trio" give "Song: Trio", a title of blanks
// gives "Trio" alone, and without a composer the title comes back unchanged, even if it is empty.
QString songTitleLine(const QString& title, const QString& composer)
{
    if (composer.isEmpty())
        return title;
    // A colon with nothing before it would join the composer to nothing.
    if (title.trimmed().isEmpty())
        return composer;
    return title + QStringLiteral(": ") + composer;
}

QString transposeLabel(const QvStrings& s, const TransposePreset& preset)
{
    switch (preset.id) {
    case TransposePresetId::concert: return s.transposeConcert();
    case TransposePresetId::bFlat: return s.transposeBb();
    case TransposePresetId::eFlat: return s.transposeEb();
    case TransposePresetId::f: return s.transposeF();
    case TransposePresetId::a: return s.transposeA();
    }
    // Reached only by a value outside the enumerators; the row would then have an empty label.
    return {};
}

std::vector<MenuEntry> transposeMenu(const QvStrings& s, const MenuBarInputs& in)
{
    TransposeBus* bus = in.transposeBus;
    // Without a bus the tick falls on a preset of 0 semitones, and the rows below do nothing when
    // clicked.
    const int current = bus ? bus->transpose() : 0;
    const bool selected = barsSelected(in);
    // Makes the action for all four octave rows: 12 semitones up or down, for the whole song or
    // for the selection only.
    const auto octave = [bus](int semitones, bool selectionOnly) {
        return on(bus, [semitones, selectionOnly](TransposeBus& b) { b.requestOctaveShift(semitones, selectionOnly); });
    };
    std::vector<MenuEntry> parts;
    std::vector<MenuEntry> saveAs;
    // One pass fills both submenus. Each preset gets a row in parts, with the tick where its
    // semitones equal the current transposition; a transposition that matches no preset leaves the
    // list without a tick.
    for (const TransposePreset& preset : TransposePreset::values()) {
        const QString label = transposeLabel(s, preset);
        const int semitones = preset.semitones;
        parts.push_back(row(preset.semitones == current ? QStringLiteral("✓ ") + label : label,
                            on(bus, [semitones](TransposeBus& b) { b.requestTranspose(semitones); })));
        // The concert preset is offered as a transposition but not as a transposed copy to save.
        // The skip has to come after the push into parts, or concert would be missing there too.
        if (preset.id == TransposePresetId::concert)
            continue;
        saveAs.push_back(row(label, on(bus, [semitones, suffix = preset.suffix](TransposeBus& b) {
                                 b.requestTransposeSaveAs(semitones, suffix);
                             })));
    }
    std::vector<MenuEntry> m;
    m.push_back(row(s.editOctaveUp(), octave(12, false)));
    m.push_back(row(s.editOctaveDown(), octave(-12, false)));
    m.push_back(MenuEntry::separatorLine());
    m.push_back(parentRow(s.editTransposeVoice(), std::move(parts)));
    m.push_back(parentRow(s.editTransposeSaveAs(), std::move(saveAs)));
    m.push_back(MenuEntry::separatorLine());
    MenuEntry up = row(s.editOctaveUpSelection(), octave(12, true));
    MenuEntry down = row(s.editOctaveDownSelection(), octave(-12, true));
    // Only the two rows for the selection depend on it; the octave rows at the top stay usable
    // without one.
    up.disabled = !selected;
    down.disabled = !selected;
    m.push_back(std::move(up));
    m.push_back(std::move(down));
    return m;
}

std::vector<MenuEntry> barOpsMenu(const QvStrings& s, const MenuBarInputs& in)
{
    const bool selected = barsSelected(in);
    std::vector<MenuEntry> m;
    // The order of the pairs is the order of the rows. All four act on the selected bars, so they
    // are greyed together when nothing is selected.
    for (auto [label, intent] : {std::pair{s.toolsInsertBarBefore(), BarMutationIntent::insertBarBefore},
                                 std::pair{s.toolsInsertBarAfter(), BarMutationIntent::insertBarAfter},
                                 std::pair{s.toolsDeleteBar(), BarMutationIntent::deleteSelectedBars},
                                 std::pair{s.toolsToggleBarHidden(), BarMutationIntent::toggleBarHidden}}) {
        MenuEntry e = barIntent(in, label, intent);
        e.disabled = !selected;
        m.push_back(std::move(e));
    }
    m.push_back(MenuEntry::separatorLine());
    // Added outside the loop because a line at the end needs no selected bar; it is not greyed.
    m.push_back(barIntent(in, s.toolsInsertLineAtEnd(), BarMutationIntent::insertLineAtEnd));
    return m;
}

std::vector<MenuEntry> toolsMenu(const QvStrings& s, const MenuBarInputs& in)
{
    // Holds the strings by reference, which is enough because it is called only while this
    // function runs; the entries keep the finished shortcut.
    const auto alt = [&s](const char* key) { return s.kbd(QString::fromLatin1(key), {.cmd = false, .alt = true}); };
    std::vector<MenuEntry> m;
    // The click goes to the tab's bar bus, not to the dialog port, yet the port still decides
    // through needs() whether the row is usable. A new row of this kind needs both: an intent for
    // the bus and a WindowDialog value for the check.
    m.push_back(needs(barIntent(in, s.toolsSongHeader(), BarMutationIntent::openSongHeader), s, in,
                      WindowDialog::songHeader));
    m.push_back(MenuEntry::separatorLine());
    MenuEntry harmony = barIntent(in, s.toolsHarmonyAnalysis(), BarMutationIntent::openHarmonyAnalysis);
    // Set afterwards because barIntent takes no shortcut; this must happen before the entry is
    // moved into needs().
    harmony.shortcut = alt("H");
    m.push_back(needs(std::move(harmony), s, in, WindowDialog::harmonyAnalysis));
    MenuEntry check = barIntent(in, s.menuArrangementCheck(), BarMutationIntent::openArrangementCheck);
    check.shortcut = alt("A");
    m.push_back(needs(std::move(check), s, in, WindowDialog::arrangementCheck));
    m.push_back(needs(row(s.toolsReverb(), call(in.onReverb), alt("R")), s, in, WindowDialog::reverb));
    return m;
}

std::vector<MenuEntry> viewMenu(const QvStrings& s, const MenuBarInputs& in)
{
    // Both rows are plain window callbacks, so neither a dialog nor a selection greys them here.
    return {row(s.viewToolbarsFit(), call(in.onToolbarsFit)), row(s.viewToolbarsReset(), call(in.onToolbarsReset))};
}

std::vector<MenuEntry> helpMenu(const QvStrings& s, const MenuBarInputs& in)
{
    DialogPort* dialogs = in.dialogs;
    // Handed on to the tutorial as a plain pointer, null included, so the controller has to live
    // as long as the entry.
    HelpController* help = in.helpController;
    std::vector<MenuEntry> m;
    m.push_back(needs(row(s.menuHelpOpen(), on(dialogs, [](DialogPort& d) { d.showHelpBrowser(std::nullopt); })), s,
                      in, WindowDialog::helpBrowser));
    m.push_back(needs(row(s.menuTutorial(), on(dialogs, [help](DialogPort& d) { d.showTutorial(help); })), s, in,
                      WindowDialog::tutorial));
    m.push_back(needs(row(s.menuWhatsNew(), on(dialogs, [](DialogPort& d) { d.showWhatsNewDialog(); })), s, in,
                      WindowDialog::whatsNew));
    // Two separate conditions: without an update controller the row is left out altogether, while
    // with one but without the dialog it stays in place, greyed by needs().
    if (in.updateController) {
        const auto update = in.onUpdate;
        m.push_back(needs(row(s.menuCheckUpdates(),
                              [update] {
                                  if (update)
                                      update(true);
                              }),
                          s, in, WindowDialog::update));
    }
    m.push_back(MenuEntry::separatorLine());
    m.push_back(needs(row(s.fileAbout(), on(dialogs, [](DialogPort& d) { d.showAboutDialog(); })), s, in,
                      WindowDialog::about));
    return m;
}
