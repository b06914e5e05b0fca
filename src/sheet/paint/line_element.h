#pragma once

#include "base/text_metrics.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/bar_memo.h"
#include "sheet/paint/sheet_element.h"
#include "sheet/layout/lyric_cells.h"
#include "sheet/layout/sheet_layout.h"

#include <memory>
#include <optional>
#include <vector>

class BarHost;

// One line of bars: its bar-number strip, the bars in their row, the jump texts below them, the
// lyrics zone and, in print, the line header. It keeps a bar element per place for as long as
// the bar's key stays equal, and one set of callbacks per place for its whole life.
class LineElement : public SheetElement {
public:
    explicit LineElement(int index);
    ~LineElement() override;
    LineElement(const LineElement&) = delete;
    LineElement& operator=(const LineElement&) = delete;

    int index() const { return index_; }
    int firstBarIndex() const { return firstBar_; }
    BarHost& host() const;
    const LineGeometry& geometry() const { return geo_; }
    // An ending begins at the line's first bar: the bar's number gives way to its bracket.
    bool voltaAtRowStart() const { return voltaAtRowStart_; }
    // The line's bar at a place as the page shows it (before chord-notes mode takes its notes).
    BarPtr lineBar(int local) const;
    // The bar whose number the bar-number strip shows (lineNumberBar); none before the first layout
    // or where it shows none.
    std::optional<int> numberedBar() const;

    // Lays the line out again: reuses every bar element whose key is equal and builds the others.
    // Returns how many bar elements were built.
    int update(const std::shared_ptr<const SheetLayout>& layout, const LineAssembly& assembly,
               const SheetViewState& view, BarHost* host, const TextMetrics& metrics);

    // Bar elements by place; null inside a multi-bar rest.
    const std::vector<std::shared_ptr<BarElement>>& bars() const { return bars_; }
    const BarLink& link(int local) const { return *links_.at(size_t(local)); }

    // Beats of the line before the bar at a place.
    double lineBeatAt(int local) const;
    // The length a chord of a bar of this line gets when its right edge is dragged to a sheet x:
    // from the chord's start to the beat under the pointer, across bars; absent before the first
    // layout or for a chord that is not there.
    std::optional<double> crossBarLengthForX(int bar, int chord, double sheetX) const;

    void paint(QPainter& p, const QRectF& exposed) const override;
    SheetElement* hitTest(const QPointF& point) override;
    // The pieces the line draws beside its bars, each on its own.
    void paintBarNumber(QPainter& p) const;
    void paintJumpTexts(QPainter& p) const;
    void paintLyrics(QPainter& p) const;

private:
    void paintDecor(QPainter& p) const;

    int index_ = 0;
    int firstBar_ = 0;
    BarHost* host_ = nullptr;
    bool voltaAtRowStart_ = false;
    std::shared_ptr<const SheetLayout> layout_;
    LineGeometry geo_;
    std::vector<BarPtr> lineBars_;
    std::vector<double> barLengths_;
    std::vector<std::unique_ptr<BarLink>> links_;
    std::vector<std::shared_ptr<BarElement>> bars_;
    TextStyle lyricsStyle_;
    std::vector<lyric_cells::Cell> lyrics_;
    bool print_ = false;
};
