#include "shell/settings_dialog/settings_dialog_frame.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings.h"
#include "settings/app_settings_controller.h"

#include <algorithm>

namespace settings_dialog {

namespace {

// How much of the panel stays reachable at the window's edges.
constexpr double kKeepVisible = 60.0;

} // namespace

QPointF defaultPos(QSizeF window)
{
    return {(window.width() - kPanelWidth) / 2.0, 150.0};
}

QPointF clampToScreen(QPointF position, QSizeF window)
{
    const double x = std::clamp(position.x(), -(kPanelWidth - kKeepVisible), window.width() - kKeepVisible);
    // A window lower than 60 px leaves no room: the top edge then stays at the window's top.
    const double y = std::max(0.0, std::min(position.y(), window.height() - kKeepVisible));
    return {x, y};
}

double panelMaxHeight(double windowHeight)
{
    return std::clamp(0.85 * windowHeight, 360.0, 900.0);
}

double panelHeightLimit(double windowHeight, double top)
{
    // With 0.85 of the window from 150 down, the panel would reach past the bottom of every window
    // lower than 1000 px and cut off its own buttons.
    return std::min(panelMaxHeight(windowHeight), std::max(360.0, windowHeight - top - 12.0));
}

QString noteInputSchemeName(NoteInputScheme scheme)
{
    switch (scheme) {
    case NoteInputScheme::museScore: return QStringLiteral("MuseScore");
    case NoteInputScheme::dorico: return QStringLiteral("Dorico");
    case NoteInputScheme::varnel: break;
    }
    return QStringLiteral("Varnel");
}

SettingsDialogFrame::SettingsDialogFrame(int initialTab, NoteInputScheme schemeAtOpen)
    : tabIndex_(initialTab), schemeAtOpen_(schemeAtOpen)
{
}

QPointF SettingsDialogFrame::resolvedPosition(QSizeF window, const AppSettings& settings) const
{
    if (dragPosition_)
        return clampToScreen(*dragPosition_, window);
    if (settings.settingsDialogPosX && settings.settingsDialogPosY)
        return clampToScreen(QPointF(*settings.settingsDialogPosX, *settings.settingsDialogPosY), window);
    return defaultPos(window);
}

double SettingsDialogFrame::heightLimit(QSizeF window, const AppSettings& settings) const
{
    return panelHeightLimit(window.height(), resolvedPosition(window, settings).y());
}

void SettingsDialogFrame::panUpdate(QPointF delta, QSizeF window)
{
    dragPosition_ = clampToScreen(dragPosition_.value_or(defaultPos(window)) + delta, window);
}

void SettingsDialogFrame::panEnd(AppSettingsController& settings)
{
    dragging_ = false;
    if (dragPosition_)
        settings.setSettingsDialogPosition(*dragPosition_);
}

std::optional<QString> SettingsDialogFrame::closingMessage(const AppSettings& now, const QvStrings& strings) const
{
    if (now.noteInputScheme == schemeAtOpen_)
        return std::nullopt;
    return strings.noteInputSchemeChangedPrefix() + noteInputSchemeName(now.noteInputScheme);
}

} // namespace settings_dialog
