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
    case ArrangementLink::uebersprungen: break;
    }
    const std::vector<int>& skipped = segment.skippedBars;
    if (skipped.empty())
        return s.arrangementLinkSkipped();
    if (skipped.size() == 1)
        return s.arrangementSkippedBar(skipped.front() + 1);
    return s.arrangementSkippedBars(skipped.front() + 1, skipped.back() + 1);
}

QString AblaufZeile::bereichText(const QvStrings& s) const
{
    if (segment.firstBar == segment.lastBar)
        return s.harmonyBar(segment.firstBar + 1);
    return s.arrangementBarsRange(segment.firstBar + 1, segment.lastBar + 1);
}

QString AblaufZeile::beschriftung() const
{
    QStringList names;
    for (const QString& name : segment.sections)
        names << name;
    return names.join(QStringLiteral(" · "));
}

double AblaufZeile::balkenBreite() const
{
    const double anteil = laengste > 0 ? static_cast<double>(laenge()) / laengste : 1.0;
    return std::clamp(190.0 * anteil, 14.0, 190.0);
}

QString BefundZeile::taktText(const QvStrings& s) const
{
    return befund.bar ? s.harmonyBar(*befund.bar + 1) : QString();
}

QString BefundZeile::text(const QvStrings& s) const
{
    return s.arrangementIssueText(befund.kind, static_cast<int>(befund.moreBars.size()));
}

std::vector<int> BefundZeile::ziel() const
{
    if (!befund.bar)
        return {};
    std::vector<int> bars{*befund.bar};
    bars.insert(bars.end(), befund.moreBars.begin(), befund.moreBars.end());
    std::sort(bars.begin(), bars.end());
    bars.erase(std::unique(bars.begin(), bars.end()), bars.end());
    return bars;
}

ArrangementDialogModel::ArrangementDialogModel(const Song& song) : song_(song), report_(checkArrangement(song_))
{
    for (const ArrangementSegment& seg : report_.segments)
        laengste_ = std::max(laengste_, seg.lastBar - seg.firstBar + 1);
}

int ArrangementDialogModel::fehlerAnzahl() const
{
    return static_cast<int>(std::count_if(report_.issues.begin(), report_.issues.end(), [](const ArrangementIssue& i) {
        return i.severity == ArrangementSeverity::fehler;
    }));
}

int ArrangementDialogModel::hinweisAnzahl() const
{
    return static_cast<int>(report_.issues.size()) - fehlerAnzahl();
}

QString ArrangementDialogModel::kopfSatz(const QvStrings& s) const
{
    if (report_.issues.empty())
        return s.arrangementAllGood(report_.gespielteTakte());
    return s.arrangementSummary(fehlerAnzahl(), hinweisAnzahl());
}

QString ArrangementDialogModel::flussHinweis(const QvStrings& s) const
{
    return s.arrangementFlowHint(report_.gespielteTakte());
}

AblaufZeile ArrangementDialogModel::zeile(size_t index) const
{
    AblaufZeile z;
    z.nummer = static_cast<int>(index) + 1;
    z.segment = report_.segments.at(index);
    z.laengste = laengste_;
    z.marken = markenIn(z.segment);
    return z;
}

std::vector<AblaufMarke> ArrangementDialogModel::markenIn(const ArrangementSegment& segment) const
{
    std::vector<AblaufMarke> marken;
    const int last = std::min(segment.lastBar, barCount(song_) - 1);
    for (int i = std::max(segment.firstBar, 0); i <= last; ++i) {
        const Bar& bar = barAtIndex(song_, i);
        if (bar.segnoMarker)
            marken.push_back({Marke::segno, i});
        if (bar.codaMarker)
            marken.push_back({Marke::coda, i});
        if (bar.fineMarker)
            marken.push_back({Marke::fine, i});
        if (bar.jumpInstruction == JumpInstruction::toCoda)
            marken.push_back({Marke::toCoda, i});
    }
    return marken;
}

std::vector<BefundZeile> ArrangementDialogModel::befunde() const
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
    const auto kanal = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = c.toRgb();
    return 0.2126 * kanal(rgb.redF()) + 0.7152 * kanal(rgb.greenF()) + 0.0722 * kanal(rgb.blueF());
}

} // namespace

double kontrast(const QColor& a, const QColor& b)
{
    const double la = relativeLuminanz(a);
    const double lb = relativeLuminanz(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor balkenGrund(const QColor& accent, const QColor& panel, bool repeated)
{
    if (!repeated)
        return accent;
    const QColor a = accent.toRgb();
    const QColor p = panel.toRgb();
    const auto mix = [](int over, int under) { return static_cast<int>(std::lround(0.45 * over + 0.55 * under)); };
    return QColor(mix(a.red(), p.red()), mix(a.green(), p.green()), mix(a.blue(), p.blue()));
}

QColor schriftAufBalken(const QColor& bar)
{
    const QColor weiss(Qt::white);
    const QColor dunkel = QColor::fromRgba(0xFF1B2330);
    return kontrast(weiss, bar) >= kontrast(dunkel, bar) ? weiss : dunkel;
}
