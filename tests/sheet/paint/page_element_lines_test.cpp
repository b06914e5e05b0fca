#include "sheet/paint/page_element.h"

#include "audio/chord_voicing_table.h"
#include "base/fake_text_metrics.h"
#include "model/bar_list.h"
#include "model/note.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/head_bar_painter.h"
#include "support/song_form_builder.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace page_element_lines_test {

namespace {

// A song of that many bars with a chord each, four to a line.
Song chordBars(int bars)
{
    std::string tokens;
    for (int i = 0; i < bars; ++i)
        tokens += i % 2 ? "c=G " : "c=C ";
    return song_form_test::formSong(tokens.c_str());
}

struct Sheet {
    int show(const Song& song)
    {
        PageElement::Update u;
        u.song = std::make_shared<const Song>(song);
        u.settings = AppSettings::defaults();
        return page.update(u);
    }
    // The sheet area of lines first … last.
    QRectF linesArea(int first, int last) const
    {
        return page.layout().line(first).rect().united(page.layout().line(last).rect());
    }
    void paint(const QRectF& area) const
    {
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        page.paint(p, area);
    }
    std::set<int> builtLines() const
    {
        std::set<int> out;
        for (const auto& line : page.lines())
            out.insert(line->index());
        return out;
    }

    FakeTextMetrics metrics;
    PageElement page{metrics};
};

}  // namespace

// The elements of a sheet are those of the lines painted or asked about, and of no others: their
// number does not grow with the song.
TEST(PageElementLines, OnlyTheLinesPaintedOrAskedAboutHaveElements)
{
    for (const int bars : {400, 4000}) {
        SCOPED_TRACE(bars);
        Sheet sheet;
        EXPECT_EQ(sheet.show(chordBars(bars)), 0) << "laid out, nothing built";
        EXPECT_EQ(sheet.page.elementCount(), 0);
        // Lines 20 … 22 on screen; painting a line reaches 40 units beyond it.
        const QRectF screen = sheet.linesArea(20, 22).adjusted(0.0, 41.0, 0.0, -41.0);
        sheet.page.setShownArea(screen);
        sheet.paint(screen);
        EXPECT_EQ(sheet.builtLines(), (std::set<int>{20, 21, 22}));
        EXPECT_EQ(sheet.page.elementCount(), 12);
        // A bar far from the screen gets its element when asked for …
        ASSERT_TRUE(sheet.page.barElement(bars - 1));
        EXPECT_EQ(sheet.builtLines(), (std::set<int>{20, 21, 22, bars / 4 - 1}));
        // … and the next paint lets the lines more than a screen away go.
        sheet.paint(screen);
        EXPECT_EQ(sheet.builtLines(), (std::set<int>{20, 21, 22}));
    }
}

// An update brings the lines that have elements up to date and builds no others; a line moved
// below the screen's reach loses them.
TEST(PageElementLines, AnUpdateRebuildsTheChangedBarsOfTheBuiltLinesAlone)
{
    Sheet sheet;
    Song song = chordBars(400);
    sheet.show(song);
    const QRectF screen = sheet.linesArea(20, 22).adjusted(0.0, 41.0, 0.0, -41.0);
    sheet.page.setShownArea(screen);
    sheet.paint(screen);
    const unsigned long long kept = sheet.page.barElement(81)->serial();

    song.bars.set(82, song.bars[82]->copyShared({.chordBars = std::vector<ChordBar>{{.lengthBeats = 4, .chord = "Am"}}}));
    song.bars.set(300, song.bars[300]->copyShared({.chordBars = std::vector<ChordBar>{{.lengthBeats = 4, .chord = "E"}}}));
    EXPECT_EQ(sheet.show(song), 1) << "bar 82; bar 300's line has no elements";
    EXPECT_EQ(sheet.builtLines(), (std::set<int>{20, 21, 22}));
    EXPECT_EQ(sheet.page.barElement(81)->serial(), kept);
    EXPECT_EQ(sheet.page.barElement(82)->key().felder.bar, song.bars[82]);
}

// Whether some bar draws its chords' tones stacked, which the page asks at every update: the layout
// takes the chords' voicings when a bar does (the song's or a bar's own triad mode, and a bar with
// chords and no notes, or the chord-notes look), and not otherwise. After the first update, the
// question reads no more bars than the runs of 64 the song's edits changed.
TEST(PageElementLines, AnUpdateAsksOnlyTheChangedRunsWhetherBarsDrawStackedChordNotes)
{
    Sheet sheet;
    const Song plain = chordBars(4000);
    Song barTriad = plain;
    barTriad.bars.set(2001, barTriad.bars[2001]->copyShared({.autoChordNotesMode = AutoChordNotesMode::triad}));
    Note note;
    note.lengthBeats = 4.0;
    note.pitchMidi = 60;
    Song songTriadWithNotes = plain;
    songTriadWithNotes.autoChordNotesMode = AutoChordNotesMode::triad;
    for (size_t i = 0; i < songTriadWithNotes.bars.size(); ++i)
        songTriadWithNotes.bars.set(i, songTriadWithNotes.bars[i]->copyShared({.notes = std::vector<Note>{note}}));
    Song oneBarWithoutNotes = songTriadWithNotes;
    oneBarWithoutNotes.bars.set(3999, plain.bars[3999]);
    struct Case {
        const char* name;
        const Song* song;
        bool chordNotesLook;
        bool stacked;
        size_t mostBarsRead;
    };
    const std::vector<Case> cases{
        {"no triad mode", &plain, false, false, 4000},
        {"no triad mode, again", &plain, false, false, 0},
        {"bar 2002 in triad mode", &barTriad, false, true, 64},
        {"the song in triad mode, every bar with notes", &songTriadWithNotes, false, false, 4000},
        {"the same in the chord-notes look", &songTriadWithNotes, true, true, 0},
        {"the last bar without notes", &oneBarWithoutNotes, false, true, 32},
    };
    for (const Case& c : cases) {
        PageElement::Update u;
        u.song = std::make_shared<const Song>(*c.song);
        u.settings = AppSettings::defaults();
        u.view.chordNotesMode = c.chordNotesLook;
        u.view.voicings = std::make_shared<const ChordVoicingTable>(u.song, ChordVoicingStyle::block);
        const size_t read = BarList::barsReadForTraits();
        sheet.page.update(u);
        const size_t barsRead = BarList::barsReadForTraits() - read;
        EXPECT_EQ(!sheet.page.layout().voicings(3999).empty(), c.stacked) << c.name;
        if (c.song == &plain && c.mostBarsRead > 0)
            EXPECT_EQ(barsRead, 4000u) << "the first update reads every bar once";
        else
            EXPECT_LE(barsRead, c.mostBarsRead) << c.name;
    }
}

// The first bar's column, which an edit of that bar repaints, reaches into the header's box beside
// the first line but not as far as its clef, key and time: a repaint of the column leaves the
// header as it stands.
TEST(PageElementLines, TheFirstBarsColumnDoesNotPaintTheHeaderBesideIt)
{
    Sheet sheet;
    sheet.show(chordBars(8));
    const SheetLayout& layout = sheet.page.layout();
    ASSERT_TRUE(layout.headBar());
    const HeadBarLayout& head = *layout.headBar();
    const QRect drawn = QRectF(head.origin, head.content * head.scale).toAlignedRect();
    const QColor unpainted(Qt::magenta);
    const auto touched = [&](const QImage& image) {
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x)
                if (image.pixelColor(x, y) != unpainted)
                    return true;
        return false;
    };
    const QSize size = sheet.page.rect().size().toSize();
    QImage alone(size, QImage::Format_ARGB32_Premultiplied);
    alone.fill(unpainted);
    {
        QPainter p(&alone);
        paintHeadBar(p, head, Qt::black);
    }
    if (!touched(alone))
        GTEST_SKIP() << "no font draws the header here";

    const QRectF bar = layout.bar(0)->rect;
    const QRectF line = layout.line(0).rect();
    const QRectF column(bar.left() - 10.0, line.top(), bar.width() + 20.0, line.height());
    ASSERT_TRUE(column.intersects(head.box)) << "the column reaches into the header's box";
    QImage page(size, QImage::Format_ARGB32_Premultiplied);
    page.fill(unpainted);
    {
        QPainter p(&page);
        sheet.page.paint(p, column);
    }
    EXPECT_FALSE(touched(page));
}

}  // namespace page_element_lines_test
