#include "settings/held_settings_save.h"

#include "base/fake_scheduler.h"
#include "settings/app_settings_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace held_settings_save_test {

// Records what reaches the store: the zoom and the metronome switch tell the records apart.
struct Written {
    double zoom;
    bool metronome;
    bool operator==(const Written&) const = default;
};

struct Harness {
    std::vector<Written> written;
    FakeScheduler clock;
    std::unique_ptr<HeldSettingsSave> held = std::make_unique<HeldSettingsSave>(
        [this](const AppSettings& s) { written.push_back({s.zoomLevel, s.metronomeOn}); }, clock);
    AppSettingsController controller{AppSettings::defaults(), held->saveFn()};
};

TEST(HeldSettingsSave, ChangesBeforeTheReleaseAreWrittenOnceAsTheNewestRecord)
{
    Harness h;
    const bool metronome = !AppSettings::defaults().metronomeOn;
    h.controller.setMetronomeOn(metronome);
    h.controller.setZoomState(false, 1.5);
    h.controller.setZoomState(false, 2.0);
    EXPECT_TRUE(h.written.empty()) << "nothing is written while held";

    h.held->release();
    EXPECT_EQ(h.written, (std::vector<Written>{{2.0, metronome}}));

    // A second release has nothing left to write.
    h.held->release();
    EXPECT_EQ(h.written.size(), 1u);
}

TEST(HeldSettingsSave, AfterTheReleaseARunOfChangesIsWrittenOnceTheSettingsStandStill)
{
    // Note-entry keys change a setting at every press: no press waits for a write.
    Harness h;
    h.held->release();
    const auto step = HeldSettingsSave::kQuiet / 2;
    h.controller.setZoomState(false, 1.25);
    h.clock.advance(step);
    h.controller.setZoomState(false, 1.5);
    h.clock.advance(step);
    h.controller.setMetronomeOn(true);
    h.clock.advance(step);
    EXPECT_TRUE(h.written.empty()) << "each change waits anew";
    h.clock.advance(step);
    EXPECT_EQ(h.written, (std::vector<Written>{{1.5, true}}));
    h.clock.advance(HeldSettingsSave::kQuiet * 4);
    EXPECT_EQ(h.written.size(), 1u);

    // A change still waiting when the program ends is written then.
    h.controller.setZoomState(false, 2.5);
    h.held.reset();
    EXPECT_EQ(h.written, (std::vector<Written>{{1.5, true}, {2.5, true}}));
}

TEST(HeldSettingsSave, ReleaseWithoutChangesWritesNothing)
{
    Harness h;
    h.held->release();
    EXPECT_TRUE(h.written.empty());
}

TEST(HeldSettingsSave, ARecordStillHeldIsWrittenWhenTheHoldGoes)
{
    // A program that ends before its first frame keeps the changes of its start.
    std::vector<Written> written;
    {
        FakeScheduler clock;
        HeldSettingsSave held([&written](const AppSettings& s) { written.push_back({s.zoomLevel, s.metronomeOn}); },
                              clock);
        AppSettingsController controller(AppSettings::defaults(), held.saveFn());
        controller.setZoomState(false, 1.75);
        EXPECT_TRUE(written.empty());
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].zoom, 1.75);
}

}  // namespace held_settings_save_test
