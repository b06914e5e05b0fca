#pragma once

class AppSettingsController;
class FileOpenHost;
class Scheduler;
class StatusOverlayController;

// What the root hands down to every view of the window: the program-wide services. Passed by
// reference in constructors instead of being looked up, so a view can be built in a test with fakes.
struct AppContext {
    AppSettingsController& settings;
    StatusOverlayController& status;
    Scheduler& scheduler;
    // The host's side of "qv/fileopen"; without one the program takes its start file from the
    // command line only.
    FileOpenHost* fileOpenHost = nullptr;
};
