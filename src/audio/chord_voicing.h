#pragma once

#include "model/song.h"
#include "settings/app_settings.h"

#include <optional>
#include <vector>

// Chord tones (pitch classes) turned into MIDI keys in one of the three voicing styles: block (root
// position from middle C), smooth (closed position led from the previous chord) and rich (smooth,
// then drop-2). The bass, when given, sounds an octave below middle C's octave (48 … 59).
struct VoicedChord {
    std::vector<int> allKeys;  // the bass first, then the upper keys
    std::vector<int> upperKeys;

    friend bool operator==(const VoicedChord&, const VoicedChord&) = default;
};

// `prevUpper`: the upper keys of the chord voiced just before (after drop-2 in the rich style).
VoicedChord voiceChord(ChordVoicingStyle style, const std::vector<int>& tones, std::optional<int> bassPc = std::nullopt,
                       const std::optional<std::vector<int>>& prevUpper = std::nullopt);

// Every chord of the song voiced in stored order, without bass: per bar, per chord of the bar's own
// list, its upper keys, or none for a chord without tones. The block style voices nothing.
std::vector<std::vector<std::optional<std::vector<int>>>> songChordVoicings(const Song& song,
                                                                            ChordVoicingStyle style);
// One bar of that: its chords voiced, each led from `prev`, which then holds the upper keys of the
// bar's last voiced chord (unchanged when it voices none).
std::vector<std::optional<std::vector<int>>> barChordVoicings(const Bar& bar, ChordVoicingStyle style,
                                                              std::optional<std::vector<int>>& prev);

namespace chord_voicing {

// The inversion of the tones closest to the previous upper keys (or centred on E4 without one).
std::vector<int> voiceLead(const std::vector<int>& tones, const std::optional<std::vector<int>>& prevUpper);
// Closed position from the tone at `start`, the first key the lowest at or above `floor`.
std::vector<int> closed(const std::vector<int>& pcs, int start, int floor = 58);
// How far the candidate's keys move from the previous ones; the top voice counts twice.
int movement(const std::vector<int>& candidate, const std::vector<int>& prev);
// The second-highest key dropped by an octave; fewer than three keys stay as they are.
std::vector<int> drop2(std::vector<int> keys);

}  // namespace chord_voicing
