/*
 * Guesses the key of a run of bars from its notes and chord symbols, and says why a guess is
 * doubtful. Notes and chords each become a list of weighted pitches; analyzeHarmony guesses a key
 * from each list and from a blend of both. guessKey sums a list into twelve pitch classes and
 * correlates them with a major and a minor profile on each tonic. The order of a list matters,
 * since its last entry gets extra weight. explainKeyDoubt takes the finished result and reads the
 * bars again for its reasons, so it needs the same bars.
 */
#include "model/harmony_key.h"

#include "model/chord_tones.h"
#include "model/enum_names.h"
#include "model/key_names.h"
#include "model/pitch_class.h"
#include "model/staff_pitch.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// Krumhansl–Kessler key profiles, by interval above the tonic.
constexpr std::array<double, 12> kMajorProfile{6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                               2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr std::array<double, 12> kMinorProfile{6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                               2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

// The signature a key finding names for each tonic; the German name follows from it.
struct KeyEntry {
    int sharps;
    int flats;
};

// By tonic pitch class.
constexpr std::array<KeyEntry, 12> kMajorKeys{
    {{0, 0}, {0, 5}, {2, 0}, {0, 3}, {4, 0}, {0, 1}, {6, 0}, {1, 0}, {0, 4}, {3, 0}, {0, 2}, {5, 0}}};
// Indexed like the major table: entry 9, A minor, has no signature, and entry 3 is E flat minor
// with six flats.
constexpr std::array<KeyEntry, 12> kMinorKeys{
    {{0, 3}, {4, 0}, {0, 1}, {0, 6}, {1, 0}, {0, 4}, {3, 0}, {0, 2}, {5, 0}, {0, 0}, {0, 5}, {2, 0}}};

// Indexed by pitch class in German spelling, where H is B natural and B is B flat, so 10 reads Ais
// or B.
constexpr std::array kSharpToneNames{"C"sv, "Cis"sv, "D"sv, "Dis"sv, "E"sv, "F"sv,
                                     "Fis"sv, "G"sv, "Gis"sv, "A"sv, "Ais"sv, "H"sv};
constexpr std::array kFlatToneNames{"C"sv, "Des"sv, "D"sv, "Es"sv, "E"sv, "F"sv,
                                    "Ges"sv, "G"sv, "As"sv, "A"sv, "B"sv, "H"sv};

// Weight of the last entry's pitch class: the final note or final chord root sounds as a close.
constexpr double kCloseWeight = 2.0;
// Entries below which the best guess's confidence is damped in proportion.
constexpr int kFullMaterialEntries = 8;
// At this confidence or above no doubts are explained; with full material it takes a correlation
// lead of 0.15, as 4 * 0.15 = 0.6.
constexpr double kDoubtConfidence = 0.6;


// Bit n stands for pitch class n, so octaves and repeated tones fall together and two tone sets
// compare by bit operations.
template <typename Range>
unsigned pitchClassMask(const Range& pitchClasses)
{
    unsigned mask = 0;
    for (const int pc : pitchClasses) {
        mask |= 1u << pitchClass(pc);
    }
    return mask;
}

bool isNoChordText(const QString& chord)
{
    return chord.toUpper() == QLatin1StringView("N.C.");
}


// A chord text the analysis looks at: neither "N.C." nor blank.
bool isChordText(const QString& chord)
{
    return !isNoChordText(chord) && !isBlankText(chord);
}

// Needs the major third, fifth and minor seventh above the root, and lets further tones pass: with
// root 7 these are bits 11, 2 and 5.
bool isDominantSeventh(unsigned toneMask, int root)
{
    const auto has = [toneMask, root](int interval) { return (toneMask & (1u << pitchClass(root + interval))) != 0; };
    return has(4) && has(7) && has(10);
}

// A chord the analysis looks at, as its text reads: its tones and root where the text gives them.
struct ReadChord {
    const ChordBar& chord;
    std::optional<std::vector<int>> tones;
    std::optional<int> root;
    bool dominantSeventh = false;
};

// Calls `visit` with every chord of the bars in song order, "N.C." and blank chords left out.
template <typename Visit>
void forEachChord(std::span<const BarPtr> bars, Visit&& visit)
{
    for (const BarPtr& bar : bars) {
        if (!bar) {
            continue;
        }
        for (const ChordBar& chord : bar->chordBars) {
            if (!isChordText(chord.chord)) {
                continue;
            }
            ReadChord read{chord, ChordTones::tones(chord.chord), ChordTones::root(chord.chord)};
            // A chord whose text gives no tones or no root is still visited, with this flag false:
            // weightedPitchesOfChords skips it, explainKeyDoubt counts it.
            read.dominantSeventh =
                read.tones && read.root && isDominantSeventh(pitchClassMask(*read.tones), *read.root);
            visit(read);
        }
    }
}

double lengthWeight(double lengthBeats)
{
    return lengthBeats <= 0.0 ? 1.0 : lengthBeats;
}

double pearson(const std::array<double, 12>& a, const std::array<double, 12>& b)
{
    double meanA = 0.0;
    double meanB = 0.0;
    for (size_t i = 0; i < 12; ++i) {
        meanA += a[i];
        meanB += b[i];
    }
    meanA /= 12.0;
    meanB /= 12.0;
    double products = 0.0;
    double squaresA = 0.0;
    double squaresB = 0.0;
    for (size_t i = 0; i < 12; ++i) {
        const double da = a[i] - meanA;
        const double db = b[i] - meanB;
        products += da * db;
        squaresA += da * da;
        squaresB += db * db;
    }
    const double root = std::sqrt(squaresA * squaresB);
    // A flat input, such as twelve equal weights, has no spread; 0 stands for no correlation and
    // avoids dividing by zero.
    return root == 0.0 ? 0.0 : products / root;
}

// The tonic must lie in 0 to 11, as it indexes the tables unchecked. Confidence stays 0 here;
// guessKey sets it for the best guess, once the runner-up is known.
KeyGuess makeGuess(int tonic, bool minor, double correlation)
{
    const KeyEntry& entry = minor ? kMinorKeys[static_cast<size_t>(tonic)] : kMajorKeys[static_cast<size_t>(tonic)];
    KeyGuess guess;
    guess.name = (minor ? germanMinorKeyName(entry.sharps, entry.flats) : germanMajorKeyName(entry.sharps, entry.flats))
                     .value_or(QString());
    guess.sharps = entry.sharps;
    guess.flats = entry.flats;
    guess.isMinor = minor;
    guess.tonicPc = tonic;
    guess.correlation = correlation;
    guess.confidence = 0.0;
    return guess;
}

double weightSum(const std::vector<WeightedPitch>& pitches)
{
    double sum = 0.0;
    for (const WeightedPitch& p : pitches) {
        sum += p.weight;
    }
    return sum;
}

// Appends the entries with their weights scaled so that they sum to target; a list whose weights
// sum to 0 or less adds nothing.
void appendScaled(std::vector<WeightedPitch>& out, const std::vector<WeightedPitch>& pitches, double target)
{
    const double sum = weightSum(pitches);
    // The negated test also turns away a NaN sum, and it keeps the division below from a zero
    // divisor.
    if (!(sum > 0.0)) {
        return;
    }
    const double factor = target / sum;
    for (const WeightedPitch& p : pitches) {
        out.push_back({p.pitchMidi, p.weight * factor});
    }
}

QString toneName(int pc, bool flats)
{
    const std::string_view name = (flats ? kFlatToneNames : kSharpToneNames)[static_cast<size_t>(pitchClass(pc))];
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

QString valueName(KeyDoubtKind value)
{
    return enum_names::qNameOf(enum_names::kKeyDoubtKind, value);
}

QString debugText(KeyDoubtKind value)
{
    return enum_names::qDebugTextOf(enum_names::kKeyDoubtKind, value);
}

std::vector<WeightedPitch> weightedPitchesOf(std::span<const BarPtr> bars)
{
    std::vector<WeightedPitch> result;
    for (const BarPtr& bar : bars) {
        if (!bar) {
            continue;
        }
        for (const Note& note : bar->notes) {
            if (note.isRest || !note.pitchMidi) {
                continue;
            }
            result.push_back({*note.pitchMidi, lengthWeight(note.lengthBeats)});
        }
    }
    return result;
}

std::vector<WeightedPitch> weightedPitchesOfChords(std::span<const BarPtr> bars)
{
    std::vector<WeightedPitch> result;
    std::optional<int> lastRoot;
    forEachChord(bars, [&](const ReadChord& read) {
        if (!read.tones || read.tones->empty() || !read.root) {
            return;
        }
        const int root = *read.root;
        const double w = lengthWeight(read.chord.lengthBeats);
        for (const int tone : *read.tones) {
            // A chord of 4 beats gives its root 6 and each other tone 4, so the root leads within
            // the chord.
            result.push_back({tone, tone == root ? 1.5 * w : w});
        }
        if (read.dominantSeventh) {
            // The tonic a dominant seventh resolves to.
            result.push_back({pitchClass(root + 5), 3.0});
        }
        lastRoot = root;
    });
    if (lastRoot) {
        // Standing last, this entry also takes the close weight of guessKey, so in a list of
        // chords alone the final root gains 2.5 + 2.0 = 4.5.
        result.push_back({*lastRoot, 2.5});
    }
    return result;
}

std::vector<KeyGuess> guessKey(const std::vector<WeightedPitch>& pitches)
{
    if (pitches.empty()) {
        return {};
    }
    std::array<double, 12> profile{};
    for (const WeightedPitch& p : pitches) {
        profile[static_cast<size_t>(pitchClass(p.pitchMidi))] += p.weight;
    }
    profile[static_cast<size_t>(pitchClass(pitches.back().pitchMidi))] += kCloseWeight;

    std::vector<KeyGuess> guesses;
    guesses.reserve(24);
    for (int tonic = 0; tonic < 12; ++tonic) {
        std::array<double, 12> rotated{};
        for (int i = 0; i < 12; ++i) {
            // Turns the profile so that index i is the interval above the tonic, as in the key
            // profiles: for tonic 7, index 4 takes pitch class 11.
            rotated[static_cast<size_t>(i)] = profile[static_cast<size_t>((tonic + i) % 12)];
        }
        guesses.push_back(makeGuess(tonic, false, pearson(rotated, kMajorProfile)));
        guesses.push_back(makeGuess(tonic, true, pearson(rotated, kMinorProfile)));
    }
    // Stable, so equal correlations keep the order of building: lower tonic first, major before
    // minor.
    std::stable_sort(guesses.begin(), guesses.end(),
                     [](const KeyGuess& a, const KeyGuess& b) { return a.correlation > b.correlation; });

    // The lead over the runner-up decides: 0.85 against 0.75 gives 0.4, and a lead of 0.25 or more
    // gives 1. With 4 entries instead of 8 the 0.4 is halved to 0.2.
    double confidence = std::clamp(4.0 * (guesses[0].correlation - guesses[1].correlation), 0.0, 1.0);
    const auto entries = static_cast<int>(std::min<size_t>(pitches.size(), kFullMaterialEntries));
    if (entries < kFullMaterialEntries) {
        confidence *= static_cast<double>(entries) / kFullMaterialEntries;
    }
    guesses.resize(3);
    guesses[0].confidence = confidence;
    return guesses;
}

HarmonyResult analyzeHarmony(std::span<const BarPtr> bars)
{
    const std::vector<WeightedPitch> melody = weightedPitchesOf(bars);
    const std::vector<WeightedPitch> chords = weightedPitchesOfChords(bars);

    HarmonyResult result;
    if (!melody.empty()) {
        result.melodyKey = guessKey(melody).front();
    }
    if (!chords.empty()) {
        result.chordsKey = guessKey(chords).front();
    }

    // Chords speak for three quarters of the blend. They come first, so the close weight of guessKey
    // lands on the last melody note when there is one.
    std::vector<WeightedPitch> blend;
    if (!melody.empty() && !chords.empty()) {
        // Scaling to the joint total keeps the overall weight as it was, so the fixed close weight
        // counts in proportion. Chord weights of 20 and melody weights of 20 become 30 and 10.
        const double total = weightSum(chords) + weightSum(melody);
        blend.reserve(chords.size() + melody.size());
        appendScaled(blend, chords, 0.75 * total);
        appendScaled(blend, melody, 0.25 * total);
    } else if (!chords.empty()) {
        blend = chords;
    } else {
        blend = melody;
    }
    result.keys = guessKey(blend);
    return result;
}

std::vector<KeyDoubt> explainKeyDoubt(const HarmonyResult& result, std::span<const BarPtr> bars)
{
    std::vector<KeyDoubt> doubts;
    if (result.keys.empty() || result.keys.front().confidence >= kDoubtConfidence) {
        return doubts;
    }

    if (result.keys.size() >= 2) {
        const KeyGuess& g1 = result.keys[0];
        const KeyGuess& g2 = result.keys[1];
        // One signature for both, as with C major and A minor, leaves only the tonic in question.
        if (g1.sharps == g2.sharps && g1.flats == g2.flats) {
            doubts.push_back({KeyDoubtKind::parallelKeys, g1.name, g2.name, std::nullopt});
        } else {
            const unsigned set1 = pitchClassMask(keyPitchClasses(g1.sharps, g1.flats));
            const unsigned set2 = pitchClassMask(keyPitchClasses(g2.sharps, g2.flats));
            const unsigned onlyIn1 = set1 & ~set2;
            const unsigned onlyIn2 = set2 & ~set1;
            if (std::popcount(onlyIn1) == 1 && std::popcount(onlyIn2) == 1) {
                // One bit is left, so its position is the pitch class: for C major against G major
                // bit 6 remains and reads Fis. The spelling follows the second key, to which the
                // tone belongs.
                const int tone = std::countr_zero(onlyIn2);
                doubts.push_back({KeyDoubtKind::oneToneApart, g1.name, g2.name, toneName(tone, g2.flats != 0)});
            }
        }
    }

    bool dominantFound = false;
    int chordCount = 0;
    forEachChord(bars, [&](const ReadChord& read) {
        ++chordCount;
        dominantFound = dominantFound || read.dominantSeventh;
    });
    if (chordCount > 0 && !dominantFound) {
        doubts.push_back({KeyDoubtKind::noDominantSeventh, std::nullopt, std::nullopt, std::nullopt});
    }

    // Both must be scarce: 7 notes with 3 chords are little material, 7 notes with 4 chords are
    // not. Melody notes alone are counted here, not the blended entries by which guessKey damps
    // its confidence.
    if (weightedPitchesOf(bars).size() < kFullMaterialEntries && chordCount < 4) {
        doubts.push_back({KeyDoubtKind::littleMaterial, std::nullopt, std::nullopt, std::nullopt});
    }
    return doubts;
}
