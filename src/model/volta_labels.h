#pragma once

// Volta endings: the bracket label of an ending from its passes, and the pass stepper of a pair.

#include "model/bar.h"
#include "model/volta.h"

#include <QString>

#include <utility>
#include <vector>

// "1." for an ending without passes at position 1; otherwise its passes in ascending order: "3.",
// a run as "1.–3.", anything else as "1.,3.".
QString voltaEndingLabel(const std::vector<int>& passes, int position);

// How many passes the first ending plays: 1 without endings or passes.
int firstEndingPassCount(const VoltaPair& pair);

// The pair whose first ending plays passes 1 … n (n below 1 counts as 1) and whose second ending
// plays pass n + 1, and the bars in which the bar closing the first ending repeats n + 1 times.
// A pair without endings comes back unchanged with the bars.
std::pair<VoltaPair, std::vector<BarPtr>> voltaWithFirstEndingPassCount(const VoltaPair& pair,
                                                                        const std::vector<BarPtr>& bars, int n);
