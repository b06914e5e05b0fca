#include "app/window/wordmark.h"

#include "base/assets.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QImage qvLogoImage()
{
    static const QImage logo = [] {
        const QString installed = QDir(assetDir()).filePath(QStringLiteral("logo/qvp_marke_2048.png"));
        QImage fromFile;
        // Asked for a file that is not there, the image reader would load every image format plugin
        // to look for a reader first.
        if (!assetDir().isEmpty() && QFileInfo::exists(installed) && fromFile.load(installed))
            return fromFile;
        // A lead sheet reduced to its marks: a dark tile, three staff lines, a chord bracket and a
        // rising pair of beamed notes in the accent blue.
        const int n = 512;
        QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient tile(0, 0, 0, n);
        tile.setColorAt(0, QColor(0xFF1F2A44u));
        tile.setColorAt(1, QColor(0xFF111827u));
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(16, 16, n - 32, n - 32), 96, 96);
        p.setPen(QPen(QColor(255, 255, 255, 70), 10, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(90, 300 + i * 48), QPointF(n - 90, 300 + i * 48));
        const QColor accent(0xFF5B9BFFu);
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(90, 110, 150, 110), 22, 22);
        p.setBrush(QColor(255, 255, 255));
        auto head = [&](QPointF c) {
            p.save();
            p.translate(c);
            p.rotate(-22);
            p.drawEllipse(QPointF(0, 0), 34, 25);
            p.restore();
        };
        head(QPointF(300, 396));
        head(QPointF(400, 348));
        p.setPen(QPen(Qt::white, 12, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(330, 390), QPointF(330, 190));
        p.drawLine(QPointF(430, 342), QPointF(430, 150));
        p.setPen(Qt::NoPen);
        QPainterPath beam;
        beam.moveTo(324, 190);
        beam.lineTo(436, 150);
        beam.lineTo(436, 190);
        beam.lineTo(324, 230);
        beam.closeSubpath();
        p.drawPath(beam);
        return img;
    }();
    return logo;
}

namespace {
QFont nameFont(double size)
{
    QFont f(QStringLiteral("PetalumaScript"));
    f.setPixelSize(std::max(1, int(std::lround(size))));
    return f;
}
} // namespace

QvWordmark::QvWordmark(double size, QWidget* parent) : QWidget(parent), size_(size), logo_(qvLogoImage())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    // The glow's large soft fills are the dearest part of the first frame. Drawn here, while the
    // window is still being made, the first paint only copies them.
    cardImage();
}

double QvWordmark::nameWidth() const
{
    const QFontMetricsF fm(nameFont(size_));
    // "Pr" is set 0.03 × size tighter per letter.
    return fm.horizontalAdvance(QStringLiteral("Varnel ")) + fm.horizontalAdvance(QStringLiteral("Pr")) -
           2 * 0.03 * size_ + fm.horizontalAdvance(QStringLiteral("o"));
}

QSizeF QvWordmark::cardSize() const
{
    const double contentWidth = std::max(logoWidth(), nameWidth());
    const double contentHeight = logoHeight() + 0.42 * size_ + nameLineHeight();
    return {contentWidth + 2 * 0.517 * size_, contentHeight + 0.448 * size_ + 0.288 * size_};
}

QSize QvWordmark::sizeHint() const
{
    const QSizeF card = cardSize();
    const double halo = 0.45 * size_ + 0.1 * size_; // the white glow around the card
    return {int(std::ceil(card.width() + 2 * halo)), int(std::ceil(card.height() + 2 * halo))};
}

QRectF QvWordmark::cardRect() const
{
    const QSizeF card = cardSize();
    return {QPointF((width() - card.width()) / 2, (height() - card.height()) / 2), card};
}

const QImage& QvWordmark::cardImage()
{
    const qreal ratio = devicePixelRatioF();
    if (!card_.isNull() && card_.devicePixelRatio() == ratio && card_.deviceIndependentSize() == QSizeF(size()))
        return card_;
    card_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    card_.setDevicePixelRatio(ratio);
    card_.fill(Qt::transparent);
    QPainter p(&card_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF rect = cardRect();
    const double radius = 0.448 * size_;
    // Soft white glow: spread 0.1 × size, fading over 0.45 × size.
    for (int i = 6; i >= 1; --i) {
        const double grow = 0.1 * size_ + 0.45 * size_ * i / 6.0;
        QColor glow = QColor::fromRgba(0x47FFFFFFu);
        glow.setAlphaF(glow.alphaF() / 6.0f);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1.0));
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (!logo_.isNull())
        p.drawImage(QRectF(rect.center().x() - logoWidth() / 2, rect.top() + 0.448 * size_, logoWidth(), logoHeight()),
                    logo_);
    return card_;
}

void QvWordmark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(QPointF(0, 0), cardImage());
    // The name is set on the window itself, so that it is rendered as every other text is.
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rect = cardRect();
    const double y = rect.top() + 0.448 * size_ + logoHeight() + 0.42 * size_;
    const QFont f = nameFont(size_);
    const QFontMetricsF fm(f);
    p.setFont(f);
    p.setPen(Qt::black);
    double x = rect.center().x() - nameWidth() / 2;
    const double baseline = y + (nameLineHeight() - fm.height()) / 2 + fm.ascent();
    p.drawText(QPointF(x, baseline), QStringLiteral("Varnel "));
    x += fm.horizontalAdvance(QStringLiteral("Varnel "));
    for (QChar c : {QLatin1Char('P'), QLatin1Char('r')}) {
        p.drawText(QPointF(x, baseline), QString(c));
        x += fm.horizontalAdvance(c) - 0.03 * size_;
    }
    p.drawText(QPointF(x, baseline), QStringLiteral("o"));
}
