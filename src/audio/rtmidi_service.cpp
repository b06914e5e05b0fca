#include "audio/rtmidi_service.h"

#include <RtMidi.h>

#include <QDebug>
#include <QMetaObject>
#include <QRegularExpression>

#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace {

constexpr auto kPortPoll = std::chrono::milliseconds(1000);
const char* const kClientName = "Varnel Pro";

void rtmidiLog(const QString& text) { qDebug().noquote() << QStringLiteral("[MIDI] ") + text; }

// RtMidi throws for errors unless a callback takes them; this one keeps the last message and logs
// warnings (diagnostic lines are German, RtMidi's own text is passed on as it is).
void keepRtMidiError(RtMidiError::Type type, const std::string& text, void* last)
{
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
        rtmidiLog(QString::fromStdString(text));
    else
        *static_cast<QString*>(last) = QString::fromStdString(text);
}

}  // namespace

RtMidiService::RtMidiService(Scheduler& scheduler) : scheduler_(scheduler) {}

bool RtMidiService::openSequencer()
{
    if (openTried_)
        return probe_ != nullptr;
    openTried_ = true;
    try {
        probe_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
        probe_->setErrorCallback(&keepRtMidiError, &lastError_);
    } catch (const std::exception& e) {
        probe_.reset();
        rtmidiLog(QStringLiteral("kein MIDI-Sequencer: %1").arg(QString::fromUtf8(e.what())));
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
    const unsigned int count = probe_->getPortCount();
    for (unsigned int i = 0; i < count; ++i) {
        const QString name = QString::fromStdString(probe_->getPortName(i));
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
        it->second->closePort();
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
    std::unique_ptr<RtMidiIn> in;
    QString error;
    try {
        in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kClientName);
        in->setErrorCallback(&keepRtMidiError, &error);
        // SysEx, clock and active sensing stay out; the parser copes with them all the same.
        in->ignoreTypes(true, true, true);
        in->setCallback(&RtMidiService::onMessage, this);
        in->openPort(static_cast<unsigned int>(index), "Input");
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (in && in->isPortOpen() && error.isEmpty()) {
        in->setErrorCallback(&keepRtMidiError, &lastError_);
        open_[id] = std::move(in);
        return std::nullopt;
    }
    if (in)
        in->setErrorCallback(&keepRtMidiError, &lastError_);
    rtmidiLog(QStringLiteral("%1 nicht geöffnet: %2").arg(id, error));
    // Not an error of the service: the device simply is not open, which the list will say.
    return std::nullopt;
}

void RtMidiService::disconnectDevice(const QString& id)
{
    const auto it = open_.find(id);
    if (it == open_.end())
        return;
    // closePort waits for RtMidi's thread, so no message of this device is delivered after it.
    it->second->closePort();
    open_.erase(it);
}

void RtMidiService::shutdown()
{
    // A service shut down stays closed.
    openTried_ = true;
    pollTimer_.cancel();
    for (auto& [id, in] : open_)
        in->closePort();
    open_.clear();
    probe_.reset();
    // Calls still queued from RtMidi's thread are dropped with their target.
    uiThread_ = std::make_unique<QObject>();
}

void RtMidiService::onMessage(double, std::vector<unsigned char>* message, void* self)
{
    if (message == nullptr || message->empty())
        return;
    auto* service = static_cast<RtMidiService*>(self);
    QByteArray bytes(reinterpret_cast<const char*>(message->data()), static_cast<qsizetype>(message->size()));
    // Runs on RtMidi's thread: only the queued call touches the service, on the UI thread.
    QMetaObject::invokeMethod(
        service->uiThread_.get(), [service, bytes = std::move(bytes)] { service->deliver(bytes); },
        Qt::QueuedConnection);
}

void RtMidiService::deliver(const QByteArray& packet)
{
    if (onPacket)
        onPacket(packet);
}
