// What stands under a bar row keeps clear of what the bar draws: a jump instruction's text and the
// words of the lyrics of the rests, notes and ties above them and of each other, on screen and in
// print, and on screen the rests of a mode-A bar stay in their bar, clear of the line-break buttons
// under its end. Measured by the ink the painters lay down.

#include "base/text_metrics.h"
#include "model/song.h"
#include "sheet/layout/cross_bar_ties.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/barline_painter.h"
#include "sheet/paint/ink_extent.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/music_fonts_fixture.h"
#include "sheet/paint/note_painter.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/sheet_overlays.h"
#include "support/ink_boxes.h"
#include "support/note_builders.h"
#include "support/text_runs.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace under_the_bar_row_test {

namespace {

using ink_boxes::boxText;
using ink_boxes::overlap;

// A new song of 16 empty bars in 4/4 whose bars from bar 10 on are in 3/4, with a jump written at
// `jumpBar` (from 0): every bar shows its rests, a 3/4 bar a half and a quarter rest.
Song songWithJump(int jumpBar, JumpInstruction jump, int barsPerLine)
{
    Song song;
    song.barsPerLine = barsPerLine;
    for (int i = 0; i < 16; ++i) {
        Bar bar;
        if (i == 9) {
            bar.timeSigNum = 3;
            bar.timeSigDen = 4;
        }
        if (i == jumpBar)
            bar.jumpInstruction = jump;
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    return song;
}

// The ink of each item of a bar's note row, in sheet coordinates, with what it is.
struct ItemInk {
    QRectF box;
    bool rest = false;
    bool wholeRest = false;
};

std::vector<ItemInk> notationInk(const BarElement& bar)
{
    std::vector<ItemInk> out;
    if (!bar.noteRow())
        return out;
    const NoteRowLayout& row = *bar.noteRow();
    const QPointF origin = bar.geometry().staff.topLeft();
    for (size_t k = 0; k < row.items.size(); ++k) {
        const QRectF ink = InkExtent::of([&](QPainter& p) {
            p.translate(origin);
            paintDisplayItems(p, row.items, k, k + 1);
        });
        if (ink.isEmpty())
            continue;
        const DisplayItem& item = row.items[k];
        const auto* glyph = std::get_if<GlyphItem>(&item.shape);
        const bool rest = item.layer == NoteRowLayer::notes && item.noteIndex >= 0 &&
                          row.resolved[size_t(item.noteIndex)].note.isRest && glyph;
        out.push_back({ink, rest, rest && glyph->code == 0xE4E3});
    }
    return out;
}

class UnderTheBarRow : public music_fonts::MusicFontsTest {
protected:
    const PageElement& show(const Song& song, SongModus mode, bool onPaper, NoteStyle style = NoteStyle::sebastian)
    {
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        u.settings.globalModus = mode;
        u.settings.noteStyle = style;
        u.print = onPaper;
        page_.update(u);
        return page_;
    }

    // The runs of text a line writes.
    std::vector<text_runs::TextRuns::Run> textRuns(int line) const
    {
        text_runs::TextRuns runs;
        {
            const BarElement::PaintWithoutPictures straight;
            QPainter p(&runs);
            page_.line(line)->paint(p, QRectF(-1e6, -1e6, 2e6, 2e6));
        }
        return runs.runs();
    }

    // The ink of the jump texts a line writes: its italic texts in the notation's ink.
    std::vector<QRectF> jumpTextsInk(int line) const
    {
        const std::vector<text_runs::TextRuns::Run> runs = textRuns(line);
        std::vector<QRectF> out;
        for (const JumpTextLayout& jump : page_.layout().line(line).jumpTexts) {
            QRectF ink;
            for (const text_runs::TextRuns::Run& run : runs)
                if (run.font.italic() && run.pen == QColor::fromRgba(0xFF1A1A1A) && run.box.intersects(jump.glyphBox))
                    ink = ink.united(run.box);
            out.push_back(ink);
        }
        return out;
    }

    // The ink of each word of the lyrics a line writes: its grey italic runs.
    std::vector<QRectF> lyricsInk(int line) const
    {
        std::vector<QRectF> out;
        for (const text_runs::TextRuns::Run& run : textRuns(line))
            if (run.font.italic() && run.pen == QColor::fromRgba(0xFF555555))
                out.push_back(run.box);
        return out;
    }

    // The ink of each bow the line draws over its barlines, in sheet coordinates.
    std::vector<QRectF> lineBowsInk(int line) const
    {
        const SheetLayout& layout = page_.layout();
        const LineGeometry& g = layout.line(line);
        const bool print = layout.print();
        std::vector<QRectF> out;
        for (const CrossBarTie& bow :
             lineBows(sheet_overlays::crossBarTieLineOf(layout, line), g.barWidths, g.barLefts, g.headerWidth))
            out.push_back(InkExtent::of([&](QPainter& p) {
                p.translate(g.left, layout.barRowTop(line));
                paintCrossBarTies(p, {bow}, print ? 1.5 : 1.0, print);
            }));
        return out;
    }

    // The ink of each piece of the repeat signs a bar draws (lines, dots and flags), on the sheet: on
    // screen and in a chart bar by the bar's own painter, on a printed staff by its row's.
    std::vector<QRectF> repeatSignsInk(const BarElement& bar) const
    {
        std::vector<QRectF> out;
        const auto take = [&](const BarlineGeometry& g, QPointF origin, double scale) {
            if (g.flags.empty())
                return;
            for (const BarlineGeometry::Flags& f : g.flags)
                out.push_back(InkExtent::of([&](QPainter& p) {
                    p.translate(origin);
                    paintRepeatFlags(p, Qt::black, g.bottom, g.top, f.direction, f.thickWidth, scale, f.x);
                }));
            for (const BarlineGeometry::Line& line : g.lines)
                out.push_back(QRectF(origin.x() + line.x - line.width / 2.0, origin.y() + g.top, line.width,
                                     g.bottom - g.top));
            for (const BarlineGeometry::Dot& dot : g.dots)
                out.push_back(QRectF(origin + dot.centre - QPointF(dot.radius, dot.radius),
                                     QSizeF(2.0 * dot.radius, 2.0 * dot.radius)));
        };
        const BarGeometry& geo = bar.geometry();
        if (bar.barlines())
            take(*bar.barlines(), geo.chartBar ? geo.rect.topLeft() : geo.inner.topLeft(), 1.0);
        if (bar.noteRow())
            for (const DisplayItem& item : bar.noteRow()->items)
                if (const auto* special = std::get_if<SpecialBarlineItem>(&item.shape)) {
                    BarlineStyle style;
                    style.isFirstInLine = special->firstInLine;
                    style.isLastInLine = special->lastInLine;
                    style.endBarline = special->endBarline;
                    style.startBarline = special->incomingBarline;
                    style.scale = special->scale;
                    style.drawStartRepeat = special->drawLeadingRepeat;
                    style.top = special->top;
                    style.bottom = special->bottom;
                    take(barlineGeometry(style, special->row.size(), metrics_),
                         geo.staff.topLeft() + special->row.topLeft(), special->scale);
                }
        return out;
    }

    QFontTextMetrics metrics_;
    PageElement page_{metrics_};
};

}  // namespace

// A jump written under a bar stands clear of the rests and notes above it: a 3/4 bar's quarter rest
// at its end, a 4/4 bar's whole rest in its middle, or notes whose heads stand on mode A's line
// under the text; short and long texts, on screen and on paper, four and eight bars a line, in both
// display modes and every note style.
TEST_F(UnderTheBarRow, AJumpTextKeepsClearOfTheNotationAboveIt)
{
    struct Under {
        const char* name;
        int bar;
        std::vector<Note> notes;
    };
    const Under unders[] = {
        {"a 3/4 bar's half and quarter rest", 11, {}},
        {"a 4/4 bar's whole rest", 5, {}},
        {"a 4/4 bar's half and quarter notes",
         5,
         {{.startBeat = 0.0, .lengthBeats = 2.0, .pitchMidi = 60},
          {.startBeat = 2.0, .lengthBeats = 1.0, .pitchMidi = 62},
          {.startBeat = 3.0, .lengthBeats = 1.0, .pitchMidi = 64}}},
    };
    struct Jump {
        JumpInstruction jump;
        const char* name;
    };
    const Jump jumps[] = {{JumpInstruction::dsAlCoda, "D.S. al Coda"}, {JumpInstruction::dc, "D.C."}};
    for (const NoteStyle style : {NoteStyle::sebastian, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::ovals}) {
        for (const bool onPaper : {false, true}) {
            for (const SongModus mode : {SongModus::modeA, SongModus::modeB}) {
                for (const int barsPerLine : {4, 8}) {
                    for (const Under& under : unders) {
                        for (const Jump& j : jumps) {
                            SCOPED_TRACE(std::string(j.name) + " under " + under.name + ", " +
                                         std::to_string(barsPerLine) + " bars a line, " +
                                         (mode == SongModus::modeB ? "mode B" : "mode A") +
                                         (onPaper ? ", print" : ", screen") + ", style " +
                                         std::to_string(int(style)));
                            Song song = songWithJump(under.bar, j.jump, barsPerLine);
                            if (!under.notes.empty())
                                song.bars.set(size_t(under.bar),
                                              song.bars[size_t(under.bar)]->copyShared({.notes = under.notes}));
                            const PageElement& page = show(song, mode, onPaper, style);
                            const int line = under.bar / barsPerLine;
                            const std::vector<QRectF> texts = jumpTextsInk(line);
                            ASSERT_EQ(texts.size(), 1u);
                            ASSERT_FALSE(texts[0].isEmpty()) << "no jump text was written";
                            const LineGeometry& g = page.layout().line(line);
                            for (int b = g.firstBar; b < g.firstBar + g.barCount; ++b) {
                                const BarElement* e = page.barElement(b);
                                ASSERT_TRUE(e);
                                for (const ItemInk& ink : notationInk(*e))
                                    EXPECT_FALSE(overlap(ink.box, texts[0]))
                                        << (ink.rest ? "a rest " : "the notation ") << boxText(ink.box) << " of bar "
                                        << b + 1 << " runs through the jump text " << boxText(texts[0]);
                            }
                        }
                    }
                }
            }
        }
    }
}

// On screen mode A's single line is the floor of the bar's frame: its rests stand in the bar, in
// every note style, so none of them reaches the jump text or the line-break buttons under the bar
// row. The whole rest hangs from the line, as from a staff's line, and the half rest sits on it.
TEST_F(UnderTheBarRow, OnScreenTheRestsOfModeAStayInTheirBar)
{
    for (const NoteStyle style : {NoteStyle::sebastian, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::ovals}) {
        for (const int barsPerLine : {4, 8}) {
            SCOPED_TRACE(std::to_string(barsPerLine) + " bars a line, style " + std::to_string(int(style)));
            // Rests of every value: a sixteenth, a dotted eighth, an eighth and a quarter between
            // notes in the first eight bars, a whole rest in the empty ninth, and a half and a quarter
            // rest in each 3/4 bar after it; the last bar of each line ends in a quarter rest.
            Song song = songWithJump(-1, JumpInstruction::dc, barsPerLine);
            for (int i = 0; i < 8; ++i)
                song.bars.set(size_t(i), song.bars[size_t(i)]->copyShared(
                                             {.notes = std::vector<Note>{{.startBeat = 0.0, .lengthBeats = 0.75},
                                                                         {.startBeat = 1.0, .lengthBeats = 0.25},
                                                                         {.startBeat = 2.0, .lengthBeats = 0.5}}}));
            const PageElement& page = show(song, SongModus::modeA, false, style);
            const SheetLayout& layout = page.layout();
            int rests = 0;
            for (int l = 0; l < layout.lineCount(); ++l) {
                const LineGeometry& g = layout.line(l);
                const QRectF buttons = g.lineBreakButtons();
                for (int b = g.firstBar; b < g.firstBar + g.barCount; ++b) {
                    const BarElement* e = page.barElement(b);
                    ASSERT_TRUE(e);
                    const double line = e->geometry().staff.top() + e->noteRow()->lineY;
                    for (const ItemInk& ink : notationInk(*e)) {
                        if (!ink.rest)
                            continue;
                        ++rests;
                        EXPECT_FALSE(overlap(ink.box, buttons))
                            << "a rest " << boxText(ink.box) << " of bar " << b + 1 << " touches the line's buttons";
                        if (ink.wholeRest) {
                            EXPECT_NEAR(ink.box.top(), line, 1.0) << "the whole rest does not hang from the line";
                            continue;
                        }
                        EXPECT_LE(ink.box.bottom(), line + 1.0)
                            << "a rest " << boxText(ink.box) << " of bar " << b + 1 << " hangs below the line at "
                            << line;
                        EXPECT_GE(ink.box.bottom(), line - 1.0)
                            << "a rest " << boxText(ink.box) << " of bar " << b + 1 << " floats above the line at "
                            << line;
                    }
                }
            }
            EXPECT_EQ(rests, 8 * 4 + 1 + 7 * 2);
        }
    }
}

// On paper mode A's single line is a staff's middle line, with the bar's own room below it: every
// quarter, eighth and sixteenth rest is drawn about it as on a staff, the line running through the
// rest at least half a staff space (6.75 px in print) from either end of its ink, in every note
// style. The screen's lift of these rests onto the line stays on the screen.
TEST_F(UnderTheBarRow, InPrintTheShortRestsOfModeAStandAboutTheLine)
{
    for (const NoteStyle style : {NoteStyle::sebastian, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::ovals}) {
        SCOPED_TRACE("style " + std::to_string(int(style)));
        // Each of the first eight bars: a sixteenth, a dotted eighth, an eighth and a quarter rest.
        Song song = songWithJump(-1, JumpInstruction::dc, 4);
        for (int i = 0; i < 8; ++i)
            song.bars.set(size_t(i), song.bars[size_t(i)]->copyShared(
                                         {.notes = std::vector<Note>{{.startBeat = 0.0, .lengthBeats = 0.75},
                                                                     {.startBeat = 1.0, .lengthBeats = 0.25},
                                                                     {.startBeat = 2.0, .lengthBeats = 0.5}}}));
        const PageElement& page = show(song, SongModus::modeA, true, style);
        int rests = 0;
        for (int b = 0; b < 8; ++b) {
            const BarElement* e = page.barElement(b);
            ASSERT_TRUE(e && e->noteRow());
            const NoteRowLayout& row = *e->noteRow();
            for (size_t k = 0; k < row.items.size(); ++k) {
                const auto* glyph = std::get_if<GlyphItem>(&row.items[k].shape);
                if (row.items[k].layer != NoteRowLayer::notes || !glyph || glyph->code < 0xE4E5 || glyph->code > 0xE4E7)
                    continue;
                ++rests;
                const QRectF ink = InkExtent::of([&](QPainter& p) { paintDisplayItems(p, row.items, k, k + 1); });
                EXPECT_LE(ink.top(), row.lineY - 6.75)
                    << "a rest " << boxText(ink) << " of bar " << b + 1 << " sits on the line at " << row.lineY;
                EXPECT_GE(ink.bottom(), row.lineY + 6.75)
                    << "a rest " << boxText(ink) << " of bar " << b + 1 << " floats above the line at " << row.lineY;
            }
        }
        EXPECT_EQ(rests, 8 * 4);
    }
}

// The words of the lyrics under a line keep clear of what its notation draws below its bars (rests,
// note heads, ties and slurs in and across bars, into and out of the line), of the jump text above
// them, and the jump text of the ties: with and without a jump, on screen and on paper, in every note
// style. On mode A's single line the notation hangs below the bar row, the lyrics start below it.
TEST_F(UnderTheBarRow, TheWordsKeepClearOfTheNotationAndTheJumpAboveThem)
{
    struct Music {
        const char* name;
        SongModus mode;
        int bowsOverBarlines;  // drawn by the first two lines
        // The notes of the first bars; the bars after them are empty, each shows a whole rest.
        std::vector<std::vector<Note>> bars;
    };
    const Music musics[] = {
        {"rests of every value under the words",
         SongModus::modeA,
         0,
         {{fx::note(1.0, 0.25, 60), fx::note(2.0, 0.5, 60)},
          {},
          {fx::note(0.0, 1.0, 60), fx::note(3.0, 0.5, 60)},
          {fx::note(0.25, 0.75, 60), fx::note(1.0, 2.0, 60)}}},
        {"ties and slurs in and across bars",
         SongModus::modeA,
         5,
         {{fx::note(0.0, 1.0, 60, BowToNext::tie), fx::note(1.0, 1.0, 60), fx::note(2.0, 2.0, 60, BowToNext::tie)},
          {fx::note(0.0, 1.25, 60), fx::note(1.25, 0.75, 60, BowToNext::slur), fx::note(2.0, 2.0, 60, BowToNext::tie)},
          {fx::note(0.0, 2.0, 60), fx::note(2.0, 2.0, 60, BowToNext::tie)},
          {fx::note(0.0, 4.0, 60, BowToNext::tie)},
          {fx::note(0.0, 1.0, 60)}}},
        // A staff holds its notes down to a ledger line below it, and their ties, inside its row.
        {"tied notes on a ledger line below a staff",
         SongModus::modeB,
         2,
         {{fx::note(0.0, 1.0, 60, BowToNext::tie), fx::note(1.0, 1.0, 60), fx::note(2.0, 2.0, 60, BowToNext::tie)},
          {fx::note(0.0, 2.0, 60), fx::note(2.0, 2.0, 60, BowToNext::tie)},
          {fx::note(0.0, 4.0, 60)}}},
    };
    for (const NoteStyle style : {NoteStyle::sebastian, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::ovals}) {
        for (const bool onPaper : {false, true}) {
            for (const Music& music : musics) {
                for (const bool jump : {false, true}) {
                    SCOPED_TRACE(std::string(music.name) + (jump ? ", a jump under bar 2" : ", no jump") +
                                 (onPaper ? ", print" : ", screen") + ", style " + std::to_string(int(style)));
                    Song song = songWithJump(jump ? 1 : -1, JumpInstruction::dsAlCoda, 4);
                    for (size_t b = 0; b < song.bars.size(); ++b) {
                        Bar::Patch patch{.lyrics = QStringLiteral("la la la sing")};
                        if (b < music.bars.size())
                            patch.notes = music.bars[b];
                        song.bars.set(b, song.bars[b]->copyShared(patch));
                    }
                    const PageElement& page = show(song, music.mode, onPaper, style);
                    std::vector<QRectF> texts;
                    if (jump) {
                        texts = jumpTextsInk(0);
                        ASSERT_EQ(texts.size(), 1u);
                        ASSERT_FALSE(texts[0].isEmpty()) << "no jump text was written";
                    }
                    int bows = 0;
                    for (int l = 0; l < 2; ++l) {
                        const std::vector<QRectF> words = lyricsInk(l);
                        ASSERT_EQ(words.size(), 4u) << "line " << l + 1 << " does not write its words";
                        std::vector<QRectF> notation = lineBowsInk(l);
                        bows += int(notation.size());
                        const LineGeometry& g = page.layout().line(l);
                        for (int b = g.firstBar; b < g.firstBar + g.barCount; ++b)
                            for (const ItemInk& ink : notationInk(*page.barElement(b)))
                                notation.push_back(ink.box);
                        for (const QRectF& word : words) {
                            for (const QRectF& ink : notation)
                                EXPECT_FALSE(overlap(word, ink)) << "the notation " << boxText(ink) << " of line "
                                                                 << l + 1 << " runs through a word " << boxText(word);
                            for (const QRectF& text : texts)
                                EXPECT_FALSE(overlap(word, text))
                                    << "the jump text " << boxText(text) << " runs into a word " << boxText(word);
                        }
                        if (l == 0)
                            for (const QRectF& text : texts)
                                for (const QRectF& ink : notation)
                                    EXPECT_FALSE(overlap(ink, text)) << "the notation " << boxText(ink)
                                                                     << " runs through the jump text " << boxText(text);
                    }
                    EXPECT_EQ(bows, music.bowsOverBarlines) << "the lines draw other ties over their barlines";
                }
            }
        }
    }
}

// A staff's low notes hang below the bar row: their heads with their ledger lines, a whole note, the
// beam under stems pointing down, ties over the barline (G3 in print, E3 on screen too). The words and the jump texts under the row
// begin below them, on screen and in print, at four and eight bars a line; a staff whose notes stay in
// the row keeps the rows where they were.
TEST_F(UnderTheBarRow, TheRowsUnderAStaffBeginBelowItsLowNotes)
{
    const int g3 = 55;
    const int a3 = 57;
    const int e4 = 64;
    struct Music {
        const char* name;
        std::vector<Note> notes;  // of the first bar; the second bar holds a whole E4, or what a tie joins
        std::optional<JumpInstruction> jump;  // under the first bar
        std::vector<Note> second{fx::note(0.0, 4.0, e4)};
        bool staysInRow = false;
    };
    const Music musics[] = {
        {"G3 and A3 over their words",
         {fx::note(0.0, 1.0, g3), fx::note(1.0, 1.0, a3), fx::note(2.0, 1.0, g3), fx::note(3.0, 1.0, a3)},
         std::nullopt},
        {"a whole G3 over its word", {fx::note(0.0, 4.0, g3)}, std::nullopt},
        {"a G3 on the last beat over D.S. al Coda",
         {fx::note(0.0, 1.0, e4), fx::note(1.0, 1.0, e4), fx::note(2.0, 1.0, e4), fx::note(3.0, 1.0, g3)},
         JumpInstruction::dsAlCoda},
        {"G3 and A3 beside To Coda",
         {fx::note(0.0, 2.0, e4), fx::note(2.0, 1.0, a3), fx::note(3.0, 1.0, g3)},
         JumpInstruction::toCoda},
        {"an E3 below three ledger lines over D.S. al Coda",
         {fx::note(0.0, 1.0, e4), fx::note(1.0, 1.0, e4), fx::note(2.0, 1.0, e4), fx::note(3.0, 1.0, 52)},
         JumpInstruction::dsAlCoda},
        {"a beam under stems pointing down",
         {fx::note(0.0, 0.5, 65), fx::note(0.5, 0.5, 77), fx::note(1.0, 0.5, 65), fx::note(1.5, 0.5, 76),
          fx::note(2.0, 2.0, 69)},
         std::nullopt},
        {"a G3 tied over the barline",
         {fx::note(0.0, 2.0, e4), fx::note(2.0, 2.0, g3, BowToNext::tie)},
         std::nullopt,
         {fx::note(0.0, 4.0, g3)}},
        {"notes from C4 up", {fx::note(0.0, 2.0, 60), fx::note(2.0, 2.0, 62)}, JumpInstruction::dc, {fx::note(0.0, 4.0, e4)},
         true},
    };
    for (const bool onPaper : {false, true}) {
        for (const int barsPerLine : {4, 8}) {
            for (const Music& music : musics) {
                SCOPED_TRACE(std::string(music.name) + ", " + std::to_string(barsPerLine) + " bars a line" +
                             (onPaper ? ", print" : ", screen"));
                Song song = songWithJump(-1, JumpInstruction::dc, barsPerLine);
                for (size_t b = 0; b < song.bars.size(); ++b) {
                    // Words with capitals in every bar, under every beat.
                    Bar::Patch patch{.lyrics = QStringLiteral("Gold-en Sha-dows fall")};
                    patch.notes = b == 0 ? music.notes : b == 1 ? music.second : std::vector<Note>{fx::note(0.0, 4.0, e4)};
                    if (b == 0 && music.jump)
                        patch.jumpInstruction = *music.jump;
                    song.bars.set(b, song.bars[b]->copyShared(patch));
                }
                const PageElement& page = show(song, SongModus::modeB, onPaper);
                std::vector<QRectF> texts;
                if (music.jump) {
                    texts = jumpTextsInk(0);
                    ASSERT_EQ(texts.size(), 1u);
                    ASSERT_FALSE(texts[0].isEmpty()) << "no jump text was written";
                }
                const std::vector<QRectF> words = lyricsInk(0);
                ASSERT_FALSE(words.empty()) << "the line writes no words";
                const LineGeometry& g = page.layout().line(0);
                std::vector<QRectF> notation = lineBowsInk(0);
                for (int b = g.firstBar; b < g.firstBar + g.barCount; ++b)
                    for (const ItemInk& ink : notationInk(*page.barElement(b)))
                        notation.push_back(ink.box);
                for (const QRectF& ink : notation) {
                    for (const QRectF& word : words)
                        EXPECT_FALSE(overlap(word, ink))
                            << "the notation " << boxText(ink) << " runs through a word " << boxText(word);
                    for (const QRectF& text : texts)
                        EXPECT_FALSE(overlap(ink, text))
                            << "the notation " << boxText(ink) << " runs through the jump text " << boxText(text);
                }
                if (music.staysInRow)
                    EXPECT_EQ(g.notationDrop, 0.0) << "the rows under a staff that holds its notes moved";
            }
        }
    }
}

// On screen the line-break buttons at a line's right end stand below what its bars draw under the bar
// row there: the heads on mode A's single line, the tie into the next line, the flags of a repeat sign
// closing the line, a staff's low notes; at four and eight bars a line.
TEST_F(UnderTheBarRow, TheLineBreakButtonsStandBelowWhatTheBarsDraw)
{
    struct Music {
        const char* name;
        SongModus mode;
        std::vector<Note> notes;  // of every bar
        Barline end;              // of every line's last bar
    };
    const Music musics[] = {
        {"mode A's heads on the last beats, tied into the next line", SongModus::modeA,
         {fx::note(0.0, 2.0, 72), fx::note(2.0, 1.0, 72), fx::note(3.0, 1.0, 72, BowToNext::tie)}, Barline::normal},
        {"a repeat sign closing a line of mode-A notes", SongModus::modeA,
         {fx::note(0.0, 2.0, 72), fx::note(2.0, 2.0, 72)}, Barline::repeatEnd},
        {"a repeat sign closing a chart of chords", SongModus::modeA, {}, Barline::repeatEnd},
        {"a staff's E3 on the last beat", SongModus::modeB,
         {fx::note(0.0, 2.0, 64), fx::note(2.0, 1.0, 64), fx::note(3.0, 1.0, 52)}, Barline::normal},
    };
    for (const int barsPerLine : {4, 8}) {
        for (const Music& music : musics) {
            SCOPED_TRACE(std::string(music.name) + ", " + std::to_string(barsPerLine) + " bars a line");
            Song song = songWithJump(-1, JumpInstruction::dc, barsPerLine);
            for (size_t b = 0; b < song.bars.size(); ++b) {
                Bar::Patch patch{.notes = music.notes};
                if (int(b) % barsPerLine == barsPerLine - 1)
                    patch.endBarline = music.end;
                song.bars.set(b, song.bars[b]->copyShared(patch));
            }
            AppSettings settings = AppSettings::defaults();
            settings.globalModus = music.mode;
            settings.showNotationInModeA = !music.notes.empty();
            PageElement::Update u;
            u.song = std::make_shared<const Song>(song);
            u.settings = settings;
            page_.update(u);
            const LineGeometry& g = page_.layout().line(0);
            const QRectF buttons = g.lineBreakButtons();
            std::vector<QRectF> drawn = lineBowsInk(0);
            for (int b = g.firstBar; b < g.firstBar + g.barCount; ++b) {
                for (const ItemInk& ink : notationInk(*page_.barElement(b)))
                    drawn.push_back(ink.box);
                for (const QRectF& sign : repeatSignsInk(*page_.barElement(b)))
                    drawn.push_back(sign);
            }
            for (const QRectF& ink : drawn)
                EXPECT_FALSE(overlap(ink, buttons))
                    << "what the bars draw " << boxText(ink) << " reaches under the buttons " << boxText(buttons);
            // The buttons stay within their line.
            EXPECT_LE(buttons.bottom(), g.bottom());
        }
    }
}

// A repeat sign opening a line keeps clear of the line's number and of the words under it: its
// flags rise above and hang below its lines. The number also keeps clear of the first notes, of the
// clef of a printed header and of the chord names, and the words of a repeat sign closing a bar. On
// screen and in print, for mode A's notes, a chart of chords and a staff.
TEST_F(UnderTheBarRow, ARepeatSignKeepsClearOfTheLinesNumberAndTheWords)
{
    struct Look {
        const char* name;
        SongModus mode;
        bool notes;
    };
    const Look looks[] = {
        {"mode A's notes", SongModus::modeA, true},
        {"a chart of chords", SongModus::modeA, false},
        {"a staff", SongModus::modeB, true},
    };
    for (const bool onPaper : {false, true}) {
        for (const Look& look : looks) {
            SCOPED_TRACE(std::string(look.name) + (onPaper ? ", print" : ", screen"));
            // The first three lines open with a repeat sign: the song's first bar opens with one,
            // the bars before lines 2 and 3 end with one, ending one as well before line 3; bars 11
            // and 16 close one.
            Song song = songWithJump(-1, JumpInstruction::dc, 4);
            for (size_t b = 0; b < 16; ++b) {
                Bar::Patch patch{.lyrics = QStringLiteral("Seg-ment of song")};
                if (look.notes)
                    patch.notes = std::vector<Note>{fx::note(0.0, 1.0, 67), fx::note(1.0, 1.0, 65),
                                                    fx::note(2.0, 1.0, 64), fx::note(3.0, 1.0, 62)};
                patch.chordBars = std::vector<ChordBar>{fx::chord(0.0, 4.0, "Cmaj7")};
                if (b == 0)
                    patch.leadingRepeat = true;
                if (b == 3)
                    patch.endBarline = Barline::repeatStart;
                if (b == 7)
                    patch.endBarline = Barline::repeatBoth;
                if (b == 10 || b == 15)
                    patch.endBarline = Barline::repeatEnd;
                song.bars.set(b, song.bars[b]->copyShared(patch));
            }
            AppSettings settings = AppSettings::defaults();
            settings.globalModus = look.mode;
            settings.showNotationInModeA = look.notes;
            PageElement::Update u;
            u.song = std::make_shared<const Song>(song);
            u.settings = settings;
            u.print = onPaper;
            page_.update(u);
            const SheetLayout& layout = page_.layout();
            for (int l = 0; l < 4; ++l) {
                SCOPED_TRACE("line " + std::to_string(l + 1));
                const LineGeometry& g = layout.line(l);
                // The line's number: its grey upright text; every other text the line writes.
                std::optional<QRectF> number;
                std::vector<QRectF> others;
                for (const text_runs::TextRuns::Run& run : textRuns(l)) {
                    // The decor writes the number after the bars, before the jump texts and the words.
                    if (!run.font.italic() && run.pen == QColor::fromRgba(0xFF555555)) {
                        if (number)
                            others.push_back(*number);
                        number = run.box;
                    } else {
                        others.push_back(run.box);
                    }
                }
                ASSERT_TRUE(number) << "the line writes no number";
                std::vector<QRectF> signs;
                for (int b = g.firstBar; b < g.firstBar + g.barCount; ++b)
                    for (const QRectF& ink : repeatSignsInk(*page_.barElement(b)))
                        signs.push_back(ink);
                // A printed header draws the sign of the line it opens.
                if (l < 3 && !g.printHeader)
                    EXPECT_FALSE(signs.empty()) << "no repeat sign opens the line";
                for (const QRectF& sign : signs) {
                    EXPECT_FALSE(overlap(*number, sign))
                        << "the repeat sign " << boxText(sign) << " runs over the number " << boxText(*number);
                    for (const QRectF& word : lyricsInk(l))
                        EXPECT_FALSE(overlap(word, sign))
                            << "the repeat sign " << boxText(sign) << " runs into a word " << boxText(word);
                }
                for (const ItemInk& ink : notationInk(*page_.barElement(g.firstBar)))
                    EXPECT_FALSE(overlap(*number, ink.box))
                        << "the number " << boxText(*number) << " stands on a note " << boxText(ink.box);
                for (const QRectF& other : others)
                    EXPECT_FALSE(overlap(*number, other))
                        << "the number " << boxText(*number) << " stands on the text " << boxText(other);
            }
        }
    }
}

// On mode A's single line a tie over a barline hangs under the heads as a tie inside a bar does,
// on screen and on paper: the rows under the line keep clear of both alike.
TEST_F(UnderTheBarRow, OnModeAsLineATieOverABarlineHangsAsTheBarsOwnTies)
{
    for (const bool onPaper : {false, true}) {
        SCOPED_TRACE(onPaper ? "print" : "screen");
        Song song = songWithJump(-1, JumpInstruction::dc, 4);
        const std::vector<Note> tied{fx::note(0.0, 1.0, 60, BowToNext::tie), fx::note(1.0, 1.0, 60),
                                     fx::note(2.0, 2.0, 60, BowToNext::tie)};
        song.bars.set(0, song.bars[0]->copyShared({.notes = tied}));
        song.bars.set(1, song.bars[1]->copyShared({.notes = std::vector<Note>{fx::note(0.0, 4.0, 60)}}));
        const PageElement& page = show(song, SongModus::modeA, onPaper);
        const BarElement& bar = *page.barElement(0);
        const NoteRowLayout& row = *bar.noteRow();
        QRectF own;
        for (size_t k = 0; k < row.items.size(); ++k)
            if (row.items[k].layer == NoteRowLayer::ties)
                own = own.united(InkExtent::of([&](QPainter& p) {
                    p.translate(bar.geometry().staff.topLeft());
                    paintDisplayItems(p, row.items, k, k + 1);
                }));
        const std::vector<QRectF> over = lineBowsInk(0);
        ASSERT_FALSE(own.isEmpty()) << "the bar draws no tie of its own";
        ASSERT_EQ(over.size(), 1u);
        EXPECT_NEAR(over[0].top(), own.top(), 1.0) << "the tie over the barline " << boxText(over[0])
                                                   << " does not hang as the bar's own " << boxText(own);
        EXPECT_NEAR(over[0].bottom(), own.bottom(), 1.0) << "the tie over the barline " << boxText(over[0])
                                                         << " does not hang as the bar's own " << boxText(own);
    }
}

// A tie over a barline lies by the heads it joins as it does in a song shown in the mode of its
// bars, whatever decides that mode: the song's display mode or the bars' own, on a line of one mode
// or of both. The bar row of a line that holds a mode-B bar is a staff's row, taller than a row of
// mode-A bars, whatever the song's mode; on mode A's single line the tie hangs as the bar's own.
TEST_F(UnderTheBarRow, ATieOverABarlineLiesByItsHeadsOnEveryKindOfLine)
{
    struct Case {
        const char* name;
        SongModus song;
        BarModus tiedBars;  // the two bars the tie joins
        BarModus lastBar;   // the line's last bar
        SongModus shownAs;  // the song in whose mode the tied bars lie
        int pitch;
    };
    const Case cases[] = {
        {"a line of mode-B bars in a mode-A song", SongModus::modeA, BarModus::modeB, BarModus::modeB,
         SongModus::modeB, 69},
        {"a line of mode-A bars in a mode-B song", SongModus::modeB, BarModus::modeA, BarModus::modeA,
         SongModus::modeA, 72},
        {"mode-A bars beside a mode-B bar", SongModus::modeA, BarModus::inheritFromGlobal, BarModus::modeB,
         SongModus::modeA, 72},
    };
    // The tie over the first barline and the tie inside the first bar, in the song's mode with the
    // tied bars' and the last bar's own.
    const auto ties = [&](SongModus mode, BarModus tiedBars, BarModus lastBar, int pitch, bool onPaper) {
        Song song = songWithJump(-1, JumpInstruction::dc, 4);
        for (size_t b = 0; b < 4; ++b) {
            Bar::Patch patch{.modus = b == 3 ? lastBar : tiedBars};
            if (b == 0)
                patch.notes = std::vector<Note>{fx::note(0.0, 1.0, pitch, BowToNext::tie), fx::note(1.0, 1.0, pitch),
                                                fx::note(2.0, 2.0, pitch, BowToNext::tie)};
            if (b == 1)
                patch.notes = std::vector<Note>{fx::note(0.0, 4.0, pitch)};
            song.bars.set(b, song.bars[b]->copyShared(patch));
        }
        const PageElement& page = show(song, mode, onPaper);
        const BarElement& bar = *page.barElement(0);
        const NoteRowLayout& row = *bar.noteRow();
        QRectF own;
        for (size_t k = 0; k < row.items.size(); ++k)
            if (row.items[k].layer == NoteRowLayer::ties)
                own = own.united(InkExtent::of([&](QPainter& p) {
                    p.translate(bar.geometry().staff.topLeft());
                    paintDisplayItems(p, row.items, k, k + 1);
                }));
        const std::vector<QRectF> over = lineBowsInk(0);
        return std::pair{over.size() == 1 ? over[0] : QRectF(), own};
    };
    for (const bool onPaper : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onPaper ? ", print" : ", screen"));
            const auto [over, own] = ties(c.song, c.tiedBars, c.lastBar, c.pitch, onPaper);
            const auto [shownOver, shownOwn] =
                ties(c.shownAs, BarModus::inheritFromGlobal, BarModus::inheritFromGlobal, c.pitch, onPaper);
            ASSERT_FALSE(own.isEmpty()) << "the bar draws no tie of its own";
            ASSERT_FALSE(over.isEmpty()) << "no tie over the barline";
            ASSERT_FALSE(shownOver.isEmpty());
            EXPECT_NEAR(over.top() - own.top(), shownOver.top() - shownOwn.top(), 0.5)
                << "the tie over the barline " << boxText(over) << " lies elsewhere by the bar's own "
                << boxText(own) << " than " << boxText(shownOver) << " by " << boxText(shownOwn);
            EXPECT_NEAR(over.bottom() - own.bottom(), shownOver.bottom() - shownOwn.bottom(), 0.5)
                << "the tie over the barline " << boxText(over) << " lies elsewhere by the bar's own "
                << boxText(own) << " than " << boxText(shownOver) << " by " << boxText(shownOwn);
            if (c.shownAs == SongModus::modeA)
                EXPECT_NEAR(over.top(), own.top(), 1.0) << "the tie over the barline does not hang as the bar's own";
        }
    }
}

}  // namespace under_the_bar_row_test
