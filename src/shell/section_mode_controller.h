#pragma once

#include "base/observable.h"

#include <QString>

#include <optional>

enum class SectionModeState { idle, placing };

// Placing a section label: the song toolbar's popup chooses the label, the next bar clicked on the
// sheet receives it.
class SectionModeController : public Observable {
public:
    SectionModeState state() const { return state_; }
    // The trimmed label to place; none while idle.
    const std::optional<QString>& label() const { return label_; }

    // A blank label is ignored. Choosing another label while placing notifies again.
    void activate(const QString& label);
    void complete();

private:
    SectionModeState state_ = SectionModeState::idle;
    std::optional<QString> label_;
};
