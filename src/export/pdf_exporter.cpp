#include "export/pdf_exporter.h"

#include "export/jpeg_writer.h"
#include "export/pdf_jpeg_embed.h"

#include "base/assets.h"
#include "base/background_work.h"
#include "base/pending.h"
#include "io/atomic_write.h"
#include "io/file_error.h"
#include "io/file_names.h"
#include "shell/save_location_port.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/print_title_block.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Every page picture is a JPEG of this quality.
constexpr int kJpegQuality = 85;
constexpr double kInnerMargin = 24.0;

// A page picture, laid on huge pages where the system offers them, so that it faults in few pages.
// It belongs to one export: a picture of a full A4 page takes tens of megabytes, which go back to
// the system when the export ends.
QImage pagePicture(int width, int height)
{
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
            return QImage(
                data, width, height, qsizetype(width) * 4, QImage::Format_RGB32,
                [](void* info) {
                    auto* m = static_cast<Mapping*>(info);
                    munmap(m->region, m->length);
                    delete m;
                },
                new Mapping{region, mapped});
        }
    }
#endif
    return QImage(width, height, QImage::Format_RGB32);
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

// The header of the pages after the first: title and composer in the face of the print look, as the
// title block of the first page sets them, right-aligned, the composer at the bottom and the title
// above it. They stand one above the other by their ink: a script face keeps far more room above and
// below its letters than they take, more than the header's box has for two lines.
void drawHeader(QPainter& p, const QRectF& box, const QString& family, const QString& title, const QString& composer)
{
    constexpr double kLineGap = 3.0;
    const QRectF inner = box.adjusted(kInnerMargin, 2.0, -kInnerMargin, -2.0);
    p.setPen(QColor(Qt::black));
    double bottom = inner.bottom();
    for (const auto& [text, font] : {std::pair{composer, documentFont(family, 9.0, QFont::Normal, true)},
                                     std::pair{title, documentFont(family, 11.0, QFont::DemiBold, false)}}) {
        if (text.isEmpty())
            continue;
        const QFontMetricsF metrics(font, p.device());
        const QRectF ink = metrics.tightBoundingRect(text);
        p.setFont(font);
        p.drawText(QPointF(inner.right() - metrics.horizontalAdvance(text), bottom - ink.bottom()), text);
        bottom -= ink.height() + kLineGap;
    }
}

// What the pages show around their pictures.
struct PageTexts {
    QString family;
    QString headerFamily;
    QString documentTitle;
    QString credit;
    QString title;
    QString composer;
    QString left;
    bool header = false;
    QMarginsF margins;
    std::vector<QString> footers;
};

PageTexts pageTextsOf(const PdfExportRequest& r, int pages, PrintModeVariant look)
{
    PageTexts t;
    t.family = PdfExporter::documentFamily();
    t.headerFamily = title_block::family(title_block::faceOf(look));
    t.documentTitle = r.song.title;
    t.credit = r.credit;
    t.title = r.title.trimmed();
    t.composer = r.song.composer.trimmed();
    t.header = r.showTitleAndComposer && (!t.title.isEmpty() || !t.composer.isEmpty());
    t.left = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (r.fileBaseName && !r.fileBaseName->isEmpty())
        t.left += QStringLiteral("  \u00B7  ") + *r.fileBaseName;
    const pdf_pages::Margins page = pdf_pages::pageMargins(r.margins);
    t.margins = QMarginsF(page.leftMm * pdf_pages::kPointsPerMm, page.topMm * pdf_pages::kPointsPerMm,
                          page.rightMm * pdf_pages::kPointsPerMm, page.bottomMm * pdf_pages::kPointsPerMm);
    t.footers.reserve(size_t(pages));
    for (int j = 0; j < pages; ++j)
        t.footers.push_back(r.pageText ? r.pageText(j + 1, pages) : QString());
    return t;
}

// The document with one page per footer, each showing its picture, or a stand-in when there are no
// pictures.
QByteArray document(const PageTexts& t, const std::vector<pdf_jpeg_embed::Picture>* pictures)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setTitle(t.documentTitle);
        writer.setCreator(t.credit);
        writer.setResolution(72);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, t.margins, QPageLayout::Point));
        const double wp = pdf_pages::kA4Width - t.margins.left() - t.margins.right();
        const double hp = pdf_pages::kA4Height - t.margins.top() - t.margins.bottom();
        QPainter p(&writer);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const int m = int(t.footers.size());
        for (int j = 0; j < m; ++j) {
            if (j > 0)
                writer.newPage();
            const QRectF headerBox(0.0, 0.0, wp, pdf_pages::kHeaderHeight);
            const QRectF pictureBox(0.0, pdf_pages::kHeaderHeight, wp,
                                    hp - pdf_pages::kHeaderHeight - pdf_pages::kFooterHeight);
            const QRectF footerBox(0.0, hp - pdf_pages::kFooterHeight, wp, pdf_pages::kFooterHeight);
            if (t.header && j > 0)
                drawHeader(p, headerBox, t.headerFamily, t.title, t.composer);
            if (!pictures) {
                p.drawImage(pictureBox, pdf_jpeg_embed::standIn());
            } else {
                QImage picture;
                picture.loadFromData((*pictures)[size_t(j)].jpeg, "JPG");
                p.drawImage(pictureBox, picture);
            }
            drawFooter(p, footerBox, t.family, t.left, t.credit, t.footers[size_t(j)]);
        }
    }
    return bytes;
}

}  // namespace

QString PdfExporter::documentFaceFamily()
{
    const QString plex = QStringLiteral("IBM Plex Sans");
    // The program registered the bundled faces at its start. Registering one again would make every
    // font engine of the process start over, and the export's painting would rasterise all its glyphs
    // anew.
    if (QFontDatabase::hasFamily(plex))
        return plex;
    QString family;
    const QString dir = assetDir() + QStringLiteral("/fonts/");
    for (const char* file : {"IBMPlexSans-Regular", "IBMPlexSans-SemiBold", "IBMPlexSans-Italic"}) {
        for (const char* ext : {".ttf", ".woff"}) {
            const QString path = dir + QLatin1String(file) + QLatin1String(ext);
            if (!QFile::exists(path))
                continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
            if (!families.isEmpty())
                family = families.front();
            break;
        }
    }
    return family.isEmpty() ? plex : family;
}

QString PdfExporter::documentFamily()
{
    static const QString family = documentFaceFamily();
    return family;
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

    // The threads of this export end with it: the document's writer and the helpers that encode the
    // pictures' bands. Declared first, they are joined last, when everything they ran has finished.
    QThreadPool documentThread;
    documentThread.setMaxThreadCount(1);
    QThreadPool helpers;
    // A helper still waiting for a thread when the export ends would find nothing left to do: it is
    // dropped rather than waited for. Runs before the pool's end and after everything declared below.
    const struct DropWaitingHelpers {
        QThreadPool& pool;
        ~DropWaitingHelpers() { pool.clear(); }
    } dropWaitingHelpers{helpers};

    // The document does not depend on the pictures: it is written with a stand-in for each while
    // the pages render, and the stand-ins are then replaced by the JPEG files themselves.
    const size_t m = slices.size();
    const PageTexts texts = pageTextsOf(r, int(m), sheet->layout().printVariant());
    const auto framePromise = std::make_shared<std::promise<QByteArray>>();
    std::future<QByteArray> frameJob = framePromise->get_future();
    startOnPool(documentThread, [&texts, framePromise] {
        try {
            framePromise->set_value(document(texts, nullptr));
        } catch (...) {
            framePromise->set_exception(std::current_exception());
        }
    });
    // Whatever happens below, the document's thread is done with these texts before they go.
    const struct DocumentWait {
        std::future<QByteArray>& job;
        ~DocumentWait()
        {
            if (job.valid())
                job.wait();
        }
    } documentWait{frameJob};

    // The sheet is rendered one page picture at a time into a white page-sized image, each time
    // moved up by the slice's start and clipped to its rows: the same pixels as cutting one tall
    // rendering, without ever holding it. The helpers encode a page's rows as soon as they are
    // painted. Two pictures take turns, so that one page renders while the one before is still
    // encoding; the painting thread joins in when it needs the picture again, or at the end.
    std::vector<pdf_jpeg_embed::Picture> pictures(m, pdf_jpeg_embed::Picture{QByteArray(), wi, s});
    std::array<QImage, 2> pages;
    // After the pictures, so that they go first: an encoder waits for the bands it gave away.
    std::array<std::optional<jpeg_writer::PictureEncoder>, 2> encoders;
    std::array<size_t, 2> encodedPage{};
    size_t failed = m;
    // The sheet is painted at the pages' scale: its bars keep no pictures of that.
    const BarElement::PaintWithoutPictures straight;
    const auto collect = [&](size_t slot) {
        if (!encoders[slot])
            return;
        const size_t i = encodedPage[slot];
        pictures[i].jpeg = encoders[slot]->finish();
        encoders[slot].reset();
        if (pictures[i].jpeg.isEmpty())
            failed = std::min(failed, i);
    };
    for (size_t i = 0; i < m; ++i) {
        const size_t slot = i % 2;
        collect(slot);
        QImage& page = pages[slot];
        if (page.isNull())
            page = pagePicture(wi, s);
        if (page.isNull())
            failed = std::min(failed, i);
        if (failed < m)
            break;
        const pdf_pages::Slice& slice = slices[i];
        // Only the slice's rows are painted: the rest of the page is white in the file without being
        // filled (a fresh picture's untouched rows cost no memory).
        const int painted = std::clamp(slice.height, 0, s);
        encodedPage[slot] = i;
        jpeg_writer::PictureEncoder& encoder =
            encoders[slot].emplace(page, kJpegQuality, jpeg_writer::kBandRows, &helpers, painted);
        // The last page's encoding is what the export waits for at its end, so only that page is
        // painted in bands of a few encoder bands: each band paints again what reaches into it, so a
        // band is tall enough that little is painted twice, and short enough that the helpers soon
        // have rows. Every other page encodes while the next one is painted.
        constexpr int kPaintRows = 4 * jpeg_writer::kBandRows;
        const int paintRows = i + 1 < m ? std::max(1, painted) : kPaintRows;
        for (int top = 0; top < painted; top += paintRows) {
            const int bottom = std::min(painted, top + paintRows);
            // The band's paper, filled right before it is painted on.
            std::memset(page.bits() + page.bytesPerLine() * top, 0xFF,
                        size_t(page.bytesPerLine()) * size_t(bottom - top));
            QPainter p(&page);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            p.setClipRect(QRect(0, top, wi, bottom - top));
            p.translate(0.0, -slice.start);
            p.scale(k, k);
            // A band around the rows counts as exposed, so that what a line draws beyond its box
            // reaches the neighbouring rows as in one tall rendering; the clip keeps the rest out.
            constexpr double kBleed = 96.0;
            sheet->paint(p, QRectF(0.0, (slice.start + top) / k - kBleed, pdf_pages::kSheetUnits,
                                   (bottom - top) / k + 2.0 * kBleed));
            p.end();
            encoder.rowsFinal(bottom);
        }
        encoder.rowsFinal(painted);
    }

    const QByteArray frame = frameJob.get();
    collect(m % 2);
    collect((m + 1) % 2);
    if (failed < m)
        return fail(QStringLiteral("Raw-Encoding für Slice ") + QString::number(failed + 1) + QStringLiteral("/") +
                    QString::number(m) + QStringLiteral(" fehlgeschlagen."));
    // Should the replacement fail, the pictures are drawn as images.
    if (auto embedded = pdf_jpeg_embed::replaceImages(frame, pictures))
        return embedded;
    return document(texts, &pictures);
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
    dialog.askSaveLocation(ask).then([result, data = *bytes, writeErrorText = request.writeErrorText](
                                         const std::optional<QString>& location) mutable {
        if (!location) {
            result.complete(PdfExportResult::cancelled());
            return;
        }
        const QString path = saveTargetPath(*location, QStringLiteral("pdf"));
        try {
            atomicWrite(path, data);
        } catch (const FileSystemError& e) {
            result.complete(
                PdfExportResult::failure(writeErrorText ? writeErrorText(e, path) : fileErrorDetail(e, path)));
            return;
        }
        result.complete(PdfExportResult::success(path));
    });
    return result;
}
