/*
 * Opens three dialog cards over a window and turns the way each one closes into an answer. A show
 * method makes a Pending, puts the content into the card and returns at once. The content's
 * callback stores the choice in a shared variable and closes the card, and the card's onClosed
 * then completes the Pending from that variable. The variable starts at the negative answer, so a
 * card dismissed without a choice answers like Cancel.
 */
#include "app/sheet/form_dialogs_view.h"

#include "i18n/qv_strings.h"
#include "app/sheet/form_popups_view.h"
#include "app/sheet/manual_notes_help_view.h"
#include "model/bar_timing.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel* textLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

// A card for one of the time-signature questions, closed also by Escape and a click beside it.
QvOverlayDialog* formDialogCard(QWidget* over, int maxWidth)
{
    QvDialogPlacement placement;
    placement.maxWidth = maxWidth;
    placement.cornerRadius = 8.0;
    auto* dialog = new QvOverlayDialog(over->window(), true, placement);
    dialog->column()->setContentsMargins(16, 14, 16, 12);
    return dialog;
}

// The stretch comes first, so both buttons sit at the right edge with the primary one last. The
// row has no owner until the caller adds it to a layout.
QHBoxLayout* buttonRow(QvDialogButton* cancel, QvDialogButton* primary)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(primary);
    return row;
}

}  // namespace

// Shows a number but keeps no count: an arrow just calls its callback, and the owner works out the
// next value and hands it back through setValue.
TimeSigStepper::TimeSigStepper(int value, std::function<void()> onUp, std::function<void()> onDown, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    label_ = textLabel(QString::number(value), 20, QFont::DemiBold, this);
    label_->setWordWrap(false);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed width keeps the arrows in place when the number goes from 9 to 10.
    label_->setFixedWidth(30);
    row->addWidget(label_);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    up_ = new StepArrow(true, std::move(onUp), this);
    down_ = new StepArrow(false, std::move(onDown), this);
    // In the dialog the arrows are its only way to a value: Tab reaches them.
    up_->setFocusPolicy(Qt::TabFocus);
    down_->setFocusPolicy(Qt::TabFocus);
    column->addWidget(up_);
    column->addWidget(down_);
    row->addLayout(column);
}

void TimeSigStepper::setValue(int value) { label_->setText(QString::number(value)); }

// num_ and den_ hold the state, the steppers display it. Each arrow first steps its field and then
// writes the result to the label, so chosen() and the screen agree after a click.
TimeSigDialog::TimeSigDialog(int barNumber, TimeSig initial, AppLanguage language,
                             std::function<void(std::optional<TimeSig>)> onAnswer, QWidget* parent)
    : QWidget(parent), num_(initial.num), den_(initial.den)
{
    const QvStrings s(language);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(textLabel(s.timeSigDialogTitle(barNumber), 13, QFont::DemiBold, this));
    v->addWidget(textLabel(s.timeSigDialogHint(), 11, QFont::Normal, this));
    auto* sig = new QHBoxLayout;
    sig->setSpacing(8);
    sig->addStretch(1);
    // The lambdas read numStepper_ through this at click time, so it does not matter that the
    // pointer is assigned after they are created.
    numStepper_ = new TimeSigStepper(
        num_,
        [this] {
            num_ = steppedTimeSigNumerator(num_, 1);
            numStepper_->setValue(num_);
        },
        [this] {
            num_ = steppedTimeSigNumerator(num_, -1);
            numStepper_->setValue(num_);
        },
        this);
    denStepper_ = new TimeSigStepper(
        den_,
        [this] {
            den_ = steppedTimeSigDenominator(den_, 1);
            denStepper_->setValue(den_);
        },
        [this] {
            den_ = steppedTimeSigDenominator(den_, -1);
            denStepper_->setValue(den_);
        },
        this);
    sig->addWidget(numStepper_);
    sig->addWidget(textLabel(QStringLiteral("/"), 20, QFont::Normal, this));
    sig->addWidget(denStepper_);
    sig->addStretch(1);
    v->addLayout(sig);
    cancel_ = new QvDialogButton(s.lyricsFlyoutCancel(), [onAnswer] { onAnswer(std::nullopt); }, false, this);
    // chosen() runs when the button is pressed, so the answer holds the values stepped to by then
    // and not the initial ones.
    apply_ = new QvDialogButton(s.timeSigApply(), [this, onAnswer] { onAnswer(chosen()); }, true, this);
    v->addLayout(buttonRow(cancel_, apply_));
}

TimeSigCutDialog::TimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow, AppLanguage language,
                                   std::function<void(bool cut)> onAnswer, QWidget* parent)
    : QWidget(parent)
{
    const QvStrings s(language);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    v->addWidget(textLabel(s.timeSigCutTitle(), 13, QFont::DemiBold, this));
    lines_ << s.timeSigCutBody(int(overflow.size()));
    // With 8 overflowing bars this lists 6 and the closing line reports 2 more; with exactly 6
    // there is no closing line. The body line above gets the full count in both cases.
    for (size_t i = 0; i < overflow.size() && i < size_t(kListedBars); ++i)
        lines_ << s.timeSigCutLine(overflow[i].bar, overflow[i].chords, overflow[i].notes);
    if (overflow.size() > size_t(kListedBars))
        lines_ << s.timeSigCutMore(int(overflow.size()) - kListedBars);
    for (const QString& line : lines_)
        v->addWidget(textLabel(line, 12, QFont::Normal, this));
    cancel_ = new QvDialogButton(s.lyricsFlyoutCancel(), [onAnswer] { onAnswer(false); }, false, this);
    confirm_ = new QvDialogButton(s.timeSigCutConfirm(), [onAnswer] { onAnswer(true); }, true, this);
    v->addLayout(buttonRow(cancel_, confirm_));
}

QStringList TimeSigCutDialog::lines() const { return lines_; }

Pending<std::optional<TimeSig>> QtSheetDialogs::showTimeSigDialog(int barNumber, TimeSig initial)
{
    Pending<std::optional<TimeSig>> answer;
    // parent_ turns null when its widget is destroyed. The Pending is then completed before it is
    // returned, so the caller gets the Cancel answer instead of waiting for a card that never
    // opens.
    if (!parent_) {
        answer.complete(std::nullopt);
        return answer;
    }
    QvOverlayDialog* dialog = formDialogCard(parent_, 330);
    // Written by the content's callback and read by onClosed, both after this method has returned,
    // hence the shared ownership. It stays empty until Set is pressed, so Escape delivers no
    // signature.
    auto chosen = std::make_shared<std::optional<TimeSig>>();
    auto* content = new TimeSigDialog(
        barNumber, initial, language_(),
        [dialog, chosen](std::optional<TimeSig> sig) {
            *chosen = sig;
            dialog->close();
        },
        dialog->card());
    dialog->column()->addWidget(content);
    // Captures are const in this lambda, so complete() is called on a temporary copy. This relies
    // on copies of a Pending standing for the same answer.
    dialog->onClosed = [answer, chosen] { Pending<std::optional<TimeSig>>(answer).complete(*chosen); };
    // Closing the window sets a signature changed here, as Set does; one left as it was sets nothing.
    dialog->handOver = [content, initial] {
        // The click takes the same path as the user's own: it stores the signature and closes the
        // card.
        if (content->chosen() != initial)
            content->applyButton()->click();
    };
    // Enter sets the signature shown.
    dialog->open(content->applyButton());
    return answer;
}

Pending<bool> QtSheetDialogs::showTimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow)
{
    Pending<bool> answer;
    if (!parent_) {
        answer.complete(false);
        return answer;
    }
    QvOverlayDialog* dialog = formDialogCard(parent_, 380);
    // Stays false until the cut is confirmed, so dismissing the card never answers true.
    auto cut = std::make_shared<bool>(false);
    auto* content = new TimeSigCutDialog(
        overflow, language_(),
        [dialog, cut](bool yes) {
            *cut = yes;
            dialog->close();
        },
        dialog->card());
    dialog->column()->addWidget(content);
    dialog->onClosed = [answer, cut] { Pending<bool>(answer).complete(*cut); };
    // The keyboard rests on the button drawn as the default, which Enter presses.
    dialog->open(content->confirmButton());
    return answer;
}

Pending<bool> QtSheetDialogs::showManualNotesHelp()
{
    Pending<bool> answer;
    if (!parent_) {
        answer.complete(false);
        return answer;
    }
    QvDialogPlacement placement;
    placement.maxWidth = 460;
    placement.cornerRadius = 8.0;
    // Only a decision: a click on the veil or Escape closes it like Close.
    auto* dialog = new QvOverlayDialog(parent_->window(), true, placement);
    dialog->column()->setContentsMargins(24, 20, 24, 14);
    dialog->column()->setSpacing(0);
    auto chosen = std::make_shared<bool>(false);
    // buildManualNotesHelp is given the column to fill, so no content widget is added here. Its
    // close member goes to open(), where the two time-signature cards pass their confirming
    // button.
    const ManualNotesHelpContent content =
        buildManualNotesHelp(dialog->card(), dialog->column(), language_(), [dialog, chosen](bool remove) {
            *chosen = remove;
            dialog->close();
        });
    dialog->onClosed = [answer, chosen] { Pending<bool>(answer).complete(*chosen); };
    dialog->open(content.close);
    return answer;
}
