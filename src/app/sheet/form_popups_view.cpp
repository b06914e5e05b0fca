/*
 * Shows the popup menus of the sheet's barlines, volta brackets, section labels, markers and free
 * texts, and the small steppers for repeat counts and passes. Each menu row carries a string key;
 * when the menu closes, the handler compares the chosen key and calls the page, or passes the
 * choice back to the caller. Popups answer after the function that opened them has returned, so
 * handlers that touch the page hold a QPointer to its object and test it before using the raw port
 * pointer. The returned Pending is fulfilled even when the page has gone, so a caller is not left
 * waiting.
 */
#include "app/sheet/form_popups_view.h"

#include "i18n/qv_strings.h"
#include "model/bar.h"
#include "model/volta_labels.h"
#include "app/sheet/bar_menu_view.h"
#include "sheet/state/song_form_port.h"
#include "widgets/menu_icons.h"
#include "widgets/popup_menu.h"
#include "widgets/tap_area.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Small line icons of the menu rows, drawn in the row's colour.
void deleteIcon(QPainter& p, const QRectF& box, const QColor& color)
{
    paintMenuIcon(p, box, color, MenuIconShape::bin);
}

// Draws a rounded loop with an arrowhead on its top edge. In an 18 px box the insets are 3.6 px at
// the sides and 5.4 px above and below, which leaves a loop of 10.8 × 7.2 px.
void repeatIcon(QPainter& p, const QRectF& box, const QColor& color)
{
    const QRectF r = box.adjusted(box.width() * 0.2, box.height() * 0.3, -box.width() * 0.2, -box.height() * 0.3);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 3, 3);
    // The outline is done, so pen and brush swap roles: the head is filled without a border, which
    // would thicken it.
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    QPainterPath head;
    // The head straddles the top edge, 3 px to either side, and its tip reaches 1 px past the
    // right edge of the loop.
    head.moveTo(r.right() - 3, r.top() - 3);
    head.lineTo(r.right() + 1, r.top());
    head.lineTo(r.right() - 3, r.top() + 3);
    head.closeSubpath();
    p.drawPath(head);
    p.restore();
}

// Draws a thick diagonal stroke, rising from left to right, above a thin base line.
void editIcon(QPainter& p, const QRectF& box, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(box.left() + box.width() * 0.3, box.bottom() - box.height() * 0.3),
               QPointF(box.right() - box.width() * 0.3, box.top() + box.height() * 0.3));
    p.setPen(QPen(color, 1.0));
    p.drawLine(QPointF(box.left() + box.width() * 0.25, box.bottom() - box.height() * 0.2),
               QPointF(box.right() - box.width() * 0.25, box.bottom() - box.height() * 0.2));
    p.restore();
}

// The letter icon of the size rows: an "A" at the given font size.
QvMenuIcon letterIcon(double size)
{
    // The size is captured by value because the menu calls this painter after letterIcon has
    // returned.
    return [size](QPainter& p, const QRectF& box, const QColor& color) {
        QFont f = p.font();
        // setPixelSize takes whole pixels, so a fraction in the size is dropped.
        f.setPixelSize(int(size));
        f.setWeight(QFont::Bold);
        p.save();
        p.setFont(f);
        p.setPen(color);
        // Text drawn into a rectangle is clipped to it by default. The extra 4 px on each side
        // give the larger letters room beyond the icon box.
        p.drawText(box.adjusted(-4, -4, 4, 4), Qt::AlignCenter, QStringLiteral("A"));
        p.restore();
    };
}

// The value is the key the handlers compare with after the choice; the label is just shown. A key
// changed here must change in its handler too, or the row does nothing.
QvMenuEntry<QString> menuRow(const QString& value, const QString& label, QvMenuIcon icon)
{
    QvMenuEntry<QString> e;
    e.value = value;
    e.label = label;
    e.leading = std::move(icon);
    return e;
}

// Shared by the menus with string keys. The stepper popup has another value type and sets the same
// option itself.
QvPopupOptions<QString> menuOptions()
{
    QvPopupOptions<QString> options;
    options.passthroughOutsideTaps = true;
    return options;
}

// A popup with no rows whose header is the stepper.
Pending<std::optional<bool>> showStepperPopup(QWidget* caller, Scheduler& scheduler, AppLanguage language,
                                              QPointF global, std::function<QWidget*()> stepper)
{
    QvPopupOptions<bool> options;
    options.passthroughOutsideTaps = true;
    // The stepper is made by the callback when the header is built, not when the popup is
    // requested. The select and close arguments stay unnamed because nothing here uses them: a
    // step changes the value without asking the popup to close.
    options.headerBuilder = [stepper](QvPopupOptions<bool>::Select, std::function<void()>) {
        auto* box = new QWidget;
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(10, 6, 10, 6);
        // The layout belongs to box, so adding the stepper also makes box its parent and owner.
        h->addWidget(stepper());
        return box;
    };
    // With no rows to choose from, the bool type is a formality. The callers ignore the answer's
    // value and use it as the sign that the popup has closed.
    return QvPopupMenu::show(QvPopupContext(caller, scheduler, language), std::vector<QvMenuEntry<bool>>{},
                             windowPoint(caller, global), QvSurface::sheet(), options);
}

}  // namespace

// ---------------------------------------------------------------- stepper parts

StepArrow::StepArrow(bool up, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), up_(up), onTap_(std::move(onTap))
{
    setFixedSize(18, 14);
    setCursor(Qt::PointingHandCursor);
}

void StepArrow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::WindowText));
    // The drop arrow of an 18 px icon: a 10 × 5 triangle in the middle of the box.
    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    QPainterPath path;
    // In the 18 × 14 box the centre is (9, 7), so the triangle runs from x 4 to 14 and from y 4.5
    // to 9.5. Both directions fill the same area, with the tip at the top or at the bottom.
    if (up_) {
        path.moveTo(cx - 5, cy + 2.5);
        path.lineTo(cx + 5, cy + 2.5);
        path.lineTo(cx, cy - 2.5);
    } else {
        path.moveTo(cx - 5, cy - 2.5);
        path.lineTo(cx + 5, cy - 2.5);
        path.lineTo(cx, cy + 2.5);
    }
    path.closeSubpath();
    p.drawPath(path);
}

// The step happens on the press, without waiting for the release. The accepted event is not passed
// on to the parent widget.
void StepArrow::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (onTap_)
        onTap_();
}

// Keys that pressFocusedControl does not take go to QWidget, so they can still reach the parent.
void StepArrow::keyPressEvent(QKeyEvent* e)
{
    if (!pressFocusedControl(e, onTap_))
        QWidget::keyPressEvent(e);
}

// The initial value is clamped without a call to onChanged, so opening a stepper on a value
// outside its range edits nothing until an arrow is clicked. min must not exceed max, as
// std::clamp requires.
FormStepper::FormStepper(int initial, int min, int max, std::function<QString(int)> text,
                         std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent),
      value_(std::clamp(initial, min, max)),
      min_(min),
      max_(max),
      text_(std::move(text)),
      onChanged_(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Uses the member text_, since the parameter has already been moved from at this point.
    label_ = new QLabel(text_(value_), this);
    QFont f = label_->font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    label_->setFont(f);
    row->addWidget(label_);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The lambdas read value_ at each click, so repeated clicks count on from the latest value.
    up_ = new StepArrow(true, [this] { set(value_ + 1); }, this);
    down_ = new StepArrow(false, [this] { set(value_ - 1); }, this);
    column->addWidget(up_);
    column->addWidget(down_);
    row->addLayout(column);
}

// Takes a wanted value and keeps it within the range. At 99 in a range of 2 to 99, the up arrow
// asks for 100, which is clamped to 99; nothing has changed, so the callback is not called and no
// edit is made.
void FormStepper::set(int v)
{
    const int clamped = std::clamp(v, min_, max_);
    if (clamped == value_)
        return;
    // Value and label are updated before the callback, so it finds the stepper already in its new
    // state.
    value_ = clamped;
    label_->setText(text_(value_));
    if (onChanged_)
        onChanged_(clamped);
}

// Shows 4 as "4×" and runs from 2 to 99. A bar whose count is below 2 is shown as "2×", and its
// first possible change is to 3.
FormStepper* makeRepeatCountStepper(int initialCount, std::function<void(int)> onChanged)
{
    return new FormStepper(initialCount, 2, 99, [](int n) { return QString::number(n) + QChar(0x00D7); },
                           std::move(onChanged));
}

// Shows the passes of a first ending as a range from the first: 1 gives "1." and 3 gives "1.–3.".
// The count runs from 1 to 8, and an initial 0 starts at 1.
FormStepper* makeVoltaPassStepper(int initialPasses, std::function<void(int)> onChanged)
{
    return new FormStepper(
        std::max(initialPasses, 1), 1, 8,
        [](int k) { return k == 1 ? QStringLiteral("1.") : QStringLiteral("1.\u2013%1.").arg(k); },
        std::move(onChanged));
}

// ---------------------------------------------------------------- popups

Pending<Done> showRepeatCountStepperPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, int bar,
                                          QPointF global)
{
    Pending<Done> done;
    const Song& song = page.song();
    // Must come before the bar is read below. A bar outside the song opens no popup, and the
    // Pending is already fulfilled when the caller gets it.
    if (bar < 0 || bar >= int(song.bars.size())) {
        fulfil(done);
        return done;
    }
    // The handlers below run later, when the page may be closed. The port is a plain pointer that
    // cannot tell, so each use is preceded by a test of this guard.
    QPointer<QObject> guard(page.pageObject());
    SongFormPort* port = &page;
    // The popup's one undo step: pushed at its first change, shared by every later click.
    auto edit = std::make_shared<RepeatCountEdit>(RepeatCountEdit{.bar = bar});
    // Read now and captured as a number, so the header can be built later without going back to
    // the song.
    const int initial = song.bars[size_t(bar)]->repeatCount;
    showStepperPopup(caller, scheduler, page.language(), global,
                     [guard, port, edit, initial] {
                         return makeRepeatCountStepper(initial, [guard, port, edit](int n) {
                             if (guard)
                                 port->setRepeatCount(*edit, n);
                         });
                     })
        .then([guard, port, done](const std::optional<bool>&) {
            // The focus goes back only if the page still exists, but done is fulfilled in both
            // cases.
            if (guard)
                port->reclaimSheetFocus();
            fulfil(done);
        });
    return done;
}

// A menu of a barline or a bracket: one row opens its stepper, "delete" removes it; otherwise the
// sheet gets its focus back.
static Pending<Done> showMenuWithStepper(SongFormPort& page, QWidget* caller, Scheduler& scheduler,
                                         const QvStrings& s, std::vector<QvMenuEntry<QString>> entries,
                                         QPointF global, const QString& stepperRow,
                                         std::function<Pending<Done>(SongFormPort&, QWidget*, Scheduler&)> openStepper,
                                         std::function<void(SongFormPort&)> remove)
{
    Pending<Done> done;
    QPointer<QObject> guard(page.pageObject());
    SongFormPort* port = &page;
    // The caller is needed a second time, when the stepper opens after the menu has answered, so
    // it is tracked in a QPointer in the meantime.
    QPointer<QWidget> from(caller);
    Scheduler* clock = &scheduler;
    QvPopupMenu::show(QvPopupContext(caller, scheduler, s.language), std::move(entries), windowPoint(caller, global),
                      QvSurface::sheet(), menuOptions())
        .then([guard, port, from, clock, stepperRow, openStepper, remove, done](const std::optional<QString>& chosen) {
            if (!guard) {
                fulfil(done);
                return;
            }
            // A menu dismissed without a choice gives an empty optional, which equals none of the
            // keys. This branch returns before the focus is reclaimed, because the stepper popup
            // does that when it closes; done waits for that popup as well.
            if (chosen == stepperRow) {
                openStepper(*port, from, *clock).then([done](Done) { fulfil(done); });
                return;
            }
            if (chosen == QStringLiteral("delete"))
                remove(*port);
            // Reached after a deletion and after a dismissal alike.
            port->reclaimSheetFocus();
            fulfil(done);
        });
    return done;
}

Pending<Done> showBarlineMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, int bar,
                                   Barline barline, QPointF global)
{
    // The bracket's selection is cleared before the barline is selected, so the two are not marked
    // together while the menu is open.
    page.setSelectedVolta(std::nullopt);
    page.setSelectedBarline(bar);
    const QvStrings s(page.language());
    std::vector<QvMenuEntry<QString>> entries;
    entries.push_back(menuRow(QStringLiteral("delete"), s.deleteBarline(barline), deleteIcon));
    // A barline without a repeat end gets just the delete row; the stepper key passed below then
    // matches no row.
    if (isRepeatEndSide(barline)) {
        // The index is tested before the bar is read. Outside the song the label falls back to 2,
        // the lowest count the stepper offers.
        const int count = bar >= 0 && bar < int(page.song().bars.size()) ? page.song().bars[size_t(bar)]->repeatCount
                                                                         : 2;
        entries.push_back(menuRow(QStringLiteral("repeatCount"), s.repeatCountLabel(count), repeatIcon));
    }
    // Both lambdas run after this function has returned, so bar and position are captured by
    // value. The stepper opens at the same point as the menu.
    return showMenuWithStepper(
        page, caller, scheduler, s, std::move(entries), global, QStringLiteral("repeatCount"),
        [bar, global](SongFormPort& p, QWidget* from, Scheduler& clock) {
            return showRepeatCountStepperPopup(p, from, clock, bar, global);
        },
        [bar](SongFormPort& p) { p.handleBarlineDelete(bar); });
}

// Works like the repeat count popup, but is given the bracket group itself instead of a bar index,
// so there is no range to test first.
Pending<Done> showVoltaPassStepperPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler,
                                        const VoltaPair& pair, QPointF global)
{
    Pending<Done> done;
    QPointer<QObject> guard(page.pageObject());
    SongFormPort* port = &page;
    // Follows the group as its passes change; its first change is the popup's one undo step.
    auto edit = std::make_shared<VoltaPassEdit>(VoltaPassEdit{.pair = pair});
    // Taken before any change, so the stepper starts at the count the group had when the popup was
    // requested.
    const int initial = firstEndingPassCount(pair);
    showStepperPopup(caller, scheduler, page.language(), global,
                     [guard, port, edit, initial] {
                         return makeVoltaPassStepper(initial, [guard, port, edit](int n) {
                             if (guard)
                                 port->setVoltaPasses(*edit, n);
                         });
                     })
        .then([guard, port, done](const std::optional<bool>&) {
            if (guard)
                port->reclaimSheetFocus();
            fulfil(done);
        });
    return done;
}

Pending<Done> showVoltaMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, const VoltaPair& pair,
                                 QPointF global)
{
    page.setSelectedVolta(pair);
    const QvStrings s(page.language());
    // Calling front() on an empty vector is undefined, so a group without endings is labelled as
    // if its first ending had pass 1.
    const std::vector<int> passes = pair.endings.empty() ? std::vector<int>{1} : pair.endings.front().passes;
    std::vector<QvMenuEntry<QString>> entries;
    entries.push_back(
        menuRow(QStringLiteral("passes"), s.voltaFirstEndingPassesLabel(voltaEndingLabel(passes, 1)), repeatIcon));
    entries.push_back(menuRow(QStringLiteral("delete"), s.deleteVoltaPair(), deleteIcon));
    // The lambdas capture a copy of the pair, because the caller's object behind the reference may
    // be gone by the time a row is chosen.
    return showMenuWithStepper(
        page, caller, scheduler, s, std::move(entries), global, QStringLiteral("passes"),
        [pair, global](SongFormPort& p, QWidget* from, Scheduler& clock) {
            return showVoltaPassStepperPopup(p, from, clock, pair, global);
        },
        // The group stays selected after a deletion from the menu.
        [pair](SongFormPort& p) { p.handleVoltaDelete(pair); });
}

// Has its own answer handler instead of showMenuWithStepper, since its rows act on the page
// directly and none opens a stepper.
Pending<Done> showSectionMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, int bar,
                                   QPointF global)
{
    Pending<Done> done;
    // Tested before the selection is set and the bar is read, so a bad index leaves the page
    // untouched.
    if (bar < 0 || bar >= int(page.song().bars.size())) {
        fulfil(done);
        return done;
    }
    page.setSelectedSection(bar);
    const QvStrings s(page.language());
    const SectionLabelSize current = page.song().bars[size_t(bar)]->sectionLabelSize;
    // The row of the current size gets two spaces and a check mark after its label. With medium
    // set, the small and large rows stay unmarked. The letter sizes 10, 13 and 16 make the icons
    // grow with the choice.
    const auto sizeEntry = [&](SectionLabelSize size, const QString& value, const QString& label, double letter) {
        const QString mark = size == current ? QStringLiteral("  \u2713") : QString();
        return menuRow(value, label + mark, letterIcon(letter));
    };
    std::vector<QvMenuEntry<QString>> entries;
    entries.push_back(sizeEntry(SectionLabelSize::small, QStringLiteral("size-small"), s.freeTextSizeSmall(), 10));
    entries.push_back(sizeEntry(SectionLabelSize::medium, QStringLiteral("size-medium"), s.freeTextSizeMedium(), 13));
    entries.push_back(sizeEntry(SectionLabelSize::large, QStringLiteral("size-large"), s.freeTextSizeLarge(), 16));
    entries.push_back(QvMenuEntry<QString>::divider());
    entries.push_back(menuRow(QStringLiteral("edit"), s.editSectionLabel(), editIcon));
    entries.push_back(menuRow(QStringLiteral("delete"), s.deleteSectionLabel(), deleteIcon));
    QPointer<QObject> guard(page.pageObject());
    SongFormPort* port = &page;
    QvPopupMenu::show(QvPopupContext(caller, scheduler, s.language), std::move(entries), windowPoint(caller, global),
                      QvSurface::sheet(), menuOptions())
        .then([guard, port, bar, done](const std::optional<QString>& chosen) {
            // Without a page there is nothing to change or focus, but the caller still gets its
            // answer.
            if (!guard) {
                fulfil(done);
                return;
            }
            SongFormPort& form = *port;
            // These keys must match the ones given to the rows above. A dismissed menu matches
            // none of them and goes straight on to the focus.
            if (chosen == QStringLiteral("size-small"))
                form.setSectionLabelSize(bar, SectionLabelSize::small);
            else if (chosen == QStringLiteral("size-medium"))
                form.setSectionLabelSize(bar, SectionLabelSize::medium);
            else if (chosen == QStringLiteral("size-large"))
                form.setSectionLabelSize(bar, SectionLabelSize::large);
            else if (chosen == QStringLiteral("edit"))
                port->setEditingSection(bar);
            else if (chosen == QStringLiteral("delete")) {
                // The label is deleted first and then its selection cleared, unlike the volta
                // menu, which keeps its group selected.
                form.handleSectionDelete(bar);
                port->setSelectedSection(std::nullopt);
            }
            port->reclaimSheetFocus();
            fulfil(done);
        });
    return done;
}

// Asks without acting: the answer is true for the delete row and false for a dismissal, and the
// removal is left to the caller. The page is used only for its language before the menu opens, so
// the handler needs no guard.
Pending<bool> showMarkerMenuPopup(SongFormPort& page, QWidget* caller, Scheduler& scheduler, MarkerKind kind,
                                  QPointF global)
{
    const QvStrings s(page.language());
    std::vector<QvMenuEntry<QString>> entries;
    entries.push_back(menuRow(QStringLiteral("delete"), s.deleteMarker(kind), deleteIcon));
    Pending<bool> chosen;
    QvPopupMenu::show(QvPopupContext(caller, scheduler, s.language), std::move(entries), windowPoint(caller, global),
                      QvSurface::sheet(), menuOptions())
        .then([chosen](const std::optional<QString>& row) { fulfil(chosen, row == QStringLiteral("delete")); });
    return chosen;
}

// Returns the choice as an action and changes nothing on the page itself. An empty optional means
// the menu was dismissed, so callers must tell it apart from the remove action.
Pending<std::optional<FreeTextMenuAction>> showFreeTextMenuPopup(SongFormPort& page, QWidget* caller,
                                                                  Scheduler& scheduler, FreeTextSize current,
                                                                  bool chordTextblock, QPointF global)
{
    const QvStrings s(page.language());
    const auto sizeEntry = [&](FreeTextSize size, const QString& value, const QString& label, double letter) {
        const QString mark = size == current ? QStringLiteral("  \u2713") : QString();
        return menuRow(value, label + mark, letterIcon(letter));
    };
    std::vector<QvMenuEntry<QString>> entries;
    entries.push_back(sizeEntry(FreeTextSize::small, QStringLiteral("size-small"), s.freeTextSizeSmall(), 10));
    entries.push_back(sizeEntry(FreeTextSize::medium, QStringLiteral("size-medium"), s.freeTextSizeMedium(), 13));
    entries.push_back(sizeEntry(FreeTextSize::large, QStringLiteral("size-large"), s.freeTextSizeLarge(), 16));
    entries.push_back(QvMenuEntry<QString>::divider());
    // Both variants share the key "delete" and so answer with the same remove action. Label and
    // icon alone differ: for a chord textblock the row offers to restore the chord.
    if (chordTextblock)
        entries.push_back(menuRow(QStringLiteral("delete"), s.freeTextRestoreChord(), menuIcon(MenuIconShape::arrowWest)));
    else
        entries.push_back(menuRow(QStringLiteral("delete"), s.chordDelete(), deleteIcon));
    Pending<std::optional<FreeTextMenuAction>> chosen;
    QvPopupMenu::show(QvPopupContext(caller, scheduler, s.language), std::move(entries), windowPoint(caller, global),
                      QvSurface::sheet(), menuOptions())
        .then([chosen](const std::optional<QString>& row) {
            // Stays empty unless a key matches, which is how a dismissal reaches the caller.
            std::optional<FreeTextMenuAction> action;
            if (row == QStringLiteral("size-small"))
                action = FreeTextMenuAction::sizeSmall;
            else if (row == QStringLiteral("size-medium"))
                action = FreeTextMenuAction::sizeMedium;
            else if (row == QStringLiteral("size-large"))
                action = FreeTextMenuAction::sizeLarge;
            else if (row == QStringLiteral("delete"))
                action = FreeTextMenuAction::remove;
            fulfil(chosen, action);
        });
    return chosen;
}
