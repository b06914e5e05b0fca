/*
 * Checks that reading a song text straight into a document gives the same result as reading it
 * through a JSON tree. A table of texts goes through readSongFileDirect, readSongFileThroughTree
 * and VrnFile::decodeDocumentUtf8; documents and refusals both become strings, so that one
 * comparison covers either result. The tree reader's answer is the measure, and the table adds
 * only whether the direct reader takes the text or returns nothing. A second test feeds the dump
 * pairs of close but different texts, since a dump that blurred them would make the first test
 * pass on wrong readings.
 */
#include "model/vrn_direct_reader_p.h"

#include <gtest/gtest.h>

#include "support/song_dump.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace vrn_direct_reader_test {

namespace {

// The tree reader's reading of a text: the document's dump, or the refusal with its kind and message.
std::string throughTree(const QByteArray& text)
{
    try {
        return song_dump::dump(readSongFileThroughTree(text));
    } catch (const VrnDecodeError& error) {
        // Number and message both go into the string, so two readers agree on a refusal only when
        // both are equal. Only VrnDecodeError is caught; another exception leaves the helper and
        // fails the running test.
        return "refused " + std::to_string(static_cast<int>(error.problem())) + " " + error.what();
    }
}

// Builds its strings in the same form as throughTree, refusals included, so that the two results
// can be compared directly.
std::string throughVrnFile(const QByteArray& text)
{
    try {
        return song_dump::dump(VrnFile::decodeDocumentUtf8(text));
    } catch (const VrnDecodeError& error) {
        return "refused " + std::to_string(static_cast<int>(error.problem())) + " " + error.what();
    }
}

// songMembers lands inside the song object, rest behind its closing brace but still inside the
// file object. So rest has to bring its own leading comma, as in ,"editorState":[] which gives
// {"formatVersion":1,"song":{},"editorState":[]}.
QByteArray songFile(const std::string& songMembers, const std::string& rest = "")
{
    return QByteArray::fromStdString(R"({"formatVersion":1,"song":{)" + songMembers + "}" + rest + "}");
}

// The bar made here is the only one of its song, so whatever depends on the song's length is
// measured against a single bar.
QByteArray barFile(const std::string& barMembers)
{
    return songFile(R"("bars":[{)" + barMembers + "}]");
}

// nested(2) is [[]]. The file object and the song object around the value count as two levels, so
// nested(62) as a song member reaches 64 levels and nested(63) goes one beyond.
std::string nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// A text is declined when readSongFileDirect returns an empty optional; the tree reader's answer
// then stands, whether it is a song or a refusal.
enum class Direct { reads, declines };

// The expected song is not part of a case: the tree reader supplies it. A new case needs only its
// text and whether the direct reader takes it.
struct Case {
    const char* what;
    QByteArray text;
    Direct direct;
};

// Texts the direct reader takes must read exactly as through the tree (every field, reals by their bits);
// texts the tree reader refuses, or reads by rules the direct reader leaves to it, are declined. Either
// way the song file's reader gives what the tree reader gives, refusal messages included.
TEST(VrnDirectReaderTest, ReadsAsTheTreeReaderOrDeclines)
{
    const std::string title600(600, 't');
    // A character of two UTF-16 code units across the title's bound of 500.
    const std::string pairAcrossBound = std::string(499, 'x') + "\xF0\x9D\x84\x9E" + "yz";
    // Short texts again and again, alike and apart, more of them than a reader might keep at hand.
    std::string manyBars;
    // Three chord texts in nine bars are not enough here: bar 0 has "Am7", bar 1 "C1", and bar 701
    // "C1" again, because 701 % 700 is 1. "Am7" also turns up as a lyric, so a reader that reuses
    // text objects is tested across different fields. The comma goes before each bar but the
    // first, which keeps the list valid JSON.
    for (int i = 0; i < 1500; ++i) {
        const std::string chord = i % 3 == 0 ? "Am7" : "C" + std::to_string(i % 700);
        manyBars += std::string(i > 0 ? "," : "") + R"({"chordBars":[{"startBeat":0,"lengthBeats":2,"chord":")" + chord
                    + R"("},{"startBeat":2,"lengthBeats":2,"chord":"Am7"}],"lyrics":")" + (i % 2 ? "la" : "Am7")
                    + R"(","sectionLabel":")" + (i % 5 ? "" : "A") + R"("})";
    }
    const std::vector<Case> cases = {
        {"short texts repeated", songFile(R"("bars":[)" + manyBars + "]"), Direct::reads},
        // Read directly.
        {"escapes", songFile(R"("title":"Gr\u00fc\u00DFe \ud834\udd1e \"\\\/\b\f\n\r\t","composer":"a\u0000b")"),
         Direct::reads},
        {"an escaped key", songFile(R"("ti\u0074le":"T")"), Direct::reads},
        {"raw UTF-8 of every length", songFile("\"title\":\"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xEF\xBF\xBF\""),
         Direct::reads},
        {"integers, unsigned and out of range",
         songFile(R"("tempoBpm":18446744073709551616,"keySigSharps":-9223372036854775809,)"
                  R"("keySigFlats":18446744073709551615,"transpose":-2147483649,"barsPerLine":2.9)"),
         Direct::reads},
        {"minus zero as integer and as real",
         barFile(R"("chordBars":[{"startBeat":-0,"lengthBeats":-0.0,"chord":"C"}])"), Direct::reads},
        {"reals in every notation",
         barFile(R"("notes":[{"startBeat":1e-2,"lengthBeats":2.5E+1,"pitchMidi":60.7,"forcedAcc":-1e0}])"),
         Direct::reads},
        {"a count far too large", barFile(R"("endBarline":"repeatEnd","repeatCount":99999999999)"), Direct::reads},
        {"a null bow wins over an old tie", barFile(R"("notes":[{"startBeat":0,"lengthBeats":1,"bowToNext":null,)"
                                                    R"("tiedToNext":true}])"),
         Direct::reads},
        {"an old tie alone", barFile(R"("notes":[{"startBeat":0,"lengthBeats":1,"tiedToNext":true}])"), Direct::reads},
        {"a bow of another type", barFile(R"("chordBars":[{"startBeat":0,"lengthBeats":1,"bowToNext":[1]}])"),
         Direct::reads},
        {"verses: five, of mixed types", barFile(R"("moreVerses":["a",3,"",null,"e"])"), Direct::reads},
        {"verses: trailing empties dropped", barFile(R"("moreVerses":["",{"x":1},""])"), Direct::reads},
        {"verses that are no list", barFile(R"("moreVerses":"a")"), Direct::reads},
        {"texts cut to their bounds", songFile("\"title\":\"" + title600 + "\",\"composer\":\"" + pairAcrossBound + "\""),
         Direct::reads},
        {"unknown names and members, nulls",
         barFile(R"("modus":"modeC","x":{"y":[1,{"z":null}]},"lyrics":null,"jumpInstruction":"nowhere")"),
         Direct::reads},
        {"a feel of another type", songFile(R"("feel":17,"clef":"bass","style":"slashRhythmic")"), Direct::reads},
        {"lines named alike", songFile(R"("lineAutoChordNotes":{" 1":"root","-2":"triad","x":"root","01":"triad"})"),
         Direct::reads},
        {"line modes that are no object", songFile(R"("lineAutoChordNotes":[1])"), Direct::reads},
        {"time signatures the program never makes",
         songFile(R"("timeSigNumerator":33,"timeSigDenominator":6,"tempoBpm":0,)"
                  R"("bars":[{"timeSigNum":5,"timeSigDen":12},{"timeSigNum":7,"timeSigDen":8},{"timeSigNum":3}])"),
         Direct::reads},
        {"voltas and free texts",
         songFile(R"("voltaPairs":[{"endings":[{"firstBar":1,"lastBar":2,"passes":[1,3],"lastBar2":null}]},)"
                  R"({"endings":[]}],"freeTexts":[{"id":"a","position":{"dx":1,"dy":-0.0,"dz":1},"size":"large",)"
                  R"("linkedBeatPos":0.25,"linkedOffset":{"dx":0,"dy":2},"isChordTextblock":true,"text":null}])"),
         Direct::reads},
        {"the older volta form", songFile(R"("voltaPairs":[{"volta1FirstBar":1,"volta1LastBar":1,"volta2FirstBar":2.5,)"
                                          R"("volta2LastBar":2,"volta2LastBar2":4,"volta1FirstBar2":null}])"),
         Direct::reads},
        {"the older volta form beside a list of endings",
         songFile(R"("voltaPairs":[{"volta1FirstBar":1,"endings":[{"firstBar":3,"lastBar":3}],"volta2LastBar":2}])"),
         Direct::reads},
        {"an editor state", songFile("", R"(,"editorState":{"zoomLevel":1.5,"instrumentPatch":1e10,"globalModus":"modeB",)"
                                         R"("loopEnabled":true,"other":[],"countInBars":null})"),
         Direct::reads},
        {"an editor state of a wrong type", songFile("", R"(,"editorState":{"zoomLevel":true})"), Direct::reads},
        {"an editor state that is no object", songFile("", R"(,"editorState":[])"), Direct::reads},
        {"a newer app, an older format", QByteArray(R"({"appVersion":"9","formatVersion":-3.5,"song":{}})"),
         Direct::reads},
        {"nesting at the limit", songFile(R"("x":)" + nested(62)), Direct::reads},
        {"white space around everything", QByteArray(" \t\r\n{ \"formatVersion\" : 1 , \"song\" : { } } \n"),
         Direct::reads},

        // Refused by the tree reader, so declined.
        {"nothing", QByteArray(""), Direct::declines},
        {"white space only", QByteArray(" \n"), Direct::declines},
        {"cut off", QByteArray(R"({"formatVersion":1,"song":{"bars":[{})"), Direct::declines},
        {"no object", QByteArray("[]"), Direct::declines},
        {"no format version", QByteArray(R"({"song":{}})"), Direct::declines},
        {"a null format version", QByteArray(R"({"formatVersion":null,"song":{}})"), Direct::declines},
        {"a newer format", QByteArray(R"({"formatVersion":2,"song":{}})"), Direct::declines},
        {"no song", QByteArray(R"({"formatVersion":1,"song":[]})"), Direct::declines},
        {"text after the value", songFile("", "") + " x", Direct::declines},
        {"a NUL byte after the value", songFile("") + QByteArray(1, '\0'), Direct::declines},
        {"nesting beyond the limit", songFile(R"("x":)" + nested(63)), Direct::declines},
        {"a lone high surrogate", songFile(R"("title":"\ud834x")"), Direct::declines},
        {"a lone low surrogate", songFile(R"("title":"\udd1e")"), Direct::declines},
        {"a short escape", songFile(R"("title":"\u12")"), Direct::declines},
        {"an unknown escape", songFile(R"("title":"\x41")"), Direct::declines},
        {"a raw control character", songFile("\"title\":\"a\tb\""), Direct::declines},
        {"an overlong form", songFile("\"title\":\"\xC0\x80\""), Direct::declines},
        {"an encoded surrogate", songFile("\"title\":\"\xED\xA0\x80\""), Direct::declines},
        {"beyond U+10FFFF", songFile("\"title\":\"\xF4\x90\x80\x80\""), Direct::declines},
        {"a cut sequence", songFile("\"title\":\"\xE2\x82\""), Direct::declines},
        {"a leading zero", songFile(R"("tempoBpm":01)"), Direct::declines},
        {"a point without digits", songFile(R"("tempoBpm":1.)"), Direct::declines},
        {"a plus sign", songFile(R"("tempoBpm":+1)"), Direct::declines},
        {"a bare minus", songFile(R"("tempoBpm":-)"), Direct::declines},
        {"a cut literal", barFile(R"("hidden":tru)"), Direct::declines},
        {"a trailing comma", barFile(R"("hidden":true,)"), Direct::declines},
        {"a text for a number", songFile(R"("tempoBpm":"120")"), Direct::declines},
        {"a number for a text", songFile(R"("title":1)"), Direct::declines},
        {"a chord without its start", barFile(R"("chordBars":[{"lengthBeats":1,"startBeat":null}])"),
         Direct::declines},
        {"a bar that is no object", songFile(R"("bars":[[]])"), Direct::declines},
        {"a repeat count with a fraction", barFile(R"("repeatCount":2.0)"), Direct::declines},
        {"an offset without dy", barFile(R"("segnoOffset":{"dx":1})"), Direct::declines},
        {"a free text without position", songFile(R"("freeTexts":[{"id":"a"}])"), Direct::declines},
        {"the older volta form, a bar missing", songFile(R"("voltaPairs":[{"volta1FirstBar":1,"volta1LastBar":1,)"
                                                         R"("volta2FirstBar":2,"volta2LastBar":null}])"),
         Direct::declines},
        {"an old tie of another type", barFile(R"("notes":[{"startBeat":0,"lengthBeats":1,"tiedToNext":1}])"),
         Direct::declines},

        // Read by the tree reader by rules left to it.
        {"a key given twice", songFile(R"("title":"a","title":"b")"), Direct::declines},
        {"a key given twice, the last null", barFile(R"("hidden":true,"hidden":null)"), Direct::declines},
        {"a line given twice", songFile(R"("lineAutoChordNotes":{"1":"root","01":"triad","1":"none"})"),
         Direct::declines},
        {"a byte order mark", QByteArray("\xEF\xBB\xBF") + songFile(""), Direct::declines},
        {"a real too large for a double", songFile(R"("tempoBpm":1e400)"), Direct::declines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This calls the direct reader alone, so a decline is visible here; through VrnFile it
        // would be hidden, since the result is the same either way.
        const std::optional<VrnDocument> direct = readSongFileDirect(c.text);
        const std::string tree = throughTree(c.text);
        // The tree's result is printed on a mismatch, because it shows whether the text was a
        // readable song or which refusal it met.
        EXPECT_EQ(direct.has_value(), c.direct == Direct::reads) << tree;
        // A declined text has no document to compare, and dereferencing the empty optional would
        // be undefined behaviour. Its reading is covered by the check below.
        if (direct) {
            EXPECT_EQ(song_dump::dump(*direct), tree);
        }
        // Runs for declined texts too. For the title given twice, the direct reader returns
        // nothing and VrnFile still has to give the tree reader's song; for a lone surrogate it
        // has to give the tree reader's refusal, word for word.
        EXPECT_EQ(throughVrnFile(c.text), tree);
    }
}

// What the dump compares must itself tell values apart, or the table above would pass on anything.
TEST(VrnDirectReaderTest, TheDumpTellsApartWhatTheReadersMustKeepApart)
{
    // Goes through throughTree, so a text refused by mistake would yield a refusal string instead
    // of a dump. Both texts of a pair therefore have to be readable for the comparison to mean
    // anything.
    const auto dumpOf = [](const char* text) { return throughTree(QByteArray(text)); };
    // Each pair differs in one thing that a loose comparison would lose: the sign of zero, which
    // == on doubles ignores; an empty label against no label; an empty editor state against none;
    // and a text held as a further verse against the same text held as the lyrics.
    const std::vector<std::pair<const char*, const char*>> differing = {
        {R"({"formatVersion":1,"song":{"bars":[{"chordBars":[{"startBeat":0.0,"lengthBeats":1}]}]}})",
         R"({"formatVersion":1,"song":{"bars":[{"chordBars":[{"startBeat":-0.0,"lengthBeats":1}]}]}})"},
        {R"({"formatVersion":1,"song":{"bars":[{"sectionLabel":""}]}})", R"({"formatVersion":1,"song":{"bars":[{}]}})"},
        {R"({"formatVersion":1,"song":{},"editorState":{}})", R"({"formatVersion":1,"song":{}})"},
        {R"({"formatVersion":1,"song":{"bars":[{"moreVerses":["a"]}]}})",
         R"({"formatVersion":1,"song":{"bars":[{"lyrics":"a"}]}})"},
    };
    for (const auto& [one, other] : differing) {
        SCOPED_TRACE(one);
        // Equal dumps here would mean that the comparison in the table cannot notice a reader
        // mixing up these two values.
        EXPECT_NE(dumpOf(one), dumpOf(other));
    }
}

}  // namespace

}  // namespace vrn_direct_reader_test
