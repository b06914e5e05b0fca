#include "io/zwischenspeicher.h"

#include "io/atomic_write.h"
#include "io/file_error.h"
#include "io/whole_file_read.h"
#include "model/path_join.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A description is three short values; anything much larger was not written by this program.
constexpr qint64 kMaxDescriptionBytes = 64 * 1024;

void logBackup(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[Zwischenspeicher] ") + line;
}

qint64 systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Local time, ISO 8601 without zone, milliseconds always, microseconds only when not 0.
QString timeText(qint64 microseconds)
{
    const qint64 ms = microseconds >= 0 ? microseconds / 1000 : -((-microseconds + 999) / 1000);
    const int micro = static_cast<int>(microseconds - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    if (micro != 0)
        text += QStringLiteral("%1").arg(micro, 3, 10, QLatin1Char('0'));
    return text;
}

QByteArray jsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray jsonStringOrNull(const std::optional<QString>& text)
{
    return text ? jsonString(*text) : QByteArrayLiteral("null");
}

// What a description says, or why it cannot be used.
struct Description {
    std::optional<QString> originalPfad;
    std::optional<QString> anzeigeName;
    std::optional<QDateTime> zeit;
    QString fehler;
};

// A missing key and null both mean none; a value of another type makes the description unusable.
bool optionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out, QString& fehler)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        fehler = QStringLiteral("\"%1\" is not a text").arg(key);
        return false;
    }
    out = value.toString();
    return true;
}

Description readDescription(const QString& path)
{
    Description result;
    QByteArray bytes;
    try {
        // Read as every file is: a pipe planted here would hold whoever opened it until someone writes.
        bytes = readWholeFile(path, kMaxDescriptionBytes).bytes;
    } catch (const FileSystemError& e) {
        result.fehler = e.problem() == FileProblem::tooLarge ? QStringLiteral("larger than %1 bytes").arg(kMaxDescriptionBytes)
                                                             : e.describe();
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.fehler = parseError.errorString();
        return result;
    }
    if (!document.isObject()) {
        result.fehler = QStringLiteral("not a JSON object");
        return result;
    }
    const QJsonObject object = document.object();
    if (!optionalText(object, QStringLiteral("originalPfad"), result.originalPfad, result.fehler) ||
        !optionalText(object, QStringLiteral("anzeigeName"), result.anzeigeName, result.fehler))
        return result;
    std::optional<QString> zeit;
    if (!optionalText(object, QStringLiteral("zeit"), zeit, result.fehler))
        return result;
    if (zeit) {
        const QDateTime parsed = QDateTime::fromString(*zeit, Qt::ISODateWithMs);
        if (parsed.isValid())
            result.zeit = parsed.toLocalTime();
    }
    return result;
}

// A restored song saves back to its "originalPfad": only an absolute path of a song file may come
// from a description, so a planted one cannot send the next save somewhere else.
bool usableAsOriginalPath(const QString& path)
{
    return QDir::isAbsolutePath(path) && isSongFile(path);
}

// Without work of its own the store takes one operation per turn of the event loop, so the window
// answers between them.
class BackupSchedulerTurns : public BackgroundWork {
public:
    explicit BackupSchedulerTurns(Scheduler& scheduler) : scheduler_(scheduler) {}

    void start(std::function<void()> work, std::function<void()> done) override
    {
        turn_ = scheduler_.after(Scheduler::Duration(0), [work = std::move(work), done = std::move(done)] {
            work();
            done();
        });
    }

private:
    Scheduler& scheduler_;
    Scheduler::Handle turn_;
};

}  // namespace

Zwischenspeicher::Zwischenspeicher(QString applicationSupportDir, Scheduler& scheduler, std::function<qint64()> clock,
                                   std::unique_ptr<BackgroundWork> work)
    : ordner_(pathJoin({applicationSupportDir, QStringLiteral("Sicherungskopien")})),
      clock_(clock ? std::move(clock) : std::function<qint64()>(&systemMicroseconds)),
      work_(work ? std::move(work) : std::make_unique<BackupSchedulerTurns>(scheduler))
{
}

Zwischenspeicher::~Zwischenspeicher()
{
    closing_ = true;
    // The program's work waits for the files under way as it goes; a turn not taken yet is dropped,
    // and its files are then written here.
    work_.reset();
    if (const std::shared_ptr<Operation> last = std::exchange(running_, nullptr)) {
        if (!last->filesDone)
            runFiles(*last);
        deliverAnswer(*last);
    }
    // An answer may ask for more (a sheet's delete that waited for its write): it runs too.
    while (!jobs_.empty()) {
        Operation next = std::move(jobs_.front());
        jobs_.pop_front();
        runFiles(next);
        deliverAnswer(next);
    }
}

QString Zwischenspeicher::neueId()
{
    const quint32 randomPart = QRandomGenerator::system()->bounded(2147483647u);
    return QString::number(systemMicroseconds()) + QLatin1Char('-') + QString::number(randomPart, 36);
}

bool Zwischenspeicher::isId(const QString& text)
{
    // By hand, not by a pattern: the listing asks it of every name in the folder off the window's thread.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 1 || dash > 20 || text.size() - dash - 1 < 1 || text.size() - dash - 1 > 6)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool digit = c >= u'0' && c <= u'9';
        if (i < dash ? !digit : i > dash && !digit && !(c >= u'a' && c <= u'z'))
            return false;
    }
    return true;
}

QString Zwischenspeicher::folderPath() const
{
    return ordner_;
}

QString Zwischenspeicher::filePath(const QString& id, const char* suffix) const
{
    return pathJoin({ordner_, id + QString::fromLatin1(suffix)});
}

void Zwischenspeicher::enqueue(std::function<void()> files, std::function<void()> answer)
{
    jobs_.push_back(Operation{std::move(files), std::move(answer)});
    runNext();
}

void Zwischenspeicher::runNext()
{
    if (running_ || closing_ || jobs_.empty())
        return;
    running_ = std::make_shared<Operation>(std::move(jobs_.front()));
    jobs_.pop_front();
    const std::shared_ptr<Operation> operation = running_;
    work_->start([operation] { runFiles(*operation); }, [this, operation] { finished(operation); });
}

void Zwischenspeicher::finished(const std::shared_ptr<Operation>& operation)
{
    running_.reset();
    deliverAnswer(*operation);
    runNext();
}

// What the files were given goes where they ran: a backup's text of tens of megabytes is let go there.
void Zwischenspeicher::runFiles(Operation& operation)
{
    if (std::function<void()> files = std::exchange(operation.files, nullptr))
        files();
    operation.filesDone = true;
}

void Zwischenspeicher::deliverAnswer(Operation& operation)
{
    const std::function<void()> answer = std::exchange(operation.answer, nullptr);
    if (!answer)
        return;
    try {
        answer();
    } catch (const std::exception& e) {
        // Thrown by a caller's continuation: the queue goes on with the next operation.
        logBackup(QStringLiteral("error after an operation: ") + QString::fromStdString(e.what()));
    }
}

namespace {

// The folder, made when missing; false when it cannot be made.
bool backupFolderReady(const QString& ordner)
{
    return QFileInfo(ordner).isDir() || QDir().mkpath(ordner);
}

// Why the backup folder cannot be made, as the system says it: a path that leads through a file
// holds no folder; otherwise the first folder of the path that is missing is made once more here,
// and its refusal (no permission, a read-only or full disk) is the reason. Told against the file
// that was to be written in it.
FileSystemError folderNotMade(const QString& ordner, const QString& file)
{
    QString missing = QDir::cleanPath(ordner);
    int code = 0;
    while (true) {
        const QFileInfo here(missing);
        if (here.exists()) {
            code = here.isDir() ? 0 : ENOTDIR;
            break;
        }
        const QString parent = here.path();
        if (parent == missing)
            break;
        if (QFileInfo::exists(parent)) {
            errno = 0;
            if (::mkdir(QFile::encodeName(missing).constData(), 0700) != 0)
                code = errno;
            else
                ::rmdir(QFile::encodeName(missing).constData());
            break;
        }
        missing = parent;
    }
    std::optional<OsError> os;
    if (code != 0)
        os = OsError{QString::fromLocal8Bit(std::strerror(code)), code};
    return FileSystemError(FileProblem::write, file, os);
}

// What the files of an operation hand its answer: the answer's value and the log's lines.
template <typename T>
struct BackupOutcome {
    T value{};
    QStringList log;
};

template <typename T>
void logAndAnswerBackup(BackupOutcome<T>& outcome, Pending<T> answer)
{
    for (const QString& line : outcome.log)
        logBackup(line);
    answer.complete(std::move(outcome.value));
}

}  // namespace

Pending<std::optional<QString>> Zwischenspeicher::ordner()
{
    Pending<std::optional<QString>> answer;
    auto outcome = std::make_shared<BackupOutcome<std::optional<QString>>>();
    enqueue(
        [outcome, ordner = ordner_] {
            if (backupFolderReady(ordner))
                outcome->value = ordner;
            else
                outcome->log << QStringLiteral("folder cannot be made: ") + ordner;
        },
        [outcome, answer] { logAndAnswerBackup(*outcome, answer); });
    return answer;
}

Pending<BackupWrite> Zwischenspeicher::schreiben(const std::optional<QString>& anzeigeName, const QString& id,
                                                 const QByteArray& text, const std::optional<QString>& originalPfad)
{
    Pending<BackupWrite> answer;
    auto outcome = std::make_shared<BackupOutcome<BackupWrite>>();
    if (!isId(id)) {
        outcome->log << QStringLiteral("Schreiben fehlgeschlagen: no valid id: ") + id;
        enqueue({}, [outcome, answer] { logAndAnswerBackup(*outcome, answer); });
        return answer;
    }
    // The time of asking: the description is small, the song's text is what takes long.
    QByteArray descriptionJson = QByteArrayLiteral("{\"originalPfad\":") + jsonStringOrNull(originalPfad) +
                              QByteArrayLiteral(",\"anzeigeName\":") + jsonStringOrNull(anzeigeName) +
                              QByteArrayLiteral(",\"zeit\":") + jsonString(timeText(clock_())) + '}';
    enqueue(
        [outcome, ordner = ordner_, song = filePath(id, ".vrn"), description = filePath(id, ".json"), text = QByteArray(text),
         descriptionJson = std::move(descriptionJson)]() mutable {
            if (!backupFolderReady(ordner)) {
                outcome->log << QStringLiteral("Schreiben fehlgeschlagen: folder cannot be made: ") + ordner;
                outcome->value.error = folderNotMade(ordner, song);
                return;
            }
            try {
                // Let go of here, once written.
                const QByteArray bytes = std::exchange(text, QByteArray());
                atomicWrite(song, bytes);
                atomicWrite(description, descriptionJson);
                outcome->value.written = true;
            } catch (const FileSystemError& e) {
                outcome->log << QStringLiteral("Schreiben fehlgeschlagen: ") + e.describe();
                outcome->value.error = e;
            } catch (const std::exception& e) {
                outcome->log << QStringLiteral("Schreiben fehlgeschlagen: ") + QString::fromUtf8(e.what());
            }
        },
        [outcome, answer] { logAndAnswerBackup(*outcome, answer); });
    return answer;
}

Pending<bool> Zwischenspeicher::loeschen(const QString& id)
{
    Pending<bool> answer;
    auto outcome = std::make_shared<BackupOutcome<bool>>();
    if (!isId(id)) {
        outcome->log << QStringLiteral("Löschen fehlgeschlagen: no valid id: ") + id;
        enqueue({}, [outcome, answer] { logAndAnswerBackup(*outcome, answer); });
        return answer;
    }
    QStringList paths;
    for (const char* suffix : {".vrn", ".json", ".vrn.tmp", ".json.tmp"})
        paths << filePath(id, suffix);
    enqueue(
        [outcome, paths] {
            for (const QString& path : paths) {
                const QFileInfo info(path);
                if (!info.exists() && !info.isSymLink())
                    continue;
                QFile file(path);
                if (!file.remove()) {
                    outcome->log << QStringLiteral("Löschen fehlgeschlagen: ") + file.errorString() + QStringLiteral(" (") +
                                        path + QLatin1Char(')');
                    return;
                }
            }
            outcome->value = true;
        },
        [outcome, answer] { logAndAnswerBackup(*outcome, answer); });
    return answer;
}

Pending<std::vector<Sicherung>> Zwischenspeicher::liste()
{
    Pending<std::vector<Sicherung>> answer;
    auto outcome = std::make_shared<BackupOutcome<std::vector<Sicherung>>>();
    enqueue(
        [outcome, ordner = ordner_] {
            std::vector<Sicherung>& found = outcome->value;
            if (!backupFolderReady(ordner)) {
                outcome->log << QStringLiteral("Ordner nicht lesbar: cannot be made: ") + ordner;
                return;
            }
            if (!QFileInfo(ordner).isReadable()) {
                outcome->log << QStringLiteral("Ordner nicht lesbar: ") + ordner;
                return;
            }
            const QFileInfoList entries =
                QDir(ordner).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QFileInfo& entry : entries) {
                const QString name = entry.fileName();
                if (!name.endsWith(QStringLiteral(".json"), Qt::CaseSensitive))
                    continue;
                const QString id = name.chopped(5);
                if (!isId(id))
                    continue;
                const QFileInfo song(pathJoin({ordner, id + QStringLiteral(".vrn")}));
                if (!song.isFile())
                    continue;
                Description descriptionJson = readDescription(entry.filePath());
                if (!descriptionJson.fehler.isEmpty()) {
                    outcome->log << QStringLiteral("unlesbar, übergangen: ") + entry.filePath() + QStringLiteral(": ") +
                                        descriptionJson.fehler;
                    continue;
                }
                if (descriptionJson.originalPfad && !usableAsOriginalPath(*descriptionJson.originalPfad)) {
                    outcome->log << QStringLiteral("originalPfad dropped: ") + entry.filePath() + QStringLiteral(": ") +
                                        *descriptionJson.originalPfad;
                    descriptionJson.originalPfad.reset();
                }
                found.push_back(Sicherung{id, song.filePath(), descriptionJson.originalPfad, descriptionJson.anzeigeName,
                                          descriptionJson.zeit.value_or(song.lastModified())});
            }
            std::stable_sort(found.begin(), found.end(),
                             [](const Sicherung& a, const Sicherung& b) { return a.zeit < b.zeit; });
        },
        [outcome, answer] { logAndAnswerBackup(*outcome, answer); });
    return answer;
}

Pending<ReadBackup> Zwischenspeicher::readBackup(const Sicherung& sicherung)
{
    Pending<ReadBackup> answer;
    auto outcome = std::make_shared<BackupOutcome<ReadBackup>>();
    const bool valid = isId(sicherung.id);
    const QString path = valid ? filePath(sicherung.id, ".vrn") : sicherung.id;
    enqueue(
        [outcome, valid, path] {
            ReadBackup& result = outcome->value;
            if (!valid) {
                result.fehler = QStringLiteral("no valid id");
            } else {
                try {
                    VrnDocument document = VrnFile::decodeDocumentUtf8(readWholeFile(path).bytes);
                    result.song = std::move(document.song);
                    result.editorState = std::move(document.editorState);
                } catch (const FileSystemError& e) {
                    result.fehler = e.describe();
                    result.fileError = e;
                } catch (const VrnDecodeError& e) {
                    result.fehler = e.message();
                    result.songError = e;
                } catch (const std::exception& e) {
                    result.fehler = QString::fromUtf8(e.what());
                }
            }
            if (!result.song)
                outcome->log << QStringLiteral("nicht wiederherstellbar: ") + path + QStringLiteral(": ") + result.fehler;
        },
        [outcome, answer] { logAndAnswerBackup(*outcome, answer); });
    return answer;
}

void Zwischenspeicher::atomarSchreiben(const QString& path, const QString& text)
{
    atomicWrite(path, text.toUtf8());
}
