#pragma once

#include <algorithm>
#include <optional>

// A grip's drag that scales a tool bar block. The distance dragged counts in the block's size at
// scale 1 (its laid-out size at the start over the scale it had then), so the block's edge keeps up
// with the pointer; the scale stays between 1 and the most the window leaves room for. Until the drag
// ends the scale is only shown: the settings keep the one the drag started from.
class BarScaleDrag {
public:
    // Without a laid-out size the drag has nothing to measure by and leaves the scale alone.
    void start(double startScale, std::optional<double> laidOutSize)
    {
        startScale_ = startScale;
        travelled_ = 0.0;
        unit_ = laidOutSize && *laidOutSize > 0 ? *laidOutSize / startScale_ : 0.0;
    }

    // Whether the shown scale moved.
    bool follow(double delta, double most)
    {
        if (!(unit_ > 0))
            return false;
        travelled_ += delta;
        const double scale = std::max(1.0, startScale_ + travelled_ / unit_);
        shown_ = std::min(scale, most);
        return true;
    }

    // The scale shown while dragging; none once the drag is dropped.
    std::optional<double> shown() const { return shown_; }
    void drop() { shown_.reset(); }

private:
    std::optional<double> shown_;
    double startScale_ = 1.0;
    double travelled_ = 0.0;
    double unit_ = 0.0;
};
