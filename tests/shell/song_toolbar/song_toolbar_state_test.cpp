/*
 * Tests the logic of the song toolbar without drawing it: fakes and recording hooks stand in for
 * the window, and real tab controllers hold the armed tools. Input arrives as a letter on the
 * tab's tool bus, a tap on a built item or a flyout choice, and the effects are read back from the
 * controllers, settings, bus or recorded hook calls. The column is built anew from the current
 * state on each query, so an item fetched earlier keeps its old looks. Letters meant for the sheet
 * have to stay on the bus, while the toolbar uses up its own.
 */
#include "base/fake_scheduler.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/fake_ports.h"
#include "shell/song_toolbar/song_toolbar_state.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <functional>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_toolbar_state_test {

using namespace Qt::StringLiterals;

namespace {

// Mode B is the default because the compass is greyed in mode A; tests that don't care about the
// mode then start with it enabled.
AppSettings settingsIn(AppLanguage language, SongModus modus = SongModus::modeB)
{
    AppSettings s;
    s.language = language;
    s.globalModus = modus;
    return s;
}

// The tab's armed tools in a short notation: "marker:wdhStart", "volta:1", "volta:2", "section:B",
// "text", "compass", "scissors", joined with "+"; "idle" when none is armed.
QString armed(const DokumentTab& tab)
{
    // The checks are independent, not an else chain, since several tools can be on at once: text,
    // compass and scissors together read "text+compass+scissors". Chord-notes mode is not part of
    // the notation and needs its own check.
    QStringList on;
    // Indexed by the numeric value of MarkerKind, so the names must stay in the enum's order, and
    // a new kind needs its entry at the matching place.
    const char* kinds[] = {"segno",  "coda",   "noChord",      "fine",        "wdhStart",     "wdhEnd",
                           "daCapo", "daCapoFine", "daCapoCoda", "dalSegno", "dalSegnoFine", "dalSegnoCoda",
                           "toCoda", "strichDouble", "strichFinal", "timeSig"};
    // Needs the placing state as well as a kind, so a kind without placing does not count as
    // armed.
    if (tab.markerPlaceController.state() == MarkerPlaceState::placing && tab.markerPlaceController.kind())
        on << QStringLiteral("marker:") + QLatin1String(kinds[int(*tab.markerPlaceController.kind())]);
    if (tab.voltaModeController.state() == VoltaModeState::settingVolta1)
        on << QStringLiteral("volta:1");
    if (tab.voltaModeController.state() == VoltaModeState::settingVolta2)
        on << QStringLiteral("volta:2");
    if (tab.sectionModeController.state() == SectionModeState::placing)
        on << QStringLiteral("section:") + tab.sectionModeController.label().value_or(QString());
    if (tab.textToolController.active())
        on << QStringLiteral("text");
    if (tab.noteEditModeController.active())
        on << QStringLiteral("compass");
    if (tab.cutModeController.active())
        on << QStringLiteral("scissors");
    return on.isEmpty() ? QStringLiteral("idle") : on.join(u'+');
}

// The toolbar state wired to two real tabs and to fakes. The hooks capture this, so a Rig has to
// stay where it was constructed.
struct Rig {
    // The settings callback does nothing, so changes made by a test live just in this controller.
    explicit Rig(AppSettings initial = settingsIn(AppLanguage::en))
        : settings(std::move(initial), [](const AppSettings&) {})
    {
        QvSongToolbarState::Hooks hooks;
        hooks.rebuild = [this] { ++rebuilds; };
        // This hook and sectionButtonBuilt read their flags at call time, which lets a test flip
        // them after construction.
        hooks.mounted = [this] { return mounted; };
        hooks.openFlyoutFromShortcut = [this](StTool tool) { flyoutsOpened.push_back(tool); };
        hooks.sectionButtonBuilt = [this] { return sectionButtonBuilt; };
        hooks.openSectionPopup = [this] { ++sectionPopupsOpened; };
        SongToolbarShared shared;
        shared.settings = &settings;
        shared.dialogs = &dialogs;
        shared.midi = &midi;
        // Records the text with its duration instead of showing it, so both can be checked.
        shared.showMessage = [this](const QString& text, std::chrono::milliseconds duration) {
            messages.push_back({text, duration});
        };
        state = std::make_unique<QvSongToolbarState>(shared, std::move(hooks));
        // Attaches the listeners to the first tab. Without this step the letters sent on its bus
        // would not reach the toolbar.
        state->setTab(SongToolbarTab::of(tab));
    }

    std::vector<StItem> column()
    {
        // Settings and language are read on each call, so a test sees a change by asking again,
        // not by looking at an item it already holds.
        return state->buildColumn(settings.settings(), QvStrings(settings.settings().language));
    }
    StItem item(StTool tool)
    {
        for (const StItem& i : column()) {
            if (!i.separator && i.tool == tool)
                return i;
        }
        // ADD_FAILURE marks the test as failed but lets it go on, so an empty item is returned for
        // the caller to work with.
        ADD_FAILURE() << "no tool " << int(tool);
        return {};
    }
    // What the sheet's letter key sends.
    void letter(SongToolAction action) { tab.songToolsBus.request(action); }
    // The placement the sheet makes on the next bar click: it records a repeat sign and ends placing.
    void sheetPlaces()
    {
        // Read before deactivate() ends the placing. Just the two repeat signs are recorded,
        // because R later offers the opposite of the last one placed; for another kind this merely
        // ends placing.
        const std::optional<MarkerKind> kind = tab.markerPlaceController.kind();
        if (kind == MarkerKind::wdhStart || kind == MarkerKind::wdhEnd)
            tab.markerPlaceController.setLastRepeatKind(*kind);
        tab.markerPlaceController.deactivate();
    }

    struct Message {
        QString text;
        std::chrono::milliseconds duration;
    };

    // Must be declared before the tabs, which are constructed with it: members are built in
    // declaration order and destroyed in reverse.
    FakeScheduler clock;
    AppSettingsController settings;
    FakeDialogs dialogs;
    FakeMidiInput midi;
    DokumentTab tab{clock};
    // The target for tab switches; the constructor attaches the toolbar to the other tab.
    DokumentTab other{clock};
    bool mounted = true;
    bool sectionButtonBuilt = true;
    int rebuilds = 0;
    int sectionPopupsOpened = 0;
    std::vector<StTool> flyoutsOpened;
    std::vector<Message> messages;
    // Declared last so that it is destroyed first, while the settings, fakes and tabs it was given
    // pointers or access to still exist.
    std::unique_ptr<QvSongToolbarState> state;
};

} // namespace

// Comparing one flat list pins the order and the grouping as well as the texts; a tool moved
// across a separator fails too.
TEST(SongToolbarColumn, ThirteenToolsAndFiveSeparatorsWithTheirIdsLettersAndLabels)
{
    Rig rig;
    QStringList shown;
    for (const StItem& i : rig.column())
        shown << (i.separator ? QStringLiteral("|") : i.helpId + u' ' + i.letter + u' ' + i.label);
    EXPECT_EQ(shown, (QStringList{
                         u"st.lyrics l Lyrics"_s, u"|"_s, u"st.noten n Notes"_s, u"st.kompass k Compass"_s, u"|"_s,
                         u"st.wdh r Repeat"_s, u"st.section a Section"_s, u"st.volta v Volta"_s, u"|"_s,
                         u"st.dacapo d Da Capo"_s, u"st.segno e Segno"_s, u"st.coda o Coda"_s, u"|"_s,
                         u"st.strich i Barline"_s, u"st.timesig w Time sig."_s, u"|"_s,
                         u"st.scissors c Scissors"_s, u"st.text t Text"_s}));
}

// Two separate causes are covered: chord-notes mode greys both notes and compass, whereas mode A
// greys the compass alone.
TEST(SongToolbarColumn, GreyedToolsFollowChordNotesModeAndTheDisplayMode)
{
    Rig rig;
    EXPECT_FALSE(rig.item(StTool::noten).disabled);
    EXPECT_FALSE(rig.item(StTool::kompass).disabled);
    EXPECT_EQ(rig.item(StTool::kompass).tooltip, u"Set notes with keyboard: power-user mode"_s);

    rig.tab.chordNotesMode.set(true);
    EXPECT_TRUE(rig.item(StTool::noten).disabled);
    EXPECT_TRUE(rig.item(StTool::kompass).disabled);
    EXPECT_FALSE(rig.item(StTool::wdh).disabled);

    // Chord-notes mode is switched off first, so that what is grey afterwards can come just from
    // mode A.
    rig.tab.chordNotesMode.set(false);
    rig.settings.setGlobalModus(SongModus::modeA);
    EXPECT_FALSE(rig.item(StTool::noten).disabled);
    EXPECT_TRUE(rig.item(StTool::kompass).disabled);
    EXPECT_EQ(rig.item(StTool::kompass).tooltip, u"Compass only available in Mode B."_s);
}

TEST(SongToolbarColumn, LettersShowOnlyUnderThePointerWithHintsOn)
{
    Rig rig;
    EXPECT_FALSE(rig.item(StTool::wdh).showLetter);
    // Taken as a baseline because wiring up the Rig may already have caused rebuilds; what counts
    // is the difference.
    const int before = rig.rebuilds;
    rig.state->setHovering(true);
    EXPECT_EQ(rig.rebuilds, before + 1);
    EXPECT_TRUE(rig.item(StTool::wdh).showLetter);
    rig.state->setHovering(true);
    // Setting the same hover value again must not rebuild the column.
    EXPECT_EQ(rig.rebuilds, before + 1);

    // The pointer is still over the bar here, so the setting alone is what hides the letter.
    rig.settings.setShowShortcutHints(false);
    EXPECT_FALSE(rig.item(StTool::wdh).showLetter);
    // The hints setting also removes the shortcuts inside flyouts, sampled at the first left row.
    // Items without a flyout pass through the short-circuit; a flyout must have at least one left
    // row for front() to be valid.
    for (const StItem& i : rig.column())
        EXPECT_FALSE(i.flyout && i.flyout->left.front().shortcut.has_value()) << i.helpId.toStdString();
}

TEST(SongToolbarColumn, LyricsToolIsGreyedUntilTheWindowHasTheLyricsEditor)
{
    Rig rig;
    // Makes the fake window report that it has no lyrics editor. The item is fetched again after
    // the set is cleared, since the first copy stays disabled.
    rig.dialogs.lacking.insert(WindowDialog::lyricsEditor);
    StItem lyrics = rig.item(StTool::lyrics);
    EXPECT_TRUE(lyrics.disabled);
    EXPECT_FALSE(lyrics.tooltip.isEmpty());

    rig.dialogs.lacking.clear();
    lyrics = rig.item(StTool::lyrics);
    EXPECT_FALSE(lyrics.disabled);
    EXPECT_EQ(lyrics.tooltip, u"Lyrics: text flyout for the entire song."_s);
    ASSERT_TRUE(lyrics.onTap);
    lyrics.onTap();
    // The sheet's action: the bar leaves it on the bus.
    EXPECT_EQ(rig.tab.songToolsBus.action(), SongToolAction::lyrics);
}

// ---- tool state ----

struct Step {
    // One action and the notation that armed() must give right after it.
    std::function<void(Rig&)> act;
    QString armedAfter;
};

// The setup acts on the controllers directly to reach a starting state; the steps then go through
// the toolbar or the sheet.
struct TransitionCase {
    const char* name;
    std::function<void(Rig&)> setup;
    std::vector<Step> steps;
};

// Table of state changes, each case on its own Rig. Letter and tap are mixed within cases because
// both must lead to the same transitions.
TEST(SongToolbarToolState, TransitionsOfTheLetterKeysAndTools)
{
    const auto key = [](SongToolAction a) { return [a](Rig& r) { r.letter(a); }; };
    // Looks the item up at the moment of the tap, so the callback belongs to the current state.
    // The ASSERT leaves just this lambda, not the test.
    const auto tap = [](StTool t) {
        return [t](Rig& r) {
            const StItem i = r.item(t);
            ASSERT_TRUE(i.onTap);
            i.onTap();
        };
    };
    // Plays the sheet's part between two keys. After R armed the start repeat, this records it and
    // ends placing, so the next R arms the end repeat.
    const auto places = [](Rig& r) { r.sheetPlaces(); };
    const auto none = [](Rig&) {};
    const std::vector<TransitionCase> cases = {
        {"R three times with no repeat placed yet", none,
         {{key(SongToolAction::wdh), u"marker:wdhStart"_s},
          {key(SongToolAction::wdh), u"marker:wdhEnd"_s},
          {key(SongToolAction::wdh), u"marker:wdhStart"_s}}},
        {"after a start repeat was placed R offers the end repeat", none,
         {{key(SongToolAction::wdh), u"marker:wdhStart"_s},
          {places, u"idle"_s},
          {key(SongToolAction::wdh), u"marker:wdhEnd"_s},
          {places, u"idle"_s},
          {tap(StTool::wdh), u"marker:wdhStart"_s}}},
        {"R while segno is pending arms the repeat opposite to the last placed",
         [](Rig& r) {
             // The last placed sign is a start repeat, so R has to arm the end repeat, and the
             // pending segno is replaced in the same step.
             r.tab.markerPlaceController.setLastRepeatKind(MarkerKind::wdhStart);
             r.tab.markerPlaceController.activate(MarkerKind::segno);
         },
         {{key(SongToolAction::wdh), u"marker:wdhEnd"_s}}},
        {"V while a marker is pending, then V again",
         [](Rig& r) { r.tab.markerPlaceController.activate(MarkerKind::coda); },
         {{key(SongToolAction::volta), u"volta:1"_s}, {key(SongToolAction::volta), u"idle"_s}}},
        {"V in the second step of a volta ends it",
         [](Rig& r) {
             // Committing the first ending moves the controller to its second step. The tap must
             // end the volta from there, not begin again at the first ending.
             r.tab.voltaModeController.activate();
             r.tab.voltaModeController.commitVolta1(0, 1);
         },
         {{tap(StTool::volta), u"idle"_s}}},
        {"E while segno is pending ends it; E while coda is pending switches",
         [](Rig& r) { r.tab.markerPlaceController.activate(MarkerKind::segno); },
         {{key(SongToolAction::segno), u"idle"_s},
          {key(SongToolAction::coda), u"marker:coda"_s},
          {key(SongToolAction::segno), u"marker:segno"_s}}},
        {"W and the time-signature tool toggle time-signature placing", none,
         {{key(SongToolAction::timeSig), u"marker:timeSig"_s},
          {tap(StTool::timeSig), u"idle"_s},
          {tap(StTool::timeSig), u"marker:timeSig"_s}}},
        {"arming a tool ends scissors, text and compass but not chord-notes mode",
         [](Rig& r) {
             // All three tools are on at once before the tap, so an expected string with the
             // marker alone proves that each was ended. The second step changes nothing; it checks
             // chord-notes mode, which armed() leaves out.
             r.tab.cutModeController.setActive(true);
             r.tab.textToolController.activate();
             r.tab.noteEditModeController.activate();
             r.tab.chordNotesMode.set(true);
         },
         {{tap(StTool::coda), u"marker:coda"_s}, {[](Rig& r) { EXPECT_TRUE(r.tab.chordNotesMode.get()); }, u"marker:coda"_s}}},
        {"the notes letter ends every tool and opens the notes flyout",
         [](Rig& r) {
             // Section placing and scissors are both on, so "idle" shows that the letter ends more
             // than one tool. That the flyout opens is checked in
             // FlyoutLettersOpenTheirButtonsFlyout.
             r.tab.sectionModeController.activate(u"A"_s);
             r.tab.cutModeController.setActive(true);
         },
         {{key(SongToolAction::noten), u"idle"_s}}},
    };
    for (const TransitionCase& c : cases) {
        // Cases share the assertions below, so the trace is what names the failing case.
        SCOPED_TRACE(c.name);
        Rig rig;
        c.setup(rig);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i].act(rig);
            EXPECT_EQ(armed(rig.tab), c.steps[i].armedAfter) << "after step " << i + 1;
            // A letter the bar takes is used up; it is never left for the sheet.
            EXPECT_FALSE(rig.tab.songToolsBus.action().has_value());
        }
    }
}

// Arming through the toolbar leaves one tool lit, as with R followed by V. Controllers switched on
// directly don't exclude each other, which is why several can be lit at the end.
TEST(SongToolbarToolState, ActiveLooksFollowTheArmedTool)
{
    Rig rig;
    // Collects ids in column order, not in the order of activation: scissors comes before text in
    // the expected list because of its place in the bar.
    const auto activeTools = [&rig] {
        QStringList on;
        for (const StItem& i : rig.column())
            if (!i.separator && i.active)
                on << i.helpId;
        return on;
    };
    EXPECT_EQ(activeTools(), QStringList{});
    rig.letter(SongToolAction::wdh);
    EXPECT_EQ(activeTools(), QStringList{u"st.wdh"_s});
    rig.letter(SongToolAction::volta);
    EXPECT_EQ(activeTools(), QStringList{u"st.volta"_s});
    EXPECT_EQ(rig.item(StTool::volta).tooltip, u"Volta: 1st + 2nd ending. Press V again to cancel."_s);
    rig.tab.sectionModeController.activate(u"Intro"_s);
    // The section was activated on its controller, past the toolbar, so the volta has to be
    // cancelled by hand.
    rig.tab.voltaModeController.cancel();
    EXPECT_EQ(activeTools(), QStringList{u"st.section"_s});
    rig.tab.sectionModeController.complete();
    rig.tab.noteEditModeController.activate();
    rig.tab.cutModeController.setActive(true);
    rig.tab.textToolController.activate();
    EXPECT_EQ(activeTools(), (QStringList{u"st.kompass"_s, u"st.scissors"_s, u"st.text"_s}));
}

TEST(SongToolbarToolState, TheSheetsActionsStayOnTheBus)
{
    const SongToolAction sheets[] = {SongToolAction::lyrics,  SongToolAction::scissors,
                                     SongToolAction::text,    SongToolAction::dotNote,
                                     SongToolAction::cycleAccidental, SongToolAction::noteEdit};
    // A new Rig for each action, because an action nobody takes would still be on the bus for the
    // next one.
    for (const SongToolAction a : sheets) {
        Rig rig;
        rig.letter(a);
        EXPECT_EQ(rig.tab.songToolsBus.action(), a) << int(a);
        EXPECT_EQ(armed(rig.tab), u"idle"_s);
    }
    // Off screen the bar takes nothing either: its action waits on the bus.
    Rig rig;
    // With the mounted hook answering false, even a letter that the toolbar would normally use up
    // is left alone.
    rig.mounted = false;
    rig.letter(SongToolAction::wdh);
    EXPECT_EQ(rig.tab.songToolsBus.action(), SongToolAction::wdh);
    EXPECT_EQ(armed(rig.tab), u"idle"_s);
}

// These letters arm no marker themselves; they ask the hook to open a flyout, and the recorded
// list also shows the order and that each asked once.
TEST(SongToolbarToolState, FlyoutLettersOpenTheirButtonsFlyout)
{
    Rig rig;
    rig.letter(SongToolAction::noten);
    rig.letter(SongToolAction::daCapo);
    rig.letter(SongToolAction::strich);
    EXPECT_EQ(rig.flyoutsOpened, (std::vector<StTool>{StTool::noten, StTool::daCapo, StTool::strich}));
}

// Armed tools belong to the tab, not to the toolbar: the volta stays armed on the first tab during
// the switch and shows again on return.
TEST(SongToolbarToolState, ATabSwitchMovesTheListenersAndShowsTheNewTabsModes)
{
    Rig rig;
    rig.letter(SongToolAction::volta);
    ASSERT_TRUE(rig.item(StTool::volta).active);

    rig.state->setTab(SongToolbarTab::of(rig.other));
    EXPECT_FALSE(rig.item(StTool::volta).active);
    // The tab left behind no longer reaches the bar; the new one does.
    rig.tab.songToolsBus.request(SongToolAction::segno);
    EXPECT_EQ(rig.tab.songToolsBus.action(), SongToolAction::segno);
    // Baseline for the tab left behind: its scissors change but must not cause a rebuild while the
    // other tab is shown.
    int before = rig.rebuilds;
    rig.tab.cutModeController.setActive(true);
    EXPECT_EQ(rig.rebuilds, before);
    rig.other.songToolsBus.request(SongToolAction::coda);
    EXPECT_EQ(armed(rig.other), u"marker:coda"_s);

    rig.state->setTab(SongToolbarTab::of(rig.tab));
    // The segno request is still waiting on this tab's bus, yet the volta remains active:
    // attaching to a tab does not act on an action that was already there.
    EXPECT_TRUE(rig.item(StTool::volta).active);
    before = rig.rebuilds;
    rig.tab.textToolController.activate();
    // Exactly one rebuild shows that coming back attached the listeners once and did not double
    // them.
    EXPECT_EQ(rig.rebuilds, before + 1);
}

// ---- the section label popup ----

TEST(SongToolbarSection, ThePopupsThreeStates)
{
    // Follows the section tool through idle, popup open and placing. Using the tool means
    // something different in each: open the popup, close it, or end placing.
    Rig rig;
    rig.tab.markerPlaceController.activate(MarkerKind::segno);
    rig.tab.cutModeController.setActive(true);

    // Idle: every tool ends and the popup opens.
    rig.state->useSectionTool();
    EXPECT_EQ(rig.sectionPopupsOpened, 1);
    EXPECT_EQ(armed(rig.tab), u"idle"_s);
    int closed = 0;
    // The hook merely counts, so the test has to report that the popup opened and hand over a way
    // to close it. As a popup would, the closer reports back through sectionPopupClosed, here
    // without a label.
    rig.state->sectionPopupOpened([&] {
        ++closed;
        rig.state->sectionPopupClosed(std::nullopt);
    });
    // The button is lit while the popup is open, although no tool is armed yet.
    EXPECT_TRUE(rig.item(StTool::section).active);

    // Open: the tool closes it and arms nothing.
    rig.letter(SongToolAction::section);
    EXPECT_EQ(closed, 1);
    // Still 1: the letter closed the popup and did not open it again.
    EXPECT_EQ(rig.sectionPopupsOpened, 1);
    EXPECT_FALSE(rig.item(StTool::section).active);
    EXPECT_EQ(armed(rig.tab), u"idle"_s);

    // A label chosen: placing with it, and the tool used again ends placing without opening.
    rig.state->useSectionTool();
    // An empty closer is enough, because this popup ends by a chosen label and not by the tool.
    rig.state->sectionPopupOpened([] {});
    rig.state->sectionPopupClosed(u"B"_s);
    EXPECT_EQ(armed(rig.tab), u"section:B"_s);
    EXPECT_TRUE(rig.item(StTool::section).active);
    rig.state->useSectionTool();
    EXPECT_EQ(armed(rig.tab), u"idle"_s);
    // Two openings for four uses of the tool: the first and third opened the popup, the second
    // closed it and the fourth ended placing.
    EXPECT_EQ(rig.sectionPopupsOpened, 2);
}

TEST(SongToolbarSection, TheLetterOpensNothingWithoutTheButton)
{
    Rig rig;
    rig.sectionButtonBuilt = false;
    // A pending marker makes the difference visible: without the button the letter is used up, but
    // unlike the normal idle case it must not end other tools.
    rig.tab.markerPlaceController.activate(MarkerKind::coda);
    rig.letter(SongToolAction::section);
    EXPECT_FALSE(rig.tab.songToolsBus.action().has_value());
    EXPECT_EQ(rig.sectionPopupsOpened, 0);
    EXPECT_EQ(armed(rig.tab), u"marker:coda"_s);
}

TEST(SongToolbarSection, CustomLabelsAreTrimmedAndBlankOnesRefused)
{
    struct Case {
        QString typed;
        std::optional<QString> label;
    };
    // Whitespace goes from both ends, tabs and line breaks included, while inner spaces stay: "
    // Bridge 2  " becomes "Bridge 2". Blank and null input both give no label, not an empty one.
    const Case cases[] = {
        {u"  Bridge 2  "_s, u"Bridge 2"_s}, {u"Outro"_s, u"Outro"_s}, {u"   "_s, std::nullopt}, {QString(), std::nullopt},
        {u"\tx\n"_s, u"x"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QvSongToolbarState::customLabel(c.typed), c.label) << c.typed.toStdString();
}

// ---- the flyouts ----

TEST(SongToolbarFlyouts, JumpAndBarlineRowsArmTheirKind)
{
    Rig rig;
    const StItem jumps = rig.item(StTool::daCapo);
    ASSERT_TRUE(jumps.flyout);
    // Writes rows as value=label. The value is the string handed to onResult, so the table below
    // depends on these exact spellings.
    QStringList rows;
    for (const StFlyoutRow& r : jumps.flyout->left)
        rows << (r.divider ? u"—"_s : r.value + u'=' + r.label);
    EXPECT_EQ(rows, (QStringList{u"dc=D.C."_s, u"dc-fine=D.C. al Fine"_s, u"dc-coda=D.C. al Coda"_s, u"—"_s,
                                 u"ds=D.S."_s, u"ds-fine=D.S. al Fine"_s, u"ds-coda=D.S. al Coda"_s, u"—"_s,
                                 u"to-coda=To Coda"_s, u"fine=Fine / End"_s}));
    const std::pair<const char*, const char*> kinds[] = {
        {"dc", "marker:daCapo"},         {"dc-fine", "marker:daCapoFine"},     {"dc-coda", "marker:daCapoCoda"},
        {"ds", "marker:dalSegno"},       {"ds-fine", "marker:dalSegnoFine"},   {"ds-coda", "marker:dalSegnoCoda"},
        {"to-coda", "marker:toCoda"},    {"fine", "marker:fine"},
    };
    // One item serves all rounds: its callbacks act on the tab's current state even though the
    // item was built before the loop.
    for (const auto& [value, expected] : kinds) {
        // The tap before the flyout opens ends every tool; the choice arms the kind.
        rig.tab.markerPlaceController.activate(MarkerKind::segno);
        jumps.flyout->beforeOpen();
        EXPECT_EQ(armed(rig.tab), u"idle"_s);
        jumps.flyout->onResult(QString::fromLatin1(value));
        EXPECT_EQ(armed(rig.tab), QString::fromLatin1(expected)) << value;
    }

    const StItem strich = rig.item(StTool::strich);
    ASSERT_TRUE(strich.flyout);
    // ASSERT, because the rows are then accessed by index.
    ASSERT_EQ(strich.flyout->left.size(), 2u);
    EXPECT_EQ(strich.flyout->left[0].label, u"Double barline"_s);
    EXPECT_EQ(strich.flyout->left[0].height, 36.0);
    strich.flyout->onResult(u"double"_s);
    EXPECT_EQ(armed(rig.tab), u"marker:strichDouble"_s);
    // Called without beforeOpen in between, so the choice itself must replace the double barline
    // that is still armed.
    strich.flyout->onResult(u"final"_s);
    EXPECT_EQ(armed(rig.tab), u"marker:strichFinal"_s);
}

// First part: key texts by scheme and language. Second part: ticks, which follow the settings and,
// for the no-chord row, the armed marker.
TEST(SongToolbarFlyouts, NotesRowsShowTheSchemesKeysAndTicks)
{
    struct Case {
        NoteInputScheme scheme;
        AppLanguage language;
        QStringList values;  // whole to sixteenth, then the triplet
        QStringList grid;
    };
    // In each scheme the grid keys are the note-value keys with Shift added, so 8 for a whole note
    // gives Shift+8. The triplet has no grid counterpart, hence six values but five grid entries.
    // The German case checks that modifier names are translated.
    const Case cases[] = {
        {NoteInputScheme::varnel, AppLanguage::en, {u"1"_s, u"2"_s, u"4"_s, u"8"_s, u"6"_s, u"3"_s},
         {u"Shift+1"_s, u"Shift+2"_s, u"Shift+4"_s, u"Shift+8"_s, u"Shift+6"_s}},
        {NoteInputScheme::museScore, AppLanguage::de, {u"7"_s, u"6"_s, u"5"_s, u"4"_s, u"3"_s, u"Strg+3"_s},
         {u"Umschalt+7"_s, u"Umschalt+6"_s, u"Umschalt+5"_s, u"Umschalt+4"_s, u"Umschalt+3"_s}},
        {NoteInputScheme::dorico, AppLanguage::en, {u"8"_s, u"7"_s, u"6"_s, u"5"_s, u"4"_s, u";"_s},
         {u"Shift+8"_s, u"Shift+7"_s, u"Shift+6"_s, u"Shift+5"_s, u"Shift+4"_s}},
    };
    for (const Case& c : cases) {
        AppSettings s = settingsIn(c.language);
        s.noteInputScheme = c.scheme;
        Rig rig(s);
        const StItem noten = rig.item(StTool::noten);
        ASSERT_TRUE(noten.flyout);
        QStringList values;
        // Just the first six left rows are note values and the triplet; the others are left out of
        // this comparison.
        for (std::size_t i = 0; i < 6; ++i)
            values << noten.flyout->left[i].shortcut.value_or(QString());
        EXPECT_EQ(values, c.values) << valueName(c.scheme).toStdString();
        QStringList grid;
        for (const StFlyoutRow& r : noten.flyout->right)
            grid << r.shortcut.value_or(QString());
        EXPECT_EQ(grid, c.grid) << valueName(c.scheme).toStdString();
    }

    // Ticks: the active note value, the triplet and the grid, compared exactly.
    AppSettings s = settingsIn(AppLanguage::en);
    // In beats, 0.5 is an eighth note; 4 subdivisions per beat make a sixteenth grid, and ratio 3
    // is the triplet.
    s.activeNoteValue = 0.5;
    s.activeTupletRatio = 3;
    s.subdivisionsPerBeat = 4.0;
    Rig rig(s);
    const auto ticked = [&rig] {
        QStringList on;
        const StItem noten = rig.item(StTool::noten);
        for (const StFlyoutRow& r : noten.flyout->left)
            if (r.checked)
                on << r.value;
        for (const StFlyoutRow& r : noten.flyout->right)
            if (r.checked)
                on << r.value;
        return on;
    };
    EXPECT_EQ(ticked(), (QStringList{u"1/8"_s, u"tuplet"_s, u"grid:1/16"_s}));
    // 0.75 lies between the eighth (0.5) and the quarter (1.0), and 3.0 between the grids 2.0 and
    // 4.0. Neither may tick its nearest row, and ratio 1 means no tuplet.
    rig.settings.setActiveNote(0.75);
    rig.settings.setActiveTupletRatio(1);
    rig.settings.setSubdivisionsPerBeat(3.0);
    EXPECT_EQ(ticked(), QStringList{});
    rig.tab.markerPlaceController.activate(MarkerKind::noChord);
    EXPECT_EQ(ticked(), QStringList{u"nc"_s});
}

TEST(SongToolbarFlyouts, NotesChoicesReachTheirReceivers)
{
    Rig rig;
    // Fetched once and used throughout, so a choice has to work from the settings as they are when
    // it is made; the triplet toggle below relies on that.
    const StItem noten = rig.item(StTool::noten);
    ASSERT_TRUE(noten.flyout);
    const auto choose = [&](const char* v) { noten.flyout->onResult(QString::fromLatin1(v)); };

    // Lengths are counted in quarter-note beats, so a whole note is 4.0 and a sixteenth 0.25.
    const std::pair<const char*, double> values[] = {
        {"1/1", 4.0}, {"1/2", 2.0}, {"1/4", 1.0}, {"1/8", 0.5}, {"1/16", 0.25}};
    for (const auto& [v, beats] : values) {
        choose(v);
        EXPECT_EQ(rig.settings.settings().activeNoteValue, beats) << v;
    }
    // Subdivisions per beat are the inverse of the length: a sixteenth lasts 0.25 beats, so its
    // grid is 1 / 0.25 = 4.0, while a whole-note grid is 0.25.
    const std::pair<const char*, double> grids[] = {
        {"grid:1/1", 0.25}, {"grid:1/2", 0.5}, {"grid:1/4", 1.0}, {"grid:1/8", 2.0}, {"grid:1/16", 4.0}};
    for (const auto& [v, sub] : grids) {
        choose(v);
        EXPECT_EQ(rig.settings.settings().subdivisionsPerBeat, sub) << v;
    }
    choose("tuplet");
    EXPECT_EQ(rig.settings.settings().activeTupletRatio, 3);
    // The same choice again switches the triplet off by returning to ratio 1.
    choose("tuplet");
    EXPECT_EQ(rig.settings.settings().activeTupletRatio, 1);

    // A note value leaves the compass on; the dot and the accidental go to the sheet.
    rig.tab.noteEditModeController.activate();
    choose("1/4");
    EXPECT_TRUE(rig.tab.noteEditModeController.active());
    choose("dot");
    // Taking as the sheet both checks the action and empties the bus, so the accidental below is
    // tested on its own.
    EXPECT_EQ(rig.tab.songToolsBus.take(SongToolTaker::sheetPage), SongToolAction::dotNote);
    choose("accidental");
    EXPECT_EQ(rig.tab.songToolsBus.take(SongToolTaker::sheetPage), SongToolAction::cycleAccidental);

    // The tie row is an explanation, not a tool: it shows a message for eight seconds and leaves
    // the compass armed.
    choose("tie");
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].duration, std::chrono::milliseconds(8000));
    EXPECT_TRUE(rig.messages[0].text.startsWith(u"Tie: hold Shift"_s)) << rig.messages[0].text.toStdString();
    EXPECT_EQ(armed(rig.tab), u"compass"_s);

    // Ends the compass as the tap before opening would, so the no-chord marker is then the one
    // armed tool.
    noten.flyout->beforeOpen();
    choose("nc");
    EXPECT_EQ(armed(rig.tab), u"marker:noChord"_s);

    choose("change-shortcuts");
    EXPECT_EQ(rig.dialogs.opened, QStringList{u"settings"_s});
    EXPECT_EQ(rig.dialogs.settingsPage, SettingsDialogPage::general);
}

} // namespace song_toolbar_state_test
