#pragma once

#include "settings/app_settings_controller.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

// Hands the settings controller down to the views (part of the context objects passed in their
// constructors). A view that shows settings reads them with of() and rebuilds through watch() on
// every accepted change; event handlers call setters through controllerOf() without watching.
class AppSettingsScope {
public:
    explicit AppSettingsScope(AppSettingsController& controller) : controller_(&controller) {}

    // The current settings.
    const AppSettings& of() const { return controller_->settings(); }
    // The controller, for calling setters and reading the settings from event handlers.
    AppSettingsController& controllerOf() const { return *controller_; }

    // Calls `rebuild` after every accepted change for as long as `context` lives.
    QMetaObject::Connection watch(QObject* context, std::function<void()> rebuild) const
    {
        return QObject::connect(controller_, &Observable::changed, context, std::move(rebuild));
    }

private:
    AppSettingsController* controller_;
};
