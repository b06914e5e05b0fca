/*
 * Supplies the building blocks from which the dialogs put their cards together: labels, painted
 * icons, a scrolled area with its own bar, a divider, a check row and the closing button row.
 * Colours are read from QvColors while painting, except in the labels, which take theirs into the
 * palette when they are made. A dialog fills its column first and calls qvOpenWithCloseButton
 * last, because that call adds the bottom row and opens the card.
 */
#include "app/dialogs/dialog_parts.h"

#include "i18n/qv_strings.h"
#include "model/app_version.h"
#include "theme/qv_colors.h"
#include "widgets/overlay_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Plain text is forced so that markup characters in a translated or user-given text are shown as
// typed and not interpreted. Callers may change font, palette or format afterwards, as
// qvDialogTextSpaced does.
QLabel* qvDialogText(const QString& text, int px, QWidget* parent, QvDialogTextLook look)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(px);
    if (look.bold)
        f.setWeight(QFont::DemiBold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, look.muted ? QvColors::textSecondary() : QvColors::text());
    label->setPalette(pal);
    return label;
}

QString qvEscapedLines(const QString& text)
{
    // Escaping comes first; the other way round, the inserted br tags would be escaped too and
    // show up as text.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

// Starts from an empty qvDialogText to get its font and colour, then switches to rich text, which
// the line height needs. With px 12 and lineHeight 1.5 the lines lie 18.00 px apart. Both values
// go into one arg call, so a percent sign with a digit inside html is not taken for a placeholder.
QLabel* qvDialogTextSpaced(const QString& html, int px, double lineHeight, QWidget* parent, bool bold)
{
    QLabel* label = qvDialogText(QString(), px, parent, {.bold = bold});
    label->setTextFormat(Qt::RichText);
    // A fixed line height in pixels: a proportional one would scale the font's own line spacing.
    label->setText(QStringLiteral("<div style=\"line-height:%1px;\">%2</div>")
                       .arg(QString::number(lineHeight * px, 'f', 2), html));
    return label;
}

// The returned Pending and the copy held by onClosed stand for the same completion. onClosed is
// set before open, so no closing can slip past it.
Pending<Done> qvOpenWithCloseButton(QvOverlayDialog* dialog, const QString& closeLabel, QWidget* left, QWidget* focus)
{
    Pending<Done> closed;
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    // The stretch stands between the two, so the close button stays on the right even when there
    // is no left widget.
    row->addStretch(1);
    auto* close = new QvDialogButton(closeLabel, [dialog] { dialog->close(); }, true, dialog->card());
    row->addWidget(close);
    dialog->column()->addLayout(row);
    dialog->onClosed = [closed] { fulfil(closed); };
    dialog->open(focus ? focus : close);
    return closed;
}

QString qvVersionText(const QvStrings& strings)
{
    return strings.aboutVersionLabel() + u' ' + app_version::numberAndBuild();
}

namespace {

// A star of the given points, its tips on the outer radius, the notches on the inner, the first tip
// straight up.
QPainterPath qvStarPath(QPointF c, int points, double outer, double inner)
{
    QPainterPath path;
    // Tips and notches alternate, hence twice as many corners as points. With 5 points each step
    // turns by 36 degrees: i = 0 gives -90 degrees, which is straight up as y grows downwards, and
    // i = 1 gives the first notch at -54.
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = M_PI * i / points - M_PI / 2;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

} // namespace

QvDialogIcon::QvDialogIcon(Kind kind, int size, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setFixedSize(size, size);
}

void QvDialogIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // All shapes are given as shares of the width, so the icon scales with its size; the pen of
    // the arrow is a tenth of it but at least 1.5 px, so 4 px at size 40 and 1.5 px at size 12.
    const double s = width();
    const QColor accent = QvColors::accent();
    if (kind_ == Kind::download) {
        // An arrow into a tray.
        p.setPen(QPen(accent, std::max(1.5, s / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(s / 2, s * 0.12), QPointF(s / 2, s * 0.62));
        p.drawPolyline(QPolygonF{QPointF(s * 0.28, s * 0.42), QPointF(s / 2, s * 0.64), QPointF(s * 0.72, s * 0.42)});
        p.drawPolyline(QPolygonF{QPointF(s * 0.14, s * 0.66), QPointF(s * 0.14, s * 0.86), QPointF(s * 0.86, s * 0.86),
                                 QPointF(s * 0.86, s * 0.66)});
        return;
    }
    // A many-pointed badge with a star in it.
    const QPointF c(s / 2, s / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(qvStarPath(c, 12, 0.5 * s, 0.41 * s));
    const QPainterPath star = qvStarPath(c, 5, 0.24 * s, 0.1 * s);
    // The inner star takes the panel's colour and is painted after the badge, so it looks cut out
    // of it.
    p.setBrush(QvColors::panelBg());
    p.drawPath(star);
}

QvDialogScrollBar::QvDialogScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent)
{
    setAttribute(Qt::WA_Hover);
}

void QvDialogScrollBar::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider o;
    initStyleOption(&o);
    const auto part = [&](QStyle::SubControl control) {
        return QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &o, control, this));
    };
    const auto pointed = [&](QStyle::SubControl control) {
        return (o.activeSubControls & control) && (o.state & (QStyle::State_MouseOver | QStyle::State_Sunken));
    };
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double inset = 4.0;
    // The track is narrowed by 4 px on both sides, and half of what remains is the corner radius:
    // a groove 16 px wide gives a track of 8 px with fully round ends.
    const QRectF track = part(QStyle::SC_ScrollBarGroove).adjusted(inset, 0, -inset, 0);
    const double radius = track.width() / 2;
    p.setBrush(QvColors::overlay(0.05));
    p.drawRoundedRect(track, radius, radius);
    // With nothing to scroll there is no thumb, just the track.
    if (maximum() > minimum()) {
        const QRectF thumb = part(QStyle::SC_ScrollBarSlider).adjusted(inset, 1, -inset, -1);
        const bool held = isSliderDown() || pointed(QStyle::SC_ScrollBarSlider);
        p.setBrush(held ? QvColors::textSecondary() : QvColors::textTertiary());
        p.drawRoundedRect(thumb, radius, radius);
    }
    // The arrows at both ends, where the style takes their clicks.
    for (const QStyle::SubControl arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
        const QRectF box = part(arrow);
        if (box.isEmpty())
            continue;
        const QPointF c = box.center();
        // The sign turns the triangle: at -2 the tip lies above the centre and the base below it,
        // at +2 the reverse.
        const double dy = arrow == QStyle::SC_ScrollBarSubLine ? -2.0 : 2.0;
        QPainterPath tip;
        tip.moveTo(c.x(), c.y() + dy);
        tip.lineTo(c.x() - 3.5, c.y() - dy);
        tip.lineTo(c.x() + 3.5, c.y() - dy);
        tip.closeSubpath();
        p.setBrush(pointed(arrow) ? QvColors::textSecondary() : QvColors::textTertiary());
        p.drawPath(tip);
    }
}

QvDialogScroll::QvDialogScroll(int contentWidth, QWidget* parent) : QScrollArea(parent), contentWidth_(contentWidth)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new QvDialogScrollBar(this));
    // The content takes the viewport's width, so its texts wrap instead of needing the sideways
    // bar that is switched off next.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
}

void QvDialogScroll::setContent(QWidget* content)
{
    setWidget(content);
    // setWidget fills the content with the window colour; the card's shows through instead.
    content->setAutoFillBackground(false);
}

void QvDialogScroll::setScrolledByKeys()
{
    scrolledByKeys_ = true;
    // The constructor sets NoFocus; without this change the area would get no key presses of its
    // own.
    setFocusPolicy(Qt::StrongFocus);
}

void QvDialogScroll::keyPressEvent(QKeyEvent* e)
{
    // The scroll area knows the arrows and the page keys; Home and End are added here. The keys it
    // does not know (Enter, Escape) go on to the dialog.
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (scrolledByKeys_ && plain && (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
        verticalScrollBar()->triggerAction(e->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                    : QAbstractSlider::SliderToMaximum);
        e->accept();
        return;
    }
    QScrollArea::keyPressEvent(e);
}

// Asks the content for its height at a given width, since wrapped texts grow taller as the width
// shrinks. The content therefore needs a layout with height-for-width, as wrapped labels give it;
// QWidget answers -1 without one.
QSize QvDialogScroll::sizeHint() const
{
    const QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    const int width = viewport()->width() > 0 && isVisible() ? viewport()->width() : contentWidth_;
    return {width, content->heightForWidth(width)};
}

QSize QvDialogScroll::minimumSizeHint() const
{
    // A small minimum lets the layout squeeze the area when the card reaches its height limit; the
    // rest is then reached by scrolling.
    return {0, 40};
}

QvDialogDivider::QvDialogDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void QvDialogDivider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::borderMid());
}

// The box holds the checked state and the row keeps no copy. A tap on the box comes in through its
// callback, whose value is ignored: toggle works from the box's own value, so box and row share
// one path.
QvCheckRow::QvCheckRow(const QString& label, bool checked, std::function<void(bool)> onToggled, QWidget* parent)
    : QWidget(parent), onToggled_(std::move(onToggled)), box_(new QvCheckBox(checked, [this](bool) { toggle(); }, this))
{
    setCursor(Qt::PointingHandCursor);
    label_ = qvDialogText(label, 12, this, {.muted = true});
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(label_, 1, Qt::AlignVCenter);
}

bool QvCheckRow::isChecked() const
{
    return box_->value();
}

// Sets the box without calling onToggled_ here; the report to the owner is made in toggle.
void QvCheckRow::setChecked(bool checked)
{
    box_->setValue(checked);
}

void QvCheckRow::toggle()
{
    // The box is turned over before the report, so a callback that asks isChecked sees the new
    // state. An empty callback is allowed.
    setChecked(!isChecked());
    if (onToggled_)
        onToggled_(isChecked());
}

void QvCheckRow::mouseReleaseEvent(QMouseEvent* e)
{
    // The release must still lie inside the row, so dragging off it before letting go changes
    // nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        toggle();
}
