/*
 * Builds the content of the settings dialog's tabs as lists of entries: section headers, rows,
 * notes and a MIDI status. tabEntries picks the tab's function, which reads the current settings
 * and puts each value into a control together with a callback that writes a new choice back. The
 * callbacks hold references or pointers to the settings controller, the print mode controller and
 * the MIDI port, so these must outlive the entries. A list is a snapshot: a choice changes the
 * setting but not the list already built, so the tab has to be built again to show it.
 */
#include "shell/settings_dialog/settings_rows.h"

#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "settings/app_settings_controller.h"
#include "shell/midi_input_port.h"
#include "shell/print_mode_controller.h"
#include "shell/settings_dialog/settings_dialog_frame.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <utility>

namespace settings_dialog {

namespace {

// A dropdown over a fixed list of values: the labels in list order, the current value selected, and
// a choice reported as the value at its index.
template <typename T>
Dropdown choiceOf(const std::vector<std::pair<T, QString>>& items, const T& current, std::function<void(T)> set)
{
    Dropdown d;
    // For bool this is the packed std::vector<bool>; that works here because elements are only
    // passed on by value, with no reference to one kept.
    std::vector<T> values;
    for (int i = 0; i < int(items.size()); ++i) {
        d.labels.push_back(items[size_t(i)].second);
        values.push_back(items[size_t(i)].first);
        // The loop does not stop at a match, so the last of two equal values would win. When no
        // item equals current, selected keeps the default it has in Dropdown.
        if (items[size_t(i)].first == current)
            d.selected = i;
    }
    // The callback owns its copy of the values, because items is often a temporary of the calling
    // expression and is gone by the time the user chooses. An index outside the list, such as -1,
    // is ignored, and so is a choice when set is empty.
    d.onChosen = [values, set = std::move(set)](int index) {
        if (index >= 0 && index < int(values.size()) && set)
            set(values[size_t(index)]);
    };
    return d;
}

// Fills the parts that rows have in common. The text below a row and the large music symbols keep
// their defaults here; a row that needs them is held in a variable, completed and then moved into
// the list.
Row row(QString key, RowShape shape, QString label, QString hint, Control control)
{
    Row r;
    r.key = std::move(key);
    r.shape = shape;
    r.label = std::move(label);
    r.hint = std::move(hint);
    r.control = std::move(control);
    return r;
}

Checkbox checkbox(bool value, std::function<void(bool)> set)
{
    return Checkbox{value, std::move(set)};
}

// A path of spaces alone counts as no path, just like a missing or an empty one.
bool nonBlank(const std::optional<QString>& path)
{
    return path && !path->trimmed().isEmpty();
}

FolderField folderField(const std::optional<QString>& path, const QString& emptyText, const QvStrings& s,
                        std::function<void()> choose, std::function<void()> reset)
{
    FolderField f;
    // A missing path and an empty string are treated alike: the field shows emptyText and gets no
    // reset button, as there is nothing to go back from.
    f.isEmpty = !path || path->isEmpty();
    f.shownText = f.isEmpty ? emptyText : *path;
    if (!f.isEmpty)
        f.reset = MiniButton{s.settingsProjectFolderReset(), std::move(reset)};
    f.choose = MiniButton{s.settingsProjectFolderChoose(), std::move(choose)};
    return f;
}

// The file name of the start preset without folder and song-file extension.
QString presetName(const QString& path)
{
    // Both separators are looked for, so a path written with backslashes is cut on every platform.
    // For "/a/b/Blues" cut is 4 and the name starts at 5; without a separator both searches give
    // -1 and the name starts at 0, which keeps the whole text.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return stripSongExt(path.mid(cut + 1));
}

} // namespace

// These are the kinds of control for which RowLayoutSpec expects keepBelowTop to be false: centred
// on the title line, they may stick out above the row's top.
bool mayRiseAboveTop(const Control& control)
{
    return std::holds_alternative<Dropdown>(control) || std::holds_alternative<Checkbox>(control);
}

const std::vector<LanguageChoice>& languageChoices()
{
    // Each language is named in itself and not through QvStrings, so users find their own whatever
    // language the program currently shows. The list is built on the first call and lives until
    // the program ends, so the returned reference may be kept.
    static const std::vector<LanguageChoice> choices{
        {AppLanguage::de, QStringLiteral("Deutsch")},
        {AppLanguage::en, QStringLiteral("English")},
        {AppLanguage::es, QStringLiteral("Español")},
        {AppLanguage::it, QStringLiteral("Italiano")},
    };
    return choices;
}

std::vector<Entry> generalTab(const TabInputs& in, const QvStrings& s)
{
    // c is itself a reference, so [&c] in the callbacks below binds to the controller and not to
    // this local name; the callbacks stay usable after the function has returned. Capturing a or
    // in by reference for later use would instead tie them to whatever the caller passed.
    AppSettingsController& c = in.settings;
    const AppSettings& a = c.settings();
    std::vector<Entry> out;
    out.push_back(SectionHeader{s.settingsSectionLanguageInput(), true});
    // Row keys are fixed strings that begin with the tab's name. They do not change with the
    // language, unlike the label and the hint, so a row can be told apart by its key.
    out.push_back(row(QStringLiteral("general.language"), RowShape::wide, s.settingsLanguage(),
                      s.settingsLanguageHint(),
                      LanguageFlags{a.language, [&c](AppLanguage l) { c.setLanguage(l); }}));
    out.push_back(row(QStringLiteral("general.keyboardLayout"), RowShape::standard, s.settingsKeyboardLayout(),
                      s.settingsKeyboardLayoutHint(),
                      choiceOf<KeyboardLayout>({{KeyboardLayout::german, s.keyboardLayoutGerman()},
                                                {KeyboardLayout::us, s.keyboardLayoutUs()}},
                                               a.keyboardLayout, [&c](KeyboardLayout v) { c.setKeyboardLayout(v); })));
    std::vector<std::pair<NoteInputScheme, QString>> schemes;
    // The loop's list decides both what is offered and in which order. An enumerator added to the
    // type does not appear until it is added here too, and until then a setting that holds it
    // would match no item. The same goes for the other lists of this kind in the tabs.
    for (NoteInputScheme n : {NoteInputScheme::varnel, NoteInputScheme::museScore, NoteInputScheme::dorico})
        schemes.emplace_back(n, noteInputSchemeName(n));
    Row scheme = row(QStringLiteral("general.noteInputScheme"), RowShape::standard, s.settingsNoteInputScheme(),
                     s.settingsNoteInputSchemeHint(),
                     choiceOf<NoteInputScheme>(schemes, a.noteInputScheme,
                                               [&c](NoteInputScheme v) { c.setNoteInputScheme(v); }));
    // The summary belongs to the scheme that is set while the tab is built, so after another
    // choice it is right again only once the tab has been rebuilt.
    scheme.below = s.noteInputSchemeSummary(a.noteInputScheme);
    out.push_back(std::move(scheme));
    out.push_back(row(QStringLiteral("general.intlNoteNames"), RowShape::standard, s.settingsIntlNoteNames(),
                      s.settingsIntlNoteNamesHint(), checkbox(a.useInternationalNoteNames, [&c](bool v) {
                          c.setUseInternationalNoteNames(v);
                      })));
    // This row stands for no setting: its button only runs the action that the caller passed in.
    out.push_back(row(QStringLiteral("general.chordSyntax"), RowShape::standard, s.settingsChordSyntax(),
                      s.settingsChordSyntaxHint(), MiniButton{s.settingsChordSyntaxListButton(), in.showChordTypes}));

    out.push_back(SectionHeader{s.settingsSectionBehavior(), false});
    out.push_back(row(QStringLiteral("general.shortcutHints"), RowShape::standard, s.settingsShortcutHints(),
                      s.settingsShortcutHintsHint(),
                      checkbox(a.showShortcutHints, [&c](bool v) { c.setShowShortcutHints(v); })));
    out.push_back(row(QStringLiteral("general.invertZoom"), RowShape::standard, s.settingsInvertZoom(),
                      s.settingsInvertZoomHint(),
                      checkbox(a.invertZoomDirection, [&c](bool v) { c.setInvertZoomDirection(v); })));
    out.push_back(row(QStringLiteral("general.reverseTempoSwipe"), RowShape::standard, s.settingsReverseTempoSwipe(),
                      s.settingsReverseTempoSwipeHint(),
                      checkbox(a.reverseTempoSwipe, [&c](bool v) { c.setReverseTempoSwipe(v); })));

    out.push_back(SectionHeader{s.settingsSectionFilesStart(), false});
    // Choosing is left to the caller's action, since it needs a dialog, while resetting is done
    // here by storing no path at all. The next build then finds no path and shows the text for
    // none without a reset button.
    out.push_back(row(QStringLiteral("general.projectFolder"), RowShape::wide, s.settingsProjectFolder(),
                      s.settingsProjectFolderHint(),
                      folderField(a.projectFolderPath, s.settingsProjectFolderNone(), s, in.chooseProjectFolder,
                                  [&c] { c.setProjectFolderPath(std::nullopt); })));
    out.push_back(row(QStringLiteral("general.presetsFolder"), RowShape::wide, s.settingsPresetsFolder(),
                      s.settingsPresetsFolderHint(),
                      folderField(a.presetsFolderPath, s.settingsPresetsFolderNone(), s, in.choosePresetsFolder,
                                  [&c] { c.setPresetsFolderPath(std::nullopt); })));

    RadioColumn startup;
    // The helper captures everything by reference because it is used only within this function.
    // The callback it returns lives longer, so that one takes m by value and refers to nothing
    // local.
    auto mode = [&](AppStartupMode m, QString key, QString label) {
        return RadioLine{std::move(key), std::move(label), a.startupMode == m, [&c, m] { c.setStartupMode(m); }};
    };
    startup.lines.emplace_back(mode(AppStartupMode::emptySheet, QStringLiteral("empty"), s.settingsStartupEmpty()));
    startup.lines.emplace_back(mode(AppStartupMode::startPreset, QStringLiteral("preset"), s.settingsStartupPreset()));
    // The preset line directly follows its radio line and is there only while that mode is set, so
    // the column has three or four lines. Code that works with the lines has to go by their kind
    // or key, not by a fixed position.
    if (a.startupMode == AppStartupMode::startPreset) {
        // factory also guards the dereference below: it is false only when nonBlank has found a
        // path, so the path is not read when there is none.
        const bool factory = !nonBlank(a.startPresetPath);
        startup.lines.emplace_back(PresetLine{factory ? s.settingsStartupNoPreset() : presetName(*a.startPresetPath),
                                              factory, MiniButton{s.settingsProjectFolderChoose(), in.chooseStartPreset}});
    }
    startup.lines.emplace_back(
        mode(AppStartupMode::lastProject, QStringLiteral("lastProject"), s.settingsStartupLastProject()));
    out.push_back(row(QStringLiteral("general.startup"), RowShape::wide, s.settingsStartup(), s.settingsStartupHint(),
                      std::move(startup)));

    RadioColumn views;
    const StartView shown = a.startView();
    // The notes view borrows the heading text of the Appearance tab's first section, so a change
    // to that text shows in both places.
    const std::array<std::pair<StartView, QString>, 4> viewItems{{{StartView::chart, s.startViewChart()},
                                                                  {StartView::notes, s.settingsSectionNotesChords()},
                                                                  {StartView::lastUsed, s.startViewLastUsed()},
                                                                  {StartView::ask, s.startViewAsk()}}};
    for (const auto& [view, label] : viewItems) {
        // view refers to an element of viewItems, which ends with this function; the callback
        // therefore takes the plain copy v.
        const StartView v = view;
        views.lines.emplace_back(RadioLine{valueName(v), label, shown == v, [&c, v] { c.setStartView(v); }});
    }
    out.push_back(row(QStringLiteral("general.startView"), RowShape::plain, s.startViewLabel(), s.startViewHint(),
                      std::move(views)));

    out.push_back(row(QStringLiteral("general.tutorialAtStart"), RowShape::standard, s.tutorialAtStartLabel(),
                      s.tutorialAtStartHint(),
                      checkbox(a.tutorialAtStart, [&c](bool v) { c.setTutorialAtStart(v); })));
    out.push_back(row(QStringLiteral("general.autoUpdateCheck"), RowShape::standard, s.updateAutoLabel(),
                      s.updateAutoHint(), checkbox(a.autoUpdateCheck, [&c](bool v) { c.setAutoUpdateCheck(v); })));
    out.push_back(row(QStringLiteral("general.askTitleOnNewSong"), RowShape::standard, s.askTitleOnNewSongLabel(),
                      s.askTitleOnNewSongHint(),
                      checkbox(a.askTitleOnNewSong, [&c](bool v) { c.setAskTitleOnNewSong(v); })));
    std::vector<std::pair<int, QString>> intervals;
    // 0 comes last and gets its label from the same function as the minutes, so that function must
    // have a text for 0 as well. A stored number outside this list, such as 3, leaves no item
    // matched.
    for (int minutes : {1, 2, 5, 10, 0})
        intervals.emplace_back(minutes, s.settingsZwischenspeichernMinuten(minutes));
    out.push_back(row(QStringLiteral("general.backupInterval"), RowShape::standard, s.settingsZwischenspeichern(),
                      s.settingsZwischenspeichernHint(),
                      choiceOf<int>(intervals, a.zwischenspeicherMinuten,
                                    [&c](int v) { c.setZwischenspeicherMinuten(v); })));
    return out;
}

std::vector<Entry> printTab(const TabInputs& in, const QvStrings& s)
{
    AppSettingsController& c = in.settings;
    const AppSettings& a = c.settings();
    std::vector<Entry> out;
    // Without a print mode controller the variant row is left out and the tab starts with the
    // title and composer row.
    if (PrintModeController* print = in.printMode) {
        // Off (no preview) shows as handwritten; a choice turns the preview on in that variant.
        const PrintModeVariant shown =
            print->variant() == PrintModeVariant::off ? PrintModeVariant::handwritten : print->variant();
        // The variant is read from and given to the print mode controller, whereas the rows below
        // go through the settings. As the list has no item for off, shown must be one of the two
        // variants listed, or nothing would match.
        out.push_back(row(QStringLiteral("print.variant"), RowShape::standard, s.settingsPrintVariant(),
                          s.settingsPrintVariantHint(),
                          choiceOf<PrintModeVariant>({{PrintModeVariant::formal, s.settingsPrintVariantFormal()},
                                                      {PrintModeVariant::handwritten, s.settingsPrintVariantHandwritten()}},
                                                     shown, [print](PrintModeVariant v) { print->setVariant(v); })));
    }
    out.push_back(row(QStringLiteral("print.titleComposer"), RowShape::standard, s.settingsPrintTitleComposer(),
                      s.settingsPrintTitleComposerHint(),
                      checkbox(a.showTitleAndComposerInPrint, [&c](bool v) { c.setShowTitleAndComposerInPrint(v); })));
    StepperColumn margins;
    // Appends one line to margins on each call, so the order of the calls is the order on screen.
    // All calls must come before margins is moved into its row.
    auto margin = [&](QString key, QString label, double value, std::function<void(double)> set) {
        margins.lines.push_back(LabelledStepper{std::move(key), std::move(label),
                                                Stepper{value, QStringLiteral("mm"), 1.0, 56.0, std::move(set)}});
    };
    // Each callback names only its own side and leaves the other members of the argument at their
    // defaults. The current values of the other sides are not passed along.
    margin(QStringLiteral("top"), s.settingsPrintMarginTop(), a.printMarginTopMm,
           [&c](double v) { c.setPrintMargins({.topMm = v}); });
    margin(QStringLiteral("bottom"), s.settingsPrintMarginBottom(), a.printMarginBottomMm,
           [&c](double v) { c.setPrintMargins({.bottomMm = v}); });
    margin(QStringLiteral("left"), s.settingsPrintMarginLeft(), a.printMarginLeftMm,
           [&c](double v) { c.setPrintMargins({.leftMm = v}); });
    margin(QStringLiteral("right"), s.settingsPrintMarginRight(), a.printMarginRightMm,
           [&c](double v) { c.setPrintMargins({.rightMm = v}); });
    out.push_back(row(QStringLiteral("print.margins"), RowShape::plain, s.settingsPrintMargins(),
                      s.settingsPrintMarginsHint(), std::move(margins)));
    return out;
}

namespace {

// The Appearance and the Audio tab both show this row for the same setting. Only the key differs,
// so a change to the label, the hint or the choices here affects both tabs.
Row chordVoicingRow(QString key, AppSettingsController& c, const QvStrings& s)
{
    std::vector<std::pair<ChordVoicingStyle, QString>> items;
    for (ChordVoicingStyle v : {ChordVoicingStyle::block, ChordVoicingStyle::smooth, ChordVoicingStyle::rich})
        items.emplace_back(v, s.labelForChordVoicing(v));
    return row(std::move(key), RowShape::standard, s.settingsChordVoicing(), s.settingsChordVoicingHint(),
               choiceOf<ChordVoicingStyle>(items, c.settings().chordVoicing,
                                           [&c](ChordVoicingStyle v) { c.setChordVoicing(v); }));
}

} // namespace

std::vector<Entry> appearanceTab(const TabInputs& in, const QvStrings& s)
{
    AppSettingsController& c = in.settings;
    const AppSettings& a = c.settings();
    std::vector<Entry> out;
    out.push_back(SectionHeader{s.settingsSectionNotesChords(), true});
    out.push_back(row(QStringLiteral("appearance.titleSize"), RowShape::standard, s.settingsTitleSize(),
                      s.settingsTitleSizeHint(),
                      Stepper{a.titleFontSize, QStringLiteral("pt"), 1.0, 46.0,
                              [&c](double v) { c.setTitleFontSize(v); }}));

    std::vector<std::pair<NoteStyle, QString>> styles;
    for (NoteStyle n : {NoteStyle::ovals, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::sebastian})
        styles.emplace_back(n, s.labelForNoteStyle(n));
    Dropdown noteStyles = choiceOf<NoteStyle>(styles, a.noteStyle, [&c](NoteStyle v) { c.setNoteStyle(v); });
    // The previews run parallel to the labels: entry i of each belongs to the same style. Filling
    // them from the list that made the labels keeps the two equal in length and order when a style
    // is added or moved.
    for (const auto& [style, label] : styles)
        noteStyles.previews.push_back(style);
    out.push_back(row(QStringLiteral("appearance.noteStyle"), RowShape::standard, s.settingsNoteStyle(),
                      s.settingsNoteStyleHint(), std::move(noteStyles)));

    out.push_back(chordVoicingRow(QStringLiteral("appearance.chordVoicing"), c, s));

    std::vector<std::pair<LyricsFont, QString>> fonts;
    for (LyricsFont f : {LyricsFont::sans, LyricsFont::handwritten})
        fonts.emplace_back(f, s.labelForLyricsFont(f));
    out.push_back(row(QStringLiteral("appearance.lyricsFont"), RowShape::standard, s.settingsLyricsFont(),
                      s.settingsLyricsFontHint(),
                      choiceOf<LyricsFont>(fonts, a.lyricsFont, [&c](LyricsFont v) { c.setLyricsFont(v); })));
    out.push_back(row(QStringLiteral("appearance.lyricsSize"), RowShape::standard, s.settingsLyricsSize(),
                      s.settingsLyricsSizeHint(),
                      Stepper{a.lyricsFontSize, QStringLiteral("pt"), 1.0, 46.0,
                              [&c](double v) { c.setLyricsFontSize(v); }}));

    std::vector<std::pair<AccidentalDisplayMode, QString>> accidentals;
    for (AccidentalDisplayMode m : {AccidentalDisplayMode::chordBased, AccidentalDisplayMode::keyBased})
        accidentals.emplace_back(m, s.labelForAccidentalDisplayMode(m));
    out.push_back(row(QStringLiteral("appearance.accidentals"), RowShape::standard, s.settingsAccidentalDisplay(),
                      s.settingsAccidentalDisplayHint(),
                      choiceOf<AccidentalDisplayMode>(accidentals, a.accidentalDisplayMode,
                                                      [&c](AccidentalDisplayMode v) { c.setAccidentalDisplayMode(v); })));

    std::vector<std::pair<HalfDiminishedStyle, QString>> diminished;
    for (HalfDiminishedStyle h : {HalfDiminishedStyle::symbol, HalfDiminishedStyle::minorSevenFlatFive})
        diminished.emplace_back(h, s.labelForHalfDiminishedStyle(h));
    Row halfDim = row(QStringLiteral("appearance.halfDiminished"), RowShape::standard, s.settingsHalfDim(),
                      s.settingsHalfDimHint(),
                      choiceOf<HalfDiminishedStyle>(diminished, a.halfDiminishedStyle,
                                                    [&c](HalfDiminishedStyle v) { c.setHalfDiminishedStyle(v); }));
    // Unlike the summary under the note input scheme, this text does not depend on the current
    // choice, so it explains both notations at once.
    halfDim.below = s.settingsDiminishedExplain();
    out.push_back(std::move(halfDim));

    // A yes-or-no setting shown as a dropdown, because both sides need a name of their own: true
    // is the standard notation and false the conservative one.
    Row syncopation = row(QStringLiteral("appearance.syncopation"), RowShape::standard, s.settingsSyncopation(),
                          s.settingsSyncopationHint(),
                          choiceOf<bool>({{true, s.settingsSyncopationStandard()},
                                          {false, s.settingsSyncopationConservative()}},
                                         a.syncopationSingleGlyph, [&c](bool v) { c.setSyncopationSingleGlyph(v); }));
    // The only row in these tabs that asks for its music symbols to be large.
    syncopation.largeMusicSymbols = true;
    out.push_back(std::move(syncopation));

    out.push_back(row(QStringLiteral("appearance.repeatedHeaders"), RowShape::standard, s.settingsRepeatedHeaders(),
                      s.settingsRepeatedHeadersHint(),
                      checkbox(a.showRepeatedHeaders, [&c](bool v) { c.setShowRepeatedHeaders(v); })));

    std::vector<std::pair<QvSchemeName, QString>> schemes;
    for (QvSchemeName n : {QvSchemeName::dunkel, QvSchemeName::dunkelRuhig, QvSchemeName::hell, QvSchemeName::hellRuhig})
        schemes.emplace_back(n, s.labelForScheme(n));
    out.push_back(row(QStringLiteral("appearance.scheme"), RowShape::standard, s.settingsScheme(), s.settingsSchemeHint(),
                      choiceOf<QvSchemeName>(schemes, a.schemeName, [&c](QvSchemeName v) { c.setSchemeName(v); })));

    // The rows from here on stand under the chord bar heading. A header has no link to its rows;
    // only the order in the list groups them, so a row pushed later ends up in this section.
    out.push_back(SectionHeader{s.settingsSectionChordBars(), false});
    std::vector<std::pair<ChordColorPreset, QString>> presets;
    for (ChordColorPreset p : {ChordColorPreset::blaugrau, ChordColorPreset::warmSand, ChordColorPreset::sageMint})
        presets.emplace_back(p, s.labelForChordColorPreset(p));
    out.push_back(row(QStringLiteral("appearance.chordColor"), RowShape::standard, s.settingsChordColor(),
                      s.settingsChordColorHint(),
                      choiceOf<ChordColorPreset>(presets, a.chordColorPreset,
                                                 [&c](ChordColorPreset v) { c.setChordColorPreset(v); })));
    out.push_back(row(QStringLiteral("appearance.chordGradient"), RowShape::standard, s.settingsChordColorGradient(),
                      s.settingsChordColorGradientHint(),
                      checkbox(a.chordColorWithGradient, [&c](bool v) { c.setChordColorWithGradient(v); })));
    out.push_back(row(QStringLiteral("appearance.manualNotesHint"), RowShape::standard, s.settingsManualNotesHint(),
                      s.settingsManualNotesHintDesc(),
                      checkbox(a.showManualNotesHint, [&c](bool v) { c.setShowManualNotesHint(v); })));
    return out;
}

QString bufferSizeLabel(int frames)
{
    // Frames divided by 44.1 are milliseconds at 44,100 frames per second: 512 / 44.1 is 11.6 and
    // shows as 12, 2048 gives 46. The rate is fixed here whatever the device runs at, hence the
    // "≈" in the label.
    const long long ms = std::llround(frames / 44.1);
    return QString::number(frames) + QStringLiteral(" (≈ ") + QString::number(ms) + QStringLiteral(" ms)");
}

std::vector<Entry> audioTab(const TabInputs& in, const QvStrings& s)
{
    AppSettingsController& c = in.settings;
    const AppSettings& a = c.settings();
    std::vector<Entry> out;
    if (MidiInputPort* midi = in.midi) {
        const std::vector<MidiDeviceInfo>& devices = midi->devices();
        const std::optional<QString> connected = midi->connectedId();
        Dropdown d;
        // The entry for no device takes index 0, so the device at position i in the port's list
        // sits at i + 1 in the dropdown. The third device, i = 2, is thus chosen as index 3, and
        // the callback subtracts 1 again.
        d.labels.push_back(s.settingsMidiNone());
        for (int i = 0; i < int(devices.size()); ++i) {
            d.labels.push_back(devices[size_t(i)].name);
            // A connected device that is no longer listed matches nothing here, and selected then
            // keeps its default.
            if (connected && devices[size_t(i)].id == *connected)
                d.selected = i + 1;
        }
        d.emptyText = devices.empty() ? s.settingsMidiNoDevices() : s.settingsMidiNone();
        d.namesMayShorten = true;
        // devices is captured by value, so an index still means the device the user saw, even if a
        // refresh has changed the port's own list in the meantime. The port and the controller are
        // only referred to and must still exist.
        d.onChosen = [midi, devices, &c](int index) {
            if (index == 0) {
                // Choosing no device ends the connection and also clears the remembered id and
                // name, so both the port and the settings are left without a device.
                midi->disconnectDevice();
                c.setMidiDevice(std::nullopt, std::nullopt);
                return;
            }
            if (index < 1 || index > int(devices.size()))
                return;
            // Remembered even when the connection then fails; the name is the first listed one with
            // that id.
            const QString id = devices[size_t(index - 1)].id;
            std::optional<QString> name;
            for (const MidiDeviceInfo& dev : devices) {
                if (dev.id == id) {
                    name = dev.name;
                    break;
                }
            }
            midi->connectDevice(id);
            c.setMidiDevice(id, name);
        };
        out.push_back(row(QStringLiteral("audio.midiDevice"), RowShape::standard, s.settingsMidiDevice(),
                          s.settingsMidiDeviceHint(), std::move(d)));
        MidiStatus status;
        // A connection takes precedence: whether the last attempt failed is asked only when
        // nothing is connected. A connected device without a name gives the status text an empty
        // one.
        if (connected) {
            status.text = s.settingsMidiStatusConnected(midi->connectedName().value_or(QString()));
            status.tone = MidiStatus::Tone::connected;
        } else if (midi->connectFailed()) {
            status.text = s.settingsMidiConnectFailed();
            status.tone = MidiStatus::Tone::failed;
        } else {
            status.text = s.settingsMidiStatusNone();
        }
        // The refresh button is set after the three cases, so it is offered in each of them, also
        // when there is no device to choose.
        status.refresh = MiniButton{s.settingsMidiRefresh(), [midi] { midi->refresh(); }};
        out.push_back(std::move(status));
    } else {
        out.push_back(TextNote{s.settingsMidiUnavailable()});
    }

    out.push_back(SectionHeader{s.settingsSectionSound(), false});
    out.push_back(chordVoicingRow(QStringLiteral("audio.chordVoicing"), c, s));
    std::vector<std::pair<int, QString>> buffers;
    for (int frames : {256, 512, 1024, 2048})
        buffers.emplace_back(frames, bufferSizeLabel(frames));
    out.push_back(row(QStringLiteral("audio.bufferSize"), RowShape::standard, s.settingsAudioBuffer(),
                      s.settingsAudioBufferHint(),
                      choiceOf<int>(buffers, a.audioBufferFrames, [&c](int v) { c.setAudioBufferFrames(v); })));

    // Latency is kept per audio output, under a key made from the current device. The callback
    // holds that key by value, so a change is stored for the output shown when the tab was built,
    // even if another has become current since.
    const QString key = audioOutputKey(in.outputDevice);
    const QString name = in.outputDevice ? in.outputDevice->name : QString();
    QString hint = s.settingsAudioLatencyHint();
    // Only a device with a name adds a second line to the hint; with no device, or a nameless one,
    // the general text stands alone.
    if (!name.isEmpty())
        hint += u'\n' + s.settingsAudioLatencyDevice(name);
    out.push_back(row(QStringLiteral("audio.latency"), RowShape::standard, s.settingsAudioLatency(), hint,
                      Stepper{double(a.latencyMsFor(key)), QStringLiteral("ms"), 10.0, 60.0, [&c, key](double v) {
                                  // The stepper works with doubles but the setting holds whole
                                  // milliseconds. lround rounds halves away from zero, so 12.5 is
                                  // stored as 13, where a plain cast would cut it to 12.
                                  c.setAudioLatencyMs(key, int(std::lround(v)));
                              }}));
    std::function<void()> resetSoundFont = in.resetSoundFont;
    // When the caller gives no reset of its own, the button just clears the stored path. A
    // caller's action can do more, as SettingsPicks does when it has the engine load the program's
    // own bank first.
    if (!resetSoundFont)
        resetSoundFont = [&c] { c.setSoundFontPath(std::nullopt); };
    Row soundFont = row(QStringLiteral("audio.soundFont"), RowShape::wide, s.settingsSoundFont(),
                        s.settingsSoundFontHint(),
                        folderField(a.soundFontPath, s.settingsSoundFontNone(), s, in.chooseSoundFont,
                                    std::move(resetSoundFont)));
    // Shown under the row: the text for a SoundFont that failed to load or is missing, as
    // SettingsPicks keeps it.
    soundFont.below = in.soundFontProblem;
    out.push_back(std::move(soundFont));
    return out;
}

std::vector<Entry> tabEntries(int index, const TabInputs& in, const QvStrings& s)
{
    // The cases are derived from Tab, so reordering that enumeration needs no change here. An
    // index that matches no tab, such as -1, gives an empty list.
    switch (index) {
    case int(Tab::general): return generalTab(in, s);
    case int(Tab::print): return printTab(in, s);
    case int(Tab::appearance): return appearanceTab(in, s);
    case int(Tab::audio): return audioTab(in, s);
    default: return {};
    }
}

// Splits a hint into runs of plain text and runs of music symbols, in order and without loss:
// joined together, the runs give the hint again. "a ♪‿♪ b" becomes "a ", "♪‿♪" and " b", with only
// the middle one marked as symbols. An empty hint gives no runs.
std::vector<HintRun> musicSymbolRuns(const QString& hint)
{
    // The plus sign takes neighbouring symbols as one match, so notes joined by a tie stay in a
    // single run. The expression is static to be compiled only once.
    static const QRegularExpression symbols(QStringLiteral("[♪♩♫♬‿]+"));
    std::vector<HintRun> runs;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = symbols.globalMatch(hint); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // at is the end of the previous match. Text is added only when there is some between the
        // two, so a hint that starts with a symbol does not begin with an empty run.
        if (m.capturedStart() > at)
            runs.push_back({hint.mid(at, m.capturedStart() - at), false});
        runs.push_back({m.captured(), true});
        at = m.capturedEnd();
    }
    // The text after the last symbol, or the whole hint when it has no symbols, as at is then
    // still 0.
    if (at < hint.size())
        runs.push_back({hint.mid(at), false});
    return runs;
}

} // namespace settings_dialog
