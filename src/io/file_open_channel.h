#pragma once

#include "base/pending.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// Files the program is asked to open from outside: the file it was started with, and files that later
// starts hand over to it. The program's side talks to the host over the channel "qv/fileopen": it asks
// once for the start file ("takePendingOpen") and takes the host's calls "openFile" with a path.

// The channel's diagnostic line in the program's log.
void logFileOpen(const QString& line);

// What the host answers to a call of the program.
struct FileOpenHostReply {
    enum class Kind { value, error, notImplemented };
    Kind kind = Kind::value;
    QVariant value;  // for value; a null variant means none
    QString error;   // for error

    static FileOpenHostReply of(QVariant value) { return {Kind::value, std::move(value), {}}; }
    static FileOpenHostReply failed(QString error) { return {Kind::error, {}, std::move(error)}; }
    static FileOpenHostReply missing() { return {Kind::notImplemented, {}, {}}; }
};

// The host's side of "qv/fileopen": it answers the program's calls and calls the program's handler
// (method name, one argument).
class FileOpenHost {
public:
    using Handler = std::function<void(const QString& method, const QVariant& argument)>;

    virtual ~FileOpenHost() = default;
    virtual Pending<FileOpenHostReply> invoke(const QString& method) = 0;
    // Replaces any earlier handler.
    virtual void setHandler(Handler handler) = 0;
};

// The program's side of "qv/fileopen". Without a host it behaves as if none was handed a file.
class QvFileOpenChannel {
public:
    explicit QvFileOpenChannel(FileOpenHost* host) : host_(host) {}

    // The file the program was started with, or none. A host error is logged ("[FileOpen] ") and
    // counts as none.
    Pending<std::optional<QString>> takePendingOpen();

    // Calls the callback with the path of every "openFile" call whose argument is a non-empty text;
    // other calls and other arguments are ignored. Replaces any earlier callback.
    void onOpenFile(std::function<void(const QString&)> callback);

private:
    FileOpenHost* host_;
};

// Whether a path handed in from outside may be opened: an absolute path of an existing regular file
// with the extension of a song file (.vrn, .klv) or of MusicXML (.musicxml, .xml, .mxl), in any case.
bool isOpenableFile(const QString& path);
// Whether the path has the extension of MusicXML (.musicxml, .xml, .mxl), in any case: such a file
// is imported into a new song, never read as a song file.
bool isMusicXmlPath(const QString& path);
// Whether a path handed in from outside is taken: an openable file, or an absolute path the program
// reports on: one that names nothing at all, or anything that is no regular file (a folder, a named
// pipe, a device, a socket, whatever its name), so that the program can say what it is. Asked of the
// file system without opening anything.
bool isOpenableOrReported(const QString& path);

// The openable files named on the command line (the first argument is the program and is skipped,
// as are options beginning with "-"), relative ones taken from the working folder, made absolute,
// and the paths the program reports on (isOpenableOrReported). Arguments that name a file of
// another kind are logged and left out.
QStringList openableFilesFromArguments(const QStringList& arguments, const QString& workingDir);
