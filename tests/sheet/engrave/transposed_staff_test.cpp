// Melodies in each of the fifteen key signatures, moved by every step from −11 to +11 and to every
// instrument part and back, and by the stepper's clicks there and back, read off the staff as the
// sheet writes them after every move: each note at the pitch that plays, none on a double sign, each
// forced accidental on the letter the key's move takes it to, and the move back giving the song as it
// was. Two things cannot come back from a move and its opposite: F sharp, C sharp and C flat major
// return as G flat, D flat and B major, and a forced accidental that the new key could write only with
// a double sign returns as the same pitch spelled by key and chord. The stepper's clicks and the parts
// chosen one after the other give the song back exactly: a sign given up in a key on the way is back
// where they lead to one that writes it.

#include "model/key_names.h"
#include "model/pitch_class.h"
#include "model/staff_spelling.h"
#include "model/transpose.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/staff_positions.h"
#include "support/written_pitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace transposed_staff_test {

namespace {

using written_pitch::pitchName;

Note note(double start, double length, int pitch, std::optional<int> sign = std::nullopt,
          BowToNext bow = BowToNext::none)
{
    return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch, .bowToNext = bow, .forcedAcc = sign};
}

Note triplet(int slot, int pitch, std::optional<int> sign)
{
    Note n = note(slot / 3.0, 1.0 / 3.0, pitch, sign);
    n.tupletRatio = 3;
    n.tupletIndex = slot;
    return n;
}

bool whiteKey(int pitch)
{
    const int pc = ((pitch % 12) + 12) % 12;
    return pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7 || pc == 9 || pc == 11;
}

// The chords of the melody's bars by their root's distance from the tonic: the key's own, a secondary
// dominant and chords from outside the key, each named with the sharps of a sharp key and the flats of
// any other, as a transposition names them.
struct ChordOnDegree {
    int fromTonic;
    const char* quality;
};
constexpr ChordOnDegree kChords[] = {{0, ""},   {7, "7"},  {2, "m7"}, {2, "7"},   {10, "7"}, {4, "7"},
                                     {9, "m"}, {3, ""},   {1, "7"},  {6, "m7b5"}, {5, ""},  {8, "m"}};

// Every pitch of an octave, each as the program spells it and each with every forced accidental that
// writes it (a sharp on the white key below, a flat on the white key above, a natural on a white key:
// E sharp, F flat, B sharp and C flat among them), in rising order, four to a bar, so that a step comes
// back in a bar with another sign. Then a tie inside a bar and one over the barline, each followed by
// its step with another sign, and a triplet.
std::vector<std::vector<Note>> melody()
{
    std::vector<Note> line;
    for (int pitch = 60; pitch < 72; ++pitch) {
        line.push_back(note(0, 1, pitch));
        for (const int sign : {1, 0, -1})
            if (whiteKey(pitch - sign))
                line.push_back(note(0, 1, pitch, sign));
    }
    std::vector<std::vector<Note>> bars;
    for (size_t i = 0; i < line.size(); i += 4) {
        std::vector<Note> bar;
        for (size_t k = i; k < std::min(line.size(), i + 4); ++k)
            bar.push_back(line[k].copyWith({.startBeat = double(k - i)}));
        bars.push_back(bar);
    }
    const BowToNext tie = BowToNext::tie;
    bars.push_back({note(0, 2, 66, 1, tie), note(2, 1, 66, 1), note(3, 1, 65, 0)});
    bars.push_back({note(0, 1, 70, -1), note(1, 1, 63, -1), note(2, 2, 68, 1, tie)});
    bars.push_back({note(0, 1, 68), note(1, 1, 67), note(2, 1, 68, -1), note(3, 1, 61, 1)});
    bars.push_back({triplet(0, 61, 1), triplet(1, 62, 0), triplet(2, 63, -1), note(1, 1, 61), note(2, 2, 62, 0)});
    return bars;
}

SongPtr songIn(int sharps, int flats)
{
    Song song;
    song.keySigSharps = sharps;
    song.keySigFlats = flats;
    song.keyName = germanMajorKeyName(sharps, flats).value_or(QString());
    const int tonic = sharps > 0 ? sharps * 7 % 12 : flats * 5 % 12;
    const auto& names = sharps > 0 ? kSharpNames : kFlatNames;
    const std::vector<std::vector<Note>> bars = melody();
    for (size_t b = 0; b < bars.size(); ++b) {
        const ChordOnDegree& c = kChords[b % std::size(kChords)];
        Bar bar;
        bar.notes = bars[b];
        bar.chordBars = {ChordBar{.startBeat = 0, .lengthBeats = 4,
                                  .chord = QString::fromLatin1(names[size_t(mod12(tonic + c.fromTonic))]) +
                                           QString::fromLatin1(c.quality)}};
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return std::make_shared<const Song>(std::move(song));
}

// Every note of the song as the sheet writes it in mode B, read back: a message for each note read at
// another pitch than it plays, or written on a step its pitch is more than a semitone from.
std::vector<std::string> misreadNotes(const Song& song, int& notesRead)
{
    const StaffSpelling onStaff{.keyBased = true, .keySharps = song.keySigSharps, .keyFlats = song.keySigFlats};
    const Spelling spelling{AccidentalDisplayMode::keyBased, 0, song.keySigSharps, song.keySigFlats};
    std::vector<std::string> faults;
    std::optional<int> lastRead;
    bool lastTied = false;
    for (size_t b = 0; b < song.bars.size(); ++b) {
        NotesRow row;
        row.bar = song.bars[b];
        row.barIndex = int(b);
        row.modeB = true;
        row.tiedIn = noteTiedInto(song, int(b), onStaff);
        const std::vector<ResolvedNote> resolved = resolvedNotes(row);
        const StaffPositions positions =
            computeStaffPositions(resolved, BarChords(row.bar->chordBars), true, spelling, row.tiedIn);
        std::vector<written_pitch::Head> heads;
        std::vector<int> played;
        std::optional<int> pitchBefore = row.tiedIn ? std::optional<int>(row.tiedIn->pitch) : std::nullopt;
        bool tiedBefore = row.tiedIn.has_value();
        for (size_t i = 0; i < resolved.size(); ++i) {
            const Note& n = resolved[i].note;
            if (n.isRest || !n.pitchMidi || !positions.steps[i])
                continue;
            heads.push_back({*positions.steps[i], positions.notes[i].accidental, tiedBefore && pitchBefore == n.pitchMidi});
            played.push_back(*n.pitchMidi);
            pitchBefore = n.pitchMidi;
            tiedBefore = resolved[i].tieToNext;
        }
        const std::vector<int> read = written_pitch::readBar(
            heads, song.keySigSharps, song.keySigFlats, 0, lastTied && row.tiedIn ? lastRead : std::nullopt);
        for (size_t k = 0; k < heads.size(); ++k) {
            ++notesRead;
            const int alteration = played[k] - midiFromStaffStep(heads[k].step);
            if (read[k] != played[k] || std::abs(alteration) > 1)
                faults.push_back("bar " + std::to_string(b + 1) + ": " + pitchName(played[k]) + " written as " +
                                 pitchName(read[k]) + " on a step " + std::to_string(alteration) + " away");
        }
        lastRead = read.empty() ? std::nullopt : std::optional<int>(read.back());
        lastTied = tiedBefore;
    }
    return faults;
}

// The letter of each signature's major tonic, C to B as 0 to 6, from seven flats (C flat) to seven
// sharps (C sharp) round the circle of fifths.
constexpr int kTonicLetters[15] = {0, 4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6, 3, 0};
constexpr int kLetterPitches[7] = {0, 2, 4, 5, 7, 9, 11};

int tonicLetter(const Song& song)
{
    return kTonicLetters[7 + (song.keySigSharps > 0 ? song.keySigSharps : -song.keySigFlats)];
}

// Where a note with a forced accidental stands after the move against where a musician puts it: on the
// letter as many letters on as the tonic moved, with the sign that makes up its pitch, or, where that
// sign would be a double one, without a forced accidental.
std::vector<std::string> movedSigns(const Song& from, const Song& moved)
{
    std::vector<std::string> out;
    const int letters = (tonicLetter(moved) - tonicLetter(from) + 7) % 7;
    for (size_t b = 0; b < from.bars.size(); ++b) {
        for (size_t i = 0; i < from.bars[b]->notes.size(); ++i) {
            const Note& was = from.bars[b]->notes[i];
            const Note& is = moved.bars[b]->notes[i];
            if (!was.forcedAcc)
                continue;
            const int natural = ((*was.pitchMidi - *was.forcedAcc) % 12 + 12) % 12;
            const int letter = int(std::find(std::begin(kLetterPitches), std::end(kLetterPitches), natural) -
                                   std::begin(kLetterPitches));
            const int onLetter = ((*is.pitchMidi - kLetterPitches[(letter + letters) % 7]) % 12 + 18) % 12 - 6;
            const std::optional<int> expected =
                std::abs(onLetter) <= 1 ? std::optional<int>(onLetter) : std::nullopt;
            if (is.forcedAcc != expected)
                out.push_back("bar " + std::to_string(b + 1) + " note " + std::to_string(i + 1) + ": " +
                              pitchName(*is.pitchMidi) + " sign " + std::to_string(is.forcedAcc.value_or(9)) +
                              ", its letter's sign " + std::to_string(onLetter));
        }
    }
    return out;
}

// Where the song moved back differs from the song it was moved from. A note that gave up its forced
// accidental on the way (its letter would have needed a double sign) comes back as the same pitch
// without it; `lost` counts those.
std::vector<std::string> differences(const Song& from, const Song& moved, const Song& back, int& lost)
{
    std::vector<std::string> out;
    if (back.keySigSharps != from.keySigSharps || back.keySigFlats != from.keySigFlats || back.keyName != from.keyName)
        out.push_back("key " + back.keyName.toStdString() + " for " + from.keyName.toStdString());
    for (size_t b = 0; b < from.bars.size(); ++b) {
        if (back.bars[b]->chordBars != from.bars[b]->chordBars)
            out.push_back("bar " + std::to_string(b + 1) + ": chord " + back.bars[b]->chordBars[0].chord.toStdString());
        for (size_t i = 0; i < from.bars[b]->notes.size(); ++i) {
            const Note& was = from.bars[b]->notes[i];
            const Note& is = back.bars[b]->notes[i];
            const bool gaveUp = was.forcedAcc && !moved.bars[b]->notes[i].forcedAcc;
            if (gaveUp && is == was.copyWith({.clearForcedAcc = true}))
                ++lost;
            else if (is != was)
                out.push_back("bar " + std::to_string(b + 1) + " note " + std::to_string(i + 1) + ": " +
                              pitchName(*is.pitchMidi) + " sign " + std::to_string(is.forcedAcc.value_or(9)) +
                              " for " + pitchName(*was.pitchMidi) + " sign " + std::to_string(was.forcedAcc.value_or(9)));
        }
    }
    return out;
}

// Pitches of the song's notes, bar by bar.
std::vector<std::optional<int>> pitchesOf(const Song& song)
{
    std::vector<std::optional<int>> out;
    for (const auto& bar : song.bars)
        for (const Note& n : bar->notes)
            out.push_back(n.pitchMidi);
    return out;
}

// The stepper's clicks, there and back.
const std::vector<std::vector<int>> kStepperClicks = {{1, 1, -1, -1}, {1, 1, 1, -1, -1, -1}, {-1, -1, 1, 1}};
// The instrument parts chosen one after the other, by their semitones, ending in concert.
const std::vector<std::vector<int>> kPartPaths = {{9, 0}, {2, 0}, {9, 3, 0}, {2, 7, 9, 3, 0}, {3, 9, 2, 0}};

std::string keyOf(const Song& song)
{
    return std::to_string(song.keySigSharps) + " sharps " + std::to_string(song.keySigFlats) + " flats";
}

}  // namespace

TEST(TransposedStaff, EveryKeyEveryStepAndEveryPartWritesWhatSoundsAndComesBack)
{
    int notesRead = 0;
    int songsRead = 0;
    int lost = 0;
    const auto check = [&](const Song& song, const std::string& what) {
        ++songsRead;
        for (const std::string& fault : misreadNotes(song, notesRead))
            ADD_FAILURE() << what << " (" << keyOf(song) << "), " << fault;
    };
    using Move = std::function<SongPtr(const SongPtr&)>;
    for (int signature = -7; signature <= 7; ++signature) {
        const int sharps = std::max(signature, 0);
        const int flats = std::max(-signature, 0);
        const SongPtr song = songIn(sharps, flats);
        const std::string key = keyOf(*song);
        check(*song, key + " as written");
        // F sharp, C sharp and C flat major come back as G flat, D flat and B major, with the same
        // pitches; moved from there and back the song stays.
        const bool enharmonic = sharps >= 6 || flats == 7;
        const auto roundTrip = [&](const Move& go, const Move& goBack, const std::string& what) {
            SongPtr from = song;
            SongPtr moved = go(from);
            SongPtr back = goBack(moved);
            check(*moved, key + " " + what);
            check(*back, key + " " + what + " and back");
            for (const std::string& d : movedSigns(*from, *moved))
                ADD_FAILURE() << key << " " << what << ": " << d;
            if (enharmonic) {
                EXPECT_EQ(pitchesOf(*back), pitchesOf(*song)) << key << " " << what << " and back";
                from = back;
                moved = go(from);
                back = goBack(moved);
                check(*moved, key + " " + what + " from " + keyOf(*from));
            }
            for (const std::string& d : differences(*from, *moved, *back, lost))
                ADD_FAILURE() << key << " " << what << " and back: " << d;
        };
        for (int n = -11; n <= 11; ++n)
            if (n != 0)
                roundTrip([n](const SongPtr& s) { return verschoben(s, n); },
                          [n](const SongPtr& s) { return verschoben(s, -n); }, "moved by " + std::to_string(n));
        for (const TransposePreset& part : TransposePreset::values())
            if (part.semitones != 0)
                roundTrip([&part](const SongPtr& s) { return transposeSongTo(s, part.semitones); },
                          [](const SongPtr& s) { return transposeSongTo(s, 0); },
                          "for the " + part.valueName().toStdString() + " part");
        // Each click as the stepper takes it: after every click each sign stands where the key the
        // clicks have led to puts it, and the last click gives the song back as it was.
        for (const std::vector<int>& clicks : kStepperClicks) {
            TranspositionRun run;
            SongPtr now = song;
            std::string what = key + " clicked";
            for (const int click : clicks) {
                now = run.step(now, click);
                what += click > 0 ? " +1" : " -1";
                check(*now, what);
                for (const std::string& d : movedSigns(*song, *now))
                    ADD_FAILURE() << what << ": " << d;
            }
            int noneGivenUp = 0;
            for (const std::string& d : differences(*song, *song, *now, noneGivenUp))
                ADD_FAILURE() << what << ": " << d;
        }
        // The parts as the Transposition menu takes them, one after the other: each part writes every
        // note where it sounds and each sign where the part's key puts it, and concert at the end is
        // the song as it was.
        for (const std::vector<int>& path : kPartPaths) {
            TranspositionRun run;
            SongPtr now = song;
            std::string what = key + " parts";
            for (const int part : path) {
                now = run.to(now, part);
                what += " " + std::to_string(part);
                EXPECT_EQ(now->transpose, part) << what;
                check(*now, what);
                for (const std::string& d : movedSigns(*song, *now))
                    ADD_FAILURE() << what << ": " << d;
            }
            EXPECT_TRUE(now == song) << what << ": not the song itself";
        }
    }
    // What the check ran over, in the test report (--gtest_output=xml).
    RecordProperty("notesRead", notesRead);
    RecordProperty("songsRead", songsRead);
    RecordProperty("forcedAccidentalsGivenUp", lost);
}

}  // namespace transposed_staff_test
