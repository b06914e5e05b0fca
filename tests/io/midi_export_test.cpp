#include "io/midi_export.h"

#include "model/example_songs.h"

#include "support/song_form_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace midi_export_test {

using namespace song_form_test;

namespace {

// One note event as a reader of the file sees it: absolute tick, status byte, key, velocity.
struct ReadNote {
    long long tick = 0;
    int status = 0;
    int key = 0;
    int velocity = 0;

    friend bool operator==(const ReadNote&, const ReadNote&) = default;
};

void PrintTo(const ReadNote& note, std::ostream* os)
{
    *os << "{tick " << note.tick << ", " << std::hex << note.status << std::dec << ", key " << note.key << ", vel "
        << note.velocity << "}";
}

ReadNote on(long long tick, int channel, int key, int velocity)
{
    return {tick, 0x90 + channel, key, velocity};
}

ReadNote off(long long tick, int channel, int key)
{
    return {tick, 0x80 + channel, key, 0};
}

// A strict reader of what the export writes, apart from the writer: header, one track whose length
// field matches, deltas of at most four bytes, meta events, program changes and notes without running
// status, and the end-of-track event as the track's last bytes.
struct ReadFile {
    std::vector<std::pair<int, QByteArray>> metas;  // type, data
    std::vector<std::pair<int, int>> programs;      // status, program
    std::vector<ReadNote> notes;
    long long endTick = -1;  // where the end of track stands
};

std::optional<ReadFile> readMidi(const QByteArray& file, std::string* error)
{
    const auto fail = [error](const std::string& why) {
        *error = why;
        return std::nullopt;
    };
    const auto u8 = [&file](qsizetype at) { return static_cast<unsigned char>(file[at]); };
    if (file.size() < 22 || file.left(14) != QByteArray::fromHex("4D546864 00000006 0000 0001 03C0")) {
        return fail("bad header");
    }
    if (file.mid(14, 4) != "MTrk") {
        return fail("no track");
    }
    const long long length = (static_cast<long long>(u8(18)) << 24) | (u8(19) << 16) | (u8(20) << 8) | u8(21);
    if (length != file.size() - 22) {
        return fail("track length " + std::to_string(length) + " for " + std::to_string(file.size() - 22) + " bytes");
    }
    ReadFile read;
    qsizetype at = 22;
    long long tick = 0;
    const auto varLen = [&](long long* value) {
        *value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= file.size()) {
                return false;
            }
            const unsigned char byte = u8(at++);
            *value = (*value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0) {
                return true;
            }
        }
        return false;
    };
    bool ended = false;
    while (at < file.size()) {
        if (ended) {
            return fail("bytes after the end of track");
        }
        long long delta = 0;
        if (!varLen(&delta)) {
            return fail("bad delta at " + std::to_string(at));
        }
        tick += delta;
        if (at >= file.size()) {
            return fail("delta without event");
        }
        const int status = u8(at++);
        if (status == 0xFF) {
            if (at >= file.size()) {
                return fail("cut meta");
            }
            const int type = u8(at++);
            long long size = 0;
            if (!varLen(&size) || at + size > file.size()) {
                return fail("bad meta length");
            }
            read.metas.emplace_back(type, file.mid(at, static_cast<qsizetype>(size)));
            at += static_cast<qsizetype>(size);
            ended = type == 0x2F;
            if (ended) {
                read.endTick = tick;
            }
        } else if ((status & 0xF0) == 0xC0) {
            if (at >= file.size()) {
                return fail("cut program change");
            }
            read.programs.emplace_back(status, u8(at++));
        } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
            if (at + 2 > file.size() || (u8(at) & 0x80) != 0 || (u8(at + 1) & 0x80) != 0) {
                return fail("bad note");
            }
            read.notes.push_back({tick, status, u8(at), u8(at + 1)});
            at += 2;
        } else {
            return fail("unexpected status " + std::to_string(status));
        }
    }
    if (!ended) {
        return fail("no end of track");
    }
    return read;
}

ReadFile readOk(const QByteArray& file)
{
    std::string error;
    std::optional<ReadFile> read = readMidi(file, &error);
    EXPECT_TRUE(read.has_value()) << error;
    return read.value_or(ReadFile{});
}

QByteArray encoded(const Song& song)
{
    const std::optional<QByteArray> file = MidiExport::encode(song);
    EXPECT_TRUE(file.has_value());
    return file.value_or(QByteArray{});
}

std::vector<ReadNote> notesOf(const Song& song)
{
    return readOk(encoded(song)).notes;
}

// The note events of an untitled 120 BPM 4/4 song: what follows the name, tempo, time signature
// and programs, and precedes the end of track.
QByteArray eventBytes(const Song& song)
{
    const QByteArray file = encoded(song);
    constexpr qsizetype kBefore = 22 + 10 + 7 + 8 + 6;
    return file.mid(kBefore, file.size() - kBefore - 4);
}

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

BarPtr barOf(std::vector<ChordBar> chords, std::vector<Note> notes = {})
{
    Bar bar;
    bar.chordBars = std::move(chords);
    bar.notes = std::move(notes);
    return std::make_shared<const Bar>(std::move(bar));
}

ChordBar chord(const char* text, double start = 0.0, double length = 4.0)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = QString::fromUtf8(text)};
}

Note note(int pitch, double start, double length, BowToNext bow = BowToNext::none)
{
    return Note{.startBeat = start, .lengthBeats = length, .pitchMidi = pitch, .bowToNext = bow};
}

Song songOf(std::vector<BarPtr> bars)
{
    Song song;
    song.bars = std::move(bars);
    return song;
}

std::vector<int> noteOnKeys(const std::vector<ReadNote>& notes)
{
    std::vector<int> keys;
    for (const ReadNote& n : notes) {
        if ((n.status & 0xF0) == 0x90) {
            keys.push_back(n.key);
        }
    }
    return keys;
}

TEST(MidiExportTest, OneBarChordAsWholeFile)
{
    const Song song = songOf({barOf({chord("C")})});
    const QByteArray expected = hex(
        "4D546864 00000006 0000 0001 03C0"  // header: format 0, one track, 960 ticks per quarter
        "4D54726B 00000044"                 // 68 track bytes
        "00 FF03 06 5661726E656C"           // name "Varnel" for the empty title
        "00 FF5103 07A120"                  // 500,000 µs per quarter at 120 BPM
        "00 FF5804 04 02 18 08"             // 4/4, 24 clocks per click, 8 thirty-seconds per quarter
        "00 C000 00 C100"                   // program 0 on channels 0 and 1
        "00 903055 00 903C55 00 904055 00 904355"  // C in the bass octave and from middle C
        "9E00 803000 00 803C00 00 804000 00 804300"  // released at 3840 = 30 × 128
        "00 FF2F00");
    EXPECT_EQ(encoded(song).toHex(' '), expected.toHex(' '));
}

TEST(MidiExportTest, EmptySongHoldsTheFixedEventsAndItsTitleInUtf8)
{
    Song song;
    song.title = QStringLiteral("Café €");  // é is C3 A9 in UTF-8, € (U+20AC) is E2 82 AC
    song.tempoBpm = 90;
    song.timeSigNumerator = 6;
    song.timeSigDenominator = 8;
    const QByteArray expected = hex(
        "4D546864 00000006 0000 0001 03C0 4D54726B 00000026"
        "00 FF03 09 436166C3A920E282AC"
        "00 FF5103 0A2C2B"  // 666,667 µs: 60,000,000 / 90 rounded
        "00 FF5804 06 03 18 08"
        "00 C000 00 C100"
        "00 FF2F00");
    EXPECT_EQ(encoded(song).toHex(' '), expected.toHex(' '));
}

TEST(MidiExportTest, TempoAndTimeSignatureBytes)
{
    struct Case {
        int tempo;
        int numerator;
        int denominator;
        const char* tempoBytes;
        const char* timeSigBytes;
    };
    const Case cases[] = {
        {120, 4, 4, "07A120", "04021808"},
        {90, 4, 4, "0A2C2B", "04021808"},            // 666,666.67 rounds up
        {7, 3, 4, "2DC6C0", "03021808"},             // held to 20: 3,000,000
        {19, 12, 8, "2DC6C0", "0C031808"},
        {20, 5, 2, "2DC6C0", "05011808"},
        {21, 4, 4, "2B98B7", "04021808"},            // 2,857,142.86 rounds up
        {400, 4, 4, "0249F0", "04021808"},           // 150,000
        {401, 4, 4, "0249F0", "04021808"},           // held to 400
        {40'000'000, 7, 16, "0249F0", "07041808"},
        {std::numeric_limits<int>::max(), 255, 1, "0249F0", "FF001808"},
        {0, 256, 6, "07A120", "FF021808"},           // no tempo: the default; 6 halves twice
        {-5, 0, 0, "07A120", "01021808"},            // a denominator of 0 reads as 4
        {60, -3, 32, "0F4240", "01051808"},
    };
    for (const Case& c : cases) {
        Song song;
        song.tempoBpm = c.tempo;
        song.timeSigNumerator = c.numerator;
        song.timeSigDenominator = c.denominator;
        const QByteArray file = encoded(song);
        EXPECT_EQ(file.mid(22 + 10 + 4, 3).toHex(), hex(c.tempoBytes).toHex()) << "tempo " << c.tempo;
        EXPECT_EQ(file.mid(22 + 10 + 7 + 4, 4).toHex(), hex(c.timeSigBytes).toHex())
            << c.numerator << "/" << c.denominator;
    }
}

TEST(MidiExportTest, VariableLengthQuantities)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "00"},
        {0x40, "40"},
        {0x7F, "7F"},
        {0x80, "8100"},
        {200, "8148"},
        {0x2000, "C000"},
        {0x3FFF, "FF7F"},
        {0x4000, "818000"},
        {0x1FFFFF, "FFFF7F"},
        {0x200000, "81808000"},
        {0x0FFFFFFF, "FFFFFF7F"},
        {0x10000000, "8180808000"},
        {0xFFFFFFFF, "8FFFFFFF7F"},
    };
    for (const auto& [value, bytes] : cases) {
        QByteArray out("x");
        MidiExport::writeVarLen(out, value);
        EXPECT_EQ(out.toHex(), (QByteArray("x") + hex(bytes)).toHex()) << value;
    }
}

TEST(MidiExportTest, ChordKeysBassFromFortyEightTonesFromMiddleC)
{
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"C", {48, 60, 64, 67}},
        {"C/E", {52, 60, 64, 67}},
        {"B7", {59, 63, 66, 69, 71}},  // B D# F# A: tones by pitch class, not stacked above the root
        {"Am/G", {55, 60, 64, 69}},
        {"N.C.", {}},
        {"/", {}},
        {"", {}},
        {"xyz", {}},
    };
    for (const auto& [text, keys] : cases) {
        const std::vector<ReadNote> notes = notesOf(songOf({barOf({chord(text)})}));
        EXPECT_EQ(noteOnKeys(notes), keys) << text;
        for (const ReadNote& n : notes) {
            EXPECT_EQ(n.status & 0x0F, 0) << text;
            EXPECT_EQ(n.velocity, (n.status & 0xF0) == 0x90 ? 85 : 0) << text;
            EXPECT_EQ(n.tick, (n.status & 0xF0) == 0x90 ? 0 : 3840) << text;
        }
    }
}

TEST(MidiExportTest, ReleasesComeBeforeStrikesAtTheSameTick)
{
    // The same chord in two bars, then two untied melody notes of one pitch.
    const Song song = songOf({barOf({chord("C")}, {note(60, 0.0, 1.0), note(60, 1.0, 1.0)}), barOf({chord("C")})});
    const QByteArray expected = hex(
        "00 903055 00 903C55 00 904055 00 904355 00 913C69"
        "8740 813C00 00 913C69"  // 960 = 7 × 128 + 64: the melody note ends, then strikes again
        "8740 813C00"
        "8F00 803000 00 803C00 00 804000 00 804300"  // 1920 ticks later, at 3840: all releases first
        "00 903055 00 903C55 00 904055 00 904355"
        "9E00 803000 00 803C00 00 804000 00 804300");
    EXPECT_EQ(eventBytes(song).toHex(' '), expected.toHex(' '));
}

TEST(MidiExportTest, TiedMelodyNotesJoinOnlyOnTheSamePitchRightAtTheEnd)
{
    struct Case {
        const char* name;
        std::vector<BarPtr> bars;
        std::vector<ReadNote> expected;
    };
    const BowToNext tie = BowToNext::tie;
    const Case cases[] = {
        {"tied", {barOf({}, {note(60, 0, 1, tie), note(60, 1, 1)})}, {on(0, 1, 60, 105), off(1920, 1, 60)}},
        {"slurred", {barOf({}, {note(60, 0, 1, BowToNext::slur), note(60, 1, 1)})},
         {on(0, 1, 60, 105), off(960, 1, 60), on(960, 1, 60, 105), off(1920, 1, 60)}},
        {"other pitch", {barOf({}, {note(60, 0, 1, tie), note(62, 1, 1)})},
         {on(0, 1, 60, 105), off(960, 1, 60), on(960, 1, 62, 105), off(1920, 1, 62)}},
        {"a chain across the barline",
         {barOf({}, {note(67, 3, 1, tie)}), barOf({}, {note(67, 0, 1, tie), note(67, 1, 0.5)})},
         {on(2880, 1, 67, 105), off(5280, 1, 67)}},
        {"within the tolerance", {barOf({}, {note(60, 0, 1, tie), note(60, 1.0000009, 1)})},
         {on(0, 1, 60, 105), off(1920, 1, 60)}},
        {"past the tolerance", {barOf({}, {note(60, 0, 1, tie), note(60, 1.0000011, 1)})},
         {on(0, 1, 60, 105), off(960, 1, 60), on(960, 1, 60, 105), off(1920, 1, 60)}},
        {"written out of order", {barOf({}, {note(60, 1, 1), note(60, 0, 1, tie)})},
         {on(0, 1, 60, 105), off(1920, 1, 60)}},
        {"rests and pitchless notes sound nothing",
         {barOf({}, {Note{.startBeat = 0, .lengthBeats = 1, .isRest = true, .pitchMidi = 60},
                     Note{.startBeat = 1, .lengthBeats = 1}, note(64, 2, 1)})},
         {on(1920, 1, 64, 105), off(2880, 1, 64)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notesOf(songOf(c.bars)), c.expected) << c.name;
    }
}

TEST(MidiExportTest, TimeSignatureChangesMoveBarsButOnlyTheSongsOwnIsWritten)
{
    // 4/4, then a bar of 3/4 and one of 6/8 (3 beats), a hidden bar that keeps its time, and a last
    // bar back in 4/4: they start at beats 0, 4, 7, 10 and 13.
    Song song = formSong("c=C ts3/4+c=F ts6/8+n H+n ts4/4+c=G");
    song.tempoBpm = 90;
    const ReadFile file = readOk(encoded(song));
    ASSERT_EQ(file.metas.size(), 4u);
    EXPECT_EQ(file.metas[1].second.toHex(), "0a2c2b");
    EXPECT_EQ(file.metas[2].second.toHex(), "04021808");
    const std::vector<ReadNote> expected = {
        on(0, 0, 48, 85),     on(0, 0, 60, 85),     on(0, 0, 64, 85),     on(0, 0, 67, 85),
        off(3840, 0, 48),     off(3840, 0, 60),     off(3840, 0, 64),     off(3840, 0, 67),
        on(3840, 0, 53, 85),  on(3840, 0, 60, 85),  on(3840, 0, 65, 85),  on(3840, 0, 69, 85),
        on(6720, 1, 60, 105), off(7680, 0, 53),     off(7680, 0, 60),     off(7680, 0, 65),
        off(7680, 0, 69),     off(7680, 1, 60),     on(9600, 1, 60, 105), off(10560, 1, 60),
        on(12480, 0, 55, 85), on(12480, 0, 62, 85), on(12480, 0, 67, 85), on(12480, 0, 71, 85),
        off(16320, 0, 55),    off(16320, 0, 62),    off(16320, 0, 67),    off(16320, 0, 71),
    };
    EXPECT_EQ(file.notes, expected);
}

TEST(MidiExportTest, TheTrackEndsWhereTheSongEnds)
{
    struct Case {
        const char* what;
        Song song;
        long long endTick;
    };
    const Case cases[] = {
        {"a closing N.C. bar keeps its time", formSong("c=C c=N.C."), 2 * 3840},
        {"empty bars, a hidden one and a 3/4 one at the end", formSong("c=C . ts3/4+H"), 3840 + 3840 + 2880},
        {"a chord held past the last bar ends the track with it", songOf({barOf({chord("C", 0.0, 8.0)})}), 7680},
        {"no bars", Song{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readOk(encoded(c.song)).endTick, c.endTick);
    }
}

TEST(MidiExportTest, StoredOrderOnceThroughWithRepeatedBarsSoundingTheirChords)
{
    // A repeat with a D.C. plays once through; the repeat-previous bars sound the G of bar 1, but
    // not its melody.
    Bar repeat;
    repeat.repeatPrevBar = true;
    const auto repeatBar = std::make_shared<const Bar>(repeat);
    Song song = formSong("|:+c=C :|+c=G+n+DC");
    song.bars.push_back(repeatBar);
    song.bars.push_back(repeatBar);
    const std::vector<ReadNote> notes = notesOf(song);
    const std::vector<int> strikeKeys{48, 60, 64, 67, 55, 62, 67, 71, 60, 55, 62, 67, 71, 55, 62, 67, 71};
    EXPECT_EQ(noteOnKeys(notes), strikeKeys);
    std::vector<long long> strikes;
    for (const ReadNote& n : notes) {
        if (n.status == 0x90 && n.key == 55) {
            strikes.push_back(n.tick);
        }
    }
    EXPECT_EQ(strikes, (std::vector<long long>{3840, 7680, 11520}));

    // A first bar that repeats nothing sounds nothing, and neither do the bars that repeat it.
    EXPECT_TRUE(notesOf(songOf({repeatBar, repeatBar})).empty());
}

TEST(MidiExportTest, LongSongsWriteLongDeltas)
{
    // 5,000 empty bars, then a one-beat C: 19,200,000 ticks = 9·128³ + 19·128² + 112·128 + 0.
    std::vector<BarPtr> bars(5000, std::make_shared<const Bar>());
    bars.push_back(barOf({chord("C", 0.0, 1.0)}));
    EXPECT_EQ(eventBytes(songOf(bars)).left(8).toHex(' '), hex("8993F000 903055 00").toHex(' '));

    // Whatever lies past the last tick a file can say (0x0FFFFFFF, 279,620.27 beats) ends there: this
    // note is cut to its last 1,215 ticks, the one after it sounds nothing.
    const Song far = songOf({barOf({}, {note(72, 279'619.0, 10.0), note(74, 1e12, 1.0)})});
    EXPECT_EQ(notesOf(far), (std::vector<ReadNote>{on(268'434'240, 1, 72, 105), off(0x0FFFFFFF, 1, 72)}));
}

TEST(MidiExportTest, HostileNotesAndChordsNeverBreakTheFile)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        BarPtr bar;
        std::vector<ReadNote> expected;
    };
    const Case cases[] = {
        {"lowest and highest key", barOf({}, {note(0, 0, 1), note(127, 1, 1)}),
         {on(0, 1, 0, 105), off(960, 1, 0), on(960, 1, 127, 105), off(1920, 1, 127)}},
        {"keys outside MIDI are left out", barOf({}, {note(-1, 0, 1), note(128, 0, 1), note(1000, 0, 1)}), {}},
        {"half a tick sounds", barOf({}, {note(60, 0, 0.0006)}), {on(0, 1, 60, 105), off(1, 1, 60)}},
        {"less than half a tick does not", barOf({}, {note(60, 0, 0.0004)}), {}},
        {"no length", barOf({chord("C", 1, 0)}, {note(60, 0, 0)}), {}},
        {"negative length", barOf({chord("C", 2, -1)}, {note(60, 2, -1)}), {}},
        {"before the song starts", barOf({}, {note(60, -1, 2)}), {on(0, 1, 60, 105), off(960, 1, 60)}},
        {"not a number", barOf({chord("C", nan, 1), chord("C", 0, nan)}, {note(60, nan, 1), note(62, 0, nan)}), {}},
        {"endless", barOf({chord("C", 0, inf), chord("C", inf, 1)}, {note(60, 0, inf), note(62, inf, 1)}), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(notesOf(songOf({c.bar})), c.expected) << c.name;
    }

    // A bar of the longest signature pushes the next one past the end of what a file can say.
    Song huge = songOf({barOf({}), barOf({chord("C")})});
    huge.timeSigNumerator = std::numeric_limits<int>::max();
    huge.timeSigDenominator = 1;
    EXPECT_TRUE(notesOf(huge).empty());
}

TEST(MidiExportTest, RefusesSongsWithMoreNoteEventsThanItHolds)
{
    // One bar of a thousand C chords (8,000 events) and repeat-previous bars after it: 2,098 bars
    // give 16,784,000 events, past 2^24 = 16,777,216. The count is made before any event is, and a
    // run of a million such bars is refused as quickly.
    Bar repeat;
    repeat.repeatPrevBar = true;
    const auto repeatBar = std::make_shared<const Bar>(repeat);
    const BarPtr full = barOf(std::vector<ChordBar>(1000, chord("C")));
    std::vector<BarPtr> bars(2098, repeatBar);
    bars.front() = full;
    EXPECT_FALSE(MidiExport::encode(songOf(bars)).has_value());
    bars.resize(1'000'000, repeatBar);
    EXPECT_FALSE(MidiExport::encode(songOf(bars)).has_value());

    // 2,097 bars give 16,776,000 chord events; 609 melody notes more pass the limit.
    bars.resize(2097);
    std::vector<Note> melody;
    for (int i = 0; i < 609; ++i) {
        melody.push_back(note(60, i * 0.005, 0.004));
    }
    Bar withMelody = *full;
    withMelody.notes = melody;
    bars.front() = std::make_shared<const Bar>(withMelody);
    EXPECT_FALSE(MidiExport::encode(songOf(bars)).has_value());
}

TEST(MidiExportTest, EveryExampleSongIsAWellFormedFile)
{
    for (const ExampleSong& example : exampleSongs()) {
        const Song song = loadExampleSong(example);
        const ReadFile file = readOk(encoded(song));
        ASSERT_EQ(file.metas.size(), 4u) << example.title.toStdString();
        EXPECT_EQ(file.programs, (std::vector<std::pair<int, int>>{{0xC0, 0}, {0xC1, 0}}));
        EXPECT_FALSE(file.notes.empty()) << example.title.toStdString();
        // Every strike is released later on its channel and key, and nothing is left sounding.
        std::map<std::pair<int, int>, int> sounding;
        for (const ReadNote& n : file.notes) {
            const std::pair<int, int> key{n.status & 0x0F, n.key};
            if ((n.status & 0xF0) == 0x90) {
                ++sounding[key];
            } else {
                EXPECT_GT(sounding[key], 0) << example.title.toStdString() << " tick " << n.tick;
                --sounding[key];
            }
        }
        for (const auto& [key, count] : sounding) {
            EXPECT_EQ(count, 0) << example.title.toStdString() << " key " << key.second;
        }
    }
}

class MidiExportSaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(MidiExportSaveTest, WritesAndReplacesWhole)
{
    const QString path = dir.filePath(QStringLiteral("Song.mid"));
    const QByteArray first = encoded(formSong("c=C c=G"));
    const QByteArray second = encoded(formSong("c=F"));
    EXPECT_TRUE(MidiExport::save(path, first).ok);
    EXPECT_EQ(readFile(path), first);
    const ExportWriteResult result = MidiExport::save(path, second);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.errorMessage, QString());
    EXPECT_EQ(readFile(path), second);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Song.mid")});
}

TEST_F(MidiExportSaveTest, FailureIsReportedAndLeavesNothingBehind)
{
    const QByteArray bytes = encoded(formSong("c=C"));
    const QString missing = dir.filePath(QStringLiteral("no such folder/Song.mid"));
    const ExportWriteResult intoNothing = MidiExport::save(missing, bytes);
    EXPECT_FALSE(intoNothing.ok);
    EXPECT_FALSE(intoNothing.errorMessage.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A folder in the way is not replaced by the file.
    const QString folder = dir.filePath(QStringLiteral("Song.mid"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Song.mid")));
    const ExportWriteResult overFolder = MidiExport::save(folder, bytes);
    EXPECT_FALSE(overFolder.ok);
    EXPECT_FALSE(overFolder.errorMessage.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

}  // namespace

}  // namespace midi_export_test
