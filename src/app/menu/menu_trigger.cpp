/*
 * Shows one menu's title in the bar and runs its popup. setMenu stores the entries; open turns
 * them into rows whose number encodes the entry's position, and when the popup ends, the chosen
 * number is run against a copy of the entries from the opening. The MenuLeiste hears when a
 * trigger opens and when its popup has ended, and gets the pointer moves and arrow keys that lead
 * to another menu. popupEntries and headerBuilder serve both the real popup and the tutorial's
 * picture of it.
 */
#include "app/menu/menu_trigger.h"

#include "theme/qv_colors.h"
#include "theme/qv_surface.h"
#include "widgets/scaled_bar.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Sizes at scale 1, multiplied by the scale at each use.
constexpr double kTriggerHeight = 24.0;
constexpr double kTriggerPadX = 10.0;
constexpr double kHintPadX = 12.0;
constexpr double kHintPadY = 6.0;

// The row carries only what is shown, plus the number that comes back when it is chosen.
QvMenuEntry<int> popupRow(const MenuEntry& e, int value)
{
    QvMenuEntry<int> row;
    row.value = value;
    row.label = e.label;
    row.shortcut = e.shortcut;
    row.enabled = !e.disabled;
    row.tooltip = e.tooltip;
    return row;
}

} // namespace

MenuTrigger::MenuTrigger(Scheduler& scheduler, QWidget* parent, MenuLeiste& leiste)
    : MenuBarPart(parent), scheduler_(scheduler), leiste_(leiste)
{
    // Undone by abmelden in the destructor.
    leiste_.enrol(this);
    refreshCursor();
}

MenuTrigger::~MenuTrigger()
{
    // A popup still open stays until it ends; its choice then finds no trigger and runs nothing.
    leiste_.abmelden(this);
}

void MenuTrigger::setMenu(MenuTriggerData data, HeaderBuilder stepper)
{
    // Both comparisons need the old data_, so they come before the move. A change inside a filled
    // menu needs no repaint.
    const bool relabel = data.label != data_.label;
    const bool greyed = data.entries.empty() != data_.entries.empty();
    data_ = std::move(data);
    stepper_ = std::move(stepper);
    refreshCursor();
    // The title, greyed while the menu is empty, is all the trigger shows of its menu.
    if (relabel)
        updateGeometry();
    if (relabel || greyed)
        update();
}

void MenuTrigger::setMnemonic(std::optional<int> position)
{
    if (position == mnemonic_)
        return;
    mnemonic_ = position;
    update();
}

void MenuTrigger::setShowMnemonic(bool show)
{
    if (show == showMnemonic_)
        return;
    showMnemonic_ = show;
    update();
}

std::vector<QvMenuEntry<int>> MenuTrigger::popupEntries() const
{
    std::vector<QvMenuEntry<int>> rows;
    // i counts dividers too, so each number matches the position in data_.entries: for an entry, a
    // divider and another entry, the second entry gets menuValueOf(2).
    for (int i = 0; i < int(data_.entries.size()); ++i) {
        const MenuEntry& e = data_.entries[std::size_t(i)];
        if (e.separator) {
            rows.push_back(QvMenuEntry<int>::divider());
            continue;
        }
        if (e.submenu.empty()) {
            rows.push_back(popupRow(e, menuValueOf(i)));
            continue;
        }
        // An entry with a submenu gets no number of its own; its rows carry both positions, i and
        // j.
        QvMenuEntry<int> parent;
        parent.label = e.label;
        parent.enabled = !e.disabled;
        parent.tooltip = e.tooltip;
        for (int j = 0; j < int(e.submenu.size()); ++j) {
            const MenuEntry& sub = e.submenu[std::size_t(j)];
            parent.submenu.push_back(sub.separator ? QvMenuEntry<int>::divider()
                                                   : popupRow(sub, submenuValueOf(i, j)));
        }
        rows.push_back(std::move(parent));
    }
    return rows;
}

std::function<QWidget*(QvPopupOptions<int>::Select, std::function<void()>)> MenuTrigger::headerBuilder() const
{
    // A stepper goes before a hint, and a menu with neither gets an empty function, hence no
    // header. The builders copy what they need, so they do not depend on this trigger.
    if (data_.stepper && stepper_)
        return [stepper = stepper_](QvPopupOptions<int>::Select, std::function<void()>) { return stepper(); };
    if (data_.hint)
        return [hint = *data_.hint](QvPopupOptions<int>::Select, std::function<void()>) {
            return static_cast<QWidget*>(new MenuHintHeader(hint));
        };
    return {};
}

QWidget* MenuTrigger::tutorialPicture(QWidget* parent) const
{
    if (!enabled())
        return nullptr;
    return QvPopupMenu::showcase<int>(popupEntries(), headerBuilder(), scale(), QvSurface::chrome(), parent);
}

std::optional<QRectF> MenuTrigger::screenRect() const
{
    // Nothing while the trigger is hidden or has no area; open() then refuses as well.
    if (!isVisible() || width() <= 0 || height() <= 0)
        return std::nullopt;
    return QRectF(mapToGlobal(QPointF(0, 0)), QSizeF(size()));
}

void MenuTrigger::open(bool fromKeyboard)
{
    if (!enabled() || !screenRect())
        return;
    QWidget* host = window();
    // The trigger's lower left corner in the window's coordinates: one at x 120 in a bar of 24 px
    // at the window's top gives (120, 24).
    const QPointF below(mapTo(host, QPoint(0, height())));
    leiste_.triggerOpens(this);
    MenuLeiste* leiste = &leiste_;
    // The popup can outlive the trigger, so its callbacks check this pointer. The MenuLeiste is
    // held by a plain pointer and must outlive the popup.
    QPointer<MenuTrigger> self(this);
    QvPopupOptions<int> options;
    options.scale = scale();
    options.headerBuilder = headerBuilder();
    options.fromKeyboard = fromKeyboard;
    // The function that closes the popup is kept for schliessen() until the popup ends.
    options.onReady = [self](std::function<void()> close) {
        if (self)
            self->close_ = std::move(close);
    };
    options.onBarrierHover = [leiste](QPointF screenPos) { leiste->ueberfahren(screenPos); };
    // The arrows the menu has no use for move to the neighbouring menu.
    options.onPassedKey = [leiste](int key, Qt::KeyboardModifiers modifiers) {
        // Arrow keys carry the keypad modifier on macOS and on the number pad, so it is ignored;
        // Shift, Ctrl or Alt with an arrow does not change the menu.
        if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (key == Qt::Key_Left)
            return leiste->weiter(-1);
        if (key == Qt::Key_Right)
            return leiste->weiter(+1);
        return false;
    };
    // The open popup keeps the entries it was opened with.
    const std::vector<MenuEntry> entries = data_.entries;
    QvPopupMenu::show<int>(QvPopupContext(this, scheduler_, language()), popupEntries(), below, QvSurface::chrome(),
                           std::move(options))
        .then([self, leiste, entries](const std::optional<int>& value) {
            if (!self)
                return;
            // Cleared before the command runs, so a command that leads to setInputs(), and so to
            // schliessen(), finds nothing left to close.
            self->close_ = nullptr;
            leiste->nichtMehrOffen(self.data());
            // No value means that the popup ended without a choice. The number is a position in
            // the entries of the opening; if the recent files changed meanwhile, the same position
            // in data_ could be another command.
            if (!value || !runMenuValue(entries, *value))
                return;
            // Checked again, because the command may have destroyed the trigger, for instance by
            // closing the window.
            if (self && self->afterAction_)
                self->afterAction_();
        });
}

void MenuTrigger::schliessen()
{
    if (close_) {
        // Closing may end the popup during the call, which clears close_; the copy keeps the
        // running function alive.
        const auto close = close_;
        close();
    }
}

QFont MenuTrigger::labelFont() const
{
    QFont f = font();
    f.setPointSizeF(11.0 * scale());
    f.setWeight(QFont::Medium);
    return f;
}

QSize MenuTrigger::sizeHint() const
{
    const QFontMetricsF fm(labelFont());
    // The plain title is measured, since the ampersands added in paintEvent are not drawn as extra
    // characters. A title of 31.4 px at scale 1 gives 51.4, rounded up to 52.
    return QSize(int(std::ceil(fm.horizontalAdvance(data_.label) + 2.0 * kTriggerPadX * scale())),
                 int(std::lround(kTriggerHeight * scale())));
}

void MenuTrigger::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (hovered() && enabled())
        p.fillRect(rect(), QvColors::accentLight());
    p.setFont(labelFont());
    p.setPen(enabled() ? QvColors::menuText() : QvColors::textSecondary());
    // Title and position are set separately, so the position is checked against the present title.
    const bool underline = showMnemonic_ && mnemonic_ && *mnemonic_ >= 0 && *mnemonic_ < data_.label.size();
    if (!underline) {
        // Without the mnemonic flag, ampersands in the title are drawn as they stand.
        p.drawText(rect(), Qt::AlignCenter, data_.label);
        return;
    }
    QString marked = data_.label;
    // With Qt::TextShowMnemonic, an ampersand underlines the character after it, so one goes in
    // front of the letter.
    marked.insert(*mnemonic_, u'&');
    // Every other ampersand of the title stays an ampersand.
    for (qsizetype i = marked.size() - 1; i >= 0; --i) {
        // Going backwards, an insertion does not shift the positions still to come. "A & B" with
        // position 4 becomes "A & &B" and then "A && &B", drawn as the title with its B
        // underlined.
        if (marked[i] == u'&' && i != *mnemonic_)
            marked.insert(i, u'&');
    }
    p.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, marked);
}

void MenuTrigger::refreshCursor()
{
    setCursor(enabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---- MenuHintHeader ------------------------------------------------------------------------------

MenuHintHeader::MenuHintHeader(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text))
{
    // The header is only text and takes no clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QFont MenuHintHeader::textFont() const
{
    QFont f = font();
    // The scale is asked for at each call and not kept from the constructor, because headerBuilder
    // makes the header without a parent.
    f.setPointSizeF(12.0 * QvBarScale::of(this));
    return f;
}

QSize MenuHintHeader::sizeHint() const
{
    const double s = QvBarScale::of(this);
    const QFontMetricsF fm(textFont());
    return QSize(int(std::ceil(fm.horizontalAdvance(text_) + 2.0 * kHintPadX * s)),
                 int(std::ceil(fm.height() + 2.0 * kHintPadY * s)));
}

void MenuHintHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(textFont());
    p.setPen(QvColors::text());
    const double s = QvBarScale::of(this);
    // Only the side padding is taken off; the vertical padding is already in the height from
    // sizeHint, and the text is centred in it.
    p.drawText(QRectF(rect()).adjusted(kHintPadX * s, 0, -kHintPadX * s, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}
