#pragma once

#include <algorithm>

// The tempi a song file written or read here may carry: the range of the tempo setting, which
// playback and every export can express. Tempi from outside are held to it where they enter, and
// the exports hold a song's tempo to it before they encode it.
inline constexpr int kMinSongTempo = 20;
inline constexpr int kMaxSongTempo = 400;

inline int heldSongTempo(int bpm) { return std::clamp(bpm, kMinSongTempo, kMaxSongTempo); }
