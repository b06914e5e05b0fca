#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Runs a program found on the PATH and hands back its exit code and its output; none when the
// program is not installed, so a check that needs it can skip.
struct OutsideToolRun {
    int exitCode = -1;
    QString output;
};

inline std::optional<OutsideToolRun> runOutsideTool(const QString& program, const QStringList& arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return OutsideToolRun{-1, QStringLiteral("timed out")};
    return OutsideToolRun{process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}
