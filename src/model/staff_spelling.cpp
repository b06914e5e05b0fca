/*
 * Decides on which staff step, and with which accidental, each pitched note is written, so that
 * tied notes keep their place even across barlines. Chord texts become cached spelling facts,
 * BarChords looks them up by beat, and StaffSpelling turns a pitch plus those facts into a
 * position. writtenNotes does this for a whole bar, while CarriedSigns separately drops signs
 * already in force, so it has to be asked in the order the notes are drawn. For ties over
 * barlines, noteTiedInto passes a pitch and step from bar to bar through noteTiedOver and
 * tiedInto.
 */
#include "model/staff_spelling.h"

#include "model/bar_timing.h"
#include "model/beat_tolerance.h"
#include "model/pitch_class.h"
#include "model/song.h"

#include <QHash>

#include <algorithm>
#include <cmath>

// The reference points into the calling thread's cache, and a later call with another text may
// invalidate it. Copy what you need first, as the BarChords constructor does.
const ChordSpellingFacts& chordSpellingFacts(const QString& text)
{
    // Reading a chord text means normalising and parsing it; a song repeats a handful of chords over
    // hundreds of bars, so the facts of each text are kept, by each thread that reads them.
    thread_local QHash<QString, ChordSpellingFacts> known;
    const auto found = known.constFind(text);
    if (found != known.constEnd())
        return *found;
    // Emptying the cache before the insert bounds its size and keeps the entry about to be
    // returned alive.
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

const BarChords::Chord& BarChords::none()
{
    // Static because tonesForChordAt and lettersForChordAt hand out references into it.
    static const Chord noHarmony;
    return noHarmony;
}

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
    // Both ends shift down by kEps, so a beat falling just short of a chord's start through
    // rounding already belongs to that chord. With chords on beats 0 to 2 and 2 to 4, beat 2 fails
    // the first test and finds the second. Where chords overlap, the first in the list wins.
    for (const Chord& c : chords_)
        if (c.start - kEps <= beat && beat < c.start + c.length - kEps)
            return &c;
    return nullptr;
}

const BarChords::Chord* BarChords::coveringWithHarmony(double beat, bool skipEmpty) const
{
    // Unlike covering, this passes over a no-chord entry and goes on searching, so a later
    // overlapping chord can still match.
    for (const Chord& c : chords_)
        if (c.start - kEps <= beat && beat < c.start + c.length - kEps && !c.noChord &&
            !(skipEmpty && c.emptyText))
            return &c;
    return nullptr;
}

bool BarChords::preferFlatForChordAt(double beat) const
{
    // Asks covering, so a no-chord entry still decides the flat preference here although it
    // supplies no tones or letters. A beat under no chord prefers flats.
    const Chord* c = covering(beat);
    return c ? c->preferFlat : true;
}

const std::optional<std::vector<int>>& BarChords::tonesForChordAt(double beat) const
{
    // The returned reference lies in this BarChords or in none(), so it must not outlive this
    // object.
    const Chord* c = coveringWithHarmony(beat, false);
    return (c ? *c : none()).tones;
}

const std::optional<ChordToneLetters>& BarChords::lettersForChordAt(double beat) const
{
    const Chord* c = coveringWithHarmony(beat, false);
    return (c ? *c : none()).letters;
}

// ---- StaffSpelling ----

StaffPosition StaffSpelling::spell(int midi, const std::optional<std::vector<int>>& tones, bool preferFlat,
                                   const std::optional<ChordToneLetters>& letters) const
{
    // The chord's own letter wins. This is absent without letters, for a pitch the chord does not
    // sound, or when the letter is over two semitones away; only then do the flat preference and
    // the key decide.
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

StaffPosition StaffSpelling::spellWith(int midi, const BarChords::Chord* chord) const
{
    const BarChords::Chord& c = chord ? *chord : BarChords::none();
    return spell(midi, c.tones, c.preferFlat, c.letters);
}

StaffPosition StaffSpelling::forced(int midi, int acc) const
{
    const int a = std::clamp(acc, -1, 1);
    std::optional<QChar> sign;
    if (a < 0)
        sign = kFlatGlyph;
    else if (a > 0)
        sign = kSharpGlyph;
    // The step is that of the pitch with the accidental taken off. In the treble clef, MIDI 70
    // forced flat looks up 71 and sits on step 0; forced sharp it looks up 69 and sits on step -1.
    return StaffPosition{sign, staffStepFromMidi(midi - a, clefStepOffset)};
}

std::optional<QChar> StaffSpelling::keySignatureSign(int step) const
{
    return keySignatureSignOf(mod12(midiFromStaffStep(step, clefStepOffset)), keySharps, keyFlats);
}

// ---- CarriedSigns ----

std::optional<QChar> CarriedSigns::shown(int step, std::optional<QChar> sign)
{
    // Signs are kept per step, so one in another octave leaves this step to the key signature.
    // Without key signs, a first F sharp returns the sharp, a second returns nothing, and an F
    // natural after it returns the natural sign.
    const auto found = std::find_if(inForce_.begin(), inForce_.end(), [step](const auto& f) { return f.first == step; });
    const std::optional<QChar> expected = found != inForce_.end() ? found->second : spelling_.keySignatureSign(step);
    if (sign == expected)
        return std::nullopt;
    // An absent sign is stored too: that entry means natural from here on and overrides the key
    // signature.
    if (found != inForce_.end())
        found->second = sign;
    else
        inForce_.emplace_back(step, sign);
    return sign ? sign : std::optional<QChar>(kNaturalGlyph);
}

// ---- Written notes and ties ----

std::vector<std::optional<WrittenNote>> writtenNotes(const std::vector<Note>& notes, const BarChords& chords,
                                                     const StaffSpelling& spelling,
                                                     const std::optional<TiedNote>& tiedIn)
{
    // The result runs parallel to notes, with absent entries for rests and notes without a pitch.
    // Ties and chords are looked up only among earlier indices, so a tie is followed only if its
    // first note stands earlier in the list.
    const size_t n = notes.size();
    const auto pitched = [&notes](size_t i) { return !notes[i].isRest && notes[i].pitchMidi.has_value(); };
    const auto plain = [&notes, &pitched](size_t i) { return pitched(i) && !notes[i].tupletRatio; };
    // The note a tie over the barline reaches: the bar's earliest, of the tied pitch.
    const Note* reached = tiedIn ? earliestNote(notes) : nullptr;

    std::vector<std::optional<WrittenNote>> out(n);
    for (size_t i = 0; i < n; ++i) {
        if (!pitched(i))
            continue;
        const Note& note = notes[i];
        if (reached == &note && note.pitchMidi == tiedIn->pitch) {
            out[i] = WrittenNote{StaffPosition{std::nullopt, tiedIn->step}, true};
            continue;
        }
        // A note tied on from one before it is written as that one.
        for (size_t j = i; j-- > 0;) {
            // The position is copied whole from the earlier note, which keeps a tied note on its
            // step even when the chord has changed underneath it.
            if (out[j] && notes[j].bowToNext == BowToNext::tie && notes[j].pitchMidi == note.pitchMidi &&
                std::abs(notes[j].startBeat + notes[j].lengthBeats - note.startBeat) < kGap) {
                out[i] = WrittenNote{out[j]->position, true};
                break;
            }
        }
        if (out[i])
            continue;
        // A chord's further notes are spelled with its chord; their own forced accidental is not used.
        bool chordNote = false;
        // Same start and length as an earlier plain note makes this a further chord note, so only
        // the first of them in list order can use its forced accidental. Tuplet notes never count
        // as such.
        for (size_t j = 0; j < i && plain(i); ++j)
            chordNote = chordNote || (plain(j) && std::abs(notes[j].startBeat - note.startBeat) < kEps &&
                                      std::abs(notes[j].lengthBeats - note.lengthBeats) < kEps);
        out[i] = WrittenNote{note.forcedAcc && !chordNote ? spelling.forced(*note.pitchMidi, *note.forcedAcc)
                                                          : spelling.spellAt(*note.pitchMidi, chords, note.startBeat),
                             false};
    }
    return out;
}

const Note* latestNote(const std::vector<Note>& notes)
{
    // The strict comparison keeps the first in list order among notes that start together. The
    // result is null for an empty bar and otherwise points into the given vector.
    const Note* best = nullptr;
    for (const Note& n : notes)
        if (!best || n.startBeat > best->startBeat)
            best = &n;
    return best;
}

const Note* earliestNote(const std::vector<Note>& notes)
{
    const Note* best = nullptr;
    for (const Note& n : notes)
        if (!best || n.startBeat < best->startBeat)
            best = &n;
    return best;
}

bool notesMeetAtBarline(const Note& note, const Note& next, double barBeats)
{
    return std::abs(next.startBeat) <= kGap && note.startBeat + note.lengthBeats >= barBeats - kGap;
}

bool tiedOverBarlineInto(const Song& song, int bar)
{
    if (bar <= 0 || bar >= int(song.bars.size()))
        return false;
    const Note* last = latestNote(song.bars[size_t(bar - 1)]->notes);
    const Note* first = earliestNote(song.bars[size_t(bar)]->notes);
    // The pitch must be tested for presence first, since two absent pitches would compare equal.
    return last && first && last->bowToNext == BowToNext::tie && !last->isRest && !first->isRest &&
           last->pitchMidi && first->pitchMidi == last->pitchMidi &&
           notesMeetAtBarline(*last, *first, barLengthInBeatsAt(song, bar - 1));
}

namespace {

// Whether the bar's latest note continues its earliest through ties within the bar (or is it).
bool tiedThroughBar(const std::vector<Note>& notes)
{
    const Note* first = earliestNote(notes);
    const Note* at = latestNote(notes);
    // Walks back from the latest note, one tie at a time, until it reaches the earliest or finds
    // no tie leading to the current note. An empty bar gives false.
    for (size_t steps = 0; at && at != first && steps < notes.size(); ++steps) {
        const Note* from = nullptr;
        for (const Note& n : notes)
            if (n.startBeat < at->startBeat && n.bowToNext == BowToNext::tie && !n.isRest &&
                n.pitchMidi == at->pitchMidi && std::abs(n.startBeat + n.lengthBeats - at->startBeat) < kGap) {
                from = &n;
                break;
            }
        at = from;
    }
    return at && at == first;
}

}  // namespace

std::optional<TiedNote> noteTiedOver(const std::vector<Note>& notes, const BarChords& chords, double barLength,
                                     const StaffSpelling& spelling, const std::optional<TiedNote>& tiedIn)
{
    const Note* last = latestNote(notes);
    if (!last || last->bowToNext != BowToNext::tie || last->isRest || !last->pitchMidi ||
        !(last->startBeat + last->lengthBeats >= barLength - kGap))
        return std::nullopt;
    const std::vector<std::optional<WrittenNote>> written = writtenNotes(notes, chords, spelling, tiedIn);
    // The entry is present because last was checked above to be a pitched note, and the
    // subtraction gives its index because last points into notes.
    return TiedNote{*last->pitchMidi, written[size_t(last - notes.data())]->position.step};
}

std::optional<TiedNote> tiedInto(const std::optional<TiedNote>& over, const std::vector<Note>& next)
{
    const Note* first = earliestNote(next);
    if (!over || !first || first->isRest || first->pitchMidi != over->pitch || !(std::abs(first->startBeat) <= kGap))
        return std::nullopt;
    return over;
}

std::optional<TiedNote> noteTiedInto(const Song& song, int bar, const StaffSpelling& spelling)
{
    if (!tiedOverBarlineInto(song, bar))
        return std::nullopt;
    // Back to the bar where the run of ties begins: a bar whose last note continues its first, and
    // that first tied on from the bar before, writes its last as that one.
    int start = bar - 1;
    // A step depends on the spelling where the run began, so the search goes back there first. If
    // single notes are tied from bar 3 through 4 into 5, asking for bar 5 starts at 4 and moves to
    // 3; the loop below then spells bar 3 and carries its step through 4 into 5.
    while (start > 0 && tiedThroughBar(song.bars[size_t(start)]->notes) && tiedOverBarlineInto(song, start))
        --start;
    std::optional<TiedNote> in;
    for (int b = start; b < bar; ++b) {
        const Bar& here = *song.bars[size_t(b)];
        in = tiedInto(noteTiedOver(here.notes, BarChords(here.chordBars), barLengthInBeatsAt(song, b), spelling, in),
                      song.bars[size_t(b + 1)]->notes);
    }
    return in;
}
