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
