#pragma once

#include <QByteArrayView>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// A JSON document whose objects keep their members in the order of the text.
using JsonTree = nlohmann::ordered_json;

// Lists and objects inside one another at most this deep, the outermost value counting as 1. Every
// open level costs memory until it closes, so a text of nothing but brackets would take hundreds of
// megabytes before it could be refused; the files this reader serves are a few levels deep.
inline constexpr int kJsonMaxDepth = 64;

// Values (every number, text, truth value, null, list and object) at most this many in one document.
// Each costs the tree some hundred bytes and the reading about a microsecond, so that a text of nothing
// but empty objects would take gigabytes and many seconds within the size a song file may have; the
// files this reader serves hold far fewer (the largest song the program saves, a hundred thousand bars
// with chords, notes and lyrics, some 1.6 million).
inline constexpr qsizetype kJsonMaxValues = 2'000'000;

struct JsonReadError {
    enum class Kind {
        syntax,         // not valid JSON
        tooDeep,        // valid so far, but nested deeper than kJsonMaxDepth
        tooManyValues,  // valid so far, but with more than kJsonMaxValues values
    };
    Kind kind = Kind::syntax;
    std::string message;  // the parser's message, in English
    std::optional<std::size_t> position{};  // bytes read when the parser stopped, where it says
};

// Reads the UTF-8 text into root, in time linear in the size of the text however wide its objects
// are. The whole byte range is the document: only white space may follow the value. As with nlohmann,
// a repeated key keeps its first place and takes the last value. A text nested deeper than
// kJsonMaxDepth is refused as soon as the parser opens the level too many, one with more than
// kJsonMaxValues values as soon as it meets the value too many. On failure root is unspecified.
std::optional<JsonReadError> readJsonTree(QByteArrayView utf8, JsonTree& root);
