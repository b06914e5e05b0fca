/*
 * Drives the state behind the header settings dialog with no window on screen. A test builds a
 * Song, hands it to Opened, calls the state's methods as the dialog's controls would, and compares
 * two things: the song the state now holds and the list of songs it passed to its callback. The
 * length of that list matters as much as its content, because some methods stay silent when
 * nothing changes while others report every call. Most tests walk a table of cases and open a new
 * state for each row, so no row sees the edits of another.
 */
#include "shell/dialogs/header_settings.h"

#include "i18n/qv_strings.h"
#include "model/bar.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace header_settings_test {

// A dialog state over a song, with every song it reported.
struct Opened {
    // The callback holds this object's address, so an Opened has to stay where it was built. The
    // tests make each one as a local and never copy or move it.
    explicit Opened(Song song) : state(std::move(song), [this](const Song& s) { reported.push_back(s); }) {}
    // Declared before state on purpose: members are built in this order and destroyed in reverse,
    // so the vector exists for as long as the state can call back into it.
    std::vector<Song> reported;
    HeaderSettingsDialogState state;
};

// Name and signature are passed separately and nothing here checks that they agree. Tests use that
// to open a song such as Xyz-Dur with four sharps. The fixed title is there to be found again in a
// report, as a sign that the whole song was passed on.
Song songInKey(const QString& keyName, int sharps = 0, int flats = 0)
{
    Song s;
    s.title = QStringLiteral("Blue Bossa");
    s.keyName = keyName;
    s.keySigSharps = sharps;
    s.keySigFlats = flats;
    return s;
}

// The key table read from the circle of fifths: each step of a fifth up adds a sharp (G, D, A, E,
// B, F sharp, C sharp), each step down a flat (F, B flat, E flat, A flat, D flat, G flat, C flat);
// the relative minor lies a minor third below. German names: H for B, B for B flat, "is" and "es".
TEST(HeaderKeyTable, FollowsTheCircleOfFifthsWithRelativeMinors)
{
    // The order of the rows is part of what is checked, since later tests pick keys by index: 0 is
    // C, 1 to 7 add sharps, 8 to 14 add flats. So index 6 is Fis-Dur, 10 is Es-Dur with c-Moll,
    // and 12 is Des-Dur with b-Moll.
    const HeaderKeyEntry expected[] = {
        {QStringLiteral("C-Dur"), QStringLiteral("a-Moll"), 0, 0},
        {QStringLiteral("G-Dur"), QStringLiteral("e-Moll"), 1, 0},
        {QStringLiteral("D-Dur"), QStringLiteral("h-Moll"), 2, 0},
        {QStringLiteral("A-Dur"), QStringLiteral("fis-Moll"), 3, 0},
        {QStringLiteral("E-Dur"), QStringLiteral("cis-Moll"), 4, 0},
        {QStringLiteral("H-Dur"), QStringLiteral("gis-Moll"), 5, 0},
        {QStringLiteral("Fis-Dur"), QStringLiteral("dis-Moll"), 6, 0},
        {QStringLiteral("Cis-Dur"), QStringLiteral("ais-Moll"), 7, 0},
        {QStringLiteral("F-Dur"), QStringLiteral("d-Moll"), 0, 1},
        {QStringLiteral("B-Dur"), QStringLiteral("g-Moll"), 0, 2},
        {QStringLiteral("Es-Dur"), QStringLiteral("c-Moll"), 0, 3},
        {QStringLiteral("As-Dur"), QStringLiteral("f-Moll"), 0, 4},
        {QStringLiteral("Des-Dur"), QStringLiteral("b-Moll"), 0, 5},
        {QStringLiteral("Ges-Dur"), QStringLiteral("es-Moll"), 0, 6},
        {QStringLiteral("Ces-Dur"), QStringLiteral("as-Moll"), 0, 7},
    };
    const auto& table = headerKeyTable();
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].major, expected[i].major) << i;
        EXPECT_EQ(table[i].minor, expected[i].minor) << i;
        EXPECT_EQ(table[i].sharps, expected[i].sharps) << i;
        EXPECT_EQ(table[i].flats, expected[i].flats) << i;
    }
}

TEST(HeaderSettingsState, AMinorSongOpensInMinorAndSwitchesToItsRelativeMajor)
{
    // h-Moll and D-Dur share one row of the table, the one with two sharps. The mode switch
    // therefore has to change the name and leave the signature at 2 and 0.
    Opened o(songInKey(QStringLiteral("h-Moll"), 2, 0));
    EXPECT_TRUE(o.state.isMinor());
    EXPECT_EQ(o.state.entryName(o.state.matchedKey()), QStringLiteral("h-Moll"));
    // The list shows the minor names while the mode is minor.
    EXPECT_EQ(o.state.entryName(headerKeyTable()[10]), QStringLiteral("c-Moll"));

    o.state.setKeyMode(true);
    EXPECT_TRUE(o.reported.empty()) << "the mode it already has changes nothing";

    o.state.setKeyMode(false);
    // One report in total also proves that the call with the unchanged mode stayed silent. It is
    // an ASSERT because the lines below index the vector.
    ASSERT_EQ(o.reported.size(), 1u);
    EXPECT_FALSE(o.state.isMinor());
    EXPECT_EQ(o.reported[0].keyName, QStringLiteral("D-Dur"));
    EXPECT_EQ(o.reported[0].keySigSharps, 2);
    EXPECT_EQ(o.reported[0].keySigFlats, 0);
    // The rest of the song comes along whole.
    EXPECT_EQ(o.reported[0].title, QStringLiteral("Blue Bossa"));
}

TEST(HeaderSettingsState, ModeSwitchAndKeyChoiceSetNameAndSignature)
{
    // A row runs up to two steps: the switch to the wanted mode, if the song is not in it yet, and
    // then a choice from the key list. The expected values describe the song after the last step.
    struct Case {
        const char* key;
        int sharps, flats;
        bool toMinor;
        const char* chosen;  // a list choice after the switch, or null
        const char* expectedKey;
        int expectedSharps, expectedFlats;
    };
    // Es-Dur shows both steps: the switch makes it c-Moll with 3 flats, then choosing fis-Moll
    // must give 3 sharps and 0 flats. If the old flats stayed, the song would carry both kinds of
    // accidental at once.
    const Case cases[] = {
        {"C-Dur", 0, 0, true, nullptr, "a-Moll", 0, 0},
        {"d-Moll", 0, 1, false, nullptr, "F-Dur", 0, 1},
        {"Ces-Dur", 0, 7, true, nullptr, "as-Moll", 0, 7},
        // A sharp key chosen after a flat one clears the flats, and the other way round.
        {"Es-Dur", 0, 3, true, "fis-Moll", "fis-Moll", 3, 0},
        {"A-Dur", 3, 0, false, "B-Dur", "B-Dur", 0, 2},
        // A name from an older song that no entry knows counts as C major / A minor.
        {"Xyz-Dur", 4, 0, true, nullptr, "a-Moll", 0, 0},
    };
    for (const Case& c : cases) {
        Song song = songInKey(QString::fromUtf8(c.key), c.sharps, c.flats);
        // The starting mode is read from the name, as "Moll" marks a minor key. Xyz-Dur has no
        // such mark and counts as major, so its row does go through the switch.
        const bool startsMinor = QString::fromUtf8(c.key).contains(QStringLiteral("Moll"));
        Opened o(song);
        // The A-Dur row is in major already and skips this step, which leaves the list choice as
        // the sole source of its report.
        if (startsMinor != c.toMinor)
            o.state.setKeyMode(c.toMinor);
        // The chosen name has to belong to the mode reached above: fis-Moll is picked after a
        // switch to minor, B-Dur while in major.
        if (c.chosen)
            o.state.selectKey(QString::fromUtf8(c.chosen));
        // Checked for at least one report, not an exact number, because the Es-Dur row makes two
        // changes where the others make one.
        ASSERT_FALSE(o.reported.empty()) << c.key;
        EXPECT_EQ(o.state.song().keyName, QString::fromUtf8(c.expectedKey)) << c.key;
        EXPECT_EQ(o.state.song().keySigSharps, c.expectedSharps) << c.key;
        EXPECT_EQ(o.state.song().keySigFlats, c.expectedFlats) << c.key;
    }
}

TEST(HeaderSettingsState, AnUnknownKeyNameStaysUntilAKeyIsPicked)
{
    Opened o(songInKey(QStringLiteral("Xyz-Dur"), 4, 0));
    // matchedKey falls back to the C-Dur row for display without writing that into the song. The
    // clef change then sends the song out with its odd name and its four sharps intact; a fallback
    // that was stored would have lost both.
    EXPECT_EQ(o.state.matchedKey().major, QStringLiteral("C-Dur"));
    o.state.chooseClef(Clef::bass);
    EXPECT_EQ(o.state.song().keyName, QStringLiteral("Xyz-Dur"));
    EXPECT_EQ(o.state.song().keySigSharps, 4);
}

TEST(HeaderSettingsState, KeyLabelsNameTheKeyInTheLanguageWithItsSignature)
{
    // Labels follow the mode of the state they are asked of, so the same table row reads as a
    // major key from one state and as a minor key from the other.
    const auto& keys = headerKeyTable();
    Opened major(songInKey(QStringLiteral("C-Dur")));
    Opened minor(songInKey(QStringLiteral("a-Moll")));
    const QvStrings en(AppLanguage::en);
    const QvStrings de(AppLanguage::de);
    // A key without accidentals gets no bracket at all, rather than a zero count.
    EXPECT_EQ(major.state.keyLabel(keys[0], en, true), QStringLiteral("C major"));
    EXPECT_EQ(major.state.keyLabel(keys[2], en, true), QStringLiteral("D major  (2♯)"));
    EXPECT_EQ(major.state.keyLabel(keys[10], de, false), QStringLiteral("Es-Dur  (3♭)"));
    // With the last argument true, the German label writes Fis as F#. The German rows with false
    // keep the table's own spelling, as in Es-Dur and h-Moll.
    EXPECT_EQ(major.state.keyLabel(keys[6], de, true), QStringLiteral("F#-Dur  (6♯)"));
    // Row 12 is b-Moll in the table, and the German b is the English Bb. Copying the letter
    // unchanged would name B minor, which is the h-Moll of row 2.
    EXPECT_EQ(minor.state.keyLabel(keys[12], en, true), QStringLiteral("Bb minor  (5♭)"));
    EXPECT_EQ(minor.state.keyLabel(keys[2], de, false), QStringLiteral("h-Moll  (2♯)"));
}

TEST(HeaderSettingsState, TempoTextIsReadClampedOrDropped)
{
    // commitTempo returns the text the field should show afterwards, while the new tempo travels
    // through the callback. An empty reported value means that no report is made and the song
    // keeps its 120.
    struct Case {
        const char* typed;
        const char* shown;
        std::optional<int> reported;
    };
    // Text that is not a whole number is dropped and the old 120 is shown again, so 12a does not
    // count as 12. A number outside 20 to 400 is moved to the nearer bound: 10 and -5 give 20, 999
    // gives 400. 0120 reads as 120, which equals the stored tempo, so the text is tidied without a
    // report.
    const Case cases[] = {
        {" 250 ", "250", 250},
        {"abc", "120", std::nullopt},
        {"12a", "120", std::nullopt},
        {"", "120", std::nullopt},
        {"10", "20", 20},
        {"20", "20", 20},
        {"400", "400", 400},
        {"999", "400", 400},
        {"120", "120", std::nullopt},
        {"-5", "20", 20},
        {"0120", "120", std::nullopt},
        // Far past what an int holds is still far past 400.
        {"99999999999999", "400", 400},
    };
    for (const Case& c : cases) {
        Song song;
        // The starting tempo lies away from both bounds, so a result of 120 can only mean that the
        // input was dropped or equal, not clamped.
        song.tempoBpm = 120;
        Opened o(song);
        EXPECT_EQ(o.state.commitTempo(QString::fromUtf8(c.typed)), QString::fromUtf8(c.shown)) << c.typed;
        if (c.reported) {
            ASSERT_EQ(o.reported.size(), 1u) << c.typed;
            EXPECT_EQ(o.reported[0].tempoBpm, *c.reported) << c.typed;
        } else {
            EXPECT_TRUE(o.reported.empty()) << c.typed;
            EXPECT_EQ(o.state.song().tempoBpm, 120) << c.typed;
        }
    }
}

TEST(HeaderSettingsState, TextsAreStoredAsTypedAndOnlyAChangeIsReported)
{
    Opened o(songInKey(QStringLiteral("C-Dur")));
    // The song already has this title, so the commit is silent. Four commits in this test lead to
    // three reports.
    o.state.commitText(HeaderTextField::title, QStringLiteral("Blue Bossa"));
    EXPECT_TRUE(o.reported.empty());
    // Differs from the stored title in its blanks alone and still counts as a change, because
    // texts are neither trimmed for the comparison nor for storage.
    o.state.commitText(HeaderTextField::title, QStringLiteral(" Blue Bossa  "));
    o.state.commitText(HeaderTextField::composer, QStringLiteral("K. Dorham"));
    o.state.commitText(HeaderTextField::playStyle, QStringLiteral("Bossa"));
    ASSERT_EQ(o.reported.size(), 3u);
    EXPECT_EQ(o.reported[0].title, QStringLiteral(" Blue Bossa  "));
    // The third report was caused by the play style, yet it carries the earlier title and
    // composer. Every report is the complete song so far, not just the field that changed.
    EXPECT_EQ(o.reported[2].title, QStringLiteral(" Blue Bossa  "));
    EXPECT_EQ(o.reported[2].composer, QStringLiteral("K. Dorham"));
    EXPECT_EQ(o.reported[2].playStyle, QStringLiteral("Bossa"));
}

TEST(HeaderSettingsState, APastedTextIsKeptAsFarAsTheSongFileKeepsIt)
{
    // The pointer to member lets one loop read back whichever field the row edits.
    struct Case {
        HeaderTextField field;
        qsizetype bound;
        QString Song::* member;
    };
    const Case cases[] = {{HeaderTextField::title, 500, &Song::title},
                          {HeaderTextField::composer, 500, &Song::composer},
                          {HeaderTextField::playStyle, 200, &Song::playStyle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        EXPECT_EQ(headerTextBound(c.field), c.bound);
        Opened o(songInKey(QStringLiteral("C-Dur")));
        // Two characters over the bound: the title row commits 502 and must find the first 500
        // stored.
        o.state.commitText(c.field, QString(c.bound, u'a') + QStringLiteral("bc"));
        ASSERT_EQ(o.reported.size(), 1u);
        EXPECT_EQ(o.reported[0].*c.member, QString(c.bound, u'a'));
        // The same text pasted again is no change.
        o.state.commitText(c.field, QString(c.bound, u'a') + QStringLiteral("xyz"));
        // The cut comes before the comparison. Here 503 characters shrink to the same 500 that are
        // stored, so nothing is reported; comparing first would give a second report for an equal
        // song.
        EXPECT_EQ(o.reported.size(), 1u);
    }
}

TEST(HeaderSettingsState, StyleListShowsOnlyPresetsAndNoneClearsTheStyle)
{
    Opened o(songInKey(QStringLiteral("C-Dur")));
    // An empty answer covers two situations: no style at all, and below a style that is typed by
    // hand and not in the list. Bossa is just the beginning of the preset Bossa Nova and does not
    // match it.
    EXPECT_EQ(o.state.playStylePreset(), std::nullopt);
    o.state.commitText(HeaderTextField::playStyle, QStringLiteral("Bossa"));
    EXPECT_EQ(o.state.playStylePreset(), std::nullopt);
    o.state.choosePlayStyle(QStringLiteral("Bossa Nova"));
    EXPECT_EQ(o.state.song().playStyle, QStringLiteral("Bossa Nova"));
    EXPECT_EQ(o.state.playStylePreset(), QStringLiteral("Bossa Nova"));
    // Presets are compared as written.
    o.state.commitText(HeaderTextField::playStyle, QStringLiteral("bossa nova"));
    EXPECT_EQ(o.state.playStylePreset(), std::nullopt);
    o.state.choosePlayStyle(std::nullopt);
    // Qt treats a null and an empty QString as equal, so this asks that no text is left, not which
    // of the two is stored.
    EXPECT_EQ(o.state.song().playStyle, QString());
    EXPECT_EQ(headerPlayStylePresets().size(), 18);
    EXPECT_EQ(headerPlayStylePresets().front(), QStringLiteral("Afro"));
    EXPECT_EQ(headerPlayStylePresets().back(), QStringLiteral("Up Swing"));
}

TEST(HeaderSettingsState, ListChoicesAreAppliedEvenWhenUnchanged)
{
    Opened o(songInKey(QStringLiteral("C-Dur")));
    o.state.chooseFeel(SongFeel::none);
    o.state.chooseFeel(SongFeel::swing);
    o.state.chooseClef(Clef::violin);
    o.state.chooseClef(Clef::bass);
    // Four calls, four reports. This differs from setKeyMode and commitText, which say nothing
    // when the value is the one already held.
    ASSERT_EQ(o.reported.size(), 4u);
    EXPECT_EQ(o.reported[1].feel, SongFeel::swing);
    // The fourth report comes from a clef choice and must still hold the feel chosen two calls
    // earlier.
    EXPECT_EQ(o.reported[3].feel, SongFeel::swing);
    EXPECT_EQ(o.reported[3].clef, Clef::bass);
}

TEST(HeaderSettingsState, TimeSignatureStepsStopAtTheirBoundsAndStillReport)
{
    // A row steps either the numerator or the denominator; the other one is expected to come back
    // unchanged.
    struct Case {
        int numerator, denominator;
        bool onNumerator;
        int direction;
        int expectedNumerator, expectedDenominator;
    };
    // The numerator moves by one within 1 to 32. The denominator doubles or halves within 1 to 16,
    // whatever it was: 6 becomes 12, 3 halves to 1, 24 would double to 48 and is held at 16, and 0
    // doubles to 0 and is raised to 1.
    const Case cases[] = {
        {32, 4, true, 1, 32, 4},  {31, 4, true, 1, 32, 4},  {1, 4, true, -1, 1, 4},  {3, 4, true, -1, 2, 4},
        {4, 16, false, 1, 4, 16}, {4, 8, false, 1, 4, 16},  {4, 1, false, -1, 4, 1}, {4, 2, false, -1, 4, 1},
        {4, 3, false, -1, 4, 1},  {4, 6, false, 1, 4, 12},  {4, 0, false, 1, 4, 1},  {4, 24, false, 1, 4, 16},
        {4, 8, false, -1, 4, 4},  {4, 1, false, 1, 4, 2},
    };
    for (const Case& c : cases) {
        Song song;
        song.timeSigNumerator = c.numerator;
        song.timeSigDenominator = c.denominator;
        Opened o(song);
        if (c.onNumerator)
            o.state.stepNumerator(c.direction);
        else
            o.state.stepDenominator(c.direction);
        // Exactly one report per step, also at a bound: 32 stepped up stays 32 and is reported all
        // the same.
        ASSERT_EQ(o.reported.size(), 1u) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(o.reported[0].timeSigNumerator, c.expectedNumerator) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(o.reported[0].timeSigDenominator, c.expectedDenominator) << c.numerator << "/" << c.denominator;
    }
}

TEST(HeaderSettingsState, TimeSignatureLeavesTheBarsOwnChangesAlone)
{
    Song song;
    Bar changed;
    changed.timeSigNum = 3;
    changed.timeSigDen = 4;
    // The first bar has no time signature of its own, the second has 3/4, so one step tests both
    // kinds of bar.
    song.bars = {std::make_shared<const Bar>(), std::make_shared<const Bar>(changed)};
    Opened o(song);
    o.state.stepNumerator(-1);
    EXPECT_EQ(o.state.song().timeSigNumerator, 3);
    EXPECT_EQ(o.state.song().bars[1]->timeSigNum, 3);
    EXPECT_EQ(o.state.song().bars[1]->timeSigDen, 4);
    // The bar's own value must stay unset. Writing the song's new numerator into it would turn an
    // ordinary bar into one with a change of its own.
    EXPECT_FALSE(o.state.song().bars[0]->timeSigNum.has_value());
}

TEST(HeaderSettingsState, TranspositionMovesTheContentAndKeepsThePart)
{
    Song song = songInKey(QStringLiteral("C-Dur"));
    // This number names the part the song is written for. Stepping the content must not add to it,
    // which the last check on moved confirms.
    song.transpose = 2;
    Bar bar;
    bar.chordBars = {ChordBar{0.0, 4.0, QStringLiteral("G/B")}};
    // The second note has no pitch and must come out without one; the step may not invent a key
    // for it.
    bar.notes = {Note{0.0, 1.0, false, 60}, Note{1.0, 1.0, false, std::nullopt}};
    song.bars = {std::make_shared<const Bar>(bar)};
    Opened o(song);
    // One semitone up: C-Dur becomes Des-Dur with 5 flats, both halves of the chord G/B move to
    // Ab/C, and pitch 60 becomes 61.
    o.state.transposeBy(1);
    ASSERT_EQ(o.reported.size(), 1u);
    const Song& moved = o.reported[0];
    EXPECT_EQ(moved.keyName, QStringLiteral("Des-Dur"));
    EXPECT_EQ(moved.keySigFlats, 5);
    EXPECT_EQ(moved.keySigSharps, 0);
    EXPECT_EQ(moved.bars[0]->chordBars[0].chord, QStringLiteral("Ab/C"));
    EXPECT_EQ(moved.bars[0]->notes[0].pitchMidi, 61);
    EXPECT_EQ(moved.bars[0]->notes[1].pitchMidi, std::nullopt);
    EXPECT_EQ(moved.transpose, 2);

    // A minor key stays minor, and the mode follows the new name.
    Opened minor(songInKey(QStringLiteral("a-Moll")));
    minor.state.transposeBy(-1);
    EXPECT_EQ(minor.state.song().keyName, QStringLiteral("gis-Moll"));
    EXPECT_TRUE(minor.state.isMinor());
}

// The stepper up twice and down twice gives the song back as it was: the forced F sharp of B flat
// major, which B major can write only as F double sharp, is F sharp again. A title typed between the
// clicks stays.
TEST(HeaderSettingsState, ClicksThereAndBackGiveTheSongBack)
{
    Song song = songInKey(QStringLiteral("B-Dur"), 0, 2);
    Bar bar;
    bar.chordBars = {ChordBar{0.0, 4.0, QStringLiteral("D")}};
    bar.notes = {Note{.startBeat = 0.0, .lengthBeats = 1.0, .pitchMidi = 66, .forcedAcc = 1}};
    song.bars = {std::make_shared<const Bar>(bar)};
    Opened o(song);
    // The pitch runs 66, 67, 68, 67, 66, and the key ends where it began. The forced accidental
    // has to survive the way through keys that spell the note differently.
    for (const int click : {1, 1, -1, -1})
        o.state.transposeBy(click);
    EXPECT_EQ(o.state.song().keyName, QStringLiteral("B-Dur"));
    EXPECT_EQ(o.state.song().bars[0]->chordBars, bar.chordBars);
    EXPECT_EQ(o.state.song().bars[0]->notes[0].forcedAcc, 1);
    EXPECT_EQ(o.state.song().bars[0]->notes, bar.notes);

    for (const int click : {1, 1})
        o.state.transposeBy(click);
    // An edit halfway: coming back has to restore the notes without also bringing back the title
    // from before the first click.
    o.state.commitText(HeaderTextField::title, QStringLiteral("Blue Bossa in C"));
    for (const int click : {-1, -1})
        o.state.transposeBy(click);
    EXPECT_EQ(o.state.song().title, QStringLiteral("Blue Bossa in C"));
    EXPECT_EQ(o.state.song().bars[0]->notes[0].pitchMidi, 66);
}

// A step that would carry a pitched note off MIDI's keys is refused as a whole: the song, its key and
// the mode stay and nothing is reported. A step that keeps every note on the keys is taken.
TEST(HeaderSettingsState, AStepOffMidisKeysIsRefused)
{
    struct Case {
        int key;
        int step;
        bool taken;
    };
    // The keys run from 0 to 127. 127 up gives 128 and 0 down gives -1, both refused, while 126 up
    // reaches 127 and is taken.
    const Case cases[] = {{127, 1, false}, {127, -1, true}, {126, 1, true}, {0, -1, false}, {0, 1, true}};
    for (const Case& c : cases) {
        Song song = songInKey(QStringLiteral("a-Moll"));
        Bar bar;
        bar.chordBars = {ChordBar{0.0, 4.0, QStringLiteral("Am")}};
        // The note without a pitch sits in every row to show that it has no say in whether a step
        // is taken.
        bar.notes = {Note{0.0, 1.0, false, c.key}, Note{1.0, 1.0, false, std::nullopt}};
        song.bars = {std::make_shared<const Bar>(bar)};
        Opened o(song);
        EXPECT_EQ(o.state.transposeBy(c.step), c.taken) << c.key << " by " << c.step;
        EXPECT_EQ(o.reported.size(), c.taken ? 1u : 0u) << c.key << " by " << c.step;
        EXPECT_TRUE(o.state.isMinor());
        if (!c.taken) {
            EXPECT_EQ(o.state.song().keyName, QStringLiteral("a-Moll"));
            // Compares the shared pointers, not the contents: a refused step has to leave the very
            // same bar object in place, so an equal copy would fail.
            EXPECT_EQ(o.state.song().bars[0], song.bars[0]) << "the same bar, untouched";
        }
    }
}

TEST(HeaderSettingsState, APartLocksTheKeyAndNamesThePart)
{
    struct Case {
        int transpose;
        bool locked;
        std::optional<QString> part;
    };
    // A transposition of 0 means no part, hence no lock and no label. 2 and 9 have names of their
    // own, B flat and E flat; the other values are shown as a number with its sign, so 5 needs a
    // plus.
    const Case cases[] = {
        {0, false, std::nullopt},
        {2, true, QStringLiteral(u"B\u266D")},
        {9, true, QStringLiteral(u"E\u266D")},
        {5, true, QStringLiteral("+5")},
        {-3, true, QStringLiteral("-3")},
    };
    for (const Case& c : cases) {
        Song song;
        song.transpose = c.transpose;
        Opened o(song);
        EXPECT_EQ(o.state.keyLocked(), c.locked) << c.transpose;
        EXPECT_EQ(o.state.partLabel(), c.part) << c.transpose;
    }
}

} // namespace header_settings_test
