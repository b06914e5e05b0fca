/*
 * Turns change signals from the settings, engine, MIDI input and the active tab into one rebuild
 * hook, and layout and scroll reports into a natural width and two triangle flags. Subscriptions
 * to shared objects last until dispose, those to the tab's objects until another tab is set. The
 * view is reached through the hooks alone, and most callbacks ask mounted() first, which is false
 * once the state is disposed.
 */
#include "shell/toolbar/top_toolbar_state.h"

#include "audio/audio_engine_port.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/chord_notes_mode.h"
#include "shell/dokument_tab.h"
#include "shell/midi_input_port.h"
#include "shell/print_mode_controller.h"
#include "shell/song_info_bus.h"
#include "shell/toolbar/toolbar_choices.h"
#include "shell/undo_redo_bus.h"
#include "shell/zoom_controller.h"

#include <cmath>

QvTopToolbarState::QvTopToolbarState(Scheduler& scheduler, TopToolbarShared shared, Value<double>& naturalWidth,
                                     Hooks hooks)
    : scheduler_(scheduler),
      shared_(std::move(shared)),
      naturalWidth_(naturalWidth),
      hooks_(std::move(hooks)),
      scroll_(
          scheduler,
          [this] {
              // Linear between the two ends: from 40 to 240, an animation value of 0.5 puts the
              // strip at 140.
              if (hooks_.jumpTo)
                  hooks_.jumpTo(scrollFrom_ + (scrollTarget_ - scrollFrom_) * scroll_.value());
          },
          [this] {
              // The extents may have changed on the way (a triangle came or went and narrowed or
              // widened the strip): the end is followed, at most twice.
              if (!mounted() || nachfahrt_ >= 2 || !hooks_.scrollPosition)
                  return;
              const std::optional<StripScroll> s = hooks_.scrollPosition();
              if (!s)
                  return;
              const double target = scrollForward_ ? s->max : s->min;
              // Half a pixel of difference counts as arrived. If the strip stopped at 300 and the
              // end is now 324, a follow-up run starts with the count raised by one; a run that
              // carries count 2 starts no other.
              if (std::abs(s->offset - target) > 0.5)
                  scrollToEdge(scrollForward_, nachfahrt_ + 1);
          })
{
    // The settings (every change the bar shows, the language too), the engine's transport flags and
    // the MIDI input's mode are shared by every tab.
    if (shared_.settings) {
        // Taken before subscribing, so the first notification already has something to compare
        // with. A change only in what withoutNextNote leaves out compares equal and builds
        // nothing.
        shownSettings_ = withoutNextNote(shared_.settings->settings());
        sharedListeners_.push_back(connect(shared_.settings, &Observable::changed, this, [this] {
            AppSettings shown = withoutNextNote(shared_.settings->settings());
            if (shown == shownSettings_)
                return;
            shownSettings_ = std::move(shown);
            rebuildIfMounted();
        }));
    }
    listenTo(sharedListeners_, shared_.engine);
    listenTo(sharedListeners_, shared_.midi);
}

QvTopToolbarState::~QvTopToolbarState()
{
    // Runs while the members still exist, because the scroll and timer callbacks use this object.
    // After an earlier dispose it returns at once.
    dispose();
}

void QvTopToolbarState::listenTo(std::vector<QMetaObject::Connection>& into, const QObject* source)
{
    // The cast gives null for a null source as well as for an object that is no Observable, so an
    // absent engine or tab object is skipped.
    const auto* observable = qobject_cast<const Observable*>(source);
    if (!observable)
        return;
    into.push_back(connect(observable, &Observable::changed, this, [this] { rebuildIfMounted(); }));
}

void QvTopToolbarState::rebuildIfMounted()
{
    if (mounted() && hooks_.rebuild)
        hooks_.rebuild();
}

void QvTopToolbarState::setTab(const TopToolbarTab& tab)
{
    // Tabs compare by their pointers, so setting the same tab again keeps its subscriptions.
    if (disposed_ || tab == tab_)
        return;
    for (const auto& c : tabListeners_)
        disconnect(c);
    tabListeners_.clear();
    // Storing the tab asks for no rebuild; the bar shows it with its next build.
    tab_ = tab;
    listenTo(tabListeners_, tab_.zoomController);
    listenTo(tabListeners_, tab_.printModeController);
    listenTo(tabListeners_, tab_.songInfoBus);
    listenTo(tabListeners_, tab_.chordNotesMode);
    listenTo(tabListeners_, tab_.undoRedoBus);
    listenTo(tabListeners_, tab_.hasBarSelection);
}

void QvTopToolbarState::shown()
{
    // A call while the timer is pending adds no second one.
    if (firstFrame_.active() || disposed_)
        return;
    firstFrame_ = scheduler_.after(Scheduler::Duration(0), [this] {
        if (mounted())
            pushTransport();
    });
}

void QvTopToolbarState::dispose()
{
    if (disposed_)
        return;
    // Set first, so that mounted() is already false for whatever the steps below may trigger.
    disposed_ = true;
    for (const auto& c : tabListeners_)
        disconnect(c);
    for (const auto& c : sharedListeners_)
        disconnect(c);
    tabListeners_.clear();
    sharedListeners_.clear();
    scroll_.stop();
    firstFrame_.cancel();
}

void QvTopToolbarState::recomputeAffordance()
{
    if (!mounted())
        return;
    // Reported before the early return below, so a new width gets out even when both triangles
    // stay as they are: a row of 900 gives 916.
    if (hooks_.rowWidth) {
        if (const std::optional<double> row = hooks_.rowWidth())
            naturalWidth_.set(*row + 2.0 * kInnerSpace);
    }
    bool back = false;
    bool forward = false;
    if (hooks_.scrollPosition) {
        if (const std::optional<StripScroll> s = hooks_.scrollPosition()) {
            // One pixel of slack keeps rounding from showing a triangle. With extents 0 to 200,
            // offset 100 shows both and 199.5 only the back one; without a scroll position neither
            // shows.
            back = s->offset > s->min + 1.0;
            forward = s->offset < s->max - 1.0;
        }
    }
    // Only a change rebuilds: the layout after the rebuild comes back here and finds them equal.
    if (back == canScrollBack_ && forward == canScrollForward_)
        return;
    // Both flags must be stored before the hook runs: a rebuild that lays out at once would
    // otherwise come back here, see the old flags and rebuild again.
    canScrollBack_ = back;
    canScrollForward_ = forward;
    if (hooks_.rebuild)
        hooks_.rebuild();
}

void QvTopToolbarState::scrollToEdge(bool forward, int nachfahrt)
{
    if (!mounted() || !hooks_.scrollPosition)
        return;
    const std::optional<StripScroll> s = hooks_.scrollPosition();
    if (!s)
        return;
    // Start and target stay fixed for the whole run, and the callbacks read these fields, so they
    // are set before the animation starts.
    scrollFrom_ = s->offset;
    scrollTarget_ = forward ? s->max : s->min;
    scrollForward_ = forward;
    nachfahrt_ = nachfahrt;
    scroll_.start(nachfahrt == 0 ? kEdgeScroll : kFollowUpScroll, qvEaseOut());
}

void QvTopToolbarState::pushTransport()
{
    if (!shared_.settings || !shared_.engine)
        return;
    const AppSettings& s = shared_.settings->settings();
    // The settings say what is on, the engine's setters what is muted, hence the negations below.
    shared_.engine->setTransportOptions(s.metronomeOn, s.countInBars);
    shared_.engine->setChordsMuted(!s.autoChordOn);
    shared_.engine->setOwnNotesMuted(!s.ownNotesAudioOn);
    shared_.engine->setMetronomeMuted(!s.metronomeOn);
}

void QvTopToolbarState::selectZoom(const QvStrings& strings, const QString& label)
{
    // A label that gives no choice, or a tab without a zoom controller, leaves the zoom as it is.
    if (const std::optional<toolbar_choices::ZoomChoice> choice = toolbar_choices::zoomChoiceFromLabel(strings, label);
        choice && tab_.zoomController) {
        if (choice->fitWidth)
            tab_.zoomController->fitWidth();
        else
            tab_.zoomController->setZoom(choice->zoom);
    }
    rebuildIfMounted();
}

// ---- TopToolbarTab ----

TopToolbarTab TopToolbarTab::of(DokumentTab& tab)
{
    // The pointers must follow the order of the struct's fields. They are borrowed, so the tab's
    // objects have to outlive their use.
    return TopToolbarTab{&tab.barMutationBus,   &tab.zoomController,        &tab.pdfExportBus,
                         &tab.printModeController, &tab.songInfoBus,        &tab.undoRedoBus,
                         &tab.noteEditModeController, &tab.chordNotesMode, &tab.hasBarSelection,
                         &tab.inPlaceEdits};
}

bool TopToolbarTab::complete() const
{
    // A default-constructed tab has only null pointers and is therefore not complete.
    return barMutationBus && zoomController && pdfExportBus && printModeController && songInfoBus && undoRedoBus &&
           noteEditModeController && chordNotesMode && hasBarSelection && inPlaceEdits;
}
