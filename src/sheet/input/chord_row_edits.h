#pragma once

#include "model/bar.h"

#include <QString>

#include <optional>

struct Song;
class SheetInputPort;

// The bars that the chord row's gestures and its text field make: each one is the song's bar at
// `bar` with one chord changed, ready to replace it. Null when the bar or the chord is not in the
// song (the row was built from a song that has changed since).

// The chord's text set; an empty text removes the chord. Null for the text the chord has already.
BarPtr barWithChordText(const Song& song, int bar, int chord, const QString& text);

// An empty chord over [start, start + length), in its place by start beat.
struct BarWithNewChord {
    BarPtr bar;
    int chord = 0;  // the new chord's index in the bar
};
std::optional<BarWithNewChord> barWithNewChord(const Song& song, int bar, double start, double length);

// The chord moved to start at `start`, the chords kept in order of their start.
BarPtr barWithChordMoved(const Song& song, int bar, int chord, double start);

// The chord's right edge dragged inside the bar: the later chords it now covers go, one it reaches
// into starts where it ends.
BarPtr barWithChordLength(const Song& song, int bar, int chord, double length);

// The chord's left edge dragged to `start`: the earlier chords it now covers go, one it reaches
// into ends where it starts.
BarPtr barWithChordLeftEdge(const Song& song, int bar, int chord, double start, double length);

// What the chord row's gestures change, handed to the page's state as finished bars.
class ChordRowEdits {
public:
    explicit ChordRowEdits(SheetInputPort& port) : port_(port) {}

    void setChordText(int bar, int chord, const QString& text);
    void moveChord(int bar, int chord, double start);
    // A length that reaches past the bar's end (`barLength` beats) goes on across the bars.
    void resizeChord(int bar, int chord, double length, double barLength);
    void resizeChordLeft(int bar, int chord, double start, double length);

private:
    SheetInputPort& port_;
};
