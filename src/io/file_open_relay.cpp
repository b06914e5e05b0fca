#include "io/file_open_relay.h"

#include "io/file_open_channel.h"
#include "model/path_join.h"

#include <QDebug>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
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

struct LocalSocketRelay::Connection {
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
    // The sockets go with the server; none may call back into a relay that is going.
    for (auto& [socket, connection] : connections_)
        socket->disconnect();
    connections_.clear();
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
        logFileOpen(QStringLiteral("Sperre nicht erhalten, fahre ohne fort: ") + lock.fileName());

    if (!files.isEmpty() && handOver(files))
        return Start::handedOver;
    onFile_ = std::move(onFile);
    return listen() ? Start::receiving : Start::alone;
}

bool LocalSocketRelay::handOver(const QStringList& files) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    QByteArray message = kMagic;
    for (const QString& file : files) {
        const QByteArray path = file.toUtf8();
        if (path.isEmpty() || path.size() > kMaxFrameBytes)
            continue;
        char length[4];
        qToBigEndian(static_cast<quint32>(path.size()), length);
        message.append(length, 4).append(path);
    }
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kWriteMs)) {
            logFileOpen(QStringLiteral("Übergabe fehlgeschlagen: ") + socket.errorString());
            return false;
        }
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteMs);
    logFileOpen(QStringLiteral("an das laufende Programm übergeben: ") + files.join(QStringLiteral(", ")));
    return true;
}

bool LocalSocketRelay::someoneListens() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    const bool listens = socket.waitForConnected(kConnectMs);
    socket.abort();
    return listens;
}

bool LocalSocketRelay::listen()
{
    // Checked first: a listening server would take the name over a running program's socket.
    if (someoneListens()) {
        logFileOpen(QStringLiteral("ein anderes Programm empfängt bereits"));
        return false;
    }
    // Whatever is left under the name belongs to a program that did not end normally.
    QLocalServer::removeServer(serverName_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        logFileOpen(QStringLiteral("Empfang nicht möglich: ") + server_->errorString());
        server_.reset();
        return false;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { accept(); });
    return true;
}

void LocalSocketRelay::accept()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->deadline = scheduler_.after(kConnectionTimeout, [this, socket] {
            logFileOpen(QStringLiteral("Verbindung ohne Abschluss getrennt"));
            drop(socket);
        });
        connections_[socket] = std::move(connection);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { read(socket); });
        // What the other side wrote just before it closed is still to be read.
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
            read(socket);
            drop(socket);
        });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void LocalSocketRelay::read(QLocalSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    Connection& connection = *found->second;
    connection.buffer += socket->readAll();

    if (!connection.magicSeen) {
        const qsizetype n = std::min(connection.buffer.size(), kMagic.size());
        if (connection.buffer.left(n) != kMagic.left(n)) {
            logFileOpen(QStringLiteral("fremde Nachricht verworfen"));
            drop(socket);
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
            logFileOpen(QStringLiteral("Nachricht verworfen: ungültige Länge oder zu viele Dateien"));
            drop(socket);
            return;
        }
        if (connection.buffer.size() < 4 + static_cast<qsizetype>(length))
            return;
        const QByteArray bytes = connection.buffer.mid(4, length);
        connection.buffer.remove(0, 4 + length);
        ++connection.frames;

        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString path = decoder.decode(bytes);
        if (decoder.hasError() || path.contains(QChar(0))) {
            logFileOpen(QStringLiteral("Nachricht verworfen: kein gültiger Pfad"));
            drop(socket);
            return;
        }
        if (!isOpenableOrMissing(path)) {
            logFileOpen(QStringLiteral("übergebene Datei nicht zu öffnen: ") + path);
            continue;
        }
        logFileOpen(QStringLiteral("Datei übergeben: ") + path);
        if (onFile_)
            onFile_(path);
        // The callback may have ended this relay's interest in the socket.
        if (connections_.find(socket) == connections_.end())
            return;
    }
}

void LocalSocketRelay::drop(QLocalSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end())
        return;
    std::unique_ptr<Connection> connection = std::move(found->second);
    connections_.erase(found);
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}
