// The sheet's side of the song-tools bus: each action it takes reaches its receiver and is used
// up; the song toolbar's own actions stay on the bus. The lyrics action opens the lyrics editor
// (its own tests).

#include "melody_fixture.h"

#include "shell/cut_mode_controller.h"
#include "shell/marker_place_controller.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/section_mode_controller.h"
#include "shell/song_tools_bus.h"
#include "shell/text_tool_controller.h"
#include "shell/volta_mode_controller.h"

#include <functional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_tools_routes_test {

using namespace melody_support;

namespace {

class SongToolsRoutesTest : public MelodyFixture {};

// One row of the routing table. The two callbacks run around the request: before() on a fresh
// page, reached() once the bus has been checked.
struct RouteCase {
    const char* name;
    SongToolAction action;
    std::function<void()> before;
    std::function<void()> reached;
};

} // namespace

TEST_F(SongToolsRoutesTest, EachSheetActionReachesItsReceiverAndIsUsedUp)
{
    // The callbacks capture the fixture, not a page, so page-> inside them means the page that
    // startWith sets up for the running case.
    const std::vector<RouteCase> cases = {
        {"scissors toggles scissors mode", SongToolAction::scissors, [] {},
         [this] { EXPECT_TRUE(tab.cutModeController.active()); }},
        {"text turns the text tool on, ending the placing tools but not the compass", SongToolAction::text,
         [this] {
             tab.cutModeController.setActive(true);
             tab.markerPlaceController.activate(MarkerKind::segno);
             tab.sectionModeController.activate(QStringLiteral("A"));
             // Activated directly while the loop has set mode A, and still expected to be on
             // afterwards. The mode only decides what the noteEdit action does, as the two
             // noteEdit cases below show.
             tab.noteEditModeController.activate();
         },
         [this] {
             EXPECT_TRUE(tab.textToolController.active());
             EXPECT_FALSE(tab.cutModeController.active());
             EXPECT_EQ(tab.markerPlaceController.state(), MarkerPlaceState::idle);
             EXPECT_EQ(tab.sectionModeController.state(), SectionModeState::idle);
             EXPECT_TRUE(tab.noteEditModeController.active());
         }},
        {"text again turns the text tool off", SongToolAction::text,
         [this] {
             tab.textToolController.activate();
             // A placing tool is left running on purpose. Turning the text tool on ends such
             // tools, as in the case above, while turning it off must leave them alone.
             tab.voltaModeController.activate();
         },
         [this] {
             EXPECT_FALSE(tab.textToolController.active());
             EXPECT_EQ(tab.voltaModeController.state(), VoltaModeState::settingVolta1) << "turning it off ends nothing";
         }},
        {"noteEdit in mode B turns the compass on", SongToolAction::noteEdit,
         [this] { modeB(); },
         [this] { EXPECT_TRUE(tab.noteEditModeController.active()); }},
        {"noteEdit in mode A does nothing", SongToolAction::noteEdit, [] {},
         [this] { EXPECT_FALSE(tab.noteEditModeController.active()); }},
        {"dotNote dots the note ending at the cursor", SongToolAction::dotNote,
         [this] { compassAt(0, 1.0, 0); },
         [this] {
             EXPECT_EQ(notesOf(page->song(), 0), QStringList{QStringLiteral("0+1.5:64")});
             EXPECT_EQ(undoDepth(), 1u);
         }},
        {"cycleAccidental sharpens the selected note", SongToolAction::cycleAccidental,
         [this] {
             tab.noteEditModeController.activate();
             // The accidental acts on the selected note, so one has to be selected first; its
             // pitch then goes from 64 to 65 in a single undo step.
             melody().setSelectedNote(NoteRef{0, 0});
         },
         [this] {
             EXPECT_EQ(notesOf(page->song(), 0), QStringList{QStringLiteral("0+1:65")});
             EXPECT_EQ(undoDepth(), 1u);
         }},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because a case may have switched to mode B and the settings
        // outlast the page.
        settings.setGlobalModus(SongModus::modeA);
        startWith(songOf({notesBar({noteAt(0, 1, 64)}), notesBar({})}));
        c.before();
        tab.songToolsBus.request(c.action);
        // Read straight after the request with no event loop turn between, so the sheet must take
        // the action while request() runs.
        EXPECT_FALSE(tab.songToolsBus.action().has_value()) << "used up";
        c.reached();
        page->dispose();
        page.reset();
        // The tab is shared by all cases, so a tool left on would leak into the next one. The
        // marker and section tools are not cancelled here: the only case that starts them expects
        // them idle at its end. A new case that leaves one active must end it too.
        tab.cutModeController.cancel();
        tab.textToolController.cancel();
        tab.noteEditModeController.cancel();
        tab.voltaModeController.cancel();
    }
}

TEST_F(SongToolsRoutesTest, TheToolbarsActionsStayOnTheBus)
{
    startWith(songOf({notesBar({})}));
    const SongToolAction others[] = {SongToolAction::noten,   SongToolAction::wdh,   SongToolAction::section,
                                     SongToolAction::volta,   SongToolAction::daCapo, SongToolAction::segno,
                                     SongToolAction::coda,    SongToolAction::noChord, SongToolAction::strich,
                                     SongToolAction::timeSig};
    for (const SongToolAction a : others) {
        tab.songToolsBus.request(a);
        // An emptied bus compares unequal to the action, so this fails if the sheet takes it; the
        // number printed tells which action it was.
        EXPECT_EQ(tab.songToolsBus.action(), a) << int(a);
        // Nobody has used the action up, so the test clears the bus before the next request.
        tab.songToolsBus.consume();
    }
    EXPECT_FALSE(tab.textToolController.active());
    EXPECT_FALSE(tab.cutModeController.active());
}

} // namespace song_tools_routes_test
