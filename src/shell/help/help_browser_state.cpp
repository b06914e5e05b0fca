/*
 * Keeps the state behind the help window: a loaded outline, a selection, the expanded paths, a
 * search text and the window's place. Until loaded() has brought an outline, the tree rows and
 * search hits are empty. Selection and rows are raw pointers into the outline's nodes, so they
 * hold only as long as that outline does, while expansion is stored by path text. Taps change
 * selection and expansion, and treeRows() builds the visible list anew from them. The place is
 * worked out separately, by clamping a remembered or centred point to the current sizes.
 */
#include "shell/help/help_browser_state.h"

#include <QStringList>

#include <algorithm>

namespace {

// Appends the node and then, if it is expanded, its children depth first. Expanded nodes below a
// collapsed one give no rows but keep their state, so they show again as they were when it opens.
// The selection is compared by address, not by path.
void appendTreeRows(const HelpBrowserState& state, const HelpNode& node, std::vector<HelpTreeRow>& rows)
{
    const bool expanded = state.isExpanded(node);
    rows.push_back(HelpTreeRow{&node, !node.children.empty(), expanded, state.selected() == &node,
                               !node.hasTextSomewhere()});
    if (!expanded)
        return;
    for (const HelpNode& child : node.children)
        appendTreeRows(state, child, rows);
}

} // namespace

void HelpBrowserState::loaded(HelpOutlineResult outline)
{
    if (phase_ != Phase::loading)
        return;
    if (!outline) {
        phase_ = Phase::notFound;
        return;
    }
    outline_ = std::move(outline);
    phase_ = Phase::shown;
    if (openId_) {
        // An id that is not in the outline falls through to the first chapter, which is selected
        // without being expanded.
        if (const HelpNode* target = outline_->find(*openId_)) {
            waehle(target, true);
            return;
        }
    }
    if (!outline_->nodes.empty())
        waehle(&outline_->nodes.front(), false);
}

void HelpBrowserState::waehle(const HelpNode* node, bool aufklappen)
{
    selected_ = node;
    // Counted even when the same node is chosen again or the selection is cleared.
    ++selectionCount_;
    if (!node || !aufklappen)
        return;
    // The path "A > B > C" adds "A", "A > B" and "A > B > C". The separator must match the one the
    // outline parser joins paths with, or the keys would not equal any node's path.
    const QStringList parts = node->path.split(QStringLiteral(" > "));
    for (qsizetype n = 1; n <= parts.size(); ++n)
        expanded_.insert(parts.mid(0, n).join(QStringLiteral(" > ")));
}

std::vector<HelpSearchHit> HelpBrowserState::hits() const
{
    if (!outline_ || !searching())
        return {};
    return outline_->search(query_);
}

std::vector<HelpTreeRow> HelpBrowserState::treeRows() const
{
    std::vector<HelpTreeRow> rows;
    if (!outline_)
        return rows;
    for (const HelpNode& chapter : outline_->nodes)
        appendTreeRows(*this, chapter, rows);
    return rows;
}

void HelpBrowserState::tapTreeRow(const HelpNode* node)
{
    if (!node)
        return;
    // An open node that is not selected is only selected by the tap, so closing it takes a second
    // one. A node without children never enters the expanded set here.
    if (!node->children.empty()) {
        if (!isExpanded(*node))
            expanded_.insert(node->path);
        else if (selected_ == node)
            expanded_.erase(node->path);
    }
    // No expansion here: with true, the node just closed above would be opened again at once.
    waehle(node, false);
}

QString HelpBrowserState::problemCountText() const
{
    if (!outline_ || outline_->problems.empty())
        return {};
    return QString::number(outline_->problems.size()) + QStringLiteral(" Formatfehler");
}

QString HelpBrowserState::problemTooltip() const
{
    if (!outline_)
        return {};
    QStringList lines;
    for (const HelpOutlineProblem& p : outline_->problems) {
        if (lines.size() == 5)
            break;
        lines << p.toString();
    }
    return lines.join(u'\n');
}

QSizeF HelpBrowserGeometry::size(QSizeF appWindow)
{
    return {std::min(appWindow.width(), 940.0), std::min(appWindow.height(), 620.0)};
}

QPointF HelpBrowserGeometry::mitte(QSizeF appWindow, QSizeF window)
{
    return {(appWindow.width() - window.width()) / 2.0, (appWindow.height() - window.height()) / 2.0};
}

QPointF HelpBrowserGeometry::clamp(QPointF position, QSizeF appWindow, QSizeF window)
{
    // The lower bound is applied last, so it wins when the range is empty. For an app height of 40
    // the y range is 0 to -20 and the result is 0. A 940 wide window in a 1000 wide app may have x
    // from -880 to 940.
    const auto hold = [](double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); };
    return {hold(position.x(), -(window.width() - 60.0), appWindow.width() - 60.0),
            hold(position.y(), 0.0, appWindow.height() - 60.0)};
}

QPointF HelpBrowserPosition::current(QSizeF appWindow, QSizeF window) const
{
    // The clamped value is not stored, so a place pushed in by a small application window comes
    // back when that window grows again.
    return HelpBrowserGeometry::clamp(remembered_.value_or(HelpBrowserGeometry::mitte(appWindow, window)), appWindow,
                                      window);
}

void HelpBrowserPosition::onDrag(QPointF delta, QSizeF appWindow, QSizeF window)
{
    const QPointF from = remembered_.value_or(HelpBrowserGeometry::mitte(appWindow, window));
    remembered_ = HelpBrowserGeometry::clamp(from + delta, appWindow, window);
}

HelpBrowserPosition& HelpBrowserPosition::program()
{
    static HelpBrowserPosition position;
    return position;
}
