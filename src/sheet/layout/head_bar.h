#pragma once

#include "base/text_metrics.h"
#include "model/key_names.h"
#include "settings/app_language.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

// The song's clef, key and time signature at the start of the sheet: on screen the compact header
// in the left margin beside the first line, in print the 145 px block that opens a printed line.

inline constexpr char16_t kTrebleClefGlyph = 0xE050;
inline constexpr char16_t kBassClefGlyph = 0xE062;

// A key signature's sharps or flats, on the treble or the bass clef.
struct KeySigStaff {
    bool sharps = false;
    bool bassClef = false;
};
// Staff steps above the middle line of the key signature's accidentals, in writing order.
int keySigStep(KeySigStaff staff, int index);
// The accidentals a key signature draws: its sharps when there are any, else its flats, never
// more than seven whatever a file says.
int keySigCount(int sharps, int flats);
// Columns of a key signature printed without a staff: [n] up to 1; odd n: 3 then twos; even: twos.
std::vector<int> keySigColumns(int count);

struct HeadBarInput {
    int keySigSharps = 0;
    int keySigFlats = 0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    QString keyName;  // as stored
    bool bassClef = false;
    int transpose = 0;
    bool useInternationalNoteNames = true;
    AppLanguage language = AppLanguage::de;

    friend bool operator==(const HeadBarInput&, const HeadBarInput&) = default;
};

// "G major (1♯)", with " · " and the transposition badge when the song is transposed.
QString headBarKeyName(const HeadBarInput& input);

// The screen header: a column of the clef and time signature, the key signature and the key
// name, scaled down to fit its box (never enlarged) and centred in it. Positions inside the
// column are unscaled; the column's top-left corner on the sheet is `origin`.
struct HeadBarLayout {
    QRectF box;
    double scale = 1.0;
    QPointF origin;
    QSizeF content;
    QChar clef;
    QPointF clefAt;  // top-left of the clef's line box (size 36)
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    QPointF timeSigAt;
    QChar keySigGlyph;
    std::vector<QPointF> keySigAt;  // size 26
    QString keyName;
    QPointF keyNameAt;  // 15 px, weight 500

    static constexpr double kClefSize = 36.0;
    static constexpr double kTimeSigSize = 14.045454545454545;
    static constexpr double kKeySigSize = 26.0;
    static constexpr double kKeyNameSize = 15.0;
    // Room kept free on either side of the column within the header's box.
    static constexpr double kColumnInset = 6.0;

    // The part of the box the header is drawn in: from its left edge to the column's right edge and
    // the room beside it. A repaint beside it (the first bar's column reaches into the box) need not
    // draw the header.
    QRectF drawnArea() const;
};

HeadBarLayout layoutHeadBar(const HeadBarInput& input, const QRectF& box, const TextMetrics& metrics);

// The print line header. Positions are relative to the block's top-left corner.
struct PrintHeaderLayout {
    QRectF box;  // on the sheet
    bool modeB = false;
    double staffTop = 0.0;
    double middle = 0.0;  // the staff area's middle
    std::vector<double> staffLines;
    QChar clef;
    QPointF clefAt;  // size 60
    QChar keySigGlyph;
    std::vector<QPointF> keySigAt;  // size 45
    double keySigEnd = 40.0;
    std::optional<QPointF> timeSigAt;  // size 21.068181818181817
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    bool leadingRepeat = false;

    // The block's width: kWidth, or more where its signs would not leave the start repeat its room.
    double width = kWidth;

    static constexpr double kWidth = 145.0;
    friend bool operator==(const PrintHeaderLayout&, const PrintHeaderLayout&) = default;
    static constexpr double kClefSize = 60.0;
    static constexpr double kKeySigSize = 45.0;
    static constexpr double kTimeSigSize = 21.068181818181817;
};

struct PrintHeaderInput {
    double height = 82.0;  // the line's bar row
    bool modeB = false;    // the global display mode is B: a five-line staff is drawn
    bool bassClef = false;
    int keySigSharps = 0;
    int keySigFlats = 0;
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    bool showTimeSignature = false;  // first line only
    bool leadingRepeat = false;
};

// How wide a printed line's header is: 145, or wider where a long key signature and the time
// signature leave less than the start repeat needs after them (or the bars a gap), so that none of
// its signs is drawn over another or over the first bar.
double printHeaderWidthFor(const PrintHeaderInput& input);
PrintHeaderLayout layoutPrintHeader(const PrintHeaderInput& input, const QRectF& box);
