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

struct JsonReadError {
    enum class Kind {
        syntax,   // not valid JSON
        tooDeep,  // valid so far, but nested deeper than kJsonMaxDepth
    };
    Kind kind = Kind::syntax;
    std::string message;  // the parser's message, in English
    std::optional<std::size_t> position{};  // bytes read when the parser stopped, where it says
};

// Reads the UTF-8 text into root, in time linear in the size of the text however wide its objects
// are. The whole byte range is the document: only white space may follow the value. As with nlohmann,
// a repeated key keeps its first place and takes the last value. A text nested deeper than
// kJsonMaxDepth is refused as soon as the parser opens the level too many. On failure root is
// unspecified.
std::optional<JsonReadError> readJsonTree(QByteArrayView utf8, JsonTree& root);
