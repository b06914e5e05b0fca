#include "shell/midi_input_controller.h"

#include "audio/audio_engine_port.h"

#include <QDebug>
#include <QObject>

#include <utility>

namespace {

// A refusal of the system other than a busy device reaches only the log.
void logMidiRefusal(const QString& deviceId, const MidiConnectResult& result)
{
    if (result.error)
        qDebug().noquote() << QStringLiteral("[MIDI] connecting to %1 failed: %2").arg(deviceId, *result.error);
}

}  // namespace

MidiInputController::MidiInputController(AudioEnginePort& engine, std::unique_ptr<MidiInput> input)
    : engine_(engine), input_(std::move(input))
{
    input_->onNote = [this](const MidiNoteEvent& e) { handleNote(e); };
    input_->onDevicesChanged = [this] { devicesChanged(); };
}

MidiInputController::~MidiInputController() { dispose(); }

void MidiInputController::setMode(MidiInputMode mode)
{
    if (disposed_ || mode == mode_)
        return;
    mode_ = mode;
    if (mode == MidiInputMode::off)
        releaseHeldKeys(false);
    engine_.setRecording(mode == MidiInputMode::record);
    notify();
}

void MidiInputController::toggleRecordArm()
{
    if (mode_ == MidiInputMode::record) {
        setMode(modeBeforeRecord_);
        return;
    }
    modeBeforeRecord_ = mode_;
    setMode(MidiInputMode::record);
}

void MidiInputController::disarmRecord()
{
    if (mode_ == MidiInputMode::record)
        setMode(modeBeforeRecord_);
}

void MidiInputController::handleNote(const MidiNoteEvent& event)
{
    if (disposed_ || event.key < 0 || event.key > 127)
        return;
    if (event.on) {
        if (mode_ == MidiInputMode::off)
            return;
        held_.insert(event.key);
        engine_.auditionNoteOn(event.key, event.velocity);
        if (mode_ == MidiInputMode::stepTime) {
            if (onStepNote)
                onStepNote(event.key);
        } else if (mode_ == MidiInputMode::record && engine_.isPlaying()) {
            const double beat = engine_.positionAt(event.arrived);
            if (beat >= 0.0 && onRecordNoteOn)
                onRecordNoteOn(beat, event.key);
        }
        return;
    }
    // The release of a key that sounds reaches the engine in every mode: the mode may have gone to off
    // while the key was down.
    const bool wasHeld = held_.erase(event.key) > 0;
    if (mode_ == MidiInputMode::off && !wasHeld)
        return;
    engine_.auditionNoteOff(event.key);
    if (mode_ == MidiInputMode::record && engine_.isPlaying() && onRecordNoteOff)
        onRecordNoteOff(engine_.positionAt(event.arrived), event.key);
}

void MidiInputController::releaseHeldKeys(bool endInTake)
{
    const std::set<int> keys = std::exchange(held_, {});
    // Where the keyboard went, its keys were let go: a note held in a take ends there, as a release
    // would end it, not at the stop of playback.
    const bool take = endInTake && mode_ == MidiInputMode::record && engine_.isPlaying() && onRecordNoteOff;
    const double at = take ? engine_.position().get() : 0.0;
    for (int key : keys) {
        engine_.auditionNoteOff(key);
        if (take)
            onRecordNoteOff(at, key);
    }
}

void MidiInputController::readDevices()
{
    devices_ = input_->devices();
    if (!connectedId_)
        return;
    for (const MidiDeviceInfo& d : devices_)
        if (d.id == *connectedId_)
            return;
    connectedId_.reset();
    releaseHeldKeys(true);
}

void MidiInputController::devicesChanged()
{
    if (disposed_)
        return;
    readDevices();
    // The device the user chose, gone and back again (or plugged in only now), is taken again.
    if (!connectedId_ && remembered_) {
        if (const std::optional<QString> target = rememberedTarget()) {
            const MidiConnectResult result = input_->connect(*target);
            logMidiRefusal(*target, result);
            if (result.connected)
                connectedId_ = target;
            devices_ = input_->devices();
        }
    }
    notify();
}

std::optional<QString> MidiInputController::rememberedTarget() const
{
    if (!remembered_)
        return std::nullopt;
    for (const MidiDeviceInfo& d : devices_)
        if (d.id == remembered_->id)
            return d.id;
    // A device plugged in again may be listed under another id, with the name it had.
    std::optional<QString> target;
    int matches = 0;
    if (remembered_->name.isEmpty())
        return std::nullopt;
    for (const MidiDeviceInfo& d : devices_) {
        if (d.name == remembered_->name) {
            ++matches;
            target = d.id;
        }
    }
    return matches == 1 ? target : std::nullopt;
}

Pending<Done> MidiInputController::refresh()
{
    if (disposed_)
        return Pending<Done>::completed(Done{});
    readDevices();
    notify();
    return Pending<Done>::completed(Done{});
}

Pending<Done> MidiInputController::connectDevice(const QString& deviceId)
{
    if (disposed_)
        return Pending<Done>::completed(Done{});
    if (connectedId_ && *connectedId_ != deviceId) {
        input_->disconnect(*connectedId_);
        connectedId_.reset();
        releaseHeldKeys(true);
    }
    remembered_ = MidiDeviceInfo{deviceId, {}};
    for (const MidiDeviceInfo& d : devices_)
        if (d.id == deviceId) {
            remembered_->name = d.name;
            break;
        }
    const MidiConnectResult result = input_->connect(deviceId);
    // A refusal of the system's own is shown like any failed connect, rather than leaving an earlier
    // device listed as connected after it was let go.
    logMidiRefusal(deviceId, result);
    connectedId_ = result.connected ? std::optional<QString>(deviceId) : std::nullopt;
    connectFailed_ = !result.connected;
    return refresh();
}

Pending<Done> MidiInputController::disconnectDevice()
{
    if (disposed_)
        return Pending<Done>::completed(Done{});
    if (connectedId_) {
        input_->disconnect(*connectedId_);
        connectedId_.reset();
        releaseHeldKeys(true);
    }
    remembered_.reset();
    connectFailed_ = false;
    return refresh();
}

Pending<Done> MidiInputController::connectRemembered(const std::optional<QString>& deviceId,
                                                     const std::optional<QString>& deviceName)
{
    if (disposed_ || !deviceId || connectedId_)
        return Pending<Done>::completed(Done{});
    remembered_ = MidiDeviceInfo{*deviceId, deviceName.value_or(QString())};
    devices_ = input_->devices();
    const std::optional<QString> target = rememberedTarget();
    if (!target) {
        notify();
        return Pending<Done>::completed(Done{});
    }
    const MidiConnectResult result = input_->connect(*target);
    logMidiRefusal(*target, result);
    connectedId_ = result.connected ? target : std::nullopt;
    return refresh();
}

void MidiInputController::dispose()
{
    if (disposed_)
        return;
    releaseHeldKeys(false);
    disposed_ = true;
    if (connectedId_)
        input_->disconnect(*connectedId_);
    connectedId_.reset();
    input_->dispose();
    onStepNote = nullptr;
    onRecordNoteOn = nullptr;
    onRecordNoteOff = nullptr;
    QObject::disconnect(this, &Observable::changed, nullptr, nullptr);
}
