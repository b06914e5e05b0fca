#include "model/form_rules.h"

#include "model/enum_names.h"
#include "model/playback_order.h"
#include "model/song_lines.h"

#include <optional>

namespace en = enum_names;

QString valueName(FormFault value) { return en::qNameOf(en::kFormFault, value); }
QString debugText(FormFault value) { return en::qDebugTextOf(en::kFormFault, value); }

namespace {

bool isFinalBarline(Barline b) { return b == Barline::finalDouble || b == Barline::finalThin; }

void closingBarlines(const Song& song, std::vector<FormFlaw>& out)
{
    for (int i = 0; i + 1 < barCount(song); ++i) {
        if (isFinalBarline(barAtIndex(song, i).endBarline))
            out.push_back({FormFault::closingBarlineBeforeTheEnd, i});
    }
}

// A repeat end sends playback back to the latest start before it, so a start that meets another start
// (or the song's end) before any end is one no repeat closes. An end without a start repeats from the
// beginning, which is written so on purpose.
void repeatStarts(const Song& song, std::vector<FormFlaw>& out)
{
    const int n = barCount(song);
    std::optional<int> open;
    for (int b = 0; b < n; ++b) {
        if (isRepeatStartAt(song, b)) {
            if (open)
                out.push_back({FormFault::repeatStartUnclosed, *open});
            open = b;
        }
        if (isRepeatEnd(barAtIndex(song, b)))
            open.reset();
    }
    if (open)
        out.push_back({FormFault::repeatStartUnclosed, *open});
    // A start sign after the last bar opens nothing.
    if (n > 0 && isRepeatStartSide(barAtIndex(song, n - 1).endBarline))
        out.push_back({FormFault::repeatStartUnclosed, n});
}

bool segmentInSong(const Song& song, int first, int last)
{
    return first >= 0 && first <= last && last < barCount(song);
}

void voltaGroups(const Song& song, std::vector<FormFlaw>& out)
{
    for (const VoltaPair& pair : song.voltaPairs) {
        if (pair.endings.empty())
            continue;
        const int first = pair.endings.front().firstBar;
        if (!voltaGroupInSong(song, pair)) {
            out.push_back({FormFault::voltaOutsideTheSong, first});
            continue;
        }
        const VoltaEnding& firstEnding = pair.endings.front();
        if (!isRepeatEnd(barAtIndex(song, firstEnding.lastBar2.value_or(firstEnding.lastBar))))
            out.push_back({FormFault::voltaWithoutRepeatEnd, first});
    }
}

void multiRests(const Song& song, std::vector<FormFlaw>& out)
{
    const int n = barCount(song);
    for (int head = 0; head < n; ++head) {
        const int count = barAtIndex(song, head).multiRestCount.value_or(0);
        if (count < 2)
            continue;
        const std::optional<int> length = multiRestLengthIn(song.bars, head);
        if (length != count)
            out.push_back({FormFault::multiRestPastItsBars, head});
        for (int b = head; b < head + length.value_or(1); ++b) {
            const Bar& bar = barAtIndex(song, b);
            if (!bar.isBlankForMultiRest() || bar.hidden) {
                out.push_back({FormFault::multiRestOverContent, head});
                break;
            }
        }
    }
}

void hiddenBars(const Song& song, std::vector<FormFlaw>& out)
{
    for (int b = 0; b < barCount(song); ++b) {
        const Bar& bar = barAtIndex(song, b);
        if (bar.hidden && !bar.isBlank())
            out.push_back({FormFault::hiddenBarWithContent, b});
    }
}

void restSigns(const Song& song, std::vector<FormFlaw>& out)
{
    const int n = barCount(song);
    for (int head = 0; head < n; ++head) {
        const int length = multiRestLengthIn(song.bars, head).value_or(1);
        if (const std::optional<int> b = signInsideRest(song, head))
            out.push_back({FormFault::signInsideRest, *b});
        head += length - 1;
    }
}

void hiddenSigns(const Song& song, std::vector<FormFlaw>& out)
{
    for (int b = 0; b < barCount(song); ++b) {
        if (barAtIndex(song, b).hidden && carriesFormSign(song, b))
            out.push_back({FormFault::hiddenBarWithSign, b});
    }
}

void insideRests(const Song& song, std::vector<FormFlaw>& out)
{
    const int n = barCount(song);
    for (int head = 0; head < n; ++head) {
        const int length = multiRestLengthIn(song.bars, head).value_or(1);
        // The head's label stands over the slot.
        for (int b = head + 1; b < head + length; ++b) {
            if (barAtIndex(song, b).sectionLabel)
                out.push_back({FormFault::labelInsideRest, b});
        }
        head += length - 1;
    }
}

}  // namespace

std::vector<FormFlaw> formFlaws(const Song& song)
{
    std::vector<FormFlaw> out;
    closingBarlines(song, out);
    repeatStarts(song, out);
    voltaGroups(song, out);
    multiRests(song, out);
    hiddenBars(song, out);
    insideRests(song, out);
    hiddenSigns(song, out);
    restSigns(song, out);
    return out;
}

std::optional<int> signInsideRest(const Song& song, int head)
{
    const std::optional<int> length = multiRestLengthIn(song.bars, head);
    if (!length)
        return std::nullopt;
    const int last = head + *length - 1;
    for (int b = head; b <= last; ++b) {
        const Bar& bar = barAtIndex(song, b);
        const bool after = b > head && (bar.hasTimeSigChange() || bar.segnoMarker || bar.codaMarker || bar.leadingRepeat);
        const bool before = b < last && (bar.endBarline != Barline::normal || bar.jumpInstruction || bar.fineMarker);
        if (after || before)
            return b;
        for (const VoltaPair& pair : song.voltaPairs)
            for (const VoltaEnding& e : pair.endings)
                if ((e.firstBar <= b && b <= e.lastBar) ||
                    (e.hasSecondSegment() && *e.firstBar2 <= b && b <= *e.lastBar2))
                    return b;
    }
    return std::nullopt;
}

bool voltaGroupInSong(const Song& song, const VoltaPair& pair)
{
    std::optional<int> previousEnd;
    for (const VoltaEnding& e : pair.endings) {
        if (!segmentInSong(song, e.firstBar, e.lastBar) || (previousEnd && e.firstBar <= *previousEnd))
            return false;
        if (e.hasSecondSegment() && (*e.firstBar2 <= e.lastBar || !segmentInSong(song, *e.firstBar2, *e.lastBar2)))
            return false;
        previousEnd = e.lastBar2.value_or(e.lastBar);
    }
    return true;
}

bool carriesFormSign(const Song& song, int bar)
{
    const int n = barCount(song);
    if (bar < 0 || bar >= n)
        return false;
    const Bar& b = barAtIndex(song, bar);
    // A time signature rules the bars after it, a label names the section it opens, and an end barline
    // (a repeat's end, a double, the song's closing one) parts what comes before from what follows. A
    // repeat start sign is the bar's it opens (after the last bar, which opens none, the last bar's).
    const bool endSign = b.endBarline != Barline::normal && (b.endBarline != Barline::repeatStart || bar == n - 1);
    if (isRepeatStartAt(song, bar) || endSign || b.segnoMarker || b.codaMarker || b.fineMarker ||
        b.jumpInstruction || b.hasTimeSigChange() || (b.sectionLabel && !b.sectionLabel->isEmpty()))
        return true;
    // A bracket begins and ends over the bars at its segments' ends; the bars between may be hidden.
    for (const VoltaPair& pair : song.voltaPairs) {
        for (const VoltaEnding& e : pair.endings) {
            if (bar == e.firstBar || bar == e.lastBar || bar == e.firstBar2 || bar == e.lastBar2)
                return true;
        }
    }
    return false;
}
