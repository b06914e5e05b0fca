#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "model/song.h"
#include "model/vrn_file.h"

#include <QDateTime>
#include <QString>

#include <deque>
#include <functional>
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
struct GeleseneSicherung {
    std::optional<Song> song;
    std::optional<VrnEditorState> editorState;
    QString fehler;  // empty when the song was read
};

// What sheets and the main window ask of the crash-backup store; tests stand in for it.
class SicherungsSpeicher {
public:
    virtual ~SicherungsSpeicher() = default;
    virtual Pending<bool> schreiben(const std::optional<QString>& anzeigeName, const QString& id, const QString& text,
                                    const std::optional<QString>& originalPfad) = 0;
    virtual Pending<bool> loeschen(const QString& id) = 0;
    virtual Pending<std::vector<Sicherung>> liste() = 0;
    virtual Pending<GeleseneSicherung> lesen(const Sicherung& sicherung) = 0;
};

// The crash-backup store: the folder "Sicherungskopien" in the program's data folder, holding per
// backup id a song file "<id>.vrn" and a description "<id>.json" ("originalPfad", "anzeigeName",
// "zeit"). It knows nothing of tabs or timers; sheets write and delete their own backups, the main
// window lists and restores them at start.
//
// Every operation runs later, on the scheduler, and all of them run strictly one after another in the
// order they were asked for, whoever asked: a delete asked for after a write never overtakes it. Each
// answers through its Pending once it has run. No operation throws; failures end in one line of the
// debug log beginning "[Zwischenspeicher] " and in the answer.
//
// Only names of the id form (digits, "-", one to six base-36 digits) are backups: other ids are
// refused, so no id can reach a file outside the folder.
class Zwischenspeicher : public SicherungsSpeicher {
public:
    // The clock gives microseconds since the epoch; the system clock when none is given.
    Zwischenspeicher(QString applicationSupportDir, Scheduler& scheduler, std::function<qint64()> clock = {});
    // Runs what is still queued before going, so a delete asked for at the end is not lost.
    ~Zwischenspeicher() override;
    Zwischenspeicher(const Zwischenspeicher&) = delete;
    Zwischenspeicher& operator=(const Zwischenspeicher&) = delete;

    // Microseconds since the epoch, "-", a random number below 2^31 - 1 in base 36.
    static QString neueId();
    static bool istId(const QString& text);

    // The backup folder's path; nothing is created.
    QString ordnerPfad() const;

    // The backup folder, created when missing; none (and a log line) when it cannot be made.
    Pending<std::optional<QString>> ordner();

    // Writes the song file, then its description, each atomically. Answers whether both were written:
    // a failed write leaves any earlier complete backup of the id as it was.
    Pending<bool> schreiben(const std::optional<QString>& anzeigeName, const QString& id, const QString& text,
                            const std::optional<QString>& originalPfad) override;

    // Deletes the id's song file, description and leftover ".tmp" files. Answers whether all are gone.
    Pending<bool> loeschen(const QString& id) override;

    // Every backup whose song file exists, oldest first. A description that cannot be read is left on
    // disk, logged and skipped; an "originalPfad" that is not an absolute song-file path counts as none.
    Pending<std::vector<Sicherung>> liste() override;

    // Reads and decodes a listed backup's song file; a failure is logged ("nicht wiederherstellbar")
    // and the backup stays on disk.
    Pending<GeleseneSicherung> lesen(const Sicherung& sicherung) override;

    // Writes the text as UTF-8, whole or not at all. Throws FileSystemError.
    static void atomarSchreiben(const QString& path, const QString& text);

private:
    void einreihen(std::function<void()> job);
    void naechsten();
    void abarbeiten();
    QString pfad(const QString& id, const char* suffix) const;

    QString ordner_;
    Scheduler& scheduler_;
    std::function<qint64()> clock_;
    std::deque<std::function<void()>> jobs_;
    Scheduler::Handle tick_;
};
