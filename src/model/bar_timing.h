#pragma once

// Bar timing, sounding chords and bar repeats: read-only queries that turn a song's bars into time
// and sound. Beats are quarter notes; bar indices are 0-based into Song::bars. None of them throws.

#include "model/song.h"

#include <QString>

#include <optional>
#include <vector>

// A time signature as numerator over denominator.
struct TimeSig {
    int num = 4;
    int den = 4;

    friend bool operator==(const TimeSig&, const TimeSig&) = default;
};

// One click of a time signature stepper, up for a positive direction and down otherwise; the song
// header's steppers and a bar's signature dialog step alike. The numerator moves by one within 1 … 32;
// the denominator doubles up to 16 and halves down to 1, so a file's 32 steps up to 16 as well.
int steppedTimeSigNumerator(int numerator, int direction);
int steppedTimeSigDenominator(int denominator, int direction);

// Why a bar cannot become a repeat-previous bar ("%").
enum class BarRepeatBlock { firstBar, outOfRange, nothingToRepeat, inMultiRest };

QString valueName(BarRepeatBlock value);
QString debugText(BarRepeatBlock value);  // "BarRepeatBlock.firstBar"

// The signature in force at the bar: the nearest bar at or before it (index clamped into the song)
// that carries both parts of its own, else the song's. The song's pair for a song without bars.
TimeSig timeSigAt(const Song& song, int bar);
// The beats of a bar of that signature; a denominator of 0 or less counts as 4.
double lengthInBeats(TimeSig sig);
// numerator × 4 / denominator of the signature in force. A denominator of 0 or less, which only a
// careless import or edit can leave, is read as 4 rather than divided by.
double barLengthInBeatsAt(const Song& song, int bar);
// The beat at which the bar starts; the index is clamped to 0 … bar count (the end of the song).
double barStartBeat(const Song& song, int bar);
// The bar that holds the beat (1e-9 tolerance at bar ends); 0 for beats ≤ 0, the last bar past the end.
int barIndexAtBeat(const Song& song, double beat);
// Whether the bar carries its own signature that differs from the one in force before it.
bool showsTimeSigAt(const Song& song, int bar);
// Beats per metronome click: a dotted quarter (1.5) for compound eighths (6/8, 9/8, 12/8, …), else
// 4 / denominator (a denominator of 0 or less counts as 4).
double beatUnitInBeats(int numerator, int denominator);

// The chords the bar sounds: its own list, or for a repeat-previous bar that of the nearest earlier
// bar that is not one. Empty outside the song.
const std::vector<ChordBar>& soundingChordsAt(const Song& song, int bar);
// One bar per bar of the song; repeat-previous bars become copies carrying their sounding chords.
std::vector<BarPtr> soundingBars(const Song& song);
// The MIDI pitch a pitchless note at the beat of the bar sounds: the root of the chord in force.
// Absent for a bar outside the song.
std::optional<int> rootMidiForPitchlessNote(const Song& song, int bar, double beat);
// The bar with its pitchless notes given the root they sound; the same object when none changes.
// An index outside the song gives an empty bar.
BarPtr barWithPitchlessRoots(const Song& song, int bar);
// The bar's own mode, else its line's override, else the song's.
AutoChordNotesMode effectiveAutoChordNotesMode(const Song& song, int bar);
// Why the bar cannot repeat the previous one; absent when it can.
std::optional<BarRepeatBlock> barRepeatBlockReason(const Song& song, int bar);

// The repeat rules applied when an edited bar replaces the old one: a "%" chord turns the bar into a
// repeat-previous bar with no chords; real chords typed into a repeat-previous bar end the repeat.
// Otherwise the new bar itself is returned.
BarPtr applyBarRepeatRules(const BarPtr& newBar, const BarPtr& oldBar);
