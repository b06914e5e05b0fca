/*
 * Runs the help browser's state, window geometry and window position with no window on screen.
 * Each state test parses a small outline from inline text, hands it to a HelpBrowserState through
 * loaded(), then acts by taps or queries and reads the outcome back from treeRows(), selected()
 * and expanded(). The geometry tests call static functions with plain sizes, and the position test
 * builds on those same bounds. One sample outline is shared by several state tests, so a changed
 * heading there shifts the expected rows in all of them.
 */
#include "shell/help/help_browser_state.h"

#include "support/qstring_printer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace help_browser_state_test {

using namespace Qt::StringLiterals;

// Wrapped in a shared pointer to const because that is what loaded() takes; a null pointer in its
// place means that no help could be read.
HelpOutlineResult outlineOf(const QString& text)
{
    return std::make_shared<const HelpOutline>(parseHelpOutline(text));
}

// Tabs set the depth. Zoom, Seitenbreite, Leer and Auch leer carry no text line at all, which is
// why their rows come out dimmed. The tap test reaches Einführung and Top-Toolbar as nodes[0] and
// nodes[1], so their order matters.
const QString kOutline = u"Einführung\n"
                         "\t- Willkommen.\n"
                         "Top-Toolbar\n"
                         "\t- Die Leiste.\n"
                         "\tLoop\n"
                         "\t\t- Spielt markierte Takte.\n"
                         "\tZoom\n"
                         "\t\tSeitenbreite\n"
                         "Leer\n"
                         "\tAuch leer\n"_s;

// The tree as "title" rows, indented by depth, with "+" expanded, "-" collapsed, "*" selected and
// "~" dimmed.
QStringList treeOf(const HelpBrowserState& s)
{
    QStringList out;
    for (const HelpTreeRow& r : s.treeRows()) {
        QString line = QString(r.node->depth * 2, u' ') + r.node->title;
        // The signs are appended in a fixed order, expansion, selection, dimming, so a selected
        // dimmed leaf reads "Seitenbreite * ~". A leaf gets neither "+" nor "-".
        if (r.hasChildren)
            line += r.expanded ? u" +"_s : u" -"_s;
        if (r.selected)
            line += u" *"_s;
        if (r.dimmed)
            line += u" ~"_s;
        out << line;
    }
    return out;
}

TEST(HelpBrowserState, OpeningAtAnIdSelectsAndExpandsItsPath)
{
    HelpBrowserState s(u"top-toolbar/loop"_s);
    EXPECT_EQ(s.phase(), HelpBrowserState::Phase::loading);
    s.loaded(outlineOf(kOutline));
    EXPECT_EQ(s.phase(), HelpBrowserState::Phase::shown);
    ASSERT_NE(s.selected(), nullptr);
    EXPECT_EQ(s.selected()->title, u"Loop"_s);
    // The set is keyed by title paths, not by the id that was passed in. It includes the target
    // itself, although Loop has no children and so shows no "+" in the tree.
    EXPECT_EQ(s.expanded(), (std::set<QString>{u"Top-Toolbar"_s, u"Top-Toolbar > Loop"_s}));
    EXPECT_EQ(treeOf(s), (QStringList{u"Einführung"_s, u"Top-Toolbar +"_s, u"  Loop *"_s, u"  Zoom - ~"_s,
                                      u"Leer - ~"_s}));
}

TEST(HelpBrowserState, WithoutAnIdOrWithAnUnknownOneTheFirstChapterUnexpanded)
{
    // No id and an id that matches no node must end in the same state, hence one loop over both.
    for (const std::optional<QString>& id : {std::optional<QString>(), std::optional<QString>(u"gibt/es/nicht"_s)}) {
        HelpBrowserState s(id);
        s.loaded(outlineOf(kOutline));
        ASSERT_NE(s.selected(), nullptr);
        EXPECT_EQ(s.selected()->title, u"Einführung"_s);
        EXPECT_TRUE(s.expanded().empty());
    }
    // An outline without headings selects nothing.
    HelpBrowserState empty;
    // The outline exists but has no nodes, so the phase is shown rather than notFound; only a null
    // result leads to notFound.
    empty.loaded(outlineOf(u"\n"_s));
    EXPECT_EQ(empty.phase(), HelpBrowserState::Phase::shown);
    EXPECT_EQ(empty.selected(), nullptr);
}

TEST(HelpBrowserState, AMissingHelpFileSaysSoInsteadOfLoadingForever)
{
    HelpBrowserState s(u"top-toolbar/loop"_s);
    s.loaded(nullptr);
    EXPECT_EQ(s.phase(), HelpBrowserState::Phase::notFound);
    EXPECT_TRUE(s.treeRows().empty());
    // Only the first answer counts.
    s.loaded(outlineOf(kOutline));
    EXPECT_EQ(s.phase(), HelpBrowserState::Phase::notFound);
}

TEST(HelpBrowserState, TappingRowsOpensClosesAndSelects)
{
    HelpBrowserState s;
    s.loaded(outlineOf(kOutline));
    // Taps and selected() work with node addresses, so the node has to come from the outline the
    // state itself holds, not from a second parse of the same text.
    const HelpNode* toolbar = &s.outline()->nodes[1];
    s.tapTreeRow(toolbar);
    EXPECT_EQ(treeOf(s), (QStringList{u"Einführung"_s, u"Top-Toolbar + *"_s, u"  Loop"_s, u"  Zoom - ~"_s,
                                      u"Leer - ~"_s}));
    // Expanded and selected: a second tap closes it, and it stays selected.
    s.tapTreeRow(toolbar);
    EXPECT_EQ(treeOf(s), (QStringList{u"Einführung"_s, u"Top-Toolbar - *"_s, u"Leer - ~"_s}));
    // Expanded but not selected: a tap only moves the selection.
    s.tapTreeRow(toolbar);
    // Selecting Einführung leaves Top-Toolbar open. The next tap therefore meets a row that is
    // expanded but not selected, and must not close it.
    s.tapTreeRow(&s.outline()->nodes[0]);
    s.tapTreeRow(toolbar);
    EXPECT_TRUE(s.isExpanded(*toolbar));
    EXPECT_EQ(s.selected(), toolbar);
    // A node without children never enters the expanded set.
    s.tapTreeRow(&toolbar->children[0]);
    EXPECT_FALSE(s.isExpanded(toolbar->children[0]));
}

TEST(HelpBrowserState, SearchingKeepsTheExpansionsOfChosenHits)
{
    HelpBrowserState s;
    s.loaded(outlineOf(kOutline));
    const int before = s.selectionCount();
    // A query of blanks alone does not count as a search.
    s.setQuery(u"  "_s);
    EXPECT_FALSE(s.searching());
    // Written in lower case on purpose: the match with the title Seitenbreite ignores case.
    s.setQuery(u"seitenbreite"_s);
    ASSERT_TRUE(s.searching());
    const std::vector<HelpSearchHit> hits = s.hits();
    ASSERT_EQ(hits.size(), 1u);
    // Choosing a hit selects its node and opens the rows above it, but leaves the query standing,
    // so the hit list stays until the query is cleared.
    s.tapHit(hits[0].node);
    EXPECT_EQ(s.query(), u"seitenbreite"_s);
    EXPECT_GT(s.selectionCount(), before);
    s.setQuery(QString());
    // Both Top-Toolbar and Zoom are open now, since Seitenbreite sits two levels down and would
    // otherwise have no visible row.
    EXPECT_EQ(treeOf(s), (QStringList{u"Einführung"_s, u"Top-Toolbar +"_s, u"  Loop"_s, u"  Zoom + ~"_s,
                                      u"    Seitenbreite * ~"_s, u"Leer - ~"_s}));
}

TEST(HelpBrowserState, ProblemCountAndAtMostFiveInTheTooltip)
{
    HelpBrowserState none;
    none.loaded(outlineOf(kOutline));
    EXPECT_TRUE(none.problemCountText().isEmpty());

    HelpBrowserState three;
    // Three text lines stand before any heading and each counts as one fault; the heading A after
    // them adds none.
    three.loaded(outlineOf(u"- a\n- b\n- c\nA"_s));
    EXPECT_EQ(three.problemCountText(), u"3 Formatfehler"_s);

    HelpBrowserState seven;
    seven.loaded(outlineOf(u"- 1\n- 2\n- 3\n- 4\n- 5\n- 6\n- 7"_s));
    EXPECT_EQ(seven.problemCountText(), u"7 Formatfehler"_s);
    // Seven faults, yet the tooltip ends after the fifth line, with no extra line for the rest;
    // the full number appears only in the count text.
    const QStringList lines = seven.problemTooltip().split(u'\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u"Zeile 1: Text auf Kapitel-Ebene, ohne Ast darüber  (1)"_s);
    EXPECT_EQ(lines[4], u"Zeile 5: Text auf Kapitel-Ebene, ohne Ast darüber  (5)"_s);
}

TEST(HelpBrowserGeometry, SizeCentreAndTheClampAtBothEndsOfEachRange)
{
    // 940 by 620 is used where the app has room for it, and at 800 by 500 the window fills the
    // app. The centred corner is half of what is left over: (1200 − 940) / 2 = 130 and (800 − 620)
    // / 2 = 90.
    EXPECT_EQ(HelpBrowserGeometry::size({1200, 800}), QSizeF(940, 620));
    EXPECT_EQ(HelpBrowserGeometry::size({800, 500}), QSizeF(800, 500));
    EXPECT_EQ(HelpBrowserGeometry::mitte({1200, 800}, {940, 620}), QPointF(130, 90));

    // The bounds leave 60 px of the window inside the app: 60 − 940 = −880 on the left, 1200 − 60
    // = 1140 on the right and 800 − 60 = 740 at the bottom. The upper bound is 0, so the top edge
    // never leaves the app. The rows try values beyond, on and between these ends.
    const QSizeF app(1200, 800);
    const QSizeF win(940, 620);
    struct Row {
        QPointF in;
        QPointF out;
    };
    // x in −880 .. 1140, y in 0 .. 740.
    const Row rows[] = {
        {{-2000, -50}, {-880, 0}},
        {{-880, 0}, {-880, 0}},
        {{5000, 5000}, {1140, 740}},
        {{1140, 740}, {1140, 740}},
        {{100, 100}, {100, 100}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(HelpBrowserGeometry::clamp(r.in, app, win), r.out);
    // A window too small for its range keeps the lower end.
    EXPECT_EQ(HelpBrowserGeometry::clamp({500, 30}, {50, 40}, {50, 40}), QPointF(10, 0));
}

TEST(HelpBrowserPosition, ADragMovesFromTheCentreAndIsRememberedClamped)
{
    // Nothing has been dragged yet, so current() answers the centred place.
    HelpBrowserPosition pos;
    const QSizeF app(1200, 800);
    const QSizeF win(940, 620);
    EXPECT_EQ(pos.current(app, win), QPointF(130, 90));
    // The drag is a distance, not a place: 130 − 3000 = −2870 is clamped to −880, and 90 − 20 = 70
    // is kept.
    pos.onDrag({-3000, -20}, app, win);
    // Far to the left 60 px stay on screen; up stops at the top.
    EXPECT_EQ(pos.remembered(), QPointF(-880, 70));
    pos.onDrag({0, -500}, app, win);
    EXPECT_EQ(pos.remembered(), QPointF(-880, 0));
    // Reopened in a smaller window: the remembered place, clamped to the new sizes.
    const QSizeF smallApp(600, 400);
    // At 600 by 400 the window fills the app, so the left bound becomes 60 − 600 = −540 and the
    // remembered −880 is pulled in to it.
    const QSizeF smallWin = HelpBrowserGeometry::size(smallApp);
    EXPECT_EQ(pos.current(smallApp, smallWin), QPointF(-540, 0));
}

} // namespace help_browser_state_test
