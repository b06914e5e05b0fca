#include "settings/held_settings_save.h"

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
    std::unique_ptr<HeldSettingsSave> held = std::make_unique<HeldSettingsSave>(
        [this](const AppSettings& s) { written.push_back({s.zoomLevel, s.metronomeOn}); });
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

    // From now on each change is written as it happens.
    h.controller.setZoomState(false, 1.25);
    h.controller.setMetronomeOn(!metronome);
    EXPECT_EQ(h.written, (std::vector<Written>{{2.0, metronome}, {1.25, metronome}, {1.25, !metronome}}));
    // A second release has nothing left to write.
    h.held->release();
    EXPECT_EQ(h.written.size(), 3u);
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
        HeldSettingsSave held([&written](const AppSettings& s) { written.push_back({s.zoomLevel, s.metronomeOn}); });
        AppSettingsController controller(AppSettings::defaults(), held.saveFn());
        controller.setZoomState(false, 1.75);
        EXPECT_TRUE(written.empty());
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].zoom, 1.75);
}

}  // namespace held_settings_save_test
