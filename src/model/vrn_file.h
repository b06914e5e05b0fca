#pragma once

#include "model/song.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The view and playback state a song file carries beside the song. Every field is optional: none means
// "not stored", and a reader leaves the matching setting as it is.
struct VrnEditorState {
    std::optional<double> subdivisionsPerBeat{};
    std::optional<bool> metronomeOn{};
    std::optional<bool> autoChordOn{};
    std::optional<bool> ownNotesAudioOn{};
    std::optional<double> countInBars{};
    std::optional<QString> globalModus{};  // a SongModus value name
    std::optional<bool> showNotationInModeA{};
    std::optional<bool> showNotationInModeB{};
    std::optional<bool> slashesActive{};
    std::optional<int> instrumentPatch{};
    std::optional<double> zoomLevel{};
    std::optional<bool> zoomFitMode{};
    std::optional<bool> loopEnabled{};
    std::optional<bool> repeatPlayback{};

    bool isEmpty() const;
};

// Any failure of VrnFile::decode.
class VrnDecodeError : public std::runtime_error {
public:
    explicit VrnDecodeError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// The file is not a song file this program can read; the message is shown to the user.
class VrnFormatError : public VrnDecodeError {
public:
    using VrnDecodeError::VrnDecodeError;
};

// A value of the wrong JSON type, or a required value missing.
class VrnTypeError : public VrnDecodeError {
public:
    using VrnDecodeError::VrnDecodeError;
};

// The song file (JSON): a song and the editor state it was saved with. No state; plain functions.
struct VrnFile {
    static constexpr int kFormatVersion = 1;
    static QString appVersion();  // "2.0.9", written into every file

    // The whole file text: two-space indented JSON without a trailing line break.
    static QString encode(const Song& song, const VrnEditorState& editorState);
    static QByteArray encodeUtf8(const Song& song, const VrnEditorState& editorState);

    // Throws VrnFormatError or VrnTypeError; nothing of the song is returned on failure.
    static Song decode(const QString& text);
    static Song decodeUtf8(QByteArrayView utf8);

    // Never fails: none for anything but a well-formed editor-state block.
    static std::optional<VrnEditorState> decodeEditorState(const QString& text);
    static std::optional<VrnEditorState> decodeEditorStateUtf8(QByteArrayView utf8);
};

// "vrn" (written) and "klv" (read alike).
const QStringList& songFileExtensions();
bool isSongFile(const QString& path);
QString stripSongExt(const QString& name);
QString titleFromSongPath(const QString& path);
