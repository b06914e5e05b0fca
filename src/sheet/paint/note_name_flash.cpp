/*
 * Places, draws and times the small label that names a note. follow() compares the page's record
 * with the one it holds and either starts a fresh label or just takes the change over. A fresh
 * label first waits in wait_, whose callback then starts fade_, and opacity() reads how far that
 * has come. Measuring and drawing share one font and the same constants, so the box fits the name
 * painted in it.
 */
#include "sheet/paint/note_name_flash.h"

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/paint/bar_element.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double kPadX = 6.0;
constexpr double kPadY = 1.0;
constexpr double kBorder = 1.0;
constexpr double kFontPx = 11.0;

}  // namespace

QFont noteNameFlashFont()
{
    QFont f(QStringLiteral("IBM Plex Sans"));
    f.setPixelSize(int(kFontPx));
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    return f;
}

QRectF noteNameFlashRect(const BarElement& bar, double beat, const QString& name)
{
    const BarGeometry& g = bar.geometry();
    const Bar& b = *bar.key().felder.bar;
    const double length = bar.key().felder.barLength;
    double x = g.inner.left() + 4.0 + kHeadCentreOffset;
    // A bar with a note row uses the row's own spacing, so the label stands over the engraved
    // head. Otherwise the beats share the inner width less 8: 208 px and 4 beats give 50 px per
    // beat. With a length of zero the label stays at the bar's start and nothing is divided by it.
    if (const auto& row = bar.noteRow())
        x = g.staff.left() + row->insets.left + row->spacing.x(beat, row->pxPerBeat) + kHeadCentreOffset;
    else if (length > 0.0)
        x += barBeatSpacing(b, length, true).x(beat, std::max(0.0, g.inner.width() - 8.0) / length);
    // Asked two or three times per note key (the refresh, the label following the note); a name with a
    // sharp or flat sign is shaped through a fallback font, which costs as much as the key's layout.
    const double w = shapedTextAdvance(noteNameFlashFont(), name) + 2.0 * (kPadX + kBorder);
    // 11 + 2 × (1 + 1) gives a box 15 px high.
    const double h = kFontPx + 2.0 * (kPadY + kBorder);
    return QRectF(x - w / 2.0, g.rect.top() + g.chordRowTopOffset + 1.0, w, h);
}

void paintNoteNameFlash(QPainter& p, const QRectF& box, const QString& name, double opacity)
{
    if (opacity <= 0.0 || box.isEmpty())
        return;
    p.save();
    // Multiplies the opacity the painter already has, so a label inside a faded drawing fades with
    // it.
    p.setOpacity(p.opacity() * std::min(opacity, 1.0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QvColors::accentBorder(), kBorder));
    p.setBrush(QvColors::accentLight());
    // A pen paints half its width to either side of the path; moving the path in by half the
    // border keeps the stroke inside the measured box.
    p.drawRoundedRect(box.adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0), 3.0, 3.0);
    p.setFont(noteNameFlashFont());
    p.setPen(QvColors::accent());
    p.drawText(box, Qt::AlignCenter, name);
    p.restore();
}

NoteNameFlashLabel::NoteNameFlashLabel(Scheduler& scheduler, std::function<void()> onRepaint)
    : scheduler_(scheduler), onRepaint_(std::move(onRepaint)), fade_(scheduler, [this] {
          if (onRepaint_)
              onRepaint_();
      })
{
}

void NoteNameFlashLabel::follow(const std::optional<NoteNameFlash>& flash)
{
    // The serial decides and not the name: the same note entered again under a new serial starts
    // the label over.
    const bool fresh = flash && (!flash_ || flash_->serial != flash->serial);
    if (!fresh && flash == flash_)
        return;
    if (!fresh) {
        // The record went, or its bar moved with an edit: the label follows without starting again.
        flash_ = flash;
        if (!flash_) {
            // Both stages have to end, or a wait still pending would start a fade for a record
            // that is gone.
            wait_.cancel();
            fade_.stop();
            fading_ = false;
        }
        if (onRepaint_)
            onRepaint_();
        return;
    }
    // Runs while flash_ still holds the old record, so the owner can repaint the place the old
    // label leaves. The call at the end covers the new place.
    if (onRepaint_ && flash_)
        onRepaint_();
    flash_ = flash;
    // Back to fully shown: while this is false, opacity() ignores whatever fade_ still holds from
    // an earlier run.
    fading_ = false;
    fade_.stop();
    wait_ = scheduler_.after(kShown, [this] {
        wait_.release();
        fading_ = true;
        fade_.start(kFade, qvEaseOut());
    });
    if (onRepaint_)
        onRepaint_();
}

double NoteNameFlashLabel::opacity() const
{
    if (!flash_)
        return 0.0;
    // The animation's value is the share already faded: 0.25 leaves an opacity of 0.75.
    return fading_ ? 1.0 - fade_.value() : 1.0;
}
