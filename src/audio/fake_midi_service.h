#pragma once

#include "audio/midi_input.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

// A stand-in MIDI service for tests: the devices "there" are a list the test edits; a connect marks
// the device open unless the test makes it refuse; send() delivers a packet as a connected device
// would.
class FakeMidiService : public MidiService {
public:
    std::optional<std::vector<MidiServiceDevice>> devices() override
    {
        ++listReads;
        if (!hasList)
            return std::nullopt;
        return present;
    }
    std::optional<MidiServiceError> connectDevice(const QString& id) override
    {
        connects.push_back(id);
        if (refusal)
            return MidiServiceError{*refusal};
        if (!opens)
            return std::nullopt;
        for (MidiServiceDevice& d : present)
            if (d.id == id)
                d.connected = true;
        return std::nullopt;
    }
    void disconnectDevice(const QString& id) override
    {
        disconnects.push_back(id);
        for (MidiServiceDevice& d : present)
            if (d.id == id)
                d.connected = false;
    }
    void shutdown() override { ++shutdowns; }

    // A closed device as the system lists it.
    static MidiServiceDevice device(const QString& id, const QString& name)
    {
        return MidiServiceDevice{.id = id, .name = name, .type = QStringLiteral("native"), .connected = false};
    }
    // Plugging in and out: the list changes and the service says so.
    void plugIn(const QString& id, const QString& name)
    {
        present.push_back(device(id, name));
        if (onDevicesChanged)
            onDevicesChanged();
    }
    void unplug(const QString& id)
    {
        present.erase(std::remove_if(present.begin(), present.end(),
                                     [&](const MidiServiceDevice& d) { return d.id == id; }),
                      present.end());
        if (onDevicesChanged)
            onDevicesChanged();
    }
    void send(const QByteArray& packet, Scheduler::Duration arrived = Scheduler::Duration(0))
    {
        if (onPacket)
            onPacket(packet, arrived);
    }

    bool hasList = true;
    std::vector<MidiServiceDevice> present;
    // A connect refused with this message.
    std::optional<QString> refusal;
    // A connect that does not refuse but leaves the device closed, as a busy device does.
    bool opens = true;
    std::vector<QString> connects;
    std::vector<QString> disconnects;
    int listReads = 0;
    int shutdowns = 0;
};
