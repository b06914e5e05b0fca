#pragma once

#include "base/scheduler.h"
#include "update/update_platform.h"
#include "update/update_port.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class PreferencesStore;

// The update state machine: manual and automatic checks of the manifest, the one-time hint for an
// automatically found build, the download with its verification and the start of the installer.
// Every step of the system goes through its UpdatePlatform; every wait through the scheduler.
class UpdateController : public UpdatePort {
public:
    static constexpr std::chrono::hours autoInterval{24};
    // The build the automatic hint offered last.
    static inline const QString hintKey = QStringLiteral("qv.updateHinweisBuild");

    // In test mode offers are compared with build 0, so any manifest offers something, and the
    // installer may be a local file.
    UpdateController(std::unique_ptr<UpdatePlatform> platform, Scheduler& scheduler, PreferencesStore& preferences,
                     int runningBuild, bool testMode = false);
    ~UpdateController() override;

    // The program's controller: the network and this system's installer steps, on the update site of
    // the build. Only a test build reads the test variables (see update_program.cpp).
    static std::unique_ptr<UpdateController> forProgram(Scheduler& scheduler, PreferencesStore& preferences,
                                                        int runningBuild);

    int currentBuild() const { return currentBuild_; }
    bool testMode() const { return testMode_; }
    // The verified installer, while ready.
    const std::optional<QString>& installerFile() const { return installerFile_; }
    bool disposed() const { return disposed_; }

    UpdateStatus status() const override { return status_; }
    const std::optional<UpdateInfo>& info() const override { return info_; }
    std::optional<UpdateFailure> failure() const override { return failure_; }
    qint64 received() const override { return received_; }
    qint64 total() const override { return total_; }
    bool hintPending() const override { return hintPending_; }
    bool installSupported() const override;
    QUrl downloadPage() const override;

    Pending<Done> checkNow() override;
    void startAutoChecks(std::function<bool()> enabled) override;
    Pending<Done> markAutoShown() override;
    void acknowledge() override;
    Pending<bool> download() override;
    void cancelDownload() override;
    void installDeclined() override;
    Pending<bool> launchInstaller() override;
    void dispose() override;

private:
    struct Fetched {
        std::optional<UpdateInfo> offer;
        bool answered = false;
    };

    Pending<Fetched> fetch();
    void autoCheck();
    void changed();
    bool busy() const;

    std::unique_ptr<UpdatePlatform> platform_;
    Scheduler& scheduler_;
    PreferencesStore& preferences_;
    bool testMode_;
    int currentBuild_;
    UpdateStatus status_ = UpdateStatus::idle;
    std::optional<UpdateInfo> info_;
    std::optional<UpdateFailure> failure_;
    qint64 received_ = 0;
    qint64 total_ = 0;
    std::optional<QString> installerFile_;
    bool hintPending_ = false;
    Scheduler::Handle autoTimer_;
    std::function<bool()> autoEnabled_;
    std::function<void()> cancelTransfer_;
    bool disposed_ = false;
    // Answers that arrive after the controller has gone find this false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
