/*
 * Draws the parts of the bar beside the menus and handles their taps. Each part keeps a guarded
 * pointer to its source and hands the same source to MenuBarPart::follow, which answers every
 * notice with a new size request and a repaint. Texts, colours and sizes are not stored but worked
 * out from the source, the scale and the language whenever they are asked for. A tap arrives
 * through the callback given to QvTapArea and goes to the virtual tapped().
 */
#include "app/menu/menu_bar_parts.h"

#include "i18n/qv_strings.h"
#include "shell/help/help_mode.h"
#include "shell/menubar/menu_bar_model.h"
#include "shell/song_info_bus.h"
#include "update/update_port.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Sizes at scale 1; each use multiplies them by scale().
constexpr double kPartHeight = 24.0;
constexpr double kTitlePadX = 8.0;
constexpr double kSavedPadX = 12.0;
constexpr double kHelpWidth = 26.0;
constexpr double kUpdateWidth = 28.0;
constexpr double kUpdateIcon = 15.0;

} // namespace

// ---- MenuBarPart ---------------------------------------------------------------------------------

MenuBarPart::MenuBarPart(QWidget* parent) : QvTapArea([this] { tapped(); }, parent)
{
    // A click on a part leaves the keyboard where it was.
    setFocusPolicy(Qt::NoFocus);
}

void MenuBarPart::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    // The size hints depend on the scale, so a repaint alone would leave the old size in place.
    updateGeometry();
    update();
}

void MenuBarPart::setLanguage(AppLanguage language)
{
    // The language starts as de, so a first call with de changes nothing.
    if (language == language_)
        return;
    language_ = language;
    updateGeometry();
    update();
}

void MenuBarPart::follow(Observable* observable)
{
    // A part follows one source at a time. On the first call followed_ is still empty and the
    // disconnect does nothing.
    QObject::disconnect(followed_);
    // What is shown may change its size as well.
    if (observable)
        followed_ = QObject::connect(observable, &Observable::changed, this, [this] {
            updateGeometry();
            update();
        });
    // Also runs for a null source, so the part stops showing the former one at once.
    updateGeometry();
    update();
}

// ---- TitleLabel ----------------------------------------------------------------------------------

TitleLabel::TitleLabel(QWidget* parent) : MenuBarPart(parent)
{
}

void TitleLabel::setSongInfoBus(SongInfoBus* bus)
{
    // Set before follow(), so that the new size and the repaint it asks for already read the new
    // bus.
    bus_ = bus;
    follow(bus);
}

QString TitleLabel::hintText() const
{
    return QvStrings(language()).titleClickHintText();
}

QString TitleLabel::titleText() const
{
    // Without a bus, or once it has been destroyed, the title is empty and only the hint is shown.
    return bus_ ? songTitleLine(bus_->title(), bus_->composer()) : QString();
}

QFont TitleLabel::hintFont() const
{
    QFont f = font();
    f.setPointSizeF(10.0 * scale());
    return f;
}

QFont TitleLabel::titleFont() const
{
    QFont f = font();
    f.setPointSizeF(11.0 * scale());
    f.setWeight(QFont::Medium);
    return f;
}

// Measures the full title; paintEvent shortens it when the bar gives less room. The width is
// rounded up, so 100.2 becomes 101 and the last letter is not clipped.
QSize TitleLabel::sizeHint() const
{
    const double w = QFontMetricsF(hintFont()).horizontalAdvance(hintText())
                     + QFontMetricsF(titleFont()).horizontalAdvance(titleText()) + 2 * kTitlePadX * scale();
    return QSize(int(std::ceil(w)), int(std::lround(kPartHeight * scale())));
}

void TitleLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetricsF hintMetrics(hintFont());
    const QFontMetricsF titleMetrics(titleFont());
    const QString hint = hintText();
    const double hintW = hintMetrics.horizontalAdvance(hint);
    // The hint is never shortened, so the title gets the rest: at 300 px, scale 1 and a hint of 50
    // that is 300 - 16 - 50 = 234. A label too narrow even for the hint leaves 0.
    const double room = std::max(0.0, width() - 2 * kTitlePadX * scale() - hintW);
    // A title too long for the room left is cut at its end.
    const QString title = titleMetrics.elidedText(titleText(), Qt::ElideRight, room);
    const double total = hintW + titleMetrics.horizontalAdvance(title);
    // Hint and title are centred as one line. With the title filling its 234 px, the total is 284
    // and x is 8, just the padding; the lower bound matters when the hint alone does not fit.
    const double x = std::max(kTitlePadX * scale(), (width() - total) / 2.0);
    // Both texts stand on the title's baseline, so the smaller hint does not float. With a height
    // of 24, ascent 11 and descent 3 it lies at 16, which leaves 5 px above and below.
    const double baseline = (height() + titleMetrics.ascent() - titleMetrics.descent()) / 2.0;
    p.setFont(hintFont());
    p.setPen(hovered() ? QvColors::accent() : QvColors::textTertiary());
    p.drawText(QPointF(x, baseline), hint);
    p.setFont(titleFont());
    p.setPen(hovered() ? QvColors::accent() : QvColors::text());
    p.drawText(QPointF(x + hintW, baseline), title);
}

void TitleLabel::tapped()
{
    if (bus_)
        bus_->requestEdit();
}

// ---- SavedHint -----------------------------------------------------------------------------------

SavedHint::SavedHint(QWidget* parent) : MenuBarPart(parent)
{
    // The hint has no action of its own, so the mouse passes through to the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SavedHint::setSongInfoBus(SongInfoBus* bus)
{
    bus_ = bus;
    follow(bus);
}

QString SavedHint::text() const
{
    const QvStrings s(language());
    // Without a bus the hint reads as saved; color() follows the same rule, so text and colour
    // agree.
    return bus_ && bus_->dirty() ? s.saveStatusDirty() : s.saveStatusSaved();
}

QColor SavedHint::color() const
{
    return bus_ && bus_->dirty() ? QvColors::shortcutHint() : QvColors::textTertiary();
}

QFont SavedHint::textFont() const
{
    QFont f = font();
    f.setPointSizeF(10.0 * scale());
    return f;
}

// The two texts differ in width, which is why the bar lays itself out again when the bus notifies.
QSize SavedHint::sizeHint() const
{
    const double w = QFontMetricsF(textFont()).horizontalAdvance(text()) + 2 * kSavedPadX * scale();
    return QSize(int(std::ceil(w)), int(std::lround(kPartHeight * scale())));
}

void SavedHint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(textFont());
    p.setPen(color());
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- HelpTrigger ---------------------------------------------------------------------------------

HelpTrigger::HelpTrigger(QWidget* parent) : MenuBarPart(parent)
{
}

void HelpTrigger::setHelpController(HelpController* help)
{
    help_ = help;
    follow(help);
}

bool HelpTrigger::filled() const
{
    return (help_ && help_->active()) || hovered();
}

QColor HelpTrigger::textColor() const
{
    // Active help mode comes before hovering, so the accent stays while the pointer is on the
    // toggle.
    if (help_ && help_->active())
        return QvColors::accent();
    return hovered() ? QvColors::text() : QvColors::textSecondary();
}

// The width does not depend on the state, so switching help mode moves no neighbour: 26 px, or 39
// at scale 1.5.
QSize HelpTrigger::sizeHint() const
{
    return QSize(int(std::lround(kHelpWidth * scale())), int(std::lround(kPartHeight * scale())));
}

void HelpTrigger::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (filled())
        p.fillRect(rect(), QvColors::accentLight());
    QFont f = font();
    f.setPointSizeF(12.0 * scale());
    f.setBold(true);
    p.setFont(f);
    p.setPen(textColor());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
}

void HelpTrigger::tapped()
{
    if (help_)
        help_->toggle();
}

// ---- UpdateTrigger -------------------------------------------------------------------------------

UpdateTrigger::UpdateTrigger(QWidget* parent) : MenuBarPart(parent)
{
}

void UpdateTrigger::setUpdate(UpdatePort* update, std::function<bool()> holdsUpdate, std::function<void()> onTap)
{
    update_ = update;
    holdsUpdate_ = std::move(holdsUpdate);
    onTap_ = std::move(onTap);
    follow(update);
}

bool UpdateTrigger::offered() const
{
    // Asked anew at each call, so size, drawing, tooltip and tap all go by the present answer. A
    // missing test counts as no offer.
    return update_ && holdsUpdate_ && holdsUpdate_();
}

QSize UpdateTrigger::sizeHint() const
{
    if (!offered())
        return {0, 0};
    return QSize(int(std::lround(kUpdateWidth * scale())), int(std::lround(kPartHeight * scale())));
}

void UpdateTrigger::paintEvent(QPaintEvent*)
{
    if (!offered())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered())
        p.fillRect(rect(), QvColors::accentLight());
    // A download glyph: an arrow down onto a tray.
    const double side = kUpdateIcon * scale();
    // The glyph's square is centred: at scale 1, 15 px in a part of 28 by 24 starts at 6.5 and
    // 4.5. The points below are fractions of its side, so the drawing scales as a whole.
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPen pen(QvColors::accent(), 1.6 * scale(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Head and tray are open paths; with a brush, drawPath would fill them.
    p.setBrush(Qt::NoBrush);
    const double cx = box.center().x();
    p.drawLine(QPointF(cx, box.top() + 0.1 * side), QPointF(cx, box.top() + 0.68 * side));
    QPainterPath head;
    head.moveTo(cx - 0.26 * side, box.top() + 0.44 * side);
    // The tip, at 0.7 of the side, lies just below the end of the shaft and just above the tops of
    // the tray's walls at 0.72.
    head.lineTo(cx, box.top() + 0.7 * side);
    head.lineTo(cx + 0.26 * side, box.top() + 0.44 * side);
    p.drawPath(head);
    QPainterPath tray;
    tray.moveTo(box.left() + 0.08 * side, box.top() + 0.72 * side);
    tray.lineTo(box.left() + 0.08 * side, box.bottom() - 0.06 * side);
    tray.lineTo(box.right() - 0.08 * side, box.bottom() - 0.06 * side);
    tray.lineTo(box.right() - 0.08 * side, box.top() + 0.72 * side);
    p.drawPath(tray);
}

bool UpdateTrigger::event(QEvent* e)
{
    // The text is made when the tip is requested, so it has the current language and appears only
    // while there is an offer.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        if (offered()) {
            // Must come before showText, which styles the tip by the style sheet of the widget it
            // is given.
            setStyleSheet(QvTooltipStyle::styleSheetFor(scale()));
            QToolTip::showText(help->globalPos(), QvStrings(language()).updateTitle(), this);
        } else {
            // Takes away a tip left from before the offer ended.
            QToolTip::hideText();
        }
        return true;
    }
    return MenuBarPart::event(e);
}

void UpdateTrigger::tapped()
{
    // Checked again, as the offer may have ended since the icon was drawn.
    if (offered() && onTap_)
        onTap_();
}
