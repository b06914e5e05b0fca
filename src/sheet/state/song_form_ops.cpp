/*
 * Keeps the state of the placing tools in step with the song, answers the Delete key and moves
 * manual line breaks. Delete walks the page's ordered steps and stops at the first that takes the
 * key, passing form marks to the removal methods and notes, texts and bar contents back to the
 * page. The line break edits work on a copy of the song, move one break by one bar, reflow what
 * follows and commit the result as one undoable change.
 */
#include "sheet/state/song_form_ops.h"

#include "i18n/qv_strings.h"
#include "model/edits/bar_form_edits.h"
#include "model/song_lines.h"
#include "sheet/state/sheet_dialog_port.h"
#include "sheet/layout/sheet_layout.h"

AppLanguage SongFormOps::language() const { return page_.strings().language; }

void SongFormOps::barsShifted(const bar_form::BarShift& shift)
{
    shiftBar(placing_.editingSection, shift);
    shiftBar(placing_.hoveredSection, shift);
    // The hovered marker is shifted in a copy and put back through set, the way setHoveredMarker
    // changes it too.
    std::optional<MarkerRef> hovered = placing_.hoveredMarker.get();
    shiftMarker(hovered, shift);
    placing_.hoveredMarker.set(hovered);
    placing_.rejectedVolta.reset();
}

void SongFormOps::dispose() { QObject::disconnect(&placing_.hoveredMarker, nullptr, nullptr, nullptr); }

bool SongFormOps::handleDeleteKey()
{
    SheetSelection& sel = page_.sel();
    bool atCursor = false;
    for (const DeleteStep step : page_.deleteSteps()) {
        switch (step) {
        case DeleteStep::lastPlacedMarker: {
            // Copied, because removeMarker resets the optional it comes from.
            const MarkerRef m = *sel.lastPlacedMarker;
            removeMarker(m.barIdx, m.kind);
            // A mark that is gone already (undo, another edit) is forgotten, so the next Delete goes on.
            if (sel.lastPlacedMarker)
                page_.setState([&] { sel.lastPlacedMarker.reset(); });
            return true;
        }
        case DeleteStep::selectedMarker: {
            const MarkerRef m = *sel.selectedMarker;
            removeMarker(m.barIdx, m.kind);
            setSelectedMarker(std::nullopt);
            return true;
        }
        case DeleteStep::selectedSection:
            handleSectionDelete(*sel.selectedSection);
            page_.setSelectedSection(std::nullopt);
            return true;
        case DeleteStep::selectedVolta: {
            const VoltaPair pair = *sel.selectedVolta;
            handleVoltaDelete(pair);
            page_.setSelectedVolta(std::nullopt);
            return true;
        }
        case DeleteStep::selectedBarline:
            handleBarlineDelete(*sel.selectedBarline);
            page_.setSelectedBarline(std::nullopt);
            return true;
        case DeleteStep::repeatBarlines: deleteSelectedRepeatBars(); return true;
        case DeleteStep::note:
            if (page_.handOnDelete(step))
                return true;
            break;
        case DeleteStep::compassRest:
            if (page_.handOnDelete(step))
                return true;
            // Nothing was found at the cursor, but the steps after this one still get their turn;
            // the hint comes only if none of them takes the key.
            atCursor = true;
            break;
        // The page's answer is not asked for here: the key counts as used either way.
        case DeleteStep::freeText: page_.handOnDelete(step); return true;
        case DeleteStep::bars: page_.handOnDelete(step); return true;
        default: break;
        }
    }
    // A key that deletes nothing at the compass cursor would leave the user guessing whether it was
    // heard: it says so, and the key is spent here.
    if (atCursor) {
        page_.hintNothingToDeleteAtCursor();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- manual line breaks

bool SongFormOps::canPushDown(int line) const { return barsInLine(page_.song(), line) > 1; }

bool SongFormOps::canPullUp(int line) const
{
    return firstBarOfLine(page_.song(), line + 1) < barCount(page_.song());
}

void SongFormOps::pushBarDownFromLine(int line)
{
    // Line bounds are read from this prepared copy, not from the page's song, since the breaks are
    // changed in it.
    Song next = bar_form::bakedManualSong(page_.song());
    const int a = firstBarOfLine(next, line);
    const int e = firstBarOfLine(next, line + 1);
    // A line keeps at least one bar. With a line of bars 4 to 7 (a = 4, e = 8) the break moves
    // from after bar 7 to after bar 6, so bar 7 starts the next line.
    if (a >= e - 1 || e - 1 >= barCount(next))
        return;
    std::vector<BarPtr> bars = next.bars.toVector();
    bars[static_cast<size_t>(e - 1)] = bars[static_cast<size_t>(e - 1)]->copyShared({.breakAfter = false});
    bars[static_cast<size_t>(e - 2)] = bars[static_cast<size_t>(e - 2)]->copyShared({.breakAfter = true});
    bar_form::reflowBelow(bars, e - 2, next.barsPerLine);
    next.bars.assign(bars);
    page_.commitSong(std::move(next), {.undoable = true});
}

void SongFormOps::pullBarUpToLine(int line)
{
    Song next = bar_form::bakedManualSong(page_.song());
    const int a = firstBarOfLine(next, line + 1);
    const int n = barCount(next);
    // There must be a bar to pull and a line above to take it.
    if (a >= n || a < 1)
        return;
    std::vector<BarPtr> bars = next.bars.toVector();
    bars[static_cast<size_t>(a - 1)] = bars[static_cast<size_t>(a - 1)]->copyShared({.breakAfter = false});
    // With a = 4 the break after bar 3 goes and one after bar 4 is set, so bar 4 ends the upper
    // line. The song's last bar gets none, as nothing follows it.
    if (a != n - 1)
        bars[static_cast<size_t>(a)] = bars[static_cast<size_t>(a)]->copyShared({.breakAfter = true});
    bar_form::reflowBelow(bars, a, next.barsPerLine);
    next.bars.assign(bars);
    page_.commitSong(std::move(next), {.undoable = true});
}
