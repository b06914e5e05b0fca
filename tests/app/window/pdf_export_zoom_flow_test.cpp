#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/toolbar/tb_controls.h"
#include "app/toolbar/top_toolbar.h"
#include "shell/dokument_tab.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "support/song_dump.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>

// The sheet's zoom fitted to the window's width, and the PDF exported with the tool bar's button of
// the real window, saved once and once cancelled in the save dialog: after each export the zoom
// follows the width again, as it did before, and the song is as it was.
namespace pdf_export_zoom_flow_test {

namespace {

class PdfExportZoomFlow : public ::testing::Test, protected MainWindowRig {
protected:
    PdfExportZoomFlow() : MainWindowRig(AppLanguage::en) {}
    static void SetUpTestSuite() { loadBundledFonts(); }

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    ZoomController& zoom() { return state->aktiv().zoomController; }
    void tap(const QString& control)
    {
        QWidget* w = view->topToolbar()->control(control);
        ASSERT_NE(w, nullptr) << control.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        settle();
    }
};

}  // namespace

TEST_F(PdfExportZoomFlow, AnExportLeavesTheZoomFittedToTheWidth)
{
    tap(QStringLiteral("zoom"));
    chooseRow(QStringLiteral("Fit width"));
    ASSERT_TRUE(zoom().fitMode());
    const double fitted = zoom().zoom();
    ASSERT_NE(fitted, 1.0) << "a fit that differs from the capture's zoom";
    const std::string before = song_dump::dump(page().state().song());

    struct Answer {
        const char* name;
        std::optional<QString> location;
    };
    const Answer answers[] = {{"saved", docs.filePath(QStringLiteral("sheet.pdf"))}, {"cancelled", std::nullopt}};
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        const size_t asked = files.saveRequests.size();
        tap(QStringLiteral("pdfExport"));
        ASSERT_EQ(files.saveRequests.size(), asked + 1) << "the save dialog asks where";
        files.saveAnswer.complete(answer.location);
        settle();
        EXPECT_TRUE(zoom().fitMode());
        EXPECT_DOUBLE_EQ(zoom().zoom(), fitted);
        EXPECT_EQ(song_dump::dump(page().state().song()), before);
        EXPECT_FALSE(state->aktiv().songInfoBus.dirty());
    }
    EXPECT_TRUE(QFile::exists(docs.filePath(QStringLiteral("sheet.pdf"))));
}

}  // namespace pdf_export_zoom_flow_test
