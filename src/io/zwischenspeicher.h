#pragma once

#include "base/background_work.h"
#include "base/pending.h"
#include "base/scheduler.h"
#include "io/file_error.h"
#include "model/song.h"
#include "model/vrn_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One crash backup found on disk.
struct Sicherung {
    QString id;
    QString datei;                        // its song file
    std::optional<QString> originalPfad;  // the song's own file; none for a song never saved
    std::optional<QString> anzeigeName;   // the name its tab showed
    QDateTime zeit;                       // when it was written (local time)

    friend bool operator==(const Sicherung&, const Sicherung&) = default;
};

// A backup read back for restoring: its song and editor state, or why it could not be read.
struct ReadBackup {
    std::optional<Song> song;
    std::optional<VrnEditorState> editorState;
    QString fehler;  // empty when the song was read; the log's words
    // Why it could not be read, for the user's words: what the file system refused, or what the song
    // file's reader found; neither for a failure of another kind.
    std::optional<FileSystemError> fileError;
    std::optional<VrnDecodeError> songError;
};

// What the write of a backup came to: written, or not and why, as the file system told it (none for
// a failure of another kind, such as an id that is no backup's).
struct BackupWrite {
    bool written = false;
    std::optional<FileSystemError> error;
};

// What sheets and the main window ask of the crash-backup store; tests stand in for it.
class BackupStore {
public:
    virtual ~BackupStore() = default;
    // The text is the song file's, in UTF-8 as it goes to the disk.
    virtual Pending<BackupWrite> schreiben(const std::optional<QString>& anzeigeName, const QString& id,
                                           const QByteArray& text, const std::optional<QString>& originalPfad) = 0;
    virtual Pending<bool> loeschen(const QString& id) = 0;
    virtual Pending<std::vector<Sicherung>> liste() = 0;
    virtual Pending<ReadBackup> readBackup(const Sicherung& sicherung) = 0;
};

// The crash-backup store: the folder "Sicherungskopien" in the program's data folder, holding per
// backup id a song file "<id>.vrn" and a description "<id>.json" ("originalPfad", "anzeigeName",
// "zeit"). It knows nothing of tabs or timers; sheets write and delete their own backups, the main
// window lists and restores them at start.
//
// Every operation runs later and all of them run strictly one after another in the order they were
// asked for, whoever asked: a delete asked for after a write never overtakes it, and no two writes of
// a backup ever meet. Their files are read and written off the window's thread in the program (a
// long song's backup takes a tenth of a second and more to write and flush to the disk); each answers
// through its Pending on the thread that asked, once it has run. No operation throws; failures end in
// one line of the debug log beginning "[Zwischenspeicher] " and in the answer.
//
// Only names of the id form (digits, "-", one to six base-36 digits) are backups: other ids are
// refused, so no id can reach a file outside the folder. A file in the folder is read by the rule of
// every file the program reads (readWholeFile): a named pipe, a device or a socket there is refused
// for what it is, never opened.
class Zwischenspeicher : public BackupStore {
public:
    // The clock gives microseconds since the epoch; the system clock when none is given. The files are
    // read and written by the work given, one operation at a time (the program's: threads of its own);
    // without it, each operation on a later turn of the scheduler, on this thread.
    Zwischenspeicher(QString applicationSupportDir, Scheduler& scheduler, std::function<qint64()> clock = {},
                     std::unique_ptr<BackgroundWork> work = {});
    // Waits for the operation under way, then runs what is still queued before going, each in its
    // turn: a backup being written when the program ends is written whole, and a delete asked for at
    // the end is not lost.
    ~Zwischenspeicher() override;
    Zwischenspeicher(const Zwischenspeicher&) = delete;
    Zwischenspeicher& operator=(const Zwischenspeicher&) = delete;

    // Microseconds since the epoch, "-", a random number below 2^31 - 1 in base 36.
    static QString neueId();
    static bool isId(const QString& text);

    // The backup folder's path; nothing is created.
    QString folderPath() const;

    // The backup folder, created when missing; none (and a log line) when it cannot be made.
    Pending<std::optional<QString>> ordner();

    // Writes the song file, then its description, each atomically. Answers whether both were written,
    // and why not: a failed write leaves any earlier complete backup of the id as it was. A folder that
    // cannot be made is told as the system refused it, against the song file's path.
    Pending<BackupWrite> schreiben(const std::optional<QString>& anzeigeName, const QString& id, const QByteArray& text,
                                   const std::optional<QString>& originalPfad) override;

    // Deletes the id's song file, description and leftover ".tmp" files. Answers whether all are gone.
    Pending<bool> loeschen(const QString& id) override;

    // Every backup whose song file exists, oldest first. A description that cannot be read is left on
    // disk, logged and skipped; an "originalPfad" that is not an absolute song-file path counts as none.
    Pending<std::vector<Sicherung>> liste() override;

    // Reads and decodes a listed backup's song file; a failure is logged ("nicht wiederherstellbar")
    // and the backup stays on disk.
    Pending<ReadBackup> readBackup(const Sicherung& sicherung) override;

    // Writes the text as UTF-8, whole or not at all. Throws FileSystemError.
    static void atomarSchreiben(const QString& path, const QString& text);

private:
    // One operation: its files, read and written where the store's work runs and touching nothing but
    // what it was given, then its answer on the asking thread.
    struct Operation {
        std::function<void()> files;
        std::function<void()> answer;
        bool filesDone = false;
    };

    void enqueue(std::function<void()> files, std::function<void()> answer);
    void runNext();
    void finished(const std::shared_ptr<Operation>& operation);
    static void runFiles(Operation& operation);
    static void deliverAnswer(Operation& operation);
    QString filePath(const QString& id, const char* suffix) const;

    const QString ordner_;
    std::function<qint64()> clock_;
    std::unique_ptr<BackgroundWork> work_;
    std::deque<Operation> jobs_;
    // The operation whose files are being read or written; none while the store is idle.
    std::shared_ptr<Operation> running_;
    bool closing_ = false;
};
