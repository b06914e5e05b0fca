#pragma once

#include "base/scheduler.h"
#include "shell/app_context.h"
#include "shell/workspace_geometry.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>

class AudioEnginePort;
class DiatonicPeek;
class DokumentTab;
class HelpController;
struct DocumentServices;
class MessageBarPort;
class MidiInputPort;
class NotenAblage;
class PresetBus;
class RecentFilesController;
class SheetOverlayPort;

// Everything a tab's sheet page is built with. The main window fills in what it holds for the tab
// and hands it to the workspace when it makes it and again whenever it renews them (another tab
// became active, so the engine and MIDI input came or went); the workspace adds its own part (the
// context and the calls back to it) and hands the same inputs to the page factory.
struct SheetPageInputs {
    std::shared_ptr<DokumentTab> tab;
    bool isActive = false;
    PresetBus* presetBus = nullptr;
    RecentFilesController* recentFiles = nullptr;
    NotenAblage* notenAblage = nullptr;
    const DiatonicPeek* diatonicPeek = nullptr;
    // Brings this tab to the front (before the page asks about unsaved changes).
    std::function<void()> activateTab;
    // Given only while the tab is active.
    AudioEnginePort* audioEngine = nullptr;
    MidiInputPort* midiInput = nullptr;
    // Dialogs, backup store and presets of the document's life, shared by every tab.
    const DocumentServices* documents = nullptr;
    // The window's message bar and overlay.
    MessageBarPort* messages = nullptr;
    SheetOverlayPort* overlay = nullptr;
    // The window's help areas, where the page registers its header, chord zones and note zones.
    HelpController* help = nullptr;

    // The workspace's part.
    AppContext* context = nullptr;
    // On turns the tab's print mode on (to its last variant) when it is off; off turns it off.
    std::function<void(bool on)> setPrintMode;
    // An export captures the page: at zoom 1 and without the print margins until it ends.
    std::function<void(bool busy)> setExportBusy;
    std::function<void(double zoom, bool fitWidth)> applyZoom;
};

// How the page paints: sheet coordinates (1300 wide at zoom 1) into the page widget's pixels. The
// content sits inside the print margins, scaled to fit between them.
struct PageTransform {
    double zoom = 1.0;
    double contentScale = 1.0;
    // The content's top-left corner in unscaled page pixels.
    QPointF contentOffset;
    // Print margins apply: the page is white paper around the content.
    bool whitePage = false;

    QTransform sheetToWidget() const
    {
        return QTransform::fromScale(zoom, zoom).translate(contentOffset.x(), contentOffset.y()).scale(contentScale,
                                                                                                      contentScale);
    }
};

// Where the sheet page comes from. `make` builds the page widget for a tab (once per workspace);
// `reconfigure` hands it renewed inputs; `place` tells it its zoom and margins whenever they change
// (the workspace has sized the widget to the scaled page already). The page takes the keyboard
// focus for its tab and leaves the keys it does not use to the workspace.
struct PageHooks {
    std::function<QWidget*(const SheetPageInputs& inputs, QWidget* parent)> make;
    std::function<void(QWidget* page, const SheetPageInputs& inputs)> reconfigure;
    std::function<void(QWidget* page, const PageTransform& transform)> place;
};

// The page scaled as a whole: as large as the scaled page, white while print margins apply, with the
// page widget filling it.
class ScaledSheet : public QWidget {
public:
    explicit ScaledSheet(QWidget* parent = nullptr);

    void setPage(QWidget* page) { page_ = page; }
    QWidget* page() const { return page_; }
    const PageTransform& transform() const { return transform_; }
    // Sizes itself and its page for the zoom, margins and the sheet's height (or, before the sheet
    // has laid itself out, its line count); tells the page through `place`.
    void apply(double zoom, const workspace::PageMargins& margins, double sheetHeight, int lineCount,
               const PageHooks& hooks);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPointer<QWidget> page_;
    PageTransform transform_;
};

// One tab's sheet, scaled by the tab's zoom, centred while it fits and scrolled when it does not,
// zoomed around the pointer (Control with the wheel, trackpad pinch, Control with a trackpad pan)
// and from the keyboard, with the print margins in print mode.
class QvWorkspace : public QAbstractScrollArea {
public:
    // The inputs' workspace part is the workspace's own: what it is given there is replaced.
    QvWorkspace(AppContext& context, PageHooks hooks, SheetPageInputs inputs, QWidget* parent = nullptr);
    ~QvWorkspace() override;

    // The main window renews the inputs on every rebuild.
    void setInputs(SheetPageInputs inputs);
    const SheetPageInputs& inputs() const { return inputs_; }
    DokumentTab& tab() const { return *inputs_.tab; }

    QWidget* page() const { return sheet_->page(); }
    ScaledSheet* scaledSheet() const { return sheet_; }
    // The horizontal scroll view: pointer positions are given in its coordinates.
    QWidget* sheetView() const { return hView_; }
    double viewportWidth() const { return viewportWidth_; }
    double shift() const { return shift_; }
    bool initiallyCentred() const { return initiallyCentred_; }
    const std::optional<QPointF>& lastPointer() const { return lastPointer_; }
    bool exportBusy() const { return exportHold_.busy(); }

    // The main window lays a strip of this height over the top of the workspace (its grip for the
    // top block): the sheet view starts below it, where nothing lies over it, so that a scroll moves
    // the drawn sheet instead of painting it anew. The sheet stays where it was on the screen.
    void setCoveredTop(int height);
    int coveredTop() const { return coveredTop_; }

    // Zoom around a point of the sheet view from the current zoom to `to`.
    void applyZoomToPointer(QPointF p, double to);
    // Wheel and pinch factors wait while a zoom waits for its frame, and are applied as one.
    void queueZoom(double factor, QPointF p);
    void zoomFromKeyboard(bool in);
    void centerSheetInViewport();
    void setExportBusy(bool busy);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent*) override;
    bool viewportEvent(QEvent*) override;

private:
    // Fills in the inputs' workspace part.
    void addOwnInputs();
    void watchTab();
    void relayout();
    void onZoomChanged();
    void initialCentring();
    void backgroundTap();
    void applyQueue();
    void watchPointer(QWidget* w);
    // Zoom around a point given from the top of the workspace's content, covered strip included.
    void zoomAround(QPointF p, double to);

    AppContext& context_;
    PageHooks hooks_;
    SheetPageInputs inputs_;
    QWidget* hView_;
    ScaledSheet* sheet_;
    bool initiallyCentred_ = false;
    bool zoomInFlight_ = false;
    workspace::ExportHold exportHold_;
    double viewportWidth_ = 0.0;
    std::optional<QPointF> lastPointer_;
    double shift_ = 0.0;
    double lastPinchScale_ = 1.0;
    double pinchScale_ = 1.0;
    std::optional<double> queuedFactor_;
    std::optional<QPointF> queuedPointer_;
    std::vector<QMetaObject::Connection> tabListeners_;
    std::list<Scheduler::Handle> timers_;
    bool relayouting_ = false;
    int coveredTop_ = 0;

    void later(std::function<void()> fn, Scheduler::Duration delay = Scheduler::Duration(0));
    // The active tab's sheet takes the keyboard, unless a dialog lies over the window.
    void takeKeyboard();
};
