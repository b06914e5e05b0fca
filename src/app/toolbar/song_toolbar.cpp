/*
 * Builds a scrolling column of tool buttons with tooltips, flyouts and a popup for section labels.
 * A state object turns the settings into a list of items; rebuild() hands them to the buttons by
 * position, and relayout() stacks the buttons in unscaled pixels, multiplied by the scale when
 * geometry is set. Taps leave through the callbacks in a button's item, while the state reaches
 * back through hooks to rebuild the column or open a popup. Popup results arrive later, so their
 * handlers first test whether the button or the state still exists. The column's height is
 * reported through the scheduler, outside the layout that produced it.
 */
#include "app/toolbar/song_toolbar.h"

#include "app/help/help_region.h"
#include "i18n/qv_strings.h"
#include "model/vrn_file.h"
#include "settings/app_settings_controller.h"
#include "shell/app_context.h"
#include "theme/qv_colors.h"
#include "theme/qv_surface.h"
#include "widgets/bounded_text_fields.h"
#include "widgets/glyphs/smufl_painters.h"
#include "widgets/glyphs/toolbar_glyphs.h"
#include "widgets/menu_icons.h"
#include "widgets/popup_menu.h"
#include "widgets/small_controls.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// All of these are unscaled pixels, apart from the line height, which is a factor: a caption line
// takes 9.5 * 1.4 = 13.3 px.
constexpr double kStCaptionSize = 9.5;
constexpr double kStCaptionLineHeight = 1.4;
// The shortcut letter stands in this left column. The room kept free on the right is equally wide,
// so the glyph between them is centred on the whole button.
constexpr double kStLetterColumn = 10.0;
constexpr double kStGlyphRight = 10.0;
constexpr double kStPadTop = 3.0;
constexpr double kStPadBottom = 3.0;
constexpr double kStCaptionGap = 2.0;

// Reads the application font at each call, so nothing here holds on to an old one. The size is
// left to the caller.
QFont stFace(int weight)
{
    return ScaledTextLine::textFace(QGuiApplication::font(), weight);
}

// One char16_t is enough for the music glyphs used here, which all lie in the range U+E000 to
// U+F8FF.
QString stSmufl(char16_t code)
{
    return QString(QChar(code));
}

// The size of a tool's glyph in the bar's unscaled pixels.
QSizeF stGlyphSize(StTool tool)
{
    // These sizes decide the button's height and the glyph's centring, so a case changed here has
    // to be changed in paintStGlyph() too. The black in the music glyphs is a filler, since they
    // are only measured.
    const QFont base = QGuiApplication::font();
    switch (tool) {
    case StTool::lyrics: return TextGlyphLook::look().measure(base);
    // The extra 3 px of height are the room for the downward shift in paintStGlyph(); without them
    // the shifted note would come 3 px closer to its caption.
    case StTool::noten: {
        const QSizeF s = SmuflTextLook{stSmufl(0xE1D7), 22.0, Qt::black}.measure();
        return {s.width(), s.height() + 3.0};
    }
    case StTool::kompass:
    case StTool::scissors: return {18.0, 18.0};
    case StTool::wdh: return GlyphLook::repeats().measure(base);
    case StTool::section: return SectionMarkerIconLook::size();
    case StTool::volta: return GlyphLook::volta().measure(base);
    case StTool::daCapo: return GlyphLook::jumps().measure(base);
    case StTool::segno: return SmuflTextLook{stSmufl(0xE047), 22.0, Qt::black}.measure();
    case StTool::coda: return SmuflTextLook{stSmufl(0xE048), 22.0, Qt::black}.measure();
    case StTool::strich: return DoubleStrokeGlyphLook{18.0}.size();
    case StTool::timeSig: {
        const double side = TimeSigToolGlyphLook{18.0, std::nullopt}.side();
        return {side, side};
    }
    case StTool::text: return FreeTextIconLook::size();
    }
    return {18.0, 18.0};
}

// Draws a tool's glyph with its box's top-left corner at a point, in the button's content colour.
// The notes glyph sits 3 px lower unless `withShift` is off (the help area's icon).
void paintStGlyph(QPainter& p, StTool tool, const QPointF& at, const QColor& color, bool withShift = true)
{
    // The painter's state is saved and restored around the glyph, so the render hint set here does
    // not carry over to what the caller paints next.
    const QFont base = QGuiApplication::font();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (tool) {
    case StTool::lyrics: TextGlyphLook::look().paint(p, at, base, color); break;
    case StTool::noten:
        SmuflTextLook{stSmufl(0xE1D7), 22.0, color}.paint(p, at + QPointF(0.0, withShift ? 3.0 : 0.0));
        break;
    case StTool::kompass: paintMenuIcon(p, QRectF(at, QSizeF(18.0, 18.0)), color, MenuIconShape::moveArrows); break;
    case StTool::scissors: paintMenuIcon(p, QRectF(at, QSizeF(18.0, 18.0)), color, MenuIconShape::scissors); break;
    case StTool::wdh: GlyphLook::repeats().paint(p, at, base, color); break;
    case StTool::section: SectionMarkerIconLook{}.paint(p, at, base, color); break;
    case StTool::volta: GlyphLook::volta().paint(p, at, base, color); break;
    case StTool::daCapo: GlyphLook::jumps().paint(p, at, base, color); break;
    case StTool::segno: SmuflTextLook{stSmufl(0xE047), 22.0, color}.paint(p, at); break;
    case StTool::coda: SmuflTextLook{stSmufl(0xE048), 22.0, color}.paint(p, at); break;
    case StTool::strich: DoubleStrokeGlyphLook{18.0}.paint(p, at, color); break;
    case StTool::timeSig: TimeSigToolGlyphLook{18.0, std::nullopt}.paint(p, at, base, color); break;
    case StTool::text: FreeTextIconLook{}.paint(p, at, base, color); break;
    }
    p.restore();
}

// The leading picture of a flyout row and the width it needs beside the square icon box.
struct StRowIcon {
    // Runs when the menu paints, long after stRowIcon() has returned, so the closures stored here
    // hold copies of what they need.
    QvMenuIcon paint;
    // Left empty by the note glyphs, which make do with the square box; set by the drawings that
    // bring a size of their own.
    std::optional<double> width;
};

StRowIcon stRowIcon(StRowGlyph glyph)
{
    const auto note = [](char16_t code) {
        // The music font's glyphs at 16 px, standing in the lower part of the 24 px row: 8 px of the
        // row above them.
        return StRowIcon{[code](QPainter& p, const QRectF& box, const QColor& c) {
                             // Centred across by the measured width, but the top is fixed at 4 px
                             // above the box's middle whatever the glyph's height, so the notes of
                             // different rows start at the same level.
                             SmuflTextLook look{stSmufl(code), 16.0, c};
                             const QSizeF s = look.measure();
                             look.paint(p, QPointF(box.center().x() - s.width() / 2.0, box.center().y() - 4.0));
                         },
                         std::nullopt};
    };
    // Wraps a drawing that wants its top-left corner into one that takes the icon box. A drawing
    // wider than the box hangs over evenly: 30 px in a box of 24 starts at 12 - 15 = -3 and ends
    // at 27.
    const auto centred = [](QSizeF size, std::function<void(QPainter&, const QPointF&, const QColor&)> draw) {
        return [size, draw](QPainter& p, const QRectF& box, const QColor& c) {
            draw(p, QPointF(box.center().x() - size.width() / 2.0, box.center().y() - size.height() / 2.0), c);
        };
    };
    switch (glyph) {
    case StRowGlyph::none: return {};
    case StRowGlyph::whole: return note(0xE1D2);
    case StRowGlyph::half: return note(0xE1D3);
    case StRowGlyph::quarter: return note(0xE1D5);
    case StRowGlyph::eighth: return note(0xE1D7);
    case StRowGlyph::sixteenth: return note(0xE1D9);
    case StRowGlyph::sharp: return note(0xE262);
    case StRowGlyph::tuplet:
        return {centred(TupletGlyphLook::size(),
                        [](QPainter& p, const QPointF& at, const QColor& c) {
                            TupletGlyphLook{}.paint(p, at, QGuiApplication::font(), c);
                        }),
                TupletGlyphLook::size().width()};
    // Unlike the centred drawings, this one hangs from the box's top edge and begins 4 px above
    // it; only its horizontal place depends on its size.
    case StRowGlyph::dotted: {
        const DottedNoteGlyphLook look;
        const QSizeF size = look.size();
        return {[size](QPainter& p, const QRectF& box, const QColor& c) {
                    DottedNoteGlyphLook{}.paint(p, QPointF(box.center().x() - size.width() / 2.0, box.top() - 4.0), c);
                },
                size.width()};
    }
    case StRowGlyph::tie:
        return {centred(TieGlyphLook::size(),
                        [](QPainter& p, const QPointF& at, const QColor& c) { TieGlyphLook{}.paint(p, at, c); }),
                TieGlyphLook::size().width()};
    case StRowGlyph::doubleBar:
    case StRowGlyph::finalBar: {
        // Both bar kinds share one preview size, so their rows line up whichever is drawn.
        const StrichGlyphKind kind =
            glyph == StRowGlyph::doubleBar ? StrichGlyphKind::doubleBar : StrichGlyphKind::finalBar;
        return {centred(StrichPreviewGlyphLook::size(),
                        [kind](QPainter& p, const QPointF& at, const QColor& c) {
                            StrichPreviewGlyphLook{kind}.paint(p, at, c);
                        }),
                StrichPreviewGlyphLook::size().width()};
    }
    }
    return {};
}

// Keeps the rows' order. The value of a row is what the menu hands back when it is chosen, and so
// what the flyout's onResult receives; a divider takes nothing else from its row.
std::vector<QvMenuEntry<QString>> stEntries(const std::vector<StFlyoutRow>& rows)
{
    std::vector<QvMenuEntry<QString>> entries;
    for (const StFlyoutRow& r : rows) {
        if (r.divider) {
            entries.push_back(QvMenuEntry<QString>::divider());
            continue;
        }
        QvMenuEntry<QString> e;
        e.value = r.value;
        e.label = r.label;
        e.shortcut = r.shortcut;
        const StRowIcon icon = stRowIcon(r.glyph);
        e.leading = icon.paint;
        e.leadingWidth = icon.width;
        e.enabled = r.enabled;
        e.height = r.height;
        e.checked = r.checked;
        e.tooltip = r.tooltip;
        entries.push_back(std::move(e));
    }
    return entries;
}

// Without a settings controller the texts are German.
AppLanguage stLanguage(const AppSettingsController* settings)
{
    return settings ? settings->settings().language : AppLanguage::de;
}

} // namespace

// ---- StTip ----

StTip::StTip(QString text, double scale, QWidget* window) : QWidget(window), text_(std::move(text)), scale_(scale)
{
    // The tip is a child of the window and can lie over other widgets; the pointer has to reach
    // those as if it were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No layout manages the tip, so it sizes itself once. A changed text gets a new tip from
    // StBtn::showTooltip().
    resize(sizeHint());
}

// As wide as the widest line and as high as all lines together, rounded up so that no fraction of
// a pixel is cut off. With lines of 15 px and 4 px of padding above and below, two lines need 38
// px. A blank line counts like any other, because split() keeps empty parts.
QSize StTip::sizeHint() const
{
    QFont f = stFace(QFont::Normal);
    // Qt takes whole pixel sizes above zero, so a very small scale still gives 1. paintEvent() has
    // to round in the same way, or the text would not fit the size measured here.
    f.setPixelSize(std::max(1, int(std::lround(QvTooltipStyle::fontSizeFor(scale_)))));
    const QFontMetricsF m(f);
    const QStringList lines = text_.split(u'\n');
    double w = 0.0;
    for (const QString& l : lines)
        w = std::max(w, m.horizontalAdvance(l));
    const double lineH = QvTooltipStyle::fontSizeFor(scale_) * QvTooltipStyle::lineHeight();
    const QMarginsF pad = QvTooltipStyle::paddingFor(scale_);
    return QSize(int(std::ceil(w + pad.left() + pad.right())),
                 int(std::ceil(lineH * double(lines.size()) + pad.top() + pad.bottom())));
}

void StTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QvBoxDecoration d = QvTooltipStyle::decorationFor(scale_);
    const double bw = d.borderWidths ? d.borderWidths->left() : 0.0;
    // A pen is centred on its path, so the box is drawn in by half the border's width; otherwise
    // the outer half would be clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0, -bw / 2.0);
    p.setPen(bw > 0.0 ? QPen(d.borderColor, bw) : QPen(Qt::NoPen));
    p.setBrush(d.color);
    p.drawRoundedRect(box, d.radius.value_or(0.0), d.radius.value_or(0.0));
    QFont f = stFace(QFont::Normal);
    f.setPixelSize(std::max(1, int(std::lround(QvTooltipStyle::fontSizeFor(scale_)))));
    p.setFont(f);
    p.setPen(QvTooltipStyle::textColor());
    const QMarginsF pad = QvTooltipStyle::paddingFor(scale_);
    const double lineH = QvTooltipStyle::fontSizeFor(scale_) * QvTooltipStyle::lineHeight();
    const QFontMetricsF m(f);
    double y = pad.top();
    for (const QString& l : text_.split(u'\n')) {
        // drawText() wants the baseline: half the spare room of the line, then the ascent. With a
        // line of 18 px, a font height of 14 and an ascent of 11 it lies 2 + 11 = 13 px below the
        // line's top.
        p.drawText(QPointF(pad.left(), y + (lineH - m.height()) / 2.0 + m.ascent()), l);
        y += lineH;
    }
}

// ---- StBtn ----

StBtn::StBtn(Scheduler& scheduler, const StItem& item, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler), item_(item), hintFade_(scheduler, [this] { update(); })
{
    // Needed for mouseMoveEvent() to arrive with no button held down, which keeps the pointer's
    // place up to date until the tooltip appears.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // The keyboard stays with the sheet: a tool is used by the pointer or by its letter.
    setFocusPolicy(Qt::NoFocus);
    // Set directly, without starting the fade: a new button shows its letter, or not, from the
    // first paint. Later changes go through setItem() and fade.
    hintShown_ = item_.showLetter && !item_.disabled;
    refreshLook();
}

StBtn::~StBtn()
{
    *alive_ = false;
    // The tip belongs to the window and would outlive the button, and the pending timer calls back
    // into it, so both have to go here.
    hideTooltip();
}

// Takes over a new item and returns whether the tool changed. The height depends on the tool's
// glyph, so on true the caller has to lay out the column again.
bool StBtn::setItem(const StItem& item)
{
    // A disabled button counts as one without a letter. This flag is not part of the look compared
    // below, because a change of it starts the fade, which repaints through its own callback.
    const bool hint = item.showLetter && !item.disabled;
    const bool sizeChanged = item.tool != item_.tool;
    // The column is built anew at every change of the settings; most buttons look as they did.
    const bool sameLook = !sizeChanged && item.label == item_.label && item.letter == item_.letter &&
                          item.active == item_.active && item.disabled == item_.disabled;
    item_ = item;
    // leaveEvent() leaves the hover flag of a disabled button alone, so it is cleared here;
    // otherwise the button could light up when enabled again with the pointer elsewhere.
    if (item_.disabled)
        hovered_ = false;
    if (hint != hintShown_) {
        hintShown_ = hint;
        hintFade_.start(kHintFade);
    }
    if (tip_ && tip_->text() != item_.tooltip)
        showTooltip();
    // The position stays; place() is called for the new size.
    if (sizeChanged)
        place(naturalTopLeft_);
    if (!sameLook)
        refreshLook();
    return sizeChanged;
}

// Works from the stored unscaled position, so repeated changes of scale do not add up rounding
// errors. The repaint is asked for separately, since the rounded geometry can stay the same while
// the drawing inside is scaled differently.
void StBtn::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    place(naturalTopLeft_);
    update();
}

// Stacks padding, glyph, gap, caption and padding. A glyph of 18 px gives 3 + 18 + 2 + 13.3 + 3 =
// 39.3, rounded up to 40, and kMinHeight applies if that is larger. Neither hover nor the active
// state plays a part, so these never move the column.
QSizeF StBtn::naturalSize() const
{
    const double caption = kStCaptionSize * kStCaptionLineHeight;
    const double h = kStPadTop + stGlyphSize(item_.tool).height() + kStCaptionGap + caption + kStPadBottom;
    return {kWidth, std::max(kMinHeight, std::ceil(h))};
}

void StBtn::place(const QPointF& naturalTopLeft)
{
    naturalTopLeft_ = naturalTopLeft;
    const QSizeF n = naturalSize();
    // Position and size are rounded separately: at scale 1.25 a button at y = 43 with a height of
    // 40 lands at 54 (from 53.75) and is 50 high.
    const QRect r(QPoint(int(std::lround(naturalTopLeft.x() * scale_)), int(std::lround(naturalTopLeft.y() * scale_))),
                  QSize(int(std::lround(n.width() * scale_)), int(std::lround(n.height() * scale_))));
    // A move or a new size repaints the button by itself.
    if (geometry() != r)
        setGeometry(r);
}

bool StBtn::highlighted() const
{
    // An open flyout keeps the button lit although the pointer has moved on into the menu. Being
    // disabled overrules the other three conditions.
    return !item_.disabled && (item_.active || hovered_ || flyoutOpen());
}

double StBtn::hintOpacity() const
{
    // The fade's value counts up in both directions and is turned round when the letter is going
    // away: at 0.25 a coming letter has 0.25 opacity, a leaving one 0.75. With no fade running the
    // result is exactly 1 or 0.
    const double v = hintFade_.running() ? hintFade_.value() : 1.0;
    return hintShown_ ? v : 1.0 - v;
}

void StBtn::refreshLook()
{
    setCursor(item_.disabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void StBtn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on everything is in unscaled pixels, matching naturalSize().
    p.scale(scale_, scale_);
    const QSizeF n = naturalSize();
    const bool lit = highlighted();
    if (lit) {
        p.setPen(QPen(QvColors::accentBorder(), 1.0));
        p.setBrush(QvColors::accentLight());
        // The half pixel of inset keeps the 1 px frame inside the widget and on whole pixels at
        // scale 1.
        p.drawRoundedRect(QRectF(0.5, 0.5, n.width() - 1.0, n.height() - 1.0), 6.0, 6.0);
        // A second, inner frame tells an active tool from one that is merely hovered, as both
        // share the fill and the outer frame.
        if (item_.active) {
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(2.5, 2.5, n.width() - 5.0, n.height() - 5.0), 3.0, 3.0);
        }
    }
    const QColor content =
        item_.disabled ? QvColors::textTertiary() : (lit ? QvColors::accent() : QvColors::textSecondary());

    const QSizeF g = stGlyphSize(item_.tool);
    const double glyphRoom = n.width() - kStLetterColumn - kStGlyphRight;
    // Centred across but fixed at the top, so the caption of each button follows its own glyph's
    // height.
    const QPointF glyphAt(kStLetterColumn + (glyphRoom - g.width()) / 2.0, kStPadTop);
    p.save();
    // The fading applies to the glyph alone; the caption of a disabled button shows its state by
    // colour only.
    if (item_.disabled)
        p.setOpacity(0.45);
    paintStGlyph(p, item_.tool, glyphAt, content);
    p.restore();

    const ScaledTextLine caption{stFace(QFont::Medium), kStCaptionSize, kStCaptionLineHeight};
    const double captionTop = kStPadTop + g.height() + kStCaptionGap;
    caption.draw(p, QPointF((n.width() - caption.width(item_.label)) / 2.0, captionTop), item_.label, content);

    // Disabling starts a fade in setItem(), but the letter of a disabled button has to vanish at
    // once, so a running fade is overruled here.
    const double hint = item_.disabled ? 0.0 : hintOpacity();
    if (hint > 0.0 && !item_.letter.isEmpty()) {
        p.save();
        p.setOpacity(hint);
        const ScaledTextLine letter{stFace(QFont::DemiBold), 11.0, 1.0};
        // Centred in the letter column and then moved 2 px right, away from the frame: a letter 6
        // px wide starts at (10 - 6) / 2 + 2 = 4.
        letter.draw(p, QPointF((kStLetterColumn - letter.width(item_.letter)) / 2.0 + 2.0, kStPadTop), item_.letter,
                    QvColors::shortcutHint());
        p.restore();
    }
}

void StBtn::enterEvent(QEnterEvent* e)
{
    if (!item_.disabled) {
        hovered_ = true;
        update();
    }
    // A disabled button does not light up but still gets its tooltip.
    pointerPosition_ = e->globalPosition();
    scheduleTooltip(e->globalPosition());
}

void StBtn::leaveEvent(QEvent*)
{
    if (!item_.disabled) {
        hovered_ = false;
        update();
    }
    // A press does not survive the pointer's leaving: a release that comes after it is no tap.
    pressed_ = false;
    hideTooltip();
}

void StBtn::mouseMoveEvent(QMouseEvent* e)
{
    // Only remembers the place. The tooltip uses it when its delay has run out, so it appears
    // where the pointer has come to rest; a tip already shown does not follow.
    pointerPosition_ = e->globalPosition();
}

void StBtn::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    // Each press sets the flag anew, so pressing another button while the left one is down calls
    // the tap off. The event is accepted in any case and does not go on to the widgets behind.
    pressed_ = e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
}

void StBtn::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // A tap needs both the press and the release of the left button inside; dragging off before
    // letting go takes it back.
    const bool tap = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (tap)
        tapped();
}

void StBtn::hideEvent(QHideEvent*)
{
    // Being the window's child, the tip would stay on screen when only the button is hidden.
    hideTooltip();
}

void StBtn::tapped()
{
    if (item_.disabled)
        return;
    // A flyout with rows takes the tap for itself, and onTap is not called. An empty left column
    // counts as no flyout.
    if (item_.flyout && !item_.flyout->left.empty()) {
        openFlyout();
        return;
    }
    hideTooltip();
    if (item_.onTap)
        item_.onTap();
}

// Opens the flyout, or closes it if it is open already.
void StBtn::openFlyout()
{
    if (item_.disabled)
        return;
    hideTooltip();
    // Runs before the rows are read, so that what it changes in the item is already in the menu.
    // It also runs when this call ends up closing the flyout.
    if (item_.flyout && item_.flyout->beforeOpen)
        item_.flyout->beforeOpen();
    if (closeFlyout_) {
        // The copy is needed because closing leads to the result handler below, which clears
        // closeFlyout_; called directly, the function could be destroyed while it is still
        // running.
        const std::function<void()> close = closeFlyout_;
        close();
        return;
    }
    if (!item_.flyout || item_.flyout->left.empty() || !isVisible())
        return;
    const StFlyout& f = *item_.flyout;
    QvPopupOptions<QString> options;
    // The letter that opens the tool's flyout also dismisses it. A letter outside the known set
    // gives no such key.
    options.altDismissKey = shortcutLogicalKey(item_.letter);
    options.columnHeaderLeft = f.headerLeft;
    options.columnHeaderRight = f.headerRight;
    if (!f.right.empty())
        options.entriesRight = stEntries(f.right);
    options.scale = scale_;
    // The popup can outlast the button. The weak pointer expires with the button, and the
    // callbacks test it before they touch any member.
    std::weak_ptr<bool> alive = alive_;
    options.onReady = [this, alive](std::function<void()> close) {
        if (alive.expired())
            return;
        closeFlyout_ = std::move(close);
        update();
    };
    // The menu's corner goes level with the button's top and 4 unscaled pixels to the right of it,
    // in window coordinates: 6 px at scale 1.5.
    const QPointF at = QPointF(mapTo(window(), QPoint(0, 0))) + QPointF(width() + 4.0 * scale_, 0.0);
    QvPopupMenu::show<QString>(QvPopupContext(this, scheduler_), stEntries(f.left), at,
                               QvSurface::chrome(), options)
        .then([this, alive, onResult = f.onResult](const std::optional<QString>& value) {
            // The button's own state is reset before the choice is reported, so onResult already
            // finds the flyout closed. onResult is a copy: the choice still gets through if the
            // item was replaced or the button is gone. Closing without a choice reports nothing.
            if (!alive.expired()) {
                closeFlyout_ = nullptr;
                update();
            }
            if (value && onResult)
                onResult(*value);
        });
}

std::optional<int> StBtn::shortcutLogicalKey(const QString& letter)
{
    // Lower case only, one character; an empty string, a capital or a letter not listed gives no
    // key. Qt numbers its letter keys in alphabetical order, so "d" becomes Key_A + 3, which is
    // Key_D.
    static const QString letters = QStringLiteral("acdegilnorstvw");
    if (letter.size() != 1 || !letters.contains(letter.at(0)))
        return std::nullopt;
    return Qt::Key_A + (letter.at(0).unicode() - u'a');
}

void StBtn::scheduleTooltip(const QPointF& globalPos)
{
    pointerPosition_ = globalPos;
    // One delay at a time: entering again starts the wait from the beginning.
    tooltipTimer_.cancel();
    tooltipTimer_ = scheduler_.after(kTipDelay, [this] {
        // The call is already running, so the handle lets go of it before the tip is built.
        tooltipTimer_.release();
        showTooltip();
    });
}

void StBtn::showTooltip()
{
    if (!isVisible() || item_.tooltip.isEmpty())
        return;
    QWidget* win = window();
    // The tip needs a window around the button to lie in; a button that is its own window gets
    // none.
    if (!win || win == this)
        return;
    if (tip_)
        tip_->deleteLater();
    tip_ = new StTip(item_.tooltip, scale_, win);
    const QPoint rightEdge = mapTo(win, QPoint(width(), 0));
    const QPointF pointer = win->mapFromGlobal(pointerPosition_);
    // The horizontal place comes from the button's edge, the vertical one from the pointer. At
    // scale 1, with the edge at 60 and the pointer at 200, the tip goes to (66, 190).
    tip_->move(int(std::lround(rightEdge.x() + 6.0 * scale_)), int(std::lround(pointer.y() - 10.0 * scale_)));
    tip_->show();
    tip_->raise();
}

void StBtn::hideTooltip()
{
    tooltipTimer_.cancel();
    if (tip_) {
        // Hidden at once, because deleteLater() waits for the event loop. Clearing tip_ afterwards
        // lets this be called again, or with no tip at all.
        tip_->hide();
        tip_->deleteLater();
    }
    tip_ = nullptr;
}

// ---- QvSongToolbar ----

QvSongToolbar::QvSongToolbar(AppContext& context, Config config, QWidget* parent)
    : QWidget(parent), context_(context), config_(std::move(config))
{
    // With these two defaults the rest of the class can use the height and the settings without
    // testing for null.
    if (!config_.naturalHeight)
        config_.naturalHeight = &ownHeight_;
    if (!config_.shared.settings)
        config_.shared.settings = &context_.settings;
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent, since setWidget() below takes ownership of it.
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    column_->setMouseTracking(true);
    scroll_->setWidget(column_);
    // relayout() gives the column its size; the scroll area must not stretch it to the viewport.
    scroll_->setWidgetResizable(false);

    // The state knows the toolbar through these calls alone. They capture the toolbar, so they
    // must not do anything once it is being destroyed; mounted() and rebuild() test for that.
    QvSongToolbarState::Hooks hooks;
    hooks.rebuild = [this] { rebuild(); };
    hooks.mounted = [this] { return mounted(); };
    hooks.openFlyoutFromShortcut = [this](StTool tool) {
        if (StBtn* b = button(tool))
            b->openFlyoutFromShortcut();
    };
    hooks.sectionButtonBuilt = [this] { return button(StTool::section) != nullptr; };
    hooks.openSectionPopup = [this] { openSectionPopup(); };
    state_ = std::make_unique<QvSongToolbarState>(config_.shared, std::move(hooks));

    // The column is the same eighteen entries at every build; the buttons take their new items.
    const QvStrings strings(stLanguage(config_.shared.settings));
    const std::vector<StItem> items = state_->buildColumn(context_.settings.settings(), strings);
    for (const StItem& item : items) {
        // The sequence of buttons and lines is recorded once. rebuild() and relayout() match by
        // position, so later builds have to deliver their entries in this same order.
        order_.push_back(item.separator);
        if (item.separator) {
            separators_.push_back(new QWidget(column_));
            continue;
        }
        auto* b = new StBtn(context_.scheduler, item, column_);
        buttons_.push_back(b);
        const StTool tool = item.tool;
        // The help area's picture keeps the tool by value, since the item lives only for this pass
        // of the loop.
        new HelpRegion(config_.help, item.helpId, b, [tool](QPainter& p, const QRectF& box) {
            const QSizeF g = stGlyphSize(tool);
            paintStGlyph(p, tool, box.center() - QPointF(g.width() / 2.0, g.height() / 2.0), QvColors::textSecondary(),
                         false);
        });
    }
    // No height is known yet, so this first call is sure to lay out the column.
    rebuild();
}

QvSongToolbar::~QvSongToolbar()
{
    // The order matters: with the flag down first, a hook called during dispose() finds the bar
    // not mounted, and rebuild() returns at once.
    alive_ = false;
    state_->dispose();
}

bool QvSongToolbar::mounted() const
{
    return alive_ && isVisible();
}

StBtn* QvSongToolbar::button(StTool tool) const
{
    for (StBtn* b : buttons_) {
        if (b->item().tool == tool)
            return b;
    }
    return nullptr;
}

void QvSongToolbar::setTab(const SongToolbarTab& tab)
{
    state_->setTab(tab);
}

void QvSongToolbar::setScale(double scale)
{
    // A new scale needs a layout but no build and no height report, because the reported height is
    // unscaled.
    if (scale == scale_)
        return;
    scale_ = scale;
    relayout();
}

void QvSongToolbar::rebuild()
{
    // state_ is still null while the state object is being constructed, and a hook may already
    // call in here.
    if (!alive_ || !state_)
        return;
    ++builds_;
    const QvStrings strings(stLanguage(config_.shared.settings));
    const std::vector<StItem> items = state_->buildColumn(context_.settings.settings(), strings);
    // True until the first layout has set a height. In the loop setItem() stands to the left of
    // the "or", so that it is called for each button even when an earlier one has already moved.
    bool moved = columnHeight_ <= 0.0;
    std::size_t b = 0;
    for (const StItem& item : items) {
        if (!item.separator && b < buttons_.size())
            moved = buttons_[b++]->setItem(item) || moved;
    }
    // A button's size follows its tool alone: a build that leaves every button its tool (a note
    // value, triplet entry, a mode) moves nothing, and the column is not laid out again.
    if (!moved) {
        // The border colour can still have changed with the theme.
        colourSeparators();
        return;
    }
    relayout();
    hoeheMelden();
}

void QvSongToolbar::colourSeparators()
{
    for (QWidget* line : separators_) {
        // Lines that already have the colour are left alone. The fill flag is tested as well,
        // because a new line may have the right colour in its palette without painting it.
        if (line->autoFillBackground() && line->palette().color(QPalette::Window) == QvColors::border())
            continue;
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, QvColors::border());
        line->setPalette(pal);
        line->setAutoFillBackground(true);
    }
}

// Walks the recorded order with one counter for lines and one for buttons, adding up the height in
// unscaled pixels. Each place is rounded from that sum and not from the rounded place before it,
// so errors do not build up down the column.
void QvSongToolbar::relayout()
{
    if (!state_)
        return;
    const double s = scale_;
    double y = kColumnTop;
    std::size_t b = 0;
    std::size_t sep = 0;
    for (const bool separator : order_) {
        if (separator) {
            if (sep < separators_.size()) {
                QWidget* line = separators_[sep++];
                // The line lies 4 px into its slot with 12 px free on either side. It is at least
                // 1 px thick: at scale 0.4 rounding alone would make it 0.
                line->setGeometry(QRect(int(std::lround(12.0 * s)), int(std::lround((y + 4.0) * s)),
                                        int(std::lround((kWidth - 24.0) * s)), std::max(1, int(std::lround(s)))));
            }
            y += kSeparatorHeight;
            continue;
        }
        if (b < buttons_.size()) {
            StBtn* btn = buttons_[b++];
            // The scale comes first, because place() multiplies by it.
            btn->setScale(s);
            btn->place(QPointF((kWidth - StBtn::kWidth) / 2.0, y));
            y += btn->naturalSize().height();
        }
    }
    colourSeparators();
    // Kept without the 4 px of room at the bottom; the column's size below and hoeheMelden() each
    // add them.
    columnHeight_ = y;
    column_->resize(int(std::lround(kWidth * s)), int(std::lround((y + 4.0) * s)));
    // The last pixel column on the right stays free for the border line drawn in paintEvent(). A
    // bar of width 0 gives 0, not -1.
    scroll_->setGeometry(0, 0, std::max(0, width() - 1), height());
}

void QvSongToolbar::hoeheMelden()
{
    // A delay of zero puts the report after the running layout or resize, as whoever listens to
    // the height may resize this bar in turn. The bar can be hidden by then, so the conditions are
    // tested when the call runs.
    heightReport_ = context_.scheduler.after(Scheduler::Duration(0), [this] {
        heightReport_.release();
        if (!mounted() || columnHeight_ <= 0.0)
            return;
        config_.naturalHeight->set(columnHeight_ + 4.0);
    });
}

void QvSongToolbar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::songToolbarBg());
    p.setPen(QvColors::border());
    // Half a pixel in from the edge is the middle of the last pixel column, the one the scroll
    // area leaves free.
    p.drawLine(QPointF(width() - 0.5, 0.0), QPointF(width() - 0.5, height()));
}

void QvSongToolbar::enterEvent(QEnterEvent*)
{
    state_->setHovering(true);
}

void QvSongToolbar::leaveEvent(QEvent*)
{
    // Moving onto a child such as a button is not a leave for Qt, so hovering lasts across the
    // whole bar.
    state_->setHovering(false);
}

void QvSongToolbar::resizeEvent(QResizeEvent*)
{
    relayout();
    hoeheMelden();
}

void QvSongToolbar::showEvent(QShowEvent*)
{
    // Changes while the bar was off screen built nothing: it shows the tab as it is now.
    rebuild();
}

void QvSongToolbar::openSectionPopup()
{
    StBtn* anchor = button(StTool::section);
    // The popup is placed by the section button, so it does not open without one that is visible
    // and laid out.
    if (!anchor || !anchor->isVisible() || anchor->width() <= 0)
        return;
    const double s = scale_;
    const QPointF at = QPointF(anchor->mapTo(window(), QPoint(anchor->width(), 0))) + QPointF(4.0, 0.0);
    const QvStrings strings(stLanguage(config_.shared.settings));
    std::vector<QvMenuEntry<QString>> rows;
    // This divider and the one after the words set the list off from the letter row above and the
    // input field below.
    rows.push_back(QvMenuEntry<QString>::divider());
    for (const char* word : {"Intro", "Vers", "Bridge", "Chorus", "Coda"}) {
        QvMenuEntry<QString> e;
        // Value and label are the same fixed word, not taken from the translated strings, so a
        // choice gives the same label in every language.
        e.value = QString::fromLatin1(word);
        e.label = QString::fromLatin1(word);
        rows.push_back(e);
    }
    rows.push_back(QvMenuEntry<QString>::divider());
    QvPopupOptions<QString> options;
    options.scale = s;
    options.altDismissKey = Qt::Key_A;
    // Letters, words and typed text all end in the same result: the two builders hand on what they
    // get through select. They run after this function has returned and therefore copy the scale
    // and the hint.
    options.headerBuilder = [s](QvPopupOptions<QString>::Select select, std::function<void()>) {
        return new SectionLetterPresetRow([select](const QString& letter) { select(letter); }, s);
    };
    const QString hint = strings.sectionCustomLabelHint();
    options.footerBuilder = [s, hint](QvPopupOptions<QString>::Select select) {
        return new SectionInputFooter(
            [select](const QString& text) {
                // A blank text is neither taken nor reported: the popup stays open.
                if (const std::optional<QString> label = QvSongToolbarState::customLabel(text))
                    select(*label);
            },
            hint, s);
    };
    // The popup may still be open when the toolbar and its state go; the pointer then turns null
    // and the callbacks do nothing.
    QPointer<QvSongToolbarState> state(state_.get());
    options.onReady = [state](std::function<void()> close) {
        if (state)
            state->sectionPopupOpened(std::move(close));
    };
    QvPopupMenu::show<QString>(QvPopupContext(this, context_.scheduler, strings.language), rows, at,
                               QvSurface::chrome(), options)
        .then([state](const std::optional<QString>& chosen) {
            // Unlike a tool's flyout, this also passes on an empty result, so the state learns of
            // a popup closed without a choice.
            if (state)
                state->sectionPopupClosed(chosen);
        });
}

// ---- the section label popup's parts ----

namespace {

// One of the letters A to E: a framed box that lights up under the pointer.
class SectionLetterButton : public QWidget {
public:
    SectionLetterButton(QString letter, std::function<void()> onTap, double scale, QWidget* parent)
        : QWidget(parent), letter_(std::move(letter)), onTap_(std::move(onTap)), scale_(scale)
    {
        setFixedSize(int(std::lround(24.0 * scale)), int(std::lround(24.0 * scale)));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale_, scale_);
        // The frame gets thicker under the pointer, and the box is drawn in by half of it, so the
        // outer edge stays at 24 px and only the inside shrinks.
        const double border = hovered_ ? 1.4 : 1.0;
        p.setPen(QPen(hovered_ ? QvColors::accent() : QvColors::accentBorder(), border));
        p.setBrush(hovered_ ? QBrush(QvColors::accentLight()) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(QRectF(border / 2.0, border / 2.0, 24.0 - border, 24.0 - border), 6.0, 6.0);
        const ScaledTextLine text{stFace(QFont::DemiBold), 11.0, 1.0};
        text.draw(p, QPointF((24.0 - text.width(letter_)) / 2.0, (24.0 - 11.0) / 2.0), letter_,
                  hovered_ ? QvColors::accent() : QvColors::textSecondary());
    }
    void enterEvent(QEnterEvent*) override
    {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hovered_ = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Letting go outside the box picks nothing, so a press can be taken back by dragging off.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
            onTap_();
    }

private:
    QString letter_;
    std::function<void()> onTap_;
    double scale_;
    bool hovered_ = false;
};

} // namespace

SectionLetterPresetRow::SectionLetterPresetRow(std::function<void(const QString&)> onPick, double scale,
                                               QWidget* parent)
    : QWidget(parent), scale_(scale)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(std::lround(6.0 * scale)), int(std::lround(4.0 * scale)), int(std::lround(6.0 * scale)),
                            int(std::lround(2.0 * scale)));
    row->setSpacing(int(std::lround(4.0 * scale)));
    for (const char* letter : {"A", "B", "C", "D", "E"}) {
        const QString l = QString::fromLatin1(letter);
        // Each button gets its own copy of the callback and its letter, since both have to last
        // beyond this constructor. The letter is also the object name, by which the button can be
        // found.
        auto* b = new SectionLetterButton(l, [onPick, l] { onPick(l); }, scale, this);
        b->setObjectName(l);
        row->addWidget(b);
    }
    // Takes up the spare width when the popup is wider than the row, which keeps the letters
    // together at the left.
    row->addStretch(1);
}

QSize SectionLetterPresetRow::sizeHint() const
{
    // Margins, five boxes and four gaps: 6 + 120 + 16 + 6 = 148 px by 30, or 222 by 45 at scale
    // 1.5. The numbers repeat those of the constructor and the letter button, and have to change
    // with them.
    const double w = 6.0 + 5.0 * 24.0 + 4.0 * 4.0 + 6.0;
    return QSize(int(std::lround(w * scale_)), int(std::lround((4.0 + 24.0 + 2.0) * scale_)));
}

namespace {

// Enter hands the text on; every other key is the field's (the letter A types an A).
class SectionLabelField : public QLineEdit {
public:
    SectionLabelField(std::function<void(const QString&)> onSubmit, QWidget* parent)
        : QLineEdit(parent), onSubmit_(std::move(onSubmit))
    {
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Return and the keypad's Enter are handled here and not passed to QLineEdit, so its
        // returnPressed signal is not emitted for them.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            if (onSubmit_)
                onSubmit_(text());
            return;
        }
        QLineEdit::keyPressEvent(e);
        // The popup's own keys (its letter, the arrows) stay away while typing; Escape still closes
        // the popup.
        if (e->key() != Qt::Key_Escape)
            e->accept();
    }

private:
    std::function<void(const QString&)> onSubmit_;
};

} // namespace

SectionInputFooter::SectionInputFooter(std::function<void(const QString&)> onSubmit, QString hint, double scale,
                                       QWidget* parent)
    : QWidget(parent), scale_(scale)
{
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(int(std::lround(10.0 * scale)), int(std::lround(4.0 * scale)),
                            int(std::lround(10.0 * scale)), int(std::lround(4.0 * scale)));
    field_ = new SectionLabelField(std::move(onSubmit), this);
    // Limits what can be typed to the bound for section labels. Blank text is not stopped here;
    // the callback given by the toolbar sorts it out.
    boundSongTextField(field_, VrnTextBounds::kSectionLabel);
    field_->setPlaceholderText(hint);
    field_->setFixedHeight(int(std::lround(24.0 * scale)));
    QFont f = stFace(QFont::Normal);
    f.setPixelSize(std::max(1, int(std::lround(11.0 * scale))));
    field_->setFont(f);
    const QColor fill = QvColors::overlay(0.06);
    // The arguments fill the places in ascending order: %1 to %4 the fill's channels, %5 and %6
    // text and border from the one call with two arguments, then radius, padding and the focus
    // colour. A new place in the sheet has to keep to that order.
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgba(%1,%2,%3,%4); color: %5; border: 1px solid %6; border-radius: %7px;"
                       " padding: 0 %8px; }"
                       "QLineEdit:focus { border-color: %9; }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alpha())
            .arg(QvColors::text().name(), QvColors::borderMid().name())
            .arg(int(std::lround(4.0 * scale)))
            .arg(int(std::lround(6.0 * scale)))
            .arg(QvColors::accent().name()));
    // The placeholder's colour is set through the palette, as the sheet above has no entry for it.
    QPalette pal = field_->palette();
    pal.setColor(QPalette::PlaceholderText, QvColors::textTertiary());
    field_->setPalette(pal);
    box->addWidget(field_);
}

QSize SectionInputFooter::sizeHint() const
{
    // The height is the field's 24 px and the 4 px margins above and below; at scale 1.5 the
    // footer asks for 240 by 48.
    return QSize(int(std::lround(160.0 * scale_)), int(std::lround((4.0 + 24.0 + 4.0) * scale_)));
}
