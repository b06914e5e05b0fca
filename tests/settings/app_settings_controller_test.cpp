/*
 * Runs the settings controller, its scope, its store and the start view presets through googletest
 * and compares whole settings records. Most controller tests build a Harness, call a setter, then
 * look at three things: the current record, the number of change notifications and the list of
 * saved records. Two tables drive the broad checks, one with a visible change per setter and one
 * with inputs around the clamp bounds. Colours and chord spelling are process-wide, so the tests
 * that read them use a fixture that first sets known values. The store test swaps the recording
 * callback for a real store over fake preferences, to follow a value out and back.
 */
#include "settings/app_settings_controller.h"
#include "settings/app_settings_scope.h"
#include "settings/app_settings_store.h"
#include "settings/fake_preferences_store.h"
#include "settings/start_view.h"

#include "model/chord_syntax.h"
#include "theme/qv_colors.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace app_settings_controller_test {

namespace {

using Controller = AppSettingsController;

// A controller over a record, counting notifications and keeping every saved record.
struct Harness {
    // The save callback and the slot both capture this, so a Harness has to stay where it was
    // built; a copied or moved one would still write into the old object.
    explicit Harness(const AppSettings& initial = AppSettings::defaults())
        : controller(initial, [this](const AppSettings& s) { saved.push_back(s); })
    {
        // Connected in the body, when the controller already exists, so notified counts the
        // signals sent after construction. The save callback is handed over earlier and would also
        // record a save made while constructing.
        QObject::connect(&controller, &Observable::changed, [this] { ++notified; });
    }

    // Declared before controller because members are built in order and destroyed in reverse: the
    // callback that fills this list must never outlive it.
    std::vector<AppSettings> saved;
    int notified = 0;
    // Has to stay the last member, since its callbacks write to the two above.
    Controller controller;
};

// Builds a start record that differs from the defaults only in what fill sets. The parameter is a
// plain function pointer, so a lambda passed here cannot capture anything.
AppSettings patched(void (*fill)(AppSettings::Patch&))
{
    AppSettings::Patch p;
    fill(p);
    // Fields that fill left alone keep their default, which lets a case name just the values it
    // depends on.
    return AppSettings::defaults().copyWith(p);
}

// One row of the setter table: call is applied to a controller that begins with start, and expect
// judges the record that results. The call must really change start, because the test also demands
// a notification and a save.
struct SetterCase {
    const char* name;
    std::function<void(Controller&)> call;
    // The rows pass generic lambdas; through this signature their auto& becomes a const
    // AppSettings&, so a check cannot alter the record.
    std::function<bool(const AppSettings&)> expect;
    // Comes last and has a default, so a row may leave it out. It is needed where the defaults
    // already hold the target value, as when a path is cleared that is not set by default.
    AppSettings start = AppSettings::defaults();
};

// Adding a setter means adding a row here. Bar scales snap to steps of 0.05: 1.234 is 24.68 steps,
// goes to 25 and gives 1.25, while 1.125 is exactly 22.5 steps and goes up to 23, giving 1.15.
// Those rows compare with a tolerance of 1e-12 because most multiples of 0.05 have no exact binary
// form.
const std::vector<SetterCase>& setterCases()
{
    using P = AppSettings::Patch;
    // Static, so the table is built on the first call and the returned reference stays valid
    // afterwards.
    static const std::vector<SetterCase> cases = {
        {"setNoteStyle", [](Controller& c) { c.setNoteStyle(NoteStyle::bravura); },
         [](auto& s) { return s.noteStyle == NoteStyle::bravura; }},
        {"setChordVoicing", [](Controller& c) { c.setChordVoicing(ChordVoicingStyle::block); },
         [](auto& s) { return s.chordVoicing == ChordVoicingStyle::block; }},
        {"setShowNotationInModeA", [](Controller& c) { c.setShowNotationInModeA(false); },
         [](auto& s) { return !s.showNotationInModeA; }},
        {"setShowNotationInModeB", [](Controller& c) { c.setShowNotationInModeB(false); },
         [](auto& s) { return !s.showNotationInModeB; }},
        {"setDefaultTempoBpm clamps up", [](Controller& c) { c.setDefaultTempoBpm(5); },
         [](auto& s) { return s.defaultTempoBpm == 20; }},
        {"setDefaultTempoBpm clamps down", [](Controller& c) { c.setDefaultTempoBpm(999); },
         [](auto& s) { return s.defaultTempoBpm == 400; }},
        {"setInstrumentPatch", [](Controller& c) { c.setInstrumentPatch(128); },
         [](auto& s) { return s.instrumentPatch == 128; }},
        {"setMetronomeOn", [](Controller& c) { c.setMetronomeOn(true); }, [](auto& s) { return s.metronomeOn; }},
        {"setAutoChordOn", [](Controller& c) { c.setAutoChordOn(false); }, [](auto& s) { return !s.autoChordOn; }},
        {"setOwnNotesAudioOn", [](Controller& c) { c.setOwnNotesAudioOn(false); },
         [](auto& s) { return !s.ownNotesAudioOn; }},
        {"setCountInBars", [](Controller& c) { c.setCountInBars(0.0); }, [](auto& s) { return s.countInBars == 0.0; }},
        {"setGlobalModus", [](Controller& c) { c.setGlobalModus(SongModus::modeB); },
         [](auto& s) { return s.globalModus == SongModus::modeB; }},
        {"setShowShortcutHints", [](Controller& c) { c.setShowShortcutHints(false); },
         [](auto& s) { return !s.showShortcutHints; }},
        {"markLanguagePrompted en", [](Controller& c) { c.markLanguagePrompted(AppLanguage::en); },
         [](auto& s) {
             // One call writes three fields: the prompt flag, the language and the keyboard layout
             // that goes with it. The test still expects a single notification and a single save
             // for all of them.
             return s.languagePrompted && s.language == AppLanguage::en && s.keyboardLayout == KeyboardLayout::us;
         }},
        {"setTutorialAtStart", [](Controller& c) { c.setTutorialAtStart(false); },
         [](auto& s) { return !s.tutorialAtStart; }},
        {"setAskTitleOnNewSong", [](Controller& c) { c.setAskTitleOnNewSong(false); },
         [](auto& s) { return !s.askTitleOnNewSong; }},
        {"setAutoUpdateCheck", [](Controller& c) { c.setAutoUpdateCheck(false); },
         [](auto& s) { return !s.autoUpdateCheck; }},
        {"setActiveNote", [](Controller& c) { c.setActiveNote(1.5); }, [](auto& s) { return s.activeNoteValue == 1.5; }},
        {"setActiveTupletRatio", [](Controller& c) { c.setActiveTupletRatio(3); },
         [](auto& s) { return s.activeTupletRatio == 3; }},
        {"setSubdivisionsPerBeat", [](Controller& c) { c.setSubdivisionsPerBeat(4.0); },
         [](auto& s) { return s.subdivisionsPerBeat == 4.0; }},
        {"setZoomState", [](Controller& c) { c.setZoomState(true, 1.25); },
         [](auto& s) { return s.zoomFitMode && s.zoomLevel == 1.25; }},
        {"setLanguage en picks us", [](Controller& c) { c.setLanguage(AppLanguage::en); },
         [](auto& s) { return s.language == AppLanguage::en && s.keyboardLayout == KeyboardLayout::us; }},
        {"setLanguage it overrides a hand-picked us layout", [](Controller& c) { c.setLanguage(AppLanguage::it); },
         [](auto& s) { return s.language == AppLanguage::it && s.keyboardLayout == KeyboardLayout::german; },
         patched([](P& p) { p.keyboardLayout = KeyboardLayout::us; })},
        {"setKeyboardLayout", [](Controller& c) { c.setKeyboardLayout(KeyboardLayout::us); },
         [](auto& s) { return s.keyboardLayout == KeyboardLayout::us; }},
        {"setShowTitleAndComposerInPrint", [](Controller& c) { c.setShowTitleAndComposerInPrint(false); },
         [](auto& s) { return !s.showTitleAndComposerInPrint; }},
        {"setShowManualNotesHint", [](Controller& c) { c.setShowManualNotesHint(false); },
         [](auto& s) { return !s.showManualNotesHint; }},
        {"setReverseTempoSwipe", [](Controller& c) { c.setReverseTempoSwipe(false); },
         [](auto& s) { return !s.reverseTempoSwipe; }},
        {"setShowRepeatedHeaders", [](Controller& c) { c.setShowRepeatedHeaders(true); },
         [](auto& s) { return s.showRepeatedHeaders; }},
        {"setSlashesActive", [](Controller& c) { c.setSlashesActive(true); }, [](auto& s) { return s.slashesActive; }},
        {"setPrintRowDensity", [](Controller& c) { c.setPrintRowDensity(PrintRowDensity::compact); },
         [](auto& s) { return s.printRowDensity == PrintRowDensity::compact; }},
        {"setAccidentalDisplayMode", [](Controller& c) { c.setAccidentalDisplayMode(AccidentalDisplayMode::chordBased); },
         [](auto& s) { return s.accidentalDisplayMode == AccidentalDisplayMode::chordBased; }},
        {"setHalfDiminishedStyle",
         [](Controller& c) { c.setHalfDiminishedStyle(HalfDiminishedStyle::minorSevenFlatFive); },
         [](auto& s) { return s.halfDiminishedStyle == HalfDiminishedStyle::minorSevenFlatFive; }},
        {"setUseInternationalNoteNames", [](Controller& c) { c.setUseInternationalNoteNames(false); },
         [](auto& s) { return !s.useInternationalNoteNames; }},
        {"setSchemeName", [](Controller& c) { c.setSchemeName(QvSchemeName::dunkel); },
         [](auto& s) { return s.schemeName == QvSchemeName::dunkel; }},
        {"setChordColorPreset", [](Controller& c) { c.setChordColorPreset(ChordColorPreset::sageMint); },
         [](auto& s) { return s.chordColorPreset == ChordColorPreset::sageMint; }},
        {"setChordColorWithGradient", [](Controller& c) { c.setChordColorWithGradient(false); },
         [](auto& s) { return !s.chordColorWithGradient; }},
        {"setHarmonySevenths", [](Controller& c) { c.setHarmonySevenths(true); },
         [](auto& s) { return s.harmonySevenths; }},
        {"setInvertZoomDirection", [](Controller& c) { c.setInvertZoomDirection(true); },
         [](auto& s) { return s.invertZoomDirection; }},
        {"setSettingsDialogPosition", [](Controller& c) { c.setSettingsDialogPosition({12.5, -3.0}); },
         [](auto& s) { return s.settingsDialogPosX == 12.5 && s.settingsDialogPosY == -3.0; }},
        {"setProjectFolderPath trims", [](Controller& c) { c.setProjectFolderPath(QStringLiteral("  /songs ")); },
         [](auto& s) { return s.projectFolderPath == QStringLiteral("/songs"); }},
        {"setProjectFolderPath blank clears",
         [](Controller& c) { c.setProjectFolderPath(QStringLiteral("   ")); },
         [](auto& s) { return !s.projectFolderPath; }, patched([](P& p) { p.projectFolderPath = QStringLiteral("/a"); })},
        {"setSoundFontPath keeps the name as given",
         [](Controller& c) { c.setSoundFontPath(QStringLiteral("/k/Piano .sf2")); },
         [](auto& s) { return s.soundFontPath == QStringLiteral("/k/Piano .sf2"); }},
        {"setSoundFontPath blank goes back to the own bank", [](Controller& c) { c.setSoundFontPath(QStringLiteral(" ")); },
         [](auto& s) { return !s.soundFontPath; }, patched([](P& p) { p.soundFontPath = QStringLiteral("/a.sf2"); })},
        {"setSoundFontPath none goes back to the own bank", [](Controller& c) { c.setSoundFontPath(std::nullopt); },
         [](auto& s) { return !s.soundFontPath; }, patched([](P& p) { p.soundFontPath = QStringLiteral("/a.sf2"); })},
        {"setMidiDevice without name stores an empty name",
         [](Controller& c) { c.setMidiDevice(QStringLiteral("usb:1"), std::nullopt); },
         [](auto& s) { return s.midiDeviceId == QStringLiteral("usb:1") && s.midiDeviceName == QString(); }},
        {"setMidiDevice without id clears both", [](Controller& c) { c.setMidiDevice(std::nullopt, QStringLiteral("x")); },
         [](auto& s) { return !s.midiDeviceId && !s.midiDeviceName; }, patched([](P& p) {
             // Both fields start filled, so the row fails if only the id is cleared. The name "x"
             // passed with the missing id must not be stored either.
             p.midiDeviceId = QStringLiteral("usb:1");
             p.midiDeviceName = QStringLiteral("Keys");
         })},
        {"setStartPresetPath without bookmark drops the old one",
         [](Controller& c) { c.setStartPresetPath(QStringLiteral(" /p/b.vrn")); },
         [](auto& s) { return s.startPresetPath == QStringLiteral("/p/b.vrn") && !s.startPresetBookmark; },
         patched([](P& p) {
             // The bookmark belongs to the old path. Moving to /p/b.vrn without a new bookmark
             // must not leave "bm" attached to a different file.
             p.startPresetPath = QStringLiteral("/p/a.vrn");
             p.startPresetBookmark = QStringLiteral("bm");
         })},
        {"setStartPresetPath of blanks clears path and bookmark",
         [](Controller& c) { c.setStartPresetPath(QStringLiteral("   "), QStringLiteral("bm2")); },
         [](auto& s) { return !s.startPresetPath && !s.startPresetBookmark; }, patched([](P& p) {
             // The argument is three blanks, which trim to nothing and count as no path. The
             // bookmark "bm2" given along with it is then dropped too, so no bookmark remains
             // without a path.
             p.startPresetPath = QStringLiteral("/p/a.vrn");
             p.startPresetBookmark = QStringLiteral("bm");
         })},
        {"setPresetsFolderPath with bookmark",
         [](Controller& c) { c.setPresetsFolderPath(QStringLiteral("/presets"), QStringLiteral("bm")); },
         [](auto& s) {
             // Path and bookmark travel in one call, so listeners are never notified with the new
             // path beside the old bookmark.
             return s.presetsFolderPath == QStringLiteral("/presets") && s.presetsFolderBookmark == QStringLiteral("bm");
         }},
        {"setPresetsFolderPath absent clears both",
         [](Controller& c) { c.setPresetsFolderPath(std::nullopt, QStringLiteral("bm")); },
         [](auto& s) { return !s.presetsFolderPath && !s.presetsFolderBookmark; }, patched([](P& p) {
             // Here the path is absent while a bookmark is passed: the missing path decides, and
             // both stored values go.
             p.presetsFolderPath = QStringLiteral("/presets");
             p.presetsFolderBookmark = QStringLiteral("bm");
         })},
        {"setStartupMode", [](Controller& c) { c.setStartupMode(AppStartupMode::emptySheet); },
         [](auto& s) { return s.startupMode == AppStartupMode::emptySheet; }},
        {"setStartView", [](Controller& c) { c.setStartView(StartView::ask); },
         [](auto& s) { return s.startViewRaw == StartView::ask; }},
        {"applyStartViewValues notes", [](Controller& c) { c.applyStartViewValues(StartView::notes); },
         [](auto& s) { return s == applyStartView(AppSettings::defaults(), StartView::notes); }},
        {"setNoteInputScheme", [](Controller& c) { c.setNoteInputScheme(NoteInputScheme::dorico); },
         [](auto& s) { return s.noteInputScheme == NoteInputScheme::dorico; }},
        {"setSyncopationSingleGlyph", [](Controller& c) { c.setSyncopationSingleGlyph(false); },
         [](auto& s) { return !s.syncopationSingleGlyph; }},
        {"setLyricsFontSize clamps", [](Controller& c) { c.setLyricsFontSize(40.0); },
         [](auto& s) { return s.lyricsFontSize == 28.0; }},
        {"setLyricsFont", [](Controller& c) { c.setLyricsFont(LyricsFont::handwritten); },
         [](auto& s) { return s.lyricsFont == LyricsFont::handwritten; }},
        {"setShowLyrics", [](Controller& c) { c.setShowLyrics(true); },
         [](auto& s) { return s.showLyricsRaw == true; }},
        {"setTitleFontSize clamps", [](Controller& c) { c.setTitleFontSize(4.0); },
         [](auto& s) { return s.titleFontSize == 18.0; }},
        {"setTopBarScale rounds to 0.05", [](Controller& c) { c.setTopBarScale(1.234); },
         [](auto& s) { return std::abs(s.topBarScale - 1.25) < 1e-12; }},
        {"setTopBarScale half-way rounds up", [](Controller& c) { c.setTopBarScale(1.125); },
         [](auto& s) { return std::abs(s.topBarScale - 1.15) < 1e-12; }},
        {"setSongBarScale below 1 becomes 1", [](Controller& c) { c.setSongBarScale(0.8); },
         [](auto& s) { return s.songBarScale == 1.0; }, patched([](P& p) { p.songBarScale = 1.5; })},
        {"setPrintMargins clamps only the given margin",
         [](Controller& c) { c.setPrintMargins({.topMm = 55.0}); },
         [](auto& s) {
             // 55 is held at the upper bound of 40, and the three margins left out of the argument
             // keep 5, 6 and 7.
             return s.printMarginTopMm == 40.0 && s.printMarginBottomMm == 5.0 && s.printMarginLeftMm == 6.0 &&
                    s.printMarginRightMm == 7.0;
         },
         patched([](P& p) {
             // Three different values, so a setter that mixed up two sides would be noticed.
             p.printMarginBottomMm = 5.0;
             p.printMarginLeftMm = 6.0;
             p.printMarginRightMm = 7.0;
         })},
        {"setReverb keeps what is not given", [](Controller& c) { c.setReverb({.on = true, .mix = 0.5}); },
         [](auto& s) { return s.reverbOn && s.reverbMix == 0.5 && s.reverbRoomSize == 0.35 && s.reverbDamp == 0.6; }},
        {"setAudioBufferFrames 1024", [](Controller& c) { c.setAudioBufferFrames(1024); },
         [](auto& s) { return s.audioBufferFrames == 1024; }},
        {"setAudioLatencyMs clamps", [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("usb"), 1500); },
         [](auto& s) { return s.latencyMsFor(QStringLiteral("usb")) == 1000; }},
        {"setAudioLatencyMs 0 removes the entry", [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("usb"), 0); },
         [](auto& s) { return s.audioLatencyByDevice.empty(); },
         patched([](P& p) { p.audioLatencyByDevice = LatencyMap{{QStringLiteral("usb"), 20}}; })},
        {"setAudioLatencyMs negative removes the entry",
         [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("usb"), -5); },
         [](auto& s) { return s.audioLatencyByDevice.size() == 1 && s.latencyMsFor(QStringLiteral("hdmi")) == 9; },
         patched([](P& p) {
             // Two devices, so the row shows that -5 removes the entry for "usb" alone: one entry
             // is left, and "hdmi" still answers 9.
             p.audioLatencyByDevice = LatencyMap{{QStringLiteral("usb"), 20}, {QStringLiteral("hdmi"), 9}};
         })},
        {"setZwischenspeicherMinuten 0 turns backups off", [](Controller& c) { c.setZwischenspeicherMinuten(0); },
         [](auto& s) { return s.zwischenspeicherMinuten == 0; }},
        {"resetToDefaults", [](Controller& c) { c.resetToDefaults(); },
         [](auto& s) { return s == AppSettings::defaults(); }, patched([](P& p) {
             // Three unrelated fields are moved off their defaults, and the reset has to bring
             // them back in one step, with one notification and one save.
             p.schemeName = QvSchemeName::dunkel;
             p.settingsDialogPosX = 4.0;
             p.showLyricsRaw = false;
         })},
    };
    return cases;
}

}  // namespace

// Each setter: the change lands (clamped where the setter clamps), notifies once and saves the new
// record once; the same call again, with the value now current, does nothing at all.
TEST(AppSettingsController, EverySetterAppliesNotifiesAndSavesOnceAndIgnoresAnEqualValue)
{
    // A fresh Harness per row keeps the counters and the record of one setter from leaking into
    // the next.
    for (const SetterCase& c : setterCases()) {
        // Adds the row's name to each failure inside the loop, which otherwise would point to the
        // same few lines for every setter.
        SCOPED_TRACE(c.name);
        Harness h(c.start);
        c.call(h.controller);
        EXPECT_TRUE(c.expect(h.controller.settings()));
        // Guards the table itself: a row whose start already satisfies expect would pass the check
        // above without the setter having done anything.
        EXPECT_NE(h.controller.settings(), c.start);
        EXPECT_EQ(h.notified, 1);
        // An ASSERT, because front() on an empty vector is undefined; the test stops here instead.
        ASSERT_EQ(h.saved.size(), 1u);
        EXPECT_EQ(h.saved.front(), h.controller.settings());

        // For clamping setters the comparison has to use the clamped value: a second
        // setDefaultTempoBpm(999) becomes 400 again, equals the current 400 and must stay silent.
        // Comparing the raw 999 would notify and save each time.
        c.call(h.controller);
        EXPECT_EQ(h.notified, 1);
        EXPECT_EQ(h.saved.size(), 1u);
    }
}

TEST(AppSettingsController, ValuesOutsideTheirSetsAndNaNChangeNothing)
{
    // NaN compares false with every bound and is unequal even to itself, so neither a plain range
    // comparison nor a check for an equal value would stop it. The setters need a separate test
    // for it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Several kinds of input that must leave no trace: numbers outside a fixed set, values that
    // are not finite, empty arguments, start views without a preset, and requests for what is
    // already the case. Infinity is refused like NaN and is not cut down to the largest scale.
    const std::pair<const char*, std::function<void(Controller&)>> calls[] = {
        {"buffer 300", [](Controller& c) { c.setAudioBufferFrames(300); }},
        {"backup 3 minutes", [](Controller& c) { c.setZwischenspeicherMinuten(3); }},
        {"latency 0 for a device without entry", [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("x"), 0); }},
        {"lyrics size NaN", [nan](Controller& c) { c.setLyricsFontSize(nan); }},
        {"title size NaN", [nan](Controller& c) { c.setTitleFontSize(nan); }},
        {"top bar scale NaN", [nan](Controller& c) { c.setTopBarScale(nan); }},
        {"song bar scale infinite",
         [](Controller& c) { c.setSongBarScale(std::numeric_limits<double>::infinity()); }},
        {"margin NaN", [nan](Controller& c) { c.setPrintMargins({.leftMm = nan}); }},
        {"no margins", [](Controller& c) { c.setPrintMargins({}); }},
        {"start view ask", [](Controller& c) { c.applyStartViewValues(StartView::ask); }},
        {"start view lastUsed", [](Controller& c) { c.applyStartViewValues(StartView::lastUsed); }},
        {"project folder absent", [](Controller& c) { c.setProjectFolderPath(std::nullopt); }},
        {"defaults again", [](Controller& c) { c.resetToDefaults(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        // Begins with the defaults each time, so comparing with the defaults below shows that the
        // call changed nothing.
        Harness h;
        call(h.controller);
        EXPECT_EQ(h.controller.settings(), AppSettings::defaults());
        // Notification and save are checked apart from the record, since a setter could leave the
        // record equal and still announce or write it.
        EXPECT_EQ(h.notified, 0);
        EXPECT_TRUE(h.saved.empty());
    }
}

// Every clamp at both of its ends: just inside, on the bound and just beyond, plus the extremes.
TEST(AppSettingsController, ClampsHoldAtBothEnds)
{
    // Being constexpr, both limits can be read inside the lambdas below without a capture.
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    // The field reader returns double, so that integer and floating-point settings fit in one
    // table. An int converts to double without loss.
    struct Case {
        const char* name;
        std::function<void(Controller&)> call;
        std::function<double(const AppSettings&)> field;
        double expected;
    };
    // Readers for the table below. Each one picks the single field its cases look at, converting
    // where the field is an int.
    const auto tempo = [](const AppSettings& s) { return double(s.defaultTempoBpm); };
    const auto lyrics = [](const AppSettings& s) { return s.lyricsFontSize; };
    const auto title = [](const AppSettings& s) { return s.titleFontSize; };
    const auto top = [](const AppSettings& s) { return s.printMarginTopMm; };
    const auto bottom = [](const AppSettings& s) { return s.printMarginBottomMm; };
    const auto left = [](const AppSettings& s) { return s.printMarginLeftMm; };
    const auto right = [](const AppSettings& s) { return s.printMarginRightMm; };
    const auto topBar = [](const AppSettings& s) { return s.topBarScale; };
    const auto songBar = [](const AppSettings& s) { return s.songBarScale; };
    const auto usbLatency = [](const AppSettings& s) { return double(s.latencyMsFor(QStringLiteral("usb"))); };
    // Bar scales are rounded before the floor applies. For example 0.97 is 19.4 steps of 0.05,
    // rounds to 19 or 0.95, and is lifted to 1.0. Likewise 1.02 is 20.4 steps and falls back to
    // 1.0, while 1.03 is 20.6 steps and becomes 21, which is 1.05.
    const Case cases[] = {
        {"tempo 19", [](Controller& c) { c.setDefaultTempoBpm(19); }, tempo, 20},
        {"tempo 20", [](Controller& c) { c.setDefaultTempoBpm(20); }, tempo, 20},
        {"tempo 21", [](Controller& c) { c.setDefaultTempoBpm(21); }, tempo, 21},
        {"tempo 399", [](Controller& c) { c.setDefaultTempoBpm(399); }, tempo, 399},
        {"tempo 400", [](Controller& c) { c.setDefaultTempoBpm(400); }, tempo, 400},
        {"tempo 401", [](Controller& c) { c.setDefaultTempoBpm(401); }, tempo, 400},
        {"tempo int min", [](Controller& c) { c.setDefaultTempoBpm(kIntMin); }, tempo, 20},
        {"tempo int max", [](Controller& c) { c.setDefaultTempoBpm(kIntMax); }, tempo, 400},
        {"lyrics 9.5", [](Controller& c) { c.setLyricsFontSize(9.5); }, lyrics, 10},
        {"lyrics 10", [](Controller& c) { c.setLyricsFontSize(10); }, lyrics, 10},
        {"lyrics 10.5", [](Controller& c) { c.setLyricsFontSize(10.5); }, lyrics, 10.5},
        {"lyrics 28", [](Controller& c) { c.setLyricsFontSize(28); }, lyrics, 28},
        {"lyrics 28.5", [](Controller& c) { c.setLyricsFontSize(28.5); }, lyrics, 28},
        {"lyrics 0", [](Controller& c) { c.setLyricsFontSize(0); }, lyrics, 10},
        {"lyrics -1e300", [](Controller& c) { c.setLyricsFontSize(-1e300); }, lyrics, 10},
        {"lyrics 1e300", [](Controller& c) { c.setLyricsFontSize(1e300); }, lyrics, 28},
        {"title 17.5", [](Controller& c) { c.setTitleFontSize(17.5); }, title, 18},
        {"title 18", [](Controller& c) { c.setTitleFontSize(18); }, title, 18},
        {"title 72", [](Controller& c) { c.setTitleFontSize(72); }, title, 72},
        {"title 72.5", [](Controller& c) { c.setTitleFontSize(72.5); }, title, 72},
        {"title -1e300", [](Controller& c) { c.setTitleFontSize(-1e300); }, title, 18},
        {"title 1e300", [](Controller& c) { c.setTitleFontSize(1e300); }, title, 72},
        {"top margin -0.5", [](Controller& c) { c.setPrintMargins({.topMm = -0.5}); }, top, 0},
        {"top margin 40", [](Controller& c) { c.setPrintMargins({.topMm = 40}); }, top, 40},
        {"top margin 40.5", [](Controller& c) { c.setPrintMargins({.topMm = 40.5}); }, top, 40},
        {"bottom margin -5e307", [](Controller& c) { c.setPrintMargins({.bottomMm = -5e307}); }, bottom, 0},
        {"bottom margin 39.5", [](Controller& c) { c.setPrintMargins({.bottomMm = 39.5}); }, bottom, 39.5},
        {"bottom margin 41", [](Controller& c) { c.setPrintMargins({.bottomMm = 41}); }, bottom, 40},
        {"left margin -1", [](Controller& c) { c.setPrintMargins({.leftMm = -1}); }, left, 0},
        {"left margin 0.5", [](Controller& c) { c.setPrintMargins({.leftMm = 0.5}); }, left, 0.5},
        {"left margin 1e9", [](Controller& c) { c.setPrintMargins({.leftMm = 1e9}); }, left, 40},
        {"right margin -40", [](Controller& c) { c.setPrintMargins({.rightMm = -40}); }, right, 0},
        {"right margin 40", [](Controller& c) { c.setPrintMargins({.rightMm = 40}); }, right, 40},
        {"right margin 100", [](Controller& c) { c.setPrintMargins({.rightMm = 100}); }, right, 40},
        // The tool bar scales have a floor of 1.0 (after rounding to 0.05) and no ceiling.
        {"top bar 0.97", [](Controller& c) { c.setTopBarScale(0.97); }, topBar, 1.0},
        {"top bar -3", [](Controller& c) { c.setTopBarScale(-3); }, topBar, 1.0},
        {"top bar 1.05", [](Controller& c) { c.setTopBarScale(1.05); }, topBar, 1.05},
        {"top bar 4", [](Controller& c) { c.setTopBarScale(4); }, topBar, 4.0},
        {"song bar 0.5", [](Controller& c) { c.setSongBarScale(0.5); }, songBar, 1.0},
        {"song bar 1.02", [](Controller& c) { c.setSongBarScale(1.02); }, songBar, 1.0},
        {"song bar 1.03", [](Controller& c) { c.setSongBarScale(1.03); }, songBar, 1.05},
        {"latency 1", [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("usb"), 1); }, usbLatency, 1},
        {"latency 1000", [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("usb"), 1000); }, usbLatency, 1000},
        {"latency 1001", [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("usb"), 1001); }, usbLatency, 1000},
        {"latency int max", [](Controller& c) { c.setAudioLatencyMs(QStringLiteral("usb"), kIntMax); }, usbLatency,
         1000},
    };
    for (const Case& c : cases) {
        // Only the resulting value is compared here, not the counters: an input that lands on the
        // default value rightly causes no notification.
        Harness h;
        c.call(h.controller);
        // Allows a few units in the last place, as a scale computed from steps of 0.05 need not be
        // the same double as the literal 1.05.
        EXPECT_DOUBLE_EQ(c.field(h.controller.settings()), c.expected) << c.name;
    }
}

// Every member of both accepted sets is taken; values beside them are dropped without a change.
TEST(AppSettingsController, BufferSizesAndBackupIntervalsAcceptExactlyTheirSets)
{
    // A single controller serves both loops, so the order of the values matters: each must differ
    // from the one before, or the count of four would not be reached.
    Harness buffers;
    // Ends with 512 because the next loop expects that value to survive every refused size.
    for (const int frames : {256, 1024, 2048, 512}) {
        buffers.controller.setAudioBufferFrames(frames);
        EXPECT_EQ(buffers.controller.settings().audioBufferFrames, frames);
    }
    EXPECT_EQ(buffers.notified, 4);
    // Holds direct neighbours of accepted sizes, powers of two outside the set, zero and a
    // negative. A refused size is not moved to the nearest accepted one: 257 leaves 512 in place
    // and does not become 256.
    for (const int frames : {0, 128, 255, 257, 511, 513, 1000, 4096, -512}) {
        buffers.controller.setAudioBufferFrames(frames);
        EXPECT_EQ(buffers.controller.settings().audioBufferFrames, 512) << frames;
    }
    // Still four, so the nine refused sizes notified nobody.
    EXPECT_EQ(buffers.notified, 4);

    Harness backups;
    // Zero is a member of this set. The list ends with 2, the value the refused intervals below
    // have to leave in place.
    for (const int minutes : {0, 1, 5, 10, 2}) {
        backups.controller.setZwischenspeicherMinuten(minutes);
        EXPECT_EQ(backups.controller.settings().zwischenspeicherMinuten, minutes);
    }
    EXPECT_EQ(backups.notified, 5);
    // Fills the gaps between the accepted intervals and goes beyond both ends; 3 and 4 must not
    // slide to 2 or 5.
    for (const int minutes : {-1, 3, 4, 6, 9, 11, 15, 20, 60}) {
        backups.controller.setZwischenspeicherMinuten(minutes);
        EXPECT_EQ(backups.controller.settings().zwischenspeicherMinuten, 2) << minutes;
    }
    EXPECT_EQ(backups.notified, 5);
    // Five accepted changes, five saves: the refused intervals wrote nothing either.
    EXPECT_EQ(backups.saved.size(), 5u);
}

// A record handed out earlier keeps its map: every change builds a new one.
TEST(AppSettingsController, ALatencyChangeLeavesEarlierRecordsAlone)
{
    // The map goes from {usb: 30} to empty to {hdmi: 12}, while the copy taken after the first
    // step has to stay at {usb: 30}.
    Harness h;
    h.controller.setAudioLatencyMs(QStringLiteral("usb"), 30);
    // Taken by value. If records shared a map that the controller edits in place, the two calls
    // below would show up in this copy.
    const AppSettings earlier = h.controller.settings();
    h.controller.setAudioLatencyMs(QStringLiteral("usb"), 0);
    h.controller.setAudioLatencyMs(QStringLiteral("hdmi"), 12);
    EXPECT_EQ(earlier.audioLatencyByDevice, (LatencyMap{{QStringLiteral("usb"), 30}}));
    // The first saved record is checked as well, because a save callback may hold on to a record
    // after later changes.
    EXPECT_EQ(h.saved.front().audioLatencyByDevice, earlier.audioLatencyByDevice);
    EXPECT_EQ(h.controller.settings().audioLatencyByDevice, (LatencyMap{{QStringLiteral("hdmi"), 12}}));
}

// Puts the process-wide colours and chord spelling into a known state before each test, whatever
// an earlier test in the same program left behind. The values are chosen against those the
// construction test loads, so that test cannot pass on leftovers.
class AppSettingsControllerGlobals : public ::testing::Test {
protected:
    void SetUp() override
    {
        QvColors::setAktiv(kQvSchemeDunkel());
        ChordSyntax::setUseInternationalNoteNames(true);
        ChordSyntax::setHalfDiminishedAsSymbol(true);
    }
};

TEST_F(AppSettingsControllerGlobals, ConstructionAppliesTheLoadedRecordWithoutNotifyingOrSaving)
{
    // Each field set here contradicts what SetUp established: another scheme, and both chord flags
    // turned to false. The expectations below can then be met only if the constructor applied the
    // record.
    AppSettings::Patch p;
    p.schemeName = QvSchemeName::hellRuhig;
    p.chordColorPreset = ChordColorPreset::warmSand;
    p.useInternationalNoteNames = false;
    p.halfDiminishedStyle = HalfDiminishedStyle::minorSevenFlatFive;
    Harness h(AppSettings::defaults().copyWith(p));
    EXPECT_EQ(QvColors::aktiv(), kQvSchemeHellRuhig());
    // fromRgba reads the number as alpha, red, green, blue, so the leading FF means fully opaque.
    // Fill and border are both checked because the preset sets the two.
    EXPECT_EQ(QvColors::sheetChord(), QColor::fromRgba(0xFFF2EEDA));
    EXPECT_EQ(QvColors::sheetChordBorder(), QColor::fromRgba(0xFFB8AE94));
    EXPECT_FALSE(ChordSyntax::useInternationalNoteNames());
    EXPECT_FALSE(ChordSyntax::halfDiminishedAsSymbol());
    // Loading is not a change: the record came from outside, so there is nothing to announce and
    // nothing to write back.
    EXPECT_EQ(h.notified, 0);
    EXPECT_TRUE(h.saved.empty());
}

// Listeners already see the new process-wide state when they are notified.
TEST_F(AppSettingsControllerGlobals, ProcessWideStateChangesBeforeTheListenersRun)
{
    AppSettings::Patch p;
    // Starts away from the default scheme, so the reset below has a scheme change to show.
    p.schemeName = QvSchemeName::dunkel;
    Harness h(AppSettings::defaults().copyWith(p));
    std::vector<QString> schemesSeen;
    std::vector<bool> symbolFlagSeen;
    std::vector<bool> namesFlagSeen;
    std::vector<QColor> chordSeen;
    // Copies the global state at the moment of the signal. Reading it after the setter returned
    // would not reveal whether it was updated before or after the listeners ran.
    QObject::connect(&h.controller, &Observable::changed, [&] {
        schemesSeen.push_back(QvColors::aktiv().name);
        symbolFlagSeen.push_back(ChordSyntax::halfDiminishedAsSymbol());
        namesFlagSeen.push_back(ChordSyntax::useInternationalNoteNames());
        chordSeen.push_back(QvColors::sheetChord());
    });
    EXPECT_EQ(QvColors::aktiv().name, QStringLiteral("dunkel"));

    // The position of these four calls is the index used below: 0 is the reset, 1 the
    // half-diminished style, 2 the note names and 3 the chord colours.
    h.controller.resetToDefaults();
    h.controller.setHalfDiminishedStyle(HalfDiminishedStyle::minorSevenFlatFive);
    h.controller.setUseInternationalNoteNames(false);
    h.controller.setChordColorPreset(ChordColorPreset::sageMint);

    // Must hold before the vectors are indexed; it also shows that each of the four calls notified
    // exactly once.
    ASSERT_EQ(schemesSeen.size(), 4u);
    EXPECT_EQ(schemesSeen[0], QStringLiteral("hell"));
    EXPECT_EQ(symbolFlagSeen[0], true);
    EXPECT_EQ(symbolFlagSeen[1], false);
    // At step 1 only the symbol flag has moved; the note names flag still holds its default until
    // step 2.
    EXPECT_EQ(namesFlagSeen[1], true);
    EXPECT_EQ(namesFlagSeen[2], false);
    EXPECT_EQ(chordSeen[3], QColor::fromRgba(0xFFEAEFE5));
    // Read after the last call rather than from within the listener, so this line checks the final
    // border colour and not the order.
    EXPECT_EQ(QvColors::sheetChordBorder(), QColor::fromRgba(0xFF94A597));
}

// A listener that changes the settings again while being notified: the newest record is saved last.
TEST(AppSettingsController, TheLastSaveHoldsTheNewestRecordWhenAListenerChangesAgain)
{
    Harness h;
    bool once = false;
    // The listener calls a setter from inside a notification, so the second change runs
    // completely, with its own notification and save, before the first setter gets control back.
    QObject::connect(&h.controller, &Observable::changed, [&] {
        if (!once) {
            // Set before the nested call, because that call notifies this same listener again.
            once = true;
            h.controller.setZoomState(false, 2.0);
        }
    });
    h.controller.setMetronomeOn(true);
    ASSERT_FALSE(h.saved.empty());
    // Saving the record of the outer call after its listeners ran would put the metronome change
    // with the old zoom on top of the newer record, and the zoom of 2.0 would be lost at the next
    // start.
    EXPECT_EQ(h.saved.back(), h.controller.settings());
    EXPECT_TRUE(h.saved.back().metronomeOn);
    EXPECT_EQ(h.saved.back().zoomLevel, 2.0);
}

// The reverb and the tool bar scales keep the ranges that loading keeps: what the synthesizer takes
// (0 to 1) and a finite scale. Both ends of each.
TEST(AppSettingsController, ReverbAndBarScalesStayInTheirRanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Harness h;
    // All three lie outside 0 to 1 and are pulled to the nearer end: 1e308 to 1, -0.25 to 0 and
    // 1.5 to 1.
    h.controller.setReverb({.roomSize = 1e308, .damp = -0.25, .mix = 1.5});
    EXPECT_EQ(h.controller.settings().reverbRoomSize, 1.0);
    EXPECT_EQ(h.controller.settings().reverbDamp, 0.0);
    EXPECT_EQ(h.controller.settings().reverbMix, 1.0);
    // Covers the opposite end for the room size, a value inside the range that must pass
    // unchanged, and the lower bound itself.
    h.controller.setReverb({.roomSize = -3.0, .damp = 0.75, .mix = 0.0});
    EXPECT_EQ(h.controller.settings().reverbRoomSize, 0.0);
    EXPECT_EQ(h.controller.settings().reverbDamp, 0.75);
    EXPECT_EQ(h.controller.settings().reverbMix, 0.0);
    // A NaN is no value: nothing changes, nothing is saved.
    const size_t saves = h.saved.size();
    // NaN is refused rather than clamped, so the room size keeps the 0.0 from the call before.
    h.controller.setReverb({.roomSize = nan});
    EXPECT_EQ(h.controller.settings().reverbRoomSize, 0.0);
    EXPECT_EQ(h.saved.size(), saves);

    // Finite, but turning it into steps of 0.05 would exceed the largest double, about 1.8e308.
    // The result must still be the upper limit of 20 and not infinity.
    h.controller.setTopBarScale(1e308);
    EXPECT_EQ(h.controller.settings().topBarScale, 20.0);
    // 20.04 is 400.8 steps, rounds to 401 or 20.05, and is then cut to 20. The limit therefore has
    // to apply after rounding.
    h.controller.setSongBarScale(20.04);
    EXPECT_EQ(h.controller.settings().songBarScale, 20.0);
    // Called without a controller, to test the rounding by itself: 19.97 is 399.4 steps, goes to
    // 399 and gives 19.95. The comparison is exact, so the result must be the very double that the
    // literal denotes.
    EXPECT_EQ(Controller::leistenFaktor(19.97), 19.95);
    EXPECT_EQ(Controller::leistenFaktor(-1e308), 1.0);
}

TEST(AppSettingsController, SavesThroughTheStoreAndLoadsBack)
{
    // The order of these three locals matters: the store works on prefs and the controller saves
    // through the store, so each is destroyed before what it depends on.
    FakePreferencesStore prefs;
    AppSettingsStore store(prefs);
    Controller controller(store.load(), store);
    // Neither loading nor constructing the controller may write to the preferences.
    EXPECT_EQ(prefs.flushes, 0);
    controller.setSchemeName(QvSchemeName::dunkelRuhig);
    controller.setAudioLatencyMs(QStringLiteral("usb"), 12);
    // Each accepted change is flushed by itself, not gathered for later, so two setters give two
    // flushes.
    EXPECT_EQ(prefs.flushes, 2);
    // The key and the text are what is kept between runs. Renaming either would make settings that
    // are already stored unreadable under the new name.
    EXPECT_EQ(prefs.values.value(QStringLiteral("qv.schemeName")).toString(), QStringLiteral("dunkelRuhig"));
    EXPECT_EQ(store.load(), controller.settings());
    // What a setter accepts without a range test comes back from the store unchanged.
    controller.setReverb({.roomSize = 1.5, .damp = -0.25});
    // Zero is a real choice here and differs from the default, so loading must not mistake it for
    // a missing value.
    controller.setCountInBars(0.0);
    // 72 is the upper bound of the title size; loading has to accept the bound itself.
    controller.setTitleFontSize(72.0);
    EXPECT_EQ(store.load(), controller.settings());
}

TEST(AppSettingsScope, GivesTheCurrentSettingsAndRebuildsWatchersOnAcceptedChanges)
{
    Harness h;
    const AppSettingsScope scope(h.controller);
    // Compares addresses: the scope must hand out the very controller it was given, because a
    // change made through a copy would not reach the watchers.
    EXPECT_EQ(&scope.controllerOf(), &h.controller);
    int rebuilds = 0;
    {
        // Lives only inside this block. The watch is bound to it, so its destructor ends the
        // subscription.
        QObject view;
        scope.watch(&view, [&] { ++rebuilds; });
        scope.controllerOf().setSlashesActive(true);
        // The same value again is refused by the controller, so the count below stays at one.
        scope.controllerOf().setSlashesActive(true);
        EXPECT_TRUE(scope.of().slashesActive);
        EXPECT_EQ(rebuilds, 1);
    }
    // A view that is gone is no longer rebuilt.
    scope.controllerOf().setSlashesActive(false);
    // The call above was an accepted change and did notify, yet the count stays: the callback went
    // away with its view.
    EXPECT_EQ(rebuilds, 1);
}

TEST(StartView, ChartAndNotesDifferOnlyInTheDisplayMode)
{
    AppSettings::Patch p;
    // Instrument and zoom are set to values the preset must overwrite, and the metronome to one it
    // must leave alone. The assertions below tell the two kinds apart.
    p.instrumentPatch = 40;
    p.zoomLevel = 2.0;
    p.metronomeOn = true;
    const AppSettings start = AppSettings::defaults().copyWith(p);
    // These two choices carry no preset, so the record comes back equal in every field.
    EXPECT_EQ(applyStartView(start, StartView::ask), start);
    EXPECT_EQ(applyStartView(start, StartView::lastUsed), start);

    const AppSettings chart = applyStartView(start, StartView::chart);
    const AppSettings notes = applyStartView(start, StartView::notes);
    EXPECT_EQ(chart.globalModus, SongModus::modeA);
    EXPECT_EQ(notes.globalModus, SongModus::modeB);
    // Gives the notes record the display mode of the chart record. If the two are then equal as a
    // whole, no other field differs, including fields this test does not name.
    AppSettings::Patch sameModus;
    sameModus.globalModus = SongModus::modeA;
    EXPECT_EQ(notes.copyWith(sameModus), chart);
    EXPECT_EQ(chart.instrumentPatch, 0);
    EXPECT_EQ(chart.zoomLevel, 0.7);
    EXPECT_TRUE(chart.metronomeOn);  // not part of the preset
    EXPECT_TRUE(chart.reverbOn);
    // The preset brings its own reverb: 0.38 and 0.76 here, against the default room size of 0.35
    // and damping of 0.6 that the setter table relies on.
    EXPECT_EQ(chart.reverbRoomSize, 0.38);
    EXPECT_EQ(chart.reverbDamp, 0.76);
    EXPECT_EQ(chart.reverbMix, 0.17);
    EXPECT_FALSE(chart.showNotationInModeA);
    EXPECT_EQ(chart.subdivisionsPerBeat, 1.0);
}

}  // namespace app_settings_controller_test
