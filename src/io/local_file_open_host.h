#pragma once

#include "base/scheduler.h"
#include "io/file_open_channel.h"

#include <deque>
#include <optional>

// The host of "qv/fileopen" on this system: the files the program was started with, and the files that
// later starts hand over (through a FileOpenRelay). The first start file answers "takePendingOpen"
// (once); the other start files and every handed-over file reach the program as "openFile" calls, one
// per turn of the event loop, only after the program has asked for its start file and installed its
// handler, so the start file always opens first. Every path is checked with isOpenableOrReported.
class LocalFileOpenHost : public FileOpenHost {
public:
    LocalFileOpenHost(const QStringList& startFiles, Scheduler& scheduler);

    Pending<FileOpenHostReply> invoke(const QString& method) override;
    void setHandler(Handler handler) override;

    // A file handed over by a later start.
    void receive(const QString& path);

private:
    void deliverLater();
    void deliver();

    Scheduler& scheduler_;
    std::optional<QString> startFile_;
    std::deque<QString> waiting_;
    Handler handler_;
    bool asked_ = false;
    Scheduler::Handle tick_;
};
