#include "io/musicxml_spelling.h"

#include "model/pitch_class.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace {

// The letter of each white key by pitch class; 0 for the black keys.
constexpr std::array<char, 12> kWhite{'C', 0, 'D', 0, 'E', 'F', 0, 'G', 0, 'A', 0, 'B'};

// The file's octave of a natural: its octaves run from 0 to 9, and the lowest MIDI octave has no place
// there.
int fileOctave(int natural)
{
    const int octave = natural >= 0 ? natural / 12 - 1 : -((-natural + 11) / 12) - 1;
    return std::clamp(octave, 0, 9);
}

}  // namespace

PitchSpelling spellPitch(int pitch, const std::optional<int>& writtenAccidental, bool preferFlats)
{
    static constexpr std::array<std::pair<char, int>, 12> kSharps{
        {{'C', 0}, {'C', 1}, {'D', 0}, {'D', 1}, {'E', 0}, {'F', 0}, {'F', 1}, {'G', 0}, {'G', 1}, {'A', 0}, {'A', 1}, {'B', 0}}};
    static constexpr std::array<std::pair<char, int>, 12> kFlats{
        {{'C', 0}, {'D', -1}, {'D', 0}, {'E', -1}, {'E', 0}, {'F', 0}, {'G', -1}, {'G', 0}, {'A', -1}, {'A', 0}, {'B', -1}, {'B', 0}}};
    PitchSpelling s;
    int natural = pitch;
    if (writtenAccidental) {
        natural = pitch - *writtenAccidental;
        while (kWhite[static_cast<size_t>(mod12(natural))] == 0)
            --natural;
        s.step = kWhite[static_cast<size_t>(mod12(natural))];
        s.alter = pitch - natural;
    } else {
        const auto& row = (preferFlats ? kFlats : kSharps)[static_cast<size_t>(mod12(pitch))];
        s.step = row.first;
        s.alter = row.second;
        natural = pitch - s.alter;
    }
    s.octave = fileOctave(natural);
    return s;
}

PitchSpelling spellingOnStep(int pitch, int step, int clefStepOffset)
{
    const int natural = midiFromStaffStep(step, clefStepOffset);
    PitchSpelling s;
    s.step = kWhite[static_cast<size_t>(mod12(natural))];
    s.alter = pitch - natural;
    s.octave = fileOctave(natural);
    return s;
}

std::vector<std::optional<WrittenPitch>> writtenPitches(const std::vector<Note>& notes,
                                                        const std::vector<ChordBar>& chords,
                                                        const StaffSpelling& spelling,
                                                        const std::optional<TiedNote>& tiedIn)
{
    const size_t n = notes.size();
    const std::vector<std::optional<WrittenNote>> positions = writtenNotes(notes, BarChords(chords), spelling, tiedIn);
    std::vector<std::optional<WrittenPitch>> out(n);

    // The signs shown: every black key's in the chord-based display; in the key-based one what the
    // signs carried through the bar, from the earliest note and the lowest step, leave to show.
    std::vector<size_t> order;
    for (size_t i = 0; i < n; ++i)
        if (positions[i])
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return notes[a].startBeat != notes[b].startBeat ? notes[a].startBeat < notes[b].startBeat
                                                        : positions[a]->position.step < positions[b]->position.step;
    });
    CarriedSigns carried(spelling);
    for (const size_t i : order) {
        const StaffPosition& at = positions[i]->position;
        std::optional<QChar> shown;
        if (!positions[i]->tiedOn)
            shown = spelling.keyBased ? carried.shown(at.step, at.accidental) : at.accidental;
        const int pitch = *notes[i].pitchMidi;
        PitchSpelling written = spellingOnStep(pitch, at.step, spelling.clefStepOffset);
        // The staff's steps end a few keys short of MIDI's ends: a pitch beyond them keeps the key's
        // spelling and its sign.
        if (written.alter < -2 || written.alter > 2) {
            written = spellPitch(pitch, notes[i].forcedAcc, spelling.keyFlats > 0);
            shown = written.alter > 0 ? std::optional<QChar>(kSharpGlyph)
                                      : written.alter < 0 ? std::optional<QChar>(kFlatGlyph) : std::nullopt;
        }
        out[i] = WrittenPitch{written, shown};
    }
    return out;
}

void keepFileSpellings(std::vector<Note>& notes, const std::vector<std::optional<FileSpelling>>& file,
                       const std::vector<ChordBar>& chords, const StaffSpelling& spelling,
                       const std::optional<TiedNote>& tiedIn)
{
    for (Note& n : notes)
        n.forcedAcc.reset();
    // A note tied on is written as the note it continues: once that one keeps the file's spelling,
    // so may the next; every round gives at least one note its accidental, or ends.
    for (bool changed = true; changed;) {
        changed = false;
        const std::vector<std::optional<WrittenPitch>> written = writtenPitches(notes, chords, spelling, tiedIn);
        for (size_t i = 0; i < notes.size() && i < file.size(); ++i) {
            if (!file[i] || !written[i] || notes[i].forcedAcc)
                continue;
            const FileSpelling& f = *file[i];
            if ((written[i]->pitch.step == f.step && written[i]->pitch.alter == f.alter) || f.alter < -1 || f.alter > 1)
                continue;
            notes[i].forcedAcc = f.alter;
            changed = true;
        }
    }
}
