/*
 * Draws and runs the toolbar strip with a typed or wheeled tempo, a metronome switch and a
 * count-in list. The group takes values and callbacks from its spec in applied(), passes them to
 * the three parts and lays these out from left to right. The parts report a user's change through
 * their callback and keep showing the old value until set() brings a new one. A tempo edit holds a
 * filter on the application, an entry with the shared edits and a pending focus request, which
 * endEditing() lets go of together.
 */
#include "app/toolbar/metro_group.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "theme/qv_colors.h"
#include "theme/qv_surface.h"
#include "widgets/glyphs/toolbar_glyphs.h"
#include "widgets/popup_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

constexpr double kMgPad = 7.0;
constexpr double kMgTempoBox = 32.0;
// Fixed room for the number, so going from 99 to 100 leaves the part's width and its neighbours in
// place.
constexpr double kMgStripMargin = 5.0;

const QString kMgTempoPrefix = QStringLiteral("♩=");

// The hover tint of a part.
void mgPaintHover(QPainter& p, const QSizeF& size)
{
    p.fillRect(QRectF(QPointF(0, 0), size), QvColors::overlay(0.08));
}

} // namespace

// ---- MgTempoPart ----

MgTempoPart::MgTempoPart(const TbEnv& env, QWidget* parent) : TbControlView(env, parent)
{
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    field_->setTextMargins(0, 0, 0, 0);
    field_->hide();
    field_->installEventFilter(this);
    // textEdited fires for typing only, so the setText() in startEdit() doesn't come back through
    // here.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { state_.setText(text); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { commit(); });
}

MgTempoPart::~MgTempoPart()
{
    qApp->removeEventFilter(this);
}

double MgTempoPart::prefixWidth() const
{
    return TbText{kMgTempoPrefix, 11.0, 400, 1.0}.width();
}

QSizeF MgTempoPart::naturalSize() const
{
    return {kMgPad + prefixWidth() + kMgTempoBox + kMgPad, 28.0};
}

void MgTempoPart::set(int bpm, std::function<void(int)> onChanged, const QString& tooltip, InPlaceEdits* edits)
{
    // The callback is taken before the early return, since it can change while the tempo stays the
    // same.
    onChanged_ = std::move(onChanged);
    edits_ = edits;
    setTooltipText(tooltip);
    if (bpm == bpm_)
        return;
    bpm_ = bpm;
    state_.didUpdateWidget(bpm);
    update();
}

void MgTempoPart::placeField()
{
    // The field starts at the x where paintNatural() draws the number, and 4 + 20 + 4 fills the
    // height of 28. Sizes are rounded to whole pixels: at scale 1.5 the top is 6, the width 48,
    // the height 30 and the font 17 (from 16.5).
    const double s = scale();
    const double left = kMgPad + prefixWidth();
    field_->setGeometry(QRect(int(std::lround(left * s)), int(std::lround(4.0 * s)), int(std::lround(kMgTempoBox * s)),
                              int(std::lround(20.0 * s))));
    // No frame, fill or padding: the number is typed where it stood.
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; margin: 0px;"
                                         " color: %1; font-size: %2px; }")
                              .arg(QvColors::text().name(QColor::HexArgb))
                              .arg(std::max(1, int(std::lround(11.0 * s)))));
}

void MgTempoPart::resizeEvent(QResizeEvent*)
{
    placeField();
}

void MgTempoPart::startEdit()
{
    if (state_.editing())
        return;
    state_.startEdit(bpm_);
    // The edit reports to the callback in force when it began, even if set() swaps onChanged_
    // before the commit.
    editTarget_ = onChanged_;
    if (edits_)
        openEdit_ = edits_->open([this] { commit(); });
    placeField();
    field_->setText(state_.text());
    field_->selectAll();
    field_->show();
    hideTip();
    // A tap anywhere outside the field commits, also on views that take no focus.
    qApp->installEventFilter(this);
    update();
    if (env().scheduler) {
        // Focus waits for the scheduler; the edit can end before that, hence the second look at
        // the state.
        focusRequest_ = env().scheduler->after(Scheduler::Duration(0), [this] {
            focusRequest_.release();
            if (state_.editing())
                field_->setFocus(Qt::OtherFocusReason);
        });
    }
}

void MgTempoPart::endEditing()
{
    openEdit_.close();
    qApp->removeEventFilter(this);
    focusRequest_.cancel();
    // Asked before hide(), because hiding a focused widget takes its focus away.
    const bool hadFocus = field_->hasFocus();
    field_->hide();
    if (hadFocus)
        field_->clearFocus();
    update();
}

void MgTempoPart::commit()
{
    // Return, a lost focus, a tap outside and the shared edits can each ask to commit the same
    // edit; calls that come after it ended stop here.
    if (!state_.editing())
        return;
    state_.setText(field_->text());
    const std::optional<int> next = state_.commit(bpm_);
    // The target is moved to a local and called last, after the field is hidden, so a callback
    // that calls set() or destroys this part meets no half-ended edit.
    const std::function<void(int)> target = std::exchange(editTarget_, {});
    endEditing();
    if (next && target)
        target(*next);
}

void MgTempoPart::cancelEdit()
{
    if (!state_.editing())
        return;
    state_.cancel(bpm_);
    editTarget_ = {};
    endEditing();
}

void MgTempoPart::report(std::optional<int> bpm)
{
    if (bpm && onChanged_) {
        // Runs a copy: the callback may lead to set(), which replaces onChanged_ during the call.
        const auto onChanged = onChanged_;
        onChanged(*bpm);
    }
}

bool MgTempoPart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelEdit();
            return true;
        }
        // endEditing() hides the field, and the focus loss this causes must not commit again;
        // isHidden() filters it out.
        if (event->type() == QEvent::FocusOut && state_.editing() && !field_->isHidden())
            commit();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && state_.editing()) {
        // The application filter also sees presses sent to objects that aren't widgets; the cast
        // turns those into null. The press is passed on afterwards, so the tapped control still
        // gets it.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w != field_ && !field_->isAncestorOf(w) && w->isWindow() == false)
            commit();
    }
    return false;
}

void MgTempoPart::wheelEvent(QWheelEvent* e)
{
    if (state_.editing()) {
        e->ignore();
        return;
    }
    const Qt::ScrollPhase phase = e->phase();
    if (phase == Qt::NoScrollPhase) {
        // A mouse wheel: one step per event, whatever its size. A sideways turn is left to the strip.
        const int dy = e->angleDelta().y();
        if (dy == 0) {
            e->ignore();
            return;
        }
        e->accept();
        // Qt counts a wheel turn away from the user as positive, so a notch of 120 goes in as
        // -120.
        report(state_.onPointerSignal(bpm_, -double(dy)));
        return;
    }
    // A touchpad pan: the vertical travel of the fingers, upwards negative, however the system
    // turns the scrolling direction.
    e->accept();
    if (phase == Qt::ScrollBegin) {
        state_.onPanZoomStart();
        panning_ = true;
    }
    if (phase == Qt::ScrollEnd) {
        panning_ = false;
        return;
    }
    // Without pixel deltas, half the angle delta stands in: 120 gives 60. With 10 pixels and
    // inverted scrolling, fingersUp is -10 and the state gets 10; without inversion it gets -10.
    const double travel = e->pixelDelta().isNull() ? e->angleDelta().y() / 2.0 : double(e->pixelDelta().y());
    const double fingersUp = e->inverted() ? -travel : travel;
    const bool reverse = env().settings ? env().settings->settings().reverseTempoSwipe : true;
    report(state_.onPanZoomUpdate(bpm_, -fingersUp, reverse));
}

void MgTempoPart::paintNatural(QPainter& p)
{
    const QSizeF size = naturalSize();
    if (hovering() && !state_.editing())
        mgPaintHover(p, size);
    const TbText prefix{kMgTempoPrefix, 11.0, 400, 1.0};
    prefix.draw(p, QPointF(kMgPad, (size.height() - prefix.height()) / 2.0), QvColors::text());
    if (!state_.editing()) {
        const TbText value{QString::number(bpm_), 11.0, 400, 1.0};
        value.draw(p, QPointF(kMgPad + prefix.width(), (size.height() - value.height()) / 2.0), QvColors::text());
    }
}

// ---- MgPart ----

void MgPart::set(bool on, std::function<void()> onTap, const QString& tooltip)
{
    onTap_ = std::move(onTap);
    setTooltipText(tooltip);
    if (on != on_) {
        on_ = on;
        update();
    }
}

void MgPart::tapped()
{
    // The tap may renew or destroy this part: the callback runs from a copy, and the pointer is
    // checked before the part is touched again.
    QPointer<MgPart> self(this);
    if (const auto onTap = onTap_)
        onTap();
    if (self)
        unfocusAfterFrame();
}

void MgPart::paintNatural(QPainter& p)
{
    const QSizeF size = naturalSize();
    if (hovering())
        mgPaintHover(p, size);
    const QSizeF icon(20.0, 22.0);
    p.translate(QPointF((size.width() - icon.width()) / 2.0, (size.height() - icon.height()) / 2.0));
    MetronomeIconPainter{on_ ? QvColors::accent() : QvColors::text()}.paint(p, icon);
}

// ---- MgDropdownPart ----

void MgDropdownPart::set(const QString& value, const QStringList& items,
                         std::function<void(const QString&)> onSelected, const QString& tooltip)
{
    items_ = items;
    onSelected_ = std::move(onSelected);
    setTooltipText(tooltip);
    if (value != value_) {
        value_ = value;
        update();
    }
}

QSizeF MgDropdownPart::naturalSize() const
{
    return {kMgPad + TbText{value_, 11.0, 400, 1.0}.width() + kMgPad, 28.0};
}

void MgDropdownPart::paintNatural(QPainter& p)
{
    const QSizeF size = naturalSize();
    if (hovering())
        mgPaintHover(p, size);
    TbText{value_, 11.0, 400, 1.0}.drawCentred(p, QRectF(QPointF(0, 0), size), QvColors::text());
}

void MgDropdownPart::open()
{
    if (!isVisible() || !env().scheduler || width() <= 0)
        return;
    std::vector<QvMenuEntry<QString>> entries;
    for (const QString& item : items_) {
        QvMenuEntry<QString> e;
        e.value = item;
        e.label = item;
        // The tick goes to entries equal to the current value; a value absent from the list leaves
        // them all unticked.
        if (item == value_) {
            e.leading = [](QPainter& p, const QRectF& box, const QColor&) {
                TbText{QStringLiteral("✓"), 11.0, 400, 1.0}.drawCentred(p, box, QvColors::accent());
            };
        } else {
            // An empty box keeps the labels in one column.
            e.leading = [](QPainter&, const QRectF&, const QColor&) {};
        }
        entries.push_back(e);
    }
    QvPopupOptions<QString> options;
    options.width = 90.0;
    options.scale = scale();
    QPointer<MgDropdownPart> self(this);
    QvPopupMenu::show(QvPopupContext(this, *env().scheduler, language()), std::move(entries), listAnchor(),
                      QvSurface::chrome(), options)
        .then([self](const std::optional<QString>& chosen) {
            // The answer can come when the part is already hidden or gone, and an empty one
            // reports nothing. The pointer is checked again below, since the callback may destroy
            // the part.
            if (!chosen || !self || !self->isVisible())
                return;
            if (const auto onSelected = self->onSelected_)
                onSelected(*chosen);
            if (self)
                self->unfocusAfterFrame();
        });
}

// ---- MetroGroup ----

MetroGroup::MetroGroup(const TbEnv& env, QWidget* parent)
    : TbSpecControl(env, parent),
      tempo_(new MgTempoPart(env, this)),
      metronome_(new MgPart(env, this)),
      countIn_(new MgDropdownPart(env, this))
{
}

QSizeF MetroGroup::naturalSize() const
{
    return {kMgStripMargin + tempo_->naturalSize().width() + 1.0 + metronome_->naturalSize().width() + 1.0 +
                countIn_->naturalSize().width() + kMgStripMargin,
            28.0};
}

void MetroGroup::applied()
{
    if (!spec_.metro)
        return;
    const TbMetro& m = *spec_.metro;
    const QvStrings t(language());
    tempo_->set(m.bpm, m.onTempo, t.tipTempo(), m.edits);
    metronome_->set(m.metronomeOn, m.onMetronome, t.tipMetro());
    countIn_->set(m.countInLabel, m.countInItems, m.onCountIn, t.tipCountIn());
    // Comes after the three set() calls because the count-in's width depends on its new label.
    layoutParts();
}

void MetroGroup::layoutParts()
{
    double x = kMgStripMargin;
    for (TbControlView* part : std::initializer_list<TbControlView*>{tempo_, metronome_, countIn_}) {
        part->setScale(scale());
        part->place(QPointF(x, 0.0));
        // The extra 1 is the gap that paintNatural() fills with a dividing line, so both sums must
        // stay in step. With a tempo part 60 wide, the line covers 65 to 66 and the metronome
        // starts at 5 + 60 + 1 = 66.
        x += part->naturalSize().width() + 1.0;
    }
}

void MetroGroup::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

void MetroGroup::paintNatural(QPainter& p)
{
    const QSizeF size = naturalSize();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QvColors::borderMid(), 1.0));
    p.setBrush(QvColors::overlay(0.04));
    // Set in by half a unit, the pen of width 1 covers just the outermost unit: at height 28 the
    // lower edge runs at 27.5 and fills 27 to 28.
    p.drawRoundedRect(QRectF(QPointF(0.5, 0.5), size - QSizeF(1.0, 1.0)), 4.5, 4.5);
    p.restore();
    // The thin lines between the parts, as high as the strip's inside.
    double x = kMgStripMargin + tempo_->naturalSize().width();
    p.fillRect(QRectF(x, 1.0, 1.0, size.height() - 2.0), QvColors::border());
    x += 1.0 + metronome_->naturalSize().width();
    p.fillRect(QRectF(x, 1.0, 1.0, size.height() - 2.0), QvColors::border());
}
