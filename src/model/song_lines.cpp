#include "model/song_lines.h"

#include "model/bar_timing.h"
#include "model/beat_tolerance.h"
#include "model/chord_bar.h"
#include "model/enum_names.h"
#include "model/form_rules.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

bool isHead(const Bar& bar)
{
    return bar.multiRestCount.has_value() && *bar.multiRestCount > 1;
}

}  // namespace

QString valueName(MultiRestBlock value)
{
    return enum_names::qNameOf(enum_names::kMultiRestBlock, value);
}

QString debugText(MultiRestBlock value)
{
    return enum_names::qDebugTextOf(enum_names::kMultiRestBlock, value);
}

std::vector<int> berechneZeilenanfaenge(const Song& song)
{
    const int n = barCount(song);
    std::vector<int> starts;
    if (n == 0) {
        return starts;
    }
    starts.push_back(0);
    int slotsInCurrentLine = 0;
    int i = 0;
    while (i < n) {
        const int length = multiRestLengthIn(song.bars, i).value_or(1);
        const int last = std::min(i + length - 1, n - 1);
        ++slotsInCurrentLine;
        if (last >= n - 1) {
            break;
        }
        const int cap = (song.firstLineBarsPerLine && starts.size() == 1) ? *song.firstLineBarsPerLine
                                                                           : song.barsPerLine;
        const bool automaticBreak = !song.manualLineBreaks && cap >= 1 && slotsInCurrentLine >= cap;
        if (barAtIndex(song, last).breakAfter || automaticBreak) {
            starts.push_back(last + 1);
            slotsInCurrentLine = 0;
        }
        i = last + 1;
    }
    return starts;
}

// Everything the per-bar and per-line queries need, made in one linear pass over a song and kept
// with that song object (Song::derived). A copied or assigned song starts without it, so a song can
// never be answered from another song's index, and the index goes with its song. Besides, the index
// remembers the line settings, the time signature and the bar list it was made from (its address, length, first and last
// bar, the two held so that no other bar can take their addresses); a song changed in place in one of
// these ways before the next question gets a new index. These checks cost the same for every song
// size. A bar replaced in place in the middle of the list of a song that was already asked about is
// not noticed: songs are immutable once shared, and a song being built is asked about when it is
// complete.
struct SongLineIndex {
    int barsPerLine = 0;
    std::optional<int> firstLineBarsPerLine{};
    bool manualLineBreaks = false;
    TimeSig timeSig{};
    const void* barsData = nullptr;
    size_t barCount = 0;
    BarPtr firstBar{};
    BarPtr lastBar{};

    // Sixteen bytes per bar: its line, the head of the multi-bar rest that covers it, and the nearest
    // markable bars (neither hidden nor a follower) at or after and at or before it; −1 for none.
    struct BarEntry {
        int line = 0;
        int head = -1;
        int nextMarkable = -1;
        int previousMarkable = -1;
    };
    // Shared with the index of a song made from this one by an edit that kept the lines (see
    // carryLineIndex).
    LineStarts starts{};
    std::shared_ptr<const std::vector<int>> slotsPerLine{};
    std::shared_ptr<const std::vector<BarEntry>> bars{};
    std::shared_ptr<const std::vector<LineMetre>> metres{};  // per line

    bool madeFrom(const Song& song) const
    {
        return barsPerLine == song.barsPerLine && firstLineBarsPerLine == song.firstLineBarsPerLine &&
               manualLineBreaks == song.manualLineBreaks &&
               timeSig == TimeSig{song.timeSigNumerator, song.timeSigDenominator} && barCount == song.bars.size() &&
               barsData == song.bars.identity() &&
               (barCount == 0 || (song.bars.front() == firstBar && song.bars.back() == lastBar));
    }

    const BarEntry& entry(int bar) const { return (*bars)[static_cast<size_t>(bar)]; }
    // A plain bar or the head of a block: it takes a slot of its line.
    bool startsSlot(int bar) const { return entry(bar).head < 0 || entry(bar).head == bar; }

    // Whether some bar of first … last (within the song) lies in a volta ending, in constant time: the
    // number of such bars before each bar is counted on the first question, for the volta pairs the
    // song holds then (recounted when its list of pairs is another one).
    bool endingBarIn(const Song& song, int first, int last) const
    {
        if (voltasData != song.voltaPairs.data() || voltasCount != song.voltaPairs.size() ||
            endingBarsBefore.empty()) {
            countEndingBars(song);
        }
        return endingBarsBefore[static_cast<size_t>(last) + 1] > endingBarsBefore[static_cast<size_t>(first)];
    }

private:
    void countEndingBars(const Song& song) const
    {
        const int n = static_cast<int>(bars->size());
        std::vector<int> opened(static_cast<size_t>(n) + 1, 0);  // endings opening minus closing at a bar
        const auto mark = [&opened, n](int lo, int hi) {
            lo = std::max(lo, 0);
            hi = std::min(hi, n - 1);
            if (lo <= hi) {
                ++opened[static_cast<size_t>(lo)];
                --opened[static_cast<size_t>(hi) + 1];
            }
        };
        for (const VoltaPair& pair : song.voltaPairs) {
            for (const VoltaEnding& ending : pair.endings) {
                mark(ending.firstBar, ending.lastBar);
                if (ending.hasSecondSegment()) {
                    mark(*ending.firstBar2, *ending.lastBar2);
                }
            }
        }
        endingBarsBefore.assign(static_cast<size_t>(n) + 1, 0);
        int open = 0;
        for (int b = 0; b < n; ++b) {
            open += opened[static_cast<size_t>(b)];
            const auto at = static_cast<size_t>(b);
            endingBarsBefore[at + 1] = endingBarsBefore[at] + (open > 0 ? 1 : 0);
        }
        voltasData = song.voltaPairs.data();
        voltasCount = song.voltaPairs.size();
    }

    mutable std::vector<int> endingBarsBefore{};
    mutable const VoltaPair* voltasData = nullptr;
    mutable size_t voltasCount = 0;
};

namespace {

std::atomic<std::uint64_t> barsWalked{0};

std::shared_ptr<const SongLineIndex> buildLineIndex(const Song& song)
{
    auto index = std::make_shared<SongLineIndex>();
    const int n = barCount(song);
    barsWalked.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
    index->barsPerLine = song.barsPerLine;
    index->firstLineBarsPerLine = song.firstLineBarsPerLine;
    index->manualLineBreaks = song.manualLineBreaks;
    index->timeSig = TimeSig{song.timeSigNumerator, song.timeSigDenominator};
    index->barsData = song.bars.identity();
    index->barCount = song.bars.size();
    if (n > 0) {
        index->firstBar = song.bars.front();
        index->lastBar = song.bars.back();
    }
    index->starts = std::make_shared<const std::vector<int>>(berechneZeilenanfaenge(song));
    auto entries = std::make_shared<std::vector<SongLineIndex::BarEntry>>(static_cast<size_t>(n));
    std::vector<SongLineIndex::BarEntry>& bars = *entries;
    index->bars = entries;

    // Blocks never overlap and end before the next head, so the block covering a bar is the one of
    // the nearest head at or below it.
    for (int i = 0; i < n;) {
        const int length = multiRestLengthIn(song.bars, i).value_or(0);
        for (int k = i; k < i + length; ++k) {
            bars[static_cast<size_t>(k)].head = i;
        }
        i += std::max(length, 1);
    }

    const std::vector<int>& starts = *index->starts;
    auto slotCounts = std::make_shared<std::vector<int>>(starts.size(), 0);
    for (size_t line = 0; line < starts.size(); ++line) {
        const int end = line + 1 < starts.size() ? starts[line + 1] : n;
        for (int b = starts[line]; b < end; ++b) {
            bars[static_cast<size_t>(b)].line = static_cast<int>(line);
            (*slotCounts)[line] += index->startsSlot(b) ? 1 : 0;
        }
    }
    index->slotsPerLine = std::move(slotCounts);

    // Each line's start in beats, summed bar by bar from the first as barStartBeat sums them.
    auto metres = std::make_shared<std::vector<LineMetre>>();
    metres->reserve(starts.size());
    {
        TimeSig sig{song.timeSigNumerator, song.timeSigDenominator};
        double beat = 0.0;
        size_t line = 0;
        for (int b = 0; b < n; ++b) {
            if (line < starts.size() && starts[line] == b) {
                metres->push_back(LineMetre{beat, sig});
                ++line;
            }
            const Bar& bar = barAtIndex(song, b);
            if (bar.hasTimeSigChange()) {
                sig = TimeSig{*bar.timeSigNum, *bar.timeSigDen};
            }
            beat += lengthInBeats(sig);
        }
    }
    index->metres = std::move(metres);

    const auto markable = [&](int b) { return !barAtIndex(song, b).hidden && index->startsSlot(b); };
    int previous = -1;
    for (int b = 0; b < n; ++b) {
        previous = markable(b) ? b : previous;
        bars[static_cast<size_t>(b)].previousMarkable = previous;
    }
    int next = -1;
    for (int b = n - 1; b >= 0; --b) {
        next = markable(b) ? b : next;
        bars[static_cast<size_t>(b)].nextMarkable = next;
    }
    return index;
}

// The index of the song, made on the first question about it (the cache of line starts and more).
const SongLineIndex& zeilenanfaengeSpeicher(const Song& song)
{
    std::shared_ptr<const SongLineIndex>& slot = song.derived.lineIndex;
    if (!slot || !slot->madeFrom(song)) {
        slot = buildLineIndex(song);
    }
    return *slot;
}

}  // namespace

std::uint64_t barsWalkedForLineIndexes() { return barsWalked.load(std::memory_order_relaxed); }

void carryLineIndex(const Song& before, const Song& after)
{
    const std::shared_ptr<const SongLineIndex>& had = before.derived.lineIndex;
    if (!had || after.derived.lineIndex || !had->madeFrom(before) || before.bars.size() != after.bars.size() ||
        before.barsPerLine != after.barsPerLine || before.firstLineBarsPerLine != after.firstLineBarsPerLine ||
        before.manualLineBreaks != after.manualLineBreaks || before.timeSigNumerator != after.timeSigNumerator ||
        before.timeSigDenominator != after.timeSigDenominator)
        return;
    // A replaced bar keeps the lines when it breaks, heads a rest and hides as the bar it replaces.
    for (size_t i = after.bars.nextDifference(before.bars, 0); i < after.bars.size();
         i = after.bars.nextDifference(before.bars, i + 1)) {
        const Bar& a = *before.bars[i];
        const Bar& b = *after.bars[i];
        if (a.breakAfter != b.breakAfter || a.multiRestCount != b.multiRestCount || a.hidden != b.hidden ||
            a.timeSigNum != b.timeSigNum || a.timeSigDen != b.timeSigDen)
            return;
    }
    auto index = std::make_shared<SongLineIndex>();
    index->barsPerLine = after.barsPerLine;
    index->firstLineBarsPerLine = after.firstLineBarsPerLine;
    index->manualLineBreaks = after.manualLineBreaks;
    index->timeSig = had->timeSig;
    index->barsData = after.bars.identity();
    index->barCount = after.bars.size();
    if (!after.bars.empty()) {
        index->firstBar = after.bars.front();
        index->lastBar = after.bars.back();
    }
    index->starts = had->starts;
    index->slotsPerLine = had->slotsPerLine;
    index->bars = had->bars;
    index->metres = had->metres;
    after.derived.lineIndex = std::move(index);
}

LineStarts lineStarts(const Song& song)
{
    return zeilenanfaengeSpeicher(song).starts;
}

LineMetre lineMetre(const Song& song, int line)
{
    const SongLineIndex& index = zeilenanfaengeSpeicher(song);
    if (line < 0 || static_cast<size_t>(line) >= index.metres->size()) {
        return LineMetre{0.0, TimeSig{song.timeSigNumerator, song.timeSigDenominator}};
    }
    return (*index.metres)[static_cast<size_t>(line)];
}

int lineCount(const Song& song)
{
    return static_cast<int>(zeilenanfaengeSpeicher(song).starts->size());
}

int firstBarOfLine(const Song& song, int line)
{
    const std::vector<int>& starts = *zeilenanfaengeSpeicher(song).starts;
    const int count = static_cast<int>(starts.size());
    if (count == 0 || line <= 0) {
        return 0;
    }
    if (line < count) {
        return starts[static_cast<size_t>(line)];
    }
    return barCount(song);
}

int barsInLine(const Song& song, int line)
{
    const std::vector<int>& starts = *zeilenanfaengeSpeicher(song).starts;
    const int count = static_cast<int>(starts.size());
    if (line < 0 || line >= count) {
        return 0;
    }
    const int next = line + 1 < count ? starts[static_cast<size_t>(line) + 1] : barCount(song);
    return next - starts[static_cast<size_t>(line)];
}

namespace {

// The line of a bar: 0 without lines or below the first bar, the last line past the last bar.
int lineAt(const SongLineIndex& index, int bar)
{
    if (index.starts->empty() || bar < 0) {
        return 0;
    }
    if (static_cast<size_t>(bar) >= index.bars->size()) {
        return static_cast<int>(index.starts->size()) - 1;
    }
    return index.entry(bar).line;
}

}  // namespace

int lineOfBar(const Song& song, int bar)
{
    return lineAt(zeilenanfaengeSpeicher(song), bar);
}

int colOfBar(const Song& song, int bar)
{
    const SongLineIndex& index = zeilenanfaengeSpeicher(song);
    if (index.starts->empty() || bar < 0) {
        return bar;
    }
    return bar - (*index.starts)[static_cast<size_t>(lineAt(index, bar))];
}

std::vector<int> slotHeadsInLine(const Song& song, int line)
{
    std::vector<int> heads;
    const SongLineIndex& index = zeilenanfaengeSpeicher(song);
    const std::vector<int>& starts = *index.starts;
    if (line < 0 || line >= static_cast<int>(starts.size())) {
        return heads;
    }
    const auto l = static_cast<size_t>(line);
    const int end = l + 1 < starts.size() ? starts[l + 1] : barCount(song);
    heads.reserve(static_cast<size_t>((*index.slotsPerLine)[l]));
    for (int b = starts[l]; b < end; ++b) {
        if (index.startsSlot(b)) {
            heads.push_back(b);
        }
    }
    return heads;
}

int slotsInLine(const Song& song, int line)
{
    const SongLineIndex& index = zeilenanfaengeSpeicher(song);
    if (line < 0 || line >= static_cast<int>(index.slotsPerLine->size())) {
        return 0;
    }
    return (*index.slotsPerLine)[static_cast<size_t>(line)];
}

namespace {

template <typename Bars>
std::optional<int> multiRestLengthOf(const Bars& bars, int i)
{
    const int size = static_cast<int>(bars.size());
    if (i < 0 || i >= size) {
        return std::nullopt;
    }
    const Bar& head = *bars[static_cast<size_t>(i)];
    if (!isHead(head)) {
        return std::nullopt;
    }
    int length = *head.multiRestCount;
    if (length > size - i) {
        length = size - i;
    }
    for (int k = i + 1; k < i + length; ++k) {
        if (isHead(*bars[static_cast<size_t>(k)])) {
            length = k - i;
            break;
        }
    }
    return length > 1 ? std::optional<int>(length) : std::nullopt;
}

template <typename Bars>
bool soundedIntoAtItsEnd(const Bars& bars, int i)
{
    const std::optional<int> length = multiRestLengthOf(bars, i);
    if (!length || i + *length >= static_cast<int>(bars.size())) {
        return false;
    }
    const std::vector<ChordBar>& chords = bars[static_cast<size_t>(i + *length)]->chordBars;
    if (chords.empty()) {
        return false;
    }
    const ChordBar& first = chords.front();
    return std::isfinite(first.preExtension) && first.preExtension > 0.0 && std::abs(first.startBeat) <= kEps;
}

}  // namespace

std::optional<int> multiRestLengthIn(const std::vector<BarPtr>& bars, int i)
{
    return multiRestLengthOf(bars, i);
}

std::optional<int> multiRestLengthIn(const BarList& bars, int i)
{
    return multiRestLengthOf(bars, i);
}

bool restSoundedIntoAtItsEnd(const std::vector<BarPtr>& bars, int i)
{
    return soundedIntoAtItsEnd(bars, i);
}

bool restSoundedIntoAtItsEnd(const BarList& bars, int i)
{
    return soundedIntoAtItsEnd(bars, i);
}

BarPtr restWithoutItsLastBar(const BarPtr& head, int length)
{
    return length > 2 ? head->copyShared({.multiRestCount = length - 1}) : head->copyShared({.clearMultiRest = true});
}

std::optional<int> multiRestHeadOf(const Song& song, int bar)
{
    if (bar < 0 || bar >= barCount(song)) {
        return std::nullopt;
    }
    const int head = zeilenanfaengeSpeicher(song).entry(bar).head;
    return head >= 0 ? std::optional<int>(head) : std::nullopt;
}

bool isCoveredByMultiRest(const Song& song, int bar)
{
    const std::optional<int> head = multiRestHeadOf(song, bar);
    return head.has_value() && *head != bar;
}

int slotEndBar(const Song& song, int bar)
{
    const std::optional<int> head = multiRestHeadOf(song, bar);
    return head ? *head + multiRestLengthIn(song.bars, *head).value_or(1) - 1 : bar;
}

std::set<int> withWholeMultiRests(const Song& song, const std::set<int>& bars)
{
    std::set<int> out = bars;
    for (int b : bars) {
        const std::optional<int> head = multiRestHeadOf(song, b);
        if (!head)
            continue;
        const int length = multiRestLengthIn(song.bars, *head).value_or(1);
        for (int i = *head; i < *head + length; ++i)
            out.insert(i);
    }
    return out;
}

bool mayBeHidden(const Song& song, int bar)
{
    return bar >= 0 && bar < barCount(song) && barAtIndex(song, bar).isBlank() && !multiRestHeadOf(song, bar) &&
           !carriesFormSign(song, bar);
}

std::optional<MultiRestBlock> multiRestBlockReason(const Song& song, int first, int count)
{
    if (count < 2) {
        return MultiRestBlock::tooShort;
    }
    if (first < 0) {
        return MultiRestBlock::outOfRange;
    }
    const int n = barCount(song);
    if (static_cast<std::int64_t>(first) + count > n) {
        return MultiRestBlock::outOfRange;
    }
    const int last = first + count - 1;
    for (int i = first; i <= last; ++i) {
        const Bar& bar = barAtIndex(song, i);
        if (!bar.isBlankForMultiRest()) {
            return MultiRestBlock::notBlank;
        }
        if (bar.hidden) {
            return MultiRestBlock::hidden;
        }
        if (isHead(bar) || isCoveredByMultiRest(song, i)) {
            return MultiRestBlock::alreadyMultiRest;
        }
        if (i > first) {
            if (bar.hasTimeSigChange()) {
                return MultiRestBlock::timeSigChange;
            }
            if (bar.sectionLabel.has_value()) {
                return MultiRestBlock::sectionLabel;
            }
            if (bar.segnoMarker || bar.codaMarker) {
                return MultiRestBlock::marker;
            }
            if (bar.leadingRepeat) {
                return MultiRestBlock::barline;
            }
        }
        if (i < last) {
            if (bar.endBarline != Barline::normal) {
                return MultiRestBlock::barline;
            }
            if (bar.jumpInstruction.has_value()) {
                return MultiRestBlock::jumpInstruction;
            }
            if (bar.fineMarker) {
                return MultiRestBlock::marker;
            }
            if (bar.breakAfter) {
                return MultiRestBlock::lineBreak;
            }
        }
    }
    if (zeilenanfaengeSpeicher(song).endingBarIn(song, first, last)) {
        return MultiRestBlock::volta;
    }
    return std::nullopt;
}

std::vector<BarPtr> dissolveDirtyMultiRests(std::vector<BarPtr> bars)
{
    const int size = static_cast<int>(bars.size());
    for (int i = 0; i < size; ++i) {
        const std::optional<int> length = multiRestLengthIn(bars, i);
        if (!length) {
            continue;
        }
        const int end = std::min(i + *length, size);
        const bool hasContent = std::any_of(bars.begin() + i, bars.begin() + end, [](const BarPtr& bar) {
            return !bar->notes.empty() || !bar->chordBars.empty();
        });
        if (hasContent) {
            bars[static_cast<size_t>(i)] = bars[static_cast<size_t>(i)]->copyShared({.clearMultiRest = true});
        } else if (soundedIntoAtItsEnd(bars, i)) {
            bars[static_cast<size_t>(i)] = restWithoutItsLastBar(bars[static_cast<size_t>(i)], *length);
        }
    }
    return bars;
}

std::optional<int> nextMarkableBar(const Song& song, int start, int step)
{
    // A step of 0 would never leave the start bar.
    if (step == 0) {
        return std::nullopt;
    }
    const std::int64_t n = barCount(song);
    const SongLineIndex& index = zeilenanfaengeSpeicher(song);
    std::int64_t k = static_cast<std::int64_t>(start) + step;
    if (k < 0 || k >= n) {
        return std::nullopt;
    }
    const SongLineIndex::BarEntry& at = index.entry(static_cast<int>(k));
    if (step == 1 || step == -1) {
        const int found = step == 1 ? at.nextMarkable : at.previousMarkable;
        return found >= 0 ? std::optional<int>(found) : std::nullopt;
    }
    for (; k >= 0 && k < n; k += step) {
        if (index.entry(static_cast<int>(k)).nextMarkable == k) {
            return static_cast<int>(k);
        }
    }
    return std::nullopt;
}

BarMarking stepBarMarking(const Song& song, int anchor, bool extend, int focus, int direction)
{
    const int target = nextMarkableBar(song, focus, direction).value_or(focus);
    if (!extend) {
        return {target, target, {target}};
    }
    BarMarking marking{anchor, target, {}};
    const std::int64_t last = std::max(anchor, target);
    for (std::int64_t b = std::min(anchor, target); b <= last; ++b) {
        marking.takte.insert(static_cast<int>(b));
    }
    return marking;
}
