/*
 * Passes file paths from a later start of the program to the one already running, over a local
 * socket. start first tries handOver; when that fails or there are no files, listen opens the
 * socket, and accept, read and parse then serve each connection from the event loop until drop
 * ends it. Callbacks carry a connection's id instead of a pointer and look it up in connections_
 * again, because drop may have removed it in the meantime.
 */
#include "io/file_open_relay.h"

#include "io/file_open_channel.h"
#include "model/path_join.h"

#include "io/local_socket.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QByteArray kMagic = QByteArrayLiteral("VRNOPEN1");
constexpr int kConnectMs = 1000;
// The limit for each wait for room in the socket, not for the whole message: writeAll starts the
// time anew whenever the socket is full.
constexpr int kWriteMs = 2000;

QString userPart()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

}  // namespace

// The state of one incoming connection between two reads. A frame may arrive in pieces, so buffer
// keeps the bytes not yet parsed; frames also counts paths that were refused, so they use up
// kMaxFrames too.
struct LocalSocketRelay::Connection {
    std::unique_ptr<local_socket::Connection> socket;
    QByteArray buffer;
    bool magicSeen = false;
    int frames = 0;
    Scheduler::Handle deadline;
};

LocalSocketRelay::LocalSocketRelay(QString serverName, Scheduler& scheduler)
    : serverName_(std::move(serverName)), scheduler_(scheduler)
{
}

LocalSocketRelay::~LocalSocketRelay()
{
    // No connection may call back into a relay that is going.
    connections_.clear();
    // Destroying the listener also removes its socket file.
    server_.reset();
}

QString LocalSocketRelay::serverNameForUser()
{
    const QString name = QStringLiteral("varnel-pro-fileopen-") + userPart();
#ifdef Q_OS_UNIX
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return pathJoin({folder, name});
#else
    return name;
#endif
}

FileOpenRelay::Start LocalSocketRelay::start(const QStringList& files, std::function<void(const QString&)> onFile)
{
    // Two programs started at once must not both decide to receive.
    QLockFile lock(serverName_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kConnectMs))
        logFileOpen(QStringLiteral("lock not obtained, going on without it: ") + lock.fileName());

    // The lock is held until start returns, so a start that had to wait for it can connect to the
    // other's listener here.
    if (!files.isEmpty() && handOver(files))
        return Start::handedOver;
    onFile_ = std::move(onFile);
    return listen() ? Start::receiving : Start::alone;
}

bool LocalSocketRelay::handOver(const QStringList& files) const
{
    const local_socket::Descriptor socket = local_socket::connectTo(serverName_, kConnectMs);
    if (!socket.valid())
        return false;
    QByteArray message = kMagic;
    for (const QString& file : files) {
        const QByteArray path = file.toUtf8();
        if (path.isEmpty() || path.size() > kMaxFrameBytes)
            continue;
        // For "/a.vrn" the frame is the bytes 0, 0, 0, 6 and then the six bytes of the path, ten
        // in all.
        char length[4];
        qToBigEndian(static_cast<quint32>(path.size()), length);
        message.append(length, 4).append(path);
    }
    QString error;
    if (!local_socket::writeAll(socket, message, kWriteMs, &error)) {
        logFileOpen(QStringLiteral("hand-over failed: ") + error);
        return false;
    }
    logFileOpen(QStringLiteral("handed to the running program: ") + files.join(QStringLiteral(", ")));
    return true;
}

bool LocalSocketRelay::someoneListens() const
{
    // The probe closes at once without sending anything; at the receiver an empty buffer passes
    // the check in parse, and read then drops the connection quietly.
    return local_socket::connectTo(serverName_, kConnectMs).valid();
}

bool LocalSocketRelay::listen()
{
    // Checked first: a listening server would take the name over a running program's socket.
    if (someoneListens()) {
        logFileOpen(QStringLiteral("another program is already receiving"));
        return false;
    }
    // Whatever is left under the name belongs to a program that did not end normally.
    QFile::remove(serverName_);
    auto server = std::make_unique<local_socket::Listener>();
    QString error;
    if (!server->listen(serverName_, &error)) {
        logFileOpen(QStringLiteral("cannot receive: ") + error);
        return false;
    }
    server->onConnection([this](std::unique_ptr<local_socket::Connection> socket) { accept(std::move(socket)); });
    server_ = std::move(server);
    return true;
}

void LocalSocketRelay::accept(std::unique_ptr<local_socket::Connection> socket)
{
    const quint64 id = nextConnection_++;
    auto connection = std::make_unique<Connection>();
    connection->socket = std::move(socket);
    // Counted from the accept and not renewed by arriving bytes, so a slow sender cannot prolong
    // it.
    connection->deadline = scheduler_.after(kConnectionTimeout, [this, id] {
        logFileOpen(QStringLiteral("connection closed before it was complete"));
        drop(id);
    });
    // Bytes and the other side's end both come this way; what it wrote just before closing is read first.
    connection->socket->onReadable([this, id] { read(id); });
    connections_[id] = std::move(connection);
    // Takes what has already arrived; the entry must be in connections_ by now, since read looks
    // it up there.
    read(id);
}

void LocalSocketRelay::read(quint64 id)
{
    const auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    bool closed = false;
    connection.buffer += connection.socket->take(closed);
    // parse may destroy the connection, so the reference must not be used after it; closed is a
    // local for that reason, and drop looks the id up anew.
    parse(id, connection);
    if (closed)
        drop(id);
}

void LocalSocketRelay::parse(quint64 id, Connection& connection)
{
    if (!connection.magicSeen) {
        // Compares as much of the mark as has come: "VRN" waits for more, "GET" is dropped at
        // once.
        const qsizetype n = std::min(connection.buffer.size(), kMagic.size());
        if (connection.buffer.left(n) != kMagic.left(n)) {
            logFileOpen(QStringLiteral("foreign message dropped"));
            drop(id);
            return;
        }
        if (connection.buffer.size() < kMagic.size())
            return;
        connection.buffer.remove(0, kMagic.size());
        connection.magicSeen = true;
    }

    while (connection.buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(connection.buffer.constData());
        if (length == 0 || length > static_cast<quint32>(kMaxFrameBytes) || connection.frames >= kMaxFrames) {
            logFileOpen(QStringLiteral("message dropped: invalid length or too many files"));
            drop(id);
            return;
        }
        if (connection.buffer.size() < 4 + static_cast<qsizetype>(length))
            return;
        const QByteArray bytes = connection.buffer.mid(4, length);
        // The frame is taken out before onFile_ runs, so a nested read of this connection cannot
        // deliver it twice.
        connection.buffer.remove(0, 4 + length);
        ++connection.frames;

        QStringDecoder decoder(QStringDecoder::Utf8);
        // The decoder does its work on conversion to QString, so hasError says something only
        // after this line.
        const QString path = decoder.decode(bytes);
        if (decoder.hasError() || path.contains(QChar(0))) {
            logFileOpen(QStringLiteral("message dropped: no valid path"));
            drop(id);
            return;
        }
        // Costs only this one path; the frames after it are still read.
        if (!isOpenableOrReported(path)) {
            logFileOpen(QStringLiteral("handed-over file cannot be opened: ") + path);
            continue;
        }
        logFileOpen(QStringLiteral("file handed over: ") + path);
        if (onFile_)
            onFile_(path);
        // The callback may have ended this relay's interest in the connection.
        if (connections_.find(id) == connections_.end())
            return;
    }
}

void LocalSocketRelay::drop(quint64 id)
{
    const auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    // Closing the socket ends the connection for the other side too.
    std::unique_ptr<Connection> connection = std::move(found->second);
    // The local still owns the connection, which is destroyed on return, when the map no longer
    // lists it.
    connections_.erase(found);
}
