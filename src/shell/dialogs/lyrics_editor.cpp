#include "shell/dialogs/lyrics_editor.h"

#include "i18n/qv_strings.h"
#include "model/song_lines.h"
#include "model/vrn_file.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The raw parts of a text line between its colons; an escaped colon stays in its part.
QStringList splitAtSlotColons(const QString& line)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            part += c;
            part += line.at(++i);
        } else if (c == QLatin1Char(':')) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// The colons of a text line that part it, those not escaped.
int separatorsIn(QStringView line)
{
    int colons = 0;
    bool escaped = false;
    for (const QChar c : line) {
        if (escaped)
            escaped = false;
        else if (c == QLatin1Char('\\'))
            escaped = true;
        else if (c == QLatin1Char(':'))
            ++colons;
    }
    return colons;
}

// The parts of a stretch of one text line that hold more than white space.
int wordedParts(QStringView line)
{
    int n = 0;
    for (const QString& part : splitAtSlotColons(line.toString()))
        if (!part.trimmed().isEmpty())
            ++n;
    return n;
}

// The text lines of a stretch that hold more than white space.
int wordedLines(QStringView text)
{
    int n = 0;
    for (const QStringView line : text.tokenize(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            ++n;
    return n;
}

// A slot keeps the first kLyrics units of its part, trimmed and unescaped. A part of a paste keeps two
// units more of its text, and as much of the white space on either side of it: enough that the slot's
// own cut falls on the same character, whatever the editor holds around the paste.
constexpr qsizetype kPastePartUnits = VrnTextBounds::kLyrics + 2;

// The raw length of the part's first `units` units as its slot reads them (an escape with its
// character as the one unit it stands for), never ending inside an escape or a character.
qsizetype rawLengthOfSlotUnits(QStringView text, qsizetype units)
{
    qsizetype raw = 0;
    qsizetype made = 0;
    while (raw < text.size() && made < units) {
        qsizetype step = 1;
        qsizetype gives = 1;
        if (text.at(raw) == QLatin1Char('\\') && raw + 1 < text.size()) {
            const QChar next = text.at(raw + 1);
            step = 2;
            gives = next == QLatin1Char('\\') || next == QLatin1Char(':') || next == QLatin1Char('n') ? 1 : 2;
        }
        if (text.at(raw + step - 1).isHighSurrogate() && raw + step < text.size() &&
            text.at(raw + step).isLowSurrogate()) {
            ++step;
            ++gives;
        }
        raw += step;
        made += gives;
    }
    return raw;
}

// One part of a paste as the editor keeps it; `escaped` when a backslash before the part takes its
// first character. `textCut` tells whether its text lost its end.
QString lyricsPartKept(QStringView part, bool escaped, bool& textCut)
{
    textCut = false;
    QString out;
    if (escaped && !part.isEmpty()) {
        out += part.at(0);
        part = part.sliced(1);
    }
    qsizetype lead = 0;
    while (lead < part.size() && part.at(lead).isSpace())
        ++lead;
    out += part.first(std::min(lead, kPastePartUnits));
    if (lead == part.size())
        return out;
    qsizetype end = part.size();
    while (part.at(end - 1).isSpace())
        --end;
    const QStringView text = part.sliced(lead, end - lead);
    const qsizetype kept = rawLengthOfSlotUnits(text, kPastePartUnits);
    out += text.first(kept);
    textCut = kept < text.size();
    if (!textCut)
        out += part.sliced(end).first(std::min(part.size() - end, kPastePartUnits));
    return out;
}

// The slot text a part stores, from its raw text in the editor up to its first separator: trimmed,
// unescaped, and counted in code units. The raw text begins where a part begins.
qsizetype storedUnits(QStringView raw)
{
    bool escaped = false;
    qsizetype end = 0;
    for (; end < raw.size(); ++end) {
        const QChar c = raw.at(end);
        // A line break ends the part even after a backslash: the verse is split into lines first.
        if (c == QLatin1Char('\n'))
            break;
        if (escaped)
            escaped = false;
        else if (c == QLatin1Char('\\'))
            escaped = true;
        else if (c == QLatin1Char(':'))
            break;
    }
    return unescapeLyricsSlot(raw.first(end).trimmed().toString()).size();
}

// Where the part that a verse's text ends in stands: its text line, its place in that line, where it
// begins, and whether a backslash at the end takes the next character.
struct PartAtEnd {
    int line = 0;
    int part = 0;
    qsizetype start = 0;
    bool escaped = false;
};

PartAtEnd partAtEnd(QStringView text)
{
    PartAtEnd at;
    at.line = int(text.count(QLatin1Char('\n')));
    at.start = text.lastIndexOf(QLatin1Char('\n')) + 1;
    for (qsizetype i = at.start; i < text.size(); ++i) {
        if (at.escaped) {
            at.escaped = false;
        } else if (text.at(i) == QLatin1Char('\\')) {
            at.escaped = true;
        } else if (text.at(i) == QLatin1Char(':')) {
            ++at.part;
            at.start = i + 1;
        }
    }
    return at;
}

// The places where a piece of an insertion may end: never inside an escape or between the halves of
// a character. The piece's own end is not among them.
std::vector<qsizetype> pieceEnds(QStringView piece, bool escaped)
{
    std::vector<qsizetype> ends{0};
    qsizetype at = 0;
    while (at < piece.size()) {
        qsizetype step = 1;
        if (!escaped && piece.at(at) == QLatin1Char('\\') && at + 1 < piece.size())
            step = 2;
        escaped = false;
        if (piece.at(at + step - 1).isHighSurrogate() && at + step < piece.size() &&
            piece.at(at + step).isLowSurrogate())
            ++step;
        at += step;
        if (at < piece.size())
            ends.push_back(at);
    }
    return ends;
}

// What the editor keeps of one piece of an insertion, between the part's own text before it (`lead`)
// and after it (`trail`): the most of it with which its slot stores the whole part, so that what the
// editor shows is what Apply stores. A piece that ends the insertion with a backslash (`escapesTrail`)
// keeps it: it takes the editor's next character, as in the whole text.
QString lyricsPieceKept(QStringView lead, QStringView piece, bool escaped, QStringView trail, bool escapesTrail,
                        bool& textCut)
{
    const QString tail = escapesTrail ? QStringLiteral("\\") : QString();
    if (escapesTrail)
        piece.chop(1);
    const QString capped = lyricsPartKept(piece, escaped, textCut);
    const auto fits = [&](qsizetype n) {
        QString part;
        part.reserve(lead.size() + n + tail.size() + trail.size());
        part.append(lead).append(QStringView(capped).first(n)).append(tail).append(trail);
        return storedUnits(part) <= VrnTextBounds::kLyrics;
    };
    if (fits(capped.size()))
        return capped + tail;
    const std::vector<qsizetype> ends = pieceEnds(capped, escaped);
    // Longer pieces store more: the longest that fits is found by halving.
    size_t low = 0;
    size_t high = ends.size();
    while (high - low > 1) {
        const size_t mid = (low + high) / 2;
        if (fits(ends[mid]))
            low = mid;
        else
            high = mid;
    }
    if (!QStringView(capped).sliced(ends[low]).trimmed().isEmpty())
        textCut = true;
    return capped.first(ends[low]) + tail;
}

}  // namespace

LyricsSlots lyricsSlotsOf(const Song& song)
{
    LyricsSlots slotList;
    const int lines = lineCount(song);
    for (int line = 0; line < lines; ++line) {
        int count = 0;
        for (int bar : slotHeadsInLine(song, line)) {
            // A hidden bar is not on the sheet and stays blank: it takes no text.
            if (song.bars[size_t(bar)]->multiRestCount.value_or(0) >= 2 || song.bars[size_t(bar)]->hidden)
                continue;
            slotList.bars.push_back(bar);
            ++count;
        }
        slotList.slotsPerLine.push_back(count);
    }
    return slotList;
}

QString verseTextOf(const Bar& bar, int verse)
{
    if (verse == 0)
        return bar.lyrics;
    if (verse >= 1 && size_t(verse - 1) < bar.moreVerses.size())
        return bar.moreVerses[size_t(verse - 1)];
    return QString();
}

LyricsEditorInput lyricsEditorInputOf(const Song& song, const LyricsSlots& slotList)
{
    LyricsEditorInput in;
    for (int v = 0; v < kLyricsVerses; ++v)
        for (int bar : slotList.bars)
            in.verses[size_t(v)].push_back(verseTextOf(*song.bars[size_t(bar)], v));
    in.slotsPerLine = slotList.slotsPerLine;
    in.barsPerLine = song.barsPerLine;
    // Bars under a rest have no slot, and neither has the rest's first bar: any such bar is left out.
    in.hasMultiRestBars = std::any_of(song.bars.begin(), song.bars.end(),
                                      [](const BarPtr& bar) { return bar->multiRestCount.value_or(0) >= 2; });
    return in;
}

std::optional<std::vector<BarPtr>> barsWithLyrics(const Song& song, const LyricsSlots& slotList,
                                                  const LyricsEditorResult& result)
{
    std::vector<BarPtr> bars = song.bars.toVector();
    bool changed = false;
    const size_t verses = std::min(size_t(kLyricsVerses), result.size());
    for (size_t v = 0; v < verses; ++v) {
        const size_t count = std::min(result[v].size(), slotList.bars.size());
        for (size_t j = 0; j < count; ++j) {
            const int b = slotList.bars[j];
            if (b < 0 || size_t(b) >= bars.size())
                continue;
            BarPtr& bar = bars[size_t(b)];
            const QString text = boundedSongText(result[v][j], VrnTextBounds::kLyrics);
            if (verseTextOf(*bar, int(v)) == text)
                continue;
            bar = Bar::withVerse(bar, int(v), text);
            changed = true;
        }
    }
    if (!changed)
        return std::nullopt;
    return bars;
}

QString escapeLyricsSlot(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char(':'))
            out += QStringLiteral("\\:");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QString unescapeLyricsSlot(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\\') && (next == QLatin1Char('\\') || next == QLatin1Char(':'))) {
            out += next;
            ++i;
        } else if (c == QLatin1Char('\\') && next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else {
            // A backslash before anything else is the user's own.
            out += c;
        }
    }
    return out;
}

LyricsEditorModel::LyricsEditorModel(LyricsEditorInput input) : input_(std::move(input)) {}

int LyricsEditorModel::slotCount() const { return int(input_.verses[0].size()); }

int LyricsEditorModel::slotsInLine(int line) const
{
    if (line >= 0 && size_t(line) < input_.slotsPerLine.size() && input_.slotsPerLine[size_t(line)] >= 1)
        return input_.slotsPerLine[size_t(line)];
    // A line always holds a slot: a song without bars per line would otherwise never end a verse.
    return std::max(1, input_.barsPerLine);
}

QString LyricsEditorModel::serializeLyrics(int verse) const
{
    if (verse < 0 || verse >= kLyricsVerses)
        return QString();
    const std::vector<QString>& texts = input_.verses[size_t(verse)];
    if (std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.isEmpty(); }))
        return QString();
    QStringList lines;
    const int count = int(texts.size());
    for (int j = 0, i = 0; j < count; ++i) {
        const int end = std::min(j + slotsInLine(i), count);
        QStringList parts;
        for (int k = j; k < end; ++k)
            parts << escapeLyricsSlot(texts[size_t(k)]);
        lines << parts.join(QStringLiteral(" : "));
        j = end;
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<QString> LyricsEditorModel::parseLyrics(const QString& text) const
{
    const size_t count = size_t(slotCount());
    std::vector<QString> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size() && out.size() < count; ++i) {
        const QStringList parts = splitAtSlotColons(lines[i]);
        const int n = slotsInLine(int(i));
        for (int k = 0; k < n; ++k)
            out.push_back(k < parts.size() ? unescapeLyricsSlot(parts[k].trimmed()) : QString());
    }
    out.resize(count);
    return out;
}

std::vector<QString> LyricsEditorModel::resultFor(int verse, const QString& text) const
{
    std::vector<QString> out = parseLyrics(text);
    if (verse < 0 || verse >= kLyricsVerses)
        return out;
    const std::vector<QString>& opened = input_.verses[size_t(verse)];
    const QStringList before = serializeLyrics(verse).split(QLatin1Char('\n'));
    const QStringList now = text.split(QLatin1Char('\n'));
    size_t first = 0;
    for (qsizetype i = 0; i < now.size() && first < out.size(); ++i) {
        const size_t end = std::min(first + size_t(slotsInLine(int(i))), out.size());
        if (i < before.size() && now[i] == before[i])
            for (size_t j = first; j < end && j < opened.size(); ++j)
                out[j] = opened[j];
        first = end;
    }
    return out;
}

QString LyricsEditorModel::insertionKept(QStringView before, const QString& inserted, QStringView after) const
{
    return insertionKept(before, inserted, after, nullptr);
}

QString LyricsEditorModel::insertionKept(QStringView before, const QString& inserted, QStringView after,
                                         LyricsLeftOut* leftOut) const
{
    LyricsLeftOut ignored;
    LyricsLeftOut& left = leftOut ? *leftOut : ignored;
    const int count = slotCount();
    // Where the insertion point stands: its text line, the part of it and where that part begins,
    // and whether a backslash before it takes the first character inserted.
    const PartAtEnd at = partAtEnd(before);
    const QStringView lead = before.sliced(at.start);
    const qsizetype lineEnd = after.indexOf(QLatin1Char('\n'));
    const QStringView afterLine = lineEnd < 0 ? after : after.first(lineEnd);
    // The parts after the insertion point on its line stay after whatever the insertion's last line
    // brings, and take places of that line's bars.
    const int partsAfter = separatorsIn(afterLine);
    int slotsAbove = 0;
    for (int i = 0; i < at.line && slotsAbove < count; ++i)
        slotsAbove += slotsInLine(i);
    const auto partsInLine = [&](int line, int above) {
        return above >= count ? 0 : std::min(slotsInLine(line), count - above);
    };

    // Each part cut to what its slot stores, counted with the text the part already holds before and
    // after the insertion; a line takes no more parts than it has bars, and the verse no more lines
    // than the song: what Apply would pass over is not taken, so that the editor shows what it stores.
    QString out;
    int ln = at.line;
    int part = at.part;
    bool escaped = at.escaped;
    bool first = true;
    for (qsizetype i = 0; i < inserted.size();) {
        const int bars = partsInLine(ln, slotsAbove);
        if (bars == 0) {
            left.lines += wordedLines(QStringView(inserted).sliced(i));
            break;
        }
        const int room = inserted.indexOf(QLatin1Char('\n'), i) < 0 ? bars - partsAfter : bars;
        // The part runs up to the next colon that is not escaped, or the end of the line.
        qsizetype end = i;
        bool pending = escaped;
        for (; end < inserted.size(); ++end) {
            const QChar c = inserted.at(end);
            if (c == QLatin1Char('\n'))
                break;
            if (pending)
                pending = false;
            else if (c == QLatin1Char('\\'))
                pending = true;
            else if (c == QLatin1Char(':'))
                break;
        }
        const bool last = end == inserted.size();
        bool textCut = false;
        out += lyricsPieceKept(first ? lead : QStringView(), QStringView(inserted).sliced(i, end - i), escaped,
                               last ? afterLine : QStringView(), last && pending, textCut);
        left.shortened = left.shortened || textCut;
        if (last)
            break;
        escaped = false;
        first = false;
        if (inserted.at(end) == QLatin1Char(':')) {
            if (part + 1 < room) {
                out += QLatin1Char(':');
                ++part;
                i = end + 1;
                continue;
            }
            // The line's bars are taken: the rest of this line of the insertion goes.
            const qsizetype rest = end + 1;
            end = inserted.indexOf(QLatin1Char('\n'), end);
            left.bars += wordedParts(QStringView(inserted).sliced(rest, (end < 0 ? inserted.size() : end) - rest));
            if (end < 0)
                break;
        }
        // A line break opens the verse's next line, which then holds what follows on this one; past
        // the verse's last line it opens only an empty one: it ends the insertion, and nothing moves
        // onto it.
        const int nextAbove = slotsAbove + slotsInLine(ln);
        const int nextBars = partsInLine(ln + 1, nextAbove);
        const bool opensTheLastLine = inserted.indexOf(QLatin1Char('\n'), end + 1) < 0;
        if (nextBars == 0 ? end + 1 < inserted.size() || !afterLine.trimmed().isEmpty()
                          : opensTheLastLine && partsAfter + 1 > nextBars) {
            // Past the verse's last line the rest has no line; before it, the line it would open has
            // no bars for it and the parts it would carry along.
            const QStringView rest = QStringView(inserted).sliced(end + 1);
            if (nextBars == 0)
                left.lines += wordedLines(rest);
            else
                left.bars += wordedParts(rest);
            break;
        }
        out += QLatin1Char('\n');
        slotsAbove = nextAbove;
        ++ln;
        part = 0;
        i = end + 1;
    }
    return out;
}

std::optional<QString> LyricsEditorModel::replacementKept(QStringView before, const QString& inserted,
                                                         QStringView after) const
{
    const QString kept = insertionKept(before, inserted, after);
    // Only the parts at the two ends of what is kept can hold more than what was there: the part that
    // runs on from `before` and the one that runs on into `after`. Every part between is a part of the
    // insertion, which was cut to its slot.
    const qsizetype lineEnd = after.indexOf(QLatin1Char('\n'));
    QString joined = before.sliced(partAtEnd(before).start).toString();
    const qsizetype seam = joined.size() + kept.size();
    joined.append(kept).append(lineEnd < 0 ? after : after.first(lineEnd));
    const qsizetype lastStart = partAtEnd(QStringView(joined).first(seam)).start;
    if (storedUnits(joined) > VrnTextBounds::kLyrics ||
        storedUnits(QStringView(joined).sliced(lastStart)) > VrnTextBounds::kLyrics)
        return std::nullopt;
    if (!partsStayInBars(before, kept, after))
        return std::nullopt;
    return kept;
}

LyricsLeftOut LyricsEditorModel::pasteLeftOut(QStringView before, const QString& inserted, QStringView after) const
{
    LyricsLeftOut left;
    if (!replacementKept(before, inserted, after)) {
        left.all = !inserted.trimmed().isEmpty();
        return left;
    }
    insertionKept(before, inserted, after, &left);
    return left;
}

QString lyricsLeftOutText(const LyricsLeftOut& left, const QvStrings& s)
{
    if (left.all)
        return s.lyricsPasteNotTaken();
    QStringList sentences;
    if (left.bars > 0)
        sentences << s.lyricsPasteBarsLeftOut(left.bars);
    if (left.lines > 0)
        sentences << s.lyricsPasteLinesLeftOut(left.lines);
    if (left.shortened)
        sentences << s.lyricsPasteShortened();
    return sentences.join(QLatin1Char(' '));
}

bool LyricsEditorModel::partsStayInBars(QStringView before, const QString& kept, QStringView after) const
{
    const int count = slotCount();
    const qsizetype keptBreak = kept.lastIndexOf(QLatin1Char('\n'));
    int line = int(before.count(QLatin1Char('\n')) + kept.count(QLatin1Char('\n')));
    int above = 0;
    for (int i = 0; i < line && above < count; ++i)
        above += slotsInLine(i);
    const auto barsOf = [&](int l, int slotsAbove) {
        return slotsAbove >= count ? 0 : std::min(slotsInLine(l), count - slotsAbove);
    };
    // The line the edit ends on holds no more parts than its bars, whatever they hold: the field takes
    // no colon and no join that would make more. Past the verse's last line it stays empty.
    const qsizetype afterBreak = after.indexOf(QLatin1Char('\n'));
    QString ending = keptBreak >= 0 ? kept.sliced(keptBreak + 1)
                                    : before.sliced(before.lastIndexOf(QLatin1Char('\n')) + 1).toString() + kept;
    ending += afterBreak < 0 ? after : after.first(afterBreak);
    const int endingBars = barsOf(line, above);
    if (endingBars == 0 ? !ending.trimmed().isEmpty() : separatorsIn(ending) + 1 > endingBars)
        return false;
    // The lines after it move with the edit's line breaks: none of their words may move past the bars.
    if (afterBreak < 0)
        return true;
    const QStringView rest = after.sliced(afterBreak + 1);
    for (qsizetype start = 0; start <= rest.size();) {
        above += slotsInLine(line);
        ++line;
        const qsizetype stop = rest.indexOf(QLatin1Char('\n'), start);
        const QStringView text = rest.sliced(start, (stop < 0 ? rest.size() : stop) - start);
        const QStringList parts = splitAtSlotColons(text.toString());
        const int bars = barsOf(line, above);
        for (qsizetype k = bars; k < parts.size(); ++k)
            if (!parts[k].trimmed().isEmpty())
                return false;
        if (stop < 0)
            break;
        start = stop + 1;
    }
    return true;
}

std::pair<int, int> LyricsEditorModel::cursorPosition(const QString& text, qsizetype offset) const
{
    const qsizetype p = std::clamp<qsizetype>(offset, 0, text.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < p; ++i)
        if (text.at(i) == QLatin1Char('\n')) {
            ++line;
            lineStart = i + 1;
        }
    int bar = 1;
    for (qsizetype i = lineStart; i < p; ++i) {
        if (text.at(i) == QLatin1Char('\\')) {
            ++i;  // an escaped character separates nothing
            continue;
        }
        if (text.at(i) == QLatin1Char(':'))
            ++bar;
    }
    return {line, std::clamp(bar, 1, slotsInLine(line - 1))};
}
