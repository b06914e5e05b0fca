#include "export/print_sheet.h"

#include "model/app_version.h"
#include "model/example_songs.h"
#include "shell/save_location_port.h"
#include "support/bundled_fonts.h"
#include "support/outside_tool.h"
#include "export/print_songs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace pdf_outside_tools_test {

// The PDF of every example song, written as the program writes it, read by tools that know the
// format: it must pass a structure check, carry the bundled sans faces embedded and show the
// footer's page text on every page.
TEST(PdfOutsideTools, EveryExampleSongPassesTheReadersOfThePdfFormat)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    if (!runOutsideTool(QStringLiteral("qpdf"), {QStringLiteral("--version")}) ||
        !runOutsideTool(QStringLiteral("pdffonts"), {QStringLiteral("-v")}) ||
        !runOutsideTool(QStringLiteral("pdftotext"), {QStringLiteral("-v")}))
        GTEST_SKIP() << "qpdf or poppler's tools are not installed";
    loadBundledFonts();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QFontTextMetrics metrics;
    AppSettings settings = AppSettings::defaults();
    settings.language = AppLanguage::en;
    for (const ExampleSong& example : exampleSongs()) {
        const auto song = std::make_shared<const Song>(loadExampleSong(example));
        const PrintSheet sheet(song, settings, metrics);
        FakeSaveLocation dialog;
        dialog.answer = dir.filePath(QFileInfo(example.assetPath).baseName());
        PdfExportResult result;
        PdfExporter::exportSheet(sheet.request(QStringLiteral("example"), std::nullopt), &sheet.page(), dialog)
            .then([&](const PdfExportResult& r) { result = r; });
        ASSERT_EQ(result.kind, PdfExportKind::success) << result.message.toStdString();
        ASSERT_TRUE(result.path.endsWith(QStringLiteral(".pdf")));
        SCOPED_TRACE(result.path.toStdString());

        const auto check = runOutsideTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), result.path});
        EXPECT_EQ(check->exitCode, 0) << check->output.toStdString();
        const auto fonts = runOutsideTool(QStringLiteral("pdffonts"), {result.path});
        EXPECT_TRUE(fonts->output.contains(QStringLiteral("IBMPlexSans"))) << fonts->output.toStdString();
        // Every listed face is embedded: the "emb" column says yes.
        for (const QString& line : fonts->output.split(QLatin1Char('\n')).mid(2)) {
            if (line.contains(QStringLiteral("IBMPlexSans"))) {
                EXPECT_TRUE(line.contains(QStringLiteral(" yes "))) << line.toStdString();
            }
        }
        const auto text = runOutsideTool(QStringLiteral("pdftotext"), {result.path, QStringLiteral("-")});
        const int pages = int(text->output.count(QLatin1Char('\f')));
        ASSERT_GE(pages, 1);
        for (int page = 1; page <= pages; ++page)
            EXPECT_TRUE(text->output.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages)))
                << text->output.toStdString();
        EXPECT_TRUE(text->output.contains(app_version::productAndVersion()));
        // One JPEG picture per page, 2600 pixels across and as high as the picture area holds.
        if (const auto images = runOutsideTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), result.path})) {
            const QStringList rows = images->output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
            EXPECT_EQ(rows.size(), pages) << images->output.toStdString();
            for (const QString& row : rows) {
                const QStringList cells = row.simplified().split(QLatin1Char(' '));
                ASSERT_GE(cells.size(), 9) << row.toStdString();
                EXPECT_EQ(cells[3], QStringLiteral("2600")) << row.toStdString();
                EXPECT_EQ(cells[4], QStringLiteral("3578")) << row.toStdString();
                EXPECT_EQ(cells[8], QStringLiteral("jpeg")) << row.toStdString();
            }
        }
    }
}

// No page prints into the edge of the paper a printer cannot print, with no extra margins set: the
// pages, rendered by a reader of the format, are white 9.5 mm in from every edge (the printable edge
// is 10 mm), the header of the later pages and every footer included.
TEST(PdfOutsideTools, EveryPageKeepsThePrintableEdgeWhite)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    if (!runOutsideTool(QStringLiteral("pdftoppm"), {QStringLiteral("-v")}))
        GTEST_SKIP() << "poppler's tools are not installed";
    loadBundledFonts();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QFontTextMetrics metrics;
    for (const print_songs::PrintSong& song : print_songs::printSongs()) {
        SCOPED_TRACE(song.name);
        const PrintSheet sheet(song.song, song.settings, metrics);
        const auto pdf = PdfExporter::build(sheet.request(QStringLiteral("edge"), std::nullopt), &sheet.page());
        ASSERT_TRUE(pdf);
        const QString path = dir.filePath(QString::fromStdString(song.name) + QStringLiteral(".pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*pdf);
        file.close();
        // 72 dpi: a point a pixel, 2.8346 pixels a millimetre.
        const QString prefix = dir.filePath(QString::fromStdString(song.name));
        const auto rendered = runOutsideTool(
            QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"), path, prefix});
        ASSERT_EQ(rendered->exitCode, 0) << rendered->output.toStdString();
        const QStringList pages = QDir(dir.path()).entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.pgm")},
                                                              QDir::Files, QDir::Name);
        ASSERT_FALSE(pages.isEmpty());
        for (const QString& name : pages) {
            SCOPED_TRACE(name.toStdString());
            const QImage page(dir.filePath(name));
            ASSERT_FALSE(page.isNull());
            const int edge = int(9.5 * 72.0 / 25.4);
            int dark = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x) {
                    const bool inEdge = x < edge || y < edge || x >= page.width() - edge || y >= page.height() - edge;
                    dark += inEdge && qGray(page.pixel(x, y)) < 200 ? 1 : 0;
                }
            EXPECT_EQ(dark, 0) << "pixels printed within 9.5 mm of the paper's edge";
        }
    }
}

}  // namespace pdf_outside_tools_test
