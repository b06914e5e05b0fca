#pragma once

#include "base/secure_bookmarks.h"
#include "model/path_join.h"
#include "model/song.h"
#include "model/vrn_file.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// One listed preset: its name (the file name without the song-file extension, in the case it has on
// disk) and the full path of its file.
struct PresetInfo {
    QString name;
    QString path;

    friend bool operator==(const PresetInfo&, const PresetInfo&) = default;
};

// A preset file as opened: the song and the editor state it was saved with (none when the file has
// no usable editor-state block).
struct LoadedPreset {
    std::optional<VrnEditorState> editorState;
    Song song;
};

// The presets folder could not be made, or a preset file could not be read.
class PresetStoreError : public std::runtime_error {
public:
    explicit PresetStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The presets folder: the folder chosen in the settings, or "Varnel Projects/Presets" under the
// user's documents. Presets are ordinary song files. The documents folder and the factory default
// preset's asset are handed in, so tests work in folders of their own.
class PresetStore {
public:
    PresetStore(QString documentsDir, QString factoryPresetAsset);
    // The user's documents folder and the installed asset "presets/default.vrn".
    static PresetStore forProgram();

    // "Varnel Projects/Presets" under the documents folder, else an existing "Kalvero Projects/Presets"
    // there, else the first one. Not created here.
    QString defaultDir() const;

    // The configured folder when the path is present and not blank (the path itself is used as
    // given), else the default folder; created with every missing parent. Throws PresetStoreError
    // when it cannot be created.
    QString presetsDir(const std::optional<QString>& path) const;

    // Runs the action on the presets folder and gives its result. Access through the bookmark is
    // opened around the action where the platform needs that; a failure (the folder cannot be made,
    // or the action throws) goes on to the caller after access is closed again.
    template <typename Action>
    auto withPresetsDir(const std::optional<QString>& path, const std::optional<QString>& bookmark,
                        Action&& action) const
    {
        AccessGuard access(bookmark);
        return action(presetsDir(access.folder ? access.folder : path));
    }

    // The song files directly in the presets folder, sorted by name without regard to case. Never
    // fails: a folder that cannot be made or read is logged and gives an empty list.
    std::vector<PresetInfo> list(const std::optional<QString>& path, const std::optional<QString>& bookmark) const;

    // Reads and decodes a preset file. Throws FileSystemError when it cannot be read and the
    // VrnDecodeError of the decoder (with its German message) when it is not a readable song file.
    static LoadedPreset load(const QString& path);

    // "default.vrn" in the folder.
    static QString werksvorgabePfad(const QString& folder);
    // Makes sure the factory default preset exists in the folder (an existing file, edited or not,
    // stays untouched) and gives its path; none when it neither exists nor could be written.
    std::optional<QString> werksvorgabeSichern(const QString& folder) const;

private:
    struct AccessGuard {
        explicit AccessGuard(const std::optional<QString>& bookmark)
            : folder(bookmark ? QvSecureBookmarks::startAccessDir(*bookmark) : std::nullopt)
        {
        }
        ~AccessGuard()
        {
            if (folder)
                QvSecureBookmarks::stop(*folder);
        }
        AccessGuard(const AccessGuard&) = delete;
        AccessGuard& operator=(const AccessGuard&) = delete;

        std::optional<QString> folder;
    };

    QString documentsDir_;
    QString factoryPresetAsset_;
};
