#pragma once

#include "base/text_metrics.h"
#include "sheet/paint/page_element.h"

#include <QWidget>

#include <memory>
#include <optional>

class BarHost;

// The sheet of one song on screen: one custom-painted widget that draws the page's element tree
// through a painter transform at its zoom, and only what is exposed. Standing alone it sizes itself
// to the paper with a margin around it; placed by the workspace it is sized from outside and draws
// the sheet at the zoom, scale and offset it is given. After a change it repaints only the areas
// whose bars were built anew or moved.
class SheetCanvas : public QWidget {
public:
    // Room around the paper, in widget pixels: the workspace shows through, and on a dark scheme
    // the paper's shadow.
    static constexpr int kMargin = 24;

    explicit SheetCanvas(QWidget* parent = nullptr);
    ~SheetCanvas() override;

    void setSong(std::shared_ptr<const Song> song);
    void setSettings(const AppSettings& settings);
    void setPrintMode(bool print);
    void setViewState(const SheetViewState& view);
    void setBarHost(BarHost* host);
    void setZoom(double zoom);
    // Everything the page is drawn from, in one change.
    void setInput(PageElement::Update input);
    const PageElement::Update& input() const { return input_; }
    // Sized by the workspace: no margin of its own; the sheet's origin lies at `offset` × zoom and the
    // sheet is drawn at zoom × contentScale. Outside the paper it shows white paper (print margins)
    // or the workspace's background.
    void place(double zoom, double contentScale, QPointF offset, bool whitePage);
    bool placed() const { return placed_; }

    double zoom() const { return zoom_; }
    const SheetLayout& layout() const { return page_.layout(); }
    const PageElement& page() const { return page_; }
    // How many bar elements the last change built anew.
    int lastBuilt() const { return lastBuilt_; }

    // What a paint event of the dirty widget area draws, onto any painter in widget coordinates.
    void paintSheet(QPainter& p, const QRect& dirty) const;

    // The sheet's scale in widget pixels.
    double scale() const { return placed_ ? zoom_ * contentScale_ : zoom_; }
    QPointF toSheet(const QPointF& widgetPoint) const;
    QRectF toWidget(const QRectF& sheetRect) const;
    // The part of the sheet the widget shows now, in sheet coordinates; empty while it shows none.
    QRectF shownArea() const;
    // The bar whose chord row shows its hover look, or none.
    void setChordRowHoverBar(std::optional<int> bar) { repaintSheet(page_.setChordRowHoverBar(bar)); }
    // Repaints a sheet area, with a margin in widget pixels for antialiased edges.
    void repaintSheet(const QRectF& sheetRect, int margin = 2);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Nothing on the sheet looks different with or without the keyboard focus, which moves to an
    // inline editor and back with every edit: the widget's default would repaint all of it.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void rebuild();
    void hover(const QPointF& sheetPoint);
    // Tells the page which part of the sheet the widget shows now.
    void noteShownArea();
    // The element of the bar under the pointer while it is the same element.
    BarElement* hoveredBar() const;

    QFontTextMetrics metrics_;
    PageElement page_;
    PageElement::Update input_;
    QPointF origin() const;

    double zoom_ = 1.0;
    bool placed_ = false;
    double contentScale_ = 1.0;
    QPointF contentOffset_;
    bool whitePage_ = false;
    int lastBuilt_ = 0;
    // The bar under the pointer: its place and its element's serial, looked up again when needed,
    // since the page may have dropped or rebuilt the element since.
    int hoveredLine_ = -1;
    int hoveredLocal_ = -1;
    unsigned long long hoveredSerial_ = 0;
};
