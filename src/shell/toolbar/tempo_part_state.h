#pragma once

#include "model/value_ranges.h"

#include <QString>

#include <optional>

// The tempo part of the tool bar's tempo group without its view: showing the song's tempo or editing
// it in a text field, and turning typed text, wheel notches and touchpad pans into tempo requests.
// It keeps no tempo of its own: every operation is given the tempo the part shows now (`bpm`) and
// answers with the tempo to request, or none when nothing is to be requested.
class MgTempoPartState {
public:
    static constexpr int kMinBpm = VrnValueRanges::kMinTempoBpm;
    static constexpr int kMaxBpm = VrnValueRanges::kMaxTempoBpm;
    // Vertical touchpad travel, in logical pixels, for one BPM.
    static constexpr double kPanStep = 12.0;

    static int clampBpm(long long bpm);
    // Trimmed text of an optional sign and decimal digits, clamped to 20..400; none for any other
    // text. A number too long for any integer still counts: it is clamped like any other.
    static std::optional<int> parseTempo(const QString& text);

    bool editing() const { return editing_; }
    const QString& text() const { return text_; }
    double panAccum() const { return panAccum_; }

    // Showing -> editing: the field shows the tempo (the view selects all of it).
    void startEdit(int bpm);
    // What the user typed.
    void setText(const QString& text) { text_ = text; }
    // Enter or a tap outside the field: ends editing; the parsed tempo when it differs from bpm.
    // Text that is no whole number ends editing with the tempo shown again and requests nothing.
    std::optional<int> commit(int bpm);
    // Escape: ends editing with the tempo shown again; requests nothing.
    void cancel(int bpm);
    // The part is given another tempo: shown at once unless the user is typing.
    void didUpdateWidget(int bpm);

    // One wheel event; dy < 0 is a notch away from the user (up), which raises the tempo by one.
    // Ignored while editing and for a zero delta.
    std::optional<int> onPointerSignal(int bpm, double dy);
    // A touchpad pan over the part begins: the distance not yet used starts again from 0.
    void onPanZoomStart();
    // One pan update with its vertical travel (negative: the fingers moved up); `reverse` is the
    // setting reverseTempoSwipe, read at each update. One BPM per full 12 px, the rest kept.
    std::optional<int> onPanZoomUpdate(int bpm, double dy, bool reverse);

private:
    std::optional<int> changed(int bpm, long long next) const;

    bool editing_ = false;
    QString text_;
    double panAccum_ = 0.0;
};
