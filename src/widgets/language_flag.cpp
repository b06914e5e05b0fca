/*
 * Draws national flags from rectangles and lines, and shows one in a fixed-size bordered widget.
 * The painter places everything as fractions of the width and height it is given and restores the
 * QPainter afterwards. The widget derives its box from one size value, fills it with the border
 * colour and lets the painter cover all but a thin edge.
 */
#include "widgets/language_flag.h"

#include "theme/qv_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

void FlagPainter::paint(QPainter& p, const QSizeF& size) const
{
    const double w = size.width();
    const double h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    switch (language) {
    case AppLanguage::de:
        p.fillRect(QRectF(0, 0, w, h / 3), QColor(0xFF000000u));
        p.fillRect(QRectF(0, h / 3, w, h / 3), QColor(0xFFDD0000u));
        p.fillRect(QRectF(0, 2 * h / 3, w, h / 3), QColor(0xFFFFCE00u));
        break;
    case AppLanguage::en: {
        p.fillRect(QRectF(0, 0, w, h), QColor(0xFF012169u));
        // The flat ends of the thick diagonals stick out past the corners and are cut off here;
        // the restore at the end lifts the clip.
        p.setClipRect(QRectF(0, 0, w, h));
        auto diagonals = [&](double width, QColor color) {
            QPen pen(color, width);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(0, 0), QPointF(w, h));
            p.drawLine(QPointF(w, 0), QPointF(0, h));
            p.setPen(Qt::NoPen);
        };
        diagonals(0.2 * h, QColor(0xFFFFFFFFu));
        diagonals(0.08 * h, QColor(0xFFC8102Eu));
        // The cross is centred, white below red: white spans 0.35 h to 0.65 h and red 0.41 h to
        // 0.59 h, leaving a white rim of 0.06 h.
        p.fillRect(QRectF(0, 0.35 * h, w, 0.3 * h), QColor(0xFFFFFFFFu));
        p.fillRect(QRectF(w / 2 - 0.15 * h, 0, 0.3 * h, h), QColor(0xFFFFFFFFu));
        p.fillRect(QRectF(0, 0.41 * h, w, 0.18 * h), QColor(0xFFC8102Eu));
        p.fillRect(QRectF(w / 2 - 0.09 * h, 0, 0.18 * h, h), QColor(0xFFC8102Eu));
        break;
    }
    case AppLanguage::es:
        p.fillRect(QRectF(0, 0, w, h / 4), QColor(0xFFAA151Bu));
        p.fillRect(QRectF(0, h / 4, w, h / 2), QColor(0xFFF1BF00u));
        p.fillRect(QRectF(0, 3 * h / 4, w, h / 4), QColor(0xFFAA151Bu));
        break;
    case AppLanguage::it:
        p.fillRect(QRectF(0, 0, w / 3, h), QColor(0xFF009246u));
        p.fillRect(QRectF(w / 3, 0, w / 3, h), QColor(0xFFFFFFFFu));
        p.fillRect(QRectF(2 * w / 3, 0, w / 3, h), QColor(0xFFCE2B37u));
        break;
    }
    p.restore();
}

LanguageFlag::LanguageFlag(AppLanguage language, QString label, double size, QWidget* parent)
    : QWidget(parent), painter_{language}, label_(std::move(label)), size_(size)
{
    setAccessibleName(label_);
    const QSizeF box = boxSize(size_);
    // Rounded up so that the box fits whole: size 16 gives 19.2 × 12.8 and a widget of 20 × 13.
    setFixedSize(QSize(int(std::ceil(box.width())), int(std::ceil(box.height()))));
}

QSize LanguageFlag::sizeHint() const
{
    const QSizeF box = boxSize(size_);
    return {int(std::ceil(box.width())), int(std::ceil(box.height()))};
}

void LanguageFlag::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QSizeF box = boxSize(size_);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(QPointF(0, 0), box), QvColors::borderMid());
    // With the size reduced by one, this shift leaves 0.5 of border colour on each edge.
    p.translate(0.5, 0.5);
    painter_.paint(p, QSizeF(box.width() - 1.0, box.height() - 1.0));
}
