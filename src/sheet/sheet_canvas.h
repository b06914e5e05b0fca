#pragma once

#include "base/text_metrics.h"
#include "sheet/page_element.h"

#include <QWidget>

#include <memory>

class BarHost;

// The sheet of one song on screen: one custom-painted widget that draws the page's element tree
// through a painter transform at its zoom, and only what is exposed. Until the sheet's state
// feeds it, it takes the song and the settings directly.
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

    double zoom() const { return zoom_; }
    const SheetLayout& layout() const { return page_.layout(); }
    const PageElement& page() const { return page_; }
    // How many bar elements the last change built anew.
    int lastBuilt() const { return lastBuilt_; }

    // What a paint event of the dirty widget area draws, onto any painter in widget coordinates.
    void paintSheet(QPainter& p, const QRect& dirty) const;

    QPointF toSheet(const QPointF& widgetPoint) const;
    QRectF toWidget(const QRectF& sheetRect) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void repaintSheet(const QRectF& sheetRect);
    void hover(const QPointF& sheetPoint);

    QFontTextMetrics metrics_;
    PageElement page_;
    PageElement::Update input_;
    double zoom_ = 1.0;
    int lastBuilt_ = 0;
    // The bar under the pointer, by its place, checked against the tree after every change.
    BarElement* hovered_ = nullptr;
    int hoveredLine_ = -1;
    int hoveredLocal_ = -1;
};
