/*
 * Builds a MusicXML partwise score from a Song as a pugixml tree and returns it as UTF-8 bytes. A
 * Writer, made anew for each encode, writes the head and the part list, works out where the volta
 * endings start and stop, then walks the bars in song order and skips the hidden ones. Within a
 * bar the notes are sorted, spelled, laid out as gapless spans on a grid of divisions and split
 * into note values. The end barline of the last written bar and an open tie carry over to the next
 * one, so bars must be written in order.
 */
#include "io/musicxml_export.h"

#include "io/musicxml_harmony.h"
#include "io/musicxml_spelling.h"
#include "io/musicxml_text.h"
#include "model/app_version.h"
#include "model/bar_timing.h"
#include "model/key_names.h"
#include "model/song_lines.h"
#include "model/staff_pitch.h"
#include "model/staff_spelling.h"
#include "model/value_ranges.h"

#include <pugixml.hpp>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Divisions in one beat of the song, and also the figure the file declares as divisions per
// quarter, so a beat counts as a quarter note throughout. The lengths in kValues rest on it: they
// hold only while it equals the 24 of the plain quarter row.
constexpr int kDiv = MusicXmlExport::kDivisions;
// Plain (not triplet) lengths and onsets sit on this grid: a thirty-second note.
constexpr int kPlainGrid = 3;
// The one instrument of the part.
constexpr const char* kInstrumentId = "P1-I1";
// The playback's patch of the drum kit; the patches below it are General MIDI's programs.
constexpr int kDrumKitPatch = 128;

// A note value with its full length: the divisions already include the dots.
struct ValueRow {
    int divisions;
    int dots;
    const char* type;
};
// Longest first, because splitDivisions takes the first row that fits. Every length is a multiple
// of kPlainGrid and the last row equals it, so a length on that grid splits without a remainder.
constexpr std::array<ValueRow, 10> kValues{{
    {96, 0, "whole"},
    {72, 1, "half"},
    {48, 0, "half"},
    {36, 1, "quarter"},
    {24, 0, "quarter"},
    {18, 1, "eighth"},
    {12, 0, "eighth"},
    {9, 1, "16th"},
    {6, 0, "16th"},
    {3, 0, "32nd"},
}};

// Text as the document holds it: trimmed, runs of white space as one blank, nothing XML cannot carry.
QString cleanText(const QString& text) { return xmlSafeText(text).simplified(); }

// The UTF-8 bytes are a temporary that lives until the end of the statement; that is enough, since
// pugixml copies the string.
void setText(pugi::xml_node node, const QString& text) { node.text().set(text.toUtf8().constData()); }

// Children are appended, so the order of the calls is the order in the file. MusicXML prescribes
// the order of the children of elements such as note, attributes and barline, so calls that fill
// them cannot be swapped freely.
pugi::xml_node add(pugi::xml_node parent, const char* name) { return parent.append_child(name); }

pugi::xml_node addText(pugi::xml_node parent, const char* name, const QString& text)
{
    pugi::xml_node n = parent.append_child(name);
    setText(n, text);
    return n;
}

pugi::xml_node addInt(pugi::xml_node parent, const char* name, int value)
{
    pugi::xml_node n = parent.append_child(name);
    n.text().set(value);
    return n;
}

void attr(pugi::xml_node node, const char* name, const char* value) { node.append_attribute(name).set_value(value); }

void attr(pugi::xml_node node, const char* name, const QString& value)
{
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

// The product is held within the range of int before the cast. With 24 divisions to the beat, a
// third of a beat becomes 8.
int roundDiv(double beats) { return static_cast<int>(std::lround(std::clamp(beats * kDiv, -1e9, 1e9))); }

// Rounds to whole grid steps first and scales back after: 0.3 beats are 2.4 steps, so 2 steps, so
// 6 divisions.
int snapPlain(double beats) { return static_cast<int>(std::lround(std::clamp(beats * kDiv / kPlainGrid, -1e9, 1e9))) * kPlainGrid; }

// One written note of a bar: its span in divisions, the note it comes from and, for a pitched
// note, how the sheet writes it.
struct Slot {
    // Counted from the start of the bar. The end is exclusive: a note on the second quarter of a
    // bar spans 24 to 48.
    int start = 0;
    int end = 0;
    Note note;
    std::optional<WrittenPitch> written;
};

// The notes of a bar (in time order) as spans that cover it without overlap: onsets and ends on
// their grids, each note cut at the next onset (of two at the same onset the first stays), gaps
// filled with rests.
std::vector<Slot> resolveSlots(const std::vector<Note>& notes, const std::vector<std::optional<WrittenPitch>>& written,
                               int barDivisions)
{
    // First pass: the notes that survive, rounded and cut. A note from 0 to 48 followed by one at
    // 24 ends up as 0 to 24.
    std::vector<Slot> placed;
    for (size_t k = 0; k < notes.size(); ++k) {
        const Note& n = notes[k];
        const bool triplet = n.tupletRatio.has_value();
        // Triplets keep the fine division because their onsets miss the plain grid: a third of a
        // beat is 8, which snapping would move to 9.
        int start = triplet ? roundDiv(n.startBeat) : snapPlain(n.startBeat);
        // The end is rounded from its own position, not added up from a rounded length, so notes
        // of one kind that touch in beats still touch in divisions.
        int end = triplet ? roundDiv(n.startBeat + n.lengthBeats) : snapPlain(n.startBeat + n.lengthBeats);
        start = std::clamp(start, 0, barDivisions);
        end = std::clamp(end, 0, barDivisions);
        // Leaves out notes that start at or past the end of the bar and those that rounding or
        // clamping reduced to nothing, such as a plain note of 0.05 beats on the first beat.
        if (start >= barDivisions || end <= start)
            continue;
        if (!placed.empty()) {
            Slot& previous = placed.back();
            // Onsets are compared after rounding, so nearly equal ones meet here too: plain notes
            // at 1.0 and 1.05 beats both start at 24, and the second is dropped.
            if (previous.start == start)
                continue;
            previous.end = std::min(previous.end, start);
        }
        // The spelling is looked up by the index in notes, not in placed, since dropped notes
        // would shift the latter. Where the list is shorter the spelling stays empty and
        // writeNoteElement finds one itself.
        placed.push_back({start, end, n, k < written.size() ? written[k] : std::nullopt});
    }
    // Second pass: fills the gaps. A single note from 24 to 48 in a bar of 96 gives a rest to 24,
    // the note, and a rest from 48 to 96; a bar without notes becomes one rest.
    std::vector<Slot> spans;
    int cursor = 0;
    const auto restUntil = [&spans, &cursor](int to) {
        if (to > cursor) {
            Note rest;
            rest.isRest = true;
            spans.push_back({cursor, to, rest, std::nullopt});
        }
    };
    for (const Slot& s : placed) {
        restUntil(s.start);
        spans.push_back(s);
        cursor = s.end;
    }
    restUntil(barDivisions);
    return spans;
}

// The note type a triplet note is written with, from the length it sounds. Three in the time of
// two means the written value is 3/2 of the sounding one: 8 of 24 divisions are a third of a beat,
// times 3/2 is 0.5, an eighth. A length that matches no value is called an eighth too, while its
// duration element still holds the real length.
const char* tupletType(double beats)
{
    const double y = beats * 3.0 / 2.0;
    const auto near = [y](double v) { return std::abs(y - v) <= 0.02; };
    if (near(2.0))
        return "half";
    if (near(1.0))
        return "quarter";
    if (near(0.5))
        return "eighth";
    if (near(0.25))
        return "16th";
    return "eighth";
}

QString jumpWords(JumpInstruction j) { return jumpInstructionLabel(j); }

// The accidental element's value for a sign the sheet shows.
const char* accidentalName(QChar sign)
{
    if (sign == kFlatGlyph)
        return "flat";
    if (sign == kSharpGlyph)
        return "sharp";
    if (sign == kDoubleSharpGlyph)
        return "double-sharp";
    if (sign == kDoubleFlatGlyph)
        return "flat-flat";
    // Any sign not matched above ends here, so a further glyph needs a test of its own.
    return "natural";
}

// The attribute a jump's sound carries: dacapo, dalsegno or tocoda.
std::pair<const char*, const char*> jumpSound(JumpInstruction j)
{
    // The al Fine and al Coda forms share the sound of the plain jump; only the words tell them
    // apart. The value 1 is the name writeMeasure gives the segno and coda marks, so both places
    // must change together.
    switch (j) {
    case JumpInstruction::dc:
    case JumpInstruction::dcAlFine:
    case JumpInstruction::dcAlCoda:
        return {"dacapo", "yes"};
    case JumpInstruction::ds:
    case JumpInstruction::dsAlFine:
    case JumpInstruction::dsAlCoda:
        return {"dalsegno", "1"};
    case JumpInstruction::toCoda:
        return {"tocoda", "1"};
    }
    return {"dacapo", "yes"};
}

// Null means that no bar-style is written. A repeat start has none because it is drawn on the left
// of the next written bar, where writeMeasure derives it from the previous end.
const char* rightBarStyle(Barline b)
{
    switch (b) {
    case Barline::finalThin:
        return "regular";
    case Barline::doubleBarline:
        return "light-light";
    case Barline::finalDouble:
    case Barline::repeatEnd:
    case Barline::repeatBoth:
        return "light-heavy";
    case Barline::normal:
    case Barline::repeatStart:
        return nullptr;
    }
    return nullptr;
}

// Where each volta ending's marks are written: its first and last bar that is not hidden, so an ending
// whose first or last bar is hidden keeps its start and stop on the written neighbour. The barline that
// closes the ending goes along with its stop: a file has no place for the hidden bar that holds it.
struct EndingMarks {
    // Song indices, not measure numbers. Both stay -1 when no bar of the ending is written; no bar
    // has that index, so such an ending leaves no mark.
    int firstWritten = -1;
    int lastWritten = -1;
    QString number;
    // Decides how the bracket ends: discontinue for the last ending of the pair, stop for the
    // others.
    bool lastOfPair = false;
    // Set only when the ending's last bar is hidden and an earlier one is written; it then holds
    // the barline of that hidden bar.
    std::optional<Barline> closedByHiddenBar;
};

// The last bar of an ending as written: an ending that goes on past the end of its line holds its
// second segment there, and a file has one ending that stops where that segment stops (where the sheet
// closes it); a second segment that does not follow on from the first has no place in a file.
int endingLastBar(const Song& song, const VoltaEnding& ending)
{
    // Without a complete second segment, or with one that overlaps the first or runs backwards,
    // the first segment alone counts.
    if (!ending.firstBar2 || !ending.lastBar2 || *ending.firstBar2 <= ending.lastBar || *ending.lastBar2 < *ending.firstBar2)
        return ending.lastBar;
    // Hidden bars between the segments do not separate them in the file. With segments 4 to 5 and
    // 7 to 8 the result is 8 if bar 6 is hidden, and 5 if it is not.
    for (int b = ending.lastBar + 1; b < *ending.firstBar2; ++b) {
        if (!inSong(song, b) || !barAtIndex(song, b).hidden)
            return ending.lastBar;
    }
    return *ending.lastBar2;
}

std::vector<EndingMarks> endingMarks(const Song& song)
{
    std::vector<EndingMarks> marks;
    const int n = barCount(song);
    for (const VoltaPair& pair : song.voltaPairs) {
        for (size_t e = 0; e < pair.endings.size(); ++e) {
            const VoltaEnding& ending = pair.endings[e];
            EndingMarks m;
            // An ending may reach outside the song, so both limits are held to its bars. If
            // nothing remains, the loop does not run and the marks stay at -1.
            const int from = std::max(ending.firstBar, 0);
            const int to = std::min(endingLastBar(song, ending), n - 1);
            for (int b = from; b <= to; ++b) {
                if (!barAtIndex(song, b).hidden) {
                    if (m.firstWritten < 0)
                        m.firstWritten = b;
                    m.lastWritten = b;
                }
            }
            // For an ending over bars 4 to 6 with bar 6 hidden, the stop moves to bar 5 and the
            // barline of bar 6 is kept for it.
            if (m.lastWritten >= 0 && m.lastWritten < to)
                m.closedByHiddenBar = barAtIndex(song, to).endBarline;
            // Passes 1 and 3 give the number "1,3". With no passes, or one below 1, the ending's
            // place in its pair serves instead. The test for empty is needed because all_of is
            // true for an empty list.
            const bool passesWritable = !ending.passes.empty() &&
                                        std::all_of(ending.passes.begin(), ending.passes.end(),
                                                    [](int p) { return p >= 1; });
            if (passesWritable) {
                QStringList parts;
                for (int p : ending.passes)
                    parts << QString::number(p);
                m.number = parts.join(u',');
            } else {
                m.number = QString::number(e + 1);
            }
            m.lastOfPair = e + 1 == pair.endings.size();
            marks.push_back(std::move(m));
        }
    }
    return marks;
}

// Holds the tree under construction and what carries from bar to bar. It appends to one document
// and never resets it, so one Writer serves one run. It refers to the song without copying it, so
// the song must outlive it.
class Writer {
public:
    Writer(const Song& song, AccidentalDisplayMode display, const MusicXmlInstrument& instrument)
        : song_(song),
          instrument_(instrument),
          spelling_{display == AccidentalDisplayMode::keyBased, song.clef == Clef::bass ? kBassClefStepOffset : 0,
                    keySigCount(song.keySigSharps), keySigCount(song.keySigFlats)}
    {
    }

    QByteArray run()
    {
        pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
        attr(decl, "version", "1.0");
        attr(decl, "encoding", "UTF-8");
        pugi::xml_node score = add(doc_, "score-partwise");
        attr(score, "version", "4.0");
        const QString title = cleanText(song_.title);
        if (!title.isEmpty())
            addText(add(score, "work"), "work-title", title);
        pugi::xml_node identification = add(score, "identification");
        const QString composer = cleanText(song_.composer);
        if (!composer.isEmpty())
            attr(addText(identification, "creator", composer), "type", "composer");
        addText(add(identification, "encoding"), "software", app_version::productAndVersion());
        writePartList(score, title.isEmpty() ? QStringLiteral("Lead Sheet") : title);
        pugi::xml_node part = add(score, "part");
        attr(part, "id", "P1");

        // Must come before the loop: writeMeasure and writtenEnd look up each bar in these marks.
        marks_ = endingMarks(song_);
        int counter = 0;
        std::optional<Barline> previousEnd;
        for (int i = 0; i < barCount(song_); ++i) {
            const Bar& bar = barAtIndex(song_, i);
            if (bar.hidden)
                continue;
            // Measures are numbered by what is written, so hidden bars leave no gap, while i
            // remains the index for every lookup in the song.
            ++counter;
            pugi::xml_node measure = add(part, "measure");
            attr(measure, "number", QString::number(counter));
            writeMeasure(measure, i, bar, previousEnd, counter == 1);
            // Taken from writtenEnd, not from the bar itself, so that a barline borrowed from a
            // hidden bar also reaches the next measure. Hidden bars leave this value as it is.
            previousEnd = writtenEnd(i, bar);
        }
        // A part needs at least one measure, so a song with no bars, or only hidden ones, gets a
        // bar of rest.
        if (counter == 0)
            writeEmptyScore(part);

        // pugixml may hand over the output in several chunks, so each call appends.
        struct Out : pugi::xml_writer {
            QByteArray bytes;
            void write(const void* data, size_t size) override
            {
                bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
            }
        } out;
        doc_.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
        while (out.bytes.endsWith('\n'))
            out.bytes.chop(1);
        return out.bytes;
    }

private:
    // The part and the instrument it plays: readers look the part's sound up there.
    void writePartList(pugi::xml_node score, const QString& partName)
    {
        pugi::xml_node scorePart = add(add(score, "part-list"), "score-part");
        attr(scorePart, "id", "P1");
        addText(scorePart, "part-name", partName);
        const QString name = cleanText(instrument_.name);
        pugi::xml_node instrument = add(scorePart, "score-instrument");
        // The midi-instrument below carries the same id; that is what ties the channel and program
        // to this instrument.
        attr(instrument, "id", kInstrumentId);
        addText(instrument, "instrument-name", name.isEmpty() ? partName : name);
        // General MIDI numbers its programs from 1 in files; the drum kit plays on channel 10, as
        // the playback plays any patch past the programs.
        const bool drums = instrument_.patch >= kDrumKitPatch;
        pugi::xml_node midi = add(scorePart, "midi-instrument");
        attr(midi, "id", kInstrumentId);
        addInt(midi, "midi-channel", drums ? 10 : 1);
        // Patch 0 is written as program 1 and patch 127 as 128. The drum kit and a negative patch
        // both get program 1.
        addInt(midi, "midi-program", drums || instrument_.patch < 0 ? 1 : instrument_.patch + 1);
    }

    // The key signature as written: sharps when it has any, else flats (negative).
    int writtenFifths() const { return song_.keySigSharps >= 1 ? song_.keySigSharps : -song_.keySigFlats; }

    // Everything a reader needs before the first note. The index is the bar's place in the song,
    // which is above 0 when the song opens with hidden bars.
    void writeFullAttributes(pugi::xml_node measure, int bar, bool withStyle)
    {
        pugi::xml_node a = add(measure, "attributes");
        addInt(a, "divisions", kDiv);
        pugi::xml_node key = add(a, "key");
        addInt(key, "fifths", writtenFifths());
        // The mode is left out when the key name cannot be split; the fifths alone still give the
        // signature.
        if (const std::optional<GermanKeyName> name = splitGermanKeyName(song_.keyName))
            addText(key, "mode", name->minor ? QStringLiteral("minor") : QStringLiteral("major"));
        writeTime(a, bar);
        pugi::xml_node clef = add(a, "clef");
        const bool bass = song_.clef == Clef::bass;
        addText(clef, "sign", bass ? QStringLiteral("F") : QStringLiteral("G"));
        addInt(clef, "line", bass ? 4 : 2);
        if (withStyle)
            writeMeasureStyle(a, bar);
    }

    void writeTime(pugi::xml_node attributes, int bar)
    {
        const TimeSig sig = timeSigAt(song_, bar);
        pugi::xml_node time = add(attributes, "time");
        addInt(time, "beats", sig.num);
        addInt(time, "beat-type", sig.den);
    }

    // A count of 1 is an ordinary bar of rest, so it is treated like no count.
    std::optional<int> multiRestAt(int bar) const
    {
        const std::optional<int> count = multiRestLengthIn(song_.bars, bar);
        return count && *count > 1 ? count : std::nullopt;
    }

    void writeMeasureStyle(pugi::xml_node attributes, int bar)
    {
        if (const std::optional<int> count = multiRestAt(bar))
            addInt(add(attributes, "measure-style"), "multiple-rest", *count);
    }

    // The tempo is written twice from one number: the metronome mark is what a reader shows, the
    // sound element what it plays.
    void writeTempo(pugi::xml_node measure)
    {
        const int bpm = heldTempoBpm(song_.tempoBpm);
        pugi::xml_node direction = add(measure, "direction");
        attr(direction, "placement", "above");
        pugi::xml_node metronome = add(add(direction, "direction-type"), "metronome");
        addText(metronome, "beat-unit", QStringLiteral("quarter"));
        addInt(metronome, "per-minute", bpm);
        add(direction, "sound").append_attribute("tempo").set_value(bpm);
    }

    void writeEmptyScore(pugi::xml_node part)
    {
        pugi::xml_node measure = add(part, "measure");
        attr(measure, "number", "1");
        writeFullAttributes(measure, 0, false);
        writeTempo(measure);
        pugi::xml_node note = add(measure, "note");
        attr(add(note, "rest"), "measure", "yes");
        // A duration has to be positive, so even a bar length that rounds to 0 gives 1. The rest
        // is marked as filling the measure and therefore needs no note type.
        addInt(note, "duration", std::max(1, roundDiv(barLengthInBeatsAt(song_, 0))));
        addText(note, "voice", QStringLiteral("1"));
    }

    // The callback fills the direction-type, and the sound follows it as MusicXML orders them.
    // Without soundAttr no sound is written and soundValue is not read.
    void writeDirection(pugi::xml_node measure, const char* placement, const std::function<void(pugi::xml_node)>& type,
                        const char* soundAttr = nullptr, const char* soundValue = nullptr)
    {
        pugi::xml_node direction = add(measure, "direction");
        attr(direction, "placement", placement);
        type(add(direction, "direction-type"));
        if (soundAttr)
            attr(add(direction, "sound"), soundAttr, soundValue);
    }

    // The result points into marks_, which stays unchanged once the bars are being written. If
    // several endings start on the bar, the first in song order is taken.
    const EndingMarks* endingStartingAt(int bar) const
    {
        for (const EndingMarks& m : marks_) {
            if (m.firstWritten == bar)
                return &m;
        }
        return nullptr;
    }
    const EndingMarks* endingStoppingAt(int bar) const
    {
        for (const EndingMarks& m : marks_) {
            if (m.lastWritten == bar)
                return &m;
        }
        return nullptr;
    }

    // The barline a written bar ends with: its own, or, where it stops an ending whose closing bar is
    // hidden after it, the barline that closes the ending in place of a plain one of its own.
    Barline writtenEnd(int index, const Bar& bar) const
    {
        // Say bar 5 stops an ending whose hidden bar 6 holds a repeat end: a plain bar 5 is then
        // written with the repeat end. A repeat or double barline of its own stays.
        const EndingMarks* stops = endingStoppingAt(index);
        const bool plain = bar.endBarline == Barline::normal || bar.endBarline == Barline::finalThin;
        if (!stops || !stops->closedByHiddenBar || !plain || *stops->closedByHiddenBar == Barline::normal)
            return bar.endBarline;
        return *stops->closedByHiddenBar;
    }

    void writeMeasure(pugi::xml_node measure, int index, const Bar& bar, std::optional<Barline> previousEnd, bool first)
    {
        // Tied to the first written measure, not to bar 0, so the attributes and tempo are not
        // lost when the song opens with hidden bars.
        if (first) {
            writeFullAttributes(measure, index, true);
            writeTempo(measure);
        } else if (showsTimeSigAt(song_, index)) {
            // Time signature and multiple rest share one attributes element here, with the time
            // first.
            pugi::xml_node a = add(measure, "attributes");
            writeTime(a, index);
            writeMeasureStyle(a, index);
        } else if (multiRestAt(index)) {
            writeMeasureStyle(add(measure, "attributes"), index);
        }

        // A repeat can start from this bar's own mark or from the barline before it. Both lead to
        // one left barline element, which an ending starting here shares.
        const bool forward = bar.leadingRepeat || isRepeatStartSide(previousEnd);
        const EndingMarks* starts = endingStartingAt(index);
        if (forward || starts) {
            pugi::xml_node barline = add(measure, "barline");
            attr(barline, "location", "left");
            if (forward)
                addText(barline, "bar-style", QStringLiteral("heavy-light"));
            if (starts) {
                pugi::xml_node ending = add(barline, "ending");
                attr(ending, "number", starts->number);
                attr(ending, "type", "start");
            }
            if (forward)
                attr(add(barline, "repeat"), "direction", "forward");
        }
        if (bar.sectionLabel) {
            const QString label = cleanText(*bar.sectionLabel);
            if (!label.isEmpty())
                writeDirection(measure, "above", [&label](pugi::xml_node t) { addText(t, "rehearsal", label); });
        }
        if (bar.segnoMarker)
            writeDirection(measure, "above", [](pugi::xml_node t) { add(t, "segno"); }, "segno", "1");
        if (bar.codaMarker)
            writeDirection(measure, "above", [](pugi::xml_node t) { add(t, "coda"); }, "coda", "1");

        // A bar that repeats the previous one is written out with the chords that sound in it, so
        // a reader needs no repeat sign to know them.
        const std::vector<ChordBar>& chords = bar.repeatPrevBar ? soundingChordsAt(song_, index) : bar.chordBars;
        for (const ChordBar& c : chords) {
            // Neither names a chord, so no harmony is written. writeNotes still sees the slash
            // entry and turns it into a rest.
            if (c.chord.isEmpty() || c.chord == QStringLiteral("/"))
                continue;
            // All harmonies stand ahead of the bar's notes, so each is given its onset in
            // divisions from the start of the bar: beat 2 is 48.
            MusicXmlHarmony::write(measure, c.chord, roundDiv(c.startBeat));
        }
        writeNotes(measure, index, bar, chords);

        if (bar.fineMarker)
            writeDirection(measure, "below", [](pugi::xml_node t) { addText(t, "words", QStringLiteral("Fine")); },
                           "fine", "yes");
        if (bar.jumpInstruction) {
            const JumpInstruction j = *bar.jumpInstruction;
            const auto [soundAttr, soundValue] = jumpSound(j);
            writeDirection(measure, "below", [j](pugi::xml_node t) { addText(t, "words", jumpWords(j)); },
                           soundAttr, soundValue);
        }

        // The same function gives run the previous end for the next measure, so the right side
        // here and the left side there agree.
        const Barline end = writtenEnd(index, bar);
        const char* style = rightBarStyle(end);
        const bool backward = isRepeatEndSide(end);
        const EndingMarks* stops = endingStoppingAt(index);
        // A plain barline that stops no ending needs no element.
        if (style || backward || stops) {
            pugi::xml_node barline = add(measure, "barline");
            attr(barline, "location", "right");
            if (style)
                addText(barline, "bar-style", QString::fromLatin1(style));
            if (stops) {
                pugi::xml_node ending = add(barline, "ending");
                attr(ending, "number", stops->number);
                attr(ending, "type", stops->lastOfPair ? "discontinue" : "stop");
            }
            if (backward)
                attr(add(barline, "repeat"), "direction", "backward");
        }
    }

    void writeNotes(pugi::xml_node measure, int index, const Bar& bar, const std::vector<ChordBar>& chords)
    {
        // With a length of 0 resolveSlots returns no spans, and the measure gets no notes.
        const int barDivisions = std::max(0, roundDiv(barLengthInBeatsAt(song_, index)));
        std::vector<Note> source;
        if (!bar.notes.empty()) {
            source = bar.notes;
        } else {
            // Bars without melody: one slash note per chord, a rest for "no chord".
            for (const ChordBar& c : chords) {
                if (c.chord.isEmpty())
                    continue;
                // Neither a pitch nor, for a real chord, a rest: writeNoteElement recognises a
                // slash by exactly that.
                Note slash;
                slash.startBeat = c.startBeat;
                slash.lengthBeats = c.lengthBeats;
                slash.isRest = c.chord.toUpper() == QStringLiteral("N.C.") || c.chord == QStringLiteral("/");
                source.push_back(slash);
            }
        }
        // Sorting comes first because the spellings below are matched to the notes by index. It is
        // stable so that, of notes at one onset, the one stored first stays first and is the one
        // resolveSlots keeps.
        std::stable_sort(source.begin(), source.end(),
                         [](const Note& a, const Note& b) { return a.startBeat < b.startBeat; });
        // Each note spelled as the sheet writes it in this bar, with the signs the sheet shows; a note
        // tied on over the barline as its start.
        const std::vector<std::optional<WrittenPitch>> written =
            writtenPitches(source, bar.chordBars, spelling_, noteTiedInto(song_, index, spelling_));
        const std::vector<Slot> spans = resolveSlots(source, written, barDivisions);

        std::vector<QString> verses{cleanText(bar.lyrics)};
        for (const QString& v : bar.moreVerses)
            verses.push_back(cleanText(v));
        // Only empty verses at the end go. One in the middle keeps its place, so that a lone
        // second verse is still written with number 2.
        while (!verses.empty() && verses.back().isEmpty())
            verses.pop_back();
        bool lyricsPending = !verses.empty();

        for (const Slot& slot : spans) {
            // The bar's whole text hangs on its first sounding note or slash; rests before it are
            // passed over, and a bar of rests alone carries none.
            const bool attachLyrics = lyricsPending && !slot.note.isRest;
            writeSlot(measure, slot, attachLyrics ? &verses : nullptr);
            if (attachLyrics)
                lyricsPending = false;
        }
    }

    void writeSlot(pugi::xml_node measure, const Slot& slot, const std::vector<QString>* verses)
    {
        const Note& n = slot.note;
        const bool pitched = !n.isRest && n.pitchMidi.has_value();
        const int length = slot.end - slot.start;
        // A triplet note stays one element whatever its length, since splitting it would break up
        // the group of three.
        if (n.tupletRatio) {
            NoteMarks marks;
            marks.tieStop = pitched && tieCarry_;
            marks.tieStart = pitched && n.bowToNext == BowToNext::tie;
            // The bracket opens on the first note of the group and closes on the third; the middle
            // one gets no mark.
            if (n.tupletIndex == 0)
                marks.tuplet = "start";
            else if (n.tupletIndex == 2)
                marks.tuplet = "stop";
            writeNoteElement(measure, n, slot.written, length, tupletType(length / static_cast<double>(kDiv)), 0, true,
                             marks, verses);
        } else {
            // A length without a note value of its own becomes several tied notes: 60 divisions
            // are a half of 48 and an eighth of 12. Rests are split the same way but not tied.
            const std::vector<MusicXmlExport::Piece> pieces = MusicXmlExport::splitDivisions(length);
            for (size_t k = 0; k < pieces.size(); ++k) {
                NoteMarks marks;
                if (pitched) {
                    // Only the first piece can take over a tie from the previous note, and only
                    // the last can pass one on; the pieces between are tied on both sides.
                    marks.tieStop = k > 0 || tieCarry_;
                    marks.tieStart = k + 1 < pieces.size() || n.bowToNext == BowToNext::tie;
                }
                // The pieces after the first are tied on from it: they show no sign of their own.
                std::optional<WrittenPitch> written = slot.written;
                if (written && k > 0)
                    written->shownSign.reset();
                writeNoteElement(measure, n, written, pieces[k].divisions, pieces[k].type, pieces[k].dots, false,
                                 marks, k == 0 ? verses : nullptr);
            }
        }
        // Set after every slot, so a rest or slash ends a pending tie. It outlives the bar, which
        // is how a tie crosses the barline.
        tieCarry_ = pitched && n.bowToNext == BowToNext::tie;
    }

    struct NoteMarks {
        bool tieStop = false;
        bool tieStart = false;
        const char* tuplet = nullptr;
    };

    void writeNoteElement(pugi::xml_node measure, const Note& n, std::optional<WrittenPitch> written, int duration,
                          const char* type, int dots, bool triplet, const NoteMarks& marks,
                          const std::vector<QString>* verses)
    {
        const bool pitched = !n.isRest && n.pitchMidi.has_value();
        const bool pitchless = !n.isRest && !n.pitchMidi.has_value();
        // Ensures that a pitched note has a spelling before it is read below. The fallback shows
        // no accidental sign.
        if (pitched && !written) {
            const StaffPosition plain = spelling_.spell(*n.pitchMidi, std::nullopt, true, std::nullopt);
            written = WrittenPitch{spellingOnStep(*n.pitchMidi, plain.step, spelling_.clefStepOffset), std::nullopt};
        }
        pugi::xml_node note = add(measure, "note");
        if (n.isRest) {
            add(note, "rest");
        } else {
            const PitchSpelling spelling = pitchless ? slashPitch() : written->pitch;
            pugi::xml_node p = add(note, "pitch");
            addText(p, "step", QString(QLatin1Char(spelling.step)));
            // No alter element means an unaltered step, so 0 is left out.
            if (spelling.alter != 0)
                addInt(p, "alter", spelling.alter);
            addInt(p, "octave", spelling.octave);
        }
        addInt(note, "duration", duration);
        // A tie is written twice: tie here is for the sound, tied under notations for the drawn
        // bow.
        if (marks.tieStop)
            attr(add(note, "tie"), "type", "stop");
        if (marks.tieStart)
            attr(add(note, "tie"), "type", "start");
        addText(note, "voice", QStringLiteral("1"));
        addText(note, "type", QString::fromLatin1(type));
        for (int d = 0; d < dots; ++d)
            add(note, "dot");
        // The test for pitched comes first because rests and slashes may have no spelling to read.
        if (pitched && written->shownSign)
            addText(note, "accidental", QString::fromLatin1(accidentalName(*written->shownSign)));
        // Explains to a reader why type and duration differ: an eighth of 12 divisions, three in
        // the time of two, lasts 8.
        if (triplet) {
            pugi::xml_node tm = add(note, "time-modification");
            addInt(tm, "actual-notes", 3);
            addInt(tm, "normal-notes", 2);
        }
        if (pitchless)
            addText(note, "notehead", QStringLiteral("slash"));
        if (marks.tieStop || marks.tieStart || marks.tuplet) {
            pugi::xml_node notations = add(note, "notations");
            if (marks.tieStop)
                attr(add(notations, "tied"), "type", "stop");
            if (marks.tieStart)
                attr(add(notations, "tied"), "type", "start");
            if (marks.tuplet)
                attr(add(notations, "tuplet"), "type", marks.tuplet);
        }
        if (verses) {
            for (size_t v = 0; v < verses->size(); ++v) {
                if ((*verses)[v].isEmpty())
                    continue;
                pugi::xml_node lyric = add(note, "lyric");
                attr(lyric, "number", QString::number(v + 1));
                // The text is not divided into syllables, so each verse goes in as one whole word.
                addText(lyric, "syllabic", QStringLiteral("single"));
                addText(lyric, "text", (*verses)[v]);
            }
        }
    }

    // A slash stands on the staff's middle line, on the note the written key signature gives it: a
    // reader draws it without a sign in every key, as it does the key's own notes.
    PitchSpelling slashPitch() const
    {
        // Sharps win over flats here as in writtenFifths; otherwise the slash could follow a
        // signature the file does not have.
        const bool sharps = song_.keySigSharps >= 1;
        const int natural = midiFromStaffStep(0, spelling_.clefStepOffset);
        const std::optional<QChar> sign =
            keySignatureSignOf(natural % 12, sharps ? song_.keySigSharps : 0, sharps ? 0 : song_.keySigFlats);
        // In treble clef the middle line is B. With one flat in the signature this gives -1, and
        // the step of 0 passed on keeps the result a B flat and not an A sharp.
        const int alter = sign == kSharpGlyph ? 1 : sign == kFlatGlyph ? -1 : 0;
        return spellingOnStep(natural + alter, 0, spelling_.clefStepOffset);
    }

    const Song& song_;
    const MusicXmlInstrument instrument_;
    const StaffSpelling spelling_;
    pugi::xml_document doc_;
    std::vector<EndingMarks> marks_;
    // Whether the last slot written is tied to the next one.
    bool tieCarry_ = false;
};

}  // namespace

QByteArray MusicXmlExport::encode(const Song& song, AccidentalDisplayMode display, const MusicXmlInstrument& instrument)
{
    return Writer(song, display, instrument).run();
}

// Takes the longest value that fits until nothing is left: 120 gives a whole and a quarter, 45 a
// dotted quarter and a dotted 16th. The pieces add up to the length given; 0 or less gives none.
std::vector<MusicXmlExport::Piece> MusicXmlExport::splitDivisions(int divisions)
{
    std::vector<Piece> pieces;
    int rest = divisions;
    for (const ValueRow& row : kValues) {
        while (rest >= row.divisions) {
            pieces.push_back({row.divisions, row.dots, row.type});
            rest -= row.divisions;
        }
    }
    // One or two divisions can remain when a plain note is cut at a triplet's onset: 8 is a 16th
    // of 6 and a rest of 2. The type is only nominal, but the duration keeps the bar's sum exact.
    if (rest > 0)
        pieces.push_back({rest, 0, "64th"});
    return pieces;
}
