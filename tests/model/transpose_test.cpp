#include "model/transpose.h"

#include "model/chord_syntax.h"
#include "model/chord_tones.h"

#include <QStringList>

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <algorithm>
#include <string>

#include <limits>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace transpose_test {

namespace {

ChordBar chord(double start, const char* text) { return ChordBar{.startBeat = start, .lengthBeats = 2.0, .chord = QString::fromUtf8(text)}; }

Note pitched(double start, int midi) { return Note{.startBeat = start, .lengthBeats = 1.0, .pitchMidi = midi}; }

SongPtr makeSong(const char* keyName, int sharps, int flats, std::vector<std::vector<const char*>> chordsPerBar)
{
    Song song;
    song.title = QStringLiteral("Blue Room");
    song.tempoBpm = 96;
    song.keyName = QString::fromUtf8(keyName);
    song.keySigSharps = sharps;
    song.keySigFlats = flats;
    for (const auto& chords : chordsPerBar) {
        Bar bar;
        double beat = 0;
        for (const char* text : chords) {
            bar.chordBars.push_back(chord(beat, text));
            beat += 2;
        }
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return std::make_shared<const Song>(std::move(song));
}

std::vector<QString> chordTexts(const Song& song)
{
    std::vector<QString> out;
    for (const auto& bar : song.bars) {
        for (const ChordBar& c : bar->chordBars)
            out.push_back(c.chord);
    }
    return out;
}

TEST(TransposeSong, WholeSongThereAndBack)
{
    Song base;
    base.title = QStringLiteral("Blue Room");
    base.tempoBpm = 96;
    Bar first;
    first.chordBars = {chord(0, "C7"), ChordBar{.startBeat = 2, .lengthBeats = 2, .chord = QStringLiteral("G/B"),
                                                .bowToNext = BowToNext::tie, .ctId = QStringLiteral("ct1")}};
    Note accented = pitched(1, 64);
    accented.forcedAcc = 1'000'000;  // whatever a file held is read as a sign, never used as an index
    first.notes = {pitched(0, 60), accented, Note{.startBeat = 2, .lengthBeats = 1, .isRest = true},
                   Note{.startBeat = 3, .lengthBeats = 1}};
    Bar plain;  // nothing to move
    plain.chordBars = {chord(0, "N.C."), chord(2, "/")};
    // A rest is not moved, even with a pitch from a file.
    plain.notes = {Note{.startBeat = 0, .lengthBeats = 4, .isRest = true},
                   Note{.startBeat = 0, .lengthBeats = 4, .isRest = true, .pitchMidi = 71}};
    base.bars = {std::make_shared<const Bar>(first), std::make_shared<const Bar>(plain)};
    const SongPtr song = std::make_shared<const Song>(base);

    const SongPtr up = transposeSongTo(song, 1);
    ASSERT_NE(up, song);
    EXPECT_EQ(up->transpose, 1);
    EXPECT_EQ(up->keyName, QStringLiteral("Des-Dur"));
    EXPECT_EQ(up->keySigFlats, 5);
    EXPECT_EQ(up->keySigSharps, 0);
    EXPECT_EQ(chordTexts(*up), (std::vector<QString>{"Db7", "Ab/C", "N.C.", "/"}));
    const Bar& movedBar = *up->bars[0];
    EXPECT_EQ(movedBar.notes[0].pitchMidi, 61);
    EXPECT_EQ(movedBar.notes[1].pitchMidi, 65);
    // Read as a sharp it would write the E on D sharp's key, which is no step: the sign is given up.
    EXPECT_EQ(movedBar.notes[1].forcedAcc, std::nullopt);
    EXPECT_EQ(movedBar.notes[2], first.notes[2]);  // rest
    EXPECT_EQ(movedBar.notes[3], first.notes[3]);  // pitchless
    EXPECT_EQ(movedBar.chordBars[1].bowToNext, BowToNext::tie);
    EXPECT_EQ(movedBar.chordBars[1].ctId, QStringLiteral("ct1"));
    EXPECT_EQ(up->bars[1], song->bars[1]);  // an unchanged bar stays the same object
    EXPECT_EQ(up->bars[1]->notes[1].pitchMidi, 71);
    EXPECT_EQ(up->title, song->title);
    EXPECT_EQ(up->tempoBpm, 96);
    // The argument is left untouched.
    EXPECT_EQ(song->transpose, 0);
    EXPECT_EQ(song->bars[0]->chordBars[0].chord, QStringLiteral("C7"));

    const SongPtr back = transposeSongTo(up, 0);
    EXPECT_EQ(back->transpose, 0);
    EXPECT_EQ(back->keyName, QStringLiteral("C-Dur"));
    EXPECT_EQ(back->keySigFlats, 0);
    EXPECT_EQ(back->keySigSharps, 0);
    EXPECT_EQ(chordTexts(*back), chordTexts(*song));
    for (size_t i = 0; i < first.notes.size(); ++i)
        EXPECT_EQ(back->bars[0]->notes[i], i == 1 ? accented.copyWith({.clearForcedAcc = true}) : first.notes[i]) << i;
}

// A note with a forced accidental moved into the new key, worked out as a musician writes it: the
// written letter moves as far as the key's tonic letter does and keeps its place against the key
// (a natural against the signature stays one, a raised or lowered degree stays raised or lowered),
// the sign makes up the new pitch. Where that would take a double sign the note is left to the key
// and chord spelling. Each row: key, written note as (pitch, sign), shift, and the note moved.
TEST(TransposeSong, AForcedAccidentalMovesWithItsNote)
{
    constexpr std::optional<int> none;
    struct Row {
        const char* what;
        const char* key;
        int sharps, flats;
        int pitch, sign, n;
        int movedPitch;
        std::optional<int> movedSign;
    };
    const Row rows[] = {
        {"E natural, B flat major to C major: F sharp", "B-Dur", 0, 2, 64, 0, 2, 66, 1},
        {"E natural, B flat major to B major: E sharp", "B-Dur", 0, 2, 64, 0, 1, 65, 1},
        {"E natural, B flat major to F major: B natural", "B-Dur", 0, 2, 76, 0, 7, 83, 0},
        {"B natural, B flat major to A flat major: A natural", "B-Dur", 0, 2, 71, 0, -2, 69, 0},
        {"A flat, B flat major to B major: A natural", "B-Dur", 0, 2, 68, -1, 1, 69, 0},
        {"F sharp, B flat major to C major: G sharp", "B-Dur", 0, 2, 78, 1, 2, 80, 1},
        {"C sharp, B flat major to G major: A sharp", "B-Dur", 0, 2, 73, 1, 9, 82, 1},
        {"G flat, B flat major to G major: E flat", "B-Dur", 0, 2, 66, -1, 9, 75, -1},
        {"F sharp, B flat major to B major: G, not F double sharp", "B-Dur", 0, 2, 66, 1, 1, 67, none},
        {"G flat, B flat major to D flat major: A, not B double flat", "B-Dur", 0, 2, 66, -1, 3, 69, none},
        {"F sharp, G minor to F minor: E natural", "g-Moll", 0, 2, 66, 1, -2, 64, 0},
        {"E sharp, F sharp major to G major: F sharp", "Fis-Dur", 6, 0, 65, 1, 1, 66, 1},
        {"C flat, C flat major to C major: C natural", "Ces-Dur", 0, 7, 59, -1, 1, 60, 0},
        {"B sharp, C major down to B flat major: A sharp", "C-Dur", 0, 0, 72, 1, -2, 70, 1},
        {"F flat, C major up to D major: G flat", "C-Dur", 0, 0, 64, -1, 2, 66, -1},
        {"a sign on no white key (an old transposition's): given up", "C-Dur", 0, 0, 66, 0, 2, 68, none},
    };
    for (const Row& r : rows) {
        Song base;
        base.keyName = QString::fromUtf8(r.key);
        base.keySigSharps = r.sharps;
        base.keySigFlats = r.flats;
        Bar bar;
        Note note = pitched(0, r.pitch);
        note.forcedAcc = r.sign;
        bar.notes = {note, pitched(1, r.pitch)};
        base.bars = {std::make_shared<const Bar>(bar)};
        const SongPtr moved = verschoben(std::make_shared<const Song>(base), r.n);
        const Note& forced = moved->bars[0]->notes[0];
        EXPECT_EQ(forced.pitchMidi, r.movedPitch) << r.what;
        EXPECT_EQ(forced.forcedAcc, r.movedSign) << r.what;
        // A note without a forced accidental is left to the spelling of the key and chord.
        EXPECT_EQ(moved->bars[0]->notes[1].forcedAcc, none) << r.what;
    }
}

// A run of stepper clicks goes on from any song it gave, as an undo back to one hands it in again,
// and from nothing else: a song edited between two clicks starts a run of its own and keeps the edit.
TEST(TranspositionRun, GoesOnFromTheSongsItGaveAndNothingElse)
{
    Song base;
    base.keyName = QStringLiteral("B-Dur");
    base.keySigFlats = 2;
    Note fSharp = pitched(0, 66);
    fSharp.forcedAcc = 1;
    base.bars = {std::make_shared<const Bar>(Bar{.notes = {fSharp}})};
    const SongPtr start = std::make_shared<const Song>(base);

    TranspositionRun run;
    const SongPtr bMajor = run.step(start, 1);
    EXPECT_EQ(bMajor->bars[0]->notes[0].forcedAcc, std::nullopt) << "G, not F double sharp";
    const SongPtr cMajor = run.step(bMajor, 1);
    EXPECT_EQ(cMajor->bars[0]->notes[0].pitchMidi, 68);
    EXPECT_EQ(cMajor->bars[0]->notes[0].forcedAcc, 1) << "G sharp";
    // The second click undone, then a click down: the run's start itself.
    EXPECT_EQ(run.step(bMajor, -1), start);

    const SongPtr edited = std::make_shared<const Song>(bMajor->copyWith({.title = QStringLiteral("Edited")}));
    const SongPtr back = run.step(edited, -1);
    EXPECT_EQ(back->title, QStringLiteral("Edited"));
    EXPECT_EQ(back->keySigFlats, 2);
    EXPECT_EQ(back->bars[0]->notes[0].pitchMidi, 66);
    EXPECT_EQ(back->bars[0]->notes[0].forcedAcc, std::nullopt) << "given up in B major before the edit";

    // An undo back to a song the run before the edit gave is no song of the new run: it starts a run
    // of its own, from C major without the edit, and does not go on from the edited song.
    const SongPtr fromC = run.step(cMajor, -1);
    EXPECT_EQ(fromC->title, QString());
    EXPECT_EQ(fromC->keySigSharps, 5);
    EXPECT_EQ(fromC->bars[0]->notes[0].pitchMidi, 67);
}

// The instrument parts go the same way: each part is reckoned from the song the run started with, so
// that a sign the E flat part (D flat major) cannot write is back in concert, and the part leaves the
// song's transposition at its own. An edit between the parts starts anew from the song edited.
TEST(TranspositionRun, ThePartsAreReckonedFromTheSongTheRunStartedWith)
{
    Song base;
    base.keyName = QStringLiteral("E-Dur");
    base.keySigSharps = 4;
    Note bFlat = pitched(0, 70);
    bFlat.forcedAcc = -1;
    Note cNatural = pitched(1, 72);
    cNatural.forcedAcc = 0;
    base.bars = {std::make_shared<const Bar>(Bar{.notes = {bFlat, cNatural}})};
    const SongPtr concert = std::make_shared<const Song>(base);

    TranspositionRun run;
    const SongPtr eFlat = run.to(concert, 9);
    EXPECT_EQ(eFlat->transpose, 9);
    EXPECT_EQ(eFlat->keySigFlats, 5);
    EXPECT_EQ(eFlat->bars[0]->notes[0].forcedAcc, std::nullopt) << "G, not A double flat";
    EXPECT_EQ(eFlat->bars[0]->notes[1].forcedAcc, std::nullopt) << "A, not B double flat";
    EXPECT_TRUE(run.to(eFlat, 0) == concert) << "E flat and back";
    EXPECT_TRUE(run.to(eFlat, 9) == eFlat) << "the part it already is";

    const SongPtr a = run.to(eFlat, 3);
    EXPECT_EQ(a->transpose, 3);
    EXPECT_EQ(a->keySigSharps, 1);
    EXPECT_EQ(a->bars[0]->notes[0].pitchMidi, 73);
    EXPECT_EQ(a->bars[0]->notes[0].forcedAcc, -1) << "D flat, on the letter B moves to";
    EXPECT_TRUE(run.to(a, 0) == concert) << "E flat, A and back";
    // A click of the stepper in a part, then concert: the click stays, moved from the start.
    const SongPtr clicked = run.step(a, 1);
    EXPECT_EQ(clicked->transpose, 3);
    const SongPtr clickedBack = run.to(clicked, 0);
    EXPECT_EQ(clickedBack->transpose, 0);
    EXPECT_EQ(clickedBack->keySigFlats, 1);
    EXPECT_EQ(clickedBack->bars[0]->notes, verschoben(concert, 1)->bars[0]->notes);
    // The copy written for a part is reckoned the same way and is no song of the run.
    const SongPtr copy = run.copyAt(eFlat, 0);
    EXPECT_EQ(copy->keySigSharps, 4);
    EXPECT_EQ(copy->bars[0]->notes, concert->bars[0]->notes);
    EXPECT_TRUE(run.to(eFlat, 0) == concert) << "the copy left the run as it was";

    const SongPtr edited = std::make_shared<const Song>(eFlat->copyWith({.title = QStringLiteral("Edited")}));
    const SongPtr back = run.to(edited, 0);
    EXPECT_EQ(back->title, QStringLiteral("Edited"));
    EXPECT_EQ(back->bars[0]->notes[0].forcedAcc, std::nullopt) << "given up in the part before the edit";
}

TEST(TransposeSong, AbsoluteTargetAndIdentity)
{
    const SongPtr song = makeSong("C-Dur", 0, 0, {{"C"}});
    EXPECT_EQ(transposeSongTo(song, 0), song);
    EXPECT_EQ(verschoben(song, 0), song);

    const SongPtr bb = transposeSongTo(song, 2);
    const SongPtr eb = transposeSongTo(bb, 9);  // shifts by 7
    EXPECT_EQ(eb->transpose, 9);
    EXPECT_EQ(chordTexts(*eb), (std::vector<QString>{"A"}));
    EXPECT_EQ(eb->keyName, QStringLiteral("A-Dur"));
    EXPECT_EQ(eb->keySigSharps, 3);

    // verschoben leaves the stored transposition alone.
    EXPECT_EQ(verschoben(bb, 5)->transpose, 2);
    EXPECT_EQ(transposeSongTo(nullptr, 3), nullptr);
}

// Songs of a few bars, each note by its key: whether a shift by n keeps every pitched note on
// MIDI's keys 0 to 127. Rests (even with a key from a file) and pitchless notes never stand in the way.
TEST(TransposeRange, EveryPitchedNoteStaysOnMidisKeys)
{
    const auto rest = [](int midi) { return Note{.startBeat = 0, .lengthBeats = 1, .isRest = true, .pitchMidi = midi}; };
    const Note pitchless{.startBeat = 3, .lengthBeats = 1};
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        std::vector<std::vector<Note>> bars;
        int n;
        bool fits;
    };
    const Case cases[] = {
        {"highest 120 up 7 reaches 127", {{pitched(0, 60), pitched(1, 120)}}, 7, true},
        {"highest 120 up 8 passes 127", {{pitched(0, 60), pitched(1, 120)}}, 8, false},
        {"lowest 5 down 5 reaches 0", {{pitched(0, 70), pitched(1, 5)}}, -5, true},
        {"lowest 5 down 6 passes 0", {{pitched(0, 70), pitched(1, 5)}}, -6, false},
        {"the highest in a later bar, up 1", {{pitched(0, 60)}, {}, {pitched(0, 40), pitched(1, 126)}}, 1, true},
        {"the highest in a later bar, up 2", {{pitched(0, 60)}, {}, {pitched(0, 40), pitched(1, 126)}}, 2, false},
        {"a rest with key 127 stays put", {{rest(127), pitched(1, 60)}}, 60, true},
        {"a rest with key 0 stays put", {{rest(0), pitched(1, 60)}}, -60, true},
        {"beside a pitchless note, 64 up 63", {{pitchless, pitched(1, 64)}}, 63, true},
        {"beside a pitchless note, 64 up 64", {{pitchless, pitched(1, 64)}}, 64, false},
        {"nothing pitched, any shift", {{pitchless, rest(127)}, {}}, 1000, true},
        {"the whole keyboard, no shift", {{pitched(0, 0), pitched(1, 127)}}, 0, true},
        {"the whole keyboard, up 1", {{pitched(0, 0), pitched(1, 127)}}, 1, false},
        {"the whole keyboard, down 1", {{pitched(0, 0), pitched(1, 127)}}, -1, false},
        {"key 0 by the largest int", {{pitched(0, 0)}}, kMax, false},
        {"key 127 by the smallest int", {{pitched(0, 127)}}, kMin, false},
    };
    for (const Case& c : cases) {
        Song song;
        for (const std::vector<Note>& notes : c.bars) {
            Bar bar;
            bar.notes = notes;
            song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
        }
        EXPECT_EQ(transposable(song, c.n), c.fits) << c.name;
    }
}

// Asked of some bars only (an octave shift of the selection), the others do not count, and indices
// outside the song are passed over.
TEST(TransposeRange, OnlyTheBarsAskedOf)
{
    Song song;
    for (const int key : {127, 60, 0}) {
        Bar bar;
        bar.notes = {pitched(0, key)};
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    struct Case {
        std::vector<int> bars;
        int n;
        bool fits;
    };
    const Case cases[] = {
        {{1}, 12, true},  {{0, 1}, 12, false}, {{1, 2}, -12, false}, {{1}, -12, true},
        {{}, 12, true},   {{1, 3, -1}, 67, true}, {{1, 3, -1}, 68, false}, {{2, 0}, 0, true},
    };
    for (const Case& c : cases) {
        QStringList asked;
        for (int b : c.bars)
            asked << QString::number(b);
        EXPECT_EQ(transposable(song, c.n, c.bars), c.fits) << "bars " << asked.join(u',').toStdString() << " by " << c.n;
    }
    EXPECT_FALSE(transposable(song, 1)) << "the whole song";
}

TEST(TransposeSong, KeysAndSpelling)
{
    struct Case {
        const char* keyName;
        int sharps, flats, n;
        const char* chordIn;
        const char* newKey;
        int newSharps, newFlats;
        const char* chordOut;
    };
    const Case cases[] = {
        {"a-Moll", 0, 0, 2, "Am7", "h-Moll", 2, 0, "Bm7"},
        {"C-Dur", 0, 0, 1, "G/B", "Des-Dur", 0, 5, "Ab/C"},
        {"A-Dur", 3, 0, 2, "E7", "H-Dur", 5, 0, "F#7"},
        {"C-Dur", 0, 0, 6, "C", "Ges-Dur", 0, 6, "Gb"},
        {"F-Dur", 0, 1, -5, "Bb", "C-Dur", 0, 0, "F"},
        {"d-moll", 0, 1, 12, "Dm", "d-Moll", 0, 1, "Dm"},
        {"E-Dur", 4, 0, -1, "B7", "Es-Dur", 0, 3, "Bb7"},
        {"Fis-Dur", 6, 0, 1, "F#", "G-Dur", 1, 0, "G"},
        {"Xyz", 99, 0, 1, "C", "B-Dur", 0, 2, "Db"},  // whatever a file held: 99 sharps give tonic A
    };
    for (const Case& c : cases) {
        const SongPtr song = makeSong(c.keyName, c.sharps, c.flats, {{c.chordIn}});
        const SongPtr moved = verschoben(song, c.n);
        EXPECT_EQ(moved->keyName, QString::fromUtf8(c.newKey)) << c.keyName << " " << c.n;
        EXPECT_EQ(moved->keySigSharps, c.newSharps) << c.keyName;
        EXPECT_EQ(moved->keySigFlats, c.newFlats) << c.keyName;
        EXPECT_EQ(chordTexts(*moved), (std::vector<QString>{QString::fromUtf8(c.chordOut)})) << c.keyName;
    }
}

// A song in C major moved to each of the twelve tonics, worked out on the circle of fifths: sharps
// G 1, D 2, A 3, E 4, B 5; flats F 1, Bb 2, Eb 3, Ab 4, Db 5, Gb 6 (a moved song never gets C sharp,
// F sharp or C flat major). The tonic chord takes flat names unless the key has sharps.
TEST(TransposeSong, MajorKeysOnEveryTonic)
{
    struct Row {
        int n;
        const char* key;
        int sharps, flats;
        const char* tonicChord;
    };
    const Row rows[] = {
        {0, "C-Dur", 0, 0, "C"},    {1, "Des-Dur", 0, 5, "Db"}, {2, "D-Dur", 2, 0, "D"},   {3, "Es-Dur", 0, 3, "Eb"},
        {4, "E-Dur", 4, 0, "E"},    {5, "F-Dur", 0, 1, "F"},    {6, "Ges-Dur", 0, 6, "Gb"}, {7, "G-Dur", 1, 0, "G"},
        {8, "As-Dur", 0, 4, "Ab"},  {9, "A-Dur", 3, 0, "A"},    {10, "B-Dur", 0, 2, "Bb"}, {11, "H-Dur", 5, 0, "B"},
    };
    const SongPtr song = makeSong("C-Dur", 0, 0, {{"C"}});
    for (const Row& r : rows) {
        const SongPtr moved = verschoben(song, r.n);
        EXPECT_EQ(moved->keyName, QString::fromUtf8(r.key)) << "up " << r.n;
        EXPECT_EQ(moved->keySigSharps, r.sharps) << r.key;
        EXPECT_EQ(moved->keySigFlats, r.flats) << r.key;
        EXPECT_EQ(chordTexts(*moved), std::vector<QString>{QString::fromUtf8(r.tonicChord)}) << r.key;
        EXPECT_EQ(transposeKeySig(0, 0, r.n), (KeySignature{.flats = r.flats, .sharps = r.sharps})) << r.key;
        // The same key reached from another signature (A major, three sharps, moved by n - 9).
        EXPECT_EQ(transposeKeySig(3, 0, r.n - 9), (KeySignature{.flats = r.flats, .sharps = r.sharps})) << r.key;
    }
}

// A minor song moves with its relative major (a minor third above): A minor moved to each of the
// twelve tonics, with the signature of that relative major.
TEST(TransposeSong, MinorKeysOnEveryTonic)
{
    struct Row {
        int n;
        const char* key;
        int sharps, flats;
        const char* tonicChord;
    };
    const Row rows[] = {
        {0, "a-Moll", 0, 0, "Am"},    {1, "b-Moll", 0, 5, "Bbm"},   {2, "h-Moll", 2, 0, "Bm"},
        {3, "c-Moll", 0, 3, "Cm"},    {4, "cis-Moll", 4, 0, "C#m"}, {5, "d-Moll", 0, 1, "Dm"},
        {6, "es-Moll", 0, 6, "Ebm"},  {7, "e-Moll", 1, 0, "Em"},    {8, "f-Moll", 0, 4, "Fm"},
        {9, "fis-Moll", 3, 0, "F#m"}, {10, "g-Moll", 0, 2, "Gm"},   {11, "gis-Moll", 5, 0, "G#m"},
    };
    const SongPtr song = makeSong("a-Moll", 0, 0, {{"Am"}});
    for (const Row& r : rows) {
        const SongPtr moved = verschoben(song, r.n);
        EXPECT_EQ(moved->keyName, QString::fromUtf8(r.key)) << "up " << r.n;
        EXPECT_EQ(moved->keySigSharps, r.sharps) << r.key;
        EXPECT_EQ(moved->keySigFlats, r.flats) << r.key;
        EXPECT_EQ(chordTexts(*moved), std::vector<QString>{QString::fromUtf8(r.tonicChord)}) << r.key;
    }
}

TEST(TransposeChordString, RootsBassesAndTextsWithoutRoot)
{
    struct Case {
        const char* in;
        int n;
        bool flat;
        const char* out;
    };
    const Case cases[] = {
        {"N.C.", 3, true, "N.C."},       {"%", 3, true, "%"},             {"/", 3, true, "/"},
        {"", 3, true, ""},               {"NC", 3, true, "NC"},           {"Varnel", 3, true, "Varnel"},
        {"Bbmaj7/D", 2, false, "Cmaj7/E"}, {"C6/9", 2, true, "D6/9"},     {"H7", 2, true, "H7"},
        {"C7", 12, true, "C7"},          {"C7", -12, true, "C7"},         {"C", -1, true, "B"},
        {"C/E7", 2, true, "D/E7"},       {"F#m7b5", 1, true, "Gm7b5"},    {"C#", 1, true, "D"},
        {"Db7", 1, false, "D7"},         {"c7", 2, true, "D7"},           {"Ebm7/Gb", 3, false, "F#m7/A"},
        {"C7", std::numeric_limits<int>::min(), false, "E7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transposeChordString(QString::fromUtf8(c.in), c.n, c.flat), QString::fromUtf8(c.out))
            << c.in << " by " << c.n;
    }
}

// A one-letter root must not take the alteration after the old root for its own accidental.
TEST(TransposeChordString, AnAlterationAfterTheRootStaysAnAlteration)
{
    struct Case {
        const char* in;
        int n;
        bool flat;
        const char* out;
    };
    const Case cases[] = {
        {"Db#11", 1, false, "D(#11)"},            // was "D#11", a D sharp chord
        {"F#b9", 1, true, "G(b9)"},               // was "Gb9", a G flat chord
        {"F#b9#11sus4", 1, true, "G(b9#11)sus4"}, // the whole run of alterations, the rest after it
        {"Ebb5/G", 1, true, "E(b5)/Ab"},
        {"Db#11", 2, true, "Eb#11"},              // a two-letter root ends the root as before
        {"Db#", 1, true, "D()#"},                 // no alteration: kept apart by an empty group
        {"Db#117", 1, true, "D()#117"},           // "(#11)7" would read the 7 as an extension
        {"CB7", -1, false, "B()B7"},              // "BB" reads as B flat
        {"Db7", 1, false, "D7"},                  // nothing runs into the root
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transposeChordString(QString::fromUtf8(c.in), c.n, c.flat), QString::fromUtf8(c.out))
            << c.in << " by " << c.n;
    }
}

// Chords whose root carries an accidental and is followed by an alteration (or by something that
// would glue to a new root), moved into every key with both spellings: the sounding tones move by
// exactly the interval, the root with them, and a valid chord stays valid.
TEST(TransposeChordString, TonesMoveByExactlyTheIntervalInEveryKey)
{
    const char* const chords[] = {"Db#11", "F#b9", "Ebb5", "Ab#9b13", "Gb#11sus4", "Bbb9add11", "C#b5/E",
                                  "F#b9(#11)", "Db#5no3", "Db#", "Dbb", "Db#117", "CB7", "Ebm7b5", "Bb13#11"};
    const auto shifted = [](const std::vector<int>& tones, int n) {
        std::vector<int> out;
        for (int pc : tones)
            out.push_back(((pc + n) % 12 + 12) % 12);
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto valid = [](const QString& text) {
        return ChordSyntax::isValidNormalized(ChordSyntax::normalize(text, true));
    };
    for (const char* text : chords) {
        const QString chord = QString::fromUtf8(text);
        const std::optional<std::vector<int>> tones = ChordTones::tones(chord);
        ASSERT_TRUE(tones.has_value()) << text;
        for (int n = -11; n <= 11; ++n) {
            for (const bool flat : {true, false}) {
                const QString moved = transposeChordString(chord, n, flat);
                SCOPED_TRACE(std::string(text) + " by " + std::to_string(n) + " -> " + moved.toStdString());
                EXPECT_EQ(ChordTones::tones(moved), std::optional(shifted(*tones, n)));
                EXPECT_EQ(ChordTones::root(moved), ((*ChordTones::root(chord) + n) % 12 + 12) % 12);
                EXPECT_EQ(valid(moved), valid(chord));
            }
        }
    }
}

TEST(TransposeKeySig, TableAndPreference)
{
    EXPECT_EQ(transposeKeySig(0, 0, 1), (KeySignature{.flats = 5, .sharps = 0}));
    EXPECT_EQ(transposeKeySig(0, 0, 7), (KeySignature{.flats = 0, .sharps = 1}));
    EXPECT_EQ(transposeKeySig(0, 0, -1), (KeySignature{.flats = 0, .sharps = 5}));
    EXPECT_EQ(transposeKeySig(0, 3, 0), (KeySignature{.flats = 3, .sharps = 0}));
    EXPECT_EQ(transposeKeySig(6, 0, 0), (KeySignature{.flats = 6, .sharps = 0}));  // F sharp becomes G flat
    EXPECT_TRUE(preferFlatForKeySig(0, 0));
    EXPECT_TRUE(preferFlatForKeySig(0, 2));
    EXPECT_FALSE(preferFlatForKeySig(1, 0));
}

TEST(TransposePresets, TableAndBadges)
{
    const auto& presets = TransposePreset::values();
    ASSERT_EQ(presets.size(), 5u);
    EXPECT_EQ(presets[1].id, TransposePresetId::bFlat);
    EXPECT_EQ(presets[1].semitones, 2);
    EXPECT_EQ(presets[1].suffix, QStringLiteral("Bb"));
    EXPECT_EQ(presets[2].suffix, QStringLiteral("Eb"));
    EXPECT_EQ(presets[1].debugText(), QStringLiteral("TransposePreset.bFlat"));
    EXPECT_EQ(TransposePreset::of(TransposePresetId::a).semitones, 3);
    EXPECT_EQ(TransposePreset::forSemitones(0)->id, TransposePresetId::concert);
    EXPECT_EQ(TransposePreset::forSemitones(7)->id, TransposePresetId::f);
    EXPECT_EQ(TransposePreset::forSemitones(5), std::nullopt);

    const std::pair<int, std::optional<QString>> badges[] = {
        {0, std::nullopt},
        {2, QStringLiteral(u"B\u266D")},
        {9, QStringLiteral(u"E\u266D")},
        {7, QStringLiteral("F")},
        {3, QStringLiteral("A")},
        {1, QStringLiteral("+1")},
        {-3, QStringLiteral("-3")},
        {14, QStringLiteral("+14")},
        {-10, QStringLiteral("-10")},
    };
    for (const auto& [t, label] : badges)
        EXPECT_EQ(transposeBadgeLabel(t), label) << t;
}

}  // namespace

}  // namespace transpose_test
