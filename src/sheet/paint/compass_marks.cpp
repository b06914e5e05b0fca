#include "sheet/paint/compass_marks.h"

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/paint/bar_element.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLabelFontPx = 11.0;
constexpr double kLabelPadX = 5.0;
constexpr double kLabelPadY = 2.0;
constexpr double kLabelGap = 4.0;
// The head's centre lies this far right of its beat's column.
constexpr double kHeadCentre = 7.0;

ScaledTextLine labelLine()
{
    return ScaledTextLine{ScaledTextLine::textFace(QGuiApplication::font(), QFont::DemiBold), kLabelFontPx, 1.0};
}

}  // namespace

QRectF compassGlyphRect(QPointF centre)
{
    const double h = kCompassGlyphSize / 2.0;
    return QRectF(centre.x() - h, centre.y() - h, kCompassGlyphSize, kCompassGlyphSize);
}

void paintCompassGlyph(QPainter& p, QPointF centre, const QColor& colour)
{
    const double r = kCompassGlyphSize / 2.0 - 0.5;
    const double head = 5.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(centre.x() - r + 2.0, centre.y()), QPointF(centre.x() + r - 2.0, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - r + 2.0), QPointF(centre.x(), centre.y() + r - 2.0));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // One arrow head per direction, its tip on the square's edge.
    const QPointF directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const QPointF& d : directions) {
        const QPointF tip = centre + d * r;
        const QPointF back = tip - d * head;
        const QPointF side(-d.y() * head * 0.8, d.x() * head * 0.8);
        QPainterPath arrow;
        arrow.moveTo(tip);
        arrow.lineTo(back + side);
        arrow.lineTo(back - side);
        arrow.closeSubpath();
        p.drawPath(arrow);
    }
    p.restore();
}

NoteNameFlashLook::NoteNameFlashLook(Scheduler& scheduler, std::function<void()> onChange)
    : scheduler_(scheduler),
      onChange_(std::move(onChange)),
      fade_(
          scheduler, [this] { onChange_(); },
          [this] {
              shown_.reset();
              onChange_();
          })
{
}

void NoteNameFlashLook::follow(const std::optional<NoteNameFlash>& flash)
{
    if (!flash || flash->serial == lastSerial_)
        return;
    lastSerial_ = flash->serial;
    shown_ = flash;
    fade_.stop();
    wait_ = scheduler_.after(kShown, [this] {
        wait_.release();
        fade_.start(kFade);
    });
}

double NoteNameFlashLook::opacity() const
{
    if (!shown_)
        return 0.0;
    return fade_.running() ? 1.0 - fade_.progress() : 1.0;
}

std::optional<QRectF> noteNameLabelRect(const BarElement& bar, double beat, const QString& name)
{
    const std::optional<NoteRowLayout>& row = bar.noteRow();
    const BarKey::Felder& f = bar.key().felder;
    if (!row || !f.bar)
        return std::nullopt;
    const QPointF origin = bar.geometry().staff.topLeft();
    const BeatSpacing spacing = barBeatSpacing(*f.bar, f.barLength, false);
    const double x = origin.x() + row->insets.left + spacing.x(beat, row->pxPerBeat) + kHeadCentre;
    // The top staff line, or the highest head at the beat when one stands above it.
    double top = row->lineY - 4.0 * kStaffStepPx;
    for (const StaffAnchor& a : row->staffAnchors)
        if (std::abs(a.beat - beat) < 1e-4)
            top = std::min(top, row->lineY - (a.step + 1) * kStaffStepPx);
    const ScaledTextLine line = labelLine();
    const double w = line.width(name) + 2.0 * kLabelPadX;
    const double h = line.height() + 2.0 * kLabelPadY;
    return QRectF(x - w / 2.0, origin.y() + top - kLabelGap - h, w, h);
}

void paintNoteNameLabel(QPainter& p, const QRectF& rect, const QString& name, double opacity)
{
    if (opacity <= 0.0)
        return;
    p.save();
    p.setOpacity(p.opacity() * std::clamp(opacity, 0.0, 1.0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QvColors::accentBorder(), 1.0));
    p.setBrush(QvColors::accentLight());
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 4.0, 4.0);
    labelLine().draw(p, rect.topLeft() + QPointF(kLabelPadX, kLabelPadY), name, QvColors::accent());
    p.restore();
}
