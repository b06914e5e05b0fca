#pragma once

#include "sheet/layout/sheet_geometry.h"
#include "sheet/layout/sheet_layout.h"

#include <memory>
#include <unordered_map>

// The sheet's layout as the geometry that pointer handling, hit tests and the rubberband read:
// one object answers where a bar lies for painting and for the pointer alike.
class LayoutSheetGeometry : public SheetGeometry {
public:
    // `screen`: in print, the same song laid out for the screen, which heights placed on screen are
    // carried over from (none: they stay as they are).
    explicit LayoutSheetGeometry(std::shared_ptr<const SheetLayout> layout,
                                 std::shared_ptr<const SheetLayout> screen = nullptr);

    const SheetLayout& layout() const { return *layout_; }

    double leftPad() const override;
    double lineAboveRowHeight(int line) const override;
    double lineVoltaHeight(int line) const override;
    double barRowTop(int line) const override;
    double lineBarHeight(int line) const override;
    const LineBarGeometry* lineBars(int line) const override;
    std::optional<QRectF> barBox(int bar) const override;
    std::optional<double> chordRowBottom(int bar) const override;
    std::optional<std::pair<BarRefLines, BarRefLines>> printRefLines(int line) const override;
    std::optional<double> printChordInkTop(int line) const override;
    double fromScreenY(double y) const override;
    PrintModeVariant printVariant() const override;

private:
    std::shared_ptr<const SheetLayout> layout_;
    std::shared_ptr<const SheetLayout> screen_;
    // Worked out for the lines asked about, which are few: the page asks near the pointer.
    mutable std::unordered_map<int, LineBarGeometry> lines_;
};
