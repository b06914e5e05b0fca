#pragma once

// The playback order: the written bars expanded into the sequence in which they sound, with repeats
// and their pass counts, volta endings chosen by pass, D.C. and D.S. with al Fine and al Coda, and the
// To Coda exit. The expansion always ends: a step limit of 64 × bars + 128 visited bars stops it.

#include "model/song.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

// Why the expansion went to a bar other than the next one.
enum class PlaybackJump : std::uint8_t { wiederholung, daCapo, dalSegno, zurCoda };

QString valueName(PlaybackJump value);
QString debugText(PlaybackJump value);  // "PlaybackJump.wiederholung"

// The jumps of an expanded order as a read-only list of (position, jump), positions strictly
// increasing. It keeps one byte per position of the order: a form cut off at the step limit jumps at
// nearly every position, millions of times, and a list of pairs would cost eight bytes for each.
class PlaybackJumps {
public:
    using value_type = std::pair<int, PlaybackJump>;
    using size_type = size_t;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::pair<int, PlaybackJump>;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator() = default;
        value_type operator*() const { return {static_cast<int>(position_), list_->kindAt(position_)}; }
        const_iterator& operator++()
        {
            position_ = list_->nextFrom(position_ + 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.position_ == b.position_; }

    private:
        friend class PlaybackJumps;
        const_iterator(const PlaybackJumps* list, size_t position) : list_(list), position_(position) {}
        const PlaybackJumps* list_ = nullptr;
        size_t position_ = 0;
    };
    using iterator = const_iterator;

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The k-th jump (not checked).
    value_type operator[](size_t k) const;
    value_type front() const { return (*this)[0]; }
    value_type back() const { return (*this)[count_ - 1]; }
    const_iterator begin() const { return {this, nextFrom(0)}; }
    const_iterator end() const { return {this, kinds_.size()}; }
    // The jump by which the bar at this position was reached, or absent.
    std::optional<PlaybackJump> at(int position) const;

    // Room for this many positions (the order's length and one more).
    void reserve(size_t positions) { kinds_.reserve(positions); }
    // A jump at a position after every earlier one.
    void add(int position, PlaybackJump jump);

    friend bool operator==(const PlaybackJumps& a, const std::vector<value_type>& b);
    friend bool operator==(const PlaybackJumps& a, const PlaybackJumps& b);

private:
    PlaybackJump kindAt(size_t position) const { return static_cast<PlaybackJump>(kinds_[position] - 1); }
    // The first position at or after `from` that holds a jump, or the end.
    size_t nextFrom(size_t from) const;

    std::vector<std::uint8_t> kinds_{};  // by position: 0 for none, else 1 + the jump
    std::vector<size_t> checkpoints_{};  // the position of every 64th jump, for operator[]
    size_t count_ = 0;
};

struct DetailedPlaybackOrder {
    // True when the step limit ended the expansion; order and jumps then hold what was expanded.
    bool abgebrochen = false;
    // Position k → jump: the bar at order[k] was reached by that jump, taken right after order[k − 1].
    // After a cut-off the last position may equal order.size().
    PlaybackJumps jumps{};
    // The bar indices as they sound, one entry per pass.
    std::vector<int> order{};

    std::optional<PlaybackJump> jumpAt(int position) const;
};

// The volta ending a bar belongs to: the first pair (list order), and in it the first ending, whose
// first or second segment holds the bar.
struct VoltaInfo {
    VoltaEnding ending{};
    bool isLast = false;  // the last ending of its pair
};

std::optional<VoltaInfo> voltaInfoAt(const Song& song, int bar);
// The bar has a leading repeat, or the bar before it ends with a repeat-start barline.
bool isRepeatStartAt(const Song& song, int bar);

DetailedPlaybackOrder expandPlaybackOrderDetailed(const Song& song);
// The order of the detailed expansion, also when it was cut off.
std::vector<int> expandPlaybackOrder(const Song& song);
