/*
 * Builds notes, chord symbols and bars in memory as test input. The functions for notes and rests
 * make a value, triplet and forced take one by copy and hand back a marked one, so calls nest, and
 * bar moves the finished lists into a shared bar.
 */
#pragma once

// Notes, rests, chords and bars written the way a musician reads them, for the engraving tests and
// the note rules' tests.

#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/note.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace fx {

inline Note note(double start, double length, std::optional<int> pitch = 72, BowToNext bow = BowToNext::none)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    n.bowToNext = bow;
    return n;
}

inline Note rest(double start, double length)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.isRest = true;
    return n;
}

// Marks the slot and nothing else: start and length stay as given, so the caller passes the
// already shortened length.
inline Note triplet(Note n, int slot)
{
    n.tupletRatio = 3;
    n.tupletIndex = slot;
    return n;
}

inline Note forced(Note n, int acc)
{
    n.forcedAcc = acc;
    return n;
}

inline ChordBar chord(double start, double length, const char* text, BowToNext bow = BowToNext::none)
{
    ChordBar c;
    c.startBeat = start;
    c.lengthBeats = length;
    c.chord = QString::fromUtf8(text);
    c.bowToNext = bow;
    return c;
}

inline BarPtr bar(std::vector<Note> notes, std::vector<ChordBar> chords = {})
{
    auto b = std::make_shared<Bar>();
    b->notes = std::move(notes);
    b->chordBars = std::move(chords);
    return b;
}

}  // namespace fx
