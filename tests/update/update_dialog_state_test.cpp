/*
 * Drives an UpdateController through its states on a fake platform and compares what the dialog
 * then shows and does. The first half reaches each state on a new Rig and compares the whole
 * content that update_dialog::content derives from the controller. The second half lets an
 * UpdateDialogFlow act on the same kind of rig and records its two callbacks, closing and opening
 * an address. Nothing finishes by itself: a check stays open until the platform answers, a
 * transfer until finishTransfer, a verification until fulfil, so a test can stop in between.
 */
#include "update/update_dialog_state.h"

#include "base/fake_scheduler.h"
#include "i18n/qv_strings.h"
#include "model/app_version.h"
#include "settings/fake_preferences_store.h"
#include "support/qstring_printer.h"
#include "update/fake_update_platform.h"
#include "update/update_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads stand in the global
// namespace beside their types and not in the test namespace below. Without them a failed
// comparison would print raw bytes.
inline void PrintTo(const UpdateDialogItem& item, std::ostream* os)
{
    *os << (item.kind == UpdateDialogItem::Kind::progress ? "progress " : "line ") << '"' << item.text.toStdString()
        << '"' << (item.muted ? " muted" : "") << (item.small ? " small" : "");
    if (item.value)
        *os << " value " << *item.value;
}

inline void PrintTo(const UpdateDialogButton& button, std::ostream* os)
{
    *os << '"' << button.label.toStdString() << '"' << (button.primary ? " primary" : "");
}

namespace update_dialog_state_test {

using Kind = UpdateDialogItem::Kind;
using Action = UpdateDialogAction;

UpdateDialogItem line(const QString& text, bool muted = false, bool small = false)
{
    return {Kind::line, text, muted, small, std::nullopt};
}

// Lets the tables below give plain literals; they are read as UTF-8 because the texts contain
// characters such as the ellipsis.
UpdateDialogItem line(const char* text, bool muted = false, bool small = false)
{
    return line(QString::fromUtf8(text), muted, small);
}

UpdateDialogItem bar(std::optional<double> value = std::nullopt)
{
    return {Kind::progress, QString(), false, false, value};
}

UpdateDialogButton button(Action action, const char* label, bool primary)
{
    return {action, QString::fromUtf8(label), primary};
}

struct Rig {
    Rig()
    {
        auto p = std::make_unique<FakeUpdatePlatform>();
        // The pointer is taken before the move on the next line: the controller owns the platform
        // from then on, and the tests steer it through this pointer while the controller lives.
        platform = p.get();
        // 49 is the installed build that manifests are measured against: offerBody(50) leads to an
        // offer, offerBody(49) to the up-to-date text.
        controller = std::make_unique<UpdateController>(std::move(p), clock, prefs, 49);
    }
    // Runs a complete check. checkNow must come first, since answer replies to the fetch it has
    // started.
    void check(const QByteArray& body)
    {
        controller->checkNow();
        platform->answer(body);
    }
    void offer() { check(offerBody(50)); }
    UpdateDialogContent content() const { return update_dialog::content(*controller, QvStrings(AppLanguage::en)); }

    FakeScheduler clock;
    FakePreferencesStore prefs;
    FakeUpdatePlatform* platform = nullptr;
    std::unique_ptr<UpdateController> controller;
};

const char* kCheckTitle = "Check for Updates…";
const char* kOfferTitle = "Update Available";
const char* kOffer = "Version 2.1.0 (50) is available.";
// These two use the version of the program under test, not the 49 given to the controller, so they
// keep matching after a version bump.
const QString kInstalled = QStringLiteral("Installed: %1.").arg(app_version::numberAndBuild());
const QString kUpToDate = QStringLiteral("Varnel Pro %1 is up to date.").arg(app_version::numberAndBuild());
const char* kInstallHint =
    "Varnel Pro will quit, install the update and restart. Windows will ask once for administrator permission.";

TEST(UpdateDialogState, WhatEachStateShows)
{
    struct Row {
        const char* what;
        std::function<void(Rig&)> reach;
        const char* title;
        std::vector<UpdateDialogItem> items;
        std::vector<UpdateDialogButton> buttons;
    };
    const auto close = button(Action::close, "Close", true);
    const auto later = button(Action::later, "Later", false);
    const auto installNow = button(Action::install, "Install Now", true);
    const auto retry = button(Action::retry, "Try Again", false);
    const auto downloading = [](Rig& r) {
        r.offer();
        r.controller->download();
    };
    // Item and button order counts, because the vectors are compared element by element. After a
    // failure Close is the primary button, not Try Again.
    const Row rows[] = {
        {"nothing known", [](Rig&) {}, kCheckTitle, {line(kUpToDate)}, {close}},
        {"checking", [](Rig& r) { r.controller->checkNow(); }, kCheckTitle,
         {line("Checking for updates …", true), bar()}, {}},
        {"checking with an offer known",
         [](Rig& r) {
             // A new check hides an offer already known: title and items are those of a first
             // check.
             r.offer();
             r.controller->checkNow();
         },
         kCheckTitle, {line("Checking for updates …", true), bar()}, {}},
        {"up to date", [](Rig& r) { r.check(offerBody(49)); }, kCheckTitle,
         {line(kUpToDate)}, {close}},
        {"no information", [](Rig& r) { r.check("<html>"); }, kCheckTitle,
         {line("No update information available right now.")}, {close}},
        {"offer", [](Rig& r) { r.offer(); }, kOfferTitle,
         {line(kOffer), line(kInstalled, true), line(kInstallHint, true, true)}, {later, installNow}},
        {"offer on a system that cannot install",
         [](Rig& r) {
             r.platform->supported = false;
             r.offer();
         },
         kOfferTitle,
         {line(kOffer), line(kInstalled, true),
          line("Varnel Pro cannot install the update by itself on this system. Get the new version from the "
               "download page.",
               true, true)},
         {later, button(Action::openDownloadPage, "Open Download Page", true)}},
        {"downloading, size unknown",
         [=](Rig& r) {
             downloading(r);
             // A total of 0 means the size is unknown: the bar gets no value and the text a
             // question mark. 3565158 bytes are about 3.4 MB of 1048576 bytes each, shown as 3.
             r.platform->progress(3565158, 0);
         },
         kOfferTitle,
         {line(kOffer), line(kInstalled, true), bar(), line("Downloading … 3 of ? MB", true, true)},
         {button(Action::cancel, "Cancel", false)}},
        {"downloading, size known",
         [=](Rig& r) {
             downloading(r);
             // 5 of 40 gives 0.125, which a double holds exactly, so the bar's value can be
             // compared for equality.
             r.platform->progress(5 * 1048576, 40 * 1048576);
         },
         kOfferTitle,
         {line(kOffer), line(kInstalled, true), bar(0.125), line("Downloading … 5 of 40 MB", true, true)},
         {button(Action::cancel, "Cancel", false)}},
        {"verifying",
         [=](Rig& r) {
             downloading(r);
             // The transfer has ended but the check of the installer is left open, which keeps the
             // controller verifying.
             r.platform->finishTransfer(TransferEnd::done);
         },
         kOfferTitle, {line(kOffer), bar(), line("Checking signature …", true, true)}, {}},
        {"ready",
         [=](Rig& r) {
             downloading(r);
             r.platform->finishTransfer(TransferEnd::done);
             fulfil(r.platform->check, InstallerCheck::ok);
         },
         kOfferTitle, {line(kOffer), line(kInstalled, true), line(kInstallHint, true, true)}, {later, installNow}},
        {"check failed",
         [](Rig& r) {
             r.controller->checkNow();
             // Ends the check with no answer at all, unlike the unreadable body of the
             // no-information row; of the two, this one offers Try Again.
             r.platform->answerWithout(false);
         },
         kCheckTitle, {line("Could not check for updates. Please check your internet connection.")}, {retry, close}},
        {"download failed",
         [=](Rig& r) {
             downloading(r);
             r.platform->finishTransfer(TransferEnd::failed);
         },
         kOfferTitle, {line("The download failed.")}, {retry, close}},
        {"verification failed",
         [=](Rig& r) {
             downloading(r);
             r.platform->finishTransfer(TransferEnd::done);
             fulfil(r.platform->check, InstallerCheck::wrongVersion);
         },
         kOfferTitle,
         {line("The downloaded file does not carry a valid Varnel Pro signature and will not be started.")},
         {retry, close}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig rig;
        row.reach(rig);
        const UpdateDialogContent c = rig.content();
        EXPECT_EQ(c.title, QString::fromUtf8(row.title));
        EXPECT_EQ(c.items, row.items);
        EXPECT_EQ(c.buttons, row.buttons);
    }
}

TEST(UpdateDialogState, MegabytesToTheNearestWhole)
{
    // Halves round up: 524288 is half of 1048576 and gives 1, one byte less gives 0; 1572864 is
    // one and a half and gives 2.
    const std::pair<qint64, const char*> rows[] = {
        {0, "0"}, {524287, "0"}, {524288, "1"}, {1048576, "1"}, {1572863, "1"}, {1572864, "2"}, {41943040, "40"},
    };
    for (const auto& [bytes, text] : rows)
        EXPECT_EQ(update_dialog::mb(bytes), QString::fromUtf8(text)) << bytes;
}

struct FlowRig : Rig {
    // The base Rig is built first, so *controller exists here. The callbacks capture this and fill
    // vectors that are declared after flow, so flow must not call them before the constructor is
    // done.
    FlowRig()
        : flow(*controller, [this](bool install) { closedWith.push_back(install); },
               [this](const QUrl& url) { opened.push_back(url); })
    {
    }
    UpdateDialogFlow flow;
    std::vector<bool> closedWith;
    std::vector<QUrl> opened;
};

TEST(UpdateDialogFlow, InstallClosesWithTrueOnlyOnceTheInstallerIsReady)
{
    FlowRig rig;
    rig.offer();
    rig.flow.act(Action::install);
    EXPECT_EQ(rig.controller->status(), UpdateStatus::downloading);
    // A finished transfer alone does not close the dialog; the installer has to pass its check
    // first.
    rig.platform->finishTransfer(TransferEnd::done);
    EXPECT_TRUE(rig.closedWith.empty());
    fulfil(rig.platform->check, InstallerCheck::ok);
    EXPECT_EQ(rig.closedWith, std::vector<bool>{true});

    // Cancelled: the dialog stays on the offer.
    FlowRig cancelled;
    cancelled.offer();
    cancelled.flow.act(Action::install);
    cancelled.flow.act(Action::cancel);
    EXPECT_EQ(cancelled.controller->status(), UpdateStatus::available);
    EXPECT_TRUE(cancelled.closedWith.empty());

    // Closed meanwhile (the window went): nothing more to close.
    FlowRig gone;
    gone.offer();
    gone.flow.act(Action::install);
    // closed() cuts the flow off from the dialog. Without it the same steps would report true, as
    // the first part of this test shows.
    gone.flow.closed();
    gone.platform->finishTransfer(TransferEnd::done);
    fulfil(gone.platform->check, InstallerCheck::ok);
    EXPECT_TRUE(gone.closedWith.empty());
}

// A dialog closed during the verification leaves the installer to become ready alone; the next
// dialog's Install Now then answers at once, without a second download.
TEST(UpdateDialogFlow, AnInstallerVerifiedAfterTheDialogClosedIsInstalledByTheNextOne)
{
    FlowRig rig;
    rig.offer();
    rig.flow.act(Action::install);
    rig.platform->finishTransfer(TransferEnd::done);
    // act(close) asks the dialog to go, reported as false; closed() then says that it has gone.
    // The controller keeps verifying in the meantime.
    rig.flow.act(Action::close);
    rig.flow.closed();
    fulfil(rig.platform->check, InstallerCheck::ok);
    ASSERT_EQ(rig.controller->status(), UpdateStatus::ready);
    EXPECT_EQ(rig.closedWith, std::vector<bool>{false});

    std::vector<bool> next;
    // A second flow on the same controller finds it ready, so act(install) calls back before it
    // returns.
    UpdateDialogFlow again(*rig.controller, [&next](bool install) { next.push_back(install); }, [](const QUrl&) {});
    again.act(Action::install);
    EXPECT_EQ(next, std::vector<bool>{true});
    EXPECT_EQ(rig.platform->downloads.size(), 1);
    EXPECT_EQ(rig.controller->status(), UpdateStatus::ready);
}

TEST(UpdateDialogFlow, TryAgainChecksAfterAFailedCheckAndDownloadsAfterAFailedDownload)
{
    FlowRig rig;
    rig.controller->checkNow();
    rig.platform->answerWithout(false);
    // What retry repeats depends on what failed: here the check, so fetches goes from 1 to 2.
    // After the failed transfer below it is the download, and fetches stays at 2 while downloads
    // reaches 2.
    rig.flow.act(Action::retry);
    EXPECT_EQ(rig.controller->status(), UpdateStatus::checking);
    EXPECT_EQ(rig.platform->fetches, 2);
    rig.platform->answer(offerBody(50));

    rig.flow.act(Action::install);
    rig.platform->finishTransfer(TransferEnd::failed);
    rig.flow.act(Action::retry);
    EXPECT_EQ(rig.controller->status(), UpdateStatus::downloading);
    EXPECT_EQ(rig.platform->downloads.size(), 2);
    EXPECT_EQ(rig.platform->fetches, 2);
}

TEST(UpdateDialogFlow, CloseLaterAndTheDownloadPage)
{
    FlowRig rig;
    rig.platform->supported = false;
    rig.offer();
    rig.flow.act(Action::openDownloadPage);
    EXPECT_EQ(rig.opened, std::vector<QUrl>{QUrl(QStringLiteral("https://dl.varnel.test/download"))});
    rig.flow.act(Action::later);
    rig.flow.act(Action::close);
    // Three entries for three actions: opening the download page closes the dialog too, with false
    // like Later and Close. The extra parentheses keep the commas in the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(rig.closedWith, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(rig.platform->downloads.isEmpty());
}

} // namespace update_dialog_state_test
