/*
 * Shows the state of an update in one overlay dialog and keeps it in step while that state
 * changes. Each change of the port leads to rebuild, which derives the content anew and either
 * updates the present widgets or has build replace them. Buttons and Escape hand their action to
 * the flow, which comes back through finish when the dialog is to end. Closing the overlay then
 * acknowledges the update and fulfils the result. items_ and shown_.items run in parallel, and the
 * casts between them depend on that.
 */
#include "app/dialogs/update_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/url_opener.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "widgets/overlay_dialog.h"
#include "widgets/progress_line.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Whether two contents have the same widgets: then only texts and values change in place.
bool sameShape(const UpdateDialogContent& a, const UpdateDialogContent& b)
{
    // Buttons have to be equal too, because the update in place touches none of them.
    if (a.items.size() != b.items.size() || a.buttons != b.buttons)
        return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        const UpdateDialogItem& x = a.items[i];
        const UpdateDialogItem& y = b.items[i];
        // The kind fixes the widget's class, and muted and small go into a label only when it is
        // made. A new text or progress value alone keeps the shape.
        if (x.kind != y.kind || x.muted != y.muted || x.small != y.small)
            return false;
    }
    return true;
}

} // namespace

QvUpdateDialog::QvUpdateDialog(QWidget* window, UpdatePort& update, AppSettingsController& settings,
                               Scheduler& scheduler, UrlOpener& opener)
    : update_(update),
      settings_(settings),
      scheduler_(scheduler),
      overlay_(new QvOverlayDialog(window, false, {420, 24, {}})),
      flow_(
          update, [this](bool install) { finish(install); }, [&opener](const QUrl& url) { opener.open(url); })
{
    // The overlay owns this object from here on, so the two end together and no caller deletes the
    // dialog.
    setParent(overlay_);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new QvDialogIcon(QvDialogIcon::Kind::download, 18, overlay_->card()));
    title_ = qvDialogText(QString(), 15, overlay_->card(), {.bold = true});
    header->addWidget(title_, 1);
    overlay_->column()->addLayout(header);
    overlay_->column()->addSpacing(14);
    // closed_ is set first, so that a change reported during the acknowledgement no longer
    // rebuilds the card. Without a stored choice the answer is false.
    overlay_->onClosed = [this] {
        closed_ = true;
        flow_.closed();
        update_.acknowledge();
        fulfil(result_, chosen_.value_or(false));
    };
    // Escape acts through the flow like a button; where the shown content has no action for it,
    // nothing happens.
    overlay_->onEscape = [this] {
        if (const std::optional<UpdateDialogAction> action = update_dialog::escapeAction(shown_))
            flow_.act(*action);
    };
    connect(&update_, &Observable::changed, this, [this] { rebuild(); });
    // Filled before opening, since the overlay is given the last button as its first focus.
    rebuild();
    overlay_->open(buttons_.empty() ? nullptr : buttons_.back());
}

// The choice is stored before close, because onClosed reads it. A call after the overlay has
// closed changes nothing.
void QvUpdateDialog::finish(bool install)
{
    if (!overlay_ || !overlay_->isOpen())
        return;
    chosen_ = install;
    overlay_->close();
}

std::vector<QLabel*> QvUpdateDialog::lines() const
{
    std::vector<QLabel*> out;
    for (QWidget* w : items_) {
        if (auto* label = qobject_cast<QLabel*>(w))
            out.push_back(label);
    }
    return out;
}

QvProgressLine* QvUpdateDialog::progress() const
{
    // The kind at the same index in shown_ tells what the widget is, which makes the static cast
    // valid.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (shown_.items[i].kind == UpdateDialogItem::Kind::progress)
            return static_cast<QvProgressLine*>(items_[i]);
    }
    return nullptr;
}

void QvUpdateDialog::rebuild()
{
    if (!overlay_ || closed_)
        return;
    const UpdateDialogContent content = update_dialog::content(update_, QvStrings(settings_.settings().language));
    title_->setText(content.title);
    // body_ is null on the first call, which forces a build even if the content happens to match
    // the empty shown_.
    if (body_ && sameShape(content, shown_)) {
        for (size_t i = 0; i < content.items.size(); ++i) {
            const UpdateDialogItem& item = content.items[i];
            if (item.kind == UpdateDialogItem::Kind::progress)
                static_cast<QvProgressLine*>(items_[i])->setValue(item.value);
            else
                static_cast<QLabel*>(items_[i])->setText(item.text);
        }
        shown_ = content;
        return;
    }
    build(content);
    shown_ = content;
    overlay_->relayout();
    // The keyboard stays in the dialog: on its main button, else on the dialog itself.
    if (overlay_->isOpen()) {
        QWidget* focus = nullptr;
        // A primary button replaces an earlier pick, any other is taken only while there is none.
        // A plain button followed by a primary one gives the primary; two plain ones give the
        // first.
        for (QvDialogButton* b : buttons_) {
            if (b->primary() || !focus)
                focus = b;
        }
        (focus ? focus : static_cast<QWidget*>(overlay_))->setFocus(Qt::OtherFocusReason);
    }
}

void QvUpdateDialog::build(const UpdateDialogContent& content)
{
    // Deleting the two containers deletes the labels, bars and buttons inside them, so the lists
    // of pointers are cleared before they are filled again. On the first call both are null and
    // delete does nothing.
    delete body_;
    delete buttonRow_;
    items_.clear();
    buttons_.clear();
    QWidget* card = overlay_->card();

    body_ = new QWidget(card);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const UpdateDialogItem& item : content.items) {
        QWidget* w = nullptr;
        if (item.kind == UpdateDialogItem::Kind::progress) {
            auto* bar = new QvProgressLine(scheduler_, body_);
            bar->setValue(item.value);
            w = bar;
        } else {
            w = qvDialogText(item.text, item.small ? 11 : 13, body_, {.muted = item.muted});
        }
        column->addWidget(w);
        items_.push_back(w);
    }
    overlay_->column()->addWidget(body_);

    buttonRow_ = new QWidget(card);
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 18, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    // Without buttons the row keeps their height, so that the card does not jump between states.
    row->addStrut(QvDialogButton::heightIn(buttonRow_));
    for (const UpdateDialogButton& b : content.buttons) {
        // Copied, because the content passed in need not live as long as the button.
        const UpdateDialogAction action = b.action;
        auto* button = new QvDialogButton(b.label, [this, action] { flow_.act(action); }, b.primary, buttonRow_);
        row->addWidget(button);
        buttons_.push_back(button);
    }
    overlay_->column()->addWidget(buttonRow_);
}

Pending<bool> showUpdateDialog(QWidget* window, UpdatePort& update, AppSettingsController& settings,
                               Scheduler& scheduler, UrlOpener& opener)
{
    auto* dialog = new QvUpdateDialog(window, update, settings, scheduler, opener);
    return dialog->result();
}
