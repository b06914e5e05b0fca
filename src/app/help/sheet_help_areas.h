#pragma once

#include "shell/help/help_mode.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

class SheetLayout;

// The parts of a sheet page that help mode explains and the tour points at: the header beside the
// first line ("sheet.headbar"), in every shown bar the chord zone ("sheet.balken") and the note zone
// ("sheet.notensystem"), and the "+" and "−" that move bars across the end of every line
// ("sheet.linebreaks"). They are painted by the page, not widgets of their own, so their places come
// from the page's layout, through the page's zoom, into the window.
class SheetHelpAreas {
public:
    using LayoutOf = std::function<const SheetLayout*()>;
    using ToWidget = std::function<QRectF(const QRectF& sheetRect)>;

    SheetHelpAreas(HelpController* help, QWidget* page, LayoutOf layout, ToWidget toWidget);
    ~SheetHelpAreas();
    SheetHelpAreas(const SheetHelpAreas&) = delete;
    SheetHelpAreas& operator=(const SheetHelpAreas&) = delete;

private:
    class Part;
    QPointer<HelpController> help_;
    std::unique_ptr<Part> headBar_;
    std::unique_ptr<Part> chordZones_;
    std::unique_ptr<Part> noteZones_;
    std::unique_ptr<Part> lineBreakButtons_;
};
