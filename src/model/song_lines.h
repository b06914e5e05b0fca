#pragma once

// Lines, slots and multi-bar rests of a song, and the keyboard bar-marking step.
//
// Which bar starts which line is not stored: it follows from the song's barsPerLine,
// firstLineBarsPerLine and manualLineBreaks, from each bar's breakAfter and from multi-bar rests,
// which take the room of one bar (one slot). Every query takes any integer index and never throws.

#include "model/bar_timing.h"
#include "model/song.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// Why a range of bars cannot become one multi-bar rest.
enum class MultiRestBlock {
    tooShort,
    outOfRange,
    notBlank,
    hidden,
    alreadyMultiRest,
    barline,
    timeSigChange,
    marker,
    jumpInstruction,
    sectionLabel,
    lineBreak,
    volta,
};

QString valueName(MultiRestBlock value);
QString debugText(MultiRestBlock value);  // "MultiRestBlock.tooShort"

// Result of one bar-marking step: the anchor, the bar that has the focus and the marked bars.
struct BarMarking {
    int anker = 0;
    int takt = 0;
    std::set<int> takte{};

    friend bool operator==(const BarMarking&, const BarMarking&) = default;
};

// The first bar of every line: strictly increasing, starting with 0; empty for a song without bars.
using LineStarts = std::shared_ptr<const std::vector<int>>;

// The line starts computed afresh, without the cache.
std::vector<int> berechneZeilenanfaenge(const Song& song);

// The line starts of the song, computed once per song object (never null).
//
// The first question about a song makes its line index in one linear pass: line starts, slots per
// line, the beat and metre each line starts with and, for every bar, its line, the head of its multi-bar rest and the nearest bars the marking
// may land on (16 bytes a bar). The index is kept with the song object (Song::derived) and goes with
// it; a copied or assigned song makes its own. Every query below then costs constant time, apart from
// slotHeadsInLine (the bars of its line) and multiRestBlockReason (the bars of its range; the bars in
// volta endings are counted on its first call). A song whose line settings or bar list (its address, length, first or last bar) changed in
// place since the index was made gets a new one; a bar replaced in place in the middle of the list is
// not noticed, so change a song only before asking about it (songs are immutable once shared). Not
// thread-safe: the song model lives on the UI thread.
LineStarts lineStarts(const Song& song);
// Hands the line index of `before` over to `after`, which has the same bars as `before` apart from
// some replaced by bars that break lines, head multi-bar rests, hide and change the metre as the
// ones they replace, with the same line settings and time signature: the edit of a bar's chords, notes or texts keeps every line, and the
// first question about `after` then costs no walk over the song. Does nothing when these do not
// hold, when `before` has no index yet or `after` has one.
void carryLineIndex(const Song& before, const Song& after);

// The bars the making of line indexes has walked in this process so far: each index walks its song
// whole. What the checks count that an edit of a few bars of a long song does not walk the song.
std::uint64_t barsWalkedForLineIndexes();

int lineCount(const Song& song);
// Where a line starts in beats (the bars before it at their metres, from beat 0) and the time
// signature in force before its first bar's own; from the line index, in constant time. The start
// of the song for a line outside it.
struct LineMetre {
    double startBeat = 0.0;
    TimeSig sig;
};
LineMetre lineMetre(const Song& song, int line);
// 0 for line 0 or less and for a song without lines; the bar count for a line past the last.
int firstBarOfLine(const Song& song, int line);
// 0 outside the lines.
int barsInLine(const Song& song, int line);
// 0 without lines or for a negative bar.
int lineOfBar(const Song& song, int bar);
// The number of bars before it in its line; the bar itself without lines or for a negative bar.
int colOfBar(const Song& song, int bar);
// Slots of a line: plain bars and whole multi-bar rest blocks (the head stands for its block).
int slotsInLine(const Song& song, int line);
std::vector<int> slotHeadsInLine(const Song& song, int line);

// Effective length (2 or more) of the multi-bar rest headed at bar i of the list: cut at the end of
// the list and before the next head. Absent when bar i is no head, or its block is cut to one bar.
std::optional<int> multiRestLengthIn(const std::vector<BarPtr>& bars, int i);
std::optional<int> multiRestLengthIn(const BarList& bars, int i);
// The head of the block that covers the bar (the bar itself for a head), or absent.
std::optional<int> multiRestHeadOf(const Song& song, int bar);
// A follower (not the head) inside a block.
bool isCoveredByMultiRest(const Song& song, int bar);
// The bar whose end barline ends the slot the bar is drawn in: the last bar of its multi-bar rest,
// else the bar itself (also outside the song). A sign that ends a bar, put on a rest's slot, goes there.
int slotEndBar(const Song& song, int bar);
// The bars as the sheet shows them taken: a bar of a multi-bar rest stands for its whole block, which
// the sheet draws and selects as one slot. Bars outside the song stay as they are.
std::set<int> withWholeMultiRests(const Song& song, const std::set<int>& bars);
// Whether the bar may be hidden: blank (Bar::isBlank), in no multi-bar rest and carrying no sign of
// the form (carriesFormSign). A hidden head would take its whole block off the sheet while the bars
// after it still play, and a hidden bar inside a block would leave the block drawn longer than it
// plays; a hidden repeat sign, ending or closing barline would still be followed, unseen.
bool mayBeHidden(const Song& song, int bar);
// Why bars first … first + count − 1 cannot become one multi-bar rest; absent when they can.
std::optional<MultiRestBlock> multiRestBlockReason(const Song& song, int first, int count);
// Whether the chord after the multi-bar rest headed at bar i sounds early, in the rest's last bar:
// that bar is then no bar of silence, and the rest gives it up (restWithoutItsLastBar).
bool restSoundedIntoAtItsEnd(const std::vector<BarPtr>& bars, int i);
bool restSoundedIntoAtItsEnd(const BarList& bars, int i);
// The head of a rest of `length` bars with its count one bar shorter, or no count left where that
// leaves one bar.
BarPtr restWithoutItsLastBar(const BarPtr& head, int length);
// Heads of blocks that hold a note or a chord lose their multiRestCount, and a block whose last bar
// the chord after it sounds into gives up that bar. Unchanged bars stay the same objects.
std::vector<BarPtr> dissolveDirtyMultiRests(std::vector<BarPtr> bars);

// The next bar from start in steps of step (+1 or −1) that is neither hidden nor a follower inside
// a multi-bar rest; absent when the walk leaves the song. Start −1 with step +1 finds the first.
std::optional<int> nextMarkableBar(const Song& song, int start, int step);
// One step of the keyboard bar marking from the focus bar in the given direction; with extend the
// marking spans from the anchor to the new focus bar.
BarMarking stepBarMarking(const Song& song, int anchor, bool extend, int focus, int direction);
