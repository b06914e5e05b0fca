/*
 * Works out which staff step each note sits on and which accidental it shows.
 * computeStaffPositions() spells the notes through Spelling, with BarChords supplying the harmony
 * at each beat, gathers simultaneous notes under a head and drops signs already in force. The
 * result is a set of vectors indexed like the note list, so stem directions, drawn steps and bar
 * start shifts must be asked with that same list afterwards.
 */
#include "sheet/staff_positions.h"

#include "model/chord_tones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Tolerance in beats, so positions that differ only by rounding count as equal.
constexpr double kEps = 1e-4;

// Pitch classes in the order a key signature adds sharps: F, C, G, D, A, E, B. The flats below run
// the other way.
constexpr std::array<int, 7> kSharpOrder = {5, 0, 7, 2, 9, 4, 11};
constexpr std::array<int, 7> kFlatOrder = {11, 4, 9, 2, 7, 0, 5};

// The remainder of a negative number is negative in C++, so -1 gives -1 + 12 = 11 here.
int mod12(int v) { return ((v % 12) + 12) % 12; }

bool inFirst(const std::array<int, 7>& order, int count, int pc)
{
    // The clamp keeps the end inside the seven entries for a negative or too large count.
    const auto end = order.begin() + std::clamp(count, 0, 7);
    return std::find(order.begin(), end, pc) != end;
}

const std::optional<std::vector<int>>& noTones()
{
    // Static because callers hold a reference to it; a local would dangle.
    static const std::optional<std::vector<int>> none;
    return none;
}

bool isTupletMember(const Note& n) { return tupletRatioOf(n) != 0; }

// A note that takes part in chords: sounding, pitched, not a tuplet member.
bool chordable(const Note& n) { return !n.isRest && n.pitchMidi && !isTupletMember(n); }

// The note must have a pitch, as it is dereferenced unchecked. With no chord there are no tones
// and flats are preferred.
StaffPosition spellWith(const Note& n, const BarChords::Chord* chord, const Spelling& spelling)
{
    return spelling.spell(*n.pitchMidi, chord ? chord->tones : noTones(), chord ? chord->preferFlat : true);
}

}  // namespace

// ---- BarChords ----

BarChords::BarChords(const std::vector<ChordBar>& chords)
{
    chords_.reserve(chords.size());
    // Tones and flat preference are derived from the text once per chord, so the lookups per note
    // need not parse it again.
    for (const ChordBar& c : chords) {
        Chord info;
        info.start = c.startBeat;
        info.length = c.lengthBeats;
        info.noChord = c.isNoChord();
        info.emptyText = c.chord.isEmpty();
        info.tones = ChordTones::tones(c.chord);
        info.preferFlat = ChordTones::preferFlat(c.chord);
        chords_.push_back(std::move(info));
    }
}

// Returns the first chord over the beat, or null in a gap. Both ends are shifted earlier by the
// tolerance: with chords at 0 and 4, each 4 beats long, beat 3.99995 already belongs to the
// second.
const BarChords::Chord* BarChords::covering(double beat) const
{
    for (const Chord& c : chords_)
        if (c.start - kEps <= beat && beat < c.start + c.length - kEps)
            return &c;
    return nullptr;
}

// Unlike covering(), this passes over no-chord entries, and with skipEmpty also entries without
// text, so an overlapping later chord can still answer.
const BarChords::Chord* BarChords::coveringWithHarmony(double beat, bool skipEmpty) const
{
    for (const Chord& c : chords_)
        if (c.start - kEps <= beat && beat < c.start + c.length - kEps && !c.noChord && !(skipEmpty && c.emptyText))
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
    // Tones come from the harmony lookup but the flat preference from covering(), so a lone
    // no-chord entry gives no tones while its preference still counts.
    const Chord* c = coveringWithHarmony(beat, false);
    return c ? c->tones : noTones();
}

// ---- Spelling ----

StaffPosition Spelling::spell(int midi, const std::optional<std::vector<int>>& tones, bool preferFlat) const
{
    // Chord-based spelling uses neither the chord tones nor the key.
    if (mode == AccidentalDisplayMode::chordBased)
        return staffPositionForChordTone(midi, preferFlat, clefStepOffset);
    return keyAwareStaffPosition(midi, tones, preferFlat, keyFlats, clefStepOffset);
}

// Finds the step by taking the sign off the pitch: midi 61 with acc 1 sits on the step of 60 with
// a sharp, and with acc -1 on the step of 62 with a flat. With acc 0 there is no sign and the
// pitch's own step is used.
StaffPosition Spelling::forced(int midi, int acc) const
{
    const int a = std::clamp(acc, -1, 1);
    AccidentalGlyph sign;
    if (a < 0)
        sign = kFlatGlyph;
    else if (a > 0)
        sign = kSharpGlyph;
    return StaffPosition{sign, staffStepFromMidi(midi - a, clefStepOffset)};
}

// Turns the step back into its pitch class and looks it up among the altered ones: with two
// sharps, the steps of F and C answer with a sharp in every octave.
AccidentalGlyph Spelling::keySignatureSign(int step) const
{
    const int pc = mod12(midiFromStaffStep(step, clefStepOffset));
    if (inFirst(kSharpOrder, keySharps, pc))
        return kSharpGlyph;
    if (inFirst(kFlatOrder, keyFlats, pc))
        return kFlatGlyph;
    return std::nullopt;
}

// ---- StaffPositions ----

std::optional<int> StaffPositions::drawnStep(int i) const
{
    if (i < 0 || size_t(i) >= steps.size())
        return std::nullopt;
    // A negative head index means the note stands for itself. Its own step may still be empty, as
    // for a rest.
    const int head = headOf[size_t(i)];
    if (head < 0)
        return steps[size_t(i)];
    const auto& offsets = chordOffsets[size_t(head)];
    // Members are recorded in list order; count which member this is.
    int member = 0;
    for (int j = head + 1; j < i; ++j)
        if (headOf[size_t(j)] == head)
            ++member;
    // A member has no place without its head's step, since offsets are relative: head step 3 and
    // offset 2 give 5.
    if (!steps[size_t(head)] || size_t(member) >= offsets.size())
        return std::nullopt;
    return *steps[size_t(head)] + offsets[size_t(member)];
}

// A head also answers for its members' signs. Asking a member itself gives false, because its sign
// is stored with the head.
bool StaffPositions::showsSign(int i) const
{
    if (i < 0 || size_t(i) >= accidentals.size())
        return false;
    if (accidentals[size_t(i)])
        return true;
    const auto& chord = chordAccidentals[size_t(i)];
    return std::any_of(chord.begin(), chord.end(), [](const AccidentalGlyph& g) { return g.has_value(); });
}

int renderedStepOf(const Note& note, const BarChords& chords, const Spelling& spelling)
{
    // Without a pitch the step is -1, which assignStemDirections() turns into an upward stem.
    if (!note.pitchMidi)
        return -1;
    if (note.forcedAcc)
        return spelling.forced(*note.pitchMidi, *note.forcedAcc).step;
    return spelling.spell(*note.pitchMidi, chords.tonesForChordAt(note.startBeat),
                          chords.preferFlatForChordAt(note.startBeat))
        .step;
}

namespace {

// Needs a pitch. A forced accidental overrides what the chord and key would suggest.
StaffPosition spellSingle(const Note& n, const BarChords& chords, const Spelling& spelling)
{
    if (n.forcedAcc)
        return spelling.forced(*n.pitchMidi, *n.forcedAcc);
    return spelling.spell(*n.pitchMidi, chords.tonesForChordAt(n.startBeat), chords.preferFlatForChordAt(n.startBeat));
}

// Of a run of seconds every second note moves to the other side of the stem.
void displaceSeconds(StaffPositions& out, size_t head)
{
    const auto& offsets = out.chordOffsets[head];
    struct Entry {
        int offset;
        int member;  // −1 for the head
    };
    // The head joins with offset 0 because members can lie below it: with a single member at -1 it
    // is the head that moves.
    std::vector<Entry> entries;
    entries.reserve(offsets.size() + 1);
    entries.push_back({0, -1});
    for (size_t m = 0; m < offsets.size(); ++m)
        entries.push_back({offsets[m], int(m)});
    // Stable, so the head stays ahead of a member on its own step.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });

    bool toggle = false;
    bool any = false;
    bool headMoved = false;
    std::vector<bool> members(offsets.size(), false);
    for (size_t k = 1; k < entries.size(); ++k) {
        // Toggling moves every second note of a run: of offsets 0, 1, 2, 3 the notes at 1 and 3
        // move. Any other gap, also 0 for a shared step, starts a new run.
        if (entries[k].offset - entries[k - 1].offset == 1) {
            toggle = !toggle;
            if (toggle) {
                any = true;
                if (entries[k].member < 0)
                    headMoved = true;
                else
                    members[size_t(entries[k].member)] = true;
            }
        } else {
            toggle = false;
        }
    }
    // Without a second, the member list stays empty instead of holding false for each member.
    if (any) {
        out.headDisplaced[head] = headMoved;
        out.chordDisplaced[head] = std::move(members);
    }
}

// Signs carried per staff step to the end of the bar; the key signature's sign needs none.
void carryAccidentals(StaffPositions& out, const std::vector<ResolvedNote>& notes, const Spelling& spelling)
{
    struct Item {
        double beat;
        int step;
        int index;
        int member;  // −1: the head's own sign
    };
    std::vector<Item> items;
    for (size_t i = 0; i < notes.size(); ++i) {
        // Chord members have no step of their own; they are added below together with their head.
        if (!out.steps[i])
            continue;
        const int step = *out.steps[i];
        items.push_back({notes[i].note.startBeat, step, int(i), -1});
        for (size_t m = 0; m < out.chordOffsets[i].size(); ++m)
            items.push_back({notes[i].note.startBeat, step + out.chordOffsets[i][m], int(i), int(m)});
    }
    // Signs must be settled in reading order, and from low to high within a beat. Beats compare
    // exactly, since a tolerance would not give sort a consistent order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.beat != b.beat ? a.beat < b.beat : a.step < b.step;
    });
    // Keyed by staff step, so a sign in one octave leaves the others alone.
    std::map<int, AccidentalGlyph> inForce;
    for (const Item& item : items) {
        AccidentalGlyph& sign = item.member < 0 ? out.accidentals[size_t(item.index)]
                                                : out.chordAccidentals[size_t(item.index)][size_t(item.member)];
        // Copied first, because sign refers into the result and is overwritten below.
        const AccidentalGlyph own = sign;
        const auto found = inForce.find(item.step);
        const AccidentalGlyph expected = found != inForce.end() ? found->second : spelling.keySignatureSign(item.step);
        // Without a key signature, F sharp, F sharp, F natural on one step show a sharp, nothing
        // and a natural.
        if (own == expected) {
            sign = std::nullopt;
        } else {
            sign = own ? own : AccidentalGlyph(kNaturalGlyph);
            // Stores the note's own sign, empty for a natural, so that a further plain note on
            // this step matches and shows nothing.
            inForce[item.step] = own;
        }
    }
}

}  // namespace

// A head is the first eligible note in list order, not the lowest of its chord, so the order of
// the list decides which note the offsets count from.
StaffPositions computeStaffPositions(const std::vector<ResolvedNote>& notes, const BarChords& chords, bool modeB,
                                     const Spelling& spelling)
{
    const size_t n = notes.size();
    StaffPositions out;
    out.steps.resize(n);
    out.accidentals.resize(n);
    out.chordOffsets.resize(n);
    out.chordAccidentals.resize(n);
    out.headDisplaced.assign(n, false);
    out.chordDisplaced.resize(n);
    out.merged.assign(n, false);
    out.headOf.assign(n, -1);
    out.renderedSteps.resize(n);
    // Filled for merged notes too, since the stem directions read a step for each note.
    for (size_t i = 0; i < n; ++i)
        out.renderedSteps[i] = renderedStepOf(notes[i].note, chords, spelling);

    // Outside mode B only the merged flags and rendered steps carry results; steps and signs stay
    // empty.
    if (!modeB) {
        // Only the first of pitched notes that start together is drawn.
        for (size_t i = 0; i < n; ++i) {
            if (!chordable(notes[i].note))
                continue;
            for (size_t j = 0; j < i; ++j) {
                if (chordable(notes[j].note) && std::abs(notes[j].note.startBeat - notes[i].note.startBeat) < kEps) {
                    out.merged[i] = true;
                    break;
                }
            }
        }
        return out;
    }

    for (size_t h = 0; h < n; ++h) {
        const Note& head = notes[h].note;
        if (out.merged[h] || head.isRest || !head.pitchMidi)
            continue;
        // Tuplet members neither lead nor join a chord, so they are spelled alone.
        if (isTupletMember(head)) {
            const StaffPosition pos = spellSingle(head, chords, spelling);
            out.steps[h] = pos.step;
            out.accidentals[h] = pos.accidental;
            continue;
        }
        const StaffPosition pos = spellSingle(head, chords, spelling);
        out.steps[h] = pos.step;
        out.accidentals[h] = pos.accidental;
        const BarChords::Chord* covering = chords.covering(head.startBeat);
        const BarChords::Chord* harmony = chords.coveringWithHarmony(head.startBeat, false);
        for (size_t m = h + 1; m < n; ++m) {
            const Note& member = notes[m].note;
            // Start and length must both match: two quarter notes on beat 0 join, while a half
            // note on that beat becomes a head of its own.
            if (!chordable(member) || out.merged[m] || std::abs(member.startBeat - head.startBeat) >= kEps ||
                std::abs(member.lengthBeats - head.lengthBeats) >= kEps)
                continue;
            const StaffPosition mp = spelling.spell(*member.pitchMidi, harmony ? harmony->tones : noTones(),
                                                    covering ? covering->preferFlat : true);
            // Negative when the member lies below the head.
            out.chordOffsets[h].push_back(mp.step - pos.step);
            out.chordAccidentals[h].push_back(mp.accidental);
            out.merged[m] = true;
            out.headOf[m] = int(h);
        }
        if (!out.chordOffsets[h].empty())
            displaceSeconds(out, h);
    }

    // Has to wait until all chords are gathered, as a sign depends on everything before it in the
    // bar. In the other mode signs stay as spelled.
    if (spelling.mode == AccidentalDisplayMode::keyBased)
        carryAccidentals(out, notes, spelling);
    return out;
}

// Reads the rendered steps, so computeStaffPositions() must have run on the same notes. Groups
// must not be empty and must hold valid note indices. Outside mode B the directions are left
// empty.
void assignStemDirections(StaffPositions& positions, const std::vector<std::vector<int>>& beamGroups, size_t noteCount,
                          bool modeB)
{
    positions.stemDown.clear();
    if (!modeB)
        return;
    positions.stemDown.assign(noteCount, false);
    // Stems point down from step 0 upwards; beamed notes are overruled below.
    for (size_t i = 0; i < noteCount; ++i)
        positions.stemDown[i] = positions.renderedSteps[i] >= 0;
    for (const auto& group : beamGroups) {
        int chosen = positions.renderedSteps[size_t(group.front())];
        for (size_t k = 1; k < group.size(); ++k) {
            const int s = positions.renderedSteps[size_t(group[k])];
            // The note farthest from step 0 decides for the whole beam, and a tie goes to the
            // higher one: steps -3, 2, 3 give stems down, -4 and 3 give stems up.
            if (std::abs(s) > std::abs(chosen) || (std::abs(s) == std::abs(chosen) && s > chosen))
                chosen = s;
        }
        for (int i : group)
            positions.stemDown[size_t(i)] = chosen >= 0;
    }
}

// Extra room for an accidental at the start of a bar, or 0 where none is needed or the index is
// out of range.
double accBarStartShift(const StaffPositions& positions, const std::vector<ResolvedNote>& notes, int i,
                        bool rowDrawsLeadingRepeat, std::optional<Barline> incomingBarline)
{
    if (i < 0 || size_t(i) >= notes.size())
        return 0.0;
    // A chord note moves with its head.
    const int owner = positions.headOf.empty() || positions.headOf[size_t(i)] < 0 ? i : positions.headOf[size_t(i)];
    // Only a note on beat 0 with a visible sign is shifted, and not where the row draws a leading
    // repeat.
    if (notes[size_t(owner)].note.startBeat >= kEps || rowDrawsLeadingRepeat || !positions.showsSign(owner))
        return 0.0;
    // A missing barline equals neither kind and so gets the smaller shift.
    const bool wideBarline = incomingBarline == Barline::repeatEnd || incomingBarline == Barline::finalDouble;
    return wideBarline ? 18.0 : 12.0;
}

// Takes the harmony straight from a chord text, for a pitch that has no BarChords to look it up
// in.
StaffPosition posOfCont(int midi, const QString& chordText, const Spelling& spelling)
{
    return spelling.spell(midi, ChordTones::tones(chordText), ChordTones::preferFlat(chordText));
}

// An empty result means undecided: no pitch, or neither a key nor known chord tones. A given key
// settles it alone: in the set 0, 2, 4, 5, 7, 9, 11, midi 61 has pitch class 1 and is not
// diatonic.
std::optional<bool> isDiatonicNote(const Note& note, const std::optional<std::set<int>>& key, const BarChords& chords)
{
    if (note.isRest || !note.pitchMidi)
        return std::nullopt;
    const int pc = mod12(*note.pitchMidi);
    if (key)
        return key->count(pc) > 0;
    const BarChords::Chord* c = chords.covering(note.startBeat);
    if (!c || c->noChord || !c->tones)
        return std::nullopt;
    return std::find(c->tones->begin(), c->tones->end(), pc) != c->tones->end();
}

int selectedNoteMarkerStep(const Note& note, const BarChords& chords, const Spelling& spelling)
{
    // The marker falls back to step 0 here, unlike the -1 of renderedStepOf().
    if (note.isRest || !note.pitchMidi)
        return 0;
    return spellWith(note, chords.covering(note.startBeat), spelling).step;
}

// Compares staff steps and not pitches, so two pitches written on the same step count as the same
// place.
bool cursorOnExistingNote(const std::vector<Note>& barNotes, double cursorBeat, int cursorStep,
                          const BarChords& chords, const Spelling& spelling)
{
    for (const Note& n : barNotes) {
        if (n.isRest || !n.pitchMidi || std::abs(n.startBeat - cursorBeat) >= kEps)
            continue;
        // A forced sign decides the step first. Otherwise chords without text are passed over in
        // the lookup.
        const int step = n.forcedAcc ? spelling.forced(*n.pitchMidi, *n.forcedAcc).step
                                     : spellWith(n, chords.coveringWithHarmony(n.startBeat, true), spelling).step;
        if (step == cursorStep)
            return true;
    }
    return false;
}
