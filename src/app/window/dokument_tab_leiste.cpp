/*
 * Shows the open documents as a scrolling row of tab buttons with paging arrows at either end.
 * setTabs and setScale give the buttons their state and lay out the row; measuring then finds from
 * the scroll position what is hidden on each side, and a changed result lays the bar out again
 * with arrows of the new width. As that alters the strip once more, measuring is often put off to
 * a zero-delay timer and repeats until its result stays the same. Buttons follow their own tab's
 * data, and the bar reports clicks by the tab's current index.
 */
#include "app/window/dokument_tab_leiste.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "theme/qv_colors.h"
#include "widgets/small_controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Sizes at scale 1. They are multiplied by the scale where they are used, or drawn through a
// scaled painter in the case of the cross.
constexpr double labelMaxWidth = 220.0;
constexpr double padX = 14.0;
constexpr double padY = 7.0;
constexpr double dotGap = 6.0;
constexpr double dotSize = 6.0;
constexpr double crossGap = 8.0;
constexpr double crossSize = 16.0;

// Mixes top over under and returns an opaque colour. With alpha 0.14 a channel of 200 over 100
// gives 28 + 86 = 114.
QColor over(QColor top, double alpha, const QColor& under)
{
    const auto mix = [&](double a, double b) { return int(std::lround(a * alpha + b * (1.0 - alpha))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

} // namespace

// ---- SchliessKreuz --------------------------------------------------------------------------------

SchliessKreuz::SchliessKreuz(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(16, 16);
}

void SchliessKreuz::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void SchliessKreuz::setScale(double scale)
{
    scale_ = scale;
    // The widget takes whole pixels while painting uses the exact scale: at 1.1 the side is 17.6,
    // rounded to 18.
    const int side = int(std::lround(crossSize * scale));
    setFixedSize(side, side);
}

void SchliessKreuz::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale_, scale_);
    if (hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QvColors::overlay(0.14));
        p.drawRoundedRect(QRectF(0, 0, crossSize, crossSize), 3, 3);
    }
    // The close icon at size 11, centred.
    const double icon = 11.0;
    // The strokes keep a fifth of the icon free on each side: 2.5 + 2.2 = 4.7, so they run from
    // 4.7 to 11.3 within the 16 units.
    const double inset = (crossSize - icon) / 2 + icon * 0.2;
    QPen pen(hovered_ ? QvColors::text() : color_, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(QPointF(inset, inset), QPointF(crossSize - inset, crossSize - inset));
    p.drawLine(QPointF(crossSize - inset, inset), QPointF(inset, crossSize - inset));
}

void SchliessKreuz::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void SchliessKreuz::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void SchliessKreuz::mousePressEvent(QMouseEvent* e)
{
    // The cross takes its press so that the tab is not activated as well.
    e->accept();
    // Kept in global coordinates, because local ones shift when the cross moves between press and
    // release.
    pressedAt_ = e->globalPosition().toPoint();
}

void SchliessKreuz::mouseReleaseEvent(QMouseEvent* e)
{
    // The press may have ended an edit, and the tab's unsaved-changes dot moved the cross away from
    // under the pointer: a release where the press went down is still a tap on the cross.
    const QPoint at = e->globalPosition().toPoint();
    const bool tap = rect().contains(e->position().toPoint())
                     || (pressedAt_ && (at - *pressedAt_).manhattanLength() < QApplication::startDragDistance());
    // Forgotten with each release, whichever button it was, so an old press cannot make a later
    // release count as a tap.
    pressedAt_.reset();
    if (e->button() == Qt::LeftButton && tap && onTap_)
        onTap_();
}

// ---- DokumentTabKnopf -----------------------------------------------------------------------------

DokumentTabKnopf::DokumentTabKnopf(std::shared_ptr<DokumentTab> tab, AppContext& context, Callbacks callbacks,
                                   QWidget* parent)
    : QWidget(parent),
      tab_(std::move(tab)),
      context_(context),
      callbacks_(std::move(callbacks)),
      closeCross_(new SchliessKreuz([this] {
          if (callbacks_.onClose)
              callbacks_.onClose();
      }, this))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    infoListener_ = connect(&tab_->songInfoBus, &Observable::changed, this, [this] { refresh(); });
    refresh();
}

DokumentTabKnopf::~DokumentTabKnopf()
{
    // Cut here, while the members that refresh uses still exist; QObject would drop the connection
    // only after they are gone.
    disconnect(infoListener_);
}

void DokumentTabKnopf::set(bool active, bool closable, double scale)
{
    if (active == active_ && closable == closable_ && scale == scale_)
        return;
    active_ = active;
    closable_ = closable;
    scale_ = scale;
    // Comes before refresh, which places the cross by its width.
    closeCross_->setScale(scale);
    refresh();
}

QString DokumentTabKnopf::label() const
{
    return tab_->songInfoBus.anzeigeName().value_or(QvStrings(context_.settings.settings().language).tabUnbenannt());
}

bool DokumentTabKnopf::showsDot() const
{
    return tab_->songInfoBus.dirty();
}

QFont DokumentTabKnopf::labelFont() const
{
    // The application's font as the theme set it, also for buttons made before the theme.
    QFont f = QApplication::font();
    f.setPointSizeF(12.0 * scale_);
    f.setWeight(active_ ? QFont::DemiBold : QFont::Normal);
    return f;
}

// The limit grows with the scale, 220 at 1 and 330 at 1.5. The font is heavier on the active tab,
// so a label close to the limit may be shortened there and fit elsewhere.
QString DokumentTabKnopf::shownLabel() const
{
    return QFontMetricsF(labelFont()).elidedText(label(), Qt::ElideRight, labelMaxWidth * scale_);
}

QColor DokumentTabKnopf::textColor() const
{
    return active_ || hovered_ ? QvColors::text() : QvColors::textSecondary();
}

// At scale 1 a label 100 wide with dot and cross takes 28 + 100 + 12 + 24 = 164. With a cross the
// height allows for at least its 16 pixels, which gives 30 when the font is lower than that.
QSize DokumentTabKnopf::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    double w = 2 * padX * scale_ + fm.horizontalAdvance(shownLabel());
    if (showsDot())
        w += (dotGap + dotSize) * scale_;
    if (closable_)
        w += (crossGap + crossSize) * scale_;
    const double h = 2 * padY * scale_ + std::max(fm.height(), closable_ ? crossSize * scale_ : 0.0);
    return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

// Compares what would be shown now with what was shown last, so repeated signals cost nothing. A
// hover changes just the colour and leads to a repaint; a change of label, dot, active state,
// cross or scale also asks for a new layout. The first call has nothing to compare with and does
// both.
void DokumentTabKnopf::refresh()
{
    Look look{shownLabel(), showsDot(), active_, closable_, scale_, textColor()};
    if (look == shown_)
        return;
    const bool sameSize = shown_ && shown_->label == look.label && shown_->dot == look.dot &&
                          shown_->active == look.active && shown_->closable == look.closable &&
                          shown_->scale == look.scale;
    shown_ = std::move(look);
    closeCross_->setVisible(closable_);
    closeCross_->setColor(textColor());
    if (!sameSize) {
        // The row has no layout of its own, so Qt posts it a LayoutRequest; the bar's event filter
        // picks that up and lays out the buttons.
        updateGeometry();
        if (parentWidget())
            parentWidget()->updateGeometry();
        // Places the cross even if the button's size stays as it is and Qt sends no resize. The
        // handler does not touch its event, so null will do.
        resizeEvent(nullptr);
    }
    update();
}

void DokumentTabKnopf::resizeEvent(QResizeEvent*)
{
    const int side = closeCross_->width();
    // Measured from the right edge: in a button 164 by 30 at scale 1 the cross lands at 134, 7.
    closeCross_->move(width() - int(std::lround(padX * scale_)) - side, (height() - side) / 2);
}

void DokumentTabKnopf::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool highlighted = active_ || hovered_;
    // An inactive tab gets a solid mix of the veil colour and the work background.
    p.fillRect(rect(), highlighted ? QvColors::barBg() : over(QvColors::veil(), 0.14, QvColors::workBg()));
    p.setPen(QvColors::istHell() ? QvColors::border() : QvColors::borderMid());
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
    const QColor text = textColor();
    p.setFont(labelFont());
    p.setPen(text);
    const QFontMetricsF fm(labelFont());
    const QString shown = shownLabel();
    const double x = padX * scale_;
    // The extra pixel keeps a fractional text width from clipping the last letter.
    p.drawText(QRectF(x, 0, fm.horizontalAdvance(shown) + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (showsDot()) {
        const double d = dotSize * scale_;
        p.setPen(Qt::NoPen);
        p.setBrush(text);
        // Follows the drawn label: with 100 of text at scale 1 the dot spans 120 to 126, within
        // the room sizeHint added for it.
        p.drawEllipse(QRectF(x + fm.horizontalAdvance(shown) + dotGap * scale_, (height() - d) / 2, d, d));
    }
}

void DokumentTabKnopf::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    refresh();
}

void DokumentTabKnopf::leaveEvent(QEvent*)
{
    hovered_ = false;
    refresh();
}

// Acts on the press, not on the release. Accepting it keeps it from travelling up to the bar,
// where a right click would open the bar's own menu as well.
void DokumentTabKnopf::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() == Qt::LeftButton && callbacks_.onTap)
        callbacks_.onTap();
    else if (e->button() == Qt::RightButton && callbacks_.onContextMenu)
        callbacks_.onContextMenu(e->globalPosition().toPoint());
}

// ---- DokumentTabLeiste ----------------------------------------------------------------------------

DokumentTabLeiste::DokumentTabLeiste(AppContext& context, Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      context_(context),
      callbacks_(std::move(callbacks)),
      leftBox_(new QWidget(this)),
      leftArrow_(new QvScrollAffordance(false, [this] { blaettern(false); }, std::nullopt, leftBox_)),
      strip_(new QScrollArea(this)),
      row_(new QWidget),
      rightBox_(new QWidget(this)),
      rightArrow_(new QvScrollAffordance(true, [this] { blaettern(true); }, std::nullopt, rightBox_)),
      scrollAnimation_(context.scheduler, [this] {
          // Runs on each step of the animation: from 100 to 300, a value of 0.25 sets the bar to
          // 150.
          const double v = scrollFrom_ + (scrollTarget_ - scrollFrom_) * scrollAnimation_.value();
          strip_->horizontalScrollBar()->setValue(int(std::lround(v)));
      }, [this] { scrollToEnd(); })
{
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the width relayout gives it, which may exceed the strip; that excess is what
    // can be scrolled.
    strip_->setWidgetResizable(false);
    strip_->setFocusPolicy(Qt::NoFocus);
    strip_->setWidget(row_);
    strip_->viewport()->setAutoFillBackground(false);
    row_->setAutoFillBackground(false);
    strip_->viewport()->installEventFilter(this);
    row_->installEventFilter(this);
    QScrollBar* bar = strip_->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { neuMessen(); });
    // The range changes in the middle of relayout, when the row or the strip is resized, so
    // measuring waits until all parts are in place.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { later([this] { neuMessen(); }); });
    leftBox_->hide();
    rightBox_->hide();
    later([this] { neuMessen(); });
}

// The animation and the waiting timers call back into this object, so both end before its members
// go.
DokumentTabLeiste::~DokumentTabLeiste()
{
    scrollAnimation_.stop();
    timers_.clear();
}

// Runs fn from the scheduler once the current call has finished. The handle is kept in timers_, so
// clearing the list drops what is still waiting. Each entry is found again by its iterator, which
// has to stay valid while others are added and erased.
void DokumentTabLeiste::later(std::function<void()> fn)
{
    auto it = timers_.emplace(timers_.end());
    *it = context_.scheduler.after(Scheduler::Duration(0), [this, it, fn = std::move(fn)] {
        it->release();
        // Removed before fn runs, as fn may itself add new entries through later.
        timers_.erase(it);
        fn();
    });
}

// An arrow can be there without a number: if the strip scrolls but no tab counts as hidden, the
// width is that of the bare arrow.
int DokumentTabLeiste::arrowWidth(bool canScroll, int hidden)
{
    if (!canScroll)
        return 0;
    return QvScrollAffordance::widthFor(hidden >= 1 ? std::optional<int>(hidden) : std::nullopt);
}

int DokumentTabLeiste::leftWidth() const
{
    return arrowWidth(stand_.canScrollLeft, stand_.hiddenLeft);
}

int DokumentTabLeiste::rightWidth() const
{
    return arrowWidth(stand_.canScrollRight, stand_.hiddenRight);
}

// Null for an index outside the row, such as -1 for no active tab.
DokumentTabKnopf* DokumentTabLeiste::knopf(int index) const
{
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

// Takes over the new list of tabs and reuses the button of each tab that stays. Going from A, B, C
// to A, C keeps the buttons of A and C, and B's is left over in the old list and removed.
void DokumentTabLeiste::setTabs(const std::vector<std::shared_ptr<DokumentTab>>& tabs, int activeIndex)
{
    // Worked out before the old values are replaced. The strip scrolls to the active tab when the
    // index or the number of tabs changed, so a mere refresh leaves the user's scroll position
    // alone.
    const bool changed = activeIndex != activeIndex_ || tabs.size() != buttons_.size();
    // Buttons stay with their tab; buttons of tabs no longer listed go.
    std::vector<DokumentTabKnopf*> next;
    for (size_t i = 0; i < tabs.size(); ++i) {
        auto found = std::find_if(buttons_.begin(), buttons_.end(),
                                  [&](DokumentTabKnopf* k) { return k && k->tab() == tabs[i]; });
        DokumentTabKnopf* k = nullptr;
        if (found != buttons_.end()) {
            k = *found;
            *found = nullptr;
        } else {
            // The callbacks keep the tab's identity, not its index, and look up the position at
            // the time of the click, since tabs may have come or gone in between.
            const DokumentTab* key = tabs[i].get();
            k = new DokumentTabKnopf(tabs[i], context_,
                                     {[this, key] {
                                          for (int j = 0; j < knopfCount(); ++j)
                                              if (buttons_[size_t(j)]->tab().get() == key && callbacks_.onActivate)
                                                  callbacks_.onActivate(j);
                                      },
                                      [this, key] {
                                          for (int j = 0; j < knopfCount(); ++j)
                                              if (buttons_[size_t(j)]->tab().get() == key && callbacks_.onClose)
                                                  callbacks_.onClose(j);
                                      },
                                      [this, key](QPoint global) {
                                          for (int j = 0; j < knopfCount(); ++j)
                                              if (buttons_[size_t(j)]->tab().get() == key &&
                                                  callbacks_.onTabContextMenu)
                                                  callbacks_.onTabContextMenu(j, global);
                                      }},
                                     row_);
            // Lets the bar see wheel turns over the button and changes of its size.
            k->installEventFilter(this);
            k->show();
        }
        next.push_back(k);
    }
    for (DokumentTabKnopf* gone : buttons_) {
        if (gone) {
            // Hidden at once but deleted later, because this may run inside a click handler of
            // that very button.
            gone->hide();
            gone->deleteLater();
        }
    }
    buttons_ = std::move(next);
    activeIndex_ = activeIndex;
    // A single tab gets no close cross.
    const bool closable = buttons_.size() > 1;
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->set(int(i) == activeIndex_, closable, scale_);
    relayout();
    // Shown after the layout has settled, since the scroll target depends on the button's place
    // and the strip's width.
    if (changed)
        later([this] { aktivenZeigen(); });
    later([this] { neuMessen(); });
}

void DokumentTabLeiste::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    const bool closable = buttons_.size() > 1;
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->set(int(i) == activeIndex_, closable, scale_);
    updateGeometry();
    relayout();
}

QSize DokumentTabLeiste::sizeHint() const
{
    int h = 0;
    for (DokumentTabKnopf* k : buttons_)
        h = std::max(h, k->sizeHint().height());
    // Without tabs the bar keeps the height of a tab without a cross.
    if (h == 0) {
        QFont f = QApplication::font();
        f.setPointSizeF(12.0 * scale_);
        h = int(std::ceil(QFontMetricsF(f).height() + 2 * padY * scale_));
    }
    // One pixel more than the buttons need, for the line along the bottom edge. The width is
    // nominal, as the row scrolls.
    return {400, h + 1};
}

// Puts the buttons side by side at their preferred widths, then gives the arrows their room and
// the strip the rest. In a bar 800 wide with arrows of 30 and 40 the strip starts at 30 and is 730
// wide. The lowest pixel row stays free for the bar's line.
void DokumentTabLeiste::relayout()
{
    const int h = height();
    int x = 0;
    for (DokumentTabKnopf* k : buttons_) {
        const QSize s = k->sizeHint();
        k->setGeometry(x, 0, s.width(), h - 1);
        x += s.width();
    }
    row_->resize(x, std::max(1, h - 1));
    const int lw = leftWidth();
    const int rw = rightWidth();
    leftBox_->setGeometry(0, 0, lw, h - 1);
    leftBox_->setVisible(lw > 0);
    leftArrow_->setGeometry(0, 0, lw, h - 1);
    rightBox_->setGeometry(width() - rw, 0, rw, h - 1);
    rightBox_->setVisible(rw > 0);
    rightArrow_->setGeometry(0, 0, rw, h - 1);
    strip_->setGeometry(lw, 0, std::max(0, width() - lw - rw), h - 1);
}

// Measures what is hidden left and right, and lays out again when that differs from the last
// state. The new layout may change the scroll range and so bring on another measurement; the
// comparison with stand_ ends this cycle.
void DokumentTabLeiste::neuMessen()
{
    const QScrollBar* bar = strip_->horizontalScrollBar();
    const StripScroll scroll{double(bar->value()), double(bar->minimum()), double(bar->maximum())};
    std::optional<double> viewport;
    if (strip_->viewport()->width() > 0)
        viewport = strip_->viewport()->width();
    std::vector<std::optional<ButtonPlace>> places;
    for (DokumentTabKnopf* k : buttons_) {
        if (k->width() <= 0) {
            // A button without width keeps an empty place, so that places and buttons share their
            // indexes.
            places.emplace_back();
            continue;
        }
        // Relative to the visible part: a button scrolled off to the left has a negative position.
        const QPoint left = k->mapTo(strip_->viewport(), QPoint(0, 0));
        places.push_back(ButtonPlace{double(left.x()), double(k->width())});
    }
    // The leading colons pick the free function, which the method of the same name would otherwise
    // hide.
    const TabStripState next = ::neuMessen(scroll, viewport, places);
    if (next == stand_)
        return;
    stand_ = next;
    leftArrow_->setHiddenCount(stand_.hiddenLeft >= 1 ? std::optional<int>(stand_.hiddenLeft) : std::nullopt);
    rightArrow_->setHiddenCount(stand_.hiddenRight >= 1 ? std::optional<int>(stand_.hiddenRight) : std::nullopt);
    relayout();
}

void DokumentTabLeiste::scrollTo(double target, Scheduler::Duration duration)
{
    // Starts from where the bar stands now, so a scroll that interrupts another goes on without a
    // jump.
    scrollFrom_ = strip_->horizontalScrollBar()->value();
    scrollTarget_ = target;
    scrollAnimation_.start(duration, qvEaseOut());
}

void DokumentTabLeiste::scrollToEnd()
{
    neuMessen();
    if (!showActive_)
        return;
    // Cleared before the bar is moved, so the correction happens once for each request to show the
    // active tab.
    showActive_ = false;
    // The arrows that appeared on the way narrowed the strip: the active tab is centred once more in
    // the strip as it is now, so that it ends up whole in view.
    DokumentTabKnopf* k = knopf(activeIndex_);
    if (!k)
        return;
    QScrollBar* bar = strip_->horizontalScrollBar();
    bar->setValue(int(std::lround(revealTarget({double(bar->value()), double(bar->minimum()), double(bar->maximum())},
                                             strip_->viewport()->width(), k->x(), k->width()))));
    neuMessen();
}

void DokumentTabLeiste::blaettern(bool forward)
{
    // Paging is the user's own choice of place; without this the end of the scroll would bring the
    // active tab back into view.
    showActive_ = false;
    const QScrollBar* bar = strip_->horizontalScrollBar();
    scrollTo(pagingTarget({double(bar->value()), double(bar->minimum()), double(bar->maximum())},
                           strip_->viewport()->width(), forward),
             Scheduler::Duration(260));
}

void DokumentTabLeiste::aktivenZeigen()
{
    DokumentTabKnopf* k = knopf(activeIndex_);
    if (!k) {
        neuMessen();
        return;
    }
    // Tells scrollToEnd to centre the tab again, as arrows may appear during the scroll and narrow
    // the strip.
    showActive_ = true;
    const QScrollBar* bar = strip_->horizontalScrollBar();
    scrollTo(revealTarget({double(bar->value()), double(bar->minimum()), double(bar->maximum())},
                        strip_->viewport()->width(), k->x(), k->width()),
             Scheduler::Duration(200));
}

void DokumentTabLeiste::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::barBg());
    p.setPen(QvColors::borderMid());
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void DokumentTabLeiste::resizeEvent(QResizeEvent*)
{
    relayout();
    // The new width may hide or reveal tabs, which can be told once the resize is through.
    later([this] { neuMessen(); });
}

void DokumentTabLeiste::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() == Qt::RightButton && callbacks_.onBarContextMenu)
        callbacks_.onBarContextMenu(e->globalPosition().toPoint());
}

// Handles events of the strip's viewport, the row and the buttons: the wheel scrolls the row
// sideways, and changes of size lead to a new layout or measurement.
bool DokumentTabLeiste::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Wheel && (watched == strip_->viewport() || watched == row_ ||
                                       dynamic_cast<DokumentTabKnopf*>(watched))) {
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint d = w->angleDelta();
        // The stronger axis counts, so an ordinary vertical wheel scrolls the tabs too. A delta of
        // 120 moves the bar from 200 to 140; a negative one moves it forward.
        const int step = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
        QScrollBar* bar = strip_->horizontalScrollBar();
        bar->setValue(bar->value() - step / 2);
        // Consumed here, so the scroll area does not act on the same turn again.
        return true;
    }
    if (e->type() == QEvent::Resize && dynamic_cast<DokumentTabKnopf*>(watched))
        later([this] { neuMessen(); });
    // A button whose label, dot or cross changed asks for another size: the row is laid out again,
    // so the button grows with its label instead of drawing its cross over it.
    if (e->type() == QEvent::LayoutRequest && watched == row_) {
        relayout();
        later([this] { neuMessen(); });
    }
    return QWidget::eventFilter(watched, e);
}
