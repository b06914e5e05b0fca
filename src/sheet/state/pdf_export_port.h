#pragma once

#include "base/pending.h"
#include "model/song.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class FileSystemError;

// The four print margins, in millimetres.
struct PrintMargins {
    double topMm = 0.0;
    double bottomMm = 0.0;
    double leftMm = 0.0;
    double rightMm = 0.0;
};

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
    // The words for a failed write of the file at the path, in the interface language.
    std::function<QString(const FileSystemError& error, const QString& path)> writeErrorText{};
    double contentHeight = 0.0;  // sheet units
    PrintMargins margins;
    double pixelRatio = 2.0;
    bool showTitleAndComposer = true;
    Song song{};
};

// The sheet's PDF export as the page starts it: the view behind it captures the sheet it shows, in
// the look the page has switched it to, asks where to write and writes. The page fills in what the
// song and the settings say; the capture adds what only the laid-out sheet knows (where its lines
// start, how tall it is and the pixel ratio for its width).
class SheetPdfExportPort {
public:
    virtual ~SheetPdfExportPort() = default;
    virtual Pending<PdfExportResult> exportSheet(PdfExportRequest request) = 0;
};
