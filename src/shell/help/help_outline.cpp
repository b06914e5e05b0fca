/*
 * Reads a help text indented by tabs into a tree of headings with text and picture blocks, and
 * finds nodes in it by id or by search. Each line that is not blank is either a block, marked by
 * "- ", or a heading, and its tabs give its depth. Faulty lines are recorded as problems and
 * reading goes on, so parsing always yields an outline. Ids are not stored but worked out from the
 * path of titles unless the heading carries its own. Lookups walk the tree in pre-order and return
 * pointers into it, which the outline must outlive.
 */
#include "shell/help/help_outline.h"

#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace {

// Joins the titles in heading() and splits them again in id(). The help window's state splits
// paths at the same text, so both have to change together.
constexpr QStringView kPathSeparator = u" > ";

// Expects text already in lower case; capitals do not count. Signs that a slug may keep, such as
// "+" or ".", do not count either, so a title made only of signs is spelled out in words.
bool hasSlugLetter(const QString& lower)
{
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'ä' || u == u'ö' || u == u'ü'
            || u == u'ß')
            return true;
    }
    return false;
}

bool keptInSlug(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
        || u == u'ä' || u == u'ö' || u == u'ü' || u == u'ß' || u == u'.' || u == u'+' || u == u'-';
}

QString spelledSign(char16_t u)
{
    switch (u) {
    case u'#': return QStringLiteral("raute");
    case u'?': return QStringLiteral("fragezeichen");
    case u'.': return QStringLiteral("punkt");
    case u',': return QStringLiteral("komma");
    case u':': return QStringLiteral("doppelpunkt");
    case u'+': return QStringLiteral("plus");
    case u'-': return QStringLiteral("minus");
    case u'/': return QStringLiteral("slash");
    case u'*': return QStringLiteral("stern");
    case u'=': return QStringLiteral("gleich");
    default: break;
    }
    // Any other sign becomes its code in hexadecimal: "&" gives "u26".
    return QStringLiteral("u") + QString::number(unsigned(u), 16);
}

void collectPreOrder(const HelpNode& node, std::vector<const HelpNode*>& out)
{
    out.push_back(&node);
    for (const HelpNode& child : node.children)
        collectPreOrder(child, out);
}

// The open heading at each depth while the file is read; children go into the node that a pointer
// here names, so the vectors holding them must not move meanwhile: a node is filled in place and
// only its own children vector grows.
struct OutlineReader {
    HelpOutline outline;
    // open[d] is the latest heading at depth d, so its size is lastHeadingDepth + 1.
    std::vector<HelpNode*> open;
    // Starts at -1 so that the deepest level allowed for the first line is 0.
    int lastHeadingDepth = -1;

    void problem(int line, QString message, QString text)
    {
        outline.problems.push_back(HelpOutlineProblem{line, std::move(message), std::move(text)});
    }

    void textLine(int lineNo, int depth, const QString& body)
    {
        if (depth == 0) {
            problem(lineNo, QStringLiteral("Text auf Kapitel-Ebene, ohne Ast darüber"), body);
            return;
        }
        // Text at depth d belongs to the open heading at d - 1, which may lie above the last
        // heading read. The index is valid because parseHelpOutline limits the depth to
        // lastHeadingDepth + 1.
        HelpNode* owner = open[size_t(depth - 1)];
        // "Bild: a.png" in any case gives the file name "a.png". "bild:" with nothing after it
        // does not match and stays ordinary text.
        static const QRegularExpression picture(QStringLiteral(R"(^bild:\s*(\S.*)$)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = picture.match(body);
        if (!m.hasMatch()) {
            owner->blocks.emplace_back(HelpTextBlock{body});
            return;
        }
        const QString fileName = m.captured(1).trimmed();
        if (fileName.contains(u'/') || fileName.contains(u'\\')) {
            problem(lineNo, QStringLiteral("Bild mit Pfad; nur der Dateiname gehört hierhin"), fileName);
            return;
        }
        owner->blocks.emplace_back(HelpImageBlock{fileName});
    }

    void heading(int depth, const QString& content)
    {
        // "Tempo {#speed}" gives the title "Tempo" and the id "speed". The marker counts only at
        // the end of the line and may hold no space.
        static const QRegularExpression marker(QStringLiteral(R"(\s*\{#([^}\s]+)\}$)"));
        HelpNode node;
        node.depth = depth;
        const QRegularExpressionMatch m = marker.match(content);
        if (m.hasMatch()) {
            node.explicitId = m.captured(1);
            node.title = content.left(m.capturedStart(0)).trimmed();
        } else {
            node.title = content;
        }
        QStringList titles;
        for (int d = 0; d < depth; ++d)
            titles << open[size_t(d)]->title;
        titles << node.title;
        node.path = titles.join(kPathSeparator);

        std::vector<HelpNode>& siblings = depth == 0 ? outline.nodes : open[size_t(depth - 1)]->children;
        // Growing this vector can move the older siblings, which makes open[depth] stale. The
        // resize then drops that entry and all deeper ones before the new node's address is
        // stored; the headings above lie in other vectors and stay put.
        siblings.push_back(std::move(node));
        open.resize(size_t(depth));
        open.push_back(&siblings.back());
        lastHeadingDepth = depth;
    }
};

} // namespace

QString HelpNode::slug(const QString& title)
{
    const QString lower = title.trimmed().toLower();
    if (lower.isEmpty())
        return {};
    if (hasSlugLetter(lower)) {
        static const QRegularExpression separators(QStringLiteral(R"([\s/]+)"));
        static const QRegularExpression dashes(QStringLiteral("-+"));
        QString s = lower;
        s.replace(separators, QStringLiteral("-"));
        QString kept;
        kept.reserve(s.size());
        for (const QChar c : s) {
            if (keptInSlug(c.unicode()))
                kept.append(c);
        }
        // Runs after the filter, because a dropped sign can leave two dashes side by side: "Undo &
        // Redo" becomes "undo-&-redo", then "undo--redo", then "undo-redo". With runs collapsed,
        // removing one dash at each end is enough.
        kept.replace(dashes, QStringLiteral("-"));
        if (kept.startsWith(u'-'))
            kept.remove(0, 1);
        if (kept.endsWith(u'-'))
            kept.chop(1);
        return kept.isEmpty() ? QStringLiteral("x") : kept;
    }
    // Only signs are left here: "+/-" gives "plus-slash-minus".
    QStringList pieces;
    for (const QChar c : lower) {
        if (c.unicode() != u' ')
            pieces << spelledSign(c.unicode());
    }
    return pieces.join(u'-');
}

QString HelpNode::id() const
{
    // An explicit id replaces the whole path, not just the last part. Nodes below it still build
    // their ids from the titles.
    if (explicitId)
        return *explicitId;
    QStringList parts = path.split(kPathSeparator.toString());
    // "Top Toolbar > Takte / Zeile" gives "top-toolbar/takte-zeile". A slash inside a title has
    // become a dash, so slashes in the result separate levels only.
    for (QString& part : parts)
        part = slug(part);
    return parts.join(u'/');
}

std::vector<const HelpNode*> HelpNode::flattened() const
{
    std::vector<const HelpNode*> out;
    collectPreOrder(*this, out);
    return out;
}

bool HelpNode::hasTextSomewhere() const
{
    // A picture block counts as text here too.
    if (!blocks.empty())
        return true;
    for (const HelpNode& child : children) {
        if (child.hasTextSomewhere())
            return true;
    }
    return false;
}

QString HelpOutlineProblem::toString() const
{
    // Message and text go in with one call, so that a "%3" inside the message is not taken for a
    // place marker.
    return QStringLiteral("Zeile %1: %2  (%3)").arg(line).arg(message, text);
}

std::vector<const HelpNode*> HelpOutline::allNodes() const
{
    std::vector<const HelpNode*> out;
    for (const HelpNode& chapter : nodes)
        collectPreOrder(chapter, out);
    return out;
}

const HelpNode* HelpOutline::find(const QString& id) const
{
    // If two nodes share an id, the first in pre-order is returned.
    for (const HelpNode* node : allNodes()) {
        if (node->id() == id)
            return node;
    }
    return nullptr;
}

std::vector<HelpSearchHit> HelpOutline::search(const QString& query) const
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return {};
    std::vector<HelpSearchHit> titleHits;
    std::vector<HelpSearchHit> textHits;
    for (const HelpNode* node : allNodes()) {
        if (node->title.toLower().contains(q)) {
            titleHits.push_back(HelpSearchHit{node, true, node->title});
            // A title hit skips the node's blocks, and a text search stops at its first match, so
            // a node appears at most once. Picture file names are not searched.
            continue;
        }
        for (const HelpBlock& block : node->blocks) {
            const auto* text = std::get_if<HelpTextBlock>(&block);
            if (text && text->text.toLower().contains(q)) {
                textHits.push_back(HelpSearchHit{node, false, text->text});
                break;
            }
        }
    }
    // Title hits come before text hits, each group in outline order.
    titleHits.insert(titleHits.end(), textHits.begin(), textHits.end());
    return titleHits;
}

HelpOutline parseHelpOutline(const QString& text)
{
    OutlineReader reader;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Blank lines are counted too, so the number matches the line in the file.
        const int lineNo = int(i) + 1;
        const QString& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        int depth = 0;
        while (depth < line.size() && line[depth] == u'\t')
            ++depth;
        const QStringView rest = QStringView(line).mid(depth);
        // Trimming also removes the carriage return that splitting at "\n" leaves in files with
        // Windows line ends.
        const QString content = rest.trimmed().toString();
        // A lone "-" lacks the space and is read as a heading.
        const bool isText = content.startsWith(QStringLiteral("- "));
        if (rest.startsWith(u' '))
            reader.problem(lineNo, QStringLiteral("Einzug mit Leerzeichen statt Tab"), content);
        // After a heading at depth 0, a line with three tabs is reported as 0 -> 3 and read at
        // depth 1. Without this limit the reader would index past its open headings.
        if (depth > reader.lastHeadingDepth + 1) {
            reader.problem(lineNo,
                           QStringLiteral("Ebenensprung %1 -> %2 (es fehlt ein Zwischen-Ast)")
                               .arg(reader.lastHeadingDepth)
                               .arg(depth),
                           content);
            depth = reader.lastHeadingDepth + 1;
        }
        if (isText)
            reader.textLine(lineNo, depth, content.mid(2).trimmed());
        else
            reader.heading(depth, content);
    }
    // A member is not moved out on return by itself; without std::move the whole tree would be
    // copied.
    return std::move(reader.outline);
}
