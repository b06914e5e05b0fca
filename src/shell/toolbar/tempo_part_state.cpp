/*
 * Turns typed text, wheel notches and touchpad travel into a clamped tempo, or none when it equals
 * the one shown. The caller passes the shown tempo each time; only the edit flag, the field's text
 * and unused pan travel are kept here. While editing, wheel and pan yield nothing and a new tempo
 * leaves the text alone.
 */
#include "shell/toolbar/tempo_part_state.h"

#include <algorithm>
#include <cmath>

namespace {

// Past this the digits cannot change the clamped result; the value stops growing here instead of
// overflowing.
constexpr long long kTempoDigitCap = 1000000;

} // namespace

int MgTempoPartState::clampBpm(long long bpm)
{
    return int(std::clamp<long long>(bpm, kMinBpm, kMaxBpm));
}

std::optional<int> MgTempoPartState::parseTempo(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    // Empty text and a lone sign end here.
    if (i == t.size())
        return std::nullopt;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The cap keeps value * 10 within long long: at most 1000000 * 10 + 9 before min cuts it
        // back.
        value = std::min(kTempoDigitCap, value * 10 + (c - u'0'));
    }
    return clampBpm(negative ? -value : value);
}

void MgTempoPartState::startEdit(int bpm)
{
    editing_ = true;
    text_ = QString::number(bpm);
}

std::optional<int> MgTempoPartState::commit(int bpm)
{
    if (!editing_)
        return std::nullopt;
    const std::optional<int> parsed = parseTempo(text_);
    const int value = parsed.value_or(bpm);
    text_ = QString::number(value);
    editing_ = false;
    // Typing 500 gives 400, which is requested when 120 was shown but not when 400 was.
    return parsed && *parsed != bpm ? parsed : std::nullopt;
}

void MgTempoPartState::cancel(int bpm)
{
    text_ = QString::number(bpm);
    editing_ = false;
}

void MgTempoPartState::didUpdateWidget(int bpm)
{
    if (!editing_)
        text_ = QString::number(bpm);
}

std::optional<int> MgTempoPartState::changed(int bpm, long long next) const
{
    const int value = clampBpm(next);
    return value != bpm ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> MgTempoPartState::onPointerSignal(int bpm, double dy)
{
    if (editing_ || dy == 0.0 || !std::isfinite(dy))
        return std::nullopt;
    // A notch up at 400 asks for 401, which clamps back to 400, so nothing is requested.
    return changed(bpm, dy < 0.0 ? (long long)bpm + 1 : (long long)bpm - 1);
}

void MgTempoPartState::onPanZoomStart()
{
    panAccum_ = 0.0;
}

std::optional<int> MgTempoPartState::onPanZoomUpdate(int bpm, double dy, bool reverse)
{
    if (editing_ || !std::isfinite(dy))
        return std::nullopt;
    panAccum_ += reverse ? -dy : dy;
    // Whole steps of 12 px leave the accumulator; the rest waits for the next update. Counted by
    // division, so that one wild update cannot keep a loop busy.
    long long steps = 0;
    if (panAccum_ <= -kPanStep) {
        // Travel of -30 gives n = 2: two steps up, and -6 stays for the next update.
        const double n = std::floor(-panAccum_ / kPanStep);
        panAccum_ += n * kPanStep;
        // Limited before the cast, since converting a double too large for long long is undefined.
        steps += (long long)std::min(n, 1e6);
    } else if (panAccum_ >= kPanStep) {
        const double n = std::floor(panAccum_ / kPanStep);
        panAccum_ -= n * kPanStep;
        steps -= (long long)std::min(n, 1e6);
    }
    if (steps == 0)
        return std::nullopt;
    return changed(bpm, bpm + steps);
}
