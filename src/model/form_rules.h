#pragma once

// Whether a song's form reads as a musician reads it and plays as it reads: the rules every bar
// edit must leave standing, in one place. It only tells; nothing here mends a song.

#include "model/song.h"

#include <QString>

#include <optional>
#include <vector>

enum class FormFault {
    // A final barline (thin-thick or thin) stands before the song's last bar: the song seems to end
    // there.
    closingBarlineBeforeTheEnd,
    // A repeat start that no repeat end closes before the next repeat start or the song's end.
    repeatStartUnclosed,
    // A volta group with an ending outside the song, running backwards, or before the one it follows.
    voltaOutsideTheSong,
    // A volta group whose first ending does not end with the repeat end that sends playback back.
    voltaWithoutRepeatEnd,
    // A multi-bar rest whose count is not the number of bars it stands for: it reaches past the song's
    // end or into the next rest.
    multiRestPastItsBars,
    // A multi-bar rest over a bar with notes or chords, or over a hidden bar.
    multiRestOverContent,
    // A hidden bar with chords, notes or the repeat of the bar before: it would sound unseen.
    hiddenBarWithContent,
    // A section label on a bar inside a multi-bar rest, where the sheet does not show it. (A line
    // break there is the layout's to pass over, as the rest takes one slot.)
    labelInsideRest,
    // A hidden bar that carries a sign (carriesFormSign): the music would follow a sign the sheet does
    // not show.
    hiddenBarWithSign,
    // A sign on a bar of a multi-bar rest that the rest's slot does not draw (signInsideRest):
    // playback would follow it unseen.
    signInsideRest,
};

QString valueName(FormFault value);
QString debugText(FormFault value);  // "FormFault.repeatStartUnclosed"

struct FormFlaw {
    FormFault fault = FormFault::closingBarlineBeforeTheEnd;
    // The bar the flaw stands at (a rest's head, a volta group's first bar, the bar a repeat opens).
    int bar = 0;
    friend bool operator==(const FormFlaw&, const FormFlaw&) = default;
};

// Every flaw of the song's form, in bar order within each rule; empty when the form is whole.
std::vector<FormFlaw> formFlaws(const Song& song);

// Whether the bar carries a sign that the sheet draws on that bar and playback or the reader goes by:
// a repeat start at its head, an end barline (a repeat end, a double barline, a closing one; a repeat
// start sign at its end is the next bar's), a segno, coda, fine or jump, a time signature change, a section label, the first or
// last bar of a segment of a volta ending. Such a bar is not hidden: the sheet would take the sign off
// while the music still follows it (the bars after a hidden time signature would still be played and
// drawn in its metre).
bool carriesFormSign(const Song& song, int bar);
// The first bar of the multi-bar rest headed at `head` that carries a sign the rest's slot does not
// draw: a time signature, segno, coda or leading repeat after its first bar, a barline, jump or fine
// mark before its last, a volta ending over any of its bars (the rules of multiRestBlockReason; a
// section label is labelInsideRest's, and a line break is passed over). None when the rest draws all
// its bars hold, or when no rest is headed there.
std::optional<int> signInsideRest(const Song& song, int head);
// Whether every ending of the group lies inside the song, each segment running forwards, a second
// segment after its first, and each ending after the one before it.
bool voltaGroupInSong(const Song& song, const VoltaPair& pair);
inline bool isFormWhole(const Song& song)
{
    return formFlaws(song).empty();
}
