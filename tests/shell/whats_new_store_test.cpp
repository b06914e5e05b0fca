/*
 * Covers when the news about a build is due and what it lists. checkAtStart compares the stored
 * build number with the running one and only reads; recordSeen is the separate step that writes
 * the running number, so a start without it leaves the decision as it was. FakePreferencesStore
 * supplies the stored value and counts writes. whatsNewSections is tested on its own, against the
 * English strings.
 */
#include "shell/whats_new_store.h"

#include "i18n/qv_strings.h"
#include "settings/fake_preferences_store.h"

#include <gtest/gtest.h>

#include <optional>

namespace whats_new_store_test {

TEST(WhatsNewStore, DueAtStart)
{
    struct Row {
        const char* what;
        bool hasItems;
        // Decides when there are items but no build is stored; a stored but unreadable value
        // yields false even with this set.
        bool fallback;
        std::optional<QVariant> stored;
        bool due;
    };
    const Row rows[] = {
        {"fresh installation, language not yet asked", true, false, std::nullopt, false},
        {"installation from before the key", true, true, std::nullopt, true},
        {"update from build 48", true, false, QVariant(48), true},
        {"build 48 stored as text", true, false, QVariant(QStringLiteral("48")), true},
        {"same build again", true, true, QVariant(49), false},
        {"older build installed over a newer one", true, true, QVariant(50), false},
        {"no items in this language", false, true, QVariant(48), false},
        {"unreadable key", true, true, QVariant(QStringLiteral("neunundvierzig")), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakePreferencesStore prefs;
        // An absent key and an unreadable one are different cases, so nothing is inserted for an
        // empty optional.
        if (row.stored)
            prefs.values.insert(WhatsNewStore::key, *row.stored);
        // With 49 running, a stored 48 is due, while 49 and 50 are not.
        WhatsNewStore store(prefs, 49);
        EXPECT_EQ(store.checkAtStart(row.hasItems, row.fallback), row.due);
        // Deciding writes nothing.
        EXPECT_EQ(prefs.writes.value(WhatsNewStore::key), 0);
    }
}

TEST(WhatsNewStore, RecordingStoresTheRunningBuildWhereverAnotherOneIsStored)
{
    struct Row {
        const char* what;
        std::optional<QVariant> stored;
        int writes;
    };
    // A stored number is replaced in either direction: 50 becomes 49, so a later start of build 50
    // counts as an update again.
    const Row rows[] = {
        {"nothing stored", std::nullopt, 1},
        {"older build", QVariant(48), 1},
        {"newer build: lowered", QVariant(50), 1},
        {"this build", QVariant(49), 0},
        {"this build as text", QVariant(QStringLiteral("49")), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FakePreferencesStore prefs;
        if (row.stored)
            prefs.values.insert(WhatsNewStore::key, *row.stored);
        WhatsNewStore(prefs, 49).recordSeen();
        // Filling values directly is not counted as a write, so this is the count of recordSeen
        // alone.
        EXPECT_EQ(prefs.writes.value(WhatsNewStore::key), row.writes);
        EXPECT_EQ(prefs.getInt(WhatsNewStore::key), 49);
    }
}

TEST(WhatsNewSections, TheRunningVersionThenTheOneBefore)
{
    const std::vector<WhatsNewSection> en = whatsNewSections(QvStrings(AppLanguage::en), QStringLiteral("2.0.9"));
    // ASSERT rather than EXPECT, because the indexing below would run past a shorter vector.
    ASSERT_EQ(en.size(), 2u);
    EXPECT_EQ(en[0].version, QStringLiteral("2.0.9"));
    ASSERT_EQ(en[0].items.size(), 6u);
    // Counts and wording are pinned, so editing these strings means editing this test.
    EXPECT_EQ(en[0].items[2], QStringLiteral("File > Example Songs: four finished songs to try out."));
    EXPECT_EQ(en[1].version, QStringLiteral("2.0.8"));
    ASSERT_EQ(en[1].items.size(), 5u);
    EXPECT_EQ(en[1].items[2], QStringLiteral("Delete removes the repeat sign you clicked instead of the last one placed."));

    // A version without an earlier one in the table shows only its own; one without items still
    // has its section.
    const std::vector<WhatsNewSection> older = whatsNewSections(QvStrings(AppLanguage::en), QStringLiteral("2.0.8"));
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].items.size(), 5u);
    const std::vector<WhatsNewSection> unknown = whatsNewSections(QvStrings(AppLanguage::en), QStringLiteral("3.0.0"));
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].version, QStringLiteral("3.0.0"));
    EXPECT_TRUE(unknown[0].items.empty());
}

} // namespace whats_new_store_test
