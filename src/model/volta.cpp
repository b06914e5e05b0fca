/*
 * Answers questions about one group of volta brackets from its list of endings, and makes changed
 * copies of endings and groups. None of the methods changes the object it is called on. The volta1
 * and volta2 accessors read the list by position, while the two segment tests go through all the
 * endings.
 */
#include "model/volta.h"

#include <utility>

VoltaEnding VoltaEnding::copyWith(std::vector<int> newPasses) const
{
    VoltaEnding result = *this;
    result.passes = std::move(newPasses);
    return result;
}

int VoltaEnding::definitiveLastBar() const
{
    // Bars 4 to 5 with a second segment 8 to 9 end at 9; with either number of the second segment
    // missing, the ending closes at lastBar.
    return hasSecondSegment() ? *lastBar2 : lastBar;
}

VoltaPair::VoltaPair(std::vector<VoltaEnding> endings)
    : endings(std::move(endings))
{
}

VoltaPair::VoltaPair(int volta1FirstBar, int volta1LastBar, int volta2FirstBar, int volta2LastBar,
                     std::optional<int> volta1FirstBar2, std::optional<int> volta1LastBar2,
                     std::optional<int> volta2FirstBar2, std::optional<int> volta2LastBar2)
    : endings{
          VoltaEnding{volta1FirstBar, volta1LastBar, volta1FirstBar2, volta1LastBar2, {1}},
          VoltaEnding{volta2FirstBar, volta2LastBar, volta2FirstBar2, volta2LastBar2, {2}},
      }
{
}

VoltaPair VoltaPair::copyWith(std::vector<VoltaEnding> newEndings) const
{
    return VoltaPair(std::move(newEndings));
}

int VoltaPair::volta1FirstBar() const
{
    return endings.empty() ? 0 : endings.front().firstBar;
}

std::optional<int> VoltaPair::volta1FirstBar2() const
{
    return endings.empty() ? std::nullopt : endings.front().firstBar2;
}

int VoltaPair::volta2FirstBar() const
{
    if (endings.empty()) {
        return 0;
    }
    return endings.size() > 1 ? endings[1].firstBar : endings.front().firstBar;
}

std::optional<int> VoltaPair::volta2FirstBar2() const
{
    if (endings.empty()) {
        return std::nullopt;
    }
    return endings.size() > 1 ? endings[1].firstBar2 : endings.front().firstBar2;
}

bool VoltaPair::isSegmentStart(int barIndex) const
{
    for (const VoltaEnding& ending : endings) {
        // firstBar2 counts here even without a lastBar2, whereas isContinuationSegment() needs
        // both.
        if (ending.firstBar == barIndex || (ending.firstBar2 && *ending.firstBar2 == barIndex)) {
            return true;
        }
    }
    return false;
}

bool VoltaPair::isContinuationSegment(int barIndex) const
{
    for (const VoltaEnding& ending : endings) {
        // Both ends belong to the segment: for 8 to 9, bars 8 and 9 answer true and bar 10 does
        // not.
        if (ending.hasSecondSegment() && *ending.firstBar2 <= barIndex && barIndex <= *ending.lastBar2) {
            return true;
        }
    }
    return false;
}
