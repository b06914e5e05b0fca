/*
 * Turns a song and the current settings into a filled-in export request, leaving the row
 * boundaries empty and the content height at zero because neither can be known before the sheet is
 * laid out.
 */
#include "sheet/state/pdf_export_request.h"

#include "i18n/qv_strings.h"
#include "model/app_version.h"
#include "shell/file_error_text.h"

#include <utility>

PdfExportRequest pdfExportRequest(const Song& song, const AppSettings& settings,
                                  std::optional<QString> fileBaseName, std::optional<QString> initialFolder)
{
    // Both text callbacks below capture their own copy, so they can run after this function has
    // returned and keep the language that was set at this moment.
    const QvStrings texts(settings.language);
    return PdfExportRequest{
        .title = song.title,
        .fileBaseName = std::move(fileBaseName),
        .credit = app_version::productAndVersion(),
        .initialFolder = std::move(initialFolder),
        .rowBoundaries = {},
        .pageText = [texts](int page, int count) { return texts.pdfFooterPageOf(page, count); },
        .writeErrorText = [texts](const FileSystemError& e,
                                  const QString& path) { return fileSaveErrorDetail(texts, e, path); },
        .contentHeight = 0.0,
        .margins = PrintMargins{settings.printMarginTopMm, settings.printMarginBottomMm, settings.printMarginLeftMm,
                                settings.printMarginRightMm},
        .pixelRatio = 2.0,
        .showTitleAndComposer = settings.showTitleAndComposerInPrint,
        .song = song,
    };
}
