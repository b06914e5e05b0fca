#pragma once

#include "base/scheduler.h"
#include "widgets/tap_area.h"

#include <QWidget>

#include <functional>

// A small close cross with the click cursor and a hover look.
class HelpCloseButton : public QvTapArea {
public:
    HelpCloseButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A turning arc while something loads; it turns through the scheduler while it is shown.
class HelpBusyIndicator : public QWidget {
public:
    HelpBusyIndicator(Scheduler& scheduler, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    Scheduler& scheduler_;
    Scheduler::Handle tick_;
    int step_ = 0;
};
