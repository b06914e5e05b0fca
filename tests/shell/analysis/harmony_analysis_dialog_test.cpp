#include "shell/analysis/harmony_analysis_dialog.h"

#include "audio/bar_preview.h"
#include "audio/fake_audio_engine.h"
#include "base/fake_scheduler.h"
#include "base/fake_text_metrics.h"
#include "model/bar_timing.h"
#include "settings/app_settings_controller.h"
#include "support/harmony_bars.h"
#include "support/qstring_printer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace harmony_analysis_dialog_test {

constexpr int C4 = 60;
constexpr int D4 = 62;
constexpr int E4 = 64;
constexpr int G4 = 67;

KeyGuess key(const char* name, int sharps, int flats, bool minor, int tonic, double correlation = 0.5,
             double confidence = 0.0)
{
    return {QString::fromUtf8(name), sharps, flats, minor, tonic, correlation, confidence};
}

KeyGuess cDur(double confidence = 0.7)
{
    return key("C-Dur", 0, 0, false, 0, 0.8, confidence);
}

Song songOf(std::vector<BarPtr> bars, const char* keyName = "C-Dur")
{
    Song song;
    song.keyName = QString::fromUtf8(keyName);
    song.bars = std::move(bars);
    return song;
}

BarPtr with(const BarPtr& bar, const Bar::Patch& patch)
{
    return bar->copyShared(patch);
}

// A bar with one rest and nothing else, and one whose only note sounds the chord root.
BarPtr restBar()
{
    auto bar = std::make_shared<Bar>();
    bar->notes.push_back(Note{.startBeat = 0.0, .lengthBeats = 4.0, .isRest = true});
    return bar;
}

BarPtr pitchlessBar()
{
    auto bar = std::make_shared<Bar>();
    bar->notes.push_back(Note{.startBeat = 0.0, .lengthBeats = 4.0});
    return bar;
}

// The chord texts of each bar's own chord list, "" for none, joined by "+" within a bar.
std::vector<QString> chordsOf(const Song& song)
{
    std::vector<QString> out;
    for (const BarPtr& bar : song.bars) {
        QStringList texts;
        for (const ChordBar& c : bar->chordBars)
            texts << c.chord;
        out.push_back(texts.join(u'+'));
    }
    return out;
}

QString shown(const std::vector<ChordGuess>& list)
{
    QStringList out;
    for (const ChordGuess& g : list)
        out << g.chord + u' ' + QString::number(std::lround(g.score * 100)) + QStringLiteral(" %");
    return out.join(QStringLiteral(", "));
}

struct Rig {
    explicit Rig(AppLanguage language = AppLanguage::en) { settings.setLanguage(language); }
    ~Rig() { HarmonyDialogState::setWithNotes(true); }

    // The dialog opened on the song with the given analysis.
    std::unique_ptr<HarmonyDialogState> open(const Song& song, HarmonyOpening opening, bool withEngine = false)
    {
        std::unique_ptr<BarPreview> preview;
        if (withEngine)
            preview = std::make_unique<BarPreview>(engine, clock);
        return std::make_unique<HarmonyDialogState>(song, std::move(opening), settings, std::move(preview));
    }

    // The analysis as the dialog makes it, but with the key fixed: the tests work the chords out by
    // hand for a key they name.
    std::unique_ptr<HarmonyDialogState> openInKey(const Song& song, const KeyGuess& k)
    {
        HarmonyOpening opening;
        opening.ergebnis.keys = {k};
        opening.proposals = harmonySuggestionsFor(soundingBars(song), k, settings.settings().harmonySevenths);
        return open(song, std::move(opening));
    }

    // Chord previews sound fixed keys, so the tests can tell them from the melody.
    class ChordKeysEngine : public FakeAudioEngine {
    public:
        std::vector<int> chordPreviewKeys(const QString& chord) const override
        {
            if (chord == QLatin1StringView("C"))
                return {36, 40, 43};
            if (chord == QLatin1StringView("Am"))
                return {33, 36, 40};
            if (chord == QLatin1StringView("G"))
                return {31, 35, 38};
            return {};
        }
    };

    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    FakeScheduler clock;
    ChordKeysEngine engine;
};

// ---------------------------------------------------------------------------- songs in a table

// In C major with the chain off, each bar's suggestions are the diatonic chords by how much of the
// bar's melody they hold (the first note counts twice, a chord's root 1.25 times), up to three, ties
// in scale order (C Dm Em F G G7 Am Bm7b5 Bb):
//   a whole C:          C, F and Am hold all of it.
//   a whole G:          C, Em, G (and G7) hold all of it.
//   a whole D:          Dm, G, G7 (and Bm7b5, Bb) hold all of it.
//   C then E, 2 beats:  C and Am hold all, F the C only: 4 of 6 → 67 %.
//   B then D, 2 beats:  G, G7 and Bm7b5 hold all (Em 67 %, Dm 42 %).
struct SongCase {
    const char* name;
    std::vector<BarPtr> bars;
    std::vector<int> listed;
    int skipped;
    std::map<int, QString> proposals;   // what each listed bar offers, in order
    std::vector<QString> afterFill;     // each bar's chords after "Fill empty bars"
    const char* summary;                // what Apply would write then
};

std::vector<SongCase> songCases()
{
    const BarPtr wholeC = makeBar({{C4, 4}});
    const BarPtr wholeG = makeBar({{G4, 4}});
    const BarPtr wholeD = makeBar({{D4, 4}});
    return {
        {"melody without chords",
         {wholeC, wholeG, std::make_shared<const Bar>(), wholeD},
         {0, 1, 3},
         1,
         {{0, "C 100 %, F 100 %, Am 100 %"}, {1, "C 100 %, Em 100 %, G 100 %"}, {3, "Dm 100 %, G 100 %, G7 100 %"}},
         {"C", "C", "", "Dm"},
         "Apply will write: 3 chords. The notes are not touched."},
        {"two notes rank by what they hold",
         {makeBar({{C4, 2}, {E4, 2}}), makeBar({{71, 2}, {D4, 2}})},
         {0, 1},
         0,
         {{0, "C 100 %, Am 100 %, F 67 %"}, {1, "G 100 %, G7 100 %, Bm7b5 100 %"}},
         {"C", "G"},
         "Apply will write: 2 chords. The notes are not touched."},
        {"a chord of its own stays",
         {makeBar({{C4, 4}}, {{"F", 4}}), wholeD},
         {0, 1},
         0,
         {{0, "C 100 %, F 100 %, Am 100 %"}, {1, "Dm 100 %, G 100 %, G7 100 %"}},
         {"F", "Dm"},
         "Apply will write: 1 chord. The notes are not touched."},
        {"a hidden bar with melody is filled but neither listed nor skipped",
         {wholeC, with(wholeG, {.hidden = true}), with(std::make_shared<const Bar>(), {.hidden = true})},
         {0},
         0,
         {{0, "C 100 %, F 100 %, Am 100 %"}},
         {"C", "C", ""},
         "Apply will write: 2 chords. The notes are not touched."},
        {"a repeat-previous bar keeps sounding the bar before",
         {makeBar({{C4, 4}}, {{"Am", 4}}), with(wholeG, {.repeatPrevBar = true})},
         {0, 1},
         0,
         {{0, "C 100 %, F 100 %, Am 100 %"}, {1, "C 100 %, Em 100 %, G 100 %"}},
         {"Am", ""},
         "Nothing would be written yet. Until you apply, the song stays as it is."},
        {"N.C. is no chord of its own",
         {makeBar({{C4, 4}}, {{"N.C.", 4}})},
         {0},
         0,
         {{0, "C 100 %, F 100 %, Am 100 %"}},
         {"C"},
         "Apply will write: 1 chord. The notes are not touched."},
        {"rests and pitchless notes give nothing to analyse",
         {restBar(), pitchlessBar()},
         {},
         2,
         {},
         {"", ""},
         "Nothing would be written yet. Until you apply, the song stays as it is."},
    };
}

TEST(HarmonyDialogSongs, ListedBarsProposalsAndWhatApplyWrites)
{
    for (const SongCase& c : songCases()) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const Song song = songOf(c.bars);
        auto state = rig.openInKey(song, cDur());
        state->toggleSwitch(QStringLiteral("kette"));  // each bar judged alone
        EXPECT_EQ(state->zeilenIndizes(), c.listed);
        EXPECT_EQ(state->uebersprungeneTakte(), c.skipped);
        for (int bar : c.listed) {
            const auto it = c.proposals.find(bar);
            EXPECT_EQ(shown(state->sortiert(bar)), it == c.proposals.end() ? QString() : it->second)
                << "bar " << bar;
        }
        state->fuelleLeere();
        EXPECT_EQ(chordsOf(state->song()), c.afterFill);
        EXPECT_EQ(state->wirkungsSatz(), QString::fromUtf8(c.summary));

        const Song applied = state->ergebnisSong();
        EXPECT_EQ(chordsOf(applied), c.afterFill);
        EXPECT_EQ(applied.keyName, QStringLiteral("C-Dur"));
        for (size_t i = 0; i < song.bars.size(); ++i) {
            EXPECT_EQ(applied.bars[i]->notes, song.bars[i]->notes) << "bar " << i;
            EXPECT_EQ(applied.bars[i]->hidden, song.bars[i]->hidden) << "bar " << i;
        }
        // The song handed over is untouched.
        EXPECT_EQ(chordsOf(song), chordsOf(songOf(c.bars)));
    }
}

TEST(HarmonyDialogSongs, AFilledChordLastsTheBarInItsTimeSignature)
{
    Rig rig;
    Song song = songOf({makeBar({{C4, 3}}), makeBar({{C4, 6}})});
    song.timeSigNumerator = 3;
    song.bars.set(1, with(song.bars[1], {.timeSigNumerator = 6, .timeSigDenominator = 8}));
    auto state = rig.openInKey(song, cDur());
    state->fuelleLeere();
    ASSERT_EQ(state->song().bars[0]->chordBars.size(), 1u);
    EXPECT_EQ(state->song().bars[0]->chordBars[0].lengthBeats, 3.0);
    EXPECT_EQ(state->song().bars[0]->chordBars[0].startBeat, 0.0);
    ASSERT_EQ(state->song().bars[1]->chordBars.size(), 1u);
    EXPECT_EQ(state->song().bars[1]->chordBars[0].lengthBeats, 3.0);  // 6/8 is three quarter notes
}

TEST(HarmonyDialogSongs, TheAnalysisOfARealSongOffersThreeKeysAndOnlyTheFirstIsRated)
{
    Rig rig;
    // A C major tune over C, F, G7 and C.
    const Song song = songOf({makeBar({{C4, 1}, {E4, 1}, {G4, 1}, {E4, 1}}, {{"C", 4}}),
                              makeBar({{65, 1}, {69, 1}, {72, 2}}, {{"F", 4}}),
                              makeBar({{G4, 1}, {71, 1}, {D4, 1}, {65, 1}}, {{"G7", 4}}),
                              makeBar({{C4, 4}}, {{"C", 4}})});
    auto state = rig.open(song, analyseHarmonyOpening(song, false));
    ASSERT_EQ(state->tonarten().size(), 3u);
    EXPECT_EQ(state->tonart()->name, QStringLiteral("C-Dur"));
    EXPECT_TRUE(state->tonartZeile(0).chosen);
    EXPECT_FALSE(state->tonartZeile(0).confidence.isEmpty());
    EXPECT_TRUE(state->tonartZeile(1).confidence.isEmpty());
    EXPECT_TRUE(state->tonartZeile(2).confidence.isEmpty());
    EXPECT_EQ(state->zeilenIndizes(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(state->akkorde().size(), 4u);
    // Applying at once writes the key and nothing else: the chords are the song's.
    EXPECT_EQ(state->wirkungsSatz(), QStringLiteral("Nothing would be written yet. Until you apply, the song stays as it is."));
    EXPECT_EQ(chordsOf(state->ergebnisSong()), chordsOf(song));
}

TEST(HarmonyDialogSongs, WithoutMaterialThereIsNoKeyAndApplyReturnsTheSong)
{
    Rig rig;
    const Song empty = songOf({std::make_shared<const Bar>(), restBar()}, "G-Dur");
    auto state = rig.open(empty, analyseHarmonyOpening(empty, false));
    EXPECT_TRUE(state->tonarten().empty());
    EXPECT_FALSE(state->tonart());
    EXPECT_FALSE(state->tonartGeaendert());
    EXPECT_EQ(state->ergebnisSong().keyName, QStringLiteral("G-Dur"));

    // Chords alone give keys, but no suggestions.
    const Song chordsOnly = songOf({makeBar({}, {{"C", 4}}), makeBar({}, {{"G7", 4}}), makeBar({}, {{"C", 4}})});
    auto chords = rig.open(chordsOnly, analyseHarmonyOpening(chordsOnly, false));
    EXPECT_FALSE(chords->tonarten().empty());
    EXPECT_TRUE(chords->akkorde().empty());
    EXPECT_TRUE(chords->zeilenIndizes().empty());
    EXPECT_EQ(chords->uebersprungeneTakte(), 3);
}

// ---------------------------------------------------------------------------- chain and order

// Bar 0: the chain keeps the local best. Bar 1: the chain picks G7, which the bar alone does not
// offer. Bar 2: the chain picks Am, the bar's second. Bar 3: the chain leaves it out.
HarmonyOpening chainOpening()
{
    HarmonyOpening o;
    o.ergebnis.keys = {cDur(0.7), key("a-Moll", 0, 0, true, 9, 0.1), key("G-Dur", 1, 0, false, 7, -0.2)};
    o.proposals.akkorde = {{0, {{"C", 0.6}, {"Am", 0.5}, {"F", 0.4}}},
                             {1, {{"G", 0.9}, {"Em", 0.5}, {"C", 0.3}}},
                             {2, {{"F", 0.7}, {"Am", 0.6}}},
                             {3, {{"Dm", 0.8}}}};
    o.proposals.folge = {{0, "C", 0.6, {{"C", 0.6}, {"Am", 0.5}, {"F", 0.4}}},
                           {1, "G7", 0.45, {{"G", 0.9}, {"Em", 0.5}, {"C", 0.3}}},
                           {2, "Am", 0.6, {{"F", 0.7}, {"Am", 0.6}}}};
    return o;
}

Song fourMelodyBars()
{
    return songOf({makeBar({{C4, 4}}), makeBar({{G4, 4}}), makeBar({{69, 4}}), makeBar({{D4, 4}})});
}

TEST(HarmonyDialogChain, OrderRecommendationAndTheBetterNote)
{
    Rig rig;
    auto state = rig.open(fourMelodyBars(), chainOpening());
    ASSERT_TRUE(state->kette());
    struct Row {
        int bar;
        const char* order;
        std::optional<QString> recommendation;
        bool better;
    };
    const Row chainOn[] = {
        {0, "C 60 %, Am 50 %, F 40 %", QStringLiteral("C"), false},
        {1, "G7 45 %, G 90 %, Em 50 %, C 30 %", QStringLiteral("G7"), true},
        {2, "Am 60 %, F 70 %", QStringLiteral("Am"), true},
        {3, "Dm 80 %", std::nullopt, false},
    };
    for (const Row& r : chainOn) {
        EXPECT_EQ(shown(state->sortiert(r.bar)), QString::fromUtf8(r.order)) << "bar " << r.bar;
        EXPECT_EQ(state->empfehlung(r.bar), r.recommendation) << "bar " << r.bar;
        EXPECT_EQ(state->weichtAb(r.bar), r.better) << "bar " << r.bar;
        EXPECT_EQ(state->taktZeile(r.bar).chainDiffers, r.better) << "bar " << r.bar;
    }

    state->toggleSwitch(QStringLiteral("kette"));
    const Row chainOff[] = {
        {0, "C 60 %, Am 50 %, F 40 %", QStringLiteral("C"), false},
        {1, "G 90 %, Em 50 %, C 30 %", QStringLiteral("G"), false},
        {2, "F 70 %, Am 60 %", QStringLiteral("F"), false},
        {3, "Dm 80 %", QStringLiteral("Dm"), false},
    };
    for (const Row& r : chainOff) {
        EXPECT_EQ(shown(state->sortiert(r.bar)), QString::fromUtf8(r.order)) << "bar " << r.bar;
        EXPECT_EQ(state->empfehlung(r.bar), r.recommendation) << "bar " << r.bar;
        EXPECT_EQ(state->weichtAb(r.bar), r.better) << "bar " << r.bar;
    }
}

TEST(HarmonyDialogChain, FillTakesTheChainsChoiceOrTheBarsBest)
{
    Rig rig;
    auto chained = rig.open(fourMelodyBars(), chainOpening());
    chained->fuelleLeere();
    // Bar 3 has suggestions but no step: with the chain on it has no recommendation.
    EXPECT_EQ(chordsOf(chained->song()), (std::vector<QString>{"C", "G7", "Am", ""}));

    auto alone = rig.open(fourMelodyBars(), chainOpening());
    alone->toggleSwitch(QStringLiteral("kette"));
    alone->fuelleLeere();
    EXPECT_EQ(chordsOf(alone->song()), (std::vector<QString>{"C", "G", "F", "Dm"}));
}

TEST(HarmonyDialogChain, MeasuresFollowTheWidestTextsAndStayWithinTheirBounds)
{
    Rig rig;
    // Every character is advance × size wide. With the chain on, bar 1 has four buttons.
    //   advance 0.5: chord texts at 11 px are at most 2 × 5.5 = 11 wide, "100 %" 27.5, "harmonically
    //   better" 19 × 5 = 95 and 3 for its slanted last letter, no current chord: chordWidth 24 → 52;
    //   buttonWidth 11 + 12 + 27.5 + 20 = 70.5; 132 + 52 + 4 × 76.5 + 98 = 588 → 600.
    auto state = rig.open(fourMelodyBars(), chainOpening());
    HarmonyMeasures m = state->masse(FakeTextMetrics(0.5));
    EXPECT_EQ(m.columnCount, 4);
    EXPECT_DOUBLE_EQ(m.chordWidth, 52.0);
    EXPECT_DOUBLE_EQ(m.buttonWidth, 70.5);
    EXPECT_DOUBLE_EQ(m.hintWidth, 98.0);
    EXPECT_DOUBLE_EQ(m.dialogWidth, 600.0);

    // A current chord of ten characters. advance 0.75: 10 × 9 = 90 → chordWidth 114; buttonWidth
    // 16.5 + 12 + 41.25 + 20 = 89.75; note 142.5 + 3; 132 + 114 + 4 × 95.75 + 145.5 = 774.5.
    state->setzeAkkord(0, QStringLiteral("Cmaj7(#11)"));
    m = state->masse(FakeTextMetrics(0.75));
    EXPECT_DOUBLE_EQ(m.chordWidth, 114.0);
    EXPECT_DOUBLE_EQ(m.buttonWidth, 89.75);
    EXPECT_DOUBLE_EQ(m.dialogWidth, 774.5);

    // advance 1: 10 × 12 = 120 → 144 → 120; 22 + 12 + 55 + 20 = 109; 132 + 120 + 4 × 115 + 193 = 905 → 832.
    m = state->masse(FakeTextMetrics(1.0));
    EXPECT_DOUBLE_EQ(m.chordWidth, 120.0);
    EXPECT_DOUBLE_EQ(m.dialogWidth, 832.0);

    // Without the chain's extra button there are three columns.
    state->toggleSwitch(QStringLiteral("kette"));
    EXPECT_EQ(state->masse(FakeTextMetrics(0.5)).columnCount, 3);
}

// ---------------------------------------------------------------------------- keys and doubts

TEST(HarmonyDialogKeys, RowsShowNameShareAndOnlyTheFirstsConfidence)
{
    Rig rig;
    HarmonyOpening o;
    o.ergebnis.keys = {key("C-Dur", 0, 0, false, 0, 0.2, 0.6), key("a-Moll", 0, 0, true, 9, 1.5),
                       key("G-Dur", 1, 0, false, 7, -1.2)};
    auto state = rig.open(fourMelodyBars(), o);
    const HarmonyKeyRow first = state->tonartZeile(0);
    EXPECT_EQ(first.name, QStringLiteral("C major"));
    EXPECT_TRUE(first.chosen);
    EXPECT_DOUBLE_EQ(first.fill, 0.6);
    EXPECT_EQ(first.confidence, QStringLiteral("fairly sure"));
    // The share is held to 0 … 1 at both ends.
    EXPECT_EQ(state->tonartZeile(1).name, QStringLiteral("A minor"));
    EXPECT_DOUBLE_EQ(state->tonartZeile(1).fill, 1.0);
    EXPECT_DOUBLE_EQ(state->tonartZeile(2).fill, 0.0);
    EXPECT_TRUE(state->tonartZeile(1).confidence.isEmpty());

    const struct {
        double confidence;
        const char* word;
    } words[] = {{0.6, "fairly sure"}, {0.5999, "quite possible"}, {0.35, "quite possible"}, {0.3499, "a guess"}};
    for (const auto& w : words) {
        o.ergebnis.keys[0].confidence = w.confidence;
        EXPECT_EQ(rig.open(fourMelodyBars(), o)->tonartZeile(0).confidence, QString::fromUtf8(w.word)) << w.confidence;
    }
}

TEST(HarmonyDialogKeys, ChoosingAKeyAsksForItsSuggestionsAndKeepsTheChordsSet)
{
    Rig rig;
    auto state = rig.open(fourMelodyBars(), chainOpening());
    state->setzeAkkord(3, QStringLiteral("Dm7"));
    state->waehleTonart(2);
    EXPECT_EQ(state->tonart()->name, QStringLiteral("G-Dur"));
    EXPECT_TRUE(state->tonartZeile(2).chosen);
    EXPECT_FALSE(state->tonartZeile(0).chosen);
    ASSERT_TRUE(state->pendingRequest());
    const HarmonySuggestionRequest request = *state->pendingRequest();
    EXPECT_EQ(request.key.name, QStringLiteral("G-Dur"));
    EXPECT_FALSE(request.sevenths);
    ASSERT_EQ(request.bars.size(), 4u);
    EXPECT_EQ(request.bars[3]->chordBars.at(0).chord, QStringLiteral("Dm7"));

    // Until the answer comes the suggestions before stay, and Fill waits rather than fill with them.
    EXPECT_EQ(state->akkorde().size(), 4u);
    state->fuelleLeere();
    EXPECT_EQ(chordsOf(state->song()), (std::vector<QString>{"", "", "", "Dm7"}));

    // An answer to an older request is dropped; the latest one is taken.
    state->waehleTonart(0);
    const int latest = state->pendingRequest()->serial;
    EXPECT_FALSE(state->takeProposals(request.serial, {}));
    EXPECT_TRUE(state->pendingRequest());
    HarmonySuggestions fresh;
    fresh.akkorde = {{0, {{"Em", 0.5}}}};
    fresh.folge = {{0, "Em", 0.5, {{"Em", 0.5}}}};
    EXPECT_TRUE(state->takeProposals(latest, fresh));
    EXPECT_FALSE(state->pendingRequest());
    EXPECT_EQ(state->akkorde().size(), 1u);
    state->fuelleLeere();
    EXPECT_EQ(chordsOf(state->song()), (std::vector<QString>{"Em", "", "", "Dm7"}));
    EXPECT_EQ(chordsOf(state->song()), chordsOf(state->ergebnisSong()));
}

TEST(HarmonyDialogKeys, AKeyOtherThanTheSongsIsWrittenWithItsSignature)
{
    Rig rig;
    HarmonyOpening o;
    o.ergebnis.keys = {key("D-Dur", 2, 0, false, 2), key("Es-Dur", 0, 3, false, 3)};
    const Song song = songOf({makeBar({{D4, 4}})}, "C-Dur");
    auto state = rig.open(song, o);
    EXPECT_EQ(state->wirkungsSatz(), QStringLiteral("Apply will write: key D major. The notes are not touched."));
    Song applied = state->ergebnisSong();
    EXPECT_EQ(applied.keyName, QStringLiteral("D-Dur"));
    EXPECT_EQ(applied.keySigSharps, 2);
    EXPECT_EQ(applied.keySigFlats, 0);

    state->waehleTonart(1);
    applied = state->ergebnisSong();
    EXPECT_EQ(applied.keyName, QStringLiteral("Es-Dur"));
    EXPECT_EQ(applied.keySigSharps, 0);
    EXPECT_EQ(applied.keySigFlats, 3);
    EXPECT_EQ(chordsOf(applied), chordsOf(song));

    // The song's own key chosen again: nothing to write.
    HarmonyOpening same;
    same.ergebnis.keys = {key("C-Dur", 0, 0, false, 0)};
    EXPECT_FALSE(rig.open(song, same)->tonartGeaendert());
}

TEST(HarmonyDialogKeys, DisagreementComesBeforeTheDoubts)
{
    Rig rig;
    HarmonyOpening o;
    o.ergebnis.keys = {cDur(0.3)};
    o.ergebnis.melodyKey = key("G-Dur", 1, 0, false, 7);
    o.ergebnis.chordsKey = cDur();
    o.zweifel = {{KeyDoubtKind::littleMaterial, {}, {}, {}}};
    auto state = rig.open(fourMelodyBars(), o);
    EXPECT_EQ(state->disagreementSentence(),
              QStringLiteral("Melody and chords point in different directions: the melody suggests G major, the "
                             "chords C major. Shown are the chords, they carry the harmony."));

    o.ergebnis.melodyKey = cDur();
    EXPECT_FALSE(rig.open(fourMelodyBars(), o)->disagreementSentence());
    o.ergebnis.melodyKey.reset();
    EXPECT_FALSE(rig.open(fourMelodyBars(), o)->disagreementSentence());
}

TEST(HarmonyDialogKeys, EveryDoubtHasItsParagraph)
{
    Rig rig;
    auto state = rig.open(fourMelodyBars(), chainOpening());
    struct Row {
        KeyDoubt doubt;
        const char* text;
    };
    const Row rows[] = {
        {{KeyDoubtKind::parallelKeys, QStringLiteral("C-Dur"), QStringLiteral("a-Moll"), {}},
         "C major and A minor share the same key signature. Which one applies depends on where the music comes "
         "to rest: the ending and the long notes."},
        {{KeyDoubtKind::oneToneApart, QStringLiteral("C-Dur"), QStringLiteral("G-Dur"), QStringLiteral("Fis")},
         "C major and G major differ in a single note: Fis. As long as it does not appear, both remain possible."},
        {{KeyDoubtKind::oneToneApart, QStringLiteral("C-Dur"), {}, {}},
         "C major and  differ in a single note: . As long as it does not appear, both remain possible."},
        {{KeyDoubtKind::noDominantSeventh, {}, {}, {}},
         "There is no seventh chord on the fifth degree (such as G7 in C major). That would be the sharpest "
         "pointer: it belongs to exactly one key."},
        {{KeyDoubtKind::littleMaterial, {}, {}, {}}, "There is too little material for a reliable answer."},
    };
    for (const Row& r : rows)
        EXPECT_EQ(state->zweifelText(r.doubt), QString::fromUtf8(r.text));
}

// ---------------------------------------------------------------------------- edits

TEST(HarmonyDialogEdits, ClearedBarsStayEmptyUntilASuggestionIsClicked)
{
    Rig rig;
    const Song song = songOf({makeBar({{C4, 4}}, {{"F", 2}, {"G", 2}}), makeBar({{G4, 4}})});
    auto state = rig.open(song, chainOpening());
    EXPECT_EQ(state->currentChord(0), QStringLiteral("F"));
    state->leereAkkord(0);
    state->leereAkkord(1);
    state->fuelleLeere();
    EXPECT_EQ(chordsOf(state->song()), (std::vector<QString>{"", ""}));
    EXPECT_TRUE(state->taktZeile(0).showsEmpty);
    EXPECT_FALSE(state->taktZeile(0).current);
    // Bar 1 had no chord to remove: it is cleared all the same and counted nowhere.
    EXPECT_EQ(state->geaenderteAkkorde(), std::make_pair(0, 1));
    EXPECT_EQ(state->wirkungsSatz(), QStringLiteral("Apply will write: 1 bar is cleared. The notes are not touched."));

    state->chooseProposal(0, QStringLiteral("Am"));
    EXPECT_FALSE(state->taktZeile(0).showsEmpty);
    EXPECT_EQ(state->taktZeile(0).current, QStringLiteral("Am"));
    EXPECT_EQ(state->geleerteTakte(), (std::set<int>{1}));
    EXPECT_EQ(state->wirkungsSatz(), QStringLiteral("Apply will write: 1 chord. The notes are not touched."));
}

TEST(HarmonyDialogEdits, RepeatPreviousBarsFollowAndStopRepeatingWhenSet)
{
    Rig rig;
    const Song song = songOf({makeBar({{C4, 4}}, {{"Am", 4}}), with(makeBar({{G4, 4}}), {.repeatPrevBar = true}),
                              with(makeBar({{G4, 4}}), {.repeatPrevBar = true})});
    auto state = rig.open(song, chainOpening());
    EXPECT_EQ(state->currentChord(1), QStringLiteral("Am"));
    state->setzeAkkord(0, QStringLiteral("C"));
    EXPECT_EQ(state->currentChord(1), QStringLiteral("C"));
    EXPECT_EQ(state->currentChord(2), QStringLiteral("C"));

    // Clearing a repeating bar leaves it repeating.
    state->leereAkkord(2);
    EXPECT_TRUE(state->song().bars[2]->repeatPrevBar);
    EXPECT_EQ(state->taktZeile(2).current, QStringLiteral("C"));
    EXPECT_FALSE(state->taktZeile(2).showsEmpty);

    state->setzeAkkord(1, QStringLiteral("G"));
    EXPECT_FALSE(state->song().bars[1]->repeatPrevBar);
    EXPECT_EQ(chordsOf(state->song()), (std::vector<QString>{"C", "G", ""}));
    EXPECT_EQ(state->currentChord(2), QStringLiteral("G"));
    EXPECT_EQ(state->wirkungsSatz(), QStringLiteral("Apply will write: 2 chords. The notes are not touched."));
}

TEST(HarmonyDialogEdits, TheSummaryNamesKeyChordsAndClearedBarsInThatOrder)
{
    Rig rig;
    const Song song = songOf({makeBar({{C4, 4}}, {{"C", 4}}), makeBar({{G4, 4}}, {{"G", 4}}), makeBar({{G4, 4}}),
                              makeBar({{D4, 4}})},
                             "G-Dur");
    auto state = rig.open(song, chainOpening());
    state->leereAkkord(1);
    state->setzeAkkord(2, QStringLiteral("Em"));
    state->setzeAkkord(3, QStringLiteral("Dm"));
    // The song's own chord set again, lasting the bar as before, is no change.
    state->setzeAkkord(0, QStringLiteral("C"));
    EXPECT_EQ(state->wirkungsSatz(),
              QStringLiteral("Apply will write: key C major, 2 chords, 1 bar is cleared. The notes are not touched."));
    Rig de(AppLanguage::de);
    auto german = de.open(song, chainOpening());
    german->setzeAkkord(2, QStringLiteral("Em"));
    EXPECT_EQ(german->wirkungsSatz(),
              QStringLiteral("Übernehmen schreibt: Tonart C-Dur, 1 Akkord. An den Noten ändert sich nichts."));
}

TEST(HarmonyDialogEdits, SwitchesAndTheirExplanations)
{
    Rig rig;
    auto state = rig.open(fourMelodyBars(), chainOpening());
    const auto keys = [](const std::vector<HarmonySwitch>& list) {
        QStringList out;
        for (const HarmonySwitch& s : list)
            out << s.key + QString::fromUtf16(s.value ? u"=on" : u"=off") + QString::fromUtf16(s.open ? u" open" : u"");
        return out.join(u", ");
    };
    // Without a preview there is nothing to play the notes with.
    EXPECT_EQ(keys(state->switches()), QStringLiteral("kette=on, septimen=off"));
    state->toggleHint(QStringLiteral("septimen"));
    EXPECT_EQ(keys(state->switches()), QStringLiteral("kette=on, septimen=off open"));
    state->toggleHint(QStringLiteral("septimen"));

    // Sevenths are a setting, stored at once, and ask for new suggestions of the chosen key.
    state->toggleSwitch(QStringLiteral("septimen"));
    EXPECT_TRUE(rig.settings.settings().harmonySevenths);
    ASSERT_TRUE(state->pendingRequest());
    EXPECT_TRUE(state->pendingRequest()->sevenths);
    EXPECT_EQ(state->pendingRequest()->key.name, QStringLiteral("C-Dur"));
    EXPECT_EQ(keys(state->switches()), QStringLiteral("kette=on, septimen=on"));

    auto heard = rig.open(fourMelodyBars(), chainOpening(), true);
    EXPECT_EQ(keys(heard->switches()), QStringLiteral("kette=on, noten=on, septimen=on"));
    heard->toggleSwitch(QStringLiteral("noten"));
    heard->toggleHint(QStringLiteral("noten"));
    EXPECT_EQ(keys(heard->switches()), QStringLiteral("kette=on, noten=off open, septimen=on"));
    // "Play the notes too" lasts for the run; the chain and the unfolded explanations start afresh.
    heard->toggleSwitch(QStringLiteral("kette"));
    auto again = rig.open(fourMelodyBars(), chainOpening(), true);
    EXPECT_EQ(keys(again->switches()), QStringLiteral("kette=on, noten=off, septimen=on"));
}

// ---------------------------------------------------------------------------- previews

TEST(HarmonyDialogPreview, WhatEachPreviewPlays)
{
    Rig rig;
    // Bar 0 holds N.C. and then Am; bar 1 has no chord; bar 2 has no chord and no step of the chain.
    const Song song = songOf({makeBar({{C4, 4}}, {{"N.C.", 2}, {"Am", 2}}), makeBar({{G4, 2}, {71, 2}}),
                              makeBar({{69, 4}})});
    auto state = rig.open(song, chainOpening(), true);
    const auto heardNow = [&] {
        std::vector<int> keys = rig.engine.auditionKeys;
        rig.engine.auditionKeys.clear();
        return keys;
    };

    // The first real chord of the bar, and its notes from the first beat.
    state->playBar(0);
    EXPECT_EQ(heardNow(), (std::vector<int>{33, 36, 40, 60}));
    // No chord yet: the recommendation (with the chain off, the bar's best, G), then the notes as they
    // come.
    state->toggleSwitch(QStringLiteral("kette"));
    state->playBar(1);
    EXPECT_EQ(heardNow(), (std::vector<int>{31, 35, 38, 67}));
    rig.clock.advance(std::chrono::milliseconds(1000));  // beat 2 at 120 bpm
    EXPECT_EQ(heardNow(), (std::vector<int>{71}));

    // A clicked suggestion is set and heard; without the notes only the chord sounds.
    state->toggleSwitch(QStringLiteral("noten"));
    state->chooseProposal(1, QStringLiteral("C"));
    EXPECT_EQ(heardNow(), (std::vector<int>{36, 40, 43}));
    EXPECT_EQ(state->currentChord(1), QStringLiteral("C"));

    // Removing a chord stops what sounds and, without the notes, plays nothing.
    rig.engine.auditionReleased.clear();
    state->leereAkkord(1);
    EXPECT_TRUE(heardNow().empty());
    EXPECT_EQ(rig.engine.auditionReleased, (std::vector<int>{36, 40, 43}));
    // A cleared bar is heard without a chord.
    state->toggleSwitch(QStringLiteral("noten"));
    state->playBar(1);
    EXPECT_EQ(heardNow(), (std::vector<int>{67}));

    // Bars outside the song are not heard.
    state->hoere(7, QStringLiteral("C"));
    state->hoere(-1, QStringLiteral("C"));
    EXPECT_TRUE(heardNow().empty());

    // Closing the dialog ends the preview.
    rig.engine.auditionReleased.clear();
    state.reset();
    EXPECT_EQ(rig.engine.auditionReleased, (std::vector<int>{67}));
    EXPECT_EQ(rig.clock.pendingCount(), 0);
}

} // namespace harmony_analysis_dialog_test
