#pragma once

#include <algorithm>

// Its own header, so that the libraries above the model hold their fields and clamps to these
// ranges without taking in the song file.

// What the numbers a song file brings are held to where they are read, so that nothing reaches the
// sheet, playback or an export that the program cannot show or play. A value outside its range is
// brought to the nearest value inside it; one that cannot mean anything (a tempo of no speed, a bar
// count of none) counts as not given and takes the song's default. Only where a note or chord has
// no place in its bar is the file refused (VrnProblem::noteOutsideBar, chordOutsideBar).
struct VrnValueRanges {
    // The tempi the song header, the tool bar's tempo field and playback take.
    static constexpr int kMinTempoBpm = 20;
    static constexpr int kMaxTempoBpm = 400;
    // The most bars per line the tool bar offers.
    static constexpr int kMaxBarsPerLine = 8;
    // Numerators 1 … 32 over 1, 2, 4, 8, 16 or 32: the signatures the program makes.
    static constexpr int kMaxTimeSigPart = 32;
    // Two octaves either way: the farthest a transposing instrument reads from concert pitch.
    static constexpr int kMaxTranspose = 24;
    static constexpr int kLowestPitch = 0;  // MIDI's keys
    static constexpr int kHighestPitch = 127;
    // The passes of a repeat, as its count stepper offers them; a volta's pass numbers alike.
    static constexpr int kMinRepeatCount = 2;
    static constexpr int kMaxRepeatCount = 99;
    // The shortest note or chord, in beats: a sixty-fourth triplet (1/24 of a beat, with room for files
    // that write it in divisions of their own), the finest grid the program writes, one division of its
    // MusicXML. Anything shorter cannot be drawn or written: it holds no music and is dropped, as one
    // of no length is.
    static constexpr double kShortestLength = 0.04;
    // A chord is anticipated by a whole note at most, as its tail can be dragged.
    static constexpr double kMaxPreExtension = 1.0;
    // Offsets of marks and texts on the sheet, each way: far beyond the tallest sheet, far within
    // what painting can take.
    static constexpr double kMaxOffset = 1e8;
    // The editor state: the entry grids, the count-ins and the zooms one can choose, the instruments.
    static constexpr double kMinSubdivisionsPerBeat = 0.25;
    static constexpr double kMaxSubdivisionsPerBeat = 4.0;
    static constexpr double kMaxCountInBars = 2.0;
    static constexpr int kMaxInstrumentPatch = 128;
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 2.0;
};

// A tempo held to the tempi the program takes: the one rule by which the song file's reader, the
// imports, the exports, the song header and playback bring a tempo into range.
constexpr int heldTempoBpm(int bpm)
{
    return std::clamp(bpm, VrnValueRanges::kMinTempoBpm, VrnValueRanges::kMaxTempoBpm);
}
