#include "sheet/layout/linked_text_place.h"

#include "base/fake_text_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace linked_text_place_test {

namespace {

FreeTextAnnotation textOf(const char* text, FreeTextSize size, double dy, bool block = false)
{
    FreeTextAnnotation t;
    t.id = QStringLiteral("t");
    t.text = QString::fromUtf8(text);
    t.size = size;
    t.linkedBarIdx = 0;
    t.linkedOffset = Offset{0.0, dy};
    t.isChordTextblock = block;
    return t;
}

}  // namespace

// Printed 1.8 times larger, a text that ends above the chords on screen keeps its ink 3 above the
// chord names on paper; one placed on the chords keeps its carried-over place.
TEST(LinkedTextPlace, APrintedTextClearOfTheChordsOnScreenEndsAboveTheChordNames)
{
    // The chord text starts 3 into the bar row on screen and 10 in print; above the first reference a
    // height moves by the same 7. Without fonts a text's ink is its line box: a medium line prints
    // 14 × 1.8 × 1.2 = 30.24 high, its ink ending 15.12 below its centre; a small one 23.76.
    const BarRefLines edit{.chordY = 3.0, .hasChords = true, .staffTop = 60.0, .staffBottom = 96.0, .height = 140.0};
    const BarRefLines print{.chordY = 10.0, .hasChords = true, .staffTop = 70.0, .staffBottom = 124.0, .height = 170.0};
    const auto refs = std::make_optional(std::make_pair(edit, print));
    const FakeTextMetrics metrics;
    struct Case {
        const char* name;
        FreeTextAnnotation text;
        std::optional<std::pair<BarRefLines, BarRefLines>> refs;
        std::optional<double> chordInkTop;
        double centre;
    };
    const Case cases[] = {
        // Centre −28 on screen, its box ending at −28 − 8.4 + 9 + 16.8 = −10.6, above the chords.
        {"the default place, chord names well below", textOf("rit.", FreeTextSize::medium, 0.0), refs, 20.0, -21.0},
        {"chord names rising to −10", textOf("rit.", FreeTextSize::medium, 0.0), refs, -10.0, -10.0 - 3.0 - 15.12},
        {"no chord names on the line", textOf("rit.", FreeTextSize::medium, 0.0), refs, std::nullopt, -21.0},
        // Two small lines 20 higher: the box ends at −48 − 6.6 + 9 + 26.4 = −19.2; the second
        // line's ink ends 23.76 + 11.88 below the first line's centre.
        {"two small lines", textOf("slowly\nrubato", FreeTextSize::small, -20.0), refs, -10.0, -13.0 - 35.64},
        // Centre 2 on screen, on the chords: carried over to 10 − 1 = 9 whatever the names do.
        {"placed on the chords on screen", textOf("loud", FreeTextSize::medium, 30.0), refs, -10.0, 9.0},
        {"without reference lines", textOf("rit.", FreeTextSize::medium, 0.0), std::nullopt, -10.0, -28.0},
        {"a chord text block", textOf("Am7", FreeTextSize::medium, 4.0, true), refs, -10.0, 11.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(linkedTextPrintCenterBelowRow(c.text, c.refs, c.chordInkTop, metrics, 100.0), c.centre, 1e-9);
    }
}

// A printed text stays on the paper's printable width: its box, from 2 right of the anchor for a
// plain text and from the anchor for a chord text block, ends at 1264 at the latest and starts at
// 0 at the earliest.
TEST(LinkedTextPlace, APrintedTextIsHeldOnThePrintableWidth)
{
    // "Solo" in print: 4 × 0.5 × 25.2 = 50.4 wide, its box 50.4 + 24 = 74.4.
    const FakeTextMetrics metrics;
    struct Case {
        const char* name;
        FreeTextAnnotation text;
        double x;
        double held;
    };
    const Case cases[] = {
        {"well inside", textOf("Solo", FreeTextSize::medium, 0.0), 100.0, 100.0},
        {"at its last place", textOf("Solo", FreeTextSize::medium, 0.0), 1187.6, 1187.6},
        {"past the right edge", textOf("Solo", FreeTextSize::medium, 0.0), 1250.0, 1264.0 - 74.4 - 2.0},
        {"left of the paper", textOf("Solo", FreeTextSize::medium, 0.0), -20.0, 0.0},
        {"the widest of two lines", textOf("ab\nSolo", FreeTextSize::medium, 0.0), 1250.0, 1187.6},
        {"a chord text block", textOf("Solo", FreeTextSize::medium, 0.0, true), 1250.0, 1264.0 - 74.4},
        // 1512 wide, it wraps where the paper ends: its lines are 58 characters, 730.8, in a box that ends
        // at 1256.8.
        {"wider than the paper", textOf(std::string(120, 'x').c_str(), FreeTextSize::medium, 0.0), 500.0, 500.0},
        // Placed further right it wraps at half the paper's room (618: 49 characters, 617.4) and moves
        // left to end at 1264.
        {"wider than the paper, placed at its right", textOf(std::string(120, 'x').c_str(), FreeTextSize::medium, 0.0),
         1000.0, 1264.0 - 617.4 - 24.0 - 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF held = holdPrintedFreeText(metrics, QPointF(c.x, 40.0), c.text);
        EXPECT_NEAR(held.x(), c.held, 1e-9);
        EXPECT_EQ(held.y(), 40.0);
    }
}

}  // namespace linked_text_place_test
