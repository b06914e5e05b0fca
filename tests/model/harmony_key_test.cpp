#include "model/harmony_key.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include "support/harmony_bars.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace harmony_key_test {

namespace {

BarPtr chordBar(const char* text, double beats = 4.0)
{
    return makeBar({}, {{text, beats}});
}

KeyGuess key(const char* name, int sharps, int flats, double confidence)
{
    KeyGuess guess;
    guess.name = QString::fromUtf8(name);
    guess.sharps = sharps;
    guess.flats = flats;
    guess.confidence = confidence;
    return guess;
}

std::vector<QString> names(const std::vector<KeyGuess>& guesses)
{
    std::vector<QString> result;
    for (const KeyGuess& g : guesses) {
        result.push_back(g.name);
    }
    return result;
}

std::vector<KeyDoubtKind> kinds(const std::vector<KeyDoubt>& doubts)
{
    std::vector<KeyDoubtKind> result;
    for (const KeyDoubt& d : doubts) {
        result.push_back(d.kind);
    }
    return result;
}

// C major melody over I–IV–V7–I.
std::vector<BarPtr> cMajorCadence()
{
    return {makeBar({{60, 1}, {64, 1}, {67, 1}, {64, 1}}, {{"C", 4}}),
            makeBar({{65, 1}, {69, 1}, {72, 1}, {69, 1}}, {{"F", 4}}),
            makeBar({{67, 1}, {71, 1}, {74, 1}, {65, 1}}, {{"G7", 4}}),
            makeBar({{72, 4}}, {{"C", 4}})};
}

}  // namespace

TEST(HarmonyWeightedPitches, MelodySkipsRestsAndPitchlessNotesAndWeighsByLength)
{
    auto bar = std::make_shared<Bar>();
    Note pitched{.startBeat = 0, .lengthBeats = 1.5, .pitchMidi = 62};
    Note rest{.startBeat = 1.5, .lengthBeats = 1, .isRest = true, .pitchMidi = 64};
    Note pitchless{.startBeat = 2.5, .lengthBeats = 1};
    Note zeroLength{.startBeat = 3.5, .lengthBeats = 0, .pitchMidi = 71};
    Note negativeLength{.startBeat = 3.5, .lengthBeats = -2, .pitchMidi = 48};
    bar->notes = {pitched, rest, pitchless, zeroLength, negativeLength};
    const std::vector<BarPtr> bars{bar, nullptr};

    const std::vector<WeightedPitch> expected{{62, 1.5}, {71, 1.0}, {48, 1.0}};
    EXPECT_EQ(weightedPitchesOf(bars), expected);
}

TEST(HarmonyWeightedPitches, ChordsWithoutTonesAddNothing)
{
    for (const char* text : {"N.C.", "n.c.", "", "   ", "/", "Varnel", "%", "xyz"}) {
        const std::vector<BarPtr> bars{chordBar(text)};
        EXPECT_TRUE(weightedPitchesOfChords(bars).empty()) << text;
    }
}

TEST(HarmonyWeightedPitches, ChordTonesRootDominantResolutionAndFinalRoot)
{
    struct Case {
        const char* name;
        std::vector<BarPtr> bars;
        std::vector<WeightedPitch> expected;
    };
    const Case cases[] = {
        // A single C7 adds F with 3.0 and the final root C with 2.5.
        {"C7", {chordBar("C7", 4)}, {{0, 6.0}, {4, 4.0}, {7, 4.0}, {10, 4.0}, {5, 3.0}, {0, 2.5}}},
        // Entries follow the ascending tones, the root wherever it falls; length 0 weighs 1.
        {"Bb7", {chordBar("Bb7", 0)}, {{2, 1.0}, {5, 1.0}, {8, 1.0}, {10, 1.5}, {3, 3.0}, {10, 2.5}}},
        // No dominant seventh: no resolution entry; the close goes to the last chord taken.
        {"Am then N.C.",
         {makeBar({}, {{"Am", 2}, {"N.C.", 2}})},
         {{0, 2.0}, {4, 2.0}, {9, 3.0}, {9, 2.5}}},
        {"two bars", {chordBar("G", 2), chordBar("Dm", 1)},
         {{2, 2.0}, {7, 3.0}, {11, 2.0}, {2, 1.5}, {5, 1.0}, {9, 1.0}, {2, 2.5}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(weightedPitchesOfChords(c.bars), c.expected) << c.name;
    }
}

TEST(HarmonyGuessKey, EmptyInputGivesNoGuesses)
{
    EXPECT_TRUE(guessKey({}).empty());
}

TEST(HarmonyGuessKey, MajorScaleEndingOnTonic)
{
    const std::vector<BarPtr> scale{makeBar({{60, 1}, {62, 1}, {64, 1}, {65, 1}}),
                                    makeBar({{67, 1}, {69, 1}, {71, 1}, {72, 1}})};
    const std::vector<KeyGuess> guesses = guessKey(weightedPitchesOf(scale));

    ASSERT_EQ(guesses.size(), 3u);
    EXPECT_EQ(names(guesses), (std::vector<QString>{"C-Dur", "a-Moll", "c-Moll"}));
    EXPECT_NEAR(guesses[0].correlation, 0.8812402834559875, 1e-12);
    EXPECT_NEAR(guesses[1].correlation, 0.6678764958099802, 1e-12);
    EXPECT_NEAR(guesses[2].correlation, 0.5738982610359759, 1e-12);
    // Eight entries: the confidence is not damped. The correlations above and this confidence,
    // 4 × (0.88124… − 0.66788…), were worked out from the profiles apart from the program.
    EXPECT_NEAR(guesses[0].confidence, 0.8534551505840291, 1e-12);
    EXPECT_EQ(guesses[1].confidence, 0.0);
    EXPECT_EQ(guesses[2].confidence, 0.0);

    const KeyGuess& c = guesses[0];
    EXPECT_EQ(c.tonicPc, 0);
    EXPECT_FALSE(c.isMinor);
    EXPECT_EQ(c.sharps, 0);
    EXPECT_EQ(c.flats, 0);
    EXPECT_TRUE(guesses[1].isMinor);
    EXPECT_EQ(guesses[1].tonicPc, 9);
}

TEST(HarmonyGuessKey, FewEntriesDampTheConfidence)
{
    // Four notes ending on C: half the confidence the correlations give.
    const std::vector<BarPtr> bars{makeBar({{65, 1}, {67, 1}, {71, 1}, {72, 1}})};
    const std::vector<KeyGuess> guesses = guessKey(weightedPitchesOf(bars));

    ASSERT_EQ(guesses.size(), 3u);
    EXPECT_EQ(guesses[0].name, "C-Dur");
    // C-Dur 0.78579 and c-Moll 0.68193 (worked out apart from the program): 4 × 0.10386 × 4/8.
    EXPECT_NEAR(guesses[0].correlation, 0.7857898204861224, 1e-12);
    EXPECT_NEAR(guesses[1].correlation, 0.6819322239498279, 1e-12);
    EXPECT_NEAR(guesses[0].confidence, 0.20771519307258912, 1e-12);
}

// Input shaped exactly like a key's profile correlates 1 with that key, so it names the key: the
// key table on every tonic, major and minor, from the circle of fifths.
TEST(HarmonyGuessKey, KeyTableOnEveryTonic)
{
    const double majorProfile[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    const double minorProfile[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
    struct Row {
        int tonic;
        bool minor;
        const char* name;
        int sharps, flats;
    };
    const Row rows[] = {
        {0, false, "C-Dur", 0, 0},    {1, false, "Des-Dur", 0, 5},  {2, false, "D-Dur", 2, 0},
        {3, false, "Es-Dur", 0, 3},   {4, false, "E-Dur", 4, 0},    {5, false, "F-Dur", 0, 1},
        {6, false, "Fis-Dur", 6, 0},  {7, false, "G-Dur", 1, 0},    {8, false, "As-Dur", 0, 4},
        {9, false, "A-Dur", 3, 0},    {10, false, "B-Dur", 0, 2},   {11, false, "H-Dur", 5, 0},
        {0, true, "c-Moll", 0, 3},    {1, true, "cis-Moll", 4, 0},  {2, true, "d-Moll", 0, 1},
        {3, true, "es-Moll", 0, 6},   {4, true, "e-Moll", 1, 0},    {5, true, "f-Moll", 0, 4},
        {6, true, "fis-Moll", 3, 0},  {7, true, "g-Moll", 0, 2},    {8, true, "gis-Moll", 5, 0},
        {9, true, "a-Moll", 0, 0},    {10, true, "b-Moll", 0, 5},   {11, true, "h-Moll", 2, 0},
    };
    for (const Row& r : rows) {
        const double* profile = r.minor ? minorProfile : majorProfile;
        std::vector<WeightedPitch> pitches;
        for (int i = 1; i < 12; ++i) {
            pitches.push_back({60 + r.tonic + i, profile[i]});
        }
        pitches.push_back({60 + r.tonic, profile[0] - 2.0});  // the close adds the missing 2
        const std::vector<KeyGuess> guesses = guessKey(pitches);
        ASSERT_FALSE(guesses.empty()) << r.name;
        const KeyGuess& best = guesses[0];
        EXPECT_EQ(best.name, r.name);
        EXPECT_EQ(best.tonicPc, r.tonic) << r.name;
        EXPECT_EQ(best.isMinor, r.minor) << r.name;
        EXPECT_EQ(best.sharps, r.sharps) << r.name;
        EXPECT_EQ(best.flats, r.flats) << r.name;
        EXPECT_NEAR(best.correlation, 1.0, 1e-12) << r.name;
    }
}

TEST(HarmonyGuessKey, ClearWinnerIsClampedToFullConfidence)
{
    const std::vector<KeyGuess> guesses = guessKey(weightedPitchesOfChords(cMajorCadence()));
    ASSERT_FALSE(guesses.empty());
    EXPECT_EQ(guesses[0].name, "C-Dur");
    EXPECT_EQ(guesses[0].confidence, 1.0);
}

TEST(HarmonyGuessKey, FlatProfileKeepsCandidateOrder)
{
    // Every pitch class alike: every correlation is 0, so the first two candidates stay first.
    std::vector<WeightedPitch> pitches;
    for (int pc = 1; pc < 12; ++pc) {
        pitches.push_back({pc, 1.0});
    }
    pitches.push_back({0, -1.0});  // C comes last: its close weight of 2 brings it level
    const std::vector<KeyGuess> guesses = guessKey(pitches);
    ASSERT_EQ(guesses.size(), 3u);
    EXPECT_EQ(names(guesses), (std::vector<QString>{"C-Dur", "c-Moll", "Des-Dur"}));
    EXPECT_EQ(guesses[0].correlation, 0.0);
    EXPECT_EQ(guesses[0].confidence, 0.0);
}

TEST(HarmonyGuessKey, NegativeAndHighPitchesCountByPitchClass)
{
    const std::vector<WeightedPitch> low{{-12, 2.0}, {-8, 1.0}, {-5, 1.0}, {-24, 1.0}};
    const std::vector<WeightedPitch> mid{{60, 2.0}, {64, 1.0}, {67, 1.0}, {48, 1.0}};
    const std::vector<KeyGuess> a = guessKey(low);
    const std::vector<KeyGuess> b = guessKey(mid);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(names(a), names(b));
    EXPECT_DOUBLE_EQ(a[0].correlation, b[0].correlation);
}

TEST(HarmonyAnalyze, NoMaterialGivesNoKeysAndNoDoubts)
{
    auto restsOnly = std::make_shared<Bar>();
    restsOnly->notes = {Note{.startBeat = 0, .lengthBeats = 4, .isRest = true}};
    const std::vector<BarPtr> bars{restsOnly, chordBar("N.C."), std::make_shared<Bar>()};

    const HarmonyResult result = analyzeHarmony(bars);
    EXPECT_TRUE(result.keys.empty());
    EXPECT_FALSE(result.melodyKey.has_value());
    EXPECT_FALSE(result.chordsKey.has_value());
    EXPECT_TRUE(explainKeyDoubt(result, bars).empty());
    EXPECT_TRUE(analyzeHarmony({}).keys.empty());
}

TEST(HarmonyAnalyze, BlendWeighsChordsThreeTimesTheMelody)
{
    // The melody alone points to C major; the chords (a long E7 – Am close) to A minor. The blend
    // gives the chords three quarters of the total weight, so A minor wins.
    const std::vector<BarPtr> bars{makeBar({{60, 1}, {62, 1}, {64, 1}, {65, 1}}, {{"E7", 4}}),
                                   makeBar({{67, 1}, {69, 1}, {71, 1}, {72, 1}}, {{"Am", 4}})};
    const HarmonyResult result = analyzeHarmony(bars);
    ASSERT_TRUE(result.melodyKey.has_value());
    ASSERT_TRUE(result.chordsKey.has_value());
    EXPECT_EQ(result.melodyKey->name, "C-Dur");
    EXPECT_EQ(result.chordsKey->name, "a-Moll");
    ASSERT_FALSE(result.keys.empty());
    EXPECT_EQ(result.keys[0].name, "a-Moll");

    // Worked out apart from the program: chord weights 37.5 (E7: E 6, G# B D 4 each, A 3; Am: A 6,
    // C E 4 each; the close on A 2.5) and melody 8, total 45.5; the chords scaled by 0.91 and the
    // melody by 1.421875, the last melody note C taking the extra 2.
    ASSERT_EQ(result.keys.size(), 3u);
    EXPECT_EQ(names(result.keys), (std::vector<QString>{"a-Moll", "A-Dur", "C-Dur"}));
    EXPECT_NEAR(result.keys[0].correlation, 0.9143423225253843, 1e-12);
    EXPECT_NEAR(result.keys[1].correlation, 0.6375676615114488, 1e-12);
    EXPECT_NEAR(result.keys[2].correlation, 0.5135273105751479, 1e-12);
    EXPECT_EQ(result.keys[0].confidence, 1.0);  // 4 × 0.2768 clamped
    // The chords alone are less sure: a-Moll 0.83021 against A-Dur 0.79553.
    EXPECT_NEAR(result.chordsKey->confidence, 0.13873651078794014, 1e-12);
}

TEST(HarmonyAnalyze, SingleSourceIsTheBlendAlone)
{
    const std::vector<BarPtr> melodyOnly{makeBar({{60, 1}, {62, 1}, {64, 1}, {65, 1}}),
                                         makeBar({{67, 1}, {69, 1}, {71, 1}, {72, 1}})};
    const HarmonyResult m = analyzeHarmony(melodyOnly);
    EXPECT_FALSE(m.chordsKey.has_value());
    ASSERT_TRUE(m.melodyKey.has_value());
    ASSERT_EQ(m.keys.size(), 3u);
    EXPECT_EQ(m.keys[0].name, m.melodyKey->name);
    EXPECT_EQ(m.keys[0].confidence, m.melodyKey->confidence);

    const std::vector<BarPtr> chordsOnly{chordBar("Dm7"), chordBar("G7"), chordBar("C")};
    const HarmonyResult c = analyzeHarmony(chordsOnly);
    EXPECT_FALSE(c.melodyKey.has_value());
    ASSERT_TRUE(c.chordsKey.has_value());
    EXPECT_EQ(c.keys[0].name, "C-Dur");
    EXPECT_EQ(c.keys[0].correlation, c.chordsKey->correlation);
}

TEST(HarmonyAnalyze, SongsAMusicianWouldAgreeWith)
{
    // C major melody over I–IV–V7–I.
    const HarmonyResult cadence = analyzeHarmony(cMajorCadence());
    ASSERT_FALSE(cadence.keys.empty());
    EXPECT_EQ(cadence.keys[0].name, "C-Dur");
    EXPECT_EQ(cadence.melodyKey->name, "C-Dur");
    EXPECT_EQ(cadence.chordsKey->name, "C-Dur");
    EXPECT_EQ(cadence.keys[0].confidence, 1.0);
    EXPECT_TRUE(explainKeyDoubt(cadence, cMajorCadence()).empty());

    // Twelve-bar minor blues in A.
    const std::vector<BarPtr> blues{
        makeBar({{69, 2}, {72, 1}, {69, 1}}, {{"Am7", 4}}), makeBar({{76, 2}, {74, 1}, {72, 1}}, {{"Am7", 4}}),
        makeBar({{69, 1}, {72, 1}, {74, 1}, {75, 1}}, {{"Am7", 4}}), makeBar({{76, 4}}, {{"Am7", 4}}),
        makeBar({{74, 2}, {77, 1}, {74, 1}}, {{"Dm7", 4}}), makeBar({{72, 2}, {74, 2}}, {{"Dm7", 4}}),
        makeBar({{69, 2}, {72, 1}, {76, 1}}, {{"Am7", 4}}), makeBar({{69, 4}}, {{"Am7", 4}}),
        makeBar({{71, 1}, {68, 1}, {71, 1}, {74, 1}}, {{"E7", 4}}), makeBar({{74, 2}, {72, 2}}, {{"Dm7", 4}}),
        makeBar({{72, 1}, {69, 3}}, {{"Am7", 4}}), makeBar({{68, 2}, {71, 2}}, {{"E7", 4}})};
    const HarmonyResult minorBlues = analyzeHarmony(blues);
    ASSERT_FALSE(minorBlues.keys.empty());
    EXPECT_EQ(minorBlues.keys[0].name, "a-Moll");
    EXPECT_TRUE(minorBlues.keys[0].isMinor);
    EXPECT_EQ(minorBlues.keys[0].tonicPc, 9);
    EXPECT_EQ(minorBlues.melodyKey->name, "a-Moll");
    EXPECT_EQ(minorBlues.chordsKey->name, "a-Moll");
    EXPECT_TRUE(explainKeyDoubt(minorBlues, blues).empty());
}

TEST(HarmonyAnalyze, ModulatingPassageIsDoubted)
{
    // Four bars in C major, then D – G moves to G major: melody and chords disagree, the two best
    // keys are one tone apart, and no dominant seventh settles it.
    std::vector<BarPtr> bars = cMajorCadence();
    bars[2] = makeBar({{67, 1}, {71, 1}, {74, 1}, {71, 1}}, {{"G", 4}});
    bars.push_back(makeBar({{66, 1}, {69, 1}, {74, 1}, {69, 1}}, {{"D", 4}}));
    bars.push_back(makeBar({{67, 4}}, {{"G", 4}}));

    const HarmonyResult result = analyzeHarmony(bars);
    ASSERT_EQ(result.keys.size(), 3u);
    EXPECT_EQ(result.keys[0].name, "G-Dur");
    EXPECT_EQ(result.keys[1].name, "C-Dur");
    EXPECT_LT(result.keys[0].confidence, 0.6);
    EXPECT_EQ(result.melodyKey->name, "C-Dur");
    EXPECT_EQ(result.chordsKey->name, "G-Dur");

    const std::vector<KeyDoubt> doubts = explainKeyDoubt(result, bars);
    ASSERT_EQ(doubts.size(), 2u);
    EXPECT_EQ(doubts[0], (KeyDoubt{KeyDoubtKind::oneToneApart, "G-Dur", "C-Dur", "F"}));
    EXPECT_EQ(doubts[1].kind, KeyDoubtKind::noDominantSeventh);
}

TEST(HarmonyKeyDoubt, KeyPairDoubts)
{
    struct Case {
        KeyGuess first;
        KeyGuess second;
        std::optional<KeyDoubt> expected;
    };
    const Case cases[] = {
        {key("C-Dur", 0, 0, 0.3), key("a-Moll", 0, 0, 0),
         KeyDoubt{KeyDoubtKind::parallelKeys, "C-Dur", "a-Moll", std::nullopt}},
        {key("C-Dur", 0, 0, 0.3), key("G-Dur", 1, 0, 0), KeyDoubt{KeyDoubtKind::oneToneApart, "C-Dur", "G-Dur", "Fis"}},
        {key("C-Dur", 0, 0, 0.3), key("F-Dur", 0, 1, 0), KeyDoubt{KeyDoubtKind::oneToneApart, "C-Dur", "F-Dur", "B"}},
        {key("F-Dur", 0, 1, 0.3), key("C-Dur", 0, 0, 0), KeyDoubt{KeyDoubtKind::oneToneApart, "F-Dur", "C-Dur", "H"}},
        {key("Es-Dur", 0, 3, 0.3), key("As-Dur", 0, 4, 0),
         KeyDoubt{KeyDoubtKind::oneToneApart, "Es-Dur", "As-Dur", "Des"}},
        {key("E-Dur", 4, 0, 0.3), key("H-Dur", 5, 0, 0),
         KeyDoubt{KeyDoubtKind::oneToneApart, "E-Dur", "H-Dur", "Ais"}},
        // The tone takes the flat name when the second key is written with flats.
        {key("d-Moll", 0, 1, 0.3), key("g-Moll", 0, 2, 0),
         KeyDoubt{KeyDoubtKind::oneToneApart, "d-Moll", "g-Moll", "Es"}},
        {key("C-Dur", 0, 0, 0.3), key("D-Dur", 2, 0, 0), std::nullopt},
        {key("C-Dur", 0, 0, 0.3), key("Des-Dur", 0, 5, 0), std::nullopt},
    };
    // Enough melody and a dominant seventh: only the key pair can raise a doubt.
    const std::vector<BarPtr> bars{makeBar({{60, 1}, {62, 1}, {64, 1}, {65, 1}, {67, 1}, {69, 1}, {71, 1}, {72, 1}},
                                           {{"G7", 4}})};
    for (const Case& c : cases) {
        HarmonyResult result;
        result.keys = {c.first, c.second};
        const std::vector<KeyDoubt> doubts = explainKeyDoubt(result, bars);
        if (c.expected) {
            ASSERT_EQ(doubts.size(), 1u) << c.first.name.toStdString() << " " << c.second.name.toStdString();
            EXPECT_EQ(doubts[0], *c.expected);
        } else {
            EXPECT_TRUE(doubts.empty()) << c.first.name.toStdString() << " " << c.second.name.toStdString();
        }
    }
}

TEST(HarmonyKeyDoubt, ConfidenceThreshold)
{
    const std::vector<BarPtr> bars{chordBar("C")};
    HarmonyResult result;
    result.keys = {key("C-Dur", 0, 0, 0.6), key("a-Moll", 0, 0, 0)};
    EXPECT_TRUE(explainKeyDoubt(result, bars).empty());

    result.keys[0].confidence = 0.5999;
    EXPECT_EQ(kinds(explainKeyDoubt(result, bars)),
              (std::vector{KeyDoubtKind::parallelKeys, KeyDoubtKind::noDominantSeventh, KeyDoubtKind::littleMaterial}));

    // A single guess has no partner to compare with.
    result.keys = {key("C-Dur", 0, 0, 0.1)};
    EXPECT_EQ(kinds(explainKeyDoubt(result, bars)),
              (std::vector{KeyDoubtKind::noDominantSeventh, KeyDoubtKind::littleMaterial}));
}

TEST(HarmonyKeyDoubt, ChordAndMaterialDoubts)
{
    const std::vector<BarPtr> sevenNotes{makeBar({{60, 1}, {62, 1}, {64, 1}, {65, 1}, {67, 1}, {69, 1}, {71, 1}})};
    const std::vector<BarPtr> eightNotes{
        makeBar({{60, 1}, {62, 1}, {64, 1}, {65, 1}, {67, 1}, {69, 1}, {71, 1}, {72, 1}})};
    struct Case {
        const char* name;
        std::vector<BarPtr> bars;
        std::vector<KeyDoubtKind> expected;
    };
    const Case cases[] = {
        {"melody only, 7 notes", sevenNotes, {KeyDoubtKind::littleMaterial}},
        {"melody only, 8 notes", eightNotes, {}},
        {"three triads", {chordBar("C"), chordBar("F"), chordBar("G")},
         {KeyDoubtKind::noDominantSeventh, KeyDoubtKind::littleMaterial}},
        {"four triads", {chordBar("C"), chordBar("F"), chordBar("G"), chordBar("C")},
         {KeyDoubtKind::noDominantSeventh}},
        {"a ninth chord holds a dominant seventh", {chordBar("G9")}, {KeyDoubtKind::littleMaterial}},
        {"maj7 is no dominant", {chordBar("Cmaj7"), chordBar("Fmaj7"), chordBar("Dm7"), chordBar("Em7")},
         {KeyDoubtKind::noDominantSeventh}},
        // "/" and the product token are seen and counted, but have no tones; N.C. and blanks are ignored.
        {"slash and token count", {chordBar("C"), chordBar("/"), chordBar("Varnel"), chordBar("/")},
         {KeyDoubtKind::noDominantSeventh}},
        {"N.C. and blank are not counted", {chordBar("C"), chordBar("N.C."), chordBar(" "), chordBar("G7")},
         {KeyDoubtKind::littleMaterial}},
        {"only N.C.", {chordBar("N.C."), chordBar("n.c.")}, {KeyDoubtKind::littleMaterial}},
    };
    for (const Case& c : cases) {
        HarmonyResult result;
        result.keys = {key("C-Dur", 0, 0, 0.2), key("D-Dur", 2, 0, 0)};  // no key-pair doubt
        EXPECT_EQ(kinds(explainKeyDoubt(result, c.bars)), c.expected) << c.name;
    }
}

TEST(HarmonyKeyDoubt, KindNames)
{
    EXPECT_EQ(valueName(KeyDoubtKind::oneToneApart), "oneToneApart");
    EXPECT_EQ(debugText(KeyDoubtKind::parallelKeys), "KeyDoubtKind.parallelKeys");
    EXPECT_EQ(debugText(KeyDoubtKind::littleMaterial), "KeyDoubtKind.littleMaterial");
}

}  // namespace harmony_key_test
