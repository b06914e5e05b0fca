#pragma once

#include "export/pdf_pages.h"
#include "sheet/state/pdf_export_port.h"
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

// The sheet as printed, into a PDF: the sheet in its print look is cut at line boundaries into A4
// pages, each rendered into one JPEG picture, with a footer in the bundled IBM Plex Sans on every
// page and, from the second page on, a header with title and composer in the print look's face.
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
    // The family of the pages' footer, IBM Plex Sans: documentFaceFamily once.
    static QString documentFamily();
    // IBM Plex Sans as the application has it, its Regular, SemiBold and Italic faces registered from
    // the asset folder when it has not; the family's name also when the files are missing.
    static QString documentFaceFamily();
};
