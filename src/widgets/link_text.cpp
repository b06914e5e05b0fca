/*
 * Sizes and draws a one-line text link, leaving clicks and the hover state to the tap area it
 * derives from.
 */
#include "widgets/link_text.h"

#include "theme/qv_colors.h"

#include <QFontMetrics>
#include <QPainter>

#include <utility>

QvLinkText::QvLinkText(const QString& label, std::function<void()> onOpen, QWidget* parent)
    : QvTapArea(std::move(onOpen), parent), label_(label)
{
    // Has Qt repaint on pointer enter and leave, so that the underline follows hovered().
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
    f.setUnderline(hovered());
    p.setFont(f);
    p.setPen(QvColors::accent());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, label_);
}
