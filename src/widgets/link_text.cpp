#include "widgets/link_text.h"

#include "theme/qv_colors.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

QvLinkText::QvLinkText(const QString& label, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), label_(label), onOpen_(std::move(onOpen))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize QvLinkText::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(label_) + 2, fm.height() + 2};
}

void QvLinkText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont f = font();
    f.setUnderline(hovered_);
    p.setFont(f);
    p.setPen(QvColors::accent());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

void QvLinkText::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void QvLinkText::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void QvLinkText::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onOpen_)
        onOpen_();
}
