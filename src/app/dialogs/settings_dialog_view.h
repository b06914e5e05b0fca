#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "shell/settings_dialog/settings_dialog_frame.h"
#include "shell/settings_dialog/settings_rows.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

class AppSettingsController;
class AudioOutputDevicePort;
class MidiInputPort;
class PrintModeController;
class QScrollArea;
class QvDragHandle;
class QvFocusRing;
class QvOverlayDialog;
class QvSettingsRow;
class QvStrings;
class QWidget;
class SongInfoBus;
class StatusOverlayController;

namespace settings_dialog {
class SettingsPicks;
}

// What the settings dialog uses of the program, beyond the window it opens over.
struct SettingsDialogServices {
    AppSettingsController& settings;
    Scheduler& scheduler;
    // Shows the new shortcut scheme after closing; none shows nothing.
    StatusOverlayController* status = nullptr;
    // The output device whose latency the Audio tab sets; none sets it under the empty key.
    AudioOutputDevicePort* output = nullptr;
    // The folder and preset choices of the General tab; none leaves their buttons without effect.
    settings_dialog::SettingsPicks* picks = nullptr;
};

// One opening: the active tab's song-info bus (kept, read by no tab) and print mode, the MIDI input,
// and the tab shown first.
struct SettingsDialogRequest {
    SongInfoBus* songInfoBus = nullptr;
    PrintModeController* printMode = nullptr;
    MidiInputPort* midi = nullptr;
    int initialTab = 0;
};

// The settings dialog: a movable card over the veil with four tabs of settings rows and the factory
// reset. Every control writes through its setter at once; nothing is undone on closing. The whole
// card is built again on every change of the settings, the print mode, the MIDI input or the output
// device, keeping the keyboard on the same control and the tab's scroll position.
class QvSettingsDialog : public QObject {
    Q_OBJECT
public:
    QvSettingsDialog(QWidget* window, const SettingsDialogServices& services, const SettingsDialogRequest& request);

    // Completes when the dialog has closed (after the shortcut-scheme message, if any).
    Pending<Done> closed() const { return closed_; }
    QvOverlayDialog* overlay() const { return overlay_; }
    const settings_dialog::SettingsDialogFrame& frame() const { return frame_; }
    QvFocusRing* focusRing() const { return ring_; }
    // Everything on the card as shown now; the card of before a rebuild goes away a moment later.
    QWidget* content() const { return content_; }
    // The row of the shown tab with that key; null when the tab has none.
    QvSettingsRow* row(const QString& key) const;
    // Closes like "Close": the keyboard leaves the control it is on first.
    void close();
    void selectTab(int index);

private:
    void rebuild();
    QWidget* buildContent(const settings_dialog::TabInputs& in, const QvStrings& s, const QString& hoveredRow);
    QWidget* buildEntry(const settings_dialog::Entry& entry, const QvStrings& s, const QString& hoveredRow,
                        QWidget* parent);
    QWidget* buildControl(const settings_dialog::Row& row, QWidget* parent);
    void panUpdate(QPointF delta);
    void panEnd();
    void askReset();
    void refreshMidiSoon();

    SettingsDialogServices services_;
    SettingsDialogRequest request_;
    QPointer<PrintModeController> printMode_;
    QPointer<MidiInputPort> midi_;
    QPointer<QWidget> window_;
    settings_dialog::SettingsDialogFrame frame_;
    QvOverlayDialog* overlay_ = nullptr;
    QvFocusRing* ring_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<QScrollArea> scroll_;
    QPointer<QvDragHandle> grip_;
    int builtTab_ = -1;
    bool rebuilding_ = false;
    bool closedOnce_ = false;
    Scheduler::Handle midiRefresh_;
    Pending<Done> closed_;
};

// Opens the settings dialog over the window; completes when it has closed.
Pending<Done> showSettingsDialog(QWidget* window, const SettingsDialogServices& services,
                                 const SettingsDialogRequest& request);

// "Reset all settings to factory defaults?" with Cancel and Reset; closes only through its buttons.
// True for Reset.
Pending<bool> confirmResetDefaults(QWidget* window, const QvStrings& strings);
