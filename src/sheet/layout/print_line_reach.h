#pragma once

#include "shell/print_mode_controller.h"
#include "base/text_metrics.h"
#include "model/free_text.h"

#include <QRectF>

#include <vector>

struct BarGeometry;
struct LineGeometry;
struct Song;

// How high and how low the ink of a printed line reaches on the sheet. Print sets its signs larger
// than the rows the lines keep for them: section labels and segno, coda and fine rise above the
// marker row, chord names with raised signs above the bar row, and the barlines and repeat flags of
// a single note line or a chart hang below it. Worked out from the line's own geometry with the
// measures its painters draw by, so that the layout can keep a line's ink clear of the line above
// without painting either.
struct PrintLineReach {
    double top = 0.0;
    double bottom = 0.0;
    // The section labels and the segno, coda and fine the line sets above its rows, on the sheet.
    std::vector<QRectF> marks;
    // The stretch above its bar row where a bar's chord names rise, bar by bar, on the sheet.
    std::vector<QRectF> names;
};

// The reach of a laid-out printed line: its rows (bar row, jump texts, its last verse set in
// `lyrics` with the deepest descenders the face has), what its bars draw below the bar row
// (LineGeometry::notationDepth) and what its
// painters draw beyond them: section labels, segno, coda and fine, the labels of its volta
// brackets, chord names, the texts that follow its bars (`texts`), the barlines and repeat flags of
// its bars and the clef, key and repeat sign of its header. `bars` are the line's bars; the texts are
// set in the face of the print look `look`.
PrintLineReach printLineReach(const Song& song, const LineGeometry& line, const BarGeometry* bars,
                              const std::vector<const FreeTextAnnotation*>& texts, const TextStyle& lyrics,
                              const TextMetrics& metrics, PrintModeVariant look = PrintModeVariant::handwritten);
