// The page's exports and its import: the PDF of the sheet (the sheet leaves its selections and shows
// its print look for the capture, the capture renders, asks where and writes, and the sheet returns to
// the look it had), and the song written as or read from MusicXML.

#include "i18n/qv_strings.h"
#include "io/atomic_write.h"
#include "io/file_error.h"
#include "io/file_names.h"
#include "io/musicxml_error.h"
#include "io/musicxml_export.h"
#include "io/musicxml_file.h"
#include "io/musicxml_import.h"
#include "model/musicxml_problem.h"
#include "settings/app_settings_controller.h"
#include "shell/file_dialog_port.h"
#include "shell/file_error_text.h"
#include "shell/musicxml_export_bus.h"
#include "shell/musicxml_import_bus.h"
#include "shell/pdf_export_bus.h"
#include "shell/print_mode_controller.h"
#include "shell/song_info_bus.h"
#include "sheet/state/page_sheet.h"
#include "sheet/state/pdf_export_port.h"
#include "sheet/state/pdf_export_request.h"

#include <QFileInfo>
#include <QPointer>

#include <exception>

namespace {

constexpr std::chrono::milliseconds kFailedMessage{4000};
constexpr std::chrono::milliseconds kSavedMessage{3000};
constexpr std::chrono::milliseconds kImportedMessage{2000};
constexpr std::chrono::milliseconds kImportLossesMessage{8000};

}  // namespace

void PageSheetState::onPdfBusChanged()
{
    PdfExportBus* bus = config_.pdfExportBus;
    if (!bus || !bus->action())
        return;
    bus->consume();
    runPdfExport();
}

Pending<Done> PageSheetState::runPdfExport()
{
    Pending<Done> done;
    if (!services_.pdfExport) {
        done.complete({});
        return done;
    }
    clearSelection();
    setSelectedVolta(std::nullopt);
    setSelectedBarline(std::nullopt);
    setSelectedSection(std::nullopt);
    if (placing().editingSection)
        setEditingSection(std::nullopt);

    const bool printWasOn =
        config_.printModeController && config_.printModeController->variant() != PrintModeVariant::off;
    // The callbacks of the moment: whatever the export meets, the look it switched on goes off again.
    const auto setPrintMode = config_.setPrintMode;
    const auto setExportBusy = config_.setExportBusy;
    const auto restore = [printWasOn, setPrintMode, setExportBusy] {
        if (!printWasOn && setPrintMode)
            setPrintMode(false);
        if (setExportBusy)
            setExportBusy(false);
    };
    if (setExportBusy)
        setExportBusy(true);
    if (!printWasOn && setPrintMode)
        setPrintMode(true);

    // Two frames, so that the sheet has been laid out and painted in print before it is captured.
    // A page that goes meanwhile runs no frame callback: its sheet view went with it.
    afterFrame([this, done, restore] {
        afterFrame([this, done, restore]() mutable {
            const AppSettings& s = services_.settings.settings();
            const std::optional<QString> baseName = currentFileBaseName();
            PdfExportRequest request = pdfExportRequest(
                song(), s, baseName, exportInitialDir(s.projectFolderPath, baseName.value_or(song().title)));
            const QPointer<PageSheetState> self(this);
            services_.pdfExport->exportSheet(std::move(request))
                .then([self, done, restore](const PdfExportResult& result) mutable {
                    restore();
                    if (self && self->mounted()) {
                        if (result.kind == PdfExportKind::failure)
                            self->showMessageBar(self->strings().pdfExportFailedPrefix() + result.message,
                                                 kFailedMessage);
                        else if (result.kind == PdfExportKind::success)
                            self->showMessageBar(self->strings().pdfExportSavedPrefix() + result.path,
                                                 kSavedMessage);
                    }
                    done.complete({});
                });
        });
    });
    return done;
}

void PageSheetState::onMusicXmlBusChanged()
{
    MusicXmlExportBus* bus = config_.musicXmlExportBus;
    if (!bus || !bus->pending() || !mounted_)
        return;
    bus->consume();
    runMusicXmlExport();
}

Pending<Done> PageSheetState::runMusicXmlExport()
{
    Pending<Done> done;
    const DocumentServices* docs = services_.documents;
    if (!mounted_ || !docs || !docs->fileDialogs) {
        done.complete({});
        return done;
    }
    const AppSettings& s = services_.settings.settings();
    const std::optional<QString> baseName = currentFileBaseName();
    const QString ext = QStringLiteral("musicxml");
    const SaveDialogRequest question{
        QStringLiteral("MusicXML"), {ext}, exportInitialDir(s.projectFolderPath, baseName.value_or(song().title)),
        suggestedNameWithExtension(suggestedFileName(song().title), ext)};
    const QPointer<PageSheetState> self(this);
    // Notes are written as the sheet draws them, under the display of accidentals it shows.
    const AccidentalDisplayMode display = s.accidentalDisplayMode;
    // The part plays the instrument the song plays with, under its English name in every interface
    // language, as the part's own default name is English.
    const MusicXmlInstrument instrument{s.instrumentPatch,
                                        QvStrings(AppLanguage::en).labelForInstrument(s.instrumentPatch)};
    docs->fileDialogs->chooseSaveLocation(question).then([self, done, ext, display,
                                                          instrument](const std::optional<QString>& location) mutable {
        if (!self || !self->mounted() || !location || location->isEmpty()) {
            done.complete({});
            return;
        }
        const QString path = saveTargetPath(*location, ext);
        try {
            atomicWrite(path, MusicXmlExport::encode(self->song(), display, instrument));
        } catch (const FileSystemError& e) {
            self->showMessageBar(self->strings().saveError(fileSaveErrorDetail(self->strings(), e, path)));
            done.complete({});
            return;
        }
        self->showSavedConfirmation(QFileInfo(path).fileName());
        done.complete({});
    });
    return done;
}

void PageSheetState::onMusicXmlImportBusChanged()
{
    MusicXmlImportBus* bus = config_.musicXmlImportBus;
    if (!bus || !mounted_ || !bus->path())
        return;
    const auto request = bus->take();
    runMusicXmlImport(request->first, request->second);
}

void PageSheetState::runMusicXmlImport(const QString& path, const Pending<bool>& taken)
{
    const QvStrings texts = strings();
    std::optional<Song> imported;
    MusicXmlLosses losses;
    // No exception leaves the listener: whatever the file does, the document stays and a message says why.
    try {
        imported = MusicXmlImport::decode(musicXmlTextLesen(path), &losses);
    } catch (const FileSystemError& e) {
        showRefusal(texts.readError(fileReadErrorDetail(texts, e)));
    } catch (const MusicXmlFormatError& e) {
        showRefusal(texts.invalidFile(musicXmlErrorDetail(texts, e)));
    } catch (const std::exception& e) {
        showRefusal(texts.invalidFile(QString::fromUtf8(e.what())));
    }
    if (!imported || !mounted_)
        return fulfil(taken, false);
    // Told before the song is in place, as an opened file is (openSongAt).
    fulfil(taken, true);
    if (!mounted_)
        return;
    // An imported melody is shown on the staff, two grid steps to the beat, without slashes.
    AppSettingsController& c = services_.settings;
    c.setSubdivisionsPerBeat(2);
    c.setSlashesActive(false);
    c.setShowNotationInModeB(true);
    c.setGlobalModus(SongModus::modeB);
    // The file's barlines stand as it writes them: a second ending it closes without a double
    // barline keeps its plain one, so that the song is exported again with the barlines it came with.
    replaceSong(imported->copyWith({.autoChordNotesMode = AutoChordNotesMode::triad}), std::nullopt,
                EndingBarlines::asWritten);
    setDirtyFlag(true);
    // What the song could not keep of the file is said instead, long enough to be read.
    if (losses.any())
        showMessageBar(texts.musicXmlImportLosses(losses), kImportLossesMessage);
    else
        showMessageBar(texts.openedPrefix(QFileInfo(path).fileName()), kImportedMessage);
}
