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

#include <algorithm>
#include <chrono>
#include <exception>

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
QString zeitText(qint64 microseconds)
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
struct Beschreibung {
    std::optional<QString> originalPfad;
    std::optional<QString> anzeigeName;
    std::optional<QDateTime> zeit;
    QString fehler;
};

// A missing key and null both mean none; a value of another type makes the description unusable.
bool textOderNichts(const QJsonObject& object, const QString& key, std::optional<QString>& out, QString& fehler)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        fehler = QStringLiteral("\"%1\" ist kein Text").arg(key);
        return false;
    }
    out = value.toString();
    return true;
}

Beschreibung beschreibungLesen(const QString& path)
{
    Beschreibung result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.fehler = file.errorString();
        return result;
    }
    if (file.size() > kMaxDescriptionBytes) {
        result.fehler = QStringLiteral("zu groß (%1 Bytes)").arg(file.size());
        return result;
    }
    const QByteArray bytes = file.read(kMaxDescriptionBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxDescriptionBytes) {
        result.fehler = bytes.size() > kMaxDescriptionBytes ? QStringLiteral("zu groß") : file.errorString();
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.fehler = parseError.errorString();
        return result;
    }
    if (!document.isObject()) {
        result.fehler = QStringLiteral("kein JSON-Objekt");
        return result;
    }
    const QJsonObject object = document.object();
    if (!textOderNichts(object, QStringLiteral("originalPfad"), result.originalPfad, result.fehler) ||
        !textOderNichts(object, QStringLiteral("anzeigeName"), result.anzeigeName, result.fehler))
        return result;
    std::optional<QString> zeit;
    if (!textOderNichts(object, QStringLiteral("zeit"), zeit, result.fehler))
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
bool taugtAlsOriginalPfad(const QString& path)
{
    return QDir::isAbsolutePath(path) && isSongFile(path);
}

}  // namespace

Zwischenspeicher::Zwischenspeicher(QString applicationSupportDir, Scheduler& scheduler, std::function<qint64()> clock)
    : ordner_(pathJoin({applicationSupportDir, QStringLiteral("Sicherungskopien")})),
      scheduler_(scheduler),
      clock_(clock ? std::move(clock) : std::function<qint64()>(&systemMicroseconds))
{
}

Zwischenspeicher::~Zwischenspeicher()
{
    tick_.cancel();
    abarbeiten();
}

QString Zwischenspeicher::neueId()
{
    const quint32 zufall = QRandomGenerator::system()->bounded(2147483647u);
    return QString::number(systemMicroseconds()) + QLatin1Char('-') + QString::number(zufall, 36);
}

bool Zwischenspeicher::istId(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,20}-[0-9a-z]{1,6}$"));
    return form.match(text).hasMatch();
}

QString Zwischenspeicher::ordnerPfad() const
{
    return ordner_;
}

QString Zwischenspeicher::pfad(const QString& id, const char* suffix) const
{
    return pathJoin({ordner_, id + QString::fromLatin1(suffix)});
}

void Zwischenspeicher::einreihen(std::function<void()> job)
{
    jobs_.push_back(std::move(job));
    if (!tick_.active())
        tick_ = scheduler_.after(Scheduler::Duration(0), [this] { naechsten(); });
}

// One operation per turn of the event loop, so the window stays responsive between them.
void Zwischenspeicher::naechsten()
{
    tick_.release();
    if (jobs_.empty())
        return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    if (!jobs_.empty())
        tick_ = scheduler_.after(Scheduler::Duration(0), [this] { naechsten(); });
    try {
        job();
    } catch (const std::exception& e) {
        // Thrown by a caller's continuation: the queue goes on with the next operation.
        logBackup(QStringLiteral("Fehler nach einer Operation: ") + QString::fromStdString(e.what()));
    }
}

void Zwischenspeicher::abarbeiten()
{
    while (!jobs_.empty()) {
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        try {
            job();
        } catch (const std::exception& e) {
            logBackup(QStringLiteral("Fehler nach einer Operation: ") + QString::fromStdString(e.what()));
        }
    }
}

Pending<std::optional<QString>> Zwischenspeicher::ordner()
{
    Pending<std::optional<QString>> answer;
    einreihen([this, answer]() mutable {
        if (QFileInfo(ordner_).isDir() || QDir().mkpath(ordner_)) {
            answer.complete(ordner_);
        } else {
            logBackup(QStringLiteral("Ordner kann nicht angelegt werden: ") + ordner_);
            answer.complete(std::nullopt);
        }
    });
    return answer;
}

Pending<bool> Zwischenspeicher::schreiben(const std::optional<QString>& anzeigeName, const QString& id,
                                          const QString& text, const std::optional<QString>& originalPfad)
{
    Pending<bool> answer;
    einreihen([this, answer, anzeigeName, id, text, originalPfad]() mutable {
        if (!istId(id)) {
            logBackup(QStringLiteral("Schreiben fehlgeschlagen: keine gültige Id: ") + id);
            answer.complete(false);
            return;
        }
        if (!QFileInfo(ordner_).isDir() && !QDir().mkpath(ordner_)) {
            logBackup(QStringLiteral("Schreiben fehlgeschlagen: Ordner kann nicht angelegt werden: ") + ordner_);
            answer.complete(false);
            return;
        }
        const QByteArray beschreibung = QByteArrayLiteral("{\"originalPfad\":") + jsonStringOrNull(originalPfad) +
                                        QByteArrayLiteral(",\"anzeigeName\":") + jsonStringOrNull(anzeigeName) +
                                        QByteArrayLiteral(",\"zeit\":") + jsonString(zeitText(clock_())) + '}';
        try {
            atomicWrite(pfad(id, ".vrn"), text.toUtf8());
            atomicWrite(pfad(id, ".json"), beschreibung);
        } catch (const FileSystemError& e) {
            logBackup(QStringLiteral("Schreiben fehlgeschlagen: ") + e.describe());
            answer.complete(false);
            return;
        }
        answer.complete(true);
    });
    return answer;
}

Pending<bool> Zwischenspeicher::loeschen(const QString& id)
{
    Pending<bool> answer;
    einreihen([this, answer, id]() mutable {
        if (!istId(id)) {
            logBackup(QStringLiteral("Löschen fehlgeschlagen: keine gültige Id: ") + id);
            answer.complete(false);
            return;
        }
        for (const char* suffix : {".vrn", ".json", ".vrn.tmp", ".json.tmp"}) {
            const QString path = pfad(id, suffix);
            const QFileInfo info(path);
            if (!info.exists() && !info.isSymLink())
                continue;
            QFile file(path);
            if (!file.remove()) {
                logBackup(QStringLiteral("Löschen fehlgeschlagen: ") + file.errorString() + QStringLiteral(" (") + path +
                    QLatin1Char(')'));
                answer.complete(false);
                return;
            }
        }
        answer.complete(true);
    });
    return answer;
}

Pending<std::vector<Sicherung>> Zwischenspeicher::liste()
{
    Pending<std::vector<Sicherung>> answer;
    einreihen([this, answer]() mutable {
        std::vector<Sicherung> found;
        const QFileInfo folder(ordner_);
        if (!folder.isDir() && !QDir().mkpath(ordner_)) {
            logBackup(QStringLiteral("Ordner nicht lesbar: kann nicht angelegt werden: ") + ordner_);
            answer.complete(found);
            return;
        }
        if (!QFileInfo(ordner_).isReadable()) {
            logBackup(QStringLiteral("Ordner nicht lesbar: ") + ordner_);
            answer.complete(found);
            return;
        }
        const QFileInfoList entries =
            QDir(ordner_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            if (!name.endsWith(QStringLiteral(".json"), Qt::CaseSensitive))
                continue;
            const QString id = name.chopped(5);
            if (!istId(id))
                continue;
            const QFileInfo song(pfad(id, ".vrn"));
            if (!song.isFile())
                continue;
            Beschreibung beschreibung = beschreibungLesen(entry.filePath());
            if (!beschreibung.fehler.isEmpty()) {
                logBackup(QStringLiteral("unlesbar, übergangen: ") + entry.filePath() + QStringLiteral(": ") +
                    beschreibung.fehler);
                continue;
            }
            if (beschreibung.originalPfad && !taugtAlsOriginalPfad(*beschreibung.originalPfad)) {
                logBackup(QStringLiteral("originalPfad verworfen: ") + entry.filePath() + QStringLiteral(": ") +
                    *beschreibung.originalPfad);
                beschreibung.originalPfad.reset();
            }
            found.push_back(Sicherung{id, song.filePath(), beschreibung.originalPfad, beschreibung.anzeigeName,
                                      beschreibung.zeit.value_or(song.lastModified())});
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Sicherung& a, const Sicherung& b) { return a.zeit < b.zeit; });
        answer.complete(found);
    });
    return answer;
}

Pending<GeleseneSicherung> Zwischenspeicher::lesen(const Sicherung& sicherung)
{
    Pending<GeleseneSicherung> answer;
    einreihen([this, answer, id = sicherung.id]() mutable {
        GeleseneSicherung result;
        const QString path = istId(id) ? pfad(id, ".vrn") : id;
        if (!istId(id)) {
            result.fehler = QStringLiteral("keine gültige Id");
        } else {
            try {
                VrnDocument document = VrnFile::decodeDocumentUtf8(readWholeFile(path).bytes);
                result.song = std::move(document.song);
                result.editorState = std::move(document.editorState);
            } catch (const FileSystemError& e) {
                result.fehler = e.describe();
            } catch (const VrnDecodeError& e) {
                result.fehler = e.message();
            }
        }
        if (!result.song)
            logBackup(QStringLiteral("nicht wiederherstellbar: ") + path + QStringLiteral(": ") + result.fehler);
        answer.complete(std::move(result));
    });
    return answer;
}

void Zwischenspeicher::atomarSchreiben(const QString& path, const QString& text)
{
    atomicWrite(path, text.toUtf8());
}
