#include "shell/file_error_text.h"

#include "i18n/qv_strings.h"
#include "io/file_error.h"
#include "io/musicxml_error.h"
#include "model/file_problem.h"

#include <QDebug>
#include <QFileInfo>

namespace {

void log(const FileSystemError& error)
{
    qWarning().noquote() << QStringLiteral("[File] ") + error.describe();
}

// The system's error number, none (0) when it gave only a text.
int osCode(const FileSystemError& error)
{
    return error.osError() ? error.osError()->code : 0;
}

}  // namespace

QString fileSaveErrorDetail(const QvStrings& strings, const FileSystemError& error, const QString& path)
{
    log(error);
    return strings.fileProblem(error.problem(), osCode(error)) + QLatin1Char('\n') + path;
}

QString fileReadErrorDetail(const QvStrings& strings, const FileSystemError& error)
{
    log(error);
    switch (error.problem()) {
    case FileProblem::folder:
    case FileProblem::pipe:
    case FileProblem::device:
    case FileProblem::socket: {
        // The name as the user chose it; the root folder has none but its path.
        const QString name = QFileInfo(error.path()).fileName();
        return strings.notAFile(name.isEmpty() ? error.path() : name, error.problem());
    }
    default: {
        // Named as a failed save names it: the reason, then the path on a line of its own.
        const QString reason = strings.fileProblem(error.problem(), osCode(error));
        return error.path().isEmpty() ? reason : reason + QLatin1Char('\n') + error.path();
    }
    }
}

QString musicXmlErrorDetail(const QvStrings& strings, const MusicXmlFormatError& error)
{
    qWarning().noquote() << QStringLiteral("[MusicXML] ") + error.message();
    return strings.musicXmlProblem(error.problem(), error.subject());
}
