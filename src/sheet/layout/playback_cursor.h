#pragma once

#include "model/song.h"
#include "sheet/layout/display_bar_memo.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/layout/sheet_layout.h"

#include <QPointF>

#include <map>
#include <optional>
#include <set>
#include <vector>

class AudioEnginePort;

// The playback cursor and the start triangle: the engine's position mapped back onto the sheet.
// The engine counts beats along the bars as played (repeats and jumps expanded, negative during the
// count-in); the sheet lays its bars out in stored order.
namespace playback_cursor {

// The song as the sheet shows it, for the engine: in mode-B bars pitchless notes sound the root of
// their chord; the song itself, the same object, when no bar differs. Asked after every layout, it
// looks again only at the bars an edit can have changed: the replaced bars, the bar after them and
// the repeat-previous bars that sound their chords.
class PlaybackSong {
public:
    SongPtr songFor(const SheetLayout& layout) { return songFor(layout, layout.songPtr()); }
    // `song`: the song `layout` lays out, whose bars sound even where the layout's bars show other
    // notes (the chord-notes look shows the chords' notes in place of the melody, which still sounds).
    SongPtr songFor(const SheetLayout& layout, const SongPtr& song);

private:
    void look(const SheetLayout& layout, const Song& song, int bar);

    DisplayBarMemo memo_;
    SongPtr stored_;  // the song last asked about
    SongModus modus_ = SongModus::modeA;
    std::map<int, BarPtr> shown_;  // the bars shown other than stored, by index
    SongPtr result_;
};

// The beat being heard: the engine's position less the output latency, unless the engine already
// compensates it while streaming.
double heardBeat(const AudioEnginePort& engine);

// A beat of the playback order to the beat of the stored bar order; unchanged without an order,
// during the count-in and past the end.
double playbackBeatToLayoutBeat(const Song& song, const std::optional<std::vector<int>>& order, double beat);

// x of a beat inside a bar from its note row's anchors (sheet x); none with fewer than two.
std::optional<double> anchorXFor(const std::vector<BeatAnchor>& anchors, double beat);

struct Geometry {
    double barWidth = 0.0;
    double barHeight = 0.0;  // of the line the bar is on
    double top = 0.0;        // the line's bar-row top
    double x = 0.0;
};
std::optional<Geometry> geometryForBeat(const SheetLayout& layout, double beat);

// The bar playback starts from: with looping on and bars selected, the lowest selected; else the
// current bar held to the song, or the first bar shown when it is hidden.
int startBar(const Song& song, bool loopEnabled, const std::set<int>& selectedBars, std::optional<int> currentBar);
// The start triangle's tip: the bar's left edge on its bar-row top; none without bars.
std::optional<QPointF> startTriangleTip(const SheetLayout& layout, int bar);

// What the cursor overlay and the follow scrolling remember between position changes.
class Follower {
public:
    // The layout beat to draw at, after holding back small steps backwards; none when not playing
    // or during the count-in.
    std::optional<double> cursorBeat(bool playing, double layoutBeat);

    struct Scroll {
        bool forward = true;
        bool lineChanged = false;
    };
    // A position change: scroll once per bar change.
    std::optional<Scroll> positionChanged(const Song& song, bool playing, double layoutBeat);

    double drawnBeat() const { return audioCursorBeat_; }
    int followedBar() const { return followedBar_; }
    int followedLine() const { return followedLine_; }

private:
    double audioCursorBeat_ = -1.0;
    int followedBar_ = -1;
    int followedLine_ = -1;
    double followedBeat_ = 0.0;
};

void paintCursor(QPainter& p, const Geometry& g);
void paintStartTriangle(QPainter& p, QPointF tip);

}  // namespace playback_cursor
