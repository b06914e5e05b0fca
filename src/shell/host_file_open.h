#pragma once

#include "io/file_open_channel.h"
#include "shell/file_open_port.h"

// The files the host hands over through "qv/fileopen": the start file, and the files of later starts
// of the program that the host passes on while it runs.
class HostFileOpen : public FileOpenPort {
public:
    explicit HostFileOpen(FileOpenHost* host) : channel_(host) {}

    Pending<std::optional<QString>> takePendingOpen() override { return channel_.takePendingOpen(); }
    void onOpenFile(std::function<void(const QString& path)> callback) override
    {
        channel_.onOpenFile(std::move(callback));
    }

private:
    QvFileOpenChannel channel_;
};
