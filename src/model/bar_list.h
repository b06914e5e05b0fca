#pragma once

#include "model/bar.h"
#include "model/shared_pages.h"

#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What some bar of a song has, asked of the whole song after every edit and every repaint: whether a
// bar breaks its line, draws its chords' tones stacked as a triad, holds chords, or holds chords and
// no notes.
enum class BarTrait : unsigned {
    breaksLine = 1u << 0,
    triadChordNotes = 1u << 1,
    chords = 1u << 2,
    chordsWithoutNotes = 1u << 3,
};

// The traits one bar has, as a set of BarTrait bits.
unsigned barTraits(const Bar& bar);

// A song's list of bars, kept in runs of kRunLength bars that copies of the list share. Every edit
// makes a new song from the one before and the undo history keeps the songs before: a copy of the
// list takes a pointer per run, and replacing a bar copies its run only, so an edit of one bar costs
// the same on 500 bars as on 100,000 and the history's songs hold the bars' pointers only once. The
// list of run pointers is itself shared by copies until one of them changes: a copy, as every edit
// and every song kept for undo makes several, then takes one pointer and not one per run.
// Reads are those of a vector of bar pointers; a bar is replaced with set(), never through [].
class BarList {
    static constexpr size_t kRunShift = 6;

public:
    static constexpr size_t kRunLength = size_t{1} << kRunShift;

private:
    // The sheet facts of a run's bars side by side, kept once a whole layout asked for them: the
    // bars themselves lie apart in memory, and on a long song reading each one is a wait for memory.
    struct RunFacts {
        std::array<BarSheetFacts, kRunLength> facts{};
    };
    struct Run {
        Run() = default;
        // A copy is about to change: it keeps no facts.
        Run(const Run& other) : bars(other.bars) {}
        Run& operator=(const Run&) = delete;
        ~Run() { delete facts.load(std::memory_order_relaxed); }
        // Drops the kept facts and traits before a bar is written: only the list that alone holds the
        // run does so.
        void forgetFacts()
        {
            delete facts.exchange(nullptr, std::memory_order_relaxed);
            traits.store(0, std::memory_order_relaxed);
        }

        std::array<BarPtr, kRunLength> bars{};
        // Made once and never changed while the run is shared; the first of several threads to make
        // them keeps its own.
        mutable std::atomic<const RunFacts*> facts{nullptr};
        // The BarTrait bits of the run's bars with kTraitsKnown, or 0 until asked: worked out from
        // the bars the first time and kept while the run is shared, so a question about the whole
        // list reads one word per run, and after an edit works out the runs it copied alone.
        mutable std::atomic<unsigned> traits{0};
    };
    static constexpr unsigned kTraitsKnown = 1u << 31;
    using RunPtr = std::shared_ptr<Run>;
    using Runs = SharedPages<RunPtr>;

public:
    using value_type = BarPtr;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const BarPtr&;
    using const_reference = const BarPtr&;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = BarPtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const BarPtr*;
        using reference = const BarPtr&;

        const_iterator() = default;
        const BarPtr& operator*() const { return runs_[at_ >> kRunShift]->bars[at_ & (kRunLength - 1)]; }
        const BarPtr* operator->() const { return &**this; }
        const BarPtr& operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        const_iterator& operator--()
        {
            --at_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --at_;
            return was;
        }
        const_iterator& operator+=(difference_type n)
        {
            at_ = static_cast<size_t>(static_cast<difference_type>(at_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }
        friend std::strong_ordering operator<=>(const const_iterator& a, const const_iterator& b)
        {
            return a.at_ <=> b.at_;
        }
        // The position in the list.
        size_t index() const { return at_; }

    private:
        friend class BarList;
        const_iterator(Runs::Reader runs, size_t at) : runs_(runs), at_(at) {}
        Runs::Reader runs_;
        size_t at_ = 0;
    };
    using iterator = const_iterator;

    BarList() = default;
    // A copy shares the list of runs and what is known of the traits of the list.
    BarList(const BarList& other)
        : runs_(other.runs_), size_(other.size_), traits_(other.traits_.load(std::memory_order_relaxed))
    {
    }
    BarList(BarList&& other) noexcept
        : runs_(std::move(other.runs_)), size_(std::exchange(other.size_, 0)),
          traits_(other.traits_.exchange(0, std::memory_order_relaxed))
    {
    }
    BarList& operator=(const BarList& other)
    {
        if (this != &other) {
            runs_ = other.runs_;
            size_ = other.size_;
            traits_.store(other.traits_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
        return *this;
    }
    BarList& operator=(BarList&& other) noexcept
    {
        if (this != &other) {
            runs_ = std::move(other.runs_);
            size_ = std::exchange(other.size_, 0);
            traits_.store(other.traits_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
        }
        return *this;
    }
    ~BarList() = default;
    BarList(std::initializer_list<BarPtr> bars) { append(bars.begin(), bars.end()); }
    // A list from a vector, as one is built bar by bar.
    BarList(const std::vector<BarPtr>& bars) { append(bars.begin(), bars.end()); }
    BarList(std::vector<BarPtr>&& bars) { append(std::make_move_iterator(bars.begin()), std::make_move_iterator(bars.end())); }
    template <std::input_iterator It>
    BarList(It first, It last)
    {
        append(first, last);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const BarPtr& operator[](size_t i) const { return runs_[i >> kRunShift]->bars[i & (kRunLength - 1)]; }
    const BarPtr& at(size_t i) const;
    // Bar i's sheet facts: from its run's kept facts when a whole layout kept them, else from the bar.
    BarSheetFacts sheetFacts(size_t i) const
    {
        const Run& run = *runs_[i >> kRunShift];
        if (const RunFacts* kept = run.facts.load(std::memory_order_acquire))
            return kept->facts[i & (kRunLength - 1)];
        return run.bars[i & (kRunLength - 1)]->sheetFacts();
    }
    // Keeps the sheet facts of every run side by side, for reading the whole list's facts again
    // and again; a run that changes afterwards reads its bars until this is asked again. Safe from
    // several threads at once.
    void keepSheetFacts() const;
    // Whether some bar of the list has the trait. The list keeps the answer for all its bars and
    // carries it through copies and through edits that give bars traits; after an edit that takes a
    // trait away, it reads a word per run and the bars of the runs changed since they were last asked.
    // Safe from several threads at once.
    bool anyBarHas(BarTrait trait) const;
    // How many bars the lists of this program have worked out traits from so far.
    static size_t barsReadForTraits();
    const BarPtr& front() const { return (*this)[0]; }
    const BarPtr& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {runData(), 0}; }
    const_iterator end() const { return {runData(), size_}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Replaces bar i (within the list); a run another list shares is copied first.
    void set(size_t i, BarPtr bar);
    void push_back(BarPtr bar);
    void reserve(size_t bars) { runs_.reserve((bars + kRunLength - 1) >> kRunShift); }
    void clear();
    // As a vector's; the bars after the place are laid into runs anew.
    const_iterator insert(const_iterator at, BarPtr bar);
    const_iterator insert(const_iterator at, size_t count, const BarPtr& bar);
    const_iterator erase(const_iterator at);
    const_iterator erase(const_iterator first, const_iterator last);

    std::vector<BarPtr> toVector() const { return {begin(), end()}; }
    // Makes the list hold `bars`, keeping every run that holds the same bars at the same places: an
    // edit of the whole list that changed a few bars keeps the rest shared with the list before.
    void assign(const std::vector<BarPtr>& bars);

    // The first place at or after `from` where the two lists hold different bars (or one has none);
    // runs the two share are passed over whole. The shorter list's size when none differs.
    size_t nextDifference(const BarList& other, size_t from) const;
    // The last place before `end` where two lists of the same length hold different bars, passing
    // over the runs they share; none when they hold the same bars up to there.
    std::optional<size_t> lastDifferenceBefore(const BarList& other, size_t end) const;

    // Which list this is, for caches made from it: a copy is the same list until one of the two
    // changes, and a list changed in place that no copy shares keeps its identity.
    const void* identity() const { return runs_.identity(); }

    // The same bar objects at the same places.
    friend bool operator==(const BarList& a, const BarList& b)
    {
        return a.size() == b.size() && a.nextDifference(b, 0) == a.size();
    }

private:
    template <typename It>
    void append(It first, It last)
    {
        for (; first != last; ++first)
            push_back(*first);
    }
    // The run, copied first when another list shares it.
    Run& ownRun(size_t run);
    Runs::Reader runData() const { return runs_.reader(); }
    size_t runCount() const { return runs_.size(); }
    // Keeps the first `count` bars.
    void truncate(size_t count);
    // The BarTrait bits of the run's bars with kTraitsKnown, worked out the first time.
    static unsigned runTraits(const Run& run);
    // The traits of the whole list after bar `before` gave way to bar `after` (either may be none): the
    // known traits with those of `after` while `before` had none that `after` lacks, else not known.
    static unsigned carried(unsigned known, const Bar* before, const Bar* after);

    // Full runs, the last one filled up to size_; none while the list never held a bar. Lists that
    // share it hold the same bars.
    Runs runs_{};
    size_t size_ = 0;
    // The BarTrait bits of all the bars with kTraitsKnown, or 0 while not known.
    mutable std::atomic<unsigned> traits_{0};
};

// Bar i replaced, for rules that work on the song's list and on lists being built alike.
inline void replaceBar(BarList& bars, size_t i, BarPtr bar)
{
    bars.set(i, std::move(bar));
}
inline void replaceBar(std::vector<BarPtr>& bars, size_t i, BarPtr bar)
{
    bars[i] = std::move(bar);
}
