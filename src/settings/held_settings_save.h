#pragma once

#include "settings/app_settings.h"

#include <functional>
#include <optional>

// Holds the settings writes of the start until the window is on the screen. The start changes a few
// settings while the window is made (the zoom fitted to it, the sound switches of a new song), and
// each write is a file written whole with its disk syncs; none of them is needed for the first frame.
// While held, only the newest record is kept; release() writes it once, and from then on every save
// goes straight through. A record still held when this goes is written then, so a program that ends
// before its first frame loses nothing.
class HeldSettingsSave {
public:
    using SaveFn = std::function<void(const AppSettings&)>;

    explicit HeldSettingsSave(SaveFn save);
    ~HeldSettingsSave();
    HeldSettingsSave(const HeldSettingsSave&) = delete;
    HeldSettingsSave& operator=(const HeldSettingsSave&) = delete;

    // The save function to hand to the settings controller; it must not outlive this object.
    SaveFn saveFn();
    void release();

private:
    void save(const AppSettings& settings);

    SaveFn save_;
    bool held_ = true;
    std::optional<AppSettings> pending_;
};
