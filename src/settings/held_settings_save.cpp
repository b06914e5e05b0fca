/*
 * Keeps only the latest settings record and passes it to the save function after a quiet interval,
 * on release(), or at destruction.
 */
#include "settings/held_settings_save.h"

#include <utility>

HeldSettingsSave::HeldSettingsSave(SaveFn save, Scheduler& scheduler) : save_(std::move(save)), scheduler_(scheduler) {}

HeldSettingsSave::~HeldSettingsSave()
{
    quiet_.cancel();
    writePending();
}

HeldSettingsSave::SaveFn HeldSettingsSave::saveFn()
{
    return [this](const AppSettings& settings) { save(settings); };
}

void HeldSettingsSave::save(const AppSettings& settings)
{
    pending_ = settings;
    if (held_)
        return;
    // Each change waits anew: a run of key presses is written once, after the last.
    quiet_ = scheduler_.after(kQuiet, [this] {
        quiet_.release();
        writePending();
    });
}

void HeldSettingsSave::release()
{
    held_ = false;
    writePending();
}

void HeldSettingsSave::writePending()
{
    if (!pending_)
        return;
    // Taken out and cleared before the call, so a record handed in while save_ runs stays pending
    // instead of being wiped afterwards.
    const AppSettings settings = std::move(*pending_);
    pending_.reset();
    save_(settings);
}
