#pragma once

// The playback order: the written bars expanded into the sequence in which they sound, with repeats
// and their pass counts, volta endings chosen by pass, D.C. and D.S. with al Fine and al Coda, and the
// To Coda exit. The expansion always ends: a step limit of 64 × bars + 128 visited bars stops it.

#include "model/song.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Why the expansion went to a bar other than the next one.
enum class PlaybackJump { wiederholung, daCapo, dalSegno, zurCoda };

QString valueName(PlaybackJump value);
QString debugText(PlaybackJump value);  // "PlaybackJump.wiederholung"

struct DetailedPlaybackOrder {
    // True when the step limit ended the expansion; order and jumps then hold what was expanded.
    bool abgebrochen = false;
    // Position k → jump: the bar at order[k] was reached by that jump, taken right after order[k − 1].
    // Positions are strictly increasing (insertion order). After a cut-off the last position may
    // equal order.size().
    std::vector<std::pair<int, PlaybackJump>> jumps{};
    // The bar indices as they sound, one entry per pass.
    std::vector<int> order{};

    std::optional<PlaybackJump> jumpAt(int position) const;
};

// The volta ending a bar belongs to: the first pair (list order), and in it the first ending, whose
// first or second segment holds the bar.
struct VoltaInfo {
    VoltaEnding ending{};
    bool isLast = false;  // the last ending of its pair
};

std::optional<VoltaInfo> voltaInfoAt(const Song& song, int bar);
// The bar has a leading repeat, or the bar before it ends with a repeat-start barline.
bool isRepeatStartAt(const Song& song, int bar);

DetailedPlaybackOrder expandPlaybackOrderDetailed(const Song& song);
// The order of the detailed expansion, also when it was cut off.
std::vector<int> expandPlaybackOrder(const Song& song);
