#pragma once

// Songs the benchmarks share.

#include "model/song.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <random>

// The song file of a long song as the window's benchmarks open it: every bar with two chords, three
// notes and a verse, four bars to a line.
inline QByteArray longSongFile(int bars)
{
    QByteArray file = R"({"formatVersion":1,"song":{"title":"Long song","bars":[)";
    const QByteArray bar = R"({"chordBars":[{"startBeat":0.0,"lengthBeats":2.0,"chord":"Am7"},)"
                           R"({"startBeat":2.0,"lengthBeats":2.0,"chord":"D7"}],"notes":[)"
                           R"({"startBeat":0.0,"lengthBeats":1.0,"pitchMidi":69},)"
                           R"({"startBeat":1.0,"lengthBeats":1.0,"pitchMidi":72},)"
                           R"({"startBeat":2.0,"lengthBeats":2.0,"pitchMidi":74}],"lyrics":"la la la"})";
    file.reserve(file.size() + qsizetype(bars) * (bar.size() + 1) + 3);
    for (int i = 0; i < bars; ++i) {
        if (i > 0)
            file += ',';
        file += bar;
    }
    file += "]}}";
    return file;
}

// A song of the given number of bars in 4/4: two chords per bar from a jazz-pop vocabulary in C and
// G major, and a melody of four to eight notes drawn mostly from the chord tones, with rests mixed in.
inline Song generatedSong(int bars)
{
    static const std::array<const char*, 16> kChords{"Cmaj7", "Am7", "Dm7", "G7",   "Em7", "A7",   "Fmaj7", "Bb7",
                                                     "C/E",   "G",   "D7",  "Bm7b5", "E7b9", "F6/9", "Gsus4", "N.C."};
    static const std::array<int, 7> kScale{0, 2, 4, 5, 7, 9, 11};
    std::mt19937 rng(20261214);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    Song song;
    song.title = QStringLiteral("Generated");
    for (int b = 0; b < bars; ++b) {
        auto bar = std::make_shared<Bar>();
        for (int c = 0; c < 2; ++c) {
            ChordBar chord;
            chord.startBeat = 2.0 * c;
            chord.lengthBeats = 2.0;
            chord.chord = QString::fromLatin1(kChords[static_cast<size_t>(pick(0, 15))]);
            bar->chordBars.push_back(chord);
        }
        const int notes = pick(4, 8);
        const double length = 4.0 / notes;
        const int tonic = b >= bars / 2 ? 55 : 60;  // the second half moves to G major
        for (int n = 0; n < notes; ++n) {
            Note note;
            note.startBeat = n * length;
            note.lengthBeats = length;
            note.isRest = pick(0, 9) == 0;
            if (!note.isRest) {
                note.pitchMidi = tonic + kScale[static_cast<size_t>(pick(0, 6))] + 12 * pick(0, 1);
            }
            bar->notes.push_back(note);
        }
        if (b % 8 == 7) {
            bar->endBarline = Barline::doubleBarline;
        }
        if (b % 32 == 0) {
            bar->sectionLabel = QStringLiteral("A");
        }
        song.bars.push_back(std::move(bar));
    }
    return song;
}
