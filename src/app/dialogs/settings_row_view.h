#pragma once

#include "base/animation.h"
#include "shell/settings_dialog/settings_row_layout.h"

#include <QString>
#include <QWidget>

class QLabel;
class Scheduler;

// One labelled setting: the label and its hint on the left, the control flush right, laid out by
// settings_dialog::placeRow, and an optional view under the whole row. The row reaches 8 px beyond
// its content at the left and right for its hover highlight, a faint rounded rectangle that fades in
// and out over 180 ms.
class QvSettingsRow : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        QString label;
        QWidget* hint = nullptr;     // the plain hint label, or a richer view in its place
        QWidget* control = nullptr;
        QWidget* below = nullptr;    // optional
        bool belowClearOfControl = false;  // the view under the row keeps out of the control column
        bool wide = false;
        bool alignToTitle = true;
        bool mayRiseAboveTop = false;
    };

    static constexpr int kPadX = 8;
    static constexpr int kPadY = 9;

    QvSettingsRow(Parts parts, Scheduler& scheduler, bool hoveredAtStart, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool hovered() const { return hovered_; }
    // The highlight's strength, 0 … 1.
    double highlight() const;
    // The label's first line, which a standard row's control centres on.
    double titleLineHeight() const;
    QWidget* control() const { return control_; }
    QLabel* title() const { return title_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    struct Geometry {
        settings_dialog::RowPlacement place;
        QSize control;
        int labelHeight = 0;
        QRect below;
        int height = 0;
    };
    Geometry compute(int width) const;
    void setHovered(bool hovered);

    QWidget* labelColumn_;
    QLabel* title_;
    QWidget* control_;
    QWidget* below_;
    bool belowClearOfControl_;
    settings_dialog::RowLayoutSpec spec_;
    bool hovered_;
    double from_ = 0.0;
    double to_ = 0.0;
    QvAnimation fade_;
};

// The title of a group of rows: upper case in the accent colour, then a thin line to the right edge.
// The first header of a tab has no room above it.
class QvSectionHeader : public QWidget {
    Q_OBJECT
public:
    QvSectionHeader(const QString& title, bool first, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont font() const;
    QString title_;
    bool first_;
};
