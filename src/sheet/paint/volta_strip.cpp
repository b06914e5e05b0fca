#include "sheet/paint/volta_strip.h"

#include "model/volta_labels.h"
#include "sheet/engrave/staff_metrics.h"
#include "sheet/layout/print_ref_lines.h"
#include "theme/qv_colors.h"
#include "widgets/glyphs/smufl_painters.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool sameEnding(const VoltaEnding& a, const VoltaEnding& b)
{
    return a.firstBar == b.firstBar && a.lastBar == b.lastBar && a.firstBar2 == b.firstBar2 &&
           a.lastBar2 == b.lastBar2 && a.passes == b.passes;
}

bool endingHolds(const VoltaEnding& e, int bar)
{
    if (e.firstBar <= bar && bar <= e.lastBar)
        return true;
    return e.firstBar2 && e.lastBar2 && *e.firstBar2 <= bar && bar <= *e.lastBar2;
}

bool isRepeatBarline(Barline b)
{
    return b == Barline::repeatEnd || b == Barline::repeatStart || b == Barline::repeatBoth;
}

// How far from a bar's edge the top flag of a repeat sign standing there reaches across it: from the
// sign's thick line, which stands one thick line in from the edge where the barline repeats both
// ways inside the line. The bars draw their repeat signs at the sheet's scale, the flags rising from
// the top of the bar into the strip; a printed staff's signs stand lower, about its middle line.
double flagTipFromEdge(bool shifted)
{
    const double thick = kThickBarlineWidth;
    return (shifted ? thick : 0.0) + thick / 2.0 + RepeatFlagShape(thick, 1.0).reach();
}

// The same for the foot of the flag, where it leaves the thick line: it reaches a little past the
// edge the sign stands at (a negative value where it stays inside its bar).
double flagFootBeyondEdge(bool shifted)
{
    const double thick = kThickBarlineWidth;
    const RepeatFlagShape flag(thick, 1.0);
    return flag.b * flag.sn - thick / 2.0 - (shifted ? thick : 0.0);
}

// How far an end of a bracket moves in from the bar's edge so that its hook, drawn 1.5 in from the
// end with a 1.8 stroke, keeps this clear of ink that reaches `reach` in from the edge.
double hookClearOf(double reach)
{
    constexpr double kClearance = 2.0;
    return std::max(0.0, reach + kClearance - (1.5 - 1.8 / 2.0));
}

const VoltaEnding* secondEnding(const VoltaPair& pair)
{
    if (pair.endings.empty())
        return nullptr;
    return pair.endings.size() > 1 ? &pair.endings[1] : &pair.endings.front();
}

}  // namespace

bool sameVoltaPair(const VoltaPair& a, const VoltaPair& b)
{
    return std::equal(a.endings.begin(), a.endings.end(), b.endings.begin(), b.endings.end(), sameEnding);
}

VoltaPair copyVoltaPair(const VoltaPair& pair, const VoltaPairEnds& ends)
{
    const VoltaEnding first = pair.endings.empty() ? VoltaEnding{} : pair.endings.front();
    const VoltaEnding* second = secondEnding(pair);
    const VoltaEnding two = second ? *second : VoltaEnding{};
    return VoltaPair(first.firstBar, ends.volta1LastBar.value_or(first.lastBar),
                     ends.volta2FirstBar.value_or(pair.volta2FirstBar()), ends.volta2LastBar.value_or(two.lastBar),
                     first.firstBar2, ends.volta1LastBar2 ? ends.volta1LastBar2 : first.lastBar2,
                     pair.volta2FirstBar2(), ends.volta2LastBar2 ? ends.volta2LastBar2 : two.lastBar2);
}

double VoltaStrip::edgeAt(int local) const
{
    if (in_.barLefts.empty())
        return 0.0;
    return in_.barLefts[size_t(std::clamp(local, 0, int(in_.barLefts.size()) - 1))];
}

double VoltaStrip::avgBarWidth() const
{
    if (in_.barLefts.size() < 2 || in_.barCount == 0)
        return 0.0;
    return (in_.barLefts.back() - in_.barLefts.front()) / in_.barCount;
}

std::optional<VoltaSpan> VoltaStrip::spanInLine(const VoltaPair& pair, const VoltaEnding& ending, int n) const
{
    std::optional<int> first;
    std::optional<int> last;
    for (int b = in_.firstBarIndex; b < in_.firstBarIndex + in_.barCount; ++b) {
        int owner = 0;
        for (size_t k = 0; k < pair.endings.size(); ++k)
            if (endingHolds(pair.endings[k], b)) {
                owner = int(k) + 1;
                break;
            }
        if (owner != n)
            continue;
        if (!first)
            first = b;
        last = b;
    }
    if (!first)
        return std::nullopt;
    VoltaSpan span;
    span.firstBar = *first;
    span.lastBar = *last;
    span.left = edgeAt(*first - in_.firstBarIndex);
    span.right = edgeAt(*last - in_.firstBarIndex + 1);
    span.closesHere = ending.hasSecondSegment() ? *last == *ending.lastBar2 : *last == ending.lastBar;
    span.endsSecondSegment = ending.lastBar2.has_value() && *last == *ending.lastBar2;
    // An end clears the repeat sign it meets: the flags of a sign that stands at its bar's edge rise
    // into the strip and reach some way across the bar, and the foot of a sign's flag just past it.
    const auto endBarlineOf = [&](int local) -> std::optional<Barline> {
        if (local < 0)
            return in_.leadingBarline;
        if (size_t(local) < in_.bars.size() && in_.bars[size_t(local)])
            return in_.bars[size_t(local)]->endBarline;
        return std::nullopt;
    };
    const int lastLocal = *last - in_.firstBarIndex;
    if (const std::optional<Barline> end = endBarlineOf(lastLocal); span.closesHere && end && isRepeatBarline(*end)) {
        const bool inside = lastLocal + 1 < in_.barCount;
        span.right -= isRepeatEndSide(*end) ? hookClearOf(flagTipFromEdge(*end == Barline::repeatBoth && inside))
                                            : 10.0;
    }
    const int firstLocal = *first - in_.firstBarIndex;
    span.startsOnBarline = pair.isSegmentStart(*first);
    if (const std::optional<Barline> before = endBarlineOf(firstLocal - 1); before && pair.isSegmentStart(*first)) {
        const bool inside = firstLocal > 0;
        // A repeat end closing the line before stands at that line's end: nothing but the line's
        // opening barline stands where this line begins.
        const bool endSignBefore = isRepeatEndSide(*before) && inside;
        span.startsOnBarline = !isRepeatStartSide(*before) && !endSignBefore;
        if (isRepeatStartSide(*before))
            span.left += hookClearOf(flagTipFromEdge(*before == Barline::repeatBoth && inside));
        else if (endSignBefore)
            span.left += hookClearOf(flagFootBeyondEdge(false));
    }
    return span;
}

std::optional<VoltaHit> VoltaStrip::hitTest(QPointF local) const
{
    for (const VoltaPair& pair : in_.voltaPairs)
        for (size_t k = 0; k < pair.endings.size(); ++k) {
            const VoltaEnding& e = pair.endings[k];
            const auto span = spanInLine(pair, e, int(k) + 1);
            if (!span || local.x() < span->left || local.x() > span->right)
                continue;
            const bool resize = span->closesHere && local.x() > span->right - kResizeZone;
            return VoltaHit{.pair = pair,
                            .ending = e,
                            .endingNumber = int(k) + 1,
                            .zone = resize ? VoltaHoverZone::resize : VoltaHoverZone::move,
                            .secondSegment = span->endsSecondSegment};
        }
    return std::nullopt;
}

std::optional<VoltaPair> VoltaStrip::resolveDragUpdate(QPointF global) const
{
    if (!drag_)
        return std::nullopt;
    const double avg = avgBarWidth();
    if (!(avg > 0.0))
        return std::nullopt;
    const VoltaDrag& d = *drag_;
    std::optional<int> hit = cb_.globalBarIdxAt ? cb_.globalBarIdxAt(global) : std::nullopt;
    const int target = hit ? *hit : d.startBar + int(std::lround((global.x() - d.startX) / avg));
    const VoltaPair& start = d.startPair;
    if (start.endings.empty())
        return std::nullopt;
    if (d.endingNumber == 1) {
        const VoltaEnding& first = start.endings.front();
        const int lower = d.secondSegment && first.firstBar2 ? *first.firstBar2 : first.firstBar;
        const int newEnd = std::min(std::max(target, lower), in_.firstBarIndex + in_.barCount - 1);
        if (newEnd == d.startBar)
            return std::nullopt;
        const int delta = newEnd - d.startBar;
        VoltaPairEnds ends;
        if (d.secondSegment)
            ends.volta1LastBar2 = newEnd;
        else
            ends.volta1LastBar = newEnd;
        ends.volta2FirstBar = start.volta2FirstBar() + delta;
        ends.volta2LastBar = secondEnding(start)->lastBar + delta;
        return copyVoltaPair(start, ends);
    }
    const VoltaEnding& second = *secondEnding(start);
    const int lower = d.secondSegment ? start.volta2FirstBar2().value_or(start.volta2FirstBar()) : start.volta2FirstBar();
    const int newEnd = std::max(target, lower);
    const int current = d.secondSegment ? second.lastBar2.value_or(second.lastBar) : second.lastBar;
    if (newEnd == current)
        return std::nullopt;
    VoltaPairEnds ends;
    if (d.secondSegment)
        ends.volta2LastBar2 = newEnd;
    else
        ends.volta2LastBar = newEnd;
    return copyVoltaPair(start, ends);
}

bool VoltaStrip::hover(QPointF local)
{
    const auto hit = hitTest(local);
    const VoltaHoverZone zone = hit ? hit->zone : VoltaHoverZone::none;
    const bool samePair = hit.has_value() == hoverPair_.has_value() && (!hit || sameVoltaPair(hit->pair, *hoverPair_));
    if (zone == hoverZone_ && samePair)
        return false;
    hoverZone_ = zone;
    hoverPair_ = hit ? std::optional<VoltaPair>(hit->pair) : std::nullopt;
    return true;
}

bool VoltaStrip::leave()
{
    if (hoverZone_ == VoltaHoverZone::none && !hoverPair_)
        return false;
    hoverZone_ = VoltaHoverZone::none;
    hoverPair_.reset();
    return true;
}

bool VoltaStrip::acceptsAt(QPointF local) const
{
    const auto hit = hitTest(local);
    return hit && hit->zone == VoltaHoverZone::resize;
}

void VoltaStrip::panStart(QPointF local, QPointF global)
{
    const auto hit = hitTest(local);
    if (!hit || hit->zone != VoltaHoverZone::resize)
        return;
    const int startBar = hit->secondSegment ? hit->ending.lastBar2.value_or(hit->ending.lastBar) : hit->ending.lastBar;
    drag_ = VoltaDrag{.startPair = hit->pair,
                      .currentPair = hit->pair,
                      .endingNumber = hit->endingNumber,
                      .secondSegment = hit->secondSegment,
                      .startBar = startBar,
                      .startX = global.x()};
    if (cb_.onVoltaResizeBegin)
        cb_.onVoltaResizeBegin();
}

void VoltaStrip::panUpdate(QPointF global)
{
    if (!drag_)
        return;
    const auto next = resolveDragUpdate(global);
    if (!next || sameVoltaPair(*next, drag_->currentPair))
        return;
    if (!cb_.onVoltaChanged)
        return;
    if (auto accepted = cb_.onVoltaChanged(drag_->currentPair, *next))
        drag_->currentPair = *accepted;
}

void VoltaStrip::panEnd()
{
    drag_.reset();
    if (cb_.onVoltaResizeEnd)
        cb_.onVoltaResizeEnd();
}

void VoltaStrip::paint(QPainter& p) const
{
    if (in_.barLefts.size() < 2 || in_.barCount == 0)
        return;
    const bool print = in_.print;
    const double h = print ? 10.0 : 13.0;
    QFont face = ScaledTextLine::textFace(QGuiApplication::font(), 700);
    const ScaledTextLine label{face, 13.0, 1.0};
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const VoltaPair& pair : in_.voltaPairs) {
        QColor colour = QColor::fromRgba(0xFF1A1A1A);
        const bool hovered = hoverPair_ && hoverZone_ != VoltaHoverZone::none && sameVoltaPair(*hoverPair_, pair);
        if (!print) {
            if (in_.rejectedVolta && sameVoltaPair(*in_.rejectedVolta, pair))
                colour = QvColors::danger();
            else if (hovered || (in_.selectedVolta && sameVoltaPair(*in_.selectedVolta, pair)))
                colour = QvColors::accent();
        }
        for (size_t k = 0; k < pair.endings.size(); ++k) {
            const VoltaEnding& e = pair.endings[k];
            const auto span = spanInLine(pair, e, int(k) + 1);
            if (!span)
                continue;
            // The end hook stands 1.5 in from the bar's edge, on the bar's own barline inside it; the
            // start hook on the edge itself, where the barline of the bar before ends (or the line's
            // opening barline begins): 1.5 in, it would stand a hair beside it and the corner would
            // read as a jog. One moved clear of a repeat sign keeps the 1.5.
            const double l = span->left + (span->startsOnBarline ? 0.0 : 1.5);
            const double r = span->right - 1.5;
            p.fillRect(QRectF(QPointF(l, 0.0), QPointF(r, h + 2.0)), print ? QColor(Qt::white) : QvColors::sheet());
            QPen pen(colour, 1.8);
            p.setPen(pen);
            p.drawLine(QPointF(l, h), QPointF(r, h));
            const int firstPainted = span->firstBar;
            const bool segmentStart = pair.isSegmentStart(firstPainted);
            if (segmentStart)
                p.drawLine(QPointF(l, h), QPointF(l, kHeight));
            if (span->closesHere)
                p.drawLine(QPointF(r, h), QPointF(r, kHeight));
            if (segmentStart) {
                QString text = voltaEndingLabel(e.passes, int(k) + 1);
                if (pair.isContinuationSegment(firstPainted))
                    text = QStringLiteral("(") + text + QStringLiteral(")");
                label.draw(p, QPointF(l + 10.0, -labelRise(print)), text, colour);
            }
            if (hovered && !print) {
                const QPen dash(QvColors::accent(), 1.0);
                const QRectF frame(QPointF(span->left, 0.0), QPointF(span->right, kHeight));
                drawDashedLine(p, frame.topLeft(), frame.topRight(), dash);
                drawDashedLine(p, frame.topRight(), frame.bottomRight(), dash);
                drawDashedLine(p, frame.bottomRight(), frame.bottomLeft(), dash);
                drawDashedLine(p, frame.bottomLeft(), frame.topLeft(), dash);
            }
        }
    }
    if (!print && in_.previewSpan) {
        const int first = std::max(in_.previewSpan->firstBar, in_.firstBarIndex);
        const int last = std::min(in_.previewSpan->lastBar, in_.firstBarIndex + in_.barCount - 1);
        if (last >= first) {
            const double e = edgeAt(first - in_.firstBarIndex);
            const double f = edgeAt(last - in_.firstBarIndex + 1);
            p.setPen(QPen(QvColors::accent(), 1.8));
            p.drawLine(QPointF(e + 1.5, 13.0), QPointF(f - 1.5, 13.0));
            p.drawLine(QPointF(e + 1.5, 13.0), QPointF(e + 1.5, kHeight));
            p.drawLine(QPointF(f - 1.5, 13.0), QPointF(f - 1.5, kHeight));
            const ScaledTextLine small{face, 10.0, 1.0};
            small.draw(p, QPointF(first == in_.firstBarIndex ? e + 22.0 : e + 10.0, -2.0),
                       QString::number(in_.previewSpan->endingNumber) + QStringLiteral("."), QvColors::accent());
        }
    }
    p.restore();
}
