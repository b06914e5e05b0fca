// Printed lines keep their ink apart: what a line draws above its rows (section labels, segno and
// coda, volta labels, chord names with raised signs, texts that follow its bars) stays clear of the
// ink of the line above (its lyrics, the barlines and repeat flags hanging below a single note line
// or a chart, its header's clef), in both row densities, and a line stands lower than its rows ask
// only as far as that needs. Measured by the ink the lines' own painters lay down.

#include "export/print_sheet.h"

#include "export/print_songs.h"
#include "sheet/paint/page_element.h"
#include "support/bundled_fonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace printed_lines_test {

namespace {

// A chart of three lines, slashes only, each line starting with its clef and key: a repeat's end
// closes the first line, the second opens with a section label, the third with a segno and a label
// after a repeat's start, under the endings of a volta; lyrics sing under the second line.
print_songs::PrintSong chartSong()
{
    const char* chords[] = {"Cmaj7", "Ebdim7", "F#m7b5/E", "G7"};
    Song song;
    for (int i = 0; i < 12; ++i) {
        Bar bar;
        bar.chordBars.push_back(ChordBar{.startBeat = 0, .lengthBeats = 4, .chord = QString::fromUtf8(chords[i % 4])});
        if (i == 3)
            bar.endBarline = Barline::repeatEnd;
        if (i == 4)
            bar.sectionLabel = QStringLiteral("Bridge");
        if (i >= 4 && i < 8)
            bar.lyrics = QStringLiteral("gently, quietly");
        if (i == 7)
            bar.endBarline = Barline::repeatStart;
        if (i == 8) {
            bar.segnoMarker = true;
            bar.sectionLabel = QStringLiteral("Coda");
        }
        song.bars.push_back(std::make_shared<const Bar>(std::move(bar)));
    }
    song.voltaPairs = {VoltaPair(9, 10, 11, 11)};
    print_songs::PrintSong chart{"chart", std::make_shared<const Song>(std::move(song)),
                                 print_songs::englishSettings()};
    chart.settings.showNotationInModeA = false;
    chart.settings.showRepeatedHeaders = true;
    return chart;
}

}  // namespace

TEST(PrintedLines, NoLineDrawsIntoTheInkOfTheLineAbove)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    const QFontTextMetrics metrics;
    std::vector<print_songs::PrintSong> songs = print_songs::printSongs();
    for (print_songs::PrintSong& example : print_songs::exampleFiles())
        songs.push_back(std::move(example));
    songs.push_back(chartSong());
    for (const print_songs::PrintSong& song : print_songs::inBothDensities(songs)) {
        SCOPED_TRACE(song.name);
        const PrintSheet sheet(song.song, song.settings, metrics);
        const SheetLayout& layout = sheet.page().layout();
        const std::vector<PageElement::InkSpan> inks = sheet.page().lineInks();
        ASSERT_EQ(inks.size(), size_t(layout.lineCount()));
        for (int l = 1; l < layout.lineCount(); ++l) {
            SCOPED_TRACE(testing::Message() << "line " << l);
            const double between = inks[size_t(l)].top - inks[size_t(l - 1)].bottom;
            // 4 units keep a page's end between them.
            EXPECT_GE(between, 4.0) << "the line's ink reaches into the ink of the line above";
            if (layout.line(l).gapAbove > 0.0)
                EXPECT_LE(between, 10.0) << "the line stands lower than its ink needs";
        }
    }
}

}  // namespace printed_lines_test
