#pragma once

#include "model/vrn_file.h"

#include <algorithm>

// The tempi a song file written or read here may carry: those the song file's reader holds a tempo to,
// which playback and every export can express. Tempi from outside are held to it where they enter, and
// the exports hold a song's tempo to it before they encode it.
inline constexpr int kMinSongTempo = VrnValueRanges::kMinTempoBpm;
inline constexpr int kMaxSongTempo = VrnValueRanges::kMaxTempoBpm;

inline int heldSongTempo(int bpm) { return std::clamp(bpm, kMinSongTempo, kMaxSongTempo); }
