#pragma once

// What the melody's tests write songs and read notes with: notes, rests and triplet slots, bars and
// songs of them, and a bar's notes and chords as text.

#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/note.h"
#include "model/song.h"
#include "support/chord_songs.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace melody_support {

using namespace sheet_test;

inline Note noteAt(double start, double length, std::optional<int> pitch = 60)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.pitchMidi = pitch;
    return n;
}

inline Note restAt(double start, double length)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.isRest = true;
    return n;
}

inline Note tiedTo(Note n, BowToNext bow = BowToNext::tie)
{
    n.bowToNext = bow;
    return n;
}

// Slot `slot` of a triplet of `base`-beat value starting at `start`.
inline Note tripletNote(double start, int slot, double base = 1.0, int pitch = 60)
{
    Note n = noteAt(start + slot * base * 2.0 / 3.0, base * 2.0 / 3.0, pitch);
    n.tupletRatio = 3;
    n.tupletIndex = slot;
    return n;
}

struct BarSpec {
    std::vector<ChordBar> chords;
    std::vector<Note> notes;
    bool hidden = false;
    BarShowNotation notation = BarShowNotation::inheritFromGlobal;
};

inline BarSpec notesBar(std::vector<Note> notes) { return BarSpec{{}, std::move(notes), false, BarShowNotation::inheritFromGlobal}; }
inline BarSpec chordBar(std::vector<ChordBar> chords, std::vector<Note> notes = {})
{
    return BarSpec{std::move(chords), std::move(notes), false, BarShowNotation::inheritFromGlobal};
}
inline BarSpec hiddenBar() { return BarSpec{{}, {}, true, BarShowNotation::inheritFromGlobal}; }
inline BarSpec notationBar(BarShowNotation notation) { return BarSpec{{}, {}, false, notation}; }

inline BarPtr barWith(const BarSpec& spec)
{
    Bar b;
    b.chordBars = spec.chords;
    b.notes = spec.notes;
    b.hidden = spec.hidden;
    b.showNotation = spec.notation;
    return std::make_shared<const Bar>(std::move(b));
}

inline SongPtr songOf(const std::vector<BarSpec>& bars, Clef clef = Clef::violin)
{
    Song s;
    for (const BarSpec& b : bars)
        s.bars.push_back(barWith(b));
    s.clef = clef;
    return std::make_shared<const Song>(std::move(s));
}

// n empty 4/4 bars.
inline SongPtr emptyBars(int n) { return songOf(std::vector<BarSpec>(static_cast<size_t>(n))); }

// "start+length:pitch" for every note of the bar (-1 for no pitch, "r" for a rest), with "~" after a
// tied note and "^" after a slurred one.
inline QStringList notesOf(const Song& song, int bar)
{
    QStringList out;
    for (const Note& n : song.bars[size_t(bar)]->notes) {
        QString s = QStringLiteral("%1+%2:").arg(n.startBeat).arg(n.lengthBeats);
        s += n.isRest ? QStringLiteral("r") : QString::number(n.pitchMidi ? *n.pitchMidi : -1);
        if (n.bowToNext == BowToNext::tie)
            s += QLatin1Char('~');
        else if (n.bowToNext == BowToNext::slur)
            s += QLatin1Char('^');
        out << s;
    }
    return out;
}

inline QStringList chordsOf(const Song& song, int bar)
{
    QStringList out;
    for (const ChordBar& c : song.bars[size_t(bar)]->chordBars)
        out << QStringLiteral("%1 %2+%3").arg(c.chord).arg(c.startBeat).arg(c.lengthBeats);
    return out;
}

}  // namespace melody_support
