#include "model/song_lines.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 12> kMultiRestBlockNames{
    "tooShort",      "outOfRange", "notBlank",        "hidden",       "alreadyMultiRest", "barline",
    "timeSigChange", "marker",     "jumpInstruction", "sectionLabel", "lineBreak",        "volta"};

int barCount(const Song& song)
{
    return static_cast<int>(song.bars.size());
}

const Bar& barAtIndex(const Song& song, int i)
{
    return *song.bars[static_cast<size_t>(i)];
}

bool isHead(const Bar& bar)
{
    return bar.multiRestCount.has_value() && *bar.multiRestCount > 1;
}

}  // namespace

QString valueName(MultiRestBlock value)
{
    const auto index = static_cast<size_t>(value);
    if (index >= kMultiRestBlockNames.size()) {
        return QStringLiteral("?");
    }
    const std::string_view name = kMultiRestBlockNames[index];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString debugText(MultiRestBlock value)
{
    return QLatin1StringView("MultiRestBlock.") + valueName(value);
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
// remembers the line settings and the bar list it was made from (its address, length, first and last
// bar, the two held so that no other bar can take their addresses); a song changed in place in one of
// these ways before the next question gets a new index. These checks cost the same for every song
// size. A bar replaced in place in the middle of the list of a song that was already asked about is
// not noticed: songs are immutable once shared, and a song being built is asked about when it is
// complete.
struct SongLineIndex {
    int barsPerLine = 0;
    std::optional<int> firstLineBarsPerLine{};
    bool manualLineBreaks = false;
    const BarPtr* barsData = nullptr;
    size_t barCount = 0;
    BarPtr firstBar{};
    BarPtr lastBar{};

    LineStarts starts{};
    std::vector<int> slotsPerLine{};
    // The multi-bar rest blocks: head and effective length, heads ascending. Blocks never overlap.
    std::vector<std::pair<int, int>> blocks{};
    // Maximal runs of bars that are not markable (hidden bars and followers), as first and last bar,
    // ascending.
    std::vector<std::pair<int, int>> unmarkable{};

    bool madeFrom(const Song& song) const
    {
        return barsPerLine == song.barsPerLine && firstLineBarsPerLine == song.firstLineBarsPerLine &&
               manualLineBreaks == song.manualLineBreaks && barCount == song.bars.size() &&
               barsData == song.bars.data() &&
               (barCount == 0 || (song.bars.front() == firstBar && song.bars.back() == lastBar));
    }

    // The block that covers the bar (its head is at or below it), or null.
    const std::pair<int, int>* blockCovering(int bar) const
    {
        auto it = std::upper_bound(blocks.begin(), blocks.end(), bar,
                                   [](int b, const std::pair<int, int>& block) { return b < block.first; });
        if (it == blocks.begin()) {
            return nullptr;
        }
        --it;
        return bar < it->first + it->second ? &*it : nullptr;
    }

    // The run of unmarkable bars that holds the bar, or null.
    const std::pair<int, int>* unmarkableRunOf(int bar) const
    {
        auto it = std::upper_bound(unmarkable.begin(), unmarkable.end(), bar,
                                   [](int b, const std::pair<int, int>& run) { return b < run.first; });
        if (it == unmarkable.begin()) {
            return nullptr;
        }
        --it;
        return bar <= it->second ? &*it : nullptr;
    }

    // Calls f(head) for every slot of bars first … end − 1, in ascending order.
    template <typename F>
    void forEachSlot(int first, int end, F&& f) const
    {
        int b = first;
        if (const std::pair<int, int>* block = blockCovering(b); block && block->first < b) {
            b = block->first + block->second;  // a follower starts no slot
        }
        auto next = std::lower_bound(blocks.begin(), blocks.end(), b,
                                     [](const std::pair<int, int>& block, int bar) { return block.first < bar; });
        while (b < end) {
            f(b);
            if (next != blocks.end() && next->first == b) {
                b += next->second;
                ++next;
            } else {
                ++b;
            }
        }
    }
};

namespace {

std::shared_ptr<const SongLineIndex> buildLineIndex(const Song& song)
{
    auto index = std::make_shared<SongLineIndex>();
    const int n = barCount(song);
    index->barsPerLine = song.barsPerLine;
    index->firstLineBarsPerLine = song.firstLineBarsPerLine;
    index->manualLineBreaks = song.manualLineBreaks;
    index->barsData = song.bars.data();
    index->barCount = song.bars.size();
    if (n > 0) {
        index->firstBar = song.bars.front();
        index->lastBar = song.bars.back();
    }
    index->starts = std::make_shared<const std::vector<int>>(berechneZeilenanfaenge(song));

    for (int i = 0; i < n;) {
        if (const std::optional<int> length = multiRestLengthIn(song.bars, i)) {
            index->blocks.emplace_back(i, *length);
            i += *length;
        } else {
            ++i;
        }
    }

    auto block = index->blocks.begin();
    for (int b = 0; b < n; ++b) {
        while (block != index->blocks.end() && block->first + block->second <= b) {
            ++block;
        }
        const bool follower = block != index->blocks.end() && block->first < b;
        if (barAtIndex(song, b).hidden || follower) {
            if (!index->unmarkable.empty() && index->unmarkable.back().second == b - 1) {
                index->unmarkable.back().second = b;
            } else {
                index->unmarkable.emplace_back(b, b);
            }
        }
    }

    const std::vector<int>& starts = *index->starts;
    index->slotsPerLine.reserve(starts.size());
    for (size_t line = 0; line < starts.size(); ++line) {
        const int end = line + 1 < starts.size() ? starts[line + 1] : n;
        int count = 0;
        index->forEachSlot(starts[line], end, [&count](int) { ++count; });
        index->slotsPerLine.push_back(count);
    }
    return index;
}

const SongLineIndex& lineIndex(const Song& song)
{
    std::shared_ptr<const SongLineIndex>& slot = song.derived.lineIndex;
    if (!slot || !slot->madeFrom(song)) {
        slot = buildLineIndex(song);
    }
    return *slot;
}

}  // namespace

LineStarts lineStarts(const Song& song)
{
    return lineIndex(song).starts;
}

int lineCount(const Song& song)
{
    return static_cast<int>(lineIndex(song).starts->size());
}

int firstBarOfLine(const Song& song, int line)
{
    const std::vector<int>& starts = *lineIndex(song).starts;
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
    const std::vector<int>& starts = *lineIndex(song).starts;
    const int count = static_cast<int>(starts.size());
    if (line < 0 || line >= count) {
        return 0;
    }
    const int next = line + 1 < count ? starts[static_cast<size_t>(line) + 1] : barCount(song);
    return next - starts[static_cast<size_t>(line)];
}

namespace {

// The greatest line whose start is at or before the bar, or −1. The starts increase strictly.
int lineIndexOf(const std::vector<int>& starts, int bar)
{
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), bar) - starts.begin()) - 1;
}

}  // namespace

int lineOfBar(const Song& song, int bar)
{
    return std::max(lineIndexOf(*lineIndex(song).starts, bar), 0);
}

int colOfBar(const Song& song, int bar)
{
    const std::vector<int>& starts = *lineIndex(song).starts;
    const int line = lineIndexOf(starts, bar);
    return line < 0 ? bar : bar - starts[static_cast<size_t>(line)];
}

std::vector<int> slotHeadsInLine(const Song& song, int line)
{
    std::vector<int> heads;
    const SongLineIndex& index = lineIndex(song);
    const std::vector<int>& starts = *index.starts;
    if (line < 0 || line >= static_cast<int>(starts.size())) {
        return heads;
    }
    const int first = starts[static_cast<size_t>(line)];
    const int end = line + 1 < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(line) + 1] : barCount(song);
    heads.reserve(static_cast<size_t>(index.slotsPerLine[static_cast<size_t>(line)]));
    index.forEachSlot(first, end, [&heads](int head) { heads.push_back(head); });
    return heads;
}

int slotsInLine(const Song& song, int line)
{
    const SongLineIndex& index = lineIndex(song);
    if (line < 0 || line >= static_cast<int>(index.slotsPerLine.size())) {
        return 0;
    }
    return index.slotsPerLine[static_cast<size_t>(line)];
}

std::optional<int> multiRestLengthIn(const std::vector<BarPtr>& bars, int i)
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

std::optional<int> multiRestHeadOf(const Song& song, int bar)
{
    if (bar < 0 || bar >= barCount(song)) {
        return std::nullopt;
    }
    // Blocks never overlap and end before the next head, so the block covering the bar is the one of
    // the nearest head at or below it.
    if (const std::pair<int, int>* block = lineIndex(song).blockCovering(bar)) {
        return block->first;
    }
    return std::nullopt;
}

bool isCoveredByMultiRest(const Song& song, int bar)
{
    const std::optional<int> head = multiRestHeadOf(song, bar);
    return head.has_value() && *head != bar;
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
    // Some bar of the range lies inside an ending's bars when the two ranges overlap.
    const auto overlaps = [first, last](int lo, int hi) { return std::max(first, lo) <= std::min(last, hi); };
    for (const VoltaPair& pair : song.voltaPairs) {
        for (const VoltaEnding& ending : pair.endings) {
            if (overlaps(ending.firstBar, ending.lastBar) ||
                (ending.hasSecondSegment() && overlaps(*ending.firstBar2, *ending.lastBar2))) {
                return MultiRestBlock::volta;
            }
        }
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
    const SongLineIndex& index = lineIndex(song);
    std::int64_t k = static_cast<std::int64_t>(start) + step;
    while (k >= 0 && k < n) {
        const std::pair<int, int>* run = index.unmarkableRunOf(static_cast<int>(k));
        if (!run) {
            return static_cast<int>(k);
        }
        // Single steps leave a whole run of hidden bars and followers at once.
        if (step == 1) {
            k = static_cast<std::int64_t>(run->second) + 1;
        } else if (step == -1) {
            k = static_cast<std::int64_t>(run->first) - 1;
        } else {
            k += step;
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
