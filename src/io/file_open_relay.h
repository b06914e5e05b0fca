#pragma once

#include "base/scheduler.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace local_socket {
class Connection;
class Listener;
}

// How a second start of the program reaches the one already running for the same user.
class FileOpenRelay {
public:
    enum class Start {
        handedOver,  // a running program took the files: this start ends here
        receiving,   // this program now takes the files of later starts
        alone,       // neither: the program runs without receiving files
    };

    virtual ~FileOpenRelay() = default;

    // With files, first tries to hand them to a running program; otherwise (or when that fails) starts
    // receiving, and calls onFile with each file a later start hands over.
    virtual Start start(const QStringList& files, std::function<void(const QString&)> onFile) = 0;
};

// The relay over a local socket that only this user may open (a socket file in the user's runtime
// folder, owner-only from the moment it appears; see local_socket::Listener). A start that finds a
// socket left behind by a crashed program takes its place.
//
// On the wire a connection begins with "VRNOPEN1" and then carries one frame per file: the length of
// the path in UTF-8 as four bytes, most significant first, then the path. A connection that breaks
// this form, sends a frame above 32 KiB or more than 256 frames, or stays open longer than five
// seconds is dropped; each received path still has to pass isOpenableOrReported before it is given on.
class LocalSocketRelay : public FileOpenRelay {
public:
    static constexpr qsizetype kMaxFrameBytes = 32 * 1024;
    static constexpr int kMaxFrames = 256;
    static constexpr Scheduler::Duration kConnectionTimeout{5000};

    // serverName: a socket path (or name) private to the user.
    LocalSocketRelay(QString serverName, Scheduler& scheduler);
    ~LocalSocketRelay() override;
    LocalSocketRelay(const LocalSocketRelay&) = delete;
    LocalSocketRelay& operator=(const LocalSocketRelay&) = delete;

    // "varnel-pro-fileopen-<user id>" in the user's runtime folder.
    static QString serverNameForUser();

    Start start(const QStringList& files, std::function<void(const QString&)> onFile) override;

private:
    struct Connection;

    bool handOver(const QStringList& files) const;
    bool someoneListens() const;
    bool listen();
    void accept(std::unique_ptr<local_socket::Connection> socket);
    void read(quint64 id);
    // The frames complete in the connection's buffer; drops the connection at the first fault.
    void parse(quint64 id, Connection& connection);
    void drop(quint64 id);

    QString serverName_;
    Scheduler& scheduler_;
    std::function<void(const QString&)> onFile_;
    // By a number of their own: a connection's callbacks may outlive it by a turn of the event loop.
    std::map<quint64, std::unique_ptr<Connection>> connections_;
    quint64 nextConnection_ = 0;
    std::unique_ptr<local_socket::Listener> server_;
};
