/*
 * Turns one arrangement check of a song into the texts, measures and colours a dialog shows. The
 * model copies the song, checks that copy once on construction and then answers from the stored
 * report, so later edits to the caller's song do not reach it. Flow rows carry their segment, its
 * jump marks and the longest segment's length, which scales their bars; finding rows wrap one
 * issue each. Bar indices are 0-based throughout and become 1-based only in the texts. The free
 * functions at the end choose the bar colour and a readable text colour on it.
 */
#include "shell/analysis/arrangement_check_dialog.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

QString AblaufZeile::grundText(const QvStrings& s) const
{
    switch (segment.link) {
    case ArrangementLink::anfang: return s.arrangementLinkStart();
    case ArrangementLink::wiederholung: return s.arrangementLinkRepeat();
    case ArrangementLink::daCapo: return s.arrangementLinkDaCapo();
    case ArrangementLink::dalSegno: return s.arrangementLinkDalSegno();
    case ArrangementLink::zurCoda: return s.arrangementLinkToCoda();
    // Leaves the switch for the skipped-bar texts below, which depend on how many bars were left
    // out.
    case ArrangementLink::uebersprungen: break;
    }
    const std::vector<int>& skipped = segment.skippedBars;
    if (skipped.empty())
        return s.arrangementLinkSkipped();
    if (skipped.size() == 1)
        return s.arrangementSkippedBar(skipped.front() + 1);
    // Only the ends of the list are named: skipped indices 4, 5, 6 read as bars 5 to 7.
    return s.arrangementSkippedBars(skipped.front() + 1, skipped.back() + 1);
}

QString AblaufZeile::rangeText(const QvStrings& s) const
{
    if (segment.firstBar == segment.lastBar)
        return s.harmonyBar(segment.firstBar + 1);
    return s.arrangementBarsRange(segment.firstBar + 1, segment.lastBar + 1);
}

QString AblaufZeile::labelText() const
{
    QStringList names;
    for (const QString& name : segment.sections)
        names << name;
    return names.join(QStringLiteral(" · "));
}

double AblaufZeile::barWidth() const
{
    // The width is relative to the longest segment: 2 bars of 8 give 190 * 0.25 = 47.5. Very short
    // stretches are held at 14, as 1 bar of 20 would get only 9.5. Without a longest length the
    // bar takes the full width.
    const double share = longestLength > 0 ? static_cast<double>(lengthInBars()) / longestLength : 1.0;
    return std::clamp(190.0 * share, 14.0, 190.0);
}

QString BefundZeile::barRangeText(const QvStrings& s) const
{
    return finding.bar ? s.harmonyBar(*finding.bar + 1) : QString();
}

QString BefundZeile::text(const QvStrings& s) const
{
    // The count passed on covers the further bars only, not the finding's own bar.
    return s.arrangementIssueText(finding.kind, static_cast<int>(finding.moreBars.size()));
}

std::vector<int> BefundZeile::targetBars() const
{
    if (!finding.bar)
        return {};
    std::vector<int> bars{*finding.bar};
    bars.insert(bars.end(), finding.moreBars.begin(), finding.moreBars.end());
    // Sorting comes first because std::unique drops only adjacent duplicates: bar 5 with further
    // bars 2 and 5 becomes 2, 5.
    std::sort(bars.begin(), bars.end());
    bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
    return bars;
}

// The report is built from the member song_, which must stay declared before report_ because
// members are initialised in declaration order.
ArrangementDialogModel::ArrangementDialogModel(const Song& song) : song_(song), report_(checkArrangement(song_))
{
    for (const ArrangementSegment& seg : report_.segments)
        longestLength_ = std::max(longestLength_, seg.lastBar - seg.firstBar + 1);
}

int ArrangementDialogModel::errorCount() const
{
    return static_cast<int>(std::count_if(report_.issues.begin(), report_.issues.end(), [](const ArrangementIssue& i) {
        return i.severity == ArrangementSeverity::fehler;
    }));
}

int ArrangementDialogModel::hintCount() const
{
    // Whatever is not an error counts as a hint, so the two counts always add up to the number of
    // issues.
    return static_cast<int>(report_.issues.size()) - errorCount();
}

QString ArrangementDialogModel::kopfSatz(const QvStrings& s) const
{
    if (report_.issues.empty())
        return s.arrangementAllGood(report_.gespielteTakte());
    return s.arrangementSummary(errorCount(), hintCount());
}

QString ArrangementDialogModel::flowHint(const QvStrings& s) const
{
    return s.arrangementFlowHint(report_.gespielteTakte());
}

AblaufZeile ArrangementDialogModel::flowRow(size_t index) const
{
    AblaufZeile z;
    z.rowNumber = static_cast<int>(index) + 1;
    // at() throws std::out_of_range for an index past the last segment, so callers stay below
    // rowCount().
    z.segment = report_.segments.at(index);
    z.longestLength = longestLength_;
    z.flowMarks = markenIn(z.segment);
    return z;
}

std::vector<FlowMark> ArrangementDialogModel::markenIn(const ArrangementSegment& segment) const
{
    std::vector<FlowMark> flowMarks;
    // The segment is clipped to the bars the song has; one entirely outside yields no marks.
    const int last = std::min(segment.lastBar, barCount(song_) - 1);
    for (int i = std::max(segment.firstBar, 0); i <= last; ++i) {
        const Bar& bar = barAtIndex(song_, i);
        if (bar.segnoMarker)
            flowMarks.push_back({Marke::segno, i});
        if (bar.codaMarker)
            flowMarks.push_back({Marke::coda, i});
        if (bar.fineMarker)
            flowMarks.push_back({Marke::fine, i});
        if (bar.jumpInstruction == JumpInstruction::toCoda)
            flowMarks.push_back({Marke::toCoda, i});
    }
    return flowMarks;
}

std::vector<BefundZeile> ArrangementDialogModel::findingRows() const
{
    std::vector<BefundZeile> rows;
    rows.reserve(report_.issues.size());
    for (const ArrangementIssue& issue : report_.issues)
        rows.push_back({issue});
    return rows;
}

namespace {

double relativeLuminanz(const QColor& c)
{
    const auto channel = [](double v) {
        // Undoes the sRGB gamma curve, since luminance is a weighted sum of linear light and not
        // of the stored channel values.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

} // namespace

double kontrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminanz(a);
    const double lb = relativeLuminanz(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: white on
    // black gives 1.05 / 0.05 = 21, equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor balkenGrund(const QColor& accent, const QColor& panel, bool repeated)
{
    if (!repeated)
        return accent;
    const QColor a = accent.toRgb();
    const QColor p = panel.toRgb();
    // Blends to an opaque colour channel by channel: 200 over 100 gives 90 + 55 = 145.
    const auto mix = [](int over, int under) { return static_cast<int>(std::lround(0.45 * over + 0.55 * under)); };
    return QColor(mix(a.red(), p.red()), mix(a.green(), p.green()), mix(a.blue(), p.blue()));
}

QColor schriftAufBalken(const QColor& bar)
{
    const QColor weiss(Qt::white);
    const QColor dunkel = QColor::fromRgba(0xFF1B2330);
    return kontrast(weiss, bar) >= kontrast(dunkel, bar) ? weiss : dunkel;
}
