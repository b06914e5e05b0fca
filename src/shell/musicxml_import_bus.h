#pragma once

#include "shell/in_place_edits.h"

#include <QString>

#include <optional>
#include <utility>

// The path of a MusicXML file that the main window asks a tab's sheet to import.
class MusicXmlImportBus : public TabRequestBus {
public:
    const std::optional<QString>& path() const { return path_; }

    void requestImport(const QString& path)
    {
        endOpenEdits();
        path_ = path;
        notify();
    }
    void consume() { path_.reset(); }
    std::optional<QString> take()
    {
        std::optional<QString> p = std::move(path_);
        consume();
        return p;
    }

private:
    std::optional<QString> path_;
};
