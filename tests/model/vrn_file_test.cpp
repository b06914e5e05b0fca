/*
 * Tests writing a song to its file text and reading it back, from exact bytes to damaged and
 * oversized input. Most tests run a table of cases: a small JSON text is built, decoded through
 * VrnFile, and either the song is checked field by field or the thrown error is matched by type,
 * problem and message. goldenSong, goldenEditorState and goldenText describe one file from both
 * sides and have to be changed together. Where the direct and the tree reader could differ, the
 * same text also goes through readSongFileThroughTree or readSongFileDirect. Numbers and texts out
 * of range are expected to be corrected on reading, while wrong types and broken structure are
 * expected to refuse the file.
 */
#include "model/vrn_file.h"

#include "model/app_version.h"
#include "model/arrangement_check.h"
#include "model/playback_order.h"
#include "model/vrn_direct_reader_p.h"

#include <gtest/gtest.h>

#include "support/barline_printer.h"
#include "support/qstring_printer.h"
#include "support/song_dump.h"
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace vrn_file_test {

namespace {

// Songs hold their bars as shared pointers to const, so a bar is finished before it goes in. A
// later change means putting another bar in its place.
BarPtr share(Bar bar)
{
    return std::make_shared<const Bar>(std::move(bar));
}

// A song that holds every kind of record, with whole and fractional reals, each within what the reader
// holds it to: the voltas and the linked text stand on bars of the song, the repeat start on its first.
Song goldenSong()
{
    // The lengths 4.0 / 3 and 1.0 / 3 have no finite binary form, so they show how many digits are
    // written: 1.3333333333333333 and 0.3333333333333333 in the golden text. Tie and slur are both
    // present because a tied note is written with an extra tiedToNext member and a slurred one is
    // not.
    const Bar full{
        .repeatPrevBar = true,
        .multiRestCount = 3,
        .timeSigNum = 6,
        .timeSigDen = 8,
        .chordBars = {{.startBeat = 0,
                       .lengthBeats = 1.5,
                       .chord = "G7",
                       .preExtension = 0.125,
                       .hideInPrintMode = true,
                       .bowToNext = BowToNext::tie,
                       .ctId = "ct1"},
                      {.startBeat = 1.5, .lengthBeats = 4.0 / 3, .chord = ""}},
        .notes = {{.startBeat = 0, .lengthBeats = 1, .pitchMidi = 67, .bowToNext = BowToNext::tie},
                  {.startBeat = 1, .lengthBeats = 1.0 / 3, .isRest = true, .tupletRatio = 3, .tupletIndex = 0},
                  {.startBeat = 2, .lengthBeats = 0.5, .bowToNext = BowToNext::slur, .forcedAcc = -1}},
        .lyrics = "Grü-",
        .moreVerses = {"", "drit\"te"},
        .modus = BarModus::modeB,
        .showNotation = BarShowNotation::off,
        .slashes = BarSlashes::on,
        .bindingOverride = false,
        .endBarline = Barline::repeatEnd,
        .leadingRepeat = true,
        .repeatCount = 3,
        .breakAfter = true,
        .fineMarker = true,
        .segnoMarker = true,
        .codaMarker = true,
        .jumpInstruction = JumpInstruction::dsAlCoda,
        .sectionLabel = "",
        .sectionLabelOffset = Offset{1.5, -2},
        .sectionLabelSize = SectionLabelSize::large,
        .autoChordNotesMode = AutoChordNotesMode::none,
        .jumpInstructionOffset = Offset{0, 0},
        .segnoOffset = Offset{-1, 1},
        .codaOffset = Offset{2, 0.25},
        .fineOffset = Offset{3, 4},
        .hidden = true,
    };
    // Values that are never written: half a time signature, a one-bar rest, a count without a repeat end.
    const Bar unwritten{.multiRestCount = 1, .timeSigNum = 3, .repeatCount = 3};

    return Song{
        .title = "Lied für Ä",
        .composer = "Anon",
        .tempoBpm = 96,
        .playStyle = "Medium Swing",
        .feel = SongFeel::swing,
        .timeSigNumerator = 3,
        .timeSigDenominator = 4,
        .keySigSharps = 1,
        .keySigFlats = 0,
        .keyName = "G-Dur",
        .clef = Clef::bass,
        .bars = {share(full), share({}), share(unwritten), share({}), share({}), share({}), share({}), share({}),
                 share({}), share({})},
        .barsPerLine = 6,
        .firstLineBarsPerLine = 2,
        .manualLineBreaks = true,
        .modus = SongModus::modeB,
        .style = ChordStyle::slashFree,
        .voltaPairs = {VoltaPair({VoltaEnding{.firstBar = 4, .lastBar = 5, .firstBar2 = 8, .lastBar2 = 9,
                                              .passes = {1, 3}},
                                  VoltaEnding{.firstBar = 6, .lastBar = 6}}),
                       VoltaPair()},
        .freeTexts = {FreeTextAnnotation{.id = "t1",
                                         .position = {10, 20.5},
                                         .text = "",
                                         .size = FreeTextSize::small,
                                         .linkedBarIdx = 1,
                                         .linkedBeatPos = 0.5,
                                         .linkedOffset = Offset{0, -3},
                                         .isChordTextblock = true},
                      FreeTextAnnotation{.id = "t2", .position = {0, 0}, .text = "Zeile\n\t\\Ende\x01/"}},
        .autoChordNotesMode = AutoChordNotesMode::triad,
        .lineAutoChordNotes = {{3, AutoChordNotesMode::root}, {0, AutoChordNotesMode::none}},
        .transpose = -2,
    };
}

VrnEditorState goldenEditorState()
{
    // autoChordOn and loopEnabled stay unset on purpose: the text must leave them out and reading
    // must give them back as unset. The grid of 4 is a real and is written as 4.0, while the
    // instrument is an integer and is written as 0.
    return VrnEditorState{.subdivisionsPerBeat = 4,
                          .metronomeOn = false,
                          .countInBars = 1,
                          .globalModus = "modeB",
                          .slashesActive = true,
                          .instrumentPatch = 0,
                          .zoomLevel = 1.25,
                          .repeatPlayback = true};
}

// The version the file names is the running one's (see goldenText).
const char* const kGolden = R"json({
  "formatVersion": 1,
  "appVersion": "@version@",
  "song": {
    "title": "Lied für Ä",
    "tempoBpm": 96,
    "playStyle": "Medium Swing",
    "feel": "swing",
    "timeSigNumerator": 3,
    "timeSigDenominator": 4,
    "keySigSharps": 1,
    "keySigFlats": 0,
    "keyName": "G-Dur",
    "clef": "bass",
    "barsPerLine": 6,
    "modus": "modeB",
    "style": "slashFree",
    "bars": [
      {
        "chordBars": [
          {
            "startBeat": 0.0,
            "lengthBeats": 1.5,
            "chord": "G7",
            "preExtension": 0.125,
            "hideInPrintMode": true,
            "bowToNext": "tie",
            "ctId": "ct1"
          },
          {
            "startBeat": 1.5,
            "lengthBeats": 1.3333333333333333,
            "chord": ""
          }
        ],
        "notes": [
          {
            "startBeat": 0.0,
            "lengthBeats": 1.0,
            "pitchMidi": 67,
            "bowToNext": "tie",
            "tiedToNext": true
          },
          {
            "startBeat": 1.0,
            "lengthBeats": 0.3333333333333333,
            "isRest": true,
            "tupletRatio": 3,
            "tupletIndex": 0
          },
          {
            "startBeat": 2.0,
            "lengthBeats": 0.5,
            "bowToNext": "slur",
            "forcedAcc": -1
          }
        ],
        "lyrics": "Grü-",
        "moreVerses": [
          "",
          "drit\"te"
        ],
        "modus": "modeB",
        "slashes": "on",
        "showNotation": "off",
        "bindingOverride": false,
        "endBarline": "repeatEnd",
        "repeatCount": 3,
        "leadingRepeat": true,
        "breakAfter": true,
        "fineMarker": true,
        "segnoMarker": true,
        "codaMarker": true,
        "jumpInstruction": "dsAlCoda",
        "sectionLabel": "",
        "sectionLabelOffset": {
          "dx": 1.5,
          "dy": -2.0
        },
        "sectionLabelSize": "large",
        "autoChordNotesMode": "none",
        "jumpInstructionOffset": {
          "dx": 0.0,
          "dy": 0.0
        },
        "segnoOffset": {
          "dx": -1.0,
          "dy": 1.0
        },
        "codaOffset": {
          "dx": 2.0,
          "dy": 0.25
        },
        "fineOffset": {
          "dx": 3.0,
          "dy": 4.0
        },
        "hidden": true,
        "timeSigNum": 6,
        "timeSigDen": 8,
        "multiRestCount": 3,
        "repeatPrevBar": true
      },
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {},
      {}
    ],
    "firstLineBarsPerLine": 2,
    "composer": "Anon",
    "voltaPairs": [
      {
        "endings": [
          {
            "firstBar": 4,
            "lastBar": 5,
            "firstBar2": 8,
            "lastBar2": 9,
            "passes": [
              1,
              3
            ]
          },
          {
            "firstBar": 6,
            "lastBar": 6
          }
        ]
      },
      {
        "endings": []
      }
    ],
    "freeTexts": [
      {
        "id": "t1",
        "position": {
          "dx": 10.0,
          "dy": 20.5
        },
        "text": "",
        "size": "small",
        "linkedBarIdx": 1,
        "linkedBeatPos": 0.5,
        "linkedOffset": {
          "dx": 0.0,
          "dy": -3.0
        },
        "isChordTextblock": true
      },
      {
        "id": "t2",
        "position": {
          "dx": 0.0,
          "dy": 0.0
        },
        "text": "Zeile\n\t\\Ende\u0001/"
      }
    ],
    "autoChordNotesMode": "triad",
    "lineAutoChordNotes": {
      "3": "root",
      "0": "none"
    },
    "transpose": -2,
    "manualLineBreaks": true
  },
  "editorState": {
    "subdivisionsPerBeat": 4.0,
    "metronomeOn": false,
    "countInBars": 1.0,
    "globalModus": "modeB",
    "slashesActive": true,
    "instrumentPatch": 0,
    "zoomLevel": 1.25,
    "repeatPlayback": true
  }
})json";

// The golden file as the running version writes it.
std::string goldenText()
{
    // The result depends on the running program's version, so tests compare with this function's
    // text and not with kGolden itself.
    std::string text(kGolden);
    const std::string mark = "@version@";
    // The mark has to stay in kGolden: if find does not meet it, replace gets npos as its position
    // and throws std::out_of_range.
    text.replace(text.find(mark), mark.size(), app_version::number().toStdString());
    return text;
}

// The members go between the braces of the song object, so an empty string gives an empty song.
// Texts with their own %1 must have it filled before they come here, since the result is used as
// finished JSON.
QString wrapSong(const QString& songMembers)
{
    return QStringLiteral(R"({"formatVersion": 1, "song": {%1}})").arg(songMembers);
}


}  // namespace

TEST(VrnFileTest, GoldenEncodeIsByteExact)
{
    // Compares whole texts, so member order, indentation, number format and left-out defaults are
    // all part of what is fixed. A new member in the format shows up here first and needs its line
    // in kGolden.
    const QString text = VrnFile::encode(goldenSong(), goldenEditorState());
    EXPECT_EQ(text.toStdString(), goldenText());
}

// Every field the program writes is read straight from the text, not through the tree, and reads the same.
TEST(VrnFileTest, TheProgramsOwnFileIsReadDirectlyAsThroughTheTree)
{
    const QByteArray text = QByteArray::fromStdString(goldenText());
    const std::optional<VrnDocument> direct = readSongFileDirect(text);
    // ASSERT stops the test here, because the comparison below dereferences the optional.
    ASSERT_TRUE(direct.has_value());
    const VrnDocument tree = readSongFileThroughTree(text);
    // Uses the dump and not a second encoding, because encoding leaves some values out and could
    // hide a difference between the two readers.
    EXPECT_EQ(song_dump::dump(*direct), song_dump::dump(tree));
}

TEST(VrnFileTest, TextIsExactlyWhatNlohmannWouldDump)
{
    // Mixes what needs care in a JSON string: a character outside the basic plane, a high
    // surrogate without its partner, control characters with and without a short escape, and a
    // two-byte letter at the end. QChar(0xD800) is appended on its own because a string literal
    // cannot name a lone surrogate.
    const QString odd = QStringLiteral("Emoji \U0001F3B5, lone ") + QChar(0xD800) + QStringLiteral(" end \x7f\x1f\r\b\f ß");
    Song song = goldenSong();
    // The same odd text goes into the title and a chord, so the escaping is tested both in the
    // song header and deep inside a bar.
    song.title = odd;
    // The reals sit where number formatting changes or ends: 5e-324 is the smallest positive
    // double, 1.7976931348623157e308 the largest finite one, and 1e-7, 1e21 and
    // 123456789012345678.0 lie around the switch between plain and exponent notation. Minus zero
    // must keep its sign.
    song.bars.push_back(share({.timeSigNum = std::numeric_limits<int>::min(),
                               .timeSigDen = std::numeric_limits<int>::max(),
                               .chordBars = {{.startBeat = 1e300, .lengthBeats = 1e-7, .chord = odd},
                                             {.startBeat = -0.0, .lengthBeats = 123456789012345678.0, .chord = "C"},
                                             {.startBeat = 0.1, .lengthBeats = 1e21, .chord = "D"}},
                               .notes = {{.startBeat = 5e-324, .lengthBeats = 1.7976931348623157e308, .pitchMidi = -7}}}));
    const QByteArray text = VrnFile::encodeUtf8(song, goldenEditorState());
    const std::string bytes = text.toStdString();
    // Parsing and dumping again must reproduce the bytes. ordered_json keeps members in the order
    // read, where plain json would sort them, and dump(2) indents by two spaces. A different
    // escape, a different spelling of a number or a key written twice would each show as a
    // difference.
    EXPECT_EQ(bytes, nlohmann::ordered_json::parse(bytes).dump(2));
    // These four bytes are U+1F3B5. Encoding the two surrogates one by one would give six bytes
    // that are not valid UTF-8.
    EXPECT_TRUE(text.contains("\xF0\x9F\x8E\xB5")) << "a surrogate pair is one UTF-8 sequence";
    EXPECT_TRUE(text.contains("\xEF\xBF\xBD")) << "a lone surrogate becomes U+FFFD";
    // The bar of extreme reals has chords outside it, which the reader refuses; the title reads back.
    Song titled = goldenSong();
    // Starts from an untouched golden song, so the bar of extreme values added above is not in the
    // text that is decoded.
    titled.title = odd;
    // Only the last ten code units are compared, from "nd" of "end" to the sharp s. The lone
    // surrogate stands before them and cannot match, since it comes back as U+FFFD.
    EXPECT_EQ(VrnFile::decodeUtf8(VrnFile::encodeUtf8(titled, {})).title.right(10), odd.right(10));
}

TEST(VrnFileTest, EmptySongAndEmptyEditorState)
{
    // Shows which members are written even at their defaults. Others, such as composer, feel and
    // voltaPairs, appear only when they hold something, and with nothing set in the editor state
    // its whole block is left out.
    const QString text = VrnFile::encode(Song{}, VrnEditorState{});
    EXPECT_EQ(text, QStringLiteral(R"({
  "formatVersion": 1,
  "appVersion": "%1",
  "song": {
    "title": "",
    "tempoBpm": 120,
    "timeSigNumerator": 4,
    "timeSigDenominator": 4,
    "keySigSharps": 0,
    "keySigFlats": 0,
    "keyName": "C-Dur",
    "clef": "violin",
    "barsPerLine": 4,
    "modus": "modeA",
    "style": "balken",
    "bars": []
  }
})").arg(app_version::number()));
    // No block was written, so there is no state to read. This differs from an empty editorState
    // object, which is read as a state with nothing set.
    EXPECT_FALSE(VrnFile::decodeEditorState(text).has_value());
}

TEST(VrnFileTest, RoundTripKeepsEveryField)
{
    // The song and the editor state are read by separate calls from the same bytes, so both halves
    // of one file are tested.
    const QByteArray first = VrnFile::encodeUtf8(goldenSong(), goldenEditorState());
    const Song song = VrnFile::decodeUtf8(first);

    // The pair without endings is the only thing not carried back.
    ASSERT_EQ(song.voltaPairs.size(), 1u);
    // Built afresh and not taken from the decoded song, so the comparison has a source that the
    // reader never touched.
    Song expected = goldenSong();
    // The pair without endings is the last in the list. If the golden song gains another pair
    // after it, this line would remove the wrong one.
    expected.voltaPairs.pop_back();
    // Encoding both sides compares the written fields at once. The values that goldenSong says are
    // never written, such as half a time signature, drop out of both texts and so need their own
    // checks further down.
    EXPECT_EQ(VrnFile::encodeUtf8(song, goldenEditorState()), VrnFile::encodeUtf8(expected, goldenEditorState()));

    EXPECT_EQ(song.title, "Lied für Ä");
    EXPECT_EQ(song.feel, SongFeel::swing);
    EXPECT_EQ(song.clef, Clef::bass);
    EXPECT_EQ(song.modus, SongModus::modeB);
    EXPECT_EQ(song.style, ChordStyle::slashFree);
    EXPECT_EQ(song.firstLineBarsPerLine, 2);
    // The comparison covers the order of the lines as well, here 3 before 0.
    EXPECT_EQ(song.lineAutoChordNotes, expected.lineAutoChordNotes);
    ASSERT_EQ(song.bars.size(), 10u);
    const Bar& full = *song.bars[0];
    const Bar& original = *expected.bars[0];
    // Both sides hold the fractional lengths as doubles and must match exactly, so the digits
    // written have to be enough to restore the same double.
    EXPECT_EQ(full.chordBars, original.chordBars);
    EXPECT_EQ(full.notes, original.notes);
    EXPECT_EQ(full.moreVerses, original.moreVerses);
    EXPECT_EQ(full.bindingOverride, false);
    EXPECT_EQ(full.repeatCount, 3);
    EXPECT_EQ(full.sectionLabel, "");
    EXPECT_EQ(full.autoChordNotesMode, AutoChordNotesMode::none);
    EXPECT_EQ(full.codaOffset, (Offset{2, 0.25}));
    EXPECT_EQ(full.timeSigNum, 6);
    EXPECT_EQ(full.multiRestCount, 3);
    const Bar& unwritten = *song.bars[2];
    // The source bar had a numerator of 3 but no denominator. A signature needs both numbers, so
    // neither was written.
    EXPECT_FALSE(unwritten.timeSigNum.has_value());
    EXPECT_FALSE(unwritten.multiRestCount.has_value());
    // The source bar said 3 but has no repeat end, so the count was not written and the default of
    // 2 comes back.
    EXPECT_EQ(unwritten.repeatCount, 2);
    EXPECT_EQ(song.voltaPairs[0].endings[0].passes, (std::vector<int>{1, 3}));
    EXPECT_EQ(song.voltaPairs[0].endings[0].lastBar2, 9);
    EXPECT_FALSE(song.voltaPairs[0].endings[1].firstBar2.has_value());
    ASSERT_EQ(song.freeTexts.size(), 2u);
    EXPECT_EQ(song.freeTexts[0].linkedOffset, (Offset{0, -3}));
    // Tab, line break, quote-like escapes and the control character U+0001 come back as the
    // characters they were before being written as escapes.
    EXPECT_EQ(song.freeTexts[1].text, "Zeile\n\t\\Ende\x01/");

    // Read from the bytes that also held the song; the state's reader has to find its own block
    // beside it.
    const std::optional<VrnEditorState> state = VrnFile::decodeEditorStateUtf8(first);
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->subdivisionsPerBeat, 4.0);
    EXPECT_EQ(state->metronomeOn, false);
    EXPECT_EQ(state->globalModus, "modeB");
    EXPECT_EQ(state->instrumentPatch, 0);
    EXPECT_EQ(state->zoomLevel, 1.25);
    // These two were unset when written. Reading them as false instead of unset would turn a
    // setting nobody made into one.
    EXPECT_FALSE(state->autoChordOn.has_value());
    EXPECT_FALSE(state->loopEnabled.has_value());
}

TEST(VrnFileTest, ADecodeErrorSaysWhatIsWrongWithTheFile)
{
    // A whole small song file, to cut and spoil.
    Song song;
    song.title = QStringLiteral("Amazing Grace");
    song.bars.push_back(std::make_shared<const Bar>());
    // The editor state is empty, so the text ends with the song's brace and the file's brace.
    // Cutting one byte therefore removes only the outermost brace and leaves a complete song
    // inside an unfinished file.
    const QByteArray whole = VrnFile::encodeUtf8(song, VrnEditorState{});
    // A guard for the cases below: cutting the text in half has to land inside real content, which
    // a much shorter text might not offer.
    ASSERT_GT(whole.size(), 100);
    struct Case {
        const char* name;
        QByteArray bytes;
        VrnProblem problem;
    };
    // The lengths 16 and 8 are given because those literals hold NUL bytes, at which a constructor
    // without a length would stop. One {} and 100000 times ,{} make 100001 bars, one past the
    // bound. Replacing the first comma by a blank leaves two members side by side, which is damage
    // in the text and not an early end. An object without the format's members counts as another
    // kind of file, not as a damaged song.
    const Case cases[] = {
        {"nothing", QByteArray(), VrnProblem::empty},
        {"blanks only", QByteArray(" \n\t "), VrnProblem::empty},
        {"random bytes", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), VrnProblem::notSongFile},
        {"plain text", QByteArray("Amazing grace, how sweet the sound"), VrnProblem::notSongFile},
        {"another JSON file", QByteArray(R"({"name": "x", "version": 3})"), VrnProblem::notSongFile},
        {"a list", QByteArray("[1, 2]"), VrnProblem::notSongFile},
        {"cut in half", whole.first(whole.size() / 2), VrnProblem::endsEarly},
        {"cut before the last brace", whole.chopped(1), VrnProblem::endsEarly},
        {"a comma gone in the middle",
         QByteArray(whole).replace(whole.indexOf(','), 1, QByteArray(" ")), VrnProblem::damaged},
        {"a title of the wrong kind", QByteArray(R"({"formatVersion": 1, "song": {"title": 5}})"), VrnProblem::damaged},
        {"bytes after the song", whole + QByteArray("\0garbage", 8), VrnProblem::damaged},
        {"a newer program's file", QByteArray(R"({"formatVersion": 2, "song": {}})"), VrnProblem::newerVersion},
        {"nested far too deep", QByteArray(200, '[') + QByteArray(200, ']'), VrnProblem::tooDeep},
        {"more bars than a song may have",
         QByteArray(R"({"formatVersion": 1, "song": {"bars": [{})") + QByteArray(",{}").repeated(100000) + "]}}",
         VrnProblem::tooManyBars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            VrnFile::decodeDocumentUtf8(c.bytes);
            // Reached only when nothing was thrown. Without this line, a broken text that was read
            // without complaint would pass its case.
            ADD_FAILURE() << "decoded without error";
        } catch (const VrnDecodeError& error) {
            // Both sides are cast to int so that a failure prints two numbers that can be looked
            // up in the enum.
            EXPECT_EQ(int(error.problem()), int(c.problem)) << error.what();
        }
    }
}

TEST(VrnFileTest, DecodeErrors)
{
    // The two kinds match the two exception types: format for text that is not JSON or not a song
    // file of a known version, type for a member that is present with a JSON type the reader does
    // not accept.
    enum class Kind { format, type };
    struct Case {
        const char* text;
        Kind kind;
        const char* message;  // exact for format errors; empty for type errors
    };
    // A version is cut to a whole number before it is compared and named: 2.9 is reported as 2,
    // and 1e300 is held at the largest int, 2147483647. 1e999 does not fit a double at all and
    // already fails in the parser, so it is reported as no JSON. A version given as a string is a
    // type error, while null counts as no version at all. A repeat count of 3.0 is refused where
    // other numbers with a fraction are cut, because this member has to be written as an integer.
    const Case cases[] = {
        {"", Kind::format, "Ungültige Song-Datei (kein JSON): "},
        {"{\"formatVersion\": 1,", Kind::format, "Ungültige Song-Datei (kein JSON): "},
        {R"({"formatVersion": 1e999, "song": {}})", Kind::format, "Ungültige Song-Datei (kein JSON): "},
        {"[1, 2]", Kind::format, "Ungültige Song-Datei (kein JSON-Objekt am Top-Level)"},
        {"\"song\"", Kind::format, "Ungültige Song-Datei (kein JSON-Objekt am Top-Level)"},
        {R"({"song": {}})", Kind::format, "Ungültige Song-Datei (kein formatVersion-Feld)"},
        {R"({"formatVersion": null, "song": {}})", Kind::format, "Ungültige Song-Datei (kein formatVersion-Feld)"},
        {R"({"formatVersion": 2, "song": {}})", Kind::format,
         "Unbekannte Song-Format-Version 2: App-Version aktualisieren"},
        {R"({"formatVersion": 2.9, "song": {}})", Kind::format,
         "Unbekannte Song-Format-Version 2: App-Version aktualisieren"},
        {R"({"formatVersion": 1e300, "song": {}})", Kind::format,
         "Unbekannte Song-Format-Version 2147483647: App-Version aktualisieren"},
        {R"({"formatVersion": 1})", Kind::format, "Ungültige Song-Datei (kein song-Objekt)"},
        {R"({"formatVersion": 1, "song": null})", Kind::format, "Ungültige Song-Datei (kein song-Objekt)"},
        {R"({"formatVersion": 1, "song": []})", Kind::format, "Ungültige Song-Datei (kein song-Objekt)"},
        {R"({"formatVersion": "1", "song": {}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"tempoBpm": "fast"}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"title": 5}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"clef": 1}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"manualLineBreaks": "yes"}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": {}}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [1]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"repeatCount": 3.5}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"repeatCount": 3.0}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"repeatCount": "3"}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"lyrics": true}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"endBarline": 2}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"timeSigNum": "3", "timeSigDen": 4}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"segnoOffset": {"dx": 1}}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"chordBars": [{"lengthBeats": 4, "chord": "C"}]}]}})",
         Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"chordBars": [{"startBeat": 0, "lengthBeats": 4,
            "hideInPrintMode": "yes"}]}]}})",
         Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"notes": [{"startBeat": null, "lengthBeats": 1}]}]}})",
         Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"bars": [{"notes": [{"startBeat": 0, "lengthBeats": 1,
            "tiedToNext": 1}]}]}})",
         Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"voltaPairs": [{"volta1FirstBar": 1, "volta1LastBar": 1,
            "volta2FirstBar": 2}]}})",
         Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"voltaPairs": [{"endings": [1]}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"voltaPairs": [{"endings": [{"firstBar": 1, "lastBar": 2,
            "passes": [1, "2"]}]}]}})",
         Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"freeTexts": [{"position": {"dx": 0, "dy": 0}}]}})", Kind::type, ""},
        {R"({"formatVersion": 1, "song": {"freeTexts": [{"id": "a"}]}})", Kind::type, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The view takes its length from the terminating NUL, so the empty literal gives an
            // empty text. The decoded song is dropped, since only the exception matters here.
            VrnFile::decodeUtf8(QByteArrayView(c.text));
            ADD_FAILURE() << "decoded without error";
        } catch (const VrnFormatError& error) {
            // Checked in each handler, because either exception type can arrive for any case and
            // the wrong one has to count as a failure.
            EXPECT_EQ(c.kind, Kind::format) << error.what();
            const QString expected = QString::fromUtf8(c.message);
            // A message ending in a colon and a space is only the fixed front part, and the
            // parser's own words follow. The test asks that something follows but does not fix its
            // wording, which belongs to the JSON parser.
            if (expected.endsWith(QLatin1String(": "))) {
                EXPECT_TRUE(error.message().startsWith(expected)) << error.what();
                EXPECT_GT(error.message().size(), expected.size()) << "the parser's message is missing";
            } else {
                EXPECT_EQ(error.message(), expected);
            }
        } catch (const VrnTypeError& error) {
            // Type errors are told apart by their exception type only; their message is printed on
            // a failure but not compared.
            EXPECT_EQ(c.kind, Kind::type) << error.what();
        }
    }
}

TEST(VrnFileTest, LegacyAndLenientReads)
{
    struct Case {
        const char* songMembers;
        std::function<void(const Song&)> check;
    };
    // Returns a reference into the song it is given, so the result may be used only while that
    // song lives. at() throws when there is no bar, which the loop below reports as a failure of
    // the case.
    const auto bar0 = [](const Song& song) -> const Bar& { return *song.bars.at(0); };
    // Captures bar0 by copy, so it does not depend on the other lambda staying in scope.
    const auto note0 = [bar0](const Song& song) -> const Note& { return bar0(song).notes.at(0); };
    // A bowToNext key decides alone as soon as it is present, even as null or 7, and tiedToNext is
    // then not even checked for its type. Without that key, an old tiedToNext of true becomes a
    // tie. Further verses stop after three: of "zwei", 5, "" and "vier" the first three are taken,
    // the 5 becomes an empty text, and the empty ones at the end fall away, which leaves "zwei".
    // An empty verse before a filled one stays, since it holds the place of its verse number.
    const Case cases[] = {
        {R"("bars": [{"notes": [{"startBeat": 0, "lengthBeats": 1, "tiedToNext": true}]}])",
         [&](const Song& s) { EXPECT_EQ(note0(s).bowToNext, BowToNext::tie); }},
        {R"("bars": [{"notes": [{"startBeat": 0, "lengthBeats": 1, "bowToNext": "slur", "tiedToNext": true}]}])",
         [&](const Song& s) { EXPECT_EQ(note0(s).bowToNext, BowToNext::slur); }},
        {R"("bars": [{"notes": [{"startBeat": 0, "lengthBeats": 1, "bowToNext": null, "tiedToNext": true}]}])",
         [&](const Song& s) { EXPECT_EQ(note0(s).bowToNext, BowToNext::none); }},
        {R"("bars": [{"notes": [{"startBeat": 0, "lengthBeats": 1, "bowToNext": 7, "tiedToNext": "x"}]}])",
         [&](const Song& s) { EXPECT_EQ(note0(s).bowToNext, BowToNext::none); }},
        {R"("bars": [{"notes": [{"startBeat": 0, "lengthBeats": 1.5, "pitchMidi": 59.9, "forcedAcc": -1.5}]}])",
         [&](const Song& s) {
             // Fractions are cut towards zero and not rounded: 59.9 becomes 59 and -1.5 becomes
             // -1. Lengths are reals and keep theirs.
             EXPECT_EQ(note0(s).pitchMidi, 59);
             EXPECT_EQ(note0(s).forcedAcc, -1);
             EXPECT_EQ(note0(s).lengthBeats, 1.5);
         }},
        {R"("bars": [{"chordBars": [{"startBeat": 2, "lengthBeats": 2, "bowToNext": ["tie"]}]}])",
         [&](const Song& s) {
             // A chord without its text is read as an empty chord, and a bow given as a list
             // counts as none. startBeat and lengthBeats are the members that must be there.
             const ChordBar& chord = bar0(s).chordBars.at(0);
             EXPECT_EQ(chord.chord, "");
             EXPECT_EQ(chord.startBeat, 2.0);
             EXPECT_EQ(chord.bowToNext, BowToNext::none);
         }},
        {R"("bars": [{"moreVerses": ["zwei", 5, "", "vier"]}])",
         [&](const Song& s) { EXPECT_EQ(bar0(s).moreVerses, std::vector<QString>{"zwei"}); }},
        {R"("bars": [{"moreVerses": [null, "drei"]}])",
         [&](const Song& s) { EXPECT_EQ(bar0(s).moreVerses, (std::vector<QString>{"", "drei"})); }},
        {R"("bars": [{"moreVerses": "zwei"}])", [&](const Song& s) { EXPECT_TRUE(bar0(s).moreVerses.empty()); }},
        {R"("lineAutoChordNotes": {"2": "triad", "x": "root", "3": "bogus", " -1 ": "root", "02": "root",
            "4": null, "5": 5})",
         [](const Song& s) {
             EXPECT_EQ(s.lineAutoChordNotes, (LineAutoChordNotes{{2, AutoChordNotesMode::root},
                                                                 {3, AutoChordNotesMode::none},
                                                                 {-1, AutoChordNotesMode::root},
                                                                 {4, AutoChordNotesMode::none},
                                                                 {5, AutoChordNotesMode::none}}));
         }},
        {R"("lineAutoChordNotes": ["triad"])", [](const Song& s) { EXPECT_TRUE(s.lineAutoChordNotes.empty()); }},
        {R"("bars": [{"autoChordNotesMode": "bogus"}, {"autoChordNotesMode": null}, {}])",
         [](const Song& s) {
             // An unknown name means a mode of none set on this bar, while null and an absent
             // member leave the bar without a mode of its own.
             EXPECT_EQ(s.bars.at(0)->autoChordNotesMode, AutoChordNotesMode::none);
             EXPECT_FALSE(s.bars.at(1)->autoChordNotesMode.has_value());
             EXPECT_FALSE(s.bars.at(2)->autoChordNotesMode.has_value());
         }},
        {R"("bars": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}], "voltaPairs": [{"volta1FirstBar": 4, "volta1LastBar": 4,
            "volta2FirstBar": 5, "volta2LastBar": 5.7, "volta2FirstBar2": 9}])",
         [](const Song& s) {
             // The ten empty bars in this case are needed because an ending must lie on bars of
             // the song, and the second segment starts on bar 9.
             ASSERT_EQ(s.voltaPairs.size(), 1u);
             const VoltaPair& pair = s.voltaPairs[0];
             ASSERT_EQ(pair.endings.size(), 2u);
             EXPECT_EQ(pair.endings[0].firstBar, 4);
             // The older form had two fixed endings without a list of passes. They become endings
             // for pass 1 and pass 2, and 5.7 is cut to bar 5 like other bar numbers.
             EXPECT_EQ(pair.endings[0].passes, std::vector<int>{1});
             EXPECT_EQ(pair.endings[1].lastBar, 5);
             EXPECT_EQ(pair.endings[1].firstBar2, 9);
             EXPECT_EQ(pair.endings[1].passes, std::vector<int>{2});
             // A file in the older form is written back in the newer one, with no trace of the
             // older member names.
             EXPECT_TRUE(VrnFile::encode(s, {}).contains(QLatin1String("\"endings\"")));
             EXPECT_FALSE(VrnFile::encode(s, {}).contains(QLatin1String("volta1FirstBar")));
         }},
        {R"("bars": [{}, {}, {}], "voltaPairs": [{"endings": "old", "volta1FirstBar": 1, "volta1LastBar": 1,
            "volta2FirstBar": 2, "volta2LastBar": 2}])",
         [](const Song& s) { EXPECT_EQ(s.voltaPairs.at(0).endings.size(), 2u); }},
        {R"("clef": "Bass", "modus": "ModeB", "style": "slashRhythmic", "feel": 5)",
         [](const Song& s) {
             // Names are compared with their exact case, so "Bass" and "ModeB" are unknown and
             // give the defaults. A feel of another type is accepted as none, although a clef of
             // another type would refuse the file.
             EXPECT_EQ(s.clef, Clef::violin);
             EXPECT_EQ(s.modus, SongModus::modeA);
             EXPECT_EQ(s.style, ChordStyle::slashRhythmic);
             EXPECT_EQ(s.feel, SongFeel::none);
         }},
        {R"("feel": "straight", "autoChordNotesMode": "bogus", "tempoBpm": 100.7, "keySigFlats": 2.2)",
         [](const Song& s) {
             EXPECT_EQ(s.feel, SongFeel::straight);
             EXPECT_EQ(s.autoChordNotesMode, AutoChordNotesMode::none);
             // 100.7 is cut to 100, as is 2.2 to 2 for the flats.
             EXPECT_EQ(s.tempoBpm, 100);
             EXPECT_EQ(s.keySigFlats, 2);
         }},
        {R"("title": null, "bars": null, "keyName": null, "tempoBpm": null, "somethingNew": [1, {"x": 2}])",
         [](const Song& s) {
             // null counts as an absent member, so each of these takes its default instead of
             // raising a type error. The unknown member is skipped together with everything inside
             // it.
             EXPECT_EQ(s.title, "");
             EXPECT_TRUE(s.bars.empty());
             EXPECT_EQ(s.keyName, "C-Dur");
             EXPECT_EQ(s.tempoBpm, 120);
         }},
        {R"("bars": [{"timeSigNum": 3}, {"timeSigNum": 3, "timeSigDen": null}, {"timeSigDen": 8, "timeSigNum": 6.5},
            {"multiRestCount": 1}, {"multiRestCount": 0}, {"endBarline": "final", "jumpInstruction": "fine",
            "sectionLabelSize": "huge", "modus": "modeb", "slashes": "ON", "showNotation": "off"}])",
         [](const Song& s) {
             ASSERT_EQ(s.bars.size(), 6u);
             // A signature is taken whole or not at all: with the denominator absent or null, the
             // numerator beside it is dropped as well.
             EXPECT_FALSE(s.bars[0]->timeSigNum.has_value());
             EXPECT_FALSE(s.bars[0]->timeSigDen.has_value());
             EXPECT_FALSE(s.bars[1]->timeSigNum.has_value());
             // 6.5 is cut to 6 before the pair is judged, and 6/8 is a signature that can stand.
             EXPECT_EQ(s.bars[2]->timeSigNum, 6);
             EXPECT_EQ(s.bars[2]->timeSigDen, 8);
             // A count of 1 or 0 is kept on reading although a count of 1 would not be written
             // again.
             EXPECT_EQ(s.bars[3]->multiRestCount, 1);
             EXPECT_EQ(s.bars[4]->multiRestCount, 0);
             // "final" and "fine" are not names the format knows, so the barline falls back to
             // normal and the jump to none. Of the last bar's names only showNotation is spelled
             // exactly as the format has it.
             EXPECT_EQ(s.bars[5]->endBarline, Barline::normal);
             EXPECT_FALSE(s.bars[5]->jumpInstruction.has_value());
             EXPECT_EQ(s.bars[5]->sectionLabelSize, SectionLabelSize::medium);
             EXPECT_EQ(s.bars[5]->modus, BarModus::inheritFromGlobal);
             EXPECT_EQ(s.bars[5]->slashes, BarSlashes::inheritFromGlobal);
             EXPECT_EQ(s.bars[5]->showNotation, BarShowNotation::off);
         }},
        {R"("bars": [{"endBarline": "repeatBoth"}])",
         [&](const Song& s) {
             // Without a count in the file, a repeat is played twice.
             EXPECT_EQ(bar0(s).repeatCount, 2);
             EXPECT_EQ(bar0(s).endBarline, Barline::repeatBoth);
         }},
        {R"("freeTexts": [{"id": "a", "position": {"dx": 1, "dy": 2.5}, "size": "Large", "linkedBeatPos": 3}])",
         [](const Song& s) {
             // Only id and position are required. The linked beat is kept here although no bar is
             // linked.
             const FreeTextAnnotation& text = s.freeTexts.at(0);
             EXPECT_EQ(text.position, (Offset{1, 2.5}));
             EXPECT_EQ(text.text, "");
             EXPECT_EQ(text.size, FreeTextSize::medium);
             EXPECT_EQ(text.linkedBeatPos, 3.0);
             EXPECT_FALSE(text.linkedBarIdx.has_value());
             EXPECT_FALSE(text.isChordTextblock);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.songMembers);
        try {
            // The decoded song is a temporary that lives until the check has returned, so the
            // references that bar0 and note0 hand out stay valid throughout.
            c.check(VrnFile::decode(wrapSong(QString::fromUtf8(c.songMembers))));
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(VrnFileTest, OlderAndOddVersionsAreRead)
{
    // Versions are cut towards zero and accepted up to 1: 1.5 counts as 1, and 0 and -3 count as
    // older. The appVersion is a number here, which would be the wrong type for a text, and still
    // does not disturb the reading.
    for (const char* version : {"1", "1.5", "0", "-3", "1.0"}) {
        SCOPED_TRACE(version);
        const QString text = QStringLiteral(R"({"formatVersion": %1, "appVersion": 7, "song": {"title": "x"}})")
                                 .arg(QLatin1String(version));
        EXPECT_EQ(VrnFile::decode(text).title, "x");
    }
}

TEST(VrnFileTest, SanitisedInputs)
{
    struct Case {
        const char* songMembers;
        std::function<void(const Song&)> check;
    };
    const Case cases[] = {
        {R"("tempoBpm": 0, "timeSigNumerator": 0, "timeSigDenominator": -4)",
         [](const Song& s) {
             // A tempo of 0 and a signature of 0 have no meaning, so they take the defaults 120
             // and 4/4 and not the nearest allowed value.
             EXPECT_EQ(s.tempoBpm, 120);
             EXPECT_EQ(s.timeSigNumerator, 4);
             EXPECT_EQ(s.timeSigDenominator, 4);
         }},
        {R"("tempoBpm": -5, "timeSigNumerator": 0.5, "timeSigDenominator": 8)",
         [](const Song& s) {
             // 0.5 is cut to 0 first and therefore falls to the default of 4. Each number of the
             // song's signature is judged alone, so the denominator of 8 stays.
             EXPECT_EQ(s.tempoBpm, 120);
             EXPECT_EQ(s.timeSigNumerator, 4);
             EXPECT_EQ(s.timeSigDenominator, 8);
         }},
        {R"("tempoBpm": 1e20, "keySigSharps": 99999999999, "keySigFlats": 18446744073709551615,
            "transpose": -1e300, "barsPerLine": -99999999999)",
         [](const Song& s) {
             // Saturated to int, then held to what the program shows and plays.
             EXPECT_EQ(s.tempoBpm, 400);
             // 99999999999 is first held at 2147483647 and then at 7 sharps. The flats would also
             // reach 7, but a key has either sharps or flats, and the sharps win.
             EXPECT_EQ(s.keySigSharps, 7);
             EXPECT_EQ(s.keySigFlats, 0) << "a signature of sharps";
             EXPECT_EQ(s.transpose, -24);
             EXPECT_EQ(s.barsPerLine, 4);
         }},
        {R"("bars": [{"timeSigNum": 0, "timeSigDen": 4}, {"timeSigNum": 3, "timeSigDen": 0},
            {"timeSigNum": 3, "timeSigDen": -8}, {"repeatCount": 99999999999, "endBarline": "repeatEnd"},
            {"notes": [{"startBeat": 0, "lengthBeats": 1, "pitchMidi": -1e300}]}])",
         [](const Song& s) {
             // Either number being zero or negative drops both, as half a signature would be
             // dropped. The first three bars then follow the song's own signature.
             for (int i = 0; i < 3; ++i) {
                 EXPECT_FALSE(s.bars[i]->timeSigNum.has_value()) << i;
                 EXPECT_FALSE(s.bars[i]->timeSigDen.has_value()) << i;
             }
             // 99 is the highest count. It only applies together with a repeat end, which is why
             // the case sets one.
             EXPECT_EQ(s.bars[3]->repeatCount, 99);
             // −2147483648 is an E: the lowest E of MIDI's keys.
             EXPECT_EQ(s.bars[4]->notes.at(0).pitchMidi, 4);
         }},
        {R"("bars": [{}, {}, {}], "voltaPairs": [{"endings": []}, {"endings": [{"firstBar": 1, "lastBar": 2}]},
            {"endings": []}])",
         [](const Song& s) {
             // The pairs without endings stood before and after the filled one. Both are left out
             // and the one with an ending moves to the front.
             ASSERT_EQ(s.voltaPairs.size(), 1u);
             EXPECT_EQ(s.voltaPairs[0].volta1FirstBar(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.songMembers);
        try {
            c.check(VrnFile::decode(wrapSong(QString::fromUtf8(c.songMembers))));
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(VrnFileTest, NonFiniteRealsAreNeverWrittenAsNull)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Such values cannot come from a file, since JSON has no spelling for them, but they can arise
    // in memory. nlohmann would write them as null, and a null startBeat would make the file
    // unreadable.
    const Song song{
        .bars = {share({.chordBars = {{.startBeat = nan, .lengthBeats = inf, .chord = "C", .preExtension = nan}},
                        .notes = {{.startBeat = -inf, .lengthBeats = 1}},
                        .sectionLabelOffset = Offset{nan, inf}})},
        .freeTexts = {FreeTextAnnotation{.id = "t", .position = {inf, 1}, .linkedBeatPos = nan}},
    };
    // Every real set here is non-finite and nothing else is set, so no member remains to be
    // written.
    const VrnEditorState state{.subdivisionsPerBeat = nan, .countInBars = inf, .zoomLevel = nan};

    const QString text = VrnFile::encode(song, state);
    EXPECT_FALSE(text.contains(QLatin1String("null")));
    // An optional extra such as preExtension is left out when it is not finite, while required
    // members need a number and get 0.0.
    EXPECT_FALSE(text.contains(QLatin1String("preExtension")));
    EXPECT_FALSE(text.contains(QLatin1String("editorState"))) << "a block of only non-finite reals is empty";

    const Song read = VrnFile::decode(text);
    // The raw string runs over a line break and holds the twelve blanks that indent a chord's
    // members in the file. Changing the indentation of its second line would break the match.
    EXPECT_TRUE(text.contains(QLatin1String(R"("startBeat": 0.0,
            "lengthBeats": 0.0,)")));
    // The infinite length was written as 0.0, so the chord is in the text but is dropped on
    // reading.
    EXPECT_TRUE(read.bars.at(0)->chordBars.empty()) << "a chord of no length holds no music";
    EXPECT_EQ(read.bars.at(0)->notes.at(0).startBeat, 0.0);
    EXPECT_EQ(read.bars.at(0)->sectionLabelOffset, (Offset{0, 0}));
    EXPECT_EQ(read.freeTexts.at(0).position, (Offset{0, 1}));
    // The nan was written as 0.0 and not left out, because the beat was set and only its value was
    // unusable.
    EXPECT_EQ(read.freeTexts.at(0).linkedBeatPos, 0.0);

    // One usable member is enough to keep the block in the file: loopEnabled is written and the
    // nan zoom beside it is not.
    const VrnEditorState mixed{.zoomLevel = nan, .loopEnabled = true};
    const std::optional<VrnEditorState> back = VrnFile::decodeEditorState(VrnFile::encode(Song{}, mixed));
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->zoomLevel.has_value());
    EXPECT_EQ(back->loopEnabled, true);
}

// Every number a file brings reaches the song within what the program shows and plays: a value past
// an end of its range is brought to that end, one that cannot mean anything takes the default (or
// none). Both ends of every range, each through both readers.
TEST(VrnFileTest, EveryNumberIsHeldToWhatTheProgramShowsAndPlays)
{
    using Value = std::optional<double>;
    using Get = std::function<Value(const VrnDocument&)>;
    // These builders nest: note and chord put their members into firstBar, which puts its bar into
    // song. Each returns a complete file text, so a row can state just the member it is about.
    const auto song = [](const std::string& members) {
        return R"({"formatVersion": 1, "song": {)" + members + "}}";
    };
    // A song of four bars of 4/4, the first holding what is given.
    const auto firstBar = [&song](const std::string& barMembers) {
        // Four bars of 4/4 are 16 beats. The limits for chords and rest blocks in the table are
        // worked out from this number, so adding a bar here changes the expected values.
        return song(R"("bars": [{)" + barMembers + R"(}, {}, {}, {}])");
    };
    const auto note = [&firstBar](const std::string& noteMembers) {
        return firstBar(R"("notes": [{)" + noteMembers + "}]");
    };
    // The chord text comes first and is followed by a comma, so the members given must not be
    // empty.
    const auto chord = [&firstBar](const std::string& chordMembers) {
        return firstBar(R"("chordBars": [{"chord": "C", )" + chordMembers + "}]");
    };
    const auto editor = [](const std::string& members) {
        return R"({"formatVersion": 1, "song": {}, "editorState": {)" + members + "}}";
    };
    // The ending is the only one of its pair and the pair the only one of its song. When the
    // ending is refused as unusable, the song has no voltas left, which is what the rows that
    // expect 0 rely on.
    const auto ending = [&song](const std::string& endingMembers) {
        return song(R"("bars": [{}, {}, {}, {}], "voltaPairs": [{"endings": [{)" + endingMembers + "}]}]");
    };
    const auto linkedText = [&song](const std::string& textMembers) {
        return song(R"("bars": [{}, {}, {}, {}], "freeTexts": [{"id": "t", "position": {"dx": 0, "dy": 0}, )" +
                    textMembers + "}]");
    };
    // Turns an optional int or double into the common Value type, so that rows can compare unset
    // with unset and any number as a double. Ints of this size fit a double exactly.
    const auto opt = [](const auto& value) { return value ? Value(double(*value)) : std::nullopt; };
    const Get tempo = [](const VrnDocument& d) { return Value(d.song.tempoBpm); };
    const Get barsPerLine = [](const VrnDocument& d) { return Value(d.song.barsPerLine); };
    const Get firstLine = [&](const VrnDocument& d) { return opt(d.song.firstLineBarsPerLine); };
    const Get numerator = [](const VrnDocument& d) { return Value(d.song.timeSigNumerator); };
    const Get denominator = [](const VrnDocument& d) { return Value(d.song.timeSigDenominator); };
    const Get sharps = [](const VrnDocument& d) { return Value(d.song.keySigSharps); };
    const Get flats = [](const VrnDocument& d) { return Value(d.song.keySigFlats); };
    const Get transpose = [](const VrnDocument& d) { return Value(d.song.transpose); };
    // The getters below capture this lambda and opt by reference, so both have to be declared
    // before them and live as long as they do.
    const auto bar0 = [](const VrnDocument& d) -> const Bar& { return *d.song.bars.at(0); };
    const Get pitch = [&](const VrnDocument& d) { return opt(bar0(d).notes.at(0).pitchMidi); };
    const Get accidental = [&](const VrnDocument& d) { return opt(bar0(d).notes.at(0).forcedAcc); };
    const Get tupletRatio = [&](const VrnDocument& d) { return opt(bar0(d).notes.at(0).tupletRatio); };
    const Get tupletIndex = [&](const VrnDocument& d) { return opt(bar0(d).notes.at(0).tupletIndex); };
    const Get noteStart = [&](const VrnDocument& d) { return Value(bar0(d).notes.at(0).startBeat); };
    const Get noteLength = [&](const VrnDocument& d) { return Value(bar0(d).notes.at(0).lengthBeats); };
    // Counts the notes for the rows in which the note itself is dropped; reading at(0) would throw
    // there.
    const Get notes = [&](const VrnDocument& d) { return Value(double(bar0(d).notes.size())); };
    const Get chordStart = [&](const VrnDocument& d) { return Value(bar0(d).chordBars.at(0).startBeat); };
    const Get chordLength = [&](const VrnDocument& d) { return Value(bar0(d).chordBars.at(0).lengthBeats); };
    const Get chords = [&](const VrnDocument& d) { return Value(double(bar0(d).chordBars.size())); };
    const Get anticipation = [&](const VrnDocument& d) { return Value(bar0(d).chordBars.at(0).preExtension); };
    const Get repeats = [&](const VrnDocument& d) { return Value(bar0(d).repeatCount); };
    const Get multiRest = [&](const VrnDocument& d) { return opt(bar0(d).multiRestCount); };
    const Get segnoDx = [&](const VrnDocument& d) { return Value(bar0(d).segnoOffset.value().dx); };
    const Get labelDy = [&](const VrnDocument& d) { return Value(bar0(d).sectionLabelOffset.value().dy); };
    const Get voltas = [](const VrnDocument& d) { return Value(double(d.song.voltaPairs.size())); };
    const Get secondSegment = [&](const VrnDocument& d) {
        return opt(d.song.voltaPairs.at(0).endings.at(0).firstBar2);
    };
    const Get passes = [](const VrnDocument& d) {
        // The passes as one number, digit pairs in order: [1, 99] is 199.
        double n = 0;
        // The list 0, 1, 99, 100, 1 keeps 1 and 99, which gives 1 * 100 + 99 = 199. Pass 0 and
        // pass 100 lie outside the range and the second 1 is a repetition. The sum also changes
        // with the order of the passes.
        for (const int pass : d.song.voltaPairs.at(0).endings.at(0).passes)
            n = n * 100 + pass;
        return Value(n);
    };
    const Get linkedBar = [&](const VrnDocument& d) { return opt(d.song.freeTexts.at(0).linkedBarIdx); };
    const Get linkedBeat = [&](const VrnDocument& d) { return opt(d.song.freeTexts.at(0).linkedBeatPos); };
    const Get textX = [](const VrnDocument& d) { return Value(d.song.freeTexts.at(0).position.dx); };
    // value() throws when the whole state was rejected, so a row fails with a message instead of
    // looking like an unset member.
    const Get grid = [&](const VrnDocument& d) { return opt(d.editorState.value().subdivisionsPerBeat); };
    const Get countIn = [&](const VrnDocument& d) { return opt(d.editorState.value().countInBars); };
    const Get instrument = [&](const VrnDocument& d) { return opt(d.editorState.value().instrumentPatch); };
    const Get zoom = [&](const VrnDocument& d) { return opt(d.editorState.value().zoomLevel); };
    const Value none;

    // expected is a number, or none where the member has to come out unset. Because get receives
    // the whole document, the same row type serves the song and the editor state.
    struct Row {
        const char* what;
        std::string file;
        Get get;
        Value expected;
    };
    // Two kinds of correction meet here: a tempo of 19 moves to the nearest end, 20, while a tempo
    // of 0 takes the default, 120. Pitches move by twelves: 128 leaves remainder 8, and 116 is the
    // highest key up to 127 with that remainder; 100000 leaves 4 and becomes 124; -1 leaves 11 and
    // becomes 11. A chord from beat 1 in 16 beats can last 15. A rest block of 4 bars is cut to 2
    // when another one starts on the third bar.
    const Row rows[] = {
        // The song header.
        {"tempo at its lowest", song(R"("tempoBpm": 20)"), tempo, 20},
        {"tempo below it", song(R"("tempoBpm": 19)"), tempo, 20},
        {"tempo at its highest", song(R"("tempoBpm": 400)"), tempo, 400},
        {"tempo above it", song(R"("tempoBpm": 401)"), tempo, 400},
        {"tempo far above it", song(R"("tempoBpm": 1e308)"), tempo, 400},
        {"a tempo of no speed", song(R"("tempoBpm": 0)"), tempo, 120},
        {"a tempo far below no speed", song(R"("tempoBpm": -1e308)"), tempo, 120},
        {"one bar per line", song(R"("barsPerLine": 1)"), barsPerLine, 1},
        {"five bars per line", song(R"("barsPerLine": 5)"), barsPerLine, 5},
        {"eight bars per line", song(R"("barsPerLine": 8)"), barsPerLine, 8},
        {"nine bars per line", song(R"("barsPerLine": 9)"), barsPerLine, 8},
        {"bars per line far above", song(R"("barsPerLine": 1e308)"), barsPerLine, 8},
        {"no bars per line", song(R"("barsPerLine": 0)"), barsPerLine, 4},
        {"bars per line far below", song(R"("barsPerLine": -1e308)"), barsPerLine, 4},
        {"first line of one bar", song(R"("firstLineBarsPerLine": 1)"), firstLine, 1},
        {"first line of eight bars", song(R"("firstLineBarsPerLine": 8)"), firstLine, 8},
        {"first line of nine bars", song(R"("firstLineBarsPerLine": 9)"), firstLine, 8},
        {"first line of no bars", song(R"("firstLineBarsPerLine": 0)"), firstLine, none},
        {"numerator 1", song(R"("timeSigNumerator": 1)"), numerator, 1},
        {"numerator 32", song(R"("timeSigNumerator": 32)"), numerator, 32},
        {"numerator 0", song(R"("timeSigNumerator": 0)"), numerator, 4},
        {"numerator 33", song(R"("timeSigNumerator": 33)"), numerator, 4},
        {"denominator 1", song(R"("timeSigDenominator": 1)"), denominator, 1},
        {"denominator 32", song(R"("timeSigDenominator": 32)"), denominator, 32},
        {"denominator 0", song(R"("timeSigDenominator": 0)"), denominator, 4},
        {"denominator 64", song(R"("timeSigDenominator": 64)"), denominator, 4},
        {"denominator 12", song(R"("timeSigDenominator": 12)"), denominator, 4},
        {"seven sharps", song(R"("keySigSharps": 7)"), sharps, 7},
        {"eight sharps", song(R"("keySigSharps": 8)"), sharps, 7},
        {"fewer than no sharps", song(R"("keySigSharps": -1)"), sharps, 0},
        {"seven flats", song(R"("keySigFlats": 7)"), flats, 7},
        {"eight flats", song(R"("keySigFlats": 8)"), flats, 7},
        {"fewer than no flats", song(R"("keySigFlats": -1)"), flats, 0},
        {"flats beside sharps", song(R"("keySigSharps": 2, "keySigFlats": 3)"), flats, 0},
        {"transposed two octaves up", song(R"("transpose": 24)"), transpose, 24},
        {"transposed further up", song(R"("transpose": 25)"), transpose, 24},
        {"transposed two octaves down", song(R"("transpose": -24)"), transpose, -24},
        {"transposed further down", song(R"("transpose": -2147483648)"), transpose, -24},
        // Notes: pitches beyond MIDI's keys move by octaves to the nearest key of their name.
        {"the lowest key", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 0)"), pitch, 0},
        {"the highest key", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 127)"), pitch, 127},
        {"a G sharp above the highest key", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 128)"), pitch, 116},
        {"a B below the lowest key", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": -1)"), pitch, 11},
        {"an E far above", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 100000)"), pitch, 124},
        {"an E far below", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": -2147483648)"), pitch, 4},
        {"a G far above", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 2147483647)"), pitch, 127},
        {"a flat", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 59, "forcedAcc": -1)"), accidental, -1},
        {"a sharp", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 61, "forcedAcc": 1)"), accidental, 1},
        {"a double flat", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 58, "forcedAcc": -2)"), accidental, -1},
        {"an E sharp", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 65, "forcedAcc": 1)"), accidental, 1},
        {"an F flat", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 64, "forcedAcc": -1)"), accidental, -1},
        {"a natural", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 65, "forcedAcc": 0)"), accidental, 0},
        // A sign is kept only where it writes the note's own pitch on the white key it alters. One that
        // names a black key writes another note, as songs transposed before the sign moved with its note
        // hold them (an E natural moved up a tone): the note is spelled by the key and chord.
        {"a natural moved onto F sharp", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 66, "forcedAcc": 0)"),
         accidental, none},
        {"a sharp moved onto G", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 67, "forcedAcc": 1)"),
         accidental, none},
        {"a flat moved onto A", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 69, "forcedAcc": -1)"),
         accidental, none},
        {"a double sharp, which no sharp writes", note(R"("startBeat": 0, "lengthBeats": 1, "pitchMidi": 62, "forcedAcc": 2)"),
         accidental, none},
        {"a sign on a rest", note(R"("startBeat": 0, "lengthBeats": 1, "isRest": true, "pitchMidi": 66, "forcedAcc": 0)"),
         accidental, 0},
        {"a triplet's first note", note(R"("startBeat": 0, "lengthBeats": 0.5, "tupletRatio": 3, "tupletIndex": 0)"),
         tupletIndex, 0},
        {"a triplet's last note", note(R"("startBeat": 0, "lengthBeats": 0.5, "tupletRatio": 3, "tupletIndex": 2)"),
         tupletIndex, 2},
        {"a triplet's fourth note", note(R"("startBeat": 0, "lengthBeats": 0.5, "tupletRatio": 3, "tupletIndex": 3)"),
         tupletRatio, none},
        {"a quintuplet", note(R"("startBeat": 0, "lengthBeats": 0.5, "tupletRatio": 5, "tupletIndex": 0)"),
         tupletRatio, none},
        {"a note a hair before its bar", note(R"("startBeat": -0.00005, "lengthBeats": 1)"), noteStart, 0},
        {"a note on the bar's last beat", note(R"("startBeat": 3, "lengthBeats": 1)"), noteLength, 1},
        {"a note over the barline", note(R"("startBeat": 3, "lengthBeats": 2)"), noteLength, 1},
        {"a note of no length", note(R"("startBeat": 1, "lengthBeats": 0)"), notes, 0},
        {"a note of less than no length", note(R"("startBeat": 1, "lengthBeats": -1)"), notes, 0},
        // Chords start in their bar and sound on to the song's end at most (four bars: 16 beats).
        {"a chord a hair before its bar", chord(R"("startBeat": -0.00005, "lengthBeats": 4)"), chordStart, 0},
        {"a chord to the song's end", chord(R"("startBeat": 0, "lengthBeats": 16)"), chordLength, 16},
        {"a chord past the song's end", chord(R"("startBeat": 1, "lengthBeats": 1e300)"), chordLength, 15},
        {"a chord of no length", chord(R"("startBeat": 0, "lengthBeats": 0)"), chords, 0},
        {"an anticipation of a whole note", chord(R"("startBeat": 0, "lengthBeats": 4, "preExtension": 1)"),
         anticipation, 1},
        {"an anticipation of more", chord(R"("startBeat": 0, "lengthBeats": 4, "preExtension": 1.5)"), anticipation, 1},
        {"an anticipation of less than none",
         chord(R"("startBeat": 0, "lengthBeats": 4, "preExtension": -0.25)"), anticipation, 0},
        // The bar's own numbers.
        {"a repeat played twice", firstBar(R"("endBarline": "repeatEnd", "repeatCount": 2)"), repeats, 2},
        {"a repeat played once", firstBar(R"("endBarline": "repeatEnd", "repeatCount": 1)"), repeats, 2},
        {"a repeat played 99 times", firstBar(R"("endBarline": "repeatEnd", "repeatCount": 99)"), repeats, 99},
        {"a repeat played 100 times", firstBar(R"("endBarline": "repeatEnd", "repeatCount": 100)"), repeats, 99},
        {"a rest block to the song's end", firstBar(R"("multiRestCount": 4)"), multiRest, 4},
        {"a rest block past the song's end", firstBar(R"("multiRestCount": 5)"), multiRest, 4},
        {"a rest block over the next one",
         song(R"("bars": [{"multiRestCount": 4}, {}, {"multiRestCount": 2}, {}])"), multiRest, 2},
        {"a mark at the far right", firstBar(R"("segnoMarker": true, "segnoOffset": {"dx": 1e8, "dy": 0})"), segnoDx,
         1e8},
        {"a mark beyond it", firstBar(R"("segnoMarker": true, "segnoOffset": {"dx": 1e9, "dy": 0})"), segnoDx, 1e8},
        {"a label far above the sheet", firstBar(R"("sectionLabel": "A", "sectionLabelOffset": {"dx": 0, "dy": -1e300})"),
         labelDy, -1e8},
        // Voltas stand on bars of the song and sound on passes a repeat reaches.
        {"an ending on the first and last bars", ending(R"("firstBar": 0, "lastBar": 3)"), voltas, 1},
        {"an ending past the last bar", ending(R"("firstBar": 2, "lastBar": 4)"), voltas, 0},
        {"an ending before the first bar", ending(R"("firstBar": -1, "lastBar": 1)"), voltas, 0},
        {"an ending that runs backwards", ending(R"("firstBar": 2, "lastBar": 1)"), voltas, 0},
        {"a second segment past the last bar", ending(R"("firstBar": 0, "lastBar": 1, "firstBar2": 4)"), secondSegment,
         none},
        {"passes from 1 to 99, some twice and some beyond",
         ending(R"("firstBar": 0, "lastBar": 1, "passes": [0, 1, 99, 100, 1])"), passes, 199},
        {"an ending only for passes never played", ending(R"("firstBar": 0, "lastBar": 1, "passes": [100])"), voltas, 0},
        // Free texts.
        {"a text linked to the last bar", linkedText(R"("linkedBarIdx": 3)"), linkedBar, 3},
        {"a text linked past it", linkedText(R"("linkedBarIdx": 4, "linkedBeatPos": 1)"), linkedBeat, none},
        {"a text linked before the first bar", linkedText(R"("linkedBarIdx": -1)"), linkedBar, none},
        {"a text linked to the bar's end", linkedText(R"("linkedBarIdx": 0, "linkedBeatPos": 4)"), linkedBeat, 4},
        {"a text linked past the bar's end", linkedText(R"("linkedBarIdx": 0, "linkedBeatPos": 5)"), linkedBeat, 4},
        {"a text linked before the bar", linkedText(R"("linkedBarIdx": 0, "linkedBeatPos": -1)"), linkedBeat, 0},
        {"a text far left of the sheet",
         song(R"("freeTexts": [{"id": "t", "position": {"dx": -1e308, "dy": 0}}])"), textX, -1e8},
        // The editor state: what one can choose, or none where a value cannot mean anything.
        {"a grid of whole notes", editor(R"("subdivisionsPerBeat": 0.25)"), grid, 0.25},
        {"a grid coarser still", editor(R"("subdivisionsPerBeat": 0.125)"), grid, 0.25},
        {"a grid of sixteenths", editor(R"("subdivisionsPerBeat": 4)"), grid, 4},
        {"a grid finer still", editor(R"("subdivisionsPerBeat": 1e308)"), grid, 4},
        {"a grid of no size", editor(R"("subdivisionsPerBeat": 0)"), grid, none},
        {"no count-in", editor(R"("countInBars": 0)"), countIn, 0},
        {"a count-in of two bars", editor(R"("countInBars": 2)"), countIn, 2},
        {"a count-in of three bars", editor(R"("countInBars": 3)"), countIn, 2},
        {"a count-in of less than none", editor(R"("countInBars": -1)"), countIn, none},
        {"the first instrument", editor(R"("instrumentPatch": 0)"), instrument, 0},
        {"the last instrument", editor(R"("instrumentPatch": 128)"), instrument, 128},
        {"an instrument past it", editor(R"("instrumentPatch": 129)"), instrument, none},
        {"an instrument before it", editor(R"("instrumentPatch": -1)"), instrument, none},
        {"the smallest zoom", editor(R"("zoomLevel": 0.5)"), zoom, 0.5},
        {"a smaller zoom", editor(R"("zoomLevel": 0.4)"), zoom, 0.5},
        {"the largest zoom", editor(R"("zoomLevel": 2)"), zoom, 2},
        {"a larger zoom", editor(R"("zoomLevel": 2.1)"), zoom, 2},
        {"a zoom of no size", editor(R"("zoomLevel": 0)"), zoom, none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The view does not copy, so it relies on row.file staying in place, which it does for the
        // whole loop.
        const QByteArrayView text(row.file.data(), qsizetype(row.file.size()));
        try {
            // The same row goes through both readers, since each of them could apply a limit
            // differently. at() and value() inside a getter may throw, and the handler below turns
            // that into a failure of this row alone.
            EXPECT_EQ(row.get(VrnFile::decodeDocumentUtf8(text)), row.expected) << "read as a song file";
            EXPECT_EQ(row.get(readSongFileThroughTree(text)), row.expected) << "through the tree";
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// A note or chord shorter than the finest grid the program writes (a sixty-fourth triplet, 1/24 of a
// beat, held at 0.04 for files that write it in divisions of their own) can be neither drawn nor
// written as what it is: it holds no music and is dropped where the file is read, as one of no length
// is, and so is one that its bar, or for a chord the song's end, cuts that short. What is that long or
// longer is kept as it is. Through both readers; the song written back holds what was kept only.
TEST(VrnFileTest, LengthsTooShortToShowHoldNoMusic)
{
    // member names the list that element goes into, and the same name later decides which list of
    // the bar is measured.
    struct Row {
        const char* what;
        const char* member;  // "notes" or "chordBars"
        const char* element;
        std::optional<double> kept;  // the length kept, none when dropped
    };
    // The bar has 4 beats. From 3.97 there is about 0.03 left, below the limit of 0.04, so the
    // note goes; from 3.95 there is about 0.05 left and it stays. The expected value is written as
    // 4.0 - 3.95 because that subtraction does not give exactly the double nearest 0.05, and
    // lengths are compared without a tolerance. The song has one bar only, so its end cuts a chord
    // at the same place.
    const Row rows[] = {
        {"a note of 1e-300 beats", "notes", R"("startBeat": 1, "lengthBeats": 1e-300, "pitchMidi": 62)", std::nullopt},
        {"a note of a hundredth", "notes", R"("startBeat": 1, "lengthBeats": 0.01, "pitchMidi": 62)", std::nullopt},
        {"a rest just under the shortest", "notes", R"("startBeat": 1, "lengthBeats": 0.0399, "isRest": true)",
         std::nullopt},
        {"a note of the shortest", "notes", R"("startBeat": 1, "lengthBeats": 0.04, "pitchMidi": 62)", 0.04},
        {"a sixty-fourth triplet", "notes",
         R"("startBeat": 1, "lengthBeats": 0.041666666666666664, "pitchMidi": 62, "tupletRatio": 3, "tupletIndex": 0)",
         1.0 / 24.0},
        {"a note its bar cuts to 0.03", "notes", R"("startBeat": 3.97, "lengthBeats": 1, "pitchMidi": 62)",
         std::nullopt},
        {"a note its bar cuts to 0.05", "notes", R"("startBeat": 3.95, "lengthBeats": 1, "pitchMidi": 62)", 4.0 - 3.95},
        {"a chord of 1e-300 beats", "chordBars", R"("startBeat": 0, "lengthBeats": 1e-300, "chord": "D")", std::nullopt},
        {"a chord just under the shortest", "chordBars", R"("startBeat": 2, "lengthBeats": 0.0399, "chord": "D")",
         std::nullopt},
        {"a chord of the shortest", "chordBars", R"("startBeat": 2, "lengthBeats": 0.04, "chord": "D")", 0.04},
        {"a chord the song's end cuts to 0.03", "chordBars", R"("startBeat": 3.97, "lengthBeats": 8, "chord": "D")",
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A song of one bar of 4/4 holding the one note or chord.
        const std::string file = std::string(R"({"formatVersion": 1, "song": {"bars": [{")") + row.member +
                                 R"(": [{)" + row.element + "}]}]}}";
        const QByteArrayView text(file.data(), qsizetype(file.size()));
        // Returns the lengths of the kept notes or chords. An empty list thus stands for a dropped
        // element, and a wrong number of elements fails as well as a wrong length.
        const auto lengths = [&row](const Song& song) {
            std::vector<double> found;
            const Bar& bar = *song.bars.at(0);
            // Wrapping one side in string_view compares the characters; comparing two const char
            // pointers would compare addresses.
            if (std::string_view(row.member) == "notes")
                for (const Note& n : bar.notes)
                    found.push_back(n.lengthBeats);
            else
                for (const ChordBar& c : bar.chordBars)
                    found.push_back(c.lengthBeats);
            return found;
        };
        // Either one length or an empty list, in the form that lengths returns.
        const std::vector<double> expected = row.kept ? std::vector<double>{*row.kept} : std::vector<double>{};
        try {
            const Song read = VrnFile::decodeDocumentUtf8(text).song;
            EXPECT_EQ(lengths(read), expected) << "read as a song file";
            EXPECT_EQ(lengths(readSongFileThroughTree(text).song), expected) << "through the tree";
            // Encodes the song after reading and decodes it once more: a kept length must survive
            // unchanged, and a dropped note must not return.
            EXPECT_EQ(lengths(VrnFile::decode(VrnFile::encode(read, {}))), expected) << "written back";
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

// A note or chord that starts before its bar or where the bar has ended has no place in the song:
// the file is refused, naming the bar, whichever reader meets it.
TEST(VrnFileTest, ANoteOrChordWithNoPlaceInItsBarRefusesTheFile)
{
    // Bar 1 of 4/4, bar 2 of 3/4.
    const auto file = [](const std::string& secondBar) {
        // The member list ends with the given text, directly before the bar's closing brace. The
        // second bar has 3 beats, so beat 3 is where it ends, although it would still be inside a
        // bar of 4/4.
        return R"({"formatVersion": 1, "song": {"bars": [{}, {"timeSigNum": 3, "timeSigDen": 4, )" + secondBar +
               R"(}, {}]}})";
    };
    // An empty problem means that the file is expected to be read, which gives each refusal a
    // neighbour that just fits.
    struct Case {
        const char* what;
        std::string text;
        std::optional<VrnProblem> problem;  // none: read
    };
    // The refused starts lie clearly outside, such as -0.5. A start a hair before the bar, like
    // -0.00005, is moved to 0 and not refused, as the test of number ranges shows.
    const Case cases[] = {
        {"a note on the bar's last quarter", file(R"("notes": [{"startBeat": 2, "lengthBeats": 1}])"), std::nullopt},
        {"a note where the bar ends", file(R"("notes": [{"startBeat": 3, "lengthBeats": 1}])"),
         VrnProblem::noteOutsideBar},
        {"a note far past it", file(R"("notes": [{"startBeat": 1e300, "lengthBeats": 1}])"), VrnProblem::noteOutsideBar},
        {"a note before the bar", file(R"("notes": [{"startBeat": -0.5, "lengthBeats": 1}])"),
         VrnProblem::noteOutsideBar},
        {"a chord on the bar's last quarter", file(R"("chordBars": [{"startBeat": 2, "lengthBeats": 1}])"),
         std::nullopt},
        {"a chord where the bar ends", file(R"("chordBars": [{"startBeat": 3, "lengthBeats": 1}])"),
         VrnProblem::chordOutsideBar},
        {"a chord before the bar", file(R"("chordBars": [{"startBeat": -1e300, "lengthBeats": 1}])"),
         VrnProblem::chordOutsideBar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArrayView text(c.text.data(), qsizetype(c.text.size()));
        // Takes the reading as a function, so the same checks serve both readers. The ASSERT
        // inside needs a function that returns void and ends just this call, so the second reader
        // is still tried.
        const auto refusal = [&c](const std::function<VrnDocument()>& read) {
            try {
                read();
                EXPECT_FALSE(c.problem.has_value()) << "read without a refusal";
            } catch (const VrnFormatError& error) {
                // Guards the dereferences of the optional in the lines that follow.
                ASSERT_TRUE(c.problem.has_value()) << error.what();
                EXPECT_EQ(int(error.problem()), int(*c.problem));
                // The bar is counted from 1 as on the sheet: the second bar has index 1 in the
                // song and is reported as 2, in the error's field and in its message.
                EXPECT_EQ(error.bar(), 2);
                EXPECT_EQ(error.message(), *c.problem == VrnProblem::noteOutsideBar
                                               ? QStringLiteral("Ungültige Song-Datei (Takt 2: Note außerhalb des Takts)")
                                               : QStringLiteral("Ungültige Song-Datei (Takt 2: Akkord außerhalb des Takts)"));
            }
        };
        refusal([&text] { return VrnFile::decodeDocumentUtf8(text); });
        refusal([&text] { return readSongFileThroughTree(text); });
        // The editor state beside a refused song is still read.
        EXPECT_NO_THROW(VrnFile::decodeEditorStateUtf8(text));
    }
}

// A repeat start a file stores on a bar after the first is read as the program stores one there: the
// end barline of the bar before, which the sheet draws, selects and deletes. What plays and what the
// arrangement check reports stay as the file said.
TEST(VrnFileTest, ARepeatStartOnALaterBarIsReadAsTheBarlineBeforeIt)
{
    // stated and read differ where the file's barline had no repeat start of its own. played lists
    // the bar indices in the order in which they sound.
    struct Case {
        const char* what;
        const char* barBefore;  // members of bar 3
        Barline stated;         // its end barline as the file states it
        Barline read;           // as read
        std::vector<int> played;
    };
    // Bars 0 to 2 play twice, bar 3 once, bars 4 to 6 twice and bar 7 once, which makes 14
    // entries.
    const std::vector<int> twoRepeats{0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7};
    // A plain, double or final barline turns into a repeat start and its former look is gone. Only
    // a repeat end has to be kept, so it becomes repeatBoth, which ends one repeat and starts the
    // next.
    const Case cases[] = {
        {"after a plain barline", "", Barline::normal, Barline::repeatStart, twoRepeats},
        {"after a double barline", R"("endBarline": "doubleBarline")", Barline::doubleBarline, Barline::repeatStart,
         twoRepeats},
        {"after a final barline", R"("endBarline": "finalDouble")", Barline::finalDouble, Barline::repeatStart,
         twoRepeats},
        {"after a repeat start", R"("endBarline": "repeatStart")", Barline::repeatStart, Barline::repeatStart,
         twoRepeats},
        // Bar 3's own repeat end goes back to bar 0, the start before it.
        {"after a repeat end", R"("endBarline": "repeatEnd", "repeatCount": 3)", Barline::repeatEnd,
         Barline::repeatBoth, {0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7}},
        {"after a repeat end and start", R"("endBarline": "repeatBoth")", Barline::repeatBoth, Barline::repeatBoth,
         {0, 1, 2, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Eight bars: the song's own opening repeat on bar 0 up to bar 2, and a repeat from bar 4 to bar 6.
        const std::string text = std::string(R"({"formatVersion": 1, "song": {"bars": [{"leadingRepeat": true}, {},
            {"endBarline": "repeatEnd"}, {)") + c.barBefore + R"(}, {"leadingRepeat": true}, {},
            {"endBarline": "repeatEnd"}, {}]}})";
        const Song read = VrnFile::decodeUtf8(QByteArrayView(text.data(), qsizetype(text.size())));
        EXPECT_TRUE(read.bars[0]->leadingRepeat) << "the first bar keeps its own";
        // The mark has moved to bar 3. If it stayed here as well, the same repeat start would be
        // stored in two places.
        EXPECT_FALSE(read.bars[4]->leadingRepeat);
        EXPECT_EQ(read.bars[3]->endBarline, c.read);
        // Joining the start to a repeat end must not lose its count of 3. The other cases give no
        // count and keep the default of 2.
        EXPECT_EQ(read.bars[3]->repeatCount, c.stated == Barline::repeatEnd ? 3 : 2);

        // The song as the file states it, built in memory, plays and is checked as the song read.
        Song stated = read;
        // Bars are const and shared, so a changed copy of each takes the place of the bar in the
        // second song. The song named read keeps its own bars and can still be compared below.
        stated.bars.set(3, read.bars[3]->copyShared({.endBarline = c.stated}));
        stated.bars.set(4, read.bars[4]->copyShared({.leadingRepeat = true}));
        EXPECT_EQ(expandPlaybackOrder(read), expandPlaybackOrder(stated));
        // The comparison above would also hold if both orders were wrong in the same way, so the
        // order is checked against a written-out list too. For the repeat end with a count of 3,
        // bars 0 to 3 sound three times, with the inner repeat of bars 0 to 2 taken on the first
        // time only.
        EXPECT_EQ(expandPlaybackOrder(read), c.played);
        // The report is compared by its order and its segments, once for the song as read and once
        // for the song as the file states it.
        const ArrangementReport checked = checkArrangement(read);
        EXPECT_EQ(checked.order, checkArrangement(stated).order);
        EXPECT_EQ(checked.segments, checkArrangement(stated).segments);
        // Written back, the file holds the barline, as the program writes it.
        const Song again = VrnFile::decodeUtf8(VrnFile::encodeUtf8(read, {}));
        // The second reading finds nothing left to move, so the change made on the first reading
        // is stable.
        EXPECT_FALSE(again.bars[4]->leadingRepeat);
        EXPECT_EQ(again.bars[3]->endBarline, c.read);
    }
}

TEST(VrnFileTest, NullBarIsWrittenAsADefaultBar)
{
    // A list with a null pointer in the place of a bar. Writing it must not dereference the
    // pointer, and leaving the entry out would shift every bar after it.
    const Song song{.bars = {nullptr}};
    const Song read = VrnFile::decode(VrnFile::encode(song, {}));
    ASSERT_EQ(read.bars.size(), 1u);
    // Checked before the next line dereferences it: what comes back has to be a real bar, not a
    // null again.
    ASSERT_NE(read.bars[0], nullptr);
    EXPECT_TRUE(read.bars[0]->isBlankForMultiRest());
}

TEST(VrnFileTest, DecodeEditorStateNeverFails)
{
    // present tells whether a state is returned at all; the values inside it are checked after the
    // loop.
    struct Case {
        const char* text;
        bool present;
    };
    // One member of a wrong type discards the whole block: the text with a zoom of "big" gives
    // nothing, although its metronomeOn is fine. An empty object is still a state, and null or
    // unknown members do no harm. None of the texts has a song, which shows that the state is read
    // without one.
    const Case cases[] = {
        {"not json", false},
        {"[1]", false},
        {R"({"formatVersion": 1})", false},
        {R"({"editorState": null})", false},
        {R"({"editorState": [1]})", false},
        {R"({"editorState": {"zoomLevel": "big", "metronomeOn": true}})", false},
        {R"({"editorState": {"metronomeOn": 1}})", false},
        {R"({"editorState": {"globalModus": 1}})", false},
        {R"({"editorState": {"instrumentPatch": true}})", false},
        {R"({"editorState": {}})", true},
        {R"({"editorState": {"zoomLevel": null, "instrumentPatch": 5.7, "countInBars": 2, "bogus": "x"}})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VrnFile::decodeEditorState(QString::fromUtf8(c.text)).has_value(), c.present);
    }
    const std::optional<VrnEditorState> state = VrnFile::decodeEditorState(
        QStringLiteral(R"({"editorState": {"zoomLevel": null, "instrumentPatch": 5.7, "countInBars": 2}})"));
    ASSERT_TRUE(state.has_value());
    EXPECT_FALSE(state->zoomLevel.has_value());
    // Cut like the song's whole numbers: 5.7 becomes 5.
    EXPECT_EQ(state->instrumentPatch, 5);
    EXPECT_EQ(state->countInBars, 2.0);
}

TEST(VrnFileTest, BadEditorStateStillOpensTheSong)
{
    // The same block that is unreadable on its own must not keep the user from opening the song
    // beside it.
    const QString text =
        QStringLiteral(R"({"formatVersion": 1, "song": {"title": "x"}, "editorState": {"zoomLevel": "big"}})");
    EXPECT_EQ(VrnFile::decode(text).title, "x");
    EXPECT_FALSE(VrnFile::decodeEditorState(text).has_value());
}

// Opening reads the text once for both: the song as decode gives it, the editor state as
// decodeEditorState does, and nothing when the song cannot be read.
TEST(VrnFileTest, OneReadingGivesTheSongAndItsEditorState)
{
    // decodeDocumentUtf8 returns both parts from one call, so a caller does not have to parse the
    // text twice.
    const VrnDocument both = VrnFile::decodeDocumentUtf8(
        R"({"formatVersion": 1, "song": {"title": "x"}, "editorState": {"zoomLevel": 1.5}})");
    EXPECT_EQ(both.song.title, "x");
    ASSERT_TRUE(both.editorState.has_value());
    EXPECT_EQ(both.editorState->zoomLevel, 1.5);

    const VrnDocument badState = VrnFile::decodeDocumentUtf8(
        R"({"formatVersion": 1, "song": {"title": "y"}, "editorState": {"zoomLevel": "big"}})");
    // The unreadable state costs only the state, which is left unset, and the song is still
    // returned.
    EXPECT_EQ(badState.song.title, "y");
    EXPECT_FALSE(badState.editorState.has_value());

    // Here the editor state is in order and the song is not, and the error wins: no document with
    // a state but without a song is returned. The two calls show one error of each type.
    EXPECT_THROW(VrnFile::decodeDocumentUtf8(R"({"formatVersion": 1, "song": {"title": 5}, "editorState": {}})"),
                 VrnTypeError);
    EXPECT_THROW(VrnFile::decodeDocumentUtf8(R"({"formatVersion": 2, "song": {}, "editorState": {}})"),
                 VrnFormatError);
}

// Texts longer than a lead sheet can use are cut where the file is read: to the bound exactly, never
// inside a character; a text at its bound is kept whole.
TEST(VrnFileTest, TextsAreCutToTheirBounds)
{
    // Each text stands alone in its case, so read has to find the one field that the template
    // fills. The bound counts UTF-16 code units, as QString does, and not bytes or visible
    // characters.
    struct Case {
        const char* name;
        const char* songMembers;  // %1 stands for the text
        qsizetype bound;
        std::function<QString(const Song&)> read;
    };
    // The verse case puts an empty verse first, so the long text lands at index 1 and the empty
    // one is kept because a filled one follows it. Optional texts fall back to an empty string,
    // which then fails the comparison instead of throwing.
    const Case cases[] = {
        {"title", R"("title": "%1")", 500, [](const Song& s) { return s.title; }},
        {"composer", R"("composer": "%1")", 500, [](const Song& s) { return s.composer; }},
        {"play style", R"("playStyle": "%1")", 200, [](const Song& s) { return s.playStyle; }},
        {"key name", R"("keyName": "%1")", 100, [](const Song& s) { return s.keyName; }},
        {"chord", R"("bars": [{"chordBars": [{"startBeat": 0, "lengthBeats": 4, "chord": "%1"}]}])", 200,
         [](const Song& s) { return s.bars.at(0)->chordBars.at(0).chord; }},
        {"chord's text-block link", R"("bars": [{"chordBars": [{"startBeat": 0, "lengthBeats": 4, "ctId": "%1"}]}])",
         200, [](const Song& s) { return s.bars.at(0)->chordBars.at(0).ctId.value_or(QString()); }},
        {"section label", R"("bars": [{"sectionLabel": "%1"}])", 200,
         [](const Song& s) { return s.bars.at(0)->sectionLabel.value_or(QString()); }},
        {"lyrics", R"("bars": [{"lyrics": "%1"}])", 2000, [](const Song& s) { return s.bars.at(0)->lyrics; }},
        {"further verse", R"("bars": [{"moreVerses": ["", "%1"]}])", 2000,
         [](const Song& s) { return s.bars.at(0)->moreVerses.at(1); }},
        {"free text", R"("freeTexts": [{"id": "a", "position": {"dx": 0, "dy": 0}, "text": "%1"}])", 5000,
         [](const Song& s) { return s.freeTexts.at(0).text; }},
        {"free-text id", R"("freeTexts": [{"id": "%1", "position": {"dx": 0, "dy": 0}}])", 200,
         [](const Song& s) { return s.freeTexts.at(0).id; }},
    };
    const QString note = QStringLiteral("\U0001F3B5");  // one character of two code units
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = [&c](const QString& text) {
            // arg fills the template's %1 first, and wrapSong then puts the finished members into
            // the song. The other way round, the long text would be searched for the place of the
            // members.
            return c.read(VrnFile::decode(wrapSong(QString::fromUtf8(c.songMembers).arg(text))));
        };
        const QString atBound(c.bound, u'x');
        EXPECT_EQ(read(atBound), atBound);
        // One unit too many is the smallest overrun; the surplus y must go and nothing else.
        EXPECT_EQ(read(atBound + u'y'), atBound);
        // Two bytes a character in the file, one code unit in the song.
        const QString umlauts(c.bound + 7, u'\u00FC');
        // A cut counted in bytes would keep only half as many of these letters, since each takes
        // two bytes in UTF-8.
        EXPECT_EQ(read(umlauts), umlauts.left(c.bound));
        // After one "a", every note begins at an odd place: the bound, an even number, cuts the last
        // one in two, and it goes whole.
        QString notes = QStringLiteral("a");
        // Each note adds two units to the single "a", so the length is always odd and the loop
        // ends a few units past the bound.
        while (notes.size() < c.bound + 4) {
            notes += note;
        }
        // With a bound of 500 the text keeps the "a" and 249 notes, 499 units. The 250th note
        // would take places 500 and 501.
        EXPECT_EQ(read(notes), notes.left(c.bound - 1));
    }
}

// Whatever brought a text into the song (an import, a paste), the song keeps only what its own file
// keeps: saved and opened again, every text comes back as the song held it.
TEST(VrnFileTest, ASongWithinTheBoundsIsSavedAndOpenedAgainUnchanged)
{
    const QString note = QStringLiteral("\U0001F3B5");  // one character of two code units
    // n characters of x, then notes: the bound falls inside a note when n has the bound's parity
    // flipped, so that note goes whole.
    const auto longText = [&note](qsizetype bound, bool splitAtBound) {
        // With bound - 1 x's, the first note takes the last place inside the bound and the first
        // one outside. With bound - 2 x's it ends exactly at the bound and has to be kept: for 200
        // that is 198 x's and one whole note.
        QString t(splitAtBound ? bound - 1 : bound - 2, u'x');
        while (t.size() < bound + 10)
            t += note;
        return t;
    };
    Song song;
    // This text splits a character at the bound and the play style does not, so both results of
    // the cut are tested in one song.
    song.title = longText(500, true);
    song.composer = QString(100'000, u'c');
    song.playStyle = longText(200, false);
    song.keyName = QString(101, u'k');
    Bar cut;
    cut.lyrics = QString(2001, u'l');
    cut.moreVerses = {QStringLiteral("zwei"), longText(2000, true)};
    cut.sectionLabel = QString(201, u's');
    // The length of 4 beats fills the bar. With no length the chord would be dropped on reading
    // and its texts could not be compared.
    cut.chordBars = {ChordBar{.lengthBeats = 4.0, .chord = QString(201, u'C'), .ctId = QString(201, u'i')}};
    Bar fits;
    fits.lyrics = QString(2000, u'l');
    song.bars = {std::make_shared<const Bar>(cut), std::make_shared<const Bar>(fits)};
    song.freeTexts = {FreeTextAnnotation{.id = QString(201, u'i'), .text = QString(5001, u't')}};

    // Works on a song in memory, without a file in between, and returns a new song; the one passed
    // in stays as it was and provides the expected values below.
    const Song held = withinTextBounds(song);
    EXPECT_EQ(held.title, song.title.left(499));
    EXPECT_EQ(held.composer, QString(500, u'c'));
    EXPECT_EQ(held.playStyle, song.playStyle.left(200));
    EXPECT_EQ(held.keyName, QString(100, u'k'));
    const Bar& b = *held.bars[0];
    EXPECT_EQ(b.lyrics, QString(2000, u'l'));
    // The short verse is untouched while the long one beside it loses its split note, so 1999 of
    // 2000 units remain.
    EXPECT_EQ(b.moreVerses, (std::vector<QString>{QStringLiteral("zwei"), cut.moreVerses[1].left(1999)}));
    EXPECT_EQ(b.sectionLabel, QString(200, u's'));
    EXPECT_EQ(b.chordBars[0].chord, QString(200, u'C'));
    EXPECT_EQ(b.chordBars[0].ctId, QString(200, u'i'));
    // The elements are shared pointers, so this compares addresses: a bar that needs no cut is
    // passed on and not copied.
    EXPECT_EQ(held.bars[1], song.bars[1]) << "a bar whose texts fit stays the same object";
    EXPECT_EQ(held.freeTexts[0].id, QString(200, u'i'));
    EXPECT_EQ(held.freeTexts[0].text, QString(5000, u't'));

    const Song reopened = VrnFile::decodeUtf8(VrnFile::encodeUtf8(held, {}));
    // The dump compares the whole song and not just the texts, so a cut that disturbed some other
    // field would show here.
    EXPECT_EQ(song_dump::dump(reopened), song_dump::dump(held));
    EXPECT_EQ(reopened.title, held.title);
    EXPECT_EQ(reopened.bars[0]->moreVerses, b.moreVerses);
    // Cut once, a text is left as it is.
    EXPECT_EQ(withinTextBounds(held).title, held.title);
    // An empty text has nothing to cut, and a text of five units with a bound of five is kept
    // whole, since only what lies beyond the bound goes.
    EXPECT_EQ(boundedSongText(QString(), 5), QString());
    EXPECT_EQ(boundedSongText(QStringLiteral("abcde"), 5), QStringLiteral("abcde"));
}

TEST(VrnFileTest, FileNames)
{
    // The order is part of the check, because lists compare element by element.
    EXPECT_EQ(songFileExtensions(), (QStringList{"vrn", "klv"}));
    struct Case {
        const char* path;
        bool isSong;
        const char* stripped;
        const char* title;
    };
    // The extension is recognised in any case, but only at the very end and with its dot:
    // "song.vrn.bak" and "vrn" are no song files. A title takes what follows the last slash or
    // backslash and drops the blanks around it, while the stripped path keeps them, as "Blue Moon
    // " with its trailing blank shows. A path that ends in a slash has no file name and gives an
    // empty title.
    const Case cases[] = {
        {"Lied.vrn", true, "Lied", "Lied"},
        {"Mein Lied.VRN", true, "Mein Lied", "Mein Lied"},
        {"Alt.Klv", true, "Alt", "Alt"},
        {"song.vrn.bak", false, "song.vrn.bak", "song.vrn.bak"},
        {"vrn", false, "vrn", "vrn"},
        {".vrn", true, "", ""},
        {"C:\\Users\\Ana\\Songs\\Blue Moon .vrn", true, "C:\\Users\\Ana\\Songs\\Blue Moon ", "Blue Moon"},
        {"/home/ana/Songs/ Straße.klv", true, "/home/ana/Songs/ Straße", "Straße"},
        {"/home/ana/dir.vrn/", false, "/home/ana/dir.vrn/", ""},
        {"noext", false, "noext", "noext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(isSongFile(path), c.isSong);
        EXPECT_EQ(stripSongExt(path), QString::fromUtf8(c.stripped));
        EXPECT_EQ(titleFromSongPath(path), QString::fromUtf8(c.title));
    }
}

// A song file from anywhere: decoding either succeeds with sane values or throws one of the two
// documented errors; it never crashes, hangs or reads outside the text.
TEST(VrnFileTest, HostileInput)
{
    // tooDeep is kept apart from the other format errors because nesting has an error type of its
    // own with a fixed message.
    enum class Outcome { ok, format, tooDeep, type };
    // check may stay empty; such a case tests only how the reading ends. The default lets the
    // refusal cases leave it out.
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
        std::function<void(const Song&)> check = nullptr;
    };
    constexpr int kMin = std::numeric_limits<int>::min();
    const std::string head = R"({"formatVersion": 1, "song": {)";
    // The head is captured by reference and is also used on its own for texts that are meant to
    // break off before the closing braces.
    const auto song = [&head](const std::string& members) { return head + members + "}}"; };
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Joins count copies with commas between them: repeated("7", 3) gives 7,7,7. A count of 0
    // gives an empty text, which is still valid inside brackets.
    const auto repeated = [](const std::string& item, int count) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += (i ? "," : "") + item;
        }
        return list;
    };
    // More members than any object of a real file, and repeated keys in objects on both sides of the size
    // from which the reader sorts an object's keys to find repeats.
    std::string wideMembers;
    // Each member ends with a comma and a blank, so another member has to follow these 5000 in the
    // object.
    for (int i = 0; i < 5000; ++i) {
        wideMembers += "\"unknown" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    }
    std::string wideLines;
    for (int i = 0; i < 40; ++i) {
        wideLines += (i ? ", \"" : "\"") + std::to_string(i) + "\": \"root\"";
    }
    // Repeats three of the lines: 3 with another mode, 39 with null, and 7 with blanks in its key.
    // The last one is a different key as text and becomes the same line only once it is read as a
    // number.
    wideLines += R"(, "3": "triad", "39": null, " 7 ": "triad")";

    // Depth counts from the outermost bracket. 64 lists at the top level are within the limit, so
    // that text is refused for not being an object; with 65 the depth is what refuses it. The same
    // limit decides before broken text further inside is reached. An integer of 301 digits still
    // fits a double and is held at the highest tempo, while 1e400 does not fit and is refused as
    // text that is not JSON.
    const Case cases[] = {
        // The file object and the song object are two levels: 62 more make the 64 a file may have.
        {"nested to the limit", song(R"("x": )" + nested(62)), Outcome::ok},
        {"nested one level past the limit", song(R"("x": )" + nested(63)), Outcome::tooDeep},
        {"top level nested to the limit", nested(64), Outcome::format},
        {"top level nested one level past the limit", nested(65), Outcome::tooDeep},
        {"deeply nested unknown member", song(R"("x": )" + nested(100000)), Outcome::tooDeep},
        {"deeply nested top level", nested(100000), Outcome::tooDeep},
        // Refused at the level too many, before the reader meets what is wrong further on.
        {"deeply nested and cut off", head + R"("x": )" + std::string(100000, '['), Outcome::tooDeep},
        {"deeply nested lists before garbage", std::string(65, '[') + "garbage", Outcome::tooDeep},
        {"nested feel and verse", song(R"("feel": )" + nested(20) + R"(, "bars": [{"moreVerses": [)" + nested(20) +
                                       R"(, "zwei"]}])"),
         Outcome::ok,
         [](const Song& s) {
             // A nested list in a place where any type is read counts as an unknown value. As a
             // verse it becomes an empty text, which stays because "zwei" comes after it.
             EXPECT_EQ(s.feel, SongFeel::none);
             EXPECT_EQ(s.bars.at(0)->moreVerses, (std::vector<QString>{"", "zwei"}));
         }},
        {"nested bar", song(R"("bars": )" + nested(20)), Outcome::type},
        {"nested line modes", song(R"("lineAutoChordNotes": {"1": )" + nested(20) + "}"), Outcome::ok,
         [](const Song& s) { EXPECT_EQ(s.lineAutoChordNotes, (LineAutoChordNotes{{1, AutoChordNotesMode::none}})); }},
        {"huge lists", song(R"("bars": [)" + repeated("{}", 100000) + R"(], "voltaPairs": [{"endings": [{"firstBar": 0,
            "lastBar": 1, "passes": [)" + repeated("7", 100000) + "]}]}]"),
         Outcome::ok,
         [](const Song& s) {
             // 100000 bars are exactly as many as a song may have. The same pass given 100000
             // times is stored once.
             EXPECT_EQ(s.bars.size(), 100000u);
             EXPECT_EQ(s.voltaPairs.at(0).endings.at(0).passes, std::vector<int>{7}) << "each pass once";
         }},
        {"wide objects and repeated keys", song(R"("title": "first", )" + wideMembers + R"("lineAutoChordNotes": {)" +
                                                wideLines + R"(}, "title": "last")"),
         Outcome::ok,
         [](const Song& s) {
             EXPECT_EQ(s.title, "last");
             // Still 40 entries: the repeated keys change the mode of their line and add nothing.
             ASSERT_EQ(s.lineAutoChordNotes.size(), 40u);
             EXPECT_EQ(s.lineAutoChordNotes.entries()[3], (LineAutoChordNotes::Entry{3, AutoChordNotesMode::triad}));
             EXPECT_EQ(s.lineAutoChordNotes.entries()[7], (LineAutoChordNotes::Entry{7, AutoChordNotesMode::triad}));
             EXPECT_EQ(s.lineAutoChordNotes.entries()[39], (LineAutoChordNotes::Entry{39, AutoChordNotesMode::none}));
             EXPECT_EQ(s.lineAutoChordNotes.find(38), AutoChordNotesMode::root);
         }},
        {"indices far outside the song", song(R"("bars": [{}], "voltaPairs": [{"endings": [{"firstBar": -1e300,
            "lastBar": 1e300, "firstBar2": -5, "lastBar2": 99999999999, "passes": [-5, 0, 99999999999]}]},
            {"volta1FirstBar": -1, "volta1LastBar": -2, "volta2FirstBar": 18446744073709551615, "volta2LastBar": 0}],
            "freeTexts": [{"id": "", "position": {"dx": -1e308, "dy": 1e308}, "linkedBarIdx": -99999999999,
            "linkedBeatPos": -1e308}], "lineAutoChordNotes": {"-99999999999999999999": "root"})"),
         Outcome::ok,
         [=](const Song& s) {
             // Saturated to int, then held: voltas off the song are left out, a link to no bar is
             // dropped, a place beyond any sheet is brought back to its edge.
             EXPECT_TRUE(s.voltaPairs.empty());
             EXPECT_FALSE(s.freeTexts.at(0).linkedBarIdx.has_value());
             // The beat counts within the linked bar, so it goes together with the link to a bar
             // that does not exist.
             EXPECT_FALSE(s.freeTexts.at(0).linkedBeatPos.has_value());
             EXPECT_EQ(s.freeTexts.at(0).position, (Offset{-1e8, 1e8}));
             // The key has more digits than an int can hold and is brought to the lowest int, just
             // as the numbers are.
             EXPECT_EQ(s.lineAutoChordNotes.find(kMin), AutoChordNotesMode::root);
         }},
        {"NUL inside a text", song(R"("title": "a\u0000b")"), Outcome::ok,
         [](const Song& s) {
             // The expected text is put together with QChar(0), because a C string would end at
             // the NUL and compare as "a" alone.
             EXPECT_EQ(s.title, QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
             EXPECT_TRUE(VrnFile::encode(s, {}).contains(QLatin1String(R"("a\u0000b")")));
         }},
        {"raw NUL inside a text", head + "\"title\": \"a" + std::string(1, '\0') + "b\"}}", Outcome::format},
        {"lone high surrogate", song(R"("title": "a\ud800b")"), Outcome::format},
        {"lone low surrogate", song(R"("bars": [{"lyrics": "\udc00"}])"), Outcome::format},
        {"surrogate pair", song(R"("title": "\ud83c\udfb5")"), Outcome::ok,
         [](const Song& s) { EXPECT_EQ(s.title, QStringLiteral("\U0001F3B5")); }},
        {"invalid UTF-8", song("\"title\": \"a\xff\xfe\""), Outcome::format},
        {"overlong UTF-8", song("\"title\": \"\xc0\xaf\""), Outcome::format},
        {"time signatures of no, negative or absurd length",
         song(R"("timeSigNumerator": 2147483647, "timeSigDenominator": 3, "bars": [{"timeSigNum": 100000,
            "timeSigDen": 4}, {"timeSigNum": 3, "timeSigDen": 1024}, {"timeSigNum": 7, "timeSigDen": 8},
            {"timeSigNum": 32, "timeSigDen": 32}, {"timeSigNum": 33, "timeSigDen": 1}, {"timeSigNum": 1,
            "timeSigDen": -4}, {"timeSigNum": 5, "timeSigDen": 6}])"),
         Outcome::ok,
         [](const Song& s) {
             EXPECT_EQ(s.timeSigNumerator, 4);
             EXPECT_EQ(s.timeSigDenominator, 4);
             ASSERT_EQ(s.bars.size(), 7u);
             const std::optional<int> none;
             // One pair for each bar. 100000/4 and 33/1 have too high a numerator, 3/1024 too high
             // a denominator, 1/-4 a negative one, and 5/6 a denominator that is no power of two.
             // 7/8 and 32/32 stay.
             const std::pair<std::optional<int>, std::optional<int>> expected[] = {
                 {none, none}, {none, none}, {7, 8}, {32, 32}, {none, none}, {none, none}, {none, none}};
             for (size_t i = 0; i < 7; ++i) {
                 EXPECT_EQ(s.bars[i]->timeSigNum, expected[i].first) << i;
                 EXPECT_EQ(s.bars[i]->timeSigDen, expected[i].second) << i;
             }
         }},
        {"the song's own signature at the edges", song(R"("timeSigNumerator": 32, "timeSigDenominator": 1)"),
         Outcome::ok,
         [](const Song& s) {
             // 32 and 1 are the highest numerator and the lowest denominator, and both are kept as
             // they are.
             EXPECT_EQ(s.timeSigNumerator, 32);
             EXPECT_EQ(s.timeSigDenominator, 1);
         }},
        {"the song's numerator past the edge", song(R"("timeSigNumerator": 33, "timeSigDenominator": 64)"),
         Outcome::ok,
         [](const Song& s) {
             // Each is one step past its edge, 33 after 32 and 64 after 32, and each falls back to
             // 4.
             EXPECT_EQ(s.timeSigNumerator, 4);
             EXPECT_EQ(s.timeSigDenominator, 4);
         }},
        {"number out of range", song(R"("tempoBpm": 1e400)"), Outcome::format},
        {"very long integer", song(R"("tempoBpm": 1)" + std::string(300, '0')), Outcome::ok,
         [](const Song& s) { EXPECT_EQ(s.tempoBpm, 400); }},
        {"whitespace only", " \n\t ", Outcome::format},
        {"byte-order mark", "\xEF\xBB\xBF" + song(R"("title": "x")"), Outcome::ok,
         [](const Song& s) { EXPECT_EQ(s.title, "x"); }},
        {"wrong type: chord list", song(R"("bars": [{"chordBars": "C"}])"), Outcome::type},
        {"wrong type: chord text", song(R"("bars": [{"chordBars": [{"startBeat": 0, "lengthBeats": 4, "chord": 5}]}])"),
         Outcome::type},
        {"wrong type: note element", song(R"("bars": [{"notes": [5]}])"), Outcome::type},
        {"wrong type: note flag", song(R"("bars": [{"notes": [{"startBeat": 0, "lengthBeats": 1, "isRest": "no"}]}])"),
         Outcome::type},
        {"wrong type: volta list", song(R"("voltaPairs": "x")"), Outcome::type},
        {"wrong type: ending element", song(R"("voltaPairs": [{"endings": [[]]}])"), Outcome::type},
        {"wrong type: ending bar", song(R"("voltaPairs": [{"endings": [{"firstBar": "1", "lastBar": 2}]}])"),
         Outcome::type},
        {"wrong type: free-text list", song(R"("freeTexts": {})"), Outcome::type},
        {"wrong type: position", song(R"("freeTexts": [{"id": "a", "position": [0, 0]}])"), Outcome::type},
        {"wrong type: offset member", song(R"("bars": [{"fineOffset": {"dx": "0", "dy": 0}}])"), Outcome::type},
        {"wrong type: linked offset", song(R"("freeTexts": [{"id": "a", "position": {"dx": 0, "dy": 0},
            "linkedOffset": 5}])"),
         Outcome::type},
        {"wrong type: passes", song(R"("voltaPairs": [{"endings": [{"firstBar": 1, "lastBar": 2, "passes": 1}]}])"),
         Outcome::type},
        {"any type where any is read", song(R"("feel": {}, "lineAutoChordNotes": 5, "bars": [{"moreVerses": {}}])"),
         Outcome::ok,
         [](const Song& s) {
             EXPECT_EQ(s.feel, SongFeel::none);
             EXPECT_TRUE(s.lineAutoChordNotes.empty());
             EXPECT_TRUE(s.bars.at(0)->moreVerses.empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArrayView text(c.text.data(), static_cast<qsizetype>(c.text.size()));
        // Runs on the refused texts as well: the reader of the editor state answers with nothing
        // where the song's reader throws. The view carries the text's length, so a NUL byte inside
        // does not end it.
        EXPECT_NO_THROW(VrnFile::decodeEditorStateUtf8(text));
        try {
            const Song decoded = VrnFile::decodeUtf8(text);
            EXPECT_EQ(c.outcome, Outcome::ok) << "decoded without error";
            // An empty std::function throws when called, so cases without a check are passed over
            // here.
            if (c.check) {
                c.check(decoded);
            }
        } catch (const VrnTooDeepError& error) {
            // This handler stands before the one for VrnFormatError so that a refusal for depth is
            // not counted as a plain format error.
            EXPECT_EQ(c.outcome, Outcome::tooDeep) << error.what();
            EXPECT_EQ(error.message(), QStringLiteral("Ungültige Song-Datei (Listen und Objekte mehr als 64 Ebenen tief)"));
        } catch (const VrnFormatError& error) {
            EXPECT_EQ(c.outcome, Outcome::format) << error.what();
        } catch (const VrnTypeError& error) {
            EXPECT_EQ(c.outcome, Outcome::type) << error.what();
        }
    }

    // A QString cannot carry a lone surrogate into the file text: it arrives as a replacement character.
    const QString lone = QStringLiteral(R"({"formatVersion": 1, "song": {"title": "a)") + QChar(0xDC00)
                         + QStringLiteral(R"("}})");
    EXPECT_EQ(VrnFile::decode(lone).title.size(), 2);
}

// A song file may bring a hundred thousand bars and no more: the bar too many is refused wherever it
// stands and whichever reader meets it, before what follows it is read.
TEST(VrnFileTest, MoreBarsThanASongMayHaveAreRefused)
{
    // bars(3) gives {},{},{} without brackets, so that a case can add something after the last bar
    // before it closes the list.
    const auto bars = [](int count, const std::string& bar = "{}") {
        std::string list;
        // Reserves each bar's length plus one for its comma, so that the text of a million bars is
        // built without growing step by step.
        list.reserve(size_t(count) * (bar.size() + 1));
        for (int i = 0; i < count; ++i)
            list += (i ? "," : "") + bar;
        return list;
    };
    const std::string head = R"({"formatVersion": 1, "song": {"bars": [)";
    // A key given twice, which the direct reader leaves to the tree reader.
    const std::string treeHead = R"({"formatVersion": 1, "song": {"title": "a", "title": "b", "bars": [)";
    // damaged stands for any refusal that is neither about the number of bars nor about the
    // version.
    enum class Outcome { ok, tooManyBars, newerVersion, damaged };
    // refusedDirectly stays false where the direct reader is not expected to throw the bar error
    // itself, as with a title given twice; nothing is then claimed about it.
    struct Case {
        const char* name;
        std::string text;
        Outcome outcome;
        bool refusedDirectly = false;  // by the reader that reads the file straight from its text
    };
    // Counting comes before judging: with 100001 bars the text is refused for their number even if
    // it is cut off or goes on with a 5. With 99999 bars the 5 is the 100000th element, within the
    // bound, so it is met as a bar of the wrong type. A newer version outweighs the number of bars
    // even when it is stated after them.
    const Case cases[] = {
        {"at the bound", head + bars(100000) + "]}}", Outcome::ok},
        {"one bar past the bound", head + bars(100001) + "]}}", Outcome::tooManyBars, true},
        {"bars with content, one past the bound",
         head + bars(100001, R"({"chordBars": [{"startBeat": 0, "lengthBeats": 4, "chord": "Am7"}], "lyrics": "la"})") +
             "]}}",
         Outcome::tooManyBars, true},
        {"a million bars", head + bars(1000000) + "]}}", Outcome::tooManyBars, true},
        {"at the bound through the tree", treeHead + bars(100000) + "]}}", Outcome::ok},
        {"one past the bound through the tree", treeHead + bars(100001) + "]}}", Outcome::tooManyBars},
        // The bar too many ends the reading before the reader meets what is wrong further on.
        {"one past the bound and cut off", head + bars(100001) + ",{", Outcome::tooManyBars, true},
        {"one past the bound, then a bar of the wrong kind", head + bars(100001) + ",5]}}", Outcome::tooManyBars, true},
        {"a bar of the wrong kind at the bound", head + bars(99999) + ",5]}}", Outcome::damaged},
        // A version stated after the song: a newer program's file is named as such.
        {"a newer program's file, its version after the bars",
         R"({"song": {"bars": [)" + bars(100001) + R"(]}, "formatVersion": 2})", Outcome::newerVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArrayView text(c.text.data(), qsizetype(c.text.size()));
        try {
            const VrnDocument document = VrnFile::decodeDocumentUtf8(text);
            EXPECT_EQ(c.outcome, Outcome::ok) << "decoded without error";
            // The cases that are read hold exactly 100000 bars, so one number serves them all and
            // shows that no bar was lost at the bound.
            EXPECT_EQ(document.song.bars.size(), 100000u);
        } catch (const VrnTooManyBarsError& error) {
            EXPECT_EQ(c.outcome, Outcome::tooManyBars) << error.what();
            EXPECT_EQ(error.message(), QStringLiteral("Ungültige Song-Datei (mehr als 100000 Takte)"));
            EXPECT_EQ(int(error.problem()), int(VrnProblem::tooManyBars));
        } catch (const VrnDecodeError& error) {
            // The other refusals are folded into two outcomes; only the version is told apart from
            // damage.
            const Outcome got = error.problem() == VrnProblem::newerVersion ? Outcome::newerVersion : Outcome::damaged;
            EXPECT_EQ(c.outcome, got) << error.what();
        }
        // The direct reader must throw here and not return nothing. A decline would send the text
        // on to the tree reader and have the bars read a second time before the same refusal.
        if (c.refusedDirectly)
            EXPECT_THROW(readSongFileDirect(text), VrnTooManyBarsError);
    }
}

// A file read through the JSON tree holds two million values at most, counted as the tree is built, so
// that a text of nothing but tiny values costs no gigabytes; the reader straight from the text, which
// keeps no tree, reads such a file.
TEST(VrnFileTest, MoreValuesThanTheTreeHoldsAreRefused)
{
    // zeros(3) gives 0,0,0. The count has to be at least 1, since the first zero is always there.
    const auto zeros = [](qsizetype count) { return QByteArray("0").append(QByteArray(",0").repeated(count - 1)); };
    // Six values before the list's own: the file, its version, the song, two titles and the list.
    const QByteArray tree = R"({"formatVersion": 1, "song": {"title": "a", "title": "b", "x": [)";
    // The title is given once here, so the direct reader takes this text; in the other one the
    // second title leaves it to the tree reader.
    const QByteArray direct = R"({"formatVersion": 1, "song": {"title": "b", "x": [)";
    struct Case {
        const char* name;
        QByteArray text;
        bool refused;
    };
    // With 2000000 - 6 zeros and the six values before them, the tree holds exactly two million.
    // One zero more makes 2000001 and is refused. Both titles count, although only the later one
    // reaches the song.
    const Case cases[] = {
        {"at the bound through the tree", tree + zeros(2'000'000 - 6) + "]}}", false},
        {"one value past the bound through the tree", tree + zeros(2'000'000 - 5) + "]}}", true},
        {"past the bound read straight from the text", direct + zeros(2'000'000) + "]}}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The title b comes from either text: as the later of two titles in the first, as the
            // only one in the other. The list x is unknown to the song and is skipped.
            EXPECT_EQ(VrnFile::decodeUtf8(c.text).title, QStringLiteral("b"));
            EXPECT_FALSE(c.refused) << "decoded without error";
        } catch (const VrnDecodeError& error) {
            EXPECT_TRUE(c.refused) << error.what();
            EXPECT_EQ(int(error.problem()), int(VrnProblem::tooManyValues)) << error.what();
            // The bound is named in the message, so changing it means changing this text and the
            // counts in the table.
            EXPECT_EQ(error.message(), QStringLiteral("Ungültige Song-Datei (mehr als 2000000 Werte)"));
        }
    }
}

// The whole byte range is the document. The parser underneath takes a NUL byte for the end of the text,
// so a file ending in one or in bytes after one was read as if they were not there.
TEST(VrnFileTest, NothingButWhiteSpaceAfterTheDocument)
{
    const std::string song = R"({"formatVersion":1,"song":{}})";
    const std::string state = R"({"editorState":{"zoomLevel":2}})";
    // The view does not own its bytes. Below it is made from a temporary string, which lives until
    // the end of the full expression and thus until the decoder has returned.
    const auto view = [](const std::string& text) {
        return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
    };
    // The lengths 18, 1 and 3 count the NUL bytes in; without them std::string would stop at the
    // first NUL and the tails would be empty or cut short.
    const std::string refused[] = {
        std::string("\0{this is not json", 18),
        std::string("\0", 1),
        std::string(" \n\0", 3),
        "{this is not json",
        "x",
    };
    for (const std::string& tail : refused) {
        // PrintToString writes a NUL as an escape, so the trace shows tails that would print as
        // nothing.
        SCOPED_TRACE(::testing::PrintToString(tail));
        try {
            VrnFile::decodeUtf8(view(song + tail));
            ADD_FAILURE() << "decoded without error";
        } catch (const VrnFormatError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Ungültige Song-Datei (kein JSON): ")))
                << error.what();
        }
        // The state's reader keeps the same rule but answers with nothing, since it does not
        // throw.
        EXPECT_FALSE(VrnFile::decodeEditorStateUtf8(view(state + tail)).has_value());
    }
    EXPECT_NO_THROW(VrnFile::decodeUtf8(view(song + " \n\r\t")));
    // The four kinds of white space that JSON allows may follow the document, and a zoom of 2
    // shows that the state before them was read.
    EXPECT_EQ(VrnFile::decodeEditorStateUtf8(view(state + " \n\r\t"))->zoomLevel, 2.0);
}

TEST(VrnFileTest, RepeatedKeysTakeTheLastValue)
{
    // The filler changes the size of the objects from two keys to more than ten thousand, so the
    // rule is tested whichever way the reader looks for repeated keys.
    for (int filler : {0, 10, 100, 10000}) {
        SCOPED_TRACE(filler);
        std::string members;
        for (int i = 0; i < filler; ++i) {
            members += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
        }
        // Keys repeat on two levels: the file has two editorState members, and each has two
        // zoomLevel members. The earlier "bad" would cost the whole state if it were still looked
        // at, and a zoom of 3 would mean that the first block had been used.
        const std::string text = R"({"editorState": {"zoomLevel": "bad", )" + members +
                                 R"("zoomLevel": 3}, )" + members + R"("editorState": {"zoomLevel": "bad", )" +
                                 members + R"("zoomLevel": 2}, "formatVersion": 1, "song": {}})";
        const std::optional<VrnEditorState> state =
            VrnFile::decodeEditorStateUtf8(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        ASSERT_TRUE(state.has_value());
        // 2 comes from the last zoomLevel of the last block.
        EXPECT_EQ(state->zoomLevel, 2.0);
    }
}

// Different keys whose hashes agree in the bits the reader sorts by are still different keys. The pair is
// found with the reader's fold of std::hash, so that the case certainly reaches its comparison of keys.
TEST(VrnFileTest, KeysWithEqualHashesStayApart)
{
    // Maps each folded hash to the line number that first gave it.
    std::unordered_map<std::uint32_t, int> seen;
    int first = -1;
    int second = -1;
    // Stops at the first match. If the folds spread evenly over 2^32 values, a match is more
    // likely than not after about 77000 keys, so ten million leave ample room.
    for (int line = 0; first < 0 && line < 10'000'000; ++line) {
        const std::string key = std::to_string(line);
        // Widened to 64 bits first, because shifting by 32 would be undefined where size_t itself
        // has 32 bits.
        const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>{}(key));
        // The upper half is folded into the lower by exclusive or and the result cut to 32 bits.
        // This has to stay the same as the reader's fold; with another one the pair would no
        // longer collide in the reader, and the test would pass without testing anything.
        const auto [found, added] = seen.emplace(static_cast<std::uint32_t>(hash ^ (hash >> 32)), line);
        // emplace leaves an existing entry alone and returns it. Each number is tried once, so an
        // entry already there belongs to a different key with the same fold.
        if (!added) {
            first = found->second;
            second = line;
        }
    }
    // Without a pair the rest of the test would build its keys from -1, so it stops here.
    ASSERT_GE(first, 0) << "no two line numbers share a hash";

    // Forty more lines, so that the object is past the size where every pair of keys is compared.
    std::string members = "\"" + std::to_string(first) + R"(": "root", ")" + std::to_string(second) + R"(": "triad")";
    // Negative numbers cannot meet the two lines found, which are 0 or higher, so the object has
    // 42 different keys.
    for (int line = -1; line >= -40; --line) {
        members += ", \"" + std::to_string(line) + R"(": "root")";
    }
    const Song song = VrnFile::decode(wrapSong(QString::fromStdString(R"("lineAutoChordNotes": {)" + members + "}")));
    // Two lines of the pair and forty others. Had the reader taken the pair for one key, there
    // would be 41.
    EXPECT_EQ(song.lineAutoChordNotes.size(), 42u);
    // The two lines carry different modes, so a mix-up would show even if the number of entries
    // were right.
    EXPECT_EQ(song.lineAutoChordNotes.find(first), AutoChordNotesMode::root);
    EXPECT_EQ(song.lineAutoChordNotes.find(second), AutoChordNotesMode::triad);
}

}  // namespace vrn_file_test
