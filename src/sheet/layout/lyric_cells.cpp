#include "sheet/layout/lyric_cells.h"

#include "model/song.h"
#include "sheet/layout/sheet_layout.h"

#include <algorithm>

namespace lyric_cells {

namespace {

QString verseText(const Bar& bar, int verse)
{
    if (verse == 0)
        return bar.lyrics;
    const size_t k = size_t(verse - 1);
    return k < bar.moreVerses.size() ? bar.moreVerses[k] : QString();
}

}  // namespace

std::vector<RowFit> fitRow(const std::vector<RowText>& texts, double end, double least, double leastScale)
{
    // From the last text to the first: a text set narrower begins its ink nearer its place.
    std::vector<RowFit> out(texts.size());
    for (size_t i = texts.size(); i-- > 0;) {
        const bool last = i + 1 == texts.size();
        // The room ends 4 before the next text's place (whose text starts 4 into it) or the row's end.
        const double roomEnd = (last ? end : texts[i + 1].left) - kInset;
        RowFit fit{.x = texts[i].left + kInset, .width = texts[i].natural, .squeeze = 1.0};
        const double room = roomEnd - fit.x;
        if (fit.width > room && fit.width > 0.0) {
            fit.squeeze = std::max(least, std::max(0.0, room) / fit.width);
            fit.width *= fit.squeeze;
            // At its least a text may run on into the room the next one keeps before its text, but a
            // text that would come close to that text's ink is set smaller.
            const double reach =
                last ? room
                     : out[i + 1].x + texts[i + 1].inkLeft * out[i + 1].squeeze * out[i + 1].scale - kLeastGap - fit.x;
            if (fit.width > reach) {
                fit.scale = std::min(1.0, std::max(leastScale, std::max(0.0, reach) / fit.width));
                fit.width *= fit.scale;
            }
        }
        out[i] = fit;
    }
    return out;
}

std::vector<Cell> set(const std::vector<Slot>& bars, double end, const TextStyle& style, const TextMetrics& metrics)
{
    std::vector<Cell> out;
    size_t verses = 0;
    for (const Slot& slot : bars)
        verses = std::max(verses, slot.verses.size());
    for (size_t k = 0; k < verses; ++k) {
        // A verse's texts run on over the bars that sing nothing in it.
        std::vector<const Slot*> sung;
        std::vector<RowText> row;
        for (const Slot& slot : bars)
            if (k < slot.verses.size() && !slot.verses[k].isEmpty()) {
                sung.push_back(&slot);
                row.push_back(RowText{slot.left, metrics.width(slot.verses[k], style)});
            }
        const std::vector<RowFit> fits = fitRow(row, end);
        for (size_t i = 0; i < sung.size(); ++i)
            out.push_back(Cell{.local = sung[i]->local,
                               .verse = int(k),
                               .text = sung[i]->verses[k],
                               .x = fits[i].x,
                               .width = fits[i].width,
                               .squeeze = fits[i].squeeze});
    }
    return out;
}

std::vector<Cell> ofLine(const SheetLayout& layout, const LineGeometry& line, const TextMetrics& metrics)
{
    const int verses = line.lyricsHeight > 0.0 ? line.verseCount : 0;
    if (verses <= 0 || line.barCount <= 0 || line.barLefts.size() < size_t(line.barCount) + 1)
        return {};
    const Song& song = layout.song();
    // A verse is numbered when some plain bar of the line sings it.
    std::vector<bool> sung(size_t(verses), false);
    for (int i = 0; i < line.barCount; ++i)
        if (layout.bar(line.firstBar + i)->slotSpan == 1)
            for (int k = 0; k < verses; ++k)
                sung[size_t(k)] = sung[size_t(k)] || !verseText(*song.barAt(line.firstBar + i), k).isEmpty();
    std::vector<Slot> bars;
    for (int i = 0; i < line.barCount; ++i) {
        const int span = layout.bar(line.firstBar + i)->slotSpan;
        if (span == 0)
            continue;
        Slot slot{.local = i, .left = line.barLefts[size_t(i)], .verses = {}};
        for (int k = 0; k < verses; ++k) {
            QString text = span == 1 ? verseText(*song.barAt(line.firstBar + i), k) : QString();
            if (bars.empty() && verses >= 2 && sung[size_t(k)])
                text = QString::number(k + 1) + QStringLiteral(". ") + text;
            slot.verses.push_back(std::move(text));
        }
        bars.push_back(std::move(slot));
    }
    return set(bars, line.barLefts.back(), layout.lyricsTextStyle(), metrics);
}

}  // namespace lyric_cells
