/*
 * Checks when a song info bus notifies its listeners and how long a request stays pending. A
 * setter publishes a value; a request asks for a value, an edit or a pristine mark and waits until
 * it is consumed singly or taken together with the others. Each test starts from a fresh bus, so
 * expected counts build on its default values, such as tempo 76 and 4 bars per line. Most tests
 * count notifications from outside; one lets a listener act on requests while the notification is
 * still running.
 */
#include "shell/song_info_bus.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_info_bus_test {

namespace {

// A bus with a listener attached from the start, so notified covers every change signal since
// construction. The lambda holds this, so the object has to stay where it was built.
struct Counted {
    SongInfoBus bus;
    int notified = 0;
    Counted()
    {
        // Connected without a receiver object, the lambda runs inside the emit itself. The count
        // is therefore current as soon as a setter or request returns, with no event loop needed.
        QObject::connect(&bus, &Observable::changed, [this] { ++notified; });
    }
};

// One case of the table below: publish runs against a fresh bus, and the signals it causes are
// compared with the expected number.
struct PublishRow {
    const char* name;
    std::function<void(SongInfoBus&)> publish;
    int expectedNotifications;
};

} // namespace

TEST(SongInfoBus, PublishingNotifiesOnlyOnChange)
{
    // A fresh bus holds "" / "" / 76, 4 bars per line, nothing else.
    const PublishRow rows[] = {
        {"same info", [](SongInfoBus& b) { b.setInfo(QString(), QString(), 76); }, 0},
        {"new title", [](SongInfoBus& b) { b.setInfo(QStringLiteral("Solar"), QString(), 76); }, 1},
        {"new composer", [](SongInfoBus& b) { b.setInfo(QString(), QStringLiteral("Davis"), 76); }, 1},
        {"new tempo", [](SongInfoBus& b) { b.setInfo(QString(), QString(), 77); }, 1},
        {"same bars per line", [](SongInfoBus& b) { b.setBarsPerLine(4); }, 0},
        {"new bars per line", [](SongInfoBus& b) { b.setBarsPerLine(5); }, 1},
        {"no first-line override", [](SongInfoBus& b) { b.setFirstLineBarsPerLine(std::nullopt); }, 0},
        {"first-line override", [](SongInfoBus& b) { b.setFirstLineBarsPerLine(3); }, 1},
        {"no base name", [](SongInfoBus& b) { b.setFileBaseName(std::nullopt); }, 0},
        {"empty base name is a value", [](SongInfoBus& b) { b.setFileBaseName(QString()); }, 1},
        {"no path", [](SongInfoBus& b) { b.setFilePath(std::nullopt); }, 0},
        {"path", [](SongInfoBus& b) { b.setFilePath(QStringLiteral("C:\\Songs\\Solar.vrn")); }, 1},
        {"same chord-notes mode", [](SongInfoBus& b) { b.setAutoChordNotesMode(AutoChordNotesMode::none); }, 0},
        {"new chord-notes mode", [](SongInfoBus& b) { b.setAutoChordNotesMode(AutoChordNotesMode::root); }, 1},
        {"clean stays clean", [](SongInfoBus& b) { b.setDirty(false); }, 0},
        {"dirty", [](SongInfoBus& b) { b.setDirty(true); }, 1},
        {"twice the same path",
         [](SongInfoBus& b) {
             // The first call changes an unset path and notifies; the second finds the same path
             // and stays silent, which gives 1 rather than 2.
             b.setFilePath(QStringLiteral("/a.vrn"));
             b.setFilePath(QStringLiteral("/a.vrn"));
         },
         1},
    };
    for (const auto& row : rows) {
        // A new bus for each row keeps earlier rows from changing the defaults that the "same" and
        // "new" cases are measured against.
        Counted c;
        row.publish(c.bus);
        EXPECT_EQ(c.notified, row.expectedNotifications) << row.name;
    }
}

TEST(SongInfoBus, ValueRequestsEqualToThePublishedValueAreDroppedUnlessOneIsPending)
{
    // Brings the three value requests to one shape with int values, so the same sequence can run
    // on each. published must equal the fresh bus's value, or the first request below would not be
    // dropped.
    struct Kind {
        const char* name;
        int published;
        std::function<void(SongInfoBus&, int)> request;
        std::function<std::optional<int>(const SongInfoBus&)> pending;
    };
    const Kind kinds[] = {
        {"tempo", 76, [](SongInfoBus& b, int v) { b.requestTempoUpdate(v); },
         [](const SongInfoBus& b) { return b.pendingTempoBpm(); }},
        {"bars per line", 4, [](SongInfoBus& b, int v) { b.requestBarsPerLineUpdate(v); },
         [](const SongInfoBus& b) { return b.pendingBarsPerLine(); }},
        {"chord-notes mode", int(AutoChordNotesMode::none),
         [](SongInfoBus& b, int v) { b.requestAutoChordNotesModeUpdate(AutoChordNotesMode(v)); },
         [](const SongInfoBus& b) {
             // Tests whether a mode is present, not its number, so a pending mode that converts to
             // 0 still differs from nothing pending.
             const auto m = b.pendingAutoChordNotesMode();
             return m ? std::optional<int>(int(*m)) : std::nullopt;
         }},
    };
    for (const auto& kind : kinds) {
        Counted c;
        // Any value unlike the published one will do: tempo asks for 78 against 76, bars per line
        // for 6 against 4.
        const int other = kind.published + 2;
        kind.request(c.bus, kind.published);
        EXPECT_EQ(c.notified, 0) << kind.name << ": equal, nothing pending";
        EXPECT_EQ(kind.pending(c.bus), std::nullopt) << kind.name;

        kind.request(c.bus, other);
        EXPECT_EQ(c.notified, 1) << kind.name;
        EXPECT_EQ(kind.pending(c.bus), other) << kind.name;

        // Back to the published value while another is pending: the last choice must win.
        kind.request(c.bus, kind.published);
        EXPECT_EQ(c.notified, 2) << kind.name;
        // The request is kept as pending with the published value, not cancelled. Whoever consumes
        // it gets 76 for the tempo, not the 78 asked for before.
        EXPECT_EQ(kind.pending(c.bus), kind.published) << kind.name;
    }
}

TEST(SongInfoBus, ConsumingAValueRequestClearsItWithoutNotifying)
{
    Counted c;
    c.bus.requestTempoUpdate(90);
    c.bus.requestBarsPerLineUpdate(6);
    c.bus.requestAutoChordNotesModeUpdate(AutoChordNotesMode::triad);
    EXPECT_EQ(c.bus.consumePendingTempoUpdate(), 90);
    EXPECT_EQ(c.bus.consumePendingTempoUpdate(), std::nullopt);
    EXPECT_EQ(c.bus.consumePendingBarsPerLineUpdate(), 6);
    EXPECT_EQ(c.bus.consumePendingAutoChordNotesModeUpdate(), AutoChordNotesMode::triad);
    // Three requests gave three notifications; the four consuming calls, one of them on an empty
    // request, added none.
    EXPECT_EQ(c.notified, 3);
    // Nothing pending again: an equal request is dropped once more.
    c.bus.requestTempoUpdate(76);
    // Consuming 90 did not publish it, so the bus still holds 76 and a request for 76 counts as
    // equal.
    EXPECT_EQ(c.notified, 3);
}

TEST(SongInfoBus, EditRequestNotifiesOnceWhilePendingAndPristineAlways)
{
    Counted c;
    c.bus.requestEdit();
    c.bus.requestEdit();
    // The second request meets one still pending and merges with it, so a single consume clears
    // both.
    EXPECT_EQ(c.notified, 1);
    EXPECT_TRUE(c.bus.consumeEditRequest());
    EXPECT_FALSE(c.bus.consumeEditRequest());
    c.bus.requestEdit();
    EXPECT_EQ(c.notified, 2);

    c.bus.markPristine();
    c.bus.markPristine();
    // Unlike the edit request, each pristine mark notifies even while one is pending: 2 from
    // before plus 2. The mark itself is still a single flag, cleared by one consume.
    EXPECT_EQ(c.notified, 4);
    EXPECT_TRUE(c.bus.consumePendingPristine());
    EXPECT_FALSE(c.bus.consumePendingPristine());
    EXPECT_EQ(c.notified, 4);
}

TEST(SongInfoBus, AnzeigeNameTrimsAndFallsBackToTheFileBaseName)
{
    // baseName tells a missing name from an empty one; expected without a value means the bus has
    // no name to show.
    struct Row {
        const char* title;
        std::optional<const char*> baseName;
        std::optional<const char*> expected;
    };
    const Row rows[] = {
        {"  Blue Bossa ", std::nullopt, "Blue Bossa"},
        {"Solar", "solar-take2", "Solar"},
        {"   ", "  autumn leaves ", "autumn leaves"},
        {"   ", std::nullopt, std::nullopt},
        {"", "   ", std::nullopt},
        {"\t", "", std::nullopt},
    };
    for (const auto& row : rows) {
        SongInfoBus bus;
        bus.setInfo(QString::fromUtf8(row.title), QString(), 76);
        // Without a base name the setter is skipped, leaving the bus in its unset state.
        if (row.baseName)
            bus.setFileBaseName(QString::fromUtf8(*row.baseName));
        const auto name = bus.anzeigeName();
        EXPECT_EQ(name, row.expected ? std::optional<QString>(QString::fromUtf8(*row.expected)) : std::nullopt)
            << row.title;
    }
}

TEST(SongInfoBus, RequestsTakenBeforeActingAreNotRunAgainByTheNotificationTheActionCauses)
{
    Counted c;
    SongInfoBus& bus = c.bus;
    int tempoActions = 0;
    int editActions = 0;
    int pendingSeenByLaterListener = 0;
    // The sheet: takes everything, then publishes the new tempo, which notifies again at once.
    QObject::connect(&bus, &Observable::changed, [&] {
        // Taking clears the requests before anything is published. Were the tempo still pending
        // during setInfo, the nested run of this listener would find 90 again and count a second
        // action.
        const SongInfoBus::Requests r = bus.takeRequests();
        if (r.tempoBpm) {
            ++tempoActions;
            // setInfo sets all three values at once, so title and composer are passed back
            // unchanged. Going from 76 to 90 is what triggers the nested notification.
            bus.setInfo(bus.title(), bus.composer(), *r.tempoBpm);
        }
        if (r.edit)
            ++editActions;
    });
    // A listener added later sees the request neither in the nested nor in the outer notification.
    QObject::connect(&bus, &Observable::changed, [&] {
        // Listeners run in the order they were connected, so the sheet has emptied the bus before
        // this one looks, in both notifications.
        if (bus.pendingTempoBpm() || bus.editRequested())
            ++pendingSeenByLaterListener;
    });

    bus.requestTempoUpdate(90);
    EXPECT_EQ(tempoActions, 1);
    EXPECT_EQ(bus.tempoBpm(), 90);
    EXPECT_EQ(c.notified, 2); // the request and the nested publication
    bus.requestEdit();
    // The edit action publishes nothing, so this request causes no nested round.
    EXPECT_EQ(editActions, 1);
    EXPECT_EQ(pendingSeenByLaterListener, 0);
    // The same tempo again is now equal to the published one and dropped.
    bus.requestTempoUpdate(90);
    EXPECT_EQ(tempoActions, 1);
}

TEST(SongInfoBus, TakeRequestsGivesAllFiveInOneStep)
{
    SongInfoBus bus;
    // The three values differ from the defaults 76, 4 and none; equal ones would be dropped and
    // missing from the result.
    bus.requestTempoUpdate(100);
    bus.requestBarsPerLineUpdate(2);
    bus.requestAutoChordNotesModeUpdate(AutoChordNotesMode::root);
    bus.requestEdit();
    bus.markPristine();
    const SongInfoBus::Requests r = bus.takeRequests();
    EXPECT_EQ(r.tempoBpm, 100);
    EXPECT_EQ(r.barsPerLine, 2);
    EXPECT_EQ(r.autoChordNotesMode, AutoChordNotesMode::root);
    EXPECT_TRUE(r.edit);
    EXPECT_TRUE(r.pristine);
    // A second take comes back empty, showing that the first one cleared all the requests it
    // returned.
    EXPECT_TRUE(bus.takeRequests().empty());
}

}  // namespace song_info_bus_test
