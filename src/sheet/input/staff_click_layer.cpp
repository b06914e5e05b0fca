/*
 * Turns pointer positions over one bar's staff into beats and staff steps, and from those into
 * edit requests and hover feedback. setInputs() supplies the bar's notes, chords and metrics; the
 * hover calls and setModifiers() then store the pointer position and the held keys. onTap() takes
 * no position of its own but acts on that stored hover position, so a hover has to come first, and
 * build() reads the same state to work out what to show. Both share the geometry and hit-test
 * helpers, which keeps the preview in line with what a click does. Edits leave through the
 * callbacks, while a triplet in progress is kept in the TupletBuildupController.
 */
#include "sheet/input/staff_click_layer.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/engrave/sheet_common.h"

#include "model/chord_tones.h"
#include "model/edits/note_place_rules.h"
#include "model/staff_pitch.h"
#include "sheet/state/tuplet_buildup.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels taken off the pointer's x before snapping: a pointer this far right of a column lands
// exactly on that column's beat. Hit tests on existing notes go through rawBeatFromX, which leaves
// it out.
constexpr double kColumnToTarget = 12.5;

// Half-open span with both ends moved down by kEps. With start 1 and length 1, a beat a hair below
// 1 still counts, while one a hair below 2 already belongs to the next span, so two spans that
// meet end to end do not both claim a beat.
bool holds(double start, double length, double beat)
{
    return start - kEps <= beat && beat < start + length - kEps;
}

// Ignores case but not punctuation: "n.c." matches, "NC" does not.
bool isNoChordText(const QString& text)
{
    return text.toUpper() == QStringLiteral("N.C.");
}

}  // namespace

double noteHeadYInLayer(int clefStepOffset, bool showsPitch, std::optional<int> pitch, double midY,
                        std::optional<int> overrideStep, double vScale)
{
    if (!showsPitch)
        return midY;
    if (!pitch)
        return midY + kStaffStepPx * vScale;
    // An override replaces the step derived from the pitch. Without one the step depends on pitch
    // and clef alone, so chord and key spelling, which spelledNoteHeadY respects, play no part
    // here.
    const int step = overrideStep ? *overrideStep : staffStepFromMidi(*pitch, clefStepOffset);
    // y grows downward, so a higher step gives a smaller y.
    return midY - step * kStaffStepPx * vScale;
}

StaffClickLayer::StaffClickLayer(Scheduler& scheduler, StaffClickCallbacks callbacks, TupletBuildupController* buildup)
    : scheduler_(scheduler), cb_(std::move(callbacks)), buildup_(buildup)
{
}

StaffClickLayer::~StaffClickLayer()
{
    // A layer that goes away while hovered still owes its owner the "left" report. It is posted
    // with zero delay instead of being called from the destructor, and the callback is copied
    // first because cb_ is gone by the time the task runs.
    if (staffHovered_ && cb_.onStaffHoverChanged) {
        auto report = cb_.onStaffHoverChanged;
        scheduler_.after(Scheduler::Duration(0), [report] { report(false); }).release();
    }
}

// Replaces the inputs as a whole but keeps the hover position, the held keys and the last reported
// note and pitch. A note that changes under a resting pointer is therefore reported at the next
// hover call, not here.
void StaffClickLayer::setInputs(StaffClickInputs inputs)
{
    // A triplet given up meanwhile is the page's to roll back, with or without a staff under the pointer.
    in_ = std::move(inputs);
}

// ---- geometry ----

double StaffClickLayer::columnX(double beat) const
{
    // effBeat applies the bar's spacing before beats become pixels; rawBeatFromX goes the other
    // way through beatFrom.
    return in_.staffLeft + in_.spacing.effBeat(beat) * in_.pxPerBeat;
}

double StaffClickLayer::rawBeatFromX(double x) const
{
    const double w = in_.spacing.effBeat(in_.barBeats) * in_.pxPerBeat;
    // x is held within the bar's drawn width, so a pointer left or right of it reads as the bar's
    // start or end. The inner max keeps the clamp's bounds in order should the width come out
    // negative.
    return in_.spacing.beatFrom(std::clamp(x - in_.staffLeft, 0.0, std::max(0.0, w)), in_.pxPerBeat);
}

namespace {
// The latest grid start one step before the bar's end; never below the bar's start, where a step
// longer than the bar would put it.
double snapToGrid(double b, double g, double barBeats)
{
    // No grid: the beat is only kept inside the bar. The negated test also catches a step that is
    // not a number.
    if (!(g > 0.0))
        return std::clamp(b, 0.0, std::max(0.0, barBeats));
    // In a 4-beat bar with step 0.5, beat 3.9 rounds to 4.0 and is pulled back to 3.5. With step
    // 0.5 in a bar of 0.25 beats the upper bound would be -0.25, so max lifts it to 0.
    return std::clamp(std::round(b / g) * g, 0.0, std::max(0.0, barBeats - g));
}
}  // namespace

double StaffClickLayer::snapBeat(double x) const
{
    const double w = in_.spacing.effBeat(in_.barBeats) * in_.pxPerBeat;
    const double v = std::clamp(x - in_.staffLeft - kColumnToTarget, 0.0, std::max(0.0, w));
    const double b = in_.spacing.beatFrom(v, in_.pxPerBeat);
    // Two subdivisions per beat give a step of 0.5; zero or fewer mean no grid.
    const double g = in_.effectiveSubdivisions > 0.0 ? 1.0 / in_.effectiveSubdivisions : 0.0;
    return snapToGrid(b, g, in_.barBeats);
}

double StaffClickLayer::softSnapBeat(double x) const
{
    const double b = in_.spacing.beatFrom(x - in_.staffLeft - kColumnToTarget, in_.pxPerBeat);
    const double g = in_.effectiveSubdivisions > 0.0 ? 1.0 / in_.effectiveSubdivisions : 0.0;
    const double t = snapToGrid(b, g, in_.barBeats);
    // Goes 15% of the way to the snapped beat: 1.3 with its target at 1.5 gives 1.33. The preview
    // head thus follows the pointer while leaning toward the place where a click would put the
    // note.
    return b + (t - b) * 0.15;
}

bool StaffClickLayer::placementFits() const
{
    const double g = in_.effectiveSubdivisions > 0.0 ? 1.0 / in_.effectiveSubdivisions : 0.0;
    // Half a subdivision per beat means a step of 2, which a 1-beat bar refuses. Without a grid
    // the step is 0 and any bar with a positive length passes. The active note value is not part
    // of this test.
    return in_.barBeats > 0.0 && g <= in_.barBeats + kEps;
}

int StaffClickLayer::staffStep(double y) const
{
    // Steps count upward from the middle line at 0: a pointer 3.4 steps above it gives 3. Clamping
    // comes before the cast, so a pointer far off the staff still yields a value from -10 to 12.
    return int(std::clamp(std::round((in_.midY - y) / kStaffStepPx), -10.0, 12.0));
}

double StaffClickLayer::softStaffStep(double y) const
{
    const double v = std::clamp((in_.midY - y) / kStaffStepPx, -10.0, 12.0);
    // Goes 60% of the way to the nearest step, so 2.3 becomes 2.12. For display only; clicks use
    // staffStep.
    return v + (std::round(v) - v) * 0.6;
}

// The result points into in_.chordBars and is valid until the next setInputs. With the flag set,
// an empty or no-chord entry is passed over and the search goes on to later entries.
const ChordBar* StaffClickLayer::chordHolding(double beat, bool skipEmptyAndNoChord) const
{
    for (const ChordBar& c : in_.chordBars) {
        if (!holds(c.startBeat, c.lengthBeats, beat))
            continue;
        if (skipEmptyAndNoChord && (c.chord.isEmpty() || isNoChordText(c.chord)))
            continue;
        return &c;
    }
    return nullptr;
}

DiatonicPreview StaffClickLayer::diatonicPreview(QPointF pointer) const
{
    if (!in_.modeB)
        return {};
    const int step = staffStep(pointer.y());
    const double beat = snapBeat(pointer.x());
    // No-chord entries are not skipped here: finding one makes the pitch follow the key, or plain
    // letters, instead of a chord.
    const ChordBar* chord = chordHolding(beat, false);
    const bool noChord = !chord || isNoChordText(chord->chord);
    const std::optional<std::vector<int>> tones = noChord ? std::nullopt : ChordTones::tones(chord->chord);
    const bool preferFlat = noChord ? true : ChordTones::preferFlat(chord->chord);
    const std::optional<ChordToneLetters> letters = noChord ? std::nullopt : ChordTones::toneLetters(chord->chord);
    const bool keyBased = in_.accidentalDisplayMode == AccidentalDisplayMode::keyBased;
    // Outside key-based display the key counts as having no accidentals, so it does not alter the
    // pitch of a step.
    const int flats = keyBased ? in_.keyFlats : 0;
    const int sharps = keyBased ? in_.keySharps : 0;
    const StaffStepPitch p =
        pitchForStaffStepInChord(step, tones, in_.clefStepOffset, flats, sharps, preferFlat, letters);
    DiatonicPreview out;
    out.midi = p.midi;
    const auto onLetter = chordToneOnLetter(p.midi, letters, in_.clefStepOffset);
    // Key-based display takes the accidental of the chord tone's own letter first and falls back
    // to the key-aware spelling. Otherwise the accidental found together with the pitch is used as
    // it is.
    out.accidental = !keyBased ? p.accidental
                     : onLetter ? onLetter->accidental
                                : keyAwareStaffPosition(p.midi, tones, preferFlat, flats, in_.clefStepOffset).accidental;
    // Chord tones are compared by pitch class. The extra +12 keeps the remainder positive for
    // negative numbers: -1 gives 11.
    out.isChordTone = tones && std::find(tones->begin(), tones->end(), ((p.midi % 12) + 12) % 12) != tones->end();
    return out;
}

// The first note whose span holds the beat wins, rests included. Failing that, a second pass
// accepts the nearest tuplet note less than 0.1 beat away, because tuplet bounds such as 2/3 fall
// off the grid and leave slivers between notes. On equal distance the earlier index stays; -1
// means no hit.
int StaffClickLayer::hitTestNote(double beat) const
{
    for (size_t i = 0; i < in_.notes.size(); ++i)
        if (holds(in_.notes[i].startBeat, in_.notes[i].lengthBeats, beat))
            return int(i);
    int best = -1;
    double bestDistance = 0.1;
    for (size_t i = 0; i < in_.notes.size(); ++i) {
        const Note& n = in_.notes[i];
        if (!n.tupletRatio)
            continue;
        const double end = n.startBeat + n.lengthBeats;
        const double d = beat < n.startBeat ? n.startBeat - beat : beat - end;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// Adds a vertical test to hitTestNote's horizontal one: a head placed at the note's beat must lie
// within one step of the pointer. A note without pitch counts at any height, and so does one for
// which no head was placed, since there is nothing to compare with. Selecting by click is stricter
// and wants the exact step.
bool StaffClickLayer::zeigerLiegtAufNote(int index, QPointF pointer) const
{
    if (index < 0 || index >= int(in_.notes.size()))
        return false;
    const Note& n = in_.notes[size_t(index)];
    if (!n.pitchMidi)
        return true;
    const int s = staffStep(pointer.y());
    bool any = false;
    for (const StaffAnchor& h : in_.placedHeads) {
        if (std::abs(h.beat - n.startBeat) > kEps)
            continue;
        any = true;
        if (std::abs(h.step - s) <= 1)
            return true;
    }
    return !any;
}

bool StaffClickLayer::inStrichZone(QPointF pointer) const
{
    // The right edge counts only with a positive inset; the left edge is tested even at inset 0,
    // where just negative x falls inside.
    return pointer.x() < in_.leftInset || (in_.rightInset > 0.0 && pointer.x() > in_.layerWidth - in_.rightInset);
}

// ---- chords ----

int StaffClickLayer::autoChordIdxAtBeat(double beat) const
{
    for (size_t i = 0; i < in_.chordBars.size(); ++i) {
        const ChordBar& c = in_.chordBars[i];
        if (!holds(c.startBeat, c.lengthBeats, beat))
            continue;
        // The first chord over the beat decides. One that is empty, "N.C." or "/" ends the search
        // with -1, whereas chordHolding can skip on to a later entry.
        if (c.chord.isEmpty() || isNoChordText(c.chord) || c.chord == QStringLiteral("/"))
            return -1;
        return int(i);
    }
    return -1;
}

bool StaffClickLayer::preferFlatForChordAt(double beat) const
{
    const ChordBar* c = chordHolding(beat, true);
    // Without a chord, flats are preferred, as in diatonicPreview.
    return c ? ChordTones::preferFlat(c->chord) : true;
}

std::optional<std::vector<int>> StaffClickLayer::tonesForChordAt(double beat) const
{
    const ChordBar* c = chordHolding(beat, true);
    return c ? ChordTones::tones(c->chord) : std::nullopt;
}

std::optional<ChordToneLetters> StaffClickLayer::lettersForChordAt(double beat) const
{
    const ChordBar* c = chordHolding(beat, true);
    return c ? ChordTones::toneLetters(c->chord) : std::nullopt;
}

std::optional<int> StaffClickLayer::autoRootPitch(const QString& chord) const
{
    // Asks for the root whatever autoChordNotesMode is set to; callers that depend on the mode
    // test it themselves.
    const auto pitches = autoChordStackPitches(chord, in_.clefStepOffset, AutoChordNotesMode::root);
    return pitches.empty() ? std::nullopt : pitches.front();
}

double StaffClickLayer::spelledNoteHeadY(const Note& note) const
{
    if (!in_.modeB)
        return in_.midY;
    if (!note.pitchMidi)
        return in_.midY + kStaffStepPx;
    const int pitch = *note.pitchMidi;
    // Spelling sources in order of rank: a forced accidental, the chord tone's letter, the key,
    // then the chord's flat preference. Taking the forced accidental off the pitch finds the
    // letter's line: pitch 61 forced by +1 sits on the step of 60, forced by -1 on the step of 62.
    int step = 0;
    if (note.forcedAcc)
        step = staffStepFromMidi(pitch - *note.forcedAcc, in_.clefStepOffset);
    else if (const auto onLetter = chordToneOnLetter(pitch, lettersForChordAt(note.startBeat), in_.clefStepOffset))
        step = onLetter->step;
    else if (in_.accidentalDisplayMode == AccidentalDisplayMode::keyBased)
        step = keyAwareStaffPosition(pitch, tonesForChordAt(note.startBeat), preferFlatForChordAt(note.startBeat),
                                     in_.keyFlats, in_.clefStepOffset)
                   .step;
    else
        step = staffPositionForChordTone(pitch, preferFlatForChordAt(note.startBeat), in_.clefStepOffset).step;
    return in_.midY - kStaffStepPx * step;
}

double StaffClickLayer::tieSourceAnchorBeat(const Note& note) const
{
    // A note may be shown as several pieces, and the bow has to leave from the last one. A note
    // from 0 to 3 shown as pieces at 0 and 2 gives 2. The last match in list order wins, so
    // shownNotes must be in ascending order of beat.
    double anchor = note.startBeat;
    for (const ResolvedNote& r : in_.shownNotes) {
        const Note& s = r.note;
        if (!s.isRest && s.startBeat > note.startBeat + kEps && s.startBeat < note.startBeat + note.lengthBeats - kEps)
            anchor = s.startBeat;
    }
    return anchor;
}

// The index must be valid; it is not checked here. The successor is the next note in the bar or,
// after the last one, the next bar's first note. Equal pitch includes two notes that both have
// none.
TieFeedback StaffClickLayer::tieFeedbackFor(int index) const
{
    const Note& n = in_.notes[size_t(index)];
    const Note* a = size_t(index) + 1 < in_.notes.size() ? &in_.notes[size_t(index) + 1] : nullptr;
    const Note* b = a ? a : (in_.nextBarFirstNote ? &*in_.nextBarFirstNote : nullptr);
    // Silence between two notes of the bar counts as a rest: a note at 0 with length 1 and the
    // next at 1.5 leave a gap of 0.5. No gap is measured across the bar line.
    const bool gap = a && a->startBeat - (n.startBeat + n.lengthBeats) > 0.01;
    if (n.bowToNext == BowToNext::tie && b && !b->isRest && b->pitchMidi == n.pitchMidi && (!a || !gap))
        return TieFeedback::alreadyTied;
    if (!b)
        return TieFeedback::noSuccessor;
    if (b->isRest || gap)
        return TieFeedback::successorIsRest;
    if (b->pitchMidi == n.pitchMidi) {
        if (a && !a->isRest) {
            // Notes of a full beat or more are not treated as beamed; 0.9999 absorbs rounding. Two
            // shorter ones share a group when they start in the same whole beat: 1.0 and 1.5 do,
            // 1.5 and 2.0 do not.
            if (n.lengthBeats >= 0.9999 || a->lengthBeats >= 0.9999)
                return TieFeedback::ok;
            if (std::floor(n.startBeat) == std::floor(a->startBeat))
                return TieFeedback::inBeamGroup;
            return TieFeedback::ok;
        }
        return TieFeedback::ok;
    }
    return TieFeedback::pitchMismatch;
}

bool StaffClickLayer::keyboardDrivesKompass() const
{
    return in_.noteEditMode && (in_.compassCursorShown || in_.cursorInBar);
}

std::optional<int> StaffClickLayer::kompassTargetNoteIdx() const
{
    // A selection outranks the cursor. An index that no longer fits the notes is ignored, and the
    // cursor's beat is tried instead.
    if (in_.selectedNoteIndex && *in_.selectedNoteIndex >= 0 && *in_.selectedNoteIndex < int(in_.notes.size()))
        return in_.selectedNoteIndex;
    if (in_.cursorBeat)
        for (size_t i = 0; i < in_.notes.size(); ++i)
            if (holds(in_.notes[i].startBeat, in_.notes[i].lengthBeats, *in_.cursorBeat))
                return int(i);
    return std::nullopt;
}

bool StaffClickLayer::tupletBuildupActiveFor() const
{
    // The controller may be null, and its triplet may belong to another bar; this layer then
    // behaves as if none were under way.
    return buildup_ && buildup_->isActive() && buildup_->barIdx() == in_.barIndex;
}

// ---- pointer and keys ----

void StaffClickLayer::hoverAn(QPointF pointer)
{
    // The edge zones count as outside the staff. This also clears hoverPos_, so a tap there does
    // nothing.
    if (inStrichZone(pointer)) {
        hoverAus();
        return;
    }
    hoverPos_ = pointer;
    if (!staffHovered_) {
        staffHovered_ = true;
        if (cb_.onStaffHoverChanged)
            cb_.onStaffHoverChanged(true);
    }
    reportHoverNote(pointer);
}

void StaffClickLayer::hoverAus()
{
    // Leaving twice reports once. State is cleared before the callback runs, so a callback that
    // asks the layer already sees it unhovered.
    if (!hoverPos_ && !staffHovered_)
        return;
    hoverPos_.reset();
    staffHovered_ = false;
    if (cb_.onStaffHoverChanged)
        cb_.onStaffHoverChanged(false);
    reportHoverNote(std::nullopt);
}

void StaffClickLayer::reportHoverNote(std::optional<QPointF> pointer)
{
    std::optional<int> note;
    if (pointer && in_.modeB) {
        const int i = hitTestNote(rawBeatFromX(pointer->x()));
        if (i >= 0 && zeigerLiegtAufNote(i, *pointer))
            note = i;
    }
    // Both reports go out only on a change, so a pointer moving within one note does not repeat
    // them.
    if (note != lastHoverNote_) {
        lastHoverNote_ = note;
        if (cb_.onHoverNoteChanged)
            cb_.onHoverNoteChanged(note);
    }
    std::optional<int> pitch;
    // The pitch is previewed only while Control is held. setModifiers just stores that key, so
    // pressing or releasing it shows at the next hover call.
    if (pointer && in_.modeB && controlHeld_)
        pitch = diatonicPreview(*pointer).midi;
    if (pitch != lastPreviewPitch_) {
        lastPreviewPitch_ = pitch;
        if (cb_.onPreviewPitch)
            cb_.onPreviewPitch(pitch);
    }
}

void StaffClickLayer::setModifiers(Qt::KeyboardModifiers held)
{
    const bool alt = held.testFlag(Qt::AltModifier);
    const bool shift = held.testFlag(Qt::ShiftModifier);
    // Stored ahead of the early return, which looks at Alt and Shift alone; placed after it, a
    // change of Control by itself would be lost.
    controlHeld_ = held.testFlag(Qt::ControlModifier);
    if (alt == altHeld_ && shift == shiftHeld_)
        return;
    altHeld_ = alt;
    shiftHeld_ = shift;
    // One press of Shift is good for one bow change. Letting go arms it again.
    if (!shift)
        shiftConsumed_ = false;
}

Note StaffClickLayer::newNote(double start, double length, std::optional<int> pitch) const
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    n.isRest = false;
    n.pitchMidi = pitch;
    n.bowToNext = BowToNext::none;
    return n;
}

void StaffClickLayer::onTap()
{
    if (!hoverPos_)
        return;
    const QPointF p = *hoverPos_;
    // 1. Triplet entry.
    if ((in_.activeTupletRatio == 3 || tupletBuildupActiveFor()) && !altHeld_) {
        // Triplet entry comes before the tie branch, so Shift does not interrupt it; Alt does, so
        // that notes can still be deleted. From here on the first case that applies ends the tap.
        handleTupletTap(p);
        return;
    }
    // 2. Tie.
    if (shiftHeld_ && !shiftConsumed_ && !in_.noteEditMode) {
        // Each path in this branch returns, so a Shift+click does not add a note. Once Shift is
        // consumed, further clicks under the same press go on to the cases below.
        const double beat = rawBeatFromX(p.x());
        const int i = hitTestNote(beat);
        if (i < 0) {
            shiftConsumed_ = true;
            if (cb_.onToggleTieAt)
                cb_.onToggleTieAt(beat);
            return;
        }
        const Note& n = in_.notes[size_t(i)];
        if (n.isRest)
            return;
        // An existing bow can be toggled without asking bowMayBeSet, which guards only new ones. A
        // refused bow leaves Shift unconsumed, so another note can be tried without letting go.
        if (n.bowToNext != BowToNext::none) {
            shiftConsumed_ = true;
            if (cb_.onToggleTieAt)
                cb_.onToggleTieAt(beat);
            return;
        }
        const bool inBar = size_t(i) + 1 < in_.notes.size();
        const Note* next = inBar ? &in_.notes[size_t(i) + 1] : (in_.nextBarFirstNote ? &*in_.nextBarFirstNote : nullptr);
        if (bowMayBeSet(!inBar, next, n, in_.barBeats)) {
            shiftConsumed_ = true;
            if (cb_.onToggleTieAt)
                cb_.onToggleTieAt(beat);
        }
        return;
    }
    const int hit = hitTestNote(rawBeatFromX(p.x()));
    // 3. Delete.
    if (altHeld_) {
        if (cb_.onRemoveManualNoteAt)
            cb_.onRemoveManualNoteAt(hit >= 0 ? in_.notes[size_t(hit)].startBeat : snapBeat(p.x()));
        return;
    }
    const int step = staffStep(p.y());
    // 4. Re-pitch a triplet note.
    if (in_.modeB && hit >= 0) {
        const Note& n = in_.notes[size_t(hit)];
        // A triplet note lasts 2/3 of its written value, so 1.5 times its length gives that value
        // back: 0.6667 matches an active value of 1. The replacement keeps start, length and slot,
        // so the triplet's timing stays whole. This precedes selection, so such a note is
        // re-pitched instead of selected.
        if (!n.isRest && n.tupletRatio && std::abs(in_.activeNoteValue - 1.5 * n.lengthBeats) < 0.001) {
            Note repitched = newNote(n.startBeat, n.lengthBeats, diatonicPreview(p).midi.value_or(
                                                                      midiFromStaffStep(step, in_.clefStepOffset)));
            repitched.tupletRatio = n.tupletRatio;
            repitched.tupletIndex = n.tupletIndex;
            if (cb_.onAddManualNote)
                cb_.onAddManualNote(repitched);
            return;
        }
    }
    // 5. Select a note by its head.
    if (in_.modeB && in_.hasNoteTap && hit >= 0) {
        const Note& n = in_.notes[size_t(hit)];
        // Selecting needs the exact step by pitch and clef. On any other step the tap falls
        // through and adds a note at the snapped beat.
        if (!n.isRest && (!n.pitchMidi || step == staffStepFromMidi(*n.pitchMidi, in_.clefStepOffset))) {
            if (cb_.onNoteTap)
                cb_.onNoteTap(hit);
            return;
        }
    }
    // 6. Add. A grid step longer than the bar leaves no place for a note: refused.
    if (!placementFits())
        return;
    std::optional<int> pitch;
    if (in_.modeB)
        pitch = diatonicPreview(p).midi.value_or(midiFromStaffStep(step, in_.clefStepOffset));
    if (cb_.onAddManualNote)
        cb_.onAddManualNote(newNote(snapBeat(p.x()), in_.activeNoteValue, pitch));
}

// Handles both the tap that opens a triplet and the ones that fill it. While one is under way only
// the tap's height matters: the beat comes from the next free slot, and the written value from the
// one it was started with, even if the active value has changed since.
void StaffClickLayer::handleTupletTap(QPointF p)
{
    const bool active = tupletBuildupActiveFor();
    const double a = active ? buildup_->state()->baseValue : in_.activeNoteValue;
    // Three notes in the time of two: with a value of 1 each lasts 0.667 and the triplet fills 2
    // beats.
    const double length = 2.0 * a / 3.0;
    std::optional<int> pitch;
    if (in_.modeB)
        pitch = midiFromStaffStep(staffStep(p.y()), in_.clefStepOffset);
    const auto tripletNote = [&](double start, int slot) {
        Note n = newNote(start, length, pitch);
        n.tupletRatio = 3;
        n.tupletIndex = slot;
        return n;
    };
    if (active) {
        const std::optional<int> slot = buildup_->nextSlot();
        if (slot) {
            const double start = buildup_->slotBeat(*slot);
            if (cb_.onAddManualNote)
                cb_.onAddManualNote(tripletNote(start, *slot));
            buildup_->addAt(*slot);
            if (buildup_->state() && buildup_->state()->filledCount() < 3)
                return;
        }
        // Reached when the third slot is filled or no slot was free; either way entry ends and the
        // ratio goes back to 1.
        buildup_->reset();
        if (cb_.setActiveTupletRatio)
            cb_.setActiveTupletRatio(1);
        return;
    }
    if (!placementFits())
        return;
    const double start = snapBeat(p.x());
    // The whole triplet must fit before its first note is placed. In a 4-beat bar with value 1, a
    // start at 2 passes and one at 2.5 would end at 4.5 and is refused.
    if (start + 2.0 * a > in_.barBeats + kEps)
        return;
    // Drops a triplet still open in another bar, as one in this bar was handled above.
    if (buildup_)
        buildup_->reset();
    if (cb_.onAddManualNote)
        cb_.onAddManualNote(tripletNote(start, 0));
    if (buildup_)
        buildup_->start(in_.barIndex, a, start);
}

void StaffClickLayer::onDoubleTapDown(QPointF position)
{
    if (!in_.modeB)
        return;
    // Uses the event's own position, not the hover, and does not test the edge zones. Any note
    // under it, a rest included, goes to the note callback; an empty place is reported by snapped
    // beat and step.
    const int hit = hitTestNote(rawBeatFromX(position.x()));
    if (hit >= 0) {
        if (cb_.onNoteDoubleTap)
            cb_.onNoteDoubleTap(hit);
        return;
    }
    if (!placementFits())
        return;
    if (cb_.onAutoNoteDoubleTap)
        cb_.onAutoNoteDoubleTap(snapBeat(position.x()), staffStep(position.y()));
}

// ---- what a build shows ----

StaffFeedback StaffClickLayer::build() const
{
    StaffFeedback f;
    // While the keys drive the compass the resting pointer is left out, so the two do not compete.
    // Holding Alt brings it back for deleting.
    const std::optional<QPointF> pointer = (keyboardDrivesKompass() && !altHeld_) ? std::nullopt : hoverPos_;
    const bool tieMode = shiftHeld_ && !shiftConsumed_;
    const bool activeHere = tupletBuildupActiveFor();
    const bool tripletEntry = in_.activeTupletRatio == 3;
    f.grid = pointer.has_value() || in_.showGrid;
    if (pointer && !altHeld_ && !tieMode) {
        const QPointF p = *pointer;
        const double snapped = snapBeat(p.x());
        double previewBeat = softSnapBeat(p.x());
        // A triplet under way previews at its next slot wherever the pointer is; a triplet's first
        // note previews on the grid, since it will start exactly there. Only plain entry uses the
        // soft position.
        if (activeHere) {
            const std::optional<int> slot = buildup_->nextSlot();
            previewBeat = slot ? buildup_->slotBeat(*slot) : snapped;
        } else if (tripletEntry) {
            previewBeat = snapped;
        }
        f.targetBeat = (tripletEntry || activeHere) ? previewBeat : snapped;
        const int step = staffStep(p.y());
        const DiatonicPreview d = diatonicPreview(p);
        StaffFeedback::PreviewNote note;
        note.beat = previewBeat;
        // The head glides with the soft step, while ledger lines and the occupied test use the
        // rounded one. Steps -4 to 4 span the five lines.
        note.centreY = in_.modeB ? in_.midY - kStaffStepPx * softStaffStep(p.y()) : in_.midY;
        note.accidental = d.accidental;
        note.chordTone = d.isChordTone;
        if (in_.modeB && (step < -4 || step > 4))
            note.ledgerStep = step;
        f.preview = note;
        if (in_.modeB) {
            // With pitches shown, a place is taken only if both beat and step match; otherwise the
            // beat alone decides. The -3 centres the 6 px dot on the target column.
            for (const StaffAnchor& h : in_.placedHeads)
                if (std::abs(h.beat - snapped) <= kEps && h.step == step) {
                    f.occupiedDot = QPointF(columnX(snapped) + kColumnToTarget - 3.0, in_.midY - kStaffStepPx * step - 43.5);
                    break;
                }
        } else {
            for (const ResolvedNote& r : in_.shownNotes)
                if (!r.note.isRest && std::abs(r.note.startBeat - snapped) <= kEps) {
                    f.occupiedDot = QPointF(columnX(snapped) + kColumnToTarget - 3.0, in_.midY - 43.5);
                    break;
                }
        }
        const bool selectedHere = in_.selectedNoteIndex.has_value();
        if (in_.noteEditMode && in_.modeB && !selectedHere)
            f.compass = QPointF(columnX(snapped) + 22.5, in_.midY - kStaffStepPx * step - 8.0);
        if (tripletEntry) {
            const double badgeBeat = activeHere ? previewBeat : snapped;
            f.hoverBadge = QPointF(columnX(badgeBeat) + 25.0, std::max(0.0, p.y() - 18.0));
            // The same limit as in handleTupletTap, so the mark appears where the bar's end would
            // refuse the triplet.
            if (!activeHere && snapped + 2.0 * in_.activeNoteValue > in_.barBeats + kEps)
                f.refusalMark = QPointF(columnX(snapped), std::max(0.0, p.y() - 22.0));
        }
    }
    // Outside the pointer block on purpose of its condition: the selected note keeps its badge
    // with no pointer on the staff.
    if (tripletEntry && in_.selectedNoteIndex && *in_.selectedNoteIndex >= 0 &&
        *in_.selectedNoteIndex < int(in_.notes.size())) {
        const Note& n = in_.notes[size_t(*in_.selectedNoteIndex)];
        f.selectedBadge = QPointF(columnX(n.startBeat) + 25.0, std::max(0.0, spelledNoteHeadY(n) - 18.0));
    }
    if (pointer && altHeld_) {
        const double raw = rawBeatFromX(pointer->x());
        const int hit = hitTestNote(raw);
        if (hit >= 0 && !in_.notes[size_t(hit)].isRest) {
            const Note& n = in_.notes[size_t(hit)];
            f.deleteMarker = QPointF(columnX(n.startBeat), spelledNoteHeadY(n) - 7.0);
            // A note, but not a rest, can be marked for deletion. Over a rest or a bare place with
            // an automatic chord note, a hint is shown instead.
            f.deleteCursor = *pointer;
        } else if (autoChordIdxAtBeat(raw) >= 0) {
            f.hintText = in_.strings.tieAltAutoChordHint();
            f.hintAnchor = *pointer + QPointF(14.0, 14.0);
        }
    }
    if (tieMode && in_.noteEditMode) {
        if (const std::optional<int> k = kompassTargetNoteIdx()) {
            const Note& n = in_.notes[size_t(*k)];
            f.hintText = in_.strings.tieShiftEnterHint();
            f.hintAnchor = QPointF(columnX(n.startBeat) + 14.0,
                                   noteHeadYInLayer(in_.clefStepOffset, in_.modeB, n.pitchMidi, in_.midY) + 14.0);
        }
    }
    if (tieMode && !in_.noteEditMode && pointer) {
        const double raw = rawBeatFromX(pointer->x());
        const int hit = hitTestNote(raw);
        if (hit >= 0 && !in_.notes[size_t(hit)].isRest) {
            const Note& n = in_.notes[size_t(hit)];
            const Note* a = size_t(hit) + 1 < in_.notes.size() ? &in_.notes[size_t(hit) + 1] : nullptr;
            TiePreview t;
            t.feedback = tieFeedbackFor(hit);
            t.fromX = columnX(tieSourceAnchorBeat(n)) + kHeadCentreOffset;
            t.fromY = noteHeadYInLayer(in_.clefStepOffset, in_.modeB, n.pitchMidi, in_.midY);
            if (a) {
                t.toX = columnX(a->startBeat) + kHeadCentreOffset;
                t.toY = noteHeadYInLayer(in_.clefStepOffset, in_.modeB, a->pitchMidi, in_.midY);
            } else {
                // With no later note in this bar the bow becomes a level stub: half a beat wide
                // toward the next bar's first note, or 12 px if there is none.
                t.toX = t.fromX + (in_.nextBarFirstNote ? 0.5 * in_.pxPerBeat : 12.0);
                t.toY = t.fromY;
            }
            f.tie = t;
            f.hintText = in_.strings.tieShiftClickHint();
            f.hintAnchor = *pointer + QPointF(14.0, 14.0);
        } else if (hit < 0) {
            const int k = autoChordIdxAtBeat(raw);
            if (k >= 0) {
                f.hintText = in_.strings.tieShiftClickHint();
                f.hintAnchor = *pointer + QPointF(14.0, 14.0);
                const ChordBar& c = in_.chordBars[size_t(k)];
                const std::optional<int> root = autoRootPitch(c.chord);
                // The hint appears for any usable chord, the bow preview only in root mode, where
                // one known pitch gives it a height.
                if (in_.autoChordNotesMode == AutoChordNotesMode::root && root) {
                    const ChordBar* next = size_t(k) + 1 < in_.chordBars.size() ? &in_.chordBars[size_t(k) + 1] : nullptr;
                    const bool usable = next && !next->chord.isEmpty() && !isNoChordText(next->chord) &&
                                        next->chord != QStringLiteral("/");
                    TiePreview t;
                    // An existing bow is reported even if the next chord is unusable; the preview
                    // then ends in a 12 px stub at the same height.
                    t.feedback = c.bowToNext != BowToNext::none ? TieFeedback::alreadyTied
                                 : usable                       ? TieFeedback::ok
                                                                : TieFeedback::noSuccessor;
                    t.fromX = columnX(c.startBeat) + kHeadCentreOffset;
                    t.fromY = noteHeadYInLayer(in_.clefStepOffset, in_.modeB, root, in_.midY);
                    t.toX = usable ? columnX(next->startBeat) + kHeadCentreOffset : t.fromX + 12.0;
                    const std::optional<int> nextRoot = usable ? autoRootPitch(next->chord) : std::nullopt;
                    t.toY = nextRoot ? noteHeadYInLayer(in_.clefStepOffset, in_.modeB, nextRoot, in_.midY) : t.fromY;
                    f.tie = t;
                }
            }
        }
    }
    // The hand wins in tie mode unless a delete marker is up. The arrow appears when the pointer
    // is over the staff but was withheld above; in other cases the system pointer stays hidden.
    if (tieMode && !f.deleteMarker)
        f.pointer = StaffFeedback::Pointer::hand;
    else if (hoverPos_ && !pointer)
        f.pointer = StaffFeedback::Pointer::arrow;
    return f;
}
