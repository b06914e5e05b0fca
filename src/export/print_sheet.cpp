#include "export/print_sheet.h"

#include "export/pdf_pages.h"
#include "i18n/qv_strings.h"
#include "shell/file_error_text.h"
#include "sheet/paint/print_title_block.h"

#include <utility>
#include <vector>

PrintSheet::PrintSheet(std::shared_ptr<const Song> song, const AppSettings& settings, const TextMetrics& metrics)
    : song_(std::move(song)), settings_(settings), page_(metrics)
{
    titleOffset_ = title_block::offsetY(metrics, *song_, settings_, true, title_block::Face::handwritten);
    page_.update(PageElement::Update{.song = song_, .settings = settings_, .print = true, .view = {}, .host = nullptr,
                                     .extras = {}});
}

PdfExportRequest PrintSheet::request(std::optional<QString> fileBaseName, std::optional<QString> initialFolder) const
{
    const QvStrings strings(settings_.language);
    std::vector<double> rows = pdf_pages::rowBoundaries(page_, titleOffset_);
    const double height = pdf_pages::contentHeight(rows);
    return PdfExportRequest{
        .title = song_->title,
        .fileBaseName = std::move(fileBaseName),
        .credit = QStringLiteral("Varnel Pro 2.0.9"),
        .initialFolder = std::move(initialFolder),
        .rowBoundaries = std::move(rows),
        .pageText = [strings](int page, int count) { return strings.pdfFooterPageOf(page, count); },
        .writeErrorText = [strings](const FileSystemError& e,
                                    const QString& path) { return fileSaveErrorDetail(strings, e, path); },
        .contentHeight = height,
        .margins = {settings_.printMarginTopMm, settings_.printMarginBottomMm, settings_.printMarginLeftMm,
                    settings_.printMarginRightMm},
        .pixelRatio = pdf_pages::pixelRatio(sheet_geometry::kSheetWidth),
        .showTitleAndComposer = settings_.showTitleAndComposerInPrint,
        .song = *song_,
    };
}
