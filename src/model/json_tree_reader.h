#pragma once

#include <QByteArrayView>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// A JSON document whose objects keep their members in the order of the text.
using JsonTree = nlohmann::ordered_json;

// Reads the UTF-8 text into root, in time linear in the size of the text however wide or deep its
// objects are. The whole byte range is the document: only white space may follow the value. As with
// nlohmann, a repeated key keeps its first place and takes the last value. Returns the parser's message
// when the text is not valid JSON; root is then unspecified.
std::optional<std::string> readJsonTree(QByteArrayView utf8, JsonTree& root);
