#pragma once

#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/note.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>

// Bars for harmony tests, written as a melody and a row of chords.
struct ChordSpec {
    const char* text;
    double beats;
};

// A bar whose pitched notes follow each other from beat 0, each (pitch, length in beats).
inline BarPtr makeBar(std::initializer_list<std::pair<int, double>> melody, std::initializer_list<ChordSpec> chords = {})
{
    auto bar = std::make_shared<Bar>();
    double beat = 0.0;
    for (const auto& [pitch, length] : melody) {
        Note note;
        note.startBeat = beat;
        note.lengthBeats = length;
        note.pitchMidi = pitch;
        bar->notes.push_back(note);
        beat += length;
    }
    beat = 0.0;
    for (const ChordSpec& spec : chords) {
        ChordBar chord;
        chord.startBeat = beat;
        chord.lengthBeats = spec.beats;
        chord.chord = QString::fromUtf8(spec.text);
        bar->chordBars.push_back(chord);
        beat += spec.beats;
    }
    return bar;
}

