#include "sheet/paint/compass_marks.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace compass_marks_test {

namespace {

TEST(CompassGlyph, IsCentredOnThePointer)
{
    EXPECT_EQ(compassGlyphRect(QPointF(100, 50)), QRectF(86.5, 36.5, 27, 27));
}

}  // namespace

}  // namespace compass_marks_test
