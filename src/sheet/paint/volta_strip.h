#pragma once

#include "model/bar.h"
#include "model/volta.h"
#include "sheet/layout/sheet_layout.h"

#include <QPointF>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The volta brackets of one line: a 16 px strip above its bars that shows every ending falling into
// the line and lets the user drag the closing end of an ending. It never changes the song: a drag
// builds a changed pair from the pair as it was when the drag began and hands it to the page, which
// answers with the pair it accepted (or none).

enum class VoltaHoverZone { none, move, resize };

struct VoltaHit {
    VoltaPair pair{};
    VoltaEnding ending{};
    int endingNumber = 1;
    VoltaHoverZone zone = VoltaHoverZone::move;
    bool secondSegment = false;
};

struct VoltaDrag {
    VoltaPair startPair{};
    VoltaPair currentPair{};
    int endingNumber = 1;
    bool secondSegment = false;
    int startBar = 0;
    double startX = 0.0;
};

// Where an ending lies in the line.
struct VoltaSpan {
    bool endsSecondSegment = false;
    bool closesHere = false;
    int firstBar = 0;
    int lastBar = 0;
    double left = 0.0;
    double right = 0.0;
    // The start hook comes down onto the barline at the left edge, not clear of a repeat sign there.
    bool startsOnBarline = false;
};

// The bracket being dragged out in volta placing mode.
struct VoltaPreviewSpan {
    int firstBar = 0;
    int lastBar = 0;
    int endingNumber = 1;

    friend bool operator==(const VoltaPreviewSpan&, const VoltaPreviewSpan&) = default;
};

bool sameVoltaPair(const VoltaPair& a, const VoltaPair& b);

// Named ends of a two-ending pair that a copy may set.
struct VoltaPairEnds {
    std::optional<int> volta1LastBar;
    std::optional<int> volta1LastBar2;
    std::optional<int> volta2FirstBar;
    std::optional<int> volta2LastBar;
    std::optional<int> volta2LastBar2;
};
// The pair in the two-ending form (passes [1] and [2]) with the given ends replaced.
VoltaPair copyVoltaPair(const VoltaPair& pair, const VoltaPairEnds& ends);

class VoltaStrip {
public:
    static constexpr double kHeight = 16.0;
    static constexpr double kResizeZone = 20.0;
    // How far an ending's label rises above the strip's top.
    static constexpr double labelRise(bool print) { return sheet_geometry::voltaLabelRise(print); }

    struct Input {
        std::vector<VoltaPair> voltaPairs{};
        int firstBarIndex = 0;
        int barCount = 0;
        std::vector<double> barLefts{};  // relative to the strip, barCount + 1 values from 0
        std::vector<BarPtr> bars{};
        // The barline the line opens with (a start repeat the line's first bar draws), none for a
        // plain one.
        std::optional<Barline> leadingBarline{};
        std::optional<VoltaPair> selectedVolta{};
        std::optional<VoltaPair> rejectedVolta{};
        std::optional<VoltaPreviewSpan> previewSpan{};
        bool print = false;
    };
    struct Callbacks {
        std::function<std::optional<VoltaPair>(const VoltaPair& old, const VoltaPair& next)> onVoltaChanged{};
        std::function<void()> onVoltaResizeBegin{};
        std::function<void()> onVoltaResizeEnd{};
        // A bar of any line under a window point (top extension 0), or none.
        std::function<std::optional<int>(QPointF global)> globalBarIdxAt{};
    };

    VoltaStrip() = default;
    VoltaStrip(Input input, Callbacks callbacks) : in_(std::move(input)), cb_(std::move(callbacks)) {}
    void setInput(Input input) { in_ = std::move(input); }
    void setCallbacks(Callbacks callbacks) { cb_ = std::move(callbacks); }
    const Input& input() const { return in_; }

    double edgeAt(int local) const;
    double avgBarWidth() const;
    std::optional<VoltaSpan> spanInLine(const VoltaPair& pair, const VoltaEnding& ending, int n) const;
    std::optional<VoltaHit> hitTest(QPointF local) const;
    std::optional<VoltaPair> resolveDragUpdate(QPointF global) const;

    // Pointer hover over the strip; true when the look changed.
    bool hover(QPointF local);
    bool leave();
    // Shows the group hovered as the page remembers it, for a strip built only to be painted.
    void showHovered(const VoltaPair& pair)
    {
        hoverZone_ = VoltaHoverZone::move;
        hoverPair_ = pair;
    }
    VoltaHoverZone hoverZone() const { return hoverZone_; }
    const std::optional<VoltaPair>& hoverPair() const { return hoverPair_; }

    // Only a press on the resize zone of a closing bracket starts a drag.
    bool acceptsAt(QPointF local) const;
    void panStart(QPointF local, QPointF global);
    void panUpdate(QPointF global);
    void panEnd();
    const std::optional<VoltaDrag>& drag() const { return drag_; }

    // Paints with the strip's top-left corner at the origin.
    void paint(QPainter& p) const;

private:
    Input in_;
    Callbacks cb_;
    VoltaHoverZone hoverZone_ = VoltaHoverZone::none;
    std::optional<VoltaPair> hoverPair_;
    std::optional<VoltaDrag> drag_;
};
