#pragma once

#include "base/scheduler.h"
#include "update/installer_system.h"
#include "update/update_platform.h"

#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

// The bounds of every transfer.
struct UpdateLimits {
    // Connecting, the response head and every later piece of the body must each come within this.
    std::chrono::milliseconds stall{5000};
    // The whole manifest must be there within this.
    std::chrono::milliseconds manifestDeadline{15000};
    qint64 manifestCap = UpdateInfo::manifestCap;
    // An installer larger than this is refused, announced or not.
    qint64 installerCap = 512LL * 1024 * 1024;
};

// The update steps on this system: the manifest and installers over HTTPS from the update site (no
// redirect followed, TLS errors never ignored, each transfer bounded by UpdateLimits and closed
// with its connections when it ends), each installer into a new private folder, and the installer
// checks of the system.
class QtUpdatePlatform : public UpdatePlatform {
public:
    QtUpdatePlatform(Scheduler& scheduler, UpdateSite site, std::unique_ptr<InstallerSystem> installer,
                     UpdateLimits limits = {});
    ~QtUpdatePlatform() override;

    // Test builds only: the manifest is read from this local file instead, and installer addresses
    // may be local files.
    void setTestManifest(const QString& path);
    // The certificates to trust; the system's when not set. Tests trust their own throwaway
    // authority this way, which still checks every certificate.
    void setTls(const QSslConfiguration& tls);
    // The folder new download folders are made in (the system's temporary folder by default).
    void setDownloadRoot(const QString& folder);

    const UpdateSite& site() const override { return site_; }
    Pending<ManifestFetch> fetchInfo() override;
    std::optional<QString> prepareTarget(const UpdateInfo& info) override;
    InstallerTransfer download(const QUrl& url, const QString& target,
                               std::function<void(qint64 received, qint64 total)> progress) override;
    Pending<InstallerCheck> verify(const QString& file, const UpdateInfo& info) override;
    Pending<bool> launchInstaller(const QString& file) override;
    bool installSupported() const override;

    // The folder of the latest download, while it exists.
    QString downloadFolder() const { return folder_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scheduler& scheduler_;
    UpdateSite site_;
    std::unique_ptr<InstallerSystem> installer_;
    UpdateLimits limits_;
    std::optional<QString> testManifest_;
    QString downloadRoot_;
    QString folder_;
};
