/*
 * Expands a song's written bars into the order in which they sound. ExpansionTables first works
 * out per bar what a step needs: repeat starts, segno, coda and the volta ending. Then expand
 * walks a bar index through the song, playing a bar or skipping it for its ending, and sends the
 * index back or on at repeats and jumps. Each such move is recorded in PlaybackJumps under the
 * position the next bar will take in the order.
 */
#include "model/playback_order.h"

#include "model/enum_names.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kNone = -1;

// An index outside the song gives false. Bar 0 has no bar before it, so only its own leading
// repeat can make it a start.
template <typename Bars>
bool isRepeatStartIn(const Bars& bars, int b)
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

// Indices into song.voltaPairs and that pair's endings; a pair of kNone means the bar lies in no
// ending.
struct VoltaSlot {
    int pair = kNone;
    int ending = kNone;
};

// The passes of every ending, sorted, so that a step asks in logarithmic time however many passes a
// file gives an ending. All in one list (a file may hold a hundred thousand endings): the endings
// pair by pair, ending by ending, each its own stretch of the list.
struct SortedPasses {
    std::vector<size_t> firstEndingOfPair{};
    std::vector<size_t> stretchStart{};  // per ending, and the end of the list last
    std::vector<int> passes{};

    // Two pairs whose endings have the passes {1, 2}, {3} and {1}, {2} give firstEndingOfPair {0,
    // 2}, stretchStart {0, 2, 3, 4, 5} and passes {1, 2, 3, 1, 2}.
    explicit SortedPasses(const Song& song)
    {
        firstEndingOfPair.reserve(song.voltaPairs.size());
        for (const VoltaPair& pair : song.voltaPairs) {
            firstEndingOfPair.push_back(stretchStart.size());
            for (const VoltaEnding& ending : pair.endings) {
                stretchStart.push_back(passes.size());
                passes.insert(passes.end(), ending.passes.begin(), ending.passes.end());
                // Sorts just the stretch added last; sorting from the front would mix the passes
                // of different endings.
                std::sort(passes.begin() + static_cast<std::ptrdiff_t>(stretchStart.back()), passes.end());
            }
        }
        // The closing entry lets soundsOn read stretchStart[ending + 1] for the last ending as
        // well.
        stretchStart.push_back(passes.size());
    }

    // The ending has no passes (it sounds on every pass) or lists this one.
    bool soundsOn(VoltaSlot slot, int pass) const
    {
        const size_t ending = firstEndingOfPair[static_cast<size_t>(slot.pair)] + static_cast<size_t>(slot.ending);
        const auto first = passes.begin() + static_cast<std::ptrdiff_t>(stretchStart[ending]);
        const auto last = passes.begin() + static_cast<std::ptrdiff_t>(stretchStart[ending + 1]);
        return first == last || (last - first <= 8 ? std::find(first, last, pass) != last
                                                   : std::binary_search(first, last, pass));
    }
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
    // One entry more than there are bars: index n links to itself for good and stands for "no
    // unclaimed bar left".
    std::vector<int> nextFree(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        nextFree[static_cast<size_t>(i)] = i;
    }
    // Follows the links to the first unclaimed bar at or after x, then points the entries passed
    // on the way straight at it, so that later searches are short.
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
        // An empty or out-of-range span starts at n, which is past hi, so the loop does not run.
        // In a song of 4 bars, claiming 1 to 2 and then 2 to 3 gives the second ending just bar 3.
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

// toCoda is in neither group; expand handles it apart.
bool isDalSegno(JumpInstruction jump)
{
    return jump == JumpInstruction::ds || jump == JumpInstruction::dsAlFine || jump == JumpInstruction::dsAlCoda;
}

}  // namespace

QString valueName(PlaybackJump value)
{
    return enum_names::qNameOf(enum_names::kPlaybackJump, value);
}

QString debugText(PlaybackJump value)
{
    return enum_names::qDebugTextOf(enum_names::kPlaybackJump, value);
}

// Positions must be non-negative and strictly increasing: a repeated one would raise the count
// while the iterators still meet it once, and an earlier one would break the checkpoints. The list
// grows only here, so its last byte always holds a jump.
void PlaybackJumps::add(int position, PlaybackJump jump)
{
    const auto at = static_cast<size_t>(position);
    if (kinds_.size() <= at) {
        kinds_.resize(at + 1, 0);
    }
    kinds_[at] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(jump) + 1);
    // Tested before the count goes up, so jumps 0, 64, 128 and so on get a checkpoint.
    if (count_ % 64 == 0) {
        checkpoints_.push_back(at);
    }
    ++count_;
}

size_t PlaybackJumps::nextFrom(size_t from) const
{
    while (from < kinds_.size() && kinds_[from] == 0) {
        ++from;
    }
    return from;
}

// Starts at the nearest checkpoint at or before k and walks on by at most 63 jumps: k = 130 starts
// from checkpoint 2 and takes 2 steps.
PlaybackJumps::value_type PlaybackJumps::operator[](size_t k) const
{
    size_t position = checkpoints_[k / 64];
    for (size_t skip = k % 64; skip > 0; --skip) {
        position = nextFrom(position + 1);
    }
    return {static_cast<int>(position), kindAt(position)};
}

std::optional<PlaybackJump> PlaybackJumps::at(int position) const
{
    if (position < 0 || static_cast<size_t>(position) >= kinds_.size() || kinds_[static_cast<size_t>(position)] == 0) {
        return std::nullopt;
    }
    return kindAt(static_cast<size_t>(position));
}

bool operator==(const PlaybackJumps& a, const std::vector<PlaybackJumps::value_type>& b)
{
    return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
}

// The sizes are compared first because this form of std::equal takes its length from a alone and
// would otherwise read past the end of b.
bool operator==(const PlaybackJumps& a, const PlaybackJumps& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::optional<PlaybackJump> DetailedPlaybackOrder::jumpAt(int position) const
{
    return jumps.at(position);
}

// Follows the same first-match rule as voltaSlots but scans the endings on each call, which suits
// single questions; the expansion uses the table.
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

namespace {

// What a step asks about the song, looked up once so that a step costs constant time.
struct ExpansionTables {
    explicit ExpansionTables(const Song& song) : passes(song)
    {
        const int n = barCount(song);
        repeatStart.resize(static_cast<size_t>(n));
        repeatStartAtOrBelow.resize(static_cast<size_t>(n));
        for (int b = 0; b < n; ++b) {
            const Bar& bar = *song.bars[static_cast<size_t>(b)];
            repeatStart[static_cast<size_t>(b)] = isRepeatStartIn(song.bars, b) ? 1 : 0;
            const int below = b > 0 ? repeatStartAtOrBelow[static_cast<size_t>(b) - 1] : kNone;
            // Carries the latest repeat start forward: starts at bars 2 and 5 of 7 bars give -1,
            // -1, 2, 2, 2, 5, 5.
            repeatStartAtOrBelow[static_cast<size_t>(b)] = repeatStart[static_cast<size_t>(b)] ? b : below;
            // The first segno counts and later ones are ignored; the coda below follows the same
            // rule.
            if (segno == kNone && bar.segnoMarker) {
                segno = b;
            }
            if (coda == kNone && bar.codaMarker) {
                coda = b;
            }
        }
        voltas = voltaSlots(song);
    }

    std::vector<char> repeatStart{};
    std::vector<int> repeatStartAtOrBelow{};
    int segno = kNone;
    int coda = kNone;
    std::vector<VoltaSlot> voltas{};
    SortedPasses passes;
};

// Runs the expansion into the result; true when the step limit ended it.
bool expand(const Song& song, const ExpansionTables& t, DetailedPlaybackOrder& result)
{
    const auto play = [&result](int bar) { result.order.push_back(bar); };
    // Called before the target bar is played, so the order's length is the position that bar will
    // get. A jump is only recorded after a bar was played in the same step, which keeps the
    // positions strictly increasing.
    const auto recordJump = [&result](PlaybackJump kind) {
        result.jumps.add(static_cast<int>(result.order.size()), kind);
    };
    const int n = barCount(song);
    // Computed in 64 bits so that a large bar count cannot overflow. Bars skipped for their volta
    // ending use up steps too.
    const std::int64_t stepLimit = 64 * static_cast<std::int64_t>(n) + 128;
    std::int64_t steps = 0;
    int r = 0;
    int pass = 1;
    int currentRepeatStart = kNone;
    bool afterJump = false;
    bool alFine = false;
    bool alCoda = false;
    bool afterCoda = false;
    // Counts, for each bar with a repeat end, how often the walk has reached it; jumpTaken lets
    // each D.C. or D.S. send the walk back once.
    std::vector<int> passCounters(static_cast<size_t>(n), 0);
    std::vector<char> jumpTaken(static_cast<size_t>(n), 0);

    while (r < n) {
        if (++steps > stepLimit) {
            return true;
        }
        const auto ri = static_cast<size_t>(r);
        const Bar& bar = *song.bars[ri];

        // Entering a new repeated section starts its passes at 1. A repeat sets currentRepeatStart
        // to its target before going back, so the pass number it chose survives this test.
        if (t.repeatStart[ri] && currentRepeatStart != r) {
            currentRepeatStart = r;
            pass = 1;
        }

        if (const VoltaSlot slot = t.voltas[ri]; slot.pair != kNone) {
            const size_t endings = song.voltaPairs[static_cast<size_t>(slot.pair)].endings.size();
            // After a D.C. or D.S. only the last ending of a pair sounds, whatever its passes;
            // before that, the current pass decides.
            const bool sounds =
                afterJump ? static_cast<size_t>(slot.ending) + 1 == endings : t.passes.soundsOn(slot, pass);
            if (!sounds) {
                ++r;
                continue;
            }
        }

        play(r);

        // Tested after the bar is played, so the bar with the Fine still sounds, and before its
        // repeat or jump is looked at. Without an al Fine jump the marker has no effect.
        if (alFine && bar.fineMarker) {
            return false;
        }

        // Repeats are not taken again after a D.C. or D.S. until the coda is reached. With a
        // repeatCount of 3 the first two arrivals go back, for passes 2 and 3, and the third goes
        // on.
        if (!afterJump && isRepeatEnd(bar)) {
            const int reached = ++passCounters[ri];
            const int passesOfRepeat = bar.repeatCount >= 2 ? bar.repeatCount : 2;
            if (reached < passesOfRepeat) {
                // After the exit to the coda a repeat must not lead back to bars before it.
                // Otherwise the bound is 0, which also turns a missing repeat start (-1) into the
                // start of the song.
                const int lowerBound = afterCoda ? t.coda : 0;
                const int below = t.repeatStartAtOrBelow[ri];
                const int target = below >= lowerBound ? below : lowerBound;
                int nextPass = reached + 1;
                // A middle ending that closes with its own repeat (1. :| 2. :| 3.) sends the section
                // back for its next pass: counting from this bar's own counter would pick the same
                // ending again and never reach the ones after it.
                const VoltaSlot slot = t.voltas[ri];
                const bool closesMiddleEnding =
                    slot.pair != kNone && static_cast<size_t>(slot.ending) + 1 <
                                              song.voltaPairs[static_cast<size_t>(slot.pair)].endings.size();
                // With a start at bar 0 and endings in bars 1, 2 and 3, bar 2 is first reached on
                // pass 2. Its own counter would ask for pass 2 again; this makes it 3, and the
                // order becomes 0, 1, 0, 2, 0, 3.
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

        // Reached only once the bar's repeat is used up, because a repeat that goes back has left
        // the step above. A D.C. on a repeat end therefore waits for the last pass.
        if (bar.jumpInstruction) {
            const JumpInstruction jump = *bar.jumpInstruction;
            if (jump == JumpInstruction::toCoda) {
                // Counts only during an al Coda replay in a song with a coda; otherwise the walk
                // plays on past the mark.
                if (alCoda && t.coda != kNone) {
                    recordJump(PlaybackJump::zurCoda);
                    // Bars from the coda on may have sounded before the jump. Clearing their
                    // counters, together with afterJump, lets the repeats there run in full.
                    std::fill(passCounters.begin() + t.coda, passCounters.end(), 0);
                    afterJump = false;
                    currentRepeatStart = kNone;
                    pass = 1;
                    alCoda = false;
                    afterCoda = true;
                    r = t.coda;
                    continue;
                }
            } else if (!jumpTaken[ri]) {
                const bool daCapo = isDaCapo(jump);
                const int target = daCapo ? 0 : t.segno;
                // A D.S. in a song without a segno is passed over, and the walk goes on to the
                // next bar.
                if (daCapo || (isDalSegno(jump) && t.segno != kNone)) {
                    jumpTaken[ri] = 1;
                    // Both flags are set anew at each jump, so a plain D.C. or D.S. cancels an al
                    // Fine or al Coda from an earlier one.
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
    return false;
}

}  // namespace

DetailedPlaybackOrder expandPlaybackOrderDetailed(const Song& song)
{
    DetailedPlaybackOrder result;
    if (song.bars.empty()) {
        return result;
    }
    // The tables are a temporary that lasts until expand has returned. A song without bars never
    // gets here and gives an empty order that is not marked as cut off.
    result.abgebrochen = expand(song, ExpansionTables(song), result);
    return result;
}

std::vector<int> expandPlaybackOrder(const Song& song)
{
    return expandPlaybackOrderDetailed(song).order;
}
