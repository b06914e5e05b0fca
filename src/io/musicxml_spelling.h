#pragma once

#include "model/chord_bar.h"
#include "model/note.h"
#include "model/staff_spelling.h"

#include <QChar>

#include <optional>
#include <vector>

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

// The letter, alteration and octave of a pitch written on a staff step.
PitchSpelling spellingOnStep(int pitch, int step, int clefStepOffset);

// A pitch as the sheet writes it in its bar, and the sign the sheet shows at it (none where the key
// or a sign before it in the bar already says it, and on a note tied on from the one before).
struct WrittenPitch {
    PitchSpelling pitch;
    std::optional<QChar> shownSign;

    friend bool operator==(const WrittenPitch&, const WrittenPitch&) = default;
};

// The notes of one bar, in time order, as the sheet writes them with the bar's chords: by note,
// none for rests and notes without pitch. Notes that start together with the same length are one
// chord on the sheet, its notes spelled with the chord at their start; the note the bar before ties
// into the bar's first note (`tiedIn`) is written as its start, without a sign.
std::vector<std::optional<WrittenPitch>> writtenPitches(const std::vector<Note>& notes,
                                                        const std::vector<ChordBar>& chords,
                                                        const StaffSpelling& spelling,
                                                        const std::optional<TiedNote>& tiedIn = std::nullopt);

// How a file spells a note: its step letter and alteration.
struct FileSpelling {
    char step = 'C';
    int alter = 0;
};

// Gives the notes of one bar (in time order) the written accidental that keeps the file's spelling
// (by note; none for a note the file spells no pitch for) where the sheet would write the note
// otherwise in its bar; none where the two agree, and none for an alteration a written accidental
// cannot carry (a double sharp or flat). A note tied into the bar's first note (`tiedIn`) is written
// as its start.
void keepFileSpellings(std::vector<Note>& notes, const std::vector<std::optional<FileSpelling>>& file,
                       const std::vector<ChordBar>& chords, const StaffSpelling& spelling,
                       const std::optional<TiedNote>& tiedIn = std::nullopt);
