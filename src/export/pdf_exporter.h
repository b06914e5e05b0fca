#pragma once

#include "export/pdf_pages.h"
#include "model/song.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class PageElement;
class SaveLocationPort;
template <typename T>
class Pending;

enum class PdfExportKind { success, cancelled, failure };

struct PdfExportResult {
    PdfExportKind kind = PdfExportKind::cancelled;
    QString path;     // success only
    QString message;  // failure only

    static PdfExportResult success(QString path) { return {PdfExportKind::success, std::move(path), {}}; }
    static PdfExportResult cancelled() { return {PdfExportKind::cancelled, {}, {}}; }
    static PdfExportResult failure(QString message) { return {PdfExportKind::failure, {}, std::move(message)}; }
};

// What one export prints and how.
struct PdfExportRequest {
    QString title{};
    std::optional<QString> fileBaseName{};
    QString credit{};
    std::optional<QString> initialFolder{};
    std::vector<double> rowBoundaries;  // sheet units
    std::function<QString(int page, int count)> pageText{};
    double contentHeight = 0.0;  // sheet units
    pdf_pages::Margins margins;
    double pixelRatio = 2.0;
    bool showTitleAndComposer = true;
    Song song{};
};

// The sheet as printed, into a PDF: the sheet in its print look is rendered into one tall image,
// cut at line boundaries into A4 pages of JPEG pictures, with a footer on every page and, from the
// second page on, a header with title and composer, in the bundled IBM Plex Sans.
class PdfExporter {
public:
    PdfExporter() = delete;

    // The document's bytes; none with the failure's message in `error`.
    static std::optional<QByteArray> build(const PdfExportRequest& request, const PageElement* sheet,
                                           QString* error = nullptr);
    // Builds, then asks for a location and writes the file whole (the old one stays when writing
    // fails). A failed write comes back as a failure with the system's reason.
    static Pending<PdfExportResult> exportSheet(const PdfExportRequest& request, const PageElement* sheet,
                                                SaveLocationPort& dialog);
    // Registers the three IBM Plex Sans faces once; the family name, or empty when they are missing.
    static QString documentFamily();
};
