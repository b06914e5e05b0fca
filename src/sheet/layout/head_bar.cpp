/*
 * Computes where the clef, key signature, time signature and key name stand at the start of the
 * sheet; nothing is painted here. For the screen, layoutHeadBar stacks them in an unscaled column
 * from measured widths, then derives one scale and an origin that fit the column into its box. For
 * print, layoutPrintHeader sets the signs at fixed distances around the middle of the staff area.
 * It takes its width from the box it is given, while printHeaderWidthFor runs the same layout
 * beforehand to learn how wide that box has to be.
 */
#include "sheet/layout/head_bar.h"

#include "i18n/qv_strings.h"
#include "model/staff_pitch.h"
#include "model/transpose.h"
#include "widgets/glyphs/smufl_painters.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Indexed by a sign's place in the signature; negative steps lie below the middle line. Each bass
// table is the treble one lowered by two steps, so a change to one has to be carried over to the
// other.
constexpr std::array<int, 7> kTrebleSharps = {4, 1, 5, 2, -1, 3, 0};
constexpr std::array<int, 7> kTrebleFlats = {0, 3, -1, 2, -2, 1, -3};
constexpr std::array<int, 7> kBassSharps = {2, -1, 3, 0, -3, 1, -2};
constexpr std::array<int, 7> kBassFlats = {-2, 1, -3, 0, -4, -1, -5};

TextStyle musicText(double size)
{
    return TextStyle{SmuflTextLook::family(), size, 400, false, 1.0};
}

// Tests the sharps just as keySigCount does, so the glyph and the number of signs come from the
// same side. Without any signs it yields the flat, which then gets no position.
QChar keySigGlyphFor(int sharps)
{
    return sharps >= 1 ? kSharpGlyph : kFlatGlyph;
}

}  // namespace

int keySigStep(KeySigStaff staff, int index)
{
    const auto& table = staff.sharps ? (staff.bassClef ? kBassSharps : kTrebleSharps)
                                     : (staff.bassClef ? kBassFlats : kTrebleFlats);
    // An index past the seventh sign reuses the last entry instead of reading beyond the table.
    return table[size_t(std::clamp(index, 0, 6))];
}

int keySigCount(int sharps, int flats)
{
    return keySigCount(sharps >= 1 ? sharps : flats);
}

std::vector<int> keySigColumns(int count)
{
    const int n = keySigCount(count);
    // No signs still give one column, holding 0, so a caller that counts columns has to handle
    // zero itself.
    if (n <= 1)
        return {n};
    std::vector<int> columns;
    if (n % 2 == 1) {
        // Taking three first leaves an even rest to split into pairs: 5 becomes 3, 2 and 7 becomes
        // 3, 2, 2.
        columns.push_back(3);
        columns.insert(columns.end(), size_t((n - 3) / 2), 2);
    } else {
        columns.insert(columns.end(), size_t(n / 2), 2);
    }
    return columns;
}

QString headBarKeyName(const HeadBarInput& input)
{
    QString text = QvStrings(input.language).keyNameLabel(input.keyName, input.useInternationalNoteNames);
    const int sharps = keySigCount(input.keySigSharps);
    const int flats = keySigCount(input.keySigFlats);
    if (sharps > 0)
        text += QStringLiteral(" (%1\u266F)").arg(sharps);
    else if (flats > 0)
        text += QStringLiteral(" (%1\u266D)").arg(flats);
    if (const auto badge = transposeBadgeLabel(input.transpose))
        text += QStringLiteral(" \u00B7 ") + *badge;
    return text;
}

HeadBarLayout layoutHeadBar(const HeadBarInput& input, const QRectF& box, const TextMetrics& metrics)
{
    HeadBarLayout l;
    l.box = box;
    l.clef = QChar(input.bassClef ? kBassClefGlyph : kTrebleClefGlyph);
    l.timeSigNumerator = input.timeSigNumerator;
    l.timeSigDenominator = input.timeSigDenominator;
    l.keyName = headBarKeyName(input);

    // First row: clef, 8 px, time signature, centred on each other.
    const double clefW = metrics.width(QString(l.clef), musicText(HeadBarLayout::kClefSize));
    const double timeW = SmuflTimeSignatureLook::stackWidth(input.timeSigNumerator, input.timeSigDenominator,
                                                            HeadBarLayout::kTimeSigSize);
    // Two rows, numerator over denominator; the taller of clef and stack sets the row's height and
    // the other is centred in it.
    const double timeH = 2.0 * SmuflTimeSignatureLook::kRowHeight * HeadBarLayout::kTimeSigSize;
    const double row1W = clefW + 8.0 + timeW;
    const double row1H = std::max(HeadBarLayout::kClefSize, timeH);

    const int keyCount = keySigCount(input.keySigSharps, input.keySigFlats);
    l.keySigGlyph = keySigGlyphFor(input.keySigSharps);
    const double glyphW = metrics.width(QString(l.keySigGlyph), musicText(HeadBarLayout::kKeySigSize));
    // The 2 px gaps stand only between signs: three signs of 8 px take 3 * 8 + 2 * 2 = 28.
    const double keyW = keyCount > 0 ? keyCount * glyphW + (keyCount - 1) * 2.0 : 0.0;

    const TextStyle nameStyle{QString(), HeadBarLayout::kKeyNameSize, 500, false, 1.0};
    const double nameW = metrics.width(l.keyName, nameStyle);

    // The widest row sets the column's width, and the narrower rows are centred in it.
    const double columnW = std::max({row1W, keyW, nameW});
    double y = 0.0;
    const double row1X = (columnW - row1W) / 2.0;
    l.clefAt = QPointF(row1X, (row1H - HeadBarLayout::kClefSize) / 2.0);
    l.timeSigAt = QPointF(row1X + clefW + 8.0, (row1H - timeH) / 2.0);
    y += row1H;
    if (keyCount > 0) {
        y += 6.0;
        const double keyX = (columnW - keyW) / 2.0;
        for (int k = 0; k < keyCount; ++k)
            l.keySigAt.push_back(QPointF(keyX + k * (glyphW + 2.0), y));
        y += HeadBarLayout::kKeySigSize + 2.0;
    } else {
        y += 10.0;
    }
    l.keyNameAt = QPointF((columnW - nameW) / 2.0, y);
    y += HeadBarLayout::kKeyNameSize;
    l.content = QSizeF(columnW, y);

    // The column keeps clear of the sheet's edge on its left and of the first bar on its right: a
    // long key name ("Sol maggiore (1♯)") would otherwise run from one to the other.
    const double roomW = std::max(box.width() - 2.0 * HeadBarLayout::kColumnInset, 0.0);
    // Starts at 1 and is only ever lowered, by the tighter of width and height. A 200 px column in
    // a box 112 px wide has 100 px of room and gets 0.5. A side without room or content is
    // skipped, which also avoids dividing by zero.
    double scale = 1.0;
    if (columnW > 0.0 && roomW > 0.0)
        scale = std::min(scale, roomW / columnW);
    if (y > 0.0 && box.height() > 0.0)
        scale = std::min(scale, box.height() / y);
    l.scale = scale;
    // Half the scaled size back from the box's centre. In the example above that is 56 - 50 = 6 px
    // from the left edge, just the inset.
    l.origin = box.center() - QPointF(columnW * scale / 2.0, y * scale / 2.0);
    return l;
}

QRectF HeadBarLayout::drawnArea() const
{
    const double right = std::min(box.right(), origin.x() + content.width() * scale + kColumnInset);
    return QRectF(box.left(), box.top(), std::max(0.0, right - box.left()), box.height());
}

double printHeaderWidthFor(const PrintHeaderInput& input)
{
    // The signs' x positions do not depend on the box's width, so laying out at the minimum width
    // is enough to measure them.
    const PrintHeaderLayout l = layoutPrintHeader(input, QRectF(0.0, 0.0, PrintHeaderLayout::kWidth, input.height));
    const int n = keySigCount(input.keySigSharps, input.keySigFlats);
    // With no key signature keySigEnd still holds its starting x of 40, which must not count as a
    // drawn sign. A time signature stands further right and replaces either value.
    double end = n == 0 ? 0.0 : l.keySigEnd;
    if (l.timeSigAt)
        end = l.timeSigAt->x() + SmuflTimeSignatureLook::stackWidth(input.timeSigNumerator, input.timeSigDenominator,
                                                                     PrintHeaderLayout::kTimeSigSize);
    // The start repeat's thick line stands 27.75 before the end and keeps 6 from the signs; without
    // it the first bar's barline keeps 8.
    const double room = input.leadingRepeat ? 27.75 + 6.0 : 8.0;
    // Seven signs in mode B end at 40 + 7 * 12 = 124. With a start repeat that needs 157.75,
    // rounded up to 158; without one, 132 stays under the minimum of 145.
    return std::max(PrintHeaderLayout::kWidth, std::ceil(end + room));
}

PrintHeaderLayout layoutPrintHeader(const PrintHeaderInput& input, const QRectF& box)
{
    PrintHeaderLayout l;
    l.box = box;
    l.width = box.width();
    l.modeB = input.modeB;
    l.staffTop = (input.modeB ? 22.0 : 5.0) + 34.0;
    const double staffH = std::max(0.0, input.height - l.staffTop);
    // Everything below is placed from this middle. A row 82 high has its staff top at 39 and its
    // middle at 60.5, or at 56 and 69 in mode B.
    const double a = l.staffTop + staffH / 2.0;
    l.middle = a;
    if (input.modeB)
        for (int i = -2; i <= 2; ++i)
            l.staffLines.push_back(a + 13.5 * i);
    l.clef = QChar(input.bassClef ? kBassClefGlyph : kTrebleClefGlyph);
    l.clefAt = QPointF(4.0, a - (input.modeB ? 28.5 : 30.0));

    const int n = keySigCount(input.keySigSharps, input.keySigFlats);
    const bool sharps = input.keySigSharps >= 1;
    l.keySigGlyph = keySigGlyphFor(input.keySigSharps);
    if (input.modeB) {
        const KeySigStaff staff{.sharps = sharps, .bassClef = input.bassClef};
        // One step is 6.75, half the 13.5 between staff lines, so a sign at step 4 belongs to the
        // top line, 27 above the middle. The 19.5 leads from there up to the glyph's top edge.
        for (int k = 0; k < n; ++k)
            l.keySigAt.push_back(QPointF(40.0 + 12.0 * k, a - 6.75 * keySigStep(staff, k) - 19.5));
        l.keySigEnd = 40.0 + 12.0 * n;
    } else {
        // The empty list for no signs keeps keySigEnd at 40; the single column keySigColumns
        // returns for 0 would push it to 71.5.
        const std::vector<int> columns = n > 0 ? keySigColumns(n) : std::vector<int>{};
        for (size_t i = 0; i < columns.size(); ++i) {
            const int m = columns[i];
            // Centres the column on the middle: three signs stand at -38.25, 0 and 38.25, two at
            // -19.125 and 19.125.
            for (int j = 0; j < m; ++j)
                l.keySigAt.push_back(QPointF(40.0 + 31.5 * double(i), a + 38.25 * (j - (m - 1) / 2.0) - 19.5));
        }
        l.keySigEnd = 40.0 + 31.5 * double(columns.size());
    }
    l.timeSigNumerator = input.timeSigNumerator;
    l.timeSigDenominator = input.timeSigDenominator;
    // One row height above the middle is the top of the two-row stack, so the numerator ends and
    // the denominator begins at the middle.
    if (input.showTimeSignature)
        l.timeSigAt = QPointF((n == 0 ? 40.0 : l.keySigEnd) + 9.0,
                              a - SmuflTimeSignatureLook::kRowHeight * PrintHeaderLayout::kTimeSigSize);
    l.leadingRepeat = input.leadingRepeat;
    return l;
}
