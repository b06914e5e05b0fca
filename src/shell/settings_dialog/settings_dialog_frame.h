#pragma once

#include "model/note_input_keys.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

class AppSettingsController;
class QvStrings;
struct AppSettings;

namespace settings_dialog {

// The tabs in the order of the tab bar.
enum class Tab { general = 0, print = 1, appearance = 2, audio = 3 };
inline constexpr int kTabCount = 4;

// The panel is always this wide; it may stand partly outside a narrower window.
inline constexpr double kPanelWidth = 540.0;

// Where the panel stands when nothing was dragged or stored: centred across, 150 from the top, not
// held inside the window (a window narrower than the panel gives a negative x).
QPointF defaultPos(QSizeF window);
// Keeps 60 px of the panel reachable at the left and right edges and its top inside the window.
QPointF clampToScreen(QPointF position, QSizeF window);
// 0.85 of the window height, held to 360 … 900.
double panelMaxHeight(double windowHeight);
// The panel's height limit where it stands: panelMaxHeight, less what would reach below the window's
// bottom (12 px kept free), but never under 360.
double panelHeightLimit(double windowHeight, double top);

// "Varnel", "MuseScore" or "Dorico": the scheme's own name, the same in every language.
QString noteInputSchemeName(NoteInputScheme scheme);

// One opening of the settings dialog: the tab shown, the panel's place and its drag, and the
// note-input scheme it was opened with.
class SettingsDialogFrame {
public:
    SettingsDialogFrame(int initialTab, NoteInputScheme schemeAtOpen);

    int tabIndex() const { return tabIndex_; }
    void selectTab(int index) { tabIndex_ = index; }

    // A drag of this opening wins, else the stored place, each clamped; else the default place.
    QPointF resolvedPosition(QSizeF window, const AppSettings& settings) const;
    // The height the panel may take at its resolved place.
    double heightLimit(QSizeF window, const AppSettings& settings) const;
    std::optional<QPointF> dragPosition() const { return dragPosition_; }
    bool dragging() const { return dragging_; }

    void panStart() { dragging_ = true; }
    // A drag goes on from the place dragged to, or from the default place, never from the stored
    // one.
    void panUpdate(QPointF delta, QSizeF window);
    // End or cancel alike: a place dragged to is stored for the next opening.
    void panEnd(AppSettingsController& settings);

    // What the window says after the dialog has closed: the new shortcut scheme, when it differs from
    // the one at the opening.
    std::optional<QString> closingMessage(const AppSettings& now, const QvStrings& strings) const;

private:
    int tabIndex_;
    NoteInputScheme schemeAtOpen_;
    std::optional<QPointF> dragPosition_;
    bool dragging_ = false;
};

} // namespace settings_dialog
