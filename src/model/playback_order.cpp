#include "model/playback_order.h"

#include <QLatin1StringView>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kNone = -1;

int barCount(const Song& song)
{
    return static_cast<int>(song.bars.size());
}

bool isRepeatEnd(const Bar& bar)
{
    return bar.endBarline == Barline::repeatEnd || bar.endBarline == Barline::repeatBoth;
}

bool isRepeatStartIn(const std::vector<BarPtr>& bars, int b)
{
    if (b < 0 || b >= static_cast<int>(bars.size())) {
        return false;
    }
    if (bars[static_cast<size_t>(b)]->leadingRepeat) {
        return true;
    }
    if (b == 0) {
        return false;
    }
    const Barline before = bars[static_cast<size_t>(b) - 1]->endBarline;
    return before == Barline::repeatStart || before == Barline::repeatBoth;
}

struct VoltaSlot {
    int pair = kNone;
    int ending = kNone;
};

// The ending of every bar, found once: the first pair and ending (list order) holding the bar wins.
// "Next unclaimed bar" links keep the fill linear however many endings span the same bars.
std::vector<VoltaSlot> voltaSlots(const Song& song)
{
    const int n = barCount(song);
    std::vector<VoltaSlot> table(static_cast<size_t>(n));
    if (n == 0 || song.voltaPairs.empty()) {
        return table;
    }
    std::vector<int> nextFree(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        nextFree[static_cast<size_t>(i)] = i;
    }
    const auto find = [&nextFree](int x) {
        int root = x;
        while (nextFree[static_cast<size_t>(root)] != root) {
            root = nextFree[static_cast<size_t>(root)];
        }
        while (nextFree[static_cast<size_t>(x)] != root) {
            const int next = nextFree[static_cast<size_t>(x)];
            nextFree[static_cast<size_t>(x)] = root;
            x = next;
        }
        return root;
    };
    const auto claim = [&](int first, int last, VoltaSlot slot) {
        const int lo = std::max(first, 0);
        const int hi = std::min(last, n - 1);
        for (int b = lo > hi ? n : find(lo); b <= hi; b = find(b + 1)) {
            table[static_cast<size_t>(b)] = slot;
            nextFree[static_cast<size_t>(b)] = b + 1;
        }
    };
    for (size_t p = 0; p < song.voltaPairs.size(); ++p) {
        const std::vector<VoltaEnding>& endings = song.voltaPairs[p].endings;
        for (size_t e = 0; e < endings.size(); ++e) {
            const VoltaSlot slot{static_cast<int>(p), static_cast<int>(e)};
            claim(endings[e].firstBar, endings[e].lastBar, slot);
            if (endings[e].hasSecondSegment()) {
                claim(*endings[e].firstBar2, *endings[e].lastBar2, slot);
            }
        }
    }
    return table;
}

bool isDaCapo(JumpInstruction jump)
{
    return jump == JumpInstruction::dc || jump == JumpInstruction::dcAlFine || jump == JumpInstruction::dcAlCoda;
}

bool isDalSegno(JumpInstruction jump)
{
    return jump == JumpInstruction::ds || jump == JumpInstruction::dsAlFine || jump == JumpInstruction::dsAlCoda;
}

}  // namespace

QString valueName(PlaybackJump value)
{
    switch (value) {
    case PlaybackJump::wiederholung:
        return QStringLiteral("wiederholung");
    case PlaybackJump::daCapo:
        return QStringLiteral("daCapo");
    case PlaybackJump::dalSegno:
        return QStringLiteral("dalSegno");
    case PlaybackJump::zurCoda:
        return QStringLiteral("zurCoda");
    }
    return QStringLiteral("?");
}

QString debugText(PlaybackJump value)
{
    return QLatin1StringView("PlaybackJump.") + valueName(value);
}

std::optional<PlaybackJump> DetailedPlaybackOrder::jumpAt(int position) const
{
    const auto it = std::lower_bound(jumps.begin(), jumps.end(), position,
                                     [](const std::pair<int, PlaybackJump>& entry, int pos) { return entry.first < pos; });
    if (it != jumps.end() && it->first == position) {
        return it->second;
    }
    return std::nullopt;
}

std::optional<VoltaInfo> voltaInfoAt(const Song& song, int bar)
{
    const auto holds = [bar](int first, int last) { return first <= bar && bar <= last; };
    for (const VoltaPair& pair : song.voltaPairs) {
        for (size_t e = 0; e < pair.endings.size(); ++e) {
            const VoltaEnding& ending = pair.endings[e];
            if (holds(ending.firstBar, ending.lastBar) ||
                (ending.hasSecondSegment() && holds(*ending.firstBar2, *ending.lastBar2))) {
                return VoltaInfo{ending, e + 1 == pair.endings.size()};
            }
        }
    }
    return std::nullopt;
}

bool isRepeatStartAt(const Song& song, int bar)
{
    return isRepeatStartIn(song.bars, bar);
}

DetailedPlaybackOrder expandPlaybackOrderDetailed(const Song& song)
{
    DetailedPlaybackOrder result;
    const int n = barCount(song);
    if (n == 0) {
        return result;
    }

    // Everything a step asks about the song, looked up once so that a step costs constant time.
    std::vector<char> repeatStart(static_cast<size_t>(n));
    std::vector<int> repeatStartAtOrBelow(static_cast<size_t>(n));
    int segno = kNone;
    int coda = kNone;
    for (int b = 0; b < n; ++b) {
        const Bar& bar = *song.bars[static_cast<size_t>(b)];
        repeatStart[static_cast<size_t>(b)] = isRepeatStartIn(song.bars, b) ? 1 : 0;
        repeatStartAtOrBelow[static_cast<size_t>(b)] =
            repeatStart[static_cast<size_t>(b)] ? b : (b > 0 ? repeatStartAtOrBelow[static_cast<size_t>(b) - 1] : kNone);
        if (segno == kNone && bar.segnoMarker) {
            segno = b;
        }
        if (coda == kNone && bar.codaMarker) {
            coda = b;
        }
    }
    const std::vector<VoltaSlot> voltas = voltaSlots(song);

    const std::int64_t stepLimit = 64 * static_cast<std::int64_t>(n) + 128;
    std::int64_t steps = 0;
    int r = 0;
    int pass = 1;
    int currentRepeatStart = kNone;
    bool afterJump = false;
    bool alFine = false;
    bool alCoda = false;
    bool afterCoda = false;
    std::vector<int> passCounters(static_cast<size_t>(n), 0);
    std::vector<char> jumpTaken(static_cast<size_t>(n), 0);

    const auto recordJump = [&result](PlaybackJump jump) {
        result.jumps.emplace_back(static_cast<int>(result.order.size()), jump);
    };

    while (r < n) {
        if (++steps > stepLimit) {
            result.abgebrochen = true;
            return result;
        }
        const auto ri = static_cast<size_t>(r);
        const Bar& bar = *song.bars[ri];

        if (repeatStart[ri] && currentRepeatStart != r) {
            currentRepeatStart = r;
            pass = 1;
        }

        if (const VoltaSlot slot = voltas[ri]; slot.pair != kNone) {
            const std::vector<VoltaEnding>& endings = song.voltaPairs[static_cast<size_t>(slot.pair)].endings;
            const VoltaEnding& ending = endings[static_cast<size_t>(slot.ending)];
            const bool sounds = afterJump ? static_cast<size_t>(slot.ending) + 1 == endings.size()
                                          : ending.passes.empty() ||
                                                std::find(ending.passes.begin(), ending.passes.end(), pass) !=
                                                    ending.passes.end();
            if (!sounds) {
                ++r;
                continue;
            }
        }

        result.order.push_back(r);

        if (alFine && bar.fineMarker) {
            return result;
        }

        if (!afterJump && isRepeatEnd(bar)) {
            const int reached = ++passCounters[ri];
            const int passesOfRepeat = bar.repeatCount >= 2 ? bar.repeatCount : 2;
            if (reached < passesOfRepeat) {
                const int lowerBound = afterCoda ? coda : 0;
                const int below = repeatStartAtOrBelow[ri];
                const int target = below >= lowerBound ? below : lowerBound;
                int nextPass = reached + 1;
                // A middle ending that closes with its own repeat (1. :| 2. :| 3.) sends the section
                // back for its next pass: counting from this bar's own counter would pick the same
                // ending again and never reach the ones after it.
                const VoltaSlot slot = voltas[ri];
                const bool closesMiddleEnding =
                    slot.pair != kNone &&
                    static_cast<size_t>(slot.ending) + 1 < song.voltaPairs[static_cast<size_t>(slot.pair)].endings.size();
                if (closesMiddleEnding && target == currentRepeatStart && pass >= nextPass) {
                    nextPass = pass + 1;
                }
                recordJump(PlaybackJump::wiederholung);
                currentRepeatStart = target;
                pass = nextPass;
                r = target;
                continue;
            }
            pass = 1;
        }

        if (bar.jumpInstruction) {
            const JumpInstruction jump = *bar.jumpInstruction;
            if (jump == JumpInstruction::toCoda) {
                if (alCoda && coda != kNone) {
                    recordJump(PlaybackJump::zurCoda);
                    std::fill(passCounters.begin() + coda, passCounters.end(), 0);
                    afterJump = false;
                    currentRepeatStart = kNone;
                    pass = 1;
                    alCoda = false;
                    afterCoda = true;
                    r = coda;
                    continue;
                }
            } else if (!jumpTaken[ri]) {
                const bool daCapo = isDaCapo(jump);
                const int target = daCapo ? 0 : segno;
                if (daCapo || (isDalSegno(jump) && segno != kNone)) {
                    jumpTaken[ri] = 1;
                    alFine = jump == JumpInstruction::dcAlFine || jump == JumpInstruction::dsAlFine;
                    alCoda = jump == JumpInstruction::dcAlCoda || jump == JumpInstruction::dsAlCoda;
                    recordJump(daCapo ? PlaybackJump::daCapo : PlaybackJump::dalSegno);
                    afterJump = true;
                    pass = 1;
                    r = target;
                    continue;
                }
            }
        }

        ++r;
    }
    return result;
}

std::vector<int> expandPlaybackOrder(const Song& song)
{
    return expandPlaybackOrderDetailed(song).order;
}
