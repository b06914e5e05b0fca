#pragma once

#include "model/song.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The lyrics of the whole song as the lyrics editor shows them: per verse one text, one text line per
// line of the sheet, the bars (slots) of a line separated by " : ". Widget-free: the dialog view and
// the sheet both work through this.

inline constexpr int kLyricsVerses = 4;

// The bars the editor lists, in line order: per line the bars the sheet shows, that is the bars
// neither hidden nor under a multi-bar rest (a rest's first bar stands for it only when it is a plain
// bar), and how many each line has.
struct LyricsSlots {
    std::vector<int> bars;
    std::vector<int> slotsPerLine;
};
LyricsSlots lyricsSlotsOf(const Song& song);

// What the editor opens with.
struct LyricsEditorInput {
    // Per verse, the text of every slot in slot order.
    std::array<std::vector<QString>, kLyricsVerses> verses;
    std::vector<int> slotsPerLine;
    // The slot count of a line without an entry (or an entry of 0).
    int barsPerLine = 4;
    // Some bars have no slot: the editor says why.
    bool hasMultiRestBars = false;
};
LyricsEditorInput lyricsEditorInputOf(const Song& song, const LyricsSlots& slotList);

// Per verse, the slot texts the editor hands back on Apply.
using LyricsEditorResult = std::vector<std::vector<QString>>;

// The bar's text of verse v (0 … 3): the lyrics, or an entry of the further verses; empty beyond.
QString verseTextOf(const Bar& bar, int verse);

// The song's bars with the returned texts written into their slots; none when no text changed.
std::optional<std::vector<BarPtr>> barsWithLyrics(const Song& song, const LyricsSlots& slotList,
                                                  const LyricsEditorResult& result);

// A slot's text in the editor: a colon, a line break and a backslash inside a text are written
// "\:", "\n" and "\\", so that lyrics that came with a song file or MusicXML keep them.
QString escapeLyricsSlot(const QString& text);
QString unescapeLyricsSlot(const QString& text);

class QvStrings;

// What a paste into a verse leaves out, so that the editor can say so: the parts with words that
// found no bar on their line, the lines with words past the verse's last line, whether a part was
// shortened to what its bar stores, or, when the editor takes nothing of it, that.
struct LyricsLeftOut {
    int bars = 0;
    int lines = 0;
    bool shortened = false;
    bool all = false;
    bool any() const { return bars > 0 || lines > 0 || shortened || all; }
    friend bool operator==(const LyricsLeftOut&, const LyricsLeftOut&) = default;
};
// The sentences that say it, in the interface language; empty when nothing was left out.
QString lyricsLeftOutText(const LyricsLeftOut& left, const QvStrings& strings);

// The editor's reading and writing of the verse texts.
class LyricsEditorModel {
public:
    explicit LyricsEditorModel(LyricsEditorInput input);

    const LyricsEditorInput& input() const { return input_; }
    // The number of slot texts of the first verse.
    int slotCount() const;
    // The slots of text line i: the line's entry when 1 or more, else the bars per line (at least 1).
    int slotsInLine(int line) const;
    // The verse as opened, in the text format; empty when all its slots are.
    QString serializeLyrics(int verse) const;
    // Exactly slotCount() slot texts: each text line gives its slots' parts (trimmed, missing ones
    // empty, extra ones dropped), the rest stays empty.
    std::vector<QString> parseLyrics(const QString& text) const;
    // The slot texts to hand back for the verse's edited text: a text line that is still as it was
    // opened gives back the slots' texts exactly as they were (spaces around a text included).
    std::vector<QString> resultFor(int verse, const QString& text) const;
    // The text line (from 1) and the slot within it (from 1, at most the line's slot count) at the
    // offset of the text.
    std::pair<int, int> cursorPosition(const QString& text, qsizetype offset) const;
    // What the editor keeps of a text typed, pasted or dropped between `before` and `after`, the
    // verse's text on either side of the insertion, so that what the editor shows is what Apply
    // stores: each part no more than its slot stores, counted with the text the part holds already; a
    // line no more parts than its bars, counted with the parts after the insertion on its last line
    // (a colon past them, and the rest of that line of the text, is not taken); no text past the
    // verse's last line (a line break there opens at most one empty line), and no line break that would
    // carry the parts after it onto a line with fewer bars. So a paste of megabytes is never laid out.
    QString insertionKept(QStringView before, const QString& inserted, QStringView after = {}) const;
    // What the editor keeps of an edit that puts a text in place of the stretch between `before` and
    // `after` (nothing, for a removal): what insertionKept keeps of the text; none when the editor takes
    // no part of the edit, because the text on either side would join into a part longer than its slot
    // stores however little of the text were kept, or into a line of more parts than its bars, or
    // because the lines after it would move words past the bars of the lines they come to. A colon or a
    // line break taken away between two parts that together hold more than a slot stores is therefore
    // not taken away.
    std::optional<QString> replacementKept(QStringView before, const QString& inserted, QStringView after) const;
    // What the editor leaves out of a text pasted (or dropped) between `before` and `after`, as
    // replacementKept cuts it: only words count, never the white space or the empty parts around them.
    LyricsLeftOut pasteLeftOut(QStringView before, const QString& inserted, QStringView after) const;

private:
    QString insertionKept(QStringView before, const QString& inserted, QStringView after, LyricsLeftOut* leftOut) const;
    // Whether the verse's text before + kept + after keeps every part where Apply stores it: the line
    // the edit ends on holds no more parts than its bars, and no later line a word past its bars.
    bool partsStayInBars(QStringView before, const QString& kept, QStringView after) const;

    LyricsEditorInput input_;
};
