/*
 * Builds the entries of the settings dialog's tabs without any window and drives them through
 * their callbacks. A test reads a row by tab and key, checks what its control shows, calls the
 * control's callback as a click would, and then reads both the stored settings and a freshly built
 * row. The controller in the rig is the state that ties these steps together: callbacks write to
 * it and the next build of the tab reads from it. A control already in hand is a snapshot, so its
 * shown value does not follow a later change and the row has to be fetched again. File choosers,
 * the print mode, the MIDI port and the output device are stood in for by the rig's fields, which
 * a test sets before it asks for a tab.
 */
#include "shell/settings_dialog/settings_rows.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/fake_ports.h"
#include "shell/print_mode_controller.h"
#include "shell/settings_dialog/settings_dialog_frame.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace settings_rows_test {

using namespace settings_dialog;

// The callbacks made in inputs() capture this, and the rows act on the settings held here, so a
// rig must stay where it was built and outlive each row or control taken from it.
struct Rig {
    // The expected labels in these tests are English literals, so the language is fixed before the
    // first row is built. Tests about other languages change it again afterwards.
    Rig() { settings.setLanguage(AppLanguage::en); }

    // Made anew for each tab, so a test can change printMode, midi or device and see the effect in
    // the next row it asks for. The choose callbacks only log a word, which lets a test prove that
    // a button reached the right one without a dialog. resetSoundFont and soundFontProblem stay
    // empty: the SoundFont row then clears the setting itself and has no text below it.
    TabInputs inputs()
    {
        return TabInputs{.settings = settings,
                         .printMode = printMode,
                         .midi = midi,
                         .outputDevice = device,
                         .showChordTypes = [this] { ++chordTypesShown; },
                         .chooseProjectFolder = [this] { picks << QStringLiteral("project"); },
                         .choosePresetsFolder = [this] { picks << QStringLiteral("presets"); },
                         .chooseStartPreset = [this] { picks << QStringLiteral("preset"); },
                         .chooseSoundFont = [this] { picks << QStringLiteral("soundFont"); },
                         .resetSoundFont = {},
                         .soundFontProblem = {}};
    }
    // The strings are built from the language held at this moment, so a language change shows in
    // the next call. The tab goes in as a plain int, which is also what lets a test ask for an
    // index that no tab has.
    std::vector<Entry> tab(Tab t) { return tabEntries(int(t), inputs(), QvStrings(settings.settings().language)); }
    // The row of that key as the tab shows it now.
    Row row(Tab t, const QString& key)
    {
        // The entries are a temporary that lives as long as the loop, so the row has to be
        // returned as a copy.
        for (Entry& e : tab(t)) {
            if (auto* r = std::get_if<Row>(&e); r && r->key == key)
                return *r;
        }
        // ADD_FAILURE records the failure and goes on, because the fatal ASSERT macros cannot be
        // used in a function that returns a value. The caller gets a default Row, so further
        // failures after this message may only be its consequence.
        ADD_FAILURE() << "no row " << key.toStdString();
        return {};
    }
    // Fetches the row and copies out the control of the type the test expects. Each call builds
    // the tab again, so calling it after a change is how a test sees the new state. Another type
    // in the variant is reported as a failure with the key, and a default control is returned; a
    // row that was not found passes through here as a default Row and may be reported a second
    // time.
    template <typename C>
    C control(Tab t, const QString& key)
    {
        const Row r = row(t, key);
        if (const C* c = std::get_if<C>(&r.control))
            return *c;
        ADD_FAILURE() << "row " << key.toStdString() << " has another control";
        return {};
    }

    // The second argument is handed the settings and does nothing with them, so a test leaves no
    // trace outside its own rig and starts from the defaults.
    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    // Null stands for a dialog without a print-mode controller, and the print variant row is then
    // absent. The rig does not own the object: a test points this at a local of its own.
    PrintModeController* printMode = nullptr;
    // Null stands for a program without MIDI input: the Audio tab then opens with a note and has
    // no device row. Not owned either.
    MidiInputPort* midi = nullptr;
    // Empty while no output device is known. The latency row takes from it both the key it stores
    // under and the device name in its hint.
    std::optional<AudioOutputInfo> device;
    int chordTypesShown = 0;
    // The words logged by the choose callbacks, in the order of the taps.
    QStringList picks;
};

// Turns the selected index into its label, so that a test compares what the user reads. The
// placeholder differs from the MIDI list's own "— None —" item, which keeps "nothing selected"
// apart from "the none item is selected". An index outside the labels makes at() throw instead of
// reading past the end.
QString selectedLabel(const Dropdown& d)
{
    return d.selected ? d.labels.at(size_t(*d.selected)) : QStringLiteral("<none>");
}

// ---- dropdowns: every item sets its value, and the row shows the value the settings hold ---------

struct DropdownCase {
    const char* name;
    Tab tab;
    // Converted with fromLatin1 before use, so a key in this table has to stay within Latin-1.
    const char* key;
    // The items in order, each with the value it stands for as the settings file names it.
    std::vector<std::pair<QString, QString>> items;
    // Gives the setting as text, so that enums, numbers and a bool fit into one table: the backup
    // interval comes back as "5", syncopation as "single" or "tied".
    std::function<QString(const AppSettings&)> stored;
};

// For each dropdown the labels are compared as a whole list first, which fixes their order and
// number. Then each index is chosen and checked twice, once in the stored settings and once in the
// rebuilt row. A mix-up in the index-to-value direction shows in the first check, one in the
// value-to-index direction in the second.
TEST(SettingsRows, EachDropdownItemSetsItsValueAndTheRowShowsWhatTheSettingsHold)
{
    // A new item in a dropdown needs its pair here at the same position, because the position is
    // the index passed to onChosen. The second text is what the stored function returns, not a
    // label: "Off" stands for 0 minutes and "Light" for "hell". Chord voicing appears twice since
    // two tabs offer it, and both cases read the same setting.
    const DropdownCase cases[] = {
        {"keyboard layout", Tab::general, "general.keyboardLayout",
         {{"German (ISO)", "german"}, {"US (English)", "us"}},
         [](const AppSettings& a) { return valueName(a.keyboardLayout); }},
        {"note-input scheme", Tab::general, "general.noteInputScheme",
         {{"Varnel", "varnel"}, {"MuseScore", "museScore"}, {"Dorico", "dorico"}},
         [](const AppSettings& a) { return valueName(a.noteInputScheme); }},
        {"backup interval", Tab::general, "general.backupInterval",
         {{"1 minute", "1"}, {"2 minutes", "2"}, {"5 minutes", "5"}, {"10 minutes", "10"}, {"Off", "0"}},
         [](const AppSettings& a) { return QString::number(a.zwischenspeicherMinuten); }},
        {"note style", Tab::appearance, "appearance.noteStyle",
         {{"Classic (ovals)", "ovals"},
          {"Bravura (SMuFL)", "bravura"},
          {"Petaluma (SMuFL, handwritten)", "petaluma"},
          {"Sebastian (SMuFL)", "sebastian"}},
         [](const AppSettings& a) { return valueName(a.noteStyle); }},
        {"chord voicing (appearance)", Tab::appearance, "appearance.chordVoicing",
         {{"Block (root position)", "block"}, {"Voice leading (smooth)", "smooth"}, {"Voice leading + color", "rich"}},
         [](const AppSettings& a) { return valueName(a.chordVoicing); }},
        {"lyrics font", Tab::appearance, "appearance.lyricsFont",
         {{"Sans", "sans"}, {"Handwritten", "handwritten"}},
         [](const AppSettings& a) { return valueName(a.lyricsFont); }},
        {"accidentals", Tab::appearance, "appearance.accidentals",
         {{"Chord-based", "chordBased"}, {"Key-based", "keyBased"}},
         [](const AppSettings& a) { return valueName(a.accidentalDisplayMode); }},
        {"diminished chords", Tab::appearance, "appearance.halfDiminished",
         {{"Symbol (ø / °)", "symbol"}, {"Spelled out (m7♭5 / dim)", "minorSevenFlatFive"}},
         [](const AppSettings& a) { return valueName(a.halfDiminishedStyle); }},
        {"syncopation", Tab::appearance, "appearance.syncopation",
         {{"Standard (single note)", "single"}, {"Conservative (always tied)", "tied"}},
         [](const AppSettings& a) { return a.syncopationSingleGlyph ? QStringLiteral("single") : QStringLiteral("tied"); }},
        {"colour scheme", Tab::appearance, "appearance.scheme",
         {{"Dark", "dunkel"}, {"Dark, even", "dunkelRuhig"}, {"Light", "hell"}, {"Light, even", "hellRuhig"}},
         [](const AppSettings& a) { return valueName(a.schemeName); }},
        {"chord bar colour", Tab::appearance, "appearance.chordColor",
         {{"Blue-grey", "blaugrau"}, {"Warm sand", "warmSand"}, {"Sage mint", "sageMint"}},
         [](const AppSettings& a) { return valueName(a.chordColorPreset); }},
        {"chord voicing (audio)", Tab::audio, "audio.chordVoicing",
         {{"Block (root position)", "block"}, {"Voice leading (smooth)", "smooth"}, {"Voice leading + color", "rich"}},
         [](const AppSettings& a) { return valueName(a.chordVoicing); }},
        {"buffer size", Tab::audio, "audio.bufferSize",
         {{"256 (≈ 6 ms)", "256"}, {"512 (≈ 12 ms)", "512"}, {"1024 (≈ 23 ms)", "1024"}, {"2048 (≈ 46 ms)", "2048"}},
         [](const AppSettings& a) { return QString::number(a.audioBufferFrames); }},
    };
    for (const DropdownCase& c : cases) {
        // A new rig for each case, so that each dropdown starts from the defaults and no case
        // depends on the ones before it.
        Rig rig;
        const QString key = QString::fromLatin1(c.key);
        std::vector<QString> labels;
        for (const auto& item : c.items)
            labels.push_back(item.first);
        EXPECT_EQ(rig.control<Dropdown>(c.tab, key).labels, labels) << c.name;
        // Last item first, so that every choice is a change from the one before.
        for (int i = int(c.items.size()) - 1; i >= 0; --i) {
            // With the backup interval the first round chooses index 4, so "0" must be stored and
            // the row must read "Off"; the next chooses index 3 and expects "10" and "10 minutes".
            // The control is fetched again on both sides of the choice, since one taken earlier
            // would still show the old selection.
            rig.control<Dropdown>(c.tab, key).onChosen(i);
            EXPECT_EQ(c.stored(rig.settings.settings()), c.items[size_t(i)].second) << c.name;
            EXPECT_EQ(selectedLabel(rig.control<Dropdown>(c.tab, key)), c.items[size_t(i)].first) << c.name;
        }
    }
}

// The table test above sets each value itself and so says nothing about the starting state. Here
// nothing is chosen before reading, so the labels come straight from AppSettings::defaults().
TEST(SettingsRows, DefaultsShownByTheDropdownsThatUsersMeetFirst)
{
    Rig rig;
    EXPECT_EQ(selectedLabel(rig.control<Dropdown>(Tab::general, QStringLiteral("general.backupInterval"))),
              QStringLiteral("2 minutes"));
    EXPECT_EQ(selectedLabel(rig.control<Dropdown>(Tab::appearance, QStringLiteral("appearance.scheme"))),
              QStringLiteral("Light"));
    EXPECT_EQ(selectedLabel(rig.control<Dropdown>(Tab::audio, QStringLiteral("audio.bufferSize"))),
              QStringLiteral("512 (≈ 12 ms)"));
}

// Both rows stand for one setting. The change is made once from each side, index 2 in Appearance
// and then index 0 in Audio, so a row that kept a value of its own would be caught in either
// direction.
TEST(SettingsRows, ChordVoicingChangedInOneTabShowsInTheOther)
{
    Rig rig;
    rig.control<Dropdown>(Tab::appearance, QStringLiteral("appearance.chordVoicing")).onChosen(2);
    EXPECT_EQ(selectedLabel(rig.control<Dropdown>(Tab::audio, QStringLiteral("audio.chordVoicing"))),
              QStringLiteral("Voice leading + color"));
    rig.control<Dropdown>(Tab::audio, QStringLiteral("audio.chordVoicing")).onChosen(0);
    EXPECT_EQ(selectedLabel(rig.control<Dropdown>(Tab::appearance, QStringLiteral("appearance.chordVoicing"))),
              QStringLiteral("Block (root position)"));
}

TEST(SettingsRows, TheSchemeSummaryUnderTheNoteInputRowFollowsTheScheme)
{
    Rig rig;
    // The expected summary is taken from the string table rather than written out, so rewording it
    // does not break the test. It must be the language the rig sets, or the texts would differ.
    const QvStrings en(AppLanguage::en);
    EXPECT_EQ(rig.row(Tab::general, QStringLiteral("general.noteInputScheme")).below,
              en.noteInputSchemeSummary(NoteInputScheme::varnel));
    rig.settings.setNoteInputScheme(NoteInputScheme::dorico);
    EXPECT_EQ(rig.row(Tab::general, QStringLiteral("general.noteInputScheme")).below,
              en.noteInputSchemeSummary(NoteInputScheme::dorico));
    // Without this the two checks above would also pass if the summary were the same text for both
    // schemes and the row did not follow at all.
    EXPECT_NE(en.noteInputSchemeSummary(NoteInputScheme::varnel), en.noteInputSchemeSummary(NoteInputScheme::dorico));
}

// ---- checkboxes ---------------------------------------------------------------------------------

TEST(SettingsRows, EachCheckboxShowsItsSettingAndAClickStoresTheOpposite)
{
    struct Case {
        Tab tab;
        const char* key;
        // The state expected in an untouched rig. Changing a default in the settings means
        // changing it here too.
        bool byDefault;
        std::function<bool(const AppSettings&)> stored;
    };
    const Case cases[] = {
        {Tab::general, "general.intlNoteNames", true, [](const AppSettings& a) { return a.useInternationalNoteNames; }},
        {Tab::general, "general.shortcutHints", true, [](const AppSettings& a) { return a.showShortcutHints; }},
        {Tab::general, "general.invertZoom", false, [](const AppSettings& a) { return a.invertZoomDirection; }},
        {Tab::general, "general.reverseTempoSwipe", true, [](const AppSettings& a) { return a.reverseTempoSwipe; }},
        {Tab::general, "general.tutorialAtStart", true, [](const AppSettings& a) { return a.tutorialAtStart; }},
        {Tab::general, "general.autoUpdateCheck", true, [](const AppSettings& a) { return a.autoUpdateCheck; }},
        {Tab::general, "general.askTitleOnNewSong", true, [](const AppSettings& a) { return a.askTitleOnNewSong; }},
        {Tab::print, "print.titleComposer", true, [](const AppSettings& a) { return a.showTitleAndComposerInPrint; }},
        {Tab::appearance, "appearance.repeatedHeaders", false, [](const AppSettings& a) { return a.showRepeatedHeaders; }},
        {Tab::appearance, "appearance.chordGradient", true, [](const AppSettings& a) { return a.chordColorWithGradient; }},
        {Tab::appearance, "appearance.manualNotesHint", true, [](const AppSettings& a) { return a.showManualNotesHint; }},
    };
    for (const Case& c : cases) {
        Rig rig;
        const QString key = QString::fromLatin1(c.key);
        // The box goes through a full round. With a default of true it shows true, the first click
        // passes false, the settings and the rebuilt box must say false, and the second click
        // passes true and leads back to the default. Going both ways catches a callback that
        // stores a fixed value.
        Checkbox box = rig.control<Checkbox>(c.tab, key);
        EXPECT_EQ(box.value, c.byDefault) << c.key;
        // The callback is given the new value, not a request to toggle, so the caller negates what
        // the box shows. That is why the box is fetched again before the second click: the old
        // copy would send the same value once more.
        box.onChanged(!box.value);
        EXPECT_EQ(c.stored(rig.settings.settings()), !c.byDefault) << c.key;
        box = rig.control<Checkbox>(c.tab, key);
        EXPECT_EQ(box.value, !c.byDefault) << c.key;
        box.onChanged(!box.value);
        EXPECT_EQ(c.stored(rig.settings.settings()), c.byDefault) << c.key;
    }
}

// ---- steppers: the setters' clamps reached through the rows ---------------------------------------

TEST(SettingsRows, SteppersMoveByTheirStepAndTheSettersHoldBothEnds)
{
    struct Case {
        const char* name;
        Tab tab;
        const char* key;
        const char* line;  // the margin's line, for the page margins
        // Writes straight through the controller to bring the setting to one end of its range
        // before the stepper is used.
        std::function<void(AppSettingsController&, double)> put;
        std::function<double(const AppSettings&)> stored;
        // Both ends are inclusive: a setting may hold exactly low or high, and a step beyond
        // either has to leave it there.
        double low;
        double high;
        double step;
        QString unit;
    };
    // Makes the put function for one margin from a pointer to its field, so the four cases share
    // one body. Only the named field of the optional ones gets a value here, and the whole struct
    // then goes to setPrintMargins.
    auto margin = [](std::optional<double> AppSettingsController::PrintMargins::* field) {
        return [field](AppSettingsController& c, double v) {
            AppSettingsController::PrintMargins m;
            m.*field = v;
            c.setPrintMargins(m);
        };
    };
    using M = AppSettingsController::PrintMargins;
    // Each case has a step of 1, and the checks below count on it: they expect low + 1 and high -
    // 1 rather than using the step column. A case with another step would need those two
    // expectations changed as well.
    const Case cases[] = {
        {"title size", Tab::appearance, "appearance.titleSize", nullptr,
         [](auto& c, double v) { c.setTitleFontSize(v); }, [](const AppSettings& a) { return a.titleFontSize; }, 18, 72, 1,
         QStringLiteral("pt")},
        {"lyrics size", Tab::appearance, "appearance.lyricsSize", nullptr,
         [](auto& c, double v) { c.setLyricsFontSize(v); }, [](const AppSettings& a) { return a.lyricsFontSize; }, 10, 28,
         1, QStringLiteral("pt")},
        {"top margin", Tab::print, "print.margins", "top", margin(&M::topMm),
         [](const AppSettings& a) { return a.printMarginTopMm; }, 0, 40, 1, QStringLiteral("mm")},
        {"bottom margin", Tab::print, "print.margins", "bottom", margin(&M::bottomMm),
         [](const AppSettings& a) { return a.printMarginBottomMm; }, 0, 40, 1, QStringLiteral("mm")},
        {"left margin", Tab::print, "print.margins", "left", margin(&M::leftMm),
         [](const AppSettings& a) { return a.printMarginLeftMm; }, 0, 40, 1, QStringLiteral("mm")},
        {"right margin", Tab::print, "print.margins", "right", margin(&M::rightMm),
         [](const AppSettings& a) { return a.printMarginRightMm; }, 0, 40, 1, QStringLiteral("mm")},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Fetches the stepper as it is now, whether it is a row's own control or one line of the
        // margin column, so the checks below need not tell the two apart. A missing line is
        // reported and gives a default Stepper, and the checks after it then run on that.
        auto stepper = [&] {
            const QString key = QString::fromLatin1(c.key);
            if (!c.line)
                return rig.control<Stepper>(c.tab, key);
            // The loop binds to a data member of the temporary column, which keeps the whole
            // column alive until the loop ends. If lines became a function returning a reference,
            // the column would have to be held in a variable first.
            for (const LabelledStepper& l : rig.control<StepperColumn>(c.tab, key).lines) {
                if (l.key == QString::fromLatin1(c.line))
                    return l.stepper;
            }
            ADD_FAILURE() << "no margin line " << c.line;
            return Stepper{};
        };
        EXPECT_EQ(stepper().unit, c.unit) << c.name;
        EXPECT_EQ(stepper().step, c.step) << c.name;
        // At the lower end "−" stays, "+" moves one step.
        c.put(rig.settings, c.low);
        // The stepper only adds or subtracts and passes the result on, and the limit is applied
        // when the value is stored. Title size at its low end: the value is 18, so "−" sends 17
        // and 18 stays stored, then "+" sends 19 and 19 is stored and shown. At the high end 73 is
        // held at 72 and "−" gives 71.
        Stepper s = stepper();
        s.onChanged(s.value - s.step);
        EXPECT_EQ(c.stored(rig.settings.settings()), c.low) << c.name;
        // Fetched again even though the value should not have moved: if the lower limit failed,
        // the next step would start from what is really stored.
        s = stepper();
        s.onChanged(s.value + s.step);
        EXPECT_EQ(c.stored(rig.settings.settings()), c.low + 1) << c.name;
        EXPECT_EQ(stepper().value, c.low + 1) << c.name;
        // At the upper end "+" stays, "−" moves one step.
        c.put(rig.settings, c.high);
        s = stepper();
        s.onChanged(s.value + s.step);
        EXPECT_EQ(c.stored(rig.settings.settings()), c.high) << c.name;
        s = stepper();
        s.onChanged(s.value - s.step);
        EXPECT_EQ(c.stored(rig.settings.settings()), c.high - 1) << c.name;
    }
}

TEST(SettingsRows, EachMarginChangesOnItsOwn)
{
    Rig rig;
    const StepperColumn margins = rig.control<StepperColumn>(Tab::print, QStringLiteral("print.margins"));
    // Fatal on purpose: the lines below index the column up to 3, which would be out of bounds
    // with fewer margins.
    ASSERT_EQ(margins.lines.size(), 4u);
    const QStringList labels{margins.lines[0].label, margins.lines[1].label, margins.lines[2].label,
                             margins.lines[3].label};
    EXPECT_EQ(labels, (QStringList{"Top", "Bottom", "Left", "Right"}));
    // Left is changed to a value that differs from the default 0 of the other three. A callback
    // that wrote to its neighbour, or to the whole set, would then show in the checks that expect
    // 0.
    margins.lines[2].stepper.onChanged(7);
    const AppSettings& a = rig.settings.settings();
    EXPECT_EQ(a.printMarginLeftMm, 7.0);
    EXPECT_EQ(a.printMarginRightMm, 0.0);
    EXPECT_EQ(a.printMarginTopMm, 0.0);
    EXPECT_EQ(a.printMarginBottomMm, 0.0);
    EXPECT_EQ(rig.row(Tab::print, QStringLiteral("print.margins")).shape, RowShape::plain);
}

// ---- General tab: language, folders, startup --------------------------------------------------

TEST(SettingsRows, ALanguageFlagSetsTheLanguageAndItsKeyboardLayoutEvenWhenAlreadyChosen)
{
    struct Case {
        AppLanguage language;
        KeyboardLayout layout;
    };
    // English goes with the US layout and the other three with the German one. A new language
    // needs a line here and a look at the count of the choices below.
    const Case cases[] = {{AppLanguage::en, KeyboardLayout::us},
                          {AppLanguage::de, KeyboardLayout::german},
                          {AppLanguage::es, KeyboardLayout::german},
                          {AppLanguage::it, KeyboardLayout::german}};
    for (const Case& c : cases) {
        Rig rig;
        rig.settings.setLanguage(c.language);
        // The other layout chosen by hand; a tap on the selected flag still resets it.
        rig.settings.setKeyboardLayout(c.layout == KeyboardLayout::us ? KeyboardLayout::german : KeyboardLayout::us);
        const LanguageFlags flags = rig.control<LanguageFlags>(Tab::general, QStringLiteral("general.language"));
        EXPECT_EQ(flags.current, c.language);
        // The language passed is the one already set, so nothing about the language changes and
        // only the layout can. A callback that returned early for an unchanged language would
        // leave the opposite layout in place and fail here.
        flags.onChosen(c.language);
        EXPECT_EQ(rig.settings.settings().keyboardLayout, c.layout) << valueName(c.language).toStdString();
    }
    // The names are written in their own language and do not follow the interface language. The
    // size is asserted first because the checks index the list.
    const std::vector<LanguageChoice>& choices = languageChoices();
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices[0].name, QStringLiteral("Deutsch"));
    EXPECT_EQ(choices[1].name, QStringLiteral("English"));
    EXPECT_EQ(choices[2].name, QStringLiteral("Español"));
    EXPECT_EQ(choices[3].name, QStringLiteral("Italiano"));
    EXPECT_EQ(choices[2].language, AppLanguage::es);
}

TEST(SettingsRows, FolderFieldsShowThePathOrTheirEmptyTextAndResetOnlyWhileSet)
{
    Rig rig;
    FolderField project = rig.control<FolderField>(Tab::general, QStringLiteral("general.projectFolder"));
    EXPECT_EQ(project.shownText, QStringLiteral("No folder selected"));
    EXPECT_TRUE(project.isEmpty);
    // The reset button is an optional, present only while a folder is set. Code that uses it has
    // to check it first, as dereferencing an empty one is undefined.
    EXPECT_FALSE(project.reset.has_value());
    EXPECT_EQ(project.choose.label, QStringLiteral("Choose…"));
    project.choose.onTap();
    // Tapping only calls the input callback, here the one that logs the word. The field itself
    // stores no path.
    EXPECT_EQ(rig.picks, QStringList{QStringLiteral("project")});

    const FolderField presets = rig.control<FolderField>(Tab::general, QStringLiteral("general.presetsFolder"));
    EXPECT_EQ(presets.shownText, QStringLiteral("Default (Documents/Varnel Projects/Presets)"));
    EXPECT_FALSE(presets.reset.has_value());

    rig.settings.setProjectFolderPath(QStringLiteral("/home/ana/Songs"));
    rig.settings.setPresetsFolderPath(QStringLiteral("/home/ana/Presets"));
    project = rig.control<FolderField>(Tab::general, QStringLiteral("general.projectFolder"));
    EXPECT_EQ(project.shownText, QStringLiteral("/home/ana/Songs"));
    EXPECT_FALSE(project.isEmpty);
    ASSERT_TRUE(project.reset.has_value());
    EXPECT_EQ(project.reset->label, QStringLiteral("Reset"));
    project.reset->onTap();
    EXPECT_EQ(rig.settings.settings().projectFolderPath, std::nullopt);
    // Resetting one folder leaves the other.
    EXPECT_EQ(rig.settings.settings().presetsFolderPath, std::optional<QString>(QStringLiteral("/home/ana/Presets")));
    // Dereferenced without a check: the presets path was set above and the line before has just
    // confirmed that it is still there.
    rig.control<FolderField>(Tab::general, QStringLiteral("general.presetsFolder")).reset->onTap();
    EXPECT_EQ(rig.settings.settings().presetsFolderPath, std::nullopt);
}

// A radio column flattened into values that compare easily: the order of its lines, the selection
// and the preset line if there is one.
struct RadioView {
    QStringList keys;
    // Keys of the selected lines joined together. One selected line gives its key, none gives an
    // empty text, and two would give something like "emptypreset", which matches no expectation,
    // so a double selection cannot go unnoticed.
    QString selected;
    std::optional<PresetLine> preset;
};

RadioView radios(const RadioColumn& column)
{
    RadioView v;
    for (const auto& line : column.lines) {
        if (const auto* r = std::get_if<RadioLine>(&line)) {
            v.keys << r->key;
            if (r->selected)
                v.selected += r->key;
        } else {
            // A line that is not a RadioLine is taken to be the preset line, and std::get throws
            // if a further kind is added. The marker in keys records where among the radio lines
            // it stands.
            v.preset = std::get<PresetLine>(line);
            v.keys << QStringLiteral("<preset>");
        }
    }
    return v;
}

TEST(SettingsRows, TheStartupChoiceShowsThePresetLineOnlyForTheStartPreset)
{
    Rig rig;
    const QString key = QStringLiteral("general.startup");
    RadioView v = radios(rig.control<RadioColumn>(Tab::general, key));
    // In an untouched rig the start preset is the chosen mode and no file is set, so the preset
    // line stands directly below its radio line and names the factory default.
    EXPECT_EQ(v.keys, (QStringList{"empty", "preset", "<preset>", "lastProject"}));
    EXPECT_EQ(v.selected, QStringLiteral("preset"));
    ASSERT_TRUE(v.preset.has_value());
    EXPECT_EQ(v.preset->name, QStringLiteral("Factory default (default)"));
    EXPECT_TRUE(v.preset->factoryDefault);
    v.preset->choose.onTap();
    EXPECT_EQ(rig.picks, QStringList{QStringLiteral("preset")});

    // A chosen file shows by its name, without folder and song-file extension in any case.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("C:\\Songs\\Presets\\Intro.KLV"), QStringLiteral("Intro")},
        {QStringLiteral("/home/ana/Presets/Ballad.vrn"), QStringLiteral("Ballad")},
        {QStringLiteral("/home/ana/Presets/Notes.txt"), QStringLiteral("Notes.txt")},
    };
    // The first path has backslashes and an upper-case extension, so the name has to be cut at
    // either kind of separator and the extension matched without regard to case: "Intro.KLV"
    // becomes "Intro". "Notes.txt" keeps its ending because txt is not a song-file extension.
    for (const auto& [path, name] : names) {
        rig.settings.setStartPresetPath(path);
        v = radios(rig.control<RadioColumn>(Tab::general, key));
        ASSERT_TRUE(v.preset.has_value());
        EXPECT_EQ(v.preset->name, name);
        EXPECT_FALSE(v.preset->factoryDefault);
    }

    // Another mode hides the preset line and keeps the stored preset.
    std::get<RadioLine>(rig.control<RadioColumn>(Tab::general, key).lines[0]).onTap();
    EXPECT_EQ(rig.settings.settings().startupMode, AppStartupMode::emptySheet);
    v = radios(rig.control<RadioColumn>(Tab::general, key));
    EXPECT_EQ(v.keys, (QStringList{"empty", "preset", "lastProject"}));
    EXPECT_EQ(v.selected, QStringLiteral("empty"));
    // Hiding the line must not clear the path, so that going back to the start preset finds the
    // same file again.
    EXPECT_EQ(rig.settings.settings().startPresetPath, std::optional<QString>(QStringLiteral("/home/ana/Presets/Notes.txt")));
    // Index 2 is "lastProject" only because the preset line is hidden by now. While it is shown it
    // takes index 2 itself, and std::get<RadioLine> would throw on it.
    std::get<RadioLine>(rig.control<RadioColumn>(Tab::general, key).lines[2]).onTap();
    EXPECT_EQ(rig.settings.settings().startupMode, AppStartupMode::lastProject);
}

TEST(SettingsRows, TheStartViewShowsAskUntilOneIsStored)
{
    Rig rig;
    const QString key = QStringLiteral("general.startView");
    RadioView v = radios(rig.control<RadioColumn>(Tab::general, key));
    EXPECT_EQ(v.keys, (QStringList{"chart", "notes", "lastUsed", "ask"}));
    EXPECT_EQ(v.selected, QStringLiteral("ask"));
    // "Ask" is how the row shows that nothing is stored. The selection checked above therefore
    // comes from an empty optional and not from a stored value.
    EXPECT_EQ(rig.settings.settings().startViewRaw, std::nullopt);
    const RadioColumn column = rig.control<RadioColumn>(Tab::general, key);
    EXPECT_EQ(std::get<RadioLine>(column.lines[1]).label, QStringLiteral("Notes & chords"));
    std::get<RadioLine>(column.lines[0]).onTap();
    EXPECT_EQ(rig.settings.settings().startViewRaw, std::optional<StartView>(StartView::chart));
    EXPECT_EQ(radios(rig.control<RadioColumn>(Tab::general, key)).selected, QStringLiteral("chart"));
    EXPECT_EQ(rig.row(Tab::general, key).shape, RowShape::plain);
}

TEST(SettingsRows, TheChordTypesButtonOpensTheList)
{
    Rig rig;
    const MiniButton button = rig.control<MiniButton>(Tab::general, QStringLiteral("general.chordSyntax"));
    EXPECT_EQ(button.label, QStringLiteral("Show chord types"));
    button.onTap();
    EXPECT_EQ(rig.chordTypesShown, 1);
}

TEST(SettingsRows, TheGeneralTabInOrderWithItsShapes)
{
    Rig rig;
    QStringList shown;
    for (const Entry& e : rig.tab(Tab::general)) {
        // Each entry becomes one text: headers get "# " and a mark when they are the first, rows
        // get their shape in brackets, and a row in neither the wide nor the plain shape gets no
        // mark. Entries of other kinds are passed over, so this list would not reveal one of them
        // in the tab.
        if (const auto* h = std::get_if<SectionHeader>(&e))
            shown << QStringLiteral("# ") + h->title + (h->first ? QStringLiteral(" (first)") : QString());
        else if (const auto* r = std::get_if<Row>(&e))
            shown << r->label + (r->shape == RowShape::wide ? QStringLiteral(" [wide]")
                                 : r->shape == RowShape::plain ? QStringLiteral(" [plain]")
                                                               : QString());
    }
    EXPECT_EQ(shown, (QStringList{"# Language & input (first)",
                                  "Language [wide]",
                                  "Keyboard layout",
                                  "Note-input scheme",
                                  "Use international note names: C-D-E-F-G-A-B",
                                  "Chord notation",
                                  "# Behavior",
                                  "Shortcut hints",
                                  "Invert zoom direction",
                                  "Reverse tempo swipe direction",
                                  "# Files & startup",
                                  "Project folder [wide]",
                                  "Presets folder [wide]",
                                  "On startup [wide]",
                                  "Startup view [plain]",
                                  "Show tutorial at startup",
                                  "Check for updates automatically",
                                  "Ask for song title at startup and for a new song",
                                  "Save backup copy every"}));
}

// ---- Print tab ----------------------------------------------------------------------------------

TEST(SettingsRows, ThePrintVariantRowFollowsTheTabsPrintModeAndTurnsThePreviewOn)
{
    // The first entry is looked at by key, so this also fixes that the title and composer row
    // comes right after the place where the variant row would stand.
    Rig rig;
    // Without a print-mode controller the row is absent.
    EXPECT_EQ(std::get<Row>(rig.tab(Tab::print).front()).key, QStringLiteral("print.titleComposer"));

    // The row reads the controller it is given, so a change made through either one is visible in
    // the other. The pointer is set before the first fetch, as a tab built earlier would lack the
    // row.
    PrintModeController print;
    rig.printMode = &print;
    Dropdown d = rig.control<Dropdown>(Tab::print, QStringLiteral("print.variant"));
    EXPECT_EQ(d.labels, (std::vector<QString>{"Formal (Real Book)", "Handwritten"}));
    // No preview shows as handwritten.
    EXPECT_EQ(selectedLabel(d), QStringLiteral("Handwritten"));
    d.onChosen(0);
    EXPECT_EQ(print.variant(), PrintModeVariant::formal);
    // A change elsewhere (the toolbar) shows in the row.
    print.setVariant(PrintModeVariant::handwritten);
    EXPECT_EQ(selectedLabel(rig.control<Dropdown>(Tab::print, QStringLiteral("print.variant"))),
              QStringLiteral("Handwritten"));
    // With the preview off the row already reads "Handwritten", so choosing index 1 picks the
    // label that is shown. It still has to switch the preview on, and a callback that skipped an
    // unchanged selection would break that.
    print.setVariant(PrintModeVariant::off);
    rig.control<Dropdown>(Tab::print, QStringLiteral("print.variant")).onChosen(1);
    EXPECT_EQ(print.variant(), PrintModeVariant::handwritten);
}

// ---- Audio tab ----------------------------------------------------------------------------------

TEST(SettingsRows, WithoutMidiInputTheAudioTabSaysSoAndStillOffersTheSound)
{
    Rig rig;
    const std::vector<Entry> entries = rig.tab(Tab::audio);
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(std::holds_alternative<TextNote>(entries.front()));
    EXPECT_EQ(std::get<TextNote>(entries.front()).text, QStringLiteral("MIDI input is not available here."));
    QStringList keys;
    for (const Entry& e : entries) {
        if (const auto* r = std::get_if<Row>(&e))
            keys << r->key;
    }
    // Compared as a full list, which proves two things at once: the device row is gone and the
    // four sound rows remain in their order.
    EXPECT_EQ(keys, (QStringList{"audio.chordVoicing", "audio.bufferSize", "audio.latency", "audio.soundFont"}));
}

TEST(SettingsRows, TheSoundFontRowShowsTheChosenFileAndGoesBackToTheBuiltInSound)
{
    Rig rig;
    QStringList soundFontCalls;
    // Kept in a local so that single inputs can be replaced between the checks. It still works on
    // the rig's controller, so settings changed through the rig show up in the rows built from it.
    TabInputs in = rig.inputs();
    in.chooseSoundFont = [&] { soundFontCalls << QStringLiteral("choose"); };
    in.resetSoundFont = [&] { soundFontCalls << QStringLiteral("reset"); };
    // Calls audioTab with the local inputs rather than going through the rig, whose own inputs
    // would not have the replaced callbacks. The shape and label are checked on each fetch along
    // the way.
    const auto field = [&] {
        for (const Entry& e : audioTab(in, QvStrings(AppLanguage::en))) {
            if (const auto* r = std::get_if<Row>(&e); r && r->key == QStringLiteral("audio.soundFont")) {
                EXPECT_EQ(r->label, QStringLiteral("SoundFont"));
                EXPECT_EQ(r->shape, RowShape::wide);
                return std::get<FolderField>(r->control);
            }
        }
        ADD_FAILURE() << "no SoundFont row";
        return FolderField{};
    };

    FolderField f = field();
    EXPECT_TRUE(f.isEmpty);
    const auto below = [&] {
        for (const Entry& e : audioTab(in, QvStrings(AppLanguage::en)))
            if (const auto* r = std::get_if<Row>(&e); r && r->key == QStringLiteral("audio.soundFont"))
                return r->below;
        // A text instead of an empty optional: nullopt is the valid answer for a row with nothing
        // below it, and a missing row must not pass for that.
        return std::optional<QString>(QStringLiteral("no row"));
    };
    EXPECT_EQ(below(), std::nullopt);
    in.soundFontProblem = QStringLiteral("“x.sf2” could not be loaded as a SoundFont. The previous sound stays.");
    EXPECT_EQ(below(), in.soundFontProblem);
    in.soundFontProblem.reset();
    EXPECT_EQ(f.shownText, QStringLiteral("Built-in sound"));
    EXPECT_FALSE(f.reset.has_value());
    f.choose.onTap();
    EXPECT_EQ(soundFontCalls, QStringList{QStringLiteral("choose")});

    rig.settings.setSoundFontPath(QStringLiteral("/home/ana/Sounds/Grand Piano.sf2"));
    f = field();
    EXPECT_FALSE(f.isEmpty);
    EXPECT_EQ(f.shownText, QStringLiteral("/home/ana/Sounds/Grand Piano.sf2"));
    ASSERT_TRUE(f.reset.has_value());
    // The reset goes through the engine first, like a choice: the row itself stores nothing.
    f.reset->onTap();
    EXPECT_EQ(soundFontCalls, (QStringList{QStringLiteral("choose"), QStringLiteral("reset")}));
    EXPECT_EQ(rig.settings.settings().soundFontPath, std::optional<QString>(QStringLiteral("/home/ana/Sounds/Grand Piano.sf2")));

    // Without an engine behind the dialog the reset clears the setting.
    in.resetSoundFont = {};
    // The field is fetched again because the earlier copy was built with the reset callback still
    // in place. With that callback empty the row takes the direct way and writes to the settings,
    // so the path is gone at once.
    field().reset->onTap();
    EXPECT_EQ(rig.settings.settings().soundFontPath, std::nullopt);
}

struct MidiView {
    Dropdown dropdown;
    MidiStatus status;
};

// Takes the device list and the status line from one build of the tab, so both describe the same
// moment. An entry that is missing leaves its default in the view without a message of its own,
// and it then shows up as a failed comparison in the test.
MidiView midiView(Rig& rig)
{
    MidiView v;
    for (const Entry& e : rig.tab(Tab::audio)) {
        if (const auto* r = std::get_if<Row>(&e); r && r->key == QStringLiteral("audio.midiDevice"))
            v.dropdown = std::get<Dropdown>(r->control);
        if (const auto* s = std::get_if<MidiStatus>(&e))
            v.status = *s;
    }
    return v;
}

TEST(SettingsRows, MidiDevicesAreListedConnectedRememberedAndDropped)
{
    Rig rig;
    FakeMidiInput midi;
    rig.midi = &midi;

    // No devices: the hint says so, the list still offers "none".
    MidiView v = midiView(rig);
    // "— None —" holds index 0 even when no device exists, so the devices start at 1. Later on
    // index 1 is therefore "in-1" and index 2 is "in-2".
    EXPECT_EQ(v.dropdown.labels, std::vector<QString>{QStringLiteral("— None —")});
    // No connection means no selection, not a selection of item 0. What the closed list shows is
    // then emptyText, which tells "no devices found" apart from "devices there, none connected".
    EXPECT_EQ(v.dropdown.selected, std::nullopt);
    EXPECT_EQ(v.dropdown.emptyText, QStringLiteral("No MIDI devices found"));
    EXPECT_EQ(v.status.text, QStringLiteral("No device connected."));
    EXPECT_EQ(v.status.tone, MidiStatus::Tone::idle);
    EXPECT_EQ(v.status.refresh.label, QStringLiteral("Refresh"));

    midi.system = {{QStringLiteral("in-1"), QStringLiteral("Keys 49")}, {QStringLiteral("in-2"), QStringLiteral("Pads")}};
    // The fake's device list changes first and the refresh comes after it. The view is then built
    // again, because the labels in the old one are a copy.
    v.status.refresh.onTap();
    v = midiView(rig);
    EXPECT_EQ(v.dropdown.labels, (std::vector<QString>{"— None —", "Keys 49", "Pads"}));
    EXPECT_EQ(v.dropdown.emptyText, QStringLiteral("— None —"));

    v.dropdown.onChosen(2);
    EXPECT_EQ(midi.connects, QStringList{QStringLiteral("in-2")});
    // Id and name are stored together: the id is the one passed to connect, and the name is the
    // text the list shows.
    EXPECT_EQ(rig.settings.settings().midiDeviceId, std::optional<QString>(QStringLiteral("in-2")));
    EXPECT_EQ(rig.settings.settings().midiDeviceName, std::optional<QString>(QStringLiteral("Pads")));
    v = midiView(rig);
    EXPECT_EQ(selectedLabel(v.dropdown), QStringLiteral("Pads"));
    EXPECT_EQ(v.status.text, QStringLiteral("Connected: Pads"));
    EXPECT_EQ(v.status.tone, MidiStatus::Tone::connected);

    // A device another program holds: the failure shows, the choice is remembered all the same.
    midi.refused << QStringLiteral("in-1");
    // The refused attempt also ends the display of "Pads" as selected: the row shows nothing
    // selected and the failure text, while the settings already name the new choice.
    v.dropdown.onChosen(1);
    v = midiView(rig);
    EXPECT_EQ(v.dropdown.selected, std::nullopt);
    EXPECT_EQ(v.status.text, QStringLiteral("The device could not be opened; another program may be using it."));
    EXPECT_EQ(v.status.tone, MidiStatus::Tone::failed);
    EXPECT_EQ(rig.settings.settings().midiDeviceId, std::optional<QString>(QStringLiteral("in-1")));

    // "None" disconnects and forgets the device.
    midi.refused.clear();
    v.dropdown.onChosen(1);
    midiView(rig).dropdown.onChosen(0);
    // The three device choices before this, one of them refused, have added nothing to this count.
    // Going from one device to another does not call disconnect from the row, only "None" does.
    EXPECT_EQ(midi.disconnectCalls, 1);
    EXPECT_EQ(rig.settings.settings().midiDeviceId, std::nullopt);
    EXPECT_EQ(rig.settings.settings().midiDeviceName, std::nullopt);
    EXPECT_EQ(midiView(rig).status.text, QStringLiteral("No device connected."));

    // Unplugged while connected: "Refresh" drops the connection and the list returns to its hint.
    midiView(rig).dropdown.onChosen(1);
    EXPECT_EQ(midiView(rig).status.text, QStringLiteral("Connected: Keys 49"));
    midi.system.clear();
    midiView(rig).status.refresh.onTap();
    v = midiView(rig);
    EXPECT_EQ(v.dropdown.selected, std::nullopt);
    EXPECT_EQ(v.dropdown.emptyText, QStringLiteral("No MIDI devices found"));
    EXPECT_EQ(v.status.text, QStringLiteral("No device connected."));
}

TEST(SettingsRows, LatencyIsSetForTheCurrentOutputDeviceAndHeldBetween0And1000)
{
    Rig rig;
    rig.device = AudioOutputInfo{QStringLiteral("Studio Buds"), true, QStringLiteral("bt:01")};
    // An entry for a second device that the test does not touch. It shows that storing and
    // removing affect one key alone, and it serves as the other device's value further down.
    rig.settings.setAudioLatencyMs(QStringLiteral("Speakers"), 40);
    Row r = rig.row(Tab::audio, QStringLiteral("audio.latency"));
    EXPECT_EQ(r.label, QStringLiteral("Latency compensation"));
    EXPECT_EQ(r.hint, QStringLiteral("shifts the cursor when the sound arrives late, e.g. over Bluetooth headphones\n"
                                     "applies to: Studio Buds"));
    Stepper s = std::get<Stepper>(r.control);
    // The 40 stored for "Speakers" must not show here, since the current device is looked up under
    // its uid "bt:01" and has no entry yet.
    EXPECT_EQ(s.value, 0.0);
    EXPECT_EQ(s.step, 10.0);
    EXPECT_EQ(s.unit, QStringLiteral("ms"));
    // "−" at 0 stores nothing.
    s.onChanged(s.value - s.step);
    // 0 minus the step of 10 asks for -10, which is held at 0, and a value of 0 is kept as no
    // entry rather than as an entry of 0.
    EXPECT_EQ(rig.settings.settings().audioLatencyByDevice, (LatencyMap{{QStringLiteral("Speakers"), 40}}));
    // The uid is the key; the reported value is rounded.
    s.onChanged(119.6);
    EXPECT_EQ(rig.settings.settings().latencyMsFor(QStringLiteral("bt:01")), 120);
    EXPECT_EQ(std::get<Stepper>(rig.row(Tab::audio, QStringLiteral("audio.latency")).control).value, 120.0);
    // Still the stepper fetched at the start: its callback takes the value it is handed, so the
    // outdated value it shows does not matter. 1010 is what "+" would send at the upper end, and
    // it is held at 1000.
    s.onChanged(1010);
    EXPECT_EQ(rig.settings.settings().latencyMsFor(QStringLiteral("bt:01")), 1000);
    // Stepping down to 0 removes the entry.
    s.onChanged(0);
    EXPECT_EQ(rig.settings.settings().audioLatencyByDevice, (LatencyMap{{QStringLiteral("Speakers"), 40}}));

    // Another device shows its own value; a device without a uid is keyed by its name.
    rig.device = AudioOutputInfo{QStringLiteral("Speakers"), false, std::nullopt};
    EXPECT_EQ(std::get<Stepper>(rig.row(Tab::audio, QStringLiteral("audio.latency")).control).value, 40.0);

    // No device known: the first sentence alone, and the empty key.
    rig.device.reset();
    r = rig.row(Tab::audio, QStringLiteral("audio.latency"));
    EXPECT_EQ(r.hint, QStringLiteral("shifts the cursor when the sound arrives late, e.g. over Bluetooth headphones"));
    std::get<Stepper>(r.control).onChanged(30);
    EXPECT_EQ(rig.settings.settings().latencyMsFor(QString()), 30);
}

// ---- texts ----------------------------------------------------------------------------------------

TEST(SettingsRows, TheSyncopationHintsMusicSymbolsAreCutOutInEveryLanguage)
{
    // The text is cut wherever symbols and ordinary characters meet, and the spaces stay with the
    // ordinary text: "a " comes first, then the three notes, then " b" with its leading space,
    // then the tie on its own as a symbol.
    const std::vector<HintRun> runs = musicSymbolRuns(QStringLiteral("a ♪♩♪ b‿"));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, QStringLiteral("a "));
    EXPECT_FALSE(runs[0].musicSymbols);
    EXPECT_EQ(runs[1].text, QStringLiteral("♪♩♪"));
    EXPECT_TRUE(runs[1].musicSymbols);
    EXPECT_EQ(runs[2].text, QStringLiteral(" b"));
    EXPECT_EQ(runs[3].text, QStringLiteral("‿"));
    EXPECT_TRUE(runs[3].musicSymbols);

    for (AppLanguage l : {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it}) {
        Rig rig;
        rig.settings.setLanguage(l);
        const Row row = rig.row(Tab::appearance, QStringLiteral("appearance.syncopation"));
        EXPECT_TRUE(row.largeMusicSymbols);
        QStringList symbols;
        QString joined;
        for (const HintRun& run : musicSymbolRuns(row.hint)) {
            joined += run.text;
            if (run.musicSymbols)
                symbols << run.text;
        }
        // The translations differ, but the two symbol groups have to be the same in each. The tie
        // counts as a symbol, so "♪♪‿♪♪" stays one run and is not split into three.
        EXPECT_EQ(symbols, (QStringList{"♪♩♪", "♪♪‿♪♪"})) << valueName(l).toStdString();
        // Putting the runs together again must give the hint exactly, so the cutting neither drops
        // nor repeats a character, whatever the language.
        EXPECT_EQ(joined, row.hint);
    }
}

// The length is frames divided by 44100, rounded to whole milliseconds: 256 gives 5.8 and so 6,
// 1024 gives 23.2 and so 23, 2048 gives 46.4 and so 46.
TEST(SettingsRows, BufferLabelsGiveTheLengthAt44100Hz)
{
    EXPECT_EQ(bufferSizeLabel(256), QStringLiteral("256 (≈ 6 ms)"));
    EXPECT_EQ(bufferSizeLabel(1024), QStringLiteral("1024 (≈ 23 ms)"));
    EXPECT_EQ(bufferSizeLabel(2048), QStringLiteral("2048 (≈ 46 ms)"));
}

// Default controls are enough here, since the answer is expected to follow from the kind of
// control and not from its content.
TEST(SettingsRows, DropdownsAndCheckboxesMayRiseAboveTheRowOtherControlsMayNot)
{
    EXPECT_TRUE(mayRiseAboveTop(Control{Dropdown{}}));
    EXPECT_TRUE(mayRiseAboveTop(Control{Checkbox{}}));
    EXPECT_FALSE(mayRiseAboveTop(Control{Stepper{}}));
    EXPECT_FALSE(mayRiseAboveTop(Control{MiniButton{}}));
    EXPECT_FALSE(mayRiseAboveTop(Control{RadioColumn{}}));
}

// The index is a plain int, so values without a tab can arrive. 4 is the first one past the last
// tab and -1 the first one before, and both must give an empty list rather than the entries of
// some other tab.
TEST(SettingsRows, TabsOutsideTheFourHaveNothing)
{
    Rig rig;
    EXPECT_TRUE(tabEntries(4, rig.inputs(), QvStrings(AppLanguage::en)).empty());
    EXPECT_TRUE(tabEntries(-1, rig.inputs(), QvStrings(AppLanguage::en)).empty());
}

} // namespace settings_rows_test
