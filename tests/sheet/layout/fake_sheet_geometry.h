#pragma once

// A sheet geometry written out by hand, line by line, for tests of pointer handling: the numbers are
// the ones a layout would report, not computed from a layout rule.

#include "sheet/layout/sheet_geometry.h"

#include <map>
#include <optional>
#include <vector>

namespace sheet_test {

struct FakeLine {
    double rowTop = 0.0;
    double rowHeight = 82.0;
    double aboveRow = 0.0;  // marker row + volta strip
    double volta = 0.0;
    std::optional<LineBarGeometry> bars{};
};

class FakeSheetGeometry : public SheetGeometry {
public:
    double leftPad() const override { return pad; }
    double lineAboveRowHeight(int line) const override { return at(line).aboveRow; }
    double lineVoltaHeight(int line) const override { return at(line).volta; }
    double barRowTop(int line) const override { return at(line).rowTop; }
    double lineBarHeight(int line) const override { return at(line).rowHeight; }
    const LineBarGeometry* lineBars(int line) const override
    {
        const FakeLine& l = at(line);
        return l.bars ? &*l.bars : nullptr;
    }
    std::optional<QRectF> barBox(int bar) const override
    {
        const auto it = boxes.find(bar);
        return it == boxes.end() ? std::nullopt : std::optional<QRectF>(it->second);
    }
    std::optional<double> chordRowBottom(int bar) const override
    {
        const auto it = chordBottoms.find(bar);
        return it == chordBottoms.end() ? std::nullopt : std::optional<double>(it->second);
    }

    double pad = 88.0;
    std::vector<FakeLine> lines;
    std::map<int, QRectF> boxes;
    std::map<int, double> chordBottoms;

private:
    const FakeLine& at(int line) const
    {
        static const FakeLine empty{};
        return line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<size_t>(line)] : empty;
    }
};

// Three screen lines of a fresh song: line tops 32, 168 and 304, each bar row 17 below its top and
// 82 high; the bars not measured, so each line is divided into equal bars 294 wide from x = 88.
inline FakeSheetGeometry threeScreenLines()
{
    FakeSheetGeometry g;
    g.lines = {FakeLine{.rowTop = 49}, FakeLine{.rowTop = 185}, FakeLine{.rowTop = 321}};
    return g;
}

}  // namespace sheet_test
