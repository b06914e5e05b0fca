#pragma once

// The names of the model's enumerations, one table each, and the lookups over them. A table is the
// only place a value's name is written: the song file and the settings store an enumeration by that
// bare name and read it back by exact, case-sensitive comparison (a name that is not in the table
// reads as absent), valueName gives it, and debugText puts the enumeration's own name before it
// ("Barline.repeatEnd"). The tables of the settings' enumerations live beside the settings.

#include "model/arrangement_check.h"
#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/chord_bar.h"
#include "model/form_rules.h"
#include "model/free_text.h"
#include "model/harmony_key.h"
#include "model/note_input_keys.h"
#include "model/playback_order.h"
#include "model/song.h"
#include "model/song_lines.h"
#include "model/transpose.h"

#include <QLatin1StringView>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace enum_names {

// The names of one enumeration E: each value's name by its number, in the order the values are
// declared.
template <typename E, size_t N>
struct Table {
    // The enumeration's own name, which a debug text begins with.
    std::string_view type;
    std::array<std::string_view, N> names;
    // What a number outside the table is named.
    std::string_view unknown;
};

template <typename E, size_t N>
constexpr Table<E, N> tableOf(std::string_view type, const std::string_view (&names)[N],
                              std::string_view unknown = "?")
{
    return {type, std::to_array(names), unknown};
}

inline constexpr auto kBowToNext = tableOf<BowToNext>("BowToNext", {"none", "tie", "slur"});
inline constexpr auto kFreeTextSize = tableOf<FreeTextSize>("FreeTextSize", {"small", "medium", "large"});
inline constexpr auto kChordAction = tableOf<ChordAction>("ChordAction", {"cut",
                                                                          "copy",
                                                                          "paste",
                                                                          "delete",
                                                                          "hideAndMakeTextblock",
                                                                          "toggleOwnNotes",
                                                                          "clearManualNotes",
                                                                          "setModeAWithNotes",
                                                                          "setModeAWithoutNotes",
                                                                          "setModeBWithNotes",
                                                                          "setModeBWithoutNotes",
                                                                          "setModeBWithTriad",
                                                                          "setModeBWithSlashes",
                                                                          "resetModeToGlobal"});
inline constexpr auto kSelectionMode = tableOf<SelectionMode>("SelectionMode", {"single", "toggle", "extend"});
inline constexpr auto kSongModus = tableOf<SongModus>("SongModus", {"modeA", "modeB"});
inline constexpr auto kAutoChordNotesMode =
    tableOf<AutoChordNotesMode>("AutoChordNotesMode", {"none", "root", "triad"});
inline constexpr auto kBarModus = tableOf<BarModus>("BarModus", {"inheritFromGlobal", "modeA", "modeB"});
inline constexpr auto kBarShowNotation =
    tableOf<BarShowNotation>("BarShowNotation", {"inheritFromGlobal", "on", "off"});
inline constexpr auto kBarSlashes = tableOf<BarSlashes>("BarSlashes", {"inheritFromGlobal", "on", "off"});
inline constexpr auto kBarline = tableOf<Barline>("Barline", {"normal", "finalThin", "doubleBarline", "finalDouble",
                                                             "repeatStart", "repeatEnd", "repeatBoth"});
inline constexpr auto kJumpInstruction = tableOf<JumpInstruction>(
    "JumpInstruction", {"dc", "dcAlFine", "dcAlCoda", "ds", "dsAlFine", "dsAlCoda", "toCoda"});
inline constexpr auto kSectionLabelSize =
    tableOf<SectionLabelSize>("SectionLabelSize", {"small", "medium", "large"});
inline constexpr auto kSongFeel = tableOf<SongFeel>("SongFeel", {"none", "swing", "straight"});
inline constexpr auto kClef = tableOf<Clef>("Clef", {"violin", "bass"});
inline constexpr auto kChordStyle = tableOf<ChordStyle>("ChordStyle", {"balken", "slashFree", "slashRhythmic"});
inline constexpr auto kBarRepeatBlock =
    tableOf<BarRepeatBlock>("BarRepeatBlock", {"firstBar", "outOfRange", "nothingToRepeat", "inMultiRest"});
inline constexpr auto kMultiRestBlock = tableOf<MultiRestBlock>(
    "MultiRestBlock", {"tooShort", "outOfRange", "notBlank", "hidden", "alreadyMultiRest", "barline", "timeSigChange",
                       "marker", "jumpInstruction", "sectionLabel", "lineBreak", "volta"});
inline constexpr auto kPlaybackJump =
    tableOf<PlaybackJump>("PlaybackJump", {"wiederholung", "daCapo", "dalSegno", "zurCoda"});
inline constexpr auto kArrangementSeverity = tableOf<ArrangementSeverity>("ArrangementSeverity", {"fehler", "hinweis"});
inline constexpr auto kArrangementIssueKind = tableOf<ArrangementIssueKind>(
    "ArrangementIssueKind",
    {"dsOhneSegno", "alCodaOhneCoda", "alCodaOhneToCoda", "alFineOhneFine", "segnoOhneDs", "codaOhneAlCoda",
     "fineOhneAlFine", "toCodaOhneAlCoda", "zweitesSegno", "zweiteCoda", "voltaOhneWiederholung",
     "letzteVoltaMitWiederholung", "taktKlingtNie", "wiederholungGreiftNie", "ablaufDrehtSich",
     "closingBarlineBeforeTheEnd", "repeatStartUnclosed", "voltaOutsideTheSong", "voltaWithoutRepeatEnd",
     "multiRestPastItsBars", "multiRestOverContent", "hiddenBarWithContent", "labelInsideRest", "hiddenBarWithSign",
     "signInsideRest"});
inline constexpr auto kArrangementLink = tableOf<ArrangementLink>(
    "ArrangementLink", {"anfang", "wiederholung", "daCapo", "dalSegno", "zurCoda", "uebersprungen"});
inline constexpr auto kFormFault = tableOf<FormFault>(
    "FormFault", {"closingBarlineBeforeTheEnd", "repeatStartUnclosed", "voltaOutsideTheSong", "voltaWithoutRepeatEnd",
                  "multiRestPastItsBars", "multiRestOverContent", "hiddenBarWithContent", "labelInsideRest",
                  "hiddenBarWithSign", "signInsideRest"});
inline constexpr auto kKeyDoubtKind = tableOf<KeyDoubtKind>(
    "KeyDoubtKind", {"parallelKeys", "oneToneApart", "noDominantSeventh", "littleMaterial"});
// The settings store the scheme by this name: a number outside the table is named as the default.
inline constexpr auto kNoteInputScheme =
    tableOf<NoteInputScheme>("NoteInputScheme", {"varnel", "museScore", "dorico"}, "varnel");
// Named as the preset, not as its id; a number outside the table is named as the concert preset.
inline constexpr auto kTransposePresetId =
    tableOf<TransposePresetId>("TransposePreset", {"concert", "bFlat", "eFlat", "f", "a"}, "concert");

// A value added to one of these enumerations is to be named here at once: unnamed, it would be named
// as the fallback.
static_assert(kBarRepeatBlock.names.size() == size_t(BarRepeatBlock::inMultiRest) + 1);
static_assert(kPlaybackJump.names.size() == size_t(PlaybackJump::zurCoda) + 1);
static_assert(kNoteInputScheme.names.size() == size_t(NoteInputScheme::dorico) + 1);
static_assert(kTransposePresetId.names.size() == size_t(TransposePresetId::a) + 1);

template <typename E, size_t N>
constexpr std::string_view nameOf(const Table<E, N>& table, E value)
{
    const auto index = static_cast<size_t>(value);
    return index < N ? table.names[index] : table.unknown;
}

template <typename E, size_t N>
QString qNameOf(const Table<E, N>& table, E value)
{
    const std::string_view name = nameOf(table, value);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

template <typename E, size_t N>
QString qDebugTextOf(const Table<E, N>& table, E value)
{
    return QLatin1StringView(table.type.data(), static_cast<qsizetype>(table.type.size())) + QLatin1Char('.') +
           qNameOf(table, value);
}

template <typename E, size_t N>
std::optional<E> fromName(const Table<E, N>& table, std::string_view name)
{
    for (size_t i = 0; i < N; ++i) {
        if (table.names[i] == name) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

template <typename E, size_t N>
std::optional<E> fromQName(const Table<E, N>& table, const QString& name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1StringView(table.names[i].data(), static_cast<qsizetype>(table.names[i].size()))) {
            return static_cast<E>(i);
        }
    }
    return std::nullopt;
}

}  // namespace enum_names
