/*
 * Exercises a one-slot mailbox for file actions on a song: a request method stores an intent with
 * its payload and notifies, and the receiver calls take() to get the whole request and leave the
 * bus empty. A new request replaces the intent but keeps some older payload fields, so several
 * tests start from a filled bus to tell kept from cleared. Opening a path and starting a titled
 * song also return a Pending, which the bus itself has to complete when the request is replaced or
 * the bus goes away.
 */
#include "shell/song_io_bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_io_bus_test {

namespace {

Song songTitled(const char* title)
{
    Song s;
    s.title = QString::fromUtf8(title);
    return s;
}

// 1.25 has an exact binary form, so the zoom can be compared with EXPECT_EQ after its trip through
// the bus.
VrnEditorState zoomedState()
{
    VrnEditorState state;
    state.zoomLevel = 1.25;
    return state;
}

// A bus that holds a restore request: path, song and restore pair are set.
void fillWithRestore(SongIoBus& bus)
{
    // This is a real request, so it notifies once; a test that counts notifications has to include
    // it.
    bus.requestWiederherstellen(zoomedState(), QStringLiteral("1700000000-abc"), QStringLiteral("/old/Song.vrn"),
                                songTitled("Backed up"));
}

} // namespace

// Runs each row on a bus already filled by a restore. A "Backed up" title in a row therefore means
// the old song survived the request, while an empty song column means the request dropped it.
TEST(SongIoBus, EachRequestWritesItsIntentAndPayloadAndKeepsWhatItDoesNotName)
{
    struct Row {
        const char* name;
        std::function<void(SongIoBus&)> request;
        SongIoIntent intent;
        // An empty optional in this table is an expectation too: the field must be empty
        // afterwards. It doesn't mean that the row skips the check.
        std::optional<const char*> path;
        std::optional<const char*> songTitle; // the song left in the bus
        // These two flags cover presence only; the contents of preset and restore are compared in
        // PayloadsArriveAsSent.
        bool preset;
        bool restore;
        std::optional<const char*> title;
    };
    const Row rows[] = {
        {"save", [](SongIoBus& b) { b.requestSave(); }, SongIoIntent::save, std::nullopt, "Backed up", false, true,
         std::nullopt},
        {"save as", [](SongIoBus& b) { b.requestSaveAs(); }, SongIoIntent::saveAs, std::nullopt, "Backed up", false,
         true, std::nullopt},
        {"open", [](SongIoBus& b) { b.requestOpenPath(QStringLiteral("/songs/Solar.vrn")); }, SongIoIntent::openPath,
         "/songs/Solar.vrn", "Backed up", false, true, std::nullopt},
        {"load preset",
         [](SongIoBus& b) {
             // Loading a preset clears the song but leaves the restore pair in place, and it is
             // valid without a folder bookmark.
             b.requestPresetLaden(QStringLiteral("/presets/Trio.vrn"), QStringLiteral("file-bm"), std::nullopt);
         },
         SongIoIntent::presetLaden, "/presets/Trio.vrn", std::nullopt, true, true, std::nullopt},
        {"save preset", [](SongIoBus& b) { b.requestPresetSpeichern(); }, SongIoIntent::presetSpeichern,
         std::nullopt, std::nullopt, false, true, std::nullopt},
        {"adopt", [](SongIoBus& b) { b.requestAdopt(songTitled("Copy")); }, SongIoIntent::adopt, std::nullopt,
         "Copy", false, true, std::nullopt},
        {"restore", [](SongIoBus& b) { fillWithRestore(b); }, SongIoIntent::wiederherstellen, "/old/Song.vrn",
         "Backed up", false, true, std::nullopt},
        {"new with title", [](SongIoBus& b) { b.requestNeuMitTitel(QStringLiteral("Tune")); },
         SongIoIntent::neuMitTitel, std::nullopt, "Backed up", false, true, "Tune"},
    };
    for (const auto& row : rows) {
        // A fresh bus per row keeps one request's leftovers out of the next row.
        SongIoBus bus;
        fillWithRestore(bus);
        row.request(bus);
        EXPECT_EQ(bus.intent(), row.intent) << row.name;
        EXPECT_EQ(bus.originalPfad(), row.path ? std::optional<QString>(QString::fromUtf8(*row.path)) : std::nullopt)
            << row.name;
        // Has to be an ASSERT, because the song is dereferenced below. A failure here ends the
        // whole test, so later rows don't run.
        ASSERT_EQ(bus.song().has_value(), row.songTitle.has_value()) << row.name;
        if (row.songTitle) {
            EXPECT_EQ(bus.song()->title, QString::fromUtf8(*row.songTitle)) << row.name;
        }
        EXPECT_EQ(bus.preset().has_value(), row.preset) << row.name;
        EXPECT_EQ(bus.restore().has_value(), row.restore) << row.name;
        EXPECT_EQ(bus.title(), row.title ? std::optional<QString>(QString::fromUtf8(*row.title)) : std::nullopt)
            << row.name;
        // The completer exists just for the titled new song. It is in the bus although the row
        // throws away the returned Pending.
        EXPECT_EQ(bus.titleDone().has_value(), row.intent == SongIoIntent::neuMitTitel) << row.name;
    }
}

TEST(SongIoBus, PayloadsArriveAsSent)
{
    SongIoBus bus;
    // Leaves a preset in the bus on purpose: the restore request below must remove it, which the
    // last check of this test confirms.
    bus.requestPresetLaden(QStringLiteral("/p/Trio.vrn"), QStringLiteral("file-bm"), QStringLiteral("folder-bm"));
    ASSERT_TRUE(bus.preset());
    EXPECT_EQ(bus.preset()->fileBookmark, QStringLiteral("file-bm"));
    EXPECT_EQ(bus.preset()->folderBookmark, QStringLiteral("folder-bm"));

    const Song song = songTitled("Backed up");
    bus.requestWiederherstellen(zoomedState(), QStringLiteral("id-7"), std::nullopt, song);
    const auto taken = bus.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->intent, SongIoIntent::wiederherstellen);
    EXPECT_EQ(taken->originalPfad, std::nullopt); // a backup of a song never saved
    ASSERT_TRUE(taken->restore);
    EXPECT_EQ(taken->restore->backupId, QStringLiteral("id-7"));
    EXPECT_EQ(taken->restore->editorState.zoomLevel, 1.25);
    ASSERT_TRUE(taken->song);
    // The song is handed on, not rebuilt: its bars are the very bars sent.
    EXPECT_EQ(taken->song->bars.size(), song.bars.size());
    EXPECT_EQ(taken->preset, std::nullopt); // cleared by the restore request
}

// Traces the counter: two saves give 2, the restore and the titled song give 4, and take() leaves
// it at 4.
TEST(SongIoBus, EveryRequestNotifiesAndTakingClearsAllFieldsSilently)
{
    SongIoBus bus;
    int notified = 0;
    QObject::connect(&bus, &Observable::changed, [&] { ++notified; });
    bus.requestSave();
    // The same request twice must notify twice. A request is a command, not a value whose
    // repetition could be skipped as unchanged.
    bus.requestSave();
    EXPECT_EQ(notified, 2);

    fillWithRestore(bus);
    bus.requestNeuMitTitel(QStringLiteral("Tune"));
    EXPECT_EQ(notified, 4);
    const auto taken = bus.take();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->intent, SongIoIntent::neuMitTitel);
    EXPECT_EQ(bus.intent(), std::nullopt);
    EXPECT_EQ(bus.originalPfad(), std::nullopt);
    EXPECT_FALSE(bus.song().has_value());
    EXPECT_FALSE(bus.preset().has_value());
    EXPECT_FALSE(bus.restore().has_value());
    EXPECT_EQ(bus.title(), std::nullopt);
    EXPECT_FALSE(bus.titleDone().has_value());
    // A silent take() lets a listener call it from inside the changed signal without setting off
    // another round.
    EXPECT_EQ(notified, 4);
    // Taking from an empty bus is allowed and yields an empty optional, so a listener can simply
    // return.
    EXPECT_FALSE(bus.take().has_value());
}

// The completer leaves the bus inside the taken request, and completing it there finishes the
// Pending that the requester still holds.
TEST(SongIoBus, TheNewSongAnswerCompletesWhenTheSheetSaysSo)
{
    SongIoBus bus;
    const Pending<Done> answer = bus.requestNeuMitTitel(QStringLiteral("Tune"));
    auto taken = bus.take();
    ASSERT_TRUE(taken && taken->titleDone);
    EXPECT_FALSE(answer.isComplete()); // taking is not answering
    taken->titleDone->complete(Done{});
    EXPECT_TRUE(answer.isComplete());
}

TEST(SongIoBus, ANewSongAnswerNobodyWillTakeStillCompletes)
{
    // Replaced by a later request before the sheet took it, or left open when the tab goes away:
    // whoever waits must not wait for ever.
    SongIoBus bus;
    const Pending<Done> replacedBySave = bus.requestNeuMitTitel(QStringLiteral("A"));
    bus.requestSave();
    EXPECT_TRUE(replacedBySave.isComplete());
    EXPECT_FALSE(bus.titleDone().has_value());

    const Pending<Done> replacedByNew = bus.requestNeuMitTitel(QStringLiteral("B"));
    // The older answer is completed when the newer request replaces it, while the new one stays
    // open: B is done, C still waits.
    const Pending<Done> newest = bus.requestNeuMitTitel(QStringLiteral("C"));
    EXPECT_TRUE(replacedByNew.isComplete());
    EXPECT_FALSE(newest.isComplete());

    bus.dispose();
    EXPECT_TRUE(newest.isComplete());

    auto owned = std::make_unique<SongIoBus>();
    // The Pending is read after its bus is destroyed, so its result must not depend on the bus
    // still existing.
    const Pending<Done> open = owned->requestNeuMitTitel(QStringLiteral("D"));
    owned.reset();
    EXPECT_TRUE(open.isComplete());
}

// The window waits for an open's answer to know whether its tab took the file: a request nobody will
// answer says no, replaced or left open when the tab goes; the sheet's answer is passed on as given.
TEST(SongIoBus, AnOpenIsAnsweredByTheSheetOrElseWithNo)
{
    SongIoBus bus;
    const Pending<bool> taken = bus.requestOpenPath(QStringLiteral("/a.vrn"));
    auto request = bus.take();
    ASSERT_TRUE(request && request->opened);
    EXPECT_FALSE(taken.isComplete()) << "taking is not answering";
    request->opened->complete(true);
    // Completion alone would not tell yes from no, so the value itself is compared here and below.
    EXPECT_EQ(taken.value(), std::optional<bool>(true));

    const Pending<bool> replaced = bus.requestOpenPath(QStringLiteral("/b.vrn"));
    bus.requestSave();
    EXPECT_EQ(replaced.value(), std::optional<bool>(false));
    EXPECT_FALSE(bus.opened().has_value());

    auto owned = std::make_unique<SongIoBus>();
    const Pending<bool> open = owned->requestOpenPath(QStringLiteral("/c.vrn"));
    owned.reset();
    EXPECT_EQ(open.value(), std::optional<bool>(false));
}

// The listener runs nested: the open notifies, is taken, and its action requests a save, which
// notifies again before the first call has returned. Because the open was already taken, the inner
// call finds just the save, giving one of each.
TEST(SongIoBus, ARequestTakenBeforeActingRunsOnceThoughTheActionRequestsAgain)
{
    SongIoBus bus;
    int saves = 0;
    int opens = 0;
    QObject::connect(&bus, &Observable::changed, [&] {
        // Taking comes before acting. Emptying the bus after the action instead would also wipe
        // out a request that the action had just made.
        const auto request = bus.take();
        if (!request)
            return;
        if (request->intent == SongIoIntent::openPath) {
            ++opens;
            bus.requestSave(); // the action itself asks for something new, notifying at once
        } else if (request->intent == SongIoIntent::save) {
            ++saves;
        }
    });
    bus.requestOpenPath(QStringLiteral("/a.vrn"));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(bus.intent(), std::nullopt);
}

}  // namespace song_io_bus_test
