#pragma once

#include "base/pending.h"
#include "i18n/qv_strings.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AudioEnginePort;
class SaveLocationPort;
class StatusOverlayController;

// The window's WAV and MIDI exports of the active song: encode (or render), ask where, write the
// file whole, and tell the user. Nothing in the song or its dirty state changes.
struct AudioExportContext {
    AudioEnginePort& engine;
    SaveLocationPort& dialog;
    StatusOverlayController* status = nullptr;
    // The window's message bar: text and how long it stays.
    std::function<void(const QString&, std::chrono::milliseconds)> showMessage;
    QvStrings strings;
    // The active tab's title and file base name, and the project folder setting.
    QString title;
    std::optional<QString> fileBaseName{};
    std::optional<QString> projectFolder{};
    // False once the window is gone: a late answer then ends quietly.
    std::function<bool()> alive = [] { return true; };
};

namespace audio_export_run {

// Completes once the export has ended, whatever its outcome.
Pending<Done> runMidiExport(const AudioExportContext& context);
Pending<Done> runAudioExport(const AudioExportContext& context);

}  // namespace audio_export_run
