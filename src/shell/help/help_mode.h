#pragma once

#include "shell/on_off_mode.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPainter;

// A place of the window registered under a help-area id: a tool-bar group, the sheet area, the chord
// zones of the bars. It says where it is now; the tutorial points at it and help mode frames it.
class HelpArea {
public:
    virtual ~HelpArea() = default;
    // Its rectangles in window coordinates while it is shown, else none. A place that stands for
    // several things on screen (the chord zone of every bar) gives one rectangle each, in order.
    virtual std::vector<QRectF> visibleRects() const = 0;
    // A help region is framed in help mode and takes the marker's drop; a tutorial mark (a menu
    // trigger) only tells the tour where it is.
    virtual bool takesHelpDrops() const { return true; }
};

// The glyph a region shows for its area (the song tool bar's tool glyphs), drawn into a box.
using HelpIcon = std::function<void(QPainter&, const QRectF&)>;

// Where a dropped help marker lands: the area's id and the rectangle it was dropped on.
struct HelpDropTarget {
    QString id;
    QRectF rect;
};

// Help mode and the registry of help areas: one per window. Help mode on frames every region and
// shows the "?" marker; the marker dropped on a region opens the help at that region's page. Ids
// name their zone before the first ".": "tt" (top tool bar), "st" (song tool bar), "sheet", "menu"
// (menu-bar triggers, for the tutorial only) and "dialog" (never registered).
//
// Registering is one call, e.g. in a tool bar: help.registerArea("tt.zoom", &zoomArea), and
// unregisterArea with the same two when the place goes.
class HelpController : public OnOffMode {
public:
    // Adds the area at the end of the id's list; an area already listed keeps its place. No notice.
    void registerArea(const QString& id, HelpArea* area);
    // Takes the area out of the id's list; the (perhaps empty) list stays. No notice.
    void unregisterArea(const QString& id, HelpArea* area);
    // The id's areas in the order they registered; empty for an id never registered.
    std::vector<HelpArea*> areasFor(const QString& id) const;
    // Every id that has a list, in id order.
    std::vector<QString> ids() const;

    // Replaces the icon of the id. No notice; nothing reads it yet.
    void registerIcon(const QString& id, HelpIcon icon);
    const std::map<QString, HelpIcon>& icons() const { return icons_; }

    // The visible sheet area, where parts of the sheet ("sheet.…") must lie: the first visible
    // rectangle of the "sheet" areas; none while the sheet is not shown.
    std::optional<QRectF> sheetClip() const;
    // The innermost region under a window point, the one a dropped marker goes to: of the drop-taking
    // rectangles that hold the point, the smallest (a region inside another is smaller than it). A
    // part of the sheet counts only where it lies inside the visible sheet area.
    std::optional<HelpDropTarget> dropTargetAt(QPointF windowPos) const;
    // Every drop-taking rectangle as help mode frames it, sheet parts cut to the visible sheet area.
    std::vector<HelpDropTarget> framedRects() const;

private:
    std::map<QString, std::vector<HelpArea*>> areas_;
    std::map<QString, HelpIcon> icons_;
};

// The help node (an id of the help outline) that explains a help area: from the fixed table, else
// by the area's zone ("tt" the top tool bar's chapter, "st" the song tool bar's, "sheet" the basics),
// else none, and the help opens at its first chapter.
std::optional<QString> helpTargetFor(const QString& areaId);

// The help-area ids of the fixed table, in table order.
const std::vector<QString>& helpAreaTableIds();
