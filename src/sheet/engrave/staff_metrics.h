#pragma once

#include "settings/app_settings.h"

// Measures of the note row that beams, brackets, glyphs and the layout share. s is the row's
// scale: 1 on screen, 1.5 in print.

// Half a staff space, at scale 1.
inline constexpr double kStaffStepPx = 4.5;

// Barlines and repeat signs on a staff reach this far above and below its middle line, at scale 1:
// the outer lines with half a line's thickness to spare.
inline constexpr double kStaffSignHalfHeight = 18.5;

// A stem points down from a note on the middle line or above.
inline bool stemDownForStep(int step)
{
    return step >= 0;
}

// Stems grow less than the print scale, heads of the glyph styles even less.
inline double printStemScale(double s)
{
    return (s - 1.0) * 0.65 + 1.0;
}

inline double printHeadScale(NoteStyle style, double s)
{
    return style == NoteStyle::ovals ? s : (s - 1.0) * 0.5 + 1.0;
}

// From a head's centre to the edge where its stem stands.
inline double headEdgeHalfW(NoteStyle style, double s)
{
    return style == NoteStyle::ovals ? 4.7 * s : ((s - 1.0) * 0.5 + 1.0) * 6.0;
}
