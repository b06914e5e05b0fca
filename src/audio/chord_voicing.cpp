/*
 * Turns pitch classes into MIDI keys and leads each chord from the one before. voiceChord adds a
 * fixed offset for block, takes voiceLead's result for smooth and passes that through drop2 for
 * rich; voiceLead builds every inversion with closed and keeps the cheapest. songChordVoicings
 * hands one `prev` through barChordVoicings from bar to bar, so bars must be voiced in order.
 */
#include "audio/chord_voicing.h"

#include "model/chord_tones.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace chord_voicing {

std::vector<int> closed(const std::vector<int>& pcs, int start, int floor)
{
    std::vector<int> keys;
    const int n = int(pcs.size());
    if (n == 0)
        return keys;
    keys.reserve(size_t(n));
    const int firstPc = pcs[size_t(start % n)];
    // C++ remainders can be negative, hence the second modulo: floor 58 and pitch class 0 give
    // -10, then 2, so key 60.
    int key = floor + ((firstPc - floor) % 12 + 12) % 12;
    keys.push_back(key);
    for (int k = 1; k < n; ++k) {
        const int pc = pcs[size_t((start + k) % n)];
        // Counting from key + 1 keeps the keys strictly rising: after 60, pitch class 4 gives 61 +
        // 3 = 64.
        int next = key + 1 + ((pc - (key + 1)) % 12 + 12) % 12;
        keys.push_back(next);
        key = next;
    }
    return keys;
}

int movement(const std::vector<int>& candidate, const std::vector<int>& prev)
{
    if (candidate.empty() || prev.empty())
        return 0;
    int cost = 0;
    for (int key : candidate) {
        int nearest = std::numeric_limits<int>::max();
        for (int p : prev)
            nearest = std::min(nearest, std::abs(key - p));
        cost += nearest;
    }
    // {60, 64, 67} against {60, 65, 69} costs 0 + 1 + 2, plus 2 for the top voice, so 5. Both
    // lists need their highest key last.
    return cost + std::abs(candidate.back() - prev.back());
}

std::vector<int> drop2(std::vector<int> keys)
{
    if (keys.size() < 3)
        return keys;
    std::sort(keys.begin(), keys.end());
    // {60, 64, 67} becomes {60, 52, 67}; sorting again gives {52, 60, 67} and keeps the top voice
    // last for movement.
    keys[keys.size() - 2] -= 12;
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<int> voiceLead(const std::vector<int>& tones, const std::optional<std::vector<int>>& prevUpper)
{
    std::vector<int> pcs = tones;
    // Sorted and without duplicates, each rotation is a distinct inversion.
    std::sort(pcs.begin(), pcs.end());
    pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
    const int n = int(pcs.size());
    if (n == 0)
        return {};
    const bool led = prevUpper && !prevUpper->empty();
    std::vector<int> best;
    int bestCost = std::numeric_limits<int>::max();
    for (int i = 0; i < n; ++i) {
        std::vector<int> candidate = closed(pcs, i, 58);
        // Without a previous chord the middle key is measured against 64: for {0, 4, 7} the
        // inversions cost 0, 3 and 8, so {60, 64, 67} wins.
        const int cost = led ? movement(candidate, *prevUpper) : std::abs(candidate[size_t(n / 2)] - 64);
        // Strictly less, so on a tie the earlier rotation stays.
        if (cost < bestCost) {
            bestCost = cost;
            best = std::move(candidate);
        }
    }
    return best;
}

}  // namespace chord_voicing

VoicedChord voiceChord(ChordVoicingStyle style, const std::vector<int>& tones, std::optional<int> bassPc,
                       const std::optional<std::vector<int>>& prevUpper)
{
    VoicedChord result;
    if (!tones.empty()) {
        switch (style) {
        case ChordVoicingStyle::block:
            for (int pc : tones)
                result.upperKeys.push_back(pc + 60);
            break;
        case ChordVoicingStyle::smooth: result.upperKeys = chord_voicing::voiceLead(tones, prevUpper); break;
        case ChordVoicingStyle::rich:
            result.upperKeys = chord_voicing::drop2(chord_voicing::voiceLead(tones, prevUpper));
            break;
        }
    }
    // The bass goes into allKeys alone and so never affects how the next chord is led.
    if (bassPc)
        result.allKeys.push_back(*bassPc + 48);
    result.allKeys.insert(result.allKeys.end(), result.upperKeys.begin(), result.upperKeys.end());
    return result;
}

std::vector<std::optional<std::vector<int>>> barChordVoicings(const Bar& bar, ChordVoicingStyle style,
                                                              std::optional<std::vector<int>>& prev)
{
    std::vector<std::optional<std::vector<int>>> row(bar.chordBars.size());
    if (style == ChordVoicingStyle::block)
        return row;
    for (size_t k = 0; k < bar.chordBars.size(); ++k) {
        const ChordBar& chord = bar.chordBars[k];
        // Skipped chords leave `prev` as it was, so the next voiced chord is led across the gap.
        if (chord.isNoChord())
            continue;
        const std::optional<std::vector<int>> tones = ChordTones::tones(chord.chord);
        if (!tones || tones->empty())
            continue;
        row[k] = voiceChord(style, *tones, std::nullopt, prev).upperKeys;
        prev = row[k];
    }
    return row;
}

std::vector<std::vector<std::optional<std::vector<int>>>> songChordVoicings(const Song& song,
                                                                            ChordVoicingStyle style)
{
    std::vector<std::vector<std::optional<std::vector<int>>>> result;
    result.reserve(song.bars.size());
    std::optional<std::vector<int>> prev;
    for (const BarPtr& bar : song.bars)
        result.push_back(barChordVoicings(*bar, style, prev));
    return result;
}
