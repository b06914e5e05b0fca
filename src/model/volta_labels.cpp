/*
 * Turns the passes of a volta ending into its bracket label, and rebuilds a group for a new pass
 * count of its first ending. The passes of the first two endings and the repeat count of the
 * closing bar are set together so that they agree: for three passes the first ending gets 1, 2, 3,
 * the second gets 4 and the bar repeats 4 times.
 */
#include "model/volta_labels.h"

#include <QStringList>

#include <algorithm>

QString voltaEndingLabel(const std::vector<int>& passes, int position)
{
    const QLatin1Char period('.');
    if (passes.empty()) {
        return QString::number(position) + period;
    }
    std::vector<int> sorted = passes;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() == 1) {
        return QString::number(sorted.front()) + period;
    }
    bool run = true;
    for (size_t i = 1; i < sorted.size() && run; ++i) {
        // Widened before adding, as INT_MAX + 1 would overflow an int. A number given twice breaks
        // the run: 2 and 2 give "2.,2.".
        run = static_cast<long long>(sorted[i]) == static_cast<long long>(sorted[i - 1]) + 1;
    }
    if (run) {
        return QString::number(sorted.front()) + QStringLiteral(".\u2013") + QString::number(sorted.back()) + period;
    }
    QStringList parts;
    for (const int pass : sorted) {
        parts.push_back(QString::number(pass) + period);
    }
    return parts.join(QLatin1Char(','));
}

int firstEndingPassCount(const VoltaPair& pair)
{
    if (pair.endings.empty() || pair.endings.front().passes.empty()) {
        return 1;
    }
    return static_cast<int>(pair.endings.front().passes.size());
}

std::pair<VoltaPair, std::vector<BarPtr>> voltaWithFirstEndingPassCount(const VoltaPair& pair,
                                                                        const std::vector<BarPtr>& bars, int n)
{
    if (pair.endings.empty()) {
        return {pair, bars};
    }
    const int count = std::max(n, 1);
    std::vector<VoltaEnding> endings = pair.endings;
    std::vector<int> firstPasses(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        firstPasses[static_cast<size_t>(i)] = i + 1;
    }
    endings[0] = endings[0].copyWith(std::move(firstPasses));
    if (endings.size() >= 2) {
        // Endings from the third on keep the passes they had.
        endings[1] = endings[1].copyWith({count + 1});
    }
    const int closingBar = endings[0].definitiveLastBar();
    std::vector<BarPtr> newBars = bars;
    // A closing bar outside the list leaves the bars as they are, while the passes still change.
    if (closingBar >= 0 && closingBar < static_cast<int>(newBars.size())) {
        BarPtr& bar = newBars[static_cast<size_t>(closingBar)];
        bar = bar->copyShared({.repeatCount = count + 1});
    }
    return {pair.copyWith(std::move(endings)), std::move(newBars)};
}
