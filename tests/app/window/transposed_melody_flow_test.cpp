#include "real_dialogs_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/transpose_menu_stepper.h"
#include "i18n/qv_strings.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/paint/bar_element.h"
#include "support/qstring_printer.h"
#include "support/song_dump.h"
#include "support/written_pitch.h"
#include "widgets/popup_overlay.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// A melody with signs of its own, moved to other keys the ways the window offers (the Transposition
// menu's stepper and its instrument parts), and an example song moved down: after every step each
// note on the staff, read as a musician reads it (its step, the sign beside it, the signs before it in
// the bar and the key signature), is the note that plays, and none takes a double sign. Checked on the
// bars the real window draws.
namespace transposed_melody_flow_test {

namespace {

// B flat major, in mode B: E natural, A flat, F sharp, C sharp, B natural and G flat written with
// the accidental key (a forced accidental), D flat and G flat as the chords spell them.
const QByteArray kSong =
    R"({"formatVersion":1,"song":{"title":"Bb Tune","keySigFlats":2,"keyName":"B-Dur","modus":"modeB",)"
    R"("barsPerLine":4,"bars":[)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Bb"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":74},{"startBeat":1,"lengthBeats":1,"pitchMidi":77},{"startBeat":2,"lengthBeats":2,"pitchMidi":70}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"C7"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":72},{"startBeat":1,"lengthBeats":1,"pitchMidi":76,"forcedAcc":0},{"startBeat":2,"lengthBeats":1,"pitchMidi":68,"forcedAcc":-1},{"startBeat":3,"lengthBeats":1,"pitchMidi":67}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"D"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":78,"forcedAcc":1},{"startBeat":1,"lengthBeats":1,"pitchMidi":73,"forcedAcc":1},{"startBeat":2,"lengthBeats":1,"pitchMidi":74},{"startBeat":3,"lengthBeats":1,"pitchMidi":69}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"G7"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":67},{"startBeat":1,"lengthBeats":1,"pitchMidi":71,"forcedAcc":0},{"startBeat":2,"lengthBeats":1,"pitchMidi":74},{"startBeat":3,"lengthBeats":1,"pitchMidi":77}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Ebm"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":75},{"startBeat":1,"lengthBeats":1,"pitchMidi":66},{"startBeat":2,"lengthBeats":2,"pitchMidi":70}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"C"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":64,"forcedAcc":0},{"startBeat":1,"lengthBeats":1,"pitchMidi":67},{"startBeat":2,"lengthBeats":2,"pitchMidi":72}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Db7"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":73},{"startBeat":1,"lengthBeats":1,"pitchMidi":65},{"startBeat":2,"lengthBeats":1,"pitchMidi":66,"forcedAcc":-1},{"startBeat":3,"lengthBeats":1,"pitchMidi":68}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Bb"}],"notes":[{"startBeat":0,"lengthBeats":4,"pitchMidi":70}]}]}})";

// The same song as the program before this one saved it after two steps up (C major): every pitch
// moved, every forced accidental left as it was, so that some name a black key (the E natural, now
// sounding F sharp, still holds its natural).
const QByteArray kSongTransposedBefore =
    R"({"formatVersion":1,"song":{"title":"Bb Tune","keyName":"C-Dur","modus":"modeB","barsPerLine":4,"bars":[)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"C"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":76},{"startBeat":1,"lengthBeats":1,"pitchMidi":79},{"startBeat":2,"lengthBeats":2,"pitchMidi":72}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"D7"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":74},{"startBeat":1,"lengthBeats":1,"pitchMidi":78,"forcedAcc":0},{"startBeat":2,"lengthBeats":1,"pitchMidi":70,"forcedAcc":-1},{"startBeat":3,"lengthBeats":1,"pitchMidi":69}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"E"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":80,"forcedAcc":1},{"startBeat":1,"lengthBeats":1,"pitchMidi":75,"forcedAcc":1},{"startBeat":2,"lengthBeats":1,"pitchMidi":76},{"startBeat":3,"lengthBeats":1,"pitchMidi":71}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"A7"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":69},{"startBeat":1,"lengthBeats":1,"pitchMidi":73,"forcedAcc":0},{"startBeat":2,"lengthBeats":1,"pitchMidi":76},{"startBeat":3,"lengthBeats":1,"pitchMidi":79}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Fm"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":77},{"startBeat":1,"lengthBeats":1,"pitchMidi":68},{"startBeat":2,"lengthBeats":2,"pitchMidi":72}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"D"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":66,"forcedAcc":0},{"startBeat":1,"lengthBeats":1,"pitchMidi":69},{"startBeat":2,"lengthBeats":2,"pitchMidi":74}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"Eb7"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":75},{"startBeat":1,"lengthBeats":1,"pitchMidi":67},{"startBeat":2,"lengthBeats":1,"pitchMidi":68,"forcedAcc":-1},{"startBeat":3,"lengthBeats":1,"pitchMidi":70}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"C"}],"notes":[{"startBeat":0,"lengthBeats":4,"pitchMidi":72}]}]}})";

// E major with a B flat and a C natural written with the accidental key: the E flat part (D flat
// major) could write them only on double flats.
const QByteArray kSongInE =
    R"({"formatVersion":1,"song":{"title":"Bb Tune","keySigSharps":4,"keyName":"E-Dur","modus":"modeB",)"
    R"("barsPerLine":4,"bars":[)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"E"}],"notes":[{"startBeat":0,"lengthBeats":1,"pitchMidi":64},{"startBeat":1,"lengthBeats":1,"pitchMidi":68},{"startBeat":2,"lengthBeats":1,"pitchMidi":70,"forcedAcc":-1},{"startBeat":3,"lengthBeats":1,"pitchMidi":72,"forcedAcc":0}]},)"
    R"({"chordBars":[{"startBeat":0,"lengthBeats":4,"chord":"B7"}],"notes":[{"startBeat":0,"lengthBeats":2,"pitchMidi":71},{"startBeat":2,"lengthBeats":2,"pitchMidi":75}]}]}})";

class TransposedMelodyFlow : public RealDialogsWindow {
protected:
    void SetUp() override { settings.setGlobalModus(SongModus::modeB); }

    void openSong(const QByteArray& text = kSong)
    {
        const QString path = folder.filePath(QStringLiteral("Bb Tune.vrn"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
        ASSERT_EQ(song().title, QStringLiteral("Bb Tune"));
    }

    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    // The Transposition menu's stepper, "+" or "−" once for each semitone, then Escape.
    void stepTransposition(int semitones)
    {
        key(Qt::Key_T, Qt::AltModifier);
        ASSERT_NE(popup(), nullptr);
        auto* stepper = dynamic_cast<TransposeMenuStepper*>(popup()->headerWidget());
        ASSERT_NE(stepper, nullptr);
        QWidget* button = semitones > 0 ? static_cast<QWidget*>(stepper->plus()) : static_cast<QWidget*>(stepper->minus());
        for (int i = 0; i < std::abs(semitones); ++i)
            click(button, button->rect().center());
        key(Qt::Key_Escape);
    }
    void choosePart(const QString& label) { chooseFromMenu(MenuBarMenu::transposition, s.editTransposeVoice(), label); }

    // One drawn note of a bar: where its head stands and what it is written and played as.
    struct Drawn {
        written_pitch::Head head;
        int played = 0;
        int read = 0;
    };
    // The notes the window draws in a bar, from its note row: each head's step, the sign drawn at it,
    // and whether it is tied on. `tiedIn` is the pitch read for a note tied over the barline into it.
    std::vector<Drawn> drawnBar(int bar, std::optional<int> tiedIn)
    {
        const BarElement* element = page().page().barElement(bar);
        if (!element || !element->noteRow()) {
            ADD_FAILURE() << "bar " << bar + 1 << " draws no notes";
            return {};
        }
        const NoteRowLayout& row = *element->noteRow();
        std::vector<std::optional<int>> steps(row.resolved.size());
        std::vector<std::optional<QChar>> signs(row.resolved.size());
        for (const DisplayItem& item : row.items) {
            const auto* glyph = std::get_if<GlyphItem>(&item.shape);
            if (item.layer != NoteRowLayer::notes || !glyph || item.noteIndex < 0 ||
                size_t(item.noteIndex) >= row.resolved.size())
                continue;
            if (glyph->code >= 0xE0A2 && glyph->code <= 0xE0A4)
                steps[size_t(item.noteIndex)] = int(std::lround((row.lineY - glyph->at.y()) / 4.5));
            else if (glyph->code >= 0xE260 && glyph->code <= 0xE264)
                signs[size_t(item.noteIndex)] = QChar(char16_t(glyph->code));
        }
        std::vector<Drawn> out;
        std::vector<written_pitch::Head> heads;
        std::optional<int> pitchBefore = tiedIn ? tiedIn : std::nullopt;
        bool tiedBefore = tiedIn.has_value();
        for (size_t i = 0; i < row.resolved.size(); ++i) {
            const Note& n = row.resolved[i].note;
            if (n.isRest || !n.pitchMidi || !steps[i])
                continue;
            heads.push_back({*steps[i], signs[i], tiedBefore && pitchBefore == n.pitchMidi});
            out.push_back({heads.back(), *n.pitchMidi, 0});
            pitchBefore = n.pitchMidi;
            tiedBefore = row.resolved[i].tieToNext;
        }
        const std::vector<int> read = written_pitch::readBar(heads, song().keySigSharps, song().keySigFlats, 0, tiedIn);
        for (size_t k = 0; k < out.size(); ++k)
            out[k].read = read[k];
        return out;
    }
    // Every note of the song read off the staff: a line for each one written as another pitch than
    // it plays, or on a double sign.
    std::string misread()
    {
        std::string faults;
        for (int b = 0; b < int(song().bars.size()); ++b)
            for (const Drawn& d : drawnBar(b, std::nullopt))
                if (d.read != d.played || std::abs(d.played - midiFromStaffStep(d.head.step)) > 1)
                    faults += "bar " + std::to_string(b + 1) + ": " + written_pitch::pitchName(d.played) +
                              " written " + written_pitch::writtenName(d.head.step, d.read) + "\n";
        return faults;
    }
    // The notes of a bar as written: "E#5 G#4".
    std::string written(int bar)
    {
        std::string names;
        for (const Drawn& d : drawnBar(bar - 1, std::nullopt))
            names += (names.empty() ? "" : " ") + written_pitch::writtenName(d.head.step, d.read);
        return names;
    }
    // The key signature: "5#0b".
    std::string signature() { return std::to_string(song().keySigSharps) + "#" + std::to_string(song().keySigFlats) + "b"; }

    const QvStrings s{AppLanguage::en};
};

}  // namespace

// The stepper once (B major) and once more (C major): the sign the accidental key set moves with its
// note, a sign the new key cannot write without a double sharp gives way to the plain name.
TEST_F(TransposedMelodyFlow, TheStepperMovesEverySignWithItsNote)
{
    ASSERT_NO_FATAL_FAILURE(openSong());
    EXPECT_EQ(misread(), "") << "as written";

    ASSERT_NO_FATAL_FAILURE(stepTransposition(1));
    EXPECT_EQ(signature(), "5#0b");
    EXPECT_EQ(misread(), "") << "B major";
    EXPECT_EQ(written(2), "C#5 E#5 A4 G#4");
    EXPECT_EQ(written(3), "G5 D5 D#5 A#4");
    EXPECT_EQ(written(4), "G#4 B#4 D#5 F#5");
    EXPECT_EQ(written(7), "D5 F#4 G4 A4");

    ASSERT_NO_FATAL_FAILURE(stepTransposition(1));
    EXPECT_EQ(signature(), "0#0b");
    EXPECT_EQ(misread(), "") << "C major";
    EXPECT_EQ(written(2), "D5 F#5 Bb4 A4");
    EXPECT_EQ(written(3), "G#5 D#5 E5 B4");
    EXPECT_EQ(written(4), "A4 C#5 E5 G5");
    EXPECT_EQ(written(6), "F#4 A4 D5");
    EXPECT_EQ(written(7), "Eb5 G4 Ab4 Bb4");
}

// The stepper up, up, down and down, a click at a time: B major cannot write the forced F sharp and
// C sharp of bar 3 without a double sharp and gives them up, C major writes them as G sharp and
// D sharp, and back in B flat major the song is the song as opened. Each click is one undo step.
TEST_F(TransposedMelodyFlow, TheStepperThereAndBackGivesTheSongBack)
{
    ASSERT_NO_FATAL_FAILURE(openSong());
    std::vector<std::string> states{song_dump::dump(song())};
    const struct {
        int click;
        const char* signature;
        const char* bar3;
    } clicks[] = {
        {1, "5#0b", "G5 D5 D#5 A#4"},
        {1, "0#0b", "G#5 D#5 E5 B4"},
        {-1, "5#0b", "G5 D5 D#5 A#4"},
        {-1, "0#2b", "F#5 C#5 D5 A4"},
    };
    for (const auto& c : clicks) {
        ASSERT_NO_FATAL_FAILURE(stepTransposition(c.click));
        SCOPED_TRACE("after " + std::to_string(states.size()) + " clicks");
        EXPECT_EQ(signature(), c.signature);
        EXPECT_EQ(written(3), c.bar3);
        EXPECT_EQ(misread(), "");
        states.push_back(song_dump::dump(song()));
    }
    EXPECT_EQ(states.back(), states.front()) << "there and back";
    EXPECT_EQ(written(7), "Db5 F4 Gb4 Ab4");

    for (size_t undone = 1; undone < states.size(); ++undone) {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(song_dump::dump(song()), states[states.size() - 1 - undone]) << undone << " undone";
    }
}

// Hava Nagila three clicks up and three down: the raised seventh F sharp over Cm in bar 4 comes
// back as F sharp, not G flat.
TEST_F(TransposedMelodyFlow, HavaNagilaThreeClicksUpAndDown)
{
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(MenuBarMenu::file, s.fileExampleSongs(), QStringLiteral("Hava Nagila")));
    ASSERT_EQ(song().title, QStringLiteral("Hava Nagila"));
    const std::string opened = song_dump::dump(song());

    ASSERT_NO_FATAL_FAILURE(stepTransposition(3));
    EXPECT_EQ(signature(), "0#5b");
    EXPECT_EQ(misread(), "") << "B flat minor";
    ASSERT_NO_FATAL_FAILURE(stepTransposition(-3));
    EXPECT_EQ(song_dump::dump(song()), opened);
    EXPECT_EQ(written(4), "G4 F#4 Eb4 D4");
}

// The E flat part (G major), back to concert, then the A part (D flat major). In the E flat part the
// Db7 of bar 7 reads A#7, and its third is D, not C double sharp. Back in concert the song is the
// song as opened.
TEST_F(TransposedMelodyFlow, TheInstrumentPartsWriteWhatSoundsAndComeBack)
{
    ASSERT_NO_FATAL_FAILURE(openSong());
    const std::string opened = song_dump::dump(song());

    ASSERT_NO_FATAL_FAILURE(choosePart(s.transposeEb()));
    EXPECT_EQ(signature(), "1#0b");
    EXPECT_EQ(misread(), "") << "E flat part";
    EXPECT_EQ(song().bars[6]->chordBars[0].chord, QStringLiteral("A#7"));
    EXPECT_EQ(written(7), "A#5 D5 Eb5 E#5");
    EXPECT_EQ(written(2), "A5 C#6 F5 E5");

    ASSERT_NO_FATAL_FAILURE(choosePart(s.transposeConcert()));
    EXPECT_EQ(song_dump::dump(song()), opened);

    ASSERT_NO_FATAL_FAILURE(choosePart(s.transposeA()));
    EXPECT_EQ(signature(), "0#5b");
    EXPECT_EQ(misread(), "") << "A part";
    EXPECT_EQ(written(2), "Eb5 G5 Cb5 Bb4");
    EXPECT_EQ(written(3), "A5 E5 F5 C5");
    EXPECT_EQ(written(5), "Gb5 A4 Db5");
    EXPECT_EQ(written(7), "E5 G#4 A4 B4");
}

// The parts there and back, two ways, in E major with a forced B flat and C natural: the E flat part
// writes them as G and A, and concert, from there or by way of the A part (G major, where they are
// D flat and E flat), gives the song back with both signs. So does every undo and redo on the way.
TEST_F(TransposedMelodyFlow, TheInstrumentPartsThereAndBackKeepEverySign)
{
    ASSERT_NO_FATAL_FAILURE(openSong(kSongInE));
    EXPECT_EQ(written(1), "E4 G#4 Bb4 C5");
    std::vector<std::string> states{song_dump::dump(song())};
    const struct {
        QString part;
        const char* signature;
        const char* bar1;
    } steps[] = {
        {s.transposeEb(), "0#5b", "Db5 F5 G5 A5"},
        {s.transposeConcert(), "4#0b", "E4 G#4 Bb4 C5"},
        {s.transposeEb(), "0#5b", "Db5 F5 G5 A5"},
        {s.transposeA(), "1#0b", "G4 B4 Db5 Eb5"},
        {s.transposeConcert(), "4#0b", "E4 G#4 Bb4 C5"},
    };
    for (const auto& step : steps) {
        ASSERT_NO_FATAL_FAILURE(choosePart(step.part));
        SCOPED_TRACE("after " + step.part.toStdString());
        EXPECT_EQ(signature(), step.signature);
        EXPECT_EQ(written(1), step.bar1);
        EXPECT_EQ(misread(), "");
        states.push_back(song_dump::dump(song()));
    }
    EXPECT_EQ(states[2], states[0]) << "E flat and back";
    EXPECT_EQ(states.back(), states[0]) << "E flat, A and back";
    for (size_t undone = 1; undone < states.size(); ++undone) {
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(song_dump::dump(song()), states[states.size() - 1 - undone]) << undone << " undone";
    }
    for (size_t redone = 1; redone < states.size(); ++redone) {
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(song_dump::dump(song()), states[redone]) << redone << " redone";
    }
}

// A song saved transposed by the program before this one opens with every note written at the pitch
// it plays: a sign that names a black key is not used, the note is spelled by key and chord.
TEST_F(TransposedMelodyFlow, ASongTransposedBeforeOpensWrittenAsItSounds)
{
    ASSERT_NO_FATAL_FAILURE(openSong(kSongTransposedBefore));
    EXPECT_EQ(misread(), "");
    EXPECT_EQ(written(2), "D5 F#5 Bb4 A4");
    EXPECT_EQ(written(4), "A4 C#5 E5 G5");
    EXPECT_EQ(written(6), "F#4 A4 D5");
}

// Hava Nagila from the examples, two steps down (F minor): the raised seventh F sharp becomes E
// natural, not D sharp.
TEST_F(TransposedMelodyFlow, HavaNagilaTwoStepsDown)
{
    ASSERT_NO_FATAL_FAILURE(chooseFromMenu(MenuBarMenu::file, s.fileExampleSongs(), QStringLiteral("Hava Nagila")));
    ASSERT_EQ(song().title, QStringLiteral("Hava Nagila"));
    EXPECT_EQ(misread(), "") << "as written";

    ASSERT_NO_FATAL_FAILURE(stepTransposition(-2));
    EXPECT_EQ(signature(), "0#4b");
    EXPECT_EQ(song().keyName, QStringLiteral("f-Moll"));
    EXPECT_EQ(misread(), "") << "F minor";
    EXPECT_EQ(written(1), "G4 E4 G4 F4 E4");
    EXPECT_EQ(written(4), "F4 E4 Db4 C4");
}

}  // namespace transposed_melody_flow_test
