#pragma once

#include <QString>

class FileSystemError;
class MusicXmlFormatError;
class QvStrings;

// The user's words for a failed file operation, in the interface language; the system's own account
// (its message and error number, the path) goes to the log.

// The detail of "Error while saving: …": what failed and the system's reason, then a line break and
// the path.
QString fileSaveErrorDetail(const QvStrings& strings, const FileSystemError& error, const QString& path);

// The detail of "Error while reading: …": what failed and the system's reason, then a line break and
// the path; for a path that is no regular file, its name and what it is.
QString fileReadErrorDetail(const QvStrings& strings, const FileSystemError& error);

// The detail of "Invalid file: …": what is wrong with the MusicXML or MXL file, without the library's
// reason, which goes to the log.
QString musicXmlErrorDetail(const QvStrings& strings, const MusicXmlFormatError& error);
