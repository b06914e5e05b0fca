#pragma once

#include "shell/save_location_port.h"
#include "sheet/state/pdf_export_port.h"

#include <QPointer>

class SheetCanvas;
struct DocumentServices;

// The sheet page's PDF export in the program: the canvas's sheet as it is laid out now (the page
// has switched it to its print look), rendered by the PDF exporter and written where the platform's
// save dialog says.
class QtSheetPdfExport : public SheetPdfExportPort {
public:
    QtSheetPdfExport(SheetCanvas& canvas, const DocumentServices* documents);

    Pending<PdfExportResult> exportSheet(PdfExportRequest request) override;

private:
    QPointer<SheetCanvas> canvas_;
    FileDialogSaveLocation dialog_;
};
