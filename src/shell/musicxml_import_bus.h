#pragma once

#include "shell/tab_request_bus.h"
#include "base/pending.h"

#include <QString>

#include <optional>
#include <utility>

// The path of a MusicXML file that the main window asks a tab's sheet to import.
class MusicXmlImportBus : public TabRequestBus {
public:
    ~MusicXmlImportBus() override { release(); }

    const std::optional<QString>& path() const { return path_; }

    // The answer completes with true once the sheet has read the file and takes its song, before it
    // puts it in place; with false when it does not: the file was refused, or the request replaced
    // before anyone took it. As with an open (SongIoBus::requestOpenPath), whoever must act before
    // the song is in place passes an answer it already waits on. Returns the answer.
    Pending<bool> requestImport(const QString& path, Pending<bool> imported = Pending<bool>())
    {
        endOpenEdits();
        release();
        path_ = path;
        imported_ = imported;
        notify();
        return imported;
    }
    void consume()
    {
        path_.reset();
        imported_.reset();
    }
    // The path and the answer to give, taken in one step.
    std::optional<std::pair<QString, Pending<bool>>> take()
    {
        if (!path_)
            return std::nullopt;
        std::pair<QString, Pending<bool>> request{std::move(*path_), imported_.value_or(Pending<bool>())};
        consume();
        return request;
    }

private:
    void release()
    {
        if (imported_)
            fulfil(*std::exchange(imported_, std::nullopt), false);
    }

    std::optional<QString> path_;
    std::optional<Pending<bool>> imported_;
};
