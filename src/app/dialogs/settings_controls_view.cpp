/*
 * Draws the settings dialog's small buttons and the note-style previews. The base button keeps the
 * label, the tap callback and the hover flag; the subclasses add sizeHint and paintEvent, which
 * must agree on fonts and paddings. A selected flag is fixed at construction and a tap just runs
 * the callback, so showing another choice takes a new button. NotePairPainter draws two notes from
 * the origin of the painter it is given, and the dropdown delegate places that drawing to the
 * right of each item's label.
 */
#include "app/dialogs/settings_controls_view.h"

#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"
#include "widgets/language_flag.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Keeps the family of the base font and rounds the size, since Qt takes whole pixels only.
QFont pxFont(const QFont& base, double px, int weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

constexpr double kMiniPx = 11.0;
constexpr double kTabPx = 13.0;
constexpr double kLinePx = 12.0;

} // namespace

// ---- QvSettingsButton -----------------------------------------------------------------------------

QvSettingsButton::QvSettingsButton(const QString& label, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Layouts neither stretch nor squeeze these buttons, so the size comes from the subclass's
    // sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // An empty callback makes a disabled button, so a caller that wants a live button without an
    // effect must pass a callback that does nothing.
    setEnabled(static_cast<bool>(onTap));
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap] { onTap(); });
}

void QvSettingsButton::enterEvent(QEnterEvent*)
{
    // The subclasses choose their colours from this flag while painting, so a change of it has to
    // ask for a repaint.
    hovered_ = true;
    update();
}

void QvSettingsButton::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

// ---- QvSettingsTabButton --------------------------------------------------------------------------

QvSettingsTabButton::QvSettingsTabButton(const QString& label, bool selected, std::function<void()> onTap,
                                         QWidget* parent)
    : QvSettingsButton(label, std::move(onTap), parent), selected_(selected)
{
}

QSize QvSettingsTabButton::sizeHint() const
{
    // Measured in the heavier weight of the selected state, though unselected tabs are painted in
    // Medium, so a tab is equally wide in both states and its neighbours don't shift.
    const QFontMetricsF fm(pxFont(font(), kTabPx, QFont::DemiBold));
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 24, int(std::ceil(fm.height())) + 16};
}

void QvSettingsTabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = selected_ ? QvColors::accent() : (hovered() ? QvColors::text() : QvColors::textSecondary());
    p.setFont(pxFont(font(), kTabPx, selected_ ? QFont::DemiBold : QFont::Medium));
    p.setPen(color);
    // The text is centred in the area above the 2-px underline, whether or not that is drawn, and
    // so stays at the same height.
    p.drawText(QRectF(rect()).adjusted(0, 0, 0, -2), Qt::AlignCenter, text());
    if (selected_)
        p.fillRect(QRectF(6, height() - 2, width() - 12, 2), QvColors::accent());
}

// ---- QvMiniButton ---------------------------------------------------------------------------------

QSize QvMiniButton::sizeHint() const
{
    const QFontMetricsF fm(pxFont(font(), kMiniPx, QFont::Medium));
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 18, int(std::ceil(fm.height())) + 8};
}

void QvMiniButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the edges in by half a pixel puts the 1-px outline on whole pixels and inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hot = hovered() && isEnabled();
    p.setPen(QPen(hot ? QvColors::accent() : QvColors::borderMid(), 1.0));
    p.setBrush(hot ? withAlpha(QvColors::accent(), 0.08) : QColor(Qt::transparent));
    // Comes after the hover fill to replace it; a button pressed with the Space key gets this fill
    // without any hover.
    if (isDown())
        p.setBrush(withAlpha(QvColors::accent(), 0.16));
    p.drawRoundedRect(r, 4, 4);
    p.setFont(pxFont(font(), kMiniPx, QFont::Medium));
    QColor fg = hot ? QvColors::accent() : QvColors::text();
    // hot is false for a disabled button, so it is the plain text colour that fades here.
    if (!isEnabled())
        fg.setAlphaF(0.38f);
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- QvFlagButton ---------------------------------------------------------------------------------

namespace {

constexpr double kFlagSize = 14.0;

} // namespace

QvFlagButton::QvFlagButton(AppLanguage language, const QString& name, bool selected, std::function<void()> onTap,
                           QWidget* parent)
    : QvSettingsButton(name, std::move(onTap), parent), language_(language), selected_(selected)
{
}

QSize QvFlagButton::sizeHint() const
{
    const QFontMetricsF fm(pxFont(font(), kLinePx, QFont::Medium));
    const QSizeF flag = LanguageFlag::boxSize(kFlagSize);
    // From left to right: 10 px of padding, the flag, a gap of 7, the name, 10 px of padding.
    // paintEvent() uses the same 10 and 7, so they must change together.
    return {int(std::ceil(10 + flag.width() + 7 + fm.horizontalAdvance(text()) + 10)), 28};
}

void QvFlagButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_) {
        p.setPen(QPen(QvColors::accent(), 1.0));
        p.setBrush(withAlpha(QvColors::accent(), 0.14));
    } else {
        p.setPen(QPen(hovered() ? QvColors::accentBorder() : QvColors::borderMid(), 1.0));
        p.setBrush(hovered() ? QvColors::overlay(0.06) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(r, 6, 6);
    const QSizeF flag = LanguageFlag::boxSize(kFlagSize);
    const QRectF flagBox(10, (height() - flag.height()) / 2.0, flag.width(), flag.height());
    // FlagPainter is given only a size and paints from the origin, so the origin moves to the
    // flag's corner and is restored before the frame and the name are drawn.
    p.save();
    p.translate(flagBox.topLeft());
    FlagPainter{language_}.paint(p, flag);
    p.restore();
    p.setPen(QPen(QvColors::borderMid(), 0.5));
    p.setBrush(Qt::NoBrush);
    // Drawn after the flag, which would otherwise cover the inner half of this thin frame.
    p.drawRect(flagBox);
    p.setFont(pxFont(font(), kLinePx, selected_ ? QFont::DemiBold : QFont::Medium));
    p.setPen(selected_ ? QvColors::accent() : QvColors::text());
    p.drawText(QRectF(flagBox.right() + 7, 0, width() - flagBox.right() - 7, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- QvRadioLine ----------------------------------------------------------------------------------

QvRadioLine::QvRadioLine(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QvSettingsButton(label, std::move(onTap), parent), selected_(selected)
{
}

QSize QvRadioLine::sizeHint() const
{
    const QFontMetricsF fm(pxFont(font(), kLinePx));
    // 14 for the circle and 8 for the gap give the 22 at which paintEvent() starts the label.
    return {int(std::ceil(14 + 8 + fm.horizontalAdvance(text()) + 2)), 24};
}

void QvRadioLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With radius 6.5 and a pen of 1.2 the ring reaches from 0.4 to 14.6 across, so it isn't cut
    // at the left edge.
    const QPointF c(7.5, height() / 2.0);
    p.setPen(QPen(selected_ ? QvColors::accent() : (hovered() ? QvColors::text() : QvColors::textSecondary()), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 6.5, 6.5);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QvColors::accent());
        p.drawEllipse(c, 3.5, 3.5);
    }
    p.setFont(pxFont(font(), kLinePx));
    p.setPen(QvColors::text());
    p.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- NotePairPainter ------------------------------------------------------------------------------

namespace {

// The ovals style has no font of its own; it shares the fallback so that each style yields a
// family, and paint() doesn't ask for it.
QString noteStyleFamily(NoteStyle style)
{
    switch (style) {
    case NoteStyle::bravura: return QStringLiteral("Bravura");
    case NoteStyle::petaluma: return QStringLiteral("Petaluma");
    case NoteStyle::sebastian:
    case NoteStyle::ovals: break;
    }
    return QStringLiteral("Sebastian");
}

} // namespace

// Positions are fractions of the area, while head size, stem offset and flag are fixed pixels. On
// 46 × 36 the notes stand at x = 12.88 and 32.2, the heads at y = 26.64 and the stem tops at 4.32.
void NotePairPainter::paint(QPainter& p, const QSizeF& area, const QColor& color) const
{
    const double head = 0.74 * area.height();
    const double stemTop = 0.12 * area.height();
    std::optional<ScaledTextLine> glyph;
    if (style != NoteStyle::ovals) {
        // Resolved once for both notes. Where no font is found, glyph stays empty and only the
        // stems and the flag are drawn.
        if (const std::optional<QFont> font = SmuflFont::resolve(noteStyleFamily(style)))
            glyph = ScaledTextLine{*font, 22.0, 1.0};
    }
    // The black notehead of SMuFL, the shared code layout of music fonts, so one code serves each
    // family.
    const QString notehead(QChar(0xE0A4));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 2; ++i) {
        const double x = (i == 0 ? 0.28 : 0.70) * area.width();
        if (style == NoteStyle::ovals) {
            // The inner save and restore keep the shift and the tilt away from the stem, which is
            // drawn in the area's own coordinates.
            p.save();
            p.translate(x, head);
            p.rotate(-25.0);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(0, 0), 4.8, 3.2);
            p.restore();
        } else if (glyph) {
            // Half the glyph's width centres the head on x, and taking off the baseline puts the
            // glyph's baseline at the head's height.
            glyph->draw(p, QPointF(x - glyph->width(notehead) / 2.0, head - glyph->baseline()), notehead, color);
        }
        p.setPen(QPen(color, 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(x + 4, head - 1.5), QPointF(x + 4, stemTop));
        // Only the second note gets the flag that makes it an eighth.
        if (i == 1) {
            QPainterPath flag(QPointF(x + 4, stemTop));
            flag.quadTo(QPointF(x + 10, stemTop + 2), QPointF(x + 9, stemTop + 7));
            p.drawPath(flag);
        }
    }
    p.restore();
}

// ---- QvNoteStyleMenuDelegate ----------------------------------------------------------------------

namespace {

constexpr double kNoteMenuRow = 44.0;
constexpr double kPreviewGap = 8.0;

} // namespace

// The dropdown is the delegate's parent and so deletes it. styles must follow the order of the
// items, as a row number picks its style.
QvNoteStyleMenuDelegate::QvNoteStyleMenuDelegate(QvDropdownBase* dropdown, std::vector<NoteStyle> styles)
    : QStyledItemDelegate(dropdown), dropdown_(dropdown), styles_(std::move(styles))
{
}

void QvNoteStyleMenuDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF row = option.rect;
    // A 44-px row leaves a frame 40 px high, enough for the 36-px preview; max() keeps the width
    // from going negative in a very narrow list.
    const QRectF frame(row.left() + 4.0, row.top() + 2.0, std::max(0.0, row.width() - 8.0), row.height() - 4.0);
    const QSizeF preview = NotePairPainter::size();
    const double right = frame.right() - QvDropdownBase::kFrameInset;
    const QRectF previewBox(right - preview.width(), frame.center().y() - preview.height() / 2.0, preview.width(),
                            preview.height());
    const double x = frame.left() + QvDropdownBase::kFrameInset;
    // The label may run only to 8 px before the preview, so a long name can't reach into the
    // notes.
    QvDropdownFrameDelegate::paintLabel(p, *dropdown_, frame, x, previewBox.left() - kPreviewGap,
                                         index.data(Qt::DisplayRole).toString());
    // A row with no matching style shows its label alone.
    if (index.row() >= 0 && index.row() < int(styles_.size())) {
        p->save();
        p->translate(previewBox.topLeft());
        NotePairPainter{styles_[size_t(index.row())]}.paint(*p, preview, QvColors::text());
        p->restore();
    }
    if (dropdown_->outlined(index.row()))
        QvDropdownFrameDelegate::paintOutline(p, frame);
}

QSize QvNoteStyleMenuDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const QFont font = dropdown_->look().style.font(dropdown_->font());
    const double text = QFontMetricsF(font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
    // Adds up what paint() lays out: 4 px of margin on both sides, the two frame insets, the
    // label, the gap and the 46-px preview.
    const double w = 8.0 + 2 * QvDropdownBase::kFrameInset + text + kPreviewGap + NotePairPainter::size().width();
    return {int(std::ceil(w)), int(kNoteMenuRow)};
}
