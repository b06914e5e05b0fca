#include "sheet/layout/layout_passes.h"

#include "model/bar.h"

#include <cmath>

using namespace sheet_geometry;

namespace layout_pass {

void jumpsPass(const LineBars& in, const std::function<double(JumpInstruction, const QString&)>& widthOf,
               LineGeometry& line)
{
    const bool print = in.layout.print();
    const int first = in.first;
    const int n = in.count();
    const std::span<const BarSheetFacts> facts = in.facts;
    const auto barOf = [&](int i) -> const Bar& { return in.bar(i); };
    for (int i = 0; i < n; ++i) {
        if (!facts[i].hasJump)
            continue;
        const Bar& bar = barOf(i);
        JumpTextLayout jump;
        jump.bar = first + i;
        jump.text = jumpInstructionLabel(*bar.jumpInstruction);
        const Offset offset = bar.jumpInstructionOffset.value_or(Offset{});
        const double dx = std::isfinite(offset.dx) ? offset.dx : 0.0;
        const double dy = std::isfinite(offset.dy) ? offset.dy : 0.0;
        jump.box = QRectF(line.barAreaLeft() + line.barLefts[size_t(i)] + dx,
                          line.jumpTop() + dy, line.barWidths[size_t(i)], kJumpRow);
        const double w = widthOf(*bar.jumpInstruction, jump.text);
        // Padding 2, 1, 2, 6 and 4 px of room at the right: the text hangs from the box's top right.
        jump.textAt = QPointF(jump.box.right() - 4.0 - 2.0 - w, jump.box.top() + 1.0);
        jump.glyphBox = QRectF(jump.textAt - QPointF(2.0, 1.0), QSizeF(w + 4.0, 14.0 + 7.0));
        // On screen the line's break buttons sit in the same corner as the last bar's jump text:
        // the text gives way to the left, twice as far from the buttons as they stand apart (and its
        // slanted last letter's overhang), so that it reads as the bar's text and not as a third button.
        if (!print) {
            const QRectF buttons = line.lineBreakButtons();
            constexpr double kClear = 2.0 * kLineBreakButtonGap + 2.0;
            if (jump.glyphBox.adjusted(0.0, 0.0, kClear, 0.0).intersects(buttons)) {
                const QPointF shift(buttons.left() - kClear - jump.glyphBox.right(), 0.0);
                jump.textAt += shift;
                jump.glyphBox.translate(shift);
            }
        }
        line.jumpTexts.push_back(std::move(jump));
    }
}

}  // namespace layout_pass

TextStyle jumpTextStyle()
{
    return TextStyle{QString(), 14.0, 600, true, 1.0};
}
