#pragma once

#include "model/song.h"

#include <functional>
#include <optional>
#include <vector>

// The clean-up every structural edit of the sheet runs before the song is replaced: bows that the
// note rules no longer allow, chords that reach under the next chord, chords that would sound under
// the next bar's anticipated chord, and multi-bar rests that received content; and, for every song the
// sheet takes, hidden bars that received content. Pure functions of their arguments.
namespace song_normalize {

// Clears, in the given list, the bows of bar `bar` that no longer fit the note after them (inside the
// bar, and from its last note to the next bar's first note), and the bow from the previous bar's last
// note into this bar. `barLength` gives the beats of a bar of the list (it is asked about this bar
// and the one before). Bars are replaced only when they change.
void sanitizeTieFlags(std::vector<BarPtr>& bars, int bar, const std::function<double(int bar)>& barLength);
void sanitizeTieFlags(BarList& bars, int bar, const std::function<double(int bar)>& barLength);
// The same with the bars' lengths as the song `held` has them, four beats for a bar past its end: the
// bars of an edit of notes, which keeps the metres, made from that song.
void sanitizeTieFlags(std::vector<BarPtr>& bars, int bar, const Song& held);
void sanitizeTieFlags(BarList& bars, int bar, const Song& held);

// A chord at beat 0 with pre-extension p sounds during the last 4 × p beats of the previous bar, so
// the previous bar's chords end where that tail begins: those that reach into it are shortened, and
// those that start inside it are removed. The same list comes back when nothing changes.
std::vector<BarPtr> normalizeForTrailingPreExt(std::vector<BarPtr> bars,
                                               const std::function<double(int bar)>& barLength);

// A chord's stored span ends where the next chord of the song begins, in its bar or a later one, or
// at the song's end (the sheet draws it only that far): for a song made from `before` by changing some
// bars, a chord of the changed bars, or one sounding into them from an earlier bar, that reaches under
// the next chord is shortened to end at its start, or removed when it would keep no length. The edits that leave the
// rest of the clean-up out (Tab, a split, "N.C.") run this alone.
Song chordsEndingAtTheNext(Song song, const Song& before);

// The bows, the chord spans as chordsEndingAtTheNext, the anticipations and the multi-bar rests on
// the song's bars, in that order; every other field of the song stays. The song is walked once (the
// later steps run only where a chord reaches past its bar or a later chord, a bar anticipates its
// chord or heads a multi-bar rest): on a long song the walks through memory are what a commit costs.
Song normalizeSong(Song song);

// What normalizeSong does, for a song made from `before` (clean, and of the same length) by
// replacing bars first … last: the same clean-up on the bars the replacement can reach (the bows into
// and out of the replaced bars, the chord sounding into them from the nearest earlier bar with chords
// and the bars their own chords reach, the bar before a chord sounding early, the multi-bar rests
// around them). The other bars are neither changed nor read, but for the metre in force before them.
Song normalizeAround(Song song, int first, int last, const Song& before);

// A bar is hidden only while it is blank (Bar::isBlank) and carries no sign of the form
// (carriesFormSign): a hidden bar is neither drawn nor played, so one that has been given chords,
// notes, the repeat of the bar before, a repeat sign, the end of an ending or the song's closing
// barline shows itself again, however they came. Lyrics alone leave it hidden. For a song made from
// `before`, the bars from the first to the last that differ from it and the bar after them are looked
// at (from the first on to the end when the lengths differ), and the ends of the endings when the volta
// groups differ. None when no bar is to show itself.
std::optional<Song> withFilledHiddenBarsShown(const Song& song, const Song& before);
// A multi-bar rest stands for blank bars only, and for no sign its slot does not draw
// (signInsideRest): a rest one of whose bars has been given chords, notes or such a sign turns back
// into plain bars (its head loses its count), however they came. A rest whose last bar the chord after
// it sounds into is no rest of that many bars: it gives up that bar (restWithoutItsLastBar). The bars
// that differ from `before` are looked at as above, with the rest before the first of them, and every
// rest when the volta groups differ. None when no rest is to change.
std::optional<Song> withFilledRestsDissolved(const Song& song, const Song& before);

}  // namespace song_normalize
