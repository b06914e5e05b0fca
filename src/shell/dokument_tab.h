#pragma once

#include "base/scheduler.h"
#include "base/value.h"
#include "shell/bar_mutation_bus.h"
#include "shell/chord_notes_mode.h"
#include "shell/cut_mode_controller.h"
#include "shell/in_place_edits.h"
#include "shell/marker_place_controller.h"
#include "shell/musicxml_export_bus.h"
#include "shell/musicxml_import_bus.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/pdf_export_bus.h"
#include "shell/print_mode_controller.h"
#include "shell/section_mode_controller.h"
#include "shell/song_info_bus.h"
#include "shell/song_io_bus.h"
#include "shell/song_tools_bus.h"
#include "shell/tab_aktion_bus.h"
#include "shell/text_tool_controller.h"
#include "shell/transpose_bus.h"
#include "shell/undo_redo_bus.h"
#include "shell/volta_mode_controller.h"
#include "shell/zoom_controller.h"

#include <QMetaObject>

// Everything the main window keeps for one open song apart from its sheet: the transport flags, the
// zoom, the tool modes and the buses through which menus, toolbars, dialogs and the window reach the
// sheet and read what it publishes. Members are made in this order and disposed in it.
class DokumentTab {
public:
    explicit DokumentTab(Scheduler& scheduler);
    ~DokumentTab();
    DokumentTab(const DokumentTab&) = delete;
    DokumentTab& operator=(const DokumentTab&) = delete;

    // Lets go of everything in member order and answers open close and copy requests last. The main
    // window calls it once the tab's sheet is gone; the destructor calls it when nobody did.
    void dispose();
    bool disposed() const { return disposed_; }

    // The editors open on this tab's song; every request on the buses below ends them first.
    InPlaceEdits inPlaceEdits;
    // This tab's transport; the engine holds them only while the tab is in front.
    bool loopEnabled = false;
    bool repeatPlayback = true;
    ZoomController zoomController;
    VoltaModeController voltaModeController;
    SectionModeController sectionModeController;
    TextToolController textToolController;
    NoteEditModeController noteEditModeController;
    MarkerPlaceController markerPlaceController;
    CutModeController cutModeController;
    SongToolsBus songToolsBus;
    PdfExportBus pdfExportBus;
    MusicXmlExportBus musicXmlExportBus;
    MusicXmlImportBus musicXmlImportBus;
    PrintModeController printModeController;
    BarMutationBus barMutationBus;
    SongInfoBus songInfoBus;
    UndoRedoBus undoRedoBus;
    SongIoBus songIoBus;
    TransposeBus transposeBus;
    // Written by the sheet: bars are selected (read by the Bar menu).
    Value<bool> hasBarSelection{false};
    // Written by the sheet: the song's number of lines.
    Value<int> lineCount{0};
    // Written by the sheet after each layout: the laid-out page's height at zoom 1, 0 before the
    // first (read by the workspace for the page's size and the scroll range).
    Value<double> sheetHeight{0.0};
    ChordNotesMode chordNotesMode;
    TabAktionBus tabAktionBus;

private:
    // Chord-notes mode shows the chord notes as triads: turning it on asks the sheet for that
    // automatic mode unless the song already has it; turning it off asks the sheet to take that
    // change back again.
    void akkordDarstellungBeiM();

    QMetaObject::Connection chordNotesListener_;
    // This tab's chord-notes mode asked the sheet for triads the song did not have.
    bool triadsForChordNotesMode_ = false;
    bool disposed_ = false;
};
