#pragma once

#include "model/file_problem.h"

#include <QString>

#include <optional>
#include <stdexcept>

// The operating system's own account of a failed file operation: its message and error number.
struct OsError {
    QString message;
    int code = 0;

    friend bool operator==(const OsError&, const OsError&) = default;
};

// A file or folder operation failed. Carries what the program tried, the system's reason when there is
// one, and the path, so the user can be told all three.
class FileSystemError : public std::runtime_error {
public:
    // The message is the kind's English text, for the log.
    FileSystemError(FileProblem problem, QString path, std::optional<OsError> osError = std::nullopt);
    FileSystemError(QString message, QString path, std::optional<OsError> osError = std::nullopt);

    FileProblem problem() const { return problem_; }
    const QString& message() const { return message_; }
    const QString& path() const { return path_; }
    const std::optional<OsError>& osError() const { return osError_; }

    // One line for the debug log: message, system reason and code, path.
    QString describe() const;

private:
    FileProblem problem_ = FileProblem::unknown;
    QString message_;
    QString path_;
    std::optional<OsError> osError_;
};

// The account for the log: the message, then ": ", the system's message and its code in square
// brackets when the system gave a reason, then a line break and the path. The user is told the
// reason in the interface language instead (shell/file_error_text.h).
QString fileErrorDetail(const FileSystemError& error, const QString& path);
