/*
 * Passes the sheet pages' messages to the window's message bar and shows their fading faces on a
 * see-through layer. The layer keeps each face under an id until removeEntry gets that id: the end
 * of the fade alone removes nothing. Each face runs its own animation, started in its constructor,
 * and repaints as it advances.
 */
#include "app/window/window_ports.h"

#include "widgets/message_bar.h"

#include <QPainter>

void QvMessageBarPort::showMessage(const QString& text, std::chrono::milliseconds duration, bool persistent)
{
    // bar_ becomes null when the bar is destroyed; messages after that are dropped.
    if (bar_)
        bar_->showMessage(text, duration, persistent);
}

void QvMessageBarPort::showRefusal(const QString& text, std::chrono::milliseconds duration)
{
    if (bar_)
        bar_->showRefusal(text, duration);
}

// ---- Overlay

QvWindowOverlay::QvWindowOverlay(Scheduler& scheduler, QWidget* parent) : QWidget(parent), scheduler_(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

int QvWindowOverlay::showSmiley()
{
    const int id = next_++;
    auto* smiley = new QvSmileyEntry(scheduler_, smileyFade, this);
    smiley->setGeometry(rect());
    smiley->show();
    entries_.emplace(id, smiley);
    // The layer was hidden if it was empty; raising it puts it above siblings added since.
    show();
    raise();
    return id;
}

void QvWindowOverlay::removeEntry(int id)
{
    const auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    // The face may already be gone; this then deletes null, which does nothing.
    delete it->second.data();
    entries_.erase(it);
    if (entries_.empty())
        hide();
}

QWidget* QvWindowOverlay::entry(int id) const
{
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.data();
}

void QvWindowOverlay::resizeEvent(QResizeEvent*)
{
    for (const auto& [id, w] : entries_) {
        if (w)
            w->setGeometry(rect());
    }
}

QvSmileyEntry::QvSmileyEntry(Scheduler& scheduler, std::chrono::milliseconds fade, QWidget* parent)
    : QWidget(parent), fade_(scheduler, [this] { update(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    fade_.start(fade);
}

void QvSmileyEntry::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(opacity());
    QFont f = font();
    f.setPixelSize(96);
    f.setUnderline(false);
    f.setStrikeOut(false);
    p.setFont(f);
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("\U0001F600"));
}
