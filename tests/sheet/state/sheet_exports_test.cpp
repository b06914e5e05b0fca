/*
 * Runs the sheet's PDF export against a fake capture and checks what the capture saw. An export
 * starts through the bus or a direct runPdfExport() and waits for the scheduler, so flush() has to
 * come before the checks. The page then reports busy, turns print mode on if it was off, calls the
 * capture, and undoes both. The page's callbacks and the capture hook write to one log, so its
 * order shows the order of these steps.
 */
#include "page_sheet_fixture.h"

#include "model/app_version.h"
#include "shell/pdf_export_bus.h"
#include "shell/print_mode_controller.h"
#include "sheet/state/pdf_export_port.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_exports_test {

using namespace sheet_test;

namespace {

// Records what the capture was asked and how the sheet looked at that moment, and answers with the
// result set beforehand.
class FakeSheetPdfExport : public SheetPdfExportPort {
public:
    // Runs inside exportSheet(), while the page still has its export look, so a test can read
    // state that is restored afterwards.
    std::function<void()> onCapture;
    PdfExportResult answer = PdfExportResult::cancelled();
    std::optional<PdfExportRequest> request;
    int calls = 0;

    Pending<PdfExportResult> exportSheet(PdfExportRequest r) override
    {
        ++calls;
        request = std::move(r);
        if (onCapture)
            onCapture();
        // The result is complete on return, so a test needs no extra step to deliver it.
        return Pending<PdfExportResult>::completed(answer);
    }
};

class SheetPdfExportTrigger : public PageSheetFixture {
protected:
    PageSheetState& startForExport(PrintModeVariant variant = PrintModeVariant::off)
    {
        settings.setLanguage(AppLanguage::en);
        tab.printModeController.setVariant(variant);
        PageSheet c = config();
        // Turning on brings back the controller's last variant, turning off sets off; the log
        // entry comes before the change.
        c.setPrintMode = [this](bool on) {
            log << (on ? QStringLiteral("print on") : QStringLiteral("print off"));
            tab.printModeController.setVariant(on ? tab.printModeController.lastVariant() : PrintModeVariant::off);
        };
        c.setExportBusy = [this](bool busy) { log << (busy ? QStringLiteral("busy") : QStringLiteral("idle")); };
        SheetServices all = services();
        all.pdfExport = &capture;
        page = std::make_unique<PageSheetState>(c, all);
        page->initState();
        page->setSong(songWithChords(8));
        page->setGeometry(&geometry);
        // Frames queued by the start-up run here, so the next flush() belongs to the export under
        // test.
        scheduler.flush();
        capture.onCapture = [this] {
            log << QStringLiteral("capture");
            printAtCapture = tab.printModeController.variant() != PrintModeVariant::off;
            selectionAtCapture = page->selection().selectedBars.size() + page->selection().selectedChords.size();
        };
        return *page;
    }

    FakeSheetPdfExport capture;
    QStringList log;
    bool printAtCapture = false;
    // Starts at a value no test expects, so a capture that never ran cannot pass for an empty
    // selection.
    size_t selectionAtCapture = 99;
};

}  // namespace

TEST_F(SheetPdfExportTrigger, FromScreenTheCaptureSeesThePrintLookWithoutSelectionAndTheScreenReturns)
{
    PageSheetState& p = startForExport();
    // Without a selection to begin with, the zero seen at capture would prove nothing.
    p.setSingleSelection(2, 0);
    capture.answer = PdfExportResult::success(QStringLiteral("/songs/Export/x.pdf"));
    tab.pdfExportBus.requestExport();
    scheduler.flush();

    // The bus holds no request once the page has taken it.
    EXPECT_FALSE(tab.pdfExportBus.action());
    EXPECT_EQ(log, (QStringList{"busy", "print on", "capture", "print off", "idle"}));
    EXPECT_TRUE(printAtCapture);
    EXPECT_EQ(selectionAtCapture, 0u);
    EXPECT_EQ(tab.printModeController.variant(), PrintModeVariant::off);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("PDF saved: /songs/Export/x.pdf"));
    EXPECT_EQ(messages.messages[0].duration, std::chrono::milliseconds(3000));

    ASSERT_TRUE(capture.request);
    const PdfExportRequest& r = *capture.request;
    EXPECT_EQ(r.credit, app_version::productAndVersion());
    EXPECT_FALSE(r.fileBaseName);
    ASSERT_TRUE(r.pageText);
    EXPECT_EQ(r.pageText(2, 3), QStringLiteral("Page 2 of 3"));
    EXPECT_TRUE(r.showTitleAndComposer);
    EXPECT_EQ(r.song.bars.size(), 8u);
}

TEST_F(SheetPdfExportTrigger, PrintModeThatWasOnStaysOnAndOutcomesAreTold)
{
    struct Case {
        PdfExportResult result;
        std::optional<QString> message;
        std::chrono::milliseconds duration;
    };
    const Case cases[] = {
        {PdfExportResult::failure(QStringLiteral("disk full")), QStringLiteral("PDF export failed: disk full"),
         std::chrono::milliseconds(4000)},
        {PdfExportResult::cancelled(), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.value_or(QStringLiteral("cancelled")).toStdString());
        // The fixture lives through both rounds of the loop, so the first round's messages and log
        // would otherwise show up in the second.
        messages.messages.clear();
        log.clear();
        PageSheetState& p = startForExport(PrintModeVariant::formal);
        capture.answer = c.result;
        p.runPdfExport();
        scheduler.flush();
        // No "print on" or "print off": the mode was formal already and the page leaves it alone.
        EXPECT_EQ(log, (QStringList{"busy", "capture", "idle"}));
        EXPECT_EQ(tab.printModeController.variant(), PrintModeVariant::formal);
        if (c.message) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, *c.message);
            EXPECT_EQ(messages.messages[0].duration, c.duration);
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
        // The next round replaces page in startForExport(), so this state is disposed first.
        page->dispose();
    }
}

TEST_F(SheetPdfExportTrigger, APageDisposedBeforeItsFramesCapturesNothing)
{
    PageSheetState& p = startForExport();
    p.runPdfExport();
    // runPdfExport() has not reached the capture yet; disposing before flush() makes its waiting
    // work come to nothing.
    p.dispose();
    scheduler.flush();
    EXPECT_EQ(capture.calls, 0);
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace sheet_exports_test
