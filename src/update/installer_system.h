#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "update/update_info.h"
#include "update/update_platform.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

// Checking and starting an installer. Only Windows can do either (Authenticode and the installer
// are Windows things); elsewhere the system says it cannot.
class InstallerSystem {
public:
    virtual ~InstallerSystem() = default;
    virtual bool supported() const = 0;
    virtual Pending<InstallerCheck> verify(const QString& file, const UpdateInfo& info) = 0;
    // Starts the installer to run once this program has ended; false when it could not be started.
    virtual Pending<bool> launch(const QString& file) = 0;
};

// A system that cannot check or start installers: every check says so, nothing is started.
class UnsupportedInstaller : public InstallerSystem {
public:
    bool supported() const override { return false; }
    Pending<InstallerCheck> verify(const QString&, const UpdateInfo&) override
    {
        return Pending<InstallerCheck>::completed(InstallerCheck::notSupported);
    }
    Pending<bool> launch(const QString&) override { return Pending<bool>::completed(false); }
};

struct ProcessRun {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QByteArray output;
};

// Starting processes, with added environment variables (the values never pass through a command
// line). The program uses QtProcessRunner; tests a fake that records what would run.
class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs to completion, killed after limit.
    virtual Pending<ProcessRun> run(const QString& program, const QStringList& arguments,
                                    const QMap<QString, QString>& environment, std::chrono::milliseconds limit) = 0;
    // Starts without waiting; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments,
                               const QMap<QString, QString>& environment) = 0;
    virtual qint64 processId() const = 0;
    virtual QString environmentValue(const QString& name) const = 0;
};

class QtProcessRunner : public ProcessRunner {
public:
    explicit QtProcessRunner(Scheduler& scheduler) : scheduler_(scheduler) {}
    Pending<ProcessRun> run(const QString& program, const QStringList& arguments,
                            const QMap<QString, QString>& environment, std::chrono::milliseconds limit) override;
    bool startDetached(const QString& program, const QStringList& arguments,
                       const QMap<QString, QString>& environment) override;
    qint64 processId() const override;
    QString environmentValue(const QString& name) const override;

private:
    Scheduler& scheduler_;
};

// The Windows steps through Windows PowerShell from the system folder: the installer's Authenticode
// status, signer and file version are queried, and a hidden PowerShell waits for this program to
// end and then starts the installer silently. The file path and the other values reach PowerShell
// only as environment variables of fixed names; the command texts are constants.
class PowerShellInstaller : public InstallerSystem {
public:
    static constexpr std::chrono::milliseconds verifyLimit{60000};

    PowerShellInstaller(ProcessRunner& processes, QString signer) : processes_(processes), signer_(std::move(signer)) {}

    bool supported() const override { return true; }
    Pending<InstallerCheck> verify(const QString& file, const UpdateInfo& info) override;
    Pending<bool> launch(const QString& file) override;

    QString powerShell() const;

    static const QString verifyCommand;
    static const QString launchCommand;

private:
    ProcessRunner& processes_;
    QString signer_;
};

// The verification query's output judged: its last line, "status|subject|file version".
InstallerCheck evaluateVerifyOutput(const QString& output, const UpdateInfo& info, const QString& signer);

// The installer steps of the system the program runs on.
std::unique_ptr<InstallerSystem> installerSystemForThisPlatform(ProcessRunner& processes, const QString& signer);
