#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// How far a text colour stands out from its background: the ratio of their relative luminances
// (the accessibility guidelines' formula), 1 for equal colours, 21 for black on white. Ordinary
// text wants at least 4.5, large text and marks at least 3. A colour with alpha is laid over the
// background first.
namespace contrast_test {

inline double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrastRatio(QColor text, const QColor& background)
{
    const double a = text.alphaF();
    text = QColor::fromRgbF(float(text.redF() * a + background.redF() * (1 - a)),
                            float(text.greenF() * a + background.greenF() * (1 - a)),
                            float(text.blueF() * a + background.blueF() * (1 - a)));
    const double l1 = luminance(text);
    const double l2 = luminance(background);
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

}  // namespace contrast_test
