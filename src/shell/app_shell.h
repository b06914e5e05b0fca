#pragma once

#include "shell/app_context.h"

#include <QWidget>

class QvStatusOverlay;

// The main window's content. It is built beneath the splash in the first frame and takes pointer
// input while the splash still shows. For now it holds the workspace background and the status
// pill; the tabs, tool bars and sheet come in here.
class QvAppShell : public QWidget {
public:
    explicit QvAppShell(AppContext& context, QWidget* parent = nullptr);
    QvStatusOverlay* statusOverlay() const { return status_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    AppContext& context_;
    QvStatusOverlay* status_;
};
