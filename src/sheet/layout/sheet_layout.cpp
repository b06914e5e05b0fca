#include "sheet/layout/sheet_layout.h"

#include "model/linked_texts.h"
#include "model/song_lines.h"
#include "model/staff_spelling.h"
#include "settings/app_settings.h"
#include "settings/app_settings_store.h"
#include "sheet/layout/layout_passes.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

using namespace sheet_geometry;

namespace {

// Held to what the settings allow, by their own range; a size that is no number gets the default.
double validLyricsSize(double size)
{
    return std::isnan(size) ? AppSettings::defaults().lyricsFontSize : SettingRanges::lyricsFontSize.apply(size);
}

}  // namespace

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

    // A chunk is copied once, before the first of its lines is laid out anew: the lines go down
    // the sheet, so the chunk last copied is the only one that may be met again.
    size_t ownIndex = chunks_.size();
    Chunk* own = nullptr;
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
        if (ownIndex != c) {
            auto copy = std::make_shared<Chunk>(*chunks_[c]);
            own = copy.get();
            ownIndex = c;
            chunks_.set(c, std::move(copy));
        }
        carry = placeLine(*own, l, carry, metrics, extras, scratchLine, scratchBars);
        ++linesLaidOut_;
    }
    if (l == lineCount_)
        endTop_ = carry.top;
    finish(metrics, extras, &before);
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
    chunk.places[k] = LinePlace{line.top, line.bottom(), line.notationDepth, line.staffDrop};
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


SheetLayout::Carry SheetLayout::layoutLine(int l, int first, int n, const Carry& in, const TextMetrics* metrics,
                                           const SheetLayoutExtras& extras, LineGeometry& line, BarGeometry* bars,
                                           bool kept, const LinePlace* placed) const
{
    using namespace layout_pass;
    // What the line reads of its bars, gathered once from the facts the song keeps of each bar.
    QVarLengthArray<BarSheetFacts, 16> facts(n);
    for (int i = 0; i < n; ++i)
        facts[i] = song_->bars.sheetFacts(size_t(first + i));
    const LineBars lineBars{*this, l, first, std::span<const BarSheetFacts>(facts.data(), size_t(n))};

    line = LineGeometry{};
    line.index = l;
    line.firstBar = first;
    line.barCount = n;
    line.chordSourceBar = in.chordSource;
    line.chordSourceOverhang = in.chordSource >= 0 ? in.chordEnd : 0.0;

    LineBarsOut barsOut =
        barsPass(lineBars, BarRun{in.num, in.den, in.visible, in.barlineBefore, in.chordSource, in.chordEnd}, bars);
    line.slotCount = barsOut.slotCount;
    const std::span<BarWidthBar> widthBars(barsOut.widthBars.data(), size_t(n));
    Carry out = in;
    out.num = barsOut.run.num;
    out.den = barsOut.run.den;
    out.visible = barsOut.run.visible;
    out.barlineBefore = barsOut.run.barlineBefore;
    out.chordSource = barsOut.run.chordSource;
    out.chordEnd = barsOut.run.chordEnd;

    const RowsOut rows = rowsPass(lineBars, RowsIn{extras, metrics, chordInkTops_, in.top, in.barlineBefore, widthBars},
                                  bars, line);
    const FramesOut frames = framesPass(lineBars, widthBars, line, bars);
    const MeasurePlan plan = measurePass(lineBars, widthBars, line, bars, placed != nullptr);
    widthsPass(lineBars, WidthsIn{widthBars, rows.barAreaWidth, kept || plan.measuring, metrics}, bars, line);
    boxesPass(lineBars, rows.header, line, bars);
    // Notes high over a staff take room under the chord names: the bar row grows, its staves standing
    // lower in it and the names where they were. A line placed before keeps the room it was given.
    if (placed)
        line.staffDrop = placed->staffDrop;
    else if (metrics)
        line.staffDrop = staffDropPass(lineBars, bars, line, *metrics);
    if (line.staffDrop > 0.0) {
        line.barHeight += 2.0 * line.staffDrop;
        PrintHeaderInput header = rows.header;
        header.height = line.barHeight;
        boxesPass(lineBars, header, line, bars);
    }
    depthPass(lineBars,
              DepthIn{plan, frames.repeatSigns, in.num, in.den, metrics,
                      placed ? std::optional(placed->notationDepth) : std::nullopt},
              bars, line);
    out.top = in.top + line.aboveRow() + line.systemHeight;
    jumpsPass(lineBars, [&](JumpInstruction jump, const QString& text) { return jumpTextWidth(jump, text, metrics); },
              line);

    line.inkTop = line.top;
    line.inkBottom = line.bottom();
    if (print_) {
        const PrintGap reach = printGapPass(
            lineBars, PrintGapIn{linkedTextsIn(first, n), lyricsTextStyle(), *metrics, extras.printTitleInk, in.inkBelow},
            bars, line);
        if (reach.gap > 0.0) {
            // What the line draws above its rows reaches the ink of the line above: the line is laid
            // out again that much lower.
            Carry lower = in;
            lower.top += reach.gap;
            lower.inkBelow = -std::numeric_limits<double>::infinity();
            out = layoutLine(l, first, n, lower, metrics, extras, line, bars, kept);
            line.gapAbove = reach.gap;
            return out;
        }
        out.inkBelow = reach.inkBottom - out.top;
        line.inkTop = std::min(line.inkTop, reach.inkTop);
        line.inkBottom = std::max(line.inkBottom, reach.inkBottom);
    }
    return out;
}
