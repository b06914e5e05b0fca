#pragma once

#include "base/text_metrics.h"
#include "model/song.h"
#include "settings/app_settings.h"
#include "shell/print_mode_controller.h"

#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

// The song's title and composer above the first line, and in print a column of meta lines (play
// style, tempo with a note glyph and the feel, time signature with the key). The heights here are
// the space reserved above the first line: the line geometry, the playback cursor and the PDF rows
// all start below it.
namespace title_block {

// The block's text face by the print look: formal, handwritten, or the screen's.
enum class Face { screen, formal, handwritten };
QString family(Face face);
// The face of a print look: the screen's while print is off.
Face faceOf(PrintModeVariant variant);

double metaTempoLineHeight(bool isSwing);
double metaBlockHeightFor(SongFeel feel, bool hasPlayStyle);
// What the block holds besides the composer: a play style, a title, and the meta column (print).
struct TitleBlockParts {
    bool hasPlayStyle = false;
    bool hasTitle = false;
    bool withMeta = false;
};
double titleBlockHeightFor(SongFeel feel, TitleBlockParts parts, double titleSize, double composerHeight);

// Where the block's parts stand for a width. The title is centred; the meta column (print) stands at
// the left and the composer, right-aligned, at the right. They stand beside a title that leaves them
// room: the meta column as wide as it is, the composer in at most two lines with each of its words
// whole. A title that does not leave them that room stands alone above them, on as many centred
// lines as it needs, and the two follow below it, the composer in the right half. So the title never
// runs into either and the composer is never squeezed into a column of single words.
struct TitleBlockLayout {
    std::vector<QString> titleLines;
    double titleTop = 0.0;         // top of the first title line's box
    double titleLineHeight = 0.0;  // each further line stands this much lower
    bool besideTitle = true;       // the meta column and the composer stand beside the title
    double sideTop = 0.0;          // top of the meta column and of the composer
    std::vector<QString> composerLines;
    double composerColumn = 0.0;  // the composer's lines end at the right edge, at most this wide
    double height = 0.0;
};
TitleBlockLayout layoutFor(const TextMetrics& metrics, const Song& song, const AppSettings& settings, Face face,
                           double width, bool withMeta);
// How wide the meta column is: its widest line.
double metaColumnWidth(const TextMetrics& metrics, const Song& song, const AppSettings& settings, Face face);

// Composer lines are set at this multiple of their 18 px size.
inline constexpr double kComposerLineHeight = 1.3;
// The print width the block is laid out for: 1300 − 36 − 36.
inline constexpr double kPrintWidth = 1228.0;

// The height reserved above the first line. On screen a block with a title or composer reserves 64,
// or its own height when a large title or a long composer makes it taller, so the first line never
// runs under it. In print, the block's height when titles are shown, else 0.
double offsetY(const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool print, Face face);

// Where the block's parts put their ink, as the painter below sets them for the width, from the
// block's top-left corner: the title's line, the meta column (with showMeta) and the composer's
// column. What the first line draws above itself keeps clear of them.
std::vector<QRectF> inkRects(const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool showMeta,
                             Face face, double width);

// Paints the block for a width (the sheet less its pads) with its top-left corner at the origin.
void paint(QPainter& p, const TextMetrics& metrics, const Song& song, const AppSettings& settings, bool showMeta,
           Face face, double width);

}  // namespace title_block
