/*
 * Assembles the program's window from menu bar, tool bars, tab strip, sheet area and status bar,
 * and keeps them in step with the shared shell state. User actions go to the state, whose change
 * notices lead to sync(), which matches the sheet workspaces to the tabs, points menus and tool
 * bars at the active tab and ends in relayout(). relayout() derives the geometry from the window
 * size and the state's scale factors. wirePlatform() has to run after construction, because it
 * connects those notices, installs the application-wide event filter and does the first sync. The
 * filter sees keys and clicks ahead of the widgets, while keyPressEvent() gets only what they left
 * unused.
 */
#include "app/window/main_window_view.h"

#include "app/help/help_mode_view.h"
#include "app/help/help_region.h"
#include "app/help/help_views.h"
#include "app/menu/menu_bar.h"
#include "app/toolbar/song_toolbar.h"
#include "app/toolbar/top_toolbar.h"
#include "base/text_metrics.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings.h"
#include "settings/app_settings_controller.h"
#include "settings/app_settings_scope.h"
#include "shell/app_shell_state.h"
#include "app/window/chord_notes_mode_badge.h"
#include "app/window/dokument_tab_leiste.h"
#include "app/window/splash_gate.h"
#include "app/window/status_bar.h"
#include "app/window/window_ports.h"
#include "app/toolbar/tb_controls.h"
#include "theme/qv_colors.h"
#include "update/update_port.h"
#include "widgets/message_bar.h"
#include "widgets/overlay_dialog.h"
#include "widgets/popup_menu.h"
#include "widgets/popup_overlay.h"
#include "widgets/small_controls.h"
#include "widgets/status_pill.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Raises a strip over the siblings that overlap it (but `besides`, which lies over it), unless it lies
// over them already: a raise repaints the whole strip, and the window lays itself out at every change
// of the settings (each note-value key).
void raiseOver(QWidget* strip, const QWidget* besides)
{
    // Qt keeps child widgets in stacking order, so only siblings after the strip can lie over it.
    // The reference is to the live list, which raise() reorders, hence the return straight after
    // it.
    const QObjectList& siblings = strip->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(strip) + 1; i < siblings.size(); ++i) {
        const auto* w = qobject_cast<const QWidget*>(siblings[i]);
        if (w && w != besides && w->isVisible() && w->geometry().intersects(strip->geometry())) {
            strip->raise();
            return;
        }
    }
}

// A null widget gives false, since qobject_cast passes null through. A combo box counts only while
// it is editable, because a plain one takes no typed text.
bool isTextInput(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

} // namespace

// ---- ToolbarSlot ---------------------------------------------------------------------------------

double ToolbarSlot::basis(Kind kind)
{
    // These are heights at scale 1 for the menu bar and the top tool bar, but a width for the song
    // tool bar, which stands upright beside the sheet. relayout() multiplies them by the current
    // factor.
    switch (kind) {
    case Kind::menuBar: return 24.0;
    case Kind::topToolbar: return 54.0;
    case Kind::songToolbar: return 72.0;
    }
    return 0.0;
}

ToolbarSlot::ToolbarSlot(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
}

void ToolbarSlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::barBg());
    p.setPen(QvColors::border());
    // Half a pixel up from the bottom edge is the middle of the last pixel row, so a one-pixel pen
    // stays inside the widget: at height 54 the line runs at 53.5.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

// ---- QvMainWindowView -----------------------------------------------------------------------------

QvMainWindowView::QvMainWindowView(QvAppShellState& state, AppContext& context, PageHooks pages, QWidget* parent)
    : QWidget(parent),
      state_(state),
      context_(context),
      pages_(std::move(pages)),
      top_(new QWidget(this)),
      menuBar_(new QvMenuBar(context, top_)),
      textMetrics_(std::make_unique<QFontTextMetrics>()),
      tabBar_(new DokumentTabLeiste(context,
                                       {[this](int i) { state_.tabWechselnAuf(i); },
                                        [this](int i) { state_.tabSchliessen(i); },
                                        [this](int i, QPoint at) { showTabMenu(i, at); },
                                        [this](QPoint at) { showBarMenu(at); }},
                                       top_)),
      body_(new QWidget(this)),
      sheetArea_(new QWidget(body_)),
      status_(new QvStatusOverlay(context.status, context.scheduler, sheetArea_)),
      topGripStrip_(new QWidget(body_)),
      topGrip_(new QvSizeGrip(QvStrings(context.settings.settings().language).sizeGripTooltip(),
                              {[this] {
                                   // The drag starts from the height really on screen. Before the
                                   // first layout there is none, and the state gets an empty value
                                   // instead of a zero to scale from.
                                   state_.obenZiehenStart(top_->height() > 0 ? std::optional<double>(top_->height())
                                                                             : std::nullopt);
                               },
                               [this](double d) { state_.obenZiehen(d); }, [this] { state_.obenZiehenEnde(); },
                               [this] { state_.obenNormal(); }},
                              false, topGripStrip_)),
      songGripStrip_(new QWidget(body_)),
      songGrip_(new QvSizeGrip(QvStrings(context.settings.settings().language).sizeGripTooltip(),
                               {[this] {
                                    // songToolbar_ is assigned only in the constructor body, after
                                    // this lambda is made. That works because the lambda reads the
                                    // member when a drag starts, not when it is created.
                                    state_.stZiehenStart(songToolbar_->width() > 0
                                                             ? std::optional<double>(songToolbar_->width())
                                                             : std::nullopt);
                                },
                                [this](double d) { state_.stZiehen(d); }, [this] { state_.stZiehenEnde(); },
                                [this] { state_.stNormal(); }},
                               true, songGripStrip_)),
      statusBar_(new QvStatusBar(this)),
      overlay_(new QvWindowOverlay(context.scheduler, this)),
      helpFrames_(new HelpFrameLayer(state.help(), context.scheduler, this)),
      helpMarker_(new HelpMarker(state.help(), *helpFrames_,
                                 QvStrings(context.settings.settings().language).helpDragHint(),
                                 [this](const QString& id) { state_.showHelp(id); }, sheetArea_)),
      messageBar_(new QvMessageBar(context.scheduler, this)),
      messages_(std::make_unique<QvMessageBarPort>(messageBar_))
{
    // The window's own focus: it takes the keys that no view below used, when it is given them. A
    // click never gives them: a press on a bar, a menu title or a tool that takes no focus itself
    // leaves the keys where they were (mostly the sheet), so that the popup it opens hands them back
    // there when it closes.
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer erases the window's background before painting; the areas in it have to cover
    // it themselves.
    setAttribute(Qt::WA_NoSystemBackground);
    topGripStrip_->setAutoFillBackground(true);
    topGripStrip_->hide();
    songGripStrip_->hide();
    // The status overlay floats above the sheet, so clicks on it must fall through to the notes
    // below.
    status_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The top tool bar works on the active tab; the shell hands it over at every sync.
    QvTopToolbar::Config bar;
    bar.help = &state_.help();
    bar.shared.settings = &context_.settings;
    bar.shared.engine = &state_.engine();
    bar.shared.midi = &state_.midi();
    bar.shared.dialogs = &state_.dialogs();
    // The tool bar gets a bare pointer; the window keeps ownership of the metrics object, which
    // the initializer list has already made.
    bar.shared.metrics = textMetrics_.get();
    bar.shared.openInstrumentPicker = [this] { state_.openInstrumentPicker(); };
    bar.naturalWidth = &state_.ttBreite();
    // When a tool is done with the keyboard it goes back to the visible sheet page, unless a
    // dialog or popup is up at that moment.
    bar.unfocus = [this] { handKeyboardToSheet(); };
    topToolbar_ = new QvTopToolbar(context_, std::move(bar), top_);
    topToolbar_->setTab(TopToolbarTab::of(state_.aktiv()));
    // The song tool bar likewise; it reports its natural height for the window's scaling.
    QvSongToolbar::Config songBar;
    songBar.help = &state_.help();
    songBar.shared.settings = &context_.settings;
    songBar.shared.dialogs = &state_.dialogs();
    songBar.shared.midi = &state_.midi();
    songBar.shared.showMessage = [this](const QString& text, std::chrono::milliseconds duration) {
        messageBar_->showMessage(text, duration, false);
    };
    songBar.naturalHeight = &state_.stHoehe();
    songToolbar_ = new QvSongToolbar(context_, std::move(songBar), body_);
    songToolbar_->setTab(SongToolbarTab::of(state_.aktiv()));
    // It is the last child made in the body and would start on top of its siblings. At the bottom,
    // it cannot cover the grip strips or the sheet.
    songToolbar_->lower();
    // The areas of the window that help mode explains and the tour points at.
    new HelpRegion(&state_.help(), QStringLiteral("tt"), topToolbar_);
    new HelpRegion(&state_.help(), QStringLiteral("st"), songToolbar_);
    new HelpRegion(&state_.help(), QStringLiteral("sheet"), sheetArea_);
    // Turning help mode on or off can show the frame layer, which relayout() then sizes and raises
    // over the window.
    connect(&state_.help(), &Observable::changed, this, [this] { relayout(); });
    // Alt with a menu's letter leaves the menus shut while something else lies over the window.
    menuBar_->setBlocked([this] { return dialogOnTop(); });
    // The window has no click focus, but setFocus() from code still works, so the menu bar can
    // hand the keys here. A hidden window is left out.
    menuBar_->setFocusHome([this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}

QvMainWindowView::~QvMainWindowView()
{
    // Deleting the pages below can send events through the application, and those must not come
    // back to a window that is half taken down.
    qApp->removeEventFilter(this);
    // The sheet pages reach the message bar's port, which goes with this object's members: they go
    // first.
    qDeleteAll(sheetArea_->findChildren<QvWorkspace*>(Qt::FindDirectChildrenOnly));
}

void QvMainWindowView::wirePlatform()
{
    // These functions are stored in the shell state, not in this view. Each one that needs the
    // window therefore holds a guarded pointer and checks it at the call, so a late call finds
    // null instead of a destroyed window.
    AppShellPlatform& p = state_.shellPlatform();
    QPointer<QvMainWindowView> self(this);
    // With the window gone the answer is an already completed result, so that whoever waits for
    // the splash goes on instead of waiting for good.
    p.splashDone = [self] { return self ? SplashDoneScope::of(self) : Pending<Done>::completed({}); };
    p.firstFramePainted = [self] { return self ? SplashDoneScope::firstFrameOf(self) : Pending<Done>::completed({}); };
    // A message of the start (a file given on the command line that cannot be opened) would pass
    // unseen under the splash: it waits until the window shows.
    messageBar_->waitUntilSeen(p.splashDone);
    p.dialogOnTop = [self] { return self && self->dialogOnTop(); };
    p.queryKeyboard = [] { return std::optional<Qt::KeyboardModifiers>(QGuiApplication::queryKeyboardModifiers()); };
    // Makes up a key release for the widget that has the focus now, with the modifiers as the
    // keyboard reports them at this moment. Without a focus widget nothing is sent.
    p.deliverRelease = [](int key) {
        if (QWidget* w = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, key, QGuiApplication::queryKeyboardModifiers());
            QCoreApplication::sendEvent(w, &release);
        }
    };
    p.showWindowMessage = [self](const WindowMessage& m) {
        if (self)
            self->messageBar_->showMessage(m.text, m.dauer, false, m.aktion.value_or(QString()), m.onAction);
    };
    p.hideWindowMessage = [self] {
        if (self)
            self->messageBar_->hideMessage();
    };
    p.quitApp = [] { QCoreApplication::quit(); };
    p.showInstrumentMenu = [self](const std::vector<InstrumentEntry>& rows, double scale) {
        return self ? self->openInstrumentMenu(rows, scale) : Pending<std::optional<int>>::completed(std::nullopt);
    };
    connect(&state_, &Observable::changed, this, [this] { sync(); });
    // The next note's value and triplet entry change at every note-entry key, and nothing the window
    // lays out or starts shows them: such a key leaves the window as it is.
    connect(&context_.settings, &Observable::changed, this,
            [this, followed = withoutNextNote(context_.settings.settings())]() mutable {
                // The settings are compared with the next-note fields taken out. The lambda keeps
                // the last compared copy in its own captured variable, so a run of note-entry keys
                // costs one comparison each and no sync.
                AppSettings now = withoutNextNote(context_.settings.settings());
                if (now == followed)
                    return;
                // The copy is stored before the sync, so a settings notice raised during it is
                // compared with the new values and not with the old ones.
                followed = std::move(now);
                state_.checkDependencies();
                sync();
            });
    // Installed on the application object, the filter is offered events for all windows of the
    // program, which is why eventFilter() sorts them by receiver.
    qApp->installEventFilter(this);
    // Key releases that happen while another program is in front never arrive here, so the
    // held-key state is checked again at each switch.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { state_.tastenZustandPruefen(false); });
    sync();
    setFocus(Qt::OtherFocusReason);
}

bool QvMainWindowView::isTextInputFocused()
{
    // Looks both ways from the focus widget. Upwards it finds the field whose inner part has the
    // focus, such as the line edit inside a spin box; downwards it finds a visible field inside a
    // focused container.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const QWidget* w = focus; w; w = w->parentWidget()) {
        if (isTextInput(w))
            return true;
    }
    for (const QWidget* child : focus->findChildren<QWidget*>()) {
        if (child->isVisible() && isTextInput(child))
            return true;
    }
    return false;
}

bool QvMainWindowView::dialogOnTop() const
{
    return dialogCovers(this);
}

bool QvMainWindowView::dialogCovers(const QWidget* w)
{
    if (!w)
        return false;
    // Checks Qt's own modal and popup windows first, then the dialogs, help views and popups drawn
    // inside the window, which Qt does not know as separate windows.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || QvOverlayDialog::anyOpen(w))
        return true;
    return HelpViews::overlayOpen(w->window()) || qvPopupOpenOver(w);
}

QvWorkspace* QvMainWindowView::workspaceOf(const DokumentTab* tab) const
{
    // Uses find() and not the index operator, which would add an empty entry for an unknown tab.
    // The result can also be null for a known tab whose workspace has been destroyed, as the map
    // holds guarded pointers.
    const auto it = workspaces_.find(tab);
    return it == workspaces_.end() ? nullptr : it->second.data();
}

QvWorkspace* QvMainWindowView::activeWorkspace() const
{
    return workspaceOf(&state_.aktiv());
}

void QvMainWindowView::handKeyboardToSheet()
{
    // A dialog or a list that the control opened keeps the keyboard.
    if (dialogOnTop())
        return;
    // The page may be absent, or not visible yet while its window is hidden. In both cases the
    // window takes the keys itself, so that keyPressEvent() still receives the shortcuts.
    const QvWorkspace* workspace = activeWorkspace();
    QWidget* page = workspace ? workspace->page() : nullptr;
    if (page && page->isVisible())
        page->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

int QvMainWindowView::topBlockHeight() const
{
    return top_->height();
}

void QvMainWindowView::sync()
{
    // The calls below change the state and can make it notify, which would lead straight back
    // here. The flag turns such a nested call into a no-op, and it must be cleared on the way out
    // or later changes would be ignored.
    if (syncing_ || state_.disposed())
        return;
    syncing_ = true;
    // The width comes first because the top block's scale depends on it, and the tab strip reads
    // that scale a few steps further down.
    state_.setWindowWidth(width());
    state_.applyAudioSettings();
    syncWorkspaces();
    tabBar_->setScale(state_.obenFaktor());
    helpMarker_->setHint(QvStrings(context_.settings.settings().language).helpDragHint());
    tabBar_->setTabs(state_.tabs(), state_.aktiverTab());
    syncMenuBar();
    DokumentTab& active = state_.aktiv();
    topToolbar_->setTab(TopToolbarTab::of(active));
    songToolbar_->setTab(SongToolbarTab::of(active));
    // The badge is bound to one tab's mode when it is made, so a change of tab needs a new one.
    // Deleting the old one is harmless at the first sync, when it is still null.
    if (badgeTab_ != &active) {
        delete badge_;
        badge_ = new ChordNotesModeBadge(active.chordNotesMode, AppSettingsScope(context_.settings), sheetArea_);
        badgeTab_ = &active;
    }
    // Comes last, since the tab strip's height hint and the new badge's size go into the layout.
    relayout();
    syncing_ = false;
}

void QvMainWindowView::syncWorkspaces()
{
    // A tab made for a file has its sheet, which reads the file, but shows nothing until it has it.
    std::vector<std::shared_ptr<DokumentTab>> tabs = state_.tabs();
    const auto& incoming = state_.incomingTabs();
    tabs.insert(tabs.end(), incoming.begin(), incoming.end());
    // First drops the workspaces whose tab is gone, then makes or updates one for each tab left.
    // The tab pointers are map keys and are only compared here, so an entry can outlive its tab
    // until this pass.
    for (auto it = workspaces_.begin(); it != workspaces_.end();) {
        const bool open = std::any_of(tabs.begin(), tabs.end(), [&](const auto& t) { return t.get() == it->first; });
        if (open) {
            ++it;
            continue;
        }
        // The tab's views go in a later turn of the event loop: the close may have been answered
        // from inside its own sheet.
        if (it->second) {
            // Hidden at once, because deleteLater() leaves the widget alive until the event loop
            // runs again and the closed sheet would stay on screen until then.
            it->second->hide();
            it->second->deleteLater();
        }
        // erase() returns the next entry, so the loop moves on without touching the removed one.
        it = workspaces_.erase(it);
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        // The active index counts within the open tabs, and the incoming ones were appended behind
        // them. With 3 open and 1 incoming, the incoming tab has index 3 and cannot match an
        // active index of 0 to 2.
        const bool active = int(i) == state_.aktiverTab();
        const DokumentTab* key = tabs[i].get();
        SheetPageInputs inputs;
        inputs.tab = tabs[i];
        inputs.isActive = active;
        inputs.presetBus = &state_.presetBus();
        inputs.recentFiles = &state_.recentFiles();
        inputs.notenAblage = &state_.ablage();
        inputs.diatonicPeek = &state_.diatonicPeek();
        inputs.activateTab = [this, key] { state_.tabNachVorn(key); };
        // Only the active sheet gets the audio engine and the MIDI input. At a change of tab the
        // old sheet receives null for both in the same pass, so two sheets never hold them after
        // it.
        inputs.audioEngine = active ? &state_.engine() : nullptr;
        inputs.midiInput = active ? &state_.midi() : nullptr;
        inputs.documents = state_.documents();
        inputs.messages = messages_.get();
        inputs.overlay = overlay_;
        inputs.help = &state_.help();
        // The index operator adds an empty pointer for a new tab, and a workspace destroyed
        // elsewhere reads as null too, so both cases lead to a fresh workspace.
        QPointer<QvWorkspace>& ws = workspaces_[key];
        if (!ws) {
            ws = new QvWorkspace(context_, pages_, std::move(inputs), sheetArea_);
            // A new sheet gets its size and covered top here so that it is not shown at a default
            // size before relayout() runs.
            ws->setGeometry(sheetArea_->rect());
            ws->setCoveredTop(sheetCoveredTop());
        } else {
            ws->setInputs(std::move(inputs));
        }
        ws->setVisible(active);
    }
}

void QvMainWindowView::syncMenuBar()
{
    const std::shared_ptr<DokumentTab>& active = state_.tabs()[size_t(state_.aktiverTab())];
    // The inputs point into the active tab, so they are renewed when another tab becomes active
    // and left alone otherwise. The weak pointer does not keep a closed tab alive; once that tab
    // is gone it locks to null, which differs from the active tab and forces the renewal.
    if (menuTab_.lock() == active)
        return;
    menuTab_ = active;
    DokumentTab& tab = *active;
    QvAppShellState* state = &state_;
    MenuBarInputs in;
    in.updateController = state_.update();
    in.onUpdate = [state](bool pruefen) { state->updateOeffnen(pruefen); };
    in.onReverb = [state] { state->openReverbDialog(); };
    in.onToolbarsFit = [state] { state->toolbarsAnpassen(); };
    in.onToolbarsReset = [state] { state->toolbarsZuruecksetzen(); };
    in.onNewSong = [state] { state->neuerSong(); };
    in.onOpenFile = [state] { state->dateiWaehlenUndOeffnen(); };
    in.onOpenRecent = [state](const QString& path) { state->dateiInTabOeffnen(path); };
    in.onImportMusicXml = [state] { state->musicXmlImportieren(); };
    in.onLoadPreset = [state](const QString& path, const std::optional<QString>& bookmark) {
        state->presetLaden(path, bookmark);
    };
    in.onSavePreset = [state] { state->presetSpeichern(); };
    in.onLoadExample = [state](const ExampleSong& example) { state->beispielLaden(example); };
    // As the window's close button: every tab is asked, and the first refusal keeps the program.
    QPointer<QvMainWindowView> self(this);
    in.onQuit = [self] {
        if (self)
            self->window()->close();
    };
    in.helpController = &state_.help();
    in.dialogs = &state_.dialogs();
    in.transposeBus = &tab.transposeBus;
    in.pdfExportBus = &tab.pdfExportBus;
    in.musicXmlExportBus = &tab.musicXmlExportBus;
    in.printModeController = &tab.printModeController;
    in.midiInput = &state_.midi();
    in.audioExportBus = &state_.audioExportBus();
    in.hasBarSelection = &tab.hasBarSelection;
    in.barMutationBus = &tab.barMutationBus;
    in.songInfoBus = &tab.songInfoBus;
    in.songIoBus = &tab.songIoBus;
    in.recentFiles = &state_.recentFiles();
    in.presetBus = &state_.presetBus();
    menuBar_->setInputs(std::move(in));
    // The icon shows while the update checks hold a newer build.
    UpdatePort* update = state_.update();
    // Asked anew at each call, as the update information can arrive long after the menu bar was
    // set up. A null port means no offer.
    menuBar_->setUpdateOffered([update] { return update && update->info().has_value(); });
}

int QvMainWindowView::sheetCoveredTop() const
{
    // isHidden() tells whether the strip itself was hidden. isVisible() would also be false while
    // the whole window is not shown yet, and the sheets would then start without room for the
    // grip.
    return topGripStrip_->isHidden() ? 0 : topGripStrip_->height();
}

void QvMainWindowView::relayout()
{
    const int w = width();
    const int h = height();
    state_.setWindowWidth(w);
    const double topFactor = state_.obenFaktor();
    // Each bar is rounded by itself and the body takes what remains, so no gap opens between them.
    // At factor 1.25 the menu bar gets 30 pixels, and the top tool bar 67.5, rounded to 68,
    // starting at y 30.
    const int menuH = int(std::lround(ToolbarSlot::basis(ToolbarSlot::Kind::menuBar) * topFactor));
    const int ttH = int(std::lround(ToolbarSlot::basis(ToolbarSlot::Kind::topToolbar) * topFactor));
    const int tabH = tabBar_->sizeHint().height();
    menuBar_->setScale(topFactor);
    menuBar_->setGeometry(0, 0, w, menuH);
    topToolbar_->setScale(topFactor);
    topToolbar_->setGeometry(0, menuH, w, ttH);
    tabBar_->setGeometry(0, menuH + ttH, w, tabH);
    const int topH = menuH + ttH + tabH;
    top_->setGeometry(0, 0, w, topH);

    statusBar_->setGeometry(0, h - QvStatusBar::barHeight, w, QvStatusBar::barHeight);
    // A window shorter than its bars would give a negative height; the body then gets zero.
    const int bodyH = std::max(0, h - topH - QvStatusBar::barHeight);
    body_->setGeometry(0, topH, w, bodyH);
    state_.setStVerfuegbar(bodyH);
    // The song tool bar's scale follows from the body height, so the top block has to be measured
    // first. A factor of 1.5 makes it 72 × 1.5 = 108 pixels wide, and the sheet starts at x 108.
    const double st = state_.stFaktor(bodyH);
    const int stW = int(std::lround(ToolbarSlot::basis(ToolbarSlot::Kind::songToolbar) * st));
    songToolbar_->setScale(st);
    songToolbar_->setGeometry(0, 0, stW, bodyH);
    sheetArea_->setGeometry(stW, 0, std::max(0, w - stW), bodyH);
    for (auto& [tab, ws] : workspaces_) {
        if (ws)
            ws->setGeometry(sheetArea_->rect());
    }
    // Status and badge share the corner 12 pixels in from the sheet's edge. The badge is raised
    // second and so lies over the status where they meet.
    status_->setGeometry(QRect(QPoint(12, 12), status_->sizeHint()));
    status_->raise();
    if (badge_) {
        badge_->setGeometry(QRect(QPoint(12, 12), badge_->sizeHint()));
        badge_->raise();
    }

    helpMarker_->move(4, 4);
    helpMarker_->raise();

    // Over everything else: the frames of help mode, the overlay, and above it the message bar.
    helpFrames_->setGeometry(rect());
    if (helpFrames_->isVisible())
        helpFrames_->raise();
    overlay_->setGeometry(rect());
    if (overlay_->isVisible())
        overlay_->raise();
    messageBar_->placeAtBottom();

    QPalette pal = topGripStrip_->palette();
    pal.setColor(QPalette::Window, QvColors::workBg());
    topGripStrip_->setPalette(pal);
    // The grip appears only when the block can grow beyond its normal size. The small margin keeps
    // a maximum of 1 that rounding has pushed slightly over from showing a grip with nothing to
    // drag.
    const bool topGrip = state_.obenMax() > 1.001;
    topGripStrip_->setVisible(topGrip);
    if (topGrip) {
        const QSize g = topGrip_->sizeHint();
        topGripStrip_->setGeometry(stW, 0, std::max(0, w - stW), g.height());
        topGrip_->setGeometry((topGripStrip_->width() - g.width()) / 2, 0, g.width(), g.height());
        // Both strips start at the sheet's top left corner and overlap there. The song strip is
        // named as the one allowed on top; otherwise the two would raise themselves over each
        // other at every layout.
        raiseOver(topGripStrip_, songGripStrip_);
    }
    // Must follow the change of the strip's visibility above, from which the covered height is
    // read.
    for (auto& [tab, ws] : workspaces_)
        if (ws)
            ws->setCoveredTop(sheetCoveredTop());
    const bool songGrip = state_.stMax(bodyH) > 1.001;
    songGripStrip_->setVisible(songGrip);
    if (songGrip) {
        const QSize g = songGrip_->sizeHint();
        songGripStrip_->setGeometry(stW, 0, g.width(), bodyH);
        songGrip_->setGeometry(0, (bodyH - g.height()) / 2, g.width(), g.height());
        raiseOver(songGripStrip_, nullptr);
    }
}

void QvMainWindowView::resizeEvent(QResizeEvent*)
{
    // The width decides the top block's largest scale, which decides the heights.
    state_.setWindowWidth(width());
    relayout();
}

void QvMainWindowView::keyPressEvent(QKeyEvent* e)
{
    // Help mode is asked before the shortcuts, so it can claim a key that also has a window
    // action. Auto-repeat is kept from it, so a held key counts once.
    if (!e->isAutoRepeat() && state_.helpKey(e->key(), e->text())) {
        e->accept();
        return;
    }
    const auto intent = windowIntentFor(e->key(), e->modifiers());
    if (intent && state_.windowAction(*intent, isTextInputFocused())) {
        e->accept();
        return;
    }
    // An ignored key event travels on to the parent widget, so a key the window has no use for is
    // not lost.
    e->ignore();
}

bool QvMainWindowView::eventFilter(QObject* watched, QEvent* e)
{
    // Every event passes its window first: seen there, each is seen once.
    if (!watched->isWindowType() || state_.disposed())
        return false;
    // Returning true ends the event here, before any widget sees it; the cases that return false
    // or break only observe it.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        // Auto-repeat is tested first because Qt sends repeats as ordinary press and release
        // events. A held key thus gives one down, then repeats, then one up at the real release.
        const KeyKind kind = k->isAutoRepeat()                 ? KeyKind::repeat
                               : e->type() == QEvent::KeyPress ? KeyKind::down
                                                               : KeyKind::up;
        return state_.handleChordNotesModeKey({k->key(), kind, k->modifiers()}, isTextInputFocused());
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (helpClick(watched, static_cast<QMouseEvent*>(e)))
            return true;
        state_.tastenZustandPruefen(false);
        break;
    case QEvent::MouseButtonRelease:
        // Waits until the last button is up. If left and right are both held after a help click,
        // the first release passes and the second, with no button left, is swallowed and settles
        // the debt.
        if (helpReleaseOwed_ && static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) {
            helpReleaseOwed_ = false;
            return true;
        }
        break;
    case QEvent::MouseMove: state_.tastenZustandPruefen(true); break;
    default: break;
    }
    return false;
}

bool QvMainWindowView::helpClick(QObject* watched, QMouseEvent* e)
{
    // The target areas are looked up with the event's position, which is relative to the window it
    // was sent to. Clicks in other windows of the program, or under a dialog, therefore stay out.
    if (!state_.help().active() || watched != window()->windowHandle() || dialogOnTop())
        return false;
    // The marker is dragged from inside the sheet's frame: its press is its own.
    const QPointF at = e->position();
    if (QWidget* under = window()->childAt(at.toPoint());
        under && (under == helpMarker_ || helpMarker_->isAncestorOf(under)))
        return false;
    const std::optional<HelpDropTarget> target = state_.help().dropTargetAt(at);
    if (!target)
        return false;
    // The control under the frame never sees the click: the press, and the release after it.
    helpReleaseOwed_ = true;
    // Any button over a target is swallowed, but only the left one opens its help.
    if (e->button() == Qt::LeftButton)
        state_.showHelp(target->id);
    return true;
}

bool QvMainWindowView::mayClose(QCloseEvent* event)
{
    // Closing takes two rounds. The first refuses the event and asks the tabs; if all agree, the
    // flag is set and a second close is started, which passes here at once.
    if (mayClose_)
        return true;
    event->ignore();
    // While the question is open, further close requests are refused without asking again, so
    // repeated clicks on the close button do not stack up dialogs.
    if (closeQuestion_)
        return false;
    closeQuestion_ = true;
    QPointer<QvMainWindowView> self(this);
    state_.alleTabsDuerfenSchliessen().then([self](bool allMayClose) {
        if (!self)
            return;
        // Cleared whatever the answer, so that after a refusal the next attempt to close asks
        // again.
        self->closeQuestion_ = false;
        if (!allMayClose)
            return;
        self->mayClose_ = true;
        // The close runs from the scheduler and not inside the answer's callback, so the code that
        // delivered the answer can finish before the window starts to go. The pointer is checked
        // again since the window may vanish in between.
        self->context_.scheduler
            .after(Scheduler::Duration(0),
                   [self] {
                       if (self)
                           self->window()->close();
                   })
            .release();
    });
    return false;
}

void QvMainWindowView::showTabMenu(int index, QPoint globalPos)
{
    std::vector<QvMenuEntry<TabMenueWahl>> entries;
    for (const TabMenuEntry& e : state_.tabMenu()) {
        QvMenuEntry<TabMenueWahl> entry;
        entry.value = e.wahl;
        entry.label = e.label;
        entry.enabled = e.enabled;
        entries.push_back(entry);
    }
    // The index comes from the tab strip and is checked before it is used to fetch the tab.
    if (index < 0 || index >= int(state_.tabs().size()))
        return;
    QvPopupOptions<TabMenueWahl> options;
    options.scale = state_.obenFaktor();
    // This bare pointer serves only as an identity and is never followed, as the tab may be closed
    // while the menu is open.
    const DokumentTab* tab = state_.tabs()[size_t(index)].get();
    QPointer<QvMainWindowView> self(this);
    QvPopupMenu::show(QvPopupContext(this, context_.scheduler, context_.settings.settings().language), entries,
                      QPointF(window()->mapFromGlobal(globalPos)), QvSurface::chrome(), options)
        .then([self, tab](const std::optional<TabMenueWahl>& wahl) {
            if (!self || !wahl)
                return;
            // The menu was open for a while: the tab is found again by itself.
            const auto& tabs = self->state_.tabs();
            // Indices can shift while the menu is open: if tab 0 closes, the tab clicked as 2 is
            // now 1. If the tab itself is gone, no entry matches and the choice is dropped.
            for (size_t i = 0; i < tabs.size(); ++i) {
                if (tabs[i].get() == tab)
                    self->state_.tabMenuChosen(int(i), *wahl);
            }
        });
}

void QvMainWindowView::showBarMenu(QPoint globalPos)
{
    const std::vector<TabBarMenuEntry> rows = state_.tabBarMenu();
    std::vector<QvMenuEntry<int>> entries;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].divider) {
            entries.push_back(QvMenuEntry<int>::divider());
            continue;
        }
        QvMenuEntry<int> entry;
        // The value is the row's index with dividers counted. For an entry, a divider and a second
        // entry, the second one carries 2, which leads back to the right row in the captured copy.
        entry.value = int(i);
        entry.label = rows[i].label;
        entry.shortcut = rows[i].shortcut;
        entries.push_back(entry);
    }
    QvPopupOptions<int> options;
    options.scale = state_.obenFaktor();
    QPointer<QvMainWindowView> self(this);
    QvPopupMenu::show(QvPopupContext(this, context_.scheduler, context_.settings.settings().language), entries,
                      QPointF(window()->mapFromGlobal(globalPos)), QvSurface::chrome(), options)
        .then([self, rows](const std::optional<int>& i) {
            if (self && i)
                self->state_.tabBarMenuChosen(rows[size_t(*i)]);
        });
}

Pending<std::optional<int>> QvMainWindowView::openInstrumentMenu(const std::vector<InstrumentEntry>& rows,
                                                                  double scale)
{
    const TbSpecControl* button = topToolbar_->instrumentButton();
    // Without a button on screen there is nothing to hang the menu on, and the caller gets the
    // same empty answer as for a menu closed without a choice.
    if (!button || !button->isVisible() || button->width() <= 0)
        return Pending<std::optional<int>>::completed(std::nullopt);
    std::vector<QvMenuEntry<int>> entries;
    for (const InstrumentEntry& row : rows) {
        QvMenuEntry<int> entry;
        // The answer is the program number of the chosen row, not its position in the list.
        entry.value = row.program;
        entry.label = row.label;
        entry.checked = row.picked;
        entry.height = 30.0;
        entries.push_back(entry);
    }
    QvPopupOptions<int> options;
    options.scale = scale;
    // The menu opens at the button's lower left corner, in window coordinates, with a gap that
    // grows with the scale: 4 pixels at 1, 6 at 1.5.
    const QPointF at = QPointF(button->mapTo(window(), QPoint(0, button->height()))) + QPointF(0.0, 4.0 * scale);
    return QvPopupMenu::show(QvPopupContext(this, context_.scheduler, context_.settings.settings().language), entries,
                             at, QvSurface::chrome(), options);
}
