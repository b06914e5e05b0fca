#include "settings/held_settings_save.h"

#include <utility>

HeldSettingsSave::HeldSettingsSave(SaveFn save) : save_(std::move(save)) {}

HeldSettingsSave::~HeldSettingsSave() { release(); }

HeldSettingsSave::SaveFn HeldSettingsSave::saveFn()
{
    return [this](const AppSettings& settings) { save(settings); };
}

void HeldSettingsSave::save(const AppSettings& settings)
{
    if (held_) {
        pending_ = settings;
        return;
    }
    save_(settings);
}

void HeldSettingsSave::release()
{
    held_ = false;
    if (!pending_)
        return;
    const AppSettings settings = std::move(*pending_);
    pending_.reset();
    save_(settings);
}
