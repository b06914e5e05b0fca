/*
 * Checks a list of recent file paths, newest first and at most fifteen long, with an optional
 * bookmark text for a path. The fixture fills a fake store before it builds the controller, as
 * there is no separate load call. The tests then compare the controller's lists with the stored
 * values and count signals, writes and flushes.
 */
#include "settings/fake_preferences_store.h"
#include "shell/recent_files_controller.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace recent_files_controller_test {

namespace {

// Number 1 comes first, in the newest place, and the highest number last, so numbered(15) has
// /songs/15.vrn as its oldest path.
QStringList numbered(int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i)
        paths << QStringLiteral("/songs/%1.vrn").arg(i);
    return paths;
}

struct RecentFilesFixture : ::testing::Test {
    FakePreferencesStore store;
    int notified = 0;

    // The order matters: the values go in before the controller is built, so it starts from them,
    // and the signal is connected and the counters reset afterwards, so a test counts what it does
    // itself.
    std::unique_ptr<RecentFilesController> make(const QStringList& paths, const QString& bookmarks = QString())
    {
        store.values.insert(QStringLiteral("qv.recentFiles"), paths);
        // A null text leaves the key out of the store altogether, which is how a test asks for
        // missing bookmarks.
        if (!bookmarks.isNull())
            store.values.insert(QStringLiteral("qv.recentBookmarks"), bookmarks);
        auto c = std::make_unique<RecentFilesController>(store);
        QObject::connect(c.get(), &Observable::changed, [this] { ++notified; });
        store.resetCounters();
        return c;
    }

    QStringList storedPaths() { return store.values.value(QStringLiteral("qv.recentFiles")).toStringList(); }
    QString storedBookmarks() { return store.values.value(QStringLiteral("qv.recentBookmarks")).toString(); }
    // Counts writes of the path list; writes of the bookmarks are not in this number.
    int writes() { return store.writes.value(QStringLiteral("qv.recentFiles")); }
};

} // namespace

TEST_F(RecentFilesFixture, AddingAListedPathMovesItToTheFront)
{
    auto c = make({"/a.vrn", "/b.vrn", "/c.vrn", "/d.vrn"});
    c->add(QStringLiteral("/c.vrn"));
    // The path is moved, not copied: it appears once, and the others keep their order.
    const QStringList expected{"/c.vrn", "/a.vrn", "/b.vrn", "/d.vrn"};
    EXPECT_EQ(c->paths(), expected);
    EXPECT_EQ(storedPaths(), expected);
    EXPECT_EQ(notified, 1);
}

TEST_F(RecentFilesFixture, TheSixteenthPathDropsTheOldestAndItsBookmark)
{
    // The list is full from the start, so the new path pushes out number 15, and bm15 has to go
    // with it.
    auto c = make(numbered(15), QStringLiteral(R"({"/songs/15.vrn":"bm15","/songs/3.vrn":"bm3"})"));
    c->add(QStringLiteral("/songs/new.vrn"), QStringLiteral("bm-new"));
    ASSERT_EQ(c->paths().size(), 15);
    EXPECT_EQ(c->paths().first(), QStringLiteral("/songs/new.vrn"));
    EXPECT_EQ(c->paths().last(), QStringLiteral("/songs/14.vrn"));
    EXPECT_EQ(c->bookmarkFor(QStringLiteral("/songs/15.vrn")), std::nullopt);
    EXPECT_EQ(c->bookmarkFor(QStringLiteral("/songs/3.vrn")), QStringLiteral("bm3"));
    // Compared as whole text, so the order of the keys and the absence of spaces count too.
    EXPECT_EQ(storedBookmarks(), QStringLiteral(R"({"/songs/3.vrn":"bm3","/songs/new.vrn":"bm-new"})"));
}

TEST_F(RecentFilesFixture, AddingTheFirstPathWithoutABookmarkChangesNothing)
{
    auto c = make({"/a.vrn", "/b.vrn"}, QStringLiteral(R"({"/a.vrn":"old"})"));
    c->add(QStringLiteral("/a.vrn"));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(writes(), 0);
    // An add without a bookmark keeps the one already there instead of clearing it.
    EXPECT_EQ(c->bookmarkFor(QStringLiteral("/a.vrn")), QStringLiteral("old"));

    // With a new bookmark it is stored and saved.
    c->add(QStringLiteral("/a.vrn"), QStringLiteral("new"));
    EXPECT_EQ(notified, 1);
    // The path list is written again although the bookmark alone has changed.
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(storedBookmarks(), QStringLiteral(R"({"/a.vrn":"new"})"));
}

TEST_F(RecentFilesFixture, RemovingSavesOnlyWhatWasThere)
{
    auto c = make({"/a.vrn", "/b.vrn", "/c.vrn"}, QStringLiteral(R"({"/b.vrn":"bm"})"));
    c->remove(QStringLiteral("/x.vrn"));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(writes(), 0);

    c->remove(QStringLiteral("/b.vrn"));
    const QStringList expected{"/a.vrn", "/c.vrn"};
    EXPECT_EQ(c->paths(), expected);
    EXPECT_EQ(storedPaths(), expected);
    // Losing the last bookmark leaves an empty object in the store, not a missing key.
    EXPECT_EQ(storedBookmarks(), QStringLiteral("{}"));
    EXPECT_EQ(notified, 1);
}

TEST_F(RecentFilesFixture, AStoredListOfTwentyLoadsAsItsFirstFifteen)
{
    auto c = make(numbered(20));
    // Numbers 16 to 20 are cut off in memory; with no write, the stored list still has all twenty.
    EXPECT_EQ(c->paths(), numbered(15));
    EXPECT_EQ(writes(), 0); // loading writes nothing
}

TEST_F(RecentFilesFixture, UnusableBookmarksGiveAnEmptyMapWhileThePathsLoad)
{
    struct Row {
        const char* name;
        QString stored;
        // All or nothing: a single value that is no text voids the whole map, so the row with the
        // number 7 expects 0 and not 1.
        int expectedCount;
    };
    const Row rows[] = {
        {"object of texts", QStringLiteral(R"({"/a.vrn":"bm-a","/b.vrn":"bm-b"})"), 2},
        {"array", QStringLiteral(R"(["/a.vrn","bm-a"])"), 0},
        {"a number among texts", QStringLiteral(R"({"/a.vrn":"bm-a","/b.vrn":7})"), 0},
        {"no JSON", QStringLiteral("{not json"), 0},
        {"empty text", QStringLiteral(""), 0},
        {"missing", QString(), 0},
    };
    for (const auto& row : rows) {
        // make leaves an existing bookmark key alone when it gets a null text, so the row before
        // would otherwise leak into the "missing" row.
        store.values.clear();
        auto c = make({"/a.vrn", "/b.vrn"}, row.stored);
        EXPECT_EQ(c->bookmarks().size(), row.expectedCount) << row.name;
        EXPECT_EQ(c->paths().size(), 2) << row.name;
    }
}

TEST_F(RecentFilesFixture, AnAddRightAfterStartKeepsTheStoredList)
{
    // The list is there before anything can be added: no list of one path over the stored ones.
    auto c = make(numbered(15));
    c->add(QStringLiteral("/songs/new.vrn"));
    ASSERT_EQ(storedPaths().size(), 15);
    EXPECT_EQ(storedPaths().first(), QStringLiteral("/songs/new.vrn"));
    EXPECT_EQ(storedPaths()[1], QStringLiteral("/songs/1.vrn"));
}

TEST_F(RecentFilesFixture, NothingStoredStartsEmpty)
{
    // Built directly, because make would store a path list.
    RecentFilesController c(store);
    EXPECT_TRUE(c.paths().isEmpty());
    EXPECT_TRUE(c.bookmarks().isEmpty());
    c.add(QStringLiteral("/a.vrn"));
    EXPECT_EQ(storedPaths(), QStringList{"/a.vrn"});
    // The total since construction, as the counters are not reset here: loading and the add
    // together cost one flush.
    EXPECT_EQ(store.flushes, 1);
}

}  // namespace recent_files_controller_test
