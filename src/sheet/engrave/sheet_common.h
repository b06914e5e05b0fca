#pragma once

#include "model/beat_tolerance.h"

#include <QColor>

// Tolerances, ink and small helpers that the sheet's files share. The beat tolerances (kEps, kGap,
// same) are the song rules' own, so that the sheet and the edits agree on one position.

// Notes, lines and texts of the printed look.
inline const QColor kInk = QColor::fromRgba(0xFF1A1A1A);

inline QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
