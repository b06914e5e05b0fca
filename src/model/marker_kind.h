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
