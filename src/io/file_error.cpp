#include "io/file_error.h"

namespace {

QString firstLine(const QString& message, const std::optional<OsError>& osError)
{
    if (!osError)
        return message;
    return message + QStringLiteral(": ") + osError->message + QStringLiteral(" [") +
           QString::number(osError->code) + QLatin1Char(']');
}

}  // namespace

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
    return firstLine(error.message(), error.osError()) + QLatin1Char('\n') + path;
}
