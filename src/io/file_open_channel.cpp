/*
 * Carries paths from the host to the program and decides which paths from outside are taken.
 * QvFileOpenChannel reduces the host's replies and calls to plain non-empty paths. The path tests
 * build on each other: isOpenableOrReported widens isOpenableFile, and openableFilesFromArguments
 * applies it to the command line once each argument is absolute.
 */
#include "io/file_open_channel.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

void logFileOpen(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[FileOpen] ") + line;
}

Pending<std::optional<QString>> QvFileOpenChannel::takePendingOpen()
{
    Pending<std::optional<QString>> answer;
    if (!host_) {
        answer.complete(std::nullopt);
        return answer;
    }
    // The lambda holds its own copy of answer and not the channel, so the reply may come after the
    // channel is gone. Each kind of reply has to complete the answer, or the caller would wait for
    // ever.
    host_->invoke(QStringLiteral("takePendingOpen")).then([answer](const FileOpenHostReply& reply) mutable {
        switch (reply.kind) {
        case FileOpenHostReply::Kind::value:
            // The null variant that stands for "no file" is not of type QString, so it ends as
            // none here.
            if (reply.value.typeId() == QMetaType::QString && !reply.value.toString().isEmpty())
                answer.complete(reply.value.toString());
            else
                answer.complete(std::nullopt);
            break;
        case FileOpenHostReply::Kind::error:
            logFileOpen(QStringLiteral("takePendingOpen-Fehler: ") + reply.error);
            answer.complete(std::nullopt);
            break;
        case FileOpenHostReply::Kind::notImplemented:
            answer.complete(std::nullopt);
            break;
        }
    });
    return answer;
}

void QvFileOpenChannel::onOpenFile(std::function<void(const QString&)> callback)
{
    if (!host_)
        return;
    host_->setHandler([callback = std::move(callback)](const QString& method, const QVariant& argument) {
        if (method != QStringLiteral("openFile") || argument.typeId() != QMetaType::QString)
            return;
        const QString path = argument.toString();
        if (!path.isEmpty())
            callback(path);
    });
}

bool isMusicXmlPath(const QString& path)
{
    static const QStringList extensions{QStringLiteral("musicxml"), QStringLiteral("xml"), QStringLiteral("mxl")};
    return extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool isOpenableFile(const QString& path)
{
    static const QStringList songExtensions{QStringLiteral("vrn"), QStringLiteral("klv")};
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(path);
    return info.isFile() && (songExtensions.contains(info.suffix(), Qt::CaseInsensitive) || isMusicXmlPath(path));
}

bool isOpenableOrReported(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // Follows links, as the reader does; a link that leads nowhere names nothing.
    const QFileInfo info(path);
    // An existing /a/notes.txt is refused for its extension, but the same path is taken when
    // nothing is there, so that the missing file can be reported.
    return !info.exists() || !info.isFile() || isOpenableFile(path);
}

QStringList openableFilesFromArguments(const QStringList& arguments, const QString& workingDir)
{
    QStringList files;
    const QDir base(workingDir);
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        // An absolute argument keeps its place; from /home/a, "../b/x.vrn" becomes /home/b/x.vrn.
        // This comes before the test because isOpenableOrReported refuses relative paths.
        const QString path = QDir::cleanPath(base.absoluteFilePath(argument));
        if (isOpenableOrReported(path))
            files << path;
        else
            logFileOpen(QStringLiteral("cannot be opened, skipped: ") + argument);
    }
    return files;
}
