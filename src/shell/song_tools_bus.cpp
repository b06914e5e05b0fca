/*
 * Holds at most one pending song-tool action: request() stores and announces it, and take() hands
 * it only to the listener that takerOf() names.
 */
#include "shell/song_tools_bus.h"

SongToolTaker takerOf(SongToolAction action)
{
    switch (action) {
    case SongToolAction::noten:
    case SongToolAction::wdh:
    case SongToolAction::section:
    case SongToolAction::volta:
    case SongToolAction::daCapo:
    case SongToolAction::segno:
    case SongToolAction::coda:
    case SongToolAction::noChord:
    case SongToolAction::strich:
    case SongToolAction::timeSig:
        return SongToolTaker::songToolbar;
    case SongToolAction::lyrics:
    case SongToolAction::scissors:
    case SongToolAction::text:
    case SongToolAction::dotNote:
    case SongToolAction::cycleAccidental:
    case SongToolAction::noteEdit:
        break;
    }
    return SongToolTaker::sheetPage;
}

void SongToolsBus::request(SongToolAction action)
{
    // Open edits end first, and the action is stored before notify(), so a listener finds it.
    endOpenEdits();
    action_ = action;
    notify();
}

std::optional<SongToolAction> SongToolsBus::take(SongToolTaker taker)
{
    // With strich pending, sheetPage gets none and leaves it; songToolbar takes it, and a second
    // take() returns none.
    if (!action_ || takerOf(*action_) != taker)
        return std::nullopt;
    const auto a = action_;
    consume();
    return a;
}
