/*
 * Builds one popup box: a widget that lays out its rows, paints them, and turns pointer and key
 * input into a choice or a dismissal. The content object computes unscaled rectangles once per
 * layout, and painting, hit testing and submenu placement read those same rectangles. The overlay
 * holds the configuration, the highlight, the open submenu, and the shadow and barrier that lie
 * beside it in the layer. Choices and dismissals go out through the configuration's callbacks; the
 * box stays open until whoever set them calls remove(), which a submenu's parent does through
 * closeSubmenu().
 */
#include "widgets/popup_overlay.h"

#include "widgets/popup_placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kBoxInset = 4.0;        // above and below the columns
constexpr double kDividerHeight = 6.0;
constexpr double kDividerIndent = 8.0;   // left column only
constexpr double kSeparatorWidth = 1.0;  // between the two columns
constexpr double kSeparatorMargin = 4.0;
constexpr double kInnerGap = 3.0;
constexpr double kShadowBlur = 16.0;
constexpr double kShadowOffsetY = 6.0;

// White at alpha 0x1A, 26 of 255 or about a tenth. Dividers of the right column and the line
// between the columns use it, while left dividers take the surface's border colour.
QColor rightDividerColor()
{
    return QColor::fromRgba(0x1AFFFFFF);
}

// Three passes of a box blur over an alpha mask come close to a Gaussian.
void blurAlpha(QImage& img, int radius)
{
    // A radius of 0 would average a pixel with nothing but itself, so the mask is left as it is.
    if (radius < 1)
        return;
    const int w = img.width();
    const int h = img.height();
    // Holds a copy of the row or column being blurred, because the pixels are overwritten while
    // the running sum still needs their old values. It is sized for the longer side so that both
    // directions can share it.
    std::vector<int> line(std::size_t(std::max(w, h)));
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < w; ++x)
                line[std::size_t(x)] = row[x];
            // The sum starts with the window centred on the first pixel. Pixels outside the image
            // count as zero but the divisor stays the full span, so the mask fades out towards its
            // edges.
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += (x >= 0 && x < w) ? line[std::size_t(x)] : 0;
            for (int x = 0; x < w; ++x) {
                row[x] = uchar(sum / span);
                // Slides the window by one pixel instead of summing it anew, so the cost does not
                // grow with the radius. With radius 5 at x = 0, nothing leaves (x = -5) and pixel
                // 6 enters, which gives the window -4 to 6 for x = 1.
                const int out = x - radius;
                const int in = x + radius + 1;
                sum -= (out >= 0) ? line[std::size_t(out)] : 0;
                sum += (in < w) ? line[std::size_t(in)] : 0;
            }
        }
        // The same sliding window down the columns, working on the result of the horizontal pass;
        // the two together blur over a square.
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[std::size_t(y)] = img.scanLine(y)[x];
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += (y >= 0 && y < h) ? line[std::size_t(y)] : 0;
            for (int y = 0; y < h; ++y) {
                img.scanLine(y)[x] = uchar(sum / span);
                const int out = y - radius;
                const int in = y + radius + 1;
                sum -= (out >= 0) ? line[std::size_t(out)] : 0;
                sum += (in < h) ? line[std::size_t(in)] : 0;
            }
        }
    }
}

} // namespace

// The soft shadow under a popup box; it takes no pointer input, so presses on it reach whatever
// lies below (the barrier, or the parent popup under a submenu).
class QvPopupShadow : public QWidget {
public:
    explicit QvPopupShadow(QWidget* layer) : QWidget(layer)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // Room around the box for the blur and the downward shift, used alike on the four sides. At
    // scale 1 it is 22 pixels: three passes of radius 5 spread 15, the shift adds 6, and the
    // resulting 21 still fit.
    static double marginFor(double scale) { return (kShadowBlur + kShadowOffsetY) * scale; }

    void setBox(const QRect& box, double radius, double scale)
    {
        // Rounded up to whole pixels, since the widget's geometry is in integers and a smaller
        // margin could cut the blur.
        const int m = int(std::ceil(marginFor(scale)));
        setGeometry(box.adjusted(-m, -m, m, m));
        // Blurring is the costly part, so a box that merely moves keeps its image. The default
        // boxSize_ is an invalid size, which makes the first call build one.
        if (box.size() != boxSize_ || radius != radius_ || scale != scale_) {
            boxSize_ = box.size();
            radius_ = radius;
            scale_ = scale;
            // size() is the size setGeometry has just given this widget, so the geometry has to be
            // set first. A new QImage holds undefined pixels, hence the fill before painting.
            image_ = QImage(size(), QImage::Format_Alpha8);
            image_.fill(0);
            QPainter p(&image_);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawRoundedRect(QRectF(QPointF(m, m + kShadowOffsetY * scale), QSizeF(box.size())), radius, radius);
            p.end();
            // A third of the blur length per pass: 16 / 3 rounds to 5 at scale 1, and 32 / 3 to 11
            // at scale 2.
            blurAlpha(image_, int(std::round(kShadowBlur * scale / 3.0)));
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The box casts black at 0.65; a soft shadow of that colour shows it at under half its strength.
        p.setOpacity(0.65 * 0.45);
        // An Alpha8 image is drawn as black with the mask as its alpha, so full coverage ends up
        // at about 29 percent black.
        p.drawImage(0, 0, image_);
    }

private:
    QImage image_;
    QSize boxSize_;
    double radius_ = 0.0;
    double scale_ = 1.0;
};

// The laid-out inside of a popup box, in unscaled pixels with the box's top-left at 0,0.
class QvPopupBoxContent : public QvScaledContent {
public:
    enum class Kind { closeRow, closeDivider, header, columnHeader, divider, section, item, footer };
    // One stacked part of the box. The rectangle serves both painting and hit testing, and kind,
    // column and index together are what rectOf() searches by.
    struct Element {
        Kind kind;
        int column = 0;  // 0 left, 1 right
        int index = -1;  // entry index of dividers, sections and items
        QRectF rect;
    };

    explicit QvPopupBoxContent(QvPopupOverlay& owner) : owner_(owner) {}

    QWidget* header = nullptr;
    QWidget* footer = nullptr;
    std::vector<Element> elements;
    QSizeF size;
    double leftWidth = 0.0;
    double rightWidth = 0.0;
    double columnsHeight = 0.0;
    bool closeHovered = false;

    const QvPopupConfig& config() const { return owner_.config_; }

    // Builds a row object on demand for measuring, painting, hovering and tapping, so that these
    // agree on the same settings. The index must be valid, and column 1 may be asked for only when
    // entriesRight is set. The callbacks hold a plain pointer to the owner.
    QvMenuItem item(int column, int index) const
    {
        const QvPopupConfig& c = config();
        QvMenuItem it;
        it.entry = column == 0 ? c.entries[std::size_t(index)] : (*c.entriesRight)[std::size_t(index)];
        it.surface = c.surface;
        it.itemIndent = c.itemIndent;
        it.itemHeight = c.itemHeight;
        it.tracksHighlight = c.tracksHighlight;
        QvPopupOverlay* o = &owner_;
        if (column == 0) {
            it.highlighted = c.tracksHighlight && owner_.highlighted_ == index;
            it.onTap = [o, index] { o->tapRow(index); };
            it.onHoverChanged = [o, index](bool in) { o->hoverRow(index, in); };
        } else {
            it.highlighted = c.tracksHighlight && owner_.highlightedRight_ == index;
            it.onTap = [o, index] { o->tapRightRow(index); };
            // The left column reports hovering even without highlight tracking, because hoverRow()
            // also opens and closes submenus; hoverRightRow() does nothing but mark the row.
            if (c.tracksHighlight)
                it.onHoverChanged = [o, index](bool in) { o->hoverRightRow(index, in); };
        }
        return it;
    }

    QvCloseRow closeRow() const
    {
        QvPopupOverlay* o = &owner_;
        return QvCloseRow{config().closeLabel.value_or(QString()), config().surface, [o] { o->dismiss(); }, closeHovered};
    }

    // Works in two steps: the parts are first stacked with their heights and zero width while each
    // column collects its widest natural width, then the final column widths are written into the
    // rectangles. The widths cannot be known before the last row has been measured.
    QSizeF layout(const QvBoxConstraints& k) override
    {
        const QvPopupConfig& c = config();
        const QFont base = owner_.font();
        const double scale = owner_.scale();
        elements.clear();

        struct Column {
            double width = 0.0;
            double height = 0.0;
        };
        // Places a part below what the column already holds. With a first row 28 high, that row
        // starts at 4, a divider after it at 32 and the next row at 38.
        auto add = [this](Column& col, Kind kind, int column, int index, double naturalW, double h) {
            elements.push_back(Element{kind, column, index, QRectF(0.0, kBoxInset + col.height, 0.0, h)});
            col.width = std::max(col.width, naturalW);
            col.height += h;
        };
        // A caller's view wants what a Qt layout would give it: its size hint raised to its minimum
        // size and capped by its maximum, so a view sized only by setFixedSize or setMinimumSize
        // gets its room too.
        auto widgetSize = [scale](QWidget* w) { return QSizeF(QWidgetItem(w).sizeHint()) / scale; };
        // The divider test comes before the header test, so an entry with both flags is a divider.
        // rowRect() and rightRowRect() must keep this order, or they would search for a kind that
        // was not stored.
        auto addRows = [&](Column& col, int column, const std::vector<QvMenuRowData>& rows) {
            for (int i = 0; i < int(rows.size()); ++i) {
                const QvMenuRowData& r = rows[std::size_t(i)];
                if (r.isDivider) {
                    add(col, Kind::divider, column, i, column == 0 ? 2.0 * kDividerIndent : 0.0, kDividerHeight);
                } else if (r.isHeader) {
                    const QSizeF s = QvSectionHeaderRow{r.label}.naturalSize(base);
                    add(col, Kind::section, column, i, s.width(), s.height());
                } else {
                    const QvMenuItem it = item(column, i);
                    add(col, Kind::item, column, i, it.naturalWidth(base), it.height());
                }
            }
        };

        // The order of these calls is the order from top to bottom. The close row, header and
        // footer belong to the left column; the right one has just its column header and rows.
        Column left;
        if (c.closeLabel) {
            const QSizeF s = closeRow().naturalSize(base);
            add(left, Kind::closeRow, 0, -1, s.width(), s.height());
            add(left, Kind::closeDivider, 0, -1, 2.0 * kDividerIndent, kDividerHeight);
        }
        if (header) {
            const QSizeF s = widgetSize(header);
            add(left, Kind::header, 0, -1, s.width(), s.height());
        }
        if (c.columnHeaderLeft) {
            const QSizeF s = QvColumnHeader{*c.columnHeaderLeft}.naturalSize(base);
            add(left, Kind::columnHeader, 0, -1, s.width(), s.height());
        }
        addRows(left, 0, c.entries);
        if (footer) {
            const QSizeF s = widgetSize(footer);
            add(left, Kind::footer, 0, -1, s.width(), s.height());
        }

        Column right;
        const bool twoColumns = c.entriesRight.has_value();
        if (twoColumns) {
            if (c.columnHeaderRight) {
                const QSizeF s = QvColumnHeader{*c.columnHeaderRight}.naturalSize(base);
                add(right, Kind::columnHeader, 1, -1, s.width(), s.height());
            }
            addRows(right, 1, *c.entriesRight);
        }

        // Rounded up so that the widest label does not lose a fraction of a pixel.
        leftWidth = std::ceil(left.width);
        rightWidth = twoColumns ? std::ceil(right.width) : 0.0;
        const double separator = twoColumns ? kSeparatorWidth : 0.0;
        // Too wide for the overlay: the columns give up width alike and their labels are cut. A
        // picture is as large as its content, whatever the width of the widget it is put in.
        const double available = std::isfinite(k.maxWidth) && !c.isStatic ? k.maxWidth
                                                                             : std::numeric_limits<double>::infinity();
        // With columns of 200 and 100 and 241 available, the separator takes 1, the factor is 240
        // / 300 = 0.8, and the columns become 160 and 80. Rounding down keeps the sum within the
        // limit, and the test for a positive sum avoids dividing by zero.
        if (leftWidth + separator + rightWidth > available && leftWidth + rightWidth > 0.0) {
            const double f = std::max(0.0, available - separator) / (leftWidth + rightWidth);
            leftWidth = std::floor(leftWidth * f);
            rightWidth = std::floor(rightWidth * f);
        }
        for (Element& e : elements) {
            // setLeft() keeps the right edge and so changes the width; setWidth() therefore has to
            // follow it.
            e.rect.setLeft(e.column == 0 ? 0.0 : leftWidth + separator);
            e.rect.setWidth(e.column == 0 ? leftWidth : rightWidth);
        }
        columnsHeight = std::max(left.height, right.height);
        const double inner = leftWidth + separator + rightWidth;
        // The wished minimum width may widen the box up to the available space, but does not push
        // it below its columns. Columns of 120 with a minimum of 200 give 200, or 150 when 150 is
        // available.
        const double width = std::min(std::max(inner, c.width.value_or(0.0)), std::max(inner, available));
        size = QSizeF(width, kBoxInset + columnsHeight + kBoxInset);

        // Header and footer are child widgets in real pixels, unlike the painted parts, so their
        // rectangles are scaled here. Their size hints were divided by the scale when measured: a
        // hint of 90 at scale 1.5 counts as 60 and comes back as 90. Rounding outwards avoids
        // cutting them.
        for (const Element& e : elements) {
            QWidget* w = e.kind == Kind::header ? header : (e.kind == Kind::footer ? footer : nullptr);
            if (w) {
                const QRectF r(e.rect.topLeft() * scale, e.rect.size() * scale);
                w->setGeometry(r.toAlignedRect());
            }
        }
        return size;
    }

    DoubleStrokeBorder border() const
    {
        const QvSurface& s = config().surface;
        return DoubleStrokeBorder{s.border, QvBorderSide{QvColors::overlay(0.14), 1.0}, kInnerGap, s.radius};
    }

    void paint(QPainter& p) override
    {
        const QvPopupConfig& c = config();
        const QFont base = owner_.font();
        const QRectF box(QPointF(0, 0), size);
        const DoubleStrokeBorder outline = border();
        const QPainterPath shape = outline.outerShape(box);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, c.surface.background);
        // Keeps row backgrounds inside the rounded corners. The clip is lifted again before the
        // outline is painted, which therefore lies over the rows uncut.
        p.setClipPath(shape, Qt::IntersectClip);
        for (const Element& e : elements) {
            p.save();
            p.translate(e.rect.topLeft());
            const QSizeF sz = e.rect.size();
            switch (e.kind) {
            case Kind::closeRow:
                closeRow().paint(p, sz, base);
                break;
            case Kind::closeDivider:
            case Kind::divider: {
                const bool leftCol = e.column == 0;
                const double indent = leftCol ? kDividerIndent : 0.0;
                const QColor color = leftCol ? c.surface.border.color : rightDividerColor();
                p.fillRect(QRectF(indent, (kDividerHeight - 1.0) / 2.0, std::max(0.0, sz.width() - 2.0 * indent), 1.0),
                           color);
                break;
            }
            case Kind::columnHeader:
                QvColumnHeader{e.column == 0 ? c.columnHeaderLeft.value_or(QString())
                                             : c.columnHeaderRight.value_or(QString()),
                               c.surface.disabled}
                    .paint(p, sz, base);
                break;
            case Kind::section: {
                const auto& rows = e.column == 0 ? c.entries : *c.entriesRight;
                QvSectionHeaderRow{rows[std::size_t(e.index)].label, c.surface.shortcut}.paint(p, sz, base);
                break;
            }
            case Kind::item:
                item(e.column, e.index).paint(p, sz, base);
                break;
            case Kind::header:
            case Kind::footer:
                break;  // widgets of their own
            }
            p.restore();
        }
        if (c.entriesRight) {
            const double top = kBoxInset + kSeparatorMargin;
            // The line starts 4 below the top of the columns and ends 4 above the bottom of the
            // taller one: for columns 100 high it runs from 8 to 100 in the box.
            p.fillRect(QRectF(leftWidth, top, kSeparatorWidth, std::max(0.0, columnsHeight - 2.0 * kSeparatorMargin)),
                       rightDividerColor());
        }
        p.restore();
        outline.paint(p, box);
    }

    // Gives -1 for the insets, the separator and the empty space under a shorter column.
    // QRectF::contains() includes the edges, so on an edge shared by two rows the upper one,
    // stored first, wins.
    int elementAt(const QPointF& pos) const
    {
        for (int i = 0; i < int(elements.size()); ++i)
            if (elements[std::size_t(i)].rect.contains(pos))
                return i;
        return -1;
    }

    bool interactive(int i) const
    {
        if (i < 0)
            return false;
        const Element& e = elements[std::size_t(i)];
        if (e.kind == Kind::closeRow)
            return true;
        return e.kind == Kind::item && item(e.column, e.index).takesPointer();
    }

    void setHovered(int next)
    {
        if (next == hovered_)
            return;
        const int before = hovered_;
        // The new index is stored before the callbacks run. The old one is checked against the
        // list because a layout in between may have rebuilt it; the new one comes straight from
        // elementAt().
        hovered_ = next;
        if (before >= 0 && before < int(elements.size())) {
            const Element& e = elements[std::size_t(before)];
            if (e.kind == Kind::closeRow)
                closeHovered = false;
            else if (e.kind == Kind::item)
                item(e.column, e.index).hover(false);
        }
        if (next >= 0) {
            const Element& e = elements[std::size_t(next)];
            if (e.kind == Kind::closeRow)
                closeHovered = true;
            else if (e.kind == Kind::item)
                item(e.column, e.index).hover(true);
        }
        owner_.setCursor(interactive(next) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    bool move(const QPointF& pos) override
    {
        const int at = elementAt(pos);
        setHovered(interactive(at) ? at : -1);
        return true;
    }

    bool press(const QPointF& pos, Qt::MouseButton button) override
    {
        // Another button clears the remembered part, so a later release finds nothing to match.
        pressed_ = button == Qt::LeftButton ? elementAt(pos) : -1;
        return true;  // the box swallows every press, also between rows
    }

    bool release(const QPointF& pos, Qt::MouseButton button) override
    {
        const int at = elementAt(pos);
        const int pressed = pressed_;
        pressed_ = -1;
        // A tap counts when press and release of the left button hit the same part; dragging to
        // another row before letting go chooses nothing.
        if (button != Qt::LeftButton || at < 0 || at != pressed || !interactive(at))
            return true;
        // A copy, so the row can still be named whatever the tap's callbacks do to the list.
        const Element e = elements[std::size_t(at)];
        if (e.kind == Kind::closeRow)
            closeRow().tap();
        else
            item(e.column, e.index).tap();
        return true;
    }

    void leave() override { setHovered(-1); }

    // Asks for the kind and not for interactive(), so a disabled row can still show its tooltip.
    std::optional<QString> tooltipAt(const QPointF& pos) const override
    {
        const int at = elementAt(pos);
        if (at < 0 || elements[std::size_t(at)].kind != Kind::item)
            return std::nullopt;
        const Element& e = elements[std::size_t(at)];
        const auto& rows = e.column == 0 ? config().entries : *config().entriesRight;
        return rows[std::size_t(e.index)].tooltip;
    }

    // An empty rectangle means that no such part was laid out; openSubmenu() relies on this to
    // refuse a row without a place.
    QRectF rectOf(Kind kind, int column, int index) const
    {
        for (const Element& e : elements)
            if (e.kind == kind && e.column == column && e.index == index)
                return e.rect;
        return {};
    }

private:
    QvPopupOverlay& owner_;
    int hovered_ = -1;
    int pressed_ = -1;
};

// Starts with the widget itself and gives false for null. It answers for popups in general, not
// for a particular one: submenus are children of the layer, so a parent popup cannot recognise
// them by ancestry.
bool qvPopupOwns(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QvPopupOverlay*>(w))
            return true;
    return false;
}

bool qvPopupOpenOver(const QWidget* w)
{
    if (!w)
        return false;
    // A removed popup is hidden at once but exists until its deferred deletion, so being found is
    // not enough; it must be visible too.
    for (const QvPopupOverlay* o : w->window()->findChildren<QvPopupOverlay*>()) {
        if (o->isVisible())
            return true;
    }
    return false;
}

// ---- QvPopupOverlay ----

QvPopupOverlay::QvPopupOverlay(QvPopupConfig config, Scheduler* scheduler, QWidget* layer)
    : QvScaledBar(config.scale, nullptr, layer), config_(std::move(config)), scheduler_(scheduler), layer_(layer)
{
    content_ = std::make_unique<QvPopupBoxContent>(*this);
    // The widgets of the header and footer (labels, count fields, steppers, buttons) write in the
    // surface's colours: a popup on the sheet lies on paper, light in every scheme.
    QPalette colours = palette();
    const QColor ink = config_.surface.itemStyle.color.isValid() ? config_.surface.itemStyle.color
                                                                  : colours.color(QPalette::WindowText);
    // The Disabled group is left alone, so that disabled controls keep their own text colour.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        colours.setColor(QPalette::Active, role, ink);
        colours.setColor(QPalette::Inactive, role, ink);
    }
    if (config_.surface.background.isValid()) {
        colours.setColor(QPalette::Window, config_.surface.background);
        colours.setColor(QPalette::Base, config_.surface.background);
    }
    if (config_.surface.disabled.isValid())
        colours.setColor(QPalette::PlaceholderText, config_.surface.disabled);
    setPalette(colours);
    // Under the window's style sheet a parent's palette does not reach its children: every widget of
    // the header and footer is given the colours itself.
    const auto adopt = [&colours](QWidget* part) {
        part->setPalette(colours);
        for (QWidget* w : part->findChildren<QWidget*>())
            w->setPalette(colours);
    };
    if (config_.headerBuilder) {
        // The builder may return null. A returned widget becomes a child of the popup and is
        // destroyed with it; widgets added to it later do not get the colours from adopt().
        content_->header = config_.headerBuilder();
        if (content_->header) {
            content_->header->setParent(this);
            adopt(content_->header);
        }
    }
    if (config_.footerBuilder) {
        content_->footer = config_.footerBuilder();
        if (content_->footer) {
            content_->footer->setParent(this);
            adopt(content_->footer);
        }
    }
    // Without a scheduler the popup cannot defer anything, so it becomes a static picture as well.
    // This branch returns before any highlight, focus, barrier or shadow is set up, and the code
    // after it can count on scheduler_ being set.
    if (config_.isStatic || !scheduler_) {
        config_.isStatic = true;
        config_.tracksHighlight = false;
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setContent(content_.get());
        const QSize s = sizeHint();
        setFixedSize(s);
        return;
    }

    // Opening by key marks a first entry in the left column alone, which is the one the arrow keys
    // move in. For a section header, a disabled row and an enabled row, that is index 2.
    highlighted_ = QvPopupNav::openingIndex(config_.entries, config_.fromKeyboard);
    if (config_.entriesRight)
        highlightedRight_ = QvPopupNav::activeIndex(*config_.entriesRight);
    setFocusPolicy(Qt::StrongFocus);
    // Has to be read before the popup takes the focus; remove() gives the keyboard back to this
    // widget.
    focusBefore_ = QApplication::focusWidget();
    // A submenu gets no barrier of its own, as the one of its top-level popup already covers the
    // layer beneath both.
    if (layer && !config_.isSubmenu) {
        QvPopupOverlay* self = this;
        const QvOutsideClick mode = qvOutsideClickMode({.passthroughOutsideTaps = config_.passthroughOutsideTaps,
                                                        .outsideClickOnlyCloses = config_.outsideClickOnlyCloses});
        barrier_ = new QvPopupBarrier(mode, [self] { self->dismiss(); },
                                      config_.passthroughOutsideTaps ? std::function<void(QPointF)>()
                                                                     : config_.onBarrierHover,
                                      layer);
    }
    // Must exist before place(), which gives the shadow its geometry.
    if (layer)
        shadow_ = new QvPopupShadow(layer);
    setContent(content_.get());
    place();
    // Each raise() puts its widget on top, so this order leaves the barrier lowest, then the
    // shadow, then the box. Raised last, the barrier would cover the rows.
    if (barrier_) {
        barrier_->show();
        barrier_->raise();
    }
    if (shadow_) {
        shadow_->show();
        shadow_->raise();
    }
    show();
    raise();
    // The popup takes the keyboard once it has been shown.
    focusRequest_ = scheduler_->after(Scheduler::Duration(0), [this] {
        if (!removed_)
            setFocus(Qt::PopupFocusReason);
    });
}

QvPopupOverlay::~QvPopupOverlay()
{
    // Both pending calls hold this pointer, so they are cancelled before anything else goes.
    focusRequest_.cancel();
    hoverOpen_.cancel();
    // The submenu is a child of the layer and would outlive this popup. After remove() there is
    // none left here; this matters when the popup is destroyed without it, for instance along with
    // its window.
    if (submenu_)
        delete submenu_.data();
    if (shadow_)
        shadow_->deleteLater();
    if (barrier_)
        barrier_->retire();
    // The content refers to this widget; drop it before the base class goes.
    setContent(nullptr);
}

QWidget* QvPopupOverlay::headerWidget() const
{
    return content_->header;
}

QWidget* QvPopupOverlay::footerWidget() const
{
    return content_->footer;
}

// Fits the box to its content, then asks for a position inside the layer. The shadow comes last
// because it is built around the final geometry. Without a layer there is nothing to place
// against, and just the size is set.
void QvPopupOverlay::place()
{
    resize(sizeHint());
    if (!layer_)
        return;
    const QPointF at = PopupLayoutDelegate::place(QSizeF(layer_->size()), QSizeF(size()), config_.position);
    move(int(std::round(at.x())), int(std::round(at.y())));
    if (shadow_)
        shadow_->setBox(geometry(), config_.surface.radius * scale(), scale());
}

QSizeF QvPopupOverlay::contentSize() const
{
    return content_->size;
}

// In the popup's own scaled pixels: a row at 4 with height 28 lies at 6 with height 42 at scale
// 1.5. An index out of range gives an empty rectangle.
QRectF QvPopupOverlay::rowRect(int index) const
{
    if (index < 0 || index >= int(config_.entries.size()))
        return {};
    const QvMenuRowData& r = config_.entries[std::size_t(index)];
    using K = QvPopupBoxContent::Kind;
    const K kind = r.isDivider ? K::divider : (r.isHeader ? K::section : K::item);
    const QRectF rect = content_->rectOf(kind, 0, index);
    return QRectF(rect.topLeft() * scale(), rect.size() * scale());
}

QRectF QvPopupOverlay::rightRowRect(int index) const
{
    if (!config_.entriesRight || index < 0 || index >= int(config_.entriesRight->size()))
        return {};
    const QvMenuRowData& r = (*config_.entriesRight)[std::size_t(index)];
    using K = QvPopupBoxContent::Kind;
    const K kind = r.isDivider ? K::divider : (r.isHeader ? K::section : K::item);
    const QRectF rect = content_->rectOf(kind, 1, index);
    return QRectF(rect.topLeft() * scale(), rect.size() * scale());
}

QRectF QvPopupOverlay::closeRowRect() const
{
    const QRectF rect = content_->rectOf(QvPopupBoxContent::Kind::closeRow, 0, -1);
    return QRectF(rect.topLeft() * scale(), rect.size() * scale());
}

// Closes the box for good, and a second call does nothing. It reports nothing to the callbacks;
// dismiss() does that.
void QvPopupOverlay::remove()
{
    if (removed_)
        return;
    // Give the keyboard back to whoever had it before the popup, if the popup still holds it;
    // done first, so that hiding the boxes does not hand it to a neighbour instead.
    QWidget* fw = QApplication::focusWidget();
    // No focus widget at all counts as held by the popup, and so does focus in a submenu. A
    // submenu does not restore focus itself, since its parent does so in closeSubmenu().
    const bool hadFocus = !fw || qvPopupOwns(fw);
    if (!config_.isSubmenu && hadFocus && focusBefore_ && focusBefore_->isVisible())
        focusBefore_->setFocus(Qt::PopupFocusReason);
    // Set before closeSubmenu(), which would otherwise pull the keyboard back to this closing
    // popup.
    removed_ = true;
    focusRequest_.cancel();
    hoverOpen_.cancel();
    closeSubmenu(false);
    hide();
    if (shadow_) {
        shadow_->hide();
        shadow_->deleteLater();
        shadow_ = nullptr;
    }
    if (barrier_) {
        barrier_->retire();
        barrier_ = nullptr;
    }
    // Deferred, because remove() is often reached from this widget's own mouse or key handler by
    // way of onSelected or onDismiss, and that handler still has to return.
    deleteLater();
}

// Merely reports the wish to close. For a top-level popup from QvPopupMenu::show the session then
// calls remove(); for a submenu the parent closes it.
void QvPopupOverlay::dismiss()
{
    if (config_.onDismiss)
        config_.onDismiss();
}

void QvPopupOverlay::openSubmenu(int index, bool fromKeyboard)
{
    if (removed_ || config_.isStatic)
        return;
    // Hovering again over the row whose submenu is open must not build it anew.
    if (submenu_ && submenuIndex_ == index)
        return;
    // Comes before the checks below, so a call for a row without a submenu still closes the one
    // that was open.
    closeSubmenu(false);
    if (index < 0 || index >= int(config_.entries.size()))
        return;
    const QvMenuRowData& row = config_.entries[std::size_t(index)];
    const QRectF rect = rowRect(index);
    if (!row.hasSubmenu() || rect.isEmpty() || !layer_)
        return;
    QvPopupConfig sub;
    // The submenu starts level with the row and overlaps its right edge by 2 pixels. The point is
    // converted to layer coordinates, which is what place() expects.
    sub.position = QPointF(mapTo(layer_, QPointF(rect.right() - 2.0, rect.top())));
    sub.surface = config_.surface;
    sub.scale = config_.scale;
    sub.tracksHighlight = config_.tracksHighlight;
    sub.entries = row.submenu;
    sub.itemIndent = 0.0;
    sub.isSubmenu = true;
    sub.fromKeyboard = fromKeyboard;
    sub.onPassedKey = config_.onPassedKey;
    QPointer<QvPopupOverlay> self = this;
    // The id can be passed up unchanged because rowsOf() numbers nested rows in the same list: a
    // plain row gets 0, the two children of the next row 1 and 2, and the row after it 3. The
    // guarded pointer covers a parent that is already gone.
    sub.onSelected = [self](int id) {
        if (!self)
            return;
        self->closeSubmenu(false);
        if (self->config_.onSelected)
            self->config_.onSelected(id);
    };
    // Closes one level and returns the keyboard to this popup, so Escape in a submenu leaves its
    // parent open.
    sub.onDismiss = [self] {
        if (self)
            self->closeSubmenu(true);
    };
    submenu_ = new QvPopupOverlay(std::move(sub), scheduler_, layer_);
    submenuIndex_ = index;
}

void QvPopupOverlay::closeSubmenu(bool restoreFocus)
{
    if (submenu_) {
        QvPopupOverlay* s = submenu_.data();
        // Cleared before focus moves and before remove(), so that code run by either already finds
        // no open submenu.
        submenu_ = nullptr;
        submenuIndex_.reset();
        // The keyboard goes back to this popup rather than to whatever follows in the window.
        QWidget* fw = QApplication::focusWidget();
        if (fw && (fw == s || s->isAncestorOf(fw) || qvPopupOwns(fw)) && fw != this && !removed_)
            setFocus(Qt::OtherFocusReason);
        s->remove();
    }
    // With restoreFocus the popup takes the keyboard even if no popup held it; the step above
    // takes it just from another popup.
    if (restoreFocus && !removed_ && isVisible())
        setFocus(Qt::OtherFocusReason);
}

void QvPopupOverlay::commitHighlighted()
{
    // The highlight may be dereferenced in the two lower cases, because a missing or out-of-range
    // one yields nothing and the popup stays open.
    switch (QvPopupNav::commit(config_.entries, highlighted_)) {
    case QvPopupNav::Commit::nothing:
        break;
    case QvPopupNav::Commit::openSubmenu:
        openSubmenu(*highlighted_, true);
        break;
    case QvPopupNav::Commit::select:
        if (config_.onSelected)
            config_.onSelected(config_.entries[std::size_t(*highlighted_)].valueId);
        break;
    }
}

void QvPopupOverlay::moveHighlight(int delta)
{
    if (selectableIndices().empty())
        return;
    // With entries 0, 2 and 3 selectable, Down from 3 goes to 0 and Up from 0 goes to 3. The right
    // column's highlight is not touched.
    highlighted_ = QvPopupNav::moveHighlight(config_.entries, highlighted_, delta);
    update();
}

void QvPopupOverlay::hoverRow(int index, bool inside)
{
    if (!inside)
        return;  // the highlight stays on the last row entered
    highlighted_ = index;
    update();
    if (config_.entries[std::size_t(index)].hasSubmenu()) {
        // Opens in a later turn of the event loop, so the state is checked again there: the popup
        // may have been closed in between.
        hoverOpen_ = scheduler_->after(Scheduler::Duration(0), [this, index] {
            if (!removed_ && isVisible())
                openSubmenu(index);
        });
    } else {
        // A submenu still waiting to open from an earlier row must not open under this one.
        hoverOpen_.cancel();
        closeSubmenu(false);
    }
}

void QvPopupOverlay::hoverRightRow(int index, bool inside)
{
    if (!inside)
        return;
    highlightedRight_ = index;
    update();
}

void QvPopupOverlay::tapRow(int index)
{
    const QvMenuRowData& row = config_.entries[std::size_t(index)];
    // A row with a submenu opens it and is not chosen itself, even if it carries a value.
    if (row.hasSubmenu())
        openSubmenu(index);
    else if (config_.onSelected)
        config_.onSelected(row.valueId);
}

void QvPopupOverlay::tapRightRow(int index)
{
    if (config_.onSelected)
        config_.onSelected((*config_.entriesRight)[std::size_t(index)].valueId);
}

void QvPopupOverlay::keyPressEvent(QKeyEvent* e)
{
    // Held keys do not repeat in a popup: the repeats are ignored and left to the parent widget.
    if (e->isAutoRepeat() || removed_ || config_.isStatic) {
        e->ignore();
        return;
    }
    const int key = e->key();
    // Handled before the focus test, so Escape also closes the popup when a field inside it leaves
    // the key unanswered.
    if (key == Qt::Key_Escape) {
        dismiss();
        e->accept();
        return;
    }
    // The other keys act only while the popup itself, not a field inside it, has the keyboard;
    // what the popup does not answer (Arrow Right on a row without submenu, Arrow Left in a
    // top-level popup) is left to others.
    if (QApplication::focusWidget() != this || !handlesKey(key)) {
        if (QApplication::focusWidget() == this && config_.onPassedKey && config_.onPassedKey(key, e->modifiers()))
            e->accept();
        else
            e->ignore();
        return;
    }
    e->accept();
    switch (key) {
    case Qt::Key_Down:
        moveHighlight(+1);
        break;
    case Qt::Key_Up:
        moveHighlight(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing selectable Enter closes the popup. With selectable entries but no highlight
        // it commits nothing and the popup stays open.
        if (QvPopupNav::enter(config_.entries) == QvPopupNav::EnterAction::commit)
            commitHighlighted();
        else
            dismiss();
        break;
    case Qt::Key_Right:
        // handlesKey() lets Arrow Right through just when a row with a submenu is highlighted, so
        // the value is there.
        openSubmenu(*highlighted_, true);
        break;
    default:  // Arrow Left in a submenu, the alternative key
        dismiss();
        break;
    }
}

// Shared by keyPressEvent() and event(), so that the keys kept from shortcuts are those the popup
// then answers. A submenu is not given altDismissKey and offers that key to onPassedKey.
bool QvPopupOverlay::handlesKey(int key) const
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Right:
        return highlighted_ && *highlighted_ >= 0 && *highlighted_ < int(config_.entries.size()) &&
               config_.entries[std::size_t(*highlighted_)].hasSubmenu();
    case Qt::Key_Left:
        return config_.isSubmenu;
    default:
        return config_.altDismissKey && key == *config_.altDismissKey;
    }
}

bool QvPopupOverlay::event(QEvent* e)
{
    // Window shortcuts must not take the keys the popup answers while it has the keyboard.
    if (e->type() == QEvent::ShortcutOverride && !removed_ && !config_.isStatic) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const bool self = QApplication::focusWidget() == this;
        // Combinations such as Ctrl+Down stay free for shortcuts. The keypad modifier is let in
        // because the keypad's Enter carries it.
        if (ke->modifiers() == Qt::NoModifier || ke->modifiers() == Qt::KeypadModifier) {
            if (ke->key() == Qt::Key_Escape || (self && handlesKey(ke->key()))) {
                // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press,
                // which then reaches keyPressEvent().
                e->accept();
                return true;
            }
        }
    }
    // A header or footer that asks for another size (a stepper whose value grew wider) gets it: the
    // box is laid out and placed again rather than cutting the value off.
    if (e->type() == QEvent::LayoutRequest && !removed_ && !config_.isStatic) {
        // The layout has to be renewed first, as place() takes the box size from it.
        relayout();
        place();
    }
    return QvScaledBar::event(e);
}
