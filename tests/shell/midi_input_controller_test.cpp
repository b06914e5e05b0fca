/*
 * Feeds raw MIDI bytes and device events into a MidiInputController through a fake MIDI service,
 * and checks what comes out at the other end. A note travels from the service through
 * PluginMidiInput to the controller, which sounds it on the fake engine and, depending on mode,
 * playback and position, calls the step or record callbacks. The results gather in three places:
 * the engine's log, the calls list and the count of change signals. Mode, playing state and
 * position have to be set before a key is sent, because they decide how that key is routed.
 */
#include "shell/midi_input_controller.h"

#include "audio/fake_audio_engine.h"
#include "audio/fake_midi_service.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace midi_input_controller_test {

// The engine's audition calls in order, as "+key" and "-key".
class AuditionLog : public FakeAudioEngine {
public:
    // The velocity is left out, so a log entry shows only which key started and when in the order.
    void auditionNoteOn(int key, int) override { log.push_back("+" + std::to_string(key)); }
    void auditionNoteOff(int key) override { log.push_back("-" + std::to_string(key)); }
    std::vector<std::string> log;
};

// These are ids, not names: the names are plain "Keys" and "Pads". Tests bring a device back under
// another number, such as "Keys 36:0", to separate matching by id from matching by name.
const QString kKeys = QStringLiteral("Keys 20:0");
const QString kPads = QStringLiteral("Pads 24:0");

// Built anew for each test, so logs, counters and devices never carry over from one test to the
// next. The engine is declared before the controller and therefore outlives it.
class MidiController : public ::testing::Test {
protected:
    MidiController()
    {
        // The raw pointer is taken before ownership moves into PluginMidiInput. It stays usable
        // only while the controller keeps that input alive.
        auto owned = std::make_unique<FakeMidiService>();
        service = owned.get();
        // Both devices are present before the controller exists, yet its own list stays empty
        // until something makes it look.
        service->present = {FakeMidiService::device(kKeys, QStringLiteral("Keys")),
                            FakeMidiService::device(kPads, QStringLiteral("Pads"))};
        controller = std::make_unique<MidiInputController>(
            engine, std::make_unique<PluginMidiInput>(std::move(owned)));
        QObject::connect(controller.get(), &Observable::changed, [this] { ++notifications; });
        // All three callbacks append to one list, so a test also sees their order and that no
        // unexpected one ran.
        controller->onStepNote = [this](int key) { calls.push_back("step " + std::to_string(key)); };
        controller->onRecordNoteOn = [this](double beat, int key) {
            // QString::number writes the shortest usual form: 2.5 gives "2.5", 0.0 gives "0" and
            // -1.5 gives "-1.5". The expected strings depend on this.
            calls.push_back("rec+ " + std::to_string(key) + " @" + QString::number(beat).toStdString());
        };
        controller->onRecordNoteOff = [this](double beat, int key) {
            calls.push_back("rec- " + std::to_string(key) + " @" + QString::number(beat).toStdString());
        };
    }

    // A note-on for the first channel with velocity 100; press(60) sends the bytes 90 3C 64. A key
    // must lie in 0 to 127 to be a valid data byte. No device needs to be connected for the fake
    // to deliver it.
    void press(int key) { service->send(QByteArray::fromHex("90") + char(key) + char(100)); }
    void release(int key) { service->send(QByteArray::fromHex("80") + char(key) + char(0)); }

    AuditionLog engine;
    FakeMidiService* service = nullptr;
    std::unique_ptr<MidiInputController> controller;
    std::vector<std::string> calls;
    int notifications = 0;
};

TEST_F(MidiController, StartsInPlaybackWithNothingListed)
{
    EXPECT_EQ(controller->mode(), MidiInputMode::audition);
    EXPECT_EQ(controller->modeBeforeRecord(), MidiInputMode::audition);
    EXPECT_TRUE(controller->devices().empty());
    EXPECT_FALSE(controller->connectedId().has_value());
    EXPECT_FALSE(controller->connectFailed());
}

TEST_F(MidiController, EachModeRoutesAKeyPressAndRelease)
{
    struct Case {
        MidiInputMode mode;
        bool playing;
        double position;
        std::vector<std::string> audition;
        std::vector<std::string> calls;
    };
    // Recording needs record mode and running playback. A press also needs a position of at least
    // 0: exactly 0 is recorded, -1.5 is not. A stopped engine in record mode still sounds the key
    // but records neither end.
    const std::vector<Case> cases{
        {MidiInputMode::off, true, 2.0, {}, {}},
        {MidiInputMode::audition, true, 2.0, {"+60", "-60"}, {}},
        {MidiInputMode::stepTime, false, 0.0, {"+60", "-60"}, {"step 60"}},
        {MidiInputMode::record, false, 2.0, {"+60", "-60"}, {}},
        {MidiInputMode::record, true, 2.5, {"+60", "-60"}, {"rec+ 60 @2.5", "rec- 60 @2.5"}},
        {MidiInputMode::record, true, 0.0, {"+60", "-60"}, {"rec+ 60 @0", "rec- 60 @0"}},
        // The count-in sounds the key but records only the release.
        {MidiInputMode::record, true, -1.5, {"+60", "-60"}, {"rec- 60 @-1.5"}},
    };
    // One controller serves all rows. Each row releases its key, so nothing is held when the next
    // row changes the mode, and the logs are cleared first.
    for (const Case& c : cases) {
        // Mode and position together name the failing row, since record mode appears four times
        // with different positions.
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.position);
        engine.log.clear();
        calls.clear();
        controller->setMode(c.mode);
        engine.setPlaying(c.playing);
        engine.positionBeats.set(c.position);
        press(60);
        release(60);
        EXPECT_EQ(engine.log, c.audition);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(MidiController, ModeChangesNotifyAndSetTheEnginesRecordingFlag)
{
    controller->setMode(MidiInputMode::record);
    EXPECT_TRUE(engine.recording);
    EXPECT_EQ(notifications, 1);
    controller->setMode(MidiInputMode::record);
    EXPECT_EQ(notifications, 1) << "the same mode again";
    controller->setMode(MidiInputMode::stepTime);
    EXPECT_FALSE(engine.recording);
    EXPECT_EQ(notifications, 2);
}

// Arming stores the current mode and disarming goes back to it. The second half arms from off,
// which shows that the stored step mode is replaced.
TEST_F(MidiController, RecordArmReturnsToTheModeBefore)
{
    controller->setMode(MidiInputMode::stepTime);
    controller->toggleRecordArm();
    EXPECT_EQ(controller->mode(), MidiInputMode::record);
    EXPECT_EQ(controller->modeBeforeRecord(), MidiInputMode::stepTime);
    controller->toggleRecordArm();
    EXPECT_EQ(controller->mode(), MidiInputMode::stepTime);

    controller->setMode(MidiInputMode::off);
    const int before = notifications;
    controller->disarmRecord();
    EXPECT_EQ(controller->mode(), MidiInputMode::off) << "outside record nothing changes";
    EXPECT_EQ(notifications, before);
    controller->toggleRecordArm();
    controller->disarmRecord();
    EXPECT_EQ(controller->mode(), MidiInputMode::off);
}

// A key held while the mode goes to off, or while the keyboard goes away, must not ring on.
TEST_F(MidiController, HeldKeysAreReleasedWhateverHappens)
{
    press(60);
    press(64);
    // Going to off ends both keys at once, so the two real releases that follow find nothing held
    // and add nothing.
    controller->setMode(MidiInputMode::off);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+60", "+64", "-60", "-64"}));
    release(60);
    release(64);
    EXPECT_EQ(engine.log.size(), 4u) << "released once only";

    controller->setMode(MidiInputMode::audition);
    engine.log.clear();
    press(67);
    // The press happens in one mode and the release two modes later; the key has to remain tracked
    // across both changes for the single "-67" to appear.
    controller->setMode(MidiInputMode::stepTime);
    controller->setMode(MidiInputMode::record);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+67"})) << "other modes keep the key sounding";
    release(67);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+67", "-67"}));
}

TEST_F(MidiController, DisconnectingOrLosingTheDeviceReleasesHeldKeys)
{
    // Fills the controller's device list; connecting to an id that is not in it counts as a
    // failure.
    controller->refresh();
    controller->connectDevice(kKeys);
    press(60);
    controller->disconnectDevice();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+60", "-60"}));
    EXPECT_FALSE(controller->connectedId().has_value());

    controller->connectDevice(kKeys);
    engine.log.clear();
    press(62);
    const int before = notifications;
    service->unplug(kKeys);
    EXPECT_FALSE(controller->connectedId().has_value());
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+62", "-62"}));
    EXPECT_EQ(controller->devices(), (std::vector<MidiDeviceInfo>{{kPads, QStringLiteral("Pads")}}));
    // Only a rise is required, as losing a device may signal more than once.
    EXPECT_GT(notifications, before);
}

// A keyboard unplugged while a key is held in a take: the key ends there, in the sound and in the take
// (at the position playback has reached); plugged in again, under the same id or another one with its
// name, it is taken again without a trip to the settings.
TEST_F(MidiController, ALostDeviceEndsItsKeysInTheTakeAndIsTakenAgainWhenItComesBack)
{
    controller->refresh();
    controller->connectDevice(kKeys);
    controller->setMode(MidiInputMode::record);
    engine.setPlaying(true);
    engine.positionBeats.set(1.0);
    press(64);
    // Playback moves on while the key is held, so the forced release must use the position at the
    // unplugging, 3.5, and not that of the press, 1.
    engine.positionBeats.set(3.5);
    service->unplug(kKeys);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+64", "-64"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"rec+ 64 @1", "rec- 64 @3.5"}));
    EXPECT_TRUE(controller->heldKeys().empty());
    EXPECT_FALSE(controller->connectedId().has_value());

    // The old id is gone, so the match is by name. Mode, playback and position are untouched,
    // which is why the next press is recorded at 3.5.
    service->plugIn(QStringLiteral("Keys 36:0"), QStringLiteral("Keys"));
    EXPECT_EQ(controller->connectedId(), QStringLiteral("Keys 36:0"));
    press(67);
    EXPECT_EQ(calls.back(), "rec+ 67 @3.5");
}

// Which device comes back by itself: the one remembered from the settings, also when it was missing at
// the start; never another one, and none once the user chose none.
TEST_F(MidiController, OnlyTheRememberedDeviceIsTakenWhenItIsPluggedIn)
{
    service->unplug(kKeys);
    // Nothing can be connected yet, but the call still leaves the id and name to wait for.
    controller->connectRemembered(kKeys, QStringLiteral("Keys"));
    ASSERT_FALSE(controller->connectedId().has_value());
    service->plugIn(QStringLiteral("Wind 28:0"), QStringLiteral("Wind"));
    EXPECT_FALSE(controller->connectedId().has_value()) << "another device";
    service->plugIn(kKeys, QStringLiteral("Keys"));
    EXPECT_EQ(controller->connectedId(), kKeys) << "missing at the start, plugged in later";

    // Choosing no device forgets the remembered one, unlike an unplugging, after which the
    // controller goes on waiting.
    controller->disconnectDevice();
    service->unplug(kKeys);
    service->plugIn(kKeys, QStringLiteral("Keys"));
    EXPECT_FALSE(controller->connectedId().has_value()) << "the user chose none";
}

TEST_F(MidiController, APluggedInDeviceIsListedAtOnce)
{
    controller->refresh();
    service->plugIn(QStringLiteral("Wind 28:0"), QStringLiteral("Wind"));
    ASSERT_EQ(controller->devices().size(), 3u);
    EXPECT_EQ(controller->devices().back().name, QStringLiteral("Wind"));
}

TEST_F(MidiController, ConnectDisconnectsTheOtherAndRecordsFailure)
{
    controller->refresh();
    controller->connectDevice(kKeys);
    EXPECT_EQ(controller->connectedId(), kKeys);
    EXPECT_EQ(controller->connectedName(), QStringLiteral("Keys"));

    controller->connectDevice(kPads);
    // Exactly one disconnect: the first connection had nothing to let go, the second let go of
    // Keys.
    EXPECT_EQ(service->disconnects, std::vector<QString>{kKeys});
    EXPECT_EQ(controller->connectedId(), kPads);

    service->opens = false;
    controller->disconnectDevice();
    controller->connectDevice(kKeys);
    EXPECT_FALSE(controller->connectedId().has_value());
    EXPECT_TRUE(controller->connectFailed());
    // Nothing is connected here, yet disconnecting still clears the failure flag.
    controller->disconnectDevice();
    EXPECT_FALSE(controller->connectFailed());

    controller->connectDevice(QStringLiteral("Gone 30:0"));
    EXPECT_TRUE(controller->connectFailed()) << "an id the list does not have";
}

TEST_F(MidiController, AnotherRefusalLeavesNothingConnected)
{
    controller->refresh();
    controller->connectDevice(kKeys);
    service->refusal = QStringLiteral("permission denied");
    // Pads is tried only after Keys has been released, so a refusal does not bring Keys back.
    controller->connectDevice(kPads);
    EXPECT_FALSE(controller->connectedId().has_value()) << "the first device was let go";
    EXPECT_TRUE(controller->connectFailed());
}

TEST_F(MidiController, TheRememberedDeviceByIdElseByAUniqueName)
{
    struct Case {
        const char* name;
        std::optional<QString> id;
        std::optional<QString> deviceName;
        std::optional<QString> connected;
    };
    // A present id wins even if the stored name belongs to another device. Otherwise the name
    // decides, with case respected: "Keys 32:0" is absent, "Keys" finds the one device 20:0,
    // "keys" finds none. A name without a stored id is not enough.
    const std::vector<Case> cases{
        {"by id", kPads, QStringLiteral("Keys"), kPads},
        {"new id, same name", QStringLiteral("Keys 32:0"), QStringLiteral("Keys"), kKeys},
        {"no name to go by", QStringLiteral("Keys 32:0"), std::nullopt, std::nullopt},
        {"empty name", QStringLiteral("Keys 32:0"), QString(), std::nullopt},
        {"unknown name", QStringLiteral("Keys 32:0"), QStringLiteral("keys"), std::nullopt},
        {"no stored id", std::nullopt, QStringLiteral("Keys"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A connected device would make connectRemembered do nothing, so the previous row's
        // connection is dropped first.
        controller->disconnectDevice();
        controller->connectRemembered(c.id, c.deviceName);
        EXPECT_EQ(controller->connectedId(), c.connected);
    }

    controller->disconnectDevice();
    // Now two devices are called "Keys", and an ambiguous name must not pick either.
    service->present.push_back(FakeMidiService::device(QStringLiteral("Keys 36:0"), QStringLiteral("Keys")));
    controller->connectRemembered(QStringLiteral("Keys 40:0"), QStringLiteral("Keys"));
    EXPECT_FALSE(controller->connectedId().has_value()) << "two devices of that name";

    controller->connectDevice(kPads);
    // Drops the connection just made to Pads, so that any entry left afterwards would come from
    // connectRemembered.
    service->connects.clear();
    controller->connectRemembered(kKeys, QStringLiteral("Keys"));
    EXPECT_EQ(controller->connectedId(), kPads) << "a device is connected already";
    EXPECT_TRUE(service->connects.empty());
}

TEST_F(MidiController, TheRememberedDeviceLeavesTheFailureFlagAlone)
{
    controller->refresh();
    service->opens = false;
    controller->connectDevice(kKeys);
    ASSERT_TRUE(controller->connectFailed());
    service->opens = true;
    // The id alone suffices here. The flag still tells of the user's failed attempt on Keys,
    // although Pads connects.
    controller->connectRemembered(kPads, std::nullopt);
    EXPECT_EQ(controller->connectedId(), kPads);
    EXPECT_TRUE(controller->connectFailed());
}

TEST_F(MidiController, DisposeReleasesClosesAndGoesQuiet)
{
    controller->refresh();
    controller->connectDevice(kKeys);
    press(60);
    // Ends the held key, closes the device, shuts the service down once and empties the callbacks.
    controller->dispose();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"+60", "-60"}));
    EXPECT_EQ(service->disconnects, std::vector<QString>{kKeys});
    EXPECT_EQ(service->shutdowns, 1);
    EXPECT_FALSE(static_cast<bool>(controller->onStepNote));
    const int before = notifications;
    // The mode was audition, so before dispose this change would have raised the count.
    controller->setMode(MidiInputMode::off);
    controller->refresh();
    EXPECT_EQ(notifications, before);
}

}  // namespace midi_input_controller_test
