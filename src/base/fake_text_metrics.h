#pragma once

#include "base/text_metrics.h"

// Text measuring for tests: every character is `advance` × the size wide, whatever the font, so
// expected widths can be worked out by hand ("3x" at 16 px is 2 × 0.5 × 16 = 16 px).
class FakeTextMetrics : public TextMetrics {
public:
    explicit FakeTextMetrics(double advance = 0.5) : advance_(advance) {}

    double width(const QString& text, const TextStyle& style) const override
    {
        return double(text.size()) * advance_ * style.size;
    }

private:
    double advance_;
};
