#pragma once

#include <QString>

// Where the compass (note-edit) cursor stands and the note name that flashes after a note was
// entered: kept by the page's state and shown by the bars, so both read these one definitions.

// Where the compass (note-edit) cursor stands: bar, beat and staff step.
struct CompassCursor {
    int bar = 0;
    double beat = 0.0;
    int step = 0;

    friend bool operator==(const CompassCursor&, const CompassCursor&) = default;
};

struct NoteNameFlash {
    int bar = 0;
    double beat = 0.0;
    QString name;
    int serial = 0;

    friend bool operator==(const NoteNameFlash&, const NoteNameFlash&) = default;
};
