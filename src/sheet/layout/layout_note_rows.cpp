/*
 * Turns a laid-out sheet into the input that the engraving of notes takes: one NotesRow for a bar,
 * one NoteRowContext for the sheet, and the beat spacing that follows from both. A row starts from
 * the bar's BarGeometry and adds what the song and the settings hold, so the geometry must carry
 * its final barlines, slot spans and staff rectangle before a row is built. The chord note mode
 * and the search for an early chord are separate functions because a row asks about the following
 * bar as well as its own.
 */
#include "sheet/layout/sheet_layout.h"

#include "model/key_names.h"
#include "model/song_lines.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/sheet_common.h"

#include <algorithm>
#include <cmath>

// An index the layout has no bar for gives a default row instead of failing, so callers need not
// check the range first.
NotesRow notesRowBase(const SheetLayout& layout, int index)
{
    const BarGeometry* g = layout.bar(index);
    return g ? notesRowOf(layout, *g) : NotesRow{};
}

NotesRow notesRowOf(const SheetLayout& layout, const BarGeometry& geometry)
{
    NotesRow row;
    const BarGeometry* g = &geometry;
    const int index = geometry.index;
    const Song& song = layout.song();
    const AppSettings& st = layout.settings();
    row.bar = song.bars[size_t(index)];
    row.barIndex = index;
    row.barBeats = g->lengthBeats;
    row.beatUnit = g->beatUnit;
    row.timeSig = g->timeSig;
    // Spans of 0 (a bar inside a rest block) and 1 (an ordinary bar) leave the field at its
    // default.
    if (g->slotSpan >= 2)
        row.multiRestSpan = g->slotSpan;
    row.spacing = barBeatSpacing(*row.bar, g->lengthBeats, !g->staffShown());
    row.scale = layout.print() ? 1.5 : 1.0;
    row.modeB = g->modeB;
    row.showNotation = g->notation;
    row.clefStepOffset = song.clef == Clef::bass ? 12 : 0;
    row.autoChordNotesMode = chordNotesModeIn(layout, index, geometry.line);
    row.chordVoicings = layout.voicings(index);
    row.syncopationSingleGlyph = st.syncopationSingleGlyph;
    // A setting that is not finite or not above zero falls back to 2, which keeps the division
    // below sound. The grid step is then held between a quarter beat and two beats: 2 gives 0.5,
    // while 8 would give 0.125 and is raised to 0.25.
    const double sub = std::isfinite(st.subdivisionsPerBeat) && st.subdivisionsPerBeat > 0.0 ? st.subdivisionsPerBeat : 2.0;
    row.subdivisionsPerBeat = sub;
    row.gridStep = std::clamp(1.0 / sub, 0.25, 2.0);
    std::vector<double> lengths;
    // Tuplet notes are left out, so their odd lengths have no say in how finely the beat is
    // divided.
    for (const Note& n : row.bar->notes)
        if (!n.tupletRatio)
            lengths.push_back(n.lengthBeats);
    row.effectiveSubdivisions = effectiveSubdivisionsPerBeat(lengths, st.activeNoteValue, sub);
    row.firstInLine = g->firstInLine;
    row.lastInLine = g->lastInLine;
    row.prevBarHidden = g->previousHidden;
    row.afterPrintHeader = g->followsPrintHeader;
    row.sectionStartAtLineStart = g->labelAtLineStart;
    row.endBarline = g->endBarline;
    // This asks the bar's own barline, not the drawn one: the double barline that framesPass puts
    // before a section label does not make a normal barline special.
    row.endBarlineSpecial = row.bar->endBarline != Barline::normal;
    row.incomingBarline = g->leadingBarline;
    row.incomingRepeat = isRepeatStartSide(g->leadingBarline);
    row.repeatCount = g->endRepeatCount;
    row.tiedIn = noteTiedIntoBar(layout, index);
    // On screen the chord row stands where the bar's frame puts it, its beam 1 px inside it: the notes
    // under it are spaced knowing where its ink ends, as they are drawn (mode A shortens a triplet's
    // stems under it, and a lone note's flag hangs lower with its stem).
    if (!layout.print() && g->staffShown())
        row.chordInkBottom = g->chordRow.bottom() - 1.0 - g->staff.top();
    // The next bar of the line draws the note of its first chord sounding early over this bar's end,
    // where no notes of its own stand: this bar keeps room for it.
    const int next = index + 1;
    // A chord found here also proves that a bar follows, which makes it valid to index the next
    // one. It must have notes of its own missing and lie in the same line.
    if (const ChordBar* early = preExtendedFirstChord(song, index);
        early && !geometry.lastInLine && g->notation && !early->chord.isEmpty() && song.bars[size_t(next)]->notes.empty()) {
        const std::vector<ChordVoicing> voiced = layout.voicings(next);
        // The early note belongs to the next bar's chord, so voicing and mode are taken from that
        // bar; without a voicing the field stays empty.
        row.anticipation = AnticipatedChord{*early, voiced.empty() ? std::nullopt : voiced.front(),
                                            chordNotesModeIn(layout, next, geometry.line)};
    }
    return row;
}

BeatSpacing notesRowSpacing(const SheetLayout& layout, int index)
{
    const BarGeometry* g = layout.bar(index);
    if (!g)
        return {};
    // Hidden bars, bars swallowed by a rest block and bars without a staff have no note row to
    // measure; their spacing comes from the beats alone.
    if (g->hidden || g->slotSpan == 0 || !g->staffShown())
        return barBeatSpacing(*layout.song().bars[size_t(index)], g->lengthBeats, !g->staffShown());
    return noteRowSpacing(notesRowBase(layout, index), noteRowContext(layout), g->staff.width(), g->staff.height());
}

AutoChordNotesMode effectiveChordNotesMode(const SheetLayout& layout, int bar)
{
    const BarGeometry* g = layout.bar(bar);
    return chordNotesModeIn(layout, bar, g ? std::optional(g->line) : std::nullopt);
}

// The bar's own mode wins over its line's, and the line's over the song's. Without a line, or with
// a bar outside the song, only the song's mode counts.
AutoChordNotesMode chordNotesModeIn(const SheetLayout& layout, int bar, std::optional<int> line)
{
    const Song& song = layout.song();
    AutoChordNotesMode mode = song.autoChordNotesMode;
    if (line && bar >= 0 && bar < int(song.bars.size())) {
        // The line comes from the layout: asking the song for it would check its line starts anew.
        if (const auto own = song.bars[size_t(bar)]->autoChordNotesMode)
            mode = *own;
        else
            mode = song.lineAutoChordNotes.find(*line).value_or(song.autoChordNotesMode);
    }
    const AppSettings& st = layout.settings();
    // Applied last, so a bar or line that itself says none also gets root notes when mode B with
    // notation is the global setting.
    if (mode == AutoChordNotesMode::none && st.globalModus == SongModus::modeB && st.showNotationInModeB)
        mode = AutoChordNotesMode::root;
    return mode;
}

// Zoom and beat subdivision are set back to their defaults, so a change to those settings alone
// leaves these fields of the result as they were.
AppSettings sheetDrawnSettings(const AppSettings& settings)
{
    AppSettings drawn = withoutNextNote(settings);
    const AppSettings& defaults = AppSettings::defaults();
    drawn.zoomLevel = defaults.zoomLevel;
    drawn.zoomFitMode = defaults.zoomFitMode;
    drawn.subdivisionsPerBeat = defaults.subdivisionsPerBeat;
    return drawn;
}

NoteRowContext noteRowContext(const SheetLayout& layout)
{
    NoteRowContext c;
    const AppSettings& st = layout.settings();
    c.print = layout.print();
    c.noteStyle = st.noteStyle;
    c.accidentalDisplayMode = st.accidentalDisplayMode;
    c.activeNoteValue = st.activeNoteValue;
    c.activeTupletRatio = st.activeTupletRatio;
    c.slashesActive = st.slashesActive;
    c.keyFlats = keySigCount(layout.song().keySigFlats);
    c.keySharps = keySigCount(layout.song().keySigSharps);
    return c;
}

StaffSpelling staffSpellingOf(const SheetLayout& layout)
{
    const Song& song = layout.song();
    return StaffSpelling{.keyBased = layout.settings().accidentalDisplayMode == AccidentalDisplayMode::keyBased,
                         .clefStepOffset = song.clef == Clef::bass ? kBassClefStepOffset : 0,
                         .keySharps = keySigCount(song.keySigSharps),
                         .keyFlats = keySigCount(song.keySigFlats)};
}

std::optional<TiedNote> noteTiedIntoBar(const SheetLayout& layout, int bar)
{
    return noteTiedInto(layout.song(), bar, staffSpellingOf(layout));
}

const ChordBar* preExtendedFirstChord(const Song& song, int bar)
{
    // A multi-bar rest's slot ends with its last bar: the chord after it sounds early there.
    const int next = bar + multiRestLengthIn(song.bars, bar).value_or(1);
    if (bar < 0 || next >= int(song.bars.size()))
        return nullptr;
    const auto& chords = song.bars[size_t(next)]->chordBars;
    if (chords.empty())
        return nullptr;
    const ChordBar& c = chords.front();
    // Only a chord on the bar's first beat can reach back over the barline. The conditions are
    // written so that a NaN in either field also ends in no chord.
    if (!(std::isfinite(c.preExtension) && c.preExtension > 0.0) || !(std::abs(c.startBeat) <= kEps))
        return nullptr;
    return &c;
}

double trailingPreExtensionBeats(const Song& song, int bar)
{
    const ChordBar* c = preExtendedFirstChord(song, bar);
    return c ? 4.0 * std::min(c->preExtension, 1.0) : 0.0;
}
