// A long lead sheet printed as a musician prints it, at 5 and at 8 bars a line, page by page: what
// the painters put on paper keeps apart where it must. A segno or coda stays clear of the section
// label beside it, a free text of the chord names under it and inside the printable area, a chord
// name of the next one and of the line's end, the lyrics of a bar of the next bar's, an accidental of
// the note, stem and dot before it; nothing is cut at a page's end, and the staff closes at the last
// bar. Measured by the ink the painters lay down, without rendering the pages.
//
// The song (tests/data/print/hundred_bars.vrn): 100 bars in B flat in display mode B, sixteenth runs
// with accidentals, triplets, ties, chords such as F#m7b5, Bbm7b5, C#dim7, Eb/Bb and G7(b9,#11), two
// verses, section labels, repeats with first and second endings, segno, To Coda, D.S. al Coda, coda,
// Fine, free texts and a change from 4/4 to 3/4 and back; its last bar ends in the end barline.

#include "export/pdf_pages.h"
#include "export/print_sheet.h"

#include "export/print_songs.h"
#include "model/chord_syntax.h"
#include "settings/app_settings.h"
#include "sheet/engrave/display_list.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/chord_row_view.h"
#include "sheet/paint/free_text_boxes.h"
#include "sheet/paint/ink_extent.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/marker_glyphs.h"
#include "sheet/paint/note_painter.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/sheet_overlays.h"
#include "support/bundled_fonts.h"
#include "support/ink_boxes.h"
#include "support/text_runs.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace printed_song_test {

namespace {

using ink_boxes::boxText;
using ink_boxes::overlap;

struct Page {
    double top = 0.0;
    double bottom = 0.0;
};

// The pages of the export, in sheet units, as the exporter cuts a picture 2600 pixels wide.
std::vector<Page> pagesOf(const PrintSheet& sheet)
{
    const PdfExportRequest request = sheet.request(std::nullopt, std::nullopt);
    constexpr double k = 2.0;  // 2600 pixels for 1300 units
    std::vector<int> rows;
    for (const double y : request.rowBoundaries)
        rows.push_back(int(std::lround(y * k)));
    std::vector<Page> pages;
    for (const pdf_pages::Slice& s : pdf_pages::slices(rows, int(std::lround(request.contentHeight * k)),
                                                        pdf_pages::sliceHeight(2600, request.margins)))
        pages.push_back(Page{s.start / k, (s.start + s.height) / k});
    return pages;
}

int pageOf(const std::vector<Page>& pages, double y)
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (y < pages[i].bottom)
            return int(i);
    return int(pages.size()) - 1;
}

// What one printed line puts on paper, grouped by what must keep apart.
struct LineInk {
    std::vector<QRectF> marks;
    std::vector<QRectF> labels;
    std::vector<QRectF> chordNames;
    // The names in line order with what they say, for the messages.
    std::vector<QString> chordTexts;
    std::vector<std::vector<QRectF>> verses;  // each verse's texts from left to right
};

LineInk inkOf(const PageElement& page, int l, const TextMetrics& metrics)
{
    const SheetLayout& layout = page.layout();
    const LineGeometry& g = layout.line(l);
    LineInk ink;
    for (const marker_glyphs::Placed& glyph : marker_glyphs::flagGlyphs(layout, g, metrics))
        ink.marks.push_back(InkExtent::of([&](QPainter& p) { marker_glyphs::paintFlag(p, glyph, true); }));
    for (const sheet_overlays::PlacedSectionLabel& label : sheet_overlays::sectionLabelsOf(layout, metrics, l))
        ink.labels.push_back(label.box);
    const ChordRowPaintState chords{.editingChord = {},
                                    .variant = PrintModeVariant::handwritten,
                                    .chordColorPreset = layout.settings().chordColorPreset,
                                    .chordColorWithGradient = false,
                                    .noteStyle = layout.settings().noteStyle};
    for (int b = g.firstBar; b < g.firstBar + g.barCount; ++b) {
        const BarElement* bar = page.barElement(b);
        if (!bar || !bar->chordRow())
            continue;
        // Chord by chord: the row painted with one of its segments at a time.
        for (const ChordRowSegmentView& segment : bar->chordRow()->segments) {
            ChordRowView one = *bar->chordRow();
            one.segments = {segment};
            const QRectF name = InkExtent::of([&](QPainter& p) { paintChordRow(p, one, bar->key(), chords); });
            if (name.isNull())
                continue;
            ink.chordNames.push_back(name);
            if (const auto* chord = std::get_if<ChordSegment>(&segment.segment))
                ink.chordTexts.push_back(ChordSyntax::toDisplay(chord->chord.chord, true));
            else if (const auto* going = std::get_if<ChordContinuationSegment>(&segment.segment))
                ink.chordTexts.push_back(going->chord.chord);
            else
                ink.chordTexts.push_back(QString());
        }
    }
    // The lyrics: grey italic runs, one a bar and verse, each verse on its own line.
    const LineElement* line = page.line(l);
    if (!line)
        return ink;
    text_runs::TextRuns runs;
    {
        const BarElement::PaintWithoutPictures straight;
        QPainter p(&runs);
        line->paint(p, QRectF(-1e6, -1e6, 2e6, 2e6));
    }
    // A verse's texts stand on one baseline: their middles lie within a few units of each other,
    // far less than the verses' distance.
    std::vector<QRectF> lyrics;
    for (const text_runs::TextRuns::Run& run : runs.runs())
        if (run.font.italic() && run.pen == QColor::fromRgba(0xFF555555))
            lyrics.push_back(run.box);
    ink.verses = text_runs::rowsOf(std::move(lyrics), 6.0);
    return ink;
}

// SMuFL's standard accidentals: flat, natural, sharp, double sharp, double flat.
bool isAccidental(const GlyphItem& g)
{
    return g.code >= 0xE260 && g.code <= 0xE264;
}

// The ink of one display item of a note row, in the row's coordinates.
QRectF itemInk(const NoteRowLayout& row, size_t i)
{
    return InkExtent::of([&](QPainter& p) { paintDisplayItems(p, row.items, i, i + 1); });
}

print_songs::PrintSong hundredBars(int barsPerLine)
{
    print_songs::PrintSong song = print_songs::songFile(QStringLiteral("print/hundred_bars.vrn"));
    Song changed = *song.song;
    changed.barsPerLine = barsPerLine;
    song.song = std::make_shared<const Song>(std::move(changed));
    song.name = std::to_string(barsPerLine) + " bars a line";
    return song;
}

class PrintedSong : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        if (!bundledFontFilesPresent())
            GTEST_SKIP() << "the bundled fonts are missing: run scripts/setup.sh";
        loadBundledFonts();
    }
};

}  // namespace

// The marks, labels, chord names, free texts and lyrics of every page.
TEST_P(PrintedSong, NothingOnAPageOverlapsWhatItMustKeepClearOf)
{
    const print_songs::PrintSong song = hundredBars(GetParam());
    const QFontTextMetrics metrics;
    const PrintSheet sheet(song.song, song.settings, metrics);
    const PageElement& page = sheet.page();
    const SheetLayout& layout = page.layout();
    const std::vector<Page> pages = pagesOf(sheet);
    ASSERT_GE(pages.size(), 2u);
    const std::vector<PageElement::InkSpan> lineInks = page.lineInks();
    std::vector<QRectF> chordNames;
    for (int l = 0; l < layout.lineCount(); ++l) {
        SCOPED_TRACE(testing::Message() << "line " << l + 1 << " (bars " << layout.line(l).firstBar + 1 << " to "
                                        << layout.line(l).firstBar + layout.line(l).barCount << ")");
        const LineInk ink = inkOf(page, l, metrics);
        // Each line prints whole on its page.
        const Page& on = pages[size_t(pageOf(pages, lineInks[size_t(l)].top))];
        EXPECT_LE(lineInks[size_t(l)].bottom, on.bottom) << "the line is cut at its page's end";
        for (const QRectF& mark : ink.marks)
            for (const QRectF& label : ink.labels)
                EXPECT_FALSE(overlap(mark, label)) << "a mark " << boxText(mark) << " crosses a label " << boxText(label);
        for (const std::vector<QRectF>& boxes : ink.verses)
            for (size_t i = 1; i < boxes.size(); ++i)
                EXPECT_GE(boxes[i].left() - boxes[i - 1].right(), 2.0)
                    << "lyrics " << boxText(boxes[i - 1]) << " and " << boxText(boxes[i]) << " run together";
        // Each chord name keeps a gap to the next one of its line and ends inside the line.
        for (size_t i = 1; i < ink.chordNames.size(); ++i)
            EXPECT_GE(ink.chordNames[i].left() - ink.chordNames[i - 1].right(), 2.0)
                << "the chord names " << ink.chordTexts[i - 1].toStdString() << " " << boxText(ink.chordNames[i - 1])
                << " and " << ink.chordTexts[i].toStdString() << " " << boxText(ink.chordNames[i]) << " run together";
        const LineGeometry& g = layout.line(l);
        if (!ink.chordNames.empty())
            EXPECT_LE(ink.chordNames.back().right(), g.barAreaLeft() + g.barLefts.back())
                << "the chord name " << ink.chordTexts.back().toStdString() << " " << boxText(ink.chordNames.back())
                << " runs past the line's end";
        chordNames.insert(chordNames.end(), ink.chordNames.begin(), ink.chordNames.end());
    }
    ASSERT_FALSE(page.freeTexts().empty());
    for (const free_text_boxes::PlacedBox& text : page.freeTexts()) {
        SCOPED_TRACE(text.lines.join(QLatin1Char(' ')).toStdString());
        const QRectF ink = InkExtent::of([&](QPainter& p) { free_text_boxes::paint(p, QRectF(-1e6, -1e6, 2e6, 2e6), {text}); });
        ASSERT_FALSE(ink.isNull());
        EXPECT_GE(ink.left(), 0.0) << boxText(ink) << " reaches past the paper's left edge";
        EXPECT_LE(ink.right(), sheet_geometry::kSheetWidth) << boxText(ink) << " reaches past the paper's right edge";
        const Page& on = pages[size_t(pageOf(pages, ink.top()))];
        EXPECT_GE(ink.top(), on.top);
        EXPECT_LE(ink.bottom(), on.bottom) << boxText(ink) << " is cut at its page's end";
        for (const QRectF& names : chordNames)
            EXPECT_FALSE(overlap(ink, names)) << "the text " << boxText(ink) << " lies on chord names " << boxText(names);
    }
}

// The staff of the last bar, which ends in the end barline, closes with a barline at its right edge.
TEST_P(PrintedSong, TheLastBarClosesTheStaff)
{
    const print_songs::PrintSong song = hundredBars(GetParam());
    ASSERT_EQ(song.song->bars.back()->endBarline, Barline::finalThin);
    const QFontTextMetrics metrics;
    const PrintSheet sheet(song.song, song.settings, metrics);
    const BarElement* last = sheet.page().barElement(int(song.song->bars.size()) - 1);
    ASSERT_TRUE(last && last->noteRow());
    const NoteRowLayout& row = *last->noteRow();
    const double width = last->geometry().staff.width();
    const bool closed = std::any_of(row.items.begin(), row.items.end(), [&](const DisplayItem& item) {
        const auto* piece = std::get_if<RectItem>(&item.shape);
        return item.layer == NoteRowLayer::barlinePieces && piece && std::abs(piece->rect.right() - width) < 0.01;
    });
    EXPECT_TRUE(closed) << "the staff runs out open";
}

// Where a note shows an accidental, the sign keeps clear of the heads, stems, flags and dots of the
// notes before it, in every note style: each face has signs and heads of its own widths, and a bar
// whose share of the line is too narrow for them gets the width they need.
TEST_P(PrintedSong, AccidentalsKeepClearOfTheNotesBeforeThem)
{
    const std::pair<NoteStyle, const char*> styles[] = {{NoteStyle::sebastian, "Sebastian"},
                                                         {NoteStyle::bravura, "Bravura"},
                                                         {NoteStyle::petaluma, "Petaluma"},
                                                         {NoteStyle::ovals, "drawn ovals"}};
    for (const auto& [style, name] : styles) {
        SCOPED_TRACE(name);
        print_songs::PrintSong song = hundredBars(GetParam());
        song.settings.noteStyle = style;
        const QFontTextMetrics metrics;
        const PrintSheet sheet(song.song, song.settings, metrics);
        int signs = 0;
        for (int b = 0; b < int(song.song->bars.size()); ++b) {
            const BarElement* bar = sheet.page().barElement(b);
            if (!bar || !bar->noteRow())
                continue;
            const NoteRowLayout& row = *bar->noteRow();
            for (size_t i = 0; i < row.items.size(); ++i) {
                const DisplayItem& sign = row.items[i];
                const auto* glyph = std::get_if<GlyphItem>(&sign.shape);
                if (sign.layer != NoteRowLayer::notes || !glyph || !isAccidental(*glyph) || sign.noteIndex < 0 ||
                    size_t(sign.noteIndex) >= row.resolved.size())
                    continue;
                ++signs;
                const double start = row.resolved[size_t(sign.noteIndex)].note.startBeat;
                const QRectF signInk = itemInk(row, i);
                for (size_t j = 0; j < row.items.size(); ++j) {
                    const DisplayItem& other = row.items[j];
                    if (other.layer != NoteRowLayer::notes || other.noteIndex < 0 ||
                        size_t(other.noteIndex) >= row.resolved.size() ||
                        !(row.resolved[size_t(other.noteIndex)].note.startBeat < start - 1e-6))
                        continue;
                    // Heads, flags, dots and signs are glyphs; a stem is a rectangle taller than wide
                    // (ledger lines, wider than tall, may pass under a sign).
                    const auto* rect = std::get_if<RectItem>(&other.shape);
                    if (!std::holds_alternative<GlyphItem>(other.shape) &&
                        !std::holds_alternative<OvalItem>(other.shape) && !(rect && rect->rect.height() > rect->rect.width()))
                        continue;
                    const QRectF before = itemInk(row, j);
                    EXPECT_FALSE(overlap(signInk, before))
                        << "bar " << b + 1 << ": the accidental " << boxText(signInk) << " of the note at beat "
                        << start << " touches " << boxText(before) << " of the note at beat "
                        << row.resolved[size_t(other.noteIndex)].note.startBeat;
                }
            }
        }
        EXPECT_GT(signs, 0) << "the song shows accidentals in its runs";
    }
}

INSTANTIATE_TEST_SUITE_P(FiveAndEightBarsALine, PrintedSong, testing::Values(5, 8),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "BarsALine"; });

}  // namespace printed_song_test
