#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// A stream socket on a socket file (AF_UNIX), on Qt Core alone: the file-open relay needs only this
// much of a local socket, and the network module would bring a dozen libraries into every start.
namespace local_socket {

// The descriptor of an open socket; closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void close();

private:
    int fd_ = -1;
};

// A connection to the socket at path, within timeoutMs; invalid when no one listens there (no file,
// a file left behind with no one behind it, not a socket), with the reason in error.
Descriptor connectTo(const QString& path, int timeoutMs, QString* error = nullptr);

// Writes all of bytes, waiting at most timeoutMs for each stretch the other side does not take.
bool writeAll(const Descriptor& socket, const QByteArray& bytes, int timeoutMs, QString* error = nullptr);

// One accepted connection, read as the event loop reports its bytes.
class Connection {
public:
    explicit Connection(Descriptor socket);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Called on the event loop whenever bytes came or the other side closed; read them with take().
    void onReadable(std::function<void()> callback);
    // Everything that arrived so far; closed is set once the other side has closed (or the socket failed).
    QByteArray take(bool& closed);

private:
    Descriptor socket_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// A socket file that takes connections, open to this user only: it is bound in a new private folder
// beside path, made owner-only there and then moved to path, so no one else ever finds it open.
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Listens at path, which must be free (see removeStale); false with the reason in error.
    bool listen(const QString& path, QString* error = nullptr);
    // Called on the event loop with every new connection.
    void onConnection(std::function<void(std::unique_ptr<Connection>)> callback);

private:
    void acceptAll();

    Descriptor socket_;
    QString path_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(std::unique_ptr<Connection>)> onConnection_;
};

}  // namespace local_socket
