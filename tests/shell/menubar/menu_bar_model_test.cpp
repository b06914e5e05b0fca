/*
 * Builds the menus of the menu bar as plain data and checks their labels, order, greying and
 * effects without showing a menu. A Rig supplies buses, fakes and callbacks that write down their
 * call; the builder functions turn it into lists of MenuEntry, a test runs an entry's action, and
 * the effect is read from the matching bus, the fake dialogs or the call list. Entries hold the
 * state of the moment they were built, so tests rebuild a menu after changing a selection, a
 * transposition or an input.
 */
#include "shell/menubar/menu_bar_model.h"

#include "io/preset_store.h"
#include "settings/fake_preferences_store.h"
#include "shell/audio_export_bus.h"
#include "shell/bar_mutation_bus.h"
#include "shell/fake_ports.h"
#include "shell/help/help_mode.h"
#include "shell/musicxml_export_bus.h"
#include "shell/pdf_export_bus.h"
#include "shell/preset_bus.h"
#include "shell/recent_files_controller.h"
#include "shell/song_info_bus.h"
#include "shell/song_io_bus.h"
#include "shell/stand_in_dialogs.h"
#include "shell/transpose_bus.h"

#include "support/qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace menu_bar_model_test {

namespace {

// The tab's buses and the window's operations as the menus reach them, with every call noted.
struct Rig {
    // The callbacks capture this and the inputs point at the Rig's own members, so a copy would
    // still write into the first Rig. presetBus and updateController are left at their defaults;
    // the tests that need them set them, as the preset and update entries depend on them.
    Rig()
    {
        in.onUpdate = [this](bool pruefen) { calls << (pruefen ? QStringLiteral("update check") : QStringLiteral("update")); };
        in.onReverb = [this] { calls << QStringLiteral("reverb"); };
        in.onToolbarsFit = [this] { calls << QStringLiteral("fit"); };
        in.onToolbarsReset = [this] { calls << QStringLiteral("reset"); };
        in.onNewSong = [this] { calls << QStringLiteral("new"); };
        in.onOpenFile = [this] { calls << QStringLiteral("open"); };
        in.onOpenRecent = [this](const QString& path) { calls << QStringLiteral("recent ") + path; };
        in.onImportMusicXml = [this] { calls << QStringLiteral("import"); };
        in.onLoadPreset = [this](const QString& path, const std::optional<QString>& bookmark) {
            calls << QStringLiteral("preset ") + path + (bookmark ? QStringLiteral(" +bookmark") : QString());
        };
        in.onSavePreset = [this] { calls << QStringLiteral("save preset"); };
        in.onLoadExample = [this](const ExampleSong& e) { calls << QStringLiteral("example ") + e.assetPath; };
        in.onQuit = [this] { calls << QStringLiteral("quit"); };
        in.helpController = &help;
        in.dialogs = &dialogs;
        in.transposeBus = &transpose;
        in.pdfExportBus = &pdf;
        in.musicXmlExportBus = &musicXml;
        in.midiInput = &midi;
        in.audioExportBus = &audio;
        in.hasBarSelection = &selection;
        in.barMutationBus = &bars;
        in.songInfoBus = &info;
        in.songIoBus = &io;
    }

    QStringList calls;
    HelpController help;
    FakeDialogs dialogs;
    TransposeBus transpose;
    PdfExportBus pdf;
    MusicXmlExportBus musicXml;
    FakeMidiInput midi;
    AudioExportBus audio;
    Value<bool> selection{false};
    BarMutationBus bars;
    SongInfoBus info;
    SongIoBus io;
    MenuBarInputs in;
};

// A menu in a short notation: "—" a separator, "label ›n" a submenu of n entries, "(label)" a
// greyed entry.
QStringList shapeList(const std::vector<MenuEntry>& entries)
{
    // The first case that fits wins: a greyed entry with a submenu would be shown as a submenu.
    // Tooltips, shortcuts and actions do not appear and need checks of their own.
    QStringList out;
    for (const MenuEntry& e : entries) {
        if (e.separator)
            out << QStringLiteral("—");
        else if (!e.submenu.empty())
            out << e.label + QStringLiteral(" ›%1").arg(e.submenu.size());
        else if (e.disabled)
            out << QStringLiteral("(") + e.label + QStringLiteral(")");
        else
            out << e.label;
    }
    return out;
}

QString shape(const std::vector<MenuEntry>& entries, qsizetype from = 0, qsizetype count = -1)
{
    // from and count pick entries before joining and count separators too, so they are the same
    // indices as in the vector; mid with a count of -1 runs to the end.
    return shapeList(entries).mid(from, count).join(QStringLiteral(" | "));
}

// Returns the first entry with that label, as a reference into the vector passed in, so the menu
// must outlive its use. A missing label marks the test as failed but lets it go on.
const MenuEntry& named(const std::vector<MenuEntry>& entries, const QString& label)
{
    for (const MenuEntry& e : entries) {
        if (e.label == label)
            return e;
    }
    static const MenuEntry none;
    ADD_FAILURE() << "no entry " << label.toStdString();
    return none;
}

// A greyed entry fails the test and its action is not run. ASSERT leaves only this helper, which
// must return void for it; the calling test goes on.
void choose(const MenuEntry& e)
{
    ASSERT_FALSE(e.disabled) << e.label.toStdString();
    e.action();
}

const QvStrings en(AppLanguage::en);

} // namespace

// ---- Values of the popup rows ---------------------------------------------------------------------

TEST(MenuEntryNumbering, ValuesCountSeparatorsAndSubmenusDecodeToTheirEntry)
{
    EXPECT_EQ(menuValueOf(3), 3);
    // The third entry of a submenu hanging at index 4.
    EXPECT_EQ(submenuValueOf(4, 2), 5002);
    // A submenu value is (parent + 1) * 1000 plus the child: (4 + 1) * 1000 + 2 = 5002. Without
    // the + 1 the first child of the first entry would be 0, the same as the first entry itself.
    EXPECT_EQ(submenuValueOf(0, 0), 1000);
    struct Row {
        int value;
        std::optional<MenuPick> pick;
    };
    // 999 is the last value of the top level and 1000 the first of a submenu; 15014 splits into 15
    // - 1 = 14 and 14. A negative value names no entry.
    const Row rows[] = {
        {0, MenuPick{0, std::nullopt}},  {999, MenuPick{999, std::nullopt}}, {1000, MenuPick{0, 0}},
        {5002, MenuPick{4, 2}},          {15014, MenuPick{14, 14}},         {-1, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(menuPickOf(r.value), r.pick) << r.value;
}

TEST(MenuEntryNumbering, AChosenValueRunsExactlyTheEntryItNames)
{
    QStringList ran;
    const auto entry = [&ran](const char* name) {
        MenuEntry e;
        e.label = QString::fromLatin1(name);
        e.action = [&ran, name] { ran << QString::fromLatin1(name); };
        return e;
    };
    MenuEntry greyed = entry("Greyed");
    greyed.disabled = true;
    MenuEntry parent;
    parent.label = QStringLiteral("More");
    // The parent gets an action too, so that the test would notice if choosing the parent itself
    // ran it.
    parent.action = [&ran] { ran << QStringLiteral("parent"); };
    parent.submenu = {entry("Sub0"), MenuEntry::separatorLine(), entry("Sub2")};
    const std::vector<MenuEntry> menu{entry("New"), entry("Open"), MenuEntry::separatorLine(), entry("Save"), parent,
                                      greyed};

    // Save is the fourth entry: the separator counts.
    EXPECT_TRUE(runMenuValue(menu, 3));
    // 5002 is child 2 of entry 4; the separator at child 1 counts, so that is Sub2.
    EXPECT_TRUE(runMenuValue(menu, 5002));
    EXPECT_EQ(ran.join(QStringLiteral(" | ")), QStringLiteral("Save | Sub2"));

    // In the order tried: 2 is the separator, 5 greyed, 4 the parent, 5001 the submenu's
    // separator, 6 past the six entries, 5003 past the three children, 7000 a child of entry 6,
    // which does not exist, and -4 below zero.
    ran.clear();
    // A separator, a greyed entry, a submenu's parent, a submenu's separator and values past the
    // ends of either list run nothing.
    for (int value : {2, 5, 4, 5001, 6, 5003, 7000, -4})
        EXPECT_FALSE(runMenuValue(menu, value)) << value;
    EXPECT_TRUE(ran.isEmpty());
}

// ---- File menu ------------------------------------------------------------------------------------

TEST(FileMenu, WithThreeRecentFilesTheyStandInTheSubmenuAndInTheMenu)
{
    Rig rig;
    const QStringList recent{QStringLiteral("/home/u/Songs/Blue Moon.vrn"), QStringLiteral("/home/u/Songs/Autumn.vrn"),
                             QStringLiteral("/tmp/Tune.klv")};
    const std::vector<MenuEntry> menu = fileMenu(en, rig.in, recent);
    EXPECT_EQ(shape(menu), QStringLiteral("New | Open… | Recent files… ›3 | — | Blue Moon | Autumn | Tune | — | Save | Save as… | — | Presets ›3 | — | Example Songs ›4 | — | Export ›4 | — | Import ›1 | — | Settings… | Shortcuts… | — | Exit"));
    EXPECT_EQ(shape(menu[2].submenu), QStringLiteral("Blue Moon | Autumn | Tune"));

    // Index 5 is the second of the files listed in the menu, after New, Open, the submenu, a
    // separator and the first file. Both places hand over the full path, though the label shows
    // only the name.
    choose(menu[5]);
    choose(menu[2].submenu[2]);
    EXPECT_EQ(rig.calls.join(QStringLiteral(" | ")), QStringLiteral("recent /home/u/Songs/Autumn.vrn | recent /tmp/Tune.klv"));
}

TEST(FileMenu, WithoutRecentFilesOpenIsFollowedByTheSeparatorBeforeSave)
{
    Rig rig;
    // Neither the submenu nor its extra separator is left behind, so all later positions move up;
    // the tests below that pass an empty list count from this shorter menu.
    EXPECT_EQ(shape(fileMenu(en, rig.in, {}), 0, 4), QStringLiteral("New | Open… | — | Save"));
}

TEST(FileMenu, FifteenRecentFilesAllStandInTheSubmenuAndTheNewestFiveInTheMenu)
{
    Rig rig;
    QStringList recent;
    for (int i = 1; i <= 15; ++i)
        recent << QStringLiteral("/s/song%1.vrn").arg(i);
    // The files keep the order handed in and are not sorted by name, else song10 would follow
    // song1. The caller must therefore pass the newest first.
    const std::vector<MenuEntry> menu = fileMenu(en, rig.in, recent);
    EXPECT_EQ(menu[2].submenu.size(), 15u);
    EXPECT_EQ(menu[2].submenu[14].label, QStringLiteral("song15"));
    EXPECT_EQ(shape(menu, 3, 7), QStringLiteral("— | song1 | song2 | song3 | song4 | song5 | —"));
}

TEST(FileMenu, ARecentFileIsListedByItsFileNameAloneShortenedPastThirtyCharacters)
{
    struct Row {
        const char* path;
        const char* label;
    };
    // The ending .vrn is dropped in upper or lower case and before the length is measured, while
    // .txt stays. The name of 31 characters loses y and z and gains the ellipsis: 24 + 1 + 5 = 30,
    // so a shortened label is as long as the longest whole one.
    const Row rows[] = {
        {"/home/u/Songs/Blue Moon.vrn", "Blue Moon"},
        {"/home/u/Songs/LOUD.VRN", "LOUD"},
        {"/home/u/Songs/notes.txt", "notes.txt"},
        // A backslash is part of a file name here, not a folder separator.
        {"/home/u/Songs/Jazz\\Blue.vrn", "Jazz\\Blue"},
        // 30 characters stay as they are.
        {"/s/abcdefghijklmnopqrstuvwxyz0123.vrn", "abcdefghijklmnopqrstuvwxyz0123"},
        // 31: the first 24, the ellipsis, the last 5.
        {"/s/abcdefghijklmnopqrstuvwxyz01234.vrn", "abcdefghijklmnopqrstuvwx…01234"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(recentFileLabel(QString::fromUtf8(r.path)), QString::fromUtf8(r.label)) << r.path;
}

TEST(FileMenu, ShortcutLabelsNameTheModifiersInTheInterfaceLanguage)
{
    Rig rig;
    struct Row {
        AppLanguage language;
        const char* entry;  // English label, to find the row by position
        const char* shortcut;
    };
    // The labels differ by language but the positions do not, so the English menu gives the index
    // for looking into the translated one. Both are built from the same inputs with no recent
    // files, which keeps them in step.
    const QStringList order = shapeList(fileMenu(en, rig.in, {}));
    const Row rows[] = {
        {AppLanguage::en, "New", "Ctrl+N"},           {AppLanguage::en, "Open…", "Ctrl+O"},
        {AppLanguage::en, "Save", "Ctrl+S"},          {AppLanguage::en, "Save as…", "Ctrl+Shift+S"},
        {AppLanguage::de, "Save as…", "Strg+Umschalt+S"}, {AppLanguage::de, "Settings…", "Strg+,"},
        {AppLanguage::es, "Settings…", "Ctrl+,"},     {AppLanguage::it, "Save as…", "Ctrl+Shift+S"},
        {AppLanguage::en, "Shortcuts…", "Alt+S"},     {AppLanguage::de, "Exit", "Alt+F4"},
    };
    for (const Row& r : rows) {
        const std::vector<MenuEntry> menu = fileMenu(QvStrings(r.language), rig.in, {});
        const qsizetype at = order.indexOf(QString::fromUtf8(r.entry));
        ASSERT_GE(at, 0) << r.entry;
        EXPECT_EQ(menu[std::size_t(at)].shortcut, QString::fromUtf8(r.shortcut)) << r.entry;
    }
}

TEST(FileMenu, EachEntryReachesItsBusOrWindowOperation)
{
    Rig rig;
    const std::vector<MenuEntry> menu = fileMenu(en, rig.in, {});
    // These entries go to window callbacks; saving and the exports below leave a request on their
    // bus instead.
    choose(named(menu, "New"));
    choose(named(menu, "Open…"));
    choose(named(menu, "Exit"));
    choose(named(named(menu, "Import").submenu, "MusicXML / MXL…"));
    choose(named(named(menu, "Example Songs").submenu, "When the Saints Go Marching In"));
    EXPECT_EQ(rig.calls.join(QStringLiteral(" | ")),
              QStringLiteral("new | open | quit | import | example assets/examples/when_the_saints.vrn"));

    choose(named(menu, "Save"));
    EXPECT_EQ(rig.io.intent(), SongIoIntent::save);
    // Nobody takes the requests here, so the second one simply replaces the first.
    choose(named(menu, "Save as…"));
    EXPECT_EQ(rig.io.intent(), SongIoIntent::saveAs);

    const std::vector<MenuEntry>& exports = named(menu, "Export").submenu;
    EXPECT_EQ(shape(exports), QStringLiteral("PDF… | MusicXML… | Audio (WAV)… | MIDI (.mid)…"));
    choose(exports[0]);
    EXPECT_EQ(rig.pdf.action(), PdfExportAction::exportPdf);
    choose(exports[1]);
    EXPECT_TRUE(rig.musicXml.pending());
    choose(exports[2]);
    EXPECT_EQ(rig.audio.pending(), AudioExportFormat::wav);
    choose(exports[3]);
    EXPECT_EQ(rig.audio.pending(), AudioExportFormat::midi);

    choose(named(menu, "Settings…"));
    choose(named(menu, "Shortcuts…"));
    EXPECT_EQ(rig.dialogs.opened.join(QStringLiteral(" | ")), QStringLiteral("settings | shortcuts"));
    EXPECT_EQ(rig.dialogs.settingsPage, SettingsDialogPage::general);
}

TEST(FileMenu, PresetsFollowTheBusOrSayThereAreNone)
{
    Rig rig;
    QTemporaryDir docs;
    const PresetStore store(docs.path(), docs.filePath(QStringLiteral("factory.vrn")));
    PresetBus presets(store);
    rig.in.presetBus = &presets;
    // The inner brackets belong to the label, the outer ones are shape's mark for greyed: the
    // placeholder cannot be chosen.
    EXPECT_EQ(shape(presetSubmenu(en, rig.in)), QStringLiteral("Save current as preset… | — | ((no presets yet))"));

    // Written out of order and with a foreign ending: the submenu must put swing behind Ballad and
    // leave out readme.txt. The files are empty, since only their names matter here, and each is
    // closed when its QFile goes out of scope.
    for (const char* name : {"swing.vrn", "Ballad.vrn", "readme.txt"}) {
        QFile f(docs.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    presets.setFolder(docs.path(), std::nullopt);
    presets.refresh();
    const std::vector<MenuEntry> sub = presetSubmenu(en, rig.in);
    EXPECT_EQ(shape(sub), QStringLiteral("Save current as preset… | — | Ballad | swing"));
    choose(sub[0]);
    choose(sub[3]);
    EXPECT_EQ(rig.calls.join(QStringLiteral(" | ")), "save preset | preset " + docs.filePath(QStringLiteral("swing.vrn")));
}

// ---- Dialogs still to come ---------------------------------------------------------------------

TEST(MenuDialogs, AnEntryWhoseDialogThePortLacksIsGreyedWithItsReason)
{
    Rig rig;
    rig.dialogs.lacking = {WindowDialog::settings, WindowDialog::reverb, WindowDialog::about};
    const std::vector<MenuEntry> file = fileMenu(en, rig.in, {});
    const std::vector<MenuEntry> tools = toolsMenu(en, rig.in);
    const std::vector<MenuEntry> help = helpMenu(en, rig.in);
    for (const MenuEntry* e : {&named(file, "Settings…"), &named(tools, "Reverb…"), &named(help, "About Varnel Pro…")}) {
        EXPECT_TRUE(e->disabled) << e->label.toStdString();
        EXPECT_EQ(e->tooltip, en.menuEntryNotYet());
    }
    // A missing dialog greys its own entry alone: these stand in the same menus and stay usable,
    // without a tooltip.
    for (const MenuEntry* e : {&named(file, "Shortcuts…"), &named(tools, "Harmonic analysis…"), &named(help, "Open Help")}) {
        EXPECT_FALSE(e->disabled) << e->label.toStdString();
        EXPECT_EQ(e->tooltip, std::nullopt);
    }

    // Until their dialogs come, every dialog entry of the menus is greyed; the other commands stay.
    StandInDialogs standIns;
    rig.in.dialogs = &standIns;
    // Song header, harmonic analysis and arrangement check are sent over the bar bus, not opened
    // through the port, yet they are greyed as well while their dialogs are missing.
    EXPECT_EQ(shape(toolsMenu(en, rig.in)),
              QStringLiteral("(Song header…) | — | (Harmonic analysis…) | (Check arrangement…) | (Reverb…)"));
    // With no recent files Settings is at index 14; Exit needs no dialog and stays.
    EXPECT_EQ(shape(fileMenu(en, rig.in, {}), 14), QStringLiteral("(Settings…) | (Shortcuts…) | — | Exit"));
    EXPECT_EQ(shape(viewMenu(en, rig.in)), QStringLiteral("Fit Toolbars to Window | Reset Toolbar Size"));
}

// ---- Transposition menu ---------------------------------------------------------------------------

TEST(TranspositionMenu, TheCheckMarkSitsOnThePresetOfTheCurrentTransposition)
{
    Rig rig;
    struct Row {
        int transpose;
        int marked;  // index in the instrument-part submenu, -1 for none
    };
    // Concert 0, B♭ 2, E♭ 9, F 7, A 3 semitones: the written part above the sounding one.
    const Row rows[] = {{0, 0}, {2, 1}, {9, 2}, {7, 3}, {3, 4}, {1, -1}, {-2, -1}, {12, -1}};
    // The mark needs an exact match, not one up to the octave: 12 marks nothing although it is 0
    // an octave higher, and neither does -2.
    for (const Row& r : rows) {
        rig.transpose.setCurrent(r.transpose);
        const std::vector<MenuEntry> menu = transposeMenu(en, rig.in);
        const std::vector<MenuEntry>& parts = named(menu, "Instrument part").submenu;
        ASSERT_EQ(parts.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(parts[std::size_t(i)].label.startsWith(QStringLiteral("✓ ")), i == r.marked)
                << r.transpose << " " << parts[std::size_t(i)].label.toStdString();
        // The save-as submenu never offers concert and never marks.
        EXPECT_EQ(shape(named(menu, "Transpose + save as…").submenu),
                  QStringLiteral("B♭ (trumpet, clarinet, tenor sax) | E♭ (alto sax, baritone sax) | F (horn, English horn) | A (A clarinet)"));
    }
    rig.transpose.setCurrent(0);
    // The temporary menu lives until the end of this expression, long enough for the reference
    // that named returns.
    EXPECT_EQ(named(transposeMenu(en, rig.in), "Instrument part").submenu[0].label, QStringLiteral("✓ Concert (C)"));
}

TEST(TranspositionMenu, EntriesSendTheirRequestsAndSelectionEntriesWaitForASelection)
{
    Rig rig;
    EXPECT_EQ(shape(transposeMenu(en, rig.in)),
              QStringLiteral("All own notes 1 octave up | All own notes 1 octave down | — | Instrument part ›5 | Transpose + save as… ›4 | — | (Selected bars 1 octave up) | (Selected bars 1 octave down)"));
    rig.selection.set(true);
    // A menu built before the selection keeps its greyed entries; only a new build sees the
    // change.
    std::vector<MenuEntry> menu = transposeMenu(en, rig.in);
    EXPECT_EQ(shape(menu, 6), QStringLiteral("Selected bars 1 octave up | Selected bars 1 octave down"));

    struct Row {
        int index;
        int semitones;
        bool selectionOnly;
    };
    // Nothing here takes the shift off the bus, but neighbouring rows differ, so a choice that
    // sent nothing would leave the old values and fail.
    for (const Row& r : {Row{0, 12, false}, Row{1, -12, false}, Row{6, 12, true}, Row{7, -12, true}}) {
        choose(menu[std::size_t(r.index)]);
        const auto shift = rig.transpose.pendingOctaveShift();
        ASSERT_TRUE(shift) << r.index;
        EXPECT_EQ(shift->semitones, r.semitones);
        EXPECT_EQ(shift->selectionOnly, r.selectionOnly);
    }
    choose(menu[3].submenu[3]);  // F
    ASSERT_TRUE(rig.transpose.pendingTranspose());
    EXPECT_EQ(rig.transpose.pendingTranspose()->semitones, 7);
    EXPECT_EQ(rig.transpose.pendingTranspose()->saveAsSuffix, std::nullopt);
    // This submenu has no concert entry, so E♭ is at 1 here but at 2 among the instrument parts.
    // The suffix is plain ASCII, unlike the label.
    choose(menu[4].submenu[1]);  // E♭, saved as a copy
    EXPECT_EQ(rig.transpose.pendingTranspose()->semitones, 9);
    EXPECT_EQ(rig.transpose.pendingTranspose()->saveAsSuffix, QStringLiteral("Eb"));
}

// ---- Bar, Tools, View and Help menus --------------------------------------------------------------

TEST(BarMenu, WithoutASelectionOnlyTheNewLineIsOfferedUnderTheHint)
{
    Rig rig;
    // The hint and the greying go together: both come from the missing selection, and both vanish
    // in the rebuilt menu below. A new line at the end needs no bar to refer to.
    MenuTriggerData bar = buildMenu(MenuBarMenu::bar, en, rig.in, {});
    EXPECT_EQ(bar.label, QStringLiteral("Bar"));
    EXPECT_EQ(bar.hint, QStringLiteral("Select a bar first"));
    EXPECT_EQ(shape(bar.entries), QStringLiteral("(Insert bar before) | (Insert bar after) | (Delete bar) | (Hide/show bar) | — | Insert line at end"));

    rig.selection.set(true);
    bar = buildMenu(MenuBarMenu::bar, en, rig.in, {});
    EXPECT_EQ(bar.hint, std::nullopt);
    const BarMutationIntent intents[] = {BarMutationIntent::insertBarBefore, BarMutationIntent::insertBarAfter,
                                         BarMutationIntent::deleteSelectedBars, BarMutationIntent::toggleBarHidden};
    for (int i = 0; i < 4; ++i) {
        choose(bar.entries[std::size_t(i)]);
        EXPECT_EQ(rig.bars.take(), intents[i]) << i;
    }
    choose(bar.entries[5]);
    EXPECT_EQ(rig.bars.take(), BarMutationIntent::insertLineAtEnd);
}

TEST(ToolsViewHelpMenus, EachEntryReachesItsTarget)
{
    Rig rig;
    const std::vector<MenuEntry> tools = toolsMenu(en, rig.in);
    EXPECT_EQ(named(tools, "Harmonic analysis…").shortcut, QStringLiteral("Alt+H"));
    EXPECT_EQ(named(tools, "Check arrangement…").shortcut, QStringLiteral("Alt+A"));
    EXPECT_EQ(named(tools, "Reverb…").shortcut, QStringLiteral("Alt+R"));
    EXPECT_EQ(named(tools, "Song header…").shortcut, std::nullopt);
    choose(named(tools, "Song header…"));
    EXPECT_EQ(rig.bars.take(), BarMutationIntent::openSongHeader);
    choose(named(tools, "Harmonic analysis…"));
    EXPECT_EQ(rig.bars.take(), BarMutationIntent::openHarmonyAnalysis);
    choose(named(tools, "Check arrangement…"));
    EXPECT_EQ(rig.bars.take(), BarMutationIntent::openArrangementCheck);
    choose(named(tools, "Reverb…"));

    const std::vector<MenuEntry> view = viewMenu(en, rig.in);
    choose(view[0]);
    choose(view[1]);
    EXPECT_EQ(rig.calls.join(QStringLiteral(" | ")), QStringLiteral("reverb | fit | reset"));

    // Without update checks there is no update entry.
    EXPECT_EQ(shape(helpMenu(en, rig.in)), QStringLiteral("Open Help | Tutorial | What's New… | — | About Varnel Pro…"));
    FakeUpdate update;
    rig.in.updateController = &update;
    const std::vector<MenuEntry> help = helpMenu(en, rig.in);
    EXPECT_EQ(shape(help), QStringLiteral("Open Help | Tutorial | What's New… | Check for Updates… | — | About Varnel Pro…"));
    for (const MenuEntry& e : help) {
        if (!e.separator)
            choose(e);
    }
    // Five commands were chosen but only four dialogs opened: the update check goes through a
    // callback.
    EXPECT_EQ(rig.dialogs.opened.join(QStringLiteral(" | ")), QStringLiteral("help - | tutorial | whatsNew | about"));
    // The word check proves that the callback got true; false would have been noted as update
    // alone.
    EXPECT_EQ(rig.calls.last(), QStringLiteral("update check"));
}

TEST(MenuBarMenus, TheSixMenusInTheBarsOrderWithTheirTitlesAndHeads)
{
    Rig rig;
    QStringList titles;
    for (MenuBarMenu m : menuBarMenus())
        titles << buildMenu(m, QvStrings(AppLanguage::de), rig.in, {}).label;
    EXPECT_EQ(titles.join(QStringLiteral(" | ")), QStringLiteral("Datei | Transposition | Takt | Tools | Ansicht | Hilfe"));
    const MenuTriggerData transposition = buildMenu(MenuBarMenu::transposition, en, rig.in, {});
    EXPECT_TRUE(transposition.stepper);
    // The same ids as the targets of the last three tutorial steps; the File menu, checked below,
    // has none, as no step points at it.
    EXPECT_EQ(transposition.tutorialId, QStringLiteral("menu.transpose"));
    EXPECT_EQ(buildMenu(MenuBarMenu::tools, en, rig.in, {}).tutorialId, QStringLiteral("menu.tools"));
    EXPECT_EQ(buildMenu(MenuBarMenu::bar, en, rig.in, {}).tutorialId, QStringLiteral("menu.bar"));
    EXPECT_EQ(buildMenu(MenuBarMenu::file, en, rig.in, {}).tutorialId, std::nullopt);
}

TEST(MenuBarTitle, TitleAndComposerJoinOnlyWhenThereAreBoth)
{
    EXPECT_EQ(songTitleLine(QStringLiteral("Autumn"), QString()), QStringLiteral("Autumn"));
    EXPECT_EQ(songTitleLine(QStringLiteral("Autumn"), QStringLiteral("Kosma")), QStringLiteral("Autumn: Kosma"));
    EXPECT_EQ(songTitleLine(QString(), QStringLiteral("Kosma")), QStringLiteral("Kosma"));
    // A title of blanks alone counts as none, so no colon is put in front of the composer.
    EXPECT_EQ(songTitleLine(QStringLiteral("  "), QStringLiteral("Kosma")), QStringLiteral("Kosma"));
    EXPECT_EQ(songTitleLine(QString(), QString()), QString());
}

} // namespace menu_bar_model_test
