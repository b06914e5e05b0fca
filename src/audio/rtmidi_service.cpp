#include "audio/rtmidi_service.h"

#include "audio/rtmidi_library.h"

#include <QDebug>
#include <QMetaObject>
#include <QRegularExpression>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr auto kPortPoll = std::chrono::milliseconds(1000);
const char* const kClientName = "Varnel Pro";
// Messages RtMidi keeps for an input without a callback; the service sets its callback at once.
constexpr unsigned int kQueueLimit = 100;

void rtmidiLog(const QString& text) { qDebug().noquote() << QStringLiteral("[MIDI] ") + text; }

}  // namespace

void RtMidiInputFree::operator()(RtMidiWrapper* in) const
{
    if (in && api)
        api->rtmidi_in_free(in);
}

RtMidiService::RtMidiService(Scheduler& scheduler, RtMidiSystem system) : scheduler_(scheduler), system_(system) {}

RtMidiService::Input RtMidiService::newInput()
{
    // RtMidi's C functions say a failure only by `ok`; its text may already be gone, so it is not read.
    const RtMidiApi system = system_ == RtMidiSystem::jack ? RTMIDI_API_UNIX_JACK : RTMIDI_API_LINUX_ALSA;
    Input in(api_->rtmidi_in_create(system, kClientName, kQueueLimit), RtMidiInputFree{api_});
    if (!in || !in->ok || !in->ptr)
        return Input(nullptr, RtMidiInputFree{api_});
    return in;
}

bool RtMidiService::openSequencer()
{
    if (openTried_)
        return probe_ != nullptr;
    openTried_ = true;
    QString error;
    api_ = rtMidiApi(&error);
    if (!api_) {
        rtmidiLog(QStringLiteral("no MIDI: %1").arg(error));
        return false;
    }
    probe_ = newInput();
    if (!probe_) {
        rtmidiLog(QStringLiteral("no MIDI sequencer"));
        return false;
    }
    lastPorts_ = portNames();
    pollTimer_ = scheduler_.every(kPortPoll, [this] { poll(); });
    return true;
}

RtMidiService::~RtMidiService() { shutdown(); }

QString RtMidiService::displayName(const QString& portName)
{
    static const QRegularExpression numbers(QStringLiteral("\\s+\\d+:\\d+$"));
    QString name = portName;
    name.remove(numbers);
    return name.isEmpty() ? portName : name;
}

QStringList RtMidiService::portNames()
{
    QStringList names;
    if (!probe_)
        return names;
    const unsigned int count = api_->rtmidi_get_port_count(probe_.get());
    for (unsigned int i = 0; i < count; ++i) {
        int size = 0;
        if (api_->rtmidi_get_port_name(probe_.get(), i, nullptr, &size) != 0 || size <= 1)
            continue;
        std::vector<char> text(static_cast<size_t>(size), '\0');
        if (api_->rtmidi_get_port_name(probe_.get(), i, text.data(), &size) < 0)
            continue;
        const QString name = QString::fromUtf8(text.data());
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void RtMidiService::poll()
{
    const QStringList now = portNames();
    if (now == lastPorts_)
        return;
    lastPorts_ = now;
    if (onDevicesChanged)
        onDevicesChanged();
}

std::optional<std::vector<MidiServiceDevice>> RtMidiService::devices()
{
    if (!openSequencer())
        return std::nullopt;
    lastPorts_ = portNames();
    // A device that went away is closed: its port no longer delivers anything.
    for (auto it = open_.begin(); it != open_.end();) {
        if (lastPorts_.contains(it->first)) {
            ++it;
            continue;
        }
        api_->rtmidi_close_port(it->second.get());
        it = open_.erase(it);
    }
    std::vector<MidiServiceDevice> out;
    for (const QString& port : lastPorts_)
        out.push_back(MidiServiceDevice{.id = port,
                                        .name = displayName(port),
                                        .type = QStringLiteral("native"),
                                        .connected = open_.count(port) > 0});
    return out;
}

std::optional<MidiServiceError> RtMidiService::connectDevice(const QString& id)
{
    if (!openSequencer())
        return MidiServiceError{QStringLiteral("no MIDI sequencer")};
    if (open_.count(id) > 0)
        return MidiServiceError{QStringLiteral("already connected")};
    const int index = static_cast<int>(portNames().indexOf(id));
    if (index < 0)
        return MidiServiceError{QStringLiteral("device not found: %1").arg(id)};
    Input in = newInput();
    if (in) {
        // SysEx, clock and active sensing stay out; the parser copes with them all the same.
        api_->rtmidi_in_ignore_types(in.get(), true, true, true);
        api_->rtmidi_in_set_callback(in.get(), &RtMidiService::onMessage, this);
        if (in->ok)
            api_->rtmidi_open_port(in.get(), static_cast<unsigned int>(index), "Input");
    }
    if (in && in->ok) {
        open_[id] = std::move(in);
        return std::nullopt;
    }
    rtmidiLog(QStringLiteral("%1 not opened").arg(id));
    // Not an error of the service: the device simply is not open, which the list will say.
    return std::nullopt;
}

void RtMidiService::disconnectDevice(const QString& id)
{
    const auto it = open_.find(id);
    if (it == open_.end())
        return;
    // Closing waits for RtMidi's thread, so no message of this device is delivered after it.
    api_->rtmidi_close_port(it->second.get());
    open_.erase(it);
}

void RtMidiService::shutdown()
{
    // A service shut down stays closed.
    openTried_ = true;
    pollTimer_.cancel();
    for (auto& [id, in] : open_)
        api_->rtmidi_close_port(in.get());
    open_.clear();
    probe_.reset();
    // Calls still queued from RtMidi's thread are dropped with their target.
    uiThread_ = std::make_unique<QObject>();
}

void RtMidiService::onMessage(double, const unsigned char* message, size_t size, void* self)
{
    if (message == nullptr || size == 0)
        return;
    auto* service = static_cast<RtMidiService*>(self);
    QByteArray bytes(reinterpret_cast<const char*>(message), static_cast<qsizetype>(size));
    // Runs on RtMidi's thread: only the clock is read here, and only the queued call touches the
    // service, on the UI thread, which may be busy for a while before it gets to it.
    const Scheduler::Duration arrived = service->scheduler_.now();
    QMetaObject::invokeMethod(
        service->uiThread_.get(),
        [service, bytes = std::move(bytes), arrived] { service->deliver(bytes, arrived); }, Qt::QueuedConnection);
}

void RtMidiService::deliver(const QByteArray& packet, Scheduler::Duration arrived)
{
    if (onPacket)
        onPacket(packet, arrived);
}
