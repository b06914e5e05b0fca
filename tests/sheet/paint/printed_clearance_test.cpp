// On paper nothing is drawn over the music: the marks, free texts and triplet brackets of a printed
// sheet, measured by the ink their own painters lay down, keep clear of the chord names and the
// lines they belong near.

#include "base/text_metrics.h"
#include "model/chord_syntax.h"
#include "sheet/engrave/engraving_fixtures.h"
#include "sheet/engrave/note_glyph.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/chart_bar.h"
#include "sheet/paint/chord_glyph_text.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/free_text_boxes.h"
#include "sheet/paint/ink_extent.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/music_fonts_fixture.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/sheet_overlays.h"
#include "sheet/paint/tail_painter.h"
#include "support/ink_boxes.h"
#include "support/text_runs.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace printed_clearance_test {

namespace {

using fx::chord;
using fx::note;

std::shared_ptr<Bar> barWith(const char* chordText, std::vector<Note> notes = {})
{
    auto bar = std::make_shared<Bar>();
    bar->chordBars = {chord(0, 4, chordText)};
    bar->notes = std::move(notes);
    bar->lyrics = QStringLiteral("words to sing");
    bar->moreVerses = {QStringLiteral("more of them")};
    return bar;
}

class PrintedClearance : public music_fonts::MusicFontsTest {
protected:
    // The song laid out on paper, or on screen.
    const PageElement& show(const Song& song, SongModus mode, bool onPaper)
    {
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = mode;
        u.print = onPaper;
        page_.update(u);
        return page_;
    }
    const PageElement& print(const Song& song, SongModus mode) { return show(song, mode, true); }

    // The ink of a bar's chord names as the bar prints them.
    QRectF namesInk(int bar) const
    {
        const BarElement* e = page_.barElement(bar);
        if (!e || !e->chordRow())
            return {};
        ChordRowPaintState state;
        state.variant = PrintModeVariant::handwritten;
        return InkExtent::of([&](QPainter& p) { paintChordRow(p, *e->chordRow(), e->key(), state); });
    }

    QFontTextMetrics metrics_;
    PageElement page_{metrics_};
};

// A segno, coda or fine carried over from the screen lands where the printed chord names, set large,
// rise above the bar row: it stands clear above them, and below the ink of the line above.
TEST_F(PrintedClearance, MarksStandClearAboveTheChordNames)
{
    struct Case {
        const char* name;
        MarkerKind kind;
        const char* chord;
        const char* label;
    };
    const Case cases[] = {
        {"a coda with a section label over Am7", MarkerKind::coda, "Am7", "Coda"},
        {"a segno over Cmaj7", MarkerKind::segno, "Cmaj7", nullptr},
        {"a coda over a raised half-diminished sign", MarkerKind::coda, "F#m7b5/E", nullptr},
    };
    for (const SongModus mode : {SongModus::modeA, SongModus::modeB}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mode == SongModus::modeB ? ", mode B" : ", mode A"));
            Song song;
            for (int i = 0; i < 8; ++i) {
                std::shared_ptr<Bar> bar = barWith(i == 4 ? c.chord : "Dm7", {note(0, 4, 67)});
                if (i == 4) {
                    bar->codaMarker = c.kind == MarkerKind::coda;
                    bar->segnoMarker = c.kind == MarkerKind::segno;
                    if (c.label)
                        bar->sectionLabel = QString::fromUtf8(c.label);
                }
                song.bars.push_back(std::move(bar));
            }
            const PageElement& page = print(song, mode);
            const SheetLayout& layout = page.layout();
            const std::vector<marker_glyphs::Placed> marks =
                marker_glyphs::flagGlyphs(layout, layout.line(1), metrics_);
            ASSERT_EQ(marks.size(), 1u);
            const QRectF mark = InkExtent::of([&](QPainter& p) { marker_glyphs::paintFlag(p, marks[0], true); });
            const QRectF names = namesInk(4);
            ASSERT_FALSE(mark.isEmpty());
            ASSERT_FALSE(names.isEmpty());
            EXPECT_LE(mark.bottom(), names.top()) << "the mark's ink reaches into the chord name";
            EXPECT_GE(mark.top(), page.lineInks()[0].bottom) << "the mark reaches into the line above";
        }
    }
}

// A section label stands beside the segno or coda of its bar, and keeps clear of it: on screen,
// where the coda's ring is wider than the room the label's default place keeps, and printed, where
// the glyphs grow by half again; at a line's start and inside it.
TEST_F(PrintedClearance, MarksKeepClearOfTheLabelBesideThem)
{
    struct Case {
        const char* name;
        bool segno;
        bool coda;
        int bar;  // 4 opens the second line, 5 stands inside it
    };
    const Case cases[] = {
        {"a segno at the line's start", true, false, 4}, {"a coda at the line's start", false, true, 4},
        {"a segno inside the line", true, false, 5},     {"a coda inside the line", false, true, 5},
        {"a segno and a coda", true, true, 5},
    };
    for (const bool onPaper : {false, true}) {
        for (const SongModus mode : {SongModus::modeA, SongModus::modeB}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (mode == SongModus::modeB ? ", mode B" : ", mode A") +
                             (onPaper ? ", print" : ", screen"));
                Song song;
                for (int i = 0; i < 8; ++i) {
                    std::shared_ptr<Bar> bar = barWith("Dm7", {note(0, 4, 67)});
                    if (i == c.bar) {
                        bar->segnoMarker = c.segno;
                        bar->codaMarker = c.coda;
                        bar->sectionLabel = QStringLiteral("Coda");
                    }
                    song.bars.push_back(std::move(bar));
                }
                const SheetLayout& layout = show(song, mode, onPaper).layout();
                const std::vector<sheet_overlays::PlacedSectionLabel> labels =
                    sheet_overlays::sectionLabelsOf(layout, metrics_, 1);
                ASSERT_EQ(labels.size(), 1u);
                const std::vector<marker_glyphs::Placed> marks =
                    marker_glyphs::flagGlyphs(layout, layout.line(1), metrics_);
                ASSERT_EQ(marks.size(), size_t(c.segno) + size_t(c.coda));
                for (const marker_glyphs::Placed& placed : marks) {
                    const QRectF mark =
                        InkExtent::of([&](QPainter& p) { marker_glyphs::paintFlag(p, placed, onPaper); });
                    ASSERT_FALSE(mark.isEmpty());
                    EXPECT_FALSE(mark.intersects(labels[0].box))
                        << "the " << (placed.kind == MarkerKind::coda ? "coda" : "segno") << " " << mark.left()
                        << " - " << mark.right() << " crosses the label from " << labels[0].box.left();
                }
            }
        }
    }
}

// A text that follows no bar, placed below the last line on screen, prints below the last line, as
// far below its bottom as on screen, and the paper reaches below it, on screen and in print.
TEST_F(PrintedClearance, ATextBelowTheLastLinePrintsBelowIt)
{
    for (const double below : {40.0, 300.0}) {
        SCOPED_TRACE(below);
        Song song;
        // More lines than the screen's sheet keeps room for below a short song.
        for (int i = 0; i < 60; ++i)
            song.bars.push_back(barWith("Cmaj7", {note(0, 4, 64)}));
        // Where the screen shows the last line: the same song laid out for the screen.
        PageElement screen(metrics_);
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = SongModus::modeB;
        screen.update(u);
        const double screenBottom = screen.layout().line(screen.layout().lineCount() - 1).bottom();
        FreeTextAnnotation text;
        text.id = QStringLiteral("t");
        text.text = QStringLiteral("Repeat the last four bars freely");
        text.position = Offset{120.0, screenBottom + below};
        song.freeTexts = {text};

        // On screen the paper reaches below it too.
        u.song = std::make_shared<const Song>(song);
        screen.update(u);
        ASSERT_EQ(screen.freeTexts().size(), 1u);
        EXPECT_GE(screen.rect().bottom(), screen.freeTexts()[0].reach().bottom()) << "the screen's paper ends above it";

        const PageElement& page = print(song, SongModus::modeB);
        const SheetLayout& layout = page.layout();
        const int last = layout.lineCount() - 1;
        ASSERT_EQ(page.freeTexts().size(), 1u);
        EXPECT_DOUBLE_EQ(page.freeTexts()[0].anchor.y(), layout.line(last).bottom() + below);
        const QRectF ink = InkExtent::of([&](QPainter& p) { free_text_boxes::paint(p, page.rect(), page.freeTexts()); });
        const QRectF lastLine = InkExtent::of([&](QPainter& p) { page.line(last)->paint(p, page.rect()); });
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.top(), lastLine.bottom()) << "the text is printed over the last line";
        EXPECT_GE(page.rect().bottom(), ink.bottom()) << "the paper ends above the text";
    }
}

// A free text that stands clear above the chords on screen prints clear above the chord names, which
// print large and rise above the bar row, however large and however many lines it is set in; one
// placed on the chords on screen stays on them. Near a line's end it stays on the paper.
TEST_F(PrintedClearance, FreeTextsPrintClearOfTheChordNamesAndOnThePaper)
{
    struct Case {
        const char* name;
        const char* text;
        FreeTextSize size;
        int bar;
        double beat;
        double dy;
        bool onChords;
    };
    const Case cases[] = {
        {"a medium text at its default place", "gently, with feeling", FreeTextSize::medium, 5, 0.0, 0.0, false},
        {"a large text", "gently", FreeTextSize::large, 5, 0.0, 0.0, false},
        {"a small text of two lines", "slowly\nrubato", FreeTextSize::small, 5, 0.0, -20.0, false},
        {"a text at the line's end", "Solo over changes", FreeTextSize::medium, 7, 2.0, 0.0, false},
        {"a large text at the line's end", "Solo over changes", FreeTextSize::large, 7, 3.0, 0.0, false},
        {"a text placed on the chords on screen", "loud", FreeTextSize::medium, 5, 0.0, 30.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* chords[] = {"Cmaj7", "Am7b5", "D7(b9)", "G7(b9,#11)"};
        Song song;
        for (int i = 0; i < 8; ++i)
            song.bars.push_back(barWith(chords[i % 4], {note(0, 4, 67)}));
        FreeTextAnnotation text;
        text.id = QStringLiteral("t");
        text.text = QString::fromUtf8(c.text);
        text.size = c.size;
        text.linkedBarIdx = c.bar;
        text.linkedBeatPos = c.beat;
        text.linkedOffset = Offset{0.0, c.dy};
        song.freeTexts = {text};
        const PageElement& page = print(song, SongModus::modeB);
        ASSERT_EQ(page.freeTexts().size(), 1u);
        const QRectF ink = InkExtent::of([&](QPainter& p) { free_text_boxes::paint(p, page.rect(), page.freeTexts()); });
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 0.0);
        EXPECT_LE(ink.right(), page.rect().right()) << "the text is cut at the paper's edge";
        bool onNames = false;
        for (int bar = 4; bar < 8; ++bar)
            onNames = onNames || ink.intersects(namesInk(bar));
        EXPECT_EQ(onNames, c.onChords);
    }
}

// The words a bar sings keep a gap to the next bar's in every verse, on screen and in print, at 8
// bars a line; a text may run on over a bar that sings nothing in its verse, and the last bar's
// text ends within the line.
TEST_F(PrintedClearance, LyricsOfNeighbouringBarsKeepAGap)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> verses;  // per bar: first and second verse
        int runsOnOver;  // a bar the first text may run on over, or −1
    };
    const Case cases[] = {
        {"long words before short ones",
         {{"val-ley wide and far a-way", "falls so qui-et-ly a-gain"}, {"the ri-ver", "a-cross"}},
         -1},
        {"short words after long ones in the second verse only",
         {{"Sha-dows", "ev-ery-where a-round the town"}, {"dance", "bells"}},
         -1},
        {"a bar singing nothing between", {{"val-ley wide and far a-way", ""}, {"", ""}, {"the ri-ver", ""}}, 1},
        {"the line's last bar", {{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""},
                                 {"val-ley wide and far a-way o-ver the hills", "and the sea"}},
         -1},
    };
    for (const bool onPaper : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onPaper ? ", print" : ", screen"));
            Song song;
            song.barsPerLine = 8;
            for (int i = 0; i < 8; ++i) {
                std::shared_ptr<Bar> bar = barWith("Dm7", {note(0, 4, 67)});
                const bool sings = size_t(i) < c.verses.size();
                bar->lyrics = sings ? QString::fromUtf8(c.verses[size_t(i)].first) : QString();
                bar->moreVerses = {sings ? QString::fromUtf8(c.verses[size_t(i)].second) : QString()};
                song.bars.push_back(std::move(bar));
            }
            PageElement::Update u;
            u.song = std::make_shared<const Song>(song);
            u.settings = AppSettings::defaults();
            u.settings.globalModus = SongModus::modeB;
            u.print = onPaper;
            page_.update(u);
            const LineGeometry& line = page_.layout().line(0);
            text_runs::TextRuns runs;
            {
                const BarElement::PaintWithoutPictures straight;
                QPainter p(&runs);
                page_.line(0)->paint(p, page_.rect());
            }
            std::vector<QRectF> lyrics;
            for (const text_runs::TextRuns::Run& run : runs.runs())
                if (run.font.italic() && run.pen == QColor::fromRgba(0xFF555555))
                    lyrics.push_back(run.box);
            const std::vector<std::vector<QRectF>> verses = text_runs::rowsOf(lyrics, 6.0);
            ASSERT_FALSE(verses.empty());
            for (const std::vector<QRectF>& verse : verses) {
                for (size_t i = 1; i < verse.size(); ++i)
                    EXPECT_GE(verse[i].left() - verse[i - 1].right(), 2.0) << "two bars' words run together";
                EXPECT_LE(verse.back().right(), line.barAreaLeft() + line.barLefts.back()) << "past the line's end";
            }
            if (c.runsOnOver >= 0)
                EXPECT_GT(verses[0].front().right(), line.barAreaLeft() + line.barLefts[size_t(c.runsOnOver)])
                    << "the words stop short of the bar that sings nothing";
        }
    }
}

// A printed name set narrower keeps its height down to half its width; below that it is set smaller
// as a whole, never narrower than half of what its height leaves it.
void expectSetNarrowerOrSmaller(const QRectF& ink, const QRectF& natural)
{
    const double scale = ink.height() / natural.height();
    if (scale > 1.0 - 0.5 / natural.height()) {
        EXPECT_GE(ink.width(), natural.width() / 2.0 - 1.0) << "narrower than half its width";
        return;
    }
    EXPECT_GE(ink.width(), scale * natural.width() / 2.0 - 1.0) << "narrower than half its width at its size";
    EXPECT_LT(ink.width(), natural.width() / 2.0) << "set smaller where half its width would do";
}

// Printed chord names are set large: a name that would reach the next name of its line, in its bar
// or a later one, the name a tail shows of a chord sounding early, or the line's end, is set narrower
// and keeps a gap to it, down to half its width and then smaller as a whole; one that fits is set as
// it is, and a name runs on over a bar without chords rather than narrow.
TEST_F(PrintedClearance, ChordNamesKeepAGapToTheNextName)
{
    using Chords = std::vector<ChordBar>;
    struct Case {
        const char* name;
        std::vector<Chords> bars;           // from the line's first bar; the others hold C for 4 beats
        std::vector<const char*> narrower;  // the names set narrower, in line order
        bool atLeast;                       // the first of them is too long even at half its width: smaller
    };
    const char* g7 = "G7(b9,#11)";
    // F7 sounding a beat early, in the tail at the end of the bar before.
    ChordBar early = chord(0, 4, "F7");
    early.preExtension = 0.25;
    const Case cases[] = {
        {"a long name before a short one in its bar", {{chord(0, 2, g7), chord(2, 2, "F7")}}, {g7}, false},
        {"a long name before the next bar's", {{chord(0, 2, "C"), chord(2, 2, g7)}, {chord(0, 4, "F#m7b5")}}, {g7},
         false},
        {"two long names in a row", {{chord(0, 2, g7), chord(2, 2, g7)}}, {g7, g7}, false},
        {"running on over a bar without chords", {{chord(0, 2, "C"), chord(2, 2, g7)}, {}, {chord(0, 4, "F7")}}, {},
         false},
        {"a chord held on into the next bar", {{chord(0, 2, "C"), chord(2, 4, g7)}, {chord(2, 2, "F7")}}, {g7, g7},
         false},
        {"the line's last bar", {{}, {}, {}, {}, {}, {}, {}, {chord(0, 2, "C"), chord(2, 2, g7)}}, {g7}, false},
        {"names that fit", {{chord(0, 2, "Bb"), chord(2, 2, "F7")}, {chord(0, 4, g7)}}, {}, false},
        {"a long name before the next bar's chord sounding early", {{chord(0, 3, g7)}, {early}}, {g7}, false},
        {"smaller as a whole below half its width", {{chord(0, 3.5, "C"), chord(3.5, 0.5, g7)}, {chord(0, 4, "F7")}}, {g7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.barsPerLine = 8;
        for (size_t i = 0; i < 8; ++i) {
            std::shared_ptr<Bar> bar = barWith("C", {note(0, 4, 67)});
            if (i < c.bars.size())
                bar->chordBars = c.bars[i];
            song.bars.push_back(std::move(bar));
        }
        const PageElement& page = print(song, SongModus::modeB);
        const LineGeometry& line = page.layout().line(0);
        ChordRowPaintState state;
        state.variant = PrintModeVariant::handwritten;
        // Name by name, in line order: its text, its ink as printed and as the name is set on its own.
        struct Name {
            QString text;
            QRectF ink;
            QRectF natural;
        };
        std::vector<Name> names;
        for (int b = 0; b < 8; ++b) {
            const BarElement* e = page.barElement(b);
            ASSERT_TRUE(e && e->chordRow());
            for (const ChordRowSegmentView& segment : e->chordRow()->segments) {
                ChordRowView one = *e->chordRow();
                one.segments = {segment};
                const QRectF ink = InkExtent::of([&](QPainter& p) { paintChordRow(p, one, e->key(), state); });
                if (ink.isEmpty())
                    continue;
                // A chord held on from the bar before shows its text as stored, at full size.
                QString text;
                TextStyle style = printModeChordTextStyle(PrintModeVariant::handwritten, 18.0, 33.8);
                if (const auto* held = std::get_if<ChordContinuationSegment>(&segment.segment)) {
                    text = held->chord.chord;
                } else {
                    const ChordBar& own = std::get<ChordSegment>(segment.segment).chord;
                    text = ChordSyntax::toDisplay(own.chord, true);
                    style = chordNameStyle(PrintModeVariant::handwritten, own);
                }
                const QRectF natural = InkExtent::of([&](QPainter& p) {
                    paintChordGlyphText(p, QPointF(), text, style, true, Qt::black);
                });
                names.push_back(Name{text, ink, natural});
            }
        }
        // The names the tails show of chords sounding early, where they stand among the others.
        const TextStyle tailStyle = printModeChordTextStyle(PrintModeVariant::handwritten, 18.0, 33.8);
        for (const tail_painter::TailPiece& tail : tail_painter::piecesOf(*page.line(0), true)) {
            if (!tail.drawn || tail.name.isEmpty())
                continue;
            const QRectF ink = InkExtent::of([&](QPainter& p) {
                paintChordGlyphText(p, tail.nameAt, tail.name, tailStyle, true, Qt::black);
            });
            names.push_back(Name{tail.name, ink, ink});
        }
        std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) { return a.ink.left() < b.ink.left(); });
        std::vector<QString> narrower;
        for (const Name& name : names) {
            SCOPED_TRACE(name.text.toStdString());
            if (name.ink.width() < name.natural.width() - 0.5)
                narrower.push_back(name.text);
            expectSetNarrowerOrSmaller(name.ink, name.natural);
        }
        std::vector<QString> expected;
        for (const char* text : c.narrower)
            expected.push_back(QString::fromUtf8(text));
        EXPECT_EQ(narrower, expected);
        if (c.atLeast) {
            const auto first = std::find_if(names.begin(), names.end(), [](const Name& n) {
                return n.ink.width() < n.natural.width() - 0.5;
            });
            ASSERT_NE(first, names.end());
            EXPECT_LT(first->ink.height(), first->natural.height() - 0.5) << "not set smaller";
        }
        for (size_t i = 1; i < names.size(); ++i)
            EXPECT_GE(names[i].ink.left() - names[i - 1].ink.right(), 2.0)
                << names[i - 1].text.toStdString() << " runs into " << names[i].text.toStdString();
        ASSERT_FALSE(names.empty());
        EXPECT_LE(names.back().ink.right(), line.barAreaLeft() + line.barLefts.back()) << "past the line's end";
    }
}

// A chart bar prints its chords large, each at the start of its share of the bar: in a dense bar a
// symbol that would reach the next one, in its bar or past the barline in the next, is set narrower
// and keeps a gap to it and to the barline, down to half its width and then smaller as a whole; one
// that fits is set as it is.
TEST_F(PrintedClearance, ChartSymbolsKeepAGapToTheNextSymbolAndTheBarline)
{
    using Chords = std::vector<ChordBar>;
    struct Case {
        const char* name;
        int barsPerLine;
        Chords third;   // the line's third bar; the fourth holds Cmaj7 and Fmaj7, the others C
        bool atLeast;   // the third bar's first symbol is too long even at half its width: smaller
    };
    const Case cases[] = {
        {"four chords in a bar, four bars a line", 4,
         {chord(0, 1, "Dm7"), chord(1, 1, "G7"), chord(2, 1, "Em7"), chord(3, 1, "Am7")}, false},
        {"a half and two quarters, eight bars a line", 8, {chord(0, 2, "Dm7"), chord(2, 1, "G7"), chord(3, 1, "Am7")},
         false},
        {"four chords in a bar, eight bars a line", 8,
         {chord(0, 1, "Dm7"), chord(1, 1, "G7"), chord(2, 1, "Em7"), chord(3, 1, "Am7")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.barsPerLine = c.barsPerLine;
        for (int i = 0; i < 8; ++i) {
            std::shared_ptr<Bar> bar = barWith("C");
            if (i == 2)
                bar->chordBars = c.third;
            if (i == 3)
                bar->chordBars = {chord(0, 2, "Cmaj7"), chord(2, 2, "Fmaj7")};
            song.bars.push_back(std::move(bar));
        }
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = SongModus::modeA;
        u.settings.showNotationInModeA = false;
        u.print = true;
        page_.update(u);
        // Symbol by symbol, in line order: its text, its ink as printed, its natural ink, its bar's box
        // and line.
        struct Symbol {
            std::string text;
            QRectF ink;
            QRectF natural;
            QRectF bar;
            int line = 0;
        };
        std::vector<Symbol> symbols;
        for (int b = 0; b < 8; ++b) {
            const BarElement* e = page_.barElement(b);
            ASSERT_TRUE(e && e->chart()) << "bar " << b + 1 << " is no chart bar";
            const QRectF box = e->geometry().rect;
            for (const ChartPart& part : e->chart()->parts) {
                if (!part.symbol)
                    continue;
                ChartBarLayout one = *e->chart();
                one.parts = {part};
                one.timeSig.reset();
                const QRectF ink = InkExtent::of([&](QPainter& p) {
                    p.translate(box.topLeft());
                    paintChartBar(p, one, NoteStyle::sebastian);
                });
                const QRectF natural = InkExtent::of(
                    [&](QPainter& p) { paintChartSymbol(p, *part.symbol, QPointF(), Qt::black); });
                std::string text;
                for (const ChartSymbolRun& run : part.symbol->runs)
                    text += run.text.toStdString();
                symbols.push_back(Symbol{text, ink, natural, box, e->geometry().line});
            }
        }
        ASSERT_EQ(symbols.size(), 8u + c.third.size());
        for (size_t i = 0; i < symbols.size(); ++i) {
            const Symbol& s = symbols[i];
            SCOPED_TRACE(s.text);
            expectSetNarrowerOrSmaller(s.ink, s.natural);
            // A C alone in its bar fits.
            if (s.text == "C")
                EXPECT_NEAR(s.ink.width(), s.natural.width(), 0.5) << "set narrower though it fits";
        }
        if (c.atLeast) {
            const Symbol& first = symbols[2];
            EXPECT_LT(first.ink.height(), first.natural.height() - 0.5) << first.text << " not set smaller";
        }
        for (size_t i = 0; i < symbols.size(); ++i) {
            const Symbol& s = symbols[i];
            SCOPED_TRACE(s.text);
            EXPECT_LE(s.ink.right(), s.bar.right() - 2.0) << "runs into the barline " << ink_boxes::boxText(s.ink);
            if (i + 1 < symbols.size() && symbols[i + 1].line == s.line)
                EXPECT_GE(symbols[i + 1].ink.left() - s.ink.right(), 2.0)
                    << "runs into " << symbols[i + 1].text << ": " << ink_boxes::boxText(s.ink) << " and "
                    << ink_boxes::boxText(symbols[i + 1].ink);
        }
    }
}

// A triplet over the notes of a printed staff keeps its bracket and its "3" under the chord name
// above it, which hangs low; the bracket still stands over its notes.
TEST_F(PrintedClearance, TripletBracketsStayUnderTheChordNames)
{
    constexpr double third = 2.0 / 3.0;
    struct Case {
        const char* name;
        SongModus mode;
        int a, b, c;
    };
    const Case cases[] = {
        {"G4 A4 B4, stems up", SongModus::modeB, 67, 69, 71},
        {"E4 G4 C5, stems up", SongModus::modeB, 64, 67, 72},
        {"D4 D5 F4, stems up", SongModus::modeB, 62, 74, 65},
        {"C4 E4 G4, low", SongModus::modeB, 60, 64, 67},
        {"display mode A", SongModus::modeA, 67, 69, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song song;
        song.bars.push_back(barWith("C7b9", {fx::triplet(note(0, third, c.a), 0),
                                             fx::triplet(note(third, third, c.b), 1),
                                             fx::triplet(note(2 * third, third, c.c), 2), note(2, 2, 67)}));
        for (int i = 1; i < 4; ++i)
            song.bars.push_back(barWith("F7", {note(0, 4, 65)}));
        const PageElement& page = print(song, c.mode);
        const BarElement* bar = page.barElement(0);
        ASSERT_TRUE(bar && bar->noteRow());
        std::optional<double> numeralTop;
        std::optional<double> bracketY;
        for (const DisplayItem& item : bar->noteRow()->items) {
            if (item.layer != NoteRowLayer::tupletBrackets)
                continue;
            if (const auto* numeral = std::get_if<TextItem>(&item.shape)) {
                numeralTop = bar->geometry().staff.top() + numeral->at.y() - numeral->size / 2.0;
                bracketY = bar->geometry().staff.top() + numeral->at.y();
            }
        }
        ASSERT_TRUE(numeralTop);
        const QRectF names = namesInk(0);
        ASSERT_FALSE(names.isEmpty());
        EXPECT_GE(*numeralTop, names.bottom()) << "the 3 reaches into the chord name";
        // Over the notes: above every head of the bar.
        for (const DisplayItem& item : bar->noteRow()->items)
            if (item.layer == NoteRowLayer::notes)
                if (const auto* head = std::get_if<GlyphItem>(&item.shape); head && head->code == smufl::kBlackHead)
                    EXPECT_LT(*bracketY, bar->geometry().staff.top() + head->at.y());
    }
}

}  // namespace

}  // namespace printed_clearance_test
