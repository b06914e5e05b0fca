#pragma once

#include "shell/app_context.h"

#include <QWidget>

#include <memory>

class QvAppShellState;
class QvMainWindowView;
class QvStatusOverlay;

// The main window, built beneath the splash in the first frame. It owns the window's state with the
// services it is given and shows it through the main window view; closing the window asks every
// tab first.
class QvAppShell : public QWidget {
public:
    explicit QvAppShell(AppContext& context, QWidget* parent = nullptr);
    ~QvAppShell() override;

    QvAppShellState& state() const { return *state_; }
    QvMainWindowView* view() const { return view_; }
    QvStatusOverlay* statusOverlay() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Services;
    std::unique_ptr<Services> services_;
    std::unique_ptr<QvAppShellState> state_;
    QvMainWindowView* view_ = nullptr;
};
