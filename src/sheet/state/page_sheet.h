#pragma once

#include "base/observable.h"
#include "base/scheduler.h"
#include "base/value.h"
#include "io/file_stamp.h"
#include "model/song.h"
#include "model/transpose.h"
#include "model/vrn_file.h"
#include "settings/app_settings.h"
#include "shell/document_dialogs.h"
#include "shell/document_services.h"
#include "sheet/state/bar_chord_menu_port.h"
#include "sheet/state/bar_edit_ops.h"
#include "sheet/state/bar_view_port.h"
#include "sheet/state/chord_note_ops.h"
#include "sheet/state/document_history.h"
#include "sheet/state/melody_ops.h"
#include "sheet/state/midi_entry.h"
#include "sheet/state/free_text_ops.h"
#include "sheet/state/free_text_port.h"
#include "sheet/state/page_state_members.h"
#include "sheet/layout/rubberband.h"
#include "sheet/state/selection_model.h"
#include "sheet/layout/sheet_geometry.h"
#include "sheet/state/sheet_gesture_port.h"
#include "sheet/state/sheet_keys.h"
#include "sheet/state/sheet_page_port.h"
#include "sheet/state/sheet_pointer_port.h"
#include "sheet/state/sheet_ports.h"
#include "sheet/state/sheet_selection.h"
#include "sheet/state/song_form_ops.h"
#include "sheet/state/song_form_port.h"

#include <QMetaObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

struct BackupWrite;
struct BarMarking;

class AppSettingsController;
class AudioEnginePort;
class BarMutationBus;
class CutModeController;
class DokumentTab;
class MarkerPlaceController;
class MidiInputPort;
class MusicXmlExportBus;
class MusicXmlImportBus;
class NoteEditModeController;
class NotenAblage;
class PdfExportBus;
class PrintModeController;
class SheetPdfExportPort;
class PresetBus;
class QvStrings;
class RecentFilesController;
class SectionModeController;
class SongInfoBus;
class SongIoBus;
class SongToolsBus;
class StatusOverlayController;
class TabAktionBus;
class TextToolController;
class TransposeBus;
class UndoRedoBus;
class VoltaModeController;
class ZoomController;

// A save: Save As asks for a location even where the song has a path; a song without one is asked for
// its location after the first-save question, when announced (never on Save As).
struct SongSave {
    bool saveAs = false;
    bool announceFirstSave = true;
};

// What the workspace hands the sheet page of its tab, renewed whenever the workspace is: the tab's
// controllers and buses, the shared clipboard and recent files, the two values the page writes for
// the tab, callbacks into the workspace, the sheet focus, and the shared engine and MIDI input while
// the tab is the active one.
struct PageSheet {
    double width = 1300.0;
    VoltaModeController* voltaModeController = nullptr;
    SectionModeController* sectionModeController = nullptr;
    TextToolController* textToolController = nullptr;
    NoteEditModeController* noteEditModeController = nullptr;
    MarkerPlaceController* markerPlaceController = nullptr;
    CutModeController* cutModeController = nullptr;
    SongToolsBus* songToolsBus = nullptr;
    UndoRedoBus* undoRedoBus = nullptr;
    std::function<void()> activateTab;
    NotenAblage* notenAblage = nullptr;
    TabAktionBus* tabAktionBus = nullptr;
    PdfExportBus* pdfExportBus = nullptr;
    MusicXmlExportBus* musicXmlExportBus = nullptr;
    MusicXmlImportBus* musicXmlImportBus = nullptr;
    BarMutationBus* barMutationBus = nullptr;
    SongInfoBus* songInfoBus = nullptr;
    SongIoBus* songIoBus = nullptr;
    TransposeBus* transposeBus = nullptr;
    PresetBus* presetBus = nullptr;
    RecentFilesController* recentFiles = nullptr;
    Value<bool>* hasBarSelection = nullptr;
    Value<int>* lineCount = nullptr;
    std::function<void(bool)> setPrintMode;
    std::function<void(bool)> setExportBusy;
    std::function<void(double zoom, bool fitWidth)> applyZoom;
    // The zoom this tab's sheet is shown at: a song file carries it.
    const ZoomController* zoomController = nullptr;
    SheetFocus focusNode;
    AudioEnginePort* audioEngine = nullptr;
    MidiInputPort* midiInput = nullptr;
    const PrintModeController* printModeController = nullptr;

    // The tab's own controllers, buses and values; the rest is left for the caller to fill.
    static PageSheet forTab(DokumentTab& tab);
};

// The program-wide services the page reaches. Status, messages, menus, overlay and keyboard may be
// absent (the page then does without).
struct SheetServices {
    AppSettingsController& settings;
    Scheduler& scheduler;
    StatusOverlayController* status = nullptr;
    MessageBarPort* messages = nullptr;
    SheetMenuPort* menus = nullptr;
    SheetOverlayPort* overlay = nullptr;
    HardwareKeyboardPort* keyboard = nullptr;
    // Dialogs, backup store and presets of the document's life.
    const DocumentServices* documents = nullptr;
    // The capture and writing of the sheet's PDF.
    SheetPdfExportPort* pdfExport = nullptr;
};

// The sheet page of one tab without its views: the only copy of the song, its undo and redo history,
// every selection and the state of the sheet's tools. Every edit goes through its commit. It lives as
// long as its tab, also while the tab is hidden. Views watch changed() (one notification per state
// update) and reach it through the ports it serves (the song form's, the free texts', the sheet
// pointer's, the bar and chord menus', the owning sheet page's; the input models through
// `PageInputPort` and the bars through `PageBarHost`, which it serves with the gestures' and the bar
// views' ports). Its parts reach it through the interfaces it serves, one each, declared in their
// headers.
class PageSheetState final : public Observable,
                             public SongFormPort,
                             public FreeTextPort,
                             public SheetPointerPort,
                             public BarChordMenuPort,
                             public SheetGesturePort,
                             public BarViewPort,
                             public SheetPagePort,
                             private BarEditPage,
                             private SongFormPage,
                             private ChordNotePage,
                             private MelodyPage,
                             private FreeTextPage,
                             private MidiEntryPage {
    Q_OBJECT
public:
    static constexpr int kSheetWidth = 1300;
    static constexpr std::chrono::seconds kSmileyDuration{5};

    PageSheetState(PageSheet config, SheetServices services);
    ~PageSheetState() override;

    // ---- Life cycle
    // Attaches the keyboard handler and the listeners, installs the initial document, runs the first
    // dependency pass and, after the first frames, takes the focus.
    void initState();
    // Runs once after the start and again whenever the settings change.
    void didChangeDependencies();
    // The workspace renewed the page's configuration: listeners move to every object that changed.
    void didUpdateWidget(PageSheet next);
    void dispose();
    bool mounted() const override { return mounted_; }
    const PageSheet& widget() const { return config_; }

    // The view tells the page while it lays out and paints a frame: observable writes wait until after it.
    void setBuildingFrame(bool building) { buildingFrame_ = building; }
    bool buildingFrame() const { return buildingFrame_; }
    // The laid-out geometry of the sheet; null while there is none (pointer handling then does nothing).
    void setGeometry(const SheetGeometry* geometry) { geometry_ = geometry; }
    const SheetGeometry* geometry() const override { return geometry_; }
    // Turns a window position into sheet coordinates; none while the sheet has no laid-out box.
    void setGlobalToSheet(std::function<std::optional<QPointF>(QPointF)> map) { globalToSheet_ = std::move(map); }

    // ---- Document, commit and undo
    const Song& song() const override { return doc_.song(); }
    const SongPtr& songPtr() const override { return doc_.songPtr(); }
    // Replaces the song and publishes the line count: every replacement goes through here. A hidden
    // bar that the new song gives chords or notes shows itself (withFilledHiddenBarsShown).
    void setSong(SongPtr song) override;
    const DocumentHistory& history() const { return doc_; }
    void pushUndo() override;
    // A drag takes its one undo step with its first change of the song, so a drag that changes
    // nothing leaves no step and the tab clean: its start marks the step as due, and every commit of
    // the drag takes it (always: also when none is due, for a drag whose start took none).
    void beginDragUndo() override;
    void takeDragUndo(bool always) override;
    void publishUndoAvailability();
    void publishLineCount() override;
    // The commit of the note editing: the bars replace the song's bars, normalised.
    void commitMultiBarChange(std::vector<BarPtr> bars, int focusBar, bool pushUndo = true) override;
    void commitMultiBarChange(BarList bars, int focusBar, bool pushUndo = true) override;
    // The commit of one bar edited in its view.
    void updateBar(int index, BarPtr bar) override;
    void undo();
    void redo();
    // The song now is what its file holds: the tab is clean, and an undo or redo back to this very
    // song makes it clean again.
    void markClean();
    // Turns the bar into a repeat of the previous bar (emptying its chords) or back; a refusal is
    // told in the hint pill.
    void setBarRepeat(int bar, bool on);
    void toggleBarRepeat(int bar) override;
    // One undo step: the bar gets the section label.
    void placeSectionLabel(int bar, const QString& label) override;
    // The line assembly's record of the display copy handed to a bar view.
    void setBarMemo(int bar, BarMemoEntry entry) { lineAssembly_.barMemo[bar] = std::move(entry); }

    // ---- Selection
    const SheetSelection& selection() const override { return sel_; }
    // The published snapshot, and the model that carries it to the chord views.
    const Value<SelectionState>& selectionNotifier() const { return selectionNotifier_; }
    SelectionModel& selectionModel() { return selectionModel_; }
    // Answers the chord views from the current song.
    CtBoxScope ctBoxScope() const override;
    void publishSelection() override;
    double selectionStartBeatAbs() const;
    std::optional<int> aktuellerTaktIndex() const;
    void clearSelection() override;
    void clearOtherSelections(const ClearOtherSelections& options = {}) override;
    void clearNoteSelectionForChordPath();
    void setSingleSelection(int bar, int chord) override;
    void toggleSelection(int bar, int chord);
    void extendSelectionByBar(int bar, int chord);
    void handleSelectionRequest(int bar, int chord, SelectionMode mode) override;
    void setSelectedVolta(const std::optional<VoltaPair>& pair) override;
    void setSelectedBarline(std::optional<int> bar) override;
    void setSelectedSection(std::optional<int> bar) override;

    // ---- Bar hit tests (sheet coordinates)
    std::optional<int> barIdxAt(QPointF p, double topExtension = 0.0) const override;
    std::optional<int> globalBarIdxAt(QPointF global, double topExtension = 0.0) const override;
    std::optional<int> renderBoxBarHitTest(QPointF p) const override;
    QRectF barRectForIdx(int bar) const override;
    std::optional<QRectF> barRectLocal(int bar) const override;
    std::vector<double> ersatzBarLefts(int line) const;
    bool isOnLeftEdge(int bar, QPointF p) const;
    bool isOnRightEdge(int bar, QPointF p) const;

    // ---- Rubberband and pointer
    const RubberbandState& rubberband() const { return rubber_; }
    std::optional<QRectF> rubberbandRect() const { return rubberband::rect(rubber_); }
    void onRubberbandStart(QPointF local, QPointF global) override;
    void onRubberbandUpdate(QPointF local, QPointF global) override;
    void onRubberbandEnd() override;
    void onRubberbandCancel() override;
    RahmenTreffer rubberbandAuswahlSetzen(const QRectF& rect);
    std::optional<double> balkenUnterkanteLokal(int bar) const;
    bool isInBracketYZone(int bar, QPointF p) const;
    void handleSheetTapDown(QPointF local) override;
    void handleSheetDoubleTapDown(QPointF local, QPointF global) override;
    // Completes when the menu it opened has closed (at once when it opened none).
    Pending<Done> onSheetRightClick(QPointF local, QPointF global) override;
    Pending<Done> showMarkerContextMenu(int bar, MarkerKind kind, QPointF global) override
    {
        return songForm_.showMarkerContextMenu(bar, kind, global);
    }
    void onTaktKlickTasten(const KeyStroke& stroke);
    void onTaktKlick(QPointF local) override;
    // A secondary click on the bar-click layer: selects like a click, then hands the same press on
    // to the sheet below (redeliver) so that its context menu follows on the new selection.
    void onTaktRechtsklick(QPointF local, const std::function<void()>& redeliver) override;
    bool taktKlickBeideGedrueckt() const;
    // The layer that takes Control+Shift bar clicks exists only while no tool or placing mode is on.
    bool barClickLayerAvailable() const override;
    // A tap on the sheet that no tap-down handler took: clears the selections and focuses the sheet.
    void backgroundTap() override;
    const PointerState& pointer() const override { return pointer_; }

    // ---- Keys
    // An inline editor is open: only undo, redo and Escape remain.
    bool blockedForShortcuts() const;
    KeyTable keyTable() const;
    // What the sheet's own key handler makes of a key, and what Delete would look at, in order.
    SheetKeyHandling sheetKeyHandling(const KeyStroke& stroke) const;
    std::vector<DeleteStep> deleteSteps() const override;
    // The key table: true when a shortcut matched and its action ran.
    bool handleShortcut(const KeyStroke& stroke);
    // Carries out an intent; false for the intents whose editing is not part of the page yet.
    bool runIntent(const SheetIntent& intent);
    DeleteContext deleteContext() const;
    EscapeContext escapeContext() const;
    // One step of the Escape cascade.
    void escape();

    // ---- The bar marking, which sets where playback starts
    // Moves the marking to the next markable bar in the direction (−1 or +1), or with `erweitern`
    // extends it from its anchor to that bar; nothing for a song without bars.
    void startTaktVersetzen(int direction, bool erweitern = false);
    // Marks the bars (the focus bar one of them), gives the sheet the keyboard and brings the focus
    // bar into sight, its end edge when going forward, else its start edge.
    void markBars(const BarMarking& marking, bool forward);
    // "<", ">", "≤" and "≥" (Alt+< and Alt+> where the keyboard types no "≤" or "≥"), which the sheet
    // takes before its key table: true when the key moved the marking.
    bool handleBarMarkingKey(const KeyStroke& stroke);
    // How the view brings a bar into sight after the marking moved: moving forward it keeps the
    // bar's end edge in view, moving back its start edge.
    void setRevealBar(std::function<void(int bar, bool forward)> reveal) { revealBar_ = std::move(reveal); }

    // ---- Page services
    void showHintPill(const QString& text, std::chrono::milliseconds dauer = kHintPillDuration) override;
    void showSelectionRequiredHint() override;
    void reclaimSheetFocus() override;
    bool cutMode() const override;
    void setCutMode(bool on);
    void toggleCutMode();
    void exitCutMode() override;
    void cancelAllToolsExceptCut();
    void cancelAllToolsExceptText() override;
    void cancelAllToolsForModal();
    void exitNoteEditMode();
    void exitKompass() override;
    void exitTextTool() override;
    // The text action of the song tools (the text button, the key T): the tool goes on, ending the
    // other placing tools, or off.
    void toggleTextTool() { freeTextOps_.toggleTextTool(); }
    bool textToolActive() const override { return freeTextOps_.textToolActive(); }
    void commitFreeTextEdit() override { freeTextOps_.commitFreeTextEdit(); }
    void cancelFreeTextEdit() override { freeTextOps_.cancelFreeTextEdit(); }
    // The lyrics action (the lyrics button, the key L): the lyrics of the whole song in the lyrics
    // editor; completes when it has closed and what it returned is written into the bars, as one
    // undo step when something changed.
    Pending<Done> openLyricsFlyout();
    void setEditingSection(std::optional<int> bar) override { songForm_.setEditingSection(bar); }
    // The sheet as printed into a PDF (sheet_exports.cpp); completes when the export has ended and
    // the sheet shows its look of before.
    Pending<Done> runPdfExport();
    // The song as a MusicXML file where the user chooses (sheet_exports.cpp); completes when it has
    // been written, refused or cancelled.
    Pending<Done> runMusicXmlExport();
    // A MusicXML or MXL file as a new, unsaved document without a path (sheet_exports.cpp); a file that
    // cannot be read or decoded leaves the document as it was and says why in the message bar. The
    // answer is true once the file has been read and its song is taken, before it is put in place;
    // false when it was refused.
    void runMusicXmlImport(const QString& path, const Pending<bool>& taken);

    // ---- The other families of the state
    const NoteEntryState& noteEntry() const override { return melody_.noteEntry(); }
    const FreeTextState& freeText() const override { return freeTextOps_.freeText(); }
    const ChordEditState& chordEdit() const override { return chordEdit_; }
    const BackupState& backup() const { return backup_; }
    const PlacingState& placing() const override { return songForm_.placing(); }
    const MidiRecordState& midiRecord() const { return midiEntry_.midiRecord(); }
    const PlaybackCursorState& playbackCursor() const { return cursor_; }
    const LineAssemblyState& lineAssembly() const { return lineAssembly_; }
    // Every chord of the song voiced in the settings' style, per bar and chord; none where a chord
    // has no tones or the style is block. Made from the table before an edit: an edit of notes,
    // lyrics or barlines voices nothing anew, a changed chord the bars its voices reach.
    std::shared_ptr<const ChordVoicingTable> chordVoicings() const override;
    const LifeCycleState& lifeCycle() const { return life_; }
    // ---- The document's life: saving, opening, closing, crash backups, presets, transposition
    // (document_io.cpp). The asynchronous ones complete when they have ended, however they ended.
    const std::optional<QString>& filePath() const { return life_.filePath; }
    // Save: without a path (or for Save As) asks for a location, after the first-save question when
    // announced. A second save while one is waiting is ignored.
    Pending<Done> saveSong(SongSave save);
    // Saves as for closing; true when the page is still there and its song is now clean.
    Pending<bool> saveSongConfirm();
    VrnEditorState captureEditorState() const;
    void pushSongInfoToBus();
    // Every build of the page publishes the song's header, layout and file after its frame, so that
    // the bus follows each change of the song, undo and redo included. One push per frame.
    void pushSongInfoAfterFrame();
    std::optional<QString> currentFileBaseName() const;
    static QString suggestedFileName(const QString& title);
    static Song titelOhnePlatzhalter(const Song& song, const std::optional<QString>& path);
    void showSavedConfirmation(const QString& fileName);
    // The song file at the path as the document. The answer (`taken`, returned) is true once the file
    // has been read and is taken, before its song and editor state are put in place; false when it was
    // refused (and the message bar says why).
    Pending<bool> openSongAt(const QString& path, Pending<bool> taken = Pending<bool>());
    // How the volta endings of a song that comes in are closed: a song file's second endings get the
    // double barline that placing one sets; a MusicXML file writes every barline it has, and the
    // song keeps them as written.
    enum class EndingBarlines { closeSecondEndings, asWritten };
    // Another song becomes the document: no history, no selection, clean, the path as given.
    void replaceSong(const Song& song, const std::optional<QString>& path,
                     EndingBarlines endings = EndingBarlines::closeSecondEndings);
    void applyEditorState(const std::optional<VrnEditorState>& state);
    // True to go on replacing the song (clean, Discard, or Save and the save succeeded).
    Pending<bool> confirmDiscardChangesIfDirty();
    Pending<bool> confirmClose(bool fuerTab);
    Pending<QuitChoice> showQuitConfirm(bool fuerTab);
    Pending<Done> openHeaderSettings();
    Pending<Done> openHarmonyAnalysis();
    Pending<Done> openArrangementCheck();
    // The compass help slides ("?" while note-edit mode is on); nothing waits for them.
    void openKompassHelp();
    // The help of a bar's own-notes hint; its "Remove own notes" removes the bar's notes (of the
    // selected bars when the bar is one of them) as one undo step. Completes when it has closed.
    Pending<Done> openManualNotesHelpDialog(int bar);
    void sicherungsTimerStellen(int minutes);
    void zwischenspeichern();
    // Appends a backup operation to this page's queue; completes when it has run.
    Pending<Done> sicherungEinreihen(std::function<Pending<Done>()> operation);
    Pending<Done> sicherungLoeschen();
    void sicherungUebernehmen(const Song& song, const std::optional<VrnEditorState>& state, const QString& id,
                              const std::optional<QString>& formerPath);
    Pending<Done> runSavePreset();
    Pending<Done> runLoadPreset(const QString& path, const std::optional<QString>& fileBookmark,
                                const std::optional<QString>& folderBookmark);
    // A transposition that would carry a pitched note off MIDI's keys is refused as a whole: the message
    // bar says so, and the song, its history, its dirty flag and its part stay (no copy is written).
    void applyTranspose(int semitones);
    void applyTransposeBy(int delta);
    void transposeNotesOctave(int semitones, bool selectionOnly);
    Pending<Done> transposeAndSaveAs(int semitones, const QString& suffix);
    static QString transposedFileName(const QString& title, const QString& suffix);

    // Opening and closing of inline chord editors (the greeting of a bar can show again afterwards).
    void onChordEditingChanged(int bar, int chord, bool editing) override;
    // The start and end of a length or anticipation drag on a chord (ChordNoteOps::setChordResizing).
    void setChordResizing(bool resizing) override { chordNotes_.setChordResizing(resizing); }

    // ---- Editing of bars, lines and the song form
    BarEditOps& barEdit() { return barEdit_; }
    const BarEditOps& barEdit() const { return barEdit_; }
    SongFormOps& songForm() { return songForm_; }
    const SongFormOps& songForm() const { return songForm_; }
    // ---- Editing of chords and notes from the bars
    ChordNoteOps& chordNotes() { return chordNotes_; }
    const ChordNoteOps& chordNotes() const { return chordNotes_; }
    // ---- Writing the melody: note placement, the compass, note keys, accidentals, triplets, bows
    MelodyOps& melody() { return melody_; }
    const MelodyOps& melody() const { return melody_; }
    // ---- Free texts on the sheet
    FreeTextOps& freeTextOps() { return freeTextOps_; }
    const FreeTextOps& freeTextOps() const { return freeTextOps_; }
    // ---- What a MIDI keyboard writes: step time and live recording
    MidiEntryOps& midiEntry() { return midiEntry_; }
    const MidiEntryOps& midiEntry() const { return midiEntry_; }

    // ---- What the views reach through their ports, handed to the parts (page_view_ports.cpp)
    // The song form's views.
    AppLanguage language() const override;
    bool canPullUp(int line) const override;
    bool canPushDown(int line) const override;
    void onVoltaPointerDown(QPointF local) override;
    void onVoltaPointerMove(QPointF local) override;
    void onVoltaPointerUp() override;
    void onSectionPointerDown(QPointF local) override;
    void onSectionPointerMove(QPointF local) override;
    void onMarkerPlacePointerMove(QPointF local) override;
    void onMarkerPlacePointerDown(QPointF local) override;
    void handleVoltaHover(const std::optional<VoltaPair>& pair) override;
    std::optional<VoltaPair> handleVoltaChanged(const VoltaPair& current, const VoltaPair& proposed) override;
    void handleVoltaResizeBegin() override;
    void handleVoltaResizeEnd() override;
    void handleVoltaDelete(const VoltaPair& pair) override;
    void setVoltaPasses(VoltaPassEdit& edit, int passes) override;
    void handleBarlineDelete(int bar) override;
    void setRepeatCount(RepeatCountEdit& edit, int count) override;
    void handleSectionHoverChange(int bar, bool hovering) override;
    void handleSectionDragStart(int bar) override;
    void handleSectionDrag(int bar, QPointF delta, const std::vector<double>& barLefts) override;
    void handleSectionEditSubmit(int bar, const QString& text) override;
    void handleSectionEditCancel(int bar) override;
    void setSectionLabelSize(int bar, SectionLabelSize size) override;
    void handleSectionDelete(int bar) override;
    void setHoveredMarker(int bar, MarkerKind kind, bool hovering) override;
    void pullBarUpToLine(int line) override;
    void pushBarDownFromLine(int line) override;
    // The free texts' views.
    std::optional<QString> freeTextAt(QPointF point) const override;
    QPointF resolveFreeTextPosition(const FreeTextAnnotation& text) const override;
    const QString& editorText() const override;
    void setEditorFocusRequest(std::function<void()> request) override;
    void setEditorText(const QString& text) override;
    void startFreeTextEdit(const QString& id) override;
    void setTextToolCursor(std::optional<QPointF> point) override;
    void onTextToolHover(QPointF point) override;
    void onTextToolTap(QPointF point) override;
    void onTextToolPanStart(QPointF point) override;
    void onTextToolPanUpdate(QPointF movement) override;
    void onTextToolPanEnd() override;
    void onBoxTap(const QString& id) override;
    void onBoxDragStart(const QString& id) override;
    void onBoxDrag(const QString& id, QPointF movement) override;
    Pending<Done> showFreeTextSizeMenu(const QString& id, QPointF global) override;
    // The bar and chord menus' views.
    BarMenuModel barMenuModel(int bar) const override;
    void runBarOp(int bar, BarOp op, int count) override;
    EndInsertTexts endInsertTexts() const override;
    void confirmEndInsert(int lines) override;
    ChordNoteOps::ChordMenuModel chordMenuModel(const ChordMenuPlace& place, bool chordNotesMode) const override;
    void runChordMenuChoice(const ChordMenuPlace& place, ChordAction action) override;
    // The gestures on the bars.
    void handleChordTab(int bar, int chord, bool backwards) override;
    void handleChordArrow(int bar, int chord, bool backwards) override;
    void handleChordVerticalArrow(int bar, int chord, bool up) override;
    void handleChordPreExtensionCycle(int bar, int chord) override;
    void handleChordPreExtensionChange(int bar, int chord, double fraction) override;
    void handleChordSplit(int bar, int chord, double beat) override;
    void handleChordResizeCrossBar(int bar, int chord, double length) override;
    void handleChordAction(int bar, int chord, ChordAction action) override;
    void handleAddManualNote(int bar, Note note) override;
    void handleRemoveManualNoteAt(int bar, double beat) override;
    void handleToggleTieAt(int bar, double beat) override;
    void handleNoteTap(int bar, int noteIdx) override;
    void handleNoteDoubleTap(int bar, int noteIdx) override;
    void handleAutoNoteDoubleTap(int bar, double beat, int staffStep) override;
    void setHoveredNote(int bar, std::optional<int> noteIdx) override;
    void auditionPitch(std::optional<int> midiKey) override;
    void setSelectedMarker(std::optional<MarkerRef> ref) override;
    void handleMarkerDragStart(int bar, MarkerKind kind) override;
    void handleMarkerDragUpdate(int bar, MarkerKind kind, QPointF delta) override;
    void handleMarkerDragEnd(int bar, MarkerKind kind) override;
    // What the bars show and report.
    std::optional<int> cursorAccFuer(int bar, int staffStep, double beat) const override;
    const TupletBuildupController& tupletBuildup() const override;
    std::vector<FreeTextAnchor> buildFreeTextAnchors() const override;
    std::optional<VoltaPreview> voltaPreviewSpan() const override;
    std::vector<VoltaPair> effectiveVoltaPairs() const override;
    void setStaffHovered(int bar, bool inside) override;
    // The sheet page that owns the page (and the free texts' views).
    bool noteEditModeOn() const override;
    bool zeigtKompassGlyph() const override;
    void kompassCursorSetzen(std::optional<QPointF> point) override;
    TupletBuildupController& tupletBuildup() override;
    bool cycleForcedAccidental() override;
    bool handleDeleteKey() override;
    void setFormDialogs(SheetDialogPort* dialogs) override;
    void setFormTextMetrics(const TextMetrics* metrics) override;
    void setFreeTextMetrics(const TextMetrics* metrics) override;
    void setSheetToGlobal(std::function<std::optional<QPointF>(QPointF)> map) override;

private:
    // One step back (or forward) through the history; the selection follows the changed chord.
    void stepHistory(bool forward);
    // The placing tools end together; the callers differ only in which of cut, text and note-edit mode
    // stays on.
    struct ToolsToCancel {
        bool cut = true;
        bool text = true;
        bool noteEdit = true;
    };
    void cancelTools(ToolsToCancel which);
    // Where the engine starts and what it loops: the current bar and the selected bars.
    void publishPlaybackRange();

    enum Listener {
        voltaMode,
        sectionMode,
        textTool,
        noteEditMode,
        cutModeListener,
        markerPlace,
        songTools,
        undoRedo,
        pdfExport,
        musicXmlExport,
        musicXmlImport,
        barMutation,
        songInfo,
        songInfoBackup,
        songIo,
        transpose,
        audioPosition,
        audioState,
        midiMode,
        tabAktion,
        ablage,
        listenerCount,
    };
    // The page's MIDI handlers are recognised by their type, so that a page clears only its own.
    struct MidiStepHandler {
        PageSheetState* page;
        void operator()(int key) const { page->handleMidiStepNote(key); }
    };
    struct MidiRecordOnHandler {
        PageSheetState* page;
        void operator()(double beat, int key) const { page->handleRecordNoteOn(beat, key); }
    };
    struct MidiRecordOffHandler {
        PageSheetState* page;
        void operator()(double beat, int key) const { page->handleRecordNoteOff(beat, key); }
    };

    // One state update: the change, then one notification for the views.
    template <typename F>
    void setState(F&& change)
    {
        change();
        notify();
    }
    // What every part reaches.
    void setState(const std::function<void()>& change) override { setState<const std::function<void()>&>(change); }
    void afterFrame(std::function<void()> fn) override;
    void commitSong(Song next, SongCommit how = {}) override;
    void endDragUndo() override { dragUndoPending_ = false; }
    SheetSelection& sel() override { return sel_; }
    QObject* pageObject() override { return this; }
    AppSettingsController& settings() const override { return services_.settings; }
    QvStrings strings() const override;
    const SheetFocus& focusNode() const override { return config_.focusNode; }
    // What the bar edits reach.
    bool disposed() const override { return disposed_; }
    BarMutationBus* barMutationBus() const override { return config_.barMutationBus; }
    NotenAblage* notenAblage() const override { return config_.notenAblage; }
    MessageBarPort* messages() const override { return services_.messages; }
    void barsShifted(const bar_form::BarShift& shift) override;
    void handOnBarOp(int bar, BarOp op) override;
    // What the song form edits reach.
    VoltaModeController* voltaModeController() const override { return config_.voltaModeController; }
    SectionModeController* sectionModeController() const override { return config_.sectionModeController; }
    MarkerPlaceController* markerPlaceController() const override { return config_.markerPlaceController; }
    SheetMenuPort* menus() const override { return services_.menus; }
    void adjustSong(SongPtr song) override { doc_.adjustSong(std::move(song)); }
    bool handOnDelete(DeleteStep step) override;
    void hintNothingToDeleteAtCursor() override { melody_.hintNothingToDeleteAtCursor(); }
    // What the chord edits reach.
    const PrintModeController* printModeController() const override { return config_.printModeController; }
    ChordEditState& chordEditing() override { return chordEdit_; }
    void handOnBarAction(ChordAction action) override { barEdit_.handleBarAction(action); }
    void handOnBarAction(const std::vector<int>& bars, ChordAction action) override;
    void handOnSlotPaste(int bar, double startBeat, double slotLength) override
    {
        barEdit_.pasteIntoSlot(bar, startBeat, slotLength);
    }
    // What the melody edits reach.
    NoteEditModeController* noteEditModeController() const override { return config_.noteEditModeController; }
    AudioEnginePort* audioEngine() const override { return config_.audioEngine; }
    std::uint64_t historyRevision() const override { return doc_.revision(); }
    bool editingInlineText() const override;
    void cancelToolsForNoteEdit() override { cancelTools({.cut = true, .text = true, .noteEdit = false}); }
    // What the free text edits reach.
    TextToolController* textToolController() const override { return config_.textToolController; }
    // What the MIDI entry reaches.
    MidiInputPort* midiInput() const override { return config_.midiInput; }
    StatusOverlayController* status() const override { return services_.status; }
    bool exchangeEnginePlaying(bool playing) override { return std::exchange(cursor_.enginePlaying, playing); }
    void writeStepTimeNote(int key) override { melody_.handleStepTimeKey(key); }
    BarShowNotation showNotationForContinuation(int bar) override { return melody_.showNotationForContinuation(bar); }

    void writeSelectionSnapshot(SelectionState snapshot);
    void setDirtyFlag(bool dirty);
    void openBarRmkAfterDragSelect();
    void openChordRmkAfterDragSelect();
    void triggerVarnelSmiley();
    // The bar differs from the stored one only by one more chord without text.
    static bool onlyAnEmptyChordAdded(const Bar& old, const Bar& now);
    // The empty chord just added goes again untyped: the song and its history are as before it.
    bool takeBackEmptyChord(int index, const Bar& now);

    // Listeners. Those that only attach here get their work with the Parts that handle their requests.
    void attachListener(Listener which, const QObject* source, void (PageSheetState::*slot)());
    void detachListener(Listener which);
    void attachEngine(AudioEnginePort* engine);
    void detachEngine();
    void attachMidi(MidiInputPort* midi);
    void clearOwnMidiCallbacks(MidiInputPort* midi);
    void onVoltaModeChanged() { songForm_.onVoltaModeChanged(); }
    void onSectionModeChanged() { songForm_.onSectionModeChanged(); }
    void onTextToolChanged() { freeTextOps_.onTextToolChanged(); }
    void onNoteEditModeChanged();
    void onCutModeChanged();
    void onMarkerPlaceChanged() { songForm_.onMarkerPlaceChanged(); }
    void onToolsBusChanged();
    void onUndoRedoBus();
    void onPdfBusChanged();
    void onMusicXmlBusChanged();
    void onMusicXmlImportBusChanged();
    void onBarMutationBusChanged() { barEdit_.onBarMutationBusChanged(); }
    // The bar bus's requests that are no bar edits: barlines, repeats, marks and jumps and "N.C." go to
    // their parts; the start bar steps and the song's dialogs are the page's.
    void runOtherBarIntent(BarMutationIntent intent);
    void onSongInfoBusChanged();
    void onDirtyFuerSicherung();
    void onSongIoBusChanged();
    void onTransposeBusChanged();
    void onAudioPositionChanged() { midiEntry_.onAudioPositionChanged(); }
    void onAudioStateChanged() { midiEntry_.onAudioStateChanged(); }
    void onMidiModeChanged() { midiEntry_.onMidiModeChanged(); }
    void onTabAktion();
    void onAblageChanged() {}
    // The document's life (document_io.cpp).
    void documentDependencies();
    // False after a failure, which the message bar names; `stamp` takes the stamp of the new file.
    bool writeSongFile(const QString& path, const Song& written, std::optional<FileStamp>* stamp = nullptr);
    void showMessageBar(const QString& text, std::chrono::milliseconds duration = kHintPillDuration) override;
    // A file not opened or imported, and why.
    void showRefusal(const QString& text);
    // Tells a backup's write that failed, once until one succeeds again.
    void tellBackupWrite(const BackupWrite& written, const std::optional<QString>& name);
    // Takes the last change of the automatic chord notes back when nothing has changed the song since.
    void takeBackAutoChordNotesChange();
    // Whether shifting by the semitones keeps every pitched note (of the bars given, else of the whole
    // song) on MIDI's keys; when not, the message bar says so.
    bool transpositionFits(std::int64_t semitones, std::optional<std::span<const int>> bars = std::nullopt);
    void handleMidiStepNote(int key) { midiEntry_.handleMidiStepNote(key); }
    void handleRecordNoteOn(double position, int key) { midiEntry_.handleRecordNoteOn(position, key); }
    void handleRecordNoteOff(double position, int key) { midiEntry_.handleRecordNoteOff(position, key); }

    PageSheet config_;
    SheetServices services_;
    bool mounted_ = false;
    bool disposed_ = false;
    bool buildingFrame_ = false;
    // A drag (marker, section label, free text, chord length or anticipation) has begun and not yet
    // taken its one undo step: its first move that changes the song takes it, so a drag that changes
    // nothing leaves no empty step behind.
    bool dragUndoPending_ = false;
    bool songInfoPushPending_ = false;
    const SheetGeometry* geometry_ = nullptr;
    std::function<std::optional<QPointF>(QPointF)> globalToSheet_;
    std::function<void(int bar, bool forward)> revealBar_;

    DocumentHistory doc_;
    // The stepper's clicks and the instrument parts chosen in a row, so that any way there and back
    // gives the song back as it was.
    TranspositionRun transpositionRun_;
    SheetSelection sel_;
    Value<SelectionState> selectionNotifier_{SelectionState{}};
    SelectionModel selectionModel_;
    RubberbandState rubber_;
    ChordEditState chordEdit_;
    BackupState backup_;
    PointerState pointer_;
    PlaybackCursorState cursor_;
    // Mutable for the voicings worked out on demand while the views read the page.
    mutable LineAssemblyState lineAssembly_;
    LifeCycleState life_;

    std::array<QMetaObject::Connection, listenerCount> connections_{};
    QMetaObject::Connection settingsConnection_;
    std::optional<int> keyboardHandler_;
    int nextFrameCallback_ = 0;
    std::map<int, Scheduler::Handle> frameCallbacks_;

    BarEditOps barEdit_{*this};
    SongFormOps songForm_{*this};
    ChordNoteOps chordNotes_{*this};
    MelodyOps melody_{*this};
    FreeTextOps freeTextOps_{*this};
    MidiEntryOps midiEntry_{*this};
};

// The song a new tab starts with: twelve empty 4/4 bars, four to a line, the last ending with a final
// double barline, tempo 120.
Song initialDocument();
