#pragma once

#include "base/scheduler.h"
#include "update/https_client.h"
#include "update/installer_system.h"
#include "update/update_platform.h"

#include <QString>
#include <QStringList>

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
// checks of the system. The transfers run on an HttpsClient, by default the network module's, opened
// at the first fetch.
class QtUpdatePlatform : public UpdatePlatform {
public:
    QtUpdatePlatform(Scheduler& scheduler, UpdateSite site, std::unique_ptr<InstallerSystem> installer,
                     UpdateLimits limits = {});
    ~QtUpdatePlatform() override;

    // Test builds only: the manifest is read from this local file instead, and installer addresses
    // may be local files.
    void setTestManifest(const QString& path);
    // Further certificate authorities to trust beside the system's (PEM files), for the network
    // module's client; test builds trust a test site's authority this way.
    void setExtraAuthorities(const QStringList& pemFiles);
    // The client to fetch with instead of the network module's. Tests hand in their own, which
    // trusts their throwaway authority and still checks every certificate.
    void setHttpsClient(std::unique_ptr<HttpsClient> client);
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
    // The client, made at the first call; null with the reason in error when there is none.
    HttpsClient* client(QString& error);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scheduler& scheduler_;
    UpdateSite site_;
    std::unique_ptr<InstallerSystem> installer_;
    UpdateLimits limits_;
    std::optional<QString> testManifest_;
    QStringList extraAuthorities_;
    std::unique_ptr<HttpsClient> client_;
    QString clientError_;
    QString downloadRoot_;
    QString folder_;
};
