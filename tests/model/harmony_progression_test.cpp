#include "model/harmony_progression.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include "support/harmony_bars.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace harmony_progression_test {

namespace {

BarPtr melodyBar(std::initializer_list<std::pair<int, double>> melody)
{
    return makeBar(melody);
}

BarPtr emptyBar()
{
    return std::make_shared<Bar>();
}

BarPtr withBarline(Barline barline)
{
    auto bar = std::make_shared<Bar>();
    bar->endBarline = barline;
    return bar;
}

BarPtr withLabel(const char* label)
{
    auto bar = std::make_shared<Bar>();
    bar->sectionLabel = QString::fromUtf8(label);
    return bar;
}

KeyGuess key(const char* name, int tonic, bool minor, int sharps, int flats)
{
    KeyGuess guess;
    guess.name = QString::fromUtf8(name);
    guess.tonicPc = tonic;
    guess.isMinor = minor;
    guess.sharps = sharps;
    guess.flats = flats;
    return guess;
}

const KeyGuess kCMajor = key("C-Dur", 0, false, 0, 0);
const KeyGuess kAMinor = key("a-Moll", 9, true, 0, 0);

using Guesses = std::vector<ChordGuess>;

std::vector<QString> chordsOf(const std::vector<ProgressionStep>& steps)
{
    std::vector<QString> result;
    for (const ProgressionStep& step : steps) {
        result.push_back(step.chord);
    }
    return result;
}

std::vector<QString> sortedNames(const Guesses& guesses)
{
    std::vector<QString> result;
    for (const ChordGuess& g : guesses) {
        result.push_back(g.chord);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// G B D F, the root on the first beat.
BarPtr dominantSeventhBar()
{
    return melodyBar({{67, 1}, {71, 1}, {74, 1}, {65, 1}});
}

}  // namespace

TEST(HarmonyChordGuess, WholeNoteEKeepsCandidateOrderOnEqualScores)
{
    // Em's root bonus is clamped away: three scores of 1 in candidate order.
    const BarPtr owner = melodyBar({{64, 4}});
    const Bar& bar = *owner;
    EXPECT_EQ(guessChordsForBar(bar, kCMajor, false), (Guesses{{"C", 1.0}, {"Em", 1.0}, {"Am", 1.0}}));
    // Only chords that hold the E score above 0, however many are asked for.
    EXPECT_EQ(guessChordsForBar(bar, kCMajor, false, 7).size(), 3u);
    EXPECT_TRUE(guessChordsForBar(bar, kCMajor, false, 0).empty());
    EXPECT_TRUE(guessChordsForBar(bar, kCMajor, false, -2).empty());
}

TEST(HarmonyChordGuess, MelodySpellingADominantSeventh)
{
    const BarPtr owner = dominantSeventhBar();
    const Bar& bar = *owner;
    // total 5 (the G on the first beat counts twice): G7 5.5/5 clamped, G 4.5/5, Bm7b5 3.25/5.
    EXPECT_EQ(guessChordsForBar(bar, kCMajor, false), (Guesses{{"G7", 1.0}, {"G", 0.9}, {"Bm7b5", 0.65}}));
    EXPECT_EQ(guessChordsForBar(bar, kCMajor, true), (Guesses{{"G7", 1.0}, {"Em7", 0.8}, {"Bm7b5", 0.65}}));
}

TEST(HarmonyChordGuess, NoteWeights)
{
    auto bar = std::make_shared<Bar>();
    bar->notes = {
        Note{.startBeat = 0.00005, .lengthBeats = 1, .pitchMidi = 69},  // counts as the first beat: 2
        Note{.startBeat = 0.001, .lengthBeats = 1, .pitchMidi = 60},    // 1
        Note{.startBeat = 2, .lengthBeats = 0, .pitchMidi = 64},        // no length: 1
        Note{.startBeat = 3, .lengthBeats = -1, .pitchMidi = 62},       // 1
        Note{.startBeat = 0, .lengthBeats = 4, .isRest = true, .pitchMidi = 71},
        Note{.startBeat = 0, .lengthBeats = 4},  // pitchless
    };
    // total 5: Am (2.5 + 1 + 1) / 5, Dm (1.25 + 2) / 5, F (2 + 1) / 5.
    EXPECT_EQ(guessChordsForBar(*bar, kCMajor, false), (Guesses{{"Am", 0.9}, {"Dm", 0.65}, {"F", 0.6}}));
}

TEST(HarmonyChordGuess, BarsWithoutPitchedNotesGetNothing)
{
    auto restsAndPitchless = std::make_shared<Bar>();
    restsAndPitchless->notes = {Note{.startBeat = 0, .lengthBeats = 2, .isRest = true},
                                Note{.startBeat = 2, .lengthBeats = 2}};
    EXPECT_TRUE(guessChordsForBar(*restsAndPitchless, kCMajor, false).empty());
    EXPECT_TRUE(guessChordsForBar(*emptyBar(), kCMajor, true).empty());

    const std::vector<BarPtr> bars{emptyBar(), melodyBar({{64, 4}}), restsAndPitchless, nullptr, dominantSeventhBar()};
    const std::map<int, Guesses> map = guessChordsForBars(bars, kCMajor, false);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(1), guessChordsForBar(*bars[1], kCMajor, false));
    EXPECT_EQ(map.at(4), guessChordsForBar(*bars[4], kCMajor, false));

    EXPECT_TRUE(guessChordsForBars({}, kCMajor, false).empty());
    EXPECT_TRUE(suggestProgression({}, kCMajor, false).empty());
    const std::vector<BarPtr> silent{emptyBar(), restsAndPitchless};
    EXPECT_TRUE(suggestProgression(silent, kCMajor, false).empty());
}

TEST(HarmonyChordGuess, CandidateChordsOfEachKind)
{
    // All twelve pitch classes: every candidate scores, so the list shows the key's chord set.
    auto bar = std::make_shared<Bar>();
    for (int i = 0; i < 12; ++i) {
        bar->notes.push_back(Note{.startBeat = 1.0 + i, .lengthBeats = 1, .pitchMidi = 60 + i});
    }
    struct Case {
        KeyGuess key;
        bool sevenths;
        std::vector<QString> expected;  // sorted
    };
    const Case cases[] = {
        // Major: the dominant as triad and seventh chord, plus the chord on the lowered seventh.
        {kCMajor, false, {"Am", "Bb", "Bm7b5", "C", "Dm", "Em", "F", "G", "G7"}},
        {kCMajor, true, {"Am7", "Bb", "Bm7b5", "Cmaj7", "Dm7", "Em7", "Fmaj7", "G7"}},
        // Minor: the chords of the relative major, without the lowered seventh.
        {kAMinor, false, {"Am", "Bm7b5", "C", "Dm", "Em", "F", "G", "G7"}},
        {kAMinor, true, {"Am7", "Bm7b5", "Cmaj7", "Dm7", "Em7", "Fmaj7", "G7"}},
        {key("d-Moll", 2, true, 0, 1), false, {"Am", "Bb", "C", "C7", "Dm", "Em7b5", "F", "Gm"}},
        {key("e-Moll", 4, true, 1, 0), true, {"Am7", "Bm7", "Cmaj7", "D7", "Em7", "F#m7b5", "Gmaj7"}},
        // Flat keys name every chord from the flat list; the lowered seventh is spelt as the seventh
        // degree lowered: C flat in D flat major.
        {key("Des-Dur", 1, false, 0, 5), false, {"Ab", "Ab7", "Bbm", "Cb", "Cm7b5", "Db", "Ebm", "Fm", "Gb"}},
        // Sharp keys name the degrees from the sharp list, which has F for the seventh degree (E sharp);
        // the lowered seventh is E.
        {key("Fis-Dur", 6, false, 6, 0), true, {"A#m7", "Bmaj7", "C#7", "D#m7", "E", "F#maj7", "Fm7b5", "G#m7"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sortedNames(guessChordsForBar(*bar, c.key, c.sevenths, 20)), c.expected)
            << c.key.name.toStdString() << (c.sevenths ? " sevenths" : " triads");
    }
}

// The major chord on the lowered seventh degree of every major key the key finding names: a whole
// note on that degree is covered by no other candidate, so it is the only guess. Spelt by degree:
// the letter below the tonic's, lowered by a semitone.
TEST(HarmonyChordGuess, LoweredSeventhOnEveryMajorTonic)
{
    struct Row {
        KeyGuess key;
        const char* loweredSeventh;
    };
    const Row rows[] = {
        {key("C-Dur", 0, false, 0, 0), "Bb"},   {key("Des-Dur", 1, false, 0, 5), "Cb"},
        {key("D-Dur", 2, false, 2, 0), "C"},    {key("Es-Dur", 3, false, 0, 3), "Db"},
        {key("E-Dur", 4, false, 4, 0), "D"},    {key("F-Dur", 5, false, 0, 1), "Eb"},
        {key("Fis-Dur", 6, false, 6, 0), "E"},  {key("G-Dur", 7, false, 1, 0), "F"},
        {key("As-Dur", 8, false, 0, 4), "Gb"},  {key("A-Dur", 9, false, 3, 0), "G"},
        {key("B-Dur", 10, false, 0, 2), "Ab"},  {key("H-Dur", 11, false, 5, 0), "A"},
    };
    for (const Row& r : rows) {
        const int degree = (r.key.tonicPc + 10) % 12;
        const BarPtr bar = melodyBar({{60 + degree, 4}});
        EXPECT_EQ(guessChordsForBar(*bar, r.key, false), (Guesses{{r.loweredSeventh, 1.0}})) << r.key.name.toStdString();
        // With sevenths the chord stays a triad.
        EXPECT_EQ(guessChordsForBar(*bar, r.key, true), (Guesses{{r.loweredSeventh, 1.0}})) << r.key.name.toStdString();
    }
}

TEST(HarmonyBarHasChord, Table)
{
    struct Case {
        std::vector<const char*> chords;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},       {{""}, false},          {{"   "}, false},  {{"N.C."}, false},
        {{"n.c."}, false}, {{"N.C.", " "}, false}, {{"C"}, true},     {{"/"}, true},
        {{"", "Dm7"}, true},
    };
    for (const Case& c : cases) {
        auto bar = std::make_shared<Bar>();
        for (const char* text : c.chords) {
            bar->chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromUtf8(text)});
        }
        EXPECT_EQ(barHasChord(*bar), c.expected) << (c.chords.empty() ? "(none)" : c.chords.front());
    }
}

TEST(HarmonyPhraseEnds, FourBarPhrasesWhenTheSongMarksNone)
{
    std::vector<BarPtr> bars;
    for (int i = 0; i < 10; ++i) {
        bars.push_back(emptyBar());
    }
    std::vector<int> ends;
    for (int i = -1; i <= 11; ++i) {
        if (phraseEndsAfter(bars, i)) {
            ends.push_back(i);
        }
    }
    EXPECT_EQ(ends, (std::vector<int>{3, 7, 9, 10, 11}));
    EXPECT_TRUE(phraseEndsAfter({}, 0));
}

TEST(HarmonyPhraseEnds, MarkedPhrases)
{
    struct Case {
        const char* name;
        int markedBar;
        BarPtr marked;
        std::vector<int> expectedEnds;  // among positions 0 … 7 of eight bars
    };
    const Case cases[] = {
        {"repeat end", 1, withBarline(Barline::repeatEnd), {1, 7}},
        {"repeat both", 2, withBarline(Barline::repeatBoth), {2, 7}},
        {"double barline", 5, withBarline(Barline::doubleBarline), {5, 7}},
        {"final double", 0, withBarline(Barline::finalDouble), {0, 7}},
        // A thin final barline ends no phrase, but the song now marks its own phrases.
        {"final thin", 3, withBarline(Barline::finalThin), {7}},
        // The bar before a repeat-start barline and before a section label ends a phrase.
        {"repeat start", 5, withBarline(Barline::repeatStart), {4, 7}},
        {"section label", 4, withLabel("B"), {3, 7}},
        {"blank label", 4, withLabel("  "), {3, 7}},
        {"label on the first bar", 0, withLabel("A"), {7}},
    };
    for (const Case& c : cases) {
        std::vector<BarPtr> bars;
        for (int i = 0; i < 8; ++i) {
            bars.push_back(i == c.markedBar ? c.marked : emptyBar());
        }
        std::vector<int> ends;
        for (int i = 0; i < 8; ++i) {
            if (phraseEndsAfter(bars, i)) {
                ends.push_back(i);
            }
        }
        EXPECT_EQ(ends, c.expectedEnds) << c.name;
    }
}

TEST(HarmonyProgression, PlainCadenceInCMajor)
{
    const std::vector<BarPtr> bars{melodyBar({{60, 1}, {64, 1}, {67, 1}, {64, 1}}),
                                   melodyBar({{65, 1}, {69, 1}, {72, 1}, {69, 1}}),
                                   melodyBar({{67, 1}, {71, 1}, {74, 1}, {65, 1}}), melodyBar({{72, 4}})};
    const std::vector<ProgressionStep> triads = suggestProgression(bars, kCMajor, false);
    EXPECT_EQ(chordsOf(triads), (std::vector<QString>{"C", "F", "G", "C"}));
    ASSERT_EQ(triads.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(triads[static_cast<size_t>(i)].barIndex, i);
    }
    // The path keeps the triad where the melody spells G7.
    EXPECT_EQ(triads[2].score, 0.9);
    EXPECT_EQ(triads[2].alternatives, (Guesses{{"G7", 1.0}, {"G", 0.9}, {"Bm7b5", 0.65}}));
    EXPECT_TRUE(triads[2].differsFromLocal());
    EXPECT_FALSE(triads[1].differsFromLocal());
    EXPECT_EQ(triads[3].alternatives, (Guesses{{"C", 1.0}, {"F", 1.0}, {"Am", 1.0}}));

    // With sevenths, and a melody that names the major seventh.
    std::vector<BarPtr> withSevenths = bars;
    withSevenths[0] = melodyBar({{60, 1}, {64, 1}, {67, 1}, {71, 1}});
    EXPECT_EQ(chordsOf(suggestProgression(withSevenths, kCMajor, true)),
              (std::vector<QString>{"Cmaj7", "Dm7", "G7", "Cmaj7"}));
}

TEST(HarmonyProgression, DominantSeventhBar)
{
    const std::vector<BarPtr> bars{dominantSeventhBar(), emptyBar()};

    const std::vector<ProgressionStep> triads = suggestProgression(bars, kCMajor, false);
    ASSERT_EQ(triads.size(), 1u);
    EXPECT_EQ(triads[0].barIndex, 0);
    EXPECT_EQ(triads[0].chord, "G");  // G7 is no state without sevenths
    EXPECT_EQ(triads[0].score, 0.9);
    EXPECT_TRUE(triads[0].differsFromLocal());

    const std::vector<ProgressionStep> sevenths = suggestProgression(bars, kCMajor, true);
    ASSERT_EQ(sevenths.size(), 1u);
    EXPECT_EQ(sevenths[0].chord, "G7");
    EXPECT_EQ(sevenths[0].score, 1.0);
    EXPECT_FALSE(sevenths[0].differsFromLocal());

    // Alone, the bar ends its phrase: the tonic's +0.45 lifts Cmaj7 (0.6) above G7 (1.0).
    const std::vector<BarPtr> alone{dominantSeventhBar()};
    const std::vector<ProgressionStep> closing = suggestProgression(alone, kCMajor, true);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].chord, "Cmaj7");
    EXPECT_EQ(closing[0].score, 0.6);
}

TEST(HarmonyProgression, TonicBonusAtPhraseEnd)
{
    // A C E G with A on the first beat: Am 0.9 beats C 0.65 in the bar, but where the phrase ends
    // the tonic's +0.45 wins.
    const BarPtr bar = melodyBar({{69, 1}, {60, 1}, {64, 1}, {67, 1}});
    const std::vector<BarPtr> closing{bar};
    const std::vector<BarPtr> open{bar, emptyBar()};
    EXPECT_EQ(chordsOf(suggestProgression(closing, kCMajor, false)), (std::vector<QString>{"C"}));
    EXPECT_EQ(chordsOf(suggestProgression(open, kCMajor, false)), (std::vector<QString>{"Am"}));
}

TEST(HarmonyProgression, TransitionsAndTies)
{
    std::vector<BarPtr> bars(8, emptyBar());
    // Whole-note G (C, Em, G), then whole-note C (C, F, Am): no phrase ends, all locals 1. G → C,
    // C → F and Em → Am each gain the fifth-down 0.3, so three totals tie; the lowest state (C) ends
    // the path, reached from G.
    bars[0] = melodyBar({{67, 4}});
    bars[1] = melodyBar({{60, 4}});
    const std::vector<ProgressionStep> fifthDown = suggestProgression(bars, kCMajor, false);
    EXPECT_EQ(chordsOf(fifthDown), (std::vector<QString>{"G", "C"}));

    // The lowered seventh is penalised but is the bar's only chord; from it C gains the most.
    bars[0] = melodyBar({{70, 4}});
    const std::vector<ProgressionStep> flatSeven = suggestProgression(bars, kCMajor, false);
    ASSERT_EQ(flatSeven.size(), 2u);
    EXPECT_EQ(flatSeven[0].chord, "Bb");
    EXPECT_EQ(flatSeven[0].score, 1.0);  // the step shows the local score without the penalty
    EXPECT_EQ(flatSeven[0].alternatives, (Guesses{{"Bb", 1.0}}));
    EXPECT_EQ(flatSeven[1].chord, "C");

    // The same in D flat major: the path names the lowered seventh as its guesses do.
    std::vector<BarPtr> inDb(8, emptyBar());
    inDb[0] = melodyBar({{71, 4}});
    inDb[1] = melodyBar({{61, 4}});
    EXPECT_EQ(chordsOf(suggestProgression(inDb, key("Des-Dur", 1, false, 0, 5), false)),
              (std::vector<QString>{"Cb", "Db"}));

    // Bars without pitched notes are left out; bar indices refer to the list given.
    EXPECT_EQ(flatSeven[0].barIndex, 0);
    EXPECT_EQ(flatSeven[1].barIndex, 1);
    bars[0] = emptyBar();
    bars[5] = melodyBar({{70, 4}});
    const std::vector<ProgressionStep> spread = suggestProgression(bars, kCMajor, false);
    ASSERT_EQ(spread.size(), 2u);
    EXPECT_EQ(spread[0].barIndex, 1);
    EXPECT_EQ(spread[1].barIndex, 5);
}

TEST(HarmonyProgression, MinorBluesStaysInTheRelativeMajorsChords)
{
    const std::vector<BarPtr> blues{
        melodyBar({{69, 2}, {72, 1}, {69, 1}}), melodyBar({{76, 2}, {74, 1}, {72, 1}}),
        melodyBar({{69, 1}, {72, 1}, {74, 1}, {75, 1}}), melodyBar({{76, 4}}),
        melodyBar({{74, 2}, {77, 1}, {74, 1}}), melodyBar({{72, 2}, {74, 2}}),
        melodyBar({{69, 2}, {72, 1}, {76, 1}}), melodyBar({{69, 4}}),
        melodyBar({{71, 1}, {68, 1}, {71, 1}, {74, 1}}), melodyBar({{74, 2}, {72, 2}}),
        melodyBar({{72, 1}, {69, 3}}), melodyBar({{68, 2}, {71, 2}})};
    const std::vector<QString> allowed{"C", "Dm", "Em", "F", "G", "Am", "Bm7b5"};
    for (const bool sevenths : {false, true}) {
        const std::vector<ProgressionStep> steps = suggestProgression(blues, kAMinor, sevenths);
        ASSERT_EQ(steps.size(), blues.size());
        for (const ProgressionStep& step : steps) {
            QString triad = step.chord;
            if (sevenths && triad != "Bm7b5") {
                triad.remove(QStringLiteral("maj7")).remove(QStringLiteral("7"));
            }
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), triad), allowed.end()) << step.chord.toStdString();
        }
    }
    // Both paths worked out apart from the program from the scores, bonuses and transitions.
    EXPECT_EQ(chordsOf(suggestProgression(blues, kAMinor, false)),
              (std::vector<QString>{"F", "C", "F", "C", "Dm", "C", "Am", "F", "Bm7b5", "Dm", "F", "Bm7b5"}));
    EXPECT_EQ(chordsOf(suggestProgression(blues, kAMinor, true)),
              (std::vector<QString>{"Dm7", "Cmaj7", "Dm7", "Cmaj7", "G7", "Cmaj7", "Fmaj7", "Fmaj7", "Bm7b5", "Dm7",
                                    "Dm7", "Cmaj7"}));
}

TEST(HarmonyProgression, DifferingFromLocal)
{
    ProgressionStep step;
    step.chord = "C";
    EXPECT_FALSE(step.differsFromLocal());
    step.alternatives = {{"C", 1.0}, {"Am", 0.5}};
    EXPECT_FALSE(step.differsFromLocal());
    step.alternatives = {{"Am", 1.0}, {"C", 1.0}};
    EXPECT_TRUE(step.differsFromLocal());
}

}  // namespace harmony_progression_test
