#pragma once

#include "i18n/qv_strings.h"
#include "model/arrangement_check.h"
#include "model/song.h"

#include <QColor>
#include <QString>

#include <cstddef>
#include <vector>

// The arrangement check dialog without its widgets: the played form as rows and the findings as
// rows, with their texts, from one check of the song.

// A jump mark shown beside a row of the flow.
enum class Marke { segno, coda, fine, toCoda };

struct FlowMark {
    Marke marke = Marke::segno;
    int bar = 0;

    friend bool operator==(const FlowMark&, const FlowMark&) = default;
};

// One row of the flow: a stretch of consecutive bars as playback reaches it.
struct AblaufZeile {
    int rowNumber = 1;  // 1-based
    ArrangementSegment segment;
    int longestLength = 0;  // length in bars of the report's longest segment
    std::vector<FlowMark> flowMarks;

    int lengthInBars() const { return segment.lastBar - segment.firstBar + 1; }
    // How the stretch is reached ("start", "repeat", "on without bar 5", …).
    QString grundText(const QvStrings& s) const;
    // "Bar 3" or "bars 1–8".
    QString rangeText(const QvStrings& s) const;
    // The section names on the length bar.
    QString labelText() const;
    // Width of the length bar in its 190 px column.
    double barWidth() const;
};

// One finding as the dialog lists it.
struct BefundZeile {
    ArrangementIssue finding;

    bool fehler() const { return finding.severity == ArrangementSeverity::fehler; }
    // "Bar 4", or empty for a finding without a bar.
    QString barRangeText(const QvStrings& s) const;
    QString text(const QvStrings& s) const;
    // The bars a click on the finding selects: its bar and its further bars, ascending; empty for a
    // finding without a bar.
    std::vector<int> targetBars() const;
};

class ArrangementDialogModel {
public:
    // Checks the song: for a form that loops this walks up to the playback order's step limit, so
    // it may run off the interface thread.
    explicit ArrangementDialogModel(const Song& song);

    const Song& song() const { return song_; }
    const ArrangementReport& report() const { return report_; }
    int longestSegmentLength() const { return longestLength_; }
    int errorCount() const;
    int hintCount() const;

    QString kopfSatz(const QvStrings& s) const;
    QString flowHint(const QvStrings& s) const;

    size_t rowCount() const { return report_.segments.size(); }
    AblaufZeile flowRow(size_t index) const;
    // The jump marks on the bars of the segment, bar by bar: segno, coda, fine, To Coda.
    std::vector<FlowMark> markenIn(const ArrangementSegment& segment) const;
    std::vector<BefundZeile> findingRows() const;

private:
    Song song_;
    ArrangementReport report_;
    int longestLength_ = 0;
};

// The contrast ratio of two colours by their relative luminance (WCAG).
double kontrast(const QColor& a, const QColor& b);
// The length bar's colour: the accent, for a stretch played again the accent at 45 % over the panel.
QColor balkenGrund(const QColor& accent, const QColor& panel, bool repeated);
// White or the dark ink, whichever stands out more on the bar (white when both do equally).
QColor schriftAufBalken(const QColor& bar);
