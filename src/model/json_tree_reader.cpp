#include "model/json_tree_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

using Json = JsonTree;

namespace {

// Builds the ordered tree from the parser's events, in time linear in the size of the text. nlohmann's
// own builder grows each object in place: it looks every new member up by a linear search, and as the
// members of an ordered object cannot be moved, every growth of an object copies all that is nested in
// it. A file of a few hundred kilobytes could then take minutes to read. Here the members of an open
// object are gathered in a list of their own and moved into the object when it closes.
//
// Repeated keys are looked for once, when the object closes, not member by member. A hash index asked
// at every key reads memory at random: once an object's index outgrows the processor's caches (some ten
// thousand members) every lookup waits on memory several times, and four times the members took about
// ten times as long. Sorting the keys' hashes byte by byte reads and writes memory in order and takes
// time linear in the members. As with nlohmann, a repeated key keeps its first place and takes the last
// value.
class TreeBuilder {
public:
    explicit TreeBuilder(Json& root)
        : root_(root)
    {
    }

    // Why the parse stopped, when it did.
    const JsonReadError& error() const { return error_; }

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
        std::vector<Member>& members = frame.members;
        findRepeats(members);
        Json::object_t::Container& object = *frame.value->get_ptr<Json::object_t*>();
        if (repeats_.empty()) {
            object.reserve(members.size());
            for (auto& [name, value] : members) {
                object.emplace_back(std::move(name), std::move(value));
            }
        } else {
            std::vector<bool> repeated(members.size(), false);
            for (const Repeat& repeat : repeats_) {
                members[repeat.first].second = std::move(members[repeat.position].second);
                repeated[repeat.position] = true;
            }
            object.reserve(members.size() - repeats_.size());
            for (size_t i = 0; i < members.size(); ++i) {
                if (!repeated[i]) {
                    object.emplace_back(std::move(members[i].first), std::move(members[i].second));
                }
            }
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
        std::vector<Member>& members = frames_.back().members;
        members.emplace_back(std::move(name), Json());
        pending_ = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception& error)
    {
        error_ = JsonReadError{JsonReadError::Kind::syntax, error.what(), position};
        return false;
    }

private:
    using Member = std::pair<std::string, Json>;  // movable, unlike the members of an ordered object

    struct Frame {
        Json* value;
        std::vector<Member> members{};
    };

    // A member whose key an earlier member has: its position and the position of the first one.
    struct Repeat {
        size_t first;
        size_t position;
    };

    struct HashedKey {
        std::uint32_t hash;
        size_t position;
    };

    // Up to this many members, comparing every pair of keys costs less than sorting their hashes.
    static constexpr size_t kPairwiseLimit = 32;

    // Fills repeats_; the repeats of one key in the order of the text, so that the last value is moved last.
    void findRepeats(const std::vector<Member>& members)
    {
        repeats_.clear();
        const size_t count = members.size();
        if (count <= kPairwiseLimit) {
            for (size_t position = 1; position < count; ++position) {
                for (size_t first = 0; first < position; ++first) {
                    if (members[first].first == members[position].first) {
                        repeats_.push_back(Repeat{first, position});
                        break;
                    }
                }
            }
            return;
        }
        sortByHash(members);
        for (size_t begin = 0, end = 0; begin < count; begin = end) {
            end = begin + 1;
            while (end < count && hashed_[end].hash == hashed_[begin].hash) {
                ++end;
            }
            if (end - begin > 1) {
                findRepeatsAmongEqualHashes(members, begin, end);
            }
        }
    }

    // Least significant byte first, each pass keeping the order of the one before: members with equal
    // hashes end up next to each other in the order of the text.
    void sortByHash(const std::vector<Member>& members)
    {
        const size_t count = members.size();
        hashed_.resize(count);
        sorted_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            const auto hash = static_cast<std::uint64_t>(std::hash<std::string_view>{}(members[i].first));
            hashed_[i] = HashedKey{static_cast<std::uint32_t>(hash ^ (hash >> 32)), i};
        }
        for (int shift = 0; shift < 32; shift += 8) {
            std::array<size_t, 257> start{};
            for (const HashedKey& key : hashed_) {
                ++start[((key.hash >> shift) & 0xFF) + 1];
            }
            for (size_t digit = 1; digit < start.size(); ++digit) {
                start[digit] += start[digit - 1];
            }
            for (const HashedKey& key : hashed_) {
                sorted_[start[(key.hash >> shift) & 0xFF]++] = key;
            }
            hashed_.swap(sorted_);
        }
    }

    // Equal hashes mostly mean equal keys, but not always (and a hostile file can make many keys share
    // one hash): the run is sorted by key, which costs n log n comparisons even then.
    void findRepeatsAmongEqualHashes(const std::vector<Member>& members, size_t begin, size_t end)
    {
        const auto byKeyThenPosition = [&members](const HashedKey& a, const HashedKey& b) {
            return std::tie(members[a.position].first, a.position) < std::tie(members[b.position].first, b.position);
        };
        std::sort(hashed_.begin() + static_cast<std::ptrdiff_t>(begin),
                  hashed_.begin() + static_cast<std::ptrdiff_t>(end), byKeyThenPosition);
        size_t first = begin;
        for (size_t i = begin + 1; i < end; ++i) {
            if (members[hashed_[i].position].first == members[hashed_[first].position].first) {
                repeats_.push_back(Repeat{hashed_[first].position, hashed_[i].position});
            } else {
                first = i;
            }
        }
    }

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

    bool counted()
    {
        if (++values_ <= kJsonMaxValues) {
            return true;
        }
        error_ = JsonReadError{JsonReadError::Kind::tooManyValues,
                               "more than " + std::to_string(kJsonMaxValues) + " values"};
        return false;
    }

    bool put(Json&& value)
    {
        if (!counted()) {
            return false;
        }
        place(std::move(value));
        return true;
    }

    bool open(Json::value_t type)
    {
        if (!counted()) {
            return false;
        }
        if (frames_.size() >= size_t(kJsonMaxDepth)) {
            error_ = JsonReadError{JsonReadError::Kind::tooDeep,
                                   "lists and objects nested more than " + std::to_string(kJsonMaxDepth) + " deep"};
            return false;
        }
        frames_.push_back(Frame{place(Json(type))});
        return true;
    }

    Json& root_;
    qsizetype values_ = 0;
    std::vector<Frame> frames_;
    Json* pending_ = nullptr;
    JsonReadError error_;
    std::vector<Repeat> repeats_;
    std::vector<HashedKey> hashed_;
    std::vector<HashedKey> sorted_;
};

}  // namespace

std::optional<JsonReadError> readJsonTree(QByteArrayView utf8, JsonTree& root)
{
    TreeBuilder builder(root);
    bool ok = false;
    try {
        ok = Json::sax_parse(utf8.begin(), utf8.end(), &builder);
    } catch (const Json::exception& error) {
        return JsonReadError{JsonReadError::Kind::syntax, error.what()};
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
        return JsonReadError{JsonReadError::Kind::syntax,
                             "parse error at line " + std::to_string(line) + ", column " + std::to_string(column)
                                 + ": NUL byte after the end of the JSON value",
                             std::size_t(nul)};
    }
    return std::nullopt;
}
