#include "export/print_sheet.h"

#include "base/fake_text_metrics.h"
#include "shell/save_location_port.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    song.bars.assign(4, std::make_shared<const Bar>());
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

}  // namespace pdf_exporter_test
