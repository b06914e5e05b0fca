#include "sheet/input/chord_row_hover.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_row_hover_test {

namespace {

// One step of the pointer's walk: over the chord row of a bar (or none) at a point, or the end of
// an inline edit in a bar; then the bar that should show the look.
struct Step {
    enum class Kind { move, editEnded } kind = Kind::move;
    std::optional<int> bar;
    QPointF at;
    std::optional<int> look;
};

Step over(std::optional<int> bar, double x, std::optional<int> look) { return {Step::Kind::move, bar, {x, 20}, look}; }
Step editEnded(int bar, std::optional<int> look) { return {Step::Kind::editEnded, bar, {}, look}; }

}  // namespace

TEST(ChordRowHover, LitUnderThePointerAndDarkAfterAnEditUntilThePointerMovesOnOrLeaves)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"entering lights the row, another row takes over, leaving puts it out",
         {over(2, 100, 2), over(2, 140, 2), over(3, 200, 3), over(std::nullopt, 200, std::nullopt)}},
        {"an edit ending under the pointer: dark through 10 px of movement, lit beyond",
         {over(2, 100, 2), editEnded(2, std::nullopt), over(2, 100, std::nullopt), over(2, 110, std::nullopt),
          over(2, 90, std::nullopt), over(2, 110.5, 2)}},
        {"the first move after the edit is where the pointer counts from",
         {over(2, 100, 2), editEnded(2, std::nullopt), over(2, 105, std::nullopt), over(2, 114, std::nullopt),
          over(2, 115.5, 2)}},
        {"leaving the row ends the darkness: back in, it is lit at once",
         {over(2, 100, 2), editEnded(2, std::nullopt), over(std::nullopt, 101, std::nullopt), over(2, 101, 2)}},
        {"an edit ending in another bar leaves the row under the pointer lit",
         {over(2, 100, 2), editEnded(5, 2), over(2, 101, 2)}},
        {"a bar whose edit ended elsewhere is dark when the pointer comes, until it moves on",
         {over(3, 100, 3), editEnded(2, 3), over(2, 300, std::nullopt), over(2, 311, 2)}},
    };
    for (const Case& c : cases) {
        ChordRowHover hover;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const std::optional<int> before = hover.lookBar();
            const bool changed = s.kind == Step::Kind::move ? hover.pointerAt(s.bar, s.at) : hover.editEnded(*s.bar);
            EXPECT_EQ(hover.lookBar(), s.look) << c.name << ", step " << i;
            EXPECT_EQ(changed, before != s.look) << c.name << ", step " << i;
        }
    }
}

}  // namespace chord_row_hover_test
