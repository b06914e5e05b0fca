#pragma once

#include "base/pending.h"
#include "model/bar_timing.h"
#include "model/edits/bar_form_edits.h"

#include <optional>
#include <vector>

// The modal dialogs of the sheet's form editing, as the page state opens them; the views implement
// them, tests answer through FakeSheetDialogs.
class SheetDialogPort {
public:
    virtual ~SheetDialogPort() = default;
    // The signature chosen from the bar on (1-based bar number in the title), or none on Cancel.
    virtual Pending<std::optional<TimeSig>> showTimeSigDialog(int barNumber, TimeSig initial) = 0;
    // True to cut what no longer fits and apply, false on Cancel.
    virtual Pending<bool> showTimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow) = 0;
    // What the hint of a bar's own notes explains; true when "Remove own notes" was chosen, false when
    // it closed otherwise.
    virtual Pending<bool> showManualNotesHelp() = 0;
};

// Notes what was asked and leaves the answers to the test.
class FakeSheetDialogs : public SheetDialogPort {
public:
    Pending<std::optional<TimeSig>> showTimeSigDialog(int barNumber, TimeSig initial) override
    {
        timeSigAsked.push_back({barNumber, initial});
        timeSigAnswers.emplace_back();
        return timeSigAnswers.back();
    }
    Pending<bool> showTimeSigCutDialog(const std::vector<bar_form::TimeSigOverflow>& overflow) override
    {
        cutAsked.push_back(overflow);
        cutAnswers.emplace_back();
        return cutAnswers.back();
    }
    Pending<bool> showManualNotesHelp() override
    {
        manualNotesHelpAnswers.emplace_back();
        return manualNotesHelpAnswers.back();
    }

    struct TimeSigAsk {
        int barNumber;
        TimeSig initial;
    };
    std::vector<TimeSigAsk> timeSigAsked;
    std::vector<Pending<std::optional<TimeSig>>> timeSigAnswers;
    std::vector<std::vector<bar_form::TimeSigOverflow>> cutAsked;
    std::vector<Pending<bool>> cutAnswers;
    std::vector<Pending<bool>> manualNotesHelpAnswers;
};
