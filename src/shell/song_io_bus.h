#pragma once

#include "shell/tab_request_bus.h"
#include "base/pending.h"
#include "model/song.h"
#include "model/vrn_file.h"

#include <QString>

#include <optional>

enum class SongIoIntent { save, saveAs, openPath, presetLaden, presetSpeichern, adopt, wiederherstellen, neuMitTitel };

// The two security bookmarks a preset is loaded with.
struct PresetBookmarks {
    std::optional<QString> fileBookmark;
    std::optional<QString> folderBookmark;
};

// What a crash backup brings besides its song.
struct BackupRestore {
    VrnEditorState editorState;
    QString backupId;
};

// One request as the sheet takes it: the intent and every payload field.
struct SongIoRequest {
    SongIoIntent intent = SongIoIntent::save;
    std::optional<QString> originalPfad;
    std::optional<Song> song;
    std::optional<PresetBookmarks> preset;
    std::optional<BackupRestore> restore;
    std::optional<QString> title;
    std::optional<Pending<Done>> titleDone;
    std::optional<Pending<bool>> opened;
};

// Document input and output requests to a tab's sheet: save, open, presets, adopting a song,
// restoring a backup, a new song with its title. Every request notifies, also a repeated one.
class SongIoBus : public TabRequestBus {
public:
    ~SongIoBus() override;

    std::optional<SongIoIntent> intent() const { return intent_; }
    // The path of openPath and presetLaden; for wiederherstellen the file the backed-up song belonged to.
    const std::optional<QString>& originalPfad() const { return originalPfad_; }
    const std::optional<Song>& song() const { return song_; }
    const std::optional<PresetBookmarks>& preset() const { return preset_; }
    const std::optional<BackupRestore>& restore() const { return restore_; }
    const std::optional<QString>& title() const { return title_; }
    const std::optional<Pending<Done>>& titleDone() const { return titleDone_; }
    const std::optional<Pending<bool>>& opened() const { return opened_; }

    void requestSave();
    void requestSaveAs();
    // The answer completes with true once the sheet has read the file and takes it, before it puts
    // the song and its editor state in place, so that whoever waits can make room for it first (the
    // window brings the file's tab to the front then); with false when it does not: the file was
    // refused, its question cancelled, or the request replaced before anyone took it. A sheet may
    // answer while this call runs: whoever must act before the file is in place passes an answer
    // it already waits on. Returns the answer.
    Pending<bool> requestOpenPath(const QString& path, Pending<bool> taken = Pending<bool>());
    void requestPresetLaden(const QString& path, std::optional<QString> fileBookmark,
                            std::optional<QString> folderBookmark);
    void requestPresetSpeichern();
    void requestAdopt(Song song);
    void requestWiederherstellen(VrnEditorState editorState, QString backupId, std::optional<QString> formerPath,
                                 Song song);
    // Completes once the sheet has applied the title and its save has ended, whether it succeeded
    // or not.
    Pending<Done> requestNeuMitTitel(const QString& title);

    // Clears all fields without notifying.
    void consume();
    // Reads the pending request and consumes it in one step; none when nothing is pending.
    std::optional<SongIoRequest> take();

    // Completes an answer that is still open: nobody will take it any more.
    void dispose();

private:
    void begin(SongIoIntent intent);
    void releaseAnswers();

    std::optional<SongIoIntent> intent_;
    std::optional<QString> originalPfad_;
    std::optional<Song> song_;
    std::optional<PresetBookmarks> preset_;
    std::optional<BackupRestore> restore_;
    std::optional<QString> title_;
    std::optional<Pending<Done>> titleDone_;
    std::optional<Pending<bool>> opened_;
};
