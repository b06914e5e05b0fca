#include "app/sheet/sheet_page.h"

#include "app/help/sheet_help_areas.h"
#include "audio/audio_engine_port.h"
#include "i18n/qv_strings.h"
#include "sheet/layout/playback_cursor.h"
#include "sheet/paint/free_text_boxes.h"

#include "app/sheet/sheet_menus_view.h"
#include "app/sheet/form_dialogs_view.h"
#include "app/sheet/form_popups_view.h"

#include "settings/app_settings_controller.h"
#include "shell/dokument_tab.h"
#include "shell/noten_ablage.h"
#include "app/sheet/chord_menu_view.h"
#include "app/sheet/chord_row_input.h"
#include "app/sheet/free_text_editor_view.h"
#include "app/sheet/free_text_layer_view.h"
#include "app/sheet/manual_notes_hint_view.h"
#include "app/sheet/marker_pointer.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/note_name_flash.h"
#include "sheet/state/modifier_watch.h"
#include "app/sheet/playback_overlay_view.h"
#include "app/sheet/pre_extension_drag_view.h"
#include "app/sheet/section_label_editor_view.h"
#include "app/sheet/sheet_pdf_export_view.h"
#include "app/sheet/tail_tap_view.h"
#include "app/window/main_window_view.h"
#include "theme/qv_colors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

// The application's keyboard as the page's state asks it: every key event goes to the handlers
// without being taken, and the modifiers are asked of the platform.
class QtHardwareKeyboard : public QObject, public HardwareKeyboardPort {
public:
    QtHardwareKeyboard() { qApp->installEventFilter(this); }
    ~QtHardwareKeyboard() override { qApp->removeEventFilter(this); }

    int addHandler(Handler handler) override
    {
        handlers_.emplace(next_, std::move(handler));
        return next_++;
    }
    void removeHandler(int id) override { handlers_.erase(id); }
    bool isControlPressed() const override { return held(Qt::ControlModifier); }
    bool isShiftPressed() const override { return held(Qt::ShiftModifier); }
    bool isAltPressed() const override { return held(Qt::AltModifier); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        // A key event travels up through the widgets; the handlers hear it once, at the window.
        if (key && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && !handlers_.empty()) {
            const KeyStroke stroke = KeyStroke::fromEvent(*static_cast<QKeyEvent*>(event));
            const auto handlers = handlers_;
            for (const auto& [id, handler] : handlers)
                handler(stroke);
        }
        return false;
    }

private:
    static bool held(Qt::KeyboardModifier m) { return QGuiApplication::queryKeyboardModifiers().testFlag(m); }

    std::map<int, Handler> handlers_;
    int next_ = 0;
};

// While the keyboard drives the compass, the sheet lies under a layer that takes the pointer from
// everything but the staves: a click on a staff still places or selects a note there, so the mouse
// can jump to any place at any time, and a secondary press leaves note-edit mode. The system
// pointer stays in sight: nothing stands in for it while the keys drive.
class CompassLayer : public QObject {
public:
    CompassLayer(SheetPage& page, ChordRowInput& staves) : page_(page), staves_(staves)
    {
        page_.installEventFilter(this);
    }
    ~CompassLayer() override { page_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                          || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
        PageSheetState& state = page_.state();
        if (!pointer || !state.noteEditModeOn() || !state.noteEntry().compassCursorShown)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        page_.setCursor(Qt::ArrowCursor);
        if (type == QEvent::MouseMove) {
            state.kompassCursorSetzen(page_.toSheet(mouse->position()));
            if (mouse->buttons() == Qt::NoButton)
                staves_.followStaffPointer(mouse->position());
        } else if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
            state.exitKompass();
        } else if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            page_.setFocus(Qt::MouseFocusReason);
            staves_.pressStaff(mouse->position());
        } else if (type == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            staves_.doublePressStaff(mouse->position());
        }
        return true;
    }

private:
    SheetPage& page_;
    ChordRowInput& staves_;
};

// While Control and Shift are held, a layer over the sheet takes the presses before the chord rows,
// the staves and the free texts can: a click anywhere on a bar selects bars. It takes the release of
// a press it took too, so nothing below acts on half a click.
class BarClickLayer : public QObject {
public:
    BarClickLayer(SheetPage& page, std::function<bool(const QMouseEvent&)> press)
        : page_(page), press_(std::move(press))
    {
        page_.installEventFilter(this);
    }
    ~BarClickLayer() override { page_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            taken_ = press_(*static_cast<QMouseEvent*>(event));
            return taken_;
        case QEvent::MouseButtonRelease:
            return std::exchange(taken_, false);
        default:
            return false;
        }
    }

private:
    SheetPage& page_;
    std::function<bool(const QMouseEvent&)> press_;
    bool taken_ = false;
};

SheetPage::SheetPage(const SheetPageInputs& inputs, QWidget* parent)
    : SheetCanvas(parent),
      inputs_(inputs),
      keyboard_(std::make_unique<QtHardwareKeyboard>()),
      menus_(std::make_unique<QtSheetMenus>(this, inputs.context->scheduler)),
      pdfExport_(std::make_unique<QtSheetPdfExport>(*this, inputs.documents)),
      state_(std::make_unique<PageSheetState>(
          pageSheetFor(inputs), SheetServices{inputs.context->settings, inputs.context->scheduler,
                                              &inputs.context->status, inputs.messages, menus_.get(),
                                              inputs.overlay, keyboard_.get(), inputs.documents,
                                              pdfExport_.get()})),
      host_(*state_),
      inputPort_(*state_),
      pointer_(*state_),
      dialogs_(std::make_unique<QtSheetDialogs>(
          this, [this] { return inputs_.context->settings.settings().language; })),
      form_(*state_, formMetrics_, &inputs.context->scheduler)
{
    setFocusPolicy(Qt::StrongFocus);
    menus_->attach(state_.get(), state_.get());
    state_->setFormDialogs(dialogs_.get());
    state_->setFormTextMetrics(&formMetrics_);
    state_->setSheetToGlobal([this](QPointF sheet) -> std::optional<QPointF> {
        if (!geometry_)
            return std::nullopt;
        return QPointF(mapToGlobal(toWidget(QRectF(sheet, QSizeF(0, 0))).topLeft()));
    });
    form_.onRepaint = [this](const QRectF& r) { repaintSheet(r); };
    form_.onSectionMenu = [this](int bar, QPointF global) {
        showSectionMenuPopup(*state_, this, inputs_.context->scheduler, bar, global);
    };
    state_->setGlobalToSheet([this](QPointF global) -> std::optional<QPointF> {
        if (!geometry_)
            return std::nullopt;
        return toSheet(mapFromGlobal(global));
    });
    DokumentTab& tab = *inputs_.tab;
    const auto again = [this] { refresh(); };
    listeners_.push_back(connect(state_.get(), &Observable::changed, this, again));
    listeners_.push_back(connect(&inputs_.context->settings, &Observable::changed, this, again));
    listeners_.push_back(connect(&tab.printModeController, &Observable::changed, this, again));
    listeners_.push_back(connect(&tab.chordNotesMode, &Observable::changed, this, again));
    // The bracket of a triplet being entered follows each slot, also one a staff click fills.
    listeners_.push_back(connect(&state_->tupletBuildup(), &Observable::changed, this, again));
    if (inputs_.notenAblage)
        listeners_.push_back(connect(inputs_.notenAblage, &Observable::changed, this, again));
    state_->initState();
    playback_ = new PlaybackOverlay(*this, inputs_.context->scheduler, [this] {
        return PlaybackOverlay::Marking{state_->selection().selectedBars, state_->aktuellerTaktIndex()};
    });
    playback_->setEngine(inputs_.audioEngine);
    state_->setRevealBar([this](int bar, bool forward) { playback_->revealBar(bar, forward); });
    ChordRowInput::Services chords;
    chords.scheduler = &inputs_.context->scheduler;
    chords.port = &inputPort_;
    chords.buildup = &state_->tupletBuildup();
    chords.modifiers = &ModifierWatch::shared();
    chords.settings = [this] { return inputs_.context->settings.settings(); };
    chords.setActiveTupletRatio = [this](int ratio) { inputs_.context->settings.setActiveTupletRatio(ratio); };
    chords.chordMenu = [this](int bar, int chord, double start, double length, QPointF global) {
        showChordMenuPopup(*state_, this, inputs_.context->scheduler, &inputs_.tab->chordNotesMode,
                           ChordMenuPlace{bar, chord, start, length, false}, global);
    };
    // Every pointer input on the sheet stands aside while a song-form placing tool is on.
    const auto placing = [this] { return form_.placing(); };
    chords.standAside = placing;
    chords.inPlaceEdits = &tab.inPlaceEdits;
    chordInput_ = std::make_unique<ChordRowInput>(this, std::move(chords));
    // Taps on chord tails come before the chord rows, after the markers and the tail handle.
    tailTaps_ = std::make_unique<TailTapInput>(this, inputPort_, placing);
    markers_ = std::make_unique<MarkerPointer>(*this, *state_,
                                               MarkerPointer::Services{.scheduler = &inputs_.context->scheduler,
                                                                       .port = &inputPort_,
                                                                       .metrics = &formMetrics_,
                                                                       .standAside = placing});
    // Made after the chord rows' input: the label field's and the tail handle's filters see the
    // pointer first.
    labelEditor_ = std::make_unique<SectionLabelEditor>(this, *state_, form_, placing, &tab.inPlaceEdits);
    tailDrag_ = std::make_unique<PreExtensionDragInput>(this, inputPort_, inputs_.context->scheduler,
                                                        placing);
    ManualNotesHintInput::Services hints;
    hints.scheduler = &inputs_.context->scheduler;
    hints.tooltipText = [this] {
        return QvStrings(inputs_.context->settings.settings().language).tooltipManualNotesPresent();
    };
    hints.openHelp = [this](int bar) { state_->openManualNotesHelpDialog(bar); };
    hints.standAside = placing;
    manualNotesHints_ = std::make_unique<ManualNotesHintInput>(this, std::move(hints));
    // The selection snapshot is published after the state update that made it.
    listeners_.push_back(connect(&state_->selectionNotifier(), &Observable::changed, this, [this] {
        chordInput_->setSelection(state_->selectionNotifier().get());
    }));
    nameFlash_ = std::make_unique<NoteNameFlashLabel>(inputs_.context->scheduler, [this] { repaintNameFlash(); });
    helpAreas_ = std::make_unique<SheetHelpAreas>(
        inputs_.help, this, [this]() -> const SheetLayout* { return geometry_ ? &geometry_->layout() : nullptr; },
        [this](const QRectF& r) { return toWidget(r); });
    state_->setFreeTextMetrics(&formMetrics_);
    freeTextEditor_ = std::make_unique<FreeTextEditor>(this, *state_, &inputs_.tab->inPlaceEdits);
    // Free texts lie over everything else on the sheet: their filter sees the pointer before every
    // other one but the compass's.
    freeTextLayer_ = std::make_unique<FreeTextLayer>(*this, *state_, formMetrics_, [this] { refresh(); });
    barClickLayer_ = std::make_unique<BarClickLayer>(*this, [this](const QMouseEvent& e) {
        if (!state_->barClickLayerAvailable() || !state_->pointer().barClickModifiersHeld.get())
            return false;
        if (e.button() != Qt::LeftButton && e.button() != Qt::RightButton)
            return false;
        setFocus(Qt::MouseFocusReason);
        pointer_.press(e.button() == Qt::RightButton ? SheetPointer::Button::secondary : SheetPointer::Button::primary,
                       toSheet(e.position()), e.position(), e.globalPosition());
        return true;
    });
    // Made last: its filter sees the pointer before every other one of the page.
    compassLayer_ = std::make_unique<CompassLayer>(*this, *chordInput_);
    refresh();
}

SheetPage::~SheetPage()
{
    compassLayer_.reset();
    barClickLayer_.reset();
    freeTextLayer_.reset();
    freeTextEditor_.reset();
    helpAreas_.reset();
    nameFlash_.reset();
    manualNotesHints_.reset();
    state_->setRevealBar({});
    delete playback_;
    tailDrag_.reset();
    tailTaps_.reset();
    labelEditor_.reset();
    markers_.reset();
    chordInput_.reset();
    for (auto& c : listeners_)
        disconnect(c);
    state_->dispose();
    state_->setGeometry(nullptr);
    // The bars call into the host while they go: they go first.
    setInput({});
}

PageSheet SheetPage::pageSheetFor(const SheetPageInputs& inputs)
{
    PageSheet c = PageSheet::forTab(*inputs.tab);
    c.notenAblage = inputs.notenAblage;
    c.presetBus = inputs.presetBus;
    c.recentFiles = inputs.recentFiles;
    c.activateTab = inputs.activateTab;
    c.setPrintMode = inputs.setPrintMode;
    c.setExportBusy = inputs.setExportBusy;
    c.applyZoom = inputs.applyZoom;
    c.audioEngine = inputs.audioEngine;
    c.midiInput = inputs.midiInput;
    QPointer<SheetPage> self(this);
    c.focusNode.release = [self] {
        if (self && self->hasFocus())
            self->clearFocus();
    };
    c.focusNode.request = [self] {
        // The field of a section label in edit keeps the keys until the edit ends, and a dialog or a
        // popup over the window (one a menu entry has just opened, a menu whose stepper has just
        // transposed) until it closes. A page that has the keys already (every note key asks) need
        // not look for them.
        if (self && self->isVisible() && !self->hasFocus() && !(self->labelEditor_ && self->labelEditor_->open())
            && !QvMainWindowView::dialogCovers(self))
            self->setFocus(Qt::OtherFocusReason);
    };
    return c;
}

void SheetPage::reconfigure(const SheetPageInputs& inputs)
{
    const AudioEnginePort* hadEngine = inputs_.audioEngine;
    inputs_ = inputs;
    state_->didUpdateWidget(pageSheetFor(inputs));
    // A page that comes to the front hands the engine its song at once: the engine still holds the
    // song of the page that had it before, and this page builds again only when something changes.
    if (inputs_.audioEngine != hadEngine)
        handSongToEngine();
    if (playback_)
        playback_->setEngine(inputs_.audioEngine);
}

void SheetPage::handSongToEngine()
{
    // The engine plays what the sheet shows, handed over on every build; the melody the chord-notes
    // look hides sounds still.
    if (inputs_.audioEngine)
        inputs_.audioEngine->setSong(playbackSong_.songFor(page().layout(), page().songPtr()));
}

void SheetPage::place(const PageTransform& t)
{
    SheetCanvas::place(t.zoom, t.contentScale, t.contentOffset, t.whitePage);
}

bool SheetPage::printShown() const
{
    return inputs_.tab->printModeController.variant() != PrintModeVariant::off;
}

void SheetPage::refresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    state_->setBuildingFrame(true);
    PageElement::Update u;
    u.song = state_->songPtr();
    u.settings = inputs_.context->settings.settings();
    u.print = printShown();
    if (u.print)
        u.printVariant = inputs_.tab->printModeController.variant();
    u.view = sheetViewStateOf(*state_, {.chordNotesMode = inputs_.tab->chordNotesMode.get(),
                                        .clipboardFilled = inputs_.notenAblage && inputs_.notenAblage->hatInhalt()});
    // Without the text tool a box shows its hover look by the pointer over it.
    if (freeTextLayer_ && !state_->textToolActive())
        u.view.hoveredFreeText = freeTextLayer_->hoveredBox();
    u.host = &host_;
    setInput(std::move(u));
    auto geometry = std::make_unique<LayoutSheetGeometry>(page().layoutPtr(), page().screenLayoutPtr());
    state_->setGeometry(geometry.get());
    geometry_ = std::move(geometry);
    state_->setBuildingFrame(false);
    state_->pushSongInfoAfterFrame();
    // The workspace sizes the page and its scroll range by the page as laid out.
    inputs_.tab->sheetHeight.set(page().rect().height());
    handSongToEngine();
    if (playback_)
        playback_->refresh(printShown());
    if (chordInput_) {
        chordInput_->setSelection(state_->selectionNotifier().get());
        chordInput_->followSong();
        chordInput_->followStaff();
    }

    form_.setLayout(page().layoutPtr());
    const std::optional<QRectF> cursor = form_.cursorRect();
    if (cursor != shownFormCursor_) {
        for (const auto& r : {shownFormCursor_, cursor})
            if (r)
                repaintSheet(*r, 4);
        shownFormCursor_ = cursor;
    }
    // The buttons on screen: those elsewhere are drawn as they are when they come into view.
    std::vector<FormCanvas::LineBreakButtons> breaks = form_.lineBreakButtons(shownArea());
    const auto sameButtons = [](const FormCanvas::LineBreakButtons& a, const FormCanvas::LineBreakButtons& b) {
        return a.pullUp == b.pullUp && a.pushDown == b.pushDown && a.canPullUp == b.canPullUp
            && a.canPushDown == b.canPushDown;
    };
    if (!std::equal(breaks.begin(), breaks.end(), shownLineBreaks_.begin(), shownLineBreaks_.end(), sameButtons)) {
        for (const auto* list : {&shownLineBreaks_, &breaks})
            for (const FormCanvas::LineBreakButtons& b : *list)
                repaintSheet(b.pullUp.united(b.pushDown));
        shownLineBreaks_ = std::move(breaks);
    }

    if (markers_)
        markers_->refresh();
    if (nameFlash_) {
        nameFlash_->follow(state_->noteEntry().noteNameFlash);
        repaintNameFlash();
    }
    form_.followSectionLooks();
    if (std::vector<QRectF> looks = form_.sectionLookAreas(); looks != shownLabelLooks_) {
        for (const auto* list : {&shownLabelLooks_, &looks})
            for (const QRectF& r : *list)
                repaintSheet(r);
        shownLabelLooks_ = std::move(looks);
    }

    const std::optional<QRectF> band = state_->rubberbandRect();
    if (band != shownRubberband_) {
        for (const auto& r : {shownRubberband_, band})
            if (r)
                repaintSheet(*r);
        shownRubberband_ = band;
    }
    followCompassMarks();
    refreshing_ = false;
    // Once the compass's layer covers the sheet, nothing below it keeps the pointer: the staves take
    // it again from the layer at the next move.
    const bool covers = state_->noteEditModeOn() && state_->noteEntry().compassCursorShown;
    if (covers != compassCovers_) {
        compassCovers_ = covers;
        if (covers && underMouse()) {
            QEvent left(QEvent::Leave);
            QCoreApplication::sendEvent(this, &left);
        }
    }
    // After the refresh: opening the field moves the focus, which may notify again.
    if (labelEditor_)
        labelEditor_->follow();
    if (freeTextLayer_)
        freeTextLayer_->refresh();
    if (freeTextEditor_)
        freeTextEditor_->follow();
}

void SheetPage::followCompassMarks()
{
    const NoteEntryState& notes = state_->noteEntry();
    std::optional<QRectF> glyph;
    if (state_->zeigtKompassGlyph() && notes.compassGlyphPos && notes.staffHoverBars.empty())
        glyph = compassGlyphRect(*notes.compassGlyphPos);
    if (glyph != shownCompassGlyph_) {
        for (const auto& r : {shownCompassGlyph_, glyph})
            if (r)
                repaintSheet(*r, 2);
        shownCompassGlyph_ = glyph;
    }
}

void SheetPage::paintEvent(QPaintEvent* event)
{
    SheetCanvas::paintEvent(event);
    {
        QPainter p(this);
        const QRectF unit = toWidget(QRectF(0, 0, 1, 1));
        p.translate(unit.topLeft());
        p.scale(unit.width(), unit.height());
        const QRectF exposed((QPointF(event->rect().topLeft()) - unit.topLeft()) / unit.width(),
                             QSizeF(event->rect().size()) / unit.width());
        if (markers_)
            markers_->paint(p, exposed);
        form_.paint(p, exposed);
        if (labelEditor_)
            labelEditor_->paint(p, exposed);
        if (tailDrag_)
            tailDrag_->paint(p, exposed);
        if (shownNameFlash_ && nameFlash_ && nameFlash_->flash() && exposed.intersects(*shownNameFlash_))
            paintNoteNameFlash(p, *shownNameFlash_, nameFlash_->flash()->name, nameFlash_->opacity());
        if (shownCompassGlyph_ && shownCompassGlyph_->intersects(exposed))
            paintCompassGlyph(p, shownCompassGlyph_->center(), QvColors::accent());
        if (freeTextEditor_)
            freeTextEditor_->paint(p, exposed);
        if (freeTextLayer_)
            freeTextLayer_->paint(p, exposed);
    }
    if (shownRubberband_) {
        QPainter p(this);
        paintRubberband(p);
    }
}

std::optional<QRectF> SheetPage::nameFlashRect() const
{
    if (!nameFlash_ || !nameFlash_->visible() || printShown())
        return std::nullopt;
    const NoteNameFlash& flash = *nameFlash_->flash();
    const BarElement* bar = page().barElement(flash.bar);
    if (!bar)
        return std::nullopt;
    return noteNameFlashRect(*bar, flash.beat, flash.name);
}

void SheetPage::repaintNameFlash()
{
    const std::optional<QRectF> now = nameFlashRect();
    for (const auto& r : {shownNameFlash_, now})
        if (r)
            repaintSheet(*r);
    shownNameFlash_ = now;
}

void SheetPage::paintRubberband(QPainter& p) const
{
    const QRectF r = toWidget(*shownRubberband_);
    QColor fill = QvColors::accent();
    fill.setAlphaF(0.12f);
    p.fillRect(r, fill);
    p.setPen(QPen(QvColors::accent(), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- Pointer and keys

void SheetPage::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF local = toSheet(e->position());
    if ((e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
        && form_.press(e->button() == Qt::RightButton, local, e->globalPosition())) {
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton && !form_.placing() && page().layout().songHeaderAt(local)) {
        headerPressed_ = true;
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton)
        pointer_.press(SheetPointer::Button::primary, local, e->position(), e->globalPosition());
    else if (e->button() == Qt::RightButton)
        pointer_.press(SheetPointer::Button::secondary, local, e->position(), e->globalPosition());
    e->accept();
}

void SheetPage::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    if (form_.press(false, toSheet(e->position()), e->globalPosition())) {
        e->accept();
        return;
    }
    pointer_.doublePress(toSheet(e->position()), e->globalPosition());
    e->accept();
}

void SheetPage::mouseMoveEvent(QMouseEvent* e)
{
    SheetCanvas::mouseMoveEvent(e);
    state_->kompassCursorSetzen(toSheet(e->position()));
    if (!(e->buttons() & Qt::LeftButton)) {
        form_.hover(toSheet(e->position()));
        hoverButtons(toSheet(e->position()), e->globalPosition());
    }
    else if (form_.move(toSheet(e->position()), e->globalPosition())) {
        if (const std::optional<Qt::CursorShape> grab = form_.sectionCursor(); grab && form_.draggingSection())
            setCursor(*grab);
        return;
    }
    if (e->buttons() & Qt::LeftButton)
        pointer_.move(toSheet(e->position()), e->position(), e->globalPosition());
}

void SheetPage::hoverButtons(QPointF local, QPointF global)
{
    // Note-edit mode hides the pointer over the sheet: the compass glyph or the staff's preview
    // stands in for it.
    if (state_->noteEditModeOn()) {
        setCursor(Qt::BlankCursor);
        return;
    }
    const std::optional<FormCanvas::ButtonHover> over = form_.lineBreakButtonAt(local);
    std::optional<QString> tip;
    std::chrono::milliseconds delay{500};
    if (over) {
        tip = over->tooltip;
    } else if (const free_text_boxes::Badge* badge = free_text_boxes::badgeAt(page().freeTexts(), local)) {
        const QvStrings s(state_->language());
        tip = badge->text == u"?" ? s.tooltipCtBoxHelp() : s.tooltipCtBoxBadge();
        delay = std::chrono::milliseconds(300);
    }
    if (tip != hoveredTip_) {
        hoveredTip_ = tip;
        tooltipWait_.cancel();
        if (shownTooltip_) {
            shownTooltip_.reset();
            QToolTip::hideText();
        }
        if (tip) {
            const QPoint at = global.toPoint();
            tooltipWait_ = inputs_.context->scheduler.after(delay, [this, at] {
                tooltipWait_.release();
                if (!hoveredTip_)
                    return;
                shownTooltip_ = hoveredTip_;
                QToolTip::showText(at, *shownTooltip_, this);
            });
        }
    }
    if (form_.hidesPointer())
        setCursor(Qt::BlankCursor);
    else if (over)
        setCursor(over->enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    else if (manualNotesHints_ && manualNotesHints_->over())
        setCursor(Qt::PointingHandCursor);
    else if (const std::optional<Qt::CursorShape> hand = markers_ ? markers_->cursor() : std::nullopt)
        setCursor(*hand);
    else if (tailTaps_ && tailTaps_->over())
        setCursor(Qt::PointingHandCursor);
    else if (free_text_boxes::boxAt(page().freeTexts(), local))
        setCursor(Qt::PointingHandCursor);
    else if (page().layout().songHeaderAt(local))
        setCursor(Qt::PointingHandCursor);
    else if (const std::optional<Qt::CursorShape> label = form_.sectionCursor())
        setCursor(*label);
    else
        unsetCursor();
}

void SheetPage::mouseReleaseEvent(QMouseEvent* e)
{
    if (std::exchange(headerPressed_, false)) {
        if (e->button() == Qt::LeftButton && page().layout().songHeaderAt(toSheet(e->position())))
            state_->openHeaderSettings();
        e->accept();
        return;
    }
    if (form_.release()) {
        // A dragged label let go: the pointer over it shows the click cursor again.
        hoverButtons(toSheet(e->position()), e->globalPosition());
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton)
        pointer_.release();
    e->accept();
}

void SheetPage::leaveEvent(QEvent* e)
{
    state_->kompassCursorSetzen(std::nullopt);
    form_.leave();
    SheetCanvas::leaveEvent(e);
}

void SheetPage::focusOutEvent(QFocusEvent* e)
{
    // A popup that takes the focus mid-drag ends the drag as a cancel.
    if (pointer_.dragging() && e->reason() != Qt::PopupFocusReason)
        pointer_.cancel();
    // The page hands its focus back after a selection (released, then requested again): a held
    // section label stays held through that.
    const bool handBack = e->reason() == Qt::OtherFocusReason && form_.holdsSectionLabel();
    if (form_.active() && e->reason() != Qt::PopupFocusReason && !handBack)
        form_.cancel();
    SheetCanvas::focusOutEvent(e);
}

void SheetPage::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && pointer_.dragging()) {
        pointer_.cancel();
        e->accept();
        return;
    }
    const KeyStroke stroke = KeyStroke::fromEvent(*e);
    // "?" in compass mode explains the compass; elsewhere it is the window's help key.
    if (state_->sheetKeyHandling(stroke) == SheetKeyHandling::kompassHelp) {
        state_->openKompassHelp();
        e->accept();
        return;
    }
    // The keys known by the character they type come before the key table; "#" only when it found a
    // note or the compass cursor to give an accidental.
    if (state_->sheetKeyHandling(stroke) == SheetKeyHandling::cycleAccidental
        && state_->cycleForcedAccidental()) {
        e->accept();
        return;
    }
    if (state_->handleBarMarkingKey(stroke) || state_->handleShortcut(stroke)) {
        e->accept();
        return;
    }
    if (state_->sheetKeyHandling(stroke) == SheetKeyHandling::deleteKey && state_->handleDeleteKey()) {
        e->accept();
        return;
    }
    // Zoom keys for the workspace, window shortcuts for the window.
    e->ignore();
}

PageHooks sheetPages()
{
    PageHooks hooks;
    hooks.make = [](const SheetPageInputs& inputs, QWidget* parent) { return new SheetPage(inputs, parent); };
    hooks.reconfigure = [](QWidget* page, const SheetPageInputs& inputs) {
        static_cast<SheetPage*>(page)->reconfigure(inputs);
    };
    hooks.place = [](QWidget* page, const PageTransform& t) { static_cast<SheetPage*>(page)->place(t); };
    return hooks;
}
