/*
 * Turns the pitched notes of bars into diatonic chord suggestions for a chosen key. Each bar's
 * notes become weighted pitch classes, and each chord of a fixed degree table is scored by the
 * share of that weight it covers. The progression search treats the degrees as states, adds
 * bonuses for root motion and for cadences at phrase ends to the local scores, and follows stored
 * predecessors back from the last bar. Table index, state number and the tables in the transition
 * bonus must keep the same order.
 */
#include "model/harmony_progression.h"

#include "model/beat_tolerance.h"
#include "model/pitch_class.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>

namespace {

// The diatonic chords offered, counted from the tonic of the key's major scale (a minor key uses
// its relative major). The index is the chord's state number in the best-path search.
struct Degree {
    // Semitones above the major tonic; the value 10 also selects the spelling by degree in
    // chordName.
    int semitone;
    const char* triadSuffix;
    const char* seventhSuffix;
    bool inMinor;
};

// The state numbers are indices into kDegrees, so reordering that table means changing these
// constants and the tables in transition too.
constexpr int kStateCount = 8;
constexpr int kTonicState = 0;
constexpr int kDominantState = 4;
constexpr int kFlatSevenState = 7;

constexpr std::array<Degree, kStateCount> kDegrees{{
    {0, "", "maj7", true},
    {2, "m", "m7", true},
    {4, "m", "m7", true},
    {5, "", "maj7", true},
    {7, "", "7", true},
    {9, "m", "m7", true},
    {11, "m7b5", "m7b5", true},
    {10, "", "", false},  // the major chord on the lowered seventh degree, major keys only
}};


// Notes on the chord's root count 1.25 times, so a chord's sum can exceed the bar's total weight;
// the score is clamped to 1.
constexpr double kRootFactor = 1.25;
// Triad mode in a major key yields nine candidates, so up to two are cut, and a state whose chord
// is cut sits out that bar.
constexpr int kPathGuessLimit = 7;
constexpr int kAlternatives = 3;

// Added to local scores between 0 and 1. The largest transition adds 0.3 × 0.55 = 0.165, so a
// tonic at a phrase end outweighs any single root motion.
constexpr double kFlatSevenPenalty = -0.15;
constexpr double kTonicAtPhraseEnd = 0.45;
constexpr double kDominantBeforePhraseEnd = 0.25;
constexpr double kTransitionFactor = 0.55;


// The relative major lies three semitones up: A minor has tonic 9, and 9 + 3 = 12 gives pitch
// class 0, C.
int majorScaleTonic(const KeyGuess& key)
{
    return pitchClass(key.isMinor ? key.tonicPc + 3 : key.tonicPc);
}

bool degreeInKey(int state, const KeyGuess& key)
{
    return !key.isMinor || kDegrees[static_cast<size_t>(state)].inMinor;
}

// Intervals above the chord root of the suffixes the degrees use.
unsigned suffixIntervalMask(QLatin1StringView suffix)
{
    // Bit i stands for an interval of i semitones: {0, 3, 7} gives 1 + 8 + 128 = 137.
    const auto mask = [](std::initializer_list<int> intervals) {
        unsigned m = 0;
        for (const int i : intervals) {
            m |= 1u << i;
        }
        return m;
    };
    if (suffix == QLatin1StringView("m")) {
        return mask({0, 3, 7});
    }
    if (suffix == QLatin1StringView("maj7")) {
        return mask({0, 4, 7, 11});
    }
    if (suffix == QLatin1StringView("m7")) {
        return mask({0, 3, 7, 10});
    }
    if (suffix == QLatin1StringView("m7b5")) {
        return mask({0, 3, 6, 10});
    }
    if (suffix == QLatin1StringView("7")) {
        return mask({0, 4, 7, 10});
    }
    // The empty suffix of the major triads ends up here, as would any suffix not listed above, so
    // a new suffix in kDegrees needs its own branch.
    return mask({0, 4, 7});
}

// The root of the chord on the lowered seventh degree, spelt as that degree: the letter below the
// tonic's letter, lowered. The flat list alone would name it B in D flat major, which is no seventh
// degree at all; spelt by degree it is C flat there, B flat in C major and E in F sharp major.
QString loweredSeventhRoot(const KeyGuess& key)
{
    constexpr std::string_view kLetters = "CDEFGAB";
    constexpr std::array<int, 7> kLetterPitchClass{0, 2, 4, 5, 7, 9, 11};
    const int tonic = majorScaleTonic(key);
    const char tonicLetter = (key.flats > 0 ? kFlatNames : kSharpNames)[static_cast<size_t>(tonic)][0];
    // Adding 6 modulo 7 steps one letter back and wraps from C to B.
    const size_t letterIndex = (kLetters.find(tonicLetter) + kLetters.size() - 1) % kLetters.size();
    // Distance from the natural letter to the wanted pitch. In D flat major the letter is C, and 1
    // + 10 - 0 = 11 becomes -1 below, one flat.
    int accidental = pitchClass(tonic + 10 - kLetterPitchClass[letterIndex]);
    if (accidental > 6) {
        accidental -= 12;
    }
    QString root{QLatin1Char(kLetters[letterIndex])};
    for (; accidental < 0; ++accidental) {
        root += QLatin1Char('b');
    }
    for (; accidental > 0; --accidental) {
        root += QLatin1Char('#');
    }
    return root;
}

// Names both the guesses and the search states. The search looks up scores by comparing these
// names, so both must get their spelling here.
QString chordName(const KeyGuess& key, int semitone, const char* suffix)
{
    if (semitone == 10) {
        return loweredSeventhRoot(key) + QLatin1StringView(suffix);
    }
    const int pc = pitchClass(majorScaleTonic(key) + semitone);
    const bool flats = key.flats > 0;
    return QString::fromLatin1((flats ? kFlatNames : kSharpNames)[static_cast<size_t>(pc)]) + QLatin1StringView(suffix);
}

struct WeightedPc {
    int pc;
    double weight;
};

// A note at the start of the bar counts double: two beats long, it weighs 4 there and 2 elsewhere.
// A length of 0 or less counts as 1, which keeps such a note from adding nothing to the total that
// scores are divided by.
std::vector<WeightedPc> weightedPitchClassesOf(const Bar& bar)
{
    std::vector<WeightedPc> result;
    for (const Note& note : bar.notes) {
        if (note.isRest || !note.pitchMidi) {
            continue;
        }
        double weight = note.lengthBeats <= 0.0 ? 1.0 : note.lengthBeats;
        if (std::abs(note.startBeat) < kEps) {
            weight *= 2.0;
        }
        result.push_back({pitchClass(*note.pitchMidi), weight});
    }
    return result;
}


// A repeat start does not close the phrase of its own bar; phraseEndsAfterMarked lets it end the
// phrase of the bar before.
bool endsPhraseByBarline(Barline barline)
{
    return barline == Barline::repeatEnd || barline == Barline::repeatBoth || barline == Barline::doubleBarline ||
           barline == Barline::finalDouble;
}

bool hasSectionLabel(const Bar& bar)
{
    return bar.sectionLabel && !isBlankText(*bar.sectionLabel);
}

// Whether any bar carries a section label or a barline other than the plain one: then the song
// marks its phrases itself and the four-bar default does not apply.
bool songMarksPhrases(std::span<const BarPtr> bars)
{
    // A single double barline at the very end is enough to turn off the four-bar default for the
    // whole list.
    return std::any_of(bars.begin(), bars.end(), [](const BarPtr& bar) {
        return bar && (hasSectionLabel(*bar) || bar->endBarline != Barline::normal);
    });
}

// Takes marksPhrases from the caller so that the search scans the song once and not for every bar.
// The last position and any beyond it end a phrase, and returning early there also keeps the
// access to the next bar in range.
bool phraseEndsAfterMarked(std::span<const BarPtr> bars, int position, bool marksPhrases)
{
    if (position < 0) {
        return false;
    }
    const auto count = static_cast<int>(bars.size());
    if (position >= count - 1) {
        return true;
    }
    const Bar* here = bars[static_cast<size_t>(position)].get();
    if (here && endsPhraseByBarline(here->endBarline)) {
        return true;
    }
    const Bar* next = bars[static_cast<size_t>(position) + 1].get();
    if (next && (hasSectionLabel(*next) || next->endBarline == Barline::repeatStart)) {
        return true;
    }
    if (marksPhrases) {
        return false;
    }
    // Counts list positions, null bars included: phrases end after positions 3, 7, 11 and so on.
    return (position + 1) % 4 == 0;
}

// Bonus for moving from state q to state s.
double transition(int q, int s)
{
    if (q == s) {
        return 0.1;
    }
    // Both branches for state 7 must come before the lookups below, whose tables have only seven
    // entries.
    if (q == kFlatSevenState) {
        return s == 0 ? 0.3 : s == 3 ? 0.22 : 0.0;
    }
    if (s == kFlatSevenState) {
        return (q == 0 || q == 3 || q == 5) ? 0.22 : 0.0;
    }
    // Root a fifth down: the successor of each state.
    constexpr std::array<int, 7> kFifthDown{3, 4, 5, 6, 0, 1, 2};
    // Checked before kCommon, so a pair found in both tables gets the higher bonus: G to C in C
    // major, state 4 to 0, gives 0.3 and not 0.18.
    if (kFifthDown[static_cast<size_t>(q)] == s) {
        return 0.3;
    }
    static const std::array<std::vector<int>, 7> kCommon{{
        {3, 4, 5, 1},  // from 0
        {4, 0},        // from 1
        {5, 3},        // from 2
        {0, 4, 1},     // from 3
        {0, 5, 3},     // from 4
        {3, 1, 4},     // from 5
        {0, 2},        // from 6
    }};
    const std::vector<int>& common = kCommon[static_cast<size_t>(q)];
    if (std::find(common.begin(), common.end(), s) != common.end()) {
        return 0.18;
    }
    return 0.0;
}

// Guesses carry only scores above 0, so a result of 0 tells the search that the bar has no such
// guess.
double firstScoreNamed(const std::vector<ChordGuess>& guesses, const QString& name)
{
    for (const ChordGuess& guess : guesses) {
        if (guess.chord == name) {
            return guess.score;
        }
    }
    return 0.0;
}

// One position of the path search that at least one state takes part in.
struct Layer {
    int position = 0;
    // Points into keptGuesses, which is filled before the first layer is built; growing that
    // vector later could leave this pointer dangling.
    const std::vector<ChordGuess>* guesses = nullptr;
    // Kept apart from total because the penalty can bring a valid state to 0 or below: 0.1 - 0.15
    // = -0.05.
    std::array<bool, kStateCount> takesPart{};
    std::array<double, kStateCount> total{};
    // Best state in the layer before; -1 in the first layer and for states that take no part.
    std::array<int, kStateCount> predecessor{};
};

}  // namespace

// In triad mode G7 can lead the alternatives while the search, which knows one name per degree,
// can only choose G; the two then count as different.
bool ProgressionStep::differsFromLocal() const
{
    return !alternatives.empty() && alternatives.front().chord != chord;
}

// The score is covered weight over total weight. In C major, a C on beat 0 with a later E and G,
// one beat each, weighs 2, 1 and 1: C scores (2.5 + 1 + 1) / 4 = 1.125, clamped to 1, and Am
// scores (2 + 1) / 4 = 0.75.
std::vector<ChordGuess> guessChordsForBar(const Bar& bar, const KeyGuess& key, bool sevenths, int limit)
{
    const std::vector<WeightedPc> pitches = weightedPitchClassesOf(bar);
    if (pitches.empty()) {
        return {};
    }
    double total = 0.0;
    for (const WeightedPc& p : pitches) {
        total += p.weight;
    }

    const int tonic = majorScaleTonic(key);
    std::vector<ChordGuess> guesses;
    // One more than the states, for the dominant's extra seventh chord in triad mode.
    guesses.reserve(kStateCount + 1);
    const auto tryChord = [&](const Degree& degree, const char* suffix) {
        const int root = pitchClass(tonic + degree.semitone);
        const unsigned intervals = suffixIntervalMask(QLatin1StringView(suffix));
        double sum = 0.0;
        for (const WeightedPc& p : pitches) {
            const int interval = pitchClass(p.pc - root);
            if ((intervals & (1u << interval)) != 0) {
                sum += interval == 0 ? p.weight * kRootFactor : p.weight;
            }
        }
        guesses.push_back({chordName(key, degree.semitone, suffix), std::clamp(sum / total, 0.0, 1.0)});
    };
    for (int state = 0; state < kStateCount; ++state) {
        if (!degreeInKey(state, key)) {
            continue;
        }
        const Degree& degree = kDegrees[static_cast<size_t>(state)];
        tryChord(degree, sevenths ? degree.seventhSuffix : degree.triadSuffix);
        if (degree.semitone == 7 && !sevenths) {
            // The dominant is offered as triad and as seventh chord.
            tryChord(degree, "7");
        }
    }

    // Equal scores, which the clamp to 1 can produce, stay in the order of kDegrees.
    std::stable_sort(guesses.begin(), guesses.end(),
                     [](const ChordGuess& a, const ChordGuess& b) { return a.score > b.score; });
    if (limit < 0) {
        limit = 0;
    }
    if (guesses.size() > static_cast<size_t>(limit)) {
        guesses.resize(static_cast<size_t>(limit));
    }
    // Zero scores stand last after the sort, so cutting to the limit first costs no chord that has
    // a score.
    std::erase_if(guesses, [](const ChordGuess& g) { return !(g.score > 0.0); });
    return guesses;
}

// Keys are positions in the given list, so a null bar or one without guesses leaves a gap and does
// not shift the later ones.
std::map<int, std::vector<ChordGuess>> guessChordsForBars(std::span<const BarPtr> bars, const KeyGuess& key,
                                                          bool sevenths)
{
    std::map<int, std::vector<ChordGuess>> result;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!bars[i]) {
            continue;
        }
        std::vector<ChordGuess> guesses = guessChordsForBar(*bars[i], key, sevenths);
        if (!guesses.empty()) {
            result.emplace(static_cast<int>(i), std::move(guesses));
        }
    }
    return result;
}

// Works in three passes: gather the guesses of each bar, find the best total with which each state
// can be reached, then trace the winning path back and turn it into steps.
std::vector<ProgressionStep> suggestProgression(std::span<const BarPtr> bars, const KeyGuess& key, bool sevenths)
{
    std::vector<int> keptPositions;
    std::vector<std::vector<ChordGuess>> keptGuesses;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!bars[i]) {
            continue;
        }
        std::vector<ChordGuess> guesses = guessChordsForBar(*bars[i], key, sevenths, kPathGuessLimit);
        if (!guesses.empty()) {
            keptPositions.push_back(static_cast<int>(i));
            keptGuesses.push_back(std::move(guesses));
        }
    }
    if (keptPositions.empty()) {
        return {};
    }

    // The suffix choice must match the one in guessChordsForBar; otherwise the lookup by name
    // finds nothing and the state drops out.
    std::array<QString, kStateCount> stateNames;
    std::array<bool, kStateCount> stateInKey{};
    for (int state = 0; state < kStateCount; ++state) {
        const Degree& degree = kDegrees[static_cast<size_t>(state)];
        stateInKey[static_cast<size_t>(state)] = degreeInKey(state, key);
        stateNames[static_cast<size_t>(state)] =
            chordName(key, degree.semitone, sevenths ? degree.seventhSuffix : degree.triadSuffix);
    }

    const bool marksPhrases = songMarksPhrases(bars);
    std::vector<Layer> layers;
    layers.reserve(keptPositions.size());
    for (size_t k = 0; k < keptPositions.size(); ++k) {
        const int position = keptPositions[k];
        const std::vector<ChordGuess>& guesses = keptGuesses[k];
        // The next bar here is the next one with guesses, so the dominant's bonus reaches across
        // bars without pitched notes.
        const bool endsHere = phraseEndsAfterMarked(bars, position, marksPhrases);
        const bool endsNext =
            k + 1 < keptPositions.size() && phraseEndsAfterMarked(bars, keptPositions[k + 1], marksPhrases);

        Layer layer;
        layer.position = position;
        layer.guesses = &guesses;
        std::array<double, kStateCount> local{};
        bool anyTakesPart = false;
        for (int s = 0; s < kStateCount; ++s) {
            const auto si = static_cast<size_t>(s);
            if (!stateInKey[si]) {
                continue;
            }
            local[si] = firstScoreNamed(guesses, stateNames[si]);
            // Tested before penalty and bonuses are added, so only a missing guess rules a state
            // out.
            if (local[si] == 0.0) {
                continue;
            }
            layer.takesPart[si] = true;
            anyTakesPart = true;
            if (s == kFlatSevenState) {
                local[si] += kFlatSevenPenalty;
            }
            if (s == kTonicState && endsHere) {
                local[si] += kTonicAtPhraseEnd;
            }
            if (s == kDominantState && endsNext) {
                local[si] += kDominantBeforePhraseEnd;
            }
        }
        if (!anyTakesPart) {
            continue;
        }

        // The layer before may lie several bars back; the transition bonus then joins the chords
        // across the gap.
        const Layer* previous = layers.empty() ? nullptr : &layers.back();
        for (int s = 0; s < kStateCount; ++s) {
            const auto si = static_cast<size_t>(s);
            layer.predecessor[si] = -1;
            if (!layer.takesPart[si]) {
                continue;
            }
            if (!previous) {
                layer.total[si] = local[si];
                continue;
            }
            double best = -std::numeric_limits<double>::infinity();
            for (int q = 0; q < kStateCount; ++q) {
                const auto qi = static_cast<size_t>(q);
                if (!previous->takesPart[qi]) {
                    continue;
                }
                const double candidate = previous->total[qi] + local[si] + kTransitionFactor * transition(q, s);
                // The first candidate is taken whatever its value, and later ones must be strictly
                // higher, so the lowest q wins a tie.
                if (layer.predecessor[si] < 0 || candidate > best) {
                    best = candidate;
                    layer.predecessor[si] = q;
                }
            }
            layer.total[si] = best;
        }
        layers.push_back(layer);
    }
    if (layers.empty()) {
        return {};
    }

    // The best total at the last position; the lowest state wins a tie.
    const Layer& last = layers.back();
    int state = -1;
    for (int s = 0; s < kStateCount; ++s) {
        const auto si = static_cast<size_t>(s);
        if (last.takesPart[si] && (state < 0 || last.total[si] > last.total[static_cast<size_t>(state)])) {
            state = s;
        }
    }
    std::vector<int> path(layers.size());
    // The -1 of the first layer is read at k = 0, where the loop ends, so it never serves as an
    // index.
    for (size_t k = layers.size(); k-- > 0;) {
        path[k] = state;
        state = layers[k].predecessor[static_cast<size_t>(state)];
    }

    std::vector<ProgressionStep> steps;
    steps.reserve(layers.size());
    for (size_t k = 0; k < layers.size(); ++k) {
        const std::vector<ChordGuess>& guesses = *layers[k].guesses;
        ProgressionStep step;
        step.barIndex = layers[k].position;
        step.chord = stateNames[static_cast<size_t>(path[k])];
        // The plain coverage score without bonuses, penalty or transitions, comparable with the
        // scores of the alternatives.
        step.score = firstScoreNamed(guesses, step.chord);
        const auto alternatives = std::min<size_t>(guesses.size(), kAlternatives);
        step.alternatives.assign(guesses.begin(), guesses.begin() + static_cast<std::ptrdiff_t>(alternatives));
        steps.push_back(std::move(step));
    }
    return steps;
}

// Scans the list for phrase marks again on each call.
bool phraseEndsAfter(std::span<const BarPtr> bars, int position)
{
    return phraseEndsAfterMarked(bars, position, songMarksPhrases(bars));
}

bool barHasChord(const Bar& bar)
{
    return std::any_of(bar.chordBars.begin(), bar.chordBars.end(), [](const ChordBar& chord) {
        // Upper-casing first makes "n.c." count as no chord too.
        return !isBlankText(chord.chord) && chord.chord.toUpper() != QLatin1StringView("N.C.");
    });
}
