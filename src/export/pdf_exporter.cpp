#include "export/pdf_exporter.h"

#include "base/assets.h"
#include "base/pending.h"
#include "io/atomic_write.h"
#include "io/file_error.h"
#include "io/file_names.h"
#include "shell/save_location_port.h"
#include "sheet/page_element.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// Every page picture is a JPEG of this quality.
constexpr int kJpegQuality = 85;
constexpr double kInnerMargin = 24.0;

struct Faces {
    QString family;
    bool loaded = false;
};

Faces loadFaces()
{
    Faces faces;
    const QString dir = assetDir() + QStringLiteral("/fonts/");
    for (const char* file : {"IBMPlexSans-Regular", "IBMPlexSans-SemiBold", "IBMPlexSans-Italic"}) {
        for (const char* ext : {".ttf", ".woff"}) {
            const QString path = dir + QLatin1String(file) + QLatin1String(ext);
            if (!QFile::exists(path))
                continue;
            const int id = QFontDatabase::addApplicationFont(path);
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                faces.family = families.front();
                faces.loaded = true;
            }
            break;
        }
    }
    if (faces.family.isEmpty())
        faces.family = QStringLiteral("IBM Plex Sans");
    return faces;
}

QFont documentFont(const QString& family, double points, int weight, bool italic)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

void drawFooter(QPainter& p, const QRectF& box, const QString& family, const QString& left, const QString& credit,
                const QString& pageText)
{
    const QRectF inner = box.adjusted(kInnerMargin, 2.0, -kInnerMargin, -2.0);
    const QColor grey = QColor::fromRgbF(1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
    p.setPen(grey);
    p.setFont(documentFont(family, 9.0, QFont::Normal, false));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, left);
    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, pageText);
    if (!credit.isEmpty()) {
        p.setPen(QColor::fromRgbF(0.6, 0.6, 0.6));
        p.setFont(documentFont(family, 8.0, QFont::Normal, false));
        p.drawText(inner, Qt::AlignHCenter | Qt::AlignVCenter, credit);
    }
}

void drawHeader(QPainter& p, const QRectF& box, const QString& family, const QString& title, const QString& composer)
{
    const QRectF inner = box.adjusted(kInnerMargin, 2.0, -kInnerMargin, -2.0);
    p.setPen(QColor(Qt::black));
    const QFont titleFont = documentFont(family, 11.0, QFont::DemiBold, false);
    const QFont composerFont = documentFont(family, 9.0, QFont::Normal, true);
    double bottom = inner.bottom();
    if (!composer.isEmpty()) {
        const double h = QFontMetricsF(composerFont).height();
        p.setFont(composerFont);
        p.drawText(QRectF(inner.left(), bottom - h, inner.width(), h), Qt::AlignRight | Qt::AlignBottom, composer);
        bottom -= h;
    }
    if (!title.isEmpty()) {
        const double h = QFontMetricsF(titleFont).height();
        p.setFont(titleFont);
        p.drawText(QRectF(inner.left(), bottom - h, inner.width(), h), Qt::AlignRight | Qt::AlignBottom, title);
    }
}

}  // namespace

QString PdfExporter::documentFamily()
{
    static const Faces faces = loadFaces();
    return faces.family;
}

std::optional<QByteArray> PdfExporter::build(const PdfExportRequest& r, const PageElement* sheet, QString* error)
{
    const auto fail = [error](const QString& message) -> std::optional<QByteArray> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (!sheet)
        return fail(QStringLiteral("Sheet-RenderObject nicht gefunden (RepaintBoundary fehlt)."));

    // 1. The sheet into one image, only as far down as is printed.
    const double ratio = r.pixelRatio > 0.0 ? r.pixelRatio : 2.0;
    const int wi = int(std::lround(pdf_pages::kSheetUnits * ratio));
    const double k = wi / pdf_pages::kSheetUnits;
    const double sheetHeight = sheet->rect().height();
    const int imageHeight = std::max(1, int(std::ceil(std::min(sheetHeight, r.contentHeight) * k)));
    const int h = std::min(int(std::lround(r.contentHeight * k)), imageHeight);
    const int s = pdf_pages::sliceHeight(wi, r.margins);
    std::vector<int> bounds;
    bounds.reserve(r.rowBoundaries.size());
    for (double y : r.rowBoundaries)
        bounds.push_back(int(std::lround(y * k)));
    const std::vector<pdf_pages::Slice> slices = pdf_pages::slices(bounds, std::max(0, h), s);

    std::vector<QByteArray> pictures;
    pictures.reserve(slices.size());
    {
        QImage image(wi, imageHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.scale(k, k);
            sheet->paint(p, QRectF(0.0, 0.0, pdf_pages::kSheetUnits, imageHeight / k));
        }
        // 2. Every slice as a page-shaped JPEG, the last padded with white.
        for (size_t i = 0; i < slices.size(); ++i) {
            const pdf_pages::Slice& slice = slices[i];
            QImage page(wi, s, QImage::Format_RGB32);
            page.fill(Qt::white);
            if (slice.height > 0) {
                QPainter p(&page);
                p.drawImage(QPoint(0, 0), image, QRect(0, slice.start, wi, slice.height));
            }
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            if (page.isNull() || !page.save(&buffer, "JPG", kJpegQuality) || jpeg.isEmpty())
                return fail(QStringLiteral("Raw-Encoding für Slice ") + QString::number(i + 1) + QStringLiteral("/") +
                            QString::number(slices.size()) + QStringLiteral(" fehlgeschlagen."));
            pictures.push_back(std::move(jpeg));
        }
    }

    // 3. The document.
    const QString family = documentFamily();
    const QString title = r.title.trimmed();
    const QString composer = r.song.composer.trimmed();
    const bool header = r.showTitleAndComposer && (!title.isEmpty() || !composer.isEmpty());
    QString left = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (r.fileBaseName && !r.fileBaseName->isEmpty())
        left += QStringLiteral("  \u00B7  ") + *r.fileBaseName;

    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setTitle(r.song.title);
        writer.setCreator(r.credit);
        writer.setResolution(72);
        const QMarginsF margins(r.margins.leftMm * pdf_pages::kPointsPerMm, r.margins.topMm * pdf_pages::kPointsPerMm,
                                r.margins.rightMm * pdf_pages::kPointsPerMm,
                                r.margins.bottomMm * pdf_pages::kPointsPerMm);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Point));
        const double wp = pdf_pages::kA4Width - margins.left() - margins.right();
        const double hp = pdf_pages::kA4Height - margins.top() - margins.bottom();
        QPainter p(&writer);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const int m = int(pictures.size());
        for (int j = 0; j < m; ++j) {
            if (j > 0)
                writer.newPage();
            const QRectF headerBox(0.0, 0.0, wp, pdf_pages::kHeaderHeight);
            const QRectF pictureBox(0.0, pdf_pages::kHeaderHeight, wp,
                                    hp - pdf_pages::kHeaderHeight - pdf_pages::kFooterHeight);
            const QRectF footerBox(0.0, hp - pdf_pages::kFooterHeight, wp, pdf_pages::kFooterHeight);
            if (header && j > 0)
                drawHeader(p, headerBox, family, title, composer);
            QImage picture;
            picture.loadFromData(pictures[size_t(j)], "JPG");
            pictures[size_t(j)].clear();
            p.drawImage(pictureBox, picture);
            drawFooter(p, footerBox, family, left, r.credit, r.pageText ? r.pageText(j + 1, m) : QString());
        }
    }
    return bytes;
}

Pending<PdfExportResult> PdfExporter::exportSheet(const PdfExportRequest& request, const PageElement* sheet,
                                                  SaveLocationPort& dialog)
{
    Pending<PdfExportResult> result;
    QString error;
    const std::optional<QByteArray> bytes = build(request, sheet, &error);
    if (!bytes) {
        result.complete(PdfExportResult::failure(error));
        return result;
    }
    const SaveLocationRequest ask{
        .typeGroup = QStringLiteral("PDF"),
        .extension = QStringLiteral("pdf"),
        .initialFolder = request.initialFolder,
        .suggestedName = suggestedNameWithExtension(safeFileBaseName(request.song.title) + QStringLiteral(".pdf"),
                                                    QStringLiteral("pdf")),
    };
    dialog.askSaveLocation(ask).then([result, data = *bytes](const std::optional<QString>& location) mutable {
        if (!location) {
            result.complete(PdfExportResult::cancelled());
            return;
        }
        const QString path = saveTargetPath(*location, QStringLiteral("pdf"));
        try {
            atomicWrite(path, data);
        } catch (const FileSystemError& e) {
            result.complete(PdfExportResult::failure(fileErrorDetail(e, path)));
            return;
        }
        result.complete(PdfExportResult::success(path));
    });
    return result;
}
