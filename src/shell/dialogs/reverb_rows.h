#pragma once

#include <QString>

#include <vector>

class AppSettingsController;
class QvStrings;
struct AppSettings;

// The reverb values the dialog's sliders set, each through its own named value of the settings.
enum class ReverbField { roomSize, damp, mix };

struct ReverbSliderRow {
    QString label;
    double value = 0.0;
    ReverbField field = ReverbField::roomSize;
};

// The three slider rows in their order, with the stored values.
std::vector<ReverbSliderRow> reverbSliderRows(const QvStrings& strings, const AppSettings& settings);

// The value as a whole percentage: 0.35 is "35%".
QString reverbPercentText(double value);

// Writes exactly the one named value; the others stay as they are.
void setReverbField(AppSettingsController& settings, ReverbField field, double value);
