/*
 * Tests one document tab as a unit: its starting values, the link between chord-notes mode and the
 * song info bus, and its shutdown. Toggling the mode leaves a request on the bus for the sheet to
 * consume. Disposing the tab answers requests that are still open, after listeners and timed work
 * have been let go. The fake scheduler stands in for the clock and shows how much work is still
 * waiting.
 */
#include "base/fake_scheduler.h"
#include "shell/dokument_tab.h"

#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace dokument_tab_test {

TEST(DokumentTab, StartsAsANewSongWithRepeatsOnAndNoTool)
{
    FakeScheduler clock;
    DokumentTab tab(clock);
    EXPECT_FALSE(tab.loopEnabled);
    EXPECT_TRUE(tab.repeatPlayback);
    EXPECT_EQ(tab.zoomController.zoom(), 1.0);
    EXPECT_FALSE(tab.zoomController.fitMode());
    EXPECT_EQ(tab.printModeController.variant(), PrintModeVariant::off);
    // There is a last variant even though print mode is off and was never on in this tab.
    EXPECT_EQ(tab.printModeController.lastVariant(), PrintModeVariant::handwritten);
    EXPECT_EQ(tab.songInfoBus.tempoBpm(), 76);
    EXPECT_EQ(tab.songInfoBus.barsPerLine(), 4);
    EXPECT_EQ(tab.songInfoBus.filePath(), std::nullopt);
    EXPECT_FALSE(tab.songInfoBus.dirty());
    EXPECT_EQ(tab.lineCount.get(), 0);
    EXPECT_FALSE(tab.chordNotesMode.get());
}

// Turned off again, chord-notes mode asks the sheet to take its triads back, and only when it asked
// for them.
TEST(DokumentTab, ChordNotesModeAsksTheSheetForTriadsUnlessTheSongHasThem)
{
    struct Row {
        AutoChordNotesMode published;
        bool turnOn;
        std::optional<AutoChordNotesMode> expectedRequest;
        bool takeBack;
    };
    // The published mode is what the song already has. With triad published, turning on requests
    // nothing, so turning off has nothing to take back; with none published, turning off takes the
    // earlier request back.
    const Row rows[] = {
        {AutoChordNotesMode::none, true, AutoChordNotesMode::triad, false},
        {AutoChordNotesMode::root, true, AutoChordNotesMode::triad, false},
        {AutoChordNotesMode::triad, true, std::nullopt, false},
        {AutoChordNotesMode::none, false, std::nullopt, true},
        {AutoChordNotesMode::triad, false, std::nullopt, false},
    };
    for (const auto& row : rows) {
        FakeScheduler clock;
        DokumentTab tab(clock);
        tab.songInfoBus.setAutoChordNotesMode(row.published);
        if (!row.turnOn) {
            tab.chordNotesMode.set(true); // start on (the sheet took that request), then turn off
            // Clears the request made by turning on, so that what is read after the toggle comes
            // from turning off alone.
            tab.songInfoBus.consumePendingAutoChordNotesModeUpdate();
        }
        int notified = 0;
        // Connected after the set-up, so only notifications caused by the toggle are counted.
        QObject::connect(&tab.songInfoBus, &Observable::changed, [&] { ++notified; });
        tab.chordNotesMode.toggle();
        EXPECT_EQ(tab.songInfoBus.pendingAutoChordNotesMode(), row.expectedRequest) << int(row.published);
        EXPECT_EQ(tab.songInfoBus.consumeAutoChordNotesModeTakeBack(), row.takeBack) << int(row.published);
        // The condition groups as (request or take-back) ? 1 : 0, so a toggle that changes nothing
        // must also stay silent.
        EXPECT_EQ(notified, row.expectedRequest || row.takeBack ? 1 : 0) << int(row.published);
    }
}

TEST(DokumentTab, DisposeAnswersOpenRequestsLastAndSilencesTheTab)
{
    FakeScheduler clock;
    DokumentTab tab(clock);
    int infoHeard = 0;
    QObject::connect(&tab.songInfoBus, &Observable::changed, [&] { ++infoHeard; });
    const Pending<bool> close = tab.tabAktionBus.schliessenAnfragen(true);
    const auto copy = tab.tabAktionBus.kopieAnfragen();
    const Pending<Done> titled = tab.songIoBus.requestNeuMitTitel(QStringLiteral("Tune"));
    tab.zoomController.fitWidth();
    // Fitting to a new width leaves one job on the clock, which dispose has to cancel.
    tab.zoomController.updateAvailableWidth(1200);
    ASSERT_EQ(clock.pendingCount(), 1);

    // When the close answer arrives, the rest of the tab is already let go.
    bool infoHeardAtAnswer = true;
    // The flag starts as true, so the test also fails if this callback never runs. requestEdit is
    // the probe: infoHeard stays 0 only if the listener connected above is already cut off.
    close.then([&](bool) {
        tab.songInfoBus.requestEdit();
        infoHeardAtAnswer = infoHeard > 0;
    });
    tab.dispose();
    EXPECT_EQ(close.value(), false);
    ASSERT_TRUE(copy.isComplete());
    // The copy request completes with an empty inner value: answered, but without a copy.
    EXPECT_FALSE(copy.value()->has_value());
    EXPECT_TRUE(titled.isComplete());
    EXPECT_FALSE(infoHeardAtAnswer);
    EXPECT_EQ(clock.pendingCount(), 0);

    // The chord-notes listener is gone too.
    tab.chordNotesMode.toggle();
    // On a live tab this toggle would request triads, as in the first row of the table above.
    EXPECT_EQ(tab.songInfoBus.pendingAutoChordNotesMode(), std::nullopt);
    tab.dispose(); // twice is harmless
}

TEST(DokumentTab, ATabDestroyedWithoutDisposeStillAnswers)
{
    FakeScheduler clock;
    auto tab = std::make_unique<DokumentTab>(clock);
    const Pending<bool> close = tab->tabAktionBus.schliessenAnfragen();
    // The destructor has to give the answer, as the caller still holds its handle to the request.
    tab.reset();
    EXPECT_EQ(close.value(), false);
}

}  // namespace dokument_tab_test
