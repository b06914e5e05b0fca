#pragma once

#include "model/bar.h"
#include "model/bar_list.h"
#include "model/free_text.h"
#include "model/volta.h"

#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// How eighths are played.
enum class SongFeel { none, swing, straight };
enum class Clef { violin, bass };
// Chord style stored with the song; carried through copies and files only.
enum class ChordStyle { balken, slashFree, slashRhythmic };

QString valueName(SongFeel value);
QString valueName(Clef value);
QString valueName(ChordStyle value);
QString debugText(SongFeel value);
QString debugText(Clef value);
QString debugText(ChordStyle value);
std::optional<SongFeel> songFeelFromName(const QString& name);
std::optional<Clef> clefFromName(const QString& name);
std::optional<ChordStyle> chordStyleFromName(const QString& name);

// Per-line overrides of the song's automatic chord notes, in insertion order; each line index at
// most once (setting an index again replaces its value in place).
class LineAutoChordNotes {
public:
    using Entry = std::pair<int, AutoChordNotesMode>;

    LineAutoChordNotes() = default;
    LineAutoChordNotes(std::initializer_list<Entry> entries);

    void set(int line, AutoChordNotesMode mode);
    std::optional<AutoChordNotesMode> find(int line) const;

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    friend bool operator==(const LineAutoChordNotes& a, const LineAutoChordNotes& b)
    {
        return a.entries_ == b.entries_;
    }

private:
    std::vector<Entry> entries_{};
    // Line index -> position in entries_: a file may hold any number of entries, and every bar asks.
    std::unordered_map<int, size_t> positions_{};
};

struct SongLineIndex;

// Work derived from one song object and kept with it (the line layout index of model/song_lines).
// A copied, moved or assigned song starts without it, so no song ever answers with work done for
// another; the work goes when its song goes.
class SongDerivedWork {
public:
    SongDerivedWork() = default;
    SongDerivedWork(const SongDerivedWork&) noexcept {}
    SongDerivedWork(SongDerivedWork&&) noexcept {}
    SongDerivedWork& operator=(const SongDerivedWork&) noexcept
    {
        lineIndex.reset();
        return *this;
    }
    SongDerivedWork& operator=(SongDerivedWork&&) noexcept
    {
        lineIndex.reset();
        return *this;
    }
    ~SongDerivedWork() = default;

    mutable std::shared_ptr<const SongLineIndex> lineIndex{};
};

// The song document. Immutable once shared: edits build a new song through copyWith; a changed bar is
// a new Bar object while every other bar stays the same object. Songs have no value equality.
struct Song {
    QString title{};
    QString composer{};
    int tempoBpm = 120;
    QString playStyle{};
    SongFeel feel = SongFeel::none;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    int keySigSharps = 0;
    int keySigFlats = 0;
    QString keyName = QStringLiteral("C-Dur");
    Clef clef = Clef::violin;
    BarList bars{};
    int barsPerLine = 4;
    std::optional<int> firstLineBarsPerLine{};  // set only when a song is built whole
    bool manualLineBreaks = false;
    SongModus modus = SongModus::modeA;
    ChordStyle style = ChordStyle::balken;
    std::vector<VoltaPair> voltaPairs{};
    std::vector<FreeTextAnnotation> freeTexts{};
    AutoChordNotesMode autoChordNotesMode = AutoChordNotesMode::none;
    LineAutoChordNotes lineAutoChordNotes{};  // set only when a song is built whole
    int transpose = 0;  // semitones the song currently carries against the song as entered
    SongDerivedWork derived{};  // not part of the document: see SongDerivedWork

    // firstLineBarsPerLine, modus, style and lineAutoChordNotes cannot be changed by a copy.
    struct Patch {
        std::optional<QString> title{};
        std::optional<QString> composer{};
        std::optional<int> tempoBpm{};
        std::optional<QString> playStyle{};
        std::optional<SongFeel> feel{};
        std::optional<int> timeSigNumerator{};
        std::optional<int> timeSigDenominator{};
        std::optional<int> keySigSharps{};
        std::optional<int> keySigFlats{};
        std::optional<QString> keyName{};
        std::optional<Clef> clef{};
        std::optional<BarList> bars{};
        std::optional<int> barsPerLine{};
        std::optional<bool> manualLineBreaks{};
        std::optional<std::vector<VoltaPair>> voltaPairs{};
        std::optional<std::vector<FreeTextAnnotation>> freeTexts{};
        std::optional<AutoChordNotesMode> autoChordNotesMode{};
        std::optional<int> transpose{};
    };

    Song copyWith(const Patch& patch) const;

    // The bar at index, or null when the index is outside the song.
    std::shared_ptr<const Bar> barAt(int index) const;
};

using SongPtr = std::shared_ptr<const Song>;

inline int barCount(const Song& song)
{
    return static_cast<int>(song.bars.size());
}

inline bool inSong(const Song& song, int bar)
{
    return bar >= 0 && bar < barCount(song);
}

// For indexes already checked against the song.
inline const Bar& barAtIndex(const Song& song, int i)
{
    return *song.bars[static_cast<size_t>(i)];
}
