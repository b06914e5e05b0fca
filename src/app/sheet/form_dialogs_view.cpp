#include "app/sheet/form_dialogs_view.h"

#include "i18n/qv_strings.h"
#include "app/sheet/form_popups_view.h"
#include "app/sheet/manual_notes_help_view.h"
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

TimeSigStepper::TimeSigStepper(int value, std::function<void()> onUp, std::function<void()> onDown, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    label_ = textLabel(QString::number(value), 20, QFont::DemiBold, this);
    label_->setWordWrap(false);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_->setFixedWidth(30);
    row->addWidget(label_);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    up_ = new StepArrow(true, std::move(onUp), this);
    down_ = new StepArrow(false, std::move(onDown), this);
    column->addWidget(up_);
    column->addWidget(down_);
    row->addLayout(column);
}

void TimeSigStepper::setValue(int value) { label_->setText(QString::number(value)); }

TimeSigDialog::TimeSigDialog(int barNumber, TimeSig initial, AppLanguage language, QWidget* parent)
    : QDialog(parent), num_(initial.num), den_(initial.den)
{
    const QvStrings s(language);
    setWindowTitle(s.timeSigDialogTitle(barNumber));
    setMaximumWidth(330);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(6);
    v->addWidget(textLabel(s.timeSigDialogTitle(barNumber), 13, QFont::DemiBold, this));
    v->addWidget(textLabel(s.timeSigDialogHint(), 11, QFont::Normal, this));
    auto* sig = new QHBoxLayout;
    sig->setSpacing(8);
    sig->addStretch(1);
    numStepper_ = new TimeSigStepper(
        num_,
        [this] {
            num_ = numUp(num_);
            numStepper_->setValue(num_);
        },
        [this] {
            num_ = numDown(num_);
            numStepper_->setValue(num_);
        },
        this);
    denStepper_ = new TimeSigStepper(
        den_,
        [this] {
            den_ = denUp(den_);
            denStepper_->setValue(den_);
        },
        [this] {
            den_ = denDown(den_);
            denStepper_->setValue(den_);
        },
        this);
    sig->addWidget(numStepper_);
    sig->addWidget(textLabel(QStringLiteral("/"), 20, QFont::Normal, this));
    sig->addWidget(denStepper_);
    sig->addStretch(1);
    v->addLayout(sig);
    cancel_ = new QvDialogButton(s.lyricsFlyoutCancel(), [this] { reject(); }, false, this);
    apply_ = new QvDialogButton(s.timeSigApply(), [this] { accept(); }, true, this);
    v->addLayout(buttonRow(cancel_, apply_));
}

TimeSigCutDialog::TimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow, AppLanguage language,
                                   QWidget* parent)
    : QDialog(parent)
{
    const QvStrings s(language);
    setWindowTitle(s.timeSigCutTitle());
    setMaximumWidth(380);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 12);
    v->setSpacing(6);
    v->addWidget(textLabel(s.timeSigCutTitle(), 13, QFont::DemiBold, this));
    lines_ << s.timeSigCutBody(int(overflow.size()));
    for (size_t i = 0; i < overflow.size() && i < size_t(kListedBars); ++i)
        lines_ << s.timeSigCutLine(overflow[i].bar, overflow[i].chords, overflow[i].notes);
    if (overflow.size() > size_t(kListedBars))
        lines_ << s.timeSigCutMore(int(overflow.size()) - kListedBars);
    for (const QString& line : lines_)
        v->addWidget(textLabel(line, 12, QFont::Normal, this));
    cancel_ = new QvDialogButton(s.lyricsFlyoutCancel(), [this] { reject(); }, false, this);
    confirm_ = new QvDialogButton(s.timeSigCutConfirm(), [this] { accept(); }, true, this);
    v->addLayout(buttonRow(cancel_, confirm_));
}

QStringList TimeSigCutDialog::lines() const { return lines_; }

Pending<std::optional<TimeSig>> QtSheetDialogs::showTimeSigDialog(int barNumber, TimeSig initial)
{
    Pending<std::optional<TimeSig>> answer;
    if (!parent_) {
        answer.complete(std::nullopt);
        return answer;
    }
    auto* dialog = new TimeSigDialog(barNumber, initial, language_(), parent_->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        Pending<std::optional<TimeSig>>(answer).complete(result == QDialog::Accepted
                                                             ? std::optional<TimeSig>(dialog->chosen())
                                                             : std::nullopt);
    });
    dialog->open();
    return answer;
}

Pending<bool> QtSheetDialogs::showTimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow)
{
    Pending<bool> answer;
    if (!parent_) {
        answer.complete(false);
        return answer;
    }
    auto* dialog = new TimeSigCutDialog(overflow, language_(), parent_->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) {
        Pending<bool>(answer).complete(result == QDialog::Accepted);
    });
    dialog->open();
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
    const ManualNotesHelpContent content =
        buildManualNotesHelp(dialog->card(), dialog->column(), language_(), [dialog, chosen](bool remove) {
            *chosen = remove;
            dialog->close();
        });
    dialog->onClosed = [answer, chosen] { Pending<bool>(answer).complete(*chosen); };
    dialog->open(content.close);
    return answer;
}
