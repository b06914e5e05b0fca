/*
 * Holds a label from activate until complete. State and label change together before the
 * notification; a blank label leaves a running placement untouched.
 */
#include "shell/section_mode_controller.h"

void SectionModeController::activate(const QString& label)
{
    const QString trimmed = label.trimmed();
    if (trimmed.isEmpty())
        return;
    label_ = trimmed;
    state_ = SectionModeState::placing;
    notify();
}

void SectionModeController::complete()
{
    if (state_ == SectionModeState::idle)
        return;
    state_ = SectionModeState::idle;
    label_.reset();
    notify();
}
