#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// A list of values kept in pages of kPageLength that copies of the list share, as is the list of the
// pages itself. The lists the program keeps per run of bars, per block of voiced chords and per chunk of
// laid-out lines are copied on every edit of a long song and the copies let go of later: a copy takes
// one pointer here, and writing a value copies the list of pages (a pointer per page) and the page
// that holds it when another list shares them, so an edit that writes a few values costs as much on
// 100,000 bars as on 500. A list written where no copy shares it changes in place.
// Reads from several threads at once are safe; a list is written by one thread, and never while
// another thread reads that same list (copies may be read meanwhile).
template <typename T>
class SharedPages {
public:
    static constexpr size_t kPageShift = 6;
    static constexpr size_t kPageLength = size_t{1} << kPageShift;

private:
    struct Page {
        std::array<T, kPageLength> values{};
    };
    using PagePtr = std::shared_ptr<Page>;
    using Pages = std::vector<PagePtr>;

public:
    // Where the values are read from by a walk over the list; valid while the list is not written.
    class Reader {
    public:
        Reader() = default;
        const T& operator[](size_t i) const { return pages_[i >> kPageShift]->values[i & (kPageLength - 1)]; }

    private:
        friend class SharedPages;
        explicit Reader(const PagePtr* pages) : pages_(pages) {}
        const PagePtr* pages_ = nullptr;
    };

    SharedPages() = default;
    SharedPages(const SharedPages&) = default;
    SharedPages& operator=(const SharedPages&) = default;
    SharedPages(SharedPages&& other) noexcept
        : pages_(std::move(other.pages_)), size_(std::exchange(other.size_, 0))
    {
    }
    SharedPages& operator=(SharedPages&& other) noexcept
    {
        if (this != &other) {
            pages_ = std::move(other.pages_);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~SharedPages() = default;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_t i) const { return (*pages_)[i >> kPageShift]->values[i & (kPageLength - 1)]; }
    Reader reader() const { return Reader(pages_ ? pages_->data() : nullptr); }

    // Value i, to be written: its page and the list of pages are copied first when another list
    // shares them.
    T& write(size_t i) { return ownPage(i >> kPageShift).values[i & (kPageLength - 1)]; }
    void set(size_t i, T value) { write(i) = std::move(value); }
    void push_back(T value)
    {
        if ((size_ & (kPageLength - 1)) == 0)
            ownPages().push_back(std::make_shared<Page>());
        ++size_;
        write(size_ - 1) = std::move(value);
    }
    // As a vector's: values added are T{}, and the places past a shorter list's end are set to T{},
    // so that no page keeps alive what its lists let go of.
    void resize(size_t count)
    {
        if (count == size_)
            return;
        const size_t pages = (count + kPageLength - 1) >> kPageShift;
        if (count < size_) {
            ownPages().resize(pages);
            if (const size_t kept = count & (kPageLength - 1); kept != 0) {
                Page& last = ownPage(pages - 1);
                std::fill(last.values.begin() + std::ptrdiff_t(kept), last.values.end(), T{});
            }
        } else {
            Pages& own = ownPages();
            own.reserve(pages);
            while (own.size() < pages)
                own.push_back(std::make_shared<Page>());
        }
        size_ = count;
    }
    void reserve(size_t count) { ownPages().reserve((count + kPageLength - 1) >> kPageShift); }
    void clear()
    {
        pages_.reset();
        size_ = 0;
    }

    // Whether the two lists share every page, and so hold the same values.
    bool sharesAll(const SharedPages& other) const { return pages_ == other.pages_ && size_ == other.size_; }
    // Whether the page that holds value i is the very same page in both lists: then both hold the
    // same values from the page's first to its last place within both lists.
    bool sharesPageOf(const SharedPages& other, size_t i) const
    {
        const size_t page = i >> kPageShift;
        return page < pageCount() && page < other.pageCount() && (*pages_)[page] == (*other.pages_)[page];
    }
    // The values from i to the end of its page or of the list, whichever comes first.
    std::span<const T> restOfPage(size_t i) const
    {
        const size_t inPage = i & (kPageLength - 1);
        const size_t count = std::min(kPageLength - inPage, size_ - i);
        return {(*pages_)[i >> kPageShift]->values.data() + inPage, count};
    }
    // Which list this is: a copy is the same list until one of the two is written, and a list written
    // where no copy shares it stays the same list.
    const void* identity() const { return pages_.get(); }

private:
    size_t pageCount() const { return pages_ ? pages_->size() : 0; }
    Pages& ownPages()
    {
        if (!pages_) {
            pages_ = std::make_shared<Pages>();
        } else if (pages_.use_count() != 1) {
            // Every page is then shared with the list let go of, and is copied before it is written.
            pages_ = std::make_shared<Pages>(*pages_);
        } else {
            // The last other list that held them let go, maybe on another thread: what it read of
            // them happens before they are written here.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *pages_;
    }
    Page& ownPage(size_t page)
    {
        PagePtr& p = ownPages()[page];
        if (p.use_count() != 1)
            p = std::make_shared<Page>(*p);
        else
            std::atomic_thread_fence(std::memory_order_acquire);
        return *p;
    }

    std::shared_ptr<Pages> pages_;
    size_t size_ = 0;
};
