#include "export/print_sheet.h"

#include "base/assets.h"
#include "base/fake_text_metrics.h"
#include "support/qstring_printer.h"
#include "shell/save_location_port.h"
#include "support/pdf_text.h"
#include "support/bundled_fonts.h"
#include "export/print_songs.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace pdf_exporter_test {

namespace {

PdfExportResult exportWith(const PrintSheet* sheet, FakeSaveLocation& dialog)
{
    PdfExportResult result = PdfExportResult::failure(QStringLiteral("no answer"));
    const PdfExportRequest request = sheet ? sheet->request(std::nullopt, std::nullopt) : PdfExportRequest{};
    PdfExporter::exportSheet(request, sheet ? &sheet->page() : nullptr, dialog)
        .then([&](const PdfExportResult& r) { result = r; });
    return result;
}

}  // namespace

// The program registers its bundled faces at the start: the pages' face is taken from them. Registered
// again, it would start every font engine of the program over, and the first export of a run would
// rasterise every glyph it paints anew.
TEST(PdfExporter, ThePagesFaceIsTheOneTheProgramRegisteredAndNothingIsRegisteredAgain)
{
    loadBundledFonts();
    int changes = 0;
    const QObject watch;
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, &watch, [&changes] { ++changes; });
    EXPECT_EQ(PdfExporter::documentFaceFamily(), QStringLiteral("IBM Plex Sans"));
    EXPECT_EQ(changes, 0);
}

TEST(PdfExporter, MissingSheetFailsWithoutAskingWhere)
{
    FakeSaveLocation dialog;
    const PdfExportResult result = exportWith(nullptr, dialog);
    EXPECT_EQ(result.kind, PdfExportKind::failure);
    EXPECT_EQ(result.message, QStringLiteral("Sheet-RenderObject nicht gefunden (RepaintBoundary fehlt)."));
    EXPECT_EQ(dialog.asked, 0);
}

TEST(PdfExporter, CancelWritesNothingAndAFailedWriteIsAFailure)
{
    QTemporaryDir dir;
    const FakeTextMetrics metrics;
    Song song;
    song.title = QStringLiteral("My/Song");
    song.bars = std::vector<BarPtr>(4, std::make_shared<const Bar>());
    const PrintSheet sheet(std::make_shared<const Song>(song), AppSettings::defaults(), metrics);
    FakeSaveLocation dialog;
    EXPECT_EQ(exportWith(&sheet, dialog).kind, PdfExportKind::cancelled);
    ASSERT_TRUE(dialog.lastRequest);
    EXPECT_EQ(dialog.lastRequest->suggestedName, QStringLiteral("My-Song.pdf"));
    EXPECT_EQ(dialog.lastRequest->typeGroup, QStringLiteral("PDF"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    dialog.answer = dir.filePath(QStringLiteral("no/such/folder/sheet"));
    const PdfExportResult failed = exportWith(&sheet, dialog);
    EXPECT_EQ(failed.kind, PdfExportKind::failure);
    EXPECT_FALSE(failed.message.isEmpty());

    dialog.answer = dir.filePath(QStringLiteral("sheet.PDF"));
    const PdfExportResult written = exportWith(&sheet, dialog);
    EXPECT_EQ(written.kind, PdfExportKind::success);
    EXPECT_EQ(written.path, dir.filePath(QStringLiteral("sheet.PDF")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sheet.PDF")});
}

// The footer's page numbers as the pages of a real two-page document show them, read back from the
// file; and the header with the title on the second page only.
TEST(PdfExporter, EachPageSaysWhichOfHowManyItIs)
{
    const FakeTextMetrics metrics;
    Song song;
    song.title = QStringLiteral("Twelve Bar Tune");
    for (int i = 0; i < 90; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    AppSettings settings = AppSettings::defaults();
    settings.language = AppLanguage::en;
    const PrintSheet sheet(std::make_shared<const Song>(song), settings, metrics);
    const auto pdf = PdfExporter::build(sheet.request(std::nullopt, std::nullopt), &sheet.page());
    ASSERT_TRUE(pdf);

    const std::vector<QString> pages = pdf_text::pageTexts(*pdf);
    ASSERT_EQ(pages.size(), 2u) << "the song should fill two pages";
    const auto lines = [](const QString& page) { return page.split(u'\n', Qt::SkipEmptyParts); };
    EXPECT_TRUE(lines(pages[0]).contains(QStringLiteral("Page 1 of 2"))) << pages[0].toStdString();
    EXPECT_TRUE(lines(pages[1]).contains(QStringLiteral("Page 2 of 2"))) << pages[1].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("2 of 2")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Twelve Bar Tune")));
    EXPECT_TRUE(lines(pages[1]).contains(QStringLiteral("Twelve Bar Tune"))) << pages[1].toStdString();
}

// The pages after the first repeat the title and composer in the face the first page's title block
// sets them in, that of the print look: the script face of the handwritten look, the engraved one of
// the formal look (Edwin stands in for the formal chord face), never the footer's sans serif.
TEST(PdfExporter, FollowingPagesSetTitleAndComposerInThePrintLooksFace)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    const QFontTextMetrics metrics;
    Song song;
    song.title = QStringLiteral("Twelve Bar Tune");
    song.composer = QStringLiteral("Ann Example");
    for (int i = 0; i < 90; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    AppSettings settings = AppSettings::defaults();
    settings.language = AppLanguage::en;
    const struct {
        PrintModeVariant look;
        const char* face;
    } looks[] = {{PrintModeVariant::handwritten, "PetalumaScript"}, {PrintModeVariant::formal, "Edwin"}};
    for (const auto& [look, face] : looks) {
        SCOPED_TRACE(face);
        const PrintSheet sheet(std::make_shared<const Song>(song), settings, metrics, look);
        const auto pdf = PdfExporter::build(sheet.request(std::nullopt, std::nullopt), &sheet.page());
        ASSERT_TRUE(pdf);
        const std::vector<std::vector<pdf_text::TextBlock>> pages = pdf_text::pageTextBlocks(*pdf);
        ASSERT_GE(pages.size(), 2u) << "the song should fill two pages";
        for (const char* text : {"Twelve Bar Tune", "Ann Example"}) {
            const auto block = std::find_if(pages[1].begin(), pages[1].end(), [&](const pdf_text::TextBlock& b) {
                return b.text == QString::fromLatin1(text);
            });
            ASSERT_NE(block, pages[1].end()) << text << " is not in the second page's header";
            EXPECT_TRUE(block->font.startsWith(QString::fromLatin1(face))) << text << " set in " << block->font.toStdString();
        }
        // The footer stays in the program's sans serif.
        const auto footer = std::find_if(pages[1].begin(), pages[1].end(), [](const pdf_text::TextBlock& b) {
            return b.text.startsWith(QStringLiteral("Page 2 of"));
        });
        ASSERT_NE(footer, pages[1].end());
        EXPECT_TRUE(footer->font.startsWith(QStringLiteral("IBMPlexSans"))) << footer->font.toStdString();
    }
}

// A sheet whose last line ends low on the first page, too low for the room kept under the sheet:
// the room is cut off at the page's end, and the PDF has the one page.
TEST(PdfExporter, NoPageIsAddedForTheRoomBelowTheLastLine)
{
    const FakeTextMetrics metrics;
    AppSettings settings = AppSettings::defaults();
    settings.language = AppLanguage::en;
    // The page's height is set by the top margin, which comes on the printable edge: the first page
    // holds round(2600 × (741.1969 − m × 2.8346) ÷ 538.5827) rows for m mm, 1789 sheet units without one.
    std::optional<PrintSheet> sheet;
    for (int bars = 4; bars <= 200 && !sheet; ++bars) {
        Song song;
        for (int i = 0; i < bars; ++i)
            song.bars.push_back(std::make_shared<const Bar>());
        const PrintSheet candidate(std::make_shared<const Song>(song), settings, metrics);
        const PdfExportRequest r = candidate.request(std::nullopt, std::nullopt);
        for (double top = 0.0; top <= 40.0 && !sheet; top += 0.5) {
            const double pageUnits = pdf_pages::sliceHeight(2600, {top, 0.0, 0.0, 0.0}) / 2.0;
            if (r.rowBoundaries.back() <= pageUnits && r.contentHeight > pageUnits) {
                settings.printMarginTopMm = top;
                sheet.emplace(std::make_shared<const Song>(song), settings, metrics);
            }
        }
    }
    ASSERT_TRUE(sheet) << "no song of up to 200 bars ends within 48 units of the page's end for any top margin";
    const auto pdf = PdfExporter::build(sheet->request(std::nullopt, std::nullopt), &sheet->page());
    ASSERT_TRUE(pdf);
    const std::vector<QString> pages = pdf_text::pageTexts(*pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1 of 1"))) << pages[0].toStdString();
}

// The print margins of the settings move the page's picture in from the printable edge that every
// page keeps, by exactly the millimetres set: 5 mm is not the page of 0 mm, 10 mm on the right moves
// the right edge, 30 mm on the left moves the left edge 30 mm.
TEST(PdfExporter, ThePrintMarginsAreAddedToThePrintableEdge)
{
    const FakeTextMetrics metrics;
    Song song;
    for (int i = 0; i < 8; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    const auto pictureWith = [&](const PrintMargins& margins) {
        AppSettings settings = AppSettings::defaults();
        settings.printMarginTopMm = margins.topMm;
        settings.printMarginBottomMm = margins.bottomMm;
        settings.printMarginLeftMm = margins.leftMm;
        settings.printMarginRightMm = margins.rightMm;
        const PrintSheet sheet(std::make_shared<const Song>(song), settings, metrics);
        const auto pdf = PdfExporter::build(sheet.request(std::nullopt, std::nullopt), &sheet.page());
        const std::vector<std::vector<QRectF>> pages = pdf ? pdf_text::pagePictureRects(*pdf) : decltype(pages){};
        return pages.size() == 1 && pages[0].size() == 1 ? pages[0][0] : QRectF();
    };
    constexpr double mm = 72.0 / 25.4;
    // The PDF writer sets a page's margins in whole points: every edge lies within half a point.
    constexpr double point = 0.5;
    // No margin set: the picture spans the paper less the 10 mm edge, below the 30 points of the
    // header's box and above the 14 of the footer's.
    const QRectF none = pictureWith({});
    ASSERT_FALSE(none.isEmpty()) << "one page with one picture";
    EXPECT_NEAR(none.left(), 10.0 * mm, point);
    EXPECT_NEAR(none.right(), pdf_pages::kA4Width - 10.0 * mm, point);
    EXPECT_NEAR(none.top(), 10.0 * mm + 14.0, point);  // the PDF counts from the paper's foot
    EXPECT_NEAR(none.bottom(), pdf_pages::kA4Height - 10.0 * mm - 30.0, point);
    struct Case {
        PrintMargins set;
        double left, right, foot, head;  // how far each edge of the picture moves in, in mm
    };
    const Case cases[] = {
        {{5.0, 5.0, 5.0, 5.0}, 5.0, 5.0, 5.0, 5.0},
        {{0.0, 0.0, 30.0, 0.0}, 30.0, 0.0, 0.0, 0.0},
        {{0.0, 0.0, 0.0, 10.0}, 0.0, 10.0, 0.0, 0.0},
        {{20.0, 20.0, 0.0, 0.0}, 0.0, 0.0, 20.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.set.topMm << ", bottom " << c.set.bottomMm << ", left "
                                        << c.set.leftMm << ", right " << c.set.rightMm);
        const QRectF r = pictureWith(c.set);
        EXPECT_NEAR((r.left() - none.left()) / mm, c.left, 2.0 * point / mm);
        EXPECT_NEAR((none.right() - r.right()) / mm, c.right, 2.0 * point / mm);
        EXPECT_NEAR((r.top() - none.top()) / mm, c.foot, 2.0 * point / mm);
        EXPECT_NEAR((none.bottom() - r.bottom()) / mm, c.head, 2.0 * point / mm);
    }
}

namespace {

// The JPEG streams of a PDF, in file order.
std::vector<QImage> pagePictures(const QByteArray& pdf)
{
    std::vector<QImage> out;
    const QByteArray marker("/Filter /DCTDecode\n");
    for (qsizetype at = pdf.indexOf(marker); at >= 0; at = pdf.indexOf(marker, at + 1)) {
        const qsizetype dict = pdf.lastIndexOf("<<", at);
        const qsizetype lengthAt = pdf.indexOf("/Length ", dict);
        const qsizetype length = pdf.mid(lengthAt + 8, 12).split('\n').front().toLongLong();
        const qsizetype stream = pdf.indexOf("stream\n", at) + 7;
        out.push_back(QImage::fromData(pdf.mid(stream, length), "JPG").convertToFormat(QImage::Format_RGB32));
    }
    return out;
}

}  // namespace

TEST(PdfExporter, EveryPagePictureIsItsSliceOfOneTallRenderingPaddedWithWhite)
{
    const FakeTextMetrics metrics;
    Song song;
    song.title = QStringLiteral("Long");
    for (int i = 0; i < 160; ++i) {
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QStringLiteral("Cmaj7")});
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    const PrintSheet sheet(std::make_shared<const Song>(song), AppSettings::defaults(), metrics);
    const PdfExportRequest request = sheet.request(std::nullopt, std::nullopt);
    const auto pdf = PdfExporter::build(request, &sheet.page());
    ASSERT_TRUE(pdf);
    const std::vector<QImage> pictures = pagePictures(*pdf);

    // The reference: the sheet in one image, cut where the pages end.
    const int wi = 2600;
    const double k = 2.0;
    const int imageHeight = int(std::ceil(std::min(sheet.page().rect().height(), request.contentHeight) * k));
    QImage tall(wi, imageHeight, QImage::Format_RGB32);
    tall.fill(Qt::white);
    {
        QPainter p(&tall);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.scale(k, k);
        sheet.page().paint(p, QRectF(0.0, 0.0, 1300.0, imageHeight / k));
    }
    std::vector<int> bounds;
    for (double y : request.rowBoundaries)
        bounds.push_back(int(std::lround(y * k)));
    const int s = pdf_pages::sliceHeight(wi, request.margins);
    const auto slices =
        pdf_pages::slices(bounds, std::min(int(std::lround(request.contentHeight * k)), imageHeight), s);
    // Three pages or more, so that a page is rendered into a picture used before.
    ASSERT_GE(slices.size(), 3u);
    ASSERT_EQ(pictures.size(), slices.size());
    for (size_t j = 0; j < slices.size(); ++j) {
        SCOPED_TRACE(j);
        const QImage& page = pictures[j];
        ASSERT_EQ(page.size(), QSize(wi, s));
        // Row by row, the mean difference stays within what JPEG's loss gives.
        double worstRow = 0.0;
        for (int y = 0; y < s; y += 3) {
            const auto* got = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            const bool inSlice = y < slices[j].height;
            const auto* want = inSlice ? reinterpret_cast<const QRgb*>(tall.constScanLine(slices[j].start + y)) : nullptr;
            double sum = 0.0;
            for (int x = 0; x < wi; x += 2) {
                const QRgb w = want ? want[x] : qRgb(255, 255, 255);
                sum += std::abs(qGray(got[x]) - qGray(w));
            }
            worstRow = std::max(worstRow, sum / (wi / 2));
        }
        EXPECT_LT(worstRow, 12.0);
    }
}

namespace {

// The names of this process's threads, as the system lists them, sorted; none where it lists none.
QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& id : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    names.sort();
    return names;
}

}  // namespace

// Every page ends between two lines, never through what a line draws above or below its bars
// (section labels, segno and coda, raised diminished signs, volta brackets, lyrics, triplets, a free
// text): the rows on both sides of every cut are paper-white, in the expanded rows and in the
// compact ones, which leave the least room between lines.
TEST(PdfExporter, NoPageCutsThroughTheInkOfALine)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    const QFontTextMetrics metrics;
    for (const print_songs::PrintSong& song : print_songs::inBothDensities(print_songs::printSongs())) {
        SCOPED_TRACE(song.name);
        const PrintSheet sheet(song.song, song.settings, metrics);
        const PdfExportRequest request = sheet.request(std::nullopt, std::nullopt);
        const auto pdf = PdfExporter::build(request, &sheet.page());
        ASSERT_TRUE(pdf);
        const std::vector<QImage> pictures = pagePictures(*pdf);
        // The pages' rows as the exporter cuts them, at 2 image pixels per sheet unit.
        const double k = 2.0;
        const int imageHeight = int(std::ceil(std::min(sheet.page().rect().height(), request.contentHeight) * k));
        std::vector<int> bounds;
        for (double y : request.rowBoundaries)
            bounds.push_back(int(std::lround(y * k)));
        const int height = std::min(int(std::lround(request.contentHeight * k)), imageHeight);
        const auto slices = pdf_pages::slices(bounds, height, pdf_pages::sliceHeight(2600, request.margins));
        ASSERT_EQ(pictures.size(), slices.size());
        const auto inkIn = [](const QImage& page, int row) {
            int count = 0;
            const auto* pixels = reinterpret_cast<const QRgb*>(page.constScanLine(row));
            for (int x = 0; x < page.width(); ++x)
                count += qGray(pixels[x]) < 128 ? 1 : 0;
            return count;
        };
        for (size_t j = 0; j < slices.size(); ++j) {
            SCOPED_TRACE(j + 1);
            if (j > 0)
                for (int row : {0, 1})
                    EXPECT_EQ(inkIn(pictures[j], row), 0) << "ink at the top of the page, row " << row;
            if (j + 1 < slices.size())
                for (int row : {slices[j].height - 2, slices[j].height - 1})
                    EXPECT_EQ(inkIn(pictures[j], row), 0) << "ink at the foot of the page, row " << row;
        }
    }
}

// The page pictures and the threads of an export are its own: when it ends, its threads have ended
// too (a thread kept by a pool would hold on to the memory it worked with for the rest of the run).
TEST(PdfExporter, AnExportEndsEveryThreadItStarted)
{
    if (threadNames().isEmpty())
        GTEST_SKIP() << "this system does not list a process's threads in /proc";
    const FakeTextMetrics metrics;
    Song song;
    for (int i = 0; i < 120; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    const PrintSheet sheet(std::make_shared<const Song>(song), AppSettings::defaults(), metrics);
    const QStringList before = threadNames();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto pdf = PdfExporter::build(sheet.request(std::nullopt, std::nullopt), &sheet.page());
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pagePictures(*pdf).size(), 3u) << "enough pages for both pictures and their encoders";
        const QStringList after = threadNames();
        EXPECT_EQ(after.join(QStringLiteral(", ")), before.join(QStringLiteral(", ")));
        EXPECT_FALSE(after.contains(QStringLiteral("Thread (pooled)")));
    }
}

// The pages are painted at twice the sheet's scale: the sheet's bars keep no pictures of that, which
// its screen could not use (two exports paint every bar twice).
TEST(PdfExporter, TheSheetKeepsNoPicturesOfThePages)
{
    const FakeTextMetrics metrics;
    Song song;
    for (int i = 0; i < 40; ++i)
        song.bars.push_back(std::make_shared<const Bar>());
    const PrintSheet sheet(std::make_shared<const Song>(song), AppSettings::defaults(), metrics);
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(PdfExporter::build(sheet.request(std::nullopt, std::nullopt), &sheet.page()));
    EXPECT_EQ(sheet.page().pictureCount(), 0);
}

}  // namespace pdf_exporter_test
