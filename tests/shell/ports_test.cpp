#include "shell/fake_ports.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace ports_test {

TEST(AudioOutputKey, TheUidElseTheNameElseEmpty)
{
    struct Row {
        const char* name;
        std::optional<AudioOutputInfo> device;
        const char* expected;
    };
    const Row rows[] = {
        {"no device", std::nullopt, ""},
        {"uid", AudioOutputInfo{QStringLiteral("Speakers"), false, QStringLiteral("usb-42")}, "usb-42"},
        {"no uid", AudioOutputInfo{QStringLiteral("Speakers"), false, std::nullopt}, "Speakers"},
        {"empty uid", AudioOutputInfo{QStringLiteral("Buds"), true, QString()}, "Buds"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(audioOutputKey(row.device), QString::fromUtf8(row.expected)) << row.name;

    FakeAudioOutputDevice channel;
    channel.current.set(AudioOutputInfo{QStringLiteral("Buds"), true, QStringLiteral("bt-1")});
    EXPECT_EQ(channel.deviceKey(), QStringLiteral("bt-1"));
}

TEST(FakePorts, StandInsNotifyLikeTheServicesTheyReplace)
{
    // The fakes carry the later tests of the window and the sheet; these are the rules those
    // tests lean on.
    FakeAudioEngine engine;
    int engineNotified = 0;
    QObject::connect(&engine, &Observable::changed, [&] { ++engineNotified; });
    engine.togglePlayStop();
    engine.setLoopEnabled(false); // unchanged
    engine.stop();
    EXPECT_EQ(engineNotified, 2);
    EXPECT_FALSE(engine.isPlaying());

    FakeMidiInput midi;
    midi.setMode(MidiInputMode::stepTime);
    midi.toggleRecordArm();
    EXPECT_EQ(midi.mode(), MidiInputMode::record);
    midi.toggleRecordArm();
    EXPECT_EQ(midi.mode(), MidiInputMode::stepTime);

    FakeDialogs dialogs;
    FakeUpdate update;
    const Pending<bool> install = dialogs.showUpdateDialog(update);
    dialogs.updateAnswer.complete(true);
    EXPECT_EQ(install.value(), true);
    EXPECT_EQ(dialogs.opened, QStringList{QStringLiteral("update")});
}

}  // namespace ports_test
