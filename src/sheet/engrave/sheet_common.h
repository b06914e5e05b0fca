#pragma once

#include <QColor>

#include <cmath>

// Tolerances, ink and small helpers that the sheet's files share.

// Beats closer than this are one position.
inline constexpr double kEps = 1e-4;

// Two notes whose gap is below this touch (ties, adjacency, spelling).
inline constexpr double kGap = 0.01;

inline bool same(double a, double b)
{
    return std::abs(a - b) < kEps;
}

// Notes, lines and texts of the printed look.
inline const QColor kInk = QColor::fromRgba(0xFF1A1A1A);

inline QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}
