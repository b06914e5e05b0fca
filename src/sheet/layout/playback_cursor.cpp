/*
 * Turns a playing position into a place on the sheet and paints the cursor and the start triangle
 * there. heardBeat takes the latency off the engine's beat, playbackBeatToLayoutBeat undoes the
 * playing order, and geometryForBeat takes a beat of the stored bar order and finds its line and
 * x. PlaybackSong and Follower remember things from call to call: the one to avoid looking at
 * unchanged bars again, the other to steady the cursor and report bar changes. The free functions
 * work from their arguments alone.
 */
#include "sheet/layout/playback_cursor.h"

#include "model/bar_timing.h"
#include "model/song_lines.h"
#include "audio/audio_engine_port.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/staff_metrics.h"
#include "theme/qv_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace playback_cursor {

// Erasing matters as much as storing: a bar that has gone back to its stored look must leave
// shown_, or songFor would lay the old shown bar over the new one.
void PlaybackSong::look(const SheetLayout& layout, const Song& song, int bar)
{
    BarPtr shown = memo_.displayBar(layout, song, bar);
    if (shown == song.bars[size_t(bar)])
        shown_.erase(bar);
    else
        shown_[bar] = std::move(shown);
}

SongPtr PlaybackSong::songFor(const SheetLayout& layout, const SongPtr& played)
{
    const Song& song = *played;
    const SongModus modus = layout.settings().globalModus;
    // stored_ keeps the last song alive, so an equal pointer does mean the same song and not a new
    // one at a reused address.
    if (stored_ == played && modus_ == modus)
        return result_;
    const int n = int(song.bars.size());
    // shown_ is keyed by bar index and depends on the clef and the modus, so a change of bar
    // count, clef or modus makes every entry doubtful and all bars are looked at again.
    if (!stored_ || int(stored_->bars.size()) != n || stored_->clef != song.clef || modus_ != modus) {
        shown_.clear();
        for (int b = 0; b < n; ++b)
            look(layout, song, b);
    } else {
        const BarList& was = stored_->bars;
        const int first = int(song.bars.nextDifference(was, 0));
        if (first < n) {
            const int last = int(song.bars.lastDifferenceBefore(was, size_t(n)).value_or(size_t(first)));
            // A bar shows the chords of the bar it repeats and roots from the bar before it.
            int end = std::min(last + 1, n - 1);
            // With bars 3 and 5 replaced, end starts at 6; if bars 6 and 7 both repeat the bar
            // before them, it moves on to 8. The unchanged bar 4 is looked at too.
            while (end + 1 < n && song.bars[size_t(end)]->repeatPrevBar)
                ++end;
            for (int b = first; b <= end; ++b)
                look(layout, song, b);
        }
    }
    // Set after the comparison above, which still needs the bars of the song before.
    stored_ = played;
    modus_ = modus;
    if (shown_.empty()) {
        result_ = stored_;
    } else {
        // The shown bars go into a copy, so the played song itself stays as it was.
        Song copy = song;
        for (const auto& [bar, shown] : shown_)
            copy.bars.set(size_t(bar), shown);
        result_ = std::make_shared<const Song>(std::move(copy));
    }
    return result_;
}

double heardBeat(const AudioEnginePort& engine)
{
    const double pos = engine.position().get();
    const double spb = engine.secondsPerBeat();
    // Written as a negation so that a NaN is turned away along with zero and negative values
    // before the division.
    if (!(spb > 0.0) || engine.streamingActive())
        return pos;
    // Frames count at 44100 a second: 1024 frames of latency and the 256 added make about 0.029 s,
    // which at 0.5 s a beat sets the heard beat back by 0.058.
    const double seconds = (engine.outputLatencyFrames() + 256) / 44100.0 + engine.latencyCompensationSec();
    return pos - seconds / spb;
}

double playbackBeatToLayoutBeat(const Song& song, const std::optional<std::vector<int>>& order, double beat)
{
    if (!order || beat < 0.0)
        return beat;
    // acc is the beat at which the current entry of the order starts. With bars of 4 beats in the
    // order 0, 1, 0, 2, beat 9 falls in the third entry, where acc is 8, and gives beat 1 of the
    // stored order.
    double acc = 0.0;
    for (int b : *order) {
        if (b < 0 || b >= int(song.bars.size()))
            continue;
        const double length = barLengthInBeatsAt(song, b);
        // The tolerance lets a beat that rounding left just short of a bar's end count as the
        // start of the next bar played.
        if (beat < acc + length - 1e-9)
            return barStartBeat(song, b) + (beat - acc);
        acc += length;
    }
    return beat;
}

std::optional<double> anchorXFor(const std::vector<BeatAnchor>& anchors, double beat)
{
    if (anchors.size() < 2)
        return std::nullopt;
    if (beat <= anchors.front().beat)
        return anchors.front().x;
    // Expects the anchors in rising beat order and stops at the first pair whose later anchor is
    // not before the beat.
    for (size_t i = 0; i + 1 < anchors.size(); ++i) {
        const BeatAnchor& a = anchors[i];
        const BeatAnchor& b = anchors[i + 1];
        if (b.beat < beat)
            continue;
        if (!(b.beat > a.beat))
            return a.x;
        // Between beat 1 at x 40 and beat 2 at x 60, beat 1.25 lands on 45.
        return a.x + (beat - a.beat) / (b.beat - a.beat) * (b.x - a.x);
    }
    return anchors.back().x;
}

std::optional<Geometry> geometryForBeat(const SheetLayout& layout, double beat)
{
    const Song& song = layout.song();
    const int count = int(song.bars.size());
    if (beat < 0.0 || count == 0 || beat >= barStartBeat(song, count))
        return std::nullopt;
    const int b = barIndexAtBeat(song, beat);
    const BarGeometry* g = layout.bar(b);
    if (!g || g->line < 0 || g->line >= layout.lineCount())
        return std::nullopt;
    const double start = barStartBeat(song, b);
    const double length = g->lengthBeats;
    const double left = g->rect.left();
    const double width = g->rect.width();
    const Bar& bar = *song.bars[size_t(b)];
    const Barline previousEnd = b > 0 ? song.bars[size_t(b - 1)]->endBarline : Barline::normal;
    // o is the room kept free before the first beat: it grows for a section label at the line's
    // start, a starting repeat sign and a time signature.
    double o = 4.0;
    if (g->local == 0 && bar.sectionLabel && !bar.sectionLabel->isEmpty() && previousEnd != Barline::repeatStart)
        o += 8.0;
    if (bar.leadingRepeat || previousEnd == Barline::repeatStart || previousEnd == Barline::repeatBoth)
        o += 16.0;
    o += timeSigInsetFor(g->timeSig, 1.0);
    const bool repeatEnd = bar.endBarline == Barline::repeatEnd || bar.endBarline == Barline::repeatBoth;
    // A bar 200 wide with o at 4 leaves 184, or 46 a beat over 4 beats; a closing repeat sign
    // takes 18 more and leaves 166.
    const double usable = width - 8.0 - o - (repeatEnd ? 4.0 + 18.0 : 4.0);
    const double pxPerBeat = usable > 0.0 && length > 0.0 ? usable / length : 0.0;
    double x = 0.0;
    // The anchors of the note row win where there are enough of them; the even share of the width,
    // bent by the bar's beat spacing, serves the other bars.
    if (const auto anchored = anchorXFor(layout.beatAnchors(b), beat - start)) {
        x = *anchored;
    } else {
        const BeatSpacing spacing = barBeatSpacing(bar, length, !g->modeB && !g->notation);
        x = left + 4.0 + o + spacing.effBeat(beat - start) * pxPerBeat + kHeadCentreOffset;
    }
    return Geometry{width, layout.lineBarHeight(g->line), layout.barRowTop(g->line), x};
}

int startBar(const Song& song, bool loopEnabled, const std::set<int>& selectedBars, std::optional<int> currentBar)
{
    const int count = int(song.bars.size());
    if (count == 0)
        return 0;
    if (loopEnabled && !selectedBars.empty())
        return *selectedBars.begin();
    const int bar = std::clamp(currentBar.value_or(0), 0, count - 1);
    if (!song.bars[size_t(bar)]->hidden)
        return bar;
    for (int i = 0; i < count; ++i)
        if (!song.bars[size_t(i)]->hidden)
            return i;
    // Reached when every bar is hidden.
    return 0;
}

std::optional<QPointF> startTriangleTip(const SheetLayout& layout, int bar)
{
    const BarGeometry* g = layout.bar(bar);
    if (!g || g->line >= layout.lineCount())
        return std::nullopt;
    return QPointF(g->rect.left(), layout.barRowTop(g->line));
}

std::optional<double> Follower::cursorBeat(bool playing, double layoutBeat)
{
    if (!playing) {
        audioCursorBeat_ = -1.0;
        return std::nullopt;
    }
    double d = layoutBeat;
    // A step back of less than half a beat is taken as jitter: after 7.9, a beat of 7.8 still
    // draws at 7.9, while 7.3 is followed as a real jump.
    if (audioCursorBeat_ >= 0.0 && d < audioCursorBeat_ && audioCursorBeat_ - d < 0.5)
        d = audioCursorBeat_;
    audioCursorBeat_ = d;
    if (d < 0.0)
        return std::nullopt;
    return d;
}

std::optional<Follower::Scroll> Follower::positionChanged(const Song& song, bool playing, double layoutBeat)
{
    if (!playing) {
        // Forgetting the bar makes the first position of the next playing count as a bar change.
        followedBar_ = -1;
        followedLine_ = -1;
        return std::nullopt;
    }
    if (layoutBeat < 0.0)
        return std::nullopt;
    const int b = barIndexAtBeat(song, layoutBeat);
    if (b == followedBar_)
        return std::nullopt;
    const int line = b >= 0 && b < int(song.bars.size()) ? lineOfBar(song, b) : -1;
    // Compared before the fields below are overwritten; followedBeat_ is the beat at which the
    // last bar change was reported, not the last position.
    Scroll scroll{.forward = layoutBeat >= followedBeat_, .lineChanged = line != followedLine_};
    followedBar_ = b;
    followedLine_ = line;
    followedBeat_ = layoutBeat;
    return scroll;
}

void paintCursor(QPainter& p, const Geometry& g)
{
    p.save();
    p.setPen(QPen(QvColors::accent(), 2.0));
    p.drawLine(QPointF(g.x, g.top), QPointF(g.x, g.top + g.barHeight));
    p.restore();
}

void paintStartTriangle(QPainter& p, QPointF tip)
{
    QPainterPath path;
    path.moveTo(tip.x() - 5.0, tip.y() - 8.0);
    path.lineTo(tip.x() + 5.0, tip.y() - 8.0);
    path.lineTo(tip);
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QvColors::accent(), 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(QvColors::sheet());
    p.drawPath(path);
    p.restore();
}

}  // namespace playback_cursor
