#include "app/sheet/sheet_pdf_export_view.h"

#include "export/pdf_exporter.h"
#include "shell/document_services.h"
#include "sheet/paint/print_title_block.h"
#include "app/sheet/sheet_canvas.h"

QtSheetPdfExport::QtSheetPdfExport(SheetCanvas& canvas, const DocumentServices* documents)
    : canvas_(&canvas), dialog_(documents ? documents->fileDialogs : nullptr)
{
}

Pending<PdfExportResult> QtSheetPdfExport::exportSheet(PdfExportRequest request)
{
    if (!canvas_)
        return PdfExporter::exportSheet(request, nullptr, dialog_);
    const PageElement& page = canvas_->page();
    const SheetLayout& layout = page.layout();
    const QFontTextMetrics metrics;
    const double titleOffset = title_block::offsetY(metrics, layout.song(), layout.settings(), layout.print(),
                                                    title_block::faceOf(layout.printVariant()));
    request.rowBoundaries = pdf_pages::rowBoundaries(page, titleOffset);
    request.contentHeight = pdf_pages::contentHeight(request.rowBoundaries);
    request.pixelRatio = pdf_pages::pixelRatio(page.rect().width());
    return PdfExporter::exportSheet(request, &page, dialog_);
}
