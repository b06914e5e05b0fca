#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "settings/app_language.h"
#include "shell/help/help_browser_state.h"
#include "shell/help/help_outline_store.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class HelpBusyIndicator;
class QLabel;
class QLineEdit;
class QScrollArea;
class QvDragHandle;

// The left pane of the help window: the tree of chapters, or the hits of a search. Rows are data;
// only the rows in view are painted.
class HelpNodeList : public QAbstractScrollArea {
    Q_OBJECT
public:
    HelpNodeList(HelpBrowserState& state, std::function<void()> onChanged, QWidget* parent = nullptr);

    // Reads the rows from the state again.
    void rebuild();
    int rowCount() const { return int(rows_.size()); }
    // The node of a row and where it lies in the list's content.
    const HelpNode* rowNode(int row) const;
    QRect rowRect(int row) const;
    // Scrolls so that the selected node's row is in view.
    void revealSelected();
    // A tap on a row, as the mouse gives it.
    void tapRow(int row);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    struct Row {
        const HelpNode* node = nullptr;
        bool search = false;
        bool inTitle = false;
        QString snippet;
        HelpTreeRow tree;
        int top = 0;
        int height = 0;
    };
    int rowAt(int contentY) const;
    void relayoutRows();

    HelpBrowserState& state_;
    std::function<void()> onChanged_;
    std::vector<Row> rows_;
    int contentHeight_ = 0;
};

// The help window over the application window: a movable panel with the search field and the tree
// on the left and the page of the selected node on the right. A click beside it, Escape or its close
// button closes it. It is modal: the window below takes no pointer or shortcut while it is open.
class HelpBrowserOverlay : public QWidget {
    Q_OBJECT
public:
    HelpBrowserOverlay(QWidget* host, Scheduler& scheduler, AppLanguage language, std::optional<QString> openId,
                       HelpOutlineStore& outlines, HelpBrowserPosition& position);
    ~HelpBrowserOverlay() override;

    std::function<void()> onClosed;
    void close();

    const HelpBrowserState& state() const { return state_; }
    QWidget* panel() const { return panel_; }
    QLineEdit* searchField() const { return search_; }
    HelpNodeList* list() const { return list_; }
    QLabel* problemLabel() const { return problems_; }
    QLabel* notFoundLabel() const { return notFound_; }
    QvDragHandle* dragHandle() const { return handle_; }
    QScrollArea* page() const { return content_; }
    // The texts of the right pane, top to bottom (paragraphs, headings, picture notices).
    QStringList pageTexts() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void outlineArrived(HelpOutlineResult outline);
    void place();
    void showPhase();
    void rebuildPage();
    void selectionChanged();

    Scheduler& scheduler_;
    AppLanguage language_;
    HelpBrowserState state_;
    HelpBrowserPosition& position_;
    QPointer<QWidget> host_;
    QWidget* panel_;
    QvDragHandle* handle_;
    QWidget* header_;
    QLineEdit* search_;
    QLabel* problems_;
    HelpBusyIndicator* busy_;
    QLabel* notFound_;
    QWidget* bodyLine_;
    QWidget* body_;
    HelpNodeList* list_;
    QScrollArea* content_;
    int shownSelection_ = -1;
    bool dragging_ = false;
    bool closed_ = false;
    Scheduler::Handle focusRequest_;
    // What had the keys when the help opened (mostly the sheet): they go back there when it closes.
    QPointer<QWidget> focusBefore_;
};

// Opens the help window over the host, in the language given (fixed while it is open), at the node
// of openId or at the first chapter; completes when it closes.
Pending<Done> showHelpBrowser(QWidget* host, Scheduler& scheduler, AppLanguage language,
                              const std::optional<QString>& openId,
                              HelpOutlineStore& outlines = HelpOutlineStore::program(),
                              HelpBrowserPosition& position = HelpBrowserPosition::program());
