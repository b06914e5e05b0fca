/*
 * Builds the texts of a failed file operation. Both constructors end in the one that takes a
 * message, and firstLine puts the same head on what(), describe() and fileErrorDetail, so these
 * differ only in whether and how the path follows.
 */
#include "io/file_error.h"

namespace {

// The message "Cannot open file" with the system's "Permission denied" and code 13 gives "Cannot
// open file: Permission denied [13]"; without a system reason the message stands alone.
QString firstLine(const QString& message, const std::optional<OsError>& osError)
{
    if (!osError)
        return message;
    return message + QStringLiteral(": ") + osError->message + QStringLiteral(" [") +
           QString::number(osError->code) + QLatin1Char(']');
}

QString englishText(FileProblem problem)
{
    switch (problem) {
    case FileProblem::open: return QStringLiteral("Cannot open file");
    case FileProblem::read: return QStringLiteral("Cannot read file");
    case FileProblem::write: return QStringLiteral("Cannot write file");
    case FileProblem::tooLarge: return QStringLiteral("File is larger than 64 MiB");
    case FileProblem::notText: return QStringLiteral("File is not UTF-8 text");
    case FileProblem::folder: return QStringLiteral("Path is a folder, not a file");
    case FileProblem::pipe: return QStringLiteral("Path is a named pipe, not a file");
    case FileProblem::device: return QStringLiteral("Path is a device, not a file");
    case FileProblem::socket: return QStringLiteral("Path is a socket, not a file");
    case FileProblem::unknown: break;
    }
    return QStringLiteral("File operation failed");
}

}  // namespace

FileSystemError::FileSystemError(FileProblem problem, QString path, std::optional<OsError> osError)
    : FileSystemError(englishText(problem), std::move(path), std::move(osError))
{
    // Set in the body because a delegating constructor cannot initialise members itself; an error
    // built from a free message keeps FileProblem::unknown.
    problem_ = problem;
}

// The base class is initialised first, so firstLine still reads message and osError before they
// are moved into the members.
FileSystemError::FileSystemError(QString message, QString path, std::optional<OsError> osError)
    : std::runtime_error(firstLine(message, osError).toStdString()),
      message_(std::move(message)),
      path_(std::move(path)),
      osError_(std::move(osError))
{
}

QString FileSystemError::describe() const
{
    return firstLine(message_, osError_) + QStringLiteral(" (") + path_ + QLatin1Char(')');
}

QString fileErrorDetail(const FileSystemError& error, const QString& path)
{
    // Prints the path given by the caller, which need not be error.path().
    return firstLine(error.message(), error.osError()) + QLatin1Char('\n') + path;
}
