/*
 * Pins the settings record as a value: what a fresh one holds, how a patch turns one record into
 * another, when two records are equal and hash alike, and how enumerators map to names. Where a
 * test needs changed values, it fills an AppSettings::Patch with the fields under test and
 * inspects the record that copyWith returns, while the record it was called on stays const. Two
 * tables over the same 68 field names, one for the defaults and one for equality and hash, have to
 * grow together. The tests share no mutable state, so their order does not matter.
 */
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <limits>
#include <string>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace app_settings_test {

namespace {

// Builds the starting record for CopyWithNullableTextRules by patching the defaults, in which all
// these texts are absent. Each one must be present here, or a row expecting a clear flag to remove
// it would pass without proving anything.
AppSettings withStartPreset()
{
    AppSettings::Patch p;
    // Path and bookmark go into the same patch, and both must arrive: a bookmark is dropped when a
    // new path comes without one, not when the two come together. The first row of the table below
    // checks this.
    p.startPresetPath = QStringLiteral("/presets/old.vrn");
    p.startPresetBookmark = QStringLiteral("bm-old");
    p.presetsFolderPath = QStringLiteral("/presets");
    p.presetsFolderBookmark = QStringLiteral("bm-folder");
    p.projectFolderPath = QStringLiteral("/projects");
    p.midiDeviceId = QStringLiteral("dev-1");
    p.midiDeviceName = QStringLiteral("Keys");
    return AppSettings::defaults().copyWith(p);
}

}  // namespace

// Separates what is stored from what is read: the two raw fields are absent in the defaults, and
// the accessors supply the value to use in that case.
TEST(AppSettings, DefaultsReadLyricsShownAndStartViewAsk)
{
    const AppSettings& d = AppSettings::defaults();
    // Absent is a state of its own. An absent showLyricsRaw reads as true through showLyrics(),
    // yet a record that stores true is unequal to this one, as the equality table further down
    // requires.
    EXPECT_FALSE(d.showLyricsRaw.has_value());
    EXPECT_FALSE(d.startViewRaw.has_value());
    EXPECT_TRUE(d.showLyrics());
    EXPECT_EQ(d.startView(), StartView::ask);
    EXPECT_EQ(d.noteStyle, NoteStyle::sebastian);
    EXPECT_EQ(d.schemeName, QvSchemeName::hell);
    EXPECT_EQ(d.noteInputScheme, NoteInputScheme::varnel);
    EXPECT_EQ(d.audioBufferFrames, 512);
    EXPECT_EQ(d.zwischenspeicherMinuten, 2);
    EXPECT_DOUBLE_EQ(d.reverbRoomSize, 0.35);
    EXPECT_EQ(&AppSettings::defaults(), &d);  // one shared instance
    // A record built directly must match the shared one, so code may start from either.
    EXPECT_EQ(AppSettings{}, d);
}

// The published default of every field; the store's fallbacks and the factory reset take them from here.
TEST(AppSettings, EveryFieldStartsAtItsPublishedDefault)
{
    const AppSettings& d = AppSettings::defaults();
    // Each row holds a field name and a comparison already worked out, so a failure prints the
    // name but not the value found. For the optional fields, the leading "!" asks whether the
    // value is absent, not whether it is zero: a dialog position of 0.0 would fail its row. The
    // exact comparison of doubles works because a default such as 0.35 is stored and compared
    // without any arithmetic in between.
    const std::pair<const char*, bool> checks[] = {
        {"noteStyle", d.noteStyle == NoteStyle::sebastian},
        {"chordVoicing", d.chordVoicing == ChordVoicingStyle::smooth},
        {"showNotationInModeA", d.showNotationInModeA},
        {"showNotationInModeB", d.showNotationInModeB},
        {"defaultTempoBpm", d.defaultTempoBpm == 120},
        {"instrumentPatch", d.instrumentPatch == 0},
        {"metronomeOn", !d.metronomeOn},
        {"autoChordOn", d.autoChordOn},
        {"ownNotesAudioOn", d.ownNotesAudioOn},
        {"countInBars", d.countInBars == 1.0},
        {"globalModus", d.globalModus == SongModus::modeA},
        {"showShortcutHints", d.showShortcutHints},
        {"languagePrompted", !d.languagePrompted},
        {"tutorialAtStart", d.tutorialAtStart},
        {"askTitleOnNewSong", d.askTitleOnNewSong},
        {"autoUpdateCheck", d.autoUpdateCheck},
        {"activeNoteValue", d.activeNoteValue == 1.0},
        {"activeTupletRatio", d.activeTupletRatio == 1},
        {"subdivisionsPerBeat", d.subdivisionsPerBeat == 2.0},
        {"zoomLevel", d.zoomLevel == 1.0},
        {"zoomFitMode", !d.zoomFitMode},
        {"language", d.language == AppLanguage::de},
        {"keyboardLayout", d.keyboardLayout == KeyboardLayout::german},
        {"showTitleAndComposerInPrint", d.showTitleAndComposerInPrint},
        {"showManualNotesHint", d.showManualNotesHint},
        {"reverseTempoSwipe", d.reverseTempoSwipe},
        {"showRepeatedHeaders", !d.showRepeatedHeaders},
        {"slashesActive", !d.slashesActive},
        {"printRowDensity", d.printRowDensity == PrintRowDensity::expanded},
        {"accidentalDisplayMode", d.accidentalDisplayMode == AccidentalDisplayMode::keyBased},
        {"halfDiminishedStyle", d.halfDiminishedStyle == HalfDiminishedStyle::symbol},
        {"useInternationalNoteNames", d.useInternationalNoteNames},
        {"schemeName", d.schemeName == QvSchemeName::hell},
        {"chordColorPreset", d.chordColorPreset == ChordColorPreset::blaugrau},
        {"chordColorWithGradient", d.chordColorWithGradient},
        {"harmonySevenths", !d.harmonySevenths},
        {"invertZoomDirection", !d.invertZoomDirection},
        {"settingsDialogPosX", !d.settingsDialogPosX},
        {"settingsDialogPosY", !d.settingsDialogPosY},
        {"projectFolderPath", !d.projectFolderPath},
        {"midiDeviceId", !d.midiDeviceId},
        {"midiDeviceName", !d.midiDeviceName},
        {"startPresetPath", !d.startPresetPath},
        {"startPresetBookmark", !d.startPresetBookmark},
        {"presetsFolderPath", !d.presetsFolderPath},
        {"presetsFolderBookmark", !d.presetsFolderBookmark},
        {"soundFontPath", !d.soundFontPath},
        {"startupMode", d.startupMode == AppStartupMode::startPreset},
        {"startViewRaw", !d.startViewRaw},
        {"noteInputScheme", d.noteInputScheme == NoteInputScheme::varnel},
        {"syncopationSingleGlyph", d.syncopationSingleGlyph},
        {"lyricsFontSize", d.lyricsFontSize == 13.0},
        {"lyricsFont", d.lyricsFont == LyricsFont::sans},
        {"showLyricsRaw", !d.showLyricsRaw},
        {"titleFontSize", d.titleFontSize == 34.0},
        {"topBarScale", d.topBarScale == 1.0},
        {"songBarScale", d.songBarScale == 1.0},
        {"printMarginTopMm", d.printMarginTopMm == 0.0},
        {"printMarginBottomMm", d.printMarginBottomMm == 0.0},
        {"printMarginLeftMm", d.printMarginLeftMm == 0.0},
        {"printMarginRightMm", d.printMarginRightMm == 0.0},
        {"reverbOn", !d.reverbOn},
        {"reverbRoomSize", d.reverbRoomSize == 0.35},
        {"reverbDamp", d.reverbDamp == 0.6},
        {"reverbMix", d.reverbMix == 0.2},
        {"audioBufferFrames", d.audioBufferFrames == 512},
        {"audioLatencyByDevice", d.audioLatencyByDevice.empty()},
        {"zwischenspeicherMinuten", d.zwischenspeicherMinuten == 2},
    };
    // Counts the rows of this table, not the members of AppSettings, so a field added there does
    // not trip it. A new field needs a row here and one in EveryFieldTakesPartInEqualityAndHash,
    // with both counts raised.
    static_assert(std::size(checks) == 68);
    // EXPECT rather than ASSERT lets the loop go on after a wrong default, so one run names all of
    // them.
    for (const auto& [field, ok] : checks)
        EXPECT_TRUE(ok) << field;
}

// The clear flags and the rule that a bookmark follows its path.
TEST(AppSettings, CopyWithNullableTextRules)
{
    // One patch and the seven texts expected after applying it, where std::nullopt means the field
    // must be absent. The rows fill these members by position and all seven have the same type, so
    // two swapped columns still compile; keep the order of this declaration.
    struct Case {
        const char* name;
        AppSettings::Patch patch;
        std::optional<QString> startPath, startBookmark, folderPath, folderBookmark, project, midiId, midiName;
    };
    // Lets a row build its patch inside the initializer: it starts from an empty patch, hands it
    // to the row's lambda and returns the result. Whatever the lambda leaves alone means "keep the
    // old value".
    auto patch = [](auto fill) {
        AppSettings::Patch p;
        fill(p);
        return p;
    };
    // These repeat the texts set in withStartPreset and stand for "unchanged" in the rows. Change
    // a text in one place and it must change in the other.
    const QString oldStart = QStringLiteral("/presets/old.vrn"), oldBm = QStringLiteral("bm-old");
    const QString oldFolder = QStringLiteral("/presets"), oldFolderBm = QStringLiteral("bm-folder");
    const QString project = QStringLiteral("/projects"), id = QStringLiteral("dev-1"), name = QStringLiteral("Keys");
    // The rows spell out all seven results, not just the field being patched, so a rule that
    // spills over shows up, such as a new start path that also drops the folder bookmark. The
    // bookmark rule works in one direction: a new path alone removes the old bookmark, while a new
    // bookmark alone leaves the path in place.
    const Case cases[] = {
        {"unrelated field keeps paths and bookmarks", patch([](auto& p) { p.tutorialAtStart = false; }), oldStart,
         oldBm, oldFolder, oldFolderBm, project, id, name},
        {"new start path alone drops the bookmark",
         patch([](auto& p) { p.startPresetPath = QStringLiteral("/presets/new.vrn"); }),
         QStringLiteral("/presets/new.vrn"), std::nullopt, oldFolder, oldFolderBm, project, id, name},
        {"new start bookmark alone keeps the path",
         patch([](auto& p) { p.startPresetBookmark = QStringLiteral("bm-new"); }), oldStart,
         QStringLiteral("bm-new"), oldFolder, oldFolderBm, project, id, name},
        {"clearStartPreset wins over a given path", patch([](auto& p) {
             // The patch both clears and sets the path, and the clear flag decides: path and
             // bookmark end up absent instead of "/presets/new.vrn". The order of these two
             // assignments has no influence, since copyWith sees just the finished patch.
             p.clearStartPreset = true;
             p.startPresetPath = QStringLiteral("/presets/new.vrn");
         }),
         std::nullopt, std::nullopt, oldFolder, oldFolderBm, project, id, name},
        {"new folder path alone drops the folder bookmark",
         patch([](auto& p) { p.presetsFolderPath = QStringLiteral("/elsewhere"); }), oldStart, oldBm,
         QStringLiteral("/elsewhere"), std::nullopt, project, id, name},
        {"clearPresetsFolder clears path and bookmark", patch([](auto& p) { p.clearPresetsFolder = true; }),
         oldStart, oldBm, std::nullopt, std::nullopt, project, id, name},
        {"clearProjectFolder wins over a given path", patch([](auto& p) {
             // The same precedence for the project folder. It has no bookmark beside it, so one
             // column changes here where the start preset changes two.
             p.clearProjectFolder = true;
             p.projectFolderPath = QStringLiteral("/other");
         }),
         oldStart, oldBm, oldFolder, oldFolderBm, std::nullopt, id, name},
        {"clearMidiDevice clears id and name", patch([](auto& p) { p.clearMidiDevice = true; }), oldStart, oldBm,
         oldFolder, oldFolderBm, project, std::nullopt, std::nullopt},
    };
    // One const record serves all rows. copyWith returns a new record, so no row sees the changes
    // of the row before it.
    const AppSettings start = withStartPreset();
    for (const Case& c : cases) {
        // Adds the row's name to each failure below; without it the seven checks would look the
        // same for all rows.
        SCOPED_TRACE(c.name);
        const AppSettings s = start.copyWith(c.patch);
        // Both sides are optionals, so a text that is present but wrong and a text that is absent
        // when expected both fail.
        EXPECT_EQ(s.startPresetPath, c.startPath);
        EXPECT_EQ(s.startPresetBookmark, c.startBookmark);
        EXPECT_EQ(s.presetsFolderPath, c.folderPath);
        EXPECT_EQ(s.presetsFolderBookmark, c.folderBookmark);
        EXPECT_EQ(s.projectFolderPath, c.project);
        EXPECT_EQ(s.midiDeviceId, c.midiId);
        EXPECT_EQ(s.midiDeviceName, c.midiName);
    }
}

// A field left out of a patch means "keep", so a patch cannot say "make this absent" unless the
// field has a clear flag. The dialog positions and the two raw fields have none: once set,
// copyWith can replace their value but not remove it.
TEST(AppSettings, CopyWithChangesOnlyWhatIsGivenAndNeverMakesPositionsAbsent)
{
    AppSettings::Patch p;
    p.settingsDialogPosX = 10.0;
    // This value and the start view below differ from what the accessors return for an absent
    // field (true and ask), so the checks can tell a stored value from the fallback.
    p.showLyricsRaw = false;
    p.startViewRaw = StartView::notes;
    const AppSettings s = AppSettings::defaults().copyWith(p);
    // Compares an optional with a plain number, which fails for an absent value as well as for a
    // wrong one.
    EXPECT_EQ(s.settingsDialogPosX, 10.0);
    EXPECT_FALSE(s.showLyrics());
    EXPECT_EQ(s.startView(), StartView::notes);
    // An empty patch keeps every set value: those fields have no clear flag.
    EXPECT_EQ(s.copyWith({}), s);
    // Shows that the patch had an effect; otherwise the comparison above could pass on two
    // untouched default records.
    EXPECT_NE(s, AppSettings::defaults());
}

// Two devices' worth of history must not matter: maps with the same entries make equal records,
// whatever order the entries came in.
TEST(AppSettings, EqualityAndHashIgnoreTheLatencyMapsInsertionOrder)
{
    LatencyMap first;
    first[QStringLiteral("usb")] = 12;
    first[QStringLiteral("hdmi")] = 40;
    first[QStringLiteral("builtin")] = 5;
    // The same three entries as in the first map, inserted in reverse.
    LatencyMap second;
    second[QStringLiteral("builtin")] = 5;
    second[QStringLiteral("hdmi")] = 40;
    second[QStringLiteral("usb")] = 12;

    AppSettings::Patch a, b;
    a.audioLatencyByDevice = first;
    b.audioLatencyByDevice = second;
    const AppSettings sa = AppSettings::defaults().copyWith(a);
    const AppSettings sb = AppSettings::defaults().copyWith(b);
    EXPECT_EQ(sa, sb);
    // Equal records must have equal hashes, or a hashed container could miss a key it holds. Qt's
    // containers use qHash and the standard ones use std::hash, so both are checked.
    EXPECT_EQ(qHash(sa), qHash(sb));
    EXPECT_EQ(std::hash<AppSettings>{}(sa), std::hash<AppSettings>{}(sb));

    // Only the value changes, from 12 to 13, while keys and entry count stay the same. Equality
    // therefore has to compare the values too.
    second[QStringLiteral("usb")] = 13;
    b.audioLatencyByDevice = second;
    EXPECT_NE(sa, AppSettings::defaults().copyWith(b));
}

// Every field takes part in equality: a record differing in any one field is unequal and (here)
// hashes differently from the defaults.
TEST(AppSettings, EveryFieldTakesPartInEqualityAndHash)
{
    using P = AppSettings::Patch;
    // Each row changes one field to something other than its default, for example the tempo from
    // 120 to 99. Some rows pick the value closest to "absent" on purpose of the check: a dialog
    // position of 0.0, a start view of ask and lyrics set to true read like the fallback, but
    // still must count as different from an absent field. The lambdas capture nothing, which is
    // what lets them convert to the plain function pointers of this table.
    const std::pair<const char*, void (*)(P&)> changes[] = {
        {"noteStyle", [](P& p) { p.noteStyle = NoteStyle::ovals; }},
        {"chordVoicing", [](P& p) { p.chordVoicing = ChordVoicingStyle::rich; }},
        {"showNotationInModeA", [](P& p) { p.showNotationInModeA = false; }},
        {"showNotationInModeB", [](P& p) { p.showNotationInModeB = false; }},
        {"defaultTempoBpm", [](P& p) { p.defaultTempoBpm = 99; }},
        {"instrumentPatch", [](P& p) { p.instrumentPatch = 5; }},
        {"metronomeOn", [](P& p) { p.metronomeOn = true; }},
        {"autoChordOn", [](P& p) { p.autoChordOn = false; }},
        {"ownNotesAudioOn", [](P& p) { p.ownNotesAudioOn = false; }},
        {"countInBars", [](P& p) { p.countInBars = 2.0; }},
        {"globalModus", [](P& p) { p.globalModus = SongModus::modeB; }},
        {"showShortcutHints", [](P& p) { p.showShortcutHints = false; }},
        {"languagePrompted", [](P& p) { p.languagePrompted = true; }},
        {"tutorialAtStart", [](P& p) { p.tutorialAtStart = false; }},
        {"askTitleOnNewSong", [](P& p) { p.askTitleOnNewSong = false; }},
        {"autoUpdateCheck", [](P& p) { p.autoUpdateCheck = false; }},
        {"activeNoteValue", [](P& p) { p.activeNoteValue = 0.5; }},
        {"activeTupletRatio", [](P& p) { p.activeTupletRatio = 3; }},
        {"subdivisionsPerBeat", [](P& p) { p.subdivisionsPerBeat = 4.0; }},
        {"zoomLevel", [](P& p) { p.zoomLevel = 1.5; }},
        {"zoomFitMode", [](P& p) { p.zoomFitMode = true; }},
        {"language", [](P& p) { p.language = AppLanguage::it; }},
        {"keyboardLayout", [](P& p) { p.keyboardLayout = KeyboardLayout::us; }},
        {"showTitleAndComposerInPrint", [](P& p) { p.showTitleAndComposerInPrint = false; }},
        {"showManualNotesHint", [](P& p) { p.showManualNotesHint = false; }},
        {"reverseTempoSwipe", [](P& p) { p.reverseTempoSwipe = false; }},
        {"showRepeatedHeaders", [](P& p) { p.showRepeatedHeaders = true; }},
        {"slashesActive", [](P& p) { p.slashesActive = true; }},
        {"printRowDensity", [](P& p) { p.printRowDensity = PrintRowDensity::compact; }},
        {"accidentalDisplayMode", [](P& p) { p.accidentalDisplayMode = AccidentalDisplayMode::chordBased; }},
        {"halfDiminishedStyle", [](P& p) { p.halfDiminishedStyle = HalfDiminishedStyle::minorSevenFlatFive; }},
        {"useInternationalNoteNames", [](P& p) { p.useInternationalNoteNames = false; }},
        {"schemeName", [](P& p) { p.schemeName = QvSchemeName::dunkel; }},
        {"chordColorPreset", [](P& p) { p.chordColorPreset = ChordColorPreset::sageMint; }},
        {"chordColorWithGradient", [](P& p) { p.chordColorWithGradient = false; }},
        {"harmonySevenths", [](P& p) { p.harmonySevenths = true; }},
        {"invertZoomDirection", [](P& p) { p.invertZoomDirection = true; }},
        {"settingsDialogPosX", [](P& p) { p.settingsDialogPosX = 0.0; }},
        {"settingsDialogPosY", [](P& p) { p.settingsDialogPosY = 0.0; }},
        {"projectFolderPath", [](P& p) { p.projectFolderPath = QString(); }},
        {"midiDeviceId", [](P& p) { p.midiDeviceId = QStringLiteral("x"); }},
        {"midiDeviceName", [](P& p) { p.midiDeviceName = QStringLiteral("x"); }},
        {"startPresetPath", [](P& p) { p.startPresetPath = QStringLiteral("x"); }},
        {"startPresetBookmark", [](P& p) { p.startPresetBookmark = QStringLiteral("x"); }},
        {"presetsFolderPath", [](P& p) { p.presetsFolderPath = QStringLiteral("x"); }},
        {"presetsFolderBookmark", [](P& p) { p.presetsFolderBookmark = QStringLiteral("x"); }},
        {"soundFontPath", [](P& p) { p.soundFontPath = QStringLiteral("x"); }},
        {"startupMode", [](P& p) { p.startupMode = AppStartupMode::lastProject; }},
        {"startViewRaw", [](P& p) { p.startViewRaw = StartView::ask; }},
        {"noteInputScheme", [](P& p) { p.noteInputScheme = NoteInputScheme::dorico; }},
        {"syncopationSingleGlyph", [](P& p) { p.syncopationSingleGlyph = false; }},
        {"lyricsFontSize", [](P& p) { p.lyricsFontSize = 14.0; }},
        {"lyricsFont", [](P& p) { p.lyricsFont = LyricsFont::handwritten; }},
        {"showLyricsRaw", [](P& p) { p.showLyricsRaw = true; }},
        {"titleFontSize", [](P& p) { p.titleFontSize = 40.0; }},
        {"topBarScale", [](P& p) { p.topBarScale = 1.05; }},
        {"songBarScale", [](P& p) { p.songBarScale = 1.05; }},
        {"printMarginTopMm", [](P& p) { p.printMarginTopMm = 1.0; }},
        {"printMarginBottomMm", [](P& p) { p.printMarginBottomMm = 1.0; }},
        {"printMarginLeftMm", [](P& p) { p.printMarginLeftMm = 1.0; }},
        {"printMarginRightMm", [](P& p) { p.printMarginRightMm = 1.0; }},
        {"reverbOn", [](P& p) { p.reverbOn = true; }},
        {"reverbRoomSize", [](P& p) { p.reverbRoomSize = 0.5; }},
        {"reverbDamp", [](P& p) { p.reverbDamp = 0.5; }},
        {"reverbMix", [](P& p) { p.reverbMix = 0.5; }},
        {"audioBufferFrames", [](P& p) { p.audioBufferFrames = 1024; }},
        {"audioLatencyByDevice", [](P& p) { p.audioLatencyByDevice = LatencyMap{{QStringLiteral("a"), 1}}; }},
        {"zwischenspeicherMinuten", [](P& p) { p.zwischenspeicherMinuten = 0; }},
    };
    // The same row count as in EveryFieldStartsAtItsPublishedDefault; the two move together.
    static_assert(std::size(changes) == 68);
    const AppSettings& d = AppSettings::defaults();
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // A fresh patch for each row keeps the change to a single field, so a failure points at
        // exactly that field.
        P p;
        change(p);
        const AppSettings s = d.copyWith(p);
        EXPECT_NE(s, d);
        // Unequal records may share a hash in general. This line holds for the values chosen in
        // the table and is no guarantee that other code may build on.
        EXPECT_NE(qHash(s), qHash(d));
        // Applies the same patch a second time and expects an equal record with an equal hash,
        // which rules out an equality that merely compares identity.
        EXPECT_EQ(s, d.copyWith(p));
        EXPECT_EQ(qHash(s), qHash(d.copyWith(p)));
    }
}

// By the rules of floating point, NaN is unequal to itself, so a plain memberwise comparison would
// make such a record differ from its own copy. Equality here has to treat two NaNs as the same
// value.
TEST(AppSettings, NaNNeverMakesARecordUnequalToItself)
{
    AppSettings::Patch p;
    // One NaN goes into a plain double and one into an optional double, since the two kinds of
    // field can be compared by different code.
    p.zoomLevel = std::numeric_limits<double>::quiet_NaN();
    p.settingsDialogPosX = std::numeric_limits<double>::quiet_NaN();
    const AppSettings s = AppSettings::defaults().copyWith(p);
    EXPECT_EQ(s, s);
    // Compares with a copy, so a shortcut that returns true for the same address is not enough to
    // pass.
    EXPECT_EQ(s, AppSettings(s));
    EXPECT_EQ(qHash(s), qHash(AppSettings(s)));
    // NaN matches NaN but no ordinary number: the defaults have a zoom of 1.0 and stay unequal.
    EXPECT_NE(s, AppSettings::defaults());

    // +0 and -0 are the same number, so they are equal and hash alike.
    AppSettings::Patch zero, negativeZero;
    zero.printMarginTopMm = 0.0;
    // The two zeros differ in their sign bit. A hash taken from the raw bits would give two
    // results for records that compare equal.
    negativeZero.printMarginTopMm = -0.0;
    EXPECT_EQ(AppSettings::defaults().copyWith(zero), AppSettings::defaults().copyWith(negativeZero));
    EXPECT_EQ(qHash(AppSettings::defaults().copyWith(zero)), qHash(AppSettings::defaults().copyWith(negativeZero)));
}

// A lookup without a match yields 0, so a caller needs no check of its own, but it also cannot
// tell a missing entry from a stored latency of 0.
TEST(AppSettings, LatencyForAKeyWithoutEntryIsZero)
{
    AppSettings::Patch p;
    p.audioLatencyByDevice = LatencyMap{{QStringLiteral("usb"), 25}};
    const AppSettings s = AppSettings::defaults().copyWith(p);
    EXPECT_EQ(s.latencyMsFor(QStringLiteral("usb")), 25);
    EXPECT_EQ(s.latencyMsFor(QStringLiteral("hdmi")), 0);
    EXPECT_EQ(s.latencyMsFor(QString()), 0);
}

// valueName gives the bare enumerator, while debugText puts the type and a dot in front. The
// FromName functions go the other way and return an empty optional for a text they do not know,
// leaving the fallback to the caller.
TEST(AppSettings, EnumerationNamesAreExactAndCaseSensitive)
{
    EXPECT_EQ(valueName(QvSchemeName::hellRuhig), QStringLiteral("hellRuhig"));
    EXPECT_EQ(debugText(StartView::ask), QStringLiteral("StartView.ask"));
    EXPECT_EQ(debugText(MidiInputMode::stepTime), QStringLiteral("MidiInputMode.stepTime"));
    EXPECT_EQ(valueName(AppLanguage::it), QStringLiteral("it"));
    EXPECT_EQ(noteStyleFromName(QStringLiteral("petaluma")), NoteStyle::petaluma);
    // Differs from the line above by one capital letter, which is enough to lose the match.
    EXPECT_EQ(noteStyleFromName(QStringLiteral("Petaluma")), std::nullopt);
    EXPECT_EQ(appLanguageFromName(QStringLiteral("EN")), std::nullopt);
    EXPECT_EQ(chordColorPresetFromName(QStringLiteral("warmsand")), std::nullopt);
    EXPECT_EQ(appStartupModeFromName(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(startViewFromName(QStringLiteral("Ask")), std::nullopt);
    // Every stored name, both ways, is pinned through the store (app_settings_store_test).
}

}  // namespace app_settings_test
