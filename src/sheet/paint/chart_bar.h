#pragma once

#include "base/text_metrics.h"
#include "model/bar.h"
#include "settings/app_settings.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/layout/chord_row.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

// A printed bar without a staff: the chord symbols side by side in the large handwritten chord
// font, each taking room in proportion to how long it sounds, rests where no chord sounds, the
// simile sign in a bar that repeats the previous one.

// One chord symbol as runs on a common baseline: the root, then the raised accidental, a quality
// mark ("°" or "ø") and the lowered suffix, each at its own size and vertical offset.
struct ChartSymbolRun {
    QString text;
    TextStyle style;
    QPointF offset;  // moves the run's glyphs without taking room
    double width = 0.0;
};
struct ChartSymbolLayout {
    std::vector<ChartSymbolRun> runs;
    double width = 0.0;
    double height = 60.0;  // the root's line box
    double inkRight = 0.0;  // how far right of its place its glyphs reach
    double inkLeft = 0.0;   // where they begin from its place (left of it where negative)
};
inline constexpr double kChartChordSize = 60.0;
// The symbols are set in the chord face of the print look (printChordFamily), the handwritten one
// unless told otherwise.
TextStyle chartRootStyle(double size = kChartChordSize, const QString& family = QStringLiteral("PetalumaScript"));
// Symbol of a stored chord text at size 60 (51 for a slash chord).
ChartSymbolLayout layoutChartSymbol(const QString& storedChord, const TextMetrics& metrics,
                                    const QString& family = QStringLiteral("PetalumaScript"));

// Room of a length in beats: max(1, round(beats × 100)).
int chartFlexOf(double beats);

struct ChartPart {
    enum class Kind { empty, chord, rest };
    Kind kind = Kind::empty;
    int weight = 1;
    QRectF rect;
    std::optional<ChartSymbolLayout> symbol;  // absent for an empty text or a chord hidden in print
    // The symbol's natural width times this is the width it is set in: narrower where it would reach
    // the next symbol or the bar's end (see layoutChartBar); 1 where it fits. Below 1 `scale` sets
    // it smaller as a whole, where even the least squeeze would reach them.
    double squeeze = 1.0;
    double scale = 1.0;
    char16_t restGlyph = 0;
    bool dotted = false;
};

struct ChartBarInput {
    const Bar* bar = nullptr;
    double barLength = 4.0;
    double beatUnit = 1.0;
    std::optional<TimeSigDisplay> timeSig;
    std::optional<ChordBar> continuationChord;  // the chord of an earlier bar sounding on into this one
    double continuationBeats = 0.0;
    std::optional<ChordBar> preExtensionChord;  // the next bar's first chord, pre-extended
    std::optional<int> multiRestCount;
    // Where the multi-bar rest's sign and count stand: the bar's box, ending before the "^" of a chord
    // sounding early at its end (but never narrower than the sign's least room).
    QRectF multiRestBox;
    QString family = QStringLiteral("PetalumaScript");  // the chord face of the print look
    // How far the bar's barline signs (a repeat's lines and dots) reach into its box from the left and
    // the right, and the box of an end repeat's count: the bar's content keeps clear of them.
    double startSigns = 0.0;
    double endSigns = 0.0;
    std::optional<QRectF> repeatCount;
};

struct ChartBarLayout {
    QRectF box;      // the bar's box
    QRectF content;  // inside borders and padding
    std::optional<TimeSigDisplay> timeSig;
    QPointF timeSigAt;
    bool simile = false;
    QRectF simileBox;
    std::vector<ChartPart> parts;
    std::optional<ChartSymbolLayout> preExtension;  // drawn after "^"
    QPointF preExtensionAt;                         // top-left of the "^"
    double caretWidth = 0.0;
    std::optional<int> multiRestCount;
    // Where the multi-bar rest's sign and count stand: the bar's box, ending before the "^" of a chord
    // sounding early at its end (but never narrower than the sign's least room).
    QRectF multiRestBox;
    QString family = QStringLiteral("PetalumaScript");

    static constexpr double kTimeSigSize = 22.472727272727273;
    static constexpr double kRestSize = 48.0;
};

// inner: the box inside the bar's borders. A symbol that would reach the next symbol of the bar, the
// next bar's chord label at the end or the bar's end is set narrower to keep a gap to it, down to
// half its width and then smaller as a whole, as the printed chord names over a staff are: the large
// script names of a dense bar would otherwise run into each other and over the barline.
ChartBarLayout layoutChartBar(const ChartBarInput& input, const QRectF& box, const QRectF& inner,
                              const TextMetrics& metrics);
void paintChartBar(QPainter& p, const ChartBarLayout& layout, NoteStyle noteStyle);
// Narrower by `squeeze` about its left edge, smaller by `scale` about its baseline.
void paintChartSymbol(QPainter& p, const ChartSymbolLayout& symbol, const QPointF& topLeft, const QColor& color,
                      double squeeze = 1.0, double scale = 1.0);
