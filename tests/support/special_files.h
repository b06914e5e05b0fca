#pragma once

// Paths that name no regular file, for the tests of what the program opens: a named pipe with a late
// writer, a listening socket, and links.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <thread>

namespace special_files {

// A named pipe made at the path. A reader that blocks in its open is not left there for ever: from
// the delay on a writer looks for it, hands it the bytes and closes, so that such a reader takes them
// for a file's content and its test fails on what it opened instead of hanging. A reader that never
// opens the pipe is not waited for: the writer goes as soon as the pipe is destroyed.
class FedPipe {
public:
    FedPipe(const QString& path, QByteArray bytes, std::chrono::milliseconds delay)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0) {
            ADD_FAILURE() << "mkfifo " << name.constData() << ": " << std::strerror(errno);
            return;
        }
        writer_ = std::jthread([this, name, bytes = std::move(bytes), delay](std::stop_token stop) {
            std::mutex m;
            std::condition_variable_any cv;
            std::unique_lock lock(m);
            // Each look finds a reader waiting in its open, if there is one; then the pipe is fed once.
            for (auto wait = delay; !cv.wait_for(lock, stop, wait, [] { return false; }) && !stop.stop_requested();
                 wait = std::chrono::milliseconds(50)) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    continue;  // no reader yet
                const ssize_t written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
                ::close(fd);
                fed_ = written == bytes.size();
                return;
            }
        });
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;

    // Whether a reader had the pipe open and was handed the bytes.
    bool fed() const { return fed_; }

private:
    std::atomic<bool> fed_{false};
    std::jthread writer_;
};

// A Unix socket bound at the path and listening while it lives.
class BoundSocket {
public:
    explicit BoundSocket(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
            ADD_FAILURE() << "socket path too long: " << name.constData();
            return;
        }
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(fd_, 1) != 0)
            ADD_FAILURE() << "socket " << name.constData() << ": " << std::strerror(errno);
    }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;
    ~BoundSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_ = -1;
};

// A symbolic link at the path to the target.
inline QString linkTo(const QString& target, const QString& path)
{
    if (!QFile::link(target, path))
        ADD_FAILURE() << "cannot link " << path.toStdString() << " to " << target.toStdString();
    return path;
}

}  // namespace special_files
