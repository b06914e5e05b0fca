#pragma once

#include "base/observable.h"

#include <optional>

enum class AudioExportFormat { wav, midi };

// The File menu's request for a WAV or MIDI export of the active song; one for the whole
// application, carried out by the main window.
class AudioExportBus : public Observable {
public:
    std::optional<AudioExportFormat> pending() const { return pending_; }

    void requestExport(AudioExportFormat format)
    {
        pending_ = format;
        notify();
    }
    void consume() { pending_.reset(); }
    std::optional<AudioExportFormat> take()
    {
        const auto f = pending_;
        consume();
        return f;
    }

private:
    std::optional<AudioExportFormat> pending_;
};
