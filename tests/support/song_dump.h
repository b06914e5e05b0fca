/*
 * Flattens a song, its bars and an optional editor state into lines of name=value that can be
 * compared as plain strings. Small formatters turn single values into text, and optional() wraps
 * one of them to show absence. The main dump() opens one stream, writes the song's own fields,
 * lets dumpBar() add the lines of each bar, then adds the lists and the editor state. Compile-time
 * checks tie the records' field counts to this output, so a new field needs both a place in the
 * text and a raised count.
 */
#pragma once

// Every field of a song and its editor state as one text, for checks that two readings of a file are the
// same value: reals by their bits (so -0 and 0 differ), texts by their UTF-16 code units, absent and
// present-but-empty apart. Lines are named by their path, so a difference reads where it lies.

#include "model/vrn_file.h"

#include <QByteArray>
#include <QString>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace song_dump {

// How many fields a record has: the most values a brace list of it takes, one per field.
struct AnyField {
    // Implicit, so it can stand for a field of whatever type in a brace list. It has no body
    // because it is used only in a requires expression, which is never evaluated.
    template <typename T>
    operator T() const;
};

// Tries to build T from one more AnyField at each step and stops at the first list that is too
// long. For Offset, lists of one and two values compile and a list of three does not, so the
// result is 2.
template <typename T, typename... Fields>
constexpr std::size_t fieldCount()
{
    if constexpr (requires { T{Fields{}..., AnyField{}}; }) {
        return fieldCount<T, Fields..., AnyField>();
    } else {
        return sizeof...(Fields);
    }
}

// A field added to a record the dump walks stops the build here until the dump shows it (and the
// count below is raised): a difference in that field would otherwise pass every check unseen.
static_assert(fieldCount<Song>() == 23, "Song has a field dump() does not show (derived is no part of the song)");
// dumpBar() writes 29 of these, counting chordBars, notes and moreVerses as one each; derived is
// the thirtieth. Song works out the same way, with 22 written and derived.
static_assert(fieldCount<Bar>() == 30, "Bar has a field dumpBar() does not show (derived is no part of the song)");
static_assert(fieldCount<ChordBar>() == 7, "ChordBar has a field dumpBar() does not show");
static_assert(fieldCount<Note>() == 8, "Note has a field dumpBar() does not show");
static_assert(fieldCount<VoltaEnding>() == 5, "VoltaEnding has a field dump() does not show");
static_assert(fieldCount<FreeTextAnnotation>() == 8, "FreeTextAnnotation has a field dump() does not show");
static_assert(fieldCount<Offset>() == 2, "Offset has a field offset() does not show");
static_assert(fieldCount<VrnEditorState>() == 14, "VrnEditorState has a field dump() does not show");
static_assert(fieldCount<VrnDocument>() == 2, "VrnDocument has a field dump() does not show");
// Not brace lists of their fields (constructors, private fields): held by their size instead.
static_assert(sizeof(VoltaPair) == sizeof(std::vector<VoltaEnding>), "VoltaPair has a field dump() does not show");
// The sum is taken with the same library's own types, so the check does not hang on one library's
// sizes. The map counts towards the size, though dump() prints just the line and mode of each
// entry.
static_assert(sizeof(LineAutoChordNotes) ==
                  sizeof(std::vector<LineAutoChordNotes::Entry>) + sizeof(std::unordered_map<int, size_t>),
              "LineAutoChordNotes has a field dump() does not show");

// The hex digits decide a comparison; the decimal in brackets is for the reader and is rounded to
// six significant digits. 0.3 and 0.1 + 0.2 both show (0.3), but their bits end in 3 and 4. The
// local stream keeps std::hex from changing how later integers are written.
inline std::string bits(double value)
{
    std::ostringstream out;
    out << std::hex << std::bit_cast<std::uint64_t>(value) << '(' << value << ')';
    return out.str();
}

// The quoted UTF-8 is for reading, the hex after the slash for exactness: an unpaired surrogate is
// lost in UTF-8 but keeps its code unit here. Bytes stand in the machine's order, so "A" ends in
// 4100 on a little-endian one. A null string gets the prefix null, an empty one does not.
inline std::string text(const QString& value)
{
    const QByteArray units(reinterpret_cast<const char*>(value.utf16()), value.size() * qsizetype(sizeof(char16_t)));
    return (value.isNull() ? "null" : "") + ('"' + value.toStdString() + "\"/" + units.toHex().toStdString());
}

// The lone dash cannot be mistaken for a present value: integer() gives at least one digit, and
// text() gives quote marks even for an empty string.
template <typename T, typename F>
std::string optional(const std::optional<T>& value, F&& show)
{
    return value ? show(*value) : std::string("-");
}

inline std::string integer(int value) { return std::to_string(value); }
inline std::string flag(bool value) { return value ? "1" : "0"; }
// The cast to int also keeps an enum with a character-sized base from printing as a character.
// Passed to optional(), it needs its type spelled out, as in code<JumpInstruction>.
template <typename E>
std::string code(E value)
{
    return std::to_string(static_cast<int>(value));
}
inline std::string offset(const Offset& value) { return bits(value.dx) + "," + bits(value.dy); }

// Chords and notes are numbered by their place in the vector, so the same notes stored in another
// order give a different text.
inline void dumpBar(std::ostringstream& out, const std::string& at, const Bar& bar)
{
    out << at << " repeatPrevBar=" << flag(bar.repeatPrevBar) << " multiRest=" << optional(bar.multiRestCount, integer)
        << " timeSig=" << optional(bar.timeSigNum, integer) << "/" << optional(bar.timeSigDen, integer) << '\n';
    for (size_t c = 0; c < bar.chordBars.size(); ++c) {
        const ChordBar& chord = bar.chordBars[c];
        out << at << ".chord" << c << ' ' << bits(chord.startBeat) << ' ' << bits(chord.lengthBeats) << ' '
            << text(chord.chord) << " pre=" << bits(chord.preExtension) << " hide=" << flag(chord.hideInPrintMode)
            << " bow=" << code(chord.bowToNext) << " ctId=" << optional(chord.ctId, text) << '\n';
    }
    for (size_t n = 0; n < bar.notes.size(); ++n) {
        const Note& note = bar.notes[n];
        out << at << ".note" << n << ' ' << bits(note.startBeat) << ' ' << bits(note.lengthBeats)
            << " rest=" << flag(note.isRest) << " pitch=" << optional(note.pitchMidi, integer)
            << " bow=" << code(note.bowToNext) << " tuplet=" << optional(note.tupletRatio, integer) << ":"
            << optional(note.tupletIndex, integer) << " acc=" << optional(note.forcedAcc, integer) << '\n';
    }
    out << at << " lyrics=" << text(bar.lyrics);
    // One entry per verse, so a single empty verse differs from having none.
    for (const QString& verse : bar.moreVerses) {
        out << " verse=" << text(verse);
    }
    out << '\n'
        << at << " modus=" << code(bar.modus) << " show=" << code(bar.showNotation) << " slashes=" << code(bar.slashes)
        << " binding=" << optional(bar.bindingOverride, flag) << " end=" << code(bar.endBarline)
        << " leading=" << flag(bar.leadingRepeat) << " count=" << bar.repeatCount << " break=" << flag(bar.breakAfter)
        << " fine=" << flag(bar.fineMarker) << " segno=" << flag(bar.segnoMarker) << " coda=" << flag(bar.codaMarker)
        << " jump=" << optional(bar.jumpInstruction, code<JumpInstruction>)
        << " label=" << optional(bar.sectionLabel, text) << " labelAt=" << optional(bar.sectionLabelOffset, offset)
        << " labelSize=" << code(bar.sectionLabelSize)
        << " auto=" << optional(bar.autoChordNotesMode, code<AutoChordNotesMode>)
        << " jumpAt=" << optional(bar.jumpInstructionOffset, offset) << " segnoAt=" << optional(bar.segnoOffset, offset)
        << " codaAt=" << optional(bar.codaOffset, offset) << " fineAt=" << optional(bar.fineOffset, offset)
        << " hidden=" << flag(bar.hidden) << '\n';
}

inline std::string dump(const Song& song, const std::optional<VrnEditorState>& state = std::nullopt)
{
    std::ostringstream out;
    out << "title=" << text(song.title) << " composer=" << text(song.composer) << " tempo=" << song.tempoBpm
        << " playStyle=" << text(song.playStyle) << " feel=" << code(song.feel) << " timeSig=" << song.timeSigNumerator
        << "/" << song.timeSigDenominator << " sharps=" << song.keySigSharps << " flats=" << song.keySigFlats
        << " key=" << text(song.keyName) << " clef=" << code(song.clef) << " barsPerLine=" << song.barsPerLine
        << " firstLine=" << optional(song.firstLineBarsPerLine, integer) << " manual=" << flag(song.manualLineBreaks)
        << " modus=" << code(song.modus) << " style=" << code(song.style) << " auto=" << code(song.autoChordNotesMode)
        << " transpose=" << song.transpose << " bars=" << song.bars.size() << '\n';
    for (size_t b = 0; b < song.bars.size(); ++b) {
        const std::string at = "bar" + std::to_string(b);
        if (song.bars[b]) {
            dumpBar(out, at, *song.bars[b]);
        } else {
            // A null bar pointer must not be dereferenced, and its own line sets it apart from an
            // empty bar.
            out << at << " null\n";
        }
    }
    for (size_t p = 0; p < song.voltaPairs.size(); ++p) {
        for (size_t e = 0; e < song.voltaPairs[p].endings.size(); ++e) {
            const VoltaEnding& ending = song.voltaPairs[p].endings[e];
            out << "volta" << p << "." << e << ' ' << ending.firstBar << "-" << ending.lastBar << ' '
                << optional(ending.firstBar2, integer) << "-" << optional(ending.lastBar2, integer) << " passes=";
            // The comma after each pass keeps the numbers apart: 1 and 12 give "1,12," while 11
            // and 2 give "11,2,".
            for (const int pass : ending.passes) {
                out << pass << ',';
            }
            out << '\n';
        }
    }
    for (size_t t = 0; t < song.freeTexts.size(); ++t) {
        const FreeTextAnnotation& free = song.freeTexts[t];
        out << "text" << t << " id=" << text(free.id) << " at=" << offset(free.position) << ' ' << text(free.text)
            << " size=" << code(free.size) << " bar=" << optional(free.linkedBarIdx, integer)
            << " beat=" << optional(free.linkedBeatPos, bits) << " linkedAt=" << optional(free.linkedOffset, offset)
            << " block=" << flag(free.isChordTextblock) << '\n';
    }
    // Entries come in the container's own iteration order, which is therefore part of what is
    // compared.
    for (const auto& [line, mode] : song.lineAutoChordNotes) {
        out << "line" << line << " auto=" << code(mode) << '\n';
    }
    if (state) {
        out << "state sub=" << optional(state->subdivisionsPerBeat, bits) << " metronome="
            << optional(state->metronomeOn, flag) << " autoChord=" << optional(state->autoChordOn, flag)
            << " ownNotes=" << optional(state->ownNotesAudioOn, flag) << " countIn=" << optional(state->countInBars, bits)
            << " modus=" << optional(state->globalModus, text) << " showA=" << optional(state->showNotationInModeA, flag)
            << " showB=" << optional(state->showNotationInModeB, flag)
            << " slashes=" << optional(state->slashesActive, flag) << " patch=" << optional(state->instrumentPatch, integer)
            << " zoom=" << optional(state->zoomLevel, bits) << " fit=" << optional(state->zoomFitMode, flag)
            << " loop=" << optional(state->loopEnabled, flag) << " repeat=" << optional(state->repeatPlayback, flag)
            << '\n';
    } else {
        // No state at all reads differently from a state whose fields are all unset, which prints
        // a dash for each.
        out << "state none\n";
    }
    return out.str();
}

inline std::string dump(const VrnDocument& document)
{
    return dump(document.song, document.editorState);
}

}  // namespace song_dump
