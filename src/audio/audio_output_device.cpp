/*
 * Turns a host's report of the current sound output into an observable device and picks the hint a
 * change of device calls for. AudioOutputDeviceChannel hooks into the host's `changed` first and
 * then asks `current` once; both routes pass through parse into device_. SdlAudioOutputHost fills
 * the same map from SDL: `current` starts the audio subsystem if needed, answers, and arms the
 * poll that later calls `changed`.
 */
#include "audio/audio_output_device.h"
#include "audio/audio_libraries.h"
#include "audio/sdl_output.h"

#include <QDebug>
#include <QVariantMap>


using namespace std::chrono_literals;

AudioOutputHinweis hinweisBeimWechsel(const std::optional<AudioOutputInfo>& previous,
                                      const std::optional<AudioOutputInfo>& current, int latencyMs)
{
    if (!current)
        return AudioOutputHinweis::keiner;
    // Keys are compared, not whole infos, so a new name under the same uid is no change. Without a
    // previous device the first one reported counts as a change.
    if (previous && audioOutputKey(previous) == audioOutputKey(current))
        return AudioOutputHinweis::keiner;
    // Checked before Bluetooth: a Bluetooth device with 40 ms stored yields ausgleichAktiv, with 0
    // ms the warning.
    if (latencyMs > 0)
        return AudioOutputHinweis::ausgleichAktiv;
    if (current->bluetooth)
        return AudioOutputHinweis::bluetoothOhneAusgleich;
    return AudioOutputHinweis::keiner;
}

AudioOutputDeviceChannel::AudioOutputDeviceChannel(AudioOutputHost* host) : host_(host) {}

// The hook in the host captures this, so it is taken out here; a non-null host must still exist at
// this point.
AudioOutputDeviceChannel::~AudioOutputDeviceChannel()
{
    *alive_ = false;
    if (host_)
        host_->changed = nullptr;
}

std::optional<AudioOutputInfo> AudioOutputDeviceChannel::parse(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto text = [&](const char* key) {
        const QVariant v = map.value(QLatin1String(key));
        return v.typeId() == QMetaType::QString ? v.toString() : QString();
    };
    const QVariant bt = map.value(QStringLiteral("bluetooth"));
    AudioOutputInfo info;
    info.name = text("name");
    const QString uid = text("uid");
    // An empty uid stays unset, so audioOutputKey falls back to the name and an empty entry equals
    // a missing one.
    if (!uid.isEmpty())
        info.uid = uid;
    info.bluetooth = bt.typeId() == QMetaType::Bool && bt.toBool();
    return info;
}

Pending<Done> AudioOutputDeviceChannel::start()
{
    if (!host_ || !host_->implemented())
        return Pending<Done>::completed({});
    host_->changed = [this](const QVariant& value) {
        ++changes_;
        device_.set(parse(value));
    };
    Pending<Done> done;
    // With the count at 0 when asking, a change raises it to 1 and the late answer is dropped.
    const int before = changes_;
    const std::weak_ptr<bool> alive = alive_;
    host_->current(
        [this, alive, before, done](const QVariant& value) {
            if (alive.expired())
                return;
            // A change reported while the answer was on its way is newer than the answer.
            if (changes_ == before)
                device_.set(parse(value));
            fulfil(done);
        },
        [alive, done](const QString& error) {
            if (!alive.expired())
                qDebug().noquote() << QStringLiteral("[AudioOutput] current-Fehler: ") + error;
            // A failed query still completes the start; the device keeps the value it had.
            fulfil(done);
        });
    return done;
}

SdlAudioOutputHost::SdlAudioOutputHost(Scheduler& scheduler) : scheduler_(scheduler) {}

SdlAudioOutputHost::~SdlAudioOutputHost()
{
    // The poll's callback queries SDL, so it ends before the subsystem is given back.
    poll_.cancel();
    if (subsystem_)
        startedSdlAudio().SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

QVariant SdlAudioOutputHost::query()
{
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (startedSdlAudio().SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 || !name)
        return {};
    // Copied before SDL_free releases the buffer that SDL allocated.
    const QString text = QString::fromUtf8(name);
    startedSdlAudio().SDL_free(name);
    QVariantMap map;
    map.insert(QStringLiteral("name"), text);
    map.insert(QStringLiteral("uid"), QString());
    map.insert(QStringLiteral("bluetooth"), text.contains(QLatin1String("bluetooth"), Qt::CaseInsensitive) ||
                                                text.contains(QLatin1String("bluez"), Qt::CaseInsensitive));
    return map;
}

void SdlAudioOutputHost::current(std::function<void(const QVariant&)> answer, std::function<void(const QString&)> failed)
{
    if (!subsystem_) {
        // On failure subsystem_ stays false and no poll is armed, so a later call tries again.
        if (const auto error = initSdlAudio()) {
            failed(*error);
            return;
        }
        subsystem_ = true;
    }
    last_ = query();
    answer(last_);
    poll_ = scheduler_.every(3000ms, [this] {
        const QVariant now = query();
        // A device that vanishes turns the map into an invalid value, which differs too and is
        // reported as no device.
        if (now == last_)
            return;
        last_ = now;
        if (changed)
            changed(now);
    });
}
