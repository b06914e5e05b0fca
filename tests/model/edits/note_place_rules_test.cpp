/*
 * Checks when a note may be bowed to the note after it, and when a bow already there may remain.
 * Tables of note pairs go through bowMayBeSet, which is asked before a bow exists, and
 * bowStaysValid, which weighs the kind of bow against both pitches. bowToggleAllowed is tried on
 * notes with and without a bow. Each call gets the following note as a pointer, a flag for a pair
 * split by a barline, and a bar length of 4 beats.
 */
#include "model/edits/note_place_rules.h"

#include "support/note_builders.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_place_rules_test {

namespace {

using fx::note;
using fx::rest;

// Takes the note by value, so a builder's result can be wrapped inside a table row.
Note withBow(Note n, BowToNext bow)
{
    n.bowToNext = bow;
    return n;
}

TEST(BowRules, WhenABowMayBeSet)
{
    struct Case {
        const char* name;
        // When true, the next note lies in the following bar and its start counts from that bar's
        // beginning.
        bool across;
        std::optional<Note> next;
        Note note;
        bool allowed;
    };
    // Rows give the next note before the note that would carry the bow. A note from 0 to 1 accepts
    // a next start of 1.005 but not 1.02; across the barline, 3.75 + 0.25 reaches the bar's end at
    // 4, while 2.5 + 1 stops at 3.5.
    const Case cases[] = {
        {"two eighths of one pitch in one beat", false, note(0.5, 0.5, 67), note(0, 0.5, 67), false},
        {"two eighths of one pitch across a beat", false, note(1, 0.5, 67), note(0.5, 0.5, 67), true},
        {"two eighths of different pitch in one beat", false, note(0.5, 0.5, 69), note(0, 0.5, 67), true},
        {"a quarter into an eighth of one pitch", false, note(1, 0.5, 67), note(0, 1, 67), true},
        {"an eighth into a quarter of one pitch", false, note(0.5, 1, 67), note(0, 0.5, 67), true},
        {"two pitchless eighths in one beat", false, note(0.5, 0.5, std::nullopt), note(0, 0.5, std::nullopt), false},
        {"pitchless into pitched", false, note(0.5, 0.5, 67), note(0, 0.5, std::nullopt), true},
        {"a gap of 0.005 beat", false, note(1.005, 1, 67), note(0, 1, 67), true},
        {"a gap of more than 0.01 beat", false, note(1.02, 1, 67), note(0, 1, 67), false},
        {"onto a rest", false, rest(1, 1), note(0, 1, 67), false},
        {"from a rest", false, note(1, 1, 67), rest(0, 1), false},
        {"nothing follows", false, std::nullopt, note(0, 1, 67), false},
        {"across the barline, any pitches and lengths", true, note(0, 0.25, 60), note(3.75, 0.25, 60), true},
        {"across, ending before the barline", true, note(0, 1, 60), note(2.5, 1, 60), false},
        {"across, next starting late", true, note(0.02, 1, 60), note(3, 1, 60), false},
    };
    // An empty optional becomes a null pointer, which means that nothing follows.
    for (const Case& c : cases)
        EXPECT_EQ(bowMayBeSet(c.across, c.next ? &*c.next : nullptr, c.note, 4), c.allowed) << c.name;
}

TEST(BowRules, ToggleAlwaysRemovesAndSetsByTheRule)
{
    const Note next = note(0.5, 0.5, 67);
    EXPECT_FALSE(bowToggleAllowed(false, &next, withBow(rest(0, 0.5), BowToNext::tie), 4));
    // Taking a bow off needs no following note, though setting one does.
    EXPECT_TRUE(bowToggleAllowed(false, nullptr, withBow(note(0, 0.5, 67), BowToNext::tie), 4));
    EXPECT_FALSE(bowToggleAllowed(false, &next, note(0, 0.5, 67), 4));
    EXPECT_TRUE(bowToggleAllowed(false, &next, note(0, 0.5, 65), 4));
}

TEST(BowRules, WhichBowsSurviveAnEdit)
{
    struct Case {
        const char* name;
        std::optional<Note> next;
        Note note;
        bool valid;
    };
    // Between pitched notes a tie needs equal pitches and a slur different ones; with a pitchless
    // note on either side, the kind does not matter.
    const Case cases[] = {
        {"no bow", std::nullopt, rest(0, 1), true},
        {"tie to the same pitch", note(1, 1, 67), withBow(note(0, 1, 67), BowToNext::tie), true},
        {"tie after the next note changed pitch", note(1, 1, 69), withBow(note(0, 1, 67), BowToNext::tie), false},
        {"slur to another pitch", note(1, 1, 69), withBow(note(0, 1, 67), BowToNext::slur), true},
        {"slur after the next note moved to the same pitch", note(1, 1, 67), withBow(note(0, 1, 67), BowToNext::slur),
         false},
        {"bow to a pitchless note", note(1, 1, std::nullopt), withBow(note(0, 1, 67), BowToNext::tie), true},
        {"bow from a pitchless note", note(1, 1, 67), withBow(note(0, 1, std::nullopt), BowToNext::slur), true},
        {"bow to nothing", std::nullopt, withBow(note(0, 1, 67), BowToNext::tie), false},
        {"bow onto a rest", rest(1, 1), withBow(note(0, 1, 67), BowToNext::tie), false},
        {"bow over a gap", note(1.5, 1, 67), withBow(note(0, 1, 67), BowToNext::tie), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bowStaysValid(false, c.next ? &*c.next : nullptr, c.note, 4), c.valid) << c.name;
    // Beat 0 of the next bar meets a note ending at 3 + 1 = 4, so only pitch decides here.
    const Note first = note(0, 1, 60);
    EXPECT_TRUE(bowStaysValid(true, &first, withBow(note(3, 1, 60), BowToNext::tie), 4));
    EXPECT_FALSE(bowStaysValid(true, &first, withBow(note(3, 1, 62), BowToNext::tie), 4));
}

}  // namespace

}  // namespace note_place_rules_test
