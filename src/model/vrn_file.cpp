/*
 * Turns a song and its editor state into JSON text and back. The write functions descend from song
 * to bar, chord and note through one JsonTextWriter and leave out many values that equal a
 * default; the read functions mirror them on a parsed tree and fill records that start from their
 * defaults, so a new field needs work on both sides. Decoding asks readSongFileDirect first and
 * parses a tree only when that declines. A malformed song ends in an exception, while a malformed
 * editor state is merely dropped. The last part cuts texts to their length bounds and derives
 * titles from file names.
 */
#include "model/vrn_file.h"

#include "model/app_version.h"
#include "model/enum_names.h"
#include "model/finite_real_p.h"
#include "model/json_text_writer.h"
#include "model/json_tree_reader.h"
#include "model/vrn_direct_reader_p.h"
#include "model/vrn_read_rules_p.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace en = enum_names;
using Json = JsonTree;

namespace {

// ---------------------------------------------------------------------------------------------
// Writing

template <typename E, size_t N>
void writeName(JsonTextWriter& w, const en::Table<E, N>& table, E value)
{
    w.name(en::nameOf(table, value));
}

// Both coordinates are written even when they are 0, because readOffset refuses an offset that
// lacks one of them.
void writeOffset(JsonTextWriter& w, const Offset& offset)
{
    w.beginObject();
    w.key("dx");
    w.real(offset.dx);
    w.key("dy");
    w.real(offset.dy);
    w.endObject();
}

// startBeat and lengthBeats go out unconditionally since readChord refuses a chord without them.
// The optional members follow only when they differ from what the reader assumes for a missing
// key.
void writeChord(JsonTextWriter& w, const ChordBar& chord)
{
    w.beginObject();
    w.key("startBeat");
    w.real(chord.startBeat);
    w.key("lengthBeats");
    w.real(chord.lengthBeats);
    w.key("chord");
    w.string(chord.chord);
    // The test uses the same filter as readReal, so a value that finiteOrZero turns into 0 is left
    // out just as a plain 0 is.
    if (finiteOrZero(chord.preExtension) != 0.0) {
        w.key("preExtension");
        w.real(chord.preExtension);
    }
    if (chord.hideInPrintMode) {
        w.key("hideInPrintMode");
        w.boolean(true);
    }
    if (chord.bowToNext != BowToNext::none) {
        w.key("bowToNext");
        writeName(w, en::kBowToNext, chord.bowToNext);
    }
    if (chord.ctId) {
        w.key("ctId");
        w.string(*chord.ctId);
    }
    w.endObject();
}

// The optional numbers are tested for presence, not for value: a tupletIndex or forcedAcc of 0 is
// still written, because 0 and "not set" are different states after loading.
void writeNote(JsonTextWriter& w, const Note& note)
{
    w.beginObject();
    w.key("startBeat");
    w.real(note.startBeat);
    w.key("lengthBeats");
    w.real(note.lengthBeats);
    if (note.isRest) {
        w.key("isRest");
        w.boolean(true);
    }
    if (note.pitchMidi) {
        w.key("pitchMidi");
        w.integer(*note.pitchMidi);
    }
    // A tie is written under two keys. readNote takes bowToNext and ignores tiedToNext as soon as
    // the first one is there, so the pair can't contradict itself on loading.
    if (note.bowToNext != BowToNext::none) {
        w.key("bowToNext");
        writeName(w, en::kBowToNext, note.bowToNext);
        // Older readers only know this key.
        if (note.bowToNext == BowToNext::tie) {
            w.key("tiedToNext");
            w.boolean(true);
        }
    }
    if (note.tupletRatio) {
        w.key("tupletRatio");
        w.integer(*note.tupletRatio);
    }
    if (note.tupletIndex) {
        w.key("tupletIndex");
        w.integer(*note.tupletIndex);
    }
    if (note.forcedAcc) {
        w.key("forcedAcc");
        w.integer(*note.forcedAcc);
    }
    w.endObject();
}

// A false flag leaves no trace in the text. On loading the missing key keeps the record's own
// default, so this suits only flags whose default is false.
void writeFlag(JsonTextWriter& w, std::string_view key, bool flag)
{
    if (flag) {
        w.key(key);
        w.boolean(true);
    }
}

void writeOptionalOffset(JsonTextWriter& w, std::string_view key, const std::optional<Offset>& offset)
{
    if (offset) {
        w.key(key);
        writeOffset(w, *offset);
    }
}

// Each member is written only when it departs from its default, which keeps a plain bar down to a
// few bytes. The value left out here has to be the one a fresh Bar holds in readBar; changing a
// default in one place alone would alter existing songs on their next load.
void writeBar(JsonTextWriter& w, const Bar& bar)
{
    w.beginObject();
    if (!bar.chordBars.empty()) {
        w.key("chordBars");
        w.beginArray();
        for (const ChordBar& chord : bar.chordBars) {
            w.item();
            writeChord(w, chord);
        }
        w.endArray();
    }
    if (!bar.notes.empty()) {
        w.key("notes");
        w.beginArray();
        for (const Note& note : bar.notes) {
            w.item();
            writeNote(w, note);
        }
        w.endArray();
    }
    if (!bar.lyrics.isEmpty()) {
        w.key("lyrics");
        w.string(bar.lyrics);
    }
    if (!bar.moreVerses.empty()) {
        w.key("moreVerses");
        w.beginArray();
        for (const QString& verse : bar.moreVerses) {
            w.item();
            w.string(verse);
        }
        w.endArray();
    }
    if (bar.modus != BarModus::inheritFromGlobal) {
        w.key("modus");
        writeName(w, en::kBarModus, bar.modus);
    }
    if (bar.slashes != BarSlashes::inheritFromGlobal) {
        w.key("slashes");
        writeName(w, en::kBarSlashes, bar.slashes);
    }
    if (bar.showNotation != BarShowNotation::inheritFromGlobal) {
        w.key("showNotation");
        writeName(w, en::kBarShowNotation, bar.showNotation);
    }
    // Here false is written too: an override set to false differs from no override, so writeFlag
    // would lose information.
    if (bar.bindingOverride) {
        w.key("bindingOverride");
        w.boolean(*bar.bindingOverride);
    }
    if (bar.endBarline != Barline::normal) {
        w.key("endBarline");
        writeName(w, en::kBarline, bar.endBarline);
    }
    // The count matters only where a repeat ends, and 2 is the silent standard. With repeatEnd a
    // count of 3 is written; with repeatEnd and 2, or with a normal barline and 3, nothing is, so
    // a count left on a bar without a repeat end does not survive saving.
    if (bar.repeatCount != 2 && (bar.endBarline == Barline::repeatEnd || bar.endBarline == Barline::repeatBoth)) {
        w.key("repeatCount");
        w.integer(bar.repeatCount);
    }
    writeFlag(w, "leadingRepeat", bar.leadingRepeat);
    writeFlag(w, "breakAfter", bar.breakAfter);
    writeFlag(w, "fineMarker", bar.fineMarker);
    writeFlag(w, "segnoMarker", bar.segnoMarker);
    writeFlag(w, "codaMarker", bar.codaMarker);
    if (bar.jumpInstruction) {
        w.key("jumpInstruction");
        writeName(w, en::kJumpInstruction, *bar.jumpInstruction);
    }
    // Presence decides, not content: a label that is set but empty is written as an empty text and
    // comes back as set.
    if (bar.sectionLabel) {
        w.key("sectionLabel");
        w.string(*bar.sectionLabel);
    }
    writeOptionalOffset(w, "sectionLabelOffset", bar.sectionLabelOffset);
    if (bar.sectionLabelSize != SectionLabelSize::medium) {
        w.key("sectionLabelSize");
        writeName(w, en::kSectionLabelSize, bar.sectionLabelSize);
    }
    // The bar's mode is optional, so an explicit "none" is written and stays distinct from no mode
    // at all. The song's own mode in writeSong has no such third state and leaves "none" out.
    if (bar.autoChordNotesMode) {
        w.key("autoChordNotesMode");
        writeName(w, en::kAutoChordNotesMode, *bar.autoChordNotesMode);
    }
    writeOptionalOffset(w, "jumpInstructionOffset", bar.jumpInstructionOffset);
    writeOptionalOffset(w, "segnoOffset", bar.segnoOffset);
    writeOptionalOffset(w, "codaOffset", bar.codaOffset);
    writeOptionalOffset(w, "fineOffset", bar.fineOffset);
    writeFlag(w, "hidden", bar.hidden);
    // The two numbers go out together or not at all, matching readBar, which discards a lone one.
    if (bar.timeSigNum && bar.timeSigDen) {
        w.key("timeSigNum");
        w.integer(*bar.timeSigNum);
        w.key("timeSigDen");
        w.integer(*bar.timeSigDen);
    }
    // A count of 1 or less says no more than an ordinary bar does and is left out; 4 is written as
    // 4.
    if (bar.multiRestCount && *bar.multiRestCount > 1) {
        w.key("multiRestCount");
        w.integer(*bar.multiRestCount);
    }
    writeFlag(w, "repeatPrevBar", bar.repeatPrevBar);
    w.endObject();
}

// firstBar and lastBar are what readEnding insists on. The second range and the passes are
// optional there, so they are written only when present.
void writeEnding(JsonTextWriter& w, const VoltaEnding& ending)
{
    w.beginObject();
    w.key("firstBar");
    w.integer(ending.firstBar);
    w.key("lastBar");
    w.integer(ending.lastBar);
    if (ending.firstBar2) {
        w.key("firstBar2");
        w.integer(*ending.firstBar2);
    }
    if (ending.lastBar2) {
        w.key("lastBar2");
        w.integer(*ending.lastBar2);
    }
    if (!ending.passes.empty()) {
        w.key("passes");
        w.beginArray();
        for (int pass : ending.passes) {
            w.item();
            w.integer(pass);
        }
        w.endArray();
    }
    w.endObject();
}

// Pairs are saved in the list form with "endings". The flat volta1 and volta2 keys that
// readVoltaPair also understands are not produced here.
void writeVoltaPair(JsonTextWriter& w, const VoltaPair& pair)
{
    w.beginObject();
    w.key("endings");
    w.beginArray();
    for (const VoltaEnding& ending : pair.endings) {
        w.item();
        writeEnding(w, ending);
    }
    w.endArray();
    w.endObject();
}

// id, position and text are written even when they are empty or zero; readFreeText refuses an
// annotation without the first two. linkedBarIdx is tested for presence, so a link to index 0 is
// kept.
void writeFreeText(JsonTextWriter& w, const FreeTextAnnotation& text)
{
    w.beginObject();
    w.key("id");
    w.string(text.id);
    w.key("position");
    writeOffset(w, text.position);
    w.key("text");
    w.string(text.text);
    if (text.size != FreeTextSize::medium) {
        w.key("size");
        writeName(w, en::kFreeTextSize, text.size);
    }
    if (text.linkedBarIdx) {
        w.key("linkedBarIdx");
        w.integer(*text.linkedBarIdx);
    }
    if (text.linkedBeatPos) {
        w.key("linkedBeatPos");
        w.real(*text.linkedBeatPos);
    }
    writeOptionalOffset(w, "linkedOffset", text.linkedOffset);
    writeFlag(w, "isChordTextblock", text.isChordTextblock);
    w.endObject();
}

// The basic settings from title to style are written even at their defaults, so the text states
// them outright. playStyle, feel, composer and the later members appear only when they carry
// something.
void writeSong(JsonTextWriter& w, const Song& song)
{
    w.beginObject();
    w.key("title");
    w.string(song.title);
    w.key("tempoBpm");
    w.integer(song.tempoBpm);
    if (!song.playStyle.isEmpty()) {
        w.key("playStyle");
        w.string(song.playStyle);
    }
    if (song.feel != SongFeel::none) {
        w.key("feel");
        writeName(w, en::kSongFeel, song.feel);
    }
    w.key("timeSigNumerator");
    w.integer(song.timeSigNumerator);
    w.key("timeSigDenominator");
    w.integer(song.timeSigDenominator);
    w.key("keySigSharps");
    w.integer(song.keySigSharps);
    w.key("keySigFlats");
    w.integer(song.keySigFlats);
    w.key("keyName");
    w.string(song.keyName);
    w.key("clef");
    writeName(w, en::kClef, song.clef);
    w.key("barsPerLine");
    w.integer(song.barsPerLine);
    w.key("modus");
    writeName(w, en::kSongModus, song.modus);
    w.key("style");
    writeName(w, en::kChordStyle, song.style);
    w.key("bars");
    w.beginArray();
    // A null bar pointer is written as a default bar instead of being skipped. Skipping it would
    // move the bars behind it forward by one, and bar numbers stored elsewhere, such as those in
    // the volta endings, would then point at the wrong bars.
    static const Bar kEmptyBar;
    for (const BarPtr& bar : song.bars) {
        w.item();
        writeBar(w, bar ? *bar : kEmptyBar);
    }
    w.endArray();
    if (song.firstLineBarsPerLine) {
        w.key("firstLineBarsPerLine");
        w.integer(*song.firstLineBarsPerLine);
    }
    if (!song.composer.isEmpty()) {
        w.key("composer");
        w.string(song.composer);
    }
    if (!song.voltaPairs.empty()) {
        w.key("voltaPairs");
        w.beginArray();
        for (const VoltaPair& pair : song.voltaPairs) {
            w.item();
            writeVoltaPair(w, pair);
        }
        w.endArray();
    }
    if (!song.freeTexts.empty()) {
        w.key("freeTexts");
        w.beginArray();
        for (const FreeTextAnnotation& text : song.freeTexts) {
            w.item();
            writeFreeText(w, text);
        }
        w.endArray();
    }
    if (song.autoChordNotesMode != AutoChordNotesMode::none) {
        w.key("autoChordNotesMode");
        writeName(w, en::kAutoChordNotesMode, song.autoChordNotesMode);
    }
    if (!song.lineAutoChordNotes.empty()) {
        w.key("lineAutoChordNotes");
        w.beginObject();
        for (const auto& [line, mode] : song.lineAutoChordNotes) {
            w.key(std::to_string(line));
            writeName(w, en::kAutoChordNotesMode, mode);
        }
        w.endObject();
    }
    if (song.transpose != 0) {
        w.key("transpose");
        w.integer(song.transpose);
    }
    writeFlag(w, "manualLineBreaks", song.manualLineBreaks);
    w.endObject();
}

// A non-finite real in the editor state counts as not stored: the setting then keeps its value.
std::optional<double> finiteOnly(const std::optional<double>& value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// An optional without a value leaves its key out, so the reader can tell "never stored" from a
// stored false or 0. The values arrive with non-finite reals already removed by encodeToUtf8.
void writeEditorState(JsonTextWriter& w, const VrnEditorState& state)
{
    w.beginObject();
    auto putReal = [&w](std::string_view key, const std::optional<double>& value) {
        if (value) {
            w.key(key);
            w.real(*value);
        }
    };
    auto putBool = [&w](std::string_view key, const std::optional<bool>& value) {
        if (value) {
            w.key(key);
            w.boolean(*value);
        }
    };
    putReal("subdivisionsPerBeat", state.subdivisionsPerBeat);
    putBool("metronomeOn", state.metronomeOn);
    putBool("autoChordOn", state.autoChordOn);
    putBool("ownNotesAudioOn", state.ownNotesAudioOn);
    putReal("countInBars", state.countInBars);
    if (state.globalModus) {
        w.key("globalModus");
        w.string(*state.globalModus);
    }
    putBool("showNotationInModeA", state.showNotationInModeA);
    putBool("showNotationInModeB", state.showNotationInModeB);
    putBool("slashesActive", state.slashesActive);
    if (state.instrumentPatch) {
        w.key("instrumentPatch");
        w.integer(*state.instrumentPatch);
    }
    putReal("zoomLevel", state.zoomLevel);
    putBool("zoomFitMode", state.zoomFitMode);
    putBool("loopEnabled", state.loopEnabled);
    putBool("repeatPlayback", state.repeatPlayback);
    w.endObject();
}

// Room for the whole text up front: growing a text of megabytes step by step costs more than writing it.
qsizetype expectedSize(const Song& song)
{
    // An estimate, not a limit. A UTF-16 unit needs at most 3 bytes in UTF-8, hence the factor for
    // lyrics and verses. A bar with 2 chords, 4 notes and 10 characters of lyrics counts 64 + 160
    // * 6 + 30 = 1054 bytes; a null bar counts 16. Free texts and volta pairs count a flat 200
    // each, whatever their length.
    qsizetype size = 4096;
    for (const BarPtr& bar : song.bars) {
        if (bar) {
            size += 64 + 160 * static_cast<qsizetype>(bar->chordBars.size() + bar->notes.size())
                    + 3 * bar->lyrics.size();
            for (const QString& verse : bar->moreVerses) {
                size += 16 + 3 * verse.size();
            }
        } else {
            size += 16;
        }
    }
    return size + 200 * static_cast<qsizetype>(song.voltaPairs.size() + song.freeTexts.size());
}

QByteArray encodeToUtf8(const Song& song, const VrnEditorState& editorState)
{
    // The non-finite reals are removed from a copy before isEmpty is asked. A state whose only
    // content is a zoomLevel of NaN thus becomes empty and no editorState block is written at all.
    VrnEditorState state = editorState;
    state.subdivisionsPerBeat = finiteOnly(state.subdivisionsPerBeat);
    state.countInBars = finiteOnly(state.countInBars);
    state.zoomLevel = finiteOnly(state.zoomLevel);

    JsonTextWriter w(expectedSize(song));
    w.beginObject();
    w.key("formatVersion");
    w.integer(VrnFile::kFormatVersion);
    w.key("appVersion");
    w.string(app_version::number());
    w.key("song");
    writeSong(w, song);
    if (!state.isEmpty()) {
        w.key("editorState");
        writeEditorState(w, state);
    }
    w.endObject();
    return w.take();
}

// ---------------------------------------------------------------------------------------------
// Reading

QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Names the offending key and the kind of value expected there. As it never returns, the read
// functions can go on below their type check as if the type were settled.
[[noreturn]] void throwTypeError(std::string_view key, const char* expected)
{
    throw VrnTypeError(QStringLiteral("Ungültige Song-Datei (\"%1\": %2 erwartet)")
                           .arg(keyText(key), QString::fromUtf8(expected)));
}

// Also reached for a key that is present with the value null, because the readers treat null as
// missing.
[[noreturn]] void throwMissing(std::string_view key)
{
    throw VrnTypeError(QStringLiteral("Ungültige Song-Datei (Pflichtfeld \"%1\" fehlt)").arg(keyText(key)));
}

// Integer part towards zero, saturated to the range of int; never undefined for any JSON number.
int saturatedInt(const Json& value)
{
    // The number is fetched in the type it is stored in before it is narrowed. Fetching a large
    // unsigned value as a signed one could turn it negative before the limit applies. Anything but
    // a number gives 0, so callers check the type first.
    switch (value.type()) {
    case Json::value_t::number_integer:
        return vrn_read_rules::saturatedInt(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return vrn_read_rules::saturatedInt(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return vrn_read_rules::saturatedInt(value.get<double>());
    default:
        return 0;
    }
}

// Fractions are accepted and lose their fraction part: 120.7 gives 120 and -2.5 gives -2. A number
// beyond int ends at the limit, so 5000000000 gives 2147483647 where int has 32 bits.
int readInt(std::string_view key, const Json& value)
{
    if (!value.is_number()) {
        throwTypeError(key, "Zahl");
    }
    return saturatedInt(value);
}

// Integers are accepted as well, so "startBeat": 2 reads as 2.0.
double readReal(std::string_view key, const Json& value)
{
    if (!value.is_number()) {
        throwTypeError(key, "Zahl");
    }
    return finiteOrZero(value.get<double>());
}

bool readBool(std::string_view key, const Json& value)
{
    if (!value.is_boolean()) {
        throwTypeError(key, "Wahrheitswert");
    }
    return value.get<bool>();
}

// The reference points into the tree and is good only as long as the tree lives. The same goes for
// readArray and readObject.
const std::string& readString(std::string_view key, const Json& value)
{
    if (!value.is_string()) {
        throwTypeError(key, "Text");
    }
    return *value.get_ptr<const Json::string_t*>();
}

QString toQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString toBoundedQString(const std::string& text, qsizetype limit)
{
    return vrn_read_rules::boundedText(text, limit);
}

// A text over the limit is shortened by boundedText and not refused; only a value that is no text
// throws.
QString readText(std::string_view key, const Json& value, qsizetype limit)
{
    return toBoundedQString(readString(key, value), limit);
}

const Json::array_t& readArray(std::string_view key, const Json& value)
{
    if (!value.is_array()) {
        throwTypeError(key, "Liste");
    }
    return *value.get_ptr<const Json::array_t*>();
}

const Json::object_t& readObject(std::string_view key, const Json& value)
{
    if (!value.is_object()) {
        throwTypeError(key, "Objekt");
    }
    return *value.get_ptr<const Json::object_t*>();
}

// Strict about the type, lenient about the content: a value that is no text throws, while a text
// the table doesn't know gives the fallback. A file with an unknown name therefore still loads.
// anyName differs in that it takes the fallback for a wrong type too.
template <typename E, size_t N>
E readName(std::string_view key, const Json& value, const en::Table<E, N>& table, E fallback)
{
    return en::fromName<E>(table, readString(key, value)).value_or(fallback);
}

// For keys read from a value of any type: only a text naming a value counts.
template <typename E, size_t N>
E anyName(const Json& value, const en::Table<E, N>& table, E fallback)
{
    if (!value.is_string()) {
        return fallback;
    }
    return en::fromName<E>(table, *value.get_ptr<const Json::string_t*>()).value_or(fallback);
}

// Members whose value is null count as missing.
const Json* member(const Json::object_t& object, std::string_view key)
{
    // The first entry with this key settles the answer. If it is null the search stops there with
    // nullptr, so callers see no difference between null and absent.
    for (const auto& entry : object) {
        if (entry.first == key) {
            return entry.second.is_null() ? nullptr : &entry.second;
        }
    }
    return nullptr;
}

const Json& required(const Json::object_t& object, std::string_view key)
{
    const Json* value = member(object, key);
    if (!value) {
        throwMissing(key);
    }
    return *value;
}

// Half an offset is refused: with dx alone the whole file fails with the missing "dy".
Offset readOffset(std::string_view key, const Json& value)
{
    const Json::object_t& object = readObject(key, value);
    return Offset{readReal("dx", required(object, "dx")), readReal("dy", required(object, "dy"))};
}

// One pass over the members in whatever order they come, with unknown keys passed over. The two
// flags are needed because a startBeat of 0 is a valid value and the record alone can't show
// whether the key was there. A null startBeat doesn't set the flag and so counts as missing.
ChordBar readChord(const Json& value)
{
    const Json::object_t& object = readObject("chordBars", value);
    ChordBar chord;
    bool hasStart = false;
    bool hasLength = false;
    for (const auto& [key, item] : object) {
        if (item.is_null()) {
            continue;
        }
        if (key == "startBeat") {
            chord.startBeat = readReal(key, item);
            hasStart = true;
        } else if (key == "lengthBeats") {
            chord.lengthBeats = readReal(key, item);
            hasLength = true;
        } else if (key == "chord") {
            chord.chord = readText(key, item, VrnTextBounds::kChord);
        } else if (key == "preExtension") {
            chord.preExtension = readReal(key, item);
        } else if (key == "hideInPrintMode") {
            chord.hideInPrintMode = readBool(key, item);
        } else if (key == "bowToNext") {
            // A bow of the wrong type, such as a number, becomes none and doesn't refuse the file,
            // unlike the other members of a chord.
            chord.bowToNext = anyName(item, en::kBowToNext, BowToNext::none);
        } else if (key == "ctId") {
            chord.ctId = readText(key, item, VrnTextBounds::kId);
        }
    }
    if (!hasStart) {
        throwMissing("startBeat");
    }
    if (!hasLength) {
        throwMissing("lengthBeats");
    }
    return chord;
}

// Works like readChord, except that two keys describe the bow. Both are gathered in the loop and
// weighed against each other only after it, so the result does not depend on which one comes
// first.
Note readNote(const Json& value)
{
    const Json::object_t& object = readObject("notes", value);
    Note note;
    bool hasStart = false;
    bool hasLength = false;
    bool hasBowKey = false;
    const Json* tiedToNext = nullptr;
    for (const auto& [key, item] : object) {
        // This branch has to stand before the null check. Behind it, a null bowToNext would be
        // skipped without setting hasBowKey, and tiedToNext would win again.
        if (key == "bowToNext") {
            // The key alone decides, null included; the older "tiedToNext" is then ignored.
            hasBowKey = true;
            note.bowToNext = anyName(item, en::kBowToNext, BowToNext::none);
            continue;
        }
        if (item.is_null()) {
            continue;
        }
        if (key == "startBeat") {
            note.startBeat = readReal(key, item);
            hasStart = true;
        } else if (key == "lengthBeats") {
            note.lengthBeats = readReal(key, item);
            hasLength = true;
        } else if (key == "isRest") {
            note.isRest = readBool(key, item);
        } else if (key == "pitchMidi") {
            note.pitchMidi = readInt(key, item);
        } else if (key == "tiedToNext") {
            // Only remembered here, since a bowToNext may still follow. The pointer leads into the
            // tree, which outlives this call.
            tiedToNext = &item;
        } else if (key == "tupletRatio") {
            note.tupletRatio = readInt(key, item);
        } else if (key == "tupletIndex") {
            note.tupletIndex = readInt(key, item);
        } else if (key == "forcedAcc") {
            note.forcedAcc = readInt(key, item);
        }
    }
    if (!hasStart) {
        throwMissing("startBeat");
    }
    if (!hasLength) {
        throwMissing("lengthBeats");
    }
    // With only "tiedToNext": true the note gets a tie; with "bowToNext": null beside it the bow
    // stays none. The type of tiedToNext is checked only when it counts, so a wrong type next to a
    // bowToNext key is no error.
    if (!hasBowKey && tiedToNext && readBool("tiedToNext", *tiedToNext)) {
        note.bowToNext = BowToNext::tie;
    }
    return note;
}

std::optional<int> optionalInt(const Json::object_t& object, std::string_view key)
{
    const Json* value = member(object, key);
    return value ? std::optional<int>(readInt(key, *value)) : std::nullopt;
}

// The first range is required, the second optional. Each pass has to be a number, and one wrong
// element refuses the file; without a "passes" key, or with null, the list stays empty.
VoltaEnding readEnding(const Json& value)
{
    const Json::object_t& object = readObject("endings", value);
    VoltaEnding ending;
    ending.firstBar = readInt("firstBar", required(object, "firstBar"));
    ending.lastBar = readInt("lastBar", required(object, "lastBar"));
    ending.firstBar2 = optionalInt(object, "firstBar2");
    ending.lastBar2 = optionalInt(object, "lastBar2");
    if (const Json* passes = member(object, "passes")) {
        const Json::array_t& list = readArray("passes", *passes);
        ending.passes.reserve(list.size());
        for (const Json& pass : list) {
            ending.passes.push_back(readInt("passes", pass));
        }
    }
    return ending;
}

// Takes two layouts: a list under "endings", or eight flat keys for exactly two endings, of which
// four are required. An "endings" that is no list falls through to the flat keys and fails on the
// first required one missing. An empty list gives a pair without endings, which readSong then
// drops.
VoltaPair readVoltaPair(const Json& value)
{
    const Json::object_t& object = readObject("voltaPairs", value);
    const Json* endings = member(object, "endings");
    if (endings && endings->is_array()) {
        std::vector<VoltaEnding> list;
        list.reserve(endings->size());
        for (const Json& ending : *endings) {
            list.push_back(readEnding(ending));
        }
        return VoltaPair(std::move(list));
    }
    auto requiredInt = [&object](std::string_view key) { return readInt(key, required(object, key)); };
    return VoltaPair(requiredInt("volta1FirstBar"), requiredInt("volta1LastBar"), requiredInt("volta2FirstBar"),
                     requiredInt("volta2LastBar"), optionalInt(object, "volta1FirstBar2"),
                     optionalInt(object, "volta1LastBar2"), optionalInt(object, "volta2FirstBar2"),
                     optionalInt(object, "volta2LastBar2"));
}

// Only id and position are required. An unknown size name falls back to medium, but a size that is
// no text throws.
FreeTextAnnotation readFreeText(const Json& value)
{
    const Json::object_t& object = readObject("freeTexts", value);
    FreeTextAnnotation text;
    text.id = readText("id", required(object, "id"), VrnTextBounds::kId);
    text.position = readOffset("position", required(object, "position"));
    if (const Json* item = member(object, "text")) {
        text.text = readText("text", *item, VrnTextBounds::kFreeText);
    }
    if (const Json* item = member(object, "size")) {
        text.size = readName("size", *item, en::kFreeTextSize, FreeTextSize::medium);
    }
    if (const Json* item = member(object, "linkedBarIdx")) {
        text.linkedBarIdx = readInt("linkedBarIdx", *item);
    }
    if (const Json* item = member(object, "linkedBeatPos")) {
        text.linkedBeatPos = readReal("linkedBeatPos", *item);
    }
    if (const Json* item = member(object, "linkedOffset")) {
        text.linkedOffset = readOffset("linkedOffset", *item);
    }
    if (const Json* item = member(object, "isChordTextblock")) {
        text.isChordTextblock = readBool("isChordTextblock", *item);
    }
    return text;
}

// Takes at most three verses and never refuses the file for the type of a value: something other
// than a list gives no verses. A wrong element becomes an empty verse so that the ones behind it
// keep their number: ["a", 5, "c", "d"] gives "a", "" and "c", and "d" is not looked at.
std::vector<QString> readVerses(const Json& value)
{
    std::vector<QString> verses;
    if (!value.is_array()) {
        return verses;
    }
    for (const Json& item : value) {
        if (verses.size() == 3) {
            break;
        }
        verses.push_back(item.is_string() ? toBoundedQString(*item.get_ptr<const Json::string_t*>(), VrnTextBounds::kLyrics)
                                           : QString());
    }
    trimTrailingEmptyVerses(verses);
    return verses;
}

// Missing, null and unknown keys leave the members of the fresh Bar as they are, which is what
// lets writeBar omit defaults. An error in any chord, note or offset leaves through the exception,
// so no half-read bar reaches the song.
Bar readBar(const Json& value)
{
    const Json::object_t& object = readObject("bars", value);
    Bar bar;
    // Held outside the bar until the loop ends, because the two numbers may come in any order and
    // one alone must not reach the record.
    std::optional<int> timeSigNum;
    std::optional<int> timeSigDen;
    for (const auto& [key, item] : object) {
        if (item.is_null()) {
            continue;
        }
        if (key == "chordBars") {
            const Json::array_t& list = readArray(key, item);
            bar.chordBars.reserve(list.size());
            for (const Json& chord : list) {
                bar.chordBars.push_back(readChord(chord));
            }
        } else if (key == "notes") {
            const Json::array_t& list = readArray(key, item);
            bar.notes.reserve(list.size());
            for (const Json& note : list) {
                bar.notes.push_back(readNote(note));
            }
        } else if (key == "lyrics") {
            bar.lyrics = readText(key, item, VrnTextBounds::kLyrics);
        } else if (key == "moreVerses") {
            bar.moreVerses = readVerses(item);
        } else if (key == "modus") {
            bar.modus = readName(key, item, en::kBarModus, BarModus::inheritFromGlobal);
        } else if (key == "showNotation") {
            bar.showNotation = readName(key, item, en::kBarShowNotation, BarShowNotation::inheritFromGlobal);
        } else if (key == "slashes") {
            bar.slashes = readName(key, item, en::kBarSlashes, BarSlashes::inheritFromGlobal);
        } else if (key == "bindingOverride") {
            bar.bindingOverride = readBool(key, item);
        } else if (key == "endBarline") {
            bar.endBarline = readName(key, item, en::kBarline, Barline::normal);
        } else if (key == "leadingRepeat") {
            bar.leadingRepeat = readBool(key, item);
        } else if (key == "breakAfter") {
            bar.breakAfter = readBool(key, item);
        } else if (key == "fineMarker") {
            bar.fineMarker = readBool(key, item);
        } else if (key == "segnoMarker") {
            bar.segnoMarker = readBool(key, item);
        } else if (key == "codaMarker") {
            bar.codaMarker = readBool(key, item);
        } else if (key == "hidden") {
            bar.hidden = readBool(key, item);
        } else if (key == "repeatPrevBar") {
            bar.repeatPrevBar = readBool(key, item);
        } else if (key == "repeatCount") {
            // Only a JSON integer: a count written with a fraction part is refused.
            if (!item.is_number_integer()) {
                throwTypeError(key, "ganze Zahl");
            }
            bar.repeatCount = saturatedInt(item);
        } else if (key == "jumpInstruction") {
            // There is no fallback value: an unknown name leaves the bar without a jump
            // instruction.
            bar.jumpInstruction = en::fromName<JumpInstruction>(en::kJumpInstruction, readString(key, item));
        } else if (key == "sectionLabel") {
            bar.sectionLabel = readText(key, item, VrnTextBounds::kSectionLabel);
        } else if (key == "sectionLabelOffset") {
            bar.sectionLabelOffset = readOffset(key, item);
        } else if (key == "sectionLabelSize") {
            bar.sectionLabelSize = readName(key, item, en::kSectionLabelSize, SectionLabelSize::medium);
        } else if (key == "autoChordNotesMode") {
            // An unknown name is the bar's own "none", not "follow the line".
            bar.autoChordNotesMode = readName(key, item, en::kAutoChordNotesMode, AutoChordNotesMode::none);
        } else if (key == "jumpInstructionOffset") {
            bar.jumpInstructionOffset = readOffset(key, item);
        } else if (key == "segnoOffset") {
            bar.segnoOffset = readOffset(key, item);
        } else if (key == "codaOffset") {
            bar.codaOffset = readOffset(key, item);
        } else if (key == "fineOffset") {
            bar.fineOffset = readOffset(key, item);
        } else if (key == "timeSigNum") {
            timeSigNum = readInt(key, item);
        } else if (key == "timeSigDen") {
            timeSigDen = readInt(key, item);
        } else if (key == "multiRestCount") {
            bar.multiRestCount = readInt(key, item);
        }
    }
    // A change needs both numbers (which ones the program takes, vrn_read_rules holds).
    if (timeSigNum && timeSigDen) {
        bar.timeSigNum = timeSigNum;
        bar.timeSigDen = timeSigDen;
    }
    return bar;
}

// Lenient throughout, as readVerses is: a value that is no object gives an empty map, and a key
// that parseLineIndex can't read is skipped. A readable key with an unknown mode still makes an
// entry, with mode none.
LineAutoChordNotes readLineAutoChordNotes(const Json& value)
{
    LineAutoChordNotes map;
    if (!value.is_object()) {
        return map;
    }
    for (const auto& [key, item] : *value.get_ptr<const Json::object_t*>()) {
        const std::optional<int> line = vrn_read_rules::parseLineIndex(key);
        if (line) {
            map.set(*line, anyName(item, en::kAutoChordNotesMode, AutoChordNotesMode::none));
        }
    }
    return map;
}

// Expects the object under "song". No key is required at this level, so a song without title or
// bars still loads with the defaults; the required keys belong to the chords, notes, endings,
// offsets and free texts inside. Texts are cut to their bounds while they are read, the other
// values are held to their rules at the end.
Song readSong(const Json::object_t& object)
{
    Song song;
    for (const auto& [key, item] : object) {
        if (item.is_null()) {
            continue;
        }
        if (key == "title") {
            song.title = readText(key, item, VrnTextBounds::kTitle);
        } else if (key == "composer") {
            song.composer = readText(key, item, VrnTextBounds::kComposer);
        } else if (key == "playStyle") {
            song.playStyle = readText(key, item, VrnTextBounds::kPlayStyle);
        } else if (key == "tempoBpm") {
            song.tempoBpm = readInt(key, item);
        } else if (key == "feel") {
            song.feel = anyName(item, en::kSongFeel, SongFeel::none);
        } else if (key == "timeSigNumerator") {
            song.timeSigNumerator = readInt(key, item);
        } else if (key == "timeSigDenominator") {
            song.timeSigDenominator = readInt(key, item);
        } else if (key == "keySigSharps") {
            song.keySigSharps = readInt(key, item);
        } else if (key == "keySigFlats") {
            song.keySigFlats = readInt(key, item);
        } else if (key == "keyName") {
            song.keyName = readText(key, item, VrnTextBounds::kKeyName);
        } else if (key == "clef") {
            song.clef = readName(key, item, en::kClef, Clef::violin);
        } else if (key == "bars") {
            const Json::array_t& list = readArray(key, item);
            // Checked before memory is reserved or a single bar is read, so an oversized list
            // costs no work here. Exactly kMaxBars bars are still accepted.
            if (list.size() > size_t(VrnFile::kMaxBars)) {
                vrn_read_rules::throwTooManyBars();
            }
            song.bars.reserve(list.size());
            for (const Json& bar : list) {
                // Each bar becomes const once it is complete. Later changes replace the pointer
                // with one to a new bar, as withinTextBounds does.
                song.bars.push_back(std::make_shared<const Bar>(readBar(bar)));
            }
        } else if (key == "barsPerLine") {
            song.barsPerLine = readInt(key, item);
        } else if (key == "firstLineBarsPerLine") {
            song.firstLineBarsPerLine = readInt(key, item);
        } else if (key == "modus") {
            song.modus = readName(key, item, en::kSongModus, SongModus::modeA);
        } else if (key == "style") {
            song.style = readName(key, item, en::kChordStyle, ChordStyle::balken);
        } else if (key == "voltaPairs") {
            const Json::array_t& list = readArray(key, item);
            song.voltaPairs.reserve(list.size());
            for (const Json& pair : list) {
                // Read in full before it is judged, so a malformed pair still throws; only a
                // well-formed pair with no endings is left out.
                VoltaPair read = readVoltaPair(pair);
                // Everything that reads a pair starts from its first ending: a pair without one is dropped.
                if (!read.endings.empty()) {
                    song.voltaPairs.push_back(std::move(read));
                }
            }
        } else if (key == "freeTexts") {
            const Json::array_t& list = readArray(key, item);
            song.freeTexts.reserve(list.size());
            for (const Json& text : list) {
                song.freeTexts.push_back(readFreeText(text));
            }
        } else if (key == "autoChordNotesMode") {
            song.autoChordNotesMode = readName(key, item, en::kAutoChordNotesMode, AutoChordNotesMode::none);
        } else if (key == "lineAutoChordNotes") {
            song.lineAutoChordNotes = readLineAutoChordNotes(item);
        } else if (key == "transpose") {
            song.transpose = readInt(key, item);
        } else if (key == "manualLineBreaks") {
            song.manualLineBreaks = readBool(key, item);
        }
    }
    // Has to come after the loop: the keys arrive in any order, and a rule that looks at more than
    // one member needs them all in place.
    vrn_read_rules::holdSongValues(song);
    return song;
}

[[noreturn]] void throwFormatError(const QString& message, VrnProblem problem)
{
    throw VrnFormatError(message, problem);
}

// What a syntax error says about the file: none where the text ran out (cut off), none at its first
// character (no JSON, so no song file), somewhere inside (damaged).
VrnProblem syntaxProblem(QByteArrayView utf8, std::optional<std::size_t> position)
{
    // Blank characters at the start are skipped so that positions are judged from the first real
    // one. A text with nothing else is reported as empty, whatever position the parser gave.
    qsizetype first = 0;
    while (first < utf8.size() && QChar::isSpace(uchar(utf8[first])))
        ++first;
    if (first == utf8.size())
        return VrnProblem::empty;
    if (!position)
        return VrnProblem::damaged;
    // This test has to precede the next one. For the text "{" with an error at position 1, both
    // would match; the text ran out, so endsEarly is the better answer.
    if (*position >= std::size_t(utf8.size()))
        return VrnProblem::endsEarly;
    // The character after the first still counts as the beginning. With two leading blanks, first
    // is 2: an error at 2 or 3 means no song file, one at 40 in a longer text means damaged.
    if (*position <= std::size_t(first) + 1)
        return VrnProblem::notSongFile;
    return VrnProblem::damaged;
}

// Turns each kind of failure into an exception of its own, so the callers receive either a
// complete tree or none. Depth and number of values are limits of the reader and say nothing about
// the syntax, which is why only the last case asks syntaxProblem.
Json parseOrThrow(QByteArrayView utf8)
{
    Json root;
    if (const std::optional<JsonReadError> error = readJsonTree(utf8, root)) {
        if (error->kind == JsonReadError::Kind::tooDeep) {
            throw VrnTooDeepError(QStringLiteral("Ungültige Song-Datei (Listen und Objekte mehr als %1 Ebenen tief)")
                                      .arg(kJsonMaxDepth));
        }
        if (error->kind == JsonReadError::Kind::tooManyValues) {
            throwFormatError(QStringLiteral("Ungültige Song-Datei (mehr als %1 Werte)").arg(kJsonMaxValues),
                             VrnProblem::tooManyValues);
        }
        throwFormatError(QStringLiteral("Ungültige Song-Datei (kein JSON): ") + QString::fromStdString(error->message),
                         syntaxProblem(utf8, error->position));
    }
    return root;
}

// The checks run from the outside in. The version is judged before the song object is even looked
// up, so a file from a newer format is reported as such and not as broken because its song is laid
// out differently. Versions below the current one pass without conversion.
Song decodeParsed(const Json& root)
{
    if (!root.is_object()) {
        throwFormatError(QStringLiteral("Ungültige Song-Datei (kein JSON-Objekt am Top-Level)"), VrnProblem::notSongFile);
    }
    const Json::object_t& object = *root.get_ptr<const Json::object_t*>();
    const Json* version = member(object, "formatVersion");
    if (!version) {
        throwFormatError(QStringLiteral("Ungültige Song-Datei (kein formatVersion-Feld)"), VrnProblem::notSongFile);
    }
    const int formatVersion = readInt("formatVersion", *version);
    if (formatVersion > VrnFile::kFormatVersion) {
        throwFormatError(QStringLiteral("Unbekannte Song-Format-Version %1: App-Version aktualisieren").arg(formatVersion),
                         VrnProblem::newerVersion);
    }
    const Json* song = member(object, "song");
    if (!song || !song->is_object()) {
        throwFormatError(QStringLiteral("Ungültige Song-Datei (kein song-Objekt)"), VrnProblem::notSongFile);
    }
    return readSong(*song->get_ptr<const Json::object_t*>());
}

// All or nothing on types: one known key with a wrong type gives up the whole block, and the
// caller gets none. Null and unknown keys are skipped, and a non-finite real only leaves its own
// setting unset. Nothing is thrown for a wrong type, so the song beside it is not affected.
std::optional<VrnEditorState> readEditorState(const Json::object_t& object)
{
    VrnEditorState state;
    for (const auto& [key, item] : object) {
        if (item.is_null()) {
            continue;
        }
        // These lists steer the assignments below, where the last else of each chain takes
        // whatever remains. A new boolean key needs an entry here and a branch of its own before
        // that else; with the entry alone its value would land in repeatPlayback, and a new real
        // key would likewise land in zoomLevel.
        const bool isBoolKey = key == "metronomeOn" || key == "autoChordOn" || key == "ownNotesAudioOn"
                               || key == "showNotationInModeA" || key == "showNotationInModeB"
                               || key == "slashesActive" || key == "zoomFitMode" || key == "loopEnabled"
                               || key == "repeatPlayback";
        const bool isRealKey = key == "subdivisionsPerBeat" || key == "countInBars" || key == "zoomLevel";
        if (isBoolKey && !item.is_boolean()) {
            return std::nullopt;
        }
        if ((isRealKey || key == "instrumentPatch") && !item.is_number()) {
            return std::nullopt;
        }
        if (key == "globalModus" && !item.is_string()) {
            return std::nullopt;
        }
        if (isRealKey) {
            const double number = item.get<double>();
            const std::optional<double> real = std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
            if (key == "subdivisionsPerBeat") {
                state.subdivisionsPerBeat = real;
            } else if (key == "countInBars") {
                state.countInBars = real;
            } else {
                state.zoomLevel = real;
            }
        } else if (key == "instrumentPatch") {
            state.instrumentPatch = saturatedInt(item);
        } else if (key == "globalModus") {
            state.globalModus = toQString(*item.get_ptr<const Json::string_t*>());
        } else if (isBoolKey) {
            const bool flag = item.get<bool>();
            if (key == "metronomeOn") {
                state.metronomeOn = flag;
            } else if (key == "autoChordOn") {
                state.autoChordOn = flag;
            } else if (key == "ownNotesAudioOn") {
                state.ownNotesAudioOn = flag;
            } else if (key == "showNotationInModeA") {
                state.showNotationInModeA = flag;
            } else if (key == "showNotationInModeB") {
                state.showNotationInModeB = flag;
            } else if (key == "slashesActive") {
                state.slashesActive = flag;
            } else if (key == "zoomFitMode") {
                state.zoomFitMode = flag;
            } else if (key == "loopEnabled") {
                state.loopEnabled = flag;
            } else {
                state.repeatPlayback = flag;
            }
        }
    }
    // Applied only once all settings are in, like holdSongValues for the song.
    vrn_read_rules::holdEditorStateValues(state);
    return state;
}

// The editor state of a parsed file: none for anything but a well-formed block.
std::optional<VrnEditorState> editorStateOf(const Json& root)
{
    // The first "editorState" key decides. An object without known keys still gives a state, one
    // with nothing set, while null or any other type gives none.
    if (!root.is_object()) {
        return std::nullopt;
    }
    for (const auto& [key, item] : *root.get_ptr<const Json::object_t*>()) {
        if (key == "editorState") {
            return item.is_object() ? readEditorState(*item.get_ptr<const Json::object_t*>()) : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

// Asks whether a setting is stored, not what it holds: metronomeOn set to false makes the state
// non-empty. A new setting has to be added here too, or a state holding nothing else would not be
// saved by encodeToUtf8.
bool VrnEditorState::isEmpty() const
{
    return !subdivisionsPerBeat && !metronomeOn && !autoChordOn && !ownNotesAudioOn && !countInBars && !globalModus
           && !showNotationInModeA && !showNotationInModeB && !slashesActive && !instrumentPatch && !zoomLevel
           && !zoomFitMode && !loopEnabled && !repeatPlayback;
}

// toStdString encodes as UTF-8, so what() has to be read back as UTF-8 for the umlauts in the
// messages to come out right.
VrnDecodeError::VrnDecodeError(const QString& message, VrnProblem problem, std::optional<int> bar)
    : std::runtime_error(message.toStdString()), problem_(problem), bar_(bar)
{
}

// Writes UTF-8 first and converts it back, which costs a second pass over the text; encodeUtf8
// spares that when bytes are wanted anyway.
QString VrnFile::encode(const Song& song, const VrnEditorState& editorState)
{
    return QString::fromUtf8(encodeToUtf8(song, editorState));
}

QByteArray VrnFile::encodeUtf8(const Song& song, const VrnEditorState& editorState)
{
    return encodeToUtf8(song, editorState);
}

Song VrnFile::decode(const QString& text)
{
    return decodeUtf8(text.toUtf8());
}

// Only the absence of a result leads on to the tree. An exception from the direct reader goes
// straight to the caller. On the tree path the editor state is not read, since it would be thrown
// away here.
Song VrnFile::decodeUtf8(QByteArrayView utf8)
{
    if (std::optional<VrnDocument> direct = readSongFileDirect(utf8)) {
        return std::move(direct->song);
    }
    return decodeParsed(parseOrThrow(utf8));
}

std::optional<VrnEditorState> VrnFile::decodeEditorState(const QString& text)
{
    return decodeEditorStateUtf8(text.toUtf8());
}

// Answers with none where decodeUtf8 would throw a VrnDecodeError. For a song with too many bars
// the direct reader throws, the catch swallows it, and the tree below still yields the editor
// state, because editorStateOf never looks at the song.
std::optional<VrnEditorState> VrnFile::decodeEditorStateUtf8(QByteArrayView utf8)
{
    try {
        if (std::optional<VrnDocument> direct = readSongFileDirect(utf8)) {
            return direct->editorState;
        }
    } catch (const VrnDecodeError&) {
        // A song the reader refuses beside an editor state it could read: the state is read on its own.
    }
    Json root;
    // readJsonTree returns an error or nothing, so a true condition means the text could not be
    // parsed.
    if (readJsonTree(utf8, root)) {
        return std::nullopt;
    }
    return editorStateOf(root);
}

// Gives song and editor state from a single reading, where calling decodeUtf8 and
// decodeEditorStateUtf8 in turn would go through the text twice.
VrnDocument VrnFile::decodeDocumentUtf8(QByteArrayView utf8)
{
    if (std::optional<VrnDocument> direct = readSongFileDirect(utf8)) {
        return std::move(*direct);
    }
    return readSongFileThroughTree(utf8);
}

VrnDocument readSongFileThroughTree(QByteArrayView utf8)
{
    // The tree has to stay alive through both steps, since the readers work on references into it.
    // The song comes first: if it is refused, the exception leaves before the editor state is
    // touched.
    const Json root = parseOrThrow(utf8);
    Song song = decodeParsed(root);
    return VrnDocument{std::move(song), editorStateOf(root)};
}

// ---------------------------------------------------------------------------------------------
// Text bounds

qsizetype cutBeforeCharacter(QStringView text, qsizetype length)
{
    // Lengths are UTF-16 units, and a character outside the basic plane takes two. If the last
    // unit kept is a high surrogate, its partner would be cut off, so the cut moves one back: for
    // "ab" followed by an emoji, a length of 3 gives 2. A negative length gives 0, one beyond the
    // end gives the size before that same test.
    const qsizetype at = std::clamp<qsizetype>(length, 0, text.size());
    return at > 0 && text.at(at - 1).isHighSurrogate() ? at - 1 : at;
}

// The result can be one unit shorter than the bound when the cut would split a surrogate pair. A
// text that fits is returned unchanged, without the surrogate test.
QString boundedSongText(const QString& text, qsizetype bound)
{
    return text.size() <= bound ? text : text.left(cutBeforeCharacter(text, bound));
}

namespace {

bool fits(const QString& text, qsizetype bound) { return text.size() <= bound; }

bool chordFits(const ChordBar& chord)
{
    return fits(chord.chord, VrnTextBounds::kChord) && (!chord.ctId || fits(*chord.ctId, VrnTextBounds::kId));
}

// Has to cover the same texts that withinTextBounds shortens in a bar. A text cut there but not
// tested here would stay too long whenever it is the only one over its bound, because the bar
// would be skipped.
bool barFits(const Bar& bar)
{
    return fits(bar.lyrics, VrnTextBounds::kLyrics) &&
           std::all_of(bar.moreVerses.begin(), bar.moreVerses.end(),
                       [](const QString& v) { return fits(v, VrnTextBounds::kLyrics); }) &&
           (!bar.sectionLabel || fits(*bar.sectionLabel, VrnTextBounds::kSectionLabel)) &&
           std::all_of(bar.chordBars.begin(), bar.chordBars.end(), chordFits);
}

}  // namespace

// Applies to a song in memory the bounds that reading applies to a file. Texts are shortened,
// never refused, and bars that fit keep their existing pointer, so a song within the bounds costs
// no copies of bars.
Song withinTextBounds(Song song)
{
    Song out = std::move(song);
    out.title = boundedSongText(out.title, VrnTextBounds::kTitle);
    out.composer = boundedSongText(out.composer, VrnTextBounds::kComposer);
    out.playStyle = boundedSongText(out.playStyle, VrnTextBounds::kPlayStyle);
    out.keyName = boundedSongText(out.keyName, VrnTextBounds::kKeyName);
    for (size_t i = 0; i < out.bars.size(); ++i) {
        const BarPtr& bar = out.bars[i];
        if (!bar || barFits(*bar))
            continue;
        // The bar behind the pointer is const and may be shared with other holders, so the changes
        // go into a copy. The reference "bar" is not used again after the copy, which matters
        // because set replaces the very element it refers to.
        Bar cut = *bar;
        cut.lyrics = boundedSongText(cut.lyrics, VrnTextBounds::kLyrics);
        for (QString& verse : cut.moreVerses)
            verse = boundedSongText(verse, VrnTextBounds::kLyrics);
        if (cut.sectionLabel)
            cut.sectionLabel = boundedSongText(*cut.sectionLabel, VrnTextBounds::kSectionLabel);
        for (ChordBar& chord : cut.chordBars) {
            chord.chord = boundedSongText(chord.chord, VrnTextBounds::kChord);
            if (chord.ctId)
                chord.ctId = boundedSongText(*chord.ctId, VrnTextBounds::kId);
        }
        out.bars.set(i, std::make_shared<const Bar>(std::move(cut)));
    }
    for (FreeTextAnnotation& text : out.freeTexts) {
        text.id = boundedSongText(text.id, VrnTextBounds::kId);
        text.text = boundedSongText(text.text, VrnTextBounds::kFreeText);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// File names

const QStringList& songFileExtensions()
{
    // Written without the dot; the functions below put it in front. Both isSongFile and
    // stripSongExt go by this list, so an extension added here is recognised and stripped alike.
    static const QStringList extensions{QStringLiteral("vrn"), QStringLiteral("klv")};
    return extensions;
}

bool isSongFile(const QString& path)
{
    for (const QString& extension : songFileExtensions()) {
        // The dot is part of the comparison, so "song.VRN" matches and "songvrn" does not. Only
        // the name is judged; the file is not opened.
        if (path.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// Removes one extension at most: "a.vrn.klv" becomes "a.vrn". A name with no song extension comes
// back as it is, so "a.txt" keeps its ending.
QString stripSongExt(const QString& name)
{
    for (const QString& extension : songFileExtensions()) {
        const QString suffix = QLatin1Char('.') + extension;
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            return name.left(name.size() - suffix.size());
        }
    }
    return name;
}

QString titleFromSongPath(const QString& path)
{
    // Both separators are searched on every platform, so a path written on another system works
    // too. lastIndexOf gives -1 when nothing is found, and mid(0) then takes the whole text. For
    // "songs/Blue .vrn" the cut is 5, the name "Blue .vrn" and the title "Blue", as the blanks are
    // trimmed after the extension is gone.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return stripSongExt(path.mid(cut + 1)).trimmed();
}
