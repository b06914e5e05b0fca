/*
 * Converts the song's enums to and from text, keeps the per-line chord-note overrides, and derives
 * edited songs. Each enum's name, debug text and parser read one shared table from enum_names. The
 * overrides live in a list that holds the order and a map that finds a line's place in it. Edits
 * go through copyWith, which leaves the source song unchanged.
 */
#include "model/song.h"

#include "model/enum_names.h"
#include "model/patch_fields.h"

namespace en = enum_names;

QString valueName(SongFeel value) { return en::qNameOf(en::kSongFeel, value); }
QString valueName(Clef value) { return en::qNameOf(en::kClef, value); }
QString valueName(ChordStyle value) { return en::qNameOf(en::kChordStyle, value); }
QString debugText(SongFeel value) { return en::qDebugTextOf(en::kSongFeel, value); }
QString debugText(Clef value) { return en::qDebugTextOf(en::kClef, value); }
QString debugText(ChordStyle value) { return en::qDebugTextOf(en::kChordStyle, value); }

std::optional<SongFeel> songFeelFromName(const QString& name)
{
    return en::fromQName<SongFeel>(en::kSongFeel, name);
}
std::optional<Clef> clefFromName(const QString& name)
{
    return en::fromQName<Clef>(en::kClef, name);
}
std::optional<ChordStyle> chordStyleFromName(const QString& name)
{
    return en::fromQName<ChordStyle>(en::kChordStyle, name);
}

// Going through set lets a repeated line keep its first place and take its last mode.
LineAutoChordNotes::LineAutoChordNotes(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries) {
        set(entry.first, entry.second);
    }
}

void LineAutoChordNotes::set(int line, AutoChordNotesMode mode)
{
    const auto [position, added] = positions_.try_emplace(line, entries_.size());
    if (added) {
        entries_.emplace_back(line, mode);
    } else {
        entries_[position->second].second = mode;
    }
}

std::optional<AutoChordNotesMode> LineAutoChordNotes::find(int line) const
{
    const auto position = positions_.find(line);
    if (position == positions_.end()) {
        // No override is distinct from a stored mode of none.
        return std::nullopt;
    }
    return entries_[position->second].second;
}


Song Song::copyWith(const Patch& patch) const
{
    // The copy starts with an empty derived line index; a field without a take line below keeps
    // this song's value.
    Song result = *this;
    take(result.title, patch.title);
    take(result.composer, patch.composer);
    take(result.tempoBpm, patch.tempoBpm);
    take(result.playStyle, patch.playStyle);
    take(result.feel, patch.feel);
    take(result.timeSigNumerator, patch.timeSigNumerator);
    take(result.timeSigDenominator, patch.timeSigDenominator);
    take(result.keySigSharps, patch.keySigSharps);
    take(result.keySigFlats, patch.keySigFlats);
    take(result.keyName, patch.keyName);
    take(result.clef, patch.clef);
    take(result.bars, patch.bars);
    take(result.barsPerLine, patch.barsPerLine);
    take(result.manualLineBreaks, patch.manualLineBreaks);
    take(result.voltaPairs, patch.voltaPairs);
    take(result.freeTexts, patch.freeTexts);
    take(result.autoChordNotesMode, patch.autoChordNotesMode);
    take(result.transpose, patch.transpose);
    return result;
}

std::shared_ptr<const Bar> Song::barAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= bars.size()) {
        return nullptr;
    }
    return bars[static_cast<size_t>(index)];
}
