#include "sheet/layout/sheet_layout.h"

#include "model/bar_timing.h"
#include "model/chord_syntax.h"
#include "model/key_names.h"
#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "model/staff_pitch.h"
#include "model/staff_spelling.h"
#include "settings/app_settings.h"
#include "settings/app_settings_store.h"
#include "sheet/layout/bar_widths.h"
#include "sheet/layout/chord_continuation.h"
#include "sheet/layout/chord_row.h"
#include "sheet/layout/cross_bar_ties.h"
#include "sheet/layout/mark_place.h"
#include "sheet/layout/print_line_reach.h"
#include "sheet/layout/print_ref_lines.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/display_list.h"
#include "sheet/engrave/note_room.h"
#include "sheet/engrave/row_measures.h"
#include "sheet/engrave/sheet_common.h"
#include "sheet/engrave/staff_metrics.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QPainterPath>
#include <QTransform>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <limits>
#include <mutex>

using namespace sheet_geometry;

namespace {

bool effectiveModeB(const BarSheetFacts& bar, const AppSettings& settings)
{
    return bar.modus == BarModus::modeB ||
           (bar.modus == BarModus::inheritFromGlobal && settings.globalModus == SongModus::modeB);
}

bool slashesShown(const BarSheetFacts& bar, const AppSettings& settings)
{
    return bar.slashes == BarSlashes::on || (bar.slashes == BarSlashes::inheritFromGlobal && settings.slashesActive);
}

// Notation switched on for a mode-A line: on, or inherited while mode A shows notation.
bool notationOnInModeA(const BarSheetFacts& bar, const AppSettings& settings)
{
    return bar.showNotation == BarShowNotation::on ||
           (bar.showNotation == BarShowNotation::inheritFromGlobal && settings.showNotationInModeA);
}

bool overlaps(int first, int last, int a, int b)
{
    return first <= std::max(a, b) && std::min(a, b) <= last;
}

bool lineTouchesVolta(const Song& song, const SheetLayoutExtras& extras, int first, int last)
{
    for (const VoltaPair& pair : song.voltaPairs) {
        if (pair.endings.empty())
            continue;
        // Only the first two endings of a group count; a group of one uses its ending twice.
        const size_t consulted = std::min<size_t>(pair.endings.size(), 2);
        for (size_t k = 0; k < consulted; ++k) {
            const VoltaEnding& e = pair.endings[k];
            if (overlaps(first, last, e.firstBar, e.lastBar))
                return true;
            if (e.firstBar2 && e.lastBar2 && overlaps(first, last, *e.firstBar2, *e.lastBar2))
                return true;
        }
    }
    for (const auto& [a, b] : extras.extraVoltaSpans)
        if (overlaps(first, last, a, b))
            return true;
    return false;
}

// Held to what the settings allow, by their own range; a size that is no number gets the default.
double validLyricsSize(double size)
{
    return std::isnan(size) ? AppSettings::defaults().lyricsFontSize : SettingRanges::lyricsFontSize.apply(size);
}


// Where a bar's chord row begins below its top: mode-B bars leave room in print above the staff.
double chordRowTopOffset(bool modeB, bool print)
{
    return modeB ? (print ? 22.0 : 2.0) : 5.0;
}

// Where a bar's staff begins below the top of its bar row, and how high it is: under the chord row
// (and on screen the grid dots) down to the floor. `frame` is what the bar's frame takes at its top
// and bottom.
struct StaffBand {
    double top = 0.0;
    double height = 0.0;
};
StaffBand staffBand(bool print, bool modeBRow, double frame, double barHeight)
{
    const double chordRow = (print ? kChordRowPrint : kChordRowScreen) + 2.0;
    const double top = frame + chordRowTopOffset(modeBRow, print) + chordRow + (print ? 0.0 : 2.0 + kDotsRow);
    return StaffBand{top, std::max(0.0, barHeight - frame - top)};
}

// How far below the bar row of a line of mode-A bars that show their notes what they draw on their
// single line reaches, the line lying on the row's floor: the rests, heads, ties and slurs of each
// bar and the ties the line draws over its barlines. The rows under the bar row begin below it.
double modeALineDepth(bool print)
{
    // The same for every such line: worked out once, not for each line the sheet places.
    static const std::array<double, 2> depths = [] {
        std::array<double, 2> out{};
        for (const bool onPaper : {false, true}) {
            const double reach =
                std::max(modeALineReach(onPaper, onPaper ? 1.5 : 1.0), modeACrossBarBowReach(onPaper));
            out[onPaper ? 1 : 0] = std::max(0.0, modeALineInBarRow(onPaper, kBarRowA, false) + reach - kBarRowA);
        }
        return out;
    }();
    return depths[print ? 1 : 0];
}

// How low a mode-B bar's staff may draw at most, from the top of its bar row, by what the song keeps
// of the bar (see BarSheetFacts): its lowest note with what hangs from it (signs, ties and slurs, none
// deeper than 16 half spaces below its head), the chord notes it may write (a bar without notes, a
// note without pitch, a chord held into the bar before its first note: none below the stack's base,
// with no bow under them but between chords of the bar), stems pointing down from the middle line
// up and the beams of its short notes, whose stems point down only from a note at least as far above
// the middle line as any of its group lies below it. The bows over its barlines are not counted here.
// The bound is the lowest of these pieces, each the lower the lower its pitch.
class StaffInkBound {
public:
    // `middle` is the staff's middle line.
    StaffInkBound(double middle, bool print, int clefStepOffset)
        : middle_(middle),
          s_(print ? 1.5 : 1.0),
          step_(kStaffStepPx * s_),
          clef_(clefStepOffset),
          stem_(31.5 * printStemScale(s_)),
          // A beam below a group whose stems point down: as far below its lowest head as a stem
          // reaches, or its shortest stem and the beam's steepest rise, and a beam's thickness.
          beam_(std::max(stem_, 22.5 * printStemScale(s_) + 13.5) + step_ + 1.0)
    {
    }
    // A stem pointing down from a note on the middle line or above, with its flag.
    double stems() const { return middle_ + stem_ + step_; }
    double lowest(int pitch) const { return headY(lowStep(pitch)) + 16.0 * s_ + 1.0; }
    // The beam under short notes whose stems point down, below their lowest: where their highest
    // lies as far above the middle line as the head below it, under that head; none (−infinity)
    // where their highest lies below the middle line's step, whose stems all point up.
    double beamUnderLowest(int lowestShort) const { return headY(lowStep(lowestShort)) + beam_; }
    double beamUnderMirror(int highestShort) const
    {
        const int high = staffStepFromMidi(highestShort, clef_) + 1;
        return high >= 0 ? headY(-high) + beam_ : -std::numeric_limits<double>::infinity();
    }
    double chordBase() const { return headY(base()) + 13.5 * s_ + 1.0; }
    double chordBaseBeamed() const { return headY(base()) + beam_; }

private:
    // A pitch may be written on the letter below its own (B sharp for C) or above it: a step either way.
    int lowStep(int pitch) const { return staffStepFromMidi(pitch, clef_) - 1; }
    double headY(int lowest) const { return middle_ - lowest * step_; }
    int base() const { return lowStep(clef_ != 0 ? 48 : 60); }

    double middle_;
    double s_;
    double step_;
    int clef_;
    double stem_;
    double beam_;
};

// Whether that bound reaches below a mode-B bar row, kept per pitch for each of the four staves (on
// screen or in print, in either clef): every line the sheet places asks it of each of its bars, and
// a pitch's step on the staff costs more than the rest of what a bar adds to its line. The bound
// reaches below the row where one of its pieces does, the lower of the two beams' where both do.
class StaffBelowRow {
public:
    StaffBelowRow(bool print, int clefStepOffset)
        : row_(print ? kBarRowBPrint : kBarRowBScreen), bound_(make(print, row_, clefStepOffset))
    {
        stems_ = bound_.stems() > row_;
        chordBase_ = bound_.chordBase() > row_;
        chordBaseBeamed_ = bound_.chordBaseBeamed() > row_;
        for (int pitch = 0; pitch < kPitches; ++pitch) {
            lowest_[size_t(pitch)] = bound_.lowest(pitch) > row_;
            beamUnderLowest_[size_t(pitch)] = bound_.beamUnderLowest(pitch) > row_;
            beamUnderMirror_[size_t(pitch)] = bound_.beamUnderMirror(pitch) > row_;
        }
    }
    static const StaffBelowRow& of(bool print, bool bassClef)
    {
        static const std::array<StaffBelowRow, 4> staves = {
            StaffBelowRow(false, 0), StaffBelowRow(false, kBassClefStepOffset), StaffBelowRow(true, 0),
            StaffBelowRow(true, kBassClefStepOffset)};
        return staves[(print ? 2 : 0) + (bassClef ? 1 : 0)];
    }
    // The bar's staff may reach below its row, as high as the rows of a line holding a mode-B bar.
    bool reachedBy(const BarSheetFacts& facts) const
    {
        using Piece = double (StaffInkBound::*)(int) const;
        const auto below = [this](const std::bitset<kPitches>& kept, int pitch, Piece piece) {
            return pitch >= 0 && pitch < kPitches ? kept[size_t(pitch)] : (bound_.*piece)(pitch) > row_;
        };
        if (stems_)
            return true;
        if (facts.lowestPitch >= 0 && below(lowest_, facts.lowestPitch, &StaffInkBound::lowest))
            return true;
        if (facts.lowestShortPitch >= 0 &&
            below(beamUnderMirror_, facts.highestShortPitch, &StaffInkBound::beamUnderMirror) &&
            below(beamUnderLowest_, facts.lowestShortPitch, &StaffInkBound::beamUnderLowest))
            return true;
        return (facts.lowestPitch < 0 || facts.pitchlessNotes || !facts.soundsFromStart) &&
               (chordBase_ || (facts.shortChords && chordBaseBeamed_));
    }

private:
    static constexpr int kPitches = 128;
    static StaffInkBound make(bool print, double row, int clefStepOffset)
    {
        const StaffBand band = staffBand(print, true, print ? 0.0 : 1.0, row);
        return StaffInkBound(band.top + notesRowLineY({.print = print, .modeB = true}, band.height), print,
                             clefStepOffset);
    }

    double row_;
    StaffInkBound bound_;
    bool stems_ = false;
    bool chordBase_ = false;
    bool chordBaseBeamed_ = false;
    std::bitset<kPitches> lowest_;
    std::bitset<kPitches> beamUnderLowest_;
    std::bitset<kPitches> beamUnderMirror_;
};

// How low a laid-out note row draws, from the row's top: glyphs as their faces draw them, the rest by
// their shapes; -infinity for a row that draws nothing.
double rowInkBottom(const DisplayList& items, const TextMetrics& metrics)
{
    double bottom = -std::numeric_limits<double>::infinity();
    const auto take = [&](double y) { bottom = std::max(bottom, y); };
    for (const DisplayItem& item : items) {
        std::visit(
            [&](const auto& shape) {
                using T = std::decay_t<decltype(shape)>;
                if constexpr (std::is_same_v<T, GlyphItem>) {
                    QString text(QChar(shape.code));
                    if (shape.code2)
                        text.append(QChar(shape.code2));
                    const TextStyle style{musicFontFamily(shape.font), shape.size, 400, false, 1.0};
                    const QRectF ink = metrics.ink(text, style);
                    if (!ink.isEmpty())
                        take(shape.at.y() - metrics.baseline(style) + ink.bottom());
                } else if constexpr (std::is_same_v<T, RectItem>) {
                    take(shape.rect.bottom());
                } else if constexpr (std::is_same_v<T, OvalItem>) {
                    QPainterPath oval;
                    oval.addEllipse(QPointF(), shape.width / 2.0 + shape.stroke / 2.0,
                                    shape.height / 2.0 + shape.stroke / 2.0);
                    take(shape.centre.y() + QTransform().rotate(shape.rotation).map(oval).boundingRect().bottom());
                } else if constexpr (std::is_same_v<T, QuadItem>) {
                    for (const QPointF& point : shape.points)
                        take(point.y());
                } else if constexpr (std::is_same_v<T, BowItem>) {
                    QPainterPath bow(shape.shape.from);
                    bow.quadTo(shape.shape.outer, shape.shape.to);
                    bow.quadTo(shape.shape.inner, shape.shape.from);
                    take(bow.boundingRect().bottom());
                } else if constexpr (std::is_same_v<T, StrokeItem>) {
                    for (int k = 0; k < std::min(shape.count, int(shape.points.size())); ++k)
                        take(shape.points[size_t(k)].y() + shape.width / 2.0);
                } else if constexpr (std::is_same_v<T, FrameItem>) {
                    take(shape.rect.bottom());
                } else if constexpr (std::is_same_v<T, TextItem>) {
                    take(shape.at.y() + (shape.centred ? shape.size / 2.0 : shape.size));
                } else if constexpr (std::is_same_v<T, TimeSigItem>) {
                    take(shape.topLeft.y() + 2.0 * SmuflTimeSignatureLook::kRowHeight * shape.size);
                } else if constexpr (std::is_same_v<T, DigitsItem>) {
                    take(shape.topLeft.y() + SmuflTimeSignatureLook::kRowHeight * shape.size);
                } else if constexpr (std::is_same_v<T, MoveArrowsItem>) {
                    take(shape.topLeft.y() + shape.size);
                } else if constexpr (std::is_same_v<T, MultiRestItem>) {
                    take(shape.lineY + kStaffSignHalfHeight * shape.scale);
                } else if constexpr (std::is_same_v<T, SpecialBarlineItem>) {
                    const double thick = kThickBarlineWidth * shape.scale;
                    take(shape.row.top() + shape.bottom + RepeatFlagShape(thick, shape.scale).beyondLineEnd(shape.scale));
                }
            },
            item.shape);
    }
    return bottom;
}

// Where the lines of a bar's repeat signs end at the bottom, and the flags at their ends reach past
// them, on the sheet; none for a bar that draws no repeat sign. On a printed staff they span the
// staff's barlines, in a chart bar and on screen the bar's box (on screen mode B's, its staff's).
std::optional<double> repeatFlagsBottom(const BarGeometry& g, bool leadingRepeat, bool print)
{
    const bool start = !g.followsPrintHeader && (leadingRepeat || isRepeatStartSide(g.leadingBarline));
    if (g.hidden || g.rect.width() <= 0.0 || !(start || isRepeatEndSide(g.endBarline)))
        return std::nullopt;
    const bool onStaff = !g.chartBar && (print || g.modeB);
    const double scale = onStaff && print ? 1.5 : 1.0;
    double lineEnd = 0.0;
    if (onStaff)
        lineEnd = g.staff.top() + notesRowLineY({.print = print, .modeB = g.modeB}, g.staff.height()) +
                  kStaffSignHalfHeight * scale;
    else
        lineEnd = (g.chartBar ? g.rect.bottom() : g.inner.bottom()) - 1.0;
    return lineEnd + RepeatFlagShape(kThickBarlineWidth * scale, scale).beyondLineEnd(scale);
}

// Where the ink of a printed line's chord names begins, from its bar row's top: they stand on the
// bottom of the name zone at the top of the chord row, and a script capital or a raised sign rises
// above their line box. None without chords, and for chart lines, which set their chords apart.
std::optional<double> printChordInkTop(const Song& song, int first, int n, const LineGeometry& line,
                                       PrintModeVariant variant, const TextMetrics& metrics,
                                       QHash<QString, double>& inkTops)
{
    if (line.chartMode)
        return std::nullopt;
    const double zoneBottom = chordRowTopOffset(line.hasModeB, true) + chord_zone::nameZoneHeight(true);
    std::optional<double> top;
    for (int i = 0; i < n; ++i) {
        const Bar& bar = *song.bars[size_t(first + i)];
        if (bar.hidden || bar.repeatPrevBar)
            continue;
        for (const ChordBar& chord : bar.chordBars) {
            if (chord.hideInPrintMode || chord.chord.isEmpty())
                continue;
            const QString shown = ChordSyntax::toDisplay(chord.chord, true);
            auto known = inkTops.constFind(shown);
            if (known == inkTops.constEnd()) {
                const TextStyle style = chordNameStyle(variant, chord);
                known = inkTops.insert(shown, chordGlyphTextInkTop(metrics, shown, style, true) - style.lineBoxHeight());
            }
            const double ink = zoneBottom + *known;
            top = std::min(top.value_or(ink), ink);
        }
    }
    return top;
}

// The ink height of the tallest segno, coda or fine the bars print.
double printMarksHeight(const Song& song, int first, int n, const TextMetrics& metrics)
{
    double tallest = 0.0;
    const auto take = [&](MarkerKind kind) {
        tallest = std::max(tallest, metrics.ink(markerFlagText(kind), markerFlagStyle(kind, true)).height());
    };
    for (int i = 0; i < n; ++i) {
        const Bar& bar = *song.bars[size_t(first + i)];
        if (bar.hidden)
            continue;
        for (const MarkerKind kind : BarFlagMarkers(bar))
            take(kind);
    }
    return tallest;
}

}  // namespace

double printYOfScreenY(const SheetLayout& screen, const SheetLayout& print, double y)
{
    const int n = screen.lineCount();
    if (n == 0 || print.lineCount() != n || !std::isfinite(y))
        return y;
    // The last line that starts at or above y (the first when y lies above every line).
    int lo = 0;
    int hi = n - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (screen.lineTopY(mid) <= y)
            lo = mid;
        else
            hi = mid - 1;
    }
    const auto marks = [](const SheetLayout& layout, int line) {
        const LineGeometry& g = layout.line(line);
        return std::array<double, 5>{g.top, g.barRowTop, g.barRowTop + g.barHeight, g.lyricsTop() + g.lyricsHeight,
                                     g.bottom()};
    };
    const std::array<double, 5> from = marks(screen, lo);
    const std::array<double, 5> to = marks(print, lo);
    if (y <= from.front())
        return to.front() - (from.front() - y);
    for (size_t k = 1; k < from.size(); ++k) {
        if (y > from[k])
            continue;
        const double span = from[k] - from[k - 1];
        const double share = span > 0.0 ? (y - from[k - 1]) / span : 1.0;
        return to[k - 1] + share * (to[k] - to[k - 1]);
    }
    return to.back() + (y - from.back());
}

double modeALineInBarRow(bool print, double barHeight, bool modeBRow)
{
    const double frame = print ? 0.0 : 1.0;
    const StaffBand band = staffBand(print, modeBRow, frame, barHeight);
    return band.top + notesRowLineY({.print = print, .modeB = false}, band.height);
}

double lineNumberLeft(const SheetLayout& layout, const LineGeometry& line, double left, double width)
{
    const BarGeometry* g = line.barCount > 0 ? layout.bar(line.firstBar) : nullptr;
    if (!g)
        return left;
    // A repeat sign the bar draws at its start; in print its staff also draws one the bar itself opens
    // with, and the header draws it where the line has one.
    const bool startSide = !g->hidden && isRepeatStartSide(g->leadingBarline);
    const bool opensWithSign = !g->followsPrintHeader &&
                               (startSide || (!g->hidden && layout.song().bars[size_t(g->index)]->leadingRepeat));
    // Room between the number and the sign or the line.
    constexpr double kClear = 3.0;
    if (!layout.print()) {
        if (!startSide || g->modeB)
            return left;
        const double thick = kThickBarlineWidth;
        const double flagTip = g->inner.left() + thick / 2.0 + RepeatFlagShape(thick, 1.0).reach();
        return std::max(left, flagTip + kClear);
    }
    // Where the first bar prints anything at its start (notes on a line or a staff, chord symbols),
    // the number stands in the margin before the line rather than over them.
    const bool printsAtStart = g->notation || g->modeB || g->chartBar;
    if (opensWithSign || printsAtStart || line.printHeaderLayout)
        return line.left - kClear - width;
    return left;
}

TextStyle jumpTextStyle()
{
    return TextStyle{QString(), 14.0, 600, true, 1.0};
}

double lyricsZoneHeightFor(int verses, double fontSize)
{
    if (verses <= 0)
        return 0.0;
    return fontSize * 1.3 + 8.0 + (verses - 1) * fontSize * 1.3;
}

bool BarGeometry::hasSpecialBarline() const
{
    return (endBarline != Barline::normal && endBarline != Barline::finalThin) || isRepeatStartSide(leadingBarline) ||
           labelAtLineStart;
}

SheetLayout::SheetLayout(std::shared_ptr<const Song> song, const AppSettings& settings, bool print,
                         const TextMetrics& metrics, const SheetLayoutExtras& extras, Fill fill)
    : song_(song ? std::move(song) : std::make_shared<const Song>()),
      settings_(settings),
      print_(print),
      lyricsFontSize_(validLyricsSize(settings.lyricsFontSize)),
      extras_(extras),
      linkedTexts_(linkedTextsOf(*song_))
{
    jumpWidths_.fill(std::numeric_limits<double>::quiet_NaN());
    layoutLines(metrics, extras, fill);
}

SheetLayout::SheetLayout(const SheetLayout& before, std::shared_ptr<const Song> song, const AppSettings& settings,
                         bool print, const TextMetrics& metrics, const SheetLayoutExtras& extras)
    : song_(song ? std::move(song) : std::make_shared<const Song>()),
      settings_(settings),
      print_(print),
      lyricsFontSize_(validLyricsSize(settings.lyricsFontSize)),
      extras_(extras),
      linkedTexts_(linkedTextsOf(*song_))
{
    jumpWidths_.fill(std::numeric_limits<double>::quiet_NaN());
    if (!sameInputsBesidesBars(before, extras)) {
        layoutLines(metrics, extras, Fill::whenRead);
        return;
    }
    const BarList& was = before.song_->bars;
    const BarList& now = song_->bars;
    const int n = int(now.size());
    const int first = int(now.nextDifference(was, 0));
    starts_ = before.starts_;
    chunks_ = before.chunks_;
    lineCount_ = before.lineCount_;
    barCount_ = before.barCount_;
    empty_ = before.empty_;
    emptySlot_ = before.emptySlot_;
    endTop_ = before.endTop_;
    firstLineAboveRow_ = before.firstLineAboveRow_;
    firstLineModeB_ = before.firstLineModeB_;
    // The chunks taken over work out their jump texts with the widths measured for them.
    jumpWidths_ = before.jumpWidths_;
    if (first == n) {
        finish(metrics, extras, &before);
        return;
    }
    int last = int(now.lastDifferenceBefore(was, size_t(n)).value_or(size_t(first)));
    // A bar's notes are written on from a note tied into it over the barline, and take their room so:
    // the bar after the last changed one, and every further one a run of such ties reaches, may take
    // another width.
    if (last + 1 < n)
        ++last;
    while (last + 1 < n && tiedOverBarlineInto(*song_, last + 1))
        ++last;
    const int lastChanged = before.lineOfBar(last);

    // A chunk is copied once, before the first of its lines is laid out anew.
    std::vector<Chunk*> own(chunks_.size(), nullptr);
    LineGeometry scratchLine;
    std::vector<BarGeometry> scratchBars;
    int l = before.lineOfBar(first);
    Carry carry = chunks_[size_t(l / kChunkLines)]->carries[size_t(l % kChunkLines)];
    for (; l < lineCount_; ++l) {
        const size_t c = size_t(l / kChunkLines);
        const size_t k = size_t(l % kChunkLines);
        // Past the changed bars, a line that starts as it started before is laid out as before, and
        // so is every line after it.
        if (l > lastChanged && chunks_[c]->carries[k] == carry)
            break;
        if (!own[c]) {
            auto copy = std::make_shared<Chunk>(*chunks_[c]);
            own[c] = copy.get();
            chunks_[c] = std::move(copy);
        }
        carry = placeLine(*own[c], l, carry, metrics, extras, scratchLine, scratchBars);
        ++linesLaidOut_;
    }
    if (l == lineCount_)
        endTop_ = carry.top;
    finish(metrics, extras, &before);
}

SheetLayout::~SheetLayout() = default;

std::optional<double> notesRoomBound(const BarSheetFacts& facts, const BarGeometry& g, AutoChordNotesMode mode,
                                     NoteStyle style, double scale)
{
    const bool wholeQuarters = std::abs(g.beatUnit - 1.0) < kEps || std::abs(g.beatUnit - 2.0) < kEps ||
                               std::abs(g.beatUnit - 4.0) < kEps;
    if (facts.roomColumns < 0 || !wholeQuarters)
        return std::nullopt;
    int chord = facts.roomChord;
    if (chord == 0) {
        if (mode == AutoChordNotesMode::triad)
            return std::nullopt;
        chord = 1;
    }
    // The rests after the notes' end fill the bar, and a chord of the next bar sounding early may end
    // them off the beat.
    int rests = facts.roomRests;
    const double end = facts.roomEnd / 4.0;
    if (g.lengthBeats - end > kGap)
        rests += staffRestsAtMost(end, g.lengthBeats - end) + 1;
    // A chord held from the bar before may stand first, beside the bar's own.
    return roomWidthBound(NoteRoomFacts{.columns = facts.roomColumns + 1,
                                        .chord = chord,
                                        .dotted = facts.roomDotted,
                                        .whole = facts.roomWhole,
                                        .rests = rests,
                                        .signs = g.modeB},
                          style, scale);
}

void SheetLayout::holdNotesRoom(LineGeometry& line, std::span<const BarGeometry> bars,
                                std::span<const BarSheetFacts> facts, std::span<const BarWidthBar> widthBars,
                                double barAreaWidth, const TextMetrics* metrics) const
{
    const size_t n = bars.size();
    const double scale = print_ ? 1.5 : 1.0;
    const NoteRowContext context = noteRowContext(*this);
    std::vector<double>& widths = line.barWidths;
    // What each bar's frame and row insets take of its width.
    const auto insetsOf = [&](size_t i) {
        const BarGeometry& g = bars[i];
        const bool ownRepeat = (facts[i].leadingRepeat || isRepeatStartSide(g.leadingBarline)) && !g.followsPrintHeader;
        return noteRowInsets(print_, scale, g.labelAtLineStart, ownRepeat, g.timeSig, g.endBarline);
    };
    const auto aroundNotes = [&](size_t i) {
        const BarGeometry& g = bars[i];
        const RowInsets insets = insetsOf(i);
        return g.leftBorder + g.rightBorder + (print_ ? 0.0 : 8.0) + insets.left + insets.right;
    };
    std::vector<std::optional<ChordContinuation>> reaching;
    bool reachingKnown = false;
    std::vector<double> least(n, 0.0);
    std::vector<bool> measured(n, false);
    // In print a bar also holds room for its chord names, which stand over its beats.
    std::vector<double> namesLeast(n, 0.0);
    // The row's height, as the bar will give it: a flag hangs where its stem ends.
    const auto rowHeight = [&](size_t i) {
        const BarGeometry& g = bars[i];
        const double frame = !g.hidden && !print_ ? 1.0 : 0.0;
        return staffBand(print_, g.modeB || line.hasModeB, frame, line.barHeight).height;
    };
    const auto measure = [&](size_t i) {
        const BarGeometry& g = bars[i];
        if (!reachingKnown) {
            std::vector<double> lengths(n);
            for (size_t k = 0; k < n; ++k)
                lengths[k] = bars[k].lengthBeats;
            reaching = continuationsInLine(*song_, line.firstBar, lengths, line.chordSourceBar, line.chordSourceOverhang);
            reachingKnown = true;
        }
        least[i] = g.leftBorder + g.rightBorder + (print_ ? 0.0 : 8.0) +
                   noteRowLeastWidth(notesRowInLine(g, reaching[i]), context, rowHeight(i));
        least[i] = std::max(least[i], namesLeast[i]);
        measured[i] = true;
    };
    bool lacking = false;
    for (size_t i = 0; i < n; ++i) {
        const BarGeometry& g = bars[i];
        // A multi-bar rest keeps room for its sign, a bar three times as long as thick between its
        // end strokes, under its count: a line short of room would otherwise take all its width.
        if (!g.hidden && g.slotSpan >= 2) {
            least[i] = g.leftBorder + g.rightBorder +
                       (g.chartBar ? multiRestLeastWidth(kChartMultiRestInset, 1.5)
                                   : (print_ ? 0.0 : 8.0) + multiRestLeastWidth(insetsOf(i).left, scale));
            measured[i] = true;
            lacking = lacking || least[i] > widths[i];
            continue;
        }
        if (g.hidden || g.slotSpan != 1 || !g.notation || g.chartBar)
            continue;
        if (print_ && metrics) {
            const Bar& bar = *song_->bars[size_t(g.index)];
            if (!bar.repeatPrevBar)
                if (const double names = printedChordNamesLeast(*metrics, bar.chordBars, g.lengthBeats, printVariant());
                    names > 0.0)
                    namesLeast[i] = aroundNotes(i) + names;
        }
        const AutoChordNotesMode mode =
            facts[i].roomChord == 0 ? chordNotesModeIn(*this, g.index, line.index) : AutoChordNotesMode::root;
        if (const std::optional<double> bound = notesRoomBound(facts[i], g, mode, context.noteStyle, scale)) {
            least[i] = std::max(aroundNotes(i) + *bound, namesLeast[i]);
            if (least[i] <= widths[i])
                continue;
        }
        measure(i);
        lacking = lacking || least[i] > widths[i];
    }
    if (!lacking)
        return;
    // The others' least so far is what surely holds their notes; where that leaves too little to
    // give, what their notes really need may leave more.
    double lacks = 0.0;
    double spare = 0.0;
    for (size_t i = 0; i < n; ++i)
        (widths[i] < least[i] ? lacks : spare) += std::abs(widths[i] - least[i]);
    std::vector<double> tight;
    if (spare < lacks) {
        for (size_t i = 0; i < n; ++i)
            if (least[i] > 0.0 && !measured[i])
                measure(i);
        // The line may not hold every bar's least: how narrow each may be before its notes' ink
        // meets.
        tight = least;
        for (size_t i = 0; i < n; ++i)
            if (measured[i] && bars[i].slotSpan == 1)
                tight[i] = bars[i].leftBorder + bars[i].rightBorder + (print_ ? 0.0 : 8.0) +
                           noteRowLeastWidth(notesRowInLine(bars[i], reaching[i]), context, rowHeight(i), false);
    }
    BarWidthLine widthLine;
    widthLine.bars = widthBars;
    widthLine.slotsInLine = line.slotCount;
    widthLine.showsNotes = line.showsNotes;
    widthLine.hasStaff = line.hasStaff;
    const std::vector<double> floors = leastShares(widthLine, barAreaWidth);
    widths = widthsHoldingLeast(widths, least, floors, tight);
    if (!tight.empty()) {
        double meeting = 0.0;
        double total = 0.0;
        for (size_t i = 0; i < n; ++i) {
            meeting += std::min(tight[i], least[i]);
            total += widths[i];
        }
        line.notesCrowded = meeting > total + 1e-6;
    }
}

NotesRow SheetLayout::notesRowInLine(const BarGeometry& g, const std::optional<ChordContinuation>& reaching) const
{
    NotesRow row = notesRowOf(*this, g);
    row.bar = barWithPitchlessRoots(*song_, g.index);
    if (reaching)
        row.incomingContinuation = IncomingContinuation{reaching->chord, reaching->beats, {}};
    row.trailingPreExtensionBeats = trailingPreExtensionBeats(*song_, g.index);
    // A first chord sounding early is drawn in its bar unless the bar opens its line.
    if (!g.firstInLine && !row.bar->chordBars.empty()) {
        const ChordBar& first = row.bar->chordBars.front();
        if (std::isfinite(first.preExtension) && first.preExtension > 0.0 && std::abs(first.startBeat) <= kEps)
            row.incomingPreExtensionChord = first;
    }
    return row;
}

double SheetLayout::staffDepth(const LineGeometry& line, const BarGeometry* bars, std::span<const bool> measured,
                               bool bowsOver, double barBeforeLength, const TextMetrics& metrics) const
{
    const size_t n = measured.size();
    const double floor = line.barRowTop + line.barHeight;
    double bottom = floor;
    std::vector<double> lengths(n);
    for (size_t k = 0; k < n; ++k)
        lengths[k] = bars[k].lengthBeats;
    const std::vector<std::optional<ChordContinuation>> reaching =
        continuationsInLine(*song_, line.firstBar, lengths, line.chordSourceBar, line.chordSourceOverhang);
    const NoteRowContext context = noteRowContext(*this);
    for (size_t i = 0; i < n; ++i) {
        if (!measured[i])
            continue;
        const BarGeometry& g = bars[i];
        const NoteRowLayout row = layoutNoteRow(notesRowInLine(g, reaching[i]), context, g.staff.width(),
                                                g.staff.height());
        bottom = std::max(bottom, g.staff.top() + rowInkBottom(row.items, metrics));
    }
    if (!bowsOver)
        return bottom - floor;
    // The ties the line draws over its barlines. One into the next line is drawn when the next line
    // begins with the same pitch: it counts here whatever the next line holds, which is laid out apart.
    CrossBarTieLine ties = crossBarTieLineOf(*this, line, bars, barBeforeLength);
    ties.spacingOf = {};
    ties.nextLineLeadingPreExtensionBeats = 0.0;
    ties.nextLineTiedIn.reset();
    ties.nextLineFirstNote.reset();
    if (n > 0)
        if (const Note* last = latestNote(ties.bars.back()->notes); last && last->bowToNext == BowToNext::tie)
            ties.nextLineFirstNote = last->copyWith({.startBeat = 0.0});
    const double scale = print_ ? 1.5 : 1.0;
    for (const CrossBarTie& tie : lineBows(ties, line.barWidths, line.barLefts, line.headerWidth))
        if (const std::optional<double> tieBottom = crossBarTieBottom(tie, scale, print_))
            bottom = std::max(bottom, line.barRowTop + *tieBottom);
    return bottom - floor;
}

bool SheetLayout::sameInputsBesidesBars(const SheetLayout& before, const SheetLayoutExtras& extras) const
{
    const Song& a = *before.song_;
    const Song& b = *song_;
    if (before.print_ != print_ || !(sheetDrawnSettings(before.settings_) == sheetDrawnSettings(settings_)) ||
        !(before.extras_ == extras) ||
        a.bars.size() != b.bars.size() || a.timeSigNumerator != b.timeSigNumerator ||
        a.timeSigDenominator != b.timeSigDenominator || a.keySigSharps != b.keySigSharps ||
        a.keySigFlats != b.keySigFlats || a.keyName != b.keyName || a.clef != b.clef || a.transpose != b.transpose ||
        a.barsPerLine != b.barsPerLine || a.firstLineBarsPerLine != b.firstLineBarsPerLine ||
        a.manualLineBreaks != b.manualLineBreaks || !(a.voltaPairs == b.voltaPairs))
        return false;
    // In print the lines make room for the texts that follow their bars.
    const auto sameText = [](const LinkedText& x, const LinkedText& y) {
        return x.bar == y.bar && x.text.text == y.text.text && x.text.size == y.text.size &&
               x.text.isChordTextblock == y.text.isChordTextblock &&
               x.text.linkedOffset.value_or(Offset{}).dy == y.text.linkedOffset.value_or(Offset{}).dy;
    };
    if (!std::equal(before.linkedTexts_.begin(), before.linkedTexts_.end(), linkedTexts_.begin(), linkedTexts_.end(),
                    sameText))
        return false;
    // The line starts of an edited song are those of the song before as long as no bar's line break,
    // multi-bar rest or count changed (the song's line index is then handed on, the same object).
    const LineStarts starts = lineStarts(b);
    return before.starts_ && (starts == before.starts_ || *starts == *before.starts_);
}

SheetLayout::Carry SheetLayout::startCarry(const SheetLayoutExtras& extras) const
{
    Carry c;
    c.num = song_->timeSigNumerator;
    c.den = song_->timeSigDenominator;
    c.top = extras.printTitleBlockOffsetY + kTopPad;
    return c;
}

TextStyle SheetLayout::lyricsTextStyle() const
{
    const bool handwritten = settings_.lyricsFont == LyricsFont::handwritten;
    return TextStyle{handwritten ? QStringLiteral("PetalumaText") : QStringLiteral("IBM Plex Sans"), lyricsFontSize_,
                     400, !handwritten, 1.3};
}

double SheetLayout::sheetLeftPad() const
{
    return print_ ? kPrintLeftPad : kScreenLeftPad;
}

double SheetLayout::barHeight() const
{
    return settings_.globalModus == SongModus::modeB ? kBarRowBScreen : kBarRowA;
}

std::vector<SheetLayout::LinkedText> SheetLayout::linkedTextsOf(const Song& song) const
{
    std::vector<LinkedText> out;
    // Without lines a text that follows a bar stands where it was placed.
    if (!print_ || song.barsPerLine <= 0)
        return out;
    for (const FreeTextAnnotation& text : song.freeTexts)
        if (const std::optional<TextAnchor> anchor = textAnchor(song, text); anchor && inSong(song, anchor->barIdx))
            out.push_back(LinkedText{anchor->barIdx, text});
    std::stable_sort(out.begin(), out.end(), [](const LinkedText& a, const LinkedText& b) { return a.bar < b.bar; });
    return out;
}

std::vector<const FreeTextAnnotation*> SheetLayout::linkedTextsIn(int first, int n) const
{
    std::vector<const FreeTextAnnotation*> out;
    const auto from = std::lower_bound(linkedTexts_.begin(), linkedTexts_.end(), first,
                                       [](const LinkedText& t, int bar) { return t.bar < bar; });
    for (auto it = from; it != linkedTexts_.end() && it->bar < first + n; ++it)
        out.push_back(&it->text);
    return out;
}

LineGeometry SheetLayout::emptyLine(int index) const
{
    LineGeometry e;
    e.index = index;
    e.firstBar = int(song_->bars.size());
    e.left = sheetLeftPad();
    e.width = kSheetWidth - sheetLeftPad() - kRightPad;
    e.stripHeight = print_ ? 0.0 : kBarNumberStrip;
    e.barHeight = kBarRowA;
    if (print_) {
        e.bottomPad = settings_.printRowDensity == PrintRowDensity::expanded ? 35.0 : 4.0;
        e.systemHeight = e.barHeight + e.bottomPad;
    } else {
        e.breakPad = 17.0;
        e.bottomPad = kScreenBottomPad;
        e.systemHeight = kBarNumberStrip + e.barHeight + e.breakPad + e.bottomPad;
    }
    return e;
}

void SheetLayout::layoutLines(const TextMetrics& metrics, const SheetLayoutExtras& extras, Fill fill)
{
    const Song& song = *song_;
    const int barTotal = int(song.bars.size());
    empty_ = emptyLine(-1);
    emptySlot_ = empty_.systemHeight;
    starts_ = lineStarts(song);
    const std::vector<int>& starts = *starts_;
    // Every bar is read: the song keeps their facts side by side for this layout and the next.
    song.bars.keepSheetFacts();
    lineCount_ = int(starts.size());
    barCount_ = barTotal;
    chunks_.clear();
    chunks_.reserve(size_t((lineCount_ + kChunkLines - 1) / kChunkLines));

    // A printed line's ink is measured by its bars: they are worked out with it in any case.
    const bool atOnce = print_ || fill == Fill::atOnce;
    LineGeometry scratchLine;
    std::vector<BarGeometry> scratchBars;
    Carry carry = startCarry(extras);
    for (int l0 = 0; l0 < lineCount_; l0 += kChunkLines) {
        auto chunk = std::make_shared<Chunk>();
        const int lines = std::min(kChunkLines, lineCount_ - l0);
        chunk->firstLine = l0;
        chunk->firstBar = starts[size_t(l0)];
        const int endBar = l0 + lines < lineCount_ ? starts[size_t(l0 + lines)] : barTotal;
        chunk->carries.resize(size_t(lines));
        chunk->places.resize(size_t(lines));
        chunk->barCount = std::max(0, endBar - chunk->firstBar);
        if (atOnce) {
            chunk->lines.resize(size_t(lines));
            chunk->bars.resize(size_t(chunk->barCount));
        }
        chunk->filled.store(atOnce, std::memory_order_relaxed);
        for (int l = l0; l < l0 + lines; ++l) {
            carry = placeLine(*chunk, l, carry, metrics, extras, scratchLine, scratchBars);
            ++linesLaidOut_;
        }
        chunks_.push_back(std::move(chunk));
    }
    endTop_ = carry.top;
    finish(metrics, extras);
}

void SheetLayout::finish(const TextMetrics& metrics, const SheetLayoutExtras& extras, const SheetLayout* before)
{
    const Song& song = *song_;
    const double top0 = extras.printTitleBlockOffsetY + kTopPad;
    chordInkTops_.clear();
    const int slotLines = print_ ? lineCount_ : std::max(lineCount_, kMinScreenLineSlots);
    height_ = extras.printTitleBlockOffsetY + 80.0 + (endTop_ - top0) + double(slotLines - lineCount_) * emptySlot_;

    headBar_.reset();
    if (!print_) {
        HeadBarInput input;
        input.keySigSharps = song.keySigSharps;
        input.keySigFlats = song.keySigFlats;
        input.timeSigNumerator = song.timeSigNumerator;
        input.timeSigDenominator = song.timeSigDenominator;
        input.keyName = song.keyName;
        input.bassClef = song.clef == Clef::bass;
        input.transpose = song.transpose;
        input.useInternationalNoteNames = settings_.useInternationalNoteNames;
        input.language = settings_.language;
        const QRectF box(0.0, firstLineAboveRow_ + kTopPad + 17.0 + (firstLineModeB_ ? 14.0 : 0.0), kScreenLeftPad,
                         barHeight());
        if (before && before->headBar_ && before->headBar_->box == box && before->headInput_ == input)
            headBar_ = before->headBar_;
        else
            headBar_ = layoutHeadBar(input, box, metrics);
        headInput_ = input;
    }
}

SheetLayout::Chunk::Chunk(const Chunk& other)
    : carries(other.carries),
      places(other.places),
      firstLine(other.firstLine),
      firstBar(other.firstBar),
      barCount(other.barCount)
{
    if (other.filled.load(std::memory_order_acquire)) {
        lines = other.lines;
        bars = other.bars;
        filled.store(true, std::memory_order_relaxed);
    }
}

std::pair<int, int> SheetLayout::barsOfLine(int l) const
{
    const std::vector<int>& starts = *starts_;
    const int first = starts[size_t(l)];
    const int end = l + 1 < lineCount_ ? starts[size_t(l + 1)] : barCount_;
    return {first, std::max(0, std::min(end, barCount_) - first)};
}

SheetLayout::Carry SheetLayout::placeLine(Chunk& chunk, int l, const Carry& in, const TextMetrics& metrics,
                                          const SheetLayoutExtras& extras, LineGeometry& scratchLine,
                                          std::vector<BarGeometry>& scratchBars)
{
    const auto [first, n] = barsOfLine(l);
    const size_t k = size_t(l % kChunkLines);
    const bool kept = chunk.filled.load(std::memory_order_relaxed);
    if (!kept)
        scratchBars.resize(std::max(scratchBars.size(), size_t(n)));
    LineGeometry& line = kept ? chunk.lines[k] : scratchLine;
    chunk.carries[k] = in;
    const Carry out = layoutLine(l, first, n, in, &metrics, extras, line,
                                 kept ? chunk.bars.data() + (first - chunk.firstBar) : scratchBars.data(), kept);
    chunk.places[k] = LinePlace{line.top, line.bottom(), line.notationDepth};
    if (l == 0) {
        firstLineAboveRow_ = line.aboveRow();
        firstLineModeB_ = line.hasModeB;
    }
    return out;
}

double SheetLayout::jumpTextWidth(JumpInstruction jump, const QString& text, const TextMetrics* metrics) const
{
    double& width = jumpWidths_[size_t(jump)];
    if (metrics && std::isnan(width))
        width = metrics->width(text, jumpTextStyle());
    return width;
}

const SheetLayout::Chunk& SheetLayout::filled(const Chunk& chunk) const
{
    if (chunk.filled.load(std::memory_order_acquire))
        return chunk;
    const std::lock_guard<std::mutex> lock(chunk.filling);
    if (!chunk.filled.load(std::memory_order_relaxed)) {
        // Every chunk this layout shares with another holds the same bars of the same song under the
        // same drawn settings and extras, so either layout works them out alike. Only screen layouts
        // leave chunks to be worked out, and there a line reads no measures but its jump texts'.
        std::vector<LineGeometry> lines(chunk.carries.size());
        std::vector<BarGeometry> bars(size_t(chunk.barCount));
        for (size_t k = 0; k < lines.size(); ++k) {
            const int l = chunk.firstLine + int(k);
            const auto [first, n] = barsOfLine(l);
            layoutLine(l, first, n, chunk.carries[k], nullptr, extras_, lines[k], bars.data() + (first - chunk.firstBar),
                       true, &chunk.places[k]);
        }
        chunk.lines = std::move(lines);
        chunk.bars = std::move(bars);
        chunk.filled.store(true, std::memory_order_release);
    }
    return chunk;
}

SheetLayout::Carry SheetLayout::layoutLine(int l, int first, int n, const Carry& in, const TextMetrics* metrics,
                                           const SheetLayoutExtras& extras, LineGeometry& line, BarGeometry* bars,
                                           bool kept, const LinePlace* placed) const
{
    const Song& song = *song_;
    const AppSettings& st = settings_;
    const int barTotal = int(song.bars.size());
    const bool gate = song.barsPerLine > 0;
    const bool expanded = st.printRowDensity == PrintRowDensity::expanded;
    const bool lyricsShown = st.showLyrics();
    const double leftPad = sheetLeftPad();
    const double lineWidth = kSheetWidth - leftPad - kRightPad;
    const auto barOf = [&](int i) -> const Bar& { return *song.bars[size_t(first + i)]; };
    // What the line reads of its bars, gathered once from the facts the song keeps of each bar.
    QVarLengthArray<BarSheetFacts, 16> facts(n);
    for (int i = 0; i < n; ++i)
        facts[i] = song.bars.sheetFacts(size_t(first + i));

    line = LineGeometry{};
    line.index = l;
    line.firstBar = first;
    line.barCount = n;
    line.chordSourceBar = in.chordSource;
    line.chordSourceOverhang = in.chordSource >= 0 ? in.chordEnd : 0.0;

    // The metre and the numbering: a bar's signature is the nearest one at or before it, carried
    // from line to line.
    Carry out = in;
    TimeSig current{in.num, in.den};
    double beats = 0.0;  // from the line's start to the bar's
    for (int i = 0; i < n; ++i) {
        const BarSheetFacts& bar = facts[i];
        BarGeometry& g = bars[i];
        g = BarGeometry{};
        g.index = first + i;
        if (bar.hasTimeSigChange) {
            const TimeSig own{bar.timeSigNum, bar.timeSigDen};
            if (own != current)
                g.timeSig = TimeSigDisplay{own.den, own.num};
            current = own;
        }
        const int den = current.den > 0 ? current.den : 4;
        g.lengthBeats = engravedBarBeats(double(current.num) * 4.0 / double(den));
        g.beatUnit = engravedBeatUnit(beatUnitInBeats(current.num, current.den));
        g.hidden = bar.hidden;
        out.visible += bar.hidden ? 0 : 1;
        g.displayNumber = out.visible;
        g.modeB = effectiveModeB(bar, st);
        g.slashes = slashesShown(bar, st);
        g.notation = !g.slashes && (bar.showNotation == BarShowNotation::on ||
                                    (bar.showNotation == BarShowNotation::inheritFromGlobal &&
                                     (g.modeB ? st.showNotationInModeB : st.showNotationInModeA)));
        g.chartBar = print_ && !g.staffShown();
        out.barlineBefore = bar.endBarline;
        if (bar.hasChords) {
            out.chordSource = first + i;
            out.chordEnd = beats + bar.lastChordStart + bar.lastChordLength;
        }
        beats += g.lengthBeats;
    }
    out.num = current.num;
    out.den = current.den;
    out.chordEnd -= beats;

    // Slots: a multi-bar rest block is one slot, shown by its head.
    QVarLengthArray<BarWidthBar, 16> widthBars(n);
    for (int i = 0; i < n;) {
        const int length = facts[i].headsMultiRest ? multiRestLengthIn(song.bars, first + i).value_or(1) : 1;
        widthBars[i].slotSpan = length;
        for (int k = 1; k < length && i + k < n; ++k)
            widthBars[i + k].slotSpan = 0;
        i += std::max(length, 1);
        ++line.slotCount;
    }

    int verses = 0;
    bool mode = true;  // still possibly mode A with notes
    bool countsNotes = false;
    bool chart = print_ && gate && n > 0;
    for (int i = 0; i < n; ++i) {
        const BarSheetFacts& bar = facts[i];
        const BarGeometry& g = bars[i];
        line.showsNotes = line.showsNotes || g.notation;
        line.hasStaff = line.hasStaff || g.modeB;
        if (!gate)
            continue;
        line.hasModeB = line.hasModeB || g.modeB;
        line.hasMarker = line.hasMarker || bar.hasMarker;
        line.hasSectionLabel = line.hasSectionLabel || bar.hasSectionLabel;
        line.hasJump = line.hasJump || bar.hasJump;
        if (widthBars[i].slotSpan == 1)
            verses = std::max(verses, bar.verses);
        if (g.modeB) {
            mode = false;
            chart = false;
        } else if (!slashesShown(bar, st) && notationOnInModeA(bar, st)) {
            countsNotes = true;
            chart = false;
        }
    }
    line.modeAWithNotes = gate && n > 0 && mode && countsNotes;
    line.chartMode = chart;
    line.hasVolta = gate && n > 0 && lineTouchesVolta(song, extras, first, first + n - 1);
    line.markerHeight = (line.hasMarker || line.hasSectionLabel) ? kMarkerRow : 0.0;
    if (print_)
        line.chordInkTop = printChordInkTop(song, first, n, line, printVariant(), *metrics, chordInkTops_);
    // A printed strip reaches down until its brackets' hooks end 2 px above the chord names.
    line.voltaHeight = line.hasVolta ? kVoltaRow + std::max(0.0, 2.0 - line.chordInkTop.value_or(2.0)) : 0.0;
    // Printed segno, coda and fine stand clear above the chord names, which rise above the bar row:
    // the marker row holds the tallest of them there. Over volta brackets they stand above the strip.
    if (print_ && line.hasMarker && line.chordInkTop && !line.hasVolta)
        line.markerHeight = std::max(line.markerHeight, printMarksHeight(song, first, n, *metrics) +
                                                            kPrintMarkClearance - *line.chordInkTop);
    line.verseCount = verses;
    line.lyricsHeight = lyricsShown ? lyricsZoneHeightFor(verses, lyricsFontSize_) : 0.0;
    line.jumpHeight = line.hasJump ? kJumpRow : 0.0;
    line.barHeight = line.hasModeB ? (print_ ? kBarRowBPrint : kBarRowBScreen) : kBarRowA;
    line.stripHeight = print_ ? 0.0 : kBarNumberStrip;
    const double y = in.top;
    line.top = y;
    line.barRowTop = y + line.aboveRow() + line.stripHeight;

    line.printHeader = print_ && (l == 0 || st.showRepeatedHeaders);
    // The bar before ends in a repeat start, or the line's first bar opens with one: on any line.
    line.opensWithRepeat = isRepeatStartSide(in.barlineBefore) || (n > 0 && facts[0].leadingRepeat);
    PrintHeaderInput header;
    if (line.printHeader) {
        header.height = line.barHeight;
        header.modeB = st.globalModus == SongModus::modeB;
        header.bassClef = song.clef == Clef::bass;
        header.keySigSharps = song.keySigSharps;
        header.keySigFlats = song.keySigFlats;
        header.timeSigNumerator = song.timeSigNumerator;
        header.timeSigDenominator = song.timeSigDenominator;
        header.showTimeSignature = l == 0;
        header.leadingRepeat = line.opensWithRepeat;
    }
    line.headerWidth = line.printHeader ? printHeaderWidthFor(header) : 0.0;
    if (l == 0) {
        if (barTotal > 0 && song.bars[0]->leadingRepeat)
            line.leadingBarline = Barline::repeatStart;
    } else {
        line.leadingBarline = in.barlineBefore;
    }
    line.left = leftPad;
    line.width = lineWidth;
    const double barAreaWidth = lineWidth - line.headerWidth;
    line.nominalSlotWidth = line.slotCount >= 1 ? barAreaWidth / line.slotCount : 0.0;

    // Where each bar stands in its line, and its frame: what its notes' room is measured with.
    bool repeatSigns = false;  // a bar may draw one (see repeatFlagsBottom)
    for (int i = 0; i < n; ++i) {
        const BarSheetFacts& bar = facts[i];
        BarGeometry& g = bars[i];
        g.line = l;
        g.local = i;
        g.slotSpan = widthBars[i].slotSpan;
        g.firstInLine = i == 0;
        g.lastInLine = i == n - 1;
        g.previousHidden = i >= 1 && facts[i - 1].hidden;
        g.followsPrintHeader = i == 0 && line.printHeader;
        g.leadingBarline = i == 0 ? line.leadingBarline : std::optional(facts[i - 1].endBarline);
        // A multi-bar rest's slot ends where its last bar ends: with that bar's barline (the song's
        // closing one, when the rest ends the song).
        const int closing = std::min(i + std::max(g.slotSpan, 1) - 1, n - 1);
        g.nextHasSectionLabel = closing + 1 < n && facts[closing + 1].hasSectionLabel;
        g.labelAtLineStart = i == 0 && bar.hasSectionLabel && !isRepeatStartSide(line.leadingBarline);
        const Barline own = facts[closing].endBarline;
        g.endBarline = g.nextHasSectionLabel && own == Barline::normal ? Barline::doubleBarline : own;
        if (isRepeatEndSide(own))
            g.endRepeatCount = barOf(closing).repeatCount;
        const Barline e = g.endBarline;
        repeatSigns = repeatSigns || bar.leadingRepeat || isRepeatStartSide(g.leadingBarline) || isRepeatEndSide(e);
        if (g.hidden) {
            g.leftBorder = g.rightBorder = 0.0;
        } else if (!print_) {
            g.leftBorder = ((g.firstInLine && !g.labelAtLineStart) || g.previousHidden) ? 1.0 : 0.0;
            if (e == Barline::repeatStart && g.lastInLine)
                g.rightBorder = 1.5;
            else if (e == Barline::repeatStart || e == Barline::repeatEnd || e == Barline::repeatBoth ||
                     e == Barline::finalDouble)
                g.rightBorder = 0.0;
            else if (e == Barline::normal && !g.lastInLine)
                g.rightBorder = 1.0;
            else
                g.rightBorder = 1.5;
        } else if (g.chartBar) {
            g.leftBorder = (g.firstInLine && !isRepeatStartSide(g.leadingBarline)) ? 1.5
                                                                                   : (g.previousHidden ? 1.0 : 0.0);
            if (e == Barline::repeatStart && g.lastInLine)
                g.rightBorder = 1.5;
            else if (e != Barline::normal && e != Barline::finalThin)
                g.rightBorder = 0.0;
            else
                g.rightBorder = g.lastInLine ? 1.5 : 1.0;
        }
    }

    // A staff's low notes may hang below the bar row. What the song keeps of each bar bounds how low;
    // where that bound reaches below the row, the bar's notes are measured, in the widths they are
    // drawn in. A note's tie over a barline hangs no deeper than that bound; the bows the line draws
    // over its barlines are measured with measured notes, or where a bar without notes may draw one
    // for its chord notes: its last chord tied, slurred or held on, its first sounding early.
    QVarLengthArray<bool, 16> measured(n);
    bool measuring = false;
    bool bowsOver = false;
    if (line.hasModeB && !placed) {
        // The rows of a line holding a mode-B bar are those StaffBelowRow knows.
        const StaffBelowRow& staff = StaffBelowRow::of(print_, song.clef == Clef::bass);
        bool chordBows = false;
        for (int i = 0; i < n; ++i) {
            const BarSheetFacts& bar = facts[i];
            const BarGeometry& g = bars[i];
            if (!chordBows && bar.lowestPitch < 0 && !bar.pitchlessNotes) {
                const bool held = bar.hasChords && bar.lastChordStart + bar.lastChordLength > g.lengthBeats + kEps;
                chordBows = bar.bowOverBarline || bar.firstChordEarly || held;
            }
            measured[i] = g.modeB && g.notation && !g.hidden && widthBars[i].slotSpan == 1 && staff.reachedBy(bar);
            measuring = measuring || measured[i];
        }
        bowsOver = measuring || chordBows;
    }

    const bool demands = line.showsNotes || line.hasStaff;
    for (int i = 0; i < n; ++i) {
        BarWidthBar& w = widthBars[i];
        w.lengthBeats = bars[i].lengthBeats;
        w.endBarline = facts[i].endBarline;
        if (demands && w.slotSpan != 0)
            w.demand = barDemand(facts[i], barOf(i), w.lengthBeats);
    }
    BarWidthLine widthLine;
    widthLine.bars = widthBars;
    widthLine.leadingRepeat = n > 0 && facts[0].leadingRepeat;
    widthLine.slotsInLine = line.slotCount;
    widthLine.leadingBarline = line.leadingBarline;
    widthLine.showsNotes = line.showsNotes;
    widthLine.hasStaff = line.hasStaff;
    line.barWidths = computeBarWidths(widthLine, barAreaWidth);
    // Only bars that are kept or measured stand anywhere: placing a line on screen reads none of its
    // widths otherwise.
    if ((kept || measuring) && demands)
        holdNotesRoom(line, std::span<const BarGeometry>(bars, size_t(n)),
                      std::span<const BarSheetFacts>(facts.data(), size_t(n)),
                      std::span<const BarWidthBar>(widthBars.data(), size_t(n)), barAreaWidth, metrics);
    line.barLefts = barLeftsFrom(line.barWidths);

    if (line.printHeader)
        line.printHeaderLayout =
            layoutPrintHeader(header, QRectF(line.left, line.barRowTop, line.headerWidth, line.barHeight));

    const double chordRowH = print_ ? kChordRowPrint : kChordRowScreen;
    for (int i = 0; i < n; ++i) {
        BarGeometry& g = bars[i];
        g.rect = QRectF(line.barAreaLeft() + line.barLefts[size_t(i)], line.barRowTop, line.barWidths[size_t(i)],
                        line.barHeight);
        const double top = !g.hidden && !print_ ? 1.0 : 0.0;
        const double bottom = top;
        g.inner = g.rect.adjusted(g.leftBorder, top, -g.rightBorder, -bottom);
        g.chordRowTopOffset = chordRowTopOffset(g.modeB || line.hasModeB, print_);
        g.chordRow = QRectF(g.inner.left(), g.inner.top() + g.chordRowTopOffset, g.inner.width(), chordRowH + 2.0);
        const StaffBand band = staffBand(print_, g.modeB || line.hasModeB, top, line.barHeight);
        const double pad = print_ ? 0.0 : 4.0;
        g.staff = QRectF(g.inner.left() + pad, g.rect.top() + band.top, std::max(0.0, g.inner.width() - 2.0 * pad),
                         band.height);
    }

    // What the bars draw below the bar row: what stands on mode A's single line, a staff's low notes,
    // the flags of repeat signs. The rows under the bar row begin below it; in print a line with
    // neither jump texts nor lyrics keeps the room its bottom pad gives (on screen the line-break
    // buttons stand there).
    if (placed) {
        line.notationDepth = placed->notationDepth;
    } else {
        double depth = line.modeAWithNotes ? modeALineDepth(print_) : 0.0;
        for (int i = 0; i < n && repeatSigns; ++i)
            if (const std::optional<double> flags = repeatFlagsBottom(bars[i], facts[i].leadingRepeat, print_))
                depth = std::max(depth, *flags - (line.barRowTop + line.barHeight));
        if ((measuring || bowsOver) && metrics) {
            const double before = engravedBarBeats(double(in.num) * 4.0 / double(in.den > 0 ? in.den : 4));
            depth = std::max(depth, staffDepth(line, bars, std::span<const bool>(measured.data(), size_t(n)),
                                               bowsOver, before, *metrics));
        }
        line.notationDepth = std::max(0.0, depth);
    }
    const bool rowsBelow = line.jumpHeight > 0.0 || line.lyricsHeight > 0.0 || !print_;
    line.notationDrop = rowsBelow ? line.notationDepth : 0.0;
    const double below = line.notationDrop + line.jumpHeight + line.lyricsHeight;
    if (print_) {
        line.bottomPad = line.chartMode ? (expanded ? 30.0 : 12.0)
                                        : (expanded ? 35.0 : (line.modeAWithNotes ? 30.0 : 4.0));
        line.systemHeight = line.barHeight + below + line.bottomPad;
    } else {
        line.breakPad = std::max(0.0, 17.0 - below);
        line.bottomPad = kScreenBottomPad;
        line.systemHeight = kBarNumberStrip + line.barHeight + below + line.breakPad + line.bottomPad;
    }
    out.top = y + line.aboveRow() + line.systemHeight;

    for (int i = 0; i < n; ++i) {
        if (!facts[i].hasJump)
            continue;
        const Bar& bar = barOf(i);
        JumpTextLayout jump;
        jump.bar = first + i;
        jump.text = jumpInstructionLabel(*bar.jumpInstruction);
        const Offset offset = bar.jumpInstructionOffset.value_or(Offset{});
        const double dx = std::isfinite(offset.dx) ? offset.dx : 0.0;
        const double dy = std::isfinite(offset.dy) ? offset.dy : 0.0;
        jump.box = QRectF(line.barAreaLeft() + line.barLefts[size_t(i)] + dx,
                          line.jumpTop() + dy, line.barWidths[size_t(i)], kJumpRow);
        const double w = jumpTextWidth(*bar.jumpInstruction, jump.text, metrics);
        // Padding 2, 1, 2, 6 and 4 px of room at the right: the text hangs from the box's top right.
        jump.textAt = QPointF(jump.box.right() - 4.0 - 2.0 - w, jump.box.top() + 1.0);
        jump.glyphBox = QRectF(jump.textAt - QPointF(2.0, 1.0), QSizeF(w + 4.0, 14.0 + 7.0));
        // On screen the line's break buttons sit in the same corner as the last bar's jump text:
        // the text gives way to the left, so neither hides the other.
        if (!print_) {
            const QRectF buttons = line.lineBreakButtons();
            if (jump.glyphBox.intersects(buttons)) {
                const QPointF shift(buttons.left() - kLineBreakButtonGap - jump.glyphBox.right(), 0.0);
                jump.textAt += shift;
                jump.glyphBox.translate(shift);
            }
        }
        line.jumpTexts.push_back(std::move(jump));
    }
    line.inkTop = line.top;
    line.inkBottom = line.bottom();
    if (print_) {
        const PrintLineReach reach =
            printLineReach(song, line, bars, linkedTextsIn(first, n), lyricsTextStyle(), *metrics, printVariant());
        double gap = std::clamp(in.inkBelow + kPrintLineClearance + (line.top - reach.top), 0.0, kPrintLineGapLimit);
        // The first line's labels and marks rise towards the title block: they keep clear of the
        // title, the meta column and the composer where they stand beside them.
        if (l == 0)
            for (const QRectF& mark : reach.marks)
                for (const QRectF& ink : extras.printTitleInk)
                    if (mark.left() < ink.right() + kPrintLineClearance && ink.left() < mark.right() + kPrintLineClearance)
                        gap = std::max(gap, std::min(ink.bottom() + kPrintLineClearance - mark.top(), kPrintLineGapLimit));
        if (gap > 0.0) {
            // What the line draws above its rows reaches the ink of the line above: the line is laid
            // out again that much lower.
            Carry lower = in;
            lower.top += gap;
            lower.inkBelow = -std::numeric_limits<double>::infinity();
            out = layoutLine(l, first, n, lower, metrics, extras, line, bars, kept);
            line.gapAbove = gap;
            return out;
        }
        out.inkBelow = reach.bottom - out.top;
        line.inkTop = std::min(line.inkTop, reach.top);
        line.inkBottom = std::max(line.inkBottom, reach.bottom);
    }
    return out;
}

PrintModeVariant SheetLayout::printVariant() const
{
    if (!print_)
        return PrintModeVariant::off;
    return extras_.printVariant == PrintModeVariant::off ? PrintModeVariant::handwritten : extras_.printVariant;
}

bool SheetLayout::songHeaderAt(const QPointF& point) const
{
    if (headBar_ && headBar_->box.contains(point))
        return true;
    // A printed line's header lies inside its line.
    const auto [first, last] = linesBetween(point.y(), point.y());
    for (int l = first; l < last; ++l)
        if (line(l).printHeaderLayout && line(l).printHeaderLayout->box.contains(point))
            return true;
    return false;
}

const LineGeometry& SheetLayout::line(int index) const
{
    if (index >= 0 && index < lineCount_)
        return filled(*chunks_[size_t(index / kChunkLines)]).lines[size_t(index % kChunkLines)];
    return empty_;
}

const SheetLayout::LinePlace& SheetLayout::place(int index) const
{
    return chunks_[size_t(index / kChunkLines)]->places[size_t(index % kChunkLines)];
}

std::pair<int, int> SheetLayout::linesBetween(double top, double bottom, double reach) const
{
    // The first line whose bottom (with the reach) is not above the band, then on while lines begin
    // (less the reach) before its end.
    int lo = 0;
    int hi = lineCount_;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (place(mid).bottom + reach < top)
            lo = mid + 1;
        else
            hi = mid;
    }
    int end = lo;
    while (end < lineCount_ && place(end).top - reach <= bottom)
        ++end;
    return {lo, end};
}

double SheetLayout::lineTopY(int index) const
{
    if (index >= 0 && index < lineCount_)
        return place(index).top;
    const double afterLast = lineCount_ == 0 ? kTopPad : place(lineCount_ - 1).bottom;
    if (index < 0)
        return lineCount_ == 0 ? kTopPad : place(0).top;
    return afterLast + double(index - lineCount_) * emptySlot_;
}

double SheetLayout::barRowTop(int index) const
{
    return lineTopY(index) + line(index).aboveRow() + (print_ ? 0.0 : kBarNumberStrip);
}

const SheetLayout::Chunk* SheetLayout::chunkOfBar(int index) const
{
    if (index < 0 || index >= barCount_ || chunks_.empty())
        return nullptr;
    // The last chunk that begins at or before the bar.
    const auto it = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                     [](int bar, const std::shared_ptr<const Chunk>& c) { return bar < c->firstBar; });
    return it == chunks_.begin() ? nullptr : std::prev(it)->get();
}

const BarGeometry* SheetLayout::bar(int index) const
{
    const Chunk* c = chunkOfBar(index);
    if (!c || index - c->firstBar >= c->barCount)
        return nullptr;
    return &filled(*c).bars[size_t(index - c->firstBar)];
}

int SheetLayout::lineOfBar(int index) const
{
    // The last line that begins at or before the bar: the one it lies in.
    const std::vector<int>& starts = *starts_;
    return int(std::upper_bound(starts.begin(), starts.end(), index) - starts.begin()) - 1;
}

std::vector<BeatAnchor> SheetLayout::beatAnchors(int index) const
{
    const BarGeometry* g = bar(index);
    if (!g || g->hidden || g->slotSpan == 0 || !g->staffShown())
        return {};
    const NotesRow row = notesRowBase(*this, index);
    const NoteRowLayout layout = layoutNoteRow(row, noteRowContext(*this), g->staff.width(), g->staff.height());
    std::vector<BeatAnchor> anchors = layout.beatAnchors;
    for (BeatAnchor& a : anchors)
        a.x += g->inner.left();
    return anchors;
}

NotesRow notesRowBase(const SheetLayout& layout, int index)
{
    const BarGeometry* g = layout.bar(index);
    return g ? notesRowOf(layout, *g) : NotesRow{};
}

NotesRow notesRowOf(const SheetLayout& layout, const BarGeometry& geometry)
{
    NotesRow row;
    const BarGeometry* g = &geometry;
    const int index = geometry.index;
    const Song& song = layout.song();
    const AppSettings& st = layout.settings();
    row.bar = song.bars[size_t(index)];
    row.barIndex = index;
    row.barBeats = g->lengthBeats;
    row.beatUnit = g->beatUnit;
    row.timeSig = g->timeSig;
    if (g->slotSpan >= 2)
        row.multiRestSpan = g->slotSpan;
    row.spacing = barBeatSpacing(*row.bar, g->lengthBeats, !g->staffShown());
    row.scale = layout.print() ? 1.5 : 1.0;
    row.modeB = g->modeB;
    row.showNotation = g->notation;
    row.clefStepOffset = song.clef == Clef::bass ? 12 : 0;
    row.autoChordNotesMode = chordNotesModeIn(layout, index, geometry.line);
    row.syncopationSingleGlyph = st.syncopationSingleGlyph;
    const double sub = std::isfinite(st.subdivisionsPerBeat) && st.subdivisionsPerBeat > 0.0 ? st.subdivisionsPerBeat : 2.0;
    row.subdivisionsPerBeat = sub;
    row.gridStep = std::clamp(1.0 / sub, 0.25, 2.0);
    std::vector<double> lengths;
    for (const Note& n : row.bar->notes)
        if (!n.tupletRatio)
            lengths.push_back(n.lengthBeats);
    row.effectiveSubdivisions = effectiveSubdivisionsPerBeat(lengths, st.activeNoteValue, sub);
    row.firstInLine = g->firstInLine;
    row.lastInLine = g->lastInLine;
    row.prevBarHidden = g->previousHidden;
    row.afterPrintHeader = g->followsPrintHeader;
    row.sectionStartAtLineStart = g->labelAtLineStart;
    row.endBarline = g->endBarline;
    row.endBarlineSpecial = row.bar->endBarline != Barline::normal;
    row.incomingBarline = g->leadingBarline;
    row.incomingRepeat = isRepeatStartSide(g->leadingBarline);
    row.repeatCount = g->endRepeatCount;
    row.tiedIn = noteTiedIntoBar(layout, index);
    return row;
}

BeatSpacing notesRowSpacing(const SheetLayout& layout, int index)
{
    const BarGeometry* g = layout.bar(index);
    if (!g)
        return {};
    if (g->hidden || g->slotSpan == 0 || !g->staffShown())
        return barBeatSpacing(*layout.song().bars[size_t(index)], g->lengthBeats, !g->staffShown());
    return noteRowSpacing(notesRowBase(layout, index), noteRowContext(layout), g->staff.width(), g->staff.height());
}

AutoChordNotesMode effectiveChordNotesMode(const SheetLayout& layout, int bar)
{
    const BarGeometry* g = layout.bar(bar);
    return chordNotesModeIn(layout, bar, g ? std::optional(g->line) : std::nullopt);
}

AutoChordNotesMode chordNotesModeIn(const SheetLayout& layout, int bar, std::optional<int> line)
{
    const Song& song = layout.song();
    AutoChordNotesMode mode = song.autoChordNotesMode;
    if (line && bar >= 0 && bar < int(song.bars.size())) {
        // The line comes from the layout: asking the song for it would check its line starts anew.
        if (const auto own = song.bars[size_t(bar)]->autoChordNotesMode)
            mode = *own;
        else
            mode = song.lineAutoChordNotes.find(*line).value_or(song.autoChordNotesMode);
    }
    const AppSettings& st = layout.settings();
    if (mode == AutoChordNotesMode::none && st.globalModus == SongModus::modeB && st.showNotationInModeB)
        mode = AutoChordNotesMode::root;
    return mode;
}

AppSettings sheetDrawnSettings(const AppSettings& settings)
{
    AppSettings drawn = withoutNextNote(settings);
    const AppSettings& defaults = AppSettings::defaults();
    drawn.zoomLevel = defaults.zoomLevel;
    drawn.zoomFitMode = defaults.zoomFitMode;
    drawn.subdivisionsPerBeat = defaults.subdivisionsPerBeat;
    return drawn;
}

NoteRowContext noteRowContext(const SheetLayout& layout)
{
    NoteRowContext c;
    const AppSettings& st = layout.settings();
    c.print = layout.print();
    c.noteStyle = st.noteStyle;
    c.accidentalDisplayMode = st.accidentalDisplayMode;
    c.activeNoteValue = st.activeNoteValue;
    c.activeTupletRatio = st.activeTupletRatio;
    c.slashesActive = st.slashesActive;
    c.keyFlats = keySigCount(layout.song().keySigFlats);
    c.keySharps = keySigCount(layout.song().keySigSharps);
    return c;
}

StaffSpelling staffSpellingOf(const SheetLayout& layout)
{
    const Song& song = layout.song();
    return StaffSpelling{.keyBased = layout.settings().accidentalDisplayMode == AccidentalDisplayMode::keyBased,
                         .clefStepOffset = song.clef == Clef::bass ? kBassClefStepOffset : 0,
                         .keySharps = keySigCount(song.keySigSharps),
                         .keyFlats = keySigCount(song.keySigFlats)};
}

std::optional<TiedNote> noteTiedIntoBar(const SheetLayout& layout, int bar)
{
    return noteTiedInto(layout.song(), bar, staffSpellingOf(layout));
}

const ChordBar* preExtendedFirstChord(const Song& song, int bar)
{
    const int next = bar + 1;
    if (bar < 0 || next >= int(song.bars.size()))
        return nullptr;
    const auto& chords = song.bars[size_t(next)]->chordBars;
    if (chords.empty())
        return nullptr;
    const ChordBar& c = chords.front();
    if (!(std::isfinite(c.preExtension) && c.preExtension > 0.0) || !(std::abs(c.startBeat) <= kEps))
        return nullptr;
    return &c;
}

double trailingPreExtensionBeats(const Song& song, int bar)
{
    const ChordBar* c = preExtendedFirstChord(song, bar);
    return c ? 4.0 * std::min(c->preExtension, 1.0) : 0.0;
}
