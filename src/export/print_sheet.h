#pragma once

#include "base/text_metrics.h"
#include "export/pdf_exporter.h"
#include "sheet/paint/page_element.h"

#include <memory>
#include <optional>

// A song's sheet in a print look, laid out for export without a window: what the PDF of a song
// shows when nothing is selected.
class PrintSheet {
public:
    PrintSheet(std::shared_ptr<const Song> song, const AppSettings& settings, const TextMetrics& metrics,
               PrintModeVariant look = PrintModeVariant::handwritten);

    const PageElement& page() const { return page_; }
    // The export of this sheet as the program asks for it (pdfExportRequest), measured as its
    // capture measures the sheet on screen (pdf_pages::measureSheet).
    PdfExportRequest request(std::optional<QString> fileBaseName, std::optional<QString> initialFolder) const;

private:
    std::shared_ptr<const Song> song_;
    AppSettings settings_;
    const TextMetrics& metrics_;
    PageElement page_;
};
