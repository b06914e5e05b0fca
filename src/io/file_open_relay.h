#pragma once

#include "base/scheduler.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;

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
// folder, created with QLocalServer::UserAccessOption). A start that finds a socket left behind by a
// crashed program takes its place.
//
// On the wire a connection begins with "VRNOPEN1" and then carries one frame per file: the length of
// the path in UTF-8 as four bytes, most significant first, then the path. A connection that breaks
// this form, sends a frame above 32 KiB or more than 256 frames, or stays open longer than five
// seconds is dropped; each received path still has to pass isOpenableOrMissing before it is given on.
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
    void accept();
    void read(QLocalSocket* socket);
    void drop(QLocalSocket* socket);

    QString serverName_;
    Scheduler& scheduler_;
    std::function<void(const QString&)> onFile_;
    std::map<QLocalSocket*, std::unique_ptr<Connection>> connections_;
    std::unique_ptr<QLocalServer> server_;
};
