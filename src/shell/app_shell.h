#pragma once

#include "shell/app_context.h"

#include <QWidget>

class QScrollArea;
class QvStatusOverlay;
class SheetCanvas;

// The main window's content. It is built beneath the splash in the first frame and takes pointer
// input while the splash still shows. For now it shows the first example song as a sheet in a
// scrolling area, with the status pill over it; the tabs and tool bars come in here.
class QvAppShell : public QWidget {
public:
    explicit QvAppShell(AppContext& context, QWidget* parent = nullptr);
    QvStatusOverlay* statusOverlay() const { return status_; }
    SheetCanvas* sheet() const { return sheet_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void applySettings();

    AppContext& context_;
    QScrollArea* scroll_;
    SheetCanvas* sheet_;
    QvStatusOverlay* status_;
};
