#pragma once

#include "base/observable.h"
#include "io/preset_store.h"

#include <QString>

#include <optional>
#include <vector>

// The presets of the presets folder, for the File menu's presets submenu; one for the whole
// application. The main window sets the folder from the settings and refreshes; the sheet refreshes
// after it saved a preset.
class PresetBus : public Observable {
public:
    explicit PresetBus(const PresetStore& store) : store_(store) {}

    const std::vector<PresetInfo>& presets() const { return presets_; }
    const std::optional<QString>& folderPath() const { return folderPath_; }
    const std::optional<QString>& folderBookmark() const { return folderBookmark_; }

    // Stores the folder without notifying; refresh lists it.
    void setFolder(std::optional<QString> path, std::optional<QString> bookmark);
    // Lists the folder anew and notifies.
    void refresh();

private:
    const PresetStore& store_;
    std::vector<PresetInfo> presets_;
    std::optional<QString> folderPath_;
    std::optional<QString> folderBookmark_;
};
