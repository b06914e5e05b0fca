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

std::vector<Cell> set(const std::vector<Slot>& bars, double end, const TextStyle& style, const TextMetrics& metrics)
{
    std::vector<Cell> out;
    size_t verses = 0;
    for (const Slot& slot : bars)
        verses = std::max(verses, slot.verses.size());
    for (size_t k = 0; k < verses; ++k) {
        for (size_t i = 0; i < bars.size(); ++i) {
            const Slot& slot = bars[i];
            if (k >= slot.verses.size() || slot.verses[k].isEmpty())
                continue;
            // The room runs to the next text of this verse, over bars that sing nothing in it, and
            // ends 4 before the next text's bar (whose text starts 4 into it) or the line's end.
            double roomEnd = end - kInset;
            for (size_t j = i + 1; j < bars.size(); ++j)
                if (k < bars[j].verses.size() && !bars[j].verses[k].isEmpty()) {
                    roomEnd = bars[j].left - kInset;
                    break;
                }
            Cell cell{.local = slot.local, .verse = int(k), .text = slot.verses[k], .x = slot.left + kInset};
            const double natural = metrics.width(cell.text, style);
            const double room = roomEnd - cell.x;
            cell.width = natural;
            if (natural > room && natural > 0.0) {
                cell.squeeze = std::max(0.0, room) / natural;
                cell.width = natural * cell.squeeze;
            }
            out.push_back(std::move(cell));
        }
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
