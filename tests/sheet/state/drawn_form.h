#pragma once

// What a laid-out sheet draws of a song's form, read off the elements that paint it (on screen or on
// paper): the bars it draws, where it draws a repeat's start and end sign, the volta brackets with the
// bars they stand over, the strokes of the barline that ends the song's last bar and of its double
// barlines, where a time signature, a section label, a jump's text and a mark stand, which bar opens
// each line and whose number it shows, and the slots of its multi-bar rests. The edit sequences hold
// it against what playback and the reader go by.

#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/marker_kind.h"
#include "model/playback_order.h"
#include "model/song.h"
#include "model/song_lines.h"
#include "model/volta.h"
#include "settings/app_settings.h"
#include "base/text_metrics.h"
#include "sheet/engrave/display_list.h"
#include "sheet/layout/sheet_layout.h"
#include "sheet/paint/bar_element.h"
#include "sheet/paint/barline_painter.h"
#include "sheet/paint/line_element.h"
#include "sheet/paint/page_element.h"
#include "sheet/paint/sheet_overlays.h"
#include "sheet/paint/volta_strip.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sheet_test {

// An ending's bracket in one line: the bars it stands over, and whether it begins there (with its hook
// and label) and closes there, or goes on from or into another line.
struct DrawnBracket {
    VoltaEnding ending;
    int firstBar = 0;
    int lastBar = 0;
    bool begins = false;
    bool closes = false;
};

struct DrawnForm {
    std::set<int> shown;   // bars the sheet draws, alone or in a multi-bar rest's slot
    std::set<int> starts;  // bars at whose start a repeat's start sign stands
    std::set<int> ends;    // bars whose repeat end sign is drawn (a rest's at its last bar)
    std::vector<DrawnBracket> brackets;  // each ending's bracket in each line it reaches
    // The strokes of the barline that ends the song's last bar, from the right edge in: "thick thin",
    // "thin thin", "line" for one stroke alone; "not drawn" where the last bar is not drawn.
    std::string lastBarline;
    // The strokes at the end of each drawn slot whose last bar ends with a double barline, by that bar.
    std::map<int, std::string> doubles;
    std::map<int, TimeSig> timeSigs;  // drawn bars at whose start a time signature stands
    std::set<int> labels;             // bars whose section label is drawn
    std::multiset<int> jumps;         // bars under which a jump's text stands
    std::set<int> marks;              // bars whose segno, coda or fine glyph is drawn, where drawn
    std::set<int> lineStarts;         // the first bar of each line
    // The bar whose number each line shows at its start (-1: none), by the line's first bar.
    std::map<int, int> numbers;
    std::map<int, int> restSlots;     // the head of each drawn multi-bar rest's slot and its bars
};

namespace drawn_form_detail {

struct Stroke {
    double right = 0.0;  // from the bar's right edge in
    double width = 0.0;
};

// The signs of a bar's barline painter and of its printed staff's barline items, each with the width
// of the box it is painted in.
inline std::vector<std::pair<BarlineGeometry, double>> signsOf(const BarElement& bar)
{
    std::vector<std::pair<BarlineGeometry, double>> out;
    const BarGeometry& g = bar.geometry();
    if (bar.barlines())
        out.emplace_back(*bar.barlines(), g.chartBar ? g.rect.width() : g.inner.width());
    if (bar.noteRow())
        for (const DisplayItem& item : bar.noteRow()->items)
            if (const auto* special = std::get_if<SpecialBarlineItem>(&item.shape))
                out.emplace_back(barlineGeometry(specialBarlineStyle(*special), special->row.size(), QFontTextMetrics()),
                                 special->row.width());
    return out;
}

// The strokes at the bar's end: its frame's right border, the printed staff's plain barline pieces and
// the painted lines of the end side.
inline std::string endStrokes(const BarElement& bar)
{
    const BarGeometry& g = bar.geometry();
    std::vector<Stroke> strokes;
    if (g.rightBorder > 0.0)
        strokes.push_back({g.rightBorder / 2.0, g.rightBorder});
    if (bar.noteRow())
        for (const DisplayItem& item : bar.noteRow()->items)
            if (const auto* piece = std::get_if<RectItem>(&item.shape);
                piece && item.layer == NoteRowLayer::barlinePieces && piece->rect.center().x() > g.staff.width() / 2.0)
                strokes.push_back({g.staff.width() - piece->rect.center().x(), piece->rect.width()});
    for (const auto& [signs, width] : signsOf(bar))
        for (const auto& line : signs.lines)
            if (!line.start && line.x > width / 2.0)
                strokes.push_back({width - line.x, line.width});
    if (strokes.empty())
        return "none";
    if (strokes.size() == 1)
        return "line";
    std::sort(strokes.begin(), strokes.end(), [](const Stroke& a, const Stroke& b) { return a.right < b.right; });
    double thinnest = strokes.front().width;
    for (const Stroke& s : strokes)
        thinnest = std::min(thinnest, s.width);
    std::string out;
    for (const Stroke& s : strokes)
        out += std::string(out.empty() ? "" : " ") + (s.width >= 2.0 * thinnest ? "thick" : "thin");
    return out;
}

}  // namespace drawn_form_detail

inline DrawnForm drawnForm(const PageElement& page, const TextMetrics& metrics)
{
    using namespace drawn_form_detail;
    DrawnForm out;
    const SheetLayout& layout = page.layout();
    const Song& song = layout.song();
    const int n = static_cast<int>(song.bars.size());
    out.lastBarline = "not drawn";
    for (int l = 0; l < layout.lineCount(); ++l) {
        const LineElement* line = page.line(l);
        if (!line)
            continue;
        const LineGeometry& lg = line->geometry();
        if (lg.printHeaderLayout && lg.printHeaderLayout->leadingRepeat && lg.barCount > 0)
            out.starts.insert(lg.firstBar);
        if (lg.barCount > 0) {
            out.lineStarts.insert(lg.firstBar);
            out.numbers[lg.firstBar] = line->numberedBar().value_or(-1);
        }
        for (const JumpTextLayout& jump : lg.jumpTexts)
            out.jumps.insert(jump.bar);
        for (const sheet_overlays::PlacedSectionLabel& label : sheet_overlays::sectionLabelsOf(layout, metrics, l))
            out.labels.insert(label.placement.bar);
        for (const std::shared_ptr<BarElement>& bar : line->bars()) {
            if (!bar)
                continue;
            const BarGeometry& g = bar->geometry();
            if (g.hidden || g.rect.width() <= 0.0)
                continue;
            const int closing = std::min(g.index + std::max(g.slotSpan, 1) - 1, n - 1);
            for (int b = g.index; b <= closing; ++b)
                out.shown.insert(b);
            for (const auto& [signs, width] : signsOf(*bar))
                for (const auto& flag : signs.flags)
                    (flag.direction > 0 ? out.starts : out.ends).insert(flag.direction > 0 ? g.index : closing);
            if (closing == n - 1)
                out.lastBarline = endStrokes(*bar);
            if (song.bars[size_t(closing)]->endBarline == Barline::doubleBarline)
                out.doubles[closing] = endStrokes(*bar);
            if (g.timeSig)
                out.timeSigs[g.index] = TimeSig{g.timeSig->num, g.timeSig->den};
            if (g.slotSpan >= 2)
                out.restSlots[g.index] = g.slotSpan;
            for (int b = g.index; b <= closing; ++b) {
                const Bar& carried = *song.bars[size_t(b)];
                for (const auto& [has, kind] : {std::pair{carried.segnoMarker, MarkerKind::segno},
                                                std::pair{carried.codaMarker, MarkerKind::coda},
                                                std::pair{carried.fineMarker, MarkerKind::fine}})
                    if (has && sheet_overlays::markerTopLeft(layout, metrics, b, kind))
                        out.marks.insert(b);
            }
        }
        if (!lg.hasVolta)
            continue;
        // The brackets as the line's volta strip paints them.
        std::vector<BarPtr> bars;
        for (int i = 0; i < lg.barCount; ++i)
            bars.push_back(line->lineBar(i));
        const VoltaStrip strip(VoltaStrip::Input{.voltaPairs = song.voltaPairs,
                                                 .firstBarIndex = lg.firstBar,
                                                 .barCount = lg.barCount,
                                                 .barLefts = lg.barLefts,
                                                 .bars = std::move(bars),
                                                 .print = layout.print()},
                               {});
        for (const VoltaPair& pair : song.voltaPairs)
            for (size_t k = 0; k < pair.endings.size(); ++k)
                if (const std::optional<VoltaSpan> span = strip.spanInLine(pair, pair.endings[k], int(k) + 1))
                    out.brackets.push_back({pair.endings[k], span->firstBar, span->lastBar,
                                            pair.isSegmentStart(span->firstBar), span->closesHere});
    }
    return out;
}

// What the song's bars carry besides its repeats and endings, each drawn where it stands: a time
// signature where the metre changes (on the bar it rules from), a section label, a jump's text once,
// a segno, coda or fine, a double barline with two strokes, a multi-bar rest as one slot of its bars;
// a line break opens a line; the number at a line's start is its first bar's on screen, where a hidden
// bar shows its place, and its first printed bar's on paper. Empty when so, else what is drawn
// otherwise.
inline std::string carriedAsRead(const Song& song, const DrawnForm& drawn, bool print)
{
    const int n = static_cast<int>(song.bars.size());
    const auto at = [](const char* what, int b) { return std::string(what) + " at bar " + std::to_string(b); };
    TimeSig metre{song.timeSigNumerator, song.timeSigDenominator};
    std::map<int, TimeSig> changes;
    for (int b = 0; b < n; ++b) {
        const Bar& bar = *song.bars[size_t(b)];
        if (bar.hasTimeSigChange() && TimeSig{*bar.timeSigNum, *bar.timeSigDen} != metre) {
            metre = TimeSig{*bar.timeSigNum, *bar.timeSigDen};
            changes[b] = metre;
        }
    }
    if (changes != drawn.timeSigs) {
        for (const auto& [b, sig] : changes)
            if (!drawn.timeSigs.contains(b) || drawn.timeSigs.at(b) != sig)
                return at("the time signature that rules the bars from here is not drawn", b);
        for (const auto& [b, sig] : drawn.timeSigs)
            if (!changes.contains(b))
                return at("a time signature is drawn where the metre does not change", b);
    }
    for (int b = 0; b < n; ++b) {
        const Bar& bar = *song.bars[size_t(b)];
        if (bar.sectionLabel && !bar.sectionLabel->isEmpty() && !drawn.shown.contains(b))
            return at("a section label stands on a bar not drawn", b);
        if (bar.sectionLabel && !bar.sectionLabel->isEmpty() && !drawn.labels.contains(b))
            return at("a section label is not drawn", b);
        const size_t jumps = drawn.jumps.count(b);
        if (bar.jumpInstruction && (jumps != 1 || !drawn.shown.contains(b)))
            return at("a jump playback follows is not drawn once on a bar drawn", b);
        if (!bar.jumpInstruction && jumps > 0)
            return at("a jump playback does not follow is drawn", b);
        if ((bar.segnoMarker || bar.codaMarker || bar.fineMarker) != drawn.marks.contains(b))
            return at(drawn.marks.contains(b) ? "a mark is drawn where the bar has none"
                                              : "a segno, coda or fine playback follows is not drawn",
                      b);
        if (bar.endBarline == Barline::doubleBarline &&
            (!drawn.doubles.contains(b) || drawn.doubles.at(b) != "thin thin"))
            return at("a double barline is not drawn with its two strokes", b);
        if (bar.breakAfter && b + 1 < n && slotEndBar(song, b) == b && !drawn.lineStarts.contains(b + 1))
            return at("a line break does not open a line after", b);
        if (const int count = bar.multiRestCount.value_or(0);
            count >= 2 && multiRestLengthIn(song.bars, b) == count &&
            (!drawn.restSlots.contains(b) || drawn.restSlots.at(b) != count))
            return at("a multi-bar rest is not drawn as one slot of its bars", b);
    }
    for (const int label : drawn.labels)
        if (!drawn.shown.contains(label))
            return at("a section label is drawn over a bar not drawn", label);
    for (const auto& [head, count] : drawn.restSlots)
        if (song.bars[size_t(head)]->multiRestCount != count)
            return at("a multi-bar rest's slot is drawn where the song has none", head);
    for (auto line = drawn.numbers.begin(); line != drawn.numbers.end(); ++line) {
        const int first = line->first;
        const int end = std::next(line) == drawn.numbers.end() ? n : std::next(line)->first;
        int expected = first;
        if (print) {
            expected = -1;
            for (int b = first; b < end && expected < 0; ++b)
                if (drawn.shown.contains(b))
                    expected = b;
        }
        if (line->second != expected)
            return at(print ? "the number at the line's start is not its first printed bar's"
                            : "the number at the line's start is not its first bar's",
                      first);
    }
    return {};
}

// The signs playback reads of the song (isRepeatStartAt, isRepeatEnd, voltaInfoAt), each drawn on a
// bar the sheet shows, and none drawn that it does not read; the closing barline drawn. Empty when so,
// else what is drawn otherwise.
inline std::string drawnAsRead(const Song& song, const DrawnForm& drawn)
{
    const int n = static_cast<int>(song.bars.size());
    const auto at = [](const char* what, int b) { return std::string(what) + " at bar " + std::to_string(b); };
    for (int b = 0; b < n; ++b) {
        const bool start = isRepeatStartAt(song, b);
        if (start != drawn.starts.contains(b))
            return at(start ? "a repeat start that playback follows is not drawn"
                            : "a repeat start that playback does not follow is drawn",
                      b);
        const bool end = isRepeatEnd(*song.bars[size_t(b)]);
        if (end != drawn.ends.contains(b))
            return at(end ? "a repeat end that playback follows is not drawn"
                          : "a repeat end that playback does not follow is drawn",
                      b);
    }
    std::map<int, std::vector<VoltaEnding>> over;
    for (const DrawnBracket& bracket : drawn.brackets) {
        if (bracket.begins && !drawn.shown.contains(bracket.firstBar))
            return at("a volta bracket begins over a bar not drawn", bracket.firstBar);
        if (bracket.closes && !drawn.shown.contains(bracket.lastBar))
            return at("a volta bracket closes over a bar not drawn", bracket.lastBar);
        for (int b = bracket.firstBar; b <= bracket.lastBar; ++b)
            over[b].push_back(bracket.ending);
    }
    for (int b = 0; b < n; ++b) {
        const std::optional<VoltaInfo> read = voltaInfoAt(song, b);
        const std::vector<VoltaEnding>& brackets = over[b];
        if (read ? brackets.size() != 1 || brackets.front() != read->ending : !brackets.empty())
            return at(read ? "the ending playback reads has no bracket of its own"
                           : "a volta bracket that playback does not read is drawn",
                      b);
    }
    if (n > 0 && song.bars[size_t(n - 1)]->endBarline != Barline::normal && !drawn.shown.contains(n - 1))
        return at("the closing barline is not drawn", n - 1);
    return {};
}

// The song laid out and drawn on screen and on paper by the two pages (kept from song to song, as the
// sheet keeps them, measuring with `metrics`): each draws the form as playback reads it and what the
// bars carry where they carry it, both open their lines at the same bars, and the last bar ends with
// the same barline on both. Empty when so, else what differs.
inline std::string formViewsDisagree(PageElement& screen, PageElement& paper, const SongPtr& song,
                                     const AppSettings& settings, const TextMetrics& metrics)
{
    const auto drawnIn = [&](PageElement& page, bool print) {
        PageElement::Update update;
        update.song = song;
        update.settings = settings;
        update.print = print;
        page.update(update);
        return drawnForm(page, metrics);
    };
    const DrawnForm onScreen = drawnIn(screen, false);
    const DrawnForm onPaper = drawnIn(paper, true);
    if (std::string broken = drawnAsRead(*song, onScreen); !broken.empty())
        return broken + " on screen";
    if (std::string broken = drawnAsRead(*song, onPaper); !broken.empty())
        return broken + " on paper";
    if (std::string broken = carriedAsRead(*song, onScreen, false); !broken.empty())
        return broken + " on screen";
    if (std::string broken = carriedAsRead(*song, onPaper, true); !broken.empty())
        return broken + " on paper";
    if (onScreen.lineStarts != onPaper.lineStarts)
        return "the lines begin at other bars on screen than on paper";
    if (onScreen.lastBarline != onPaper.lastBarline)
        return "the last bar ends with " + onScreen.lastBarline + " on screen, with " + onPaper.lastBarline +
               " on paper";
    return {};
}

}  // namespace sheet_test
