/*
 * Converts between the values behind the tool bar's menus and the texts shown for them. A chosen
 * entry comes back as its text, so the item lists and the functions that read a label must use the
 * same strings. The grid conversions fall back to a default on unknown input, while the readers
 * for count-in, zoom and bars per line return none so that the caller can ignore the choice.
 */
#include "shell/toolbar/toolbar_choices.h"

#include "base/text_metrics.h"
#include "i18n/qv_strings.h"
#include "shell/zoom_controller.h"

#include <algorithm>
#include <cmath>

namespace toolbar_choices {

namespace {

struct RasterRow {
    const char* label;
    double subdivisions;
};

// In the order the labels are tried when read from a number.
constexpr RasterRow kRasterByValue[] = {{"1/16", 4.0}, {"1/8", 2.0}, {"1/4", 1.0}, {"1/2", 0.5}, {"1/1", 0.25}};

// Item, label and reader share this one string, so the half-bar choice is recognised when it is
// picked.
const QString kHalfBar = QStringLiteral("½");

} // namespace

QString instrumentLabel(const QvStrings& strings, int program)
{
    const QString name = strings.labelForInstrument(program);
    return name.isEmpty() ? strings.labelForInstrument(0) : name;
}

QStringList instrumentLabels(const QvStrings& strings)
{
    QStringList out;
    for (int program : kInstrumentPrograms)
        out << strings.labelForInstrument(program);
    return out;
}

QStringList barsPerLineItems()
{
    return {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")};
}

QStringList rasterItems()
{
    return {QStringLiteral("1/1"), QStringLiteral("1/2"), QStringLiteral("1/4"), QStringLiteral("1/8"),
            QStringLiteral("1/16")};
}

QString rasterLabelFromSubdivisions(double subdivisions)
{
    for (const RasterRow& row : kRasterByValue) {
        // 0.25004 still reads as 1/1, while 3 or NaN matches no row and falls through to 1/8.
        if (std::abs(subdivisions - row.subdivisions) < 1e-4)
            return QString::fromLatin1(row.label);
    }
    return QStringLiteral("1/8");
}

double subdivisionsFromRasterLabel(const QString& label)
{
    for (const RasterRow& row : kRasterByValue) {
        if (label == QLatin1String(row.label))
            return row.subdivisions;
    }
    return 2.0;
}

QStringList countInItems()
{
    return {QStringLiteral("0"), kHalfBar, QStringLiteral("1"), QStringLiteral("2")};
}

QString countInLabel(double bars)
{
    if (bars == 0.5)
        return kHalfBar;
    // NaN and infinity must not reach the cast below, whose result would be undefined.
    if (!std::isfinite(bars))
        return QStringLiteral("0");
    return QString::number(static_cast<long long>(std::trunc(bars)));
}

std::optional<double> countInFromLabel(const QString& label)
{
    if (label == kHalfBar)
        return 0.5;
    if (label == QLatin1String("0"))
        return 0.0;
    if (label == QLatin1String("1"))
        return 1.0;
    if (label == QLatin1String("2"))
        return 2.0;
    return std::nullopt;
}

QStringList zoomItems(const QvStrings& strings)
{
    return {strings.zoomFitWidth(), QStringLiteral("50%"),  QStringLiteral("60%"),  QStringLiteral("75%"),
            QStringLiteral("100%"), QStringLiteral("125%"), QStringLiteral("150%"), QStringLiteral("200%")};
}

QString zoomLabelFor(const QvStrings& strings, double zoom, bool fitMode)
{
    if (fitMode)
        return strings.zoomFitWidth();
    // Rounded, not cut: 0.666 shows as 67%.
    return QString::number(std::lround(zoom * 100.0)) + u'%';
}

QString zoomLineFor(double zoom)
{
    // A non-finite zoom is shown as 100%; the check comes first because std::clamp would let NaN
    // through.
    const double shown = std::clamp(std::isfinite(zoom) ? zoom : 1.0, ZoomController::minZoom, ZoomController::maxZoom);
    return QStringLiteral("Zoom  ") + QString::number(std::lround(shown * 100.0)) + u'%';
}

std::optional<ZoomChoice> zoomChoiceFromLabel(const QvStrings& strings, const QString& label)
{
    // The fit-width text holds no number, so it is compared first. "75%" goes on below, loses its
    // sign, reads as 75 and becomes 0.75.
    if (label == strings.zoomFitWidth())
        return ZoomChoice{true, 1.0};
    QString digits = label;
    digits.remove(u'%');
    bool ok = false;
    const int percent = digits.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return ZoomChoice{false, percent / 100.0};
}

std::optional<int> barsPerLineFromLabel(const QString& label)
{
    bool ok = false;
    const int n = label.toInt(&ok);
    // "6" gives 6, while "6 bars" or empty text fails the conversion and gives none.
    return ok ? std::optional<int>(n) : std::nullopt;
}

double flyoutBreiteFuer(const TextMetrics& metrics, const QStringList& labels, double fontSize)
{
    TextStyle style;
    style.size = fontSize;
    // With no labels this stays 0 and the result is 21; a widest label of 40 gives 61.
    double widest = 0.0;
    for (const QString& label : labels)
        widest = std::max(widest, metrics.width(label, style));
    // 18 for the button's padding on both sides, 3 to spare for its border and rounding.
    return widest + 18.0 + 3.0;
}

} // namespace toolbar_choices
