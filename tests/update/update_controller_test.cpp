/*
 * Drives the update controller through check, offer, download, verification and launch, and checks
 * which state, failure and notifications the steps leave. The fake platform keeps its fetch, check
 * and launch open until the test answers them, so the states in between can be looked at; the test
 * makes the controller's call first and answers second. A fake clock lets days pass for the
 * automatic checks, and fake preferences hold the build last hinted at. The rig normally runs as
 * build 49, so 50 is a newer build on offer and 49 or less is not.
 */
#include "update/update_controller.h"

#include "base/fake_scheduler.h"
#include "settings/fake_preferences_store.h"
#include "support/qstring_printer.h"
#include "update/fake_update_platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace update_controller_test {

// Signals reach the counter through a captured this, so a rig must stay where it was built. Tables
// build one per row, so that no row starts from the state another left.
struct Rig {
    explicit Rig(bool testMode = false)
    {
        auto p = std::make_unique<FakeUpdatePlatform>();
        // Taken before the move: the controller owns the platform afterwards, and this pointer is
        // valid as long as the controller lives.
        platform = p.get();
        controller = std::make_unique<UpdateController>(std::move(p), clock, prefs, 49, testMode);
        QObject::connect(controller.get(), &Observable::changed, [this] { ++notified; });
    }

    // A manual check answered with the body.
    void checkWith(const QByteArray& body)
    {
        controller->checkNow();
        platform->answer(body);
    }

    // Offer of build 50 known, through a manual check.
    void offered()
    {
        checkWith(offerBody(50));
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with
        // whatever state was reached.
        ASSERT_EQ(controller->status(), UpdateStatus::available);
    }

    // The offer downloaded and the transfer finished, waiting for the verification.
    Pending<bool> downloadedAwaitingCheck()
    {
        offered();
        // The result stays open after the transfer; it completes when the test fulfils
        // platform->check.
        const Pending<bool> result = controller->download();
        platform->finishTransfer(TransferEnd::done);
        return result;
    }

    FakeScheduler clock;
    FakePreferencesStore prefs;
    FakeUpdatePlatform* platform = nullptr;
    std::unique_ptr<UpdateController> controller;
    int notified = 0;
};

// Three outcomes have to be kept apart: a usable manifest replaces or removes the offer, an answer
// without a usable one gives noInfo and keeps build 50, and no answer at all is the failure.
TEST(UpdateController, ManualCheckResults)
{
    struct Row {
        const char* what;
        std::function<void(FakeUpdatePlatform&)> answer;
        UpdateStatus status;
        std::optional<int> infoBuild; // the offer known afterwards; it was 50 before the check
        std::optional<UpdateFailure> failure;
    };
    const Row rows[] = {
        {"greater build", [](FakeUpdatePlatform& p) { p.answer(offerBody(51)); }, UpdateStatus::available, 51, {}},
        // The running build: the offer goes, and with it the menu bar's update icon.
        {"running build", [](FakeUpdatePlatform& p) { p.answer(offerBody(49)); }, UpdateStatus::upToDate, {}, {}},
        {"older build", [](FakeUpdatePlatform& p) { p.answer(offerBody(12)); }, UpdateStatus::upToDate, {}, {}},
        {"unusable manifest", [](FakeUpdatePlatform& p) { p.answer(R"({"version":"2.1","build":51,"url":"x"})"); },
         UpdateStatus::noInfo, 50, {}},
        {"answered without a manifest (HTTP 404)", [](FakeUpdatePlatform& p) { p.answerWithout(true); },
         UpdateStatus::noInfo, 50, {}},
        {"no answer (no connection, time-out, TLS)", [](FakeUpdatePlatform& p) { p.answerWithout(false); },
         UpdateStatus::failed, 50, UpdateFailure::check},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.offered();
        // Counting starts after the offer: one notification for checking, a second for the result.
        rig.notified = 0;
        rig.controller->checkNow();
        EXPECT_EQ(rig.controller->status(), UpdateStatus::checking);
        EXPECT_EQ(rig.notified, 1);
        row.answer(*rig.platform);
        EXPECT_EQ(rig.notified, 2);
        EXPECT_EQ(rig.controller->status(), row.status);
        EXPECT_EQ(rig.controller->failure(), row.failure);
        ASSERT_EQ(rig.controller->info().has_value(), row.infoBuild.has_value());
        if (row.infoBuild) {
            EXPECT_EQ(rig.controller->info()->build, *row.infoBuild);
        }
    }
}

TEST(UpdateController, ACheckClearsTheLastFailureAndTheCheckNowAnswerCompletesWithIt)
{
    Rig rig;
    rig.controller->checkNow();
    rig.platform->answerWithout(false);
    ASSERT_EQ(rig.controller->failure(), UpdateFailure::check);
    // The failure goes when the new check starts, not when its answer comes; the Pending completes
    // with the answer.
    const Pending<Done> done = rig.controller->checkNow();
    EXPECT_EQ(rig.controller->failure(), std::nullopt);
    EXPECT_FALSE(done.isComplete());
    rig.platform->answer(offerBody(50));
    EXPECT_TRUE(done.isComplete());
}

TEST(UpdateController, NoCheckWhileCheckingDownloadingVerifyingOrReady)
{
    Rig rig;
    rig.controller->checkNow();
    rig.notified = 0;
    rig.controller->checkNow();
    EXPECT_EQ(rig.platform->fetches, 1);
    EXPECT_EQ(rig.notified, 0);
    rig.platform->answer(offerBody(50));

    rig.controller->download();
    ASSERT_EQ(rig.controller->status(), UpdateStatus::downloading);
    // A refused check returns an already completed Pending, so a caller waiting for it goes on at
    // once, and leaves fetches, notifications and state as they were.
    const auto refusedHere = [&](UpdateStatus expected) {
        rig.notified = 0;
        const int fetches = rig.platform->fetches;
        EXPECT_TRUE(rig.controller->checkNow().isComplete());
        EXPECT_EQ(rig.platform->fetches, fetches);
        EXPECT_EQ(rig.notified, 0);
        EXPECT_EQ(rig.controller->status(), expected);
    };
    refusedHere(UpdateStatus::downloading);
    rig.platform->finishTransfer(TransferEnd::done);
    refusedHere(UpdateStatus::verifying);
    fulfil(rig.platform->check, InstallerCheck::ok);
    refusedHere(UpdateStatus::ready);
}

// Test mode sets the running build to 0, so even build 1 is newer, and accepts a local path as
// url. The second rig gets noInfo and not the upToDate that build 1 against 49 would give, because
// the local path makes the manifest unusable there.
TEST(UpdateController, TestModeComparesWithBuildZero)
{
    Rig rig(true);
    EXPECT_EQ(rig.controller->currentBuild(), 0);
    rig.checkWith(offerBody(1, "/tmp/updates/Setup.exe"));
    EXPECT_EQ(rig.controller->status(), UpdateStatus::available);
    EXPECT_TRUE(rig.controller->info()->url.isLocalFile());

    Rig program;
    program.checkWith(offerBody(1, "/tmp/updates/Setup.exe"));
    EXPECT_EQ(program.controller->status(), UpdateStatus::noInfo);
}

// Fetches counted from the enabled start: the first at 0 hours, the second at 24, the third from
// the restart at 36, the fourth at 60.
TEST(UpdateController, AutomaticChecksAtOnceThenEvery24HoursWhileEnabled)
{
    Rig rig;
    bool enabled = false;
    rig.controller->startAutoChecks([&] { return enabled; });
    EXPECT_EQ(rig.platform->fetches, 0);
    rig.clock.advance(24h);
    EXPECT_EQ(rig.platform->fetches, 0);

    enabled = true;
    rig.controller->startAutoChecks([&] { return enabled; });
    EXPECT_EQ(rig.platform->fetches, 1);
    // No visible check: the state stays and nobody hears of it until an offer comes.
    EXPECT_EQ(rig.controller->status(), UpdateStatus::idle);
    EXPECT_EQ(rig.notified, 0);
    rig.platform->answerWithout(true);
    rig.clock.advance(24h - 1ms);
    EXPECT_EQ(rig.platform->fetches, 1);
    rig.clock.advance(1ms);
    EXPECT_EQ(rig.platform->fetches, 2);
    rig.platform->answerWithout(false);
    // Restarting replaces the timer: one fetch now, the next a full day later.
    rig.clock.advance(12h);
    rig.controller->startAutoChecks([&] { return enabled; });
    EXPECT_EQ(rig.platform->fetches, 3);
    rig.platform->answer(offerBody(12));
    // The replaced timer would have been due here, 24 hours after the second fetch.
    rig.clock.advance(12h);
    EXPECT_EQ(rig.platform->fetches, 3);
    rig.clock.advance(12h);
    EXPECT_EQ(rig.platform->fetches, 4);
    // Failed, empty and older answers leave no trace.
    EXPECT_EQ(rig.controller->status(), UpdateStatus::idle);
    EXPECT_EQ(rig.controller->failure(), std::nullopt);
    EXPECT_EQ(rig.notified, 0);
}

// The hint is tied to the build number, not to the check: build 50 raises it at first and stays
// quiet a day later, build 51 raises it again.
TEST(UpdateController, EachOfferedBuildRaisesTheAutomaticHintOnce)
{
    Rig rig;
    rig.controller->startAutoChecks([] { return true; });
    rig.platform->answer(offerBody(50));
    EXPECT_EQ(rig.controller->status(), UpdateStatus::available);
    EXPECT_TRUE(rig.controller->hintPending());
    EXPECT_EQ(rig.notified, 1);

    // Stores the hinted build in the preferences, so the hint stays away after a restart as well,
    // and notifies nobody.
    rig.controller->markAutoShown();
    EXPECT_FALSE(rig.controller->hintPending());
    EXPECT_EQ(rig.prefs.values.value(UpdateController::hintKey).toInt(), 50);
    EXPECT_EQ(rig.notified, 1);

    rig.clock.advance(24h);
    rig.platform->answer(offerBody(50));
    EXPECT_FALSE(rig.controller->hintPending());
    rig.clock.advance(24h);
    rig.platform->answer(offerBody(51));
    EXPECT_TRUE(rig.controller->hintPending());
    EXPECT_EQ(rig.controller->info()->build, 51);
}

// The hint comes when the offered build is greater than the stored one: 50 against 49 yes, against
// 50 or 60 no. Text is read as a number, and text that is none counts as nothing stored.
TEST(UpdateController, StoredHintDecidesTheHint)
{
    struct Row {
        const char* what;
        std::optional<QVariant> stored;
        bool hint;
    };
    const Row rows[] = {
        {"nothing stored", std::nullopt, true},
        {"older build hinted", QVariant(49), true},
        {"this build hinted", QVariant(50), false},
        {"this build, as text", QVariant(QStringLiteral("50")), false},
        {"newer build hinted", QVariant(60), false},
        {"unreadable", QVariant(QStringLiteral("fünfzig")), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        if (row.stored)
            rig.prefs.values.insert(UpdateController::hintKey, *row.stored);
        rig.controller->startAutoChecks([] { return true; });
        rig.platform->answer(offerBody(50));
        EXPECT_EQ(rig.controller->hintPending(), row.hint);
    }
}

TEST(UpdateController, AutomaticOfferLeavesTheFailureAndNeverOverridesADownload)
{
    Rig rig;
    rig.controller->checkNow();
    rig.platform->answerWithout(false);
    rig.controller->startAutoChecks([] { return true; });
    rig.platform->answer(offerBody(50));
    EXPECT_EQ(rig.controller->status(), UpdateStatus::available);
    // The offer shows although the failure stays: an automatic check does not clear what the
    // manual one reported.
    EXPECT_EQ(rig.controller->failure(), UpdateFailure::check);

    // An automatic check still on its way when a download starts.
    rig.clock.advance(24h);
    // One manual fetch, one at the automatic start and one after a day; the last is the one held
    // back.
    ASSERT_EQ(rig.platform->fetches, 3);
    // Kept aside so that this very fetch can be answered after the download has started.
    const Pending<ManifestFetch> late = rig.platform->fetch;
    rig.controller->download();
    rig.notified = 0;
    // Build 51 is dropped, so the offer still names the build whose file is being downloaded.
    fulfil(late, ManifestFetch{offerBody(51), true, {}});
    EXPECT_EQ(rig.controller->status(), UpdateStatus::downloading);
    EXPECT_EQ(rig.controller->info()->build, 50);
    EXPECT_EQ(rig.notified, 0);
}

// Acknowledging ends a result that was only to be shown: back to available when an offer is known,
// otherwise to idle. An offer and a ready installer are no such results, so they stay and nobody
// is notified.
TEST(UpdateController, AcknowledgeReturnsAShownResultToTheOfferOrIdle)
{
    struct Row {
        const char* what;
        bool withOffer;
        std::function<void(Rig&)> reach;
        UpdateStatus after;
        bool notifies;
    };
    // The body "404" is text that is no manifest, not an HTTP status; it leads to noInfo. A
    // manifest with the running build 49 leaves no offer to return to, hence idle.
    const Row rows[] = {
        {"up to date", false, [](Rig& r) { r.checkWith(offerBody(49)); }, UpdateStatus::idle, true},
        {"no information, no offer", false, [](Rig& r) { r.checkWith("404"); }, UpdateStatus::idle, true},
        {"no information, offer known", true, [](Rig& r) { r.checkWith("404"); }, UpdateStatus::available, true},
        {"failed check, offer known", true,
         [](Rig& r) {
             r.controller->checkNow();
             r.platform->answerWithout(false);
         },
         UpdateStatus::available, true},
        {"failed download", true,
         [](Rig& r) {
             r.controller->download();
             r.platform->finishTransfer(TransferEnd::failed);
         },
         UpdateStatus::available, true},
        {"offer", true, [](Rig&) {}, UpdateStatus::available, false},
        {"ready", true,
         [](Rig& r) {
             r.controller->download();
             r.platform->finishTransfer(TransferEnd::done);
             fulfil(r.platform->check, InstallerCheck::ok);
         },
         UpdateStatus::ready, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        if (row.withOffer)
            rig.offered();
        row.reach(rig);
        rig.notified = 0;
        rig.controller->acknowledge();
        EXPECT_EQ(rig.controller->status(), row.after);
        EXPECT_EQ(rig.notified, row.notifies ? 1 : 0);
        if (row.notifies) {
            EXPECT_EQ(rig.controller->failure(), std::nullopt);
        }
    }
}

TEST(UpdateController, DownloadVerifyAndReady)
{
    Rig rig;
    EXPECT_FALSE(*rig.controller->download().value()); // nothing offered yet
    EXPECT_EQ(rig.controller->status(), UpdateStatus::idle);

    rig.offered();
    rig.notified = 0;
    const Pending<bool> result = rig.controller->download();
    EXPECT_EQ(rig.controller->status(), UpdateStatus::downloading);
    EXPECT_EQ(rig.notified, 1);
    EXPECT_EQ(rig.platform->downloads,
              QStringList{QStringLiteral(
                  "https://dl.varnel.test/VarnelPro-2.1.0.exe -> /tmp/fake-update/VarnelPro-2.1.0.exe")});
    rig.platform->progress(65536, 0);
    EXPECT_EQ(rig.controller->received(), 65536);
    EXPECT_EQ(rig.controller->total(), 0);
    rig.platform->progress(131072, 3000000);
    EXPECT_EQ(rig.controller->received(), 131072);
    EXPECT_EQ(rig.controller->total(), 3000000);
    EXPECT_EQ(rig.notified, 3);

    // The verification starts within this call, with version and build joined to 2.1.0.50.
    rig.platform->finishTransfer(TransferEnd::done);
    EXPECT_EQ(rig.controller->status(), UpdateStatus::verifying);
    EXPECT_EQ(rig.platform->verified,
              QStringList{QStringLiteral("/tmp/fake-update/VarnelPro-2.1.0.exe as 2.1.0.50")});
    // A finished transfer is not yet success: true comes only with InstallerCheck::ok.
    EXPECT_FALSE(result.isComplete());
    fulfil(rig.platform->check, InstallerCheck::ok);
    EXPECT_EQ(rig.controller->status(), UpdateStatus::ready);
    EXPECT_EQ(rig.controller->installerFile(), QStringLiteral("/tmp/fake-update/VarnelPro-2.1.0.exe"));
    ASSERT_TRUE(result.isComplete());
    EXPECT_TRUE(*result.value());

    // A second download while one is ready is refused.
    EXPECT_FALSE(*rig.controller->download().value());
    EXPECT_EQ(rig.platform->downloads.size(), 1);
}

// When a download ends short of ready, its Pending completes with false, no installer file remains
// known and the offer is kept, so the download can be tried again.
TEST(UpdateController, DownloadEnds)
{
    struct Row {
        const char* what;
        std::function<void(Rig&)> act;
        UpdateStatus status;
        std::optional<UpdateFailure> failure;
    };
    // Cancelling is no failure and returns to the offer. A failed transfer is a download failure,
    // while a bad check, even one that did not run, is a verify failure.
    const Row rows[] = {
        {"cancelled", [](Rig& r) { r.controller->cancelDownload(); }, UpdateStatus::available, {}},
        {"transfer failed", [](Rig& r) { r.platform->finishTransfer(TransferEnd::failed); }, UpdateStatus::failed,
         UpdateFailure::download},
        {"not signed",
         [](Rig& r) {
             r.platform->finishTransfer(TransferEnd::done);
             fulfil(r.platform->check, InstallerCheck::unsignedFile);
         },
         UpdateStatus::failed, UpdateFailure::verify},
        {"wrong signer",
         [](Rig& r) {
             r.platform->finishTransfer(TransferEnd::done);
             fulfil(r.platform->check, InstallerCheck::wrongSigner);
         },
         UpdateStatus::failed, UpdateFailure::verify},
        {"wrong version",
         [](Rig& r) {
             r.platform->finishTransfer(TransferEnd::done);
             fulfil(r.platform->check, InstallerCheck::wrongVersion);
         },
         UpdateStatus::failed, UpdateFailure::verify},
        {"check did not run",
         [](Rig& r) {
             r.platform->finishTransfer(TransferEnd::done);
             fulfil(r.platform->check, InstallerCheck::failed);
         },
         UpdateStatus::failed, UpdateFailure::verify},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        rig.offered();
        const Pending<bool> result = rig.controller->download();
        row.act(rig);
        ASSERT_TRUE(result.isComplete());
        EXPECT_FALSE(*result.value());
        EXPECT_EQ(rig.controller->status(), row.status);
        EXPECT_EQ(rig.controller->failure(), row.failure);
        EXPECT_EQ(rig.controller->installerFile(), std::nullopt);
        EXPECT_TRUE(rig.controller->info());
    }
}

TEST(UpdateController, CancelStopsTheTransferAtOnceAndANewDownloadStartsAfresh)
{
    Rig rig;
    rig.offered();
    rig.controller->download();
    rig.platform->progress(1000, 5000);
    rig.controller->cancelDownload();
    EXPECT_EQ(rig.platform->cancels, 1);
    EXPECT_EQ(rig.controller->status(), UpdateStatus::available);
    // Nothing is being transferred any more, so a second cancel does not reach the platform.
    rig.controller->cancelDownload();
    EXPECT_EQ(rig.platform->cancels, 1);

    rig.controller->download();
    // The 1000 of 5000 bytes from the cancelled transfer must not show in the new one.
    EXPECT_EQ(rig.controller->received(), 0);
    EXPECT_EQ(rig.controller->total(), 0);
    EXPECT_EQ(rig.platform->prepared, 2);
}

TEST(UpdateController, NoFolderNoDownloadAndNoInstallingWhereTheSystemCannot)
{
    Rig rig;
    rig.offered();
    // Without a folder the download fails before a transfer is started, and is reported as a
    // download failure.
    rig.platform->folderPossible = false;
    EXPECT_FALSE(*rig.controller->download().value());
    EXPECT_EQ(rig.controller->status(), UpdateStatus::failed);
    EXPECT_EQ(rig.controller->failure(), UpdateFailure::download);
    EXPECT_TRUE(rig.platform->downloads.isEmpty());

    Rig elsewhere;
    // Checking still works where installing does not: the offer is shown, the download is refused
    // without a failure or a notification, and downloadPage() remains for the user.
    elsewhere.platform->supported = false;
    elsewhere.offered();
    elsewhere.notified = 0;
    EXPECT_FALSE(elsewhere.controller->installSupported());
    EXPECT_FALSE(*elsewhere.controller->download().value());
    EXPECT_EQ(elsewhere.controller->status(), UpdateStatus::available);
    EXPECT_EQ(elsewhere.notified, 0);
    EXPECT_EQ(elsewhere.controller->downloadPage(), QUrl(QStringLiteral("https://dl.varnel.test/download")));
}

// Only the ready state lets the installer start; before the download and during verification
// launchInstaller answers false at once, without reaching the platform.
TEST(UpdateController, InstallDeclinedAndLaunch)
{
    Rig rig;
    EXPECT_FALSE(*rig.controller->launchInstaller().value());
    const Pending<bool> downloaded = rig.downloadedAwaitingCheck();
    EXPECT_FALSE(*rig.controller->launchInstaller().value()); // still verifying
    EXPECT_TRUE(rig.platform->launched.isEmpty());
    fulfil(rig.platform->check, InstallerCheck::ok);

    rig.notified = 0;
    // Declining gives up the ready installer: the offer remains, but launching again needs a new
    // download and verification.
    rig.controller->installDeclined();
    EXPECT_EQ(rig.controller->status(), UpdateStatus::available);
    EXPECT_EQ(rig.notified, 1);
    EXPECT_FALSE(*rig.controller->launchInstaller().value());

    // Downloaded again, then started.
    rig.controller->download();
    rig.platform->finishTransfer(TransferEnd::done);
    fulfil(rig.platform->check, InstallerCheck::ok);
    const Pending<bool> started = rig.controller->launchInstaller();
    EXPECT_EQ(rig.platform->launched, QStringList{QStringLiteral("/tmp/fake-update/VarnelPro-2.1.0.exe")});
    fulfil(rig.platform->launch, true);
    EXPECT_TRUE(*started.value());
    // A successful start leaves the state at ready, which is why launchInstaller can be called
    // again below.
    EXPECT_EQ(rig.controller->status(), UpdateStatus::ready);

    // A launcher that does not start.
    const Pending<bool> again = rig.controller->launchInstaller();
    fulfil(rig.platform->launch, false);
    EXPECT_FALSE(*again.value());
    EXPECT_EQ(rig.controller->status(), UpdateStatus::failed);
    EXPECT_EQ(rig.controller->failure(), UpdateFailure::download);
}

TEST(UpdateController, AfterDisposeNothingChangesAndNobodyHears)
{
    Rig rig;
    rig.offered();
    rig.controller->startAutoChecks([] { return true; });
    const Pending<ManifestFetch> autoFetch = rig.platform->fetch;
    const Pending<bool> result = rig.controller->download();
    rig.notified = 0;
    rig.controller->dispose();
    // The transfer is stopped with the controller.
    EXPECT_EQ(rig.platform->cancels, 1);
    // The waiting caller gets its false instead of being left hanging, while the state stays
    // frozen at downloading.
    ASSERT_TRUE(result.isComplete());
    EXPECT_FALSE(*result.value());
    EXPECT_EQ(rig.controller->status(), UpdateStatus::downloading);
    // Build 60 would replace the offer of 50 and raise the hint if the controller still listened.
    fulfil(autoFetch, ManifestFetch{offerBody(60), true, {}});
    EXPECT_EQ(rig.controller->info()->build, 50);
    EXPECT_FALSE(rig.controller->hintPending());
    const int fetches = rig.platform->fetches;
    rig.clock.advance(48h);
    EXPECT_EQ(rig.platform->fetches, fetches);
    EXPECT_EQ(rig.notified, 0);

    // A check still on its way when the controller goes.
    Rig gone;
    gone.controller->checkNow();
    const Pending<ManifestFetch> late = gone.platform->fetch;
    // Takes the platform with it, so the fetch was copied out before.
    gone.controller.reset();
    // There is nothing to compare: the answer must merely not reach into the destroyed controller.
    fulfil(late, ManifestFetch{offerBody(60), true, {}});
}

} // namespace update_controller_test
