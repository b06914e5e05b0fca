/*
 * Stores the folder and lists it in separate steps; the old list stays until refresh.
 */
#include "shell/preset_bus.h"

#include <utility>

void PresetBus::setFolder(std::optional<QString> path, std::optional<QString> bookmark)
{
    folderPath_ = std::move(path);
    folderBookmark_ = std::move(bookmark);
}

void PresetBus::refresh()
{
    presets_ = store_.list(folderPath_, folderBookmark_);
    notify();
}
