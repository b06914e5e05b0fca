// The song form edits of multi-bar rests (SongFormOps).

#include "sheet/state/song_form_ops.h"

#include "i18n/qv_strings.h"
#include "model/edits/bar_form_edits.h"
#include "model/song_lines.h"
#include "sheet/state/sheet_dialog_port.h"
#include "sheet/layout/sheet_layout.h"

using bar_form::setBar;

// ---------------------------------------------------------------- multi-bar rests

void SongFormOps::toggleMultiRestOnSelection(std::optional<int> fallbackBar)
{
    // The first candidate decides the direction: if it belongs to a multi-bar rest, that rest is
    // dissolved whatever else is selected; otherwise the candidates become one new rest.
    std::vector<int> candidates;
    for (int b : page_.sel().selectedBars) {
        if (inSong(page_.song(), b))
            candidates.push_back(b);
    }
    // The fallback bar counts only when no selected bar lies in the song.
    if (candidates.empty() && fallbackBar && inSong(page_.song(), *fallbackBar))
        candidates.push_back(*fallbackBar);
    if (candidates.empty())
        return;
    const int first = candidates.front();
    const int last = candidates.back();
    if (const std::optional<int> head = multiRestHeadOf(page_.song(), first)) {
        dissolveMultiRest(*head);
        return;
    }
    // A run without gaps spans as many bars as it has candidates: 4, 5, 6 give 6 - 4 + 1 = 3 for
    // three, while 4, 6 give 3 for two and only show the hint. This relies on ascending
    // candidates.
    if (last - first + 1 == static_cast<int>(candidates.size()))
        setMultiRest(first, last);
    else
        page_.showHintPill(page_.strings().multiRestNeedsContiguous());
}

void SongFormOps::setMultiRest(int first, int last)
{
    // A refused rest returns before pushUndo, so it leaves no undo step behind.
    if (const std::optional<MultiRestBlock> reason = multiRestBlockReason(page_.song(), first, last - first + 1)) {
        page_.showHintPill(page_.strings().labelForMultiRestBlock(*reason));
        return;
    }
    page_.pushUndo();
    Song next = page_.song();
    setBar(next, first, {.multiRestCount = last - first + 1});
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord.reset();
        page_.sel().selectedBars = {first};
    });
    page_.publishSelection();
}

void SongFormOps::dissolveMultiRest(int head)
{
    // A missing count reads as 0, and a count up to 1 is no rest to dissolve, so the song and the
    // undo history stay as they are.
    if (!inSong(page_.song(), head) || barAtIndex(page_.song(), head).multiRestCount.value_or(0) <= 1)
        return;
    page_.pushUndo();
    Song next = page_.song();
    setBar(next, head, {.clearMultiRest = true});
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel().selectedChords.clear();
        page_.sel().primaryChord.reset();
        page_.sel().selectedBars = {head};
    });
    page_.publishSelection();
}
