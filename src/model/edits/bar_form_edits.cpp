#include "model/edits/bar_form_edits.h"

#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/beat_tolerance.h"
#include "model/edits/melody_rules.h"
#include "model/linked_texts.h"
#include "model/playback_order.h"
#include "model/song_lines.h"

#include <algorithm>
#include <iterator>

namespace bar_form {

namespace {

template <typename Bars>
void setBarline(Bars& bars, int bar, Barline b)
{
    if (bar < 0 || bar >= static_cast<int>(bars.size()))
        return;
    const BarPtr& slot = bars[static_cast<size_t>(bar)];
    if (slot->endBarline != b)
        replaceBar(bars, static_cast<size_t>(bar), withEndBarline(slot, b));
}

// One segment first .. last after count bars were inserted at p.
void shiftSegmentForInsert(int& first, int& last, int p, int count)
{
    if (first <= p - 1 && p - 1 <= last) {
        last += count;
    } else if (first >= p) {
        first += count;
        last += count;
    }
}

void shiftLoneEnd(std::optional<int>& v, int p, int count)
{
    if (v && *v >= p)
        *v += count;
}

// The bars that close a group: every ending's last bar and second-segment last bar.
std::vector<int> closingBars(const VoltaPair& pair)
{
    std::vector<int> out;
    for (const VoltaEnding& e : pair.endings) {
        out.push_back(e.lastBar);
        if (e.lastBar2)
            out.push_back(*e.lastBar2);
    }
    return out;
}

bool intervalsMeet(int a1, int b1, int a2, int b2) { return !(b1 < a2 || b2 < a1); }

// The barlines that close a song (a repeat end closes its repeat, not the song).
bool closesTheSong(Barline b)
{
    return b == Barline::finalDouble || b == Barline::doubleBarline || b == Barline::finalThin;
}

// The song's end moved on from bar oldLast to the list's last bar: the closing barline goes with it.
// A second ending of these groups that ended the song keeps its double barline, which alone stays.
template <typename Bars>
bool handOverClosingBarline(Bars& bars, int oldLast, const std::vector<VoltaPair>& groups)
{
    const int newLast = static_cast<int>(bars.size()) - 1;
    if (oldLast < 0 || oldLast >= newLast)
        return false;
    const Barline closing = bars[static_cast<size_t>(oldLast)]->endBarline;
    if (!closesTheSong(closing) || bars[static_cast<size_t>(newLast)]->endBarline != Barline::normal)
        return false;
    const bool closesEnding =
        std::any_of(groups.begin(), groups.end(), [&](const VoltaPair& g) { return secondEndingEndBar(g) == oldLast; });
    if (closesEnding && closing == Barline::doubleBarline)
        return false;
    setBarline(bars, oldLast, closesEnding ? Barline::doubleBarline : Barline::normal);
    setBarline(bars, newLast, closing);
    return true;
}

// Removes one run of bars; the run leaves at least one bar.
Song deleteRun(const Song& song, int first, int last)
{
    const int count = last - first + 1;
    // A repeat start sign belongs to the bar it opens, though the bar before carries it: the run's own
    // goes with it, and the one its last bar carries still opens the bar after the run.
    const bool opensTheBarAfter =
        last + 1 < barCount(song) && isRepeatStartSide(song.bars[static_cast<size_t>(last)]->endBarline);
    Song next = song;
    next.bars.erase(next.bars.begin() + first, next.bars.begin() + last + 1);

    std::vector<VoltaPair> pairs;
    std::vector<int> orphanedClosings;
    for (const VoltaPair& pair : song.voltaPairs) {
        if (std::optional<VoltaPair> shifted = shiftVoltaForDelete(pair, first, last)) {
            pairs.push_back(std::move(*shifted));
            continue;
        }
        for (int x : closingBars(pair)) {
            if (x >= first && x <= last)
                continue;
            orphanedClosings.push_back(x > last ? x - count : x);
        }
    }
    for (int x : orphanedClosings) {
        if (x < 0 || x >= barCount(next))
            continue;
        const Barline b = next.bars[static_cast<size_t>(x)]->endBarline;
        if (b == Barline::repeatEnd || b == Barline::repeatBoth || b == Barline::doubleBarline)
            setBarline(next.bars, x, Barline::normal);
    }
    next.voltaPairs = std::move(pairs);
    if (first > 0) {
        const Barline before = withoutRepeatStart(next.bars[static_cast<size_t>(first - 1)]->endBarline);
        setBarline(next.bars, first - 1,
                   opensTheBarAfter ? repeatStartToggled(before) : keepingEndingClosed(next, first - 1, before));
    } else if (opensTheBarAfter && !next.bars[0]->leadingRepeat) {
        replaceBar(next.bars, 0, next.bars[0]->copyShared({.leadingRepeat = true}));
    }
    next.freeTexts = shiftLinkedTextsForDelete(song.freeTexts, first, last, barCount(next));
    return next;
}

}  // namespace

// ---------------------------------------------------------------- bar shift

BarShift BarShift::insertion(int at, int count)
{
    BarShift s;
    s.insertAt_ = at;
    s.insertCount_ = std::max(0, count);
    return s;
}

BarShift BarShift::deletion(std::set<int> removed)
{
    BarShift s;
    s.removed_ = std::move(removed);
    return s;
}

std::optional<int> BarShift::map(int bar) const
{
    if (bar < 0)
        return bar;
    if (insertCount_ > 0)
        return bar >= insertAt_ ? bar + insertCount_ : bar;
    if (removed_.contains(bar))
        return std::nullopt;
    const auto below = std::distance(removed_.begin(), removed_.lower_bound(bar));
    return bar - static_cast<int>(below);
}

// ---------------------------------------------------------------- voltas

int endBarOf(const VoltaEnding& ending) { return ending.lastBar2.value_or(ending.lastBar); }

std::optional<int> firstEndingEndBar(const VoltaPair& pair)
{
    if (pair.endings.empty())
        return std::nullopt;
    return endBarOf(pair.endings.front());
}

std::optional<int> secondEndingEndBar(const VoltaPair& pair)
{
    if (pair.endings.empty())
        return std::nullopt;
    return endBarOf(pair.endings.size() > 1 ? pair.endings[1] : pair.endings.front());
}

bool closesSecondEnding(const Song& song, int bar)
{
    return std::any_of(song.voltaPairs.begin(), song.voltaPairs.end(),
                       [&](const VoltaPair& pair) { return secondEndingEndBar(pair) == bar; });
}

Barline keepingEndingClosed(const Song& song, int bar, Barline b)
{
    return b == Barline::normal && closesSecondEnding(song, bar) ? Barline::doubleBarline : b;
}

bool closeVoltaSecondEndings(Song& song)
{
    bool changed = false;
    for (const VoltaPair& pair : song.voltaPairs) {
        const std::optional<int> end = secondEndingEndBar(pair);
        const BarPtr bar = end ? song.barAt(*end) : nullptr;
        if (!bar || (bar->endBarline != Barline::normal && bar->endBarline != Barline::finalThin))
            continue;
        song.bars.set(static_cast<size_t>(*end), bar->copyShared({.endBarline = Barline::doubleBarline}));
        changed = true;
    }
    return changed;
}

bool voltaPairsOverlap(const VoltaPair& a, const VoltaPair& b)
{
    const auto firstTwo = [](const VoltaPair& p) {
        std::vector<const VoltaEnding*> out;
        for (size_t i = 0; i < p.endings.size() && i < 2; ++i)
            out.push_back(&p.endings[i]);
        return out;
    };
    for (const VoltaEnding* x : firstTwo(a)) {
        for (const VoltaEnding* y : firstTwo(b)) {
            if (intervalsMeet(x->firstBar, x->lastBar, y->firstBar, y->lastBar))
                return true;
        }
    }
    return false;
}

bool voltaTouchesRange(const VoltaPair& pair, int first, int last)
{
    for (const VoltaEnding& e : pair.endings) {
        if (intervalsMeet(e.firstBar, e.lastBar, first, last))
            return true;
        if (e.hasSecondSegment() && intervalsMeet(*e.firstBar2, *e.lastBar2, first, last))
            return true;
    }
    return false;
}

VoltaPair shiftVoltaForInsert(const VoltaPair& pair, int position, int count)
{
    std::vector<VoltaEnding> endings = pair.endings;
    for (VoltaEnding& e : endings) {
        shiftSegmentForInsert(e.firstBar, e.lastBar, position, count);
        if (e.hasSecondSegment()) {
            int f = *e.firstBar2;
            int l = *e.lastBar2;
            shiftSegmentForInsert(f, l, position, count);
            e.firstBar2 = f;
            e.lastBar2 = l;
        } else {
            shiftLoneEnd(e.firstBar2, position, count);
            shiftLoneEnd(e.lastBar2, position, count);
        }
    }
    return pair.copyWith(std::move(endings));
}

std::optional<VoltaPair> shiftVoltaForDelete(const VoltaPair& pair, int first, int last)
{
    const int count = last - first + 1;
    const auto inside = [&](int v) { return v >= first && v <= last; };
    for (const VoltaEnding& e : pair.endings) {
        if (inside(e.firstBar) || inside(e.lastBar) || (e.firstBar2 && inside(*e.firstBar2))
            || (e.lastBar2 && inside(*e.lastBar2)))
            return std::nullopt;
    }
    const auto down = [&](int v) { return v > last ? v - count : v; };
    std::vector<VoltaEnding> endings = pair.endings;
    for (VoltaEnding& e : endings) {
        e.firstBar = down(e.firstBar);
        e.lastBar = down(e.lastBar);
        if (e.firstBar2)
            e.firstBar2 = down(*e.firstBar2);
        if (e.lastBar2)
            e.lastBar2 = down(*e.lastBar2);
    }
    return pair.copyWith(std::move(endings));
}

BarPtr withEndBarline(const BarPtr& bar, Barline b)
{
    if (bar->endBarline == b)
        return bar;
    Bar::Patch patch{.endBarline = b};
    const int fresh = Bar().repeatCount;
    if (!isRepeatEndSide(b) && bar->repeatCount != fresh)
        patch.repeatCount = fresh;
    return bar->copyShared(patch);
}

void setBar(Song& song, int bar, const Bar::Patch& patch)
{
    song.bars.set(static_cast<size_t>(bar), song.bars[static_cast<size_t>(bar)]->copyShared(patch));
}

void setEndBarline(Song& song, int bar, Barline b)
{
    song.bars.set(static_cast<size_t>(bar), withEndBarline(song.bars[static_cast<size_t>(bar)], b));
}

void moveRepeatCount(BarList& bars, int from, int to)
{
    const int count = static_cast<int>(bars.size());
    if (from == to || from < 0 || from >= count || to < 0 || to >= count)
        return;
    const int passes = bars[static_cast<size_t>(from)]->repeatCount;
    const int fresh = Bar().repeatCount;
    if (bars[static_cast<size_t>(to)]->repeatCount != passes)
        bars.set(static_cast<size_t>(to), bars[static_cast<size_t>(to)]->copyShared({.repeatCount = passes}));
    if (passes != fresh)
        bars.set(static_cast<size_t>(from), bars[static_cast<size_t>(from)]->copyShared({.repeatCount = fresh}));
}

// ---------------------------------------------------------------- insert and delete

Song insertBars(const Song& song, int afterBar, int count)
{
    if (count <= 0)
        return song;
    const int p = std::clamp(afterBar + 1, 0, barCount(song));
    Song next = song;
    next.bars.insert(next.bars.begin() + p, static_cast<size_t>(count), std::make_shared<const Bar>());
    // The song's opening repeat still opens the bar it opened, now after the new bars: only the first
    // bar carries a repeat start of its own, any other has it as the barline before it.
    if (p == 0 && static_cast<size_t>(count) < next.bars.size()) {
        const BarPtr moved = next.bars[static_cast<size_t>(count)];
        if (moved->leadingRepeat) {
            replaceBar(next.bars, static_cast<size_t>(count), moved->copyShared({.leadingRepeat = false}));
            setBarline(next.bars, count - 1, Barline::repeatStart);
        }
    }

    std::vector<VoltaPair> pairs;
    pairs.reserve(song.voltaPairs.size());
    for (const VoltaPair& pair : song.voltaPairs)
        pairs.push_back(shiftVoltaForInsert(pair, p, count));

    // A closing barline right before the new bars moves to the end of the grown ending.
    for (const VoltaPair& pair : song.voltaPairs) {
        for (int x : closingBars(pair)) {
            if (x + 1 != p || !inSong(next, x))
                continue;
            const Barline b = next.bars[static_cast<size_t>(x)]->endBarline;
            if (b == Barline::normal)
                continue;
            // The count first: the bar the repeat end leaves takes the count of a bar without one.
            if (isRepeatEndSide(b))
                moveRepeatCount(next.bars, x, x + count);
            setBarline(next.bars, x, Barline::normal);
            setBarline(next.bars, x + count, b);
        }
    }
    // Bars added after the last one move the song's end, and its closing barline with it (a volta's
    // closing barline has already gone to the end of its grown ending).
    if (p == barCount(song))
        handOverClosingBarline(next.bars, p - 1, song.voltaPairs);
    next.voltaPairs = std::move(pairs);
    next.freeTexts = shiftLinkedTextsForInsert(song.freeTexts, p, count);
    return next;
}

namespace {

// A repeat of the song: the bar its start opens and the bar whose end closes it.
struct RepeatSpan {
    int start = 0;
    int end = 0;
};

std::vector<RepeatSpan> repeatsOf(const Song& song)
{
    std::vector<RepeatSpan> out;
    std::optional<int> open;
    for (int b = 0; b < barCount(song); ++b) {
        if (isRepeatStartAt(song, b))
            open = b;
        if (open && isRepeatEnd(*song.bars[static_cast<size_t>(b)])) {
            out.push_back({*open, b});
            open.reset();
        }
    }
    return out;
}

}  // namespace

std::optional<int> repeatStartClosedBy(const Song& song, int endBar)
{
    for (const RepeatSpan& r : repeatsOf(song)) {
        if (r.end == endBar)
            return r.start;
    }
    return std::nullopt;
}

void dropHalfRepeats(const Song& before, Song& next, const BarShift& shift)
{
    for (const RepeatSpan& r : repeatsOf(before)) {
        const std::optional<int> start = shift.map(r.start);
        const std::optional<int> end = shift.map(r.end);
        const bool startKept = start && isRepeatStartAt(next, *start);
        const bool endKept = end && isRepeatEnd(*next.bars[static_cast<size_t>(*end)]);
        if (startKept && !endKept) {
            const BarPtr opened = next.bars[static_cast<size_t>(*start)];
            if (opened->leadingRepeat)
                replaceBar(next.bars, static_cast<size_t>(*start), opened->copyShared({.leadingRepeat = false}));
            if (*start > 0) {
                const Barline before = next.bars[static_cast<size_t>(*start - 1)]->endBarline;
                setBarline(next.bars, *start - 1, keepingEndingClosed(next, *start - 1, withoutRepeatStart(before)));
            }
        } else if (endKept && !startKept) {
            next = withRepeatEndRemoved(next, *end);
        }
    }
}

std::optional<Song> deleteBars(const Song& song, const std::set<int>& bars)
{
    std::set<int> inside;
    for (int b : bars) {
        if (inSong(song, b))
            inside.insert(b);
    }
    if (inside.empty() || static_cast<int>(inside.size()) >= barCount(song))
        return std::nullopt;
    // Runs from the top down, so the indices of the lower runs stay valid.
    Song next = song;
    auto it = inside.rbegin();
    while (it != inside.rend()) {
        const int last = *it;
        int first = last;
        ++it;
        while (it != inside.rend() && *it == first - 1) {
            first = *it;
            ++it;
        }
        next = deleteRun(next, first, last);
    }
    const BarShift shift = BarShift::deletion(inside);
    dropHalfRepeats(song, next, shift);
    // The bars that stay keep their metre: a signature change deleted with its bar goes on at the first
    // bar after it that stays, so that what those bars hold still fits them.
    for (int b : inside) {
        const int after = b + 1;
        if (after >= barCount(song) || inside.contains(after))
            continue;
        const int at = *shift.map(after);
        const BarPtr kept = next.bars[static_cast<size_t>(at)];
        const TimeSig was = timeSigAt(song, after);
        if (!kept->hasTimeSigChange() && timeSigAt(next, at) != was)
            next.bars.set(static_cast<size_t>(at),
                          kept->copyShared({.timeSigNumerator = was.num, .timeSigDenominator = was.den}));
    }
    // The song now ends at an earlier bar, and its closing barline ends it there, as it moves on with
    // bars appended. A repeat end of the new last bar's own stays, and so does a double barline, but
    // for a final one: the song ended with a final barline and goes on ending with one (a double
    // barline closing a second ending is closed by it as well).
    const int oldLast = barCount(song) - 1;
    const Barline closing = song.bars[static_cast<size_t>(oldLast)]->endBarline;
    const int newLast = barCount(next) - 1;
    const Barline own = next.bars[static_cast<size_t>(newLast)]->endBarline;
    if (inside.contains(oldLast) && closesTheSong(closing) &&
        (own == Barline::normal || (own == Barline::doubleBarline && closing == Barline::finalDouble)))
        setBarline(next.bars, newLast, closing);
    return next;
}

// ---------------------------------------------------------------- clipboard

BarPtr withPastedContent(const BarPtr& target, const Bar& source)
{
    Bar::Patch patch{
        .chordBars = source.chordBars,
        .notes = source.notes,
        .lyrics = source.lyrics,
        .moreVerses = source.moreVerses,
        .modus = source.modus,
        .showNotation = source.showNotation,
    };
    if (source.autoChordNotesMode)
        patch.autoChordNotesMode = source.autoChordNotesMode;
    return target->copyShared(patch);
}

// Its barlines stay where they were: neither its end barline, with the repeat count beside it, nor the
// song's opening repeat comes along.
BarPtr pastedNewBar(const Bar& source)
{
    return source.copyShared({.endBarline = Barline::normal, .leadingRepeat = false, .repeatCount = Bar().repeatCount});
}

bool moveClosingBarline(std::vector<BarPtr>& bars, int oldLast, const std::vector<VoltaPair>& groups)
{
    return handOverClosingBarline(bars, oldLast, groups);
}

// ---------------------------------------------------------------- barlines

Barline repeatStartToggled(Barline b)
{
    switch (b) {
    case Barline::repeatEnd: return Barline::repeatBoth;
    case Barline::repeatStart: return Barline::normal;
    case Barline::repeatBoth: return Barline::repeatEnd;
    default: return Barline::repeatStart;
    }
}

Barline repeatEndToggled(Barline b)
{
    switch (b) {
    case Barline::repeatStart: return Barline::repeatBoth;
    case Barline::repeatEnd: return Barline::normal;
    case Barline::repeatBoth: return Barline::repeatStart;
    default: return Barline::repeatEnd;
    }
}

Barline withoutRepeatStart(Barline b)
{
    if (b == Barline::repeatBoth)
        return Barline::repeatEnd;
    return b == Barline::repeatStart ? Barline::normal : b;
}

Barline withoutRepeatEnd(Barline b)
{
    if (b == Barline::repeatBoth)
        return Barline::repeatStart;
    return b == Barline::repeatEnd ? Barline::normal : b;
}

namespace {

// What an edit took away of bar B's end barline.
struct ClosingBarlineGone {
    bool repeatEnd = false;      // a repeat end, which closes a first ending
    bool doubleBarline = false;  // a double barline, which closes a second ending
};

// The groups that lose their closing barline at bar B go; their other closing barline is reset.
void dropGroupsClosedAt(Song& next, int bar, ClosingBarlineGone gone)
{
    if (!gone.repeatEnd && !gone.doubleBarline)
        return;
    std::vector<VoltaPair> kept;
    for (const VoltaPair& pair : next.voltaPairs) {
        const std::optional<int> e1 = firstEndingEndBar(pair);
        const std::optional<int> e2 = secondEndingEndBar(pair);
        if (gone.repeatEnd && e1 == bar) {
            if (e2 && inSong(next, *e2) && next.bars[static_cast<size_t>(*e2)]->endBarline == Barline::doubleBarline)
                setBarline(next.bars, *e2, Barline::normal);
            continue;
        }
        if (gone.doubleBarline && e2 == bar) {
            if (e1 && inSong(next, *e1))
                setBarline(next.bars, *e1, withoutRepeatEnd(next.bars[static_cast<size_t>(*e1)]->endBarline));
            continue;
        }
        kept.push_back(pair);
    }
    next.voltaPairs = std::move(kept);
}

}  // namespace

Song withBarlineChanged(const Song& song, int bar, Barline b)
{
    if (!inSong(song, bar))
        return song;
    const Barline old = song.bars[static_cast<size_t>(bar)]->endBarline;
    Song next = song;
    const bool endingLeftPlain = b == Barline::normal || b == Barline::finalThin;
    dropGroupsClosedAt(next, bar,
                       {.repeatEnd = isRepeatEndSide(old) && !isRepeatEndSide(b),
                        .doubleBarline = old == Barline::doubleBarline && endingLeftPlain});
    setBarline(next.bars, bar, keepingEndingClosed(next, bar, b));
    return next;
}

Song withBarlineDeleted(const Song& song, int bar)
{
    return withBarlineChanged(song, bar, Barline::normal);
}

Song withRepeatEndRemoved(const Song& song, int bar)
{
    if (!inSong(song, bar))
        return song;
    return withBarlineChanged(song, bar, withoutRepeatEnd(song.bars[static_cast<size_t>(bar)]->endBarline));
}

// ---------------------------------------------------------------- time signatures

std::pair<int, int> timeSigScope(const Song& song, int bar)
{
    const int n = barCount(song);
    int last = n - 1;
    for (int i = bar + 1; i < n; ++i) {
        if (song.bars[static_cast<size_t>(i)]->hasTimeSigChange()) {
            last = i - 1;
            break;
        }
    }
    return {bar, last};
}

namespace {

// A chord reaching past the bar's old end continues into the next bar on purpose: it keeps its end.
bool chordCrossesOldEnd(const ChordBar& c, double oldLength)
{
    return c.startBeat + c.lengthBeats > oldLength + kEps;
}

bool runsPast(const Note& n, double length) { return n.startBeat + n.lengthBeats > length + kEps; }

// The bar's notes, each marked when it belongs to a tuplet that runs past the length: such a tuplet
// cannot keep its bracket inside the bar, so all of its notes are written anew.
std::vector<bool> inBrokenTuplet(const std::vector<Note>& notes, double length)
{
    std::vector<bool> broken(notes.size(), false);
    std::vector<bool> seen(notes.size(), false);
    for (size_t i = 0; i < notes.size(); ++i) {
        if (seen[i] || !notes[i].tupletRatio)
            continue;
        const std::vector<int> group = collectTupletGroupIndices(notes, static_cast<int>(i));
        const bool past = std::any_of(group.begin(), group.end(),
                                      [&](int k) { return runsPast(notes[static_cast<size_t>(k)], length); });
        for (int k : group) {
            seen[static_cast<size_t>(k)] = true;
            broken[static_cast<size_t>(k)] = past;
        }
    }
    return broken;
}

// A tuplet's notes written out plainly: each in the value it is written with (a note of a triplet of
// quarters as a quarter), one after the other from where the tuplet begins, as the tuplet reads
// without its bracket.
void writeOutTuplets(std::vector<Note>& notes, const std::vector<bool>& broken)
{
    std::vector<bool> seen(notes.size(), false);
    const std::vector<Note> given = notes;
    for (size_t i = 0; i < given.size(); ++i) {
        if (!broken[i] || seen[i])
            continue;
        const std::vector<int> group = collectTupletGroupIndices(given, static_cast<int>(i));
        const Note& first = given[static_cast<size_t>(group.front())];
        const double begins = first.startBeat - first.tupletIndex.value_or(0) * first.lengthBeats;
        for (int k : group) {
            const Note& member = given[static_cast<size_t>(k)];
            // A triplet's three notes take the time of two of the value they are written with.
            const double written = *member.tupletRatio >= 2 ? *member.tupletRatio / 2.0 : 1.0;
            Note plain = member;
            plain.startBeat = begins + (member.startBeat - begins) * written;
            plain.lengthBeats = member.lengthBeats * written;
            plain.tupletRatio.reset();
            plain.tupletIndex.reset();
            notes[static_cast<size_t>(k)] = plain;
            seen[static_cast<size_t>(k)] = true;
        }
    }
}

}  // namespace

std::vector<TimeSigOverflow> timeSigOverflow(const Song& song, int first, int last, double length)
{
    std::vector<TimeSigOverflow> out;
    for (int i = std::max(0, first); i <= last && i < barCount(song); ++i) {
        const Bar& bar = *song.bars[static_cast<size_t>(i)];
        const double oldLength = barLengthInBeatsAt(song, i);
        int chords = 0;
        for (const ChordBar& c : bar.chordBars) {
            const bool dropped = c.startBeat >= length - kEps;
            const bool cut = c.startBeat + c.lengthBeats > length + kEps && !chordCrossesOldEnd(c, oldLength);
            if (dropped || cut)
                ++chords;
        }
        int notes = 0;
        const std::vector<bool> broken = inBrokenTuplet(bar.notes, length);
        for (size_t k = 0; k < bar.notes.size(); ++k) {
            if (broken[k] || runsPast(bar.notes[k], length))
                ++notes;
        }
        if (chords > 0 || notes > 0)
            out.push_back(TimeSigOverflow{i + 1, chords, notes});
    }
    return out;
}

BarPtr barCutTo(const BarPtr& bar, double length, double oldLength)
{
    bool changed = false;
    std::vector<ChordBar> chords;
    for (const ChordBar& c : bar->chordBars) {
        if (c.startBeat >= length - kEps) {
            changed = true;
            continue;
        }
        if (c.lengthBeats > length - c.startBeat + kEps && !chordCrossesOldEnd(c, oldLength)) {
            chords.push_back(c.copyWith({.lengthBeats = length - c.startBeat}));
            changed = true;
            continue;
        }
        chords.push_back(c);
    }
    std::vector<Note> given = bar->notes;
    const std::vector<bool> broken = inBrokenTuplet(given, length);
    if (std::find(broken.begin(), broken.end(), true) != broken.end()) {
        writeOutTuplets(given, broken);
        changed = true;
    }
    std::vector<Note> notes;
    for (const Note& nt : given) {
        if (nt.startBeat >= length - kEps) {
            changed = true;
            continue;
        }
        if (nt.lengthBeats > length - nt.startBeat + kEps) {
            Note cut = nt;
            cut.lengthBeats = length - nt.startBeat;
            notes.push_back(cut);
            changed = true;
            continue;
        }
        notes.push_back(nt);
    }
    if (!changed)
        return bar;
    return bar->copyShared({.chordBars = std::move(chords), .notes = std::move(notes)});
}

namespace {

// The bars the header's signature holds for: those before the first bar with a signature of its own.
std::optional<std::pair<int, int>> headerTimeSigScope(const Song& song)
{
    if (song.bars.empty() || song.bars[0]->hasTimeSigChange())
        return std::nullopt;
    return timeSigScope(song, 0);
}

double lengthOf(TimeSig sig) { return sig.num * 4.0 / (sig.den > 0 ? sig.den : 4); }

}  // namespace

std::vector<TimeSigOverflow> headerTimeSigOverflow(const Song& song, TimeSig sig)
{
    const std::optional<std::pair<int, int>> scope = headerTimeSigScope(song);
    if (!scope)
        return {};
    return timeSigOverflow(song, scope->first, scope->second, lengthOf(sig));
}

Song withHeaderTimeSig(const Song& song, TimeSig sig)
{
    Song next = song.copyWith({.timeSigNumerator = sig.num, .timeSigDenominator = sig.den});
    if (const std::optional<std::pair<int, int>> scope = headerTimeSigScope(song)) {
        for (int i = scope->first; i <= scope->second; ++i)
            next.bars.set(static_cast<size_t>(i), barCutTo(song.bars[static_cast<size_t>(i)], lengthOf(sig),
                                                           barLengthInBeatsAt(song, i)));
    }
    return next;
}

// ---------------------------------------------------------------- line breaks

Song bakedManualSong(const Song& song)
{
    if (song.manualLineBreaks)
        return song;
    Song next = song;
    const int lines = lineCount(song);
    for (int l = 1; l < lines; ++l) {
        const int before = firstBarOfLine(song, l) - 1;
        if (before >= 0 && before < barCount(next) && !next.bars[static_cast<size_t>(before)]->breakAfter)
            next.bars.set(static_cast<size_t>(before), next.bars[static_cast<size_t>(before)]->copyShared({.breakAfter = true}));
    }
    next.manualLineBreaks = true;
    return next;
}

void reflowBelow(std::vector<BarPtr>& bars, int i, int n)
{
    if (n <= 0)
        return;
    const int count = static_cast<int>(bars.size());
    for (int k = std::max(0, i + 1); k < count; ++k) {
        if (bars[static_cast<size_t>(k)]->breakAfter)
            bars[static_cast<size_t>(k)] = bars[static_cast<size_t>(k)]->copyShared({.breakAfter = false});
    }
    for (long long j = static_cast<long long>(i) + n; j < count - 1; j += n) {
        if (j < 0)
            continue;
        BarPtr& b = bars[static_cast<size_t>(j)];
        if (!b->breakAfter)
            b = b->copyShared({.breakAfter = true});
    }
}

bool hasOwnLineBreaks(const Song& song)
{
    return song.manualLineBreaks || song.bars.anyBarHas(BarTrait::breaksLine);
}

Song laidOutByBarsPerLine(const Song& song, int n)
{
    Song next = song;
    next.barsPerLine = n;
    next.manualLineBreaks = false;
    for (size_t i = 0; i < next.bars.size(); ++i) {
        if (next.bars[i]->breakAfter)
            next.bars.set(i, next.bars[i]->copyShared({.breakAfter = false}));
    }
    return next;
}

}  // namespace bar_form
