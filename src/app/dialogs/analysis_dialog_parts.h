#pragma once

#include "base/scheduler.h"
#include "widgets/tap_area.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QString>

#include <functional>

class AppSettingsController;
class BackgroundWork;
class QLabel;
class QPainter;
class QVBoxLayout;
class QvOverlayDialog;

// What the harmony analysis and arrangement check dialogs need of the program.
struct AnalysisDialogServices {
    AppSettingsController& settings;
    Scheduler& scheduler;
    BackgroundWork& work;
    // Opens the help window at a help node, above the dialog that asks.
    std::function<void(const QString& nodeId)> openHelp;
};

// A dialog whose content waits for an analysis: its veil lies over the window at once, so nothing
// below changes while the song is looked at, and its card shows when the content is there; when a
// frame passes first, the card shows what it has (its title) and a busy line until then.
class AnalysisOpening : public QObject {
public:
    // The dialog is opened here, its card hidden. The busy line is added to the card's column.
    AnalysisOpening(QvOverlayDialog* dialog, Scheduler& scheduler, const QString& busyText);
    // The content is in the card: the busy line goes and the card shows, the keyboard on focus.
    void ready(QWidget* focus);
    bool isReady() const { return ready_; }
    QLabel* busyLine() const { return busy_; }

    // A frame at sixty frames a second: an answer within it shows at once, a later one after the busy
    // line.
    static constexpr Scheduler::Duration kFrame{16};

private:
    QvOverlayDialog* dialog_;
    QLabel* busy_;
    Scheduler::Handle frame_;
    bool ready_ = false;
};

// The buttons of the analysis dialogs share one look: outlined, the accent while the pointer is over
// them, the click cursor.

// A text button's state: selected (the accent's tint) or under the pointer (the light accent).
struct ButtonLook {
    bool selected = false;
    bool hovered = false;
};
// A text button of 4 px corners with its label at 11 px and, optionally, a percentage at its right end.
void paintKnopf(QPainter& p, const QRectF& r, const QString& label, const QString& percent, ButtonLook look);

// A circled sign's look: in the accent when active, and in the bold weight.
struct CircleSignLook {
    bool active = false;
    bool bold = false;
};
// A sign in a small circle (help "?", explain "?", play "▶"), drawn in the accent when active.
void paintCircleSign(QPainter& p, const QRectF& r, const QString& sign, CircleSignLook look);

// The text button as a control of its own.
class QvTextButton : public QvTapArea {
public:
    QvTextButton(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
};

// "?" in a 16 px circle, bold: opens the help at its page.
class QvHelpButton : public QvTapArea {
public:
    QvHelpButton(const QString& tooltip, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A list that asks for its whole height, so the card grows with it up to the window's limit, and
// below that shrinks, scrolling, down to its least height: the whole list when it is shorter.
class AnalysisScroll : public QScrollArea {
public:
    AnalysisScroll(int leastHeight, QWidget* parent);
    bool hasHeightForWidth() const override { return widget() != nullptr; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int contentHeight(int width) const;
    int leastHeight_;
};

// The cut of the interface face a text of the analyses takes.
struct AnalysisFace {
    bool semibold = false;
    bool italic = false;
};

// The interface face at a pixel size.
QFont analysisFont(const QWidget* w, int px, AnalysisFace face = {});

// A text of the dialog (as qvDialogText) in any colour, semibold or italic.
QLabel* analysisText(const QString& text, int px, const QColor& color, QWidget* parent, AnalysisFace face = {});

// The content of a card below its title: a widget with a column of no margins and no spacing.
QWidget* analysisBody(QWidget* card, QVBoxLayout*& column);
