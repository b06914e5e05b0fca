/*
 * Paints a small pill with a glowing dot and a line of text while a mode is on, and shrinks to
 * nothing while it is off. A change of the mode or of the settings leads to the same sync step,
 * which reads both anew and then shows or hides, resizes and repaints the widget. Size and
 * painting build on the same padding constants, so a change to one has to be matched in the other.
 */
#include "app/window/chord_notes_mode_badge.h"

#include "i18n/qv_strings.h"
#include "shell/chord_notes_mode.h"
#include "theme/qv_colors.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBorder = 1.0;
constexpr double kPadH = 10.0;
constexpr double kPadV = 5.0;
constexpr double kDot = 9.0;
constexpr double kDotTextGap = 8.0;
constexpr double kRadius = 6.0;
constexpr double kGlowBlur = 4.0;
constexpr QRgb kGlow = 0x993FAA6Eu;

} // namespace

ChordNotesModeBadge::ChordNotesModeBadge(ChordNotesMode& mode, const AppSettingsScope& settings, QWidget* parent)
    : QWidget(parent), mode_(&mode), settings_(settings)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(&mode, &Observable::changed, this, &ChordNotesModeBadge::sync);
    // The text follows the interface language.
    settings_.watch(this, [this] { sync(); });
    sync();
}

// A mode object that has been destroyed leaves the pointer null and counts as off.
bool ChordNotesModeBadge::shown() const
{
    return mode_ && mode_->get();
}

QString ChordNotesModeBadge::text() const
{
    return QvStrings(settings_.of().language).chordNotesModeBadge();
}

QFont ChordNotesModeBadge::textFont() const
{
    QFont f = font();
    f.setPointSizeF(12.0);
    return f;
}

QSize ChordNotesModeBadge::sizeHint() const
{
    if (!shown())
        return {0, 0};
    // Apart from the text the width is fixed: 2 * (1 + 10) + 9 + 8 = 39, so a text 100.2 wide
    // gives 39 + 101 = 140.
    const QFontMetricsF fm(textFont());
    const double width = 2 * (kBorder + kPadH) + kDot + kDotTextGap + std::ceil(fm.horizontalAdvance(text()));
    const double height = 2 * (kBorder + kPadV) + std::max(kDot, std::ceil(fm.height()));
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void ChordNotesModeBadge::sync()
{
    setVisible(shown());
    updateGeometry();
    resize(sizeHint());
    update();
}

void ChordNotesModeBadge::paintEvent(QPaintEvent*)
{
    if (!shown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Half the pen's width inward on each side, so the outline is not cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2);
    QColor bg = QvColors::panelBg();
    bg.setAlphaF(0.92f);
    p.setPen(QPen(QvColors::accent(), kBorder));
    p.setBrush(bg);
    p.drawRoundedRect(box, kRadius, kRadius);

    // The dot with its soft glow, the same green in every scheme.
    const QPointF dotCentre(kBorder + kPadH + kDot / 2, height() / 2.0);
    const QColor glow = QColor::fromRgba(kGlow);
    QRadialGradient halo(dotCentre, kDot / 2 + kGlowBlur);
    // The glow keeps its full colour up to the dot's edge, at 4.5 / 8.5 or about 0.53 of the
    // radius, and fades out from there.
    halo.setColorAt(kDot / 2 / (kDot / 2 + kGlowBlur), glow);
    halo.setColorAt(1.0, QColor(glow.red(), glow.green(), glow.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(dotCentre, kDot / 2 + kGlowBlur, kDot / 2 + kGlowBlur);
    p.setBrush(QvColors::success());
    p.drawEllipse(dotCentre, kDot / 2, kDot / 2);

    const double textLeft = kBorder + kPadH + kDot + kDotTextGap;
    p.setFont(textFont());
    p.setPen(QvColors::text());
    p.drawText(QRectF(textLeft, 0, width() - textLeft - kBorder - kPadH, height()), Qt::AlignLeft | Qt::AlignVCenter,
               text());
}
