#pragma once

#include "sheet/layout/playback_cursor.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class AudioEnginePort;
class QVariantAnimation;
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

    // `marking` tells the selection the start bar is taken from.
    PlaybackOverlay(SheetCanvas& canvas, std::function<Marking()> marking);
    ~PlaybackOverlay() override;

    // The engine of the tab while it is the active one; none otherwise.
    void setEngine(AudioEnginePort* engine);
    // After every build of the page: the engine gets the song to play and the triangle its bar.
    void refresh(bool print);

    // What is drawn now, in sheet coordinates.
    const std::optional<playback_cursor::Geometry>& cursor() const { return cursor_; }
    std::optional<QPointF> triangle() const { return playing_ ? std::nullopt : triangle_; }
    // The last follow scroll asked for: (forward, line changed).
    int followScrolls() const { return followScrolls_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEngineState();
    void onPosition();
    void placeTriangle();
    void follow(bool forward, bool lineChanged);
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
    const Song* handedSong_ = nullptr;
    int followScrolls_ = 0;
    QPointer<QVariantAnimation> vertical_;
    QPointer<QVariantAnimation> horizontal_;
};
