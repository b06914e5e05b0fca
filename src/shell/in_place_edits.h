#pragma once

#include <functional>
#include <map>
#include <memory>

// The editors open in place on one tab's song: a chord's field, a free text, a section label, the
// tempo typed into the tool bar. What the musician typed there and sees belongs to the song before
// anything reads, writes, replaces or leaves it: every such command first ends them all, each as
// its loss of focus would (it commits where that commits and discards where that discards), and
// into this tab's song, whichever tab is in front by then.
class InPlaceEdits {
public:
    // An open editor's place in the list. While it is held, ending the tab's editors reaches the
    // editor; the editor drops it when it closes, however it closes.
    class Open {
    public:
        Open() = default;
        Open(Open&& other) noexcept;
        Open& operator=(Open&& other) noexcept;
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        ~Open();

        void close();
        explicit operator bool() const { return id_ != 0 && !list_.expired(); }

    private:
        friend class InPlaceEdits;
        struct List;
        Open(std::weak_ptr<List> list, int id) : list_(std::move(list)), id_(id) {}
        std::weak_ptr<List> list_;
        int id_ = 0;
    };

    InPlaceEdits();
    InPlaceEdits(const InPlaceEdits&) = delete;
    InPlaceEdits& operator=(const InPlaceEdits&) = delete;

    // An editor has opened; `end` ends it as its loss of focus would.
    [[nodiscard]] Open open(std::function<void()> end);
    // Ends every open editor, those that open while it runs included. What an editor commits may
    // itself end the others (a commit moves the keyboard); each is ended once.
    void endAll();
    bool anyOpen() const;

private:
    std::shared_ptr<Open::List> list_;
};
