/*
 * Lays out and paints a combo box by hand, both the closed button and the rows of its menu. The
 * button's size hints, menu width and painting rest on the same text measurements, taken in the
 * look's font with room for icon and arrow. showPopup clears the hovered row, colours the popup
 * and widens it; from then on the view's entered signal feeds hovered_, whose change repaints the
 * menu. The delegate draws each row and asks outlined() whether it gets the frame.
 */
#include "widgets/dropdown_button.h"

#include "theme/qv_colors.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIconSize = 16.0;
constexpr double kIconGap = 6.0;
constexpr double kColumnLeft = 6.0;
constexpr double kColumnRight = 2.0;

// The arrow of the closed button, in a square box.
void paintArrow(QPainter& p, const QRectF& box, const QColor& color)
{
    const double u = box.width() / 24.0;
    QPainterPath path;
    path.moveTo(box.left() + 7 * u, box.top() + 10 * u);
    path.lineTo(box.left() + 12 * u, box.top() + 15 * u);
    path.lineTo(box.left() + 17 * u, box.top() + 10 * u);
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, color);
    p.restore();
}

} // namespace

QvDropdownBase::QvDropdownBase(Look look, QWidget* parent) : QComboBox(parent), look_(std::move(look))
{
    setItemDelegate(new QvDropdownFrameDelegate(this));
    // Without mouse tracking the view would emit entered only while a button is held, and the
    // outline would not follow the pointer.
    view()->setMouseTracking(true);
    if (look_.isExpanded || look_.spalte)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(view(), &QAbstractItemView::entered, this, [this](const QModelIndex& index) {
        if (index.isValid())
            hovered_.set(index.row());
    });
    // The whole viewport is repainted because a change concerns two rows, the one losing the
    // outline and the one gaining it.
    connect(&hovered_, &Observable::changed, this, [this] { view()->viewport()->update(); });
}

bool QvDropdownBase::outlined(int index) const
{
    const std::optional<int>& h = hovered_.get();
    return h ? *h == index : index == currentIndex();
}

void QvDropdownBase::setSelectedItemBuilder(std::function<QString(int)> builder)
{
    selectedItemBuilder_ = std::move(builder);
    // The builder changes the texts widestText measures, so the layout has to ask for the size
    // hints again.
    updateGeometry();
    update();
}

QString QvDropdownBase::closedText(int index) const
{
    if (selectedItemBuilder_)
        return selectedItemBuilder_(index);
    return itemText(index);
}

QString QvDropdownBase::shownText() const
{
    // The order matters: while disabled, the disabled hint wins even over a current item, and the
    // ordinary hint appears only when no item is current.
    if (!isEnabled() && look_.disabledHint)
        return *look_.disabledHint;
    if (currentIndex() < 0)
        return look_.hint.value_or(QString());
    return closedText(currentIndex());
}

QFont QvDropdownBase::textFont() const
{
    return look_.style.font(font());
}

double QvDropdownBase::naturalWidth() const
{
    return widestText(true);
}

double QvDropdownBase::fullTextWidth() const
{
    return widestText(!look_.itemsMayShorten);
}

// Measures what closedText gives, not the raw item text, so a builder's shorter or longer wording
// counts. An item with an 80 wide text and an icon needs 80 + 16 + 6 = 102, and with the arrow
// 126. With withItems false the loop is skipped and only the hints count.
double QvDropdownBase::widestText(bool withItems) const
{
    const QFontMetricsF fm(textFont());
    double widest = 0.0;
    for (int i = 0; withItems && i < count(); ++i) {
        double w = fm.horizontalAdvance(closedText(i));
        if (!itemIcon(i).isNull())
            w += kIconSize + kIconGap;
        widest = std::max(widest, w);
    }
    if (look_.hint)
        widest = std::max(widest, fm.horizontalAdvance(*look_.hint));
    if (look_.disabledHint)
        widest = std::max(widest, fm.horizontalAdvance(*look_.disabledHint));
    return std::ceil(widest) + kArrowWidth;
}

double QvDropdownBase::menuWidthFor(double available, std::optional<double> measuredWidth)
{
    // For 300 available and nothing measured this gives 292 + 32 = 324; a measured width of 350
    // wins over the 292 and gives 382.
    return std::max(available - 8.0, measuredWidth.value_or(available - 8.0)) + 32.0;
}

std::optional<double> QvDropdownBase::menuWidth() const
{
    if (!look_.spalte)
        return std::nullopt;
    return menuWidthFor(width(), naturalWidth());
}

QSize QvDropdownBase::sizeHint() const
{
    const QFontMetricsF fm(textFont());
    double w = naturalWidth();
    if (look_.spalte)
        w += kColumnLeft + kColumnRight;
    const double h = std::max(24.0, std::ceil(fm.height()));
    return {int(std::ceil(w)), int(h)};
}

QSize QvDropdownBase::minimumSizeHint() const
{
    // In a settings row the button is never narrower than what it must show in full.
    if (look_.spalte)
        return {int(std::ceil(fullTextWidth() + kColumnLeft + kColumnRight)), sizeHint().height()};
    // An expanding button may be squeezed down to its arrow, since paintEvent elides whatever text
    // no longer fits.
    if (look_.isExpanded)
        return {int(kArrowWidth), sizeHint().height()};
    return sizeHint();
}

void QvDropdownBase::showPopup()
{
    // Each opening starts with the outline on the selected item.
    hovered_.set(std::nullopt);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Base, look_.dropdownColor);
    pal.setColor(QPalette::Window, look_.dropdownColor);
    view()->setPalette(pal);
    view()->setAutoFillBackground(true);
    // The popup's container is a widget of its own around the view, so it needs the same colour or
    // its margins would show another one.
    if (QWidget* container = view()->parentWidget()) {
        container->setPalette(pal);
        container->setAutoFillBackground(true);
    }
    // The menu is wide enough for its widest item, and in the column look wider than the row.
    int wanted = 0;
    QStyleOptionViewItem option;
    // The default option is enough here, as the delegate's sizeHint ignores it and measures only
    // the index's text and icon.
    for (int i = 0; i < count(); ++i)
        wanted = std::max(wanted, itemDelegate()->sizeHint(option, model()->index(i, modelColumn())).width());
    if (const std::optional<double> column = menuWidth())
        wanted = std::max(wanted, int(std::ceil(*column)));
    view()->setMinimumWidth(wanted);
    QComboBox::showPopup();
    QWidget* container = view()->window();
    // Only a separate popup window may be resized; were the view inside this button's own window,
    // the resize would hit that window instead.
    if (container && container != window()) {
        // What the container is wider than the view is added on top, so that the view itself, not
        // the container, reaches the wanted width.
        const int frame = container->width() - view()->width();
        if (view()->width() < wanted)
            container->resize(wanted + std::max(0, frame), container->height());
    }
}

// Repeats the geometry of paintEvent, so the two must change together or shownTexts reports a room
// other than the one painted. A column button 200 wide has 200 - 8 - 24 = 168 left, and 146 beside
// an icon.
QRectF QvDropdownBase::textRoom() const
{
    QRectF area = rect();
    if (look_.spalte)
        area.adjust(kColumnLeft, 0, -kColumnRight, 0);
    QRectF content(area.left(), area.top(), std::max(0.0, area.width() - kArrowWidth), area.height());
    const bool showsItem = currentIndex() >= 0 && (isEnabled() || !look_.disabledHint);
    if (showsItem && !itemIcon(currentIndex()).isNull())
        content.setLeft(content.left() + kIconSize + kIconGap);
    return content;
}

std::vector<QvShownText> QvDropdownBase::shownTexts() const
{
    return {{shownText(), textFont(), textRoom().width()}};
}

void QvDropdownBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRectF area = rect();
    if (look_.spalte)
        area.adjust(kColumnLeft, 0, -kColumnRight, 0);
    const bool enabled = isEnabled();
    const QRectF arrow(area.right() - kArrowWidth, area.center().y() - kArrowWidth / 2.0, kArrowWidth, kArrowWidth);
    paintArrow(p, arrow, enabled ? QvColors::textSecondary() : QvColors::textTertiary());

    QRectF content(area.left(), area.top(), std::max(0.0, area.width() - kArrowWidth), area.height());
    // A disabled hint stands in for the item, so the item's icon is left out along with its text.
    const bool showsItem = currentIndex() >= 0 && (enabled || !look_.disabledHint);
    const QString text = shownText();
    QColor color = look_.style.color;
    if (!showsItem || !enabled)
        color = QvColors::textTertiary();
    const QFont font = textFont();
    const QFontMetricsF fm(font);
    double textWidth = fm.horizontalAdvance(text);
    const QIcon icon = showsItem ? itemIcon(currentIndex()) : QIcon();
    const double iconW = icon.isNull() ? 0.0 : kIconSize + kIconGap;
    // Capped before x is worked out: in the column look x is counted back from the right edge, and
    // a long text would otherwise start left of the content.
    textWidth = std::min(textWidth, std::max(0.0, content.width() - iconW));
    // The column look puts the value at the right edge of the row.
    double x = look_.spalte ? content.right() - textWidth - iconW : content.left();
    if (!icon.isNull()) {
        icon.paint(&p, QRectF(x, content.center().y() - kIconSize / 2.0, kIconSize, kIconSize).toAlignedRect());
        x += iconW;
    }
    p.setFont(font);
    p.setPen(color);
    // The extra half unit keeps rounding from eliding a text whose room is exactly its own width.
    const QString elided = fm.elidedText(text, Qt::ElideRight, textWidth + 0.5);
    // drawText with a point takes the baseline, so the line's top is found from the centre first
    // and the ascent added.
    p.drawText(QPointF(x, content.center().y() - fm.height() / 2.0 + fm.ascent()), elided);
}

// ---- QvDropdownFrameDelegate ----

QvDropdownFrameDelegate::QvDropdownFrameDelegate(QvDropdownBase* dropdown)
    : QStyledItemDelegate(dropdown), dropdown_(dropdown)
{
}

QRectF QvDropdownFrameDelegate::frameRect(const QRectF& row)
{
    const double h = QvDropdownBase::kFrameHeight;
    // In a row 28 high the box of 24 leaves 2 above and below; 4 stay free at each side, so a row
    // 200 wide gets a frame of 192.
    return QRectF(row.left() + 4.0, row.center().y() - h / 2.0, std::max(0.0, row.width() - 8.0), h);
}

void QvDropdownFrameDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF frame = frameRect(option.rect);
    double x = frame.left() + QvDropdownBase::kFrameInset;
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    if (!icon.isNull()) {
        icon.paint(p, QRectF(x, frame.center().y() - kIconSize / 2.0, kIconSize, kIconSize).toAlignedRect());
        x += kIconSize + kIconGap;
    }
    paintLabel(p, *dropdown_, frame, x, frame.right() - QvDropdownBase::kFrameInset,
               index.data(Qt::DisplayRole).toString());
    // The outline lies over the content.
    if (dropdown_->outlined(index.row()))
        paintOutline(p, frame);
}

void QvDropdownFrameDelegate::paintLabel(QPainter* p, const QvDropdownBase& dropdown, const QRectF& frame, double x,
                                          double right, const QString& text)
{
    const QvTextStyle& style = dropdown.look().style;
    const QFont font = style.font(dropdown.font());
    const QFontMetricsF fm(font);
    p->save();
    p->setFont(font);
    p->setPen(style.color);
    // On a row too narrow for its icon and insets, right can lie left of x; the width given to the
    // eliding then stops at zero.
    p->drawText(QPointF(x, frame.center().y() - fm.height() / 2.0 + fm.ascent()),
                fm.elidedText(text, Qt::ElideRight, std::max(0.0, right - x)));
    p->restore();
}

void QvDropdownFrameDelegate::paintOutline(QPainter* p, const QRectF& frame)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QvColors::accentBorder(), 1.4));
    p->setBrush(Qt::NoBrush);
    // Inset by half the stroke so the line stays within the frame; the radius 7.3 plus that 0.7
    // gives an outer corner of 8.
    p->drawRoundedRect(frame.adjusted(0.7, 0.7, -0.7, -0.7), 7.3, 7.3);
    p->restore();
}

QSize QvDropdownFrameDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QFont font = dropdown_->look().style.font(dropdown_->font());
    double w = QFontMetricsF(font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    if (!qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).isNull())
        w += kIconSize + kIconGap;
    // Must match what paint and frameRect take away: 9 inside the frame and 4 outside it on each
    // side, 26 in all. A text 60 wide asks for 86, or 108 with an icon; less would elide the
    // widest item.
    return {int(std::ceil(w + 2 * QvDropdownBase::kFrameInset + 8.0)), int(QvDropdownBase::kMenuRowHeight)};
}
