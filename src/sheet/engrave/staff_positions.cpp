#include "sheet/engrave/staff_positions.h"

#include "sheet/engrave/accidental_columns.h"
#include "sheet/engrave/sheet_common.h"

#include "model/pitch_class.h"

#include "model/chord_tones.h"
#include "sheet/engrave/rhythm_spelling.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/staff_steps.h"


#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool isTupletMember(const Note& n) { return tupletRatioOf(n) != 0; }

// A stable sort for the few entries of one bar, without the buffer std::stable_sort asks for.
template <typename T, typename Less>
void insertionSort(std::vector<T>& v, Less less)
{
    for (size_t i = 1; i < v.size(); ++i) {
        T item = v[i];
        size_t j = i;
        for (; j > 0 && less(item, v[j - 1]); --j)
            v[j] = v[j - 1];
        v[j] = item;
    }
}

// A note that takes part in chords: sounding, pitched, not a tuplet member.
bool chordable(const Note& n) { return !n.isRest && n.pitchMidi && !isTupletMember(n); }

// A note on its own: a forced accidental's natural, else spelled with the chord at its start.
StaffPosition spellSingle(const Note& n, const BarChords& chords, const Spelling& spelling)
{
    if (n.forcedAcc)
        return spelling.forced(*n.pitchMidi, *n.forcedAcc);
    return spelling.spellAt(*n.pitchMidi, chords, n.startBeat);
}

}  // namespace

// ---- StaffPositions ----

std::optional<int> StaffPositions::drawnStep(int i) const
{
    if (i < 0 || size_t(i) >= steps.size())
        return std::nullopt;
    const int head = notes[size_t(i)].headOf;
    if (head < 0)
        return steps[size_t(i)];
    const auto& offsets = notes[size_t(head)].chordOffsets;
    // Members are recorded in list order; count which member this is.
    int member = 0;
    for (int j = head + 1; j < i; ++j)
        if (notes[size_t(j)].headOf == head)
            ++member;
    if (!steps[size_t(head)] || size_t(member) >= offsets.size())
        return std::nullopt;
    return *steps[size_t(head)] + offsets[size_t(member)];
}

bool StaffPositions::showsSign(int i) const
{
    if (i < 0 || size_t(i) >= notes.size())
        return false;
    if (notes[size_t(i)].accidental)
        return true;
    const auto& chord = notes[size_t(i)].chordAccidentals;
    return std::any_of(chord.begin(), chord.end(), [](const AccidentalGlyph& g) { return g.has_value(); });
}

int renderedStepOf(const Note& note, const BarChords& chords, const Spelling& spelling)
{
    if (!note.pitchMidi)
        return -1;
    return spellSingle(note, chords, spelling).step;
}

namespace {

}  // namespace

void placeSecondsAside(NoteOnStaff& chord, bool stemDown)
{
    const auto& offsets = chord.chordOffsets;
    struct Entry {
        int offset;
        int member;  // −1 for the head
    };
    std::vector<Entry> entries;
    entries.reserve(offsets.size() + 1);
    entries.push_back({0, -1});
    for (size_t m = 0; m < offsets.size(); ++m)
        entries.push_back({offsets[m], int(m)});
    // Walked from the note that stays beside the stem: the lowest under a stem up, the highest over a
    // stem down, so that the upper note of each second stands right of the lower one.
    insertionSort(entries, [stemDown](const Entry& a, const Entry& b) {
        return stemDown ? a.offset > b.offset : a.offset < b.offset;
    });

    // Each note stays beside the stem unless a note there stands a second from it, or on its step
    // (the same letter with another sign); then it moves across the stem, and where one stands so
    // there too, a head further out.
    std::vector<std::vector<int>> columns;
    const auto near = [](const std::vector<int>& column, int offset) {
        return std::any_of(column.begin(), column.end(), [offset](int o) { return std::abs(o - offset) <= 1; });
    };
    int head = 0;
    std::vector<int> members(offsets.size(), 0);
    for (const Entry& e : entries) {
        size_t c = 0;
        while (c < columns.size() && near(columns[c], e.offset))
            ++c;
        if (c == columns.size())
            columns.emplace_back();
        columns[c].push_back(e.offset);
        (e.member < 0 ? head : members[size_t(e.member)]) = int(c);
    }
    const bool any = columns.size() > 1;
    chord.headDisplaced = any ? head : 0;
    chord.chordDisplaced = any ? std::move(members) : std::vector<int>{};
}

namespace {

// Marks a note tied on over the barline in tiedFromOf's list.
constexpr int kTiedOverBarline = -2;

// A note tied on from an earlier one: of the same pitch, starting where that one ends, or tied on
// over the barline at the bar's start (kTiedOverBarline). It is written as the note it continues
// and shows no sign of its own.
std::vector<int> tiedFromOf(const std::vector<ResolvedNote>& notes, const std::optional<TiedNote>& tiedIn)
{
    std::vector<int> from(notes.size(), -1);
    if (tiedIn) {
        for (size_t i = 0; i < notes.size(); ++i) {
            const Note& n = notes[i].note;
            if (!n.isRest && n.pitchMidi == tiedIn->pitch && std::abs(n.startBeat) < kGap) {
                from[i] = kTiedOverBarline;
                break;
            }
        }
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i].note;
        if (n.isRest || !n.pitchMidi || from[i] != -1)
            continue;
        for (size_t j = i; j-- > 0;) {
            const Note& before = notes[j].note;
            if (notes[j].tieToNext && !before.isRest && before.pitchMidi == n.pitchMidi &&
                std::abs(before.startBeat + before.lengthBeats - n.startBeat) < kGap) {
                from[i] = int(j);
                break;
            }
        }
    }
    return from;
}

// Signs carried per staff step to the end of the bar; the key signature's sign needs none. A note
// tied on from an earlier one takes no part: its start's sign holds for it.
void carryAccidentals(StaffPositions& out, const std::vector<ResolvedNote>& notes, const Spelling& spelling,
                      const std::vector<bool>& tiedHead, const std::vector<std::vector<bool>>& tiedMembers)
{
    struct Item {
        double beat;
        int step;
        int index;
        int member;  // −1: the head's own sign
    };
    std::vector<Item> items;
    items.reserve(notes.size() * 2);
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!out.steps[i])
            continue;
        const int step = *out.steps[i];
        if (!tiedHead[i])
            items.push_back({notes[i].note.startBeat, step, int(i), -1});
        for (size_t m = 0; m < out.notes[i].chordOffsets.size(); ++m)
            if (!tiedMembers[i][m])
                items.push_back({notes[i].note.startBeat, step + out.notes[i].chordOffsets[m], int(i), int(m)});
    }
    insertionSort(items, [](const Item& a, const Item& b) { return a.beat != b.beat ? a.beat < b.beat : a.step < b.step; });
    CarriedSigns carried(spelling.onStaff());
    for (const Item& item : items) {
        AccidentalGlyph& sign = item.member < 0 ? out.notes[size_t(item.index)].accidental
                                                : out.notes[size_t(item.index)].chordAccidentals[size_t(item.member)];
        sign = carried.shown(item.step, sign);
    }
}

}  // namespace

StaffPositions computeStaffPositions(const std::vector<ResolvedNote>& notes, const BarChords& chords, bool modeB,
                                     const Spelling& spelling, const std::optional<TiedNote>& tiedIn)
{
    const size_t n = notes.size();
    StaffPositions out;
    out.steps.resize(n);
    out.notes.resize(n);
    out.renderedSteps.assign(n, -1);
    // Every pitched note spelled once on its own; chord members are spelled again with their head.
    std::vector<StaffPosition> own(n);
    for (size_t i = 0; i < n; ++i) {
        if (!notes[i].note.pitchMidi)
            continue;
        own[i] = spellSingle(notes[i].note, chords, spelling);
        out.renderedSteps[i] = own[i].step;
    }

    // Resolved notes come in time order; only a damaged list needs the whole list searched.
    const bool inOrder = std::is_sorted(notes.begin(), notes.end(), [](const ResolvedNote& a, const ResolvedNote& b) {
        return a.note.startBeat < b.note.startBeat;
    });
    if (!modeB) {
        // Only the first of pitched notes that start together is drawn.
        for (size_t i = 0; i < n; ++i) {
            if (!chordable(notes[i].note))
                continue;
            for (size_t j = 0; j < i; ++j) {
                if (chordable(notes[j].note) && std::abs(notes[j].note.startBeat - notes[i].note.startBeat) < kEps) {
                    out.notes[i].merged = true;
                    break;
                }
            }
        }
        return out;
    }

    // How each note is written: its own spelling, a chord note's with its head's chord, a note tied
    // on from an earlier one as that one.
    const std::vector<int> tiedFrom = tiedFromOf(notes, tiedIn);
    std::vector<StaffPosition> written = own;
    // What a tied note is written as: the note it continues, or the one tied on over the barline.
    const auto continued = [&](int from) {
        return from == kTiedOverBarline ? StaffPosition{std::nullopt, tiedIn->step} : written[size_t(from)];
    };
    std::vector<bool> tiedHead(n, false);
    std::vector<std::vector<bool>> tiedMembers(n);
    for (size_t h = 0; h < n; ++h) {
        const Note& head = notes[h].note;
        if (out.notes[h].merged || head.isRest || !head.pitchMidi)
            continue;
        tiedHead[h] = tiedFrom[h] != -1;
        if (tiedHead[h]) {
            written[h] = continued(tiedFrom[h]);
            out.renderedSteps[h] = written[h].step;
        }
        const StaffPosition& pos = written[h];
        out.steps[h] = pos.step;
        out.notes[h].accidental = tiedHead[h] ? std::nullopt : pos.accidental;
        if (isTupletMember(head))
            continue;
        for (size_t m = h + 1; m < n; ++m) {
            const Note& member = notes[m].note;
            if (inOrder && member.startBeat >= head.startBeat + kEps)
                break;
            if (!chordable(member) || out.notes[m].merged || std::abs(member.startBeat - head.startBeat) >= kEps ||
                std::abs(member.lengthBeats - head.lengthBeats) >= kEps)
                continue;
            const bool tied = tiedFrom[m] != -1;
            written[m] = tied ? continued(tiedFrom[m]) : spelling.spellAt(*member.pitchMidi, chords, head.startBeat);
            const StaffPosition& mp = written[m];
            out.notes[h].chordOffsets.push_back(mp.step - pos.step);
            out.notes[h].chordAccidentals.push_back(tied ? std::nullopt : mp.accidental);
            tiedMembers[h].push_back(tied);
            out.notes[m].merged = true;
            out.notes[m].headOf = int(h);
        }
        if (!out.notes[h].chordOffsets.empty())
            placeSecondsAside(out.notes[h], false);
    }

    if (spelling.mode == AccidentalDisplayMode::keyBased)
        carryAccidentals(out, notes, spelling, tiedHead, tiedMembers);
    return out;
}

double accBarStartShift(const StaffPositions& positions, const std::vector<ResolvedNote>& notes, int i,
                        bool rowDrawsLeadingRepeat, std::optional<Barline> incomingBarline, NoteStyle style,
                        double scale)
{
    if (i < 0 || size_t(i) >= notes.size())
        return 0.0;
    // A chord note moves with its head.
    const int owner = positions.notes[size_t(i)].headOf < 0 ? i : positions.notes[size_t(i)].headOf;
    if (notes[size_t(owner)].note.startBeat >= kEps || rowDrawsLeadingRepeat || !positions.showsSign(owner))
        return 0.0;
    const bool wideBarline = incomingBarline == Barline::repeatEnd || incomingBarline == Barline::finalDouble;
    // A chord's signs set apart reach further left. Its stems are not decided yet: a head moved
    // aside is taken to stand on the signs' side.
    const NoteOnStaff& head = positions.notes[size_t(owner)];
    const double apart = accidentalsExtraReach(chordSignsOf(head.accidental, head.chordOffsets, head.chordAccidentals),
                                               headsMovedAside(head.headDisplaced, &head.chordDisplaced), style, scale,
                                               notes[size_t(owner)].note.lengthBeats);
    return (wideBarline ? 18.0 : 12.0) + apart;
}

StaffPosition posOfCont(int midi, const QString& chordText, const Spelling& spelling)
{
    const ChordSpellingFacts& facts = chordSpellingFacts(chordText);
    return spelling.spell(midi, facts.tones, facts.preferFlat, facts.letters);
}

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
    if (note.isRest || !note.pitchMidi)
        return 0;
    return spelling.spellWith(*note.pitchMidi, chords.covering(note.startBeat)).step;
}

bool cursorOnExistingNote(const std::vector<Note>& barNotes, double cursorBeat, int cursorStep,
                          const BarChords& chords, const Spelling& spelling)
{
    for (const Note& n : barNotes) {
        if (n.isRest || !n.pitchMidi || std::abs(n.startBeat - cursorBeat) >= kEps)
            continue;
        const int step = n.forcedAcc ? spelling.forced(*n.pitchMidi, *n.forcedAcc).step
                                     : spelling.spellWith(*n.pitchMidi, chords.coveringWithHarmony(n.startBeat, true)).step;
        if (step == cursorStep)
            return true;
    }
    return false;
}

namespace {

bool holdsPitchClass(const std::optional<std::vector<int>>& tones, int midi)
{
    return tones && std::find(tones->begin(), tones->end(), mod12(midi)) != tones->end();
}

ContinuationOnStaff continuationOnStaff(const NotesRow& row, const Spelling& spelling)
{
    ContinuationOnStaff out;
    if (!row.modeB)
        return out;
    const IncomingContinuation& cont = *row.incomingContinuation;
    std::vector<int> pitches;
    for (const auto& pitch :
         autoChordStackPitches(cont.chord.chord, row.clefStepOffset, row.autoChordNotesMode, cont.voicing))
        if (pitch)
            pitches.push_back(std::clamp(*pitch, 0, 127));
    if (pitches.empty())
        return out;
    const auto lowest = std::min_element(pitches.begin(), pitches.end());
    // Tied on from the chord's start in an earlier bar: written as there, with no signs of its own.
    const StaffPosition main = posOfCont(*lowest, cont.chord.chord, spelling);
    out.step = main.step;
    out.stemDown = stemDownForStep(main.step);
    for (auto it = pitches.begin(); it != pitches.end(); ++it) {
        if (it == lowest)
            continue;
        const StaffPosition other = posOfCont(*it, cont.chord.chord, spelling);
        out.chordOffsets.push_back(other.step - main.step);
        out.chordAccidentals.push_back(std::nullopt);
    }
    if (!out.chordOffsets.empty()) {
        NoteOnStaff chord;
        chord.chordOffsets = out.chordOffsets;
        placeSecondsAside(chord, out.stemDown);
        out.headDisplaced = chord.headDisplaced;
        out.chordDisplaced = std::move(chord.chordDisplaced);
    }
    return out;
}

// The chord as the next bar writes its note at its start: spelled with itself, its stem by its head's
// step (it stands in no beam), its seconds aside.
void placeAnticipation(const NotesRow& row, const SpelledRow& spelled, const Spelling& spelling, RowStaff& staff)
{
    const AnticipatedChord& early = *row.anticipation;
    std::vector<ResolvedNote> notes;
    for (const auto& pitch : autoChordStackPitches(early.chord.chord, row.clefStepOffset, early.mode, early.voicing)) {
        Note n;
        n.lengthBeats = *spelled.anticipationValue;
        n.pitchMidi = pitch ? std::optional<int>(std::clamp(*pitch, 0, 127)) : std::nullopt;
        notes.push_back({n, false});
    }
    const StaffPositions positions = computeStaffPositions(notes, BarChords({early.chord}), row.modeB, spelling);
    staff.anticipation = NoteOnStaff{};
    for (size_t i = 0; i < notes.size(); ++i) {
        if (positions.notes[i].merged || !notes[i].note.pitchMidi)
            continue;
        NoteOnStaff head = positions.notes[i];
        if (row.modeB) {
            head.stemDown = positions.renderedSteps[i] >= 0;
            if (!head.chordOffsets.empty())
                placeSecondsAside(head, head.stemDown);
            staff.anticipationStep = positions.steps[i];
        }
        staff.anticipation = head;
        break;
    }
}

CompassGhost compassGhost(const NotesRow& row, const NoteRowContext& ctx, const BarChords& chords,
                          const Spelling& spelling)
{
    CompassGhost ghost;
    if (!row.modeB)
        return ghost;
    const double beat = *row.cursorBeat;
    const int step = row.cursorStep.value_or(0);
    const BarChords::Chord* chord = chords.covering(beat);
    const BarChords::Chord& harmony = chord && !chord->noChord ? *chord : BarChords::none();
    const std::optional<std::vector<int>>& tones = harmony.tones;
    const std::optional<ChordToneLetters>& letters = harmony.letters;
    const bool preferFlat = harmony.preferFlat;
    const bool keyBased = ctx.accidentalDisplayMode == AccidentalDisplayMode::keyBased;
    const int keyFlats = keyBased ? ctx.keyFlats : 0;
    const int keySharps = keyBased ? ctx.keySharps : 0;
    int midi = 0;
    if (const auto acc = row.cursorAccidental) {
        const int a = std::clamp(*acc, -1, 1);
        midi = midiAtStaffStep(step, row.clefStepOffset) + a;
        ghost.accidental = a == 0 ? kNaturalGlyph : (a < 0 ? kFlatGlyph : kSharpGlyph);
    } else {
        const StaffStepPitch pitch =
            pitchForStaffStepInChord(step, tones, row.clefStepOffset, keyFlats, keySharps, preferFlat, letters);
        midi = pitch.midi;
        ghost.accidental =
            keyBased ? spelling.spell(midi, tones, preferFlat, letters).accidental : pitch.accidental;
    }
    ghost.chordTone = holdsPitchClass(tones, midi);
    ghost.onExistingNote = cursorOnExistingNote(row.bar->notes, beat, step, chords, spelling);
    return ghost;
}

}  // namespace

RowStaff placeOnStaff(const NotesRow& row, const NoteRowContext& ctx, const SpelledRow& spelled)
{
    const std::vector<ResolvedNote>& notes = spelled.notes;
    const size_t n = notes.size();
    const Bar& bar = *row.bar;
    const BarChords chords(bar.chordBars);
    const Spelling spelling{ctx.accidentalDisplayMode, row.clefStepOffset, ctx.keySharps, ctx.keyFlats};
    RowStaff staff;
    staff.positions = computeStaffPositions(notes, chords, row.modeB, spelling, row.tiedIn);
    const StaffPositions& positions = staff.positions;

    const bool ownLeadingRepeat = drawsLeadingRepeat(row);
    staff.xShift.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        staff.xShift[i] = accBarStartShift(positions, notes, int(i), ownLeadingRepeat, row.incomingBarline,
                                           ctx.noteStyle, row.scale);
    staff.ledgerSteps = positions.steps;
    for (size_t i = 0; i < n; ++i)
        if (positions.notes[i].headOf >= 0)
            staff.ledgerSteps[i] = positions.drawnStep(int(i));

    if (row.modeB) {
        for (size_t i = 0; i < n; ++i) {
            const Note& m = notes[i].note;
            if (!positions.notes[i].merged && !m.isRest && m.pitchMidi && std::abs(m.startBeat) < kEps) {
                staff.preLender = int(i);
                break;
            }
        }
    }

    if (row.selectedNoteIndex && *row.selectedNoteIndex >= 0 && size_t(*row.selectedNoteIndex) < bar.notes.size()) {
        const Note& selected = bar.notes[size_t(*row.selectedNoteIndex)];
        staff.selected = &selected;
        if (row.modeB && !selected.isRest && selected.pitchMidi) {
            const BarChords::Chord* c = chords.covering(selected.startBeat);
            staff.selectedIsChordTone = c && !c->noChord && holdsPitchClass(c->tones, *selected.pitchMidi);
        }
        staff.selectedMarkerStep = row.modeB ? selectedNoteMarkerStep(selected, chords, spelling) : 0;
    }

    if (ctx.diatonicPeek && row.modeB && !bar.notes.empty()) {
        std::optional<std::set<int>> keySet;
        if (ctx.accidentalDisplayMode == AccidentalDisplayMode::keyBased)
            keySet = keyPitchClasses(ctx.keySharps, ctx.keyFlats);
        staff.diatonic.resize(n);
        for (size_t i = 0; i < n; ++i)
            staff.diatonic[i] = isDiatonicNote(notes[i].note, keySet, chords) == true;
    }

    if (!spelled.continuation.empty())
        staff.continuation = continuationOnStaff(row, spelling);
    if (spelled.anticipationValue && row.anticipation)
        placeAnticipation(row, spelled, spelling, staff);
    if (row.cursorBeat)
        staff.ghost = compassGhost(row, ctx, chords, spelling);
    return staff;
}
