/*
 * Supplies the reverb sliders with labels and stored values, formats a value as a percentage and
 * writes one changed value back through the settings controller.
 */
#include "shell/dialogs/reverb_rows.h"

#include "i18n/qv_strings.h"
#include "settings/app_settings.h"
#include "settings/app_settings_controller.h"

#include <cmath>

std::vector<ReverbSliderRow> reverbSliderRows(const QvStrings& strings, const AppSettings& settings)
{
    return {
        {strings.reverbRoomSize(), settings.reverbRoomSize, ReverbField::roomSize},
        {strings.reverbDamping(), settings.reverbDamp, ReverbField::damp},
        {strings.reverbMix(), settings.reverbMix, ReverbField::mix},
    };
}

QString reverbPercentText(double value)
{
    // Rounds instead of cutting off: 0.29 * 100.0 is slightly below 29 in a double, and a plain
    // cast would show 28%.
    return QString::number(static_cast<long long>(std::llround(value * 100.0))) + u'%';
}

void setReverbField(AppSettingsController& settings, ReverbField field, double value)
{
    // Only the member of the named field is assigned.
    AppSettingsController::Reverb reverb;
    switch (field) {
    case ReverbField::roomSize: reverb.roomSize = value; break;
    case ReverbField::damp: reverb.damp = value; break;
    case ReverbField::mix: reverb.mix = value; break;
    }
    settings.setReverb(reverb);
}
