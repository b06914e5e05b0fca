/*
 * Runs the update code over real HTTPS against a loopback server, with a fake clock in place of
 * real time. The fixture gives each test its own server, download folder and QtUpdatePlatform; a
 * test sets routes, starts a fetch or a transfer and lets the event loop run until the result is
 * there. Time limits are reached only by advancing the clock, so where a test leaves it alone, a
 * result cannot come from a timeout. Further tests go through UpdateController, use local files
 * without a network, or load the HTTPS client from its module file.
 */
#include "update/update_network.h"

#include "base/fake_scheduler.h"
#include "settings/fake_preferences_store.h"
#include "support/qstring_printer.h"
#include "update/loopback_https.h"
#include "update/https/qt_https_client.h"
#include "update/https_module.h"
#include "update/update_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace update_network_test {

// Real transfers on the loopback interface: every wait ends as soon as its condition holds; the
// limits are waited out on the fake clock, never in real time.
constexpr int kNetworkWait = 15000;

// Answers every installer check as the test says.
class ScriptedInstaller : public InstallerSystem {
public:
    bool supported() const override { return true; }
    Pending<InstallerCheck> verify(const QString& file, const UpdateInfo&) override
    {
        checked << file;
        // The result is complete on return, and answer is read at each call, so a test can change
        // it between two downloads.
        return Pending<InstallerCheck>::completed(answer);
    }
    Pending<bool> launch(const QString&) override { return Pending<bool>::completed(true); }

    InstallerCheck answer = InstallerCheck::ok;
    QStringList checked;
};

// Text whose order can be checked: the letters step by 7 and shift by one more every 251 bytes, so
// a block lost or swapped would normally show. Byte 0 is a and byte 1 is h; byte 251 gives 1757 +
// 1 = 1758, remainder 16, so q. pattern(4096) is also the start of any longer pattern, which the
// cancel test relies on.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

class UpdateNetwork : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!certs_)
            certs_ = LoopbackCertificates::make();
    }

    void SetUp() override
    {
        // Skipping here also skips the test body, so no test of this fixture runs without
        // certificates. TearDown still runs, and its resets do nothing on empty pointers.
        if (!certs_)
            GTEST_SKIP() << "needs the openssl tool to make a throwaway certificate authority";
        server = std::make_unique<LoopbackHttps>(*certs_);
        ASSERT_GT(server->port(), 0);
        ASSERT_TRUE(downloads.isValid());
        // Comes last, since the platform's site needs the port the server has been given.
        platform = makePlatform(certs_->clientTls());
    }

    void TearDown() override
    {
        platform.reset();
        server.reset();
        // The transfers' own objects go on the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds a platform whose site is the loopback server, with the given TLS settings and limits.
    // installer_ then points at the newest platform's installer, which that platform owns, so it
    // is valid only as long as that platform.
    std::unique_ptr<QtUpdatePlatform> makePlatform(const QSslConfiguration& tls, UpdateLimits limits = {})
    {
        auto installer = std::make_unique<ScriptedInstaller>();
        installer_ = installer.get();
        auto p = std::make_unique<QtUpdatePlatform>(
            clock, UpdateSite{QStringLiteral("127.0.0.1"), server->port(), QStringLiteral("Varnel Test"), {}},
            std::move(installer), limits);
        p->setHttpsClient(std::make_unique<QtHttpsClient>(clock, tls));
        p->setDownloadRoot(downloads.path());
        return p;
    }

    // Starts a manifest fetch and runs the event loop until it ends. A fetch that never ends fails
    // the test and comes back as unanswered with its own error text, so callers need no check for
    // an empty value. EXPECT is used because ASSERT cannot leave a function that returns a value.
    ManifestFetch fetch(QtUpdatePlatform& p)
    {
        const Pending<ManifestFetch> f = p.fetchInfo();
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.isComplete(); }, kNetworkWait));
        return f.value().value_or(ManifestFetch{std::nullopt, false, QStringLiteral("never answered")});
    }

    // One transfer with its target and the progress reports so far. It lives on the heap, so the
    // address held by the progress callback stays the same when the pointer is returned; keep it
    // until the transfer has ended.
    struct Download {
        InstallerTransfer transfer;
        QString target;
        QList<std::pair<qint64, qint64>> progress;
    };

    // Prepares a target and starts the transfer without waiting for it; finish does the waiting.
    // path is relative to the server, and without p the fixture's platform is used. Preparing
    // removes the folder of that platform's previous download, so look at a file before starting
    // the next one.
    std::unique_ptr<Download> startDownload(const QString& path, QtUpdatePlatform* p = nullptr)
    {
        auto d = std::make_unique<Download>();
        UpdateInfo info;
        info.urlText = server->origin() + path;
        d->target = *(p ? p : platform.get())->prepareTarget(info);
        Download* raw = d.get();
        d->transfer = (p ? p : platform.get())
                          ->download(QUrl(info.urlText), d->target,
                                     [raw](qint64 received, qint64 total) { raw->progress.append({received, total}); });
        return d;
    }

    TransferResult finish(const Download& d)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.transfer.finished.isComplete(); }, kNetworkWait));
        return d.transfer.finished.value().value_or(TransferResult{TransferEnd::failed, QStringLiteral("never ended")});
    }

    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives a text of its own, so it is not mistaken for an empty
        // one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static inline std::shared_ptr<LoopbackCertificates> certs_;
    FakeScheduler clock;
    QTemporaryDir downloads;
    std::unique_ptr<LoopbackHttps> server;
    std::unique_ptr<QtUpdatePlatform> platform;
    ScriptedInstaller* installer_ = nullptr;
};

TEST_F(UpdateNetwork, ManifestIsFetchedFromTheSite)
{
    const QByteArray body = R"({"version":"2.1.0","build":50,"url":"https://127.0.0.1/a.exe"})";
    server->routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of(body);
    const ManifestFetch f = fetch(*platform);
    ASSERT_TRUE(f.body) << f.error.toStdString();
    EXPECT_EQ(*f.body, body);
    EXPECT_EQ(server->requests, QStringList{QStringLiteral("/version-windows.json")});
}

TEST_F(UpdateNetwork, ManifestFailuresAnsweredOrNot)
{
    // 65536 blanks are no manifest, yet the body is delivered: the fetch limits the size and
    // leaves the content to the parser.
    const QByteArray atCap(64 * 1024, ' ');
    struct Row {
        const char* what;
        LoopbackRoute route;
        bool body;
        bool answered;
    };
    // answered tells a server that replied with something unusable from one whose reply did not
    // arrive in full. The row announced over the cap sends 2 bytes and then stalls; as the clock
    // stands still here, only the announced 65537 can end it.
    const Row rows[] = {
        {"exactly at the cap", LoopbackRoute::of(atCap).unannounced(), true, true},
        {"not found", LoopbackRoute::of("gone").withStatus(404), false, true},
        {"server error", LoopbackRoute::of("oops").withStatus(500), false, true},
        {"one byte over the cap, unannounced", LoopbackRoute::of(atCap + ' ').unannounced(), false, true},
        {"announced over the cap", LoopbackRoute::of("{}").announcing(64 * 1024 + 1).stallingAfter(2), false, true},
        {"shorter than announced", LoopbackRoute::of(pattern(3000)).announcing(5000).closing(), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        server->routes[QStringLiteral("/version-windows.json")] = row.route;
        const ManifestFetch f = fetch(*platform);
        EXPECT_EQ(f.body.has_value(), row.body) << f.error.toStdString();
        if (!row.body) {
            EXPECT_EQ(f.answered, row.answered) << f.error.toStdString();
        }
    }
}

TEST_F(UpdateNetwork, ARedirectIsNotFollowed)
{
    // The redirect target really works, with the same certificates and a body to give, so its
    // connection count of 0 at the end shows that neither the 302 for the manifest nor the 301 for
    // the installer was followed.
    LoopbackHttps elsewhere(*certs_);
    const QByteArray away = "https://localhost:" + QByteArray::number(elsewhere.port()) + "/version-windows.json";
    elsewhere.routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of("{}");
    server->routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of("").withStatus(302).redirectingTo(away);
    const ManifestFetch f = fetch(*platform);
    EXPECT_FALSE(f.body);
    EXPECT_TRUE(f.answered);
    EXPECT_EQ(f.error, QStringLiteral("HTTP 302"));

    server->routes[QStringLiteral("/a.exe")] = LoopbackRoute::of("").withStatus(301).redirectingTo(away);
    const auto d = startDownload(QStringLiteral("/a.exe"));
    EXPECT_EQ(finish(*d).end, TransferEnd::failed);
    QCoreApplication::processEvents();
    EXPECT_EQ(elsewhere.connections, 0);
}

TEST_F(UpdateNetwork, AnUntrustedCertificateIsNeverAccepted)
{
    server->routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of("{}");
    // The system's authorities only: the test authority is unknown there.
    auto strict = makePlatform(QSslConfiguration::defaultConfiguration());
    const ManifestFetch f = fetch(*strict);
    EXPECT_FALSE(f.body);
    EXPECT_FALSE(f.answered);
    // The server saw no request, so the connection failed before one was sent over it: the
    // certificate is judged first, and the result counts as no answer.
    EXPECT_TRUE(server->requests.isEmpty());
}

TEST_F(UpdateNetwork, NoServerNoAnswer)
{
    // The port is noted before the server goes, so the platform asks one where the server no
    // longer listens.
    const int port = server->port();
    server.reset();
    auto p = std::make_unique<QtUpdatePlatform>(
        clock, UpdateSite{QStringLiteral("127.0.0.1"), port, {}, {}}, std::make_unique<UnsupportedInstaller>());
    p->setHttpsClient(std::make_unique<QtHttpsClient>(clock, certs_->clientTls()));
    const ManifestFetch f = fetch(*p);
    EXPECT_FALSE(f.body);
    EXPECT_FALSE(f.answered);
}

TEST_F(UpdateNetwork, AStalledManifestTimesOutOnTheClock)
{
    // The request is sent once the connection is encrypted, the last the client hears of the server.
    server->routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of("").silenced();
    const Pending<ManifestFetch> f = platform->fetchInfo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests.size() == 1; }, kNetworkWait));
    // The default stall limit is 5 s: nothing happens at 4999 ms, and the next millisecond ends
    // the fetch inside advance, without a turn of the event loop.
    clock.advance(4999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isComplete());
    clock.advance(1ms);
    ASSERT_TRUE(f.isComplete());
    EXPECT_FALSE(f.value()->answered);
    // Closing the connection does take the event loop, hence the wait until the server notices
    // that the client has hung up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->closedByClient == 1; }, kNetworkWait));
}

TEST_F(UpdateNetwork, TheWholeManifestHasItsDeadline)
{
    // A stall limit beyond the deadline, so that the deadline is what ends it.
    UpdateLimits limits;
    limits.stall = 60s;
    limits.manifestDeadline = 15s;
    auto p = makePlatform(certs_->clientTls(), limits);
    server->routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of("").silenced();
    const Pending<ManifestFetch> f = p->fetchInfo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->requests.size() == 1; }, kNetworkWait));
    // 14999 ms leave the fetch open and 15000 end it, far below the stall limit of 60 s.
    clock.advance(14999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isComplete());
    clock.advance(1ms);
    ASSERT_TRUE(f.isComplete());
    EXPECT_FALSE(f.value()->answered);
}

TEST_F(UpdateNetwork, InstallerIsStreamedIntoItsFileWithProgress)
{
    const QByteArray body = pattern(300 * 1024);
    server->routes[QStringLiteral("/VarnelPro-2.1.0.exe")] = LoopbackRoute::of(body);
    server->routes[QStringLiteral("/unannounced.exe")] = LoopbackRoute::of(body).unannounced();

    const auto d = startDownload(QStringLiteral("/VarnelPro-2.1.0.exe"));
    EXPECT_TRUE(d->target.endsWith(u"/VarnelPro-2.1.0.exe"));
    EXPECT_EQ(finish(*d).end, TransferEnd::done);
    EXPECT_EQ(contents(d->target), body);
    ASSERT_FALSE(d->progress.isEmpty());
    // In the last report received equals the total, both 307200. Without an announced length the
    // total is 0, as the second half expects, although received still counts up.
    EXPECT_EQ(d->progress.back(), std::make_pair(qint64(body.size()), qint64(body.size())));
    for (const auto& [received, total] : d->progress)
        EXPECT_EQ(total, body.size());

    const auto u = startDownload(QStringLiteral("/unannounced.exe"));
    EXPECT_EQ(finish(*u).end, TransferEnd::done);
    EXPECT_EQ(contents(u->target), body);
    ASSERT_FALSE(u->progress.isEmpty());
    EXPECT_EQ(u->progress.back(), std::make_pair(qint64(body.size()), qint64(0)));
}

TEST_F(UpdateNetwork, InstallerTransferFailures)
{
    UpdateLimits limits;
    limits.installerCap = 100 * 1024;
    auto capped = makePlatform(certs_->clientTls(), limits);
    struct Row {
        const char* what;
        LoopbackRoute route;
    };
    const Row rows[] = {
        {"not found", LoopbackRoute::of("gone").withStatus(404)},
        {"shorter than announced", LoopbackRoute::of(pattern(3000)).announcing(5000).closing()},
        {"over the cap, unannounced", LoopbackRoute::of(pattern(100 * 1024 + 1)).unannounced()},
        {"announced over the cap", LoopbackRoute::of(pattern(10)).announcing(100 * 1024 + 1).stallingAfter(10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        server->routes[QStringLiteral("/a.exe")] = row.route;
        const auto d = startDownload(QStringLiteral("/a.exe"), capped.get());
        EXPECT_EQ(finish(*d).end, TransferEnd::failed);
        // Even a refused transfer leaves no more than the cap on disk. A file that is not there
        // counts as size 0 and passes as well.
        EXPECT_LE(QFileInfo(d->target).size(), 100 * 1024);
    }
    // Right at the cap is taken.
    server->routes[QStringLiteral("/a.exe")] = LoopbackRoute::of(pattern(100 * 1024)).unannounced();
    const auto d = startDownload(QStringLiteral("/a.exe"), capped.get());
    EXPECT_EQ(finish(*d).end, TransferEnd::done);
}

TEST_F(UpdateNetwork, CancelStopsAStalledTransferAtOnce)
{
    server->routes[QStringLiteral("/a.exe")] = LoopbackRoute::of(pattern(100000)).stallingAfter(4096);
    const auto d = startDownload(QStringLiteral("/a.exe"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->progress.isEmpty() && d->progress.back().first == 4096; }, kNetworkWait));
    EXPECT_EQ(d->progress.back().second, 100000);
    d->transfer.cancel();
    // cancel completes the result before it returns; only the closing of the connection needs the
    // event loop.
    ASSERT_TRUE(d->transfer.finished.isComplete());
    EXPECT_EQ(d->transfer.finished.value()->end, TransferEnd::cancelled);
    // The connection is closed with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->closedByClient == 1; }, kNetworkWait));
    // The part already received is still in the file after the cancel.
    EXPECT_EQ(contents(d->target), pattern(4096));
}

TEST_F(UpdateNetwork, AStalledTransferTimesOutOnTheClock)
{
    server->routes[QStringLiteral("/a.exe")] = LoopbackRoute::of(pattern(100000)).stallingAfter(4096);
    const auto d = startDownload(QStringLiteral("/a.exe"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d->progress.isEmpty() && d->progress.back().first == 4096; }, kNetworkWait));
    // The 5 s stall limit of the manifest fetch holds for installers too. The clock has not moved
    // while the first 4096 bytes came in, so the count starts from 0 here.
    clock.advance(4999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->transfer.finished.isComplete());
    clock.advance(1ms);
    ASSERT_TRUE(d->transfer.finished.isComplete());
    EXPECT_EQ(d->transfer.finished.value()->end, TransferEnd::failed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->closedByClient == 1; }, kNetworkWait));
}

TEST_F(UpdateNetwork, EachDownloadGetsAPrivateFolderOfItsOwnAndTheLastOneGoes)
{
    UpdateInfo info;
    info.urlText = QStringLiteral("https://127.0.0.1/dl/..%5C..%5Cevil.exe");
    const QString first = *platform->prepareTarget(info);
    const QFileInfo firstFile(first);
    EXPECT_EQ(firstFile.fileName(), QStringLiteral("VarnelPro-Setup.exe"));
    // The parent of the file's folder is the download root itself, so the backslashes in the
    // address have led nowhere else.
    EXPECT_EQ(QFileInfo(firstFile.absolutePath()).absolutePath(), QFileInfo(downloads.path()).absoluteFilePath());
    EXPECT_TRUE(firstFile.absoluteDir().dirName().startsWith(u"varnel-update-"));
#ifdef Q_OS_UNIX
    EXPECT_EQ(QFile::permissions(firstFile.absolutePath()) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                               QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
#endif
    const QString second = *platform->prepareTarget(info);
    EXPECT_NE(QFileInfo(second).absolutePath(), firstFile.absolutePath());
    // Preparing the second target has removed the first folder, so old downloads do not pile up.
    EXPECT_FALSE(QFileInfo::exists(firstFile.absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(second).absolutePath()));
}

TEST_F(UpdateNetwork, ControllerFromCheckToReadyInstaller)
{
    const QByteArray installer = pattern(200 * 1024);
    server->routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of(
        "{\"version\":\"2.1.0\",\"build\":50,\"url\":\"" + server->origin().toUtf8() + "/VarnelPro-2.1.0.exe\"}");
    server->routes[QStringLiteral("/VarnelPro-2.1.0.exe")] = LoopbackRoute::of(installer);
    FakePreferencesStore prefs;
    // Taken before the platform moves into the controller, which owns the installer along with it.
    // TearDown later resets a pointer that is already empty.
    ScriptedInstaller* checks = installer_;
    UpdateController controller(std::move(platform), clock, prefs, 49);
    controller.checkNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.status() != UpdateStatus::checking; }, kNetworkWait));
    ASSERT_EQ(controller.status(), UpdateStatus::available);
    const Pending<bool> ready = controller.download();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.isComplete(); }, kNetworkWait));
    EXPECT_TRUE(*ready.value());
    EXPECT_EQ(controller.status(), UpdateStatus::ready);
    EXPECT_EQ(controller.received(), installer.size());
    EXPECT_EQ(controller.total(), installer.size());
    ASSERT_EQ(checks->checked.size(), 1);
    EXPECT_EQ(contents(*controller.installerFile()), installer);

    // A refused installer is deleted.
    controller.installDeclined();
    // Read at the next verification, so the same controller, which downloads again after
    // installDeclined, now gets a refusal for the second file.
    checks->answer = InstallerCheck::wrongSigner;
    const Pending<bool> refused = controller.download();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.isComplete(); }, kNetworkWait));
    EXPECT_EQ(controller.failure(), UpdateFailure::verify);
    EXPECT_FALSE(QFileInfo::exists(checks->checked.back()));
}

#ifdef VARNEL_UPDATE_TEST_MODE
TEST(UpdateTestMode, ALocalManifestAndALocalInstallerInTestBuilds)
{
    FakeScheduler clock;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray installer = pattern(150 * 1024);
    QFile source(dir.filePath(QStringLiteral("Setup.exe")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(installer);
    source.close();
    QFile manifest(dir.filePath(QStringLiteral("manifest.json")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    // The address is a plain path, which parse takes only in test mode. Build 1 is lower than the
    // 49 below and is offered all the same.
    manifest.write("{\"version\":\"2.1.0\",\"build\":1,\"url\":\"" + source.fileName().toUtf8() + "\"}");
    manifest.close();

    auto installerSystem = std::make_unique<ScriptedInstaller>();
    auto platform = std::make_unique<QtUpdatePlatform>(clock, UpdateSite{QStringLiteral("dl.varnel.test"), -1, {}, {}},
                                                       std::move(installerSystem));
    platform->setTestManifest(manifest.fileName());
    platform->setDownloadRoot(dir.filePath(QStringLiteral("downloads")));
    FakePreferencesStore prefs;
    UpdateController controller(std::move(platform), clock, prefs, 49, true);
    controller.checkNow();
    // Reached without an event loop: the local manifest has been read by the time checkNow
    // returns.
    ASSERT_EQ(controller.status(), UpdateStatus::available);

    // A cancel stops the copy at once.
    controller.download();
    controller.cancelDownload();
    EXPECT_EQ(controller.status(), UpdateStatus::available);
    // Runs whatever the cancelled copy might still have scheduled; received staying 0 shows that
    // none of it goes on copying.
    clock.flush();
    EXPECT_EQ(controller.received(), 0);

    const Pending<bool> ready = controller.download();
    // The copy goes through the scheduler, so flush carries it all the way to the verified
    // installer.
    clock.flush();
    ASSERT_TRUE(ready.isComplete());
    EXPECT_EQ(controller.received(), installer.size());
    EXPECT_EQ(controller.total(), installer.size());
    EXPECT_TRUE(*ready.value());
    QFile copied(*controller.installerFile());
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), installer);

    // An unreadable test manifest is an answer without information.
    QFile::remove(manifest.fileName());
    controller.installDeclined();
    controller.acknowledge();
    controller.checkNow();
    EXPECT_EQ(controller.status(), UpdateStatus::noInfo);
}
#endif

// The program's own way to the network: the module opened from its file, trusting an authority named
// by its PEM file, fetches the manifest as the linked-in client does.
TEST_F(UpdateNetwork, TheModuleFetchesTheManifestAsTheProgramOpensIt)
{
    // Not a usable manifest, but enough here: the fetch hands on the body as it is.
    server->routes[QStringLiteral("/version-windows.json")] = LoopbackRoute::of("{\"build\": 7}");
    QString error;
    std::unique_ptr<HttpsClient> client = openHttpsClient(QStringLiteral(VARNEL_TEST_HTTPS_MODULE), clock,
                                                          {certs_->authorityPath()}, &error);
    ASSERT_NE(client, nullptr) << error.toStdString();
    auto p = std::make_unique<QtUpdatePlatform>(
        clock, UpdateSite{QStringLiteral("127.0.0.1"), server->port(), {}, {}}, std::make_unique<UnsupportedInstaller>());
    p->setHttpsClient(std::move(client));
    const ManifestFetch f = fetch(*p);
    ASSERT_TRUE(f.body) << f.error.toStdString();
    EXPECT_EQ(*f.body, "{\"build\": 7}");
}

// Without the module there is no client, and the reason says why; a bare file name is never looked
// for along the library search path.
TEST(UpdateHttpsModule, AMissingModuleLeavesTheCheckWithoutAnswer)
{
    FakeScheduler clock;
    QString error;
    // A full path to a file that does not exist gives the message that loading failed. Only its
    // start is compared, which leaves the detail after the colon open.
    EXPECT_EQ(openHttpsClient(QStringLiteral("/no/such/folder/libvarnel_https.so"), clock, {}, &error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Netzwerkmodul nicht ladbar: "))) << error.toStdString();
    // The name is that of the module the test above opens, but without its folder it is refused,
    // and with a different message.
    EXPECT_EQ(openHttpsClient(QFileInfo(QStringLiteral(VARNEL_TEST_HTTPS_MODULE)).fileName(), clock, {}, &error), nullptr);
    EXPECT_EQ(error, QStringLiteral("Netzwerkmodul nicht gefunden"));

}

// Where the program finds the module: beside it in a build tree, below the prefix when installed.
TEST(UpdateHttpsModule, IsFoundBesideTheProgramOrBelowItsPrefix)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = QFileInfo(QStringLiteral(VARNEL_TEST_HTTPS_MODULE)).fileName();
    const QString build = root.filePath(QStringLiteral("build"));
    const QString installed = root.filePath(QStringLiteral("prefix/" VARNEL_MODULES_BELOW_PREFIX));
    QDir().mkpath(build);
    QDir().mkpath(installed);
    QDir().mkpath(root.filePath(QStringLiteral("prefix/bin")));
    QDir().mkpath(root.filePath(QStringLiteral("empty/bin")));
    // An empty file is enough: httpsModuleNear returns a path, and finding it cannot depend on
    // loading the module.
    QFile(build + u'/' + file).open(QIODevice::WriteOnly);
    QFile(installed + u'/' + file).open(QIODevice::WriteOnly);

    EXPECT_EQ(httpsModuleNear(build), build + u'/' + file);
    // prefix/bin holds no module itself, so the search has gone up to the prefix and from there
    // down to the modules folder.
    EXPECT_EQ(httpsModuleNear(root.filePath(QStringLiteral("prefix/bin"))), installed + u'/' + file);
    // With nothing in either place the result is an empty string rather than a guessed path.
    EXPECT_EQ(httpsModuleNear(root.filePath(QStringLiteral("empty/bin"))), QString());
}

} // namespace update_network_test
