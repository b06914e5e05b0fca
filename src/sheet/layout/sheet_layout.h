#pragma once

#include "audio/chord_voicing_table.h"
#include "base/text_metrics.h"
#include "model/bar.h"
#include "model/free_text.h"
#include "model/song.h"
#include "model/shared_pages.h"
#include "model/song_lines.h"
#include "model/staff_spelling.h"
#include "settings/app_settings.h"
#include "shell/print_mode_controller.h"
#include "sheet/layout/bar_widths.h"
#include "sheet/layout/chord_continuation.h"
#include "sheet/layout/head_bar.h"
#include "sheet/engrave/note_row_layout.h"
#include "sheet/engrave/notes_row.h"

#include <QHash>
#include <QRectF>
#include <QString>

#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The geometry of a whole sheet: a pure function of the song, a settings snapshot, the print flag
// and a text measurer. Every caller that needs to know where a line, a bar, a row or a header lies
// (painting, hit tests, the rubberband, the playback cursor, PDF rows) reads this one object, so
// they cannot disagree. Values that reach it from a damaged file are made safe here: a bar length
// that is not a positive number counts as 4 beats, counts are held to what a painter can draw.
//
// Coordinates are sheet pixels at zoom 1, origin at the top-left corner of the 1300 px wide sheet.

namespace sheet_geometry {
inline constexpr double kSheetWidth = 1300.0;
inline constexpr double kScreenLeftPad = 88.0;
inline constexpr double kPrintLeftPad = 36.0;
inline constexpr double kRightPad = 36.0;
inline constexpr double kTopPad = 32.0;
inline constexpr double kBottomSpace = 48.0;
inline constexpr double kMarkerRow = 20.0;
inline constexpr double kVoltaRow = 16.0;
// How far the ink of a printed line keeps below the ink of the line above it.
inline constexpr double kPrintLineClearance = 4.0;
// The most a printed line is lowered for that: half a page. A text that follows a bar from further
// above it (a file can say so) is printed where it stands, not given a page of its own.
inline constexpr double kPrintLineGapLimit = 900.0;
// How far an ending's label rises above the top of its volta strip.
inline constexpr double voltaLabelRise(bool print)
{
    return print ? 4.0 : 2.0;
}
inline constexpr double kBarNumberStrip = 17.0;  // screen only
inline constexpr double kBarRowA = 82.0;
inline constexpr double kBarRowBScreen = 140.0;
inline constexpr double kBarRowBPrint = 160.0;
inline constexpr double kJumpRow = 21.0;
// The first verse's text begins this far below the top of the lyrics zone.
inline constexpr double kLyricsTextInset = 7.0;
inline constexpr double kScreenBottomPad = 20.0;
inline constexpr int kMinScreenLineSlots = 13;
inline constexpr double kChordRowScreen = 35.0;
inline constexpr double kChordRowPrint = 32.0;
inline constexpr double kDotsRow = 7.0;
// The two line-break buttons ("+" then "−") at the bottom right of a line on screen: 2 px below the
// bar row, or below the lyrics on a line with lyrics, their right edge 4 px inside the line's right
// edge.
inline constexpr double kLineBreakButtonWidth = 18.0;
inline constexpr double kLineBreakButtonHeight = 15.0;
inline constexpr double kLineBreakButtonGap = 4.0;
inline constexpr double kLineBreakButtonsInset = 4.0;
inline constexpr double kLineBreakButtonsTopGap = 2.0;
// Below the lyrics the buttons stand in the room under the line.
static_assert(kLineBreakButtonsTopGap + kLineBreakButtonHeight <= kScreenBottomPad);
}  // namespace sheet_geometry

// What the page knows beyond the song and the settings that moves lines.
struct SheetLayoutExtras {
    // Height of the printed title block above the first line (0 on screen), and where its parts put
    // their ink on the sheet: the first line's labels and marks keep clear of them.
    double printTitleBlockOffsetY = 0.0;
    std::vector<QRectF> printTitleInk;
    // Bar ranges (first, last) that give every line they touch a volta strip besides the song's
    // volta groups: the ending being placed, the volta being dragged, the placing tool's range.
    std::vector<std::pair<int, int>> extraVoltaSpans;
    // In print: the look the sheet prints in, whose faces set the chord names, the title block and the
    // free texts (and with them how high their ink reaches).
    PrintModeVariant printVariant = PrintModeVariant::handwritten;
    // The chords voiced as the sheet draws their notes (none: each chord's tones stacked from its
    // root): a bar's notes are measured as drawn. Every block of it is voiced before it is handed on,
    // so the layout's readers on other threads only read it.
    std::shared_ptr<const ChordVoicingTable> voicings;

    friend bool operator==(const SheetLayoutExtras&, const SheetLayoutExtras&) = default;
};

// A jump instruction's text under its bar.
struct JumpTextLayout {
    int bar = 0;
    QString text;
    QRectF box;       // the bar-wide box under the bar row, moved by the jump's offset
    QPointF textAt;   // top-left of the text line
    QRectF glyphBox;  // the text with 2 px room left and right, 1 above and 6 below: it takes the pointer

    friend bool operator==(const JumpTextLayout&, const JumpTextLayout&) = default;
};

// One line of bars, top to bottom: marker row, volta row, bar-number strip (screen), bar row, what
// its notation hangs below it, jump row, lyrics zone, line-break pad (screen) and bottom pad.
struct LineGeometry {
    int index = 0;
    int firstBar = 0;
    int barCount = 0;
    int slotCount = 0;
    double top = 0.0;  // top of the rows above the bar row
    double markerHeight = 0.0;
    double voltaHeight = 0.0;
    double stripHeight = 0.0;
    double barRowTop = 0.0;
    double barHeight = sheet_geometry::kBarRowA;
    // How much lower its staves stand than the bar row's own height puts them, for notes high above
    // them to keep clear of the chord names: the bar row is twice that taller, its staves' middle
    // lines that much lower (see layout_pass::staffDropPass).
    double staffDrop = 0.0;
    // How far what the bars draw reaches below the bar row: on a line of mode-A bars that show their
    // notes, what stands on the single line at the bar row's floor; on a staff, its low notes with
    // their ledger lines, signs, stems, beams and ties; the flags of repeat signs.
    double notationDepth = 0.0;
    // Where the rows under the bar row begin below it: below that reach where rows stand there (jump
    // texts, lyrics, on screen the line-break buttons); in print 0 on a line with neither jump texts
    // nor lyrics, whose bottom pad takes what hangs below.
    double notationDrop = 0.0;
    double jumpHeight = 0.0;
    double lyricsHeight = 0.0;
    int verseCount = 0;
    double breakPad = 0.0;
    double bottomPad = 0.0;
    double systemHeight = 0.0;  // from the strip to the bottom pad: the rows above are not part of it
    bool hasModeB = false;
    bool hasMarker = false;
    bool hasSectionLabel = false;
    bool hasVolta = false;
    bool hasJump = false;
    bool showsNotes = false;   // a bar shows notation
    bool hasStaff = false;     // a bar is in mode B
    bool modeAWithNotes = false;
    bool chartMode = false;    // print: every bar is a chart bar
    bool printHeader = false;  // print: the line starts with the clef, key and time block
    double headerWidth = 0.0;  // the print header's width (145, or wider for long signatures), else 0
    bool opensWithRepeat = false;
    std::optional<Barline> leadingBarline;
    double left = 0.0;
    double width = 0.0;
    double nominalSlotWidth = 0.0;
    std::vector<double> barWidths;  // per bar of the line, 0 inside a multi-bar rest
    std::vector<double> barLefts;   // relative to the bar area, one more than bars
    // The line is narrower than its bars' notes with no more than a hair between their ink: every
    // bar that shows notes gives up the same part of its room, and their ink meets.
    bool notesCrowded = false;
    std::vector<JumpTextLayout> jumpTexts;
    std::optional<PrintHeaderLayout> printHeaderLayout;
    // The last bar before the line that has chords (-1 for none), and how far its last chord
    // reaches past the line's start in beats (0 or less when it ends before): what a line's first
    // bars continue.
    int chordSourceBar = -1;
    double chordSourceOverhang = 0.0;
    // In print, on a line with chord names: where their ink begins, from the bar row's top (they rise
    // above it). The volta strip, the marks and the labels keep clear of it.
    std::optional<double> chordInkTop;
    // In print: how much lower the line begins than the line above ends, so that what it draws above
    // its rows (labels, marks, volta labels, raised chord signs, texts) keeps clear of the ink of the
    // line above; 0 where the rows leave room enough.
    double gapAbove = 0.0;
    // How high and how low the line's ink reaches on the sheet: in print, the signs, names and texts
    // its painters draw beyond its rows; on screen its rows hold what it draws, but for its segno,
    // coda and fine, which may rise above it (the page repaints them by their own boxes).
    double inkTop = 0.0;
    double inkBottom = 0.0;

    double aboveRow() const { return markerHeight + voltaHeight; }
    double barAreaLeft() const { return left + headerWidth; }
    double bottom() const { return top + aboveRow() + systemHeight; }
    double jumpTop() const { return barRowTop + barHeight + notationDrop; }
    double lyricsTop() const { return jumpTop() + jumpHeight; }
    QRectF rect() const { return QRectF(left, top, width, aboveRow() + systemHeight); }
    // On screen: the box of the two line-break buttons, side by side under the bar row at its right,
    // below what its bars draw there. The last bar's words may reach the line's end: on a line with
    // lyrics the buttons stand below them, in the room under the line, never over a word.
    QRectF lineBreakButtons() const
    {
        const double right = left + width - sheet_geometry::kLineBreakButtonsInset;
        const double below = lyricsHeight > 0.0 ? lyricsTop() + lyricsHeight : jumpTop();
        return QRectF(right - 2.0 * sheet_geometry::kLineBreakButtonWidth - sheet_geometry::kLineBreakButtonGap,
                      below + sheet_geometry::kLineBreakButtonsTopGap,
                      2.0 * sheet_geometry::kLineBreakButtonWidth + sheet_geometry::kLineBreakButtonGap,
                      sheet_geometry::kLineBreakButtonHeight);
    }

    friend bool operator==(const LineGeometry&, const LineGeometry&) = default;
};

// One bar: its metre, its effective look and its boxes.
struct BarGeometry {
    int index = 0;
    int line = 0;
    int local = 0;
    int slotSpan = 1;  // 1 plain, n at the head of a multi-bar rest, 0 inside one
    double lengthBeats = 4.0;
    double beatUnit = 1.0;
    std::optional<TimeSigDisplay> timeSig;
    int displayNumber = 1;
    bool hidden = false;
    bool modeB = false;     // effectively mode B
    bool slashes = false;   // slashes shown here
    bool notation = false;  // notation shown here
    bool chartBar = false;  // print without a staff
    bool firstInLine = false;
    bool lastInLine = false;
    bool previousHidden = false;
    bool followsPrintHeader = false;
    bool labelAtLineStart = false;
    bool nextHasSectionLabel = false;
    std::optional<Barline> leadingBarline;
    Barline endBarline = Barline::normal;  // effective: a double before a section label
    int endRepeatCount = 2;                // the passes of a repeat end there (read only for one)
    double leftBorder = 0.0;
    double rightBorder = 0.0;
    double chordRowTopOffset = 5.0;
    QRectF rect;      // the bar's box; no width inside a multi-bar rest
    QRectF inner;     // inside the frame's borders
    QRectF chordRow;  // the chord row with its 1 px border (bars that are no chart bars)
    QRectF staff;     // the staff area, or the row that stands in for it

    bool staffShown() const { return modeB || notation; }
    // Any barline beyond the plain edges: drawn by the barline painter.
    bool hasSpecialBarline() const;

    friend bool operator==(const BarGeometry&, const BarGeometry&) = default;
};

class SheetLayout {
public:
    // When the lines' and bars' geometry is worked out. A whole layout of a long song places its
    // lines (where each begins and ends) and hands most of their geometry to nobody: the screen shows a
    // few lines. So a screen layout works out the lines and bars of a block of lines the first time one
    // of them is asked for (whenRead), with the same values it would give at once. A printed layout,
    // which measures its lines' ink by their bars, keeps them at once (atOnce), as does a layout asked
    // for them so.
    enum class Fill { whenRead, atOnce };

    SheetLayout(std::shared_ptr<const Song> song, const AppSettings& settings, bool print, const TextMetrics& metrics,
                const SheetLayoutExtras& extras = {}, Fill fill = Fill::whenRead);
    // The same layout, worked out from the layout of the song before an edit: the lines that hold a
    // changed bar are laid out anew, and so is every line below them until one starts at the same
    // place from the same state (metre, bar numbers, chord reaching into it) as before; the others are
    // taken over. Settings as drawn (sheetDrawnSettings), print flag, extras, the song's own fields or
    // its line starts that differ lay everything out anew.
    SheetLayout(const SheetLayout& before, std::shared_ptr<const Song> song, const AppSettings& settings, bool print,
                const TextMetrics& metrics, const SheetLayoutExtras& extras = {});
    ~SheetLayout();

    const Song& song() const { return *song_; }
    const std::shared_ptr<const Song>& songPtr() const { return song_; }
    const AppSettings& settings() const { return settings_; }
    bool print() const { return print_; }
    // The print look the sheet is drawn in: off on screen, the extras' variant in print (handwritten
    // where they name none).
    PrintModeVariant printVariant() const;
    // The voicing of each chord of a bar as the sheet draws its notes (empty where none is given).
    std::vector<ChordVoicing> voicings(int bar) const;

    double sheetLeftPad() const;
    // The bar row of the global display mode: 140 in mode B, else 82.
    double barHeight() const;
    double heightPx() const { return height_; }

    int lineCount() const { return lineCount_; }
    // Lines outside the song are empty lines: no bars, no optional rows. Works out the lines and bars
    // of the index's block of lines when none of them was asked for before; safe from several
    // threads at once.
    const LineGeometry& line(int index) const;
    // The lines that reach into the band from `top` to `bottom` (sheet y), with `reach` more above and
    // below each line: first and one past the last; an empty range for none.
    std::pair<int, int> linesBetween(double top, double bottom, double reach = 0.0) const;
    // How many lines this layout laid out itself (the others it took over from the layout before).
    int linesLaidOut() const { return linesLaidOut_; }
    double lineTopY(int index) const;
    double lineAboveRowHeight(int index) const { return line(index).aboveRow(); }
    double lineBarHeight(int index) const { return line(index).barHeight; }
    double lineSystemHeight(int index) const { return line(index).systemHeight; }
    // Top of the line's bar row: its top + the rows above + 17 on screen (0 in print). Every caller
    // that needs the bar row (hit tests, rubberband, cursor, brackets) uses this one.
    double barRowTop(int index) const;

    int barCount() const { return barCount_; }
    // As line() does, works out the block of lines the bar lies in when it is first asked for.
    const BarGeometry* bar(int index) const;

    // Screen only: the header in the left margin beside the first line.
    const std::optional<HeadBarLayout>& headBar() const { return headBar_; }
    // Whether the point lies on a header of the song, where a tap opens the song header: the header
    // beside the first line on screen, or the clef, key and time block of a printed line.
    bool songHeaderAt(const QPointF& point) const;

    // Where the bar's beats lie (sheet x), as the bar's note row spaces them: its onsets, 0 and the
    // bar's end. Computed when asked; empty for a bar without a staff or outside the song.
    std::vector<BeatAnchor> beatAnchors(int bar) const;

    // The layout values of the settings, validated.
    double lyricsFontSize() const { return lyricsFontSize_; }
    // The face the lyrics are set in: the settings' font at their size, a verse a line 1.3 × the
    // size high.
    TextStyle lyricsTextStyle() const;

private:
    // What a line starts from besides its own bars: the metre in force, the visible bars before it,
    // the barline that closes the bar before it, the chord reaching into it and its top. A line reads
    // nothing else of the lines above: what is not here would stay stale below an edit.
    struct Carry {
        int num = 4;
        int den = 4;
        int visible = 0;
        std::optional<Barline> barlineBefore;  // none before the first bar
        int chordSource = -1;
        double chordEnd = 0.0;  // where the source's last chord ends, in beats from the line's start
        double top = 0.0;
        // In print: how far below `top` the ink of the line above reaches (−∞ for none).
        double inkBelow = -std::numeric_limits<double>::infinity();

        friend bool operator==(const Carry&, const Carry&) = default;
    };
    // In print, a text that follows a bar, with the bar it follows: the lines make room for it.
    struct LinkedText {
        int bar = 0;
        FreeTextAnnotation text;
    };
    // Where a line begins and ends on the sheet: what finding lines by height reads. And how far its
    // bars draw below its bar row, as measured when it was placed (LineGeometry::notationDepth).
    struct LinePlace {
        double top = 0.0;
        double bottom = 0.0;
        double notationDepth = 0.0;
        double staffDrop = 0.0;
    };
    // Lines are kept in chunks shared between a layout and the next: an edit copies the chunks of the
    // lines it lays out anew, and every other chunk is the very same object. A chunk's lines and bars
    // are worked out from what its lines started from, once: at once, or when first read.
    static constexpr int kChunkLines = 32;
    struct Chunk {
        Chunk() = default;
        // The lines and bars come along once they are there; a chunk whose are still to come stays so.
        Chunk(const Chunk& other);
        Chunk& operator=(const Chunk&) = delete;

        std::vector<Carry> carries;  // per line: what it started from
        std::vector<LinePlace> places;
        int firstLine = 0;
        int firstBar = 0;
        int barCount = 0;
        // The lines and the bars of these lines, in order, once `filled`; written once, under `filling`.
        mutable std::vector<LineGeometry> lines;
        mutable std::vector<BarGeometry> bars;
        mutable std::atomic<bool> filled{false};
        mutable std::mutex filling;
    };
    void layoutLines(const TextMetrics& metrics, const SheetLayoutExtras& extras, Fill fill);
    // Lays out line `l` with bars first … first + n − 1 from what the line above hands on, into
    // `line` and `bars` (n of them); returns what it hands the next line. Without `metrics` (a block
    // worked out when read, on screen) the jump texts take the widths measured when the lines were
    // placed, and the line takes `placed`, where it was placed.
    // `kept`: the line's bars are kept (else it is only placed, and where they stand is not needed).
    Carry layoutLine(int l, int first, int n, const Carry& in, const TextMetrics* metrics,
                     const SheetLayoutExtras& extras, LineGeometry& line, BarGeometry* bars, bool kept,
                     const LinePlace* placed = nullptr) const;
    // The first bar of line `l` and how many it holds.
    std::pair<int, int> barsOfLine(int l) const;
    // Lays out line `l` of the chunk into what the chunk keeps, at once or for the placing only.
    Carry placeLine(Chunk& chunk, int l, const Carry& in, const TextMetrics& metrics,
                    const SheetLayoutExtras& extras, LineGeometry& scratchLine,
                    std::vector<BarGeometry>& scratchBars);
    double jumpTextWidth(JumpInstruction jump, const QString& text, const TextMetrics* metrics) const;
    // The chunk, its lines and bars worked out on the first call.
    const Chunk& filled(const Chunk& chunk) const;
    const LinePlace& place(int line) const;
    int lineOfBar(int index) const;
    Carry startCarry(const SheetLayoutExtras& extras) const;
    bool sameInputsBesidesBars(const SheetLayout& before, const SheetLayoutExtras& extras) const;
    // The sheet's height and the header beside the first line, once the lines are in place; the
    // header of the layout before is kept when it would be laid out alike.
    void finish(const TextMetrics& metrics, const SheetLayoutExtras& extras, const SheetLayout* before = nullptr);
    LineGeometry emptyLine(int index) const;
    const Chunk* chunkOfBar(int index) const;
    // The texts that follow a bar of the song, by bar: in print only.
    std::vector<LinkedText> linkedTextsOf(const Song& song) const;
    std::vector<const FreeTextAnnotation*> linkedTextsIn(int first, int n) const;

    std::shared_ptr<const Song> song_;
    AppSettings settings_;
    bool print_ = false;
    double lyricsFontSize_ = 13.0;
    SheetLayoutExtras extras_;
    LineStarts starts_;
    SharedPages<std::shared_ptr<const Chunk>> chunks_;
    // The chunk a bar was last found in; any thread may ask.
    mutable std::atomic<size_t> chunkAsked_{0};
    int lineCount_ = 0;
    int barCount_ = 0;
    int linesLaidOut_ = 0;
    LineGeometry empty_;
    double emptySlot_ = 0.0;  // the height an empty line takes
    double endTop_ = 0.0;  // where a line after the last would begin
    double height_ = 0.0;
    // What the header beside the first line reads of it.
    double firstLineAboveRow_ = 0.0;
    bool firstLineModeB_ = false;
    // The widths of the jump texts met, by jump: NaN for none met yet. Written while lines are placed.
    mutable std::array<double, 7> jumpWidths_;
    std::optional<HeadBarLayout> headBar_;
    HeadBarInput headInput_;
    std::vector<LinkedText> linkedTexts_;
    // The printed chord names' ink tops by their shown text while lines are laid out: a song names
    // few chords many times.
    mutable QHash<QString, double> chordInkTops_;
};

// The note row of a bar as far as the layout knows it: metre, look, place in the line, barlines
// and settings. The bar's element adds what depends on its neighbours and the page's state.
NotesRow notesRowBase(const SheetLayout& layout, int bar);
// The same from the bar's geometry, as far as it is laid out: everything but where the bar stands.
NotesRow notesRowOf(const SheetLayout& layout, const BarGeometry& geometry);
// Where the beats of a bar's staff stand, with the room its notes need, as far as the layout knows
// the row; the bar's spacing when it shows no staff.
BeatSpacing notesRowSpacing(const SheetLayout& layout, int bar);
// The bar's automatic chord notes: its own mode, else its line's, else the song's; none counts as
// root while the global mode B shows notation.
AutoChordNotesMode effectiveChordNotesMode(const SheetLayout& layout, int bar);
// The same for a bar in the given line (the song's mode when none is given).
AutoChordNotesMode chordNotesModeIn(const SheetLayout& layout, int bar, std::optional<int> line);

// A width between a bar's row insets that surely holds its notes' room (see roomWidth), from what the
// song keeps of the bar and where it stands; none where that tells too little (a note off the grid
// of sixteenths, a metre counted in eighths or dotted quarters, the chords' automatic notes stacked
// as triads). `mode` is the bar's automatic chord notes.
std::optional<double> notesRoomBound(const BarSheetFacts& facts, const BarGeometry& geometry, AutoChordNotesMode mode,
                                     NoteStyle style, double scale);

// The next bar's first chord when it starts at beat 0 and sounds early, over the end of this bar;
// and the beats of this bar it takes so (none or 0 at the song's end). For the head of a multi-bar
// rest, the bar after the rest's last bar, whose chord sounds early over the end of the rest's slot.
const ChordBar* preExtendedFirstChord(const Song& song, int bar);
double trailingPreExtensionBeats(const Song& song, int bar);

// What a note row reads from the settings, the print flag and the song's key.
NoteRowContext noteRowContext(const SheetLayout& layout);
// How the staff spells the song's pitches under the settings' accidental display.
StaffSpelling staffSpellingOf(const SheetLayout& layout);
// The note the bar before ties over the barline into the bar's first note, as the staff writes it.
std::optional<TiedNote> noteTiedIntoBar(const SheetLayout& layout, int bar);

// A height of the screen's sheet carried over to the printed sheet of the same song, line by line:
// between a line's top, bar row, bar row's bottom, lyrics' bottom and bottom on screen it keeps its
// share of the way between the same on paper; above the first line and below the last it keeps its
// distance from them. Unchanged when the two have no lines or not the same number of them.
double printYOfScreenY(const SheetLayout& screen, const SheetLayout& print, double y);

// The settings as every bar is drawn with them: the zoom (the workspace's business) and what steers
// note entry (the next note's value, triplet entry, the entry grid) left at their defaults. The
// note-entry keys change those at every press, and they show only in the bar with the compass
// cursor and in the grid under the pointer, which follow them there; the lines' geometry never
// reads them.
AppSettings sheetDrawnSettings(const AppSettings& settings);

// The face of a jump instruction's text under its bar: 14 px, semibold italic.
TextStyle jumpTextStyle();

// Lyrics zone of a line with that many verses: s × 1.3 + 8 + (verses − 1) × s × 1.3; 0 for none.
double lyricsZoneHeightFor(int verses, double fontSize);
// Where the number of a line's first bar begins, as a text `width` wide that would begin at `left`:
// clear of what the line's first bar draws at its start. On screen, where a repeat sign opens a line
// of mode-A bars, right of the sign's upper flag, which rises into the bar-number strip. In print left
// of the line where the bar draws a repeat sign at its start or writes mode A's notes from its left
// edge, or where the line's header holds the clef there.
// In print, where the line opens with hidden bars (which print nothing), the number is the first
// printed bar's and stands just before it.
double lineNumberLeft(const SheetLayout& layout, const LineGeometry& line, double left, double width);
// The bar whose number stands at the line's start: its first bar on screen, where a hidden bar shows
// its placeholder; in print the first bar that prints, none when every bar of the line is hidden.
std::optional<int> lineNumberBar(const SheetLayout& layout, const LineGeometry& line);
// Where mode A's single line lies below the top of a bar row of that height: on its floor, inside
// the frame on screen. In the row of a line that holds a mode-B bar (`modeBRow`) the chord rows stand
// higher and the line's band is taller.
double modeALineInBarRow(bool print, double barHeight, bool modeBRow);

