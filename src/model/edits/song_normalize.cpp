#include "model/edits/song_normalize.h"

#include "model/bar_timing.h"
#include "model/beat_tolerance.h"
#include "model/edits/note_place_rules.h"
#include "model/form_rules.h"
#include "model/song_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace song_normalize {

namespace {


double lengthOf(int num, int den)
{
    // A denominator of 0 or less, which only a careless import can leave, counts as 4.
    return static_cast<double>(num) * 4.0 / static_cast<double>(den > 0 ? den : 4);
}

double barLengthAt(const std::vector<double>& lengths, int bar)
{
    return bar >= 0 && static_cast<size_t>(bar) < lengths.size() ? lengths[static_cast<size_t>(bar)] : 4.0;
}

// The bar with one note's bow removed.
BarPtr withoutBow(const BarPtr& bar, std::vector<Note> notes, size_t index)
{
    notes[index] = notes[index].copyWith({.bowToNext = BowToNext::none});
    return bar->copyShared({.notes = std::move(notes)});
}

}  // namespace

namespace {

// The tie check of one bar (see sanitizeTieFlags), with the beats of a bar from `lengthOfBar`.
template <typename Bars, typename LengthOfBar>
void sanitizeTiesOf(Bars& bars, int bar, const LengthOfBar& lengthOfBar)
{
    const int count = static_cast<int>(bars.size());
    if (bar < 0 || bar >= count)
        return;
    const size_t b = static_cast<size_t>(bar);
    const double length = lengthOfBar(bar);

    const std::vector<Note>& notes = bars[b]->notes;
    std::optional<std::vector<Note>> changed;
    for (size_t k = 0; k + 1 < notes.size(); ++k) {
        const Note& n = changed ? (*changed)[k] : notes[k];
        if (n.bowToNext == BowToNext::none)
            continue;
        if (!bowStaysValid(false, &notes[k + 1], n, length)) {
            if (!changed)
                changed = notes;
            (*changed)[k] = n.copyWith({.bowToNext = BowToNext::none});
        }
    }
    if (!notes.empty()) {
        const size_t last = notes.size() - 1;
        const Note& n = changed ? (*changed)[last] : notes[last];
        if (n.bowToNext != BowToNext::none) {
            const Note* partner = nullptr;
            if (bar + 1 < count && !bars[b + 1]->notes.empty())
                partner = &bars[b + 1]->notes.front();
            if (!bowStaysValid(true, partner, n, length)) {
                if (!changed)
                    changed = notes;
                (*changed)[last] = n.copyWith({.bowToNext = BowToNext::none});
            }
        }
    }
    if (changed)
        replaceBar(bars, b, bars[b]->copyShared({.notes = std::move(*changed)}));

    if (bar > 0) {
        const BarPtr& previous = bars[b - 1];
        if (!previous->notes.empty() && previous->notes.back().bowToNext != BowToNext::none) {
            const Note* partner = bars[b]->notes.empty() ? nullptr : &bars[b]->notes.front();
            if (!bowStaysValid(true, partner, previous->notes.back(), lengthOfBar(bar - 1)))
                replaceBar(bars, b - 1, withoutBow(previous, previous->notes, previous->notes.size() - 1));
        }
    }
}

// The chords of bar i shortened or removed where the next bar's first chord sounds early (see
// normalizeForTrailingPreExt).
template <typename Bars, typename LengthOfBar>
void trimBeforeAnticipation(Bars& bars, size_t i, const LengthOfBar& lengthOfBar)
{
    if (i + 1 >= bars.size())
        return;
    const Bar& next = *bars[i + 1];
    if (next.chordBars.empty())
        return;
    const ChordBar& first = next.chordBars.front();
    const double p = first.preExtension;
    if (!(p > 0) || std::abs(first.startBeat) > kEps)
        return;
    const double tailStart = lengthOfBar(static_cast<int>(i)) - 4.0 * p;

    const std::vector<ChordBar>& chords = bars[i]->chordBars;
    if (chords.empty())
        return;
    std::vector<ChordBar> kept(chords.begin(), chords.end());
    bool touched = false;
    for (size_t k = chords.size(); k-- > 0;) {
        const ChordBar& c = chords[k];
        if (c.startBeat + c.lengthBeats <= tailStart + kEps)
            break;
        touched = true;
        if (tailStart - c.startBeat > kEps)
            kept[k] = c.copyWith({.lengthBeats = tailStart - c.startBeat});
        else
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (touched)
        replaceBar(bars, i, bars[i]->copyShared({.chordBars = std::move(kept)}));
}

// The multi-bar rest headed at bar i loses its count when a bar of its block has content, and gives
// up its last bar when the chord after it sounds early there.
template <typename Bars>
void dissolveIfDirty(Bars& bars, int i)
{
    const std::optional<int> length = multiRestLengthIn(bars, i);
    if (!length)
        return;
    const int end = std::min(i + *length, static_cast<int>(bars.size()));
    const bool hasContent = std::any_of(bars.begin() + i, bars.begin() + end, [](const BarPtr& bar) {
        return !bar->notes.empty() || !bar->chordBars.empty();
    });
    if (hasContent)
        replaceBar(bars, static_cast<size_t>(i), bars[static_cast<size_t>(i)]->copyShared({.clearMultiRest = true}));
    else if (restSoundedIntoAtItsEnd(bars, i))
        replaceBar(bars, static_cast<size_t>(i), restWithoutItsLastBar(bars[static_cast<size_t>(i)], *length));
}

// Whether a chord of the bar reaches past the bar's end or under a later chord of the bar: only then
// can one of its chords sound under the next chord of the song.
bool chordsMayReachOn(const std::vector<ChordBar>& chords, double barLength)
{
    for (const ChordBar& c : chords) {
        const double end = c.startBeat + c.lengthBeats;
        if (end > barLength + kEps)
            return true;
        for (const ChordBar& other : chords)
            if (other.startBeat > c.startBeat + kEps && end > other.startBeat + kEps)
                return true;
    }
    return false;
}

// The start of the first chord of the bar that starts after `start`; none when no chord does.
std::optional<double> nextStartInBar(const std::vector<ChordBar>& chords, double start)
{
    std::optional<double> next;
    for (const ChordBar& c : chords)
        if (c.startBeat > start + kEps && (!next || c.startBeat < *next))
            next = c.startBeat;
    return next;
}

// The chords of bar i end where the next chord of the song begins: a later chord of the bar, else the
// first chord of the next bar that has chords, over the bars between, else the song's end. A chord that
// reaches under it is shortened to end there, or removed when it would keep no length, as a chord
// dragged over others shortens or removes them. The sheet draws a chord only up to the next one, so the
// stored span then says what the sheet shows. `lengthOfBar` gives the beats of any bar from i on.
template <typename Bars, typename LengthOfBar>
void endChordsAtTheNext(Bars& bars, size_t i, const LengthOfBar& lengthOfBar)
{
    const std::vector<ChordBar>& chords = bars[i]->chordBars;
    const double length = lengthOfBar(static_cast<int>(i));
    if (chords.empty() || !chordsMayReachOn(chords, length))
        return;
    double reach = 0.0;
    for (const ChordBar& c : chords)
        reach = std::max(reach, c.startBeat + c.lengthBeats);
    // The first chord after the bar, in beats from the bar's start, looked for only as far as a chord
    // of the bar reaches.
    std::optional<double> after;
    double offset = length;
    size_t b = i + 1;
    for (; b < bars.size() && offset < reach - kEps; ++b) {
        const std::vector<ChordBar>& later = bars[b]->chordBars;
        if (!later.empty()) {
            double first = later.front().startBeat;
            for (const ChordBar& c : later)
                first = std::min(first, c.startBeat);
            after = offset + first;
            break;
        }
        offset += lengthOfBar(static_cast<int>(b));
    }
    // Nothing sounds past the song's end, where the song file ends every chord too.
    if (!after && b == bars.size() && offset < reach - kEps)
        after = offset;
    std::vector<ChordBar> kept;
    kept.reserve(chords.size());
    bool changed = false;
    for (const ChordBar& c : chords) {
        const std::optional<double> next = nextStartInBar(chords, c.startBeat);
        const std::optional<double> limit = next ? next : after;
        if (!limit || c.startBeat + c.lengthBeats <= *limit + kEps) {
            kept.push_back(c);
            continue;
        }
        changed = true;
        if (*limit - c.startBeat > kEps)
            kept.push_back(c.copyWith({.lengthBeats = *limit - c.startBeat}));
    }
    if (changed)
        replaceBar(bars, i, bars[i]->copyShared({.chordBars = std::move(kept)}));
}

// The beats of the song's bars from bar `from` on, worked out bar after bar as they are asked for,
// from the metre in force before that bar.
class BarLengthsFrom {
public:
    BarLengthsFrom(const Song& song, int from, TimeSig inForce)
        : song_(song), from_(std::max(from, 0)), sig_(inForce)
    {
    }

    double operator()(int bar) const
    {
        const int count = static_cast<int>(song_.bars.size());
        while (from_ + static_cast<int>(lengths_.size()) <= std::min(bar, count - 1)) {
            const Bar& b = *song_.bars[static_cast<size_t>(from_ + static_cast<int>(lengths_.size()))];
            if (b.hasTimeSigChange())
                sig_ = TimeSig{*b.timeSigNum, *b.timeSigDen};
            lengths_.push_back(lengthOf(sig_.num, sig_.den));
        }
        const size_t k = static_cast<size_t>(bar - from_);
        return k < lengths_.size() ? lengths_[k] : 4.0;
    }

private:
    const Song& song_;
    int from_;
    mutable TimeSig sig_;
    mutable std::vector<double> lengths_;
};

// endChordsAtTheNext for bars first … last of the song and for the nearest earlier bar with chords,
// whose last chord may sound into them. `before` holds the same bars as the song up to the first: the
// metre in force there is read from it, since the song being cleaned up is a new object whose lines
// are not worked out yet, and asking it would walk the whole song to work them out.
void endChordsAround(Song& song, int first, int last, const Song& before)
{
    const int count = static_cast<int>(song.bars.size());
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    if (first > last)
        return;
    int source = first - 1;
    while (source >= 0 && song.bars[static_cast<size_t>(source)]->chordBars.empty())
        --source;
    const int from = source >= 0 ? source : first;
    const TimeSig inForce =
        from > 0 ? timeSigAt(before, from - 1) : TimeSig{song.timeSigNumerator, song.timeSigDenominator};
    const BarLengthsFrom lengths(song, from, inForce);
    if (source >= 0)
        endChordsAtTheNext(song.bars, static_cast<size_t>(source), lengths);
    for (int i = first; i <= last; ++i)
        endChordsAtTheNext(song.bars, static_cast<size_t>(i), lengths);
}

}  // namespace

void sanitizeTieFlags(std::vector<BarPtr>& bars, int bar, const std::function<double(int bar)>& barLength)
{
    sanitizeTiesOf(bars, bar, barLength);
}

void sanitizeTieFlags(BarList& bars, int bar, const std::function<double(int bar)>& barLength)
{
    sanitizeTiesOf(bars, bar, barLength);
}

namespace {

// The bars' lengths as the song the page holds has them (an edit of notes keeps the metres).
std::function<double(int bar)> heldBarLengths(const Song& held)
{
    return [&held](int b) { return inSong(held, b) ? barLengthInBeatsAt(held, b) : 4.0; };
}

}  // namespace

void sanitizeTieFlags(std::vector<BarPtr>& bars, int bar, const Song& held)
{
    sanitizeTieFlags(bars, bar, heldBarLengths(held));
}

void sanitizeTieFlags(BarList& bars, int bar, const Song& held)
{
    sanitizeTieFlags(bars, bar, heldBarLengths(held));
}

std::vector<BarPtr> normalizeForTrailingPreExt(std::vector<BarPtr> bars,
                                               const std::function<double(int bar)>& barLength)
{
    // Bar i is only ever replaced while i is looked at, so "the next bar" is always still the one given.
    for (size_t i = 0; i + 1 < bars.size(); ++i)
        trimBeforeAnticipation(bars, i, barLength);
    return bars;
}

Song normalizeSong(Song song)
{
    const int count = static_cast<int>(song.bars.size());
    std::vector<double> lengths;
    lengths.reserve(song.bars.size());
    int num = song.timeSigNumerator;
    int den = song.timeSigDenominator;
    bool anticipation = false;
    bool multiRest = false;
    std::vector<size_t> reaching;
    for (int i = 0; i < count; ++i) {
        const Bar& bar = *song.bars[static_cast<size_t>(i)];
        if (bar.hasTimeSigChange()) {
            num = *bar.timeSigNum;
            den = *bar.timeSigDen;
        }
        lengths.push_back(lengthOf(num, den));
        anticipation = anticipation || (!bar.chordBars.empty() && bar.chordBars.front().preExtension > 0);
        multiRest = multiRest || bar.multiRestCount.has_value();
        if (!bar.chordBars.empty() && chordsMayReachOn(bar.chordBars, lengths.back()))
            reaching.push_back(static_cast<size_t>(i));
        // Needs the lengths of this bar and the one before, both known by now.
        sanitizeTiesOf(song.bars, i, [&lengths](int b) { return barLengthAt(lengths, b); });
    }
    for (const size_t i : reaching)
        endChordsAtTheNext(song.bars, i, [&lengths](int b) { return barLengthAt(lengths, b); });
    if (anticipation) {
        // As normalizeForTrailingPreExt, on the song's own list.
        for (size_t i = 0; i + 1 < song.bars.size(); ++i)
            trimBeforeAnticipation(song.bars, i, [&](int bar) { return barLengthAt(lengths, bar); });
    }
    if (multiRest)
        song.bars.assign(dissolveDirtyMultiRests(song.bars.toVector()));
    return song;
}

Song normalizeAround(Song song, int first, int last, const Song& before)
{
    const int count = static_cast<int>(song.bars.size());
    if (count == 0 || count != barCount(before) || first > last || last < 0 || first >= count)
        return normalizeSong(std::move(song));
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    const int lo = std::max(first - 1, 0);
    const int hi = std::min(last + 1, count - 1);
    // The metres of the bars looked at: the one in force before them comes from the unchanged bars.
    std::vector<double> lengths;
    lengths.reserve(size_t(hi - lo + 1));
    TimeSig sig = lo == 0 ? TimeSig{song.timeSigNumerator, song.timeSigDenominator} : timeSigAt(before, lo - 1);
    for (int i = lo; i <= hi; ++i) {
        const Bar& bar = *song.bars[static_cast<size_t>(i)];
        if (bar.hasTimeSigChange())
            sig = TimeSig{*bar.timeSigNum, *bar.timeSigDen};
        lengths.push_back(lengthOf(sig.num, sig.den));
    }
    const auto lengthOfBar = [&lengths, lo](int bar) {
        return bar >= lo && bar - lo < static_cast<int>(lengths.size()) ? lengths[static_cast<size_t>(bar - lo)] : 4.0;
    };
    // Bows inside the replaced bars, into them from the bar before and out of them into the bar after.
    for (int i = first; i <= hi; ++i)
        sanitizeTiesOf(song.bars, i, lengthOfBar);
    // A chord of the replaced bars, or one sounding into them from before, ends where the next begins.
    endChordsAround(song, first, last, before);
    // A replaced bar's chord sounding early shortens the bar before; a replaced bar is shortened by
    // the next bar's.
    for (int i = lo; i <= last; ++i)
        trimBeforeAnticipation(song.bars, static_cast<size_t>(i), lengthOfBar);
    // The rest around the first replaced bar, and the rests the replaced bars head.
    if (first > 0)
        if (const std::optional<int> head = multiRestHeadOf(before, first - 1))
            dissolveIfDirty(song.bars, *head);
    for (int i = first; i <= last; ++i)
        dissolveIfDirty(song.bars, i);
    return song;
}

namespace {

// The bars of a song made from `before` that differ from it, as first … end (the end excluded); from
// the first difference to the end when the lengths differ. None when no bar differs.
std::optional<std::pair<size_t, size_t>> changedBars(const BarList& bars, const BarList& was)
{
    size_t end = bars.size();
    if (bars.size() == was.size()) {
        const std::optional<size_t> last = bars.lastDifferenceBefore(was, bars.size());
        if (!last)
            return std::nullopt;
        end = *last + 1;
    }
    return std::pair{bars.nextDifference(was, 0), end};
}

}  // namespace

std::optional<Song> withFilledHiddenBarsShown(const Song& song, const Song& before)
{
    const BarList& bars = song.bars;
    const std::optional<std::pair<size_t, size_t>> changed = changedBars(bars, before.bars);
    const bool voltasChanged = song.voltaPairs != before.voltaPairs;
    if (!changed && !voltasChanged)
        return std::nullopt;
    std::optional<Song> shown;
    const auto showIfFilled = [&](size_t i) {
        const BarPtr& bar = bars[i];
        if (!bar->hidden || (bar->isBlank() && !carriesFormSign(song, static_cast<int>(i))))
            return;
        if (!shown)
            shown = song;
        shown->bars.set(i, bar->copyShared({.hidden = false}));
    };
    if (changed) {
        // A repeat start sign that a changed bar carries opens the bar after it.
        const size_t end = std::min(changed->second + 1, bars.size());
        for (size_t i = changed->first; i < end; ++i)
            showIfFilled(i);
    }
    if (voltasChanged) {
        for (const VoltaPair& pair : song.voltaPairs) {
            for (const VoltaEnding& e : pair.endings) {
                for (const std::optional<int> b : {std::optional(e.firstBar), std::optional(e.lastBar), e.firstBar2, e.lastBar2})
                    if (b && *b >= 0 && static_cast<size_t>(*b) < bars.size())
                        showIfFilled(static_cast<size_t>(*b));
            }
        }
    }
    return shown;
}

std::optional<Song> withFilledRestsDissolved(const Song& song, const Song& before)
{
    const BarList& bars = song.bars;
    const std::optional<std::pair<size_t, size_t>> changed = changedBars(bars, before.bars);
    const bool voltasChanged = song.voltaPairs != before.voltaPairs;
    if (!changed && !voltasChanged)
        return std::nullopt;
    std::optional<Song> dissolved;
    const auto replace = [&](size_t head, BarPtr bar) {
        if (!dissolved)
            dissolved = song;
        dissolved->bars.set(head, std::move(bar));
    };
    const auto dissolve = [&](size_t head) { replace(head, bars[head]->copyShared({.clearMultiRest = true})); };
    // A rest given a sign its slot does not draw, or whose last bar the chord after it now sounds
    // into: the rests over the changed bars and the one before them (a rest stands over blank bars,
    // so the one over or before the first changed bar is found by walking back over them), or every
    // rest when the volta groups changed.
    size_t from = changed && !voltasChanged ? changed->first : 0;
    while (from > 0 && bars[from - 1]->isBlankForMultiRest())
        --from;
    const size_t to = changed && !voltasChanged ? changed->second : bars.size();
    for (size_t head = from; head < to; ++head) {
        const std::optional<int> length = multiRestLengthIn(bars, static_cast<int>(head));
        if (!length)
            continue;
        if (signInsideRest(song, static_cast<int>(head)))
            dissolve(head);
        else if (restSoundedIntoAtItsEnd(bars, static_cast<int>(head)))
            replace(head, restWithoutItsLastBar(bars[head], *length));
        head += static_cast<size_t>(*length) - 1;
    }
    if (!changed)
        return dissolved;
    for (size_t i = changed->first; i < changed->second; ++i) {
        if (bars[i]->isBlankForMultiRest())
            continue;
        // The rest that covers the bar stands over blank bars up to it: its head is found by walking
        // back over them, never further.
        for (size_t k = i + 1; k-- > 0;) {
            if (k < i && !bars[k]->isBlankForMultiRest())
                break;
            const std::optional<int> length = multiRestLengthIn(bars, static_cast<int>(k));
            if (!length)
                continue;
            if (k + static_cast<size_t>(*length) > i)
                dissolve(k);
            break;
        }
    }
    return dissolved;
}

Song chordsEndingAtTheNext(Song song, const Song& before)
{
    const BarList& was = before.bars;
    if (song.bars.size() != was.size()) {
        endChordsAround(song, 0, static_cast<int>(song.bars.size()) - 1, before);
        return song;
    }
    const size_t first = song.bars.nextDifference(was, 0);
    const std::optional<size_t> last = song.bars.lastDifferenceBefore(was, song.bars.size());
    if (first < song.bars.size() && last)
        endChordsAround(song, static_cast<int>(first), static_cast<int>(*last), before);
    return song;
}

}  // namespace song_normalize
