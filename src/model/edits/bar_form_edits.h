#pragma once

// The song edits behind the sheet's bar, line and form operations, as pure functions: each takes a
// song (or bar, or volta group) and returns the changed value. The page state wraps them in its undo
// step and state update; tests call them directly.
//
// Volta groups are tested by their bar intervals only, never by listing their bars: the group shown
// while the second ending is being placed ends at bar 2^30.

#include "model/bar_list.h"
#include "model/bar_timing.h"
#include "model/song.h"

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace bar_form {

// Where bars went after bars were inserted or deleted, for everything that names a bar by index.
class BarShift {
public:
    // count bars inserted at index `at` (the new bars are at .. at + count - 1).
    static BarShift insertion(int at, int count);
    // The listed bars were removed.
    static BarShift deletion(std::set<int> removed);

    // The bar's new index; none when it was removed. Negative indices stay as they are.
    std::optional<int> map(int bar) const;
    bool isInsertion() const { return insertCount_ > 0; }
    int insertAt() const { return insertAt_; }
    int insertCount() const { return insertCount_; }
    const std::set<int>& removed() const { return removed_; }

private:
    int insertAt_ = 0;
    int insertCount_ = 0;
    std::set<int> removed_;
};

// The end bar of an ending: its second segment's last bar when set, else its last bar.
int endBarOf(const VoltaEnding& ending);
// The first ending's end bar (carries the repeat end) and the second ending's (carries the double
// barline); a group with one ending answers that ending twice, one without endings none.
std::optional<int> firstEndingEndBar(const VoltaPair& pair);
std::optional<int> secondEndingEndBar(const VoltaPair& pair);
// Whether any main segment of the first two endings of one group meets one of the other's.
bool voltaPairsOverlap(const VoltaPair& a, const VoltaPair& b);
// Whether any segment of any ending of the group meets first .. last.
bool voltaTouchesRange(const VoltaPair& pair, int first, int last);
// Whether the bar is the end bar of a group's second ending (or of its only one).
bool closesSecondEnding(const Song& song, int bar);
// The end barline b for the bar, or the double barline where b would leave a second ending it closes
// plain: an edit that takes a sign off such a bar leaves the barline that closes the ending.
Barline keepingEndingClosed(const Song& song, int bar, Barline b);
// Every group's second ending (or its only one) closes with a double barline where its end bar has a
// plain or thin final barline, as drawing a group expects; true when a bar changed.
bool closeVoltaSecondEndings(Song& song);

// The bar with the end barline b. A repeat count belongs to its repeat end barline: a bar that loses
// its repeat end has the count of a bar without one, as the song file keeps a count only beside its
// barline and a count left behind would read back otherwise.
BarPtr withEndBarline(const BarPtr& bar, Barline b);
// The song's bar patched, or given the end barline b as withEndBarline gives it, in place.
void setBar(Song& song, int bar, const Bar::Patch& patch);
void setEndBarline(Song& song, int bar, Barline b);
// A repeat count belongs to its repeat end barline: where an edit moves that barline from bar `from`
// to bar `to`, the count goes with it, and the bar it left has the count of a bar without one. The
// song file keeps a count only beside its barline, so a count left behind would be lost on saving.
void moveRepeatCount(BarList& bars, int from, int to);

VoltaPair shiftVoltaForInsert(const VoltaPair& pair, int position, int count);
// None when a segment end of the group lies in first .. last.
std::optional<VoltaPair> shiftVoltaForDelete(const VoltaPair& pair, int first, int last);

// count default bars after bar afterBar (-1: at the start), with the song form kept in step: voltas
// grow or move, a closing barline right before the new bars moves to their end, linked texts follow,
// a repeat start opens the bar it opened, and bars added after the last one take over the song's
// closing barline (as moveClosingBarline). Not normalised. The song itself when count <= 0.
Song insertBars(const Song& song, int afterBar, int count);
// The bar that the repeat start closed by bar endBar's repeat end opens; none when no start is closed
// there (an end that repeats from the beginning, or no repeat end).
std::optional<int> repeatStartClosedBy(const Song& song, int endBar);
// No edit leaves half a repeat: where one sign of a repeat of the song before (the start that a
// repeat end closes, and that end) is gone from the song after, the edit having moved the bars as
// `shift` says, the other goes too; the groups its repeat end closed go with it.
void dropHalfRepeats(const Song& before, Song& next, const BarShift& shift);
// Removes exactly the listed bars (indices outside the song are ignored). None when nothing would
// be removed or when no bar would be left. A repeat start sign goes with the bar it opens (the bar
// before carries it), and a repeat that loses one of its signs, with its bar or with the volta group
// its end closed, loses the other in the same step. The bars that stay keep their metre: a signature
// change deleted with its bar goes on at the first bar after it that stays. When the song's last bar
// goes, its closing barline (final, final double or double) goes to the new last bar unless that has a
// barline of its own; a final double barline takes the place of a double one there. Not normalised.
std::optional<Song> deleteBars(const Song& song, const std::set<int>& bars);

// The target bar with the content of the clipboard bar; its barlines, form marks, labels, time
// signature, slash setting and hidden state stay.
BarPtr withPastedContent(const BarPtr& target, const Bar& source);
// A clipboard bar appended past the end: everything of it but its barlines (a normal end barline, no
// opening repeat).
BarPtr pastedNewBar(const Bar& source);
// Bars appended after the song's last bar take over its closing barline (final, final double or
// double), as the song's end moves with them; the old last bar gets a plain one. False when the old
// last bar has no closing barline or the new last bar has a barline of its own.
// A second ending of the groups that ended the song keeps a double barline.
bool moveClosingBarline(std::vector<BarPtr>& bars, int oldLast, const std::vector<VoltaPair>& groups);

// The barline in front of a bar (the end barline of the bar before it) after a repeat start was
// toggled there, and a bar's own end barline after a repeat end was toggled on it.
Barline repeatStartToggled(Barline b);
Barline repeatEndToggled(Barline b);
// The end barline after only its repeat start half (or only its repeat end half) was taken away.
Barline withoutRepeatStart(Barline b);
Barline withoutRepeatEnd(Barline b);

// Bar B's end barline becomes b. When that takes away a repeat end that closed a first ending, or a
// double barline that closed a second ending (for a plain or thin one), that group goes and its other
// closing barline is reset; a second ending that stays closes with its double barline.
Song withBarlineChanged(const Song& song, int bar, Barline b);
// Bar B's end barline becomes normal, the groups it closed going as withBarlineChanged says.
Song withBarlineDeleted(const Song& song, int bar);
// Only the repeat end half of bar B's end barline goes (a repeat both keeps its repeat start); the
// groups whose first ending it closed go with it as above.
Song withRepeatEndRemoved(const Song& song, int bar);

// Time signatures.
struct TimeSigOverflow {
    int bar = 0;  // 1-based
    int chords = 0;
    int notes = 0;
    friend bool operator==(const TimeSigOverflow&, const TimeSigOverflow&) = default;
};
// The bar and the bars after it up to the next bar with its own signature, as a range first .. last.
std::pair<int, int> timeSigScope(const Song& song, int bar);
// Chords and notes that no longer fit a bar of the new length: those starting at or past it, and
// those running past it that ended inside the bar before (a chord that already ran on across the old
// bar end into the next bar is meant to and is neither counted nor cut); every note of a tuplet that
// runs past it.
std::vector<TimeSigOverflow> timeSigOverflow(const Song& song, int first, int last, double length);
// The bar with what runs past the length cut: elements starting at or past it go, longer ones end
// there, except chords that already ran past the old length (oldLength) into the next bar. A tuplet
// that runs past the length is written out plainly first (its notes in their written values, one
// after the other from where it begins) and then cut like any note: no bracket reaches over the
// barline, and a tuplet that fits stays whole.
BarPtr barCutTo(const BarPtr& bar, double length, double oldLength);
// What no longer fits the bars the song header's signature holds for (those before the first bar with
// a signature of its own) when the header takes the signature.
std::vector<TimeSigOverflow> headerTimeSigOverflow(const Song& song, TimeSig sig);
// The song with the header's signature and those bars cut to its length by barCutTo. Not normalised.
Song withHeaderTimeSig(const Song& song, TimeSig sig);

// Manual line breaks.
// The song with its present line layout written as breaks and manual line breaks on.
Song bakedManualSong(const Song& song);
// Every bar after index i loses its break; then every n-th bar from i on gets one (never the last).
void reflowBelow(std::vector<BarPtr>& bars, int i, int n);
// Whether the song keeps line breaks of its own (manual line breaks, or a bar that ends its line),
// which a bars-per-line value alone does not lay out.
bool hasOwnLineBreaks(const Song& song);
// The song laid out with n bars a line: its own line breaks give way to the count.
Song laidOutByBarsPerLine(const Song& song, int n);

}  // namespace bar_form
