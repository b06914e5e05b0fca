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

// The nearest bar at or below `bar` whose block length is present, with that length.
struct HeadHit {
    int head = -1;
    int length = 0;
};

HeadHit nearestHeadAtOrBelow(const std::vector<BarPtr>& bars, int bar)
{
    for (int k = bar; k >= 0; --k) {
        if (const std::optional<int> length = multiRestLengthIn(bars, k)) {
            return {k, *length};
        }
    }
    return {};
}

// What the line starts depend on, checked on every cache hit. The entry holds its bars, so no other
// bar can be built at one of their addresses while it lives: equal addresses mean the same bars.
struct LineCacheEntry {
    const Song* song = nullptr;
    int barsPerLine = 0;
    std::optional<int> firstLineBarsPerLine{};
    bool manualLineBreaks = false;
    std::vector<BarPtr> bars{};
    LineStarts starts{};

    bool matches(const Song& s) const
    {
        if (song != &s || barsPerLine != s.barsPerLine || firstLineBarsPerLine != s.firstLineBarsPerLine ||
            manualLineBreaks != s.manualLineBreaks || bars.size() != s.bars.size()) {
            return false;
        }
        for (size_t i = 0; i < bars.size(); ++i) {
            if (bars[i].get() != s.bars[i].get()) {
                return false;
            }
        }
        return true;
    }
};

// A handful of songs is enough: the sheet asks about its current song, undo and redo about the
// neighbours.
constexpr size_t kLineCacheSize = 8;

std::vector<LineCacheEntry>& zeilenanfaengeSpeicher()
{
    static std::vector<LineCacheEntry> cache;
    return cache;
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

namespace {

// The cached starts without handing out a new reference; valid until the next cache look-up.
const LineStarts& cachedLineStarts(const Song& song)
{
    static const LineStarts kNoLines = std::make_shared<const std::vector<int>>();
    if (song.bars.empty()) {
        return kNoLines;
    }
    std::vector<LineCacheEntry>& cache = zeilenanfaengeSpeicher();
    for (size_t k = 0; k < cache.size(); ++k) {
        if (cache[k].matches(song)) {
            if (k > 0) {
                std::rotate(cache.begin(), cache.begin() + static_cast<std::ptrdiff_t>(k),
                            cache.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            }
            return cache.front().starts;
        }
    }
    // Entries of songs that are gone (or were changed in place) are dropped on the way.
    std::erase_if(cache, [&song](const LineCacheEntry& entry) { return entry.song == &song; });

    LineCacheEntry entry;
    entry.song = &song;
    entry.barsPerLine = song.barsPerLine;
    entry.firstLineBarsPerLine = song.firstLineBarsPerLine;
    entry.manualLineBreaks = song.manualLineBreaks;
    entry.bars = song.bars;
    entry.starts = std::make_shared<const std::vector<int>>(berechneZeilenanfaenge(song));
    cache.insert(cache.begin(), std::move(entry));
    if (cache.size() > kLineCacheSize) {
        cache.resize(kLineCacheSize);
    }
    return cache.front().starts;
}

}  // namespace

LineStarts lineStarts(const Song& song)
{
    return cachedLineStarts(song);
}

int lineCount(const Song& song)
{
    return static_cast<int>(cachedLineStarts(song)->size());
}

int firstBarOfLine(const Song& song, int line)
{
    const LineStarts& starts = cachedLineStarts(song);
    const int count = static_cast<int>(starts->size());
    if (count == 0 || line <= 0) {
        return 0;
    }
    if (line < count) {
        return (*starts)[static_cast<size_t>(line)];
    }
    return barCount(song);
}

int barsInLine(const Song& song, int line)
{
    const LineStarts& starts = cachedLineStarts(song);
    const int count = static_cast<int>(starts->size());
    if (line < 0 || line >= count) {
        return 0;
    }
    const int next = line + 1 < count ? (*starts)[static_cast<size_t>(line) + 1] : barCount(song);
    return next - (*starts)[static_cast<size_t>(line)];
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
    const LineStarts& starts = cachedLineStarts(song);
    return std::max(lineIndexOf(*starts, bar), 0);
}

int colOfBar(const Song& song, int bar)
{
    const LineStarts& starts = cachedLineStarts(song);
    const int line = lineIndexOf(*starts, bar);
    return line < 0 ? bar : bar - (*starts)[static_cast<size_t>(line)];
}

std::vector<int> slotHeadsInLine(const Song& song, int line)
{
    std::vector<int> heads;
    const int n = barCount(song);
    const int inLine = barsInLine(song, line);
    if (inLine <= 0) {
        return heads;
    }
    const int first = firstBarOfLine(song, line);
    const int end = std::min(first + inLine, n);
    // Walking forward with the nearest head seen so far answers multiRestHeadOf for every bar
    // of the line with one backward search.
    HeadHit current = first > 0 ? nearestHeadAtOrBelow(song.bars, first - 1) : HeadHit{};
    for (int b = first; b < end; ++b) {
        if (const std::optional<int> length = multiRestLengthIn(song.bars, b)) {
            current = {b, *length};
        }
        const bool follower = current.head >= 0 && current.head != b && b < current.head + current.length;
        if (!follower) {
            heads.push_back(b);
        }
    }
    return heads;
}

int slotsInLine(const Song& song, int line)
{
    return static_cast<int>(slotHeadsInLine(song, line).size());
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
    const HeadHit hit = nearestHeadAtOrBelow(song.bars, bar);
    if (hit.head >= 0 && bar < hit.head + hit.length) {
        return hit.head;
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
    const auto inRange = [](int j, int lo, int hi) { return lo <= j && j <= hi; };
    for (const VoltaPair& pair : song.voltaPairs) {
        for (const VoltaEnding& ending : pair.endings) {
            for (int j = first; j <= last; ++j) {
                if (inRange(j, ending.firstBar, ending.lastBar) ||
                    (ending.hasSecondSegment() && inRange(j, *ending.firstBar2, *ending.lastBar2))) {
                    return MultiRestBlock::volta;
                }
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
    for (std::int64_t k = static_cast<std::int64_t>(start) + step; k >= 0 && k < n; k += step) {
        const int bar = static_cast<int>(k);
        if (barAtIndex(song, bar).hidden) {
            continue;
        }
        const std::optional<int> head = multiRestHeadOf(song, bar);
        if (!head || *head == bar) {
            return bar;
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
