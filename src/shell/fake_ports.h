/*
 * Implements the MIDI input, audio output device, update and dialog ports in memory, with public
 * fields that a test sets beforehand and reads afterwards. Several dialogs and the installer
 * launch store a fresh pending answer for the test to complete; the other pending results are
 * completed before they are returned. In the MIDI and update fakes observers hear of a change only
 * where a method calls notify. Writing one of their plain fields is silent, so a test that needs
 * the signal must go through a method such as refresh or raiseHint.
 */
#pragma once

#include "audio/fake_audio_engine.h"
#include "audio/audio_output_device_port.h"
#include "shell/dialog_port.h"
#include "shell/midi_input_port.h"
#include "update/update_port.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>
#include <utility>
#include <vector>

// Stand-ins for tests: they keep what they were told, answer with pending results a test completes
// by hand, and notify the way the real services do.

class FakeMidiInput : public MidiInputPort {
public:
    MidiInputMode mode() const override { return current; }
    // A device connected (under a made-up id) or none, without the device list.
    void setConnected(bool value)
    {
        // Only presence is compared: with any device connected, true keeps that device and stays
        // silent. The made-up id lasts until the next refresh unless system lists it.
        if (value == connectedDevice.has_value())
            return;
        connectedDevice = value ? std::optional<QString>(QStringLiteral("fake-device")) : std::nullopt;
        notify();
    }
    void setMode(MidiInputMode mode) override
    {
        if (mode == current)
            return;
        current = mode;
        notify();
    }
    void toggleRecordArm() override
    {
        if (current == MidiInputMode::record) {
            disarmRecord();
            return;
        }
        // Has to be stored before setMode overwrites current. Two toggles lead back to the start,
        // for example off, record, off.
        beforeRecord = current;
        setMode(MidiInputMode::record);
    }
    void disarmRecord() override
    {
        // Outside record the mode is left alone; without this check a disarm would bring back an
        // old beforeRecord.
        if (current == MidiInputMode::record)
            setMode(beforeRecord);
    }
    Pending<Done> connectRemembered(const std::optional<QString>& deviceId,
                                    const std::optional<QString>& deviceName) override
    {
        // Keeps only the arguments and the count. No device becomes connected and observers hear
        // nothing, so a test that needs a connection uses setConnected or connectDevice.
        rememberedId = deviceId;
        rememberedName = deviceName;
        ++connectCalls;
        return Pending<Done>::completed(Done{});
    }
    void dispose() override { disposed = true; }

    const std::vector<MidiDeviceInfo>& devices() const override { return listed; }
    std::optional<QString> connectedId() const override { return connectedDevice; }
    bool connectFailed() const override { return failed; }
    // Lists what the system has now and drops a connected device that is gone.
    Pending<Done> refresh() override
    {
        ++refreshCalls;
        // Changes to system show up in devices() only from here on. The connected device is then
        // checked against the new list before the signal, so observers do not see a connected id
        // that the list lacks. The signal goes out on every refresh, even when nothing changed.
        listed = system;
        if (connectedDevice && std::none_of(listed.begin(), listed.end(),
                                            [this](const MidiDeviceInfo& d) { return d.id == *connectedDevice; }))
            connectedDevice.reset();
        notify();
        return Pending<Done>::completed(Done{});
    }
    // Connects a device the system has unless it is refused.
    Pending<Done> connectDevice(const QString& deviceId) override
    {
        connects.push_back(deviceId);
        // A refusal wins over presence. With a and b in system and b refused, connecting b drops
        // an existing connection to a and sets failed; an id that system lacks ends the same way.
        const bool ok = !refused.contains(deviceId) &&
                        std::any_of(system.begin(), system.end(), [&](const MidiDeviceInfo& d) { return d.id == deviceId; });
        connectedDevice = ok ? std::optional<QString>(deviceId) : std::nullopt;
        failed = !ok;
        // Both fields are set before refresh sends the signal, so observers see the finished
        // outcome. This also adds to refreshCalls, as disconnecting does, which matters to a test
        // that counts them.
        return refresh();
    }
    Pending<Done> disconnectDevice() override
    {
        ++disconnectCalls;
        connectedDevice.reset();
        failed = false;
        return refresh();
    }

    MidiInputMode current = MidiInputMode::off;
    MidiInputMode beforeRecord = MidiInputMode::off;
    std::optional<QString> rememberedId;
    std::optional<QString> rememberedName;
    int connectCalls = 0;
    bool disposed = false;
    // The devices the system has (listed by refresh), and those whose connection fails.
    std::vector<MidiDeviceInfo> system;
    QStringList refused;
    std::vector<MidiDeviceInfo> listed;
    std::optional<QString> connectedDevice;
    bool failed = false;
    QStringList connects;
    int refreshCalls = 0;
    int disconnectCalls = 0;
};

// Holds the device as an observable value that the test writes through current. Starting only
// counts and completes; current stays empty until the test fills it.
class FakeAudioOutputDevice : public AudioOutputDevicePort {
public:
    const Value<std::optional<AudioOutputInfo>>& device() const override { return current; }
    Pending<Done> start() override
    {
        ++starts;
        return Pending<Done>::completed(Done{});
    }

    Value<std::optional<AudioOutputInfo>> current{std::nullopt};
    int starts = 0;
};

// Reports whatever state the test wrote into its fields. A download ends at once with false and a
// check leaves the state alone, so a test that wants an offer or a failure must set it itself.
class FakeUpdate : public UpdatePort {
public:
    UpdateStatus status() const override { return state; }
    const std::optional<UpdateInfo>& info() const override { return offer; }
    std::optional<UpdateFailure> failure() const override { return failed; }
    qint64 received() const override { return 0; }
    qint64 total() const override { return 0; }
    bool hintPending() const override { return hint; }
    bool installSupported() const override { return true; }
    QUrl downloadPage() const override { return {}; }
    void acknowledge() override {}
    Pending<bool> download() override { return Pending<bool>::completed(false); }
    void cancelDownload() override {}
    Pending<Done> checkNow() override
    {
        ++checks;
        return Pending<Done>::completed(Done{});
    }
    // The predicate is kept but not called; a test calls autoChecksEnabled to see what the program
    // answers at that moment.
    void startAutoChecks(std::function<bool()> enabled) override { autoChecksEnabled = std::move(enabled); }
    Pending<Done> markAutoShown() override
    {
        // Clears the hint without a signal, unlike raiseHint, so an observer has to ask
        // hintPending again to learn of it.
        hint = false;
        ++autoShown;
        return Pending<Done>::completed(Done{});
    }
    void installDeclined() override { ++declined; }
    Pending<bool> launchInstaller() override
    {
        launch = Pending<bool>();
        return launch;
    }
    void dispose() override { disposed = true; }

    void raiseHint()
    {
        hint = true;
        notify();
    }

    UpdateStatus state = UpdateStatus::idle;
    std::optional<UpdateInfo> offer;
    std::optional<UpdateFailure> failed;
    bool hint = false;
    int checks = 0;
    std::function<bool()> autoChecksEnabled;
    int autoShown = 0;
    int declined = 0;
    Pending<bool> launch;
    bool disposed = false;
};

// Records which dialog opened, in order, and keeps the open answers for the test to give.
class FakeDialogs : public DialogPort {
public:
    Pending<std::vector<int>> showArrangementCheckDialog(const Song&) override
    {
        opened << QStringLiteral("arrangementCheck");
        arrangementClosed = Pending<std::vector<int>>();
        return arrangementClosed;
    }
    Pending<std::optional<Song>> showHarmonyAnalysisDialog(AudioEnginePort*, const Song&) override
    {
        opened << QStringLiteral("harmonyAnalysis");
        harmonyResult = Pending<std::optional<Song>>();
        return harmonyResult;
    }
    Pending<Done> showHeaderSettingsDialog(const Song&, std::function<void(const Song&)> onChange,
                                           std::function<void(const QString&)> onRefused, bool) override
    {
        opened << QStringLiteral("headerSettings");
        // Through these the test plays the open dialog: it calls headerChange with an edited song
        // or headerRefused with a text, then completes headerClosed. They stay set after closing
        // until the next opening replaces them.
        headerChange = std::move(onChange);
        headerRefused = std::move(onRefused);
        headerClosed = Pending<Done>();
        return headerClosed;
    }
    void showLanguagePickerDialog(AppSettingsController&) override { opened << QStringLiteral("languagePicker"); }
    Pending<NewSongTitleAnswer> showNewSongTitleDialog() override
    {
        opened << QStringLiteral("newSongTitle");
        titleAnswer = Pending<NewSongTitleAnswer>();
        return titleAnswer;
    }
    void showReverbDialog() override { opened << QStringLiteral("reverb"); }
    void showSettingsDialog(SongInfoBus*, PrintModeController*, MidiInputPort*, SettingsDialogPage page) override
    {
        opened << QStringLiteral("settings");
        settingsPage = page;
    }
    void showShortcutsDialog() override { opened << QStringLiteral("shortcuts"); }
    Pending<std::optional<StartViewChoice>> showStartViewDialog() override
    {
        opened << QStringLiteral("startView");
        startViewAnswer = Pending<std::optional<StartViewChoice>>();
        return startViewAnswer;
    }
    void showKompassHelp() override { opened << QStringLiteral("kompassHelp"); }
    Pending<Done> showHelpBrowser(const std::optional<QString>& openId) override
    {
        // The requested page becomes part of the log entry: the id x gives "help x", no id gives
        // "help -".
        opened << QStringLiteral("help ") + openId.value_or(QStringLiteral("-"));
        return Pending<Done>::completed({});
    }
    Pending<Done> showTutorial(HelpController*) override
    {
        opened << QStringLiteral("tutorial");
        return Pending<Done>::completed({});
    }
    Pending<bool> showUpdateDialog(UpdatePort&) override
    {
        opened << QStringLiteral("update");
        updateAnswer = Pending<bool>();
        return updateAnswer;
    }
    void showWhatsNewDialog() override { opened << QStringLiteral("whatsNew"); }
    void showAboutDialog() override { opened << QStringLiteral("about"); }
    Pending<std::optional<LyricsEditorResult>> showLyricsEditor(const LyricsEditorInput& input) override
    {
        opened << QStringLiteral("lyrics");
        lyricsInput = input;
        lyricsResult = Pending<std::optional<LyricsEditorResult>>();
        return lyricsResult;
    }
    // Only this answer depends on lacking; a show method still logs and answers for a dialog
    // listed there.
    bool offers(WindowDialog dialog) const override { return !lacking.contains(dialog); }

    QStringList opened;
    // The dialogs this port says it does not have.
    std::set<WindowDialog> lacking;
    Pending<std::vector<int>> arrangementClosed;
    Pending<std::optional<Song>> harmonyResult;
    std::function<void(const Song&)> headerChange;
    std::function<void(const QString&)> headerRefused;
    Pending<Done> headerClosed;
    Pending<NewSongTitleAnswer> titleAnswer;
    SettingsDialogPage settingsPage = SettingsDialogPage::general;
    Pending<std::optional<StartViewChoice>> startViewAnswer;
    Pending<bool> updateAnswer;
    LyricsEditorInput lyricsInput;
    Pending<std::optional<LyricsEditorResult>> lyricsResult;
};
