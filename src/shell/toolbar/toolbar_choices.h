#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QvStrings;
class TextMetrics;

// The values the top tool bar offers and the texts it shows for them. Widget-free, so that every
// rule can be checked with plain values.
namespace toolbar_choices {

// The instrument menu's General MIDI programs in menu order; 128 stands for the drum kit.
inline constexpr std::array<int, 10> kInstrumentPrograms{0, 4, 5, 16, 19, 6, 11, 48, 24, 128};

// The name on the instrument button: the program's name, or program 0's for a program the menu
// does not offer.
QString instrumentLabel(const QvStrings& strings, int program);
// The names of all offered programs, in menu order.
QStringList instrumentLabels(const QvStrings& strings);

QStringList barsPerLineItems();

// The grid: labels "1/1" … "1/16" and subdivisions per beat (a beat is a quarter note).
QStringList rasterItems();
// 4 "1/16", 2 "1/8", 1 "1/4", 0.5 "1/2", 0.25 "1/1", each within 1e-4; anything else "1/8".
QString rasterLabelFromSubdivisions(double subdivisions);
// The inverse; any other text gives 2.
double subdivisionsFromRasterLabel(const QString& label);

// The count-in choices "0", "½", "1", "2" (bars).
QStringList countInItems();
// "½" for half a bar, otherwise the whole bars as digits (1.5 shows "1").
QString countInLabel(double bars);
// 0, 0.5, 1 or 2 for the offered texts; none for any other.
std::optional<double> countInFromLabel(const QString& label);

// The zoom choices: the fit-width text, then "50%" … "200%".
QStringList zoomItems(const QvStrings& strings);
// The flyout's label: the fit-width text in fit-width mode, else the zoom in whole percent.
QString zoomLabelFor(const QvStrings& strings, double zoom, bool fitMode);
// The zoom group's label line: "Zoom", two spaces and the zoom clamped to 50 … 200 %, in every mode.
QString zoomLineFor(double zoom);

// A zoom choice read back: fit width, or a zoom factor; none for text that is neither.
struct ZoomChoice {
    bool fitWidth = false;
    double zoom = 1.0;
};
std::optional<ZoomChoice> zoomChoiceFromLabel(const QvStrings& strings, const QString& label);

// A bars-per-line choice read back; none unless the whole text is a number.
std::optional<int> barsPerLineFromLabel(const QString& label);

// The width a flyout button needs for the widest of its labels, measured in one line of the
// interface face at the font size, plus room for its padding and border.
double flyoutBreiteFuer(const TextMetrics& metrics, const QStringList& labels, double fontSize = 11.0);

} // namespace toolbar_choices
