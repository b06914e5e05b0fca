// The page's PDF export: the sheet leaves its selections and shows its print look for the capture,
// the capture renders, asks where and writes, and the sheet returns to the look it had.

#include "i18n/qv_strings.h"
#include "io/file_names.h"
#include "settings/app_settings_controller.h"
#include "shell/pdf_export_bus.h"
#include "shell/print_mode_controller.h"
#include "sheet/state/page_sheet.h"
#include "sheet/state/pdf_export_port.h"

#include <QPointer>

namespace {

constexpr std::chrono::milliseconds kFailedMessage{4000};
constexpr std::chrono::milliseconds kSavedMessage{3000};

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
    if (placing_.editingSection)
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
            const Song& song = this->song();
            const QvStrings texts = strings();
            const std::optional<QString> baseName = currentFileBaseName();
            PdfExportRequest request{
                .title = song.title,
                .fileBaseName = baseName,
                .credit = QStringLiteral("Varnel Pro 2.0.9"),
                .initialFolder = exportInitialDir(s.projectFolderPath, baseName.value_or(song.title)),
                .rowBoundaries = {},
                .pageText = [texts](int page, int count) { return texts.pdfFooterPageOf(page, count); },
                .contentHeight = 0.0,
                .margins = PrintMargins{s.printMarginTopMm, s.printMarginBottomMm, s.printMarginLeftMm,
                                        s.printMarginRightMm},
                .pixelRatio = 2.0,
                .showTitleAndComposer = s.showTitleAndComposerInPrint,
                .song = song,
            };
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
