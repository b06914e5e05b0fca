#pragma once

#include "base/animation.h"
#include "base/scheduler.h"
#include "base/value.h"
#include "settings/app_settings.h"
#include "shell/tab_leiste_messung.h"
#include "shell/toolbar/top_toolbar_items.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct AppSettings;
class QvStrings;

// The top tool bar's state without its view: the items it offers for the settings and the active
// tab, what they do, when the bar must be built again, the two scroll triangles of its strip, its
// natural width for the window's scaling and the animated scroll to either end. The state outlives
// tab switches (and with it the strip's scroll offset); only its subscriptions move to the new tab.
//
// Lengths are the bar's own, unscaled logical pixels.
class QvTopToolbarState : public QObject {
public:
    // What the view answers and does for the state.
    struct Hooks {
        // Build the bar anew from buildToolbarItems.
        std::function<void()> rebuild;
        // The bar is on screen; notifications and timers do nothing once it is not.
        std::function<bool()> mounted;
        // Width of the laid-out row of items; none before the first layout.
        std::function<std::optional<double>()> rowWidth;
        // The strip's scroll offset and extents; none while it has no scroll position.
        std::function<std::optional<StripScroll>()> scrollPosition;
        // Puts the strip at an offset (within its extents).
        std::function<void(double offset)> jumpTo;
    };

    static constexpr double kInnerSpace = 8.0;
    static constexpr Scheduler::Duration kEdgeScroll{260};
    static constexpr Scheduler::Duration kFollowUpScroll{120};

    QvTopToolbarState(Scheduler& scheduler, TopToolbarShared shared, Value<double>& naturalWidth, Hooks hooks);
    ~QvTopToolbarState() override;
    QvTopToolbarState(const QvTopToolbarState&) = delete;
    QvTopToolbarState& operator=(const QvTopToolbarState&) = delete;

    // Subscribes to the tab's zoom, print mode, song info, chord-notes mode, undo availability and
    // bar selection, leaving the objects of the tab before, whose changes no longer rebuild the bar.
    void setTab(const TopToolbarTab& tab);
    const TopToolbarTab& tab() const { return tab_; }
    const TopToolbarShared& shared() const { return shared_; }

    // After the bar's first frame: hands the stored transport settings to the engine once.
    void shown();
    // Lets go of every subscription and stops the scroll; nothing notifies the bar afterwards.
    void dispose();

    bool canScrollBack() const { return canScrollBack_; }
    bool canScrollForward() const { return canScrollForward_; }
    // After every layout and every scroll movement: reports the natural width (row plus 16) and
    // rebuilds only when a triangle comes or goes.
    void recomputeAffordance();
    // Scrolls the strip to its end (forward) or start in 260 ms, then follows the end up to two
    // more times in 120 ms each when it moved meanwhile (a triangle that came or went).
    void scrollToEdge(bool forward, int nachfahrt = 0);
    bool scrolling() const { return scroll_.running(); }

    // The settings controller's metronome, count-in and mute settings, as they are now, to the engine.
    void pushTransport();

    // The items for the current settings and tab, in three pieces (leading, trailing, PDF).
    TbItems buildToolbarItems(bool showNotation, bool modeB, const AppSettings& settings,
                              const QvStrings& strings);
    // A choice of the zoom flyout: fit width, or a percentage; the bar is built anew in any case.
    void selectZoom(const QvStrings& strings, const QString& label);

private:
    void listenTo(std::vector<QMetaObject::Connection>& into, const QObject* source);
    void rebuildIfMounted();
    bool mounted() const { return !disposed_ && (!hooks_.mounted || hooks_.mounted()); }

    Scheduler& scheduler_;
    TopToolbarShared shared_;
    Value<double>& naturalWidth_;
    Hooks hooks_;
    TopToolbarTab tab_;
    bool canScrollBack_ = false;
    bool canScrollForward_ = false;
    bool disposed_ = false;
    std::vector<QMetaObject::Connection> tabListeners_;
    std::vector<QMetaObject::Connection> sharedListeners_;
    // The settings as the bar last heard of them, but for what it does not show.
    AppSettings shownSettings_;
    double scrollFrom_ = 0.0;
    double scrollTarget_ = 0.0;
    bool scrollForward_ = false;
    int nachfahrt_ = 0;
    QvAnimation scroll_;
    Scheduler::Handle firstFrame_;
};
