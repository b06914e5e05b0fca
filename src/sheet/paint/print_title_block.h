#pragma once

#include "base/text_metrics.h"
#include "model/song.h"
#include "settings/app_settings.h"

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

double metaTempoLineHeight(bool isSwing);
double metaBlockHeightFor(SongFeel feel, bool hasPlayStyle);
// What the block holds besides the composer: a play style, a title, and the meta column (print).
struct TitleBlockParts {
    bool hasPlayStyle = false;
    bool hasTitle = false;
    bool withMeta = false;
};
double titleBlockHeightFor(SongFeel feel, TitleBlockParts parts, double titleSize, double composerHeight);

struct ComposerLayout {
    double height = 0.0;
    double columnWidth = 0.0;
};
// The composer's column beside a centred title: the free room right of the title, at least 80 px (or
// the whole width when narrower); the composer wraps inside it.
ComposerLayout composerLayoutFor(const TextMetrics& metrics, const QString& composer, const QString& family,
                                 const QString& title, double width, double titleSize);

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
