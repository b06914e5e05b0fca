#include "model/json_tree_reader.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using Json = JsonTree;

namespace {

// Builds the ordered tree from the parser's events, in time linear in the size of the text. nlohmann's
// own builder grows each object in place: it looks every new member up by a linear search, and as the
// members of an ordered object cannot be moved, every growth of an object copies all that is nested in
// it. A file of a few hundred kilobytes could then take minutes to read. Here the members of an open
// object are gathered in a list of their own (with a hash index once it has more than a handful) and
// moved into the object when it closes. As with nlohmann, a repeated key keeps its first place and
// takes the last value.
class TreeBuilder {
public:
    explicit TreeBuilder(Json& root)
        : root_(root)
    {
    }

    // The parser's message when the text is not valid JSON.
    const std::string& error() const { return error_; }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }  // JSON text has no binary values

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }

    bool end_object()
    {
        Frame& frame = frames_.back();
        Json::object_t::Container& object = *frame.value->get_ptr<Json::object_t*>();
        object.reserve(frame.members.size());
        for (auto& [name, value] : frame.members) {
            object.emplace_back(std::move(name), std::move(value));
        }
        frames_.pop_back();
        return true;
    }

    bool end_array()
    {
        frames_.pop_back();
        return true;
    }

    bool key(Json::string_t& name)
    {
        Frame& frame = frames_.back();
        std::vector<Member>& members = frame.members;
        constexpr size_t kLinearLimit = 16;
        if (!frame.index && members.size() > kLinearLimit) {
            frame.index = std::make_unique<std::unordered_map<std::string, size_t>>();
            for (size_t i = 0; i < members.size(); ++i) {
                frame.index->emplace(members[i].first, i);
            }
        }
        size_t position = members.size();
        if (frame.index) {
            const auto found = frame.index->find(name);
            if (found != frame.index->end()) {
                position = found->second;
            } else {
                frame.index->emplace(name, position);
            }
        } else {
            for (size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    position = i;
                    break;
                }
            }
        }
        if (position == members.size()) {
            members.emplace_back(std::move(name), Json());
        }
        pending_ = &members[position].second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const Json::exception& error)
    {
        error_ = error.what();
        return false;
    }

private:
    using Member = std::pair<std::string, Json>;  // movable, unlike the members of an ordered object

    struct Frame {
        Json* value;
        std::vector<Member> members{};
        std::unique_ptr<std::unordered_map<std::string, size_t>> index{};
    };

    // Where a new value goes: the root, the end of the open list, or the member just named. A value
    // stays where it was put while anything nested in it is built.
    Json* place(Json&& value)
    {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json* container = frames_.back().value;
        if (container->is_array()) {
            Json::array_t& elements = *container->get_ptr<Json::array_t*>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *pending_ = std::move(value);
        return pending_;
    }

    bool put(Json&& value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Json::value_t type)
    {
        frames_.push_back(Frame{place(Json(type))});
        return true;
    }

    Json& root_;
    std::vector<Frame> frames_;
    Json* pending_ = nullptr;
    std::string error_;
};

}  // namespace

std::optional<std::string> readJsonTree(QByteArrayView utf8, JsonTree& root)
{
    TreeBuilder builder(root);
    bool ok = false;
    try {
        ok = Json::sax_parse(utf8.begin(), utf8.end(), &builder);
    } catch (const Json::exception& error) {
        return std::string(error.what());
    }
    if (!ok) {
        return builder.error();
    }
    // The parser takes a NUL byte for the end of the text, as in a C string, and so would accept any
    // bytes after one. A NUL byte is valid nowhere in JSON text: inside the value it has already failed
    // the parse, so one found now lies after the value.
    if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0) {
        const QByteArrayView before = utf8.first(nul);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = nul - before.lastIndexOf('\n');
        return "parse error at line " + std::to_string(line) + ", column " + std::to_string(column)
               + ": NUL byte after the end of the JSON value";
    }
    return std::nullopt;
}
