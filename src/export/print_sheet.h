#pragma once

#include "base/text_metrics.h"
#include "export/pdf_exporter.h"
#include "sheet/paint/page_element.h"

#include <memory>

// A song's sheet in its print look, laid out for export without a window: what the PDF of a song
// shows when nothing is selected.
class PrintSheet {
public:
    PrintSheet(std::shared_ptr<const Song> song, const AppSettings& settings, const TextMetrics& metrics);

    const PageElement& page() const { return page_; }
    double titleOffset() const { return titleOffset_; }
    // The export of this sheet with the settings' margins and titles, the program's credit and the
    // footer text of the settings' language.
    PdfExportRequest request(std::optional<QString> fileBaseName, std::optional<QString> initialFolder) const;

private:
    std::shared_ptr<const Song> song_;
    AppSettings settings_;
    PageElement page_;
    double titleOffset_ = 0.0;
};
