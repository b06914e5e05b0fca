/*
 * Builds one patch for the chart and notes start views and applies it with copyWith(); other views
 * return the settings unchanged. The two presets differ only in globalModus, and both set the
 * notation flags of both modes.
 */
#include "settings/start_view.h"

AppSettings applyStartView(const AppSettings& settings, StartView view)
{
    if (view != StartView::chart && view != StartView::notes)
        return settings;
    AppSettings::Patch p;
    p.globalModus = view == StartView::chart ? SongModus::modeA : SongModus::modeB;
    p.showNotationInModeA = false;
    p.showNotationInModeB = true;
    p.slashesActive = false;
    p.zoomLevel = 0.7;
    p.zoomFitMode = false;
    p.subdivisionsPerBeat = 1.0;
    p.accidentalDisplayMode = AccidentalDisplayMode::keyBased;
    p.printRowDensity = PrintRowDensity::expanded;
    p.autoChordOn = true;
    p.instrumentPatch = 0;
    p.reverbOn = true;
    p.reverbRoomSize = 0.38;
    p.reverbDamp = 0.76;
    p.reverbMix = 0.17;
    return settings.copyWith(p);
}
