/*
 * Checks how a host's untyped device report becomes an AudioOutputInfo, and which hint a change of
 * device calls for. Parsing and the hint rule are tested as plain calls on values. The channel is
 * driven through a fake host that keeps the callbacks it is given, so a test decides whether a
 * change report, the answer or an error comes first.
 */
#include "audio/audio_output_device.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace audio_output_device_test {

// The uid and the Bluetooth flag are variants so that a test can also pass a wrong type, such as
// the number 7 or the text "true".
QVariantMap deviceMap(const QString& name, const QVariant& uid, const QVariant& bluetooth)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("uid"), uid}, {QStringLiteral("bluetooth"), bluetooth}};
}

// A host the test answers by hand.
class ManualHost : public AudioOutputHost {
public:
    bool implemented() const override { return has; }
    void current(std::function<void(const QVariant&)> a, std::function<void(const QString&)> f) override
    {
        // Nothing is called back here, so the request stays open until the test calls one of the
        // two. Both are empty before the first request, and calling one then would throw
        // std::bad_function_call.
        answer = std::move(a);
        fail = std::move(f);
    }
    bool has = true;
    std::function<void(const QVariant&)> answer;
    std::function<void(const QString&)> fail;
};

TEST(AudioOutputDevice, ParseTakesOnlyTextsAndTheBooleanTrue)
{
    EXPECT_FALSE(AudioOutputDeviceChannel::parse(QVariant(QStringLiteral("Speakers"))));
    EXPECT_FALSE(AudioOutputDeviceChannel::parse(QVariant()));

    const auto bt = AudioOutputDeviceChannel::parse(deviceMap(QStringLiteral("Buds"), QStringLiteral("u1"), true));
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->name, QStringLiteral("Buds"));
    EXPECT_EQ(bt->uid, QStringLiteral("u1"));
    EXPECT_TRUE(bt->bluetooth);

    const auto text = AudioOutputDeviceChannel::parse(deviceMap(QStringLiteral("Buds"), 7, QStringLiteral("true")));
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->bluetooth);
    EXPECT_FALSE(text->uid);  // a number is no uid
    // Without a uid the key falls back to the name; with one, the uid is the key, as "bt-1" is
    // further down.
    EXPECT_EQ(audioOutputKey(text), QStringLiteral("Buds"));

    // A map is enough for a result: the name of the wrong type comes out empty, and the other two
    // entries may be absent.
    const auto nameless = AudioOutputDeviceChannel::parse(QVariantMap{{QStringLiteral("name"), 3}});
    ASSERT_TRUE(nameless);
    EXPECT_TRUE(nameless->name.isEmpty());
}

TEST(AudioOutputDevice, HintRule)
{
    const AudioOutputInfo wired{QStringLiteral("Speakers"), false, std::nullopt};
    const AudioOutputInfo buds{QStringLiteral("Buds"), true, QStringLiteral("bt-1")};
    const AudioOutputInfo budsRenamed{QStringLiteral("My Buds"), true, QStringLiteral("bt-1")};
    struct Case {
        const char* name;
        std::optional<AudioOutputInfo> previous;
        std::optional<AudioOutputInfo> current;
        int latency;
        AudioOutputHinweis hint;
    };
    // The third row differs from the fourth only in the previous device: an equal uid means no
    // change, even under a new name, so no hint comes despite Bluetooth at 0 ms.
    const Case cases[] = {
        {"no device", wired, std::nullopt, 180, AudioOutputHinweis::keiner},
        {"same device again", buds, buds, 0, AudioOutputHinweis::keiner},
        {"same uid, new name", buds, budsRenamed, 0, AudioOutputHinweis::keiner},
        {"to Bluetooth without compensation", wired, buds, 0, AudioOutputHinweis::bluetoothOhneAusgleich},
        {"to Bluetooth with 180 ms", wired, buds, 180, AudioOutputHinweis::ausgleichAktiv},
        {"first report, wired with compensation", std::nullopt, wired, 40, AudioOutputHinweis::ausgleichAktiv},
        {"to wired without compensation", buds, wired, 0, AudioOutputHinweis::keiner},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hinweisBeimWechsel(c.previous, c.current, c.latency), c.hint) << c.name;
}

TEST(AudioOutputDevice, AChangeBeforeTheAnswerWinsAndErrorsLeaveTheDevice)
{
    ManualHost host;
    AudioOutputDeviceChannel channel(&host);
    auto started = channel.start();
    ASSERT_TRUE(host.answer);
    // The change arrives while the first request is still open, so the older "Speakers" answer
    // must not replace it, yet must still complete the start.
    host.changed(deviceMap(QStringLiteral("Buds"), QStringLiteral("bt-1"), true));
    host.answer(deviceMap(QStringLiteral("Speakers"), QString(), false));
    ASSERT_TRUE(channel.device().get());
    EXPECT_EQ(channel.device().get()->name, QStringLiteral("Buds"));
    EXPECT_EQ(channel.deviceKey(), QStringLiteral("bt-1"));
    EXPECT_TRUE(started.isComplete());

    ManualHost failing;
    AudioOutputDeviceChannel other(&failing);
    auto done = other.start();
    failing.fail(QStringLiteral("boom"));
    EXPECT_TRUE(done.isComplete());
    EXPECT_FALSE(other.device().get());
    EXPECT_TRUE(other.deviceKey().isEmpty());

    ManualHost absent;
    absent.has = false;
    AudioOutputDeviceChannel none(&absent);
    EXPECT_TRUE(none.start().isComplete());
    // An empty callback shows that the host was never asked.
    EXPECT_FALSE(absent.answer);
}

}  // namespace audio_output_device_test
