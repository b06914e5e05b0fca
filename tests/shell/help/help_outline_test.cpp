/*
 * Pins down the text format of the help outline and what is built from it. Tabs give the depth, a
 * line beginning with "- " is a paragraph or picture of the heading above it, and any other line
 * that is not blank is a heading. parseHelpOutline() builds the tree and records faults as
 * problems instead of stopping. Titles then become slugs, slugs along the path become the ids that
 * find() looks up, and search() goes through titles and paragraphs. Nodes are handed out as
 * pointers, so the tests keep the outline in a local variable while they use them.
 */
#include "shell/help/help_outline.h"

#include "support/qstring_printer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace help_outline_test {

using namespace Qt::StringLiterals;

QStringList titlesOf(const std::vector<const HelpNode*>& nodes)
{
    QStringList out;
    for (const HelpNode* n : nodes)
        out << n->title;
    return out;
}

TEST(HelpOutlineParse, HeadingsTextLinesPicturesAndIdMarkers)
{
    // The last two lines end in "\r\n" and the others in "\n"; both endings have to work within
    // one text.
    const HelpOutline o = parseHelpOutline(u"Kapitel\n"
                                           "\t- Ein Absatz.\n"
                                           "\t- bild: beispiel.png\n"
                                           "\tUnterpunkt {#mein-ziel}\n"
                                           "\t\t- Text des Unterpunkts.\n"
                                           "\t\tTiefer\n"
                                           "\t- Noch ein Absatz des Kapitels.\n"
                                           "Zweites Kapitel\r\n"
                                           "\t- BILD:   zwei.png  \r\n"_s);
    EXPECT_TRUE(o.problems.empty());
    ASSERT_EQ(o.nodes.size(), 2u);

    const HelpNode& kapitel = o.nodes[0];
    EXPECT_EQ(kapitel.title, u"Kapitel"_s);
    EXPECT_EQ(kapitel.depth, 0);
    EXPECT_EQ(kapitel.path, u"Kapitel"_s);
    // A text line after deeper headings still belongs to the heading one level up from it.
    ASSERT_EQ(kapitel.blocks.size(), 3u);
    // Blocks keep the order of the file, with paragraphs and pictures mixed in one list.
    EXPECT_EQ(kapitel.blocks[0], HelpBlock(HelpTextBlock{u"Ein Absatz."_s}));
    EXPECT_EQ(kapitel.blocks[1], HelpBlock(HelpImageBlock{u"beispiel.png"_s}));
    EXPECT_EQ(kapitel.blocks[2], HelpBlock(HelpTextBlock{u"Noch ein Absatz des Kapitels."_s}));

    ASSERT_EQ(kapitel.children.size(), 1u);
    const HelpNode& unter = kapitel.children[0];
    // The marker is cut from the title together with the blank before it, and only the name inside
    // "{#…}" is kept as the explicit id.
    EXPECT_EQ(unter.title, u"Unterpunkt"_s);
    EXPECT_EQ(unter.explicitId, u"mein-ziel"_s);
    EXPECT_EQ(unter.depth, 1);
    EXPECT_EQ(unter.path, u"Kapitel > Unterpunkt"_s);
    EXPECT_EQ(unter.blocks, (std::vector<HelpBlock>{HelpTextBlock{u"Text des Unterpunkts."_s}}));
    ASSERT_EQ(unter.children.size(), 1u);
    EXPECT_EQ(unter.children[0].path, u"Kapitel > Unterpunkt > Tiefer"_s);

    // The picture word in any case, blanks after the colon and a carriage return at the end.
    EXPECT_EQ(o.nodes[1].blocks, (std::vector<HelpBlock>{HelpImageBlock{u"zwei.png"_s}}));
    // allNodes() goes depth first, a heading before its children, which is the order of the
    // headings in the file.
    EXPECT_EQ(titlesOf(o.allNodes()),
              (QStringList{u"Kapitel"_s, u"Unterpunkt"_s, u"Tiefer"_s, u"Zweites Kapitel"_s}));
}

TEST(HelpOutlineParse, LinesThatAreNotQuiteMarkersOrPictures)
{
    // A marker counts only at the end of the line, with a name that is not empty and has no blank
    // in it. The first three headings each break one of these conditions, and the braces then stay
    // part of the title.
    const HelpOutline o = parseHelpOutline(u"Titel {#zwei teile}\n"
                                           "Mitte {#id} und mehr\n"
                                           "Leer {#}\n"
                                           "-ohne Blank\n"
                                           "\t- bild:\n"
                                           "\t- Bildlich: kein Bild\n"_s);
    ASSERT_EQ(o.nodes.size(), 4u);
    EXPECT_EQ(o.nodes[0].title, u"Titel {#zwei teile}"_s);
    EXPECT_FALSE(o.nodes[0].explicitId);
    EXPECT_EQ(o.nodes[1].title, u"Mitte {#id} und mehr"_s);
    EXPECT_EQ(o.nodes[2].title, u"Leer {#}"_s);
    // "-" without a blank begins a heading.
    EXPECT_EQ(o.nodes[3].title, u"-ohne Blank"_s);
    // A picture needs the exact word "bild" before the colon and a file name after it; without
    // either, the line is an ordinary paragraph.
    EXPECT_EQ(o.nodes[3].blocks,
              (std::vector<HelpBlock>{HelpTextBlock{u"bild:"_s}, HelpTextBlock{u"Bildlich: kein Bild"_s}}));
}

TEST(HelpOutlineParse, FormatFaultsBecomeProblemsAndTheLineIsStillUsed)
{
    // One faulty text with the problems and the titles expected from it; the name only labels a
    // failed row.
    struct Row {
        const char* name;
        QString text;
        std::vector<HelpOutlineProblem> problems;
        QStringList titles;
    };
    // A jump is reported as "level before -> level found". Before the first heading the level is
    // −1, so a first line with one tab gives −1 -> 1, while text with two tabs below the chapter A
    // gives 0 -> 2. Blank lines count towards line numbers, hence 3 in that row. The quoted text
    // keeps its "- " for faults of indentation, but not for text on chapter level, and for a
    // picture it is the file name alone.
    const Row rows[] = {
        {"only blank lines", u"\n   \n\t\t\n\r\n"_s, {}, {}},
        {"first line one tab deep",
         u"\tErster"_s,
         {{1, u"Ebenensprung -1 -> 1 (es fehlt ein Zwischen-Ast)"_s, u"Erster"_s}},
         {u"Erster"_s}},
        {"text two levels below its heading",
         u"A\n\n\t\t- tief"_s,
         {{3, u"Ebenensprung 0 -> 2 (es fehlt ein Zwischen-Ast)"_s, u"- tief"_s}},
         {u"A"_s}},
        {"indent with spaces",
         u"A\n\t  - mit Leerzeichen"_s,
         {{2, u"Einzug mit Leerzeichen statt Tab"_s, u"- mit Leerzeichen"_s}},
         {u"A"_s}},
        {"text on chapter level", u"- frei\nA"_s, {{1, u"Text auf Kapitel-Ebene, ohne Ast darüber"_s, u"frei"_s}},
         {u"A"_s}},
        {"picture with a folder",
         u"A\n\t- bild: ordner/bild.png\n\t- Bild: c:\\x.png"_s,
         {{2, u"Bild mit Pfad; nur der Dateiname gehört hierhin"_s, u"ordner/bild.png"_s},
          {3, u"Bild mit Pfad; nur der Dateiname gehört hierhin"_s, u"c:\\x.png"_s}},
         {u"A"_s}},
    };
    // Problems and titles are both compared, since a fault must not cost a heading.
    for (const Row& row : rows) {
        const HelpOutline o = parseHelpOutline(row.text);
        EXPECT_EQ(o.problems, row.problems) << row.name;
        EXPECT_EQ(titlesOf(o.allNodes()), row.titles) << row.name;
    }

    // The deep text is still used, as a paragraph of A; the faulty pictures add nothing.
    EXPECT_EQ(parseHelpOutline(u"A\n\t\t- tief"_s).nodes[0].blocks,
              (std::vector<HelpBlock>{HelpTextBlock{u"tief"_s}}));
    // The picture is dropped rather than turned into a paragraph, so the block list stays empty.
    EXPECT_TRUE(parseHelpOutline(u"A\n\t- bild: ordner/bild.png"_s).nodes[0].blocks.empty());
    // A heading that jumps two levels hangs below the last heading, one level down.
    const HelpOutline jump = parseHelpOutline(u"A\n\t\tB"_s);
    ASSERT_EQ(jump.nodes[0].children.size(), 1u);
    // B is written with two tabs but gets depth 1: the depth follows the place in the tree, not
    // the indent. This way each node lies exactly one level below its parent.
    EXPECT_EQ(jump.nodes[0].children[0].depth, 1);
    EXPECT_EQ(jump.nodes[0].children[0].path, u"A > B"_s);
}

TEST(HelpOutlineProblemText, LineMessageTwoBlanksAndTheText)
{
    // The members are filled in the order line, message, text, and line numbers start at 1.
    EXPECT_EQ((HelpOutlineProblem{12, u"Einzug mit Leerzeichen statt Tab"_s, u"- x"_s}.toString()),
              u"Zeile 12: Einzug mit Leerzeichen statt Tab  (- x)"_s);
}

TEST(HelpNodeSlug, TitlesAsIdParts)
{
    // A title is lowered, runs of blanks and other separators shrink to one hyphen, and hyphens at
    // the ends go, so "- A -- B -" gives "a-b". German umlauts, ß, dots, "+" and "_" survive
    // beside letters. Only a title that would leave nothing has its signs spelled out, by German
    // name or else as "u" and the code point in hex: "♯" is U+266F and gives "u266f". For this
    // purpose "é" is a sign, too: alone it becomes "ue9", after "ä" it vanishes. Blanks alone give
    // an empty slug.
    const std::pair<QString, QString> rows[] = {
        {u"Rechte Maustaste und Klick-Zonen"_s, u"rechte-maustaste-und-klick-zonen"_s},
        {u"D.C."_s, u"d.c."_s},
        {u"?"_s, u"fragezeichen"_s},
        {u"+/-"_s, u"plus-slash-minus"_s},
        {u"♯"_s, u"u266f"_s},
        {u"C#"_s, u"c"_s},
        {u"   "_s, u""_s},
        {u"Takte/Zeile"_s, u"takte-zeile"_s},
        {u"  Menü  "_s, u"menü"_s},
        {u"Größe & Maß"_s, u"größe-maß"_s},
        {u"- A -- B -"_s, u"a-b"_s},
        {u"Über"_s, u"über"_s},
        {u"C++_x"_s, u"c++_x"_s},
        // A sign beside a letter or digit is dropped, not spelled out.
        {u"1 ♯"_s, u"1"_s},
        {u"ä é"_s, u"ä"_s},
        {u"!ß!"_s, u"ß"_s},
        {u"# ,"_s, u"raute-komma"_s},
        {u": * ="_s, u"doppelpunkt-stern-gleich"_s},
        {u"é"_s, u"ue9"_s},
    };
    for (const auto& [title, slug] : rows)
        EXPECT_EQ(HelpNode::slug(title), slug) << title.toStdString();
}

TEST(HelpNodeId, ExplicitIdsAndIdsFromThePath)
{
    // Arr. keeps its dot in the id, while the slash in Takte/Zeile becomes a hyphen; a slash in an
    // id therefore always parts two levels.
    const HelpOutline o = parseHelpOutline(u"Top-Toolbar\n"
                                           "\tArr.\n"
                                           "\t\tTakte/Zeile\n"
                                           "Song Header {#song-header}\n"
                                           "\tTonart\n"_s);
    const std::vector<const HelpNode*> all = o.allNodes();
    QStringList ids;
    for (const HelpNode* n : all)
        ids << n->id();
    // The explicit id is the node's own; its child's id is still built from the titles.
    EXPECT_EQ(ids, (QStringList{u"top-toolbar"_s, u"top-toolbar/arr."_s, u"top-toolbar/arr./takte-zeile"_s,
                                u"song-header"_s, u"song-header/tonart"_s}));
    // Compared by address: find() answers the very node in the outline, not a copy, and null for
    // an id that no node has.
    EXPECT_EQ(o.find(u"top-toolbar/arr."_s), all[1]);
    EXPECT_EQ(o.find(u"nichts"_s), nullptr);
}

TEST(HelpNode, FlattenedAndTextSomewhere)
{
    // A and B have no text of their own; the only paragraph lies under C, two levels below A. D is
    // empty, and E has nothing but a picture.
    const HelpOutline o = parseHelpOutline(u"A\n\tB\n\t\tC\n\t\t\t- text\n\tD\nE\n\t- bild: e.png"_s);
    // The node itself comes first, then everything below it, depth first; E is a chapter of its
    // own and stays out.
    EXPECT_EQ(titlesOf(o.nodes[0].flattened()), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    const HelpNode& a = o.nodes[0];
    // Found only by going down through B to C, so a check of the direct children would not be
    // enough.
    EXPECT_TRUE(a.hasTextSomewhere());
    EXPECT_TRUE(a.children[0].hasTextSomewhere());
    EXPECT_FALSE(a.children[1].hasTextSomewhere());
    // A picture counts as text.
    EXPECT_TRUE(o.nodes[1].hasTextSomewhere());
}

TEST(HelpOutlineSearch, TitleHitsFirstThenTextHitsOncePerNode)
{
    // Each node tries one rule. Wiedergabe has two matching paragraphs, Loop matches in title and
    // text, Leiste matches only in a picture name, and Am Ende matches in its text alone.
    const HelpOutline o = parseHelpOutline(u"Wiedergabe\n"
                                           "\t- Ein LOOP spielt markierte Takte.\n"
                                           "\t- Der Loop hört nie auf.\n"
                                           "\tLoop\n"
                                           "\t\t- Der Loop wiederholt.\n"
                                           "Leiste\n"
                                           "\t- bild: loop.png\n"
                                           "\t- Ohne Treffer.\n"
                                           "\tLoop-Taste\n"
                                           "Am Ende\n"
                                           "\t- Auch hier: loop.\n"_s);
    // Blanks around the query are cut and case is ignored, so this finds "LOOP" as well as "loop".
    const std::vector<HelpSearchHit> hits = o.search(u"  Loop "_s);
    QStringList got;
    // Writes a hit as "T:" for the title or "X:" for the text, then the node's title and the
    // snippet, so that order, kind and content are checked in one comparison.
    for (const HelpSearchHit& h : hits)
        got << (h.inTitle ? u"T:"_s : u"X:"_s) + h.node->title + u" | "_s + h.snippet;
    // Title hits stand before text hits, each group in file order. Loop appears once, as a title
    // hit, despite its matching paragraph. A text hit shows the first paragraph that matches,
    // which is why the second one of Wiedergabe is absent.
    EXPECT_EQ(got, (QStringList{
                       u"T:Loop | Loop"_s,
                       u"T:Loop-Taste | Loop-Taste"_s,
                       u"X:Wiedergabe | Ein LOOP spielt markierte Takte."_s,
                       u"X:Am Ende | Auch hier: loop."_s,
                   }));
    EXPECT_TRUE(o.search(u"   "_s).empty());
    // Paths and picture names are not searched.
    EXPECT_TRUE(o.search(u"png"_s).empty());
    // " > " joins the titles in a node's path, so a search that looked at paths would find Loop
    // and Loop-Taste here.
    EXPECT_TRUE(o.search(u" > "_s).empty());
}

} // namespace help_outline_test
