/*
 * Turns the bar's TbControl items into widgets that paint themselves and run the items' callbacks.
 * make() picks the class for a kind, and apply() then stores each new item in spec_, which
 * painting, hit testing and taps read afresh. Because a callback can lead to a new item arriving
 * while it is still running, callbacks are copied out of spec_ before they are called. The
 * flyout's choice arrives later through a continuation, which looks the control up again before
 * using it. Drawing happens in unscaled pixels on a painter the base class has already scaled.
 */
#include "app/toolbar/tb_controls.h"

#include "theme/qv_colors.h"
#include "theme/qv_surface.h"
#include "widgets/glyphs/smufl_painters.h"
#include "widgets/glyphs/toolbar_glyphs.h"
#include "widgets/popup_menu.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTbRadius = 5.0;

// A control's box: its fill (none when invalid) and a 1 px border drawn inside the edge.
void tbPaintBox(QPainter& p, const QRectF& box, const QColor& fill, const QColor& border, double radius = kTbRadius)
{
    // The pen is centred on its path, so the path is inset by half a pixel to keep the border
    // inside the box. A box 28 high gets a path from 0.5 to 27.5 and a stroke covering 0 to 28;
    // the radius shrinks from 5 to 4.5 so that the outer curve still measures 5.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1.0));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    p.restore();
}

// The glyph of a button or toggle, drawn centred in `box` in the content colour.
void tbPaintGlyph(QPainter& p, TbGlyph glyph, const QRectF& box, const QColor& color)
{
    const auto centred = [&](const QSizeF& size) {
        return QRectF(box.center() - QPointF(size.width() / 2.0, size.height() / 2.0), size);
    };
    // The cases below move the painter's origin to the glyph's corner, so the state is saved here
    // to leave the caller's coordinates untouched.
    p.save();
    switch (glyph) {
    case TbGlyph::none: break;
    case TbGlyph::skipBack:
    case TbGlyph::skipForward: {
        const QRectF r = centred({16.0, 16.0});
        p.translate(r.topLeft());
        SkipGlyphPainter{glyph == TbGlyph::skipForward, color}.paint(p, r.size());
        break;
    }
    case TbGlyph::repeatPlay: RepeatPlayGlyphLook{color}.paint(p, centred(RepeatPlayGlyphLook::size()).topLeft()); break;
    case TbGlyph::manualNotes: {
        // Centred in the 22 × 24 box of the toggles, at 1.25 times its size.
        const double k = 1.25;
        // The drawn size comes from the glyph's own dimensions times 1.25, while tbGlyphSize()
        // reports the 22 × 24 box for layout.
        const QRectF r = centred({ManualNotesGlyphPainter::kWidth * k, ManualNotesGlyphPainter::kHeight * k});
        p.translate(r.topLeft());
        ManualNotesGlyphPainter{color, k}.paint(p, r.size());
        break;
    }
    case TbGlyph::threeNotes: {
        const QRectF r = centred({22.0, 24.0});
        p.translate(r.topLeft());
        QvNoteGlyphPainter{color, 3, false, 5.0, 3.2, 4.0}.paint(p, r.size());
        break;
    }
    case TbGlyph::oneNote: {
        const QRectF r = centred({22.0, 24.0});
        p.translate(r.topLeft());
        QvNoteGlyphPainter{color, 1, true, 5.4, 3.6, 6.0}.paint(p, r.size());
        break;
    }
    }
    p.restore();
}

// The room a glyph takes in a button's width. The sizes repeat those used in tbPaintGlyph(), so a
// change to one belongs in the other too.
QSizeF tbGlyphSize(TbGlyph glyph)
{
    switch (glyph) {
    case TbGlyph::none: return {};
    case TbGlyph::skipBack:
    case TbGlyph::skipForward: return {16.0, 16.0};
    case TbGlyph::repeatPlay: return RepeatPlayGlyphLook::size();
    case TbGlyph::manualNotes:
    case TbGlyph::threeNotes:
    case TbGlyph::oneNote: return {22.0, 24.0};
    }
    return {};
}

TbText tbLabelOf(const TbControl& c)
{
    return TbText{c.label, c.fontSize, c.fontWeight, 1.0};
}

} // namespace

// ---- TbSpecControl ----

TbSpecControl* TbSpecControl::make(TbControlKind kind, const TbEnv& env, QWidget* parent)
{
    // The metro kind has no class here and yields nullptr, so the caller must check the result
    // before using it.
    switch (kind) {
    case TbControlKind::button: return new TbBtn(env, parent);
    case TbControlKind::play: return new PlayButton(env, parent);
    case TbControlKind::icon: return new IconBtn(env, parent);
    case TbControlKind::modus: return new ModusToggleBtn(env, parent);
    case TbControlKind::density: return new DensityToggleBtn(env, parent);
    case TbControlKind::flyout: return new FlyoutBtn(env, parent);
    case TbControlKind::metro: break;
    }
    return nullptr;
}

namespace {

// Whether two items show the same: every field but what the control does.
bool tbSameShown(const TbControl& a, const TbControl& b)
{
    // Two absent metros count as equal, an absent and a present one as different, and two present
    // ones are compared by the fields listed.
    const auto sameMetro = [](const std::optional<TbMetro>& x, const std::optional<TbMetro>& y) {
        if (x.has_value() != y.has_value())
            return false;
        return !x || (x->bpm == y->bpm && x->metronomeOn == y->metronomeOn && x->countInLabel == y->countInLabel &&
                      x->countInItems == y->countInItems);
    };
    // apply() repaints only when this comparison fails. A new field that affects the drawing must
    // be added here, or its change stays unseen until something else causes a repaint.
    return a.name == b.name && a.kind == b.kind && a.label == b.label && a.glyph == b.glyph &&
           a.fontSize == b.fontSize && a.fontWeight == b.fontWeight && a.padX == b.padX && a.flip == b.flip &&
           a.opacity == b.opacity && a.active == b.active && a.disabled == b.disabled && a.tooltip == b.tooltip &&
           a.width == b.width && a.items == b.items && a.hints == b.hints && a.footerLabel == b.footerLabel &&
           a.warn == b.warn && a.playing == b.playing && a.expanded == b.expanded && sameMetro(a.metro, b.metro) &&
           a.gapAfter == b.gapAfter && a.shortSeparatorAfter == b.shortSeparatorAfter;
}

}  // namespace

void TbSpecControl::apply(const TbControl& spec)
{
    // Every change of the settings builds the bar's items anew; most of them show what they showed.
    const bool same = tbSameShown(spec_, spec);
    // The comparison has to come before this assignment. The item is stored even when it looks the
    // same, because its callbacks may be new ones.
    spec_ = spec;
    setTooltipText(spec_.tooltip);
    applied();
    if (!same)
        update();
}

QColor TbSpecControl::contentColor() const
{
    return spec_.active ? QvColors::accent() : QvColors::text();
}

bool TbSpecControl::takesTapAt(const QPointF& naturalPoint) const
{
    // An item without a callback takes no taps, though the press is still accepted by the base
    // class and goes no further.
    return spec_.onTap && TbControlView::takesTapAt(naturalPoint);
}

void TbSpecControl::tapped()
{
    // The callback may rebuild the bar, which hands this control a new item: run a copy.
    QPointer<TbSpecControl> self(this);
    if (const auto onTap = spec_.onTap)
        onTap();
    // The callback may have deleted this control; the pointer is then null and no member is
    // touched.
    if (self)
        unfocusAfterFrame();
}

// ---- TbBtn ----

QSizeF TbBtn::contentSize() const
{
    // A glyph takes precedence over the label, here as in paintNatural(), so the measured width
    // belongs to what is drawn.
    if (spec_.glyph != TbGlyph::none)
        return tbGlyphSize(spec_.glyph);
    const TbText t = tbLabelOf(spec_);
    return {t.width(), t.height()};
}

QSizeF TbBtn::naturalSize() const
{
    // A set width wins over the content. Otherwise the padding counts on both sides with a floor
    // of 28: a 16 px glyph with padX 8 gives 32, and with padX 4 the sum of 24 is raised to 28.
    if (spec_.width > 0.0)
        return {spec_.width, 28.0};
    return {std::max(28.0, contentSize().width() + 2.0 * spec_.padX), 28.0};
}

void TbBtn::paintNatural(QPainter& p)
{
    const QRectF box(QPointF(0, 0), naturalSize());
    // Set before the box is drawn, so it fades fill, border and content alike.
    p.setOpacity(std::clamp(spec_.opacity, 0.0, 1.0));
    const QColor fill = spec_.active ? QvColors::accentLight() : QvColors::overlay(hovering() ? 0.12 : 0.06);
    tbPaintBox(p, box, fill, spec_.active ? QvColors::accentBorder() : QvColors::borderMid());
    p.save();
    // Mirrors only the content, top to bottom, since the box is already painted. In a 28 px box a
    // point at y 4 ends up at 28 − 4 = 24.
    if (spec_.flip) {
        p.translate(0.0, box.height());
        p.scale(1.0, -1.0);
    }
    if (spec_.glyph != TbGlyph::none)
        tbPaintGlyph(p, spec_.glyph, box, contentColor());
    else
        tbLabelOf(spec_).drawCentred(p, box, contentColor());
    p.restore();
}

// ---- PlayButton ----

QColor PlayButton::glyphColor() const
{
    return spec_.playing ? QvColors::danger() : QvColors::accent();
}

QColor PlayButton::borderColor() const
{
    // While playing, the border takes the full accent colour and the glyph the danger colour, so
    // the state shows in both.
    return spec_.playing ? QvColors::accent() : QvColors::accentBorder();
}

QColor PlayButton::background() const
{
    return hovering() ? QvColors::overlay(0.14) : QvColors::accentLight();
}

void PlayButton::paintNatural(QPainter& p)
{
    const QRectF box(QPointF(0, 0), naturalSize());
    tbPaintBox(p, box, background(), borderColor());
    const QSizeF g(18.0, 18.0);
    // The moved origin is not restored: the painter belongs to this one paint event and nothing is
    // drawn after the glyph.
    p.translate(box.center() - QPointF(g.width() / 2.0, g.height() / 2.0));
    TransportGlyphPainter{spec_.playing, glyphColor()}.paint(p, g);
}

// ---- IconBtn ----

QColor IconBtn::background() const
{
    // The active fill comes before hovering, so an active button looks the same with the pointer
    // over it. A disabled one keeps the resting fill.
    if (spec_.active)
        return QvColors::accentLight();
    return QvColors::overlay(hovering() && !spec_.disabled ? 0.12 : 0.06);
}

void IconBtn::paintNatural(QPainter& p)
{
    const QRectF box(QPointF(0, 0), naturalSize());
    if (spec_.disabled)
        p.setOpacity(0.3);
    tbPaintBox(p, box, background(), spec_.active ? QvColors::accentBorder() : QvColors::borderMid());
    if (spec_.glyph != TbGlyph::none)
        tbPaintGlyph(p, spec_.glyph, box, contentColor());
    else
        tbLabelOf(spec_).drawCentred(p, box, contentColor());
}

bool IconBtn::takesTapAt(const QPointF& naturalPoint) const
{
    // Checked on press and again on release, so a button that becomes disabled in between does not
    // run its tap.
    return !spec_.disabled && TbSpecControl::takesTapAt(naturalPoint);
}

void IconBtn::tapped()
{
    TbSpecControl::tapped();
    if (!spec_.tipAfterTap || !env().scheduler)
        return;
    // After the frame the bar has been built again: the tip tells the new state.
    tipAfterTap_ = env().scheduler->after(Scheduler::Duration(0), [this] {
        tipAfterTap_.release();
        showTipNow();
    });
}

Qt::CursorShape IconBtn::cursorShape() const
{
    // Read only through refreshCursor(), so a change of the disabled flag needs that call before
    // the pointer changes.
    return spec_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor;
}

// ---- ModusToggleBtn ----

void ModusToggleBtn::paintNatural(QPainter& p)
{
    QColor fill = QvColors::accent();
    // Hovering thins only the disc to 85 % of its alpha; the ring keeps the full accent colour.
    if (hovering())
        fill.setAlphaF(fill.alphaF() * 0.85f);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QvColors::accent(), 2.0));
    p.setBrush(fill);
    // The 2 px ring is centred on a circle from 1 to 27, so its outer edge runs from 0 to 28 and
    // fills the control exactly.
    p.drawEllipse(QRectF(1.0, 1.0, 26.0, 26.0));
    p.restore();
    TbText{spec_.label, 11.0, 700, 1.0}.drawCentred(p, QRectF(0, 0, 28, 28), Qt::white);
}

bool ModusToggleBtn::takesTapAt(const QPointF& naturalPoint) const
{
    // Only the disc takes taps, not the corners of the box. At (2, 2) the squared distance is 144
    // + 144 = 288, above 196, so it misses; (14, 0) gives exactly 196 and still counts.
    const QPointF d = naturalPoint - QPointF(14.0, 14.0);
    return spec_.onTap && d.x() * d.x() + d.y() * d.y() <= 14.0 * 14.0;
}

// ---- DensityToggleBtn ----

void DensityToggleBtn::paintNatural(QPainter& p)
{
    const QRectF box(QPointF(0, 0), naturalSize());
    // At rest the invalid colour makes tbPaintBox() draw the border without a fill.
    tbPaintBox(p, box, hovering() ? QvColors::accentLight() : QColor(),
               hovering() ? QvColors::accentBorder() : QvColors::borderMid());
    p.translate(box.center() - QPointF(8.0, 8.0));
    DensityGlyphPainter{spec_.expanded, hovering() ? QvColors::accent() : QvColors::text()}.paint(p, {16.0, 16.0});
}

// ---- FlyoutBtn ----

QString FlyoutBtn::footerValue()
{
    // The leading null character keeps this value apart from an ordinary item whose text is
    // "footer".
    return QString(QChar(0)) + QStringLiteral("footer");
}

QString FlyoutBtn::shownLabel() const
{
    QFont f = ScaledTextLine::textFace(QGuiApplication::font());
    // The 18 px are the 9 px left margin of the label and the same on the right. The rest is
    // converted from the 11 px label to the reference size: a width of 128 leaves 110, which is 10
    // times kReferencePx. Narrow controls are held at zero room.
    const double room = std::max(0.0, spec_.width - 18.0) * SmuflFont::kReferencePx / 11.0;
    return QFontMetricsF(f).elidedText(spec_.label, Qt::ElideRight, room);
}

void FlyoutBtn::paintNatural(QPainter& p)
{
    const QRectF box(QPointF(0, 0), naturalSize());
    tbPaintBox(p, box, QvColors::overlay(hovering() ? 0.12 : 0.06),
               spec_.warn ? QvColors::danger() : QvColors::borderMid());
    const TbText label{shownLabel(), 11.0, 400, 1.0};
    label.draw(p, QPointF(9.0, (box.height() - label.height()) / 2.0), QvColors::text());
}

void FlyoutBtn::open()
{
    if (!isVisible() || !env().scheduler || width() <= 0)
        return;
    std::vector<QvMenuEntry<QString>> entries;
    // An item's text is both its label and its value, so two equal texts cannot be told apart once
    // chosen. An item without a hint gets no shortcut.
    for (const QString& item : spec_.items) {
        QvMenuEntry<QString> e;
        e.value = item;
        e.label = item;
        if (const auto hint = spec_.hints.find(item); hint != spec_.hints.end())
            e.shortcut = hint->second;
        entries.push_back(e);
    }
    if (spec_.footerLabel) {
        entries.push_back(QvMenuEntry<QString>::divider());
        QvMenuEntry<QString> footer;
        footer.value = footerValue();
        footer.label = *spec_.footerLabel;
        entries.push_back(footer);
    }
    QvPopupOptions<QString> options;
    // The width stays unscaled and the scale is passed beside it, whereas listAnchor() already
    // returns scaled window coordinates.
    options.width = spec_.width;
    options.scale = scale();
    QPointer<FlyoutBtn> self(this);
    // The footer's action is the one offered when the list opened; it runs even when the control
    // has gone meanwhile.
    const std::function<void()> onFooter = spec_.onFooter;
    QvPopupMenu::show(QvPopupContext(this, *env().scheduler, language()), std::move(entries), listAnchor(),
                      QvSurface::chrome(), options)
        .then([self, onFooter](const std::optional<QString>& chosen) {
            // Closing the list without a choice leaves the keyboard focus alone.
            if (!chosen)
                return;
            // Tested before the control itself, since the footer's action does not depend on it.
            // This path does not call unfocusAfterFrame().
            if (*chosen == footerValue()) {
                if (onFooter)
                    onFooter();
                return;
            }
            // A choice made after the control was deleted or hidden is dropped.
            if (!self || !self->isVisible())
                return;
            // The callback of the control as it is now: the bar may have been built again.
            if (const auto onSelected = self->spec_.onSelected)
                onSelected(*chosen);
            // Tested a second time because onSelected may itself have deleted the control.
            if (self)
                self->unfocusAfterFrame();
        });
}
