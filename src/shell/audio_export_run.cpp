/*
 * Exports the engine's current song as MIDI or WAV. Each format makes its bytes in its own way,
 * then both share one path that asks for a location, writes the file and reports the outcome. The
 * result completes with Done on cancel, on an empty song and on a reported write error too, so it
 * tells the caller that the export has ended, not that a file exists.
 */
#include "shell/audio_export_run.h"

#include "base/status_overlay_controller.h"
#include "io/atomic_write.h"
#include "io/file_error.h"
#include "io/file_names.h"
#include "io/midi_export.h"
#include "shell/file_error_text.h"
#include "audio/audio_engine_port.h"
#include "shell/save_location_port.h"

#include <QFileInfo>

#include <memory>

namespace audio_export_run {

namespace {

constexpr std::chrono::milliseconds kMessage{4000};
constexpr std::chrono::milliseconds kSaved{3000};

// One bar with a chord or a note is enough; a song without bars, or with only empty ones, gives
// false.
bool hasSomethingToPlay(const Song& song)
{
    for (const BarPtr& bar : song.bars)
        if (!bar->chordBars.empty() || !bar->notes.empty())
            return true;
    return false;
}

void message(const AudioExportContext& c, const QString& text)
{
    if (c.showMessage)
        c.showMessage(text, kMessage);
}

// Steps shared by both formats once the bytes exist: the dialog, the write and the answer.
Pending<Done> saveBytes(const AudioExportContext& c, QByteArray bytes, const QString& group, const QString& extension)
{
    Pending<Done> done;
    const QString name = safeFileBaseName(c.title.trimmed());
    // A file base name "waltz" with the title "My Waltz" sends "waltz" to the folder lookup, while
    // the suggested file name still comes from the title.
    const QString folderName = c.fileBaseName && !c.fileBaseName->isEmpty() ? *c.fileBaseName : c.title;
    const SaveLocationRequest request{.typeGroup = group,
                                      .extension = extension,
                                      .initialFolder = exportInitialDir(c.projectFolder, folderName),
                                      .suggestedName = suggestedNameWithExtension(name, extension)};
    // The answer may come after this function has returned, so the callback holds its own copies
    // of the context and extension, and takes over the bytes.
    c.dialog.askSaveLocation(request).then(
        [c, done, bytes = std::move(bytes), extension](const std::optional<QString>& location) mutable {
            // A cancelled dialog and a closed window end alike: nothing is written and no message
            // appears.
            if (!location || !c.alive()) {
                done.complete(Done{});
                return;
            }
            const QString path = saveTargetPath(*location, extension);
            try {
                atomicWrite(path, bytes);
            } catch (const FileSystemError& e) {
                message(c, c.strings.saveError(fileSaveErrorDetail(c.strings, e, path)));
                done.complete(Done{});
                return;
            }
            // The overlay is optional, and the window is asked for again after the write.
            if (c.alive() && c.status)
                c.status->show(c.strings.savedPrefix(QFileInfo(path).fileName()), false, kSaved);
            done.complete(Done{});
        });
    return done;
}

}  // namespace

Pending<Done> runMidiExport(const AudioExportContext& c)
{
    const SongPtr& song = c.engine.song();
    if (!song || !hasSomethingToPlay(*song)) {
        message(c, c.strings.audioExportEmpty());
        return Pending<Done>::completed(Done{});
    }
    // The encoder can still give nothing for a song that passed the check above; the user then
    // gets the same message.
    const std::optional<QByteArray> bytes = MidiExport::encode(*song);
    if (!bytes) {
        message(c, c.strings.audioExportEmpty());
        return Pending<Done>::completed(Done{});
    }
    return saveBytes(c, *bytes, QStringLiteral("MIDI"), QStringLiteral("mid"));
}

Pending<Done> runAudioExport(const AudioExportContext& c)
{
    Pending<Done> done;
    // Rendering starts only once the engine reports that it has stopped.
    c.engine.stop().then([c, done](const Done&) mutable {
        c.engine.renderSongWav().then([c, done](const std::optional<QByteArray>& wav) mutable {
            if (!c.alive()) {
                done.complete(Done{});
                return;
            }
            // There is no check of the song beforehand here: a render without a result counts as
            // an empty song.
            if (!wav) {
                message(c, c.strings.audioExportEmpty());
                done.complete(Done{});
                return;
            }
            // The outer result waits for the dialog and the write, not just for the rendering.
            saveBytes(c, *wav, QStringLiteral("WAV"), QStringLiteral("wav")).then([done](const Done&) mutable {
                done.complete(Done{});
            });
        });
    });
    return done;
}

}  // namespace audio_export_run
