#include "io/local_socket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace local_socket {

namespace {

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The socket file's address; false when the path does not fit into one.
bool socketAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || static_cast<size_t>(encoded.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, encoded.constData(), static_cast<size_t>(encoded.size()));
    return true;
}

Descriptor newStreamSocket()
{
    return Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// Waits until the socket is ready for `events`; false on a time-out or an error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (result > 0)
            return (entry.revents & events) != 0;
        if (result == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int Descriptor::release()
{
    return std::exchange(fd_, -1);
}

void Descriptor::close()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
}

Descriptor connectTo(const QString& path, int timeoutMs, QString* error)
{
    sockaddr_un address;
    if (!socketAddress(path, address)) {
        setError(error, QStringLiteral("Pfad zu lang: ") + path);
        return {};
    }
    Descriptor socket = newStreamSocket();
    if (!socket.valid()) {
        setError(error, systemError("socket"));
        return {};
    }
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EISCONN)
            return socket;
        if (errno == EINTR)
            continue;
        // A listener whose queue is full takes the connection once it has accepted the ones before:
        // a local socket says so with EAGAIN, and the connect is tried again until the time is up.
        if (errno == EAGAIN && !deadline.hasExpired()) {
            ::poll(nullptr, 0, 10);
            continue;
        }
        if (errno == EINPROGRESS) {
            int failure = 0;
            socklen_t size = sizeof failure;
            if (waitFor(socket.get(), POLLOUT, deadline) &&
                ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0)
                return socket;
        }
        setError(error, errno == EAGAIN ? QStringLiteral("connect: keine Verbindung in der Zeit") : systemError("connect"));
        return {};
    }
}

bool writeAll(const Descriptor& socket, const QByteArray& bytes, int timeoutMs, QString* error)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(socket.get(), bytes.constData() + written, static_cast<size_t>(bytes.size() - written),
                                 MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(socket.get(), POLLOUT, QDeadlineTimer(timeoutMs)))
                continue;
            setError(error, QStringLiteral("send: nicht abgenommen in der Zeit"));
            return false;
        }
        setError(error, systemError("send"));
        return false;
    }
    return true;
}

Connection::Connection(Descriptor socket)
    : socket_(std::move(socket)), notifier_(std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read))
{
    notifier_->setEnabled(false);
}

Connection::~Connection()
{
    // The notifier may be the one whose signal is being delivered: it goes after the signal returns.
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
}

void Connection::onReadable(std::function<void()> callback)
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [callback = std::move(callback)] { callback(); });
    notifier_->setEnabled(true);
}

QByteArray Connection::take(bool& closed)
{
    closed = false;
    QByteArray bytes;
    char chunk[16 * 1024];
    // A turn of the event loop reads at most this much; the rest comes at the next (the notifier
    // fires again while bytes wait), so a peer that keeps writing cannot hold the loop.
    constexpr qsizetype kMostPerTurn = 256 * 1024;
    while (bytes.size() < kMostPerTurn) {
        const ssize_t n = ::recv(socket_.get(), chunk, sizeof chunk, 0);
        if (n > 0) {
            bytes.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return bytes;
        // The other side closed (0), or the connection failed: nothing more comes.
        closed = true;
        notifier_->setEnabled(false);
        return bytes;
    }
    return bytes;
}

Listener::Listener() = default;

Listener::~Listener()
{
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (socket_.valid()) {
        socket_.close();
        // The file goes with the listener, so the next start finds the name free.
        QFile::remove(path_);
    }
}

bool Listener::listen(const QString& path, QString* error)
{
    sockaddr_un final;
    if (!socketAddress(path, final)) {
        setError(error, QStringLiteral("Pfad zu lang: ") + path);
        return false;
    }
    // A folder of its own beside the final place (owner-only, as mkdtemp makes it): the socket is
    // bound there, made owner-only and only then moved to its name.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.varnel-socket-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        setError(error, systemError("mkdtemp"));
        return false;
    }
    const QByteArray inside = folder + "/s";
    sockaddr_un bound;
    Descriptor socket = newStreamSocket();
    const bool ok = socketAddress(QFile::decodeName(inside), bound) && socket.valid() &&
                    ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&bound), sizeof bound) == 0 &&
                    ::listen(socket.get(), SOMAXCONN) == 0 && ::chmod(inside.constData(), S_IRWXU) == 0 &&
                    ::rename(inside.constData(), final.sun_path) == 0;
    if (!ok) {
        setError(error, systemError("listen"));
        ::unlink(inside.constData());
    }
    ::rmdir(folder.constData());
    if (!ok)
        return false;
    socket_ = std::move(socket);
    path_ = path;
    notifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { acceptAll(); });
    return true;
}

void Listener::onConnection(std::function<void(std::unique_ptr<Connection>)> callback)
{
    onConnection_ = std::move(callback);
}

void Listener::acceptAll()
{
    for (;;) {
        Descriptor accepted(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!accepted.valid()) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (onConnection_)
            onConnection_(std::make_unique<Connection>(std::move(accepted)));
    }
}

}  // namespace local_socket
