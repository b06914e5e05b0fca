#include "export/pdf_exporter.h"

#include "export/pdf_jpeg_embed.h"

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
#include <cstdint>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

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

// The page picture, kept from one export to the next while its size stays the same. Laid on huge
// pages where the system offers them, so that the first export faults in few pages.
QImage& pagePicture(int width, int height)
{
    static QImage picture;
    if (picture.width() == width && picture.height() == height)
        return picture;
    picture = QImage();
#ifdef __linux__
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = size_t(std::max(0, width)) * 4 * size_t(std::max(0, height));
    if (bytes >= 2 * kHuge) {
        const size_t mapped = bytes + kHuge;
        void* region = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region != MAP_FAILED) {
            const auto address = reinterpret_cast<std::uintptr_t>(region);
            auto* data = reinterpret_cast<uchar*>((address + kHuge - 1) & ~(kHuge - 1));
            madvise(data, bytes, MADV_HUGEPAGE);
            struct Mapping {
                void* region;
                size_t length;
            };
            picture = QImage(
                data, width, height, qsizetype(width) * 4, QImage::Format_RGB32,
                [](void* info) {
                    auto* m = static_cast<Mapping*>(info);
                    munmap(m->region, m->length);
                    delete m;
                },
                new Mapping{region, mapped});
            return picture;
        }
    }
#endif
    picture = QImage(width, height, QImage::Format_RGB32);
    return picture;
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

std::optional<QByteArray> document(const PdfExportRequest& r, const std::vector<pdf_jpeg_embed::Picture>& pictures,
                                   bool standIns)
{
    const QString family = PdfExporter::documentFamily();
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
            if (standIns) {
                p.drawImage(pictureBox, pdf_jpeg_embed::standIn());
            } else {
                QImage picture;
                picture.loadFromData(pictures[size_t(j)].jpeg, "JPG");
                p.drawImage(pictureBox, picture);
            }
            drawFooter(p, footerBox, family, left, r.credit, r.pageText ? r.pageText(j + 1, m) : QString());
        }
    }
    return bytes;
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

    // 1. Where the pages are cut, in image pixels, only as far down as is printed.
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

    // The sheet is rendered one page picture at a time into one white page-sized image, each time
    // moved up by the slice's start and clipped to its rows: the same pixels as cutting one tall
    // rendering, without ever holding it. The picture's memory is kept for the next export, since
    // taking fresh memory from the system costs more than rendering and encoding on some machines.
    std::vector<pdf_jpeg_embed::Picture> pictures;
    pictures.reserve(slices.size());
    QImage& page = pagePicture(wi, s);
    if (page.isNull())
        return fail(QStringLiteral("Raw-Encoding für Slice 1/") + QString::number(slices.size()) +
                    QStringLiteral(" fehlgeschlagen."));
    const size_t pageBytes = size_t(page.bytesPerLine()) * size_t(s);
    for (size_t i = 0; i < slices.size(); ++i) {
        const pdf_pages::Slice& slice = slices[i];
        std::memset(page.bits(), 0xFF, pageBytes);
        if (slice.height > 0) {
            QPainter p(&page);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setClipRect(QRect(0, 0, wi, std::min(slice.height, s)));
            p.translate(0.0, -slice.start);
            p.scale(k, k);
            // A band around the slice counts as exposed, so that what a line draws beyond its box
            // reaches the neighbouring page as in one tall rendering; the clip keeps the rest out.
            constexpr double kBleed = 96.0;
            sheet->paint(p, QRectF(0.0, slice.start / k - kBleed, pdf_pages::kSheetUnits,
                                   slice.height / k + 2.0 * kBleed));
        }
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!page.save(&buffer, "JPG", kJpegQuality) || jpeg.isEmpty())
            return fail(QStringLiteral("Raw-Encoding für Slice ") + QString::number(i + 1) + QStringLiteral("/") +
                        QString::number(slices.size()) + QStringLiteral(" fehlgeschlagen."));
        pictures.push_back(pdf_jpeg_embed::Picture{std::move(jpeg), wi, s});
    }

    // 3. The document, with a stand-in for every picture that is then replaced by the JPEG file
    // itself; should that fail, the pictures are drawn as images.
    if (auto bytes = document(r, pictures, true))
        if (auto embedded = pdf_jpeg_embed::replaceImages(*bytes, pictures))
            return embedded;
    return document(r, pictures, false);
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
