#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// One item of the status bar: its text and colour.
struct StatusItem {
    QString text;
    QColor color;
};

// The 20 px bar at the bottom of the window, showing the program's version at its right end.
class QvStatusBar : public QWidget {
public:
    static constexpr int barHeight = 20;

    explicit QvStatusBar(QWidget* parent = nullptr);
    const StatusItem& item() const { return item_; }
    QSize sizeHint() const override { return {200, barHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    StatusItem item_;
};
