/*
 * Stands in for the update platform in tests, without touching network, disk or processes. Each
 * asynchronous call stores a fresh pending handle in a public member and returns it, so the code
 * under test waits until the test fulfils that member. A new call of the same kind replaces the
 * handle, so the helpers reach only the latest one; the call must therefore come before its
 * answer. Counters and string lists keep what was asked.
 */
#pragma once

#include "update/update_platform.h"

#include <QStringList>

#include <deque>

// A platform whose answers the test gives by hand: each call leaves a pending answer (or takes the
// next scripted one) and is recorded.
class FakeUpdatePlatform : public UpdatePlatform {
public:
    FakeUpdatePlatform()
        : site_{QStringLiteral("dl.varnel.test"), -1, QStringLiteral("Varnel Test"),
                QUrl(QStringLiteral("https://dl.varnel.test/download"))}
    {
    }

    const UpdateSite& site() const override { return site_; }

    Pending<ManifestFetch> fetchInfo() override
    {
        ++fetches;
        // Scripted answers go first, in queue order, and are already complete on return. This path
        // leaves `fetch` as it was, so answer() does not act on such a call.
        if (!scriptedFetches.empty()) {
            ManifestFetch next = scriptedFetches.front();
            scriptedFetches.pop_front();
            return Pending<ManifestFetch>::completed(std::move(next));
        }
        fetch = Pending<ManifestFetch>();
        return fetch;
    }

    std::optional<QString> prepareTarget(const UpdateInfo& info) override
    {
        // Counted before the folder check, so a refused preparation shows up too.
        ++prepared;
        if (!folderPossible)
            return std::nullopt;
        return QStringLiteral("/tmp/fake-update/") + info.fileName();
    }

    InstallerTransfer download(const QUrl& url, const QString& target,
                               std::function<void(qint64, qint64)> onProgress) override
    {
        downloads << url.toString() + QStringLiteral(" -> ") + target;
        progress = std::move(onProgress);
        transfer = Pending<TransferResult>();
        // The cancel function keeps its own handle, since `transfer` may belong to a later
        // download by the time it runs. It also captures `this`, so the fake must outlive it.
        const Pending<TransferResult> finished = transfer;
        return {transfer, [this, finished] {
                    ++cancels;
                    fulfil(finished, TransferResult{TransferEnd::cancelled, {}});
                }};
    }

    Pending<InstallerCheck> verify(const QString& file, const UpdateInfo& info) override
    {
        verified << file + QStringLiteral(" as ") + info.fileVersion();
        check = Pending<InstallerCheck>();
        return check;
    }

    Pending<bool> launchInstaller(const QString& file) override
    {
        launched << file;
        launch = Pending<bool>();
        return launch;
    }

    bool installSupported() const override { return supported; }

    // Answers the pending fetch with a manifest body.
    void answer(const QByteArray& body) { fulfil(fetch, ManifestFetch{body, true, {}}); }
    void answerWithout(bool answered) { fulfil(fetch, ManifestFetch{std::nullopt, answered, QStringLiteral("test")}); }
    void finishTransfer(TransferEnd end) { fulfil(transfer, TransferResult{end, {}}); }

    UpdateSite site_;
    int fetches = 0;
    std::deque<ManifestFetch> scriptedFetches;
    Pending<ManifestFetch> fetch;
    int prepared = 0;
    bool folderPossible = true;
    QStringList downloads;
    std::function<void(qint64, qint64)> progress;
    Pending<TransferResult> transfer;
    int cancels = 0;
    QStringList verified;
    Pending<InstallerCheck> check;
    QStringList launched;
    Pending<bool> launch;
    bool supported = true;
};

// A manifest offering the given build of version 2.1.0.
inline QByteArray offerBody(int build, const char* url = "https://dl.varnel.test/VarnelPro-2.1.0.exe")
{
    // The build goes in as a bare JSON number, so 7 gives "build":7. The url is inserted unescaped
    // and must hold no quotes or backslashes.
    return QByteArray("{\"version\":\"2.1.0\",\"build\":") + QByteArray::number(build) + ",\"url\":\"" + url + "\"}";
}
