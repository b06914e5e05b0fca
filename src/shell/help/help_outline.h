#pragma once

#include <QString>

#include <optional>
#include <variant>
#include <vector>

// One block of a help page: a paragraph, or a picture named by its file name (no folder).
struct HelpTextBlock {
    QString text;
    bool operator==(const HelpTextBlock&) const = default;
};

struct HelpImageBlock {
    QString fileName;
    bool operator==(const HelpImageBlock&) const = default;
};

using HelpBlock = std::variant<HelpTextBlock, HelpImageBlock>;

// A heading of the help outline with its blocks and subheadings. Never changed after parsing.
struct HelpNode {
    QString title;
    int depth = 0;
    std::optional<QString> explicitId;
    // The titles from the chapter down to this node, joined by " > ".
    QString path;
    std::vector<HelpBlock> blocks;
    std::vector<HelpNode> children;

    // The explicit id, else the slugs of the path's titles joined by "/".
    QString id() const;
    // This node and, in order, the flattened children.
    std::vector<const HelpNode*> flattened() const;
    // A block here or in any child.
    bool hasTextSomewhere() const;

    // A title as an id part: lower case, blanks and slashes as "-", only letters (with ä, ö, ü, ß),
    // digits and "_", ".", "+", "-"; a title of signs only spells its signs out ("?" gives
    // "fragezeichen").
    static QString slug(const QString& title);
};

// A fault of the outline file's format; the parse goes on past it.
struct HelpOutlineProblem {
    int line = 0;  // 1-based, blank lines counted
    QString message;
    QString text;

    // "Zeile 3: <message>  (<text>)"
    QString toString() const;
    bool operator==(const HelpOutlineProblem&) const = default;
};

struct HelpSearchHit {
    const HelpNode* node = nullptr;
    bool inTitle = false;
    // The title for a title hit, else the whole text of the first paragraph that matched.
    QString snippet;
};

struct HelpOutline {
    std::vector<HelpNode> nodes;
    std::vector<HelpOutlineProblem> problems;

    // Every node in pre-order: a chapter, then its subtree, in file order.
    std::vector<const HelpNode*> allNodes() const;
    // The first node in pre-order whose id is the given one.
    const HelpNode* find(const QString& id) const;
    // Title hits in pre-order, then text hits in pre-order; a node is listed once. Case is ignored;
    // a query of blanks finds nothing. Paths, ids and pictures are not searched.
    std::vector<HelpSearchHit> search(const QString& query) const;
};

// Reads an outline: a heading per line, its depth given by leading tabs, "- " lines as paragraphs of
// the heading above them ("- bild: name.png" a picture), "{#id}" at a heading's end as its id. Never
// fails: faults of the format become problems, in German, and the line is used as well as it can be.
HelpOutline parseHelpOutline(const QString& text);
