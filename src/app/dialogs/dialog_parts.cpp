#include "app/dialogs/dialog_parts.h"

#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "shell/app_shell_state.h"
#include "theme/qv_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

QLabel* qvDialogText(const QString& text, int px, QWidget* parent, bool muted, bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(px);
    if (bold)
        f.setWeight(QFont::DemiBold);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, muted ? QvColors::textSecondary() : QvColors::text());
    label->setPalette(pal);
    return label;
}

QString qvVersionText(const QvStrings& strings)
{
    return strings.aboutVersionLabel() + u' ' + VrnFile::appVersion() + QStringLiteral(" (") +
           QString::number(QvAppShellState::runningBuild) + u')';
}

QvDialogIcon::QvDialogIcon(Kind kind, int size, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setFixedSize(size, size);
}

void QvDialogIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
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
    QPainterPath badge;
    const QPointF c(s / 2, s / 2);
    const int points = 12;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = (i % 2 == 0 ? 0.5 : 0.41) * s;
        const double a = M_PI * i / points - M_PI / 2;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            badge.moveTo(q);
        else
            badge.lineTo(q);
    }
    badge.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(badge);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0 ? 0.24 : 0.1) * s;
        const double a = M_PI * i / 5 - M_PI / 2;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(q);
        else
            star.lineTo(q);
    }
    star.closeSubpath();
    p.setBrush(QvColors::panelBg());
    p.drawPath(star);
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
