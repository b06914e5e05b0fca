/*
 * Edits, copies and compares a song's bar list, held as runs of 64 bar pointers. Each write of a
 * bar goes through ownRun, which gives a run that no other list holds and that has lost its kept
 * facts and traits. insert and erase set the tail aside, truncate, then append it again through
 * push_back. Beside the runs goes one word of traits for the whole list, where 0 means not known:
 * edits carry it on where they can, and anyBarHas works it out again where they could not. The
 * comparisons go by pointer, passing over shared pages, then shared runs, before they look at
 * single bars.
 */
#include "model/bar_list.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>

BarList::Run& BarList::ownRun(size_t run)
{
    // A reference, since the pointer in the list is itself replaced when the run is copied.
    RunPtr& r = runs_.write(run);
    if (r.use_count() != 1) {
        r = std::make_shared<Run>(*r);
    } else {
        // The last other list that held the run let go of it, maybe on another thread: what that
        // list did with the run happens before it is written here.
        std::atomic_thread_fence(std::memory_order_acquire);
        // The run stays the same object here, so facts and traits kept for its old bars have to
        // go; the copy above starts without them.
        r->forgetFacts();
    }
    return *r;
}

// Fills a whole record before publishing it, so a thread that loads the pointer with acquire sees
// finished facts.
void BarList::keepSheetFacts() const
{
    for (size_t run = 0; run < runCount(); ++run) {
        const Run& r = *runs_[run];
        if (r.facts.load(std::memory_order_acquire))
            continue;
        auto made = std::make_unique<RunFacts>();
        // The last run may be partly filled, and its empty places must not be dereferenced: with
        // 130 bars, run 2 gives min(64, 130 - 128) = 2.
        const size_t count = std::min(kRunLength, size_ - (run << kRunShift));
        for (size_t k = 0; k < count; ++k)
            made->facts[k] = r.bars[k]->sheetFacts();
        const RunFacts* none = nullptr;
        // On success the run owns the record and deletes it later, hence the release; a thread
        // that comes second leaves its own to the unique_ptr, which frees it.
        if (r.facts.compare_exchange_strong(none, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
            made.release();
    }
}

unsigned barTraits(const Bar& bar)
{
    unsigned traits = 0;
    if (bar.breakAfter)
        traits |= static_cast<unsigned>(BarTrait::breaksLine);
    // Only the bar's own setting counts; a mode it follows from the line or the song is not seen
    // here.
    if (bar.autoChordNotesMode == AutoChordNotesMode::triad)
        traits |= static_cast<unsigned>(BarTrait::triadChordNotes);
    if (!bar.chordBars.empty()) {
        traits |= static_cast<unsigned>(BarTrait::chords);
        if (bar.notes.empty())
            traits |= static_cast<unsigned>(BarTrait::chordsWithoutNotes);
    }
    return traits;
}

namespace {

std::atomic<size_t> traitReads{0};

}  // namespace

size_t BarList::barsReadForTraits()
{
    return traitReads.load(std::memory_order_relaxed);
}

unsigned BarList::runTraits(const Run& run)
{
    // Relaxed order is enough: the word stands alone, and threads that work it out together store
    // the same value. Their reads are then counted for each of them.
    unsigned traits = run.traits.load(std::memory_order_relaxed);
    if (traits != 0)
        return traits;
    // The places past the list's end hold no bar.
    traits = kTraitsKnown;
    size_t read = 0;
    for (const BarPtr& bar : run.bars) {
        if (!bar)
            continue;
        traits |= barTraits(*bar);
        ++read;
    }
    traitReads.fetch_add(read, std::memory_order_relaxed);
    run.traits.store(traits, std::memory_order_relaxed);
    return traits;
}

// Example: a bar with breaksLine and chords (1 | 4 = 5) gives way to one with chords alone (4). 5
// & ~4 leaves 1, and another bar may still break its line, so the answer is 0. The other way
// round, 4 & ~5 is 0 and the result is known | 5.
unsigned BarList::carried(unsigned known, const Bar* before, const Bar* after)
{
    if (known == 0)
        return 0;
    const unsigned had = before ? barTraits(*before) : 0;
    const unsigned has = after ? barTraits(*after) : 0;
    return (had & ~has) == 0 ? known | has : 0;
}

bool BarList::anyBarHas(BarTrait trait) const
{
    unsigned traits = traits_.load(std::memory_order_relaxed);
    if (traits == 0) {
        // The known bit keeps the word from being 0 even when no bar has a trait, so that answer
        // is kept too; an empty list answers false to each trait.
        traits = kTraitsKnown;
        for (size_t run = 0; run < runCount(); ++run)
            traits |= runTraits(*runs_[run]);
        traits_.store(traits, std::memory_order_relaxed);
    }
    return (traits & static_cast<unsigned>(trait)) != 0;
}

const BarPtr& BarList::at(size_t i) const
{
    if (i >= size_)
        throw std::out_of_range("BarList::at");
    return (*this)[i];
}

void BarList::set(size_t i, BarPtr bar)
{
    // The run is made this list's own even when the same bar is set again; the list's traits then
    // stay as they are.
    BarPtr& place = ownRun(i >> kRunShift).bars[i & (kRunLength - 1)];
    if (place != bar)
        traits_.store(carried(traits_.load(std::memory_order_relaxed), place.get(), bar.get()),
                      std::memory_order_relaxed);
    // Comes last, as the traits above are read from both the old and the new bar.
    place = std::move(bar);
}

void BarList::push_back(BarPtr bar)
{
    traits_.store(carried(traits_.load(std::memory_order_relaxed), nullptr, bar.get()), std::memory_order_relaxed);
    // At size 128 this is 0 and a new run is begun; at 130 it is 2, the third place of run 2.
    const size_t at = size_ & (kRunLength - 1);
    if (at == 0)
        runs_.push_back(std::make_shared<Run>());
    ownRun(runCount() - 1).bars[at] = std::move(bar);
    ++size_;
}

void BarList::clear()
{
    runs_.clear();
    size_ = 0;
    traits_.store(kTraitsKnown, std::memory_order_relaxed);
}

void BarList::truncate(size_t count)
{
    if (count >= size_)
        return;
    // The bars taken away may have held traits no other bar has.
    const unsigned known = traits_.load(std::memory_order_relaxed);
    // A word of kTraitsKnown alone says no bar has a trait, which stays true of fewer bars; with a
    // trait set, it has to be worked out again.
    traits_.store(known == kTraitsKnown ? known : 0, std::memory_order_relaxed);
    // Rounded up to whole runs: 70 bars need (70 + 63) >> 6 = 2 runs, and the second keeps 70 & 63
    // = 6 places.
    runs_.resize((count + kRunLength - 1) >> kRunShift);
    if (const size_t kept = count & (kRunLength - 1); kept != 0) {
        // The places past the end hold no bar, so that a run keeps no bar alive that its lists lost.
        Run& last = ownRun(runCount() - 1);
        std::fill(last.bars.begin() + static_cast<std::ptrdiff_t>(kept), last.bars.end(), nullptr);
    }
    size_ = count;
}

BarList::const_iterator BarList::insert(const_iterator at, BarPtr bar)
{
    const size_t place = at.index();
    // Worked out before truncate, which may forget the traits, and before the bar is moved away.
    const unsigned known = carried(traits_.load(std::memory_order_relaxed), nullptr, bar.get());
    // The tail is copied out first, because truncate empties or drops the places the iterators
    // read.
    std::vector<BarPtr> after(at, end());
    truncate(place);
    push_back(std::move(bar));
    append(std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    // The bars laid into runs anew are the same bars.
    traits_.store(known, std::memory_order_relaxed);
    return {runData(), place};
}

BarList::const_iterator BarList::insert(const_iterator at, size_t count, const BarPtr& bar)
{
    const size_t place = at.index();
    // Inserting no bars changes no traits, so bar is not looked at then.
    const unsigned known =
        count == 0 ? traits_.load(std::memory_order_relaxed)
                   : carried(traits_.load(std::memory_order_relaxed), nullptr, bar.get());
    std::vector<BarPtr> after(at, end());
    truncate(place);
    for (size_t i = 0; i < count; ++i)
        push_back(bar);
    append(std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    traits_.store(known, std::memory_order_relaxed);
    return {runData(), place};
}

BarList::const_iterator BarList::erase(const_iterator at)
{
    return erase(at, at + 1);
}

BarList::const_iterator BarList::erase(const_iterator first, const_iterator last)
{
    const size_t place = first.index();
    // The bars taken away may have held traits no other bar has.
    unsigned known = traits_.load(std::memory_order_relaxed);
    // An empty range takes nothing away and keeps what is known.
    if (first != last && known != kTraitsKnown)
        known = 0;
    std::vector<BarPtr> after(last, end());
    truncate(place);
    append(std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    traits_.store(known, std::memory_order_relaxed);
    return {runData(), place};
}

// Example: 200 bars of which only bar 70 changes. Runs 0 and 2 are kept as they are, run 1 is
// built anew, and so is run 3, which holds only 8 bars.
void BarList::assign(const std::vector<BarPtr>& bars)
{
    // Held aside in a local, since push_back rewrites traits_ as runs are built; the end of the
    // method stores the right word.
    unsigned known = traits_.load(std::memory_order_relaxed);
    // Another list may share the runs before: they are read, never changed.
    const Runs was = std::exchange(runs_, Runs{});
    const size_t wasSize = std::exchange(size_, 0);
    runs_.reserve((bars.size() + kRunLength - 1) >> kRunShift);
    for (size_t start = 0; start < bars.size(); start += kRunLength) {
        const size_t run = start >> kRunShift;
        const auto first = bars.begin() + static_cast<std::ptrdiff_t>(start);
        const size_t length = std::min(kRunLength, bars.size() - start);
        // Only a full run is kept: the places past a list's end hold no bar.
        if (length == kRunLength && start + kRunLength <= wasSize &&
            std::equal(first, first + static_cast<std::ptrdiff_t>(length), was[run]->bars.begin())) {
            runs_.push_back(was[run]);
            // push_back takes its place from size_, so a run kept whole has to be counted here for
            // the next one to start at its own boundary.
            size_ += kRunLength;
            continue;
        }
        // The traits carry over the bars of the run that changed, as set() carries them.
        for (size_t k = 0; k < length && known != 0; ++k) {
            // Places past the old end count as having held no bar.
            const Bar* had = start + k < wasSize ? was[run]->bars[k].get() : nullptr;
            if (had != first[static_cast<std::ptrdiff_t>(k)].get())
                known = carried(known, had, first[static_cast<std::ptrdiff_t>(k)].get());
        }
        append(first, first + static_cast<std::ptrdiff_t>(length));
    }
    if (wasSize > bars.size() && known != kTraitsKnown)
        known = 0;  // the bars past the new end may have held traits no other bar has
    traits_.store(known, std::memory_order_relaxed);
}

size_t BarList::nextDifference(const BarList& other, size_t from) const
{
    const size_t common = std::min(size_, other.size_);
    if (runs_.sharesAll(other.runs_))
        return common;
    constexpr size_t kPageBars = Runs::kPageLength << kRunShift;
    size_t i = from;
    while (i < common) {
        // A page of runs the two share holds the same bars in both.
        if (runs_.sharesPageOf(other.runs_, i >> kRunShift)) {
            // To the first bar of the next page; this may pass the shorter list's end, which the
            // last return cuts back.
            i = (i / kPageBars + 1) * kPageBars;
            continue;
        }
        // Else each run they share does.
        const std::span<const RunPtr> mine = runs_.restOfPage(i >> kRunShift);
        const std::span<const RunPtr> theirs = other.runs_.restOfPage(i >> kRunShift);
        const size_t runs = std::min(mine.size(), theirs.size());
        size_t k = 0;
        while (k < runs && mine[k] == theirs[k])
            ++k;
        if (k > 0) {
            // From bar 70 with two shared runs, (1 + 2) << 6 goes on at bar 192.
            i = ((i >> kRunShift) + k) << kRunShift;
            continue;
        }
        // Different run objects can still hold the same bars, as after a copied run got an equal
        // pointer, so the bars themselves decide.
        const size_t end = std::min(common, ((i >> kRunShift) + 1) << kRunShift);
        for (; i < end; ++i)
            if (mine[0]->bars[i & (kRunLength - 1)] != theirs[0]->bars[i & (kRunLength - 1)])
                return i;
    }
    return std::min(i, common);
}

std::optional<size_t> BarList::lastDifferenceBefore(const BarList& other, size_t end) const
{
    if (runs_.sharesAll(other.runs_))
        return std::nullopt;
    constexpr size_t kPageBars = Runs::kPageLength << kRunShift;
    // i is one past the next place to look at, so that the walk down can stop at 0 without an
    // unsigned value going below it.
    size_t i = std::min({end, size_, other.size_});
    while (i > 0) {
        const size_t run = (i - 1) >> kRunShift;
        if (runs_.sharesPageOf(other.runs_, run)) {
            i = (i - 1) / kPageBars * kPageBars;
            continue;
        }
        // Back over the runs of the page the two share.
        const size_t pageStart = run & ~(Runs::kPageLength - 1);
        const std::span<const RunPtr> mine = runs_.restOfPage(pageStart);
        const std::span<const RunPtr> theirs = other.runs_.restOfPage(pageStart);
        // r ends as the first of the shared runs: from run 5 with runs 3 to 5 shared it stops at
        // 3, and i becomes 192, so bar 191 is looked at next.
        size_t r = run + 1;
        while (r > pageStart && mine[r - 1 - pageStart] == theirs[r - 1 - pageStart])
            --r;
        if (r != run + 1) {
            i = r << kRunShift;
            continue;
        }
        const Run& a = *mine[run - pageStart];
        const Run& b = *theirs[run - pageStart];
        const size_t start = run << kRunShift;
        for (; i > start; --i)
            if (a.bars[(i - 1) & (kRunLength - 1)] != b.bars[(i - 1) & (kRunLength - 1)])
                return i - 1;
    }
    return std::nullopt;
}
