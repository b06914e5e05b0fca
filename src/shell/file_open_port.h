#pragma once

#include "base/pending.h"

#include <QString>

#include <functional>
#include <optional>

// Files the host hands the program: the one it was started with, and files it asks the running
// program to open.
class FileOpenPort {
public:
    virtual ~FileOpenPort() = default;

    // The file the program was started with; none when there is none or the host did not answer.
    virtual Pending<std::optional<QString>> takePendingOpen() = 0;
    // Called with each path the host hands over while the program runs; replaces an earlier one.
    virtual void onOpenFile(std::function<void(const QString& path)> callback) = 0;
};

// The file named on the command line; the host of this platform hands nothing over later.
class CommandLineFileOpen : public FileOpenPort {
public:
    explicit CommandLineFileOpen(std::optional<QString> startFile) : startFile_(std::move(startFile)) {}

    Pending<std::optional<QString>> takePendingOpen() override
    {
        auto file = std::move(startFile_);
        startFile_.reset();
        return Pending<std::optional<QString>>::completed(std::move(file));
    }
    void onOpenFile(std::function<void(const QString&)> callback) override { callback_ = std::move(callback); }

    // A file handed over while the program runs.
    void open(const QString& path)
    {
        if (callback_ && !path.isEmpty())
            callback_(path);
    }

private:
    std::optional<QString> startFile_;
    std::function<void(const QString&)> callback_;
};
