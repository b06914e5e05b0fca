/*
 * Measures the canvas's laid-out sheet for a PDF request, then hands request, page and save dialog
 * to the exporter.
 */
#include "app/sheet/sheet_pdf_export_view.h"

#include "export/pdf_exporter.h"
#include "export/pdf_pages.h"
#include "shell/document_services.h"
#include "app/sheet/sheet_canvas.h"

QtSheetPdfExport::QtSheetPdfExport(SheetCanvas& canvas, const DocumentServices* documents)
    : canvas_(&canvas), dialog_(documents ? documents->fileDialogs : nullptr)
{
}

Pending<PdfExportResult> QtSheetPdfExport::exportSheet(PdfExportRequest request)
{
    // The QPointer turns null once the canvas is destroyed; the exporter then gets no page.
    if (!canvas_)
        return PdfExporter::exportSheet(request, nullptr, dialog_);
    const PageElement& page = canvas_->page();
    pdf_pages::measureSheet(request, page, QFontTextMetrics());
    return PdfExporter::exportSheet(request, &page, dialog_);
}
