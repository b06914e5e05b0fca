#pragma once

#include "base/animation.h"
#include "shell/app_context.h"
#include "shell/tab_leiste_messung.h"

#include <QColor>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DokumentTab;
class QScrollArea;
class QvScrollAffordance;

// The close cross of a tab button: a 16 × 16 box that fills while the pointer is over it.
class SchliessKreuz : public QWidget {
public:
    SchliessKreuz(std::function<void()> onTap, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setScale(double scale);
    bool hovered() const { return hovered_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    std::function<void()> onTap_;
    QColor color_;
    double scale_ = 1.0;
    bool hovered_ = false;
    // Where the held press went down, on the screen.
    std::optional<QPoint> pressedAt_;
};

// One tab: the song's name, a dot while it has unsaved changes, the close cross while more than one
// tab is open. Redrawn whenever the tab's song info changes.
class DokumentTabKnopf : public QWidget {
public:
    struct Callbacks {
        std::function<void()> onTap;
        std::function<void()> onClose;
        std::function<void(QPoint globalPos)> onContextMenu;
    };

    DokumentTabKnopf(std::shared_ptr<DokumentTab> tab, AppContext& context, Callbacks callbacks,
                     QWidget* parent = nullptr);
    ~DokumentTabKnopf() override;

    void set(bool active, bool closable, double scale);
    const std::shared_ptr<DokumentTab>& tab() const { return tab_; }
    QString label() const;
    // The label as drawn: cut with an ellipsis beyond 220 px.
    QString shownLabel() const;
    bool isActive() const { return active_; }
    bool closable() const { return closable_; }
    bool hovered() const { return hovered_; }
    bool showsDot() const;
    SchliessKreuz* closeCross() const { return closeCross_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    QFont labelFont() const;
    QColor textColor() const;
    // Repaints, and sizes the button anew, only when what it shows changed: the song info bus
    // notifies on every edit of the song.
    void refresh();

    // What the button shows, as last drawn.
    struct Look {
        QString label;
        bool dot = false;
        bool active = false;
        bool closable = false;
        double scale = 1.0;
        QColor text;

        friend bool operator==(const Look&, const Look&) = default;
    };
    std::optional<Look> shown_;

    std::shared_ptr<DokumentTab> tab_;
    AppContext& context_;
    Callbacks callbacks_;
    SchliessKreuz* closeCross_;
    bool active_ = false;
    bool closable_ = false;
    bool hovered_ = false;
    double scale_ = 1.0;
    QMetaObject::Connection infoListener_;
};

// The strip of tab buttons at the top of the window, scrolling sideways when it is too narrow, with
// an arrow at each end it can scroll towards and the number of tabs hidden there. It decides
// nothing itself: it calls the window to activate or close a tab or to open a menu.
class DokumentTabLeiste : public QWidget {
public:
    struct Callbacks {
        std::function<void(int index)> onActivate;
        std::function<void(int index)> onClose;
        std::function<void(int index, QPoint globalPos)> onTabContextMenu;
        std::function<void(QPoint globalPos)> onBarContextMenu;
    };

    DokumentTabLeiste(AppContext& context, Callbacks callbacks, QWidget* parent = nullptr);
    ~DokumentTabLeiste() override;

    void setTabs(const std::vector<std::shared_ptr<DokumentTab>>& tabs, int activeIndex);
    void setScale(double scale);

    // The width of an arrow box: none while the strip cannot scroll that way.
    static int arrowWidth(bool canScroll, int hidden);

    const TabStripState& stand() const { return stand_; }
    int leftWidth() const;
    int rightWidth() const;
    QScrollArea* strip() const { return strip_; }
    int knopfCount() const { return int(buttons_.size()); }
    DokumentTabKnopf* knopf(int index) const;
    QvScrollAffordance* leftArrow() const { return leftArrow_; }
    QvScrollAffordance* rightArrow() const { return rightArrow_; }

    void neuMessen();
    void blaettern(bool forward);
    void aktivenZeigen();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void scrollTo(double target, Scheduler::Duration duration);
    void scrollToEnd();
    void later(std::function<void()> fn);

    AppContext& context_;
    Callbacks callbacks_;
    QWidget* leftBox_;
    QvScrollAffordance* leftArrow_;
    QScrollArea* strip_;
    QWidget* row_;
    QWidget* rightBox_;
    QvScrollAffordance* rightArrow_;
    std::vector<DokumentTabKnopf*> buttons_;
    int activeIndex_ = 0;
    double scale_ = 1.0;
    TabStripState stand_;
    bool showActive_ = false;
    double scrollFrom_ = 0.0;
    double scrollTarget_ = 0.0;
    QvAnimation scrollAnimation_;
    std::list<Scheduler::Handle> timers_;
};
