/*
 * Runs the settings dialog, whose card is built anew when the tab changes or one of the observed
 * sources reports a change. rebuild() gets the current tab's entries from tabEntries(), has
 * buildContent(), buildEntry() and buildControl() turn them into widgets, and carries scroll
 * position, keyboard focus and hovered row over to the new card. The controls' callbacks write to
 * the settings, and the change notice that follows brings the next card. Tab and position live in
 * frame_, outside the card, so they outlast it. Once the overlay has closed, closedOnce_ stops
 * further rebuilds and the pending result is fulfilled.
 */
#include "app/dialogs/settings_dialog_view.h"

#include "app/dialogs/chord_types_dialog_view.h"
#include "app/dialogs/dialog_parts.h"
#include "app/dialogs/settings_controls_view.h"
#include "app/dialogs/settings_row_view.h"
#include "audio/audio_output_device_port.h"
#include "base/scheduler.h"
#include "base/status_overlay_controller.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/midi_input_port.h"
#include "shell/print_mode_controller.h"
#include "shell/settings_dialog/settings_picks.h"
#include "theme/qv_colors.h"
#include "widgets/check_box.h"
#include "widgets/dropdown_button.h"
#include "widgets/focus_ring.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>


namespace {

// The card's content width: the panel less 16 px on each side, where the scrolled rows' hover
// highlights reach into the 24-px margins of everything else.
constexpr int kScrollWidth = int(settings_dialog::kPanelWidth) - 2 * 16;

// Climbs the parents because the keyboard may be held by an inner part of a field, such as the
// line edit inside a spin box. A null widget gives false.
bool isInsideTextField(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
            return true;
    }
    return false;
}

// The dialog's own key handling: Enter activates the control that has the keyboard (a button is
// clicked, a dropdown opens), is left to a text field, and otherwise closes the dialog.
class SettingsOverlay : public QvOverlayDialog {
public:
    using QvOverlayDialog::QvOverlayDialog;
    std::function<void()> onEnter;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, so that one is masked out; Enter with Ctrl,
        // Shift or Alt goes to the base class.
        if (!enter || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            QvOverlayDialog::keyPressEvent(e);
            return;
        }
        e->accept();
        QWidget* focus = QApplication::focusWidget();
        // When the overlay itself has the keyboard, or something outside it does, the key falls
        // through to onEnter.
        if (focus && focus != this && isAncestorOf(focus)) {
            if (isInsideTextField(focus))
                return;
            if (auto* button = qobject_cast<QAbstractButton*>(focus)) {
                // A disabled button still uses up the key, so Enter on it doesn't close the dialog
                // by surprise.
                if (button->isEnabled())
                    button->click();
                return;
            }
            if (auto* box = qobject_cast<QComboBox*>(focus)) {
                box->showPopup();
                return;
            }
        }
        if (onEnter)
            onEnter();
    }
};

// A dropdown in the scrolled body leaves the mouse wheel to the scrolling.
class WheelToScroll : public QObject {
public:
    WheelToScroll(QScrollArea* scroll, QObject* parent) : QObject(parent), scroll_(scroll) {}

protected:
    // Sends the wheel event to the body's scroll bar and returns true, which keeps it from the
    // dropdown, where it would change the chosen item. Once the scroll area is gone, events pass
    // untouched.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel || !scroll_)
            return false;
        QCoreApplication::sendEvent(scroll_->verticalScrollBar(), e);
        return true;
    }

private:
    QPointer<QScrollArea> scroll_;
};

// The tab labels above a thin line.
class SettingsTabBar : public QWidget {
public:
    explicit SettingsTabBar(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The line takes the bottom pixel, which the tab row's bottom margin of 1 leaves free.
        p.fillRect(QRectF(0, height() - 1, width(), 1), QvColors::borderMid());
    }
};

// A path or a file's name, shortened with an ellipsis past maxWidth (the whole as its tooltip); or,
// where none is set, the program's own text in its place, dimmed and italic, always whole: the row
// makes room for it.
QLabel* elidedLabel(const QString& text, int maxWidth, bool programText, QWidget* parent)
{
    QLabel* label = qvDialogText(QString(), 12, parent, {.muted = programText});
    label->setWordWrap(false);
    QFont f = label->font();
    f.setItalic(programText);
    label->setFont(f);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (programText) {
        label->setText(text);
        return label;
    }
    // Measured with the font as finally set; the text would be cut at the wrong place if the font
    // changed afterwards.
    const QFontMetrics fm(f);
    label->setText(fm.elidedText(text, Qt::ElideRight, maxWidth));
    label->setToolTip(text);
    label->setMaximumWidth(maxWidth);
    return label;
}

// The stretch in front takes all spare width and so pushes the widget to the right edge.
QHBoxLayout* rightAligned(QWidget* w)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(w);
    return row;
}

QvMiniButton* miniButton(const settings_dialog::MiniButton& b, const QString& key, QWidget* parent)
{
    auto* button = new QvMiniButton(b.label, b.onTap, parent);
    // rebuild() finds a control again by its object name to give it the keyboard back, so the key
    // must be the same from one card to the next.
    button->setObjectName(key);
    return button;
}

// The hint under a row's label; its music symbols drawn larger when asked.
QWidget* hintView(const settings_dialog::Row& row, QWidget* parent)
{
    using namespace settings_dialog;
    QLabel* hint = qvDialogText(row.hint, 11, parent, {.muted = true});
    if (!row.largeMusicSymbols)
        return hint;
    QString html;
    for (const HintRun& run : musicSymbolRuns(row.hint)) {
        // The text becomes part of HTML, so a "<" in the hint has to be escaped or it would be
        // read as markup.
        const QString text = run.text.toHtmlEscaped();
        html += run.musicSymbols ? QStringLiteral("<span style=\"font-size:18px\">") + text + QStringLiteral("</span>")
                                 : text;
    }
    hint->setTextFormat(Qt::RichText);
    hint->setText(html);
    return hint;
}

// The two buttons get names of their own because they, not the stepper, hold the keyboard. For key
// "x", a press of "x/plus" that changes the settings replaces the card, and the focus returns to
// the new "x/plus".
QvSizeStepper* stepperView(const settings_dialog::Stepper& s, const QString& key, QWidget* parent)
{
    auto* stepper = new QvSizeStepper(s.value, s.onChanged, s.unit, s.step, s.boxWidth, parent);
    stepper->setObjectName(key);
    stepper->minusButton()->setFocusPolicy(Qt::TabFocus);
    stepper->minusButton()->setObjectName(key + QStringLiteral("/minus"));
    stepper->plusButton()->setFocusPolicy(Qt::TabFocus);
    stepper->plusButton()->setObjectName(key + QStringLiteral("/plus"));
    return stepper;
}

// A column of controls standing flush right.
QWidget* rightColumn(QWidget* parent, QVBoxLayout** layout)
{
    // Hands back the box and, through the pointer, its layout; callers fill the layout with rows
    // and return the box.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    *layout = column;
    return box;
}

} // namespace

// Sets up the overlay, then the subscriptions, then the first card, and opens last, so the card
// has its content when it is first placed. The print mode, MIDI, output, picks and status services
// may be null; settings and scheduler are references and must outlive the dialog.
QvSettingsDialog::QvSettingsDialog(QWidget* window, const SettingsDialogServices& services,
                                   const SettingsDialogRequest& request)
    : services_(services),
      request_(request),
      printMode_(request.printMode),
      midi_(request.midi),
      window_(window),
      frame_(request.initialTab, services.settings.settings().noteInputScheme)
{
    using namespace settings_dialog;
    QvDialogPlacement placement;
    placement.maxWidth = int(kPanelWidth);
    placement.margin = 0;
    placement.maxHeight = [this](int h) {
        // overlay_ is null until the overlay has been constructed; a request made before that
        // counts the width as 0.
        const QSizeF window(overlay_ ? overlay_->width() : 0, h);
        return int(std::floor(frame_.heightLimit(window, services_.settings.settings())));
    };
    // Asks frame_ afresh on each layout, which is why a relayout() is enough to move the card
    // during a drag.
    placement.topLeft = [this](QSize w) {
        const QPointF at = frame_.resolvedPosition(QSizeF(w), services_.settings.settings());
        return QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
    };
    auto* overlay = new SettingsOverlay(window, true, std::move(placement));
    overlay->setObjectName(QStringLiteral("qvSettingsDialog"));
    overlay->onEnter = [this] { close(); };
    overlay_ = overlay;
    // Ties this object's life to the overlay's: it is deleted along with it, and
    // showSettingsDialog() needn't keep a pointer.
    setParent(overlay_);
    // The card's parts bring their own margins, as the scrolled rows stand further out than the
    // rest.
    overlay_->column()->setContentsMargins(0, 0, 0, 0);
    ring_ = overlay_->focusRing();
    overlay_->onClosed = [this] {
        // Set first, so that whatever the closing message or the fulfilled result sets off can't
        // start another rebuild.
        closedOnce_ = true;
        if (services_.status && window_) {
            if (const std::optional<QString> message = frame_.closingMessage(
                    services_.settings.settings(), QvStrings(services_.settings.settings().language)))
                services_.status->show(*message, false, std::chrono::seconds(7));
        }
        fulfil(closed_);
    };
    connect(&services_.settings, &Observable::changed, this, [this] { rebuild(); });
    if (printMode_)
        connect(printMode_, &Observable::changed, this, [this] { rebuild(); });
    if (midi_)
        connect(midi_, &Observable::changed, this, [this] { rebuild(); });
    if (services_.output)
        connect(&services_.output->device(), &Observable::changed, this, [this] { rebuild(); });
    if (services_.picks) {
        // Done before connecting, so a problem left from an earlier time is dropped without
        // calling rebuild() before the first card.
        services_.picks->forgetSoundFontProblem();
        connect(&services_.picks->soundFontProblem(), &Observable::changed, this, [this] { rebuild(); });
    }
    rebuild();
    // The dialog itself has the keyboard: Enter closes it, Tab goes to the first tab.
    overlay_->open(overlay_);
    // selectTab() refreshes MIDI on a switch to the audio tab; a dialog that opens there needs its
    // own request.
    if (frame_.tabIndex() == int(Tab::audio))
        refreshMidiSoon();
}

// Searches the current card only, so a key of another tab gives null. The result is valid until
// the next rebuild.
QvSettingsRow* QvSettingsDialog::row(const QString& key) const
{
    if (!content_)
        return nullptr;
    for (QvSettingsRow* r : content_->findChildren<QvSettingsRow*>()) {
        if (r->property("rowKey").toString() == key)
            return r;
    }
    return nullptr;
}

void QvSettingsDialog::close()
{
    if (!overlay_ || closedOnce_)
        return;
    // A field that commits its text on losing the focus does so here, while the overlay is still
    // open and closedOnce_ is false.
    if (QWidget* focus = QApplication::focusWidget(); focus && overlay_->isAncestorOf(focus))
        focus->clearFocus();
    overlay_->close();
}

void QvSettingsDialog::selectTab(int index)
{
    using namespace settings_dialog;
    // A tap on the tab already shown keeps the card and its scroll position.
    if (index == frame_.tabIndex())
        return;
    frame_.selectTab(index);
    rebuild();
    if (index == int(Tab::audio))
        refreshMidiSoon();
}

void QvSettingsDialog::refreshMidiSoon()
{
    using namespace settings_dialog;
    // Once, after the tab's first frame, and only while it is still shown.
    midiRefresh_ = services_.scheduler.after(std::chrono::milliseconds(0), [this] {
        // The task is running now, so its handle is let go before anything else.
        midiRefresh_.release();
        if (!closedOnce_ && frame_.tabIndex() == int(Tab::audio) && midi_)
            midi_->refresh();
    });
}

// Moves the card by a new layout alone, without rebuild(), so the grip under the pointer stays the
// same widget throughout the drag.
void QvSettingsDialog::panUpdate(QPointF delta)
{
    if (!window_)
        return;
    frame_.panUpdate(delta, QSizeF(overlay_->size()));
    overlay_->relayout();
}

void QvSettingsDialog::panEnd()
{
    // If this changes the settings, rebuild() runs inside the call and puts a new grip into grip_,
    // so the line below reaches the grip now shown.
    frame_.panEnd(services_.settings);
    if (grip_)
        grip_->setDragging(false);
}

void QvSettingsDialog::askReset()
{
    if (!window_)
        return;
    // The answer may come after this dialog has gone, so the callback captures the controller and
    // not the dialog.
    AppSettingsController& settings = services_.settings;
    confirmResetDefaults(window_, QvStrings(settings.settings().language)).then([&settings](bool reset) {
        if (reset)
            settings.resetToDefaults();
    });
}

void QvSettingsDialog::rebuild()
{
    using namespace settings_dialog;
    // The rebuilding_ flag turns away a nested call, for instance when moving the focus makes a
    // field commit and the settings report a change halfway through.
    if (!overlay_ || closedOnce_ || rebuilding_)
        return;
    rebuilding_ = true;
    const AppSettings& a = services_.settings.settings();
    const QvStrings s(a.language);

    // What the new card takes over from the old one.
    QWidget* focus = QApplication::focusWidget();
    // The focus is carried over only if it was inside the old card. Held elsewhere, say by the
    // overlay itself, it is left alone.
    const bool focusInCard = content_ && focus && content_->isAncestorOf(focus);
    const QString focusKey = focusInCard ? focus->objectName() : QString();
    // Kept only while the tab stays the same; builtTab_ still names the old card's tab here, so a
    // new tab starts at 0.
    const int scroll = scroll_ && builtTab_ == frame_.tabIndex() ? scroll_->verticalScrollBar()->value() : 0;
    // A new row under a resting pointer is told that it is hovered, so the highlight doesn't
    // depend on the mouse moving again.
    QString hoveredRow;
    if (content_) {
        for (QvSettingsRow* r : content_->findChildren<QvSettingsRow*>()) {
            if (r->hovered())
                hoveredRow = r->property("rowKey").toString();
        }
    }

    // The card follows the scheme of the moment.
    QPalette pal = overlay_->card()->palette();
    pal.setColor(QPalette::WindowText, QvColors::text());
    pal.setColor(QPalette::Text, QvColors::text());
    overlay_->card()->setPalette(pal);

    TabInputs in{.settings = services_.settings,
                 .printMode = printMode_,
                 .midi = midi_,
                 .outputDevice = services_.output ? services_.output->device().get() : std::nullopt,
                 .showChordTypes = {},
                 .chooseProjectFolder = {},
                 .choosePresetsFolder = {},
                 .chooseStartPreset = {},
                 .chooseSoundFont = {},
                 .resetSoundFont = {},
                 .soundFontProblem = {}};
    in.showChordTypes = [this] {
        // The language is read when the button is pressed, not when the card is built.
        if (window_)
            showChordTypesDialog(window_, QvStrings(services_.settings.settings().language));
    };
    // The callbacks hold the plain pointer, so the picks service has to outlive the dialog.
    if (settings_dialog::SettingsPicks* picks = services_.picks) {
        in.chooseProjectFolder = [picks] { picks->chooseProjectFolder(); };
        in.choosePresetsFolder = [picks] { picks->choosePresetsFolder(); };
        in.chooseStartPreset = [picks] { picks->chooseStartPreset(); };
        in.chooseSoundFont = [picks] { picks->chooseSoundFont(); };
        in.resetSoundFont = [picks] { picks->resetSoundFont(); };
        in.soundFontProblem = picks->soundFontProblem().get();
    } else {
        // The choosers get callbacks that do nothing rather than empty ones, since a settings
        // button given an empty callback is disabled. resetSoundFont stays empty.
        in.chooseProjectFolder = in.choosePresetsFolder = in.chooseStartPreset = in.chooseSoundFont = [] {};
    }

    QPointer<QWidget> old = content_;
    content_ = buildContent(in, s, hoveredRow);
    overlay_->column()->addWidget(content_);
    if (old)
        overlay_->column()->removeWidget(old);
    // Layout comes before scrolling: a scroll bar clamps to its range, so an offset of 300 set
    // while the range is still 0 would end at 0.
    overlay_->relayout();
    content_->layout()->activate();
    if (scroll_) {
        if (QWidget* body = scroll_->widget())
            body->resize(scroll_->viewport()->width(), body->heightForWidth(scroll_->viewport()->width()));
        scroll_->verticalScrollBar()->setValue(scroll);
    }
    if (focusInCard) {
        // Falls back to the overlay when the control has no name, is missing from the new card or
        // is disabled; the keyboard then stays in the dialog and Enter closes it.
        QWidget* again = focusKey.isEmpty() ? nullptr : content_->findChild<QWidget*>(focusKey);
        (again && again->isEnabled() ? again : static_cast<QWidget*>(overlay_))->setFocus(Qt::OtherFocusReason);
        if (again && scroll_ && scroll_->isAncestorOf(again))
            scroll_->ensureWidgetVisible(again, 8, 8);
    }
    if (old) {
        // This call often comes from a control inside the old card, for example a checkbox whose
        // callback changed the settings. Deleting the card at once would destroy that control
        // while its handler is still running, so it is hidden now and deleted by the event loop.
        old->hide();
        old->deleteLater();
    }
    // Updated only now because the scroll position above is judged against the previous tab.
    builtTab_ = frame_.tabIndex();
    // The control that had the ring belongs to the old card, so the ring has to look up the focus
    // again.
    ring_->refresh();
    overlay_->update();
    rebuilding_ = false;
}

// Stacks grip, title, tabs, scrolled body and buttons. Only the body has a stretch factor, so it
// absorbs what the height limit takes away and the other parts stay in view.
QWidget* QvSettingsDialog::buildContent(const settings_dialog::TabInputs& in, const QvStrings& s, const QString& hoveredRow)
{
    using namespace settings_dialog;
    auto* content = new QWidget(overlay_->card());
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    // The last two callbacks both run panEnd(), so a drag that breaks off is stored and
    // un-highlighted like one that finishes.
    auto* grip = new QvDragHandle(
        {[this](QPointF) {
             frame_.panStart();
             if (grip_)
                 grip_->setDragging(true);
         },
         [this](QPointF delta) { panUpdate(delta); }, [this] { panEnd(); }, [this] { panEnd(); }},
        content);
    // A rebuild can happen in the middle of a drag; the new grip then takes on the dragging look
    // from frame_.
    grip->setDragging(frame_.dragging());
    grip->setObjectName(QStringLiteral("settingsGrip"));
    grip_ = grip;
    column->addWidget(grip);

    QLabel* title = qvDialogText(s.settingsTitle(), 17, content, {.bold = true});
    title->setObjectName(QStringLiteral("settingsTitle"));
    title->setContentsMargins(24, 2, 24, 8);
    column->addWidget(title);

    auto* tabs = new SettingsTabBar(content);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(12, 0, 24, 1);
    tabRow->setSpacing(0);
    // The order must match the Tab enum, because the position in this array is the index that
    // selectTab() and tabEntries() receive.
    const QString labels[kTabCount] = {s.settingsTabGeneral(), s.settingsTabPrint(), s.settingsTabAppearance(),
                                       s.settingsTabAudio()};
    for (int i = 0; i < kTabCount; ++i) {
        auto* tab = new QvSettingsTabButton(labels[i], i == frame_.tabIndex(), [this, i] { selectTab(i); }, tabs);
        tab->setObjectName(QStringLiteral("tab/") + QString::number(i));
        tabRow->addWidget(tab);
    }
    tabRow->addStretch(1);
    auto* tabMargin = new QHBoxLayout;
    tabMargin->setContentsMargins(0, 0, 0, 0);
    tabMargin->addWidget(tabs);
    column->addLayout(tabMargin);
    column->addSpacing(10);

    auto* scroll = new QvDialogScroll(kScrollWidth, content);
    scroll_ = scroll;
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("settingsBody"));
    auto* entries = new QVBoxLayout(body);
    entries->setContentsMargins(0, 0, 0, 4);
    entries->setSpacing(0);
    for (const Entry& entry : tabEntries(frame_.tabIndex(), in, s)) {
        if (QWidget* w = buildEntry(entry, s, hoveredRow, body))
            entries->addWidget(w);
    }
    // Takes up the spare height of a short tab, so its rows stay together at the top.
    entries->addStretch(1);
    scroll->setContent(body);
    auto* scrollMargin = new QHBoxLayout;
    // 16 px on each side plus kScrollWidth make up the panel's full width.
    scrollMargin->setContentsMargins(16, 0, 16, 0);
    scrollMargin->addWidget(scroll);
    column->addLayout(scrollMargin, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 14, 24, 0);
    auto* reset = new QvDialogButton(s.settingsReset(), [this] { askReset(); }, false, content);
    reset->setFocusPolicy(Qt::TabFocus);
    reset->setObjectName(QStringLiteral("button/reset"));
    auto* closeButton = new QvDialogButton(s.reverbClose(), [this] { close(); }, true, content);
    closeButton->setFocusPolicy(Qt::TabFocus);
    closeButton->setObjectName(QStringLiteral("button/close"));
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    column->addLayout(buttons);

    // The filter belongs to the card and goes with it. It is installed once the entries exist,
    // since findChildren() sees only the dropdowns already built.
    auto* wheel = new WheelToScroll(scroll, content);
    for (QvDropdownBase* d : body->findChildren<QvDropdownBase*>())
        d->installEventFilter(wheel);
    return content;
}

// Turns one entry into a widget by trying the kinds in turn. Row is fetched last with std::get,
// which throws for any other kind, so a new kind of entry needs its own branch above it.
QWidget* QvSettingsDialog::buildEntry(const settings_dialog::Entry& entry, const QvStrings& s, const QString& hoveredRow,
                                      QWidget* parent)
{
    using namespace settings_dialog;
    if (const auto* header = std::get_if<SectionHeader>(&entry))
        return new QvSectionHeader(header->title, header->first, parent);
    if (const auto* note = std::get_if<TextNote>(&entry)) {
        QLabel* text = qvDialogText(note->text, 12, parent, {.muted = true});
        text->setContentsMargins(QvSettingsRow::kPadX, 6, QvSettingsRow::kPadX, 6);
        return text;
    }
    if (const auto* status = std::get_if<MidiStatus>(&entry)) {
        auto* line = new QWidget(parent);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(QvSettingsRow::kPadX, 0, QvSettingsRow::kPadX, 4);
        row->setSpacing(10);
        QLabel* text = qvDialogText(status->text, 12, line);
        text->setObjectName(QStringLiteral("audio.midiStatus"));
        QPalette pal = text->palette();
        // Accent when connected, muted danger colour when failed, and the secondary text colour
        // for any other tone.
        pal.setColor(QPalette::WindowText, status->tone == MidiStatus::Tone::connected ? QvColors::accent()
                                           : status->tone == MidiStatus::Tone::failed  ? QvColors::dangerMuted()
                                                                                        : QvColors::textSecondary());
        text->setPalette(pal);
        row->addWidget(text, 1);
        row->addWidget(miniButton(status->refresh, QStringLiteral("audio.midiStatus/refresh"), line), 0, Qt::AlignTop);
        return line;
    }
    const Row& r = std::get<Row>(entry);
    QvSettingsRow::Parts parts;
    parts.label = r.label;
    parts.hint = hintView(r, parent);
    parts.control = buildControl(r, parent);
    parts.wide = r.shape == RowShape::wide;
    parts.alignToTitle = r.shape == RowShape::standard;
    parts.mayRiseAboveTop = mayRiseAboveTop(r.control);
    if (r.below) {
        // This one row's lower text is a summary of keys and is allowed the full width.
        const bool summary = r.key == QStringLiteral("general.noteInputScheme");
        QLabel* below = qvDialogText(*r.below, 11, parent, {.muted = true});
        below->setObjectName(r.key + QStringLiteral("/below"));
        parts.below = below;
        // The key summary spans the row; an explanation keeps clear of the control column.
        parts.belowClearOfControl = !summary;
    }
    auto* row = new QvSettingsRow(parts, services_.scheduler, r.key == hoveredRow, parent);
    // row() and the hover carry-over in rebuild() identify a row by this property.
    row->setProperty("rowKey", r.key);
    Q_UNUSED(s);
    return row;
}

// Builds the control of a row by its kind. A single control is named by the row's key and the
// parts of a compound one by key, slash and part; these names must be unique within the card and
// stable, as the focus is restored by them. RadioColumn is the last kind and is fetched unchecked
// by a branch, so a new kind must be handled before it.
QWidget* QvSettingsDialog::buildControl(const settings_dialog::Row& r, QWidget* parent)
{
    using namespace settings_dialog;
    const QString& key = r.key;
    if (const auto* box = std::get_if<Checkbox>(&r.control)) {
        auto* check = new QvCheckBox(box->value, box->onChanged, parent);
        check->setObjectName(key);
        return check;
    }
    if (const auto* d = std::get_if<Dropdown>(&r.control)) {
        std::vector<QvDropdownItem<int>> items;
        // An item's value is its position in labels, and this position is what onChosen receives.
        for (int i = 0; i < int(d->labels.size()); ++i)
            items.push_back({i, d->labels[size_t(i)], QIcon()});
        QvDropdownBase::Look look;
        look.style = QvTextStyle{QvColors::text(), 9.0, 1.2};
        look.dropdownColor = QvColors::menuDropdownBg();
        if (!d->emptyText.isEmpty())
            look.hint = d->emptyText;
        look.spalte = true;
        look.itemsMayShorten = d->namesMayShorten;
        const std::function<void(int)> chosen = d->onChosen;
        auto* dropdown = new QvDropdownButton<int>(
            d->selected, std::move(items),
            [chosen](std::optional<int> index) {
                // No index means that nothing was chosen, and the settings stay as they are.
                if (index && chosen)
                    chosen(*index);
            },
            look, parent);
        dropdown->setFocusPolicy(Qt::TabFocus);
        dropdown->setObjectName(key);
        if (!d->previews.empty())
            dropdown->setItemDelegate(new QvNoteStyleMenuDelegate(dropdown, d->previews));
        return dropdown;
    }
    if (const auto* stepper = std::get_if<Stepper>(&r.control))
        return stepperView(*stepper, key, parent);
    if (const auto* steppers = std::get_if<StepperColumn>(&r.control)) {
        QVBoxLayout* column = nullptr;
        QWidget* box = rightColumn(parent, &column);
        for (const LabelledStepper& line : steppers->lines) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addStretch(1);
            QLabel* label = qvDialogText(line.label, 12, box);
            label->setWordWrap(false);
            // One width for all lines, so the labels start at the same place above each other.
            label->setFixedWidth(70);
            row->addWidget(label);
            // The names nest: line "a" of key "x" gives "x/a", and its buttons "x/a/minus" and
            // "x/a/plus".
            row->addWidget(stepperView(line.stepper, key + u'/' + line.key, box));
            column->addLayout(row);
        }
        return box;
    }
    if (const auto* mini = std::get_if<MiniButton>(&r.control))
        return miniButton(*mini, key, parent);
    if (const auto* flags = std::get_if<LanguageFlags>(&r.control)) {
        auto* box = new QWidget(parent);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (const LanguageChoice& choice : languageChoices()) {
            // Copied for the lambda, so each flag keeps its own language after the loop has moved
            // on.
            const AppLanguage language = choice.language;
            const std::function<void(AppLanguage)> set = flags->onChosen;
            auto* button = new QvFlagButton(language, choice.name, language == flags->current,
                                            [set, language] { set(language); }, box);
            button->setObjectName(key + u'/' + valueName(language));
            row->addWidget(button);
        }
        return box;
    }
    if (const auto* folder = std::get_if<FolderField>(&r.control)) {
        QVBoxLayout* column = nullptr;
        QWidget* box = rightColumn(parent, &column);
        // A set folder is cut at 220 px with the whole path as tooltip; the text standing in for
        // an unset one is shown in full.
        QLabel* path = elidedLabel(folder->shownText, 220, folder->isEmpty, box);
        path->setObjectName(key + QStringLiteral("/path"));
        column->addLayout(rightAligned(path));
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(6);
        buttons->addStretch(1);
        // The reset button exists only when the entry brings one.
        if (folder->reset)
            buttons->addWidget(miniButton(*folder->reset, key + QStringLiteral("/reset"), box));
        buttons->addWidget(miniButton(folder->choose, key + QStringLiteral("/choose"), box));
        column->addLayout(buttons);
        return box;
    }
    const auto& radios = std::get<RadioColumn>(r.control);
    QVBoxLayout* column = nullptr;
    QWidget* box = rightColumn(parent, &column);
    // Replaces the 4-px spacing of rightColumn(), as the radio lines already have height to spare.
    column->setSpacing(0);
    for (const auto& line : radios.lines) {
        if (const auto* radio = std::get_if<RadioLine>(&line)) {
            auto* button = new QvRadioLine(radio->label, radio->selected, radio->onTap, box);
            button->setObjectName(key + u'/' + radio->key);
            column->addLayout(rightAligned(button));
            continue;
        }
        const auto& preset = std::get<PresetLine>(line);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 2, 0, 4);
        row->setSpacing(6);
        row->addStretch(1);
        // Here factoryDefault marks the program's own text, which is shown italic and whole;
        // another name is cut at 160 px.
        QLabel* name = elidedLabel(preset.name, 160, preset.factoryDefault, box);
        name->setObjectName(key + QStringLiteral("/presetName"));
        row->addWidget(name);
        row->addWidget(miniButton(preset.choose, key + QStringLiteral("/choosePreset"), box));
        column->addLayout(row);
    }
    return box;
}

Pending<Done> showSettingsDialog(QWidget* window, const SettingsDialogServices& services,
                                 const SettingsDialogRequest& request)
{
    // With no window there is nothing to lay the dialog over, so the caller gets a result that is
    // already complete and needn't handle this case apart.
    if (!window)
        return Pending<Done>::completed({});
    // Not deleted here: the constructor has made the dialog a child of its overlay.
    auto* dialog = new QvSettingsDialog(window, services, request);
    return dialog->closed();
}

Pending<bool> confirmResetDefaults(QWidget* window, const QvStrings& s)
{
    Pending<bool> answer;
    auto* d = new QvOverlayDialog(window, false, {360, 24, {}});
    d->setObjectName(QStringLiteral("qvResetConfirm"));
    d->column()->addWidget(qvDialogText(s.settingsResetConfirm(), 13, d->card()));
    d->column()->addSpacing(18);
    // Starts as false and is shared by the Reset button and onClosed, so Cancel or any other way
    // of closing answers false.
    auto chosen = std::make_shared<bool>(false);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = new QvDialogButton(s.lyricsFlyoutCancel(), [d] { d->close(); }, false, d->card());
    // The answer has to be set before close(), because onClosed reads it.
    auto* reset = new QvDialogButton(s.settingsResetConfirmAction(), [d, chosen] {
        *chosen = true;
        d->close();
    }, true, d->card());
    row->addWidget(cancel);
    row->addWidget(reset);
    d->column()->addLayout(row);
    // The one place that fulfils the answer, whichever button was used.
    d->onClosed = [answer, chosen] { fulfil(answer, *chosen); };
    d->open(reset);
    return answer;
}
