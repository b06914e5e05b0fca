#include "model/staff_spelling.h"

#include "model/pitch_class.h"

#include <QHash>

#include <algorithm>

namespace {

// Beats closer than this are one place.
constexpr double kSameBeat = 1e-4;

const std::optional<std::vector<int>>& noChordTones()
{
    static const std::optional<std::vector<int>> none;
    return none;
}

const std::optional<ChordToneLetters>& noChordLetters()
{
    static const std::optional<ChordToneLetters> none;
    return none;
}

}  // namespace

const ChordSpellingFacts& chordSpellingFacts(const QString& text)
{
    // Reading a chord text means normalising and parsing it; a song repeats a handful of chords over
    // hundreds of bars, so the facts of each text are kept, by each thread that reads them.
    thread_local QHash<QString, ChordSpellingFacts> known;
    const auto found = known.constFind(text);
    if (found != known.constEnd())
        return *found;
    if (known.size() >= 1024)
        known.clear();
    ChordSpellingFacts facts;
    ChordBar probe;
    probe.chord = text;
    facts.noChord = probe.isNoChord();
    facts.tones = ChordTones::tones(text);
    facts.letters = ChordTones::toneLetters(text);
    facts.preferFlat = ChordTones::preferFlat(text);
    return *known.insert(text, std::move(facts));
}

// ---- BarChords ----

BarChords::BarChords(const std::vector<ChordBar>& chords)
{
    chords_.reserve(chords.size());
    for (const ChordBar& c : chords) {
        const ChordSpellingFacts& facts = chordSpellingFacts(c.chord);
        Chord info;
        info.start = c.startBeat;
        info.length = c.lengthBeats;
        info.noChord = facts.noChord;
        info.emptyText = c.chord.isEmpty();
        info.tones = facts.tones;
        info.letters = facts.letters;
        info.preferFlat = facts.preferFlat;
        chords_.push_back(std::move(info));
    }
}

const BarChords::Chord* BarChords::covering(double beat) const
{
    for (const Chord& c : chords_)
        if (c.start - kSameBeat <= beat && beat < c.start + c.length - kSameBeat)
            return &c;
    return nullptr;
}

const BarChords::Chord* BarChords::coveringWithHarmony(double beat, bool skipEmpty) const
{
    for (const Chord& c : chords_)
        if (c.start - kSameBeat <= beat && beat < c.start + c.length - kSameBeat && !c.noChord &&
            !(skipEmpty && c.emptyText))
            return &c;
    return nullptr;
}

bool BarChords::preferFlatForChordAt(double beat) const
{
    const Chord* c = covering(beat);
    return c ? c->preferFlat : true;
}

const std::optional<std::vector<int>>& BarChords::tonesForChordAt(double beat) const
{
    const Chord* c = coveringWithHarmony(beat, false);
    return c ? c->tones : noChordTones();
}

const std::optional<ChordToneLetters>& BarChords::lettersForChordAt(double beat) const
{
    const Chord* c = coveringWithHarmony(beat, false);
    return c ? c->letters : noChordLetters();
}

// ---- StaffSpelling ----

StaffPosition StaffSpelling::spell(int midi, const std::optional<std::vector<int>>& tones, bool preferFlat,
                                   const std::optional<ChordToneLetters>& letters) const
{
    if (const auto onLetter = chordToneOnLetter(midi, letters, clefStepOffset))
        return *onLetter;
    if (!keyBased)
        return staffPositionForChordTone(midi, preferFlat, clefStepOffset);
    return keyAwareStaffPosition(midi, tones, preferFlat, keyFlats, clefStepOffset);
}

StaffPosition StaffSpelling::spellAt(int midi, const BarChords& chords, double beat) const
{
    return spell(midi, chords.tonesForChordAt(beat), chords.preferFlatForChordAt(beat), chords.lettersForChordAt(beat));
}

StaffPosition StaffSpelling::forced(int midi, int acc) const
{
    const int a = std::clamp(acc, -1, 1);
    std::optional<QChar> sign;
    if (a < 0)
        sign = kFlatGlyph;
    else if (a > 0)
        sign = kSharpGlyph;
    return StaffPosition{sign, staffStepFromMidi(midi - a, clefStepOffset)};
}

std::optional<QChar> StaffSpelling::keySignatureSign(int step) const
{
    return keySignatureSignOf(mod12(midiFromStaffStep(step, clefStepOffset)), keySharps, keyFlats);
}

// ---- CarriedSigns ----

std::optional<QChar> CarriedSigns::shown(int step, std::optional<QChar> sign)
{
    const auto found = std::find_if(inForce_.begin(), inForce_.end(), [step](const auto& f) { return f.first == step; });
    const std::optional<QChar> expected = found != inForce_.end() ? found->second : spelling_.keySignatureSign(step);
    if (sign == expected)
        return std::nullopt;
    if (found != inForce_.end())
        found->second = sign;
    else
        inForce_.emplace_back(step, sign);
    return sign ? sign : std::optional<QChar>(kNaturalGlyph);
}
