#pragma once

#include "base/animation.h"
#include "sheet/layout/playback_cursor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class AudioEnginePort;
class QScrollBar;
class SheetCanvas;

// What playback shows over the sheet of the active tab: while the engine plays, a cursor at the beat
// being heard, kept in view by scrolling once per bar change; while it does not, a small triangle
// above the bar that playback would start from (not in print). It lies over the whole canvas and
// lets every pointer event through; it repaints only itself.
class PlaybackOverlay : public QWidget {
public:
    struct Marking {
        std::set<int> selectedBars;
        std::optional<int> currentBar;
    };

    // `marking` tells the selection the start bar is taken from; the scrolls run on the scheduler.
    PlaybackOverlay(SheetCanvas& canvas, Scheduler& scheduler, std::function<Marking()> marking);
    ~PlaybackOverlay() override;

    // The engine of the tab while it is the active one; none otherwise.
    void setEngine(AudioEnginePort* engine);
    // After every build of the page: the triangle goes to its bar and the cursor follows the bars.
    // (The page hands the engine the song it plays: the song as the sheet shows it.)
    void refresh(bool print);

    // What is drawn now, in sheet coordinates.
    const std::optional<playback_cursor::Geometry>& cursor() const { return cursor_; }
    std::optional<QPointF> triangle() const { return playing_ ? std::nullopt : triangle_; }
    // The last follow scroll asked for: (forward, line changed).
    int followScrolls() const { return followScrolls_; }

    // Scrolls the sheet's area over 150 ms so that the bar is in view: moving forward its end edge,
    // moving back its start edge. A bar that is not laid out stays where it is.
    void revealBar(int bar, bool forward);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEngineState();
    void onPosition();
    void placeTriangle();
    void follow(bool forward, bool lineChanged);
    // Scrolls the least that brings the box (widget coordinates) into view, keeping its top or
    // bottom edge and its left or right edge in view when it does not fit.
    void scrollToShow(const QRectF& box, bool keepTop, bool keepLeft, int durationMs);
    QRectF widgetRect(const QRectF& sheetRect) const;
    void repaintChange(const QRectF& before, const QRectF& after);
    QRectF cursorArea() const;
    QRectF triangleArea() const;

    SheetCanvas& canvas_;
    std::function<Marking()> marking_;
    AudioEnginePort* engine_ = nullptr;
    std::vector<QMetaObject::Connection> engineConnections_;
    playback_cursor::Follower follower_;
    std::optional<playback_cursor::Geometry> cursor_;
    std::optional<QPointF> triangle_;
    bool print_ = false;
    bool playing_ = false;
    int followScrolls_ = 0;

    // One scroll bar moving to a value, easing in and out; a newer scroll replaces a running one.
    struct ScrollRun {
        explicit ScrollRun(Scheduler& scheduler);
        void start(QScrollBar* bar, int value, int durationMs);
        void step();

        QPointer<QScrollBar> bar;
        int from = 0;
        int to = 0;
        QvAnimation animation;
    };
    ScrollRun vertical_;
    ScrollRun horizontal_;
};
