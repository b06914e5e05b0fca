/*
 * Compares two lists of resolved notes and shows both as text when they disagree. EXPECT_NOTES
 * hands the lists to sameNotes and, only on a mismatch, to the list form of describe, which joins
 * the single-note texts. The functions share no state, so they can be called in any order.
 */
#pragma once

// Small builders for engraving tests: note rows and resolved notes, beside the notes and chords of
// support/note_builders.h, written the way a musician reads them.

#include "model/note.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/resolved_notes.h"
#include "support/note_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fx {

// The beat count and unit are not derived from the bar: a bar in another metre needs both passed
// to match.
inline NotesRow row(BarPtr b, double barBeats = 4.0, double beatUnit = 1.0)
{
    NotesRow r;
    r.bar = std::move(b);
    r.barBeats = barBeats;
    r.beatUnit = beatUnit;
    return r;
}

inline ResolvedNote resolved(const Note& n, bool tie = false)
{
    return ResolvedNote{n, tie};
}

// A tied quarter at beat 0 with pitch 60 reads "N(0+1 p60 tie)".
inline std::string describe(const ResolvedNote& r)
{
    std::ostringstream os;
    os << (r.note.isRest ? "R" : "N") << "(" << r.note.startBeat << "+" << r.note.lengthBeats;
    if (r.note.pitchMidi)
        os << " p" << *r.note.pitchMidi;
    // An index of -1 marks a note that has a ratio but no index.
    if (r.note.tupletRatio)
        os << " t" << *r.note.tupletRatio << "/" << r.note.tupletIndex.value_or(-1);
    if (r.note.bowToNext == BowToNext::slur)
        os << " slur";
    if (r.tieToNext)
        os << " tie";
    os << ")";
    return os.str();
}

inline std::string describe(const std::vector<ResolvedNote>& list)
{
    std::string out;
    for (const ResolvedNote& r : list)
        out += describe(r) + " ";
    return out;
}

// Equal up to rounding in the beats; every other field exactly.
inline bool sameNotes(const std::vector<ResolvedNote>& a, const std::vector<ResolvedNote>& b)
{
    // Must come first: the loop indexes b by a's size.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Note& x = a[i].note;
        const Note& y = b[i].note;
        if (std::abs(x.startBeat - y.startBeat) > 1e-9 || std::abs(x.lengthBeats - y.lengthBeats) > 1e-9 ||
            x.isRest != y.isRest || x.pitchMidi != y.pitchMidi || x.bowToNext != y.bowToNext ||
            x.tupletRatio != y.tupletRatio || x.tupletIndex != y.tupletIndex || x.forcedAcc != y.forcedAcc ||
            a[i].tieToNext != b[i].tieToNext)
            return false;
    }
    return true;
}

}  // namespace fx

// A macro, so a failure reports the test's own line. On failure both arguments are evaluated a
// second time, and a braced list containing commas needs parentheses around it.
#define EXPECT_NOTES(got, expected)                                                                      \
    EXPECT_TRUE(fx::sameNotes(got, expected)) << "got      " << fx::describe(got) << "\nexpected " \
                                              << fx::describe(expected)
