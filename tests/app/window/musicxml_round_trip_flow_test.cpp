#include "main_window_rig.h"

#include "app/menu/menu_bar.h"
#include "app/menu/menu_trigger.h"
#include "app/sheet/form_popups_view.h"
#include "app/sheet/sheet_page.h"
#include "app/toolbar/song_toolbar.h"
#include "i18n/qv_strings.h"
#include "model/arrangement_check.h"
#include "model/enum_names.h"
#include "model/vrn_file.h"
#include "sheet/paint/bar_element.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"
#include "widgets/popup_overlay.h"

#include <pugixml.hpp>

#include <QFile>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

// Lead sheets as other notation programs write them, imported with File ▸ Import ▸ MusicXML and
// exported again with File ▸ Export ▸ MusicXML through the real window: slash charts in flat and
// sharp keys, a minor key and a second ending. The song is checked after every step, and the written
// file for what a second reader would show: the key and its mode, the part's instrument, where the
// slashes stand, the accidentals and every barline.
namespace musicxml_round_trip_flow_test {

namespace {

struct Flow : MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::en) {}

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }

    // The key, then bar by bar the chords, how many notes and an end barline other than the plain one;
    // then the volta endings.
    QString songNow()
    {
        const Song& s = page().state().song();
        QStringList parts{QStringLiteral("%1 #%2 b%3 %4").arg(s.keyName).arg(s.keySigSharps).arg(s.keySigFlats).arg(valueName(s.clef))};
        for (const BarPtr& bar : s.bars) {
            QStringList words;
            for (const ChordBar& c : bar->chordBars)
                words << c.chord;
            if (!bar->notes.empty())
                words << QStringLiteral("notes:%1").arg(bar->notes.size());
            if (bar->endBarline != Barline::normal)
                words << valueName(bar->endBarline);
            parts << words.join(u' ');
        }
        for (const VoltaPair& pair : s.voltaPairs)
            for (const VoltaEnding& e : pair.endings)
                parts << QStringLiteral("ending %1-%2").arg(e.firstBar).arg(e.lastBar);
        return parts.join(QStringLiteral(" | "));
    }

    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
    void clickRow(QvPopupOverlay* o, const QString& label)
    {
        const auto& rows = o->config().entries;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[std::size_t(i)].label == label)
                return click(o, o->rowRect(i).center().toPoint());
        ADD_FAILURE() << "no row " << label.toStdString();
    }
    // File ▸ the submenu ▸ its row.
    void fileMenu(const QString& submenu, const QString& row)
    {
        click(view->menuBar()->trigger(MenuBarMenu::file), view->menuBar()->trigger(MenuBarMenu::file)->rect().center());
        QvPopupOverlay* menu = popup();
        ASSERT_NE(menu, nullptr);
        clickRow(menu, submenu);
        ASSERT_NE(menu->submenu(), nullptr);
        clickRow(menu->submenu(), row);
    }
    void importFile(const QString& path)
    {
        fileMenu(QvStrings(AppLanguage::en).fileImport(), QvStrings(AppLanguage::en).fileImportMusicXml());
        files.openAnswer.complete(path);
        settle();
    }
    QByteArray exportAs(const QString& name)
    {
        fileMenu(QvStrings(AppLanguage::en).fileExport(), QvStrings(AppLanguage::en).fileExportMusicXml());
        files.saveAnswer.complete(docs.filePath(name));
        settle();
        QFile f(docs.filePath(name + QStringLiteral(".musicxml")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString write(const QString& name, const QString& text)
    {
        const QString path = docs.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return path;
    }
};

// What a second reader takes from a written file: the key and its mode, the part's instrument and
// program, every slash's pitch, how many accidentals it draws, and every barline by measure.
QString readerSees(const QByteArray& text)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(text.constData(), std::size_t(text.size())))
        return QStringLiteral("not XML");
    const auto value = [](const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()); };
    const pugi::xml_node key = doc.select_node("//attributes/key").node();
    const pugi::xml_node part = doc.select_node("//score-part").node();
    QStringList seen{QStringLiteral("key %1 %2").arg(value(key.child("fifths")), value(key.child("mode"))).trimmed(),
                     QStringLiteral("%1 %2").arg(value(part.child("score-instrument").child("instrument-name")),
                                                 value(part.child("midi-instrument").child("midi-program")))};
    std::map<QString, int> slashes;
    for (const pugi::xpath_node& n : doc.select_nodes("//note[notehead='slash']")) {
        const pugi::xml_node pitch = n.node().child("pitch");
        const int alter = pitch.child("alter").text().as_int();
        ++slashes[pitch ? value(pitch.child("step")) + (alter > 0 ? QStringLiteral("#") : alter < 0 ? QStringLiteral("b") : QString()) +
                              value(pitch.child("octave"))
                        : QStringLiteral("unpitched")];
    }
    for (const auto& [pitch, count] : slashes)
        seen << QStringLiteral("slashes %1×%2").arg(pitch).arg(count);
    seen << QStringLiteral("accidentals %1").arg(doc.select_nodes("//note/accidental").size());
    for (const pugi::xpath_node& m : doc.select_nodes("//measure")) {
        for (pugi::xml_node b = m.node().child("barline"); b; b = b.next_sibling("barline")) {
            QString w = QStringLiteral("m%1 %2").arg(QString::fromUtf8(m.node().attribute("number").value()),
                                                   QString::fromUtf8(b.attribute("location").value()));
            if (b.child("bar-style"))
                w += u' ' + value(b.child("bar-style"));
            if (const pugi::xml_node e = b.child("ending"))
                w += QStringLiteral(" ending%1-%2").arg(QString::fromUtf8(e.attribute("number").value()),
                                                        QString::fromUtf8(e.attribute("type").value()));
            if (const pugi::xml_node r = b.child("repeat"))
                w += u' ' + QString::fromUtf8(r.attribute("direction").value());
            seen << w;
        }
    }
    return seen.join(QStringLiteral(" | "));
}

QString scoreOf(const QString& attributes, const QStringList& measures)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\">"
                                  "<part-list><score-part id=\"P1\"><part-name>Lead</part-name></score-part></part-list>"
                                  "<part id=\"P1\">");
    for (qsizetype i = 0; i < measures.size(); ++i)
        text += QStringLiteral("<measure number=\"%1\">%2%3</measure>").arg(i + 1).arg(i == 0 ? attributes : QString(), measures[i]);
    return text + QStringLiteral("</part></score-partwise>");
}

QString harmony(const QString& root, int alter, const QString& kind)
{
    return QStringLiteral("<harmony><root><root-step>%1</root-step>%2</root><kind>%3</kind></harmony>")
        .arg(root, alter ? QStringLiteral("<root-alter>%1</root-alter>").arg(alter) : QString(), kind);
}

// Four bars of two chords over half-note slashes, each slash written as `slash` (its pitch or
// unpitched element), in the key and clef given.
QString slashChart(int fifths, const QString& clef, const QString& slash)
{
    const QString note = QStringLiteral("<note>%1<duration>2</duration><voice>1</voice><type>half</type>"
                                        "<stem>none</stem><notehead>slash</notehead></note>")
                             .arg(slash);
    const QString attributes =
        QStringLiteral("<attributes><divisions>1</divisions><key><fifths>%1</fifths><mode>major</mode></key>"
                       "<time><beats>4</beats><beat-type>4</beat-type></time>%2</attributes>")
            .arg(fifths)
            .arg(clef);
    const QString chords[][2] = {{QStringLiteral("Bb"), QStringLiteral("G7")},
                                 {QStringLiteral("Cm7"), QStringLiteral("F7")},
                                 {QStringLiteral("Eb"), QStringLiteral("Ab7")},
                                 {QStringLiteral("Dm7"), QStringLiteral("Db7")}};
    QStringList measures;
    for (const auto& pair : chords) {
        QString m;
        for (const QString& chord : pair) {
            const bool seventh = chord.endsWith(u'7');
            const bool minor = chord.contains(u'm');
            const QString root = chord.left(1);
            const int alter = chord.size() > 1 && chord[1] == u'b' ? -1 : 0;
            m += harmony(root, alter, minor ? QStringLiteral("minor-seventh") : seventh ? QStringLiteral("dominant")
                                                                                          : QStringLiteral("major")) +
                 note;
        }
        measures << m;
    }
    return scoreOf(attributes, measures);
}

const QString kTreble = QStringLiteral("<clef><sign>G</sign><line>2</line></clef>");
const QString kBass = QStringLiteral("<clef><sign>F</sign><line>4</line></clef>");
QString pitched(const char* step, int alter, int octave)
{
    return QStringLiteral("<pitch><step>%1</step>%2<octave>%3</octave></pitch>")
        .arg(QString::fromUtf8(step), alter ? QStringLiteral("<alter>%1</alter>").arg(alter) : QString())
        .arg(octave);
}
const QString kUnpitched =
    QStringLiteral("<unpitched><display-step>B</display-step><display-octave>4</display-octave></unpitched>");

// A waltz in C minor: the leading tone B natural under G7 shows its natural.
QString minorWaltz()
{
    const auto n = [](const char* step, int alter, int octave, int duration, const char* type) {
        return QStringLiteral("<note>%1<duration>%2</duration><voice>1</voice><type>%3</type></note>")
            .arg(pitched(step, alter, octave))
            .arg(duration)
            .arg(QString::fromUtf8(type));
    };
    return scoreOf(QStringLiteral("<attributes><divisions>1</divisions><key><fifths>-3</fifths><mode>minor</mode></key>"
                                  "<time><beats>3</beats><beat-type>4</beat-type></time>") +
                       kTreble + QStringLiteral("</attributes>"),
                   {harmony(QStringLiteral("C"), 0, QStringLiteral("minor")) + n("C", 0, 5, 1, "quarter") +
                        n("E", -1, 5, 1, "quarter") + n("G", 0, 5, 1, "quarter"),
                    harmony(QStringLiteral("G"), 0, QStringLiteral("dominant")) + n("B", 0, 4, 2, "half") +
                        n("D", 0, 5, 1, "quarter"),
                    harmony(QStringLiteral("C"), 0, QStringLiteral("minor")) + n("C", 0, 5, 3, "half") +
                        QStringLiteral("<barline location=\"right\"><bar-style>light-heavy</bar-style></barline>")});
}

// |: C | 1. F :| 2. G | Am | C ‖, the second ending closed without a double barline.
QString secondEnding()
{
    const QString whole = QStringLiteral("<note><rest/><duration>4</duration><voice>1</voice></note>");
    return scoreOf(QStringLiteral("<attributes><divisions>1</divisions><key><fifths>0</fifths></key>"
                                  "<time><beats>4</beats><beat-type>4</beat-type></time>") +
                       kTreble + QStringLiteral("</attributes>"),
                   {QStringLiteral("<barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/></barline>") +
                        harmony(QStringLiteral("C"), 0, QStringLiteral("major")) + whole,
                    QStringLiteral("<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>") +
                        harmony(QStringLiteral("F"), 0, QStringLiteral("major")) + whole +
                        QStringLiteral("<barline location=\"right\"><bar-style>light-heavy</bar-style><ending number=\"1\" "
                                       "type=\"stop\"/><repeat direction=\"backward\"/></barline>"),
                    QStringLiteral("<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>") +
                        harmony(QStringLiteral("G"), 0, QStringLiteral("major")) + whole +
                        QStringLiteral("<barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/></barline>"),
                    harmony(QStringLiteral("A"), 0, QStringLiteral("minor")) + whole,
                    harmony(QStringLiteral("C"), 0, QStringLiteral("major")) + whole +
                        QStringLiteral("<barline location=\"right\"><bar-style>light-heavy</bar-style></barline>")});
}

const QString kChartBars = QStringLiteral(" | Bb G7 | Cm7 F7 | Eb Ab7 | Dm7 Db7");

} // namespace

TEST(MusicXmlRoundTripFlow, ImportedAndExportedAsASecondReaderReadsTheSource)
{
    struct Case {
        const char* name;
        QString source;
        QString song;     // after the import, and still after the export
        QString written;  // what a second reader takes from the exported file
    };
    const Case cases[] = {
        {"slashes in B flat, pitched on the key's B flat", slashChart(-2, kTreble, pitched("B", -1, 4)),
         QStringLiteral("B-Dur #0 b2 violin") + kChartBars,
         QStringLiteral("key -2 major | Grand Piano 1 | slashes Bb4×8 | accidentals 0")},
        {"slashes in E flat, written unpitched on B", slashChart(-3, kTreble, kUnpitched),
         QStringLiteral("Es-Dur #0 b3 violin") + kChartBars,
         QStringLiteral("key -3 major | Grand Piano 1 | slashes Bb4×8 | accidentals 0")},
        {"slashes in A flat, bass clef", slashChart(-4, kBass, pitched("D", -1, 3)),
         QStringLiteral("As-Dur #0 b4 bass") + kChartBars,
         QStringLiteral("key -4 major | Grand Piano 1 | slashes Db3×8 | accidentals 0")},
        {"slashes in D major", slashChart(2, kTreble, pitched("B", 0, 4)),
         QStringLiteral("D-Dur #2 b0 violin") + kChartBars,
         QStringLiteral("key 2 major | Grand Piano 1 | slashes B4×8 | accidentals 0")},
        {"slashes in C sharp major, written unpitched on B", slashChart(7, kTreble, kUnpitched),
         QStringLiteral("Cis-Dur #7 b0 violin") + kChartBars,
         QStringLiteral("key 7 major | Grand Piano 1 | slashes B#4×8 | accidentals 0")},
        {"a waltz in C minor", minorWaltz(),
         QStringLiteral("c-Moll #0 b3 violin | Cm notes:3 | G7 notes:2 | Cm notes:1 finalDouble"),
         QStringLiteral("key -3 minor | Grand Piano 1 | accidentals 1 | m3 right light-heavy")},
        {"a second ending closed by a plain barline", secondEnding(),
         QStringLiteral("C-Dur #0 b0 violin | C | F repeatEnd | G | Am | C finalDouble | ending 1-1 | ending 2-2"),
         QStringLiteral("key 0 major | Grand Piano 1 | slashes B4×5 | accidentals 0 | m1 left heavy-light forward | m2 left ending1-start | "
                        "m2 right light-heavy ending1-stop backward | m3 left ending2-start | m3 right ending2-discontinue | "
                        "m5 right light-heavy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f;
        f.importFile(f.write(QStringLiteral("source.musicxml"), c.source));
        EXPECT_EQ(f.songNow(), c.song) << "imported";
        const QByteArray written = f.exportAs(QStringLiteral("exported"));
        EXPECT_EQ(f.songNow(), c.song) << "exported";
        EXPECT_EQ(readerSees(written), c.written);
    }
}

namespace {

// The bars as they end (a barline other than the plain one), then every ending with the bars it
// covers, its second segment joined on.
QString barlinesAndEndings(const Song& s)
{
    QStringList parts;
    for (size_t i = 0; i < s.bars.size(); ++i)
        if (s.bars[i]->endBarline != Barline::normal)
            parts << QStringLiteral("%1 %2").arg(i).arg(valueName(s.bars[i]->endBarline));
    for (const VoltaPair& pair : s.voltaPairs)
        for (const VoltaEnding& e : pair.endings)
            parts << QStringLiteral("ending %1-%2").arg(e.firstBar).arg(e.lastBar2.value_or(e.lastBar));
    return parts.join(QStringLiteral(" | "));
}

} // namespace

// Songs of ours with a first and a second ending, opened from their song files, exported with File ▸
// Export ▸ MusicXML and imported again with File ▸ Import: every ending covers the bars it covered and
// every bar ends with the barline it had, the second ending's closing double barline on the bar that
// closes it, also where the second ending runs on past the end of its line.
TEST(MusicXmlRoundTripFlow, OurSongsWithTwoEndingsComeBackWithTheirBarlines)
{
    using song_form_test::ending;
    using song_form_test::formSong;
    using song_form_test::pairOf;
    struct Case {
        const char* name;
        Song song;
        QString opened;  // and still after the round trip
    };
    const Case cases[] = {
        {"one bar each", formSong("|:+c=C c=F c=G7+:| c=C c=Am c=Dm c=G c=C", {pairOf({ending(2, 2, {1}), ending(3, 3, {2})})}),
         QStringLiteral("2 repeatEnd | 3 doubleBarline | ending 2-2 | ending 3-3")},
        {"the second ending over the end of its line",
         formSong("|:+c=C c=F c=G7+:| c=C c=Am c=Dm c=G c=C",
                  {pairOf({ending(2, 2, {1}), VoltaEnding{3, 3, 4, 4, {2}}})}),
         QStringLiteral("2 repeatEnd | 4 doubleBarline | ending 2-2 | ending 3-4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f;
        const QString path = f.docs.filePath(QStringLiteral("ours.vrn"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(VrnFile::encodeUtf8(c.song, VrnEditorState{}));
        }
        f.state->dateiInTabOeffnen(path);
        f.settle();
        ASSERT_EQ(barlinesAndEndings(f.page().state().song()), c.opened) << "opened";
        const QByteArray written = f.exportAs(QStringLiteral("ours"));
        ASSERT_FALSE(written.isEmpty());
        EXPECT_EQ(barlinesAndEndings(f.page().state().song()), c.opened) << "exported";
        f.importFile(f.docs.filePath(QStringLiteral("ours.musicxml")));
        ASSERT_EQ(f.state->tabs().size(), 2u) << "the imported song in a tab of its own, in front";
        EXPECT_EQ(barlinesAndEndings(f.page().state().song()), c.opened) << "imported";
    }
}

namespace {

// A musician's hand on the sheet of the flow's window: the Volta tool's drags, the bracket band's menu
// and a bar's own menu.
struct EndingsFlow : Flow {
    QRectF barBox(int bar) { return page().toWidget(page().page().barElement(bar)->geometry().rect); }
    // With the Volta tool armed, a drag from the middle of one bar to past the middle of another: a bar
    // joins the span once the pointer has passed its middle.
    void dragOver(int first, int last)
    {
        const QRectF to = barBox(last);
        const QPoint end = QPointF(to.left() + 0.75 * to.width(), to.center().y()).toPoint();
        QTest::mousePress(&page(), Qt::LeftButton, {}, barBox(first).center().toPoint());
        QTest::mouseMove(&page(), end);
        QTest::mouseRelease(&page(), Qt::LeftButton, {}, end);
        settle();
    }
    void rightClick(QPointF at)
    {
        QTest::mouseClick(&page(), Qt::RightButton, {}, at.toPoint());
        settle();
    }
    // Just above the bar, where its volta bracket stands.
    QPointF inBracketBand(int bar) { return {barBox(bar).center().x(), barBox(bar).top() - 6.0}; }
    // Low in the bar, below its chord row: where a right click opens the bar's own menu.
    QPointF lowInBar(int bar) { return {barBox(bar).center().x(), barBox(bar).bottom() - 6.0}; }
    QString form() { return song_form_test::endingsInWords(page().state().song()); }
    bool everyBarSounds() { return checkArrangement(page().state().song()).issues.empty(); }
};

} // namespace

// A musician places a first and a second ending of two bars each with the Volta tool, gives the first
// two passes in the bracket's menu and puts a bar into the second through the bar's menu. Exported with
// File ▸ Export ▸ MusicXML and imported with File ▸ Import, the song has its endings on the same bars,
// each closed by the barline that closed it and by no other, and its repeat end plays the section
// three times, so that the second ending still sounds.
TEST(MusicXmlRoundTripFlow, EndingsPlacedWithTheVoltaToolComeBackAsPlaced)
{
    EndingsFlow f;
    const QvStrings en(AppLanguage::en);
    const QString path = f.docs.filePath(QStringLiteral("endings.vrn"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const Song song = song_form_test::formSong("|:+c=C c=F c=G7 c=G7 c=C c=C c=Am c=Dm");
        file.write(VrnFile::encodeUtf8(song, VrnEditorState{}));
    }
    f.state->dateiInTabOeffnen(path);
    f.settle();
    ASSERT_EQ(f.form(), QStringLiteral("0 |:"));

    StBtn* volta = f.view->songToolbar()->button(StTool::volta);
    ASSERT_NE(volta, nullptr);
    QTest::mouseClick(volta, Qt::LeftButton, {}, volta->rect().center());
    f.settle();
    f.dragOver(2, 3);
    EXPECT_EQ(f.form(), QStringLiteral("0 |: | 3 repeatEnd×2")) << "the first ending, waiting for the second";
    f.dragOver(4, 5);
    EXPECT_EQ(f.form(), QStringLiteral("0 |: | 3 repeatEnd×2 | 5 doubleBarline | group 2-3 [1], 4-5 [2]"));

    f.rightClick(f.inBracketBand(2));
    f.chooseRow(en.voltaFirstEndingPassesLabel(QStringLiteral("1.")));
    ASSERT_NE(f.formStepper(), nullptr);
    QTest::mouseClick(f.formStepper()->upArrow(), Qt::LeftButton);
    f.settle();
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.form(), QStringLiteral("0 |: | 3 repeatEnd×3 | 5 doubleBarline | group 2-3 [1,2], 4-5 [3]"));

    f.rightClick(f.lowInBar(4));
    f.chooseRow(en.barOpInsertAfterAction());
    const QString placed = QStringLiteral("0 |: | 3 repeatEnd×3 | 6 doubleBarline | group 2-3 [1,2], 4-6 [3]");
    EXPECT_EQ(f.form(), placed);
    EXPECT_TRUE(f.everyBarSounds());

    ASSERT_FALSE(f.exportAs(QStringLiteral("endings")).isEmpty());
    EXPECT_EQ(f.form(), placed) << "exported";
    f.importFile(f.docs.filePath(QStringLiteral("endings.musicxml")));
    ASSERT_EQ(f.state->tabs().size(), 2u) << "the imported song in a tab of its own, in front";
    EXPECT_EQ(f.form(), placed) << "imported";
    EXPECT_TRUE(f.everyBarSounds()) << "the second ending sounds on the third pass";
}

} // namespace musicxml_round_trip_flow_test
