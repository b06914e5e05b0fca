/*
 * Drives AppSettingsStore from both ends: records are saved and the resulting keys inspected, and
 * hand-made stored values are loaded and the resulting record inspected. FakePreferencesStore lets
 * a test plant raw values, count reads, writes and flushes, or make a flush fail; the tests that
 * use an INI file send the values through text as well. Key names, enumeration names and expected
 * numbers are literals here, so a renamed key or a shifted default shows up as a failure. The
 * tests share just the two key sets and the captured warning lines, which a logging test clears
 * before it saves.
 */
#include "settings/app_settings_store.h"
#include "settings/every_setting_changed.h"
#include "settings/fake_preferences_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/enum_name_rows.h"
#include "support/qstring_printer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace app_settings_store_test {

namespace {

// The stored keys, spelled out here rather than taken from the store.
const std::set<QString>& expectedKeys()
{
    // Built on the first call and handed out by reference afterwards. A test that needs a smaller
    // set has to copy it first, as the one that erases the nullable keys does.
    static const std::set<QString> keys = [] {
        std::set<QString> k;
        // The names are listed without the "qv." prefix, which is added on insertion. A new
        // setting needs its name here, or the tests that compare whole key sets fail on the extra
        // key.
        for (const char* name :
             {"noteStyle", "chordVoicing", "showNotationInModeA", "showNotationInModeB", "globalModus",
              "showShortcutHints", "showRepeatedHeaders", "reverseTempoSwipe", "languagePrompted", "tutorialAtStart",
              "askTitleOnNewSong", "autoUpdateCheck", "activeNoteValue", "subdivisionsPerBeat", "language",
              "keyboardLayout", "slashesActive", "zoomLevel", "zoomFitMode", "printRowDensity", "lyricsFontSize",
              "lyricsFont", "showLyrics", "titleFontSize", "topBarScale", "songBarScale", "printMarginTopMm",
              "printMarginBottomMm", "printMarginLeftMm", "printMarginRightMm", "reverbOn", "reverbRoomSize",
              "reverbDamp", "reverbMix", "audioBufferFrames", "audioLatencyByDevice", "zwischenspeicherMinuten",
              "accidentalDisplayMode", "halfDiminishedStyle", "useInternationalNoteNames", "schemeName",
              "chordColorPreset", "chordColorWithGradient", "harmonySevenths", "invertZoomDirection",
              "instrumentPatch", "settingsDialogPosX", "settingsDialogPosY", "projectFolderPath", "midiDeviceId",
              "midiDeviceName", "startPresetPath", "startPresetBookmark", "presetsFolderPath",
              "presetsFolderBookmark", "startupMode", "startView", "metronomeOn", "autoChordOn", "ownNotesAudioOn",
              "countInBars", "noteInputScheme", "syncopationSingleGlyph", "soundFontPath"})
            k.insert(QStringLiteral("qv.") + QLatin1StringView(name));
        return k;
    }();
    return keys;
}

// Keys that exist only while their setting has a value: saving a record without one removes the
// key instead of writing a placeholder. Each entry must also be in expectedKeys(), since erasing a
// misspelled name from the copy would do nothing and leave the real key expected. The entries
// carry the full prefix because they are compared with stored keys directly.
const std::set<QString> kNullableKeys{
    QStringLiteral("qv.showLyrics"),          QStringLiteral("qv.startView"),
    QStringLiteral("qv.settingsDialogPosX"),  QStringLiteral("qv.settingsDialogPosY"),
    QStringLiteral("qv.projectFolderPath"),   QStringLiteral("qv.midiDeviceId"),
    QStringLiteral("qv.midiDeviceName"),      QStringLiteral("qv.startPresetPath"),
    QStringLiteral("qv.startPresetBookmark"), QStringLiteral("qv.presetsFolderPath"),
    QStringLiteral("qv.presetsFolderBookmark"), QStringLiteral("qv.soundFontPath")};

// Looks straight into the fake's map, so calling it does not disturb the read counts that a test
// may check afterwards.
std::set<QString> keysOf(const FakePreferencesStore& fake)
{
    // The list is kept in a variable because both iterators must come from the same one; two calls
    // to keys() would give iterators into two different temporaries.
    const QStringList list = fake.values.keys();
    return {list.begin(), list.end()};
}

// Captures the warnings written while it lives.
class WarningCapture {
public:
    // Qt hands back the handler that was active before, and the destructor puts it back. That also
    // happens when an ASSERT leaves the test early, so later tests log as usual.
    WarningCapture() { previous_ = qInstallMessageHandler(&WarningCapture::handler); }
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    // Static because Qt takes a plain function pointer as its handler, which has no object to
    // write to. The list therefore outlives each capture, and a test must clear it before counting
    // lines.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Messages of other types are dropped while a capture lives; nothing is passed on to the
        // previous handler.
        if (type == QtWarningMsg)
            lines() << message;
    }
    QtMessageHandler previous_;
};

}  // namespace

TEST(AppSettingsStore, EmptyStoreLoadsTheDefaults)
{
    FakePreferencesStore fake;
    const AppSettings loaded = AppSettingsStore(fake).load();
    EXPECT_EQ(loaded, AppSettings::defaults());
    // The raw fields tell "never stored" apart from a stored choice, so an empty store has to
    // leave them without a value.
    EXPECT_FALSE(loaded.showLyricsRaw.has_value());
    EXPECT_FALSE(loaded.startViewRaw.has_value());
}

// The two checks complement each other: the count of 1 per key catches a key that is read twice,
// and the comparison of the sets catches one that is skipped or read under an unexpected name.
TEST(AppSettingsStore, LoadReadsEveryKeyOnce)
{
    FakePreferencesStore fake;
    AppSettingsStore(fake).load();
    // Loading must not write defaults back, so the store is still empty afterwards.
    EXPECT_EQ(keysOf(fake).size(), 0u);
    std::set<QString> read;
    for (auto it = fake.reads.begin(); it != fake.reads.end(); ++it) {
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        read.insert(it.key());
    }
    EXPECT_EQ(read, expectedKeys());
}

TEST(AppSettingsStore, EveryKeyRoundTripsThroughTheFakeStore)
{
    FakePreferencesStore fake;
    AppSettingsStore store(fake);
    // The round trip needs a record that differs from the defaults. A field that save left out or
    // load ignored would come back as its default and go unnoticed if the default was what went
    // in. The nullable settings must hold values too, or their keys would be absent from the
    // comparison with the full set.
    const AppSettings s = everySettingChanged();
    ASSERT_TRUE(store.save(s));
    EXPECT_EQ(keysOf(fake), expectedKeys());
    EXPECT_EQ(store.load(), s);
    // Each save is the full set, written once per key and pushed to storage once.
    for (const QString& key : expectedKeys())
        EXPECT_EQ(fake.writes.value(key), 1) << key.toStdString();
    // Counted after the load as well, so this also shows that loading flushes nothing.
    EXPECT_EQ(fake.flushes, 1);
}

TEST(AppSettingsStore, EveryKeyRoundTripsThroughAnIniFile)
{
    // Declared before every store in the test and so destroyed after them; its destructor deletes
    // the directory together with the INI file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    const AppSettings s = everySettingChanged();
    {
        // The block ends this store before the next one opens the same path, so the settings have
        // to travel by way of the file and not inside one store object.
        QSettingsPreferencesStore prefs(path);
        ASSERT_TRUE(AppSettingsStore(prefs).save(s));
    }
    {
        QSettingsPreferencesStore prefs(path);  // a fresh reader of the file
        const QStringList keys = prefs.settings().allKeys();
        // Comparing with the whole key list also shows that nothing beyond the expected keys ended
        // up in the file.
        EXPECT_EQ(std::set<QString>(keys.begin(), keys.end()), expectedKeys());
        EXPECT_EQ(AppSettingsStore(prefs).load(), s);
    }
    // And back to the defaults: the nullable keys go, and the file loads as the defaults again.
    {
        // This save goes over a file that already holds every key, so the nullable ones must be
        // actively removed; merely not writing them would leave the old values to be loaded again.
        QSettingsPreferencesStore prefs(path);
        ASSERT_TRUE(AppSettingsStore(prefs).save(AppSettings::defaults()));
    }
    QSettingsPreferencesStore prefs(path);
    for (const QString& key : kNullableKeys)
        EXPECT_FALSE(prefs.settings().contains(key)) << key.toStdString();
    EXPECT_EQ(AppSettingsStore(prefs).load(), AppSettings::defaults());
}

TEST(AppSettingsStore, SavingTheDefaultsRemovesTheNullableKeys)
{
    FakePreferencesStore fake;
    AppSettingsStore store(fake);
    // Puts every key in place first. Without this save the nullable keys would be missing anyway,
    // and the second save would prove nothing about removal.
    store.save(everySettingChanged());
    store.save(AppSettings::defaults());
    // A copy, because the shared set must stay complete for the other tests. After the loop it
    // lacks the twelve nullable keys, which is what a save of the defaults should leave.
    std::set<QString> expected = expectedKeys();
    for (const QString& key : kNullableKeys)
        expected.erase(key);
    EXPECT_EQ(keysOf(fake), expected);
    EXPECT_EQ(store.load(), AppSettings::defaults());
}

// An id without a name does not come back exactly as it went in: the patch leaves the name unset,
// and the loaded record has a name that is present but empty.
TEST(AppSettingsStore, MidiDeviceWithoutNameIsStoredWithAnEmptyName)
{
    AppSettings::Patch p;
    p.midiDeviceId = QStringLiteral("usb:7");
    const AppSettings s = AppSettings::defaults().copyWith(p);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        QSettingsPreferencesStore prefs(path);
        AppSettingsStore(prefs).save(s);
    }
    QSettingsPreferencesStore prefs(path);
    const AppSettings loaded = AppSettingsStore(prefs).load();
    EXPECT_EQ(loaded.midiDeviceId, QStringLiteral("usb:7"));
    // Checked before the dereference below, and needed on its own account, because only this line
    // tells an empty name from an absent one.
    ASSERT_TRUE(loaded.midiDeviceName.has_value());
    EXPECT_EQ(*loaded.midiDeviceName, QString());
}

// The name belongs to its device: a record with a name and no id (a hand-edited file can load as one)
// keeps neither key, and an earlier device's name does not stay behind.
TEST(AppSettingsStore, ADeviceNameWithoutItsIdIsNotStored)
{
    FakePreferencesStore fake;
    AppSettingsStore store(fake);
    // Stores an id and a name first, so that the second save has something to remove. The name key
    // is then asserted to exist, or its later absence would say nothing.
    ASSERT_TRUE(store.save(everySettingChanged()));
    ASSERT_TRUE(fake.values.contains(QStringLiteral("qv.midiDeviceName")));

    AppSettings::Patch p;
    p.midiDeviceName = QStringLiteral("Keys");
    // The mirror image of the id without a name: there the pair is kept with an empty name, here
    // the name is dropped because no device owns it.
    const AppSettings nameOnly = AppSettings::defaults().copyWith(p);
    ASSERT_TRUE(store.save(nameOnly));
    EXPECT_FALSE(fake.values.contains(QStringLiteral("qv.midiDeviceId")));
    EXPECT_FALSE(fake.values.contains(QStringLiteral("qv.midiDeviceName")));
    EXPECT_EQ(store.load().midiDeviceName, std::nullopt);
}

// Missing, misnamed, mistyped and out-of-set values fall back; usable values are taken as stored.
TEST(AppSettingsStore, FallbacksAndSanitising)
{
    // NaN fails every ordering comparison, so a clamp built on less-than could pass it through
    // unchanged. The cases expect the default for NaN and for infinity: an infinite reverbMix
    // loads as 0.2, not as the upper bound 1.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The stored value is a QVariant because its type matters as much as its content. The number 2
    // is no valid noteStyle, and the number 5 is no folder path, while the text "1024" is accepted
    // as a buffer size.
    struct Case {
        const char* key;
        QVariant stored;
        std::function<bool(const AppSettings&)> expect;
    };
    // Bad values take one of two ways. Values held to a range move to its nearest end, so a
    // titleFontSize of 100 loads as 72. Values with no sensible neighbour take the default: 300
    // frames become 512, and patch 129 becomes 0 rather than 128. One setting can do both:
    // subdivisionsPerBeat takes 1e-300 up to 0.25, but -2 gives the default 2. Zero depends on the
    // setting, being kept for countInBars and replaced by 1 for zoomLevel.
    const Case cases[] = {
        {"qv.noteStyle", QStringLiteral("Petaluma"), [](auto& s) { return s.noteStyle == NoteStyle::sebastian; }},
        {"qv.noteStyle", QStringLiteral("petaluma"), [](auto& s) { return s.noteStyle == NoteStyle::petaluma; }},
        {"qv.noteStyle", 2, [](auto& s) { return s.noteStyle == NoteStyle::sebastian; }},
        {"qv.globalModus", QStringLiteral("modeC"), [](auto& s) { return s.globalModus == SongModus::modeA; }},
        {"qv.noteInputScheme", QStringLiteral("dorico"),
         [](auto& s) { return s.noteInputScheme == NoteInputScheme::dorico; }},
        {"qv.startView", QStringLiteral("sometimes"), [](auto& s) { return !s.startViewRaw.has_value(); }},
        {"qv.startView", QStringLiteral("chart"), [](auto& s) { return s.startViewRaw == StartView::chart; }},
        {"qv.showLyrics", QStringLiteral("yes"), [](auto& s) { return !s.showLyricsRaw.has_value(); }},
        {"qv.metronomeOn", QStringLiteral("1"), [](auto& s) { return !s.metronomeOn; }},
        {"qv.autoChordOn", QStringLiteral("false"), [](auto& s) { return !s.autoChordOn; }},
        {"qv.audioBufferFrames", 300, [](auto& s) { return s.audioBufferFrames == 512; }},
        {"qv.audioBufferFrames", QStringLiteral("1024"), [](auto& s) { return s.audioBufferFrames == 1024; }},
        {"qv.audioBufferFrames", 1024.5, [](auto& s) { return s.audioBufferFrames == 512; }},
        {"qv.zwischenspeicherMinuten", 0, [](auto& s) { return s.zwischenspeicherMinuten == 0; }},
        {"qv.zwischenspeicherMinuten", 3, [](auto& s) { return s.zwischenspeicherMinuten == 2; }},
        {"qv.titleFontSize", 100.0, [](auto& s) { return s.titleFontSize == 72.0; }},  // the setter's range
        {"qv.titleFontSize", nan, [](auto& s) { return s.titleFontSize == 34.0; }},
        {"qv.lyricsFontSize", QStringLiteral("big"), [](auto& s) { return s.lyricsFontSize == 13.0; }},
        {"qv.zoomLevel", nan, [](auto& s) { return s.zoomLevel == 1.0; }},
        {"qv.zoomLevel", 0.0, [](auto& s) { return s.zoomLevel == 1.0; }},
        {"qv.zoomLevel", 0.7, [](auto& s) { return s.zoomLevel == 0.7; }},
        {"qv.subdivisionsPerBeat", -2.0, [](auto& s) { return s.subdivisionsPerBeat == 2.0; }},
        {"qv.subdivisionsPerBeat", nan, [](auto& s) { return s.subdivisionsPerBeat == 2.0; }},
        // Held to the grids one can choose, a whole note to sixteenths.
        {"qv.subdivisionsPerBeat", 1e-300, [](auto& s) { return s.subdivisionsPerBeat == 0.25; }},
        {"qv.subdivisionsPerBeat", 1e300, [](auto& s) { return s.subdivisionsPerBeat == 4.0; }},
        {"qv.subdivisionsPerBeat", 0.25, [](auto& s) { return s.subdivisionsPerBeat == 0.25; }},
        {"qv.subdivisionsPerBeat", 4.0, [](auto& s) { return s.subdivisionsPerBeat == 4.0; }},
        {"qv.activeNoteValue", inf, [](auto& s) { return s.activeNoteValue == 1.0; }},
        {"qv.topBarScale", 0.0, [](auto& s) { return s.topBarScale == 1.0; }},
        {"qv.songBarScale", QStringLiteral("nan"), [](auto& s) { return s.songBarScale == 1.0; }},
        {"qv.countInBars", nan, [](auto& s) { return s.countInBars == 1.0; }},
        {"qv.countInBars", -1.0, [](auto& s) { return s.countInBars == 1.0; }},
        {"qv.countInBars", 0.0, [](auto& s) { return s.countInBars == 0.0; }},  // no count-in is a choice
        // Within the reverb's range, as its setter keeps it.
        {"qv.reverbRoomSize", 1.7, [](auto& s) { return s.reverbRoomSize == 1.0; }},
        {"qv.reverbDamp", -0.2, [](auto& s) { return s.reverbDamp == 0.0; }},
        {"qv.reverbMix", inf, [](auto& s) { return s.reverbMix == 0.2; }},
        {"qv.reverbMix", nan, [](auto& s) { return s.reverbMix == 0.2; }},
        {"qv.instrumentPatch", 128, [](auto& s) { return s.instrumentPatch == 128; }},  // the drum kit
        {"qv.instrumentPatch", 129, [](auto& s) { return s.instrumentPatch == 0; }},
        {"qv.instrumentPatch", -1, [](auto& s) { return s.instrumentPatch == 0; }},
        {"qv.settingsDialogPosX", inf, [](auto& s) { return !s.settingsDialogPosX.has_value(); }},
        {"qv.settingsDialogPosY", -40.0, [](auto& s) { return s.settingsDialogPosY == -40.0; }},
        {"qv.printMarginLeftMm", nan, [](auto& s) { return s.printMarginLeftMm == 0.0; }},
        {"qv.projectFolderPath", QStringLiteral(""),
         [](auto& s) { return s.projectFolderPath == QString(); }},  // empty stays empty, not absent
        {"qv.projectFolderPath", 5, [](auto& s) { return !s.projectFolderPath.has_value(); }},
    };
    for (const Case& c : cases) {
        // The predicate reports only true or false, so the trace is what names the failing key and
        // value.
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        FakePreferencesStore fake;
        // Planted directly in the map, since going through save would allow only values that an
        // AppSettings record can hold.
        fake.values.insert(QString::fromLatin1(c.key), c.stored);
        const AppSettings loaded = AppSettingsStore(fake).load();
        EXPECT_TRUE(c.expect(loaded));
        // NaN is not equal to itself, so a record with one left in a compared number would differ
        // from itself. This catches a stray NaN in fields that the predicate does not look at.
        EXPECT_EQ(loaded, loaded);
    }
}

// Each enumeration is stored as the text of its value name. The names are written out here, so a
// swap in the program's name table fails both ways: the save writes the wrong text, the load reads
// the stored text as the wrong value.
template <typename E>
void expectStoredAs(const char* field, std::initializer_list<NameRow<E>> rows,
                    const std::function<void(AppSettings::Patch&, E)>& set,
                    const std::function<std::optional<E>(const AppSettings&)>& get)
{
    // The field name comes without its prefix and must match the stored key. The set and get
    // callbacks must reach the same setting as that key, because the two halves below connect them
    // only through the stored text.
    const QString key = QStringLiteral("qv.") + QLatin1StringView(field);
    for (const NameRow<E>& row : rows) {
        SCOPED_TRACE(std::string(field) + " " + row.name);
        AppSettings::Patch p;
        set(p, row.value);
        FakePreferencesStore written;
        // Starting from the defaults changes just the one setting, and the fresh fake holds
        // nothing from an earlier row.
        AppSettingsStore(written).save(AppSettings::defaults().copyWith(p));
        EXPECT_EQ(written.values.value(key).toString(), QString::fromLatin1(row.name));

        // A second fake, filled by hand, keeps the load independent of what save wrote. Both
        // halves are needed: for the value that is also the fallback, such as sebastian, an
        // unrecognised text would load the same, and there it is the save half that pins the name.
        FakePreferencesStore stored;
        stored.values.insert(key, QString::fromLatin1(row.name));
        // The getter returns an optional so that settings with a plain value and startViewRaw,
        // which can be absent, go through the same comparison.
        EXPECT_EQ(get(AppSettingsStore(stored).load()), std::optional<E>(row.value));
    }
}

TEST(AppSettingsStore, EveryEnumerationValueIsStoredUnderItsName)
{
    using P = AppSettings::Patch;
    using S = AppSettings;
    // The enumeration is named explicitly in these calls because neither the braced rows nor the
    // lambdas let the compiler deduce it. A new value needs a row in its table to be covered.
    expectStoredAs<NoteStyle>(
        "noteStyle",
        {{NoteStyle::ovals, "ovals"}, {NoteStyle::bravura, "bravura"}, {NoteStyle::petaluma, "petaluma"},
         {NoteStyle::sebastian, "sebastian"}},
        [](P& p, NoteStyle v) { p.noteStyle = v; }, [](const S& s) { return std::optional(s.noteStyle); });
    expectStoredAs<ChordVoicingStyle>(
        "chordVoicing",
        {{ChordVoicingStyle::block, "block"}, {ChordVoicingStyle::smooth, "smooth"}, {ChordVoicingStyle::rich, "rich"}},
        [](P& p, ChordVoicingStyle v) { p.chordVoicing = v; }, [](const S& s) { return std::optional(s.chordVoicing); });
    expectStoredAs<SongModus>(
        "globalModus", {{SongModus::modeA, "modeA"}, {SongModus::modeB, "modeB"}},
        [](P& p, SongModus v) { p.globalModus = v; }, [](const S& s) { return std::optional(s.globalModus); });
    expectStoredAs<AppLanguage>(
        "language",
        {{AppLanguage::de, "de"}, {AppLanguage::en, "en"}, {AppLanguage::es, "es"}, {AppLanguage::it, "it"}},
        [](P& p, AppLanguage v) { p.language = v; }, [](const S& s) { return std::optional(s.language); });
    expectStoredAs<KeyboardLayout>(
        "keyboardLayout", {{KeyboardLayout::german, "german"}, {KeyboardLayout::us, "us"}},
        [](P& p, KeyboardLayout v) { p.keyboardLayout = v; }, [](const S& s) { return std::optional(s.keyboardLayout); });
    expectStoredAs<PrintRowDensity>(
        "printRowDensity", {{PrintRowDensity::compact, "compact"}, {PrintRowDensity::expanded, "expanded"}},
        [](P& p, PrintRowDensity v) { p.printRowDensity = v; },
        [](const S& s) { return std::optional(s.printRowDensity); });
    expectStoredAs<LyricsFont>(
        "lyricsFont", {{LyricsFont::sans, "sans"}, {LyricsFont::handwritten, "handwritten"}},
        [](P& p, LyricsFont v) { p.lyricsFont = v; }, [](const S& s) { return std::optional(s.lyricsFont); });
    expectStoredAs<AccidentalDisplayMode>(
        "accidentalDisplayMode",
        {{AccidentalDisplayMode::chordBased, "chordBased"}, {AccidentalDisplayMode::keyBased, "keyBased"}},
        [](P& p, AccidentalDisplayMode v) { p.accidentalDisplayMode = v; },
        [](const S& s) { return std::optional(s.accidentalDisplayMode); });
    expectStoredAs<HalfDiminishedStyle>(
        "halfDiminishedStyle",
        {{HalfDiminishedStyle::symbol, "symbol"}, {HalfDiminishedStyle::minorSevenFlatFive, "minorSevenFlatFive"}},
        [](P& p, HalfDiminishedStyle v) { p.halfDiminishedStyle = v; },
        [](const S& s) { return std::optional(s.halfDiminishedStyle); });
    expectStoredAs<QvSchemeName>(
        "schemeName",
        {{QvSchemeName::dunkel, "dunkel"}, {QvSchemeName::dunkelRuhig, "dunkelRuhig"}, {QvSchemeName::hell, "hell"},
         {QvSchemeName::hellRuhig, "hellRuhig"}},
        [](P& p, QvSchemeName v) { p.schemeName = v; }, [](const S& s) { return std::optional(s.schemeName); });
    expectStoredAs<ChordColorPreset>(
        "chordColorPreset",
        {{ChordColorPreset::blaugrau, "blaugrau"}, {ChordColorPreset::warmSand, "warmSand"},
         {ChordColorPreset::sageMint, "sageMint"}},
        [](P& p, ChordColorPreset v) { p.chordColorPreset = v; },
        [](const S& s) { return std::optional(s.chordColorPreset); });
    expectStoredAs<AppStartupMode>(
        "startupMode",
        {{AppStartupMode::emptySheet, "emptySheet"}, {AppStartupMode::startPreset, "startPreset"},
         {AppStartupMode::lastProject, "lastProject"}},
        [](P& p, AppStartupMode v) { p.startupMode = v; }, [](const S& s) { return std::optional(s.startupMode); });
    // This setting is optional already, so its getter returns the field as it is. An unknown text
    // loads as no value here instead of a default, which means each of the four rows fails if its
    // name is not recognised.
    expectStoredAs<StartView>(
        "startView",
        {{StartView::chart, "chart"}, {StartView::notes, "notes"}, {StartView::lastUsed, "lastUsed"},
         {StartView::ask, "ask"}},
        [](P& p, StartView v) { p.startViewRaw = v; }, [](const S& s) { return s.startViewRaw; });
    expectStoredAs<NoteInputScheme>(
        "noteInputScheme",
        {{NoteInputScheme::varnel, "varnel"}, {NoteInputScheme::museScore, "museScore"},
         {NoteInputScheme::dorico, "dorico"}},
        [](P& p, NoteInputScheme v) { p.noteInputScheme = v; },
        [](const S& s) { return std::optional(s.noteInputScheme); });
}

// Both accepted sets, every member of each, through loading; anything else falls back to the default.
TEST(AppSettingsStore, BufferSizesAndBackupIntervalsOutsideTheirSetsFallBack)
{
    struct Case {
        QVariant stored;
        int expected;
    };
    // The near misses rule out rounding to the closest size: 255 and 257 both give 512, not 256.
    // Doubling past the largest size, as in 4096, falls back as well instead of stopping at 2048.
    const Case buffers[] = {{256, 256}, {512, 512}, {1024, 1024}, {2048, 2048}, {0, 512},   {128, 512},
                            {255, 512}, {257, 512}, {1000, 512}, {4096, 512}, {-512, 512}};
    for (const Case& c : buffers) {
        FakePreferencesStore fake;
        fake.values.insert(QStringLiteral("qv.audioBufferFrames"), c.stored);
        EXPECT_EQ(AppSettingsStore(fake).load().audioBufferFrames, c.expected) << "stored " << c.stored.toInt();
    }
    // Zero belongs to the set and must not be taken for a missing value. The numbers between and
    // beyond the members give 2, so 9 and 11 do not become 10, and 60 is not cut down to 10.
    const Case minutes[] = {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {10, 10}, {-1, 2}, {3, 2}, {4, 2}, {9, 2}, {11, 2}, {15, 2},
                            {60, 2}};
    for (const Case& c : minutes) {
        FakePreferencesStore fake;
        fake.values.insert(QStringLiteral("qv.zwischenspeicherMinuten"), c.stored);
        EXPECT_EQ(AppSettingsStore(fake).load().zwischenspeicherMinuten, c.expected) << "stored " << c.stored.toInt();
    }
}

// Loading applies the ranges the setters apply, at both ends of each.
TEST(AppSettingsStore, LoadingKeepsEveryClampedValueInItsRange)
{
    struct Case {
        const char* key;
        double stored;
        // A callable rather than a value, because the record to read from does not exist until the
        // case has been loaded.
        std::function<double(const AppSettings&)> field;
        double expected;
    };
    const auto lyrics = [](const AppSettings& s) { return s.lyricsFontSize; };
    const auto title = [](const AppSettings& s) { return s.titleFontSize; };
    const auto top = [](const AppSettings& s) { return s.printMarginTopMm; };
    const auto bottom = [](const AppSettings& s) { return s.printMarginBottomMm; };
    const auto left = [](const AppSettings& s) { return s.printMarginLeftMm; };
    const auto right = [](const AppSettings& s) { return s.printMarginRightMm; };
    const auto topBar = [](const AppSettings& s) { return s.topBarScale; };
    const auto songBar = [](const AppSettings& s) { return s.songBarScale; };
    // The rows probe just outside a bound and, for several settings, the bound itself, which must
    // pass unchanged. They put lyricsFontSize in 10 to 28, titleFontSize in 18 to 72 and the
    // margins in 0 to 40, with 1 as the lowest bar scale.
    const Case cases[] = {
        {"qv.lyricsFontSize", 9.5, lyrics, 10.0},       {"qv.lyricsFontSize", 10.0, lyrics, 10.0},
        {"qv.lyricsFontSize", 28.0, lyrics, 28.0},      {"qv.lyricsFontSize", 28.5, lyrics, 28.0},
        {"qv.lyricsFontSize", -1e300, lyrics, 10.0},    {"qv.lyricsFontSize", 1e300, lyrics, 28.0},
        {"qv.titleFontSize", 17.0, title, 18.0},        {"qv.titleFontSize", 18.0, title, 18.0},
        {"qv.titleFontSize", 72.0, title, 72.0},        {"qv.titleFontSize", 100.0, title, 72.0},
        {"qv.titleFontSize", -1e300, title, 18.0},      {"qv.printMarginTopMm", -0.5, top, 0.0},
        {"qv.printMarginTopMm", 40.5, top, 40.0},       {"qv.printMarginBottomMm", -5e307, bottom, 0.0},
        {"qv.printMarginBottomMm", 41.0, bottom, 40.0}, {"qv.printMarginLeftMm", -1.0, left, 0.0},
        {"qv.printMarginLeftMm", 1e9, left, 40.0},      {"qv.printMarginRightMm", -40.0, right, 0.0},
        {"qv.printMarginRightMm", 40.0, right, 40.0},   {"qv.topBarScale", 0.95, topBar, 1.0},
        {"qv.songBarScale", 0.5, songBar, 1.0},
    };
    for (const Case& c : cases) {
        FakePreferencesStore fake;
        fake.values.insert(QString::fromLatin1(c.key), c.stored);
        EXPECT_EQ(c.field(AppSettingsStore(fake).load()), c.expected) << c.key << " stored " << c.stored;
    }
}

// Stored numbers far outside what any setter makes load within the setters' ranges, both ends of
// each, so that they never reach layout, print or the synthesizer.
TEST(AppSettingsStore, LoadKeepsTheSettersRanges)
{
    struct Case {
        const char* key;
        double stored;
        // A pointer to member fits only settings of type double; an optional one such as
        // settingsDialogPosX could not be listed here.
        double AppSettings::*field;
        double loaded;
    };
    // Besides the ends, some rows check that a value inside its range survives: 12.25 and 0.45
    // come back as stored. The bar scales also snap to steps of 0.05: 1.234 is 24.68 steps, which
    // rounds to 25 and gives 1.25. Their upper end is 20, where 1e308 lands because it is huge but
    // still finite.
    const Case cases[] = {
        {"qv.lyricsFontSize", 1e300, &AppSettings::lyricsFontSize, 28.0},
        {"qv.lyricsFontSize", 9.5, &AppSettings::lyricsFontSize, 10.0},
        {"qv.lyricsFontSize", 12.25, &AppSettings::lyricsFontSize, 12.25},
        {"qv.titleFontSize", -1e300, &AppSettings::titleFontSize, 18.0},
        {"qv.titleFontSize", 72.5, &AppSettings::titleFontSize, 72.0},
        {"qv.printMarginTopMm", -5e307, &AppSettings::printMarginTopMm, 0.0},
        {"qv.printMarginBottomMm", 40.5, &AppSettings::printMarginBottomMm, 40.0},
        {"qv.printMarginLeftMm", -0.5, &AppSettings::printMarginLeftMm, 0.0},
        {"qv.printMarginRightMm", 1e308, &AppSettings::printMarginRightMm, 40.0},
        {"qv.reverbRoomSize", 1e308, &AppSettings::reverbRoomSize, 1.0},
        {"qv.reverbDamp", 1.5, &AppSettings::reverbDamp, 1.0},
        {"qv.reverbMix", -1e308, &AppSettings::reverbMix, 0.0},
        {"qv.reverbMix", 0.45, &AppSettings::reverbMix, 0.45},
        {"qv.topBarScale", 1e308, &AppSettings::topBarScale, 20.0},
        {"qv.songBarScale", 1e308, &AppSettings::songBarScale, 20.0},
        {"qv.songBarScale", 0.5, &AppSettings::songBarScale, 1.0},
        {"qv.topBarScale", 1.234, &AppSettings::topBarScale, 1.25},  // steps of 0.05, as the setter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        FakePreferencesStore fake;
        fake.values.insert(QString::fromLatin1(c.key), c.stored);
        // The comparison is exact, so a bound or a rounded step must give the very same double as
        // the literal in the table.
        EXPECT_EQ(AppSettingsStore(fake).load().*c.field, c.loaded);
    }
}

TEST(AppSettingsStore, NaNWrittenToAnIniFileLoadsAsTheDefault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // Written with QSettings itself, past the store, to get values into the file that a hand
        // edit could put there. Leaving the block destroys the object, which writes out its
        // pending changes before the file is opened again.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("qv.zoomLevel"), std::numeric_limits<double>::quiet_NaN());
        ini.setValue(QStringLiteral("qv.countInBars"), QStringLiteral("inf"));
        ini.setValue(QStringLiteral("qv.reverbMix"), QStringLiteral("0.45"));
    }
    QSettingsPreferencesStore prefs(path);
    const AppSettings loaded = AppSettingsStore(prefs).load();
    EXPECT_EQ(loaded.zoomLevel, 1.0);
    EXPECT_EQ(loaded.countInBars, 1.0);
    // The file holds this number as text, so the reader has to parse it; the good value also shows
    // that two bad neighbours do not spoil the rest of the load.
    EXPECT_EQ(loaded.reverbMix, 0.45);
}

TEST(AppSettingsStore, LatencyReader)
{
    struct Case {
        const char* name;
        // No value stands for a key that is not stored, as opposed to stored text that is empty;
        // both must give an empty map.
        std::optional<QString> text;
        LatencyMap expected;
    };
    // Each entry is judged on its own, and a bad one does not discard the others. In the mixed
    // case 12.5 rounds to 13 and 2000 is capped at 1000, while -3, the text "20" and 0.4, which
    // rounds to 0, are left out. The half in 0.5 rounds up to 1 and is therefore kept.
    const Case cases[] = {
        {"missing", std::nullopt, {}},
        {"empty", QStringLiteral(""), {}},
        {"not JSON", QStringLiteral("usb=12"), {}},
        {"a list", QStringLiteral("[1, 2]"), {}},
        {"mixed entries",
         QStringLiteral(R"({"a": 12.5, "b": -3, "c": 2000, "d": "20", "e": 0.4})"),
         {{QStringLiteral("a"), 13}, {QStringLiteral("c"), 1000}}},
        {"halves away from zero", QStringLiteral(R"({"x": 0.5, "y": 1e300})"),
         {{QStringLiteral("x"), 1}, {QStringLiteral("y"), 1000}}},
        {"null and nested", QStringLiteral(R"({"n": null, "o": {"v": 3}, "ok": 7})"), {{QStringLiteral("ok"), 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppSettingsStore::latenzJeGeraetLesen(c.text), c.expected);
    }
    // The text is compared character by character, so the writer must produce compact JSON, and an
    // empty map must become an empty object rather than empty text.
    EXPECT_EQ(AppSettingsStore::latencyPerDeviceText({}), QStringLiteral("{}"));
    EXPECT_EQ(AppSettingsStore::latencyPerDeviceText({{QStringLiteral("usb"), 12}}), QStringLiteral(R"({"usb":12})"));
}

TEST(AppSettingsStore, AWriteThatDoesNotLandIsLogged)
{
    FakePreferencesStore fake;
    // Makes the push to storage fail, so save has to report it through its result and through the
    // log.
    fake.failFlush = true;
    WarningCapture capture;
    WarningCapture::lines().clear();
    EXPECT_FALSE(AppSettingsStore(fake).save(everySettingChanged()));
    // One failed save gives one warning, not one per key. This is an ASSERT because front() on an
    // empty list is undefined.
    ASSERT_EQ(WarningCapture::lines().size(), 1);
    EXPECT_TRUE(WarningCapture::lines().front().startsWith(QStringLiteral("[AppSettingsStore] ")));
}

TEST(AppSettingsStore, AnUnwritableIniFileIsReported)
{
    QTemporaryDir dir;
    // A folder where the file should be: QSettings cannot write it.
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    // The folder must exist before the store is created on that path.
    ASSERT_TRUE(QDir().mkpath(path));
    QSettingsPreferencesStore prefs(path);
    // Installed after the store is opened and destroyed before it, so that only warnings raised
    // during the save are counted.
    WarningCapture capture;
    WarningCapture::lines().clear();
    EXPECT_FALSE(AppSettingsStore(prefs).save(AppSettings::defaults()));
    EXPECT_EQ(WarningCapture::lines().size(), 1);
}

}  // namespace app_settings_store_test
