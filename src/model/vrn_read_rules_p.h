#pragma once

// What both readers of the song file do with a value once they hold it: the tree reader, which reads any
// file and words every refusal, and the direct reader, which reads the common file straight from its
// text. Kept in one place so that the two cannot drift apart.

#include "model/vrn_file.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace vrn_read_rules {

// The time signatures the program makes: numerators 1 … 32 over 1, 2, 4, 8, 16 or 32. Any other
// number from a file would give bars of no, negative or absurd length, which neither the layout nor
// the compass cursor nor playback can walk: it is not taken.
inline bool takenTimeSigNumerator(int n) { return n >= 1 && n <= VrnValueRanges::kMaxTimeSigPart; }
inline bool takenTimeSigDenominator(int d)
{
    return d >= 1 && d <= VrnValueRanges::kMaxTimeSigPart && (d & (d - 1)) == 0;
}

// Every number of the song held to its range (VrnValueRanges), each kind of value by one rule of
// vrn_read_rules.cpp; bars, chords and notes that already keep to their ranges stay the same objects.
// A repeat start stored on a bar other than the first becomes the barline the program writes for it:
// the end barline of the bar before. Throws VrnFormatError where a note or chord has no place in its
// bar (noteOutsideBar, chordOutsideBar, with the bar).
void holdSongValues(Song& song);
// The editor state's numbers held alike; a value that cannot mean anything becomes none, so that the
// setting keeps its own.
void holdEditorStateValues(VrnEditorState& state);

// A file with more bars than a song may have is refused, by both readers with the same error.
[[noreturn]] inline void throwTooManyBars()
{
    throw VrnTooManyBarsError(
        QStringLiteral("Ungültige Song-Datei (mehr als %1 Takte)").arg(VrnFile::kMaxBars));
}

// A JSON number as int: the integer part towards zero, saturated to the range of int; never undefined.
inline int saturatedInt(std::int64_t number)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    return number > kMax ? kMax : number < kMin ? kMin : static_cast<int>(number);
}

inline int saturatedInt(std::uint64_t number)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    return number > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<int>(number);
}

inline int saturatedInt(double real)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const double number = std::trunc(real);
    if (std::isnan(number)) {
        return 0;
    }
    if (number >= static_cast<double>(kMax)) {
        return kMax;
    }
    if (number <= static_cast<double>(kMin)) {
        return kMin;
    }
    return static_cast<int>(number);
}

// The text cut to its bound. Only as many bytes are decoded as the bound can need: at most four per
// code unit kept, since no character takes more bytes than that, nor fewer than one code unit. The
// file's UTF-8 is valid (the parser checks it), so the characters before the cut decode whole; a
// character cut in two by the byte count lies behind the bound and goes with the rest.
inline QString boundedText(std::string_view utf8, qsizetype limit)
{
    const auto bytes = static_cast<qsizetype>(utf8.size());
    if (bytes <= limit) {
        return QString::fromUtf8(utf8.data(), bytes);
    }
    QString out = QString::fromUtf8(utf8.data(), std::min(bytes, 4 * limit));
    if (out.size() > limit) {
        out.truncate(cutBeforeCharacter(out, limit));
    }
    return out;
}

// A whole decimal number, with an optional sign and surrounding white space; saturated to int.
inline std::optional<int> parseLineIndex(std::string_view key)
{
    const QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())).trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    if (pos == text.size()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
    for (; pos < text.size(); ++pos) {
        const char16_t unit = text[pos].unicode();
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
        magnitude = std::min<std::int64_t>(magnitude * 10 + (unit - u'0'), kLimit);
    }
    if (negative) {
        return static_cast<int>(-magnitude);
    }
    return static_cast<int>(std::min<std::int64_t>(magnitude, std::numeric_limits<int>::max()));
}

}  // namespace vrn_read_rules
