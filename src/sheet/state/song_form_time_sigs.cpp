// The song form edits of time signatures: the dialog, and the cut of content that no longer fits
// (SongFormOps).

#include "sheet/state/song_form_ops.h"

#include "model/edits/bar_form_edits.h"
#include "sheet/state/sheet_dialog_port.h"

using bar_form::setBar;

// ---------------------------------------------------------------- time signatures

Pending<Done> SongFormOps::openTimeSigDialog(int bar)
{
    // The returned result completes on cancel as well as on a choice, so a caller waiting for it
    // is not left hanging.
    Pending<Done> done;
    if (!inSong(page_.song(), bar) || !dialogs_)
        return Pending<Done>::completed(Done{});
    dialogs_->showTimeSigDialog(bar + 1, timeSigAt(page_.song(), bar)).then([this, bar, done](const std::optional<TimeSig>& sig) {
        if (sig && page_.mounted()) {
            // The outer result is chained to the inner one: if the change has to ask about a cut,
            // it completes only after that answer. The captured copy is const inside the lambda,
            // hence the fresh copy to call complete on.
            applyTimeSigChange(bar, *sig).then([done](const Done&) { Pending<Done>(done).complete(Done{}); });
            return;
        }
        Pending<Done>(done).complete(Done{});
    });
    return done;
}

Pending<Done> SongFormOps::applyTimeSigChange(int s, std::optional<TimeSig> sig)
{
    const Song& song = page_.song();
    if (!inSong(song, s) || (sig && (sig->num <= 0 || sig->den <= 0)))
        return Pending<Done>::completed(Done{});
    // Without a signature of its own, bar s falls back to the one in force before it: that of bar
    // s - 1, or the song's own for bar 0.
    const TimeSig before = s > 0 ? timeSigAt(song, s - 1) : TimeSig{song.timeSigNumerator, song.timeSigDenominator};
    const TimeSig in = sig.value_or(before);
    // The bar length in quarter-note beats: 6/8 gives 6 * 4.0 / 8 = 3.0.
    const double length = in.num * 4.0 / (in.den > 0 ? in.den : 4);
    const auto [first, last] = bar_form::timeSigScope(song, s);
    const std::vector<bar_form::TimeSigOverflow> overflow = bar_form::timeSigOverflow(song, first, last, length);
    if (overflow.empty()) {
        commitTimeSig(s, sig, length);
        return Pending<Done>::completed(Done{});
    }
    // Cutting needs the user's agreement; without a dialog to ask, nothing is cut.
    if (!dialogs_)
        return Pending<Done>::completed(Done{});
    Pending<Done> done;
    // Holding the pointer keeps the old song alive, so no new song can take its address and pass
    // for it in the comparison below.
    const SongPtr asked = page_.songPtr();
    dialogs_->showTimeSigCutDialog(overflow).then([this, s, sig, length, asked, done](bool ok) {
        // The cut was agreed for the song shown; a song that changed meanwhile is asked again.
        if (ok && page_.mounted() && page_.songPtr() == asked)
            commitTimeSig(s, sig, length);
        Pending<Done>(done).complete(Done{});
    });
    return done;
}

void SongFormOps::commitTimeSig(int s, std::optional<TimeSig> sig, double length)
{
    const Song& song = page_.song();
    if (!inSong(song, s))
        return;
    const auto [first, last] = bar_form::timeSigScope(song, s);
    Song next = song;
    // Each bar is cut from the unchanged song, using its old length; the new signature is set only
    // afterwards, because it would change what barLengthInBeatsAt reports.
    for (int i = first; i <= last; ++i)
        next.bars.set(static_cast<size_t>(i), bar_form::barCutTo(song.bars[static_cast<size_t>(i)], length,
                                                               barLengthInBeatsAt(song, i)));
    if (sig)
        setBar(next, s, {.timeSigNumerator = sig->num, .timeSigDenominator = sig->den});
    else
        setBar(next, s, {.clearTimeSig = true});
    page_.commitSong(std::move(next), {.undoable = true, .normalise = true});
    page_.reclaimSheetFocus();
}
