#pragma once

#include "base/scheduler.h"
#include "settings/app_settings.h"

#include <functional>
#include <optional>

// Holds the settings writes of the start until the window is on the screen. The start changes a few
// settings while the window is made (the zoom fitted to it, the sound switches of a new song), and
// each write is a file written whole with its disk syncs; none of them is needed for the first frame.
// While held, only the newest record is kept; release() writes it once. From then on a change is
// written once the settings have stood still for kQuiet: the note-entry keys change a setting at every
// press, and a write between the key and its frame would hold the frame up. A record still waiting
// when this goes is written then, so a program that ends before its first frame, or right after a
// change, loses nothing.
class HeldSettingsSave {
public:
    using SaveFn = std::function<void(const AppSettings&)>;
    static constexpr Scheduler::Duration kQuiet{1000};

    HeldSettingsSave(SaveFn save, Scheduler& scheduler);
    ~HeldSettingsSave();
    HeldSettingsSave(const HeldSettingsSave&) = delete;
    HeldSettingsSave& operator=(const HeldSettingsSave&) = delete;

    // The save function to hand to the settings controller; it must not outlive this object.
    SaveFn saveFn();
    void release();

private:
    void save(const AppSettings& settings);
    void writePending();

    SaveFn save_;
    Scheduler& scheduler_;
    bool held_ = true;
    std::optional<AppSettings> pending_;
    Scheduler::Handle quiet_;
};
