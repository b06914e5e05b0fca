#pragma once

#include "model/song.h"
#include "model/value_ranges.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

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

// What is wrong with a file that cannot be read as a song, as a musician would be told.
enum class VrnProblem {
    empty,         // the file holds nothing
    notSongFile,   // it is no song file at all (another kind of file, random bytes)
    endsEarly,     // a song file that stops in the middle (cut off while copying or saving)
    damaged,       // a song file with something broken inside
    newerVersion,  // written by a newer version of the program
    tooDeep,       // lists nested far deeper than in any song file
    tooManyBars,   // more bars than a lead sheet has (more than VrnFile::kMaxBars)
    tooManyValues, // more values than a lead sheet has, where the reader holds them all at once
    noteOutsideBar,   // a note that starts before its bar or where the bar has ended
    chordOutsideBar,  // a chord that starts before its bar or where the bar has ended
};

// Any failure of VrnFile::decode. The message is the reader's technical account, for the log.
class VrnDecodeError : public std::runtime_error {
public:
    explicit VrnDecodeError(const QString& message, VrnProblem problem = VrnProblem::damaged,
                            std::optional<int> bar = std::nullopt);
    QString message() const { return QString::fromUtf8(what()); }
    VrnProblem problem() const { return problem_; }
    // The bar the problem lies in, counted from 1 as the sheet numbers its bars; none for the file as a
    // whole.
    std::optional<int> bar() const { return bar_; }

private:
    VrnProblem problem_;
    std::optional<int> bar_;
};

// The file is not a song file this program can read.
class VrnFormatError : public VrnDecodeError {
public:
    using VrnDecodeError::VrnDecodeError;
};

// Lists and objects nested far deeper than in any song file: refused as soon as the reader meets the
// level too many, before the rest of the file costs time or memory.
class VrnTooDeepError : public VrnFormatError {
public:
    explicit VrnTooDeepError(const QString& message) : VrnFormatError(message, VrnProblem::tooDeep) {}
};

// More bars than VrnFile::kMaxBars: refused as soon as the reader meets the bar too many, before the
// rest of the file is read into bars.
class VrnTooManyBarsError : public VrnFormatError {
public:
    explicit VrnTooManyBarsError(const QString& message) : VrnFormatError(message, VrnProblem::tooManyBars) {}
};

// A value of the wrong JSON type, or a required value missing.
class VrnTypeError : public VrnDecodeError {
public:
    using VrnDecodeError::VrnDecodeError;
};

// The longest texts a song file may bring, in UTF-16 code units. A longer text is cut to its bound
// where it is read, never inside a character. The bounds lie far beyond what a lead sheet shows (a
// title of a few dozen characters, a chord of a dozen), so no file a person wrote reaches them; a text
// of megabytes would otherwise be measured and drawn on every paint.
struct VrnTextBounds {
    static constexpr qsizetype kTitle = 500;
    static constexpr qsizetype kComposer = 500;
    static constexpr qsizetype kPlayStyle = 200;
    static constexpr qsizetype kKeyName = 100;
    static constexpr qsizetype kChord = 200;
    static constexpr qsizetype kSectionLabel = 200;
    static constexpr qsizetype kLyrics = 2000;  // a bar's lyrics, and each further verse
    static constexpr qsizetype kFreeText = 5000;
    static constexpr qsizetype kId = 200;  // a free text's id, and a chord's link to one
};

// Where a cut after the text's first `length` code units falls: there, or one unit before where the
// cut would split a character. The one rule by which every way into a song cuts a text (the file's
// readers, typing, pasting, a dialog, an import), so a song is saved and opened again unchanged and
// never holds half a character.
qsizetype cutBeforeCharacter(QStringView text, qsizetype length);
// The text cut to its bound by that rule; a text that fits stays whole.
QString boundedSongText(const QString& text, qsizetype bound);

// The song with every text within its bound. Bars, chords and free texts that already fit stay the
// same objects, so a song from any source can pass here at no more cost than a look at each text
// (a song handed over as a temporary is not copied).
Song withinTextBounds(Song song);

// A song and the editor state stored with it.
struct VrnDocument {
    Song song;
    std::optional<VrnEditorState> editorState;
};

// The song file (JSON): a song and the editor state it was saved with. No state; plain functions.
struct VrnFile {
    static constexpr int kFormatVersion = 1;
    // The most bars a song file may bring: the largest song the program makes and saves, a hundred
    // thousand bars with chords, notes and lyrics (some 40 MB), still opens. A file with more is
    // refused before its bars are built: a million empty bars would otherwise take a gigabyte and
    // seconds to open, and every edit of such a song a second more.
    static constexpr int kMaxBars = 100'000;

    // The whole file text: two-space indented JSON without a trailing line break.
    static QString encode(const Song& song, const VrnEditorState& editorState);
    static QByteArray encodeUtf8(const Song& song, const VrnEditorState& editorState);

    // Throws VrnFormatError or VrnTypeError; nothing of the song is returned on failure.
    static Song decode(const QString& text);
    static Song decodeUtf8(QByteArrayView utf8);

    // Both from one reading of the text: the song as decode gives it (and throws as decode does), the
    // editor state as decodeEditorState gives it.
    static VrnDocument decodeDocumentUtf8(QByteArrayView utf8);

    // Never fails: none for anything but a well-formed editor-state block.
    static std::optional<VrnEditorState> decodeEditorState(const QString& text);
    static std::optional<VrnEditorState> decodeEditorStateUtf8(QByteArrayView utf8);
};

// "vrn" (written) and "klv" (read alike).
const QStringList& songFileExtensions();
bool isSongFile(const QString& path);
QString stripSongExt(const QString& name);
QString titleFromSongPath(const QString& path);
