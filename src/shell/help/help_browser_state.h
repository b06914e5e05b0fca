#pragma once

#include "shell/help/help_outline.h"
#include "shell/help/help_outline_store.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <set>
#include <vector>

// One row of the help window's tree: a node shown because its parents are expanded.
struct HelpTreeRow {
    const HelpNode* node = nullptr;
    bool hasChildren = false;
    bool expanded = false;
    bool selected = false;
    // The node has no text anywhere below it.
    bool dimmed = false;
};

// What the help window shows and remembers while it is open, without its widgets: the outline once
// it is loaded, the selected node, the expanded nodes (by path) and the search text.
class HelpBrowserState {
public:
    explicit HelpBrowserState(std::optional<QString> openId = std::nullopt) : openId_(std::move(openId)) {}

    enum class Phase { loading, shown, notFound };
    Phase phase() const { return phase_; }

    // The load has ended: with an outline the node of the id (or the first chapter) is selected; without
    // one the window says the help file was not found. Only the first answer counts.
    void loaded(HelpOutlineResult outline);
    const HelpOutline* outline() const { return outline_.get(); }

    const HelpNode* selected() const { return selected_; }
    const std::set<QString>& expanded() const { return expanded_; }
    bool isExpanded(const HelpNode& node) const { return expanded_.contains(node.path); }
    // Counts the selections, so that the page knows when to go back to its top.
    int selectionCount() const { return selectionCount_; }

    // Selects a node; with expansion, its ancestors and itself are expanded too.
    void waehle(const HelpNode* node, bool aufklappen = true);

    const QString& query() const { return query_; }
    void setQuery(const QString& query) { query_ = query; }
    // A search is shown instead of the tree while the trimmed query is not empty.
    bool searching() const { return !query_.trimmed().isEmpty(); }
    std::vector<HelpSearchHit> hits() const;

    // The tree's rows: the chapters, each followed by its children's rows while it is expanded.
    std::vector<HelpTreeRow> treeRows() const;
    // A tap on a tree row: a collapsed node opens, an open selected node closes, then it is selected.
    void tapTreeRow(const HelpNode* node);
    // A tap on a search hit selects its node and opens its path; the query stays.
    void tapHit(const HelpNode* node) { waehle(node, true); }

    // "3 Formatfehler" and the first five problems, one per line; empty without problems.
    QString problemCountText() const;
    QString problemTooltip() const;

private:
    std::optional<QString> openId_;
    Phase phase_ = Phase::loading;
    HelpOutlineResult outline_;
    const HelpNode* selected_ = nullptr;
    std::set<QString> expanded_;
    QString query_;
    int selectionCount_ = 0;
};

// The help window's size and place in the application window: at most 940 × 620, kept so that 60 px
// of it stay reachable, and moved by its grip. The last dragged place lasts for the run.
struct HelpBrowserGeometry {
    static QSizeF size(QSizeF appWindow);
    // Half of each size difference.
    static QPointF mitte(QSizeF appWindow, QSizeF window);
    // x from −(window width − 60) to app width − 60, y from 0 to app height − 60. Where a range is
    // empty (a window too small), its lower end holds.
    static QPointF clamp(QPointF position, QSizeF appWindow, QSizeF window);
};

class HelpBrowserPosition {
public:
    std::optional<QPointF> remembered() const { return remembered_; }
    // The remembered place, else the centred one, clamped to the current sizes.
    QPointF current(QSizeF appWindow, QSizeF window) const;
    // Adds the drag's delta to the current place, clamps and remembers it.
    void onDrag(QPointF delta, QSizeF appWindow, QSizeF window);

    // The program's one remembered place.
    static HelpBrowserPosition& program();

private:
    std::optional<QPointF> remembered_;
};
