/*
 * Keeps free texts tied to the bars and chords they belong to. A chord and its text block share
 * one id, and finding a block's chord means searching the bars for that id; the block's own bar
 * and beat link serves when no chord has it. Pasting gives copied chords fresh ids and blocks,
 * then drops blocks whose chord is gone. Inserting and deleting bars adjust just the bar links in
 * the texts, so the caller has to change the bars itself.
 */
#include "model/linked_texts.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Over the song's list of bars or one being built.
template <typename Bars>
std::optional<CtChordRef> findCtChordIn(const Bars& bars, const QString& id)
{
    for (size_t b = 0; b < bars.size(); ++b) {
        const std::vector<ChordBar>& chords = bars[b]->chordBars;
        for (size_t c = 0; c < chords.size(); ++c) {
            if (chords[c].ctId && *chords[c].ctId == id) {
                return CtChordRef{static_cast<int>(b), chords[c].startBeat, static_cast<int>(c)};
            }
        }
    }
    return std::nullopt;
}

bool textIdTaken(const std::vector<FreeTextAnnotation>& texts, const QString& id)
{
    return std::any_of(texts.begin(), texts.end(), [&id](const FreeTextAnnotation& t) { return t.id == id; });
}

// Texts and chords are both searched, because an id may survive on one side alone: a block whose
// chord is gone, or a chord without a block.
template <typename Bars>
QString freeCtId(const Bars& bars, const std::vector<FreeTextAnnotation>& texts, std::int64_t startCounter, std::int64_t micros)
{
    const QString prefix = QString::number(micros) + QStringLiteral("_ct");
    // Each candidate is taken by at most one text or chord, so the walk ends.
    for (std::int64_t k = startCounter;; ++k) {
        const QString candidate = prefix + QString::number(k);
        if (!textIdTaken(texts, candidate) && !findCtChordIn(bars, candidate)) {
            return candidate;
        }
    }
}

// The system clock can be set back, so an id is unique through the search in freeCtId, not through
// the time in it.
std::int64_t nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

template <typename Bars>
QSet<QString> ctIdsOf(const Bars& bars)
{
    QSet<QString> ids;
    for (const BarPtr& bar : bars) {
        for (const ChordBar& chord : bar->chordBars) {
            if (chord.ctId) {
                ids.insert(*chord.ctId);
            }
        }
    }
    return ids;
}

}  // namespace

QString newCtId(const Song& song, int startCounter)
{
    return newCtIdAt(song, startCounter, nowMicros());
}

QString newCtIdAt(const Song& song, int startCounter, std::int64_t microsSinceEpoch)
{
    return freeCtId(song.bars, song.freeTexts, startCounter, microsSinceEpoch);
}

std::optional<CtChordRef> findCtChord(const Song& song, const QString& id)
{
    return findCtChordIn(song.bars, id);
}

bool chordHasCtBox(const Song& song, int bar, const ChordBar& chord)
{
    if (chord.ctId && textIdTaken(song.freeTexts, *chord.ctId)) {
        return true;
    }
    // No block has the chord's id, so look for an orphan at its place. A text without a bar link
    // compares unequal to any bar and is skipped.
    for (const FreeTextAnnotation& text : song.freeTexts) {
        if (!text.isChordTextblock || text.linkedBarIdx != bar) {
            continue;
        }
        // A missing beat counts as 0. A block whose id some chord carries belongs to that chord
        // and doesn't count here, even on the same beat.
        if (std::abs(text.linkedBeatPos.value_or(0.0) - chord.startBeat) < 0.001 && !findCtChord(song, text.id)) {
            return true;
        }
    }
    return false;
}

std::optional<TextAnchor> textAnchor(const Song& song, const FreeTextAnnotation& text)
{
    // The chord's present place goes before the stored link, so a block follows its chord even
    // where the link names another bar or beat.
    if (text.isChordTextblock) {
        if (const std::optional<CtChordRef> chord = findCtChord(song, text.id)) {
            return TextAnchor{chord->barIdx, chord->beat};
        }
    }
    if (!text.linkedBarIdx) {
        return std::nullopt;
    }
    return TextAnchor{*text.linkedBarIdx, text.linkedBeatPos.value_or(0.0)};
}

Song restoreLinkedChord(const Song& song, const FreeTextAnnotation& block)
{
    // Bars are held through shared pointers, so the chord list is copied, changed and put into a
    // new bar; the song passed in keeps its own.
    const auto withChord = [&song](int bar, int chord, const ChordBar& changed) {
        Song out = song;
        std::vector<ChordBar> chords = song.bars[static_cast<size_t>(bar)]->chordBars;
        chords[static_cast<size_t>(chord)] = changed;
        out.bars.set(static_cast<size_t>(bar), song.bars[static_cast<size_t>(bar)]->copyShared({.chordBars = std::move(chords)}));
        return out;
    };
    if (const std::optional<CtChordRef> own = findCtChord(song, block.id)) {
        const ChordBar& c = song.bars[static_cast<size_t>(own->barIdx)]->chordBars[static_cast<size_t>(own->chordIdx)];
        return withChord(own->barIdx, own->chordIdx, c.copyWith({.hideInPrintMode = false, .clearCtId = true}));
    }
    // The stored link may point outside the song, so it is checked before it is used as an index.
    // A link without a beat restores nothing here, whereas textAnchor reads it as beat 0.
    if (!block.linkedBarIdx || !block.linkedBeatPos || *block.linkedBarIdx < 0
        || *block.linkedBarIdx >= static_cast<int>(song.bars.size())) {
        return song;
    }
    const std::vector<ChordBar>& chords = song.bars[static_cast<size_t>(*block.linkedBarIdx)]->chordBars;
    for (size_t c = 0; c < chords.size(); ++c) {
        if (std::abs(chords[c].startBeat - *block.linkedBeatPos) < 0.001) {
            return withChord(*block.linkedBarIdx, static_cast<int>(c), chords[c].copyWith({.hideInPrintMode = false}));
        }
    }
    return song;
}

std::pair<std::vector<BarPtr>, std::vector<FreeTextAnnotation>> ctLinksAfterPaste(
    const std::vector<BarPtr>& newBars, const std::vector<int>& pastedIndices, const Song& oldSong)
{
    std::vector<BarPtr> bars = newBars;
    std::vector<FreeTextAnnotation> texts = oldSong.freeTexts;
    std::int64_t counter = 0;
    const int barCount = static_cast<int>(bars.size());

    // Indices should not repeat: on a second visit the chord would already have its fresh id, get
    // another one, and leave the first new block behind without a chord.
    for (const int a : pastedIndices) {
        if (a < 0 || a >= barCount) {
            continue;
        }
        BarPtr& bar = bars[static_cast<size_t>(a)];
        // A working copy: the bar itself is replaced after its last chord, so until then a search
        // of the bars still sees the old ids.
        std::vector<ChordBar> chords = bar->chordBars;
        bool changed = false;
        for (ChordBar& chord : chords) {
            if (!chord.ctId) {
                continue;
            }
            // Copied before the chord is overwritten, as the source block is found by the old id.
            const QString oldId = *chord.ctId;
            const QString freshId = freeCtId(bars, texts, counter, nowMicros());
            // The blocks made so far are among the working texts, so the next id skips their ids.
            chord = chord.copyWith({.ctId = freshId});
            changed = true;

            // Searched in the old song's texts, not in the working list: that list grows below,
            // which could invalidate the iterator.
            const auto source = std::find_if(oldSong.freeTexts.begin(), oldSong.freeTexts.end(),
                                             [&oldId](const FreeTextAnnotation& t) { return t.id == oldId; });
            const bool hasSource = source != oldSong.freeTexts.end();
            FreeTextAnnotation block;
            block.id = freshId;
            block.position = Offset{0.0, 0.0};
            block.text = hasSource ? source->text : chord.chord;
            block.size = hasSource ? source->size : FreeTextSize::medium;
            block.linkedBarIdx = a;
            block.linkedBeatPos = chord.startBeat;
            block.linkedOffset = hasSource ? source->linkedOffset : std::nullopt;
            block.isChordTextblock = true;
            texts.push_back(std::move(block));
            ++counter;
        }
        if (changed) {
            bar = bar->copyShared({.chordBars = std::move(chords)});
        }
    }

    // A block goes when its id was on a chord before and is on none now. If a chord with id X is
    // copied from bar 2 over one with id Y in bar 5, the copy has a fresh id, X remains in bar 2
    // and keeps its block, and Y's block is removed. Blocks that had no chord before the paste
    // stay.
    const QSet<QString> oldIds = ctIdsOf(oldSong.bars);
    const QSet<QString> newIds = ctIdsOf(bars);
    std::erase_if(texts, [&](const FreeTextAnnotation& t) {
        return t.isChordTextblock && oldIds.contains(t.id) && !newIds.contains(t.id);
    });
    return {std::move(bars), std::move(texts)};
}

std::vector<FreeTextAnnotation> shiftLinkedTextsForInsert(const std::vector<FreeTextAnnotation>& texts, int position,
                                                          int count)
{
    if (count < 1) {
        return texts;
    }
    std::vector<FreeTextAnnotation> result;
    result.reserve(texts.size());
    for (const FreeTextAnnotation& text : texts) {
        // A link to the insert position itself moves too, since the new bars go in front of that
        // bar: with position 4 and count 2, 4 becomes 6 and 3 stays.
        if (text.linkedBarIdx && *text.linkedBarIdx >= position) {
            result.push_back(text.copyWith({.linkedBarIdx = *text.linkedBarIdx + count}));
        } else {
            result.push_back(text);
        }
    }
    return result;
}

std::vector<FreeTextAnnotation> shiftLinkedTextsForDelete(const std::vector<FreeTextAnnotation>& texts, int first,
                                                          int last, int barCountAfter)
{
    // Both ends are included, and the wide type keeps the subtraction from overflowing. Deleting
    // bars 2 to 4 gives width 3, so a link to bar 6 becomes 3.
    const std::int64_t width = static_cast<std::int64_t>(last) - first + 1;
    if (width <= 0) {
        return texts;
    }
    std::vector<FreeTextAnnotation> result;
    result.reserve(texts.size());
    for (const FreeTextAnnotation& text : texts) {
        if (!text.linkedBarIdx || *text.linkedBarIdx < first) {
            result.push_back(text);
        } else if (*text.linkedBarIdx > last) {
            result.push_back(text.copyWith({.linkedBarIdx = static_cast<int>(*text.linkedBarIdx - width)}));
        } else if (!text.isChordTextblock) {
            // If the deletion reached the end, first is no longer a bar: with first 5 and 5 bars
            // left the target is 4. With no bars left it would be -1, which the next line raises
            // to 0.
            const int target = first < barCountAfter ? first : barCountAfter - 1;
            result.push_back(text.copyWith({.linkedBarIdx = std::max(target, 0)}));
        }
    }
    return result;
}
