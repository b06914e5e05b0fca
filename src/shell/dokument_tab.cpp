#include "shell/dokument_tab.h"

#include "shell/tab_request_bus.h"

#include <initializer_list>
#include <utility>

namespace {

// Disposing an observable here means that nobody hears from it any more.
void release(Observable& observable)
{
    QObject::disconnect(&observable, nullptr, nullptr, nullptr);
}

} // namespace

DokumentTab::DokumentTab(Scheduler& scheduler) : zoomController(scheduler)
{
    for (TabRequestBus* bus : std::initializer_list<TabRequestBus*>{
             &songToolsBus, &pdfExportBus, &musicXmlExportBus, &musicXmlImportBus, &barMutationBus, &songInfoBus,
             &undoRedoBus, &songIoBus, &transposeBus, &tabAktionBus})
        bus->endsFirst(&inPlaceEdits);
    chordNotesListener_ =
        QObject::connect(&chordNotesMode, &Observable::changed, &chordNotesMode, [this] { akkordDarstellungBeiM(); });
}

DokumentTab::~DokumentTab()
{
    dispose();
}

void DokumentTab::akkordDarstellungBeiM()
{
    if (chordNotesMode.get()) {
        if (songInfoBus.autoChordNotesMode() != AutoChordNotesMode::triad) {
            triadsForChordNotesMode_ = true;
            songInfoBus.requestAutoChordNotesModeUpdate(AutoChordNotesMode::triad);
        }
        return;
    }
    // A look at the chord notes, ended, leaves the song as it was when nothing else changed it.
    if (std::exchange(triadsForChordNotesMode_, false))
        songInfoBus.requestAutoChordNotesModeTakeBack();
}

void DokumentTab::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    zoomController.dispose();
    release(zoomController);
    release(voltaModeController);
    release(sectionModeController);
    release(textToolController);
    release(noteEditModeController);
    release(markerPlaceController);
    release(cutModeController);
    release(songToolsBus);
    release(pdfExportBus);
    release(musicXmlExportBus);
    release(musicXmlImportBus);
    release(printModeController);
    release(barMutationBus);
    release(songInfoBus);
    release(undoRedoBus);
    songIoBus.dispose();
    release(songIoBus);
    release(transposeBus);
    release(hasBarSelection);
    release(lineCount);
    release(sheetHeight);
    QObject::disconnect(chordNotesListener_);
    release(chordNotesMode);
    release(tabAktionBus);
    // Last, so that whoever waits for an answer finds the tab's other members still in place.
    tabAktionBus.dispose();
}
