/*
 * Runs the update dialog against an UpdateController whose platform is a fake, so each test plays
 * the update source, the download and the installer check itself. checkNow() comes first, then the
 * fake's answer; the dialog may be opened before or after that answer and must show the
 * controller's current state either way. Button clicks go through the dialog to the controller,
 * whose new status changes title, lines, buttons and progress in place. The dialog's result
 * completes with true when an installer is ready and with false when it closes without one.
 */
#include "app/dialogs/update_dialog_view.h"

#include "app/dialogs/dialog_rig.h"
#include "model/app_version.h"
#include "settings/fake_preferences_store.h"
#include "support/qstring_printer.h"
#include "update/fake_update_platform.h"
#include "update/update_controller.h"
#include "widgets/progress_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace update_dialog_view_test {

// Adds an update controller with a fake platform and store to the dialog rig. The controller is
// given 49 as its build, so an offer of 50 counts as newer and one of 49 as up to date. The raw
// pointer to the fake is taken before ownership moves into the controller, as the unique_ptr is
// empty afterwards.
struct Rig : DialogRig {
    Rig()
    {
        auto p = std::make_unique<FakeUpdatePlatform>();
        platform = p.get();
        controller = std::make_unique<UpdateController>(std::move(p), clock, prefs, 49);
    }

    // Expects exactly one open dialog, so an earlier one must have closed before this is called
    // again. Each call replaces result, and with it the answer of the dialog before. Returns null
    // if nothing opened.
    QvUpdateDialog* open()
    {
        result = showUpdateDialog(&window, *controller, settings, clock, browser);
        const std::vector<QvOverlayDialog*> open = dialogs();
        EXPECT_EQ(open.size(), 1u);
        return open.empty() ? nullptr : open.back()->findChild<QvUpdateDialog*>();
    }

    // Keeps the order of d->buttons(). The tests rely on it when they click front() for Later or
    // Try Again and back() for Install Now or Close.
    QStringList buttonLabels(const QvUpdateDialog* d) const
    {
        QStringList labels;
        for (const QvDialogButton* b : d->buttons())
            labels << b->text();
        return labels;
    }

    FakePreferencesStore prefs;
    FakeUpdatePlatform* platform = nullptr;
    // Owns the object that platform points to. Declared after prefs, so it is destroyed first,
    // while the store it was given still exists.
    std::unique_ptr<UpdateController> controller;
    Pending<bool> result;
};

TEST(QvUpdateDialog, OpenedFromTheMenuItShowsTheCheckThenItsResultWithoutReopening)
{
    Rig rig;
    rig.controller->checkNow();
    QvUpdateDialog* d = rig.open();
    ASSERT_TRUE(d);
    // Kept to compare with the open dialogs after the answer: the same pointer proves that the
    // result appeared in this dialog and not in a new one.
    QvOverlayDialog* overlay = d->overlay();
    EXPECT_EQ(d->title()->text(), QStringLiteral("Check for Updates…"));
    ASSERT_EQ(d->lines().size(), 1u);
    EXPECT_EQ(d->lines()[0]->text(), QStringLiteral("Checking for updates …"));
    ASSERT_TRUE(d->progress());
    EXPECT_TRUE(d->progress()->moving());
    EXPECT_EQ(rig.buttonLabels(d), QStringList{});
    // Neither the veil nor Escape closes it.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(overlay->isOpen());

    rig.platform->answer(offerBody(50));
    EXPECT_EQ(rig.dialogs(), std::vector<QvOverlayDialog*>{overlay});
    EXPECT_EQ(d->title()->text(), QStringLiteral("Update Available"));
    EXPECT_EQ(d->lines()[0]->text(), QStringLiteral("Version 2.1.0 (50) is available."));
    EXPECT_EQ(rig.buttonLabels(d), (QStringList{QStringLiteral("Later"), QStringLiteral("Install Now")}));
    EXPECT_EQ(QApplication::focusWidget(), d->buttons().back());

    // Later keeps the offer, so the menu bar's icon stays.
    d->buttons().front()->click();
    ASSERT_TRUE(rig.result.isComplete());
    EXPECT_FALSE(*rig.result.value());
    EXPECT_EQ(rig.controller->status(), UpdateStatus::available);
    EXPECT_TRUE(rig.dialogs().empty());
}

TEST(QvUpdateDialog, DownloadProgressMovesInPlaceAndAReadyInstallerClosesWithTrue)
{
    Rig rig;
    rig.controller->checkNow();
    rig.platform->answer(offerBody(50));
    QvUpdateDialog* d = rig.open();
    d->buttons().back()->click();
    ASSERT_EQ(rig.controller->status(), UpdateStatus::downloading);
    EXPECT_EQ(rig.buttonLabels(d), QStringList{QStringLiteral("Cancel")});
    QvProgressLine* bar = d->progress();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->moving());
    EXPECT_EQ(d->lines().back()->text(), QStringLiteral("Downloading … 0 of ? MB"));
    // One MB in the text is 1048576 bytes, so this is 5 of 40 MB and the bar stands at 5 / 40 =
    // 0.125. That fraction is exact in binary, which allows a plain comparison. Before this call
    // the total is unknown, so the bar only moves and the text shows a question mark.
    rig.platform->progress(5 * 1048576, 40 * 1048576);
    EXPECT_EQ(d->progress(), bar);
    EXPECT_EQ(bar->value(), 0.125);
    EXPECT_FALSE(bar->moving());
    EXPECT_EQ(d->lines().back()->text(), QStringLiteral("Downloading … 5 of 40 MB"));
    // While downloading no button closes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(rig.result.isComplete());

    // A finished transfer does not close the dialog yet. It waits without buttons for the
    // installer check, and only the ok below makes the controller ready and the result true.
    rig.platform->finishTransfer(TransferEnd::done);
    EXPECT_EQ(rig.buttonLabels(d), QStringList{});
    EXPECT_EQ(d->lines().back()->text(), QStringLiteral("Checking signature …"));
    fulfil(rig.platform->check, InstallerCheck::ok);
    ASSERT_TRUE(rig.result.isComplete());
    EXPECT_TRUE(*rig.result.value());
    EXPECT_EQ(rig.controller->status(), UpdateStatus::ready);
}

TEST(QvUpdateDialog, CancelStaysOpenOnTheOffer)
{
    Rig rig;
    rig.controller->checkNow();
    rig.platform->answer(offerBody(50));
    QvUpdateDialog* d = rig.open();
    d->buttons().back()->click();
    // The click on Install Now has replaced the buttons, so the list is read again; Cancel is now
    // its only entry.
    d->buttons().front()->click(); // Cancel
    EXPECT_EQ(rig.platform->cancels, 1);
    EXPECT_FALSE(rig.result.isComplete());
    EXPECT_EQ(rig.buttonLabels(d), (QStringList{QStringLiteral("Later"), QStringLiteral("Install Now")}));
}

TEST(QvUpdateDialog, ClosingAShownResultReturnsTheStateToTheOfferOrIdle)
{
    Rig rig;
    rig.controller->checkNow();
    QvUpdateDialog* d = rig.open();
    rig.platform->answerWithout(true);
    EXPECT_EQ(d->lines()[0]->text(), QStringLiteral("No update information available right now."));
    EXPECT_EQ(rig.buttonLabels(d), QStringList{QStringLiteral("Close")});
    d->buttons().back()->click();
    EXPECT_FALSE(*rig.result.value());
    EXPECT_EQ(rig.controller->status(), UpdateStatus::idle);

    // A failed check offers to check again.
    rig.controller->checkNow();
    // Uses the same rig again, which works because Close has returned the controller to idle and
    // removed the first dialog.
    QvUpdateDialog* again = rig.open();
    rig.platform->answerWithout(false);
    EXPECT_EQ(rig.buttonLabels(again), (QStringList{QStringLiteral("Try Again"), QStringLiteral("Close")}));
    // Try Again starts a new check in the open dialog: the status goes back to checking and the
    // buttons disappear until the next answer.
    again->buttons().front()->click();
    EXPECT_EQ(rig.controller->status(), UpdateStatus::checking);
    EXPECT_EQ(rig.buttonLabels(again), QStringList{});
}

// A running check has no buttons; their row keeps its height, so the card does not jump when the
// result brings its button.
TEST(QvUpdateDialog, ACheckWithoutButtonsKeepsTheButtonRowsHeight)
{
    Rig rig;
    rig.controller->checkNow();
    QvUpdateDialog* d = rig.open();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->buttons().empty());
    // Measured while the row has no buttons, to compare with its height once Close is there.
    const int checking = d->buttonRow()->sizeHint().height();
    rig.platform->answerWithout(true);
    ASSERT_EQ(rig.buttonLabels(d), QStringList{QStringLiteral("Close")});
    EXPECT_EQ(d->buttonRow()->sizeHint().height(), checking);
    EXPECT_GT(checking, d->buttons().front()->height());
    d->buttons().back()->click();
    DialogRig::settle();
}

// Escape closes the dialog as its button that closes without installing does: Close on a failed
// check, which clears the failure, and Later on an offer, which keeps it.
TEST(QvUpdateDialog, EscapeClosesLikeTheButtonThatClosesWithoutInstalling)
{
    struct Case {
        const char* name;
        // Called after the dialog is open, so each case also passes through the change from the
        // running check to its result.
        std::function<void(FakeUpdatePlatform&)> answer;
        QStringList buttons;
        UpdateStatus after;
    };
    const Case cases[] = {
        {"failed check", [](FakeUpdatePlatform& p) { p.answerWithout(false); },
         {QStringLiteral("Try Again"), QStringLiteral("Close")}, UpdateStatus::idle},
        {"offer", [](FakeUpdatePlatform& p) { p.answer(offerBody(50)); },
         {QStringLiteral("Later"), QStringLiteral("Install Now")}, UpdateStatus::available},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.controller->checkNow();
        QvUpdateDialog* d = rig.open();
        ASSERT_TRUE(d);
        c.answer(*rig.platform);
        ASSERT_EQ(rig.buttonLabels(d), c.buttons);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(rig.result.isComplete());
        EXPECT_FALSE(*rig.result.value());
        EXPECT_TRUE(rig.dialogs().empty());
        EXPECT_EQ(rig.controller->status(), c.after);
        // For the failed check this shows that Escape cleared the failure as well as the status;
        // the offer never had one.
        EXPECT_EQ(rig.controller->failure(), std::nullopt);
    }
}

TEST(QvUpdateDialog, WhereTheSystemCannotInstallItOffersTheDownloadPage)
{
    Rig rig;
    // Set before the check, so the platform already counts as unable to install when the offer
    // arrives.
    rig.platform->supported = false;
    rig.controller->checkNow();
    rig.platform->answer(offerBody(50));
    QvUpdateDialog* d = rig.open();
    EXPECT_EQ(rig.buttonLabels(d), (QStringList{QStringLiteral("Later"), QStringLiteral("Open Download Page")}));
    d->buttons().back()->click();
    EXPECT_EQ(rig.browser.opened, std::vector<QUrl>{QUrl(QStringLiteral("https://dl.varnel.test/download"))});
    // Opening the page closes the dialog, but as nothing was installed the result is false, and no
    // download may have been started.
    EXPECT_FALSE(*rig.result.value());
    EXPECT_TRUE(rig.platform->downloads.isEmpty());
}

TEST(QvUpdateDialog, TextsFollowTheInterfaceLanguage)
{
    Rig rig;
    rig.settings.setLanguage(AppLanguage::de);
    rig.controller->checkNow();
    // Offers the build the controller already has, 49, which leads to the up-to-date text with
    // only a Close button.
    rig.platform->answer(offerBody(49));
    QvUpdateDialog* d = rig.open();
    EXPECT_EQ(d->title()->text(), QStringLiteral("Nach Updates suchen…"));
    EXPECT_EQ(d->lines()[0]->text(), QStringLiteral("Varnel Pro %1 ist aktuell.").arg(app_version::numberAndBuild()));
    EXPECT_EQ(rig.buttonLabels(d), QStringList{QStringLiteral("Schließen")});
}

} // namespace update_dialog_view_test
