#pragma once

#include "shell/tab_request_bus.h"

#include <optional>

// Bar and form intents for a tab's sheet. The first fifteen apply a barline, jump, marker or N.C. to
// the selection and nothing sends them yet; the menus and the top toolbar send the others. The
// order is fixed, but code always names the value it means.
enum class BarMutationIntent {
    doubleBarline,
    finalDouble,
    repeatStart,
    repeatEnd,
    repeatBoth,
    dc,
    dcAlFine,
    dcAlCoda,
    ds,
    dsAlFine,
    dsAlCoda,
    segno,
    coda,
    fine,
    noChord,
    insertBarBefore,
    insertBarAfter,
    deleteSelectedBars,
    toggleBarHidden,
    insertLineAtEnd,
    startTaktZurueck,
    startTaktVor,
    openHarmonyAnalysis,
    openSongHeader,
    openArrangementCheck,
};

class BarMutationBus : public TabRequestBus {
public:
    std::optional<BarMutationIntent> intent() const { return intent_; }

    // Notifies every time, also for the intent already pending.
    void request(BarMutationIntent intent)
    {
        endOpenEdits();
        intent_ = intent;
        notify();
    }
    void consume() { intent_.reset(); }
    // The pending intent, consumed.
    std::optional<BarMutationIntent> take()
    {
        const auto i = intent_;
        consume();
        return i;
    }

private:
    std::optional<BarMutationIntent> intent_;
};
