#include "app/sheet/manual_notes_hint_view.h"

#include "app/sheet/sheet_canvas.h"

#include <QMouseEvent>
#include <QToolTip>

ManualNotesHintInput::ManualNotesHintInput(SheetCanvas* canvas, Services services)
    : QObject(canvas),
      canvas_(canvas),
      services_(std::move(services)),
      pointer_(*services_.scheduler,
               ManualNotesHintPointer::Callbacks{
                   .showTooltip =
                       [this](QPointF sheet) {
                           const QPoint at = canvas_->toWidget(QRectF(sheet, QSizeF())).topLeft().toPoint();
                           QToolTip::showText(canvas_->mapToGlobal(at),
                                              services_.tooltipText ? services_.tooltipText() : QString(), canvas_);
                       },
                   .hideTooltip = [] { QToolTip::hideText(); },
                   .openHelp =
                       [this](int bar) {
                           if (services_.openHelp)
                               services_.openHelp(bar);
                       },
               })
{
    canvas_->installEventFilter(this);
}

ManualNotesHintInput::~ManualNotesHintInput()
{
    if (pointer_.tooltipShown())
        QToolTip::hideText();
}

bool ManualNotesHintInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != canvas_)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::Leave) {
        pointer_.leave();
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto* m = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonRelease) {
        // The release of a press taken here is no tap on the sheet.
        const bool taken = pressed_ && m->button() == Qt::LeftButton;
        pressed_ = pressed_ && !taken;
        return taken;
    }
    if (services_.standAside && services_.standAside()) {
        pointer_.leave();
        return false;
    }
    const QPointF sheet = canvas_->toSheet(m->position());
    const std::optional<int> bar = manualNotesHintAt(canvas_->page(), sheet);
    if (type == QEvent::MouseMove) {
        pointer_.hover(m->buttons() == Qt::NoButton ? bar : std::nullopt, sheet);
        return false;
    }
    if (m->button() != Qt::LeftButton || !pointer_.press(bar))
        return false;
    pressed_ = true;
    return true;
}
