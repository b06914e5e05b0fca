#pragma once

// A paint device for tests that keeps the box of every run of text painted on it, with the painter's
// font and pen at the time: what one painter writes, told apart run by run (a lyric, a label), where
// InkExtent keeps one box of everything.

#include "sheet/paint/ink_extent.h"

#include <QColor>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <vector>

namespace text_runs {

// Measures as InkExtent does: at the resolution of the pictures the sheet is printed into.
class TextRuns : public InkExtent {
public:
    struct Run {
        QRectF box;
        QFont font;
        QColor pen;
    };

    TextRuns() : engine_(this) {}
    TextRuns(const TextRuns&) = delete;
    TextRuns& operator=(const TextRuns&) = delete;
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Run>& runs() const { return runs_; }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRuns* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return QPaintEngine::User; }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath& path) override
        {
            if (inText_)
                box_ = box_.united(painter()->combinedTransform().mapRect(path.boundingRect()));
        }
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // The glyphs' outlines, filled as paths by the engine's own fallback.
            const QPainter* p = painter();
            const Run run{QRectF(), p->font(), p->pen().color()};
            inText_ = true;
            box_ = QRectF();
            QPaintEngine::drawTextItem(at, item);
            inText_ = false;
            if (!box_.isNull())
                owner_->runs_.push_back(Run{box_, run.font, run.pen});
        }

    private:
        TextRuns* owner_;
        bool inText_ = false;
        QRectF box_;
    };

    mutable Engine engine_;
    std::vector<Run> runs_;
};

// Boxes that stand on one line of text (their middles within `within` of the line's first) in rows
// from top to bottom, each from left to right.
inline std::vector<std::vector<QRectF>> rowsOf(std::vector<QRectF> boxes, double within)
{
    std::sort(boxes.begin(), boxes.end(), [](const QRectF& a, const QRectF& b) { return a.center().y() < b.center().y(); });
    std::vector<std::vector<QRectF>> rows;
    for (const QRectF& box : boxes) {
        if (rows.empty() || box.center().y() - rows.back().front().center().y() > within)
            rows.emplace_back();
        rows.back().push_back(box);
    }
    for (std::vector<QRectF>& row : rows)
        std::sort(row.begin(), row.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    return rows;
}

}  // namespace text_runs
