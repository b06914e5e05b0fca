/*
 * Turns requests to change a setting into a new settings record and puts it into effect. A setter
 * cleans or clamps its input, fills a Patch, and hands the result of copyWith to apply, the one
 * place that replaces the current record. There an equal record ends the matter; otherwise the
 * process-wide colours and chord spelling are updated first, then the record is replaced,
 * listeners are notified and the record is saved. Setters touching several fields put them into
 * one patch, so listeners see them change together and one save is made.
 */
#include "settings/app_settings_controller.h"

#include "model/chord_syntax.h"
#include "settings/app_settings_store.h"
#include "settings/start_view.h"
#include "theme/qv_colors.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Shared by markLanguagePrompted and setLanguage so that both pair a language with the same
// layout.
KeyboardLayout layoutFor(AppLanguage language)
{
    return language == AppLanguage::en ? KeyboardLayout::us : KeyboardLayout::german;
}

// Text of nothing but white space counts as absent: "  /songs " becomes "/songs", while "   "
// becomes no value.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// Applies all four process-wide states unconditionally, because apply later pushes only
// differences and relies on them matching settings_ from the start. The body reads settings_,
// since initial has already been moved from.
AppSettingsController::AppSettingsController(AppSettings initial, SaveFn save, QObject* parent)
    : Observable(parent), settings_(std::move(initial)), save_(std::move(save))
{
    QvColors::setAktiv(schemeFor(settings_.schemeName));
    QvColors::applyChordColorPreset(settings_.chordColorPreset);
    ChordSyntax::setUseInternationalNoteNames(settings_.useInternationalNoteNames);
    ChordSyntax::setHalfDiminishedAsSymbol(settings_.halfDiminishedStyle == HalfDiminishedStyle::symbol);
}

// The lambda holds a reference to the store, not a copy, and is called on every accepted change.
AppSettingsController::AppSettingsController(AppSettings initial, const AppSettingsStore& store, QObject* parent)
    : AppSettingsController(std::move(initial), [&store](const AppSettings& s) { store.save(s); }, parent)
{
}

void AppSettingsController::apply(const AppSettings& next)
{
    // Also ends recursion: a listener that sets the same value again during notify gets no further
    // notification.
    if (next == settings_)
        return;
    // Process-wide state first, so every view rebuilt by the notification sees it.
    if (next.chordColorPreset != settings_.chordColorPreset)
        QvColors::applyChordColorPreset(next.chordColorPreset);
    if (next.schemeName != settings_.schemeName)
        QvColors::setAktiv(schemeFor(next.schemeName));
    if (next.useInternationalNoteNames != settings_.useInternationalNoteNames)
        ChordSyntax::setUseInternationalNoteNames(next.useInternationalNoteNames);
    if (next.halfDiminishedStyle != settings_.halfDiminishedStyle)
        ChordSyntax::setHalfDiminishedAsSymbol(next.halfDiminishedStyle == HalfDiminishedStyle::symbol);
    // Must follow the comparisons above, which need the old record to tell what changed, and
    // precede notify, so that listeners reading settings() get the new one.
    settings_ = next;
    notify();
    // A listener may have changed the settings again while being notified; that change saved its
    // own record already, and saving the current record here keeps the newest one stored last.
    if (save_)
        save_(settings_);
}

double AppSettingsController::leistenFaktor(double scale)
{
    return SettingRanges::barScale.apply(scale);
}

// --- setters with a rule or with more than one field -------------------------------------------

void AppSettingsController::setDefaultTempoBpm(int bpm)
{
    // Clamping comes before the comparison in apply, so asking for 500 while 400 is current
    // changes nothing and notifies nobody.
    change(&Patch::defaultTempoBpm, static_cast<int>(SettingRanges::defaultTempoBpm.apply(bpm)));
}

// Answering with the language already in use is still a change the first time, because
// languagePrompted turns true, and so the answer gets saved.
void AppSettingsController::markLanguagePrompted(AppLanguage language)
{
    AppSettings::Patch p;
    p.languagePrompted = true;
    p.language = language;
    p.keyboardLayout = layoutFor(language);
    apply(settings_.copyWith(p));
}

void AppSettingsController::setZoomState(bool fitToWidth, double zoom)
{
    AppSettings::Patch p;
    p.zoomFitMode = fitToWidth;
    p.zoomLevel = zoom;
    apply(settings_.copyWith(p));
}

// Leaves languagePrompted as it is, unlike markLanguagePrompted.
void AppSettingsController::setLanguage(AppLanguage language)
{
    AppSettings::Patch p;
    p.language = language;
    p.keyboardLayout = layoutFor(language);
    apply(settings_.copyWith(p));
}

void AppSettingsController::setSettingsDialogPosition(QPointF position)
{
    AppSettings::Patch p;
    p.settingsDialogPosX = position.x();
    p.settingsDialogPosY = position.y();
    apply(settings_.copyWith(p));
}

void AppSettingsController::setProjectFolderPath(const std::optional<QString>& path)
{
    AppSettings::Patch p;
    p.projectFolderPath = trimmedOrNone(path);
    // An absent path in the patch means "keep the old one", so removing the path needs the flag as
    // well.
    p.clearProjectFolder = !p.projectFolderPath;
    apply(settings_.copyWith(p));
}

void AppSettingsController::setSoundFontPath(const std::optional<QString>& path)
{
    AppSettings::Patch p;
    if (path && !path->trimmed().isEmpty())
        p.soundFontPath = *path;
    else
        p.clearSoundFont = true;
    apply(settings_.copyWith(p));
}

void AppSettingsController::setMidiDevice(const std::optional<QString>& id, const std::optional<QString>& name)
{
    AppSettings::Patch p;
    if (!id) {
        p.clearMidiDevice = true;
    } else {
        p.midiDeviceId = *id;
        // Passing an absent name on would make copyWith keep the previous device's name beside the
        // new id.
        p.midiDeviceName = name.value_or(QStringLiteral(""));
    }
    apply(settings_.copyWith(p));
}

void AppSettingsController::setStartPresetPath(const QString& path, const std::optional<QString>& bookmark)
{
    AppSettings::Patch p;
    p.startPresetPath = trimmedOrNone(path);
    // The bookmark is handed on even when absent: copyWith sees the new path and drops the old
    // bookmark. With a blank path, a given bookmark is ignored.
    if (p.startPresetPath)
        p.startPresetBookmark = bookmark;
    else
        p.clearStartPreset = true;
    apply(settings_.copyWith(p));
}

void AppSettingsController::setPresetsFolderPath(const std::optional<QString>& path,
                                                 const std::optional<QString>& bookmark)
{
    AppSettings::Patch p;
    p.presetsFolderPath = trimmedOrNone(path);
    // Follows the same path and bookmark rule as setStartPresetPath.
    if (p.presetsFolderPath)
        p.presetsFolderBookmark = bookmark;
    else
        p.clearPresetsFolder = true;
    apply(settings_.copyWith(p));
}

void AppSettingsController::applyStartViewValues(StartView view)
{
    apply(applyStartView(settings_, view));
}

// A NaN would slip through every clamp below; such a request changes nothing.
void AppSettingsController::setLyricsFontSize(double size)
{
    if (std::isnan(size))
        return;
    change(&Patch::lyricsFontSize, SettingRanges::lyricsFontSize.apply(size));
}

void AppSettingsController::setTitleFontSize(double size)
{
    if (std::isnan(size))
        return;
    change(&Patch::titleFontSize, SettingRanges::titleFontSize.apply(size));
}

void AppSettingsController::setTopBarScale(double scale)
{
    // Infinities are refused here along with NaN, whereas the font sizes let an infinity reach
    // their clamp.
    if (!std::isfinite(scale))
        return;
    change(&Patch::topBarScale, leistenFaktor(scale));
}

void AppSettingsController::setSongBarScale(double scale)
{
    if (!std::isfinite(scale))
        return;
    change(&Patch::songBarScale, leistenFaktor(scale));
}

void AppSettingsController::setPrintMargins(const PrintMargins& margins)
{
    // An absent result leaves that margin alone. With top 55, left NaN and the others not given,
    // only the top margin is set, to 40.
    auto clampMargin = [](const std::optional<double>& mm) -> std::optional<double> {
        if (!mm || std::isnan(*mm))
            return std::nullopt;
        return SettingRanges::printMarginMm.apply(*mm);
    };
    AppSettings::Patch p;
    p.printMarginTopMm = clampMargin(margins.topMm);
    p.printMarginBottomMm = clampMargin(margins.bottomMm);
    p.printMarginLeftMm = clampMargin(margins.leftMm);
    p.printMarginRightMm = clampMargin(margins.rightMm);
    apply(settings_.copyWith(p));
}

void AppSettingsController::setReverb(const Reverb& reverb)
{
    // A NaN counts as not given.
    const auto ranged = [](const std::optional<double>& value) -> std::optional<double> {
        // A mix of 1.5 is stored as 1, while a NaN damp leaves the current damp untouched.
        if (!value || std::isnan(*value))
            return std::nullopt;
        return SettingRanges::reverb.apply(*value);
    };
    AppSettings::Patch p;
    p.reverbOn = reverb.on;
    p.reverbRoomSize = ranged(reverb.roomSize);
    p.reverbDamp = ranged(reverb.damp);
    p.reverbMix = ranged(reverb.mix);
    apply(settings_.copyWith(p));
}

void AppSettingsController::setAudioBufferFrames(int frames)
{
    // Other sizes are dropped, not rounded to a neighbour, which keeps the invariant that
    // AppSettings states but does not check.
    if (!SettingRanges::isAudioBufferFrames(frames))
        return;
    change(&Patch::audioBufferFrames, frames);
}

void AppSettingsController::setAudioLatencyMs(const QString& deviceKey, int ms)
{
    const int clamped = static_cast<int>(SettingRanges::latencyMs.apply(ms));
    // Edits a copy, since the patch replaces the whole map and the current record must stay
    // unchanged until apply has compared the two.
    LatencyMap map = settings_.audioLatencyByDevice;
    // A request of 1500 stores 1000; -5 clamps to 0 and erases the entry. A stored 0 would make
    // the record differ from one without the entry, although latencyMsFor answers 0 for both.
    // Erasing a missing key leaves the map equal, so nothing is notified.
    if (clamped > 0)
        map[deviceKey] = clamped;
    else
        map.erase(deviceKey);
    change(&Patch::audioLatencyByDevice, std::move(map));
}

void AppSettingsController::setZwischenspeicherMinuten(int minutes)
{
    if (!SettingRanges::isBackupInterval(minutes))
        return;
    change(&Patch::zwischenspeicherMinuten, minutes);
}

void AppSettingsController::resetToDefaults()
{
    // Replaces every field, so stored paths, the device and its latencies go too and
    // languagePrompted returns to false. Going through apply keeps colours and chord spelling in
    // step.
    apply(AppSettings::defaults());
}
