/*
 * Lays out a song's sheet once in the constructor and measures that layout anew for each export
 * request.
 */
#include "export/print_sheet.h"

#include "export/pdf_pages.h"
#include "sheet/state/pdf_export_request.h"

#include <utility>

// Of the arguments only the metrics stay a reference, so they must outlive this object; the song
// is shared and the settings are copied.
PrintSheet::PrintSheet(std::shared_ptr<const Song> song, const AppSettings& settings, const TextMetrics& metrics,
                       PrintModeVariant look)
    : song_(std::move(song)), settings_(settings), metrics_(metrics), page_(metrics)
{
    page_.update(PageElement::Update{.song = song_, .settings = settings_, .print = true, .printVariant = look,
                                     .view = {}, .host = nullptr, .extras = {}});
}

PdfExportRequest PrintSheet::request(std::optional<QString> fileBaseName, std::optional<QString> initialFolder) const
{
    PdfExportRequest request =
        pdfExportRequest(*song_, settings_, std::move(fileBaseName), std::move(initialFolder));
    pdf_pages::measureSheet(request, page_, metrics_);
    return request;
}
