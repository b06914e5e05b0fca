/*
 * Turns titles and chosen locations into file names and paths. safeFileBaseName is the base:
 * suggestedFileName refines its result and exportInitialDir names a folder with it, while the two
 * extension functions share withExtension and do not check the name itself. titelOhnePlatzhalter
 * goes the other way and puts a file's name into a song title.
 */
#include "io/file_names.h"

#include "model/path_join.h"
#include "model/vrn_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool isForbiddenInName(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return c.unicode() < 0x20;
    }
}

bool isReservedDeviceName(const QString& stem)
{
    static const QRegularExpression reserved(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(stem).hasMatch();
}

QString withExtension(const QString& name, const QString& extension)
{
    // "pdf" and ".pdf" both turn "Song" into "Song.pdf"; comparing with the period included keeps
    // "mypdf" from passing as a name that has its extension.
    const QString suffix = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        return name;
    return name + suffix;
}

}  // namespace

QString safeFileBaseName(const QString& title)
{
    QString text = title;
    for (QChar& c : text) {
        if (isForbiddenInName(c))
            c = QLatin1Char('-');
    }
    text = text.trimmed();
    // Periods and blanks may alternate at the end, so one loop takes both: "Song . ." ends as
    // "Song".
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == QLatin1Char('.') || text[end - 1] == QLatin1Char(' ')))
        --end;
    text.truncate(end);
    if (text.isEmpty())
        return QString::fromUtf16(kUntitled);

    // Windows reserves a device name whatever follows the first period, so only the part before it
    // is tested: "con.notes" becomes "con-.notes", while "concert" stays.
    const qsizetype period = text.indexOf(QLatin1Char('.'));
    const QString stem = period < 0 ? text : text.left(period);
    if (isReservedDeviceName(stem.trimmed()))
        return stem + QLatin1Char('-') + (period < 0 ? QString() : text.mid(period));
    return text;
}

QString suggestedFileName(const QString& title)
{
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"));
    const QString safe = safeFileBaseName(title);
    if (safe == QString::fromUtf16(kUntitled))
        return safe;
    return QString(safe).replace(whiteRun, QStringLiteral("_"));
}

QString suggestedNameWithExtension(const QString& name, const QString& extension)
{
    return withExtension(name, extension);
}

QString saveTargetPath(const QString& location, const QString& extension)
{
    return withExtension(location, extension);
}

std::optional<QString> exportInitialDir(const std::optional<QString>& projectFolder, const QString& name)
{
    if (!projectFolder || projectFolder->trimmed().isEmpty())
        return std::nullopt;
    const QString folder =
        pathJoin({*projectFolder, QStringLiteral("Export"), safeFileBaseName(name)});
    // isDir is asked again after mkpath, so only a folder that is really there is answered.
    if (QFileInfo(folder).isDir() || (QDir().mkpath(folder) && QFileInfo(folder).isDir()))
        return folder;
    return *projectFolder;
}

Song titelOhnePlatzhalter(const Song& song, const std::optional<QString>& path)
{
    static const QString placeholder = QStringLiteral("%f");
    if (!song.title.contains(placeholder))
        return song;
    const QString baseName =
        path && !path->isEmpty() ? stripSongExt(QFileInfo(*path).fileName()) : QString();
    Song::Patch patch;
    // Every "%f" is replaced: from Blues.vrn, "%f (live)" becomes "Blues (live)"; without a path
    // the trim also removes the blank left before "(live)".
    patch.title = boundedSongText(QString(song.title).replace(placeholder, baseName).trimmed(), VrnTextBounds::kTitle);
    return song.copyWith(patch);
}
