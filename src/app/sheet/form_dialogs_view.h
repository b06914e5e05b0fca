#pragma once

#include "settings/app_language.h"
#include "sheet/state/sheet_dialog_port.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QvDialogButton;
class StepArrow;

// A value right-aligned in a 30 px box with an up and a down arrow beside it.
class TimeSigStepper : public QWidget {
public:
    TimeSigStepper(int value, std::function<void()> onUp, std::function<void()> onDown, QWidget* parent = nullptr);
    void setValue(int value);
    QString text() const { return label_->text(); }
    StepArrow* upArrow() const { return up_; }
    StepArrow* downArrow() const { return down_; }

private:
    QLabel* label_;
    StepArrow* up_;
    StepArrow* down_;
};

// Numerator and denominator of the signature from a bar on. The numerator runs 1 … 32, the
// denominator through the powers of two 1 … 16.
// The content of a dialog card over the window: Set answers the signature shown, Cancel none.
class TimeSigDialog : public QWidget {
public:
    TimeSigDialog(int barNumber, TimeSig initial, AppLanguage language,
                  std::function<void(std::optional<TimeSig>)> onAnswer, QWidget* parent = nullptr);

    TimeSig chosen() const { return {num_, den_}; }
    TimeSigStepper* numerator() const { return numStepper_; }
    TimeSigStepper* denominator() const { return denStepper_; }
    QvDialogButton* cancelButton() const { return cancel_; }
    QvDialogButton* applyButton() const { return apply_; }

private:
    int num_;
    int den_;
    TimeSigStepper* numStepper_;
    TimeSigStepper* denStepper_;
    QvDialogButton* cancel_;
    QvDialogButton* apply_;
};

// What no longer fits the shorter bars: the first six bars, then how many more; Cancel or cut. The
// content of a dialog card over the window: the cut answers true, Cancel false.
class TimeSigCutDialog : public QWidget {
public:
    static constexpr int kListedBars = 6;

    TimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow, AppLanguage language,
                     std::function<void(bool cut)> onAnswer, QWidget* parent = nullptr);
    // The body, the bar lines and the closing line as shown.
    QStringList lines() const;
    QvDialogButton* cancelButton() const { return cancel_; }
    QvDialogButton* confirmButton() const { return confirm_; }

private:
    QStringList lines_;
    QvDialogButton* cancel_;
    QvDialogButton* confirm_;
};

// The sheet's form dialogs as dialog cards over the given widget's window, inside it like every
// dialog of the program, so that the keys go back to where they were (mostly the sheet) when one
// closes; each answers once, when it closes (Escape, a click on the veil or Cancel answer as Cancel).
class QtSheetDialogs : public SheetDialogPort {
public:
    QtSheetDialogs(QWidget* parent, std::function<AppLanguage()> language)
        : parent_(parent), language_(std::move(language))
    {
    }
    Pending<std::optional<TimeSig>> showTimeSigDialog(int barNumber, TimeSig initial) override;
    Pending<bool> showTimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow) override;
    Pending<bool> showManualNotesHelp() override;

private:
    QPointer<QWidget> parent_;
    std::function<AppLanguage()> language_;
};
