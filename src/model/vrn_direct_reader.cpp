/*
 * Reads the JSON text of a song file straight into a VrnDocument, in one pass and without building
 * a tree first. members() matches each key to a table and hands its index to the record readers,
 * which take their values from the same cursor, so every value has to be consumed exactly once and
 * in file order. Anything the reader leaves to the tree reader throws DirectReadDeclined, which
 * readSongFileDirect() turns into an empty result. The numbers of the song are brought into range
 * at the very end, once the whole text has been accepted.
 */
#include "model/vrn_direct_reader_p.h"

#include "model/enum_names.h"
#include "model/finite_real_p.h"
#include "model/json_tree_reader.h"
#include "model/vrn_read_rules_p.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace en = enum_names;

// Its own namespace: the unity build compiles this file together with others of the model, whose names
// (NoteKey, …) these would otherwise meet.
namespace vrn_direct {

using namespace std::string_view_literals;

namespace {

// Thrown inside the reader only, where it meets anything it leaves to the tree reader.
struct DirectReadDeclined {};

// Marked noreturn so that functions with a result, such as boolean() and string(), can end in this
// call without a return after it.
[[noreturn]] void declineDirectRead()
{
    throw DirectReadDeclined{};
}

// A JSON number as the tree reader's parser holds it: a text without fraction or exponent is a signed
// integer when it has a minus, an unsigned one when not, and a real when it does not fit either.
struct DirectNumber {
    enum class Kind { integer, unsignedInteger, real };
    Kind kind = Kind::integer;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0.0;

    // An integer beyond 2^53 may be rounded here, as a double cannot hold each of them.
    double toDouble() const
    {
        switch (kind) {
        case Kind::integer:
            return static_cast<double>(integer);
        case Kind::unsignedInteger:
            return static_cast<double>(unsignedInteger);
        case Kind::real:
            break;
        }
        return real;
    }

    // Each kind is narrowed from the type it was parsed into, so a large integer is not rounded
    // through a double on its way to int.
    int toInt() const
    {
        switch (kind) {
        case Kind::integer:
            return vrn_read_rules::saturatedInt(integer);
        case Kind::unsignedInteger:
            return vrn_read_rules::saturatedInt(unsignedInteger);
        case Kind::real:
            break;
        }
        return vrn_read_rules::saturatedInt(real);
    }
};

// The members of an object that the reader knows, by their place in its key table: those met (a key
// given twice is declined) and those met with a value other than null (a null member counts as missing).
struct MembersMet {
    // One bit per key, at the key's index in its table. After "modus": null the bit is set in
    // named but not in valued, so has() says no and named_() says yes.
    std::uint64_t named = 0;
    std::uint64_t valued = 0;
    bool has(int id) const { return (valued >> id) & 1U; }
    bool named_(int id) const { return (named >> id) & 1U; }
};

// The place of a key in its table, or -1 for a key the table does not hold. The key is compared as
// decoded text, so one written with escapes in the file still matches.
template <size_t N>
int keyIndex(const std::array<std::string_view, N>& keys, std::string_view key)
{
    // The index becomes a bit number in the 64-bit masks of MembersMet; a 65th key would have no
    // bit of its own.
    static_assert(N <= 64);
    for (size_t i = 0; i < N; ++i) {
        if (keys[i] == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The enumerators are the indices into kSongKeys, so both lists must keep the same order. A new
// key goes into both at the same place: swapping two names in one of them would send a value into
// the wrong field with no complaint from the compiler.
enum SongKey {
    kSongTitle,
    kSongComposer,
    kSongPlayStyle,
    kSongTempoBpm,
    kSongFeel,
    kSongTimeSigNumerator,
    kSongTimeSigDenominator,
    kSongKeySigSharps,
    kSongKeySigFlats,
    kSongKeyName,
    kSongClef,
    kSongBars,
    kSongBarsPerLine,
    kSongFirstLineBarsPerLine,
    kSongModus,
    kSongStyle,
    kSongVoltaPairs,
    kSongFreeTexts,
    kSongAutoChordNotesMode,
    kSongLineAutoChordNotes,
    kSongTranspose,
    kSongManualLineBreaks,
};
// The array takes its size from the names listed, so an entry left out still compiles. "tempoBpm"
// stands at index 3, which is kSongTempoBpm, and that is the id readSong() receives for it.
constexpr std::array kSongKeys{"title"sv,
                               "composer"sv,
                               "playStyle"sv,
                               "tempoBpm"sv,
                               "feel"sv,
                               "timeSigNumerator"sv,
                               "timeSigDenominator"sv,
                               "keySigSharps"sv,
                               "keySigFlats"sv,
                               "keyName"sv,
                               "clef"sv,
                               "bars"sv,
                               "barsPerLine"sv,
                               "firstLineBarsPerLine"sv,
                               "modus"sv,
                               "style"sv,
                               "voltaPairs"sv,
                               "freeTexts"sv,
                               "autoChordNotesMode"sv,
                               "lineAutoChordNotes"sv,
                               "transpose"sv,
                               "manualLineBreaks"sv};

// Same rule as for the song keys: the order must match kBarKeys. The 29 entries leave room in the
// 64 bits that MembersMet has.
enum BarKey {
    kBarChordBars,
    kBarNotes,
    kBarLyrics,
    kBarMoreVerses,
    kBarModus,
    kBarShowNotation,
    kBarSlashes,
    kBarBindingOverride,
    kBarEndBarline,
    kBarLeadingRepeat,
    kBarBreakAfter,
    kBarFineMarker,
    kBarSegnoMarker,
    kBarCodaMarker,
    kBarHidden,
    kBarRepeatPrevBar,
    kBarRepeatCount,
    kBarJumpInstruction,
    kBarSectionLabel,
    kBarSectionLabelOffset,
    kBarSectionLabelSize,
    kBarAutoChordNotesMode,
    kBarJumpInstructionOffset,
    kBarSegnoOffset,
    kBarCodaOffset,
    kBarFineOffset,
    kBarTimeSigNum,
    kBarTimeSigDen,
    kBarMultiRestCount,
};
constexpr std::array kBarKeys{"chordBars"sv,
                              "notes"sv,
                              "lyrics"sv,
                              "moreVerses"sv,
                              "modus"sv,
                              "showNotation"sv,
                              "slashes"sv,
                              "bindingOverride"sv,
                              "endBarline"sv,
                              "leadingRepeat"sv,
                              "breakAfter"sv,
                              "fineMarker"sv,
                              "segnoMarker"sv,
                              "codaMarker"sv,
                              "hidden"sv,
                              "repeatPrevBar"sv,
                              "repeatCount"sv,
                              "jumpInstruction"sv,
                              "sectionLabel"sv,
                              "sectionLabelOffset"sv,
                              "sectionLabelSize"sv,
                              "autoChordNotesMode"sv,
                              "jumpInstructionOffset"sv,
                              "segnoOffset"sv,
                              "codaOffset"sv,
                              "fineOffset"sv,
                              "timeSigNum"sv,
                              "timeSigDen"sv,
                              "multiRestCount"sv};

enum ChordKey { kChordStartBeat, kChordLengthBeats, kChordText, kChordPreExtension, kChordHide, kChordBow, kChordCtId };
constexpr std::array kChordKeys{"startBeat"sv,       "lengthBeats"sv, "chord"sv, "preExtension"sv,
                                "hideInPrintMode"sv, "bowToNext"sv,   "ctId"sv};

// kNoteBow and kNoteTiedToNext are two ways to write the same thing; note() decides between them
// after the whole object is read.
enum NoteKey {
    kNoteStartBeat,
    kNoteLengthBeats,
    kNoteIsRest,
    kNotePitchMidi,
    kNoteBow,
    kNoteTiedToNext,
    kNoteTupletRatio,
    kNoteTupletIndex,
    kNoteForcedAcc,
};
constexpr std::array kNoteKeys{"startBeat"sv,  "lengthBeats"sv, "isRest"sv,      "pitchMidi"sv, "bowToNext"sv,
                               "tiedToNext"sv, "tupletRatio"sv, "tupletIndex"sv, "forcedAcc"sv};

enum OffsetKey { kOffsetDx, kOffsetDy };
constexpr std::array kOffsetKeys{"dx"sv, "dy"sv};

// A pair as a list of endings, or in the older form of two endings by their bars.
enum VoltaPairKey {
    // kPairEndings has to stay apart from the others: voltaPair() treats every other key of this
    // table as a whole number of the older form, so a new key of another type needs its own branch
    // there.
    kPairEndings,
    kPairVolta1FirstBar,
    kPairVolta1LastBar,
    kPairVolta2FirstBar,
    kPairVolta2LastBar,
    kPairVolta1FirstBar2,
    kPairVolta1LastBar2,
    kPairVolta2FirstBar2,
    kPairVolta2LastBar2,
};
constexpr std::array kVoltaPairKeys{"endings"sv,         "volta1FirstBar"sv,  "volta1LastBar"sv,
                                    "volta2FirstBar"sv,  "volta2LastBar"sv,   "volta1FirstBar2"sv,
                                    "volta1LastBar2"sv,  "volta2FirstBar2"sv, "volta2LastBar2"sv};

enum EndingKey { kEndingFirstBar, kEndingLastBar, kEndingFirstBar2, kEndingLastBar2, kEndingPasses };
constexpr std::array kEndingKeys{"firstBar"sv, "lastBar"sv, "firstBar2"sv, "lastBar2"sv, "passes"sv};

enum FreeTextKey {
    kTextId,
    kTextPosition,
    kTextText,
    kTextSize,
    kTextLinkedBarIdx,
    kTextLinkedBeatPos,
    kTextLinkedOffset,
    kTextIsChordTextblock,
};
constexpr std::array kFreeTextKeys{"id"sv,           "position"sv,      "text"sv,         "size"sv,
                                   "linkedBarIdx"sv, "linkedBeatPos"sv, "linkedOffset"sv, "isChordTextblock"sv};

// editorState() checks types by these names and takes any key it does not list as a boolean. A new
// key with a number or a text has to be added to its first switch as well as to the second.
enum EditorKey {
    kEditorSubdivisions,
    kEditorCountIn,
    kEditorZoomLevel,
    kEditorInstrumentPatch,
    kEditorGlobalModus,
    kEditorMetronomeOn,
    kEditorAutoChordOn,
    kEditorOwnNotesAudioOn,
    kEditorShowNotationInModeA,
    kEditorShowNotationInModeB,
    kEditorSlashesActive,
    kEditorZoomFitMode,
    kEditorLoopEnabled,
    kEditorRepeatPlayback,
};
constexpr std::array kEditorKeys{"subdivisionsPerBeat"sv, "countInBars"sv,         "zoomLevel"sv,
                                 "instrumentPatch"sv,     "globalModus"sv,         "metronomeOn"sv,
                                 "autoChordOn"sv,         "ownNotesAudioOn"sv,     "showNotationInModeA"sv,
                                 "showNotationInModeB"sv, "slashesActive"sv,       "zoomFitMode"sv,
                                 "loopEnabled"sv,         "repeatPlayback"sv};

// The tree of calls starts from these three keys; formatVersion and song must be there,
// editorState may be missing.
enum RootKey { kRootFormatVersion, kRootSong, kRootEditorState };
constexpr std::array kRootKeys{"formatVersion"sv, "song"sv, "editorState"sv};

// Reads the text once, front to back. Every value is checked as strictly as the tree reader's parser
// checks it (a text it would refuse is declined here), and nesting deeper than the tree reader allows
// is declined at the level too many.
class DirectReader {
public:
    // Keeps two pointers into the caller's bytes and copies nothing, so the bytes must outlive the
    // reader. The end is known by end_ alone; no closing zero byte is needed.
    explicit DirectReader(QByteArrayView utf8)
        : p_(utf8.data())
        , end_(utf8.data() + utf8.size())
    {
    }

    // To be called once per reader, as it moves the cursor from the first byte to the last and
    // nothing sets it back.
    VrnDocument document()
    {
        VrnDocument document;
        std::optional<int> formatVersion;
        bool songRead = false;
        members(kRootKeys, [&](int id) {
            switch (id) {
            case kRootFormatVersion:
                formatVersion = number().toInt();
                // Set as soon as the version is met, because the bar limit in readSong() needs to
                // know it while the song is still being read. If the version comes after the song,
                // this is still false at that time.
                versionRead_ = *formatVersion <= VrnFile::kFormatVersion;
                break;
            case kRootSong:
                readSong(document.song);
                // Not reached for "song": null, which members() skips; such a file is declined
                // below like one without a song.
                songRead = true;
                break;
            case kRootEditorState:
                document.editorState = editorState();
                break;
            }
        });
        // White space may follow the closing brace; any other byte after it makes the text more
        // than one value and is declined.
        skipSpace();
        if (p_ != end_ || !formatVersion || *formatVersion > VrnFile::kFormatVersion || !songRead) {
            declineDirectRead();
        }
        // Held once the whole file is known to be one this reader reads, as the tree reader holds it.
        vrn_read_rules::holdSongValues(document.song);
        return document;
    }

private:
    // ---- the text

    void skipSpace()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // The first character of the next token.
    char next()
    {
        // Looks without taking: p_ stays on the character returned, so callers can choose by it
        // and then read the whole token. After this call *p_ may be read without another check
        // against end_.
        skipSpace();
        if (p_ == end_) {
            declineDirectRead();
        }
        return *p_;
    }

    // Goes through next(), so white space before the character is skipped. It therefore fits
    // between tokens but not inside a string or number.
    void take(char c)
    {
        if (next() != c) {
            declineDirectRead();
        }
        ++p_;
    }

    void enter()
    {
        // A depth of exactly kJsonMaxDepth is still read. object() and array() lower depth_ again
        // when they close; on a decline it stays raised, which does not matter as the reader is
        // given up.
        if (++depth_ > kJsonMaxDepth) {
            declineDirectRead();
        }
    }

    void literal(std::string_view word)
    {
        // The length is compared first, so that memcmp does not read past the end of the text.
        // What follows the word is left to the caller: for "truex" the word is taken, and the x is
        // then declined where a comma or closing bracket is due.
        if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
            declineDirectRead();
        }
        p_ += word.size();
    }

    bool isDigit() const { return p_ < end_ && *p_ >= '0' && *p_ <= '9'; }

    // At least one digit is needed, so "1.", "1e" and a lone minus are declined.
    void digits()
    {
        if (!isDigit()) {
            declineDirectRead();
        }
        while (isDigit()) {
            ++p_;
        }
    }

    // Walks the JSON grammar first to find where the number ends and what kind it is, and only
    // then converts the characters between start and p_. Checking the grammar by hand matters, as
    // from_chars alone would take texts that JSON does not allow, such as "012".
    DirectNumber number()
    {
        if (next() != '-' && !isDigit()) {
            declineDirectRead();
        }
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) {
            ++p_;
        }
        // After a leading zero no further digit is taken. For "012" the number ends after the 0,
        // and the caller declines the 1, which is no separator.
        if (p_ < end_ && *p_ == '0') {
            ++p_;
        } else {
            digits();
        }
        // Decided by how the number is written, not by its value: 2.0 and 2e0 are real, 2 is not.
        // The repeat count in readBar() depends on this.
        bool real = false;
        if (p_ < end_ && *p_ == '.') {
            real = true;
            ++p_;
            digits();
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            real = true;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) {
                ++p_;
            }
            digits();
        }
        DirectNumber out;
        if (!real) {
            if (negative) {
                // Takes the minus sign along. A value below the 64-bit range gives an error and
                // falls through to the conversion to real.
                const auto [end, error] = std::from_chars(start, p_, out.integer);
                if (error == std::errc() && end == p_) {
                    out.kind = DirectNumber::Kind::integer;
                    return out;
                }
            } else {
                // 18446744073709551615 still fits here; one more does not, and that number is then
                // read as a real.
                const auto [end, error] = std::from_chars(start, p_, out.unsignedInteger);
                if (error == std::errc() && end == p_) {
                    out.kind = DirectNumber::Kind::unsignedInteger;
                    return out;
                }
            }
        }
        // Out of range (far too large, or too small to be told from zero) is left to the tree reader.
        const auto [end, error] = std::from_chars(start, p_, out.real);
        // The end must match p_ as well, so that the converted part is exactly the part the
        // grammar accepted.
        if (error != std::errc() || end != p_) {
            declineDirectRead();
        }
        out.kind = DirectNumber::Kind::real;
        return out;
    }

    // Past a whole UTF-8 sequence that starts at p_, or declined: only well-formed sequences (no
    // overlong forms, no surrogates, nothing beyond U+10FFFF).
    void utf8Sequence()
    {
        // Gives 0 beyond the end of the text. As 0 lies in none of the ranges tested below, a
        // sequence cut off by the end of the file fails without a length check of its own.
        const auto byte = [this](std::ptrdiff_t i) -> unsigned {
            return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0U;
        };
        const unsigned lead = byte(0);
        const auto within = [&](std::ptrdiff_t i, unsigned low, unsigned high) {
            const unsigned b = byte(i);
            return b >= low && b <= high;
        };
        // Stays 0 for anything not well formed, including a lead byte that no branch names, such
        // as a stray continuation byte 0x80 or 0xFF.
        std::ptrdiff_t length = 0;
        // Starts at 0xC2 because 0xC0 and 0xC1 could only write characters below 0x80, which have
        // a one-byte form.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = within(1, 0x80, 0xBF) ? 2 : 0;
        } else if (lead == 0xE0) {
            // A second byte below 0xA0 would write a character below U+0800, which fits in two
            // bytes.
            length = within(1, 0xA0, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            length = within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) ? 3 : 0;
        } else if (lead == 0xED) {
            // 0xED 0xA0 would begin U+D800, the first surrogate, so the second byte ends at 0x9F.
            length = within(1, 0x80, 0x9F) && within(2, 0x80, 0xBF) ? 3 : 0;
        } else if (lead == 0xF0) {
            // 0xF0 0x90 0x80 0x80 is U+10000, the first character that needs four bytes; a lower
            // second byte would be overlong.
            length = within(1, 0x90, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            length = within(1, 0x80, 0xBF) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
        } else if (lead == 0xF4) {
            // 0xF4 0x8F 0xBF 0xBF is U+10FFFF, the last character there is.
            length = within(1, 0x80, 0x8F) && within(2, 0x80, 0xBF) && within(3, 0x80, 0xBF) ? 4 : 0;
        }
        if (length == 0) {
            declineDirectRead();
        }
        p_ += length;
    }

    unsigned hex4()
    {
        if (end_ - p_ < 4) {
            declineDirectRead();
        }
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= unsigned(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= unsigned(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= unsigned(c - 'A' + 10);
            } else {
                declineDirectRead();
            }
        }
        return value;
    }

    // Expects a code point up to U+10FFFF that is no surrogate, which escape() makes sure of
    // before calling. U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3
    // A9.
    static void appendUtf8(std::string& out, unsigned codePoint)
    {
        if (codePoint < 0x80) {
            out.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }

    // One escape after its backslash, appended to out decoded.
    void escape(std::string& out)
    {
        if (p_ == end_) {
            declineDirectRead();
        }
        const char c = *p_++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out.push_back(c);
            return;
        case 'b':
            out.push_back('\b');
            return;
        case 'f':
            out.push_back('\f');
            return;
        case 'n':
            out.push_back('\n');
            return;
        case 'r':
            out.push_back('\r');
            return;
        case 't':
            out.push_back('\t');
            return;
        case 'u':
            break;
        default:
            // Any letter other than those above is no JSON escape.
            declineDirectRead();
        }
        unsigned codePoint = hex4();
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            declineDirectRead();  // a low surrogate with no high one before it
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
                declineDirectRead();
            }
            p_ += 2;
            const unsigned low = hex4();
            if (low < 0xDC00 || low > 0xDFFF) {
                declineDirectRead();
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, codePoint);
    }

    // The string's UTF-8 text: a view into the file where it holds no escape, else decoded into
    // scratch (valid until the next string read into the same scratch).
    std::string_view string(std::string& scratch)
    {
        // Works in two stages: the first loop checks the bytes where they lie and returns a view
        // if it reaches the closing quote; the second takes over at the first backslash and builds
        // the decoded text in scratch. A caller that needs the text after reading further has to
        // copy it.
        take('"');
        const char* start = p_;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                const std::string_view text(start, static_cast<size_t>(p_ - start));
                ++p_;
                return text;
            }
            if (c == '\\') {
                break;
            }
            // JSON wants control characters escaped, so a raw line break or tab inside a string is
            // declined.
            if (c < 0x20) {
                declineDirectRead();
            }
            if (c >= 0x80) {
                utf8Sequence();
            } else {
                ++p_;
            }
        }
        // Brings over what the first loop has already checked, so the second loop need not start
        // again. If the first loop ran to the end without a quote, the second does not run at all
        // and the text is declined below.
        scratch.assign(start, p_);
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return scratch;
            }
            if (c == '\\') {
                ++p_;
                escape(scratch);
            } else if (c < 0x20) {
                declineDirectRead();
            } else if (c >= 0x80) {
                // utf8Sequence() moves p_ past the sequence, so its start is kept here to append
                // the same bytes.
                const char* sequence = p_;
                utf8Sequence();
                scratch.append(sequence, p_);
            } else {
                scratch.push_back(static_cast<char>(c));
                ++p_;
            }
        }
        declineDirectRead();
    }

    template <typename Member>
    void object(Member&& member)
    {
        // Counted before the brace is read, and on both ways out depth_ goes down again, the empty
        // object included.
        enter();
        take('{');
        if (next() == '}') {
            ++p_;
            --depth_;
            return;
        }
        for (;;) {
            const std::string_view key = string(keyScratch_);
            take(':');
            // The callback must read exactly one value. The key may be a view into keyScratch_,
            // which a nested object overwrites with its own keys, so it has to be used or copied
            // before the value is read.
            member(key);
            const char c = next();
            ++p_;
            if (c == '}') {
                break;
            }
            // After a comma the loop asks string() for the next key, so a comma right before the
            // closing brace is declined there.
            if (c != ',') {
                declineDirectRead();
            }
        }
        --depth_;
    }

    template <typename Item>
    void array(Item&& item)
    {
        enter();
        take('[');
        if (next() == ']') {
            ++p_;
            --depth_;
            return;
        }
        for (;;) {
            // item() must take exactly one value and leave p_ behind it, because the next token
            // has to be a comma or the closing bracket.
            item();
            const char c = next();
            ++p_;
            if (c == ']') {
                break;
            }
            if (c != ',') {
                declineDirectRead();
            }
        }
        --depth_;
    }

    // Goes through the same readers as known values, so a fault in the JSON of an unknown member
    // still declines the file. It calls itself for nested values, to a depth that enter() limits.
    // Both scratch texts may be overwritten on the way.
    void skipValue()
    {
        switch (next()) {
        case '{':
            object([this](std::string_view) { skipValue(); });
            return;
        case '[':
            array([this] { skipValue(); });
            return;
        case '"':
            string(textScratch_);
            return;
        case 't':
            literal("true");
            return;
        case 'f':
            literal("false");
            return;
        case 'n':
            literal("null");
            return;
        default:
            // Takes whatever is left: number() declines a character that cannot begin a number, so
            // this is also where a missing value ends up.
            number();
            return;
        }
    }

    // The members of an object: known ones (by their place in keys) handed to known with their value
    // still to read, others skipped. A null value counts as missing and is skipped here.
    template <size_t N, typename Known>
    MembersMet members(const std::array<std::string_view, N>& keys, Known&& known)
    {
        MembersMet met;
        if (next() != '{') {
            declineDirectRead();
        }
        object([&](std::string_view key) {
            const int id = keyIndex(keys, key);
            if (id < 0) {
                // Unknown keys leave no bit behind, so one of them given twice is not noticed here
                // and both values are skipped.
                skipValue();
                return;
            }
            const std::uint64_t bit = std::uint64_t(1) << id;
            if (met.named & bit) {
                declineDirectRead();  // the tree reader keeps the first place and the last value
            }
            // Marked before the test for null, so that a key given once with null and once with a
            // value counts as given twice.
            met.named |= bit;
            // No JSON value but null begins with n; literal() then checks the whole word.
            if (next() == 'n') {
                literal("null");
                return;
            }
            met.valued |= bit;
            // known() has to read the value in each of its cases. A key added to a table without a
            // case would leave the value unread, and the file would be declined at the next
            // separator.
            known(id);
        });
        return met;
    }

    // ---- values as the song file's reader takes them; any other type is declined

    double real() { return finiteOrZero(number().toDouble()); }
    // Takes numbers with a fraction too; where a whole number is demanded, as for the repeat
    // count, the caller looks at the kind itself.
    int integer() { return number().toInt(); }

    bool boolean()
    {
        if (next() == 't') {
            literal("true");
            return true;
        }
        // p_ already stands on the token, as next() above has skipped the white space and checked
        // the end.
        if (*p_ == 'f') {
            literal("false");
            return false;
        }
        declineDirectRead();
    }

    // A lead sheet repeats its short texts (chord names, syllables, labels) from bar to bar: a short
    // text read a moment ago is shared with it, as QString shares text, rather than allocated again.
    // A table of fixed size keeps what the last texts were, so no file can make it grow.
    QString text(qsizetype limit)
    {
        // The view may lie in textScratch_, so it must be turned into a QString before the next
        // text is read.
        const std::string_view utf8 = string(textScratch_);
        // Short texts need no limit, as the assertion below shows; longer ones go through
        // boundedText() with the limit of their field. Empty texts must not reach the table: an
        // unused slot has an empty utf8 and would count as a match.
        if (utf8.empty() || utf8.size() > kSharedTextBytes) {
            return vrn_read_rules::boundedText(utf8, limit);
        }
        static_assert(kSharedTextBytes <= VrnTextBounds::kKeyName, "a shared text lies within every bound");
        // The hash picks one of the 512 slots. Two texts that fall on the same slot replace each
        // other, which costs the sharing but not the right result, as the full bytes are compared
        // next.
        SharedText& slot = sharedTexts_[std::hash<std::string_view>{}(utf8) % sharedTexts_.size()];
        if (slot.utf8 != utf8) {
            slot.utf8.assign(utf8);
            slot.text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        }
        // Returns a copy that shares its characters with the slot. When the slot is later given
        // another text, QStrings handed out before keep theirs.
        return slot.text;
    }

    template <typename E, size_t N>
    E name(const en::Table<E, N>& table, E fallback)
    {
        // A text that names nothing in the table gives the fallback, but a value that is no text
        // is declined by string(). anyName() is the milder form for fields where the type may be
        // anything.
        return en::fromName<E>(table, string(textScratch_)).value_or(fallback);
    }

    // Only a text naming a value counts; a value of any other type reads as the fallback.
    template <typename E, size_t N>
    E anyName(const en::Table<E, N>& table, E fallback)
    {
        if (next() != '"') {
            // The value still has to be read past, or the next separator would not be found.
            skipValue();
            return fallback;
        }
        return name(table, fallback);
    }

    Offset offset()
    {
        Offset out;
        const MembersMet met = members(kOffsetKeys, [&](int id) { (id == kOffsetDx ? out.dx : out.dy) = real(); });
        // Both coordinates are needed: {"dx": 3} and {"dx": 3, "dy": null} are declined alike, as
        // null does not count as a value.
        if (!met.has(kOffsetDx) || !met.has(kOffsetDy)) {
            declineDirectRead();
        }
        return out;
    }

    // ---- records

    ChordBar chord()
    {
        ChordBar chord;
        // The members may come in any order, so nothing can be judged until the object is closed;
        // the fields the file leaves out keep the defaults of ChordBar.
        const MembersMet met = members(kChordKeys, [&](int id) {
            switch (id) {
            case kChordStartBeat:
                chord.startBeat = real();
                break;
            case kChordLengthBeats:
                chord.lengthBeats = real();
                break;
            case kChordText:
                chord.chord = text(VrnTextBounds::kChord);
                break;
            case kChordPreExtension:
                chord.preExtension = real();
                break;
            case kChordHide:
                chord.hideInPrintMode = boolean();
                break;
            case kChordBow:
                // A bow of the wrong type, such as a number, reads as none instead of declining
                // the file.
                chord.bowToNext = anyName(en::kBowToNext, BowToNext::none);
                break;
            case kChordCtId:
                chord.ctId = text(VrnTextBounds::kId);
                break;
            }
        });
        // Start and length have no default that would make sense, so a chord without either is
        // left to the tree reader.
        if (!met.has(kChordStartBeat) || !met.has(kChordLengthBeats)) {
            declineDirectRead();
        }
        return chord;
    }

    Note note()
    {
        Note note;
        // Held aside because bowToNext may still follow in the object. {"tiedToNext": true} alone
        // makes a tie; with a bowToNext in either order the older key has no effect.
        std::optional<bool> tiedToNext;
        const MembersMet met = members(kNoteKeys, [&](int id) {
            switch (id) {
            case kNoteStartBeat:
                note.startBeat = real();
                break;
            case kNoteLengthBeats:
                note.lengthBeats = real();
                break;
            case kNoteIsRest:
                note.isRest = boolean();
                break;
            case kNotePitchMidi:
                note.pitchMidi = integer();
                break;
            case kNoteBow:
                note.bowToNext = anyName(en::kBowToNext, BowToNext::none);
                break;
            case kNoteTiedToNext:
                tiedToNext = boolean();
                break;
            case kNoteTupletRatio:
                note.tupletRatio = integer();
                break;
            case kNoteTupletIndex:
                note.tupletIndex = integer();
                break;
            case kNoteForcedAcc:
                note.forcedAcc = integer();
                break;
            }
        });
        if (!met.has(kNoteStartBeat) || !met.has(kNoteLengthBeats)) {
            declineDirectRead();
        }
        // The "bowToNext" key alone decides, null included; the older "tiedToNext" only without it.
        if (!met.named_(kNoteBow) && tiedToNext.value_or(false)) {
            note.bowToNext = BowToNext::tie;
        }
        return note;
    }

    std::vector<QString> verses()
    {
        std::vector<QString> out;
        if (next() != '[') {
            skipValue();
            return out;
        }
        array([&] {
            // Three further verses are kept; those after them are read past, so their JSON is
            // still checked.
            if (out.size() == 3) {
                skipValue();
            } else if (next() == '"') {
                out.push_back(text(VrnTextBounds::kLyrics));
            } else {
                skipValue();
                // An entry that is no text keeps its place as an empty verse, so that the next
                // does not move up: "a", null, "b" gives "a", empty, "b".
                out.emplace_back();
            }
        });
        trimTrailingEmptyVerses(out);
        return out;
    }

    void readBar(Bar& bar)
    {
        // Both numbers wait here until the bar is read, as either may come first or be missing.
        // With a numerator alone the bar's own signature is left as it was.
        std::optional<int> timeSigNum;
        std::optional<int> timeSigDen;
        members(kBarKeys, [&](int id) {
            switch (id) {
            case kBarChordBars:
                if (next() != '[') {
                    declineDirectRead();
                }
                // Clearing keeps the memory of the bar before, so that the vector does not grow
                // from nothing for each bar. The same goes for noteScratch_ below.
                chordScratch_.clear();
                array([&] { chordScratch_.push_back(chord()); });
                // Chords are moved out of the scratch vector, which leaves emptied objects behind;
                // the next clear() removes them.
                bar.chordBars.assign(std::make_move_iterator(chordScratch_.begin()),
                                     std::make_move_iterator(chordScratch_.end()));
                break;
            case kBarNotes:
                if (next() != '[') {
                    declineDirectRead();
                }
                noteScratch_.clear();
                array([&] { noteScratch_.push_back(note()); });
                bar.notes.assign(noteScratch_.begin(), noteScratch_.end());
                break;
            case kBarLyrics:
                bar.lyrics = text(VrnTextBounds::kLyrics);
                break;
            case kBarMoreVerses:
                bar.moreVerses = verses();
                break;
            case kBarModus:
                // An unknown name counts as following the global setting; showNotation and slashes
                // do the same with theirs.
                bar.modus = name(en::kBarModus, BarModus::inheritFromGlobal);
                break;
            case kBarShowNotation:
                bar.showNotation = name(en::kBarShowNotation, BarShowNotation::inheritFromGlobal);
                break;
            case kBarSlashes:
                bar.slashes = name(en::kBarSlashes, BarSlashes::inheritFromGlobal);
                break;
            case kBarBindingOverride:
                bar.bindingOverride = boolean();
                break;
            case kBarEndBarline:
                bar.endBarline = name(en::kBarline, Barline::normal);
                break;
            case kBarLeadingRepeat:
                bar.leadingRepeat = boolean();
                break;
            case kBarBreakAfter:
                bar.breakAfter = boolean();
                break;
            case kBarFineMarker:
                bar.fineMarker = boolean();
                break;
            case kBarSegnoMarker:
                bar.segnoMarker = boolean();
                break;
            case kBarCodaMarker:
                bar.codaMarker = boolean();
                break;
            case kBarHidden:
                bar.hidden = boolean();
                break;
            case kBarRepeatPrevBar:
                bar.repeatPrevBar = boolean();
                break;
            case kBarRepeatCount: {
                // Only a JSON integer: a count written with a fraction part is refused.
                const DirectNumber count = number();
                // Goes by the writing: 2 is taken, 2.0 and 2e0 are declined, and so is a whole
                // number too large for 64 bits, which number() hands over as a real.
                if (count.kind == DirectNumber::Kind::real) {
                    declineDirectRead();
                }
                bar.repeatCount = count.toInt();
                break;
            }
            case kBarJumpInstruction:
                // Has no fallback, unlike the names above: a text that names no instruction leaves
                // the bar without one.
                bar.jumpInstruction = en::fromName<JumpInstruction>(en::kJumpInstruction, string(textScratch_));
                break;
            case kBarSectionLabel:
                bar.sectionLabel = text(VrnTextBounds::kSectionLabel);
                break;
            case kBarSectionLabelOffset:
                bar.sectionLabelOffset = offset();
                break;
            case kBarSectionLabelSize:
                bar.sectionLabelSize = name(en::kSectionLabelSize, SectionLabelSize::medium);
                break;
            case kBarAutoChordNotesMode:
                // An unknown name is the bar's own "none", not "follow the line".
                bar.autoChordNotesMode = name(en::kAutoChordNotesMode, AutoChordNotesMode::none);
                break;
            case kBarJumpInstructionOffset:
                bar.jumpInstructionOffset = offset();
                break;
            case kBarSegnoOffset:
                bar.segnoOffset = offset();
                break;
            case kBarCodaOffset:
                bar.codaOffset = offset();
                break;
            case kBarFineOffset:
                bar.fineOffset = offset();
                break;
            case kBarTimeSigNum:
                timeSigNum = integer();
                break;
            case kBarTimeSigDen:
                timeSigDen = integer();
                break;
            case kBarMultiRestCount:
                bar.multiRestCount = integer();
                break;
            }
        });
        // A change needs both numbers (which ones the program takes, vrn_read_rules holds).
        if (timeSigNum && timeSigDen) {
            bar.timeSigNum = timeSigNum;
            bar.timeSigDen = timeSigDen;
        }
    }

    VoltaEnding ending()
    {
        VoltaEnding ending;
        const MembersMet met = members(kEndingKeys, [&](int id) {
            switch (id) {
            case kEndingFirstBar:
                ending.firstBar = integer();
                break;
            case kEndingLastBar:
                ending.lastBar = integer();
                break;
            case kEndingFirstBar2:
                ending.firstBar2 = integer();
                break;
            case kEndingLastBar2:
                ending.lastBar2 = integer();
                break;
            case kEndingPasses:
                if (next() != '[') {
                    declineDirectRead();
                }
                // Each pass must be a number; a null in the list is declined, as the rule that
                // null counts as missing holds for members and not for list entries.
                array([&] { ending.passes.push_back(integer()); });
                break;
            }
        });
        // The second segment and the passes may be missing, but an ending needs a bar range.
        if (!met.has(kEndingFirstBar) || !met.has(kEndingLastBar)) {
            declineDirectRead();
        }
        return ending;
    }

    // Adds to the list itself instead of returning a pair, because an entry of the file may turn
    // out to give none.
    void voltaPair(std::vector<VoltaPair>& pairs)
    {
        std::vector<VoltaEnding> endings;
        // Indexed by VoltaPairKey, so that the key's id can be used as it is; the place of
        // kPairEndings stays empty.
        std::array<std::optional<int>, kVoltaPairKeys.size()> olderForm;
        const MembersMet met = members(kVoltaPairKeys, [&](int id) {
            if (id != kPairEndings) {
                // Read only without a list of endings; a value of another type is declined either way.
                olderForm[size_t(id)] = integer();
                return;
            }
            if (next() != '[') {
                declineDirectRead();
            }
            array([&] { endings.push_back(ending()); });
        });
        // Decided after the object is closed, so the list of endings wins wherever it stands among
        // the keys. "endings": null does not count as a list and leads to the older form.
        if (met.has(kPairEndings)) {
            // Everything that reads a pair starts from its first ending: a pair without one is dropped.
            if (!endings.empty()) {
                pairs.emplace_back(std::move(endings));
            }
            return;
        }
        // The four outer bars of the older form are needed, and one that is missing or null
        // declines the file. The bars of the second segments are passed on as they are, set or
        // not.
        const auto required = [&](VoltaPairKey key) {
            if (!olderForm[key]) {
                declineDirectRead();
            }
            return *olderForm[key];
        };
        // The order follows the two-ending constructor: values 4, 4, 5, 5 give a first ending on
        // bar 4 for pass 1 and a second on bar 5 for pass 2.
        pairs.emplace_back(required(kPairVolta1FirstBar), required(kPairVolta1LastBar), required(kPairVolta2FirstBar),
                           required(kPairVolta2LastBar), olderForm[kPairVolta1FirstBar2],
                           olderForm[kPairVolta1LastBar2], olderForm[kPairVolta2FirstBar2],
                           olderForm[kPairVolta2LastBar2]);
    }

    FreeTextAnnotation freeText()
    {
        FreeTextAnnotation annotation;
        const MembersMet met = members(kFreeTextKeys, [&](int id) {
            switch (id) {
            case kTextId:
                annotation.id = text(VrnTextBounds::kId);
                break;
            case kTextPosition:
                annotation.position = offset();
                break;
            case kTextText:
                annotation.text = text(VrnTextBounds::kFreeText);
                break;
            case kTextSize:
                annotation.size = name(en::kFreeTextSize, FreeTextSize::medium);
                break;
            case kTextLinkedBarIdx:
                annotation.linkedBarIdx = integer();
                break;
            case kTextLinkedBeatPos:
                annotation.linkedBeatPos = real();
                break;
            case kTextLinkedOffset:
                annotation.linkedOffset = offset();
                break;
            case kTextIsChordTextblock:
                annotation.isChordTextblock = boolean();
                break;
            }
        });
        // A text without an id or a place on the sheet is declined; an empty id still counts as
        // given.
        if (!met.has(kTextId) || !met.has(kTextPosition)) {
            declineDirectRead();
        }
        return annotation;
    }

    LineAutoChordNotes lineAutoChordNotes()
    {
        LineAutoChordNotes map;
        // Anything but an object reads as a map without entries, and the song is still read.
        if (next() != '{') {
            skipValue();
            return map;
        }
        // Keys that differ as texts may name the same line ("1", " 1"), so the order of the members
        // counts: a key given twice (which the tree reader keeps at its first place) is declined. The
        // keys are compared once the object is read, sorted, so that any number of them costs n log n.
        std::vector<std::string> keys;
        object([&](std::string_view key) {
            // Copied before the value is read: if the value is itself an object, skipping it may
            // overwrite the bytes behind key. The line index below is taken first for the same
            // reason.
            keys.emplace_back(key);
            const std::optional<int> line = vrn_read_rules::parseLineIndex(key);
            const AutoChordNotesMode mode = anyName(en::kAutoChordNotesMode, AutoChordNotesMode::none);
            // A key that is no line index has its value read and dropped, yet it still takes part
            // in the check for keys given twice.
            if (line) {
                map.set(*line, mode);
            }
        });
        std::sort(keys.begin(), keys.end());
        // Sorting has put equal keys side by side, so comparing neighbours finds any pair.
        if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
            declineDirectRead();
        }
        return map;
    }

    void readSong(Song& song)
    {
        // What members() returns is not looked at: no member of a song is required, and whatever
        // is missing keeps the default that Song gives it.
        members(kSongKeys, [&](int id) {
            switch (id) {
            case kSongTitle:
                song.title = text(VrnTextBounds::kTitle);
                break;
            case kSongComposer:
                song.composer = text(VrnTextBounds::kComposer);
                break;
            case kSongPlayStyle:
                song.playStyle = text(VrnTextBounds::kPlayStyle);
                break;
            case kSongTempoBpm:
                song.tempoBpm = integer();
                break;
            case kSongFeel:
                // The feel may be of any type and then reads as none, whereas clef, modus and
                // style are declined when they are no text.
                song.feel = anyName(en::kSongFeel, SongFeel::none);
                break;
            case kSongTimeSigNumerator:
                song.timeSigNumerator = integer();
                break;
            case kSongTimeSigDenominator:
                song.timeSigDenominator = integer();
                break;
            case kSongKeySigSharps:
                song.keySigSharps = integer();
                break;
            case kSongKeySigFlats:
                song.keySigFlats = integer();
                break;
            case kSongKeyName:
                song.keyName = text(VrnTextBounds::kKeyName);
                break;
            case kSongClef:
                song.clef = name(en::kClef, Clef::violin);
                break;
            case kSongBars:
                if (next() != '[') {
                    declineDirectRead();
                }
                array([&] {
                    // The bar too many ends the reading: the rest of the file is neither read nor built.
                    // Before a version this reader reads, the file is left to the tree reader, which
                    // refuses a newer file as such.
                    if (song.bars.size() >= size_t(VrnFile::kMaxBars)) {
                        // Also false when the version stands after the song, so such a file with
                        // too many bars is declined here instead of refused.
                        if (!versionRead_) {
                            declineDirectRead();
                        }
                        // Not the exception for declined texts, so readSongFileDirect() does not
                        // catch it and the refusal reaches its caller.
                        vrn_read_rules::throwTooManyBars();
                    }
                    // Joins the song after it has been read in full. If readBar() throws, the
                    // unfinished bar is released on the way out.
                    auto bar = std::make_shared<Bar>();
                    readBar(*bar);
                    song.bars.push_back(std::move(bar));
                });
                break;
            case kSongBarsPerLine:
                song.barsPerLine = integer();
                break;
            case kSongFirstLineBarsPerLine:
                song.firstLineBarsPerLine = integer();
                break;
            case kSongModus:
                song.modus = name(en::kSongModus, SongModus::modeA);
                break;
            case kSongStyle:
                song.style = name(en::kChordStyle, ChordStyle::balken);
                break;
            case kSongVoltaPairs:
                if (next() != '[') {
                    declineDirectRead();
                }
                array([&] { voltaPair(song.voltaPairs); });
                break;
            case kSongFreeTexts:
                if (next() != '[') {
                    declineDirectRead();
                }
                array([&] { song.freeTexts.push_back(freeText()); });
                break;
            case kSongAutoChordNotesMode:
                song.autoChordNotesMode = name(en::kAutoChordNotesMode, AutoChordNotesMode::none);
                break;
            case kSongLineAutoChordNotes:
                song.lineAutoChordNotes = lineAutoChordNotes();
                break;
            case kSongTranspose:
                song.transpose = integer();
                break;
            case kSongManualLineBreaks:
                song.manualLineBreaks = boolean();
                break;
            }
        });
    }

    // None for anything but a well-formed block: a member of another type spoils the whole block.
    std::optional<VrnEditorState> editorState()
    {
        if (next() != '{') {
            skipValue();
            return std::nullopt;
        }
        VrnEditorState state;
        // A wrong type is noted instead of declining the file, and the reading goes on to the end
        // of the block, because the cursor must stand behind it for the rest of the file.
        bool wellFormed = true;
        // A number that is not finite becomes no value here, while real() uses finiteOrZero() for
        // the fields of the song.
        const auto realOrNone = [](double number) {
            return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
        };
        members(kEditorKeys, [&](int id) {
            // The type is told from the first character alone, before anything is read, since a
            // wrong value has to be skipped from its beginning.
            const char first = next();
            const bool isNumber = first == '-' || (first >= '0' && first <= '9');
            const bool isBool = first == 't' || first == 'f';
            switch (id) {
            case kEditorSubdivisions:
            case kEditorCountIn:
            case kEditorZoomLevel:
            case kEditorInstrumentPatch:
                if (!isNumber) {
                    wellFormed = false;
                    skipValue();
                    return;
                }
                break;
            case kEditorGlobalModus:
                if (first != '"') {
                    wellFormed = false;
                    skipValue();
                    return;
                }
                break;
            // All keys not named above are switches and must be true or false; a 1 in place of
            // true spoils the block.
            default:
                if (!isBool) {
                    wellFormed = false;
                    skipValue();
                    return;
                }
                break;
            }
            // The type is settled by now, so the readers below can only decline text that is not
            // proper JSON, such as "tru".
            switch (id) {
            case kEditorSubdivisions:
                state.subdivisionsPerBeat = realOrNone(number().toDouble());
                break;
            case kEditorCountIn:
                state.countInBars = realOrNone(number().toDouble());
                break;
            case kEditorZoomLevel:
                state.zoomLevel = realOrNone(number().toDouble());
                break;
            case kEditorInstrumentPatch:
                state.instrumentPatch = number().toInt();
                break;
            case kEditorGlobalModus: {
                const std::string_view modus = string(textScratch_);
                // Copied into a QString at once, as the view does not outlast the next text read.
                // The name is kept as written and not looked up in a table here.
                state.globalModus = QString::fromUtf8(modus.data(), static_cast<qsizetype>(modus.size()));
                break;
            }
            case kEditorMetronomeOn:
                state.metronomeOn = boolean();
                break;
            case kEditorAutoChordOn:
                state.autoChordOn = boolean();
                break;
            case kEditorOwnNotesAudioOn:
                state.ownNotesAudioOn = boolean();
                break;
            case kEditorShowNotationInModeA:
                state.showNotationInModeA = boolean();
                break;
            case kEditorShowNotationInModeB:
                state.showNotationInModeB = boolean();
                break;
            case kEditorSlashesActive:
                state.slashesActive = boolean();
                break;
            case kEditorZoomFitMode:
                state.zoomFitMode = boolean();
                break;
            case kEditorLoopEnabled:
                state.loopEnabled = boolean();
                break;
            case kEditorRepeatPlayback:
                state.repeatPlayback = boolean();
                break;
            }
        });
        // "metronomeOn": 1 gives a document without editor state but with its song. A null member
        // does no such harm, as members() skips it before the types are checked.
        if (!wellFormed) {
            return std::nullopt;
        }
        // Applied here and not in document(), so that a block which is dropped is never adjusted.
        vrn_read_rules::holdEditorStateValues(state);
        return state;
    }

    // One slot of the table in text(). The two fields must be set together: utf8 is what a new
    // text is compared with, and text is what is handed out on a match.
    struct SharedText {
        std::string utf8;
        QString text;
    };
    // Counted in bytes of UTF-8. No text has more UTF-16 units than UTF-8 bytes, so 24 bytes make
    // at most 24 units in a QString, which is what the assertion in text() relies on.
    static constexpr size_t kSharedTextBytes = 24;

    // The next byte to read, never beyond end_. Every reading method moves this one cursor, so
    // their order of calls is the order of the file.
    const char* p_;
    const char* end_;
    // Objects and arrays open at this moment, skipped ones included.
    int depth_ = 0;
    bool versionRead_ = false;  // a format version this reader reads came before the song
    // Apart from textScratch_, so that reading a text value does not overwrite the key it belongs
    // to.
    std::string keyScratch_;
    std::string textScratch_;
    // Made once with all its 512 slots and never resized, so the reference to a slot in text()
    // stays good while the slot is filled.
    std::vector<SharedText> sharedTexts_ = std::vector<SharedText>(512);
    // A bar's chords and notes are gathered here and then copied into the bar at their exact count.
    std::vector<ChordBar> chordScratch_;
    std::vector<Note> noteScratch_;
};

}  // namespace

}  // namespace vrn_direct

// An empty result means that the text was declined, not that it is known to be faulty: a key given
// twice is enough. The caller then has to turn to the tree reader.
std::optional<VrnDocument> readSongFileDirect(QByteArrayView utf8)
{
    try {
        // The reader lasts for this one call, and the document it returns owns its texts, so
        // neither needs the bytes of the file afterwards.
        return vrn_direct::DirectReader(utf8).document();
    } catch (const vrn_direct::DirectReadDeclined&) {
        return std::nullopt;
    }
}
