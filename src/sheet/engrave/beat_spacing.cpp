/*
 * Converts between musical beats of a bar and effective beats, the even scale that a pixel width
 * per beat turns into x. A spacing holds two parallel ascending lists of breakpoints, and one
 * interpolation reads them in either direction. The lists are built from the onsets and ends in a
 * bar, and a second step can derive a new pair in which chosen gaps keep a least width. Lists are
 * constant once built, so copies share them; a spacing without lists is linear time and maps a
 * beat to itself.
 */
#include "sheet/engrave/beat_spacing.h"

#include "model/bar.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kMergeDistance = 0.0001;
constexpr double kSegmentSlack = 0.000000001;

// Maps v from breakpoints `from` onto `to`, extrapolating with the outer segments' slopes.
double mapThrough(const std::vector<double>& from, const std::vector<double>& to, double v)
{
    // Needs at least two breakpoints, with the outer ones apart, since the extrapolation divides
    // by the first and last segment's length. The builders store lists of three or more.
    const size_t n = from.size();
    if (v <= from[0])
        return to[0] + (v - from[0]) * (to[1] - to[0]) / (from[1] - from[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        // The slack lets a value a rounding error past a breakpoint still count as on it.
        if (v <= from[i + 1] + kSegmentSlack) {
            const double d = from[i + 1] - from[i];
            const double t = d > 0.0 ? (v - from[i]) / d : 0.0;
            return to[i] + t * (to[i + 1] - to[i]);
        }
    }
    return to[n - 1] + (v - from[n - 1]) * (to[n - 1] - to[n - 2]) / (from[n - 1] - from[n - 2]);
}

const std::vector<double>& emptyList()
{
    // A static, because the accessors return a reference that must outlive the call.
    static const std::vector<double> empty;
    return empty;
}

}  // namespace

BeatSpacing BeatSpacing::proportional(const std::vector<double>& points, double barLength)
{
    // Written as a negation so that NaN is turned away too.
    if (!(barLength > 0.0) || !std::isfinite(barLength))
        return {};
    std::vector<double> inside;
    inside.reserve(points.size());
    for (double p : points)
        if (p > kMergeDistance && p < barLength - kMergeDistance)
            inside.push_back(p);
    std::sort(inside.begin(), inside.end());

    // Each point is measured against the last one kept, so one note's end and the next one's
    // onset, differing only by rounding, make a single breakpoint.
    std::vector<double> real{0.0};
    for (double p : inside)
        if (p - real.back() > kMergeDistance)
            real.push_back(p);
    if (barLength - real.back() > kMergeDistance)
        real.push_back(barLength);
    // With only 0 and the bar's end there is a single stretch, which linear time describes just as
    // well.
    if (real.size() < 3)
        return {};

    // Widths grow with duration to the power 0.6, then are scaled to fill the bar. With
    // breakpoints 0, 1, 4 the stretches weigh 1 and about 1.93, so the first beat takes about 1.36
    // of the 4 effective beats and the other three share 2.64.
    std::vector<double> sums(real.size(), 0.0);
    for (size_t k = 1; k < real.size(); ++k)
        sums[k] = sums[k - 1] + std::pow(real[k] - real[k - 1], 0.6);
    const double total = sums.back();
    std::vector<double> eff(real.size(), 0.0);
    for (size_t k = 1; k < real.size(); ++k)
        eff[k] = barLength * sums[k] / total;
    // Pinned so that rounding in the sums can't move the bar's end.
    eff.back() = barLength;

    BeatSpacing spacing;
    spacing.lists_ = std::make_shared<const Lists>(Lists{std::move(real), std::move(eff)});
    return spacing;
}

BeatSpacing BeatSpacing::withLeastGaps(const std::vector<LeastGap>& gaps, double barLength) const
{
    // barLength must be the length this spacing was built with: its last breakpoint is reused and
    // mapped to barLength again below.
    if (gaps.empty() || !(barLength > 0.0) || !std::isfinite(barLength))
        return *this;
    // Mostly every gap is open already: that is seen without building anything.
    const bool anyShort = std::any_of(gaps.begin(), gaps.end(), [this](const LeastGap& g) {
        return g.least > 0.0 && std::isfinite(g.least) && g.to > g.from &&
               effBeat(g.to) - effBeat(g.from) < g.least * (1.0 - 1e-9);
    });
    if (!anyShort)
        return *this;
    // This spacing's breakpoints with the ends of every gap among them: a breakpoint inside a
    // stretch leaves the mapping as it is.
    std::vector<double> real = lists_ ? lists_->real : std::vector<double>{0.0, barLength};
    for (const LeastGap& g : gaps) {
        for (const double p : {g.from, g.to}) {
            // Ends at or beyond the bar's edges need no breakpoint, as 0 and the bar's end are in
            // the list already.
            if (!(p > kMergeDistance && p < barLength - kMergeDistance))
                continue;
            const auto at = std::lower_bound(real.begin(), real.end(), p);
            const bool near = (at != real.end() && *at - p <= kMergeDistance) ||
                              (at != real.begin() && p - *std::prev(at) <= kMergeDistance);
            if (!near)
                real.insert(at, p);
        }
    }
    if (real.size() < 3)
        return *this;
    std::vector<double> eff(real.size());
    for (size_t k = 0; k < real.size(); ++k)
        eff[k] = effBeat(real[k]);
    // Searches from a merge distance below p, so an end that was merged into a slightly earlier
    // breakpoint still finds it.
    const auto indexOf = [&real](double p) {
        const auto at = std::lower_bound(real.begin(), real.end(), p - kMergeDistance);
        return at == real.end() ? real.size() - 1 : size_t(at - real.begin());
    };

    // Each gap as the run of stretches it spans.
    struct Span {
        size_t first = 0;
        size_t last = 0;
        double natural = 0.0;
        double least = 0.0;
        bool widened = false;
    };
    std::vector<Span> spans;
    bool tooShort = false;
    for (const LeastGap& g : gaps) {
        if (!(g.least > 0.0) || !std::isfinite(g.least) || !(g.to > g.from))
            continue;
        Span span;
        span.first = g.from <= kMergeDistance ? 0 : indexOf(g.from);
        span.last = g.to >= barLength - kMergeDistance ? real.size() - 1 : indexOf(g.to);
        if (span.last <= span.first)
            continue;
        span.natural = eff[span.last] - eff[span.first];
        span.least = g.least;
        tooShort = tooShort || span.natural < span.least * (1.0 - 1e-9);
        spans.push_back(span);
    }
    if (!tooShort)
        return *this;

    // The stretches of the widened gaps take their least, the others share what is left in
    // proportion; a gap the shrinking makes too short is widened in turn.
    std::vector<int> spanOf(real.size() - 1, -1);
    // A stretch can belong to one gap only; with overlapping gaps the later would take it over
    // while both leasts were still counted.
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t k = spans[i].first; k < spans[i].last; ++k)
            spanOf[k] = int(i);
    double widenedLeast = 0.0;
    double freeNatural = eff.back() - eff.front();
    double share = 1.0;
    bool fits = true;
    // Ends because a gap is widened at most once. In a linear bar of 4 with leasts 2 for beats 0–1
    // and 0.8 for 1–2, the first pass widens the first gap, the share drops to 2/3, the second gap
    // falls short and is widened too, and the last two beats keep 1.2.
    for (bool changed = true; changed;) {
        changed = false;
        fits = widenedLeast < barLength && freeNatural > 0.0;
        if (!fits)
            break;
        share = (barLength - widenedLeast) / freeNatural;
        for (Span& span : spans) {
            if (!span.widened && span.natural * share < span.least * (1.0 - 1e-9)) {
                span.widened = true;
                widenedLeast += span.least;
                freeNatural -= span.natural;
                changed = true;
            }
        }
    }
    // Gaps that ask more than the bar holds: every stretch shrinks alike from what was asked.
    const double all = fits ? 1.0 : barLength / (widenedLeast + std::max(0.0, freeNatural));
    // Two one-beat gaps asking 3 each in a bar of 4 leave 2 natural beats free: the factor is 4 /
    // (6 + 2) = 0.5, giving widths 1.5, 1.5 and 1.
    if (!fits)
        share = all;
    std::vector<double> spaced(real.size(), 0.0);
    for (size_t k = 0; k + 1 < real.size(); ++k) {
        const double natural = eff[k + 1] - eff[k];
        const int i = spanOf[k];
        // Stretches inside a widened gap keep their proportions to each other.
        const double width = i >= 0 && spans[size_t(i)].widened
                                 ? natural * spans[size_t(i)].least / spans[size_t(i)].natural * all
                                 : natural * share;
        spaced[k + 1] = spaced[k] + width;
    }
    spaced.back() = barLength;
    BeatSpacing result;
    result.lists_ = std::make_shared<const Lists>(Lists{std::move(real), std::move(spaced)});
    return result;
}

double BeatSpacing::effBeat(double beat) const
{
    return lists_ ? mapThrough(lists_->real, lists_->eff, beat) : beat;
}

double BeatSpacing::realBeat(double effectiveBeat) const
{
    // The same interpolation with the lists swapped, hence the exact inverse up to rounding.
    return lists_ ? mapThrough(lists_->eff, lists_->real, effectiveBeat) : effectiveBeat;
}

double BeatSpacing::beatFrom(double x, double pxPerBeat) const
{
    return pxPerBeat > 0.0 ? realBeat(x / pxPerBeat) : 0.0;
}

const std::vector<double>& BeatSpacing::realBeats() const
{
    return lists_ ? lists_->real : emptyList();
}

const std::vector<double>& BeatSpacing::effBeats() const
{
    return lists_ ? lists_->eff : emptyList();
}

size_t BeatSpacing::hashCode() const
{
    // Hashes the contents, not the pointer, to agree with operator==, which treats separately
    // built equal lists as equal.
    if (!lists_)
        return 0;
    size_t h = 17;
    const auto mix = [&h](double v) { h = h * 31 + std::hash<double>{}(v); };
    for (double v : lists_->real)
        mix(v);
    for (double v : lists_->eff)
        mix(v);
    return h;
}

bool operator==(const BeatSpacing& a, const BeatSpacing& b)
{
    if (a.lists_ == b.lists_)
        return true;
    if (!a.lists_ || !b.lists_)
        return false;
    return a.lists_->real == b.lists_->real && a.lists_->eff == b.lists_->eff;
}

BeatSpacing barBeatSpacing(const Bar& bar, double barLength, bool linearTime)
{
    if (linearTime)
        return {};
    std::vector<double> points;
    if (!bar.notes.empty()) {
        // Ends count as well as onsets, so a hole between two notes becomes a stretch of its own.
        points.reserve(bar.notes.size() * 2);
        for (const Note& n : bar.notes) {
            points.push_back(n.startBeat);
            points.push_back(n.startBeat + n.lengthBeats);
        }
    } else {
        points.reserve(bar.chordBars.size() * 2);
        for (const ChordBar& c : bar.chordBars) {
            points.push_back(c.startBeat);
            points.push_back(c.startBeat + c.lengthBeats);
        }
    }
    if (points.empty())
        return {};
    return BeatSpacing::proportional(points, barLength);
}
