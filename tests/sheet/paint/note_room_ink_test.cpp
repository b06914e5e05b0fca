#include "sheet/paint/note_painter.h"

#include "music_fonts_fixture.h"
#include "sheet/engrave/engraving_fixtures.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/layout/cross_bar_ties.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/sheet_overlays.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace note_room_ink_test {

namespace {

using fx::chord;
using fx::note;

// Every item is painted alone at this many image pixels a row pixel, and its ink measured there.
constexpr double kZoom = 2.0;

std::optional<QRectF> inkOf(const NoteRowLayout& layout, size_t item, QSizeF rowSize)
{
    QImage img((rowSize * kZoom).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kZoom, kZoom);
        paintDisplayItems(p, layout.items, item, item + 1);
    }
    int left = img.width();
    int right = -1;
    int top = img.height();
    int bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(line[x]) > 64) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    return QRectF(left / kZoom, top / kZoom, (right - left + 1) / kZoom, (bottom - top + 1) / kZoom);
}

enum class Part { head, stem, dot, sign, flag, rest, other };

Part partOf(const DisplayItem& item, double scale)
{
    if (const auto* g = std::get_if<GlyphItem>(&item.shape)) {
        if (g->code >= 0xE0A2 && g->code <= 0xE0A4)
            return Part::head;
        if (g->code == 0xE1E7)
            return Part::dot;
        if (g->code >= 0xE260 && g->code <= 0xE264)
            return Part::sign;
        if (g->code >= 0xE240 && g->code <= 0xE245)
            return Part::flag;
        if (g->code >= 0xE4E3 && g->code <= 0xE4E7)
            return Part::rest;
        return Part::other;
    }
    if (std::holds_alternative<RectItem>(item.shape))
        return Part::stem;
    if (const auto* o = std::get_if<OvalItem>(&item.shape))
        return o->width < 5.0 * scale ? Part::dot : Part::head;
    return Part::other;
}

const char* nameOf(Part part)
{
    switch (part) {
    case Part::head: return "head";
    case Part::stem: return "stem";
    case Part::dot: return "dot";
    case Part::sign: return "sign";
    case Part::flag: return "flag";
    case Part::rest: return "rest";
    case Part::other: break;
    }
    return "other";
}

struct Ink {
    Part part;
    QRectF box;
};

// The ink of each drawn note and rest by its beat: heads, stems, flags, dots, signs and rests.
std::map<double, std::vector<Ink>> notesInk(const NoteRowLayout& layout, QSizeF rowSize, double scale)
{
    std::map<double, std::vector<Ink>> notes;
    for (size_t k = 0; k < layout.items.size(); ++k) {
        const DisplayItem& item = layout.items[k];
        if (item.layer != NoteRowLayer::notes || item.noteIndex < 0)
            continue;
        const Note& n = layout.resolved[size_t(item.noteIndex)].note;
        const Part part = partOf(item, scale);
        if (part == Part::other)
            continue;
        if (const std::optional<QRectF> box = inkOf(layout, k, rowSize))
            notes[n.startBeat].push_back({part, *box});
    }
    return notes;
}

// Where a note's sign or head, or a rest, meets the head, stem, dot or rest before it (a rest the
// flag too), or any of a note's ink meets a barline the row prints, in words.
std::string collisions(const NoteRowLayout& layout, QSizeF rowSize, double scale)
{
    std::ostringstream out;
    const auto notes = notesInk(layout, rowSize, scale);
    for (size_t k = 0; k < layout.items.size(); ++k) {
        if (layout.items[k].layer != NoteRowLayer::barlinePieces)
            continue;
        const std::optional<QRectF> barline = inkOf(layout, k, rowSize);
        if (!barline)
            continue;
        for (const auto& [beat, inks] : notes)
            for (const Ink& mine : inks)
                if (mine.part != Part::flag && mine.box.intersects(*barline))
                    out << "the " << nameOf(mine.part) << " at beat " << beat << " meets the barline at "
                        << barline->left() << "; ";
    }
    for (auto before = notes.begin(), it = std::next(notes.begin()); before != notes.end() && it != notes.end();
         ++before, ++it) {
        for (const Ink& mine : it->second) {
            if (mine.part != Part::sign && mine.part != Part::head && mine.part != Part::rest)
                continue;
            for (const Ink& theirs : before->second) {
                if (theirs.part == Part::sign || (theirs.part == Part::flag && mine.part != Part::rest) ||
                    !mine.box.intersects(theirs.box))
                    continue;
                out << "the " << nameOf(mine.part) << " at beat " << it->first << " meets the "
                    << nameOf(theirs.part) << " at beat " << before->first << "; ";
            }
        }
    }
    return out.str();
}

class NoteRoomInk : public music_fonts::MusicFontsTest {};

}  // namespace

// Short notes with signs in narrow bars, as a line of eight bars prints them and the screen shows
// them: every sign and head keeps clear of the head, stem and dot of the note before it, and no
// note's ink meets the barline that closes a printed bar, the last of a run of sixteenths too.
TEST_F(NoteRoomInk, SignsAndHeadsKeepClearOfTheNoteBefore)
{
    // B flat major: D flat, D, E flat, E in sixteenths, then F, G, F.
    const std::vector<Note> flatsAndNaturals{note(0, 0.25, 61), note(0.25, 0.25, 62), note(0.5, 0.25, 63),
                                             note(0.75, 0.25, 64), note(1, 1, 65), note(2, 1, 67), note(3, 1, 65)};
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<ChordBar> chords;
        int keyFlats;
        bool print;
        double width;
        NoteStyle style;
    };
    const Case cases[] = {
        {"D flat, D, E flat, E printed eight bars a line", flatsAndNaturals, {chord(0, 4, "Bb")}, 2, true, 180,
         NoteStyle::sebastian},
        {"the same on screen", flatsAndNaturals, {chord(0, 4, "Bb")}, 2, false, 150, NoteStyle::sebastian},
        {"the same in Bravura", flatsAndNaturals, {chord(0, 4, "Bb")}, 2, true, 180, NoteStyle::bravura},
        {"the same in Petaluma, whose sharp is the widest", flatsAndNaturals, {chord(0, 4, "Bb")}, 2, true, 180,
         NoteStyle::petaluma},
        {"the same with drawn ovals", flatsAndNaturals, {chord(0, 4, "Bb")}, 2, true, 180, NoteStyle::ovals},
        {"G sharp after G under E7: the sharp clear of the G's stem",
         {note(0, 0.25, 67), note(0.25, 0.25, 68), note(0.5, 0.25, 69), note(0.75, 0.25, 71), note(1, 1, 71),
          note(2, 1, 68), note(3, 1, 64)},
         {chord(0, 4, "E7")},
         2,
         true,
         165,
         NoteStyle::sebastian},
        {"a natural after a dotted eighth: clear of the dot",
         {note(0, 0.75, 63), note(0.75, 0.25, 64), note(1, 0.75, 63), note(1.75, 0.25, 64), note(2, 2, 70)},
         {chord(0, 4, "Eb")},
         2,
         true,
         170,
         NoteStyle::sebastian},
        {"a bar ending in sixteenths: the last clear of the barline",
         {note(0, 1, 65), note(1, 1, 67), note(2, 1, 65), note(3, 0.25, 61), note(3.25, 0.25, 62), note(3.5, 0.25, 63),
          note(3.75, 0.25, 64)},
         {chord(0, 4, "Bb")},
         2,
         true,
         180,
         NoteStyle::sebastian},
        {"a chord's two columns of flats after a sixteenth",
         {note(0, 0.25, 72), note(0.25, 0.25, 61), note(0.25, 0.25, 63), note(0.5, 0.5, 64), note(1, 1, 65),
          note(2, 2, 67)},
         {chord(0, 4, "C")},
         0,
         true,
         170,
         NoteStyle::sebastian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotesRow row = fx::row(fx::bar(c.notes, c.chords));
        row.modeB = true;
        row.scale = c.print ? 1.5 : 1.0;
        row.spacing = barBeatSpacing(*row.bar, 4.0);
        NoteRowContext context;
        context.print = c.print;
        context.noteStyle = c.style;
        context.accidentalDisplayMode = AccidentalDisplayMode::keyBased;
        context.keyFlats = c.keyFlats;
        const QSizeF size(c.width, c.print ? 150.0 : 100.0);
        const NoteRowLayout layout = layoutNoteRow(row, context, size.width(), size.height());
        EXPECT_EQ(collisions(layout, size, row.scale), "");
    }
}

// In a bar wide enough the notes keep the places the bar's spacing gives them.
TEST_F(NoteRoomInk, AWideBarKeepsItsSpacing)
{
    NotesRow row = fx::row(fx::bar({note(0, 0.25, 61), note(0.25, 0.25, 62), note(0.5, 0.25, 63), note(0.75, 0.25, 64),
                                    note(1, 3, 65)},
                                   {chord(0, 4, "Bb")}));
    row.modeB = true;
    row.scale = 1.5;
    row.spacing = barBeatSpacing(*row.bar, 4.0);
    NoteRowContext context;
    context.print = true;
    context.keyFlats = 2;
    const NoteRowLayout wide = layoutNoteRow(row, context, 700, 150);
    EXPECT_EQ(wide.spacing, row.spacing);
    EXPECT_EQ(noteRowSpacing(row, context, 700, 150), row.spacing);
    EXPECT_EQ(collisions(wide, QSizeF(700, 150), 1.5), "");
    // Narrow, the row and what lines up with it take the same widened spacing.
    const NoteRowLayout narrow = layoutNoteRow(row, context, 160, 150);
    EXPECT_NE(narrow.spacing, row.spacing);
    EXPECT_EQ(noteRowSpacing(row, context, 160, 150), narrow.spacing);
}

// On the printed sheet, eight bars a line: what lines up with a narrow bar's notes takes the room
// they were given. The chord over the three sixteenths before the natural spans what their notes
// span, and the tie from the bar's last note across the barline starts at that note's head.
TEST_F(NoteRoomInk, WhatLinesUpWithTheNotesTakesTheirRoom)
{
    Bar first;
    first.notes = {note(0, 0.25, 61), note(0.25, 0.25, 62), note(0.5, 0.25, 63), note(0.75, 0.25, 64),
                   note(1, 1, 65),    note(2, 1, 67),       note(3, 1, 65, BowToNext::tie)};
    first.chordBars = {chord(0, 0.75, "Bb"), chord(0.75, 3.25, "Gm")};
    auto song = std::make_shared<Song>();
    song->keySigFlats = 2;
    song->barsPerLine = 8;
    song->bars.push_back(std::make_shared<const Bar>(first));
    for (int k = 0; k < 7; ++k) {
        Bar whole;
        whole.notes = {note(0, 4, 65)};
        whole.chordBars = {chord(0, 4, "F")};
        song->bars.push_back(std::make_shared<const Bar>(whole));
    }
    const QFontTextMetrics metrics;
    PageElement page(metrics);
    PageElement::Update u;
    u.song = song;
    u.settings = AppSettings::defaults();
    u.settings.globalModus = SongModus::modeB;
    u.print = true;
    page.update(u);
    const BarElement* bar = page.barElement(0);
    ASSERT_TRUE(bar && bar->noteRow() && bar->chordRow());
    const NoteRowLayout& row = *bar->noteRow();
    ASSERT_NE(row.spacing, barBeatSpacing(first, 4.0)) << "the bar is wide enough: nothing to check";

    const ChordRowView& chords = *bar->chordRow();
    ASSERT_EQ(chords.segments.size(), 2u);
    const double sixteenths = row.spacing.effBeat(0.75);
    EXPECT_NEAR(chords.segments[0].rect.width() / chords.segments[1].rect.width(), sixteenths / (4.0 - sixteenths), 0.02);

    const LineGeometry& line = page.layout().line(0);
    const std::vector<CrossBarTie> ties = lineBows(sheet_overlays::crossBarTieLineOf(page.layout(), 0), line.barWidths,
                                                   line.barLefts, line.headerWidth);
    ASSERT_EQ(ties.size(), 1u);
    const auto last = std::find_if(row.beatAnchors.begin(), row.beatAnchors.end(),
                                   [](const BeatAnchor& a) { return std::abs(a.beat - 3.0) < 1e-6; });
    ASSERT_NE(last, row.beatAnchors.end());
    EXPECT_NEAR(line.left + ties[0].fromX, bar->geometry().staff.left() + last->x, 0.5);
}

// A dense bar among plain ones at eight bars a line, on screen and on paper, in both display modes
// and every note style: a rest keeps clear of the flag and stem of the eighth before it, and the
// heads of an ordinary rhythm with two eighths tied across the bar's middle keep clear of each other.
// The bar takes the width they need from the plain bars beside it.
TEST_F(NoteRoomInk, RestsAndHeadsKeepClearAtEightBarsALine)
{
    using fx::rest;
    std::vector<Note> halves{note(0, 2, 72), note(2, 2, 67)};
    std::vector<Note> eighths;
    for (int k = 0; k < 8; ++k)
        eighths.push_back(note(0.5 * k, 0.5, k % 2 == 0 ? 72 : 67));
    struct Case {
        const char* name;
        std::vector<Note> notes;
        int rests;
        // The notes of the other bars of the line.
        std::vector<Note> beside;
    };
    const Case cases[] = {
        {"a sixteenth rest after the eighth E flat, among sixteenths and eighths",
         {note(0, 0.25, 65), note(0.25, 0.25, 67), note(0.5, 0.5, 68), note(1, 0.5, 63), rest(1.5, 0.25),
          note(1.75, 0.25, 65), note(2, 0.25, 67), note(2.25, 0.25, 68), note(2.5, 0.5, 70), note(3, 0.5, 72),
          note(3.5, 0.5, 70)},
         1,
         halves},
        // The eighth rest fills the gap before the first note; the bars of eighths beside it ask more
        // of the line's width than its few notes.
        {"an eighth rest, a quarter, two eighths tied across beat 3 and a quarter",
         {note(0.5, 1, 67), note(1.5, 1, 69), note(2.5, 1, 71)},
         2,
         eighths},
    };
    for (const NoteStyle style : {NoteStyle::sebastian, NoteStyle::bravura, NoteStyle::petaluma, NoteStyle::ovals}) {
        for (const SongModus mode : {SongModus::modeA, SongModus::modeB}) {
            for (const bool print : {false, true}) {
                for (const Case& c : cases) {
                    SCOPED_TRACE(std::string(c.name) + (mode == SongModus::modeB ? ", mode B" : ", mode A") +
                                 (print ? ", print" : ", screen") + ", style " + std::to_string(int(style)));
                    auto song = std::make_shared<Song>();
                    song->barsPerLine = 8;
                    for (int b = 0; b < 8; ++b) {
                        Bar bar;
                        bar.notes = b == 1 ? c.notes : c.beside;
                        bar.chordBars = {chord(0, 4, "Cm")};
                        song->bars.push_back(std::make_shared<const Bar>(std::move(bar)));
                    }
                    const QFontTextMetrics metrics;
                    PageElement page(metrics);
                    PageElement::Update u;
                    u.song = song;
                    u.settings = AppSettings::defaults();
                    u.settings.globalModus = mode;
                    u.settings.showNotationInModeA = true;
                    u.settings.noteStyle = style;
                    u.print = print;
                    page.update(u);
                    const BarElement* bar = page.barElement(1);
                    ASSERT_TRUE(bar && bar->noteRow());
                    const NoteRowLayout& row = *bar->noteRow();
                    ASSERT_EQ(std::count_if(row.resolved.begin(), row.resolved.end(),
                                            [](const ResolvedNote& r) { return r.note.isRest; }),
                              c.rests);
                    EXPECT_EQ(collisions(row, bar->geometry().staff.size(), print ? 1.5 : 1.0), "");
                }
            }
        }
    }
}

}  // namespace note_room_ink_test
