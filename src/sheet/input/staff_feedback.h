#pragma once

#include "settings/app_settings.h"
#include "sheet/engrave/beat_spacing.h"
#include "sheet/input/staff_click_layer.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

#include <vector>

class QPainter;

// How the feedback of the staff click layer looks: grid lines, the target line, preview ledger
// lines, the tie preview, triplet badges, the refusal mark, the delete marker and cursor. None of
// it takes pointer input; the layer decides what shows.

struct StaffRasterLine {
    double x = 0.0;
    bool wholeBeat = false;

    friend bool operator==(const StaffRasterLine&, const StaffRasterLine&) = default;
};

// The grid lines of a bar: one per subdivision, none at the bar's end, 12.5 px right of the
// columns unless a chord is resized (then on the chord block edges).
struct StaffRasterLinesPainter {
    double pxPerBeat = 0.0;
    double staffLeft = 0.0;
    double barBeats = 4.0;
    double subdivisions = 2.0;
    double top = -3.5;
    double bottom = 0.0;
    bool chordResizing = false;
    BeatSpacing spacing;

    std::vector<StaffRasterLine> lines() const;
    void paint(QPainter& p) const;
    friend bool operator==(const StaffRasterLinesPainter&, const StaffRasterLinesPainter&) = default;
};

// The y of every ledger line a preview note on `step` needs (none on the staff).
std::vector<double> previewLedgerLineYs(int step, double midY);

// The crescent of a tie preview; empty when its end lies less than 2 px right of its start.
QPainterPath tieHoverPreviewPath(const TiePreview& tie);

struct StaffFeedbackStyle {
    QColor accent;
    QColor danger;
    QColor text;
    NoteStyle noteStyle = NoteStyle::sebastian;
    double activeNoteValue = 1.0;
};

// Paints a build of the layer in layer coordinates (the hint tooltip is the view's).
void paintStaffFeedback(QPainter& p, const StaffFeedback& feedback, const StaffClickLayer& layer,
                        const StaffFeedbackStyle& style);
