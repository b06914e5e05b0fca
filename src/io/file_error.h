#pragma once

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
    FileSystemError(QString message, QString path, std::optional<OsError> osError = std::nullopt);

    const QString& message() const { return message_; }
    const QString& path() const { return path_; }
    const std::optional<OsError>& osError() const { return osError_; }

    // One line for the debug log: message, system reason and code, path.
    QString describe() const;

private:
    QString message_;
    QString path_;
    std::optional<OsError> osError_;
};

// The text shown after "Error while saving: ": the message, then ": ", the system's message and its
// code in square brackets when the system gave a reason, then a line break and the path.
QString fileErrorDetail(const FileSystemError& error, const QString& path);
