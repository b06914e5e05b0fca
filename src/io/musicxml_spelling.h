#pragma once

#include <optional>

// How a pitch is written in a MusicXML "pitch" element: its step letter, the alteration of that
// step in semitones and the octave of the natural the alteration applies to.
struct PitchSpelling {
    char step = 'C';
    int alter = 0;
    int octave = 4;

    friend bool operator==(const PitchSpelling&, const PitchSpelling&) = default;
};

// The program's spelling of a pitch: with a written accidental, the natural that accidental alters
// (the white key at pitch − accidental, or the nearest below it); without one, a black key as a flat
// when the song's key prefers flats, else as a sharp.
PitchSpelling spellPitch(int pitch, const std::optional<int>& writtenAccidental, bool preferFlats);

// The written accidental that keeps a file's spelling of a pitch (its step letter and alteration)
// where the program would spell the pitch otherwise; none where the two agree, and none for an
// alteration a written accidental cannot carry (a double sharp or flat).
std::optional<int> accidentalKeepingSpelling(int pitch, char step, int alter, bool preferFlats);
