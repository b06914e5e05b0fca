#pragma once

#include "shell/tab_request_bus.h"

#include <optional>

enum class PdfExportAction { exportPdf };

// A tab's PDF export requests, from the top toolbar and the File menu to the sheet.
class PdfExportBus : public TabRequestBus {
public:
    std::optional<PdfExportAction> action() const { return action_; }

    void requestExport()
    {
        endOpenEdits();
        action_ = PdfExportAction::exportPdf;
        notify();
    }
    void consume() { action_.reset(); }
    std::optional<PdfExportAction> take()
    {
        const auto a = action_;
        consume();
        return a;
    }

private:
    std::optional<PdfExportAction> action_;
};
