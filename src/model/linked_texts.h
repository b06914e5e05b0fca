#pragma once

// Linked free texts: a free text may be linked to a bar and beat, and a chord text block is a free
// text that belongs to one chord through the chord's ctId. These functions make and find those ids,
// give the anchor a text follows, re-link blocks after a paste and move bar links when bars are
// inserted or deleted. They return new values and change nothing.

#include "model/song.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Where a chord with a given ctId sits.
struct CtChordRef {
    int barIdx = 0;
    double beat = 0.0;  // the chord's startBeat
    int chordIdx = 0;   // index in its bar's chord list

    friend bool operator==(const CtChordRef&, const CtChordRef&) = default;
};

// The bar and beat a free text follows.
struct TextAnchor {
    int barIdx = 0;
    double beat = 0.0;

    friend bool operator==(const TextAnchor&, const TextAnchor&) = default;
};

// A chord-text-block id not used by any free text or chord of the song: the current time in
// microseconds, "_ct" and the first free counter from startCounter on (1733000000000000_ct0).
QString newCtId(const Song& song, int startCounter);
// The same with the time given, for callers that must be repeatable.
QString newCtIdAt(const Song& song, int startCounter, std::int64_t microsSinceEpoch);

// The first chord (bars ascending, chords in list order) whose ctId is the id.
std::optional<CtChordRef> findCtChord(const Song& song, const QString& id);
// Whether the chord of the bar has a chord text block: its own, or an orphan block left at its place.
bool chordHasCtBox(const Song& song, int bar, const ChordBar& chord);
// The chord of a chord text block when it exists, else the text's bar link; absent when unlinked.
std::optional<TextAnchor> textAnchor(const Song& song, const FreeTextAnnotation& text);

// The song with the chord of a chord text block printed again; the caller has taken the block out of
// the free texts already. The chord carrying the block's id shows in print and drops the id; without
// one, the first chord of the block's linked bar within 0.001 beat of its linked beat shows in print
// (its id stays); else the song comes back unchanged.
Song restoreLinkedChord(const Song& song, const FreeTextAnnotation& block);

// After bars were pasted: every pasted chord with a ctId gets a fresh id and a block of its own (a copy
// of its source block, or its chord text), and blocks whose chord was pasted over are removed.
// Returns the bars and the free texts.
std::pair<std::vector<BarPtr>, std::vector<FreeTextAnnotation>> ctLinksAfterPaste(
    const std::vector<BarPtr>& newBars, const std::vector<int>& pastedIndices, const Song& oldSong);

// Bar links at or after the position move down by count.
std::vector<FreeTextAnnotation> shiftLinkedTextsForInsert(const std::vector<FreeTextAnnotation>& texts, int position,
                                                          int count);
// Bar links after the deleted bars move up; links into them go to the first deleted bar (or the new
// last bar), except chord text blocks, which are dropped.
std::vector<FreeTextAnnotation> shiftLinkedTextsForDelete(const std::vector<FreeTextAnnotation>& texts, int first,
                                                          int last, int barCountAfter);
