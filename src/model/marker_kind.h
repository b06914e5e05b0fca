#pragma once

// What a marker on the sheet is: the kind the marker tool places, and the kind of a placed
// marker in the sheet's selection and hover state. Declaration order is part of the contract.
enum class MarkerKind {
    segno,
    coda,
    noChord,
    fine,
    wdhStart,
    wdhEnd,
    daCapo,
    daCapoFine,
    daCapoCoda,
    dalSegno,
    dalSegnoFine,
    dalSegnoCoda,
    toCoda,
    strichDouble,
    strichFinal,
    timeSig,
};

// Segno, coda and fine: the marks a bar carries as a flag of its own, drawn above the bar with an
// offset the user may move (the jump instructions are one field for all their kinds).
inline bool isBarFlagMarker(MarkerKind kind)
{
    return kind == MarkerKind::segno || kind == MarkerKind::coda || kind == MarkerKind::fine;
}

// Whether playback reads the mark once its bar has sounded, at the bar's end: a repeat end, a double or
// final barline, Fine and the jumps (To Coda among them). A segno, a coda and a repeat start are read
// where their bar begins; N.C. and the time signature belong to the whole bar.
inline bool isReadAtBarEnd(MarkerKind kind)
{
    switch (kind) {
    case MarkerKind::wdhEnd:
    case MarkerKind::strichDouble:
    case MarkerKind::strichFinal:
    case MarkerKind::fine:
    case MarkerKind::daCapo:
    case MarkerKind::daCapoFine:
    case MarkerKind::daCapoCoda:
    case MarkerKind::dalSegno:
    case MarkerKind::dalSegnoFine:
    case MarkerKind::dalSegnoCoda:
    case MarkerKind::toCoda: return true;
    default: return false;
    }
}
