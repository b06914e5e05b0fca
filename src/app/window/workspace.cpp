/*
 * Scrolls and zooms one tab's sheet page. Most changes end in relayout, which reads the tab's
 * zoom, margins and sheet height, sizes the page through ScaledSheet, sets the scroll bars' ranges
 * and places the sheet from their values. Zooming around a point takes two steps: the zoom is set
 * at once, the scroll position in a call queued with later, and zoomInFlight_ is set between the
 * two. Pointer positions are kept in the coordinates of hView_, whose top lies coveredTop_ below
 * the workspace's own.
 */
#include "app/window/workspace.h"

#include "app/window/main_window_view.h"
#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/window_keys.h"
#include "theme/qv_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace workspace;

ScaledSheet::ScaledSheet(QWidget* parent) : QWidget(parent)
{
    // Opaque, so that Qt moves it by copying what is already drawn and paints only the strip a
    // scroll uncovers; a widget its parent shows through is painted whole at every scroll step.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScaledSheet::apply(double zoom, const PageMargins& margins, double sheetHeight, int lineCount,
                        const PageHooks& hooks)
{
    PageTransform t;
    t.zoom = zoom;
    t.contentScale = margins.contentScale();
    t.contentOffset = QPointF(margins.left, margins.top);
    t.whitePage = margins.any();
    const QSize size(qRound(sheetWidth * zoom), qRound(pageHeight(sheetHeight, lineCount, margins) * zoom));
    // Each scroll step comes through here with the same transform. Only a real change repaints the
    // whole sheet, or the copying that the opaque attribute allows would be lost.
    const bool changed = !(t.zoom == transform_.zoom && t.contentScale == transform_.contentScale &&
                           t.contentOffset == transform_.contentOffset && t.whitePage == transform_.whitePage);
    transform_ = t;
    resize(size);
    if (page_) {
        page_->setGeometry(QRect(QPoint(0, 0), size));
        if (hooks.place)
            hooks.place(page_, transform_);
    }
    if (changed)
        update();
}

void ScaledSheet::paintEvent(QPaintEvent* e)
{
    // The page widget covers it all; without one the workspace's background shows.
    QPainter p(this);
    p.fillRect(e->rect(), transform_.whitePage ? QColor(Qt::white) : QvColors::workBg());
}

QvWorkspace::QvWorkspace(AppContext& context, PageHooks hooks, SheetPageInputs inputs, QWidget* parent)
    : QAbstractScrollArea(parent),
      context_(context),
      hooks_(std::move(hooks)),
      inputs_(std::move(inputs)),
      hView_(new QWidget(viewport())),
      sheet_(new ScaledSheet(hView_))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // Bars that came and went with the range could change the viewport's width, and with it the
    // layout that sets the range.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setSingleStep(40);
    hView_->setAttribute(Qt::WA_NoSystemBackground);
    // Before make, so that the page is built with the workspace's own callbacks already in its
    // inputs.
    addOwnInputs();
    if (hooks_.make)
        sheet_->setPage(hooks_.make(inputs_, sheet_));
    watchPointer(hView_);
    watchPointer(sheet_);
    if (page())
        watchPointer(page());
    watchTab();
    connect(&context_.settings, &Observable::changed, this, [this] { relayout(); });
    relayout();
    if (inputs_.isActive) {
        later([this] { takeKeyboard(); });
    }
}

QvWorkspace::~QvWorkspace()
{
    // QObject would cut these only in its own destructor, after this class's members are gone; a
    // change of the tab in between would call into them.
    for (auto& c : tabListeners_)
        disconnect(c);
    timers_.clear();
}

void QvWorkspace::takeKeyboard()
{
    // A dialog that opened with the tab (a new song's title question) keeps the keyboard.
    if (inputs_.isActive && page() && !QvMainWindowView::dialogCovers(this))
        page()->setFocus(Qt::OtherFocusReason);
}

// Queues fn on the scheduler and keeps its timer in timers_, which the destructor clears. The
// callback holds an iterator to its own entry, so timers_ must be a container whose iterators
// survive other entries coming and going.
void QvWorkspace::later(std::function<void()> fn, Scheduler::Duration delay)
{
    auto it = timers_.emplace(timers_.end());
    *it = context_.scheduler.after(delay, [this, it, fn = std::move(fn)] {
        it->release();
        timers_.erase(it);
        fn();
    });
}

// Puts the workspace's callbacks into inputs_, over whatever the caller set there. They are handed
// on with inputs_ and may outlive the workspace, hence the QPointer, checked at each call.
void QvWorkspace::addOwnInputs()
{
    inputs_.context = &context_;
    QPointer<QvWorkspace> self(this);
    inputs_.setPrintMode = [self](bool on) {
        if (!self)
            return;
        PrintModeController& print = self->tab().printModeController;
        const bool shown = print.variant() != PrintModeVariant::off;
        if (on != shown)
            print.toggle();
    };
    inputs_.setExportBusy = [self](bool busy) {
        if (self)
            self->setExportBusy(busy);
    };
    inputs_.applyZoom = [self](double zoom, bool fitWidth) {
        if (!self)
            return;
        if (fitWidth)
            self->tab().zoomController.fitWidth();
        else
            self->tab().zoomController.setZoom(zoom);
    };
}

void QvWorkspace::setInputs(SheetPageInputs inputs)
{
    // Both are read before inputs_ is overwritten. The keyboard is taken only on the change from
    // inactive to active, so that later updates of an active tab do not move the focus.
    const bool wasActive = inputs_.isActive;
    const bool otherTab = inputs.tab != inputs_.tab;
    inputs_ = std::move(inputs);
    addOwnInputs();
    if (otherTab)
        watchTab();
    if (hooks_.reconfigure && page())
        hooks_.reconfigure(page(), inputs_);
    if (inputs_.isActive && !wasActive) {
        later([this] { takeKeyboard(); });
    }
    relayout();
}

void QvWorkspace::watchTab()
{
    for (auto& c : tabListeners_)
        disconnect(c);
    tabListeners_.clear();
    DokumentTab& t = tab();
    tabListeners_.push_back(connect(&t.zoomController, &Observable::changed, this, [this] { onZoomChanged(); }));
    tabListeners_.push_back(connect(&t.printModeController, &Observable::changed, this, [this] { relayout(); }));
    tabListeners_.push_back(connect(&t.lineCount, &Observable::changed, this, [this] { relayout(); }));
    tabListeners_.push_back(connect(&t.sheetHeight, &Observable::changed, this, [this] { relayout(); }));
}

void QvWorkspace::watchPointer(QWidget* w)
{
    // Without tracking, moves arrive only while a button is held, and a zoom from the keyboard
    // could use an outdated pointer position.
    w->setMouseTracking(true);
    w->installEventFilter(this);
}

void QvWorkspace::onZoomChanged()
{
    // A zoom set from elsewhere, such as fit width, forgets the sideways shift and centres the
    // sheet. During zoomAround both would undo the anchoring it has just computed.
    if (!zoomInFlight_) {
        shift_ = 0.0;
        later([this] { centerSheetInViewport(); });
    }
    relayout();
}

void QvWorkspace::relayout()
{
    // Setting the ranges below can move the bars, and scrollContentsBy then leads back here. The
    // inner call returns at once; the outer one reads the bars' values only afterwards, at the
    // move.
    if (relayouting_)
        return;
    relayouting_ = true;
    DokumentTab& t = tab();
    const double w = availableWidth(viewport()->width());
    t.zoomController.updateAvailableWidth(w);
    // Not on the first pass, when no earlier width is known. The shift and the scroll position
    // belong to the old width; they are corrected in queued calls, since a nested relayout would
    // return at once.
    if (std::abs(w - viewportWidth_) > 0.5 && viewportWidth_ > 0) {
        if (shift_ != 0.0) {
            later([this] {
                shift_ = 0.0;
                relayout();
            });
        }
        later([this] { centerSheetInViewport(); });
    }
    viewportWidth_ = w;

    const double z = t.zoomController.zoom();
    const bool print = t.printModeController.variant() != PrintModeVariant::off;
    // While an export is busy the print margins are left out.
    const PageMargins margins =
        pageMargins(context_.settings.settings(), {.printMode = print, .withPrintMargins = !exportHold_.busy()});
    sheet_->apply(z, margins, t.sheetHeight.get(), t.lineCount.get(), hooks_);
    const PagePlacement place = placePage(z, w, shift_);
    // Scroll range and page step count the covered strip in, as the view it lies over.
    const int vh = viewport()->height() + coveredTop_;
    const double contentHeight = topPadding + sheet_->height() + topPadding + bottomRoom;
    horizontalScrollBar()->setPageStep(std::max(1, int(w)));
    // Rounded up, so that the last fraction of a pixel can still be reached: content 1200.3 wide
    // in a view of 1000 gives a range of 0 to 201.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(place.contentWidth - w))));
    verticalScrollBar()->setPageStep(std::max(1, vh));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentHeight - vh))));
    hView_->setGeometry(int(sidePadding), 0, int(w), viewport()->height());
    // The bars are read after their ranges are set, since a smaller range may have clamped them.
    // hView_ begins below the covered strip: with 50 covered and the bar at 0, the sheet lies at
    // topPadding - 50 in it, which is topPadding below the workspace's own top.
    sheet_->move(qRound(place.left) - horizontalScrollBar()->value(),
                 int(topPadding) - coveredTop_ - verticalScrollBar()->value());
    relayouting_ = false;
    initialCentring();
}

void QvWorkspace::scrollContentsBy(int, int)
{
    relayout();
}

void QvWorkspace::setCoveredTop(int height)
{
    const int h = std::max(0, height);
    if (h == coveredTop_)
        return;
    coveredTop_ = h;
    setViewportMargins(0, h, 0, 0);
    relayout();
}

void QvWorkspace::centerSheetInViewport()
{
    if (viewportWidth_ <= 0)
        return;
    const double s = sheetWidth * tab().zoomController.zoom();
    horizontalScrollBar()->setValue(s > viewportWidth_ ? int(wideRoom) : 0);
}

void QvWorkspace::initialCentring()
{
    if (initiallyCentred_ || !isVisible())
        return;
    later([this] {
        if (initiallyCentred_ || viewportWidth_ <= 0)
            return;
        const double s = sheetWidth * tab().zoomController.zoom();
        // A wide sheet whose bar has no range yet cannot be scrolled into place: the flag stays
        // off and the next relayout tries again.
        if (s <= viewportWidth_ || horizontalScrollBar()->maximum() > 0) {
            centerSheetInViewport();
            initiallyCentred_ = true;
            relayout();
        }
    });
}

void QvWorkspace::applyZoomToPointer(QPointF p, double to)
{
    // From the coordinates of hView_ to those of the whole view: with 50 covered, a pointer at y
    // 100 becomes 150.
    zoomAround(p + QPointF(0.0, coveredTop_), to);
}

void QvWorkspace::zoomAround(QPointF p, double to)
{
    ZoomController& zoom = tab().zoomController;
    const double from = zoom.zoom();
    if (std::abs(to - from) < 0.0001)
        return;
    // Taken from the old zoom, scroll position and shift, so it must come before setZoom.
    const ZoomReanchor r = reanchor(p, from, to, horizontalScrollBar()->value(), verticalScrollBar()->value(),
                                    viewportWidth_, shift_);
    // Set before setZoom, whose change signal reaches onZoomChanged: the flag keeps it from
    // clearing shift_ and queueing a centring.
    zoomInFlight_ = true;
    zoom.setZoom(to);
    later([this, r] {
        // Either the bar carries the sideways position and the shift goes to 0, or the shift
        // carries it and the bar goes to 0.
        if (r.wide) {
            horizontalScrollBar()->setValue(qRound(r.horizontal));
            if (shift_ != 0.0) {
                shift_ = 0.0;
                relayout();
            }
        } else {
            if (std::abs(r.shift - shift_) > 0.01) {
                shift_ = r.shift;
                relayout();
            }
            if (horizontalScrollBar()->maximum() > 0)
                horizontalScrollBar()->setValue(0);
        }
        verticalScrollBar()->setValue(qRound(r.vertical));
        // Cleared only once the scroll position is set, because the next queued zoom anchors on
        // that position.
        zoomInFlight_ = false;
        if (queuedFactor_)
            applyQueue();
    });
}

void QvWorkspace::queueZoom(double factor, QPointF p)
{
    // Factors that arrive during a zoom multiply: two of 1.1 are applied as one of 1.21, around
    // the latest pointer.
    queuedFactor_ = queuedFactor_.value_or(1.0) * factor;
    queuedPointer_ = p;
    if (!zoomInFlight_)
        applyQueue();
}

void QvWorkspace::applyQueue()
{
    const double factor = queuedFactor_.value_or(1.0);
    const QPointF p = queuedPointer_.value_or(QPointF());
    // Emptied before the zoom starts, so that its queued call does not apply the same factor
    // again.
    queuedFactor_.reset();
    queuedPointer_.reset();
    const double z = tab().zoomController.zoom();
    applyZoomToPointer(p, clampZoom(z * factor));
}

void QvWorkspace::zoomFromKeyboard(bool in)
{
    const double z = tab().zoomController.zoom();
    const std::optional<QPointF> pointer =
        lastPointer_ ? std::optional<QPointF>(*lastPointer_ + QPointF(0.0, coveredTop_)) : std::nullopt;
    zoomAround(keyboardAnchor(pointer, viewportWidth_), in ? zoomInStep(z) : zoomOutStep(z));
}

void QvWorkspace::setExportBusy(bool busy)
{
    if (busy == exportHold_.busy())
        return;
    ZoomController& zoomController = tab().zoomController;
    const auto zoom = exportHold_.setBusy(busy, {zoomController.zoom(), zoomController.fitMode()});
    if (zoom && zoom->fitWidth)
        zoomController.fitWidth();
    else if (zoom)
        zoomController.setZoom(zoom->zoom);
    // Laid out even when no zoom comes back, since the export state alone can change the margins.
    relayout();
}

void QvWorkspace::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

void QvWorkspace::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    // Centring waits for visibility, so a workspace laid out while hidden gets its first centring
    // from here.
    relayout();
}

void QvWorkspace::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QvColors::workBg());
}

bool QvWorkspace::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        // Beside the sheet view: the workspace's own background.
        backgroundTap();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void QvWorkspace::wheelEvent(QWheelEvent* e)
{
    lastPointer_ = hView_->mapFrom(viewport(), e->position());
    if (!(e->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(e);
        return;
    }
    // With Control held the wheel zooms and never scrolls.
    e->accept();
    const bool invert = context_.settings.settings().invertZoomDirection;
    const QPointF at = *lastPointer_;
    // These deltas go straight to applyZoomToPointer and skip the queue that wheel notches use.
    if (e->phase() != Qt::NoScrollPhase && !e->pixelDelta().isNull()) {
        // A trackpad pan with Control zooms at once.
        const auto z = panZoom(tab().zoomController.zoom(), e->pixelDelta().x(), e->pixelDelta().y(), invert);
        if (z)
            applyZoomToPointer(at, *z);
        return;
    }
    // A wheel notch (120) counts as 100 scroll pixels, positive when the content would move up.
    const QPointF d = QPointF(e->angleDelta()) * (-100.0 / 120.0);
    if (const auto f = wheelFactor(d.x(), d.y(), invert))
        queueZoom(*f, at);
}

bool QvWorkspace::event(QEvent* e)
{
    if (e->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        const QPointF at = hView_->mapFromGlobal(g->globalPosition());
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
            lastPointer_ = at;
            lastPinchScale_ = 1.0;
            pinchScale_ = 1.0;
            break;
        case Qt::ZoomNativeGesture: {
            // Each event brings a change relative to the last: 0.1 and again 0.1 give 1.1 and then
            // 1.21, and each queues the ratio, 1.1.
            pinchScale_ *= 1.0 + g->value();
            if (pinchScale_ != lastPinchScale_) {
                queueZoom(pinchScale_ / lastPinchScale_, at);
                lastPinchScale_ = pinchScale_;
            }
            break;
        }
        default: break;
        }
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void QvWorkspace::keyPressEvent(QKeyEvent* e)
{
    const auto intent = workspaceIntentFor(e->key(), e->modifiers());
    if (!intent) {
        // Arrow and page keys belong to the sheet, not to scrolling; everything else goes on up.
        e->ignore();
        return;
    }
    switch (*intent) {
    case WorkspaceIntent::zoomIn: zoomFromKeyboard(true); break;
    case WorkspaceIntent::zoomOut: zoomFromKeyboard(false); break;
    case WorkspaceIntent::zoomReset: tab().zoomController.zoomReset(); break;
    case WorkspaceIntent::fitWidth: tab().zoomController.fitWidth(); break;
    }
    e->accept();
}

void QvWorkspace::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void QvWorkspace::backgroundTap()
{
    DokumentTab& t = tab();
    // While note editing is active the second test is not run, so a suppression waiting there is
    // not taken.
    if (t.noteEditModeController.active() || t.markerPlaceController.takeSuppressBackgroundUnfocus())
        return;
    if (page())
        page()->setFocus(Qt::MouseFocusReason);
}

bool QvWorkspace::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        lastPointer_ = hView_->mapFromGlobal(m->globalPosition());
        // A press beside the page, on the sheet view itself, gives the sheet the focus.
        if (e->type() == QEvent::MouseButtonPress && watched == hView_ && page() && !page()->hasFocus())
            page()->setFocus(Qt::MouseFocusReason);
        break;
    }
    case QEvent::HoverMove: {
        auto* h = static_cast<QHoverEvent*>(e);
        // Hover positions are relative to the watched widget, so they reach hView_ by way of
        // global coordinates.
        lastPointer_ = hView_->mapFromGlobal(static_cast<QWidget*>(watched)->mapToGlobal(h->position()));
        break;
    }
    default: break;
    }
    return QAbstractScrollArea::eventFilter(watched, e);
}
