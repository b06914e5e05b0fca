// What the page shows keeps to its room and to the page: chord names in their blocks on screen, the
// line's buttons clear of the words, a long title beside or above a long composer, free texts on the
// paper and printed where the screen shows them. Measured by the text the real painters write, with
// the bundled fonts.

#include "model/chord_syntax.h"
#include "sheet/engrave/engraving_fixtures.h"
#include "sheet/layout/linked_text_place.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/free_text_boxes.h"
#include "sheet/paint/music_fonts_fixture.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/print_title_block.h"
#include "support/ink_boxes.h"
#include "support/qstring_printer.h"
#include "support/text_runs.h"

#include <QFontInfo>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace page_fit_test {

namespace {

using fx::chord;

const QString kEllipsis(QChar(0x2026));

class PageFit : public music_fonts::MusicFontsTest {
protected:
    const PageElement& show(const Song& song, bool onPaper, SongModus mode = SongModus::modeA,
                            PrintModeVariant look = PrintModeVariant::handwritten)
    {
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = mode;
        u.print = onPaper;
        u.printVariant = look;
        page_.update(u);
        return page_;
    }

    // The runs of text a painter writes.
    static std::vector<text_runs::TextRuns::Run> runsOf(const std::function<void(QPainter&)>& paint)
    {
        text_runs::TextRuns runs;
        {
            const BarElement::PaintWithoutPictures straight;
            QPainter p(&runs);
            paint(p);
        }
        return runs.runs();
    }

    QFontTextMetrics metrics_;
    PageElement page_{metrics_};
};

}  // namespace

// At 8 bars a line a two-beat block is about 60 px wide: a name that does not fit it is set narrower,
// down to half its width, and where even that is too wide it is cut short with "…" so that it never
// reads as a shorter chord. Every name's text ends 4 inside its block, on both modes' rows.
TEST_F(PageFit, OnScreenAChordNameFitsItsBlockOrShowsWhereItIsCut)
{
    enum class Shown { whole, narrower, cut };
    struct Case {
        const char* chord;
        double beats;
        Shown shown;
    };
    const Case cases[] = {
        {"C", 2.0, Shown::whole},
        {"Gadd9/B", 2.0, Shown::narrower},
        {"Aadd9/C#", 2.0, Shown::narrower},
        {"Caug", 1.0, Shown::narrower},
        {"Ebmaj7#11", 1.0, Shown::cut},
        {"G7(b9,#11)", 1.0, Shown::cut},
    };
    for (const SongModus mode : {SongModus::modeA, SongModus::modeB}) {
        Song song;
        song.barsPerLine = 8;
        for (const Case& c : cases) {
            auto bar = std::make_shared<Bar>();
            bar->chordBars = {chord(0, c.beats, c.chord), chord(c.beats, 4 - c.beats, "F")};
            song.bars.push_back(std::move(bar));
        }
        // A chord held on into the next bar shows its name in the one beat it covers there.
        auto held = std::make_shared<Bar>();
        held->chordBars = {chord(3, 2, "Cmaj7#11")};
        song.bars.push_back(std::move(held));
        auto next = std::make_shared<Bar>();
        next->chordBars = {chord(1, 3, "F")};
        song.bars.push_back(std::move(next));
        const PageElement& page = show(song, false, mode);
        for (int b = 0; b < int(song.bars.size()); ++b) {
            const BarElement* e = page.barElement(b);
            ASSERT_TRUE(e && e->chordRow());
            for (const ChordRowSegmentView& v : e->chordRow()->segments) {
                QString name;
                if (const auto* c = std::get_if<ChordSegment>(&v.segment))
                    name = ChordSyntax::toDisplay(c->chord.chord, true);
                else if (const auto* k = std::get_if<ChordContinuationSegment>(&v.segment))
                    name = k->chord.chord;
                if (name.isEmpty())
                    continue;
                SCOPED_TRACE(testing::Message() << (mode == SongModus::modeA ? "mode A, " : "mode B, ")
                                                << name.toStdString());
                ChordRowView one = *e->chordRow();
                one.segments = {v};
                const std::vector<text_runs::TextRuns::Run> runs = runsOf([&](QPainter& p) {
                    paintChordRow(p, one, e->key(), ChordRowPaintState{});
                });
                ASSERT_FALSE(runs.empty()) << "the name is written";
                QRectF ink;
                for (const text_runs::TextRuns::Run& run : runs)
                    ink = ink.united(run.box);
                EXPECT_LE(ink.right(), v.rect.right() - 4.0 + 0.5) << "its text reaches past " << v.rect.right() - 4.0;
                EXPECT_GE(ink.left(), v.rect.left());
                EXPECT_GE(v.nameSqueeze, kLeastPrintedNameSqueeze);
                const auto want = std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) {
                    return ChordSyntax::toDisplay(QString::fromLatin1(c.chord), true) == name;
                });
                if (v.cutName) {
                    EXPECT_TRUE(v.cutName->endsWith(kEllipsis)) << v.cutName->toStdString();
                    EXPECT_TRUE(name.startsWith(v.cutName->chopped(1))) << v.cutName->toStdString();
                    EXPECT_GT(v.cutName->size(), 1);
                }
                if (want == std::end(cases))
                    continue;
                const Shown got = v.cutName ? Shown::cut : v.nameSqueeze < 1.0 ? Shown::narrower : Shown::whole;
                EXPECT_EQ(int(got), int(want->shown)) << "0 whole, 1 narrower, 2 cut";
            }
        }
    }
}

// The words of the last bar run to the line's end: the line's "+" and "−" stand below them, inside
// the line, with one verse or two, with a jump text under the bar or without.
TEST_F(PageFit, TheLinesButtonsStandClearOfTheLastBarsWords)
{
    struct Case {
        const char* name;
        int verses;
        bool jump;
    };
    const Case cases[] = {{"one verse", 1, false}, {"two verses", 2, false}, {"with a jump text", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.barsPerLine = 8;
        for (int i = 0; i < 16; ++i) {
            auto bar = std::make_shared<Bar>();
            bar->chordBars = {chord(0, 4, "C")};
            bar->lyrics = QStringLiteral("comes again tomorrow");
            if (c.verses > 1)
                bar->moreVerses = {QStringLiteral("and again the day after")};
            if (c.jump && i % 8 == 7)
                bar->jumpInstruction = JumpInstruction::dc;
            song.bars.push_back(std::move(bar));
        }
        const PageElement& page = show(song, false);
        for (int l = 0; l < 2; ++l) {
            SCOPED_TRACE(l);
            const LineGeometry& line = page.layout().line(l);
            const QRectF buttons = line.lineBreakButtons();
            EXPECT_LE(buttons.bottom(), line.bottom()) << "the buttons stand inside their line";
            int words = 0;
            for (const text_runs::TextRuns::Run& run : runsOf([&](QPainter& p) {
                     page.line(l)->paint(p, QRectF(-1e6, -1e6, 2e6, 2e6));
                 })) {
                if (!run.font.italic())
                    continue;
                ++words;
                EXPECT_FALSE(ink_boxes::overlap(run.box, buttons.adjusted(-1.0, -1.0, 1.0, 1.0)))
                    << ink_boxes::boxText(run.box) << " under the buttons " << ink_boxes::boxText(buttons);
            }
            EXPECT_GE(words, 8 * c.verses);
        }
    }
}

// A title of 74 characters and a composer of 49: neither runs into the other, the title reads whole
// and the composer in at most two lines, on screen and in print (with the meta column at the left).
// A short title keeps its composer beside it, as before.
TEST_F(PageFit, ALongTitleAndALongComposerNeitherOverlapNorSqueeze)
{
    struct Case {
        const char* name;
        QString title;
        bool print;
        bool beside;
    };
    const QString longTitle =
        QStringLiteral("The Extraordinarily Long and Winding Ballad of the Midnight Harbour Lights");
    const Case cases[] = {
        {"screen", longTitle, false, false},
        {"print", longTitle, true, false},
        {"a short title on screen", QStringLiteral("Blue Bossa"), false, true},
        {"a short title in print", QStringLiteral("Blue Bossa"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.title = c.title;
        song.composer = QStringLiteral("Johann Sebastian Wolfgang Amadeus Maximilian Bach");
        song.keyName = QStringLiteral("C-Dur");
        AppSettings settings = AppSettings::defaults();
        const title_block::Face face = c.print ? title_block::Face::handwritten : title_block::Face::screen;
        const double width = c.print ? title_block::kPrintWidth : 1300.0 - 88.0 - 36.0;
        const std::vector<text_runs::TextRuns::Run> runs = runsOf([&](QPainter& p) {
            title_block::paint(p, metrics_, song, settings, c.print, face, width);
        });
        std::vector<QRectF> title, composer, meta;
        for (const text_runs::TextRuns::Run& run : runs)
            (run.font.italic() ? composer : run.font.weight() >= QFont::Bold ? title : meta).push_back(run.box);
        ASSERT_FALSE(title.empty());
        ASSERT_FALSE(composer.empty());
        for (const QRectF& t : title) {
            EXPECT_GE(t.left(), 0.0);
            EXPECT_LE(t.right(), width);
        }
        const double height = title_block::offsetY(metrics_, song, settings, c.print, face);
        for (const QRectF& k : composer) {
            EXPECT_LE(k.bottom(), height) << "the composer ends in the room kept for the block";
            for (const std::vector<QRectF>* other : {&title, &meta})
                for (const QRectF& o : *other)
                    EXPECT_FALSE(ink_boxes::overlap(k.adjusted(-8.0, -2.0, 8.0, 2.0), o))
                        << "composer " << ink_boxes::boxText(k) << " runs into " << ink_boxes::boxText(o);
        }
        for (const QRectF& m : meta)
            for (const QRectF& t : title)
                EXPECT_FALSE(ink_boxes::overlap(m.adjusted(-8.0, -2.0, 8.0, 2.0), t))
                    << "meta " << ink_boxes::boxText(m) << " runs into " << ink_boxes::boxText(t);
        EXPECT_LE(text_runs::rowsOf(composer, 4.0).size(), 2u) << "the composer in at most two lines";
        const title_block::TitleBlockLayout l = title_block::layoutFor(metrics_, song, settings, face, width, c.print);
        QStringList lines(l.titleLines.begin(), l.titleLines.end());
        EXPECT_EQ(lines.join(u' '), c.title) << "the title is set whole";
        EXPECT_EQ(l.besideTitle, c.beside);
    }
}

// A free text of 249 characters placed mid-page and one that follows bar 8 150 px right of its
// default place (where it went when two bars were inserted before bar 6): on screen and in print each
// box and its text stay on the paper (0 … 1264), and the long one prints where the screen shows it.
TEST_F(PageFit, FreeTextsStayOnThePaperAndPrintWhereTheScreenShowsThem)
{
    Song song;
    song.barsPerLine = 4;
    for (int i = 0; i < 26; ++i) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = {chord(0, 4, "C")};
        song.bars.push_back(std::move(bar));
    }
    FreeTextAnnotation wide;
    wide.id = QStringLiteral("wide");
    wide.position = Offset{400.0, 650.0};
    wide.text = QStringLiteral(
        "Play the second chorus softly with brushes, let the bass walk in two, and bring the horns in only on "
        "the last eight bars; at the coda hold the fermata until the singer nods, then end together on the "
        "downbeat with a short, clean cut-off for everyone.");
    FreeTextAnnotation follows;
    follows.id = QStringLiteral("follows");
    follows.text = QStringLiteral("Solo: tenor sax, then piano over the changes");
    follows.linkedBarIdx = 7;
    follows.linkedBeatPos = 0.0;
    follows.linkedOffset = Offset{150.0, 0.0};
    song.freeTexts = {wide, follows};
    constexpr double kRight = 1264.0;
    std::vector<double> screenLeft;
    for (const bool onPaper : {false, true}) {
        SCOPED_TRACE(onPaper ? "print" : "screen");
        const PageElement& page = show(song, onPaper);
        ASSERT_EQ(page.freeTexts().size(), 2u);
        for (const free_text_boxes::PlacedBox& box : page.freeTexts()) {
            SCOPED_TRACE(box.id.toStdString());
            EXPECT_GE(box.box.left(), 0.0);
            EXPECT_LE(box.box.right(), kRight);
            const std::vector<text_runs::TextRuns::Run> runs =
                runsOf([&](QPainter& p) { free_text_boxes::paint(p, QRectF(-1e6, -1e6, 2e6, 2e6), {box}); });
            ASSERT_FALSE(runs.empty());
            for (const text_runs::TextRuns::Run& run : runs) {
                EXPECT_GE(run.box.left(), 0.0);
                EXPECT_LE(run.box.right(), kRight) << "its text reaches past the paper's printable width";
            }
            EXPECT_EQ(box.lines.join(u' ').simplified(), QString(box.id == wide.id ? wide.text : follows.text))
                << "every word is shown";
        }
        // The long text's box begins where it was placed, on screen and on paper.
        screenLeft.push_back(page.freeTexts()[0].anchor.x());
    }
    EXPECT_EQ(screenLeft, (std::vector<double>{400.0, 400.0}));
}

// The two print looks differ as they are meant to: the formal one sets the chord names (over a staff
// and in a chart bar), the title block and the free texts in the engraved face that ships for it,
// the handwritten one in the script face; each face is really there, not a stand-in for the other.
TEST_F(PageFit, TheFormalLookPrintsInItsEngravedFaceTheHandwrittenInTheScript)
{
    Song song;
    song.title = QStringLiteral("Blue Bossa");
    song.composer = QStringLiteral("K. Dorham");
    song.keyName = QStringLiteral("C-Dur");
    song.barsPerLine = 4;
    for (const char* name : {"Cm7", "Fm7", "Dm7b5", "G7b9"}) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = {chord(0, 4, name)};
        bar->notes = {fx::note(0, 4, 67)};
        song.bars.push_back(std::move(bar));
    }
    // A line without notes is a line of chart bars in print.
    for (const char* name : {"Ebm7", "Ab7", "Dbmaj7", "C7"}) {
        auto bar = std::make_shared<Bar>();
        bar->chordBars = {chord(0, 4, name)};
        song.bars.push_back(std::move(bar));
    }
    FreeTextAnnotation text;
    text.id = QStringLiteral("t");
    text.text = QStringLiteral("Bossa nova, lightly");
    text.linkedBarIdx = 1;
    text.linkedBeatPos = 0.0;
    song.freeTexts = {text};
    struct Case {
        PrintModeVariant look;
        const char* face;
        const char* other;
    };
    for (const Case& c : {Case{PrintModeVariant::formal, "Edwin", "Petaluma Script"},
                          Case{PrintModeVariant::handwritten, "Petaluma Script", "Edwin"}}) {
        SCOPED_TRACE(c.face);
        const PageElement& page = show(song, true, SongModus::modeB, c.look);
        // Everything the sheet writes, by the face it is really set in.
        const std::vector<text_runs::TextRuns::Run> runs =
            runsOf([&](QPainter& p) { page.paint(p, QRectF(0.0, 0.0, 1300.0, page.rect().height())); });
        int inFace = 0;
        int inTheOther = 0;
        for (const text_runs::TextRuns::Run& run : runs) {
            const QString face = QFontInfo(run.font).family();
            inFace += face == QLatin1String(c.face) ? 1 : 0;
            inTheOther += face == QLatin1String(c.other) ? 1 : 0;
        }
        // The title, the composer, the key line, eight chord names and the text at the least.
        EXPECT_GE(inFace, 12);
        EXPECT_EQ(inTheOther, 0);
    }
}

}  // namespace page_fit_test
