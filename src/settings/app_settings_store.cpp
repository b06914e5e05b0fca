#include "settings/app_settings_store.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const QString kPrefix = QStringLiteral("qv.");

QString key(const char* field)
{
    return kPrefix + QLatin1StringView(field);
}

// Reads the keys of one load. Every key is read once; the typed getters fall back to the defaults
// instance's value.
class Reader {
public:
    explicit Reader(PreferencesStore& store) : store_(store) {}

    bool boolean(const char* field, bool fallback) { return store_.getBool(key(field)).value_or(fallback); }

    std::optional<double> real(const char* field)
    {
        const std::optional<double> v = store_.getDouble(key(field));
        if (v && !std::isfinite(*v))
            return std::nullopt;
        return v;
    }

    double real(const char* field, double fallback) { return real(field).value_or(fallback); }

    // Values that only make sense above zero (zoom, grid, note value).
    double positive(const char* field, double fallback)
    {
        const double v = real(field, fallback);
        return v > 0.0 ? v : fallback;
    }

    // A number as its setter would have stored it; no number at all, or an infinite one, falls back.
    double ranged(const char* field, const SettingRange& range, double fallback)
    {
        const std::optional<double> v = real(field);
        return v ? range.apply(*v) : fallback;
    }

    std::optional<qint64> integer(const char* field) { return store_.getInt(key(field)); }

    std::optional<QString> text(const char* field) { return store_.getString(key(field)); }

    template <typename E>
    std::optional<E> enumeration(const char* field, std::optional<E> (*fromName)(const QString&))
    {
        const std::optional<QString> name = text(field);
        return name ? fromName(*name) : std::nullopt;
    }

    template <typename E>
    E enumeration(const char* field, std::optional<E> (*fromName)(const QString&), E fallback)
    {
        return enumeration(field, fromName).value_or(fallback);
    }

private:
    PreferencesStore& store_;
};

}  // namespace

double SettingRange::apply(double value) const
{
    double v = std::clamp(value, min, max);
    if (stepsPerUnit > 0)
        v = std::clamp(std::round(v * stepsPerUnit) / stepsPerUnit, min, max);
    return v;
}

bool SettingRanges::isAudioBufferFrames(qint64 frames)
{
    return frames == 256 || frames == 512 || frames == 1024 || frames == 2048;
}

bool SettingRanges::isBackupInterval(qint64 minutes)
{
    return minutes == 1 || minutes == 2 || minutes == 5 || minutes == 10 || minutes == 0;
}

const QStringList& AppSettingsStore::keys()
{
    static const QStringList list = [] {
        QStringList k;
        for (const char* field :
             {"noteStyle", "chordVoicing", "showNotationInModeA", "showNotationInModeB", "globalModus",
              "showShortcutHints", "showRepeatedHeaders", "reverseTempoSwipe", "languagePrompted", "tutorialAtStart",
              "askTitleOnNewSong", "autoUpdateCheck", "activeNoteValue", "subdivisionsPerBeat", "language",
              "keyboardLayout", "slashesActive", "zoomLevel", "zoomFitMode", "printRowDensity", "lyricsFontSize",
              "lyricsFont", "showLyrics", "titleFontSize", "topBarScale", "songBarScale", "printMarginTopMm",
              "printMarginBottomMm", "printMarginLeftMm", "printMarginRightMm", "reverbOn", "reverbRoomSize",
              "reverbDamp", "reverbMix", "audioBufferFrames", "audioLatencyByDevice", "zwischenspeicherMinuten",
              "accidentalDisplayMode", "halfDiminishedStyle", "useInternationalNoteNames", "schemeName",
              "chordColorPreset", "chordColorWithGradient", "harmonySevenths", "invertZoomDirection",
              "instrumentPatch", "settingsDialogPosX", "settingsDialogPosY", "projectFolderPath", "midiDeviceId",
              "midiDeviceName", "startPresetPath", "startPresetBookmark", "presetsFolderPath",
              "presetsFolderBookmark", "startupMode", "startView", "metronomeOn", "autoChordOn", "ownNotesAudioOn",
              "countInBars", "noteInputScheme", "syncopationSingleGlyph", "soundFontPath"})
            k << key(field);
        return k;
    }();
    return list;
}

AppSettings AppSettingsStore::load() const
{
    const AppSettings& d = AppSettings::defaults();
    Reader r(store_);
    AppSettings s;  // the fields without a key keep their defaults

    s.noteStyle = r.enumeration("noteStyle", noteStyleFromName, d.noteStyle);
    s.chordVoicing = r.enumeration("chordVoicing", chordVoicingStyleFromName, d.chordVoicing);
    s.showNotationInModeA = r.boolean("showNotationInModeA", d.showNotationInModeA);
    s.showNotationInModeB = r.boolean("showNotationInModeB", d.showNotationInModeB);
    s.globalModus = r.enumeration("globalModus", songModusFromName, d.globalModus);
    s.showShortcutHints = r.boolean("showShortcutHints", d.showShortcutHints);
    s.showRepeatedHeaders = r.boolean("showRepeatedHeaders", d.showRepeatedHeaders);
    s.reverseTempoSwipe = r.boolean("reverseTempoSwipe", d.reverseTempoSwipe);
    s.languagePrompted = r.boolean("languagePrompted", d.languagePrompted);
    s.tutorialAtStart = r.boolean("tutorialAtStart", d.tutorialAtStart);
    s.askTitleOnNewSong = r.boolean("askTitleOnNewSong", d.askTitleOnNewSong);
    s.autoUpdateCheck = r.boolean("autoUpdateCheck", d.autoUpdateCheck);
    s.activeNoteValue = r.positive("activeNoteValue", d.activeNoteValue);
    s.subdivisionsPerBeat = SettingRanges::subdivisionsPerBeat.apply(r.positive("subdivisionsPerBeat", d.subdivisionsPerBeat));
    s.language = r.enumeration("language", appLanguageFromName, d.language);
    s.keyboardLayout = r.enumeration("keyboardLayout", keyboardLayoutFromName, d.keyboardLayout);
    s.slashesActive = r.boolean("slashesActive", d.slashesActive);
    s.zoomLevel = r.positive("zoomLevel", d.zoomLevel);
    s.zoomFitMode = r.boolean("zoomFitMode", d.zoomFitMode);
    s.printRowDensity = r.enumeration("printRowDensity", printRowDensityFromName, d.printRowDensity);
    s.lyricsFontSize = r.ranged("lyricsFontSize", SettingRanges::lyricsFontSize, d.lyricsFontSize);
    s.lyricsFont = r.enumeration("lyricsFont", lyricsFontFromName, d.lyricsFont);
    s.showLyricsRaw = store_.getBool(key("showLyrics"));
    s.titleFontSize = r.ranged("titleFontSize", SettingRanges::titleFontSize, d.titleFontSize);
    // A scale of 0 or below is no scale a setter ever stored: the default, not the smallest.
    s.topBarScale = SettingRanges::barScale.apply(r.positive("topBarScale", d.topBarScale));
    s.songBarScale = SettingRanges::barScale.apply(r.positive("songBarScale", d.songBarScale));
    s.printMarginTopMm = r.ranged("printMarginTopMm", SettingRanges::printMarginMm, d.printMarginTopMm);
    s.printMarginBottomMm = r.ranged("printMarginBottomMm", SettingRanges::printMarginMm, d.printMarginBottomMm);
    s.printMarginLeftMm = r.ranged("printMarginLeftMm", SettingRanges::printMarginMm, d.printMarginLeftMm);
    s.printMarginRightMm = r.ranged("printMarginRightMm", SettingRanges::printMarginMm, d.printMarginRightMm);
    s.reverbOn = r.boolean("reverbOn", d.reverbOn);
    s.reverbRoomSize = r.ranged("reverbRoomSize", SettingRanges::reverb, d.reverbRoomSize);
    s.reverbDamp = r.ranged("reverbDamp", SettingRanges::reverb, d.reverbDamp);
    s.reverbMix = r.ranged("reverbMix", SettingRanges::reverb, d.reverbMix);

    const std::optional<qint64> frames = r.integer("audioBufferFrames");
    s.audioBufferFrames =
        frames && SettingRanges::isAudioBufferFrames(*frames) ? static_cast<int>(*frames) : d.audioBufferFrames;
    s.audioLatencyByDevice = latenzJeGeraetLesen(r.text("audioLatencyByDevice"));
    const std::optional<qint64> minutes = r.integer("zwischenspeicherMinuten");
    s.zwischenspeicherMinuten = minutes && SettingRanges::isBackupInterval(*minutes) ? static_cast<int>(*minutes)
                                                                                     : d.zwischenspeicherMinuten;

    s.accidentalDisplayMode =
        r.enumeration("accidentalDisplayMode", accidentalDisplayModeFromName, d.accidentalDisplayMode);
    s.halfDiminishedStyle = r.enumeration("halfDiminishedStyle", halfDiminishedStyleFromName, d.halfDiminishedStyle);
    s.useInternationalNoteNames = r.boolean("useInternationalNoteNames", d.useInternationalNoteNames);
    s.schemeName = r.enumeration("schemeName", qvSchemeNameFromName, d.schemeName);
    s.chordColorPreset = r.enumeration("chordColorPreset", chordColorPresetFromName, d.chordColorPreset);
    s.chordColorWithGradient = r.boolean("chordColorWithGradient", d.chordColorWithGradient);
    s.harmonySevenths = r.boolean("harmonySevenths", d.harmonySevenths);
    s.invertZoomDirection = r.boolean("invertZoomDirection", d.invertZoomDirection);

    // General MIDI programs 0..127 and 128 for the drum kit; anything else is no instrument.
    const std::optional<qint64> patch = r.integer("instrumentPatch");
    s.instrumentPatch = patch && *patch >= 0 && *patch <= 128 ? static_cast<int>(*patch) : d.instrumentPatch;

    s.settingsDialogPosX = r.real("settingsDialogPosX");
    s.settingsDialogPosY = r.real("settingsDialogPosY");
    s.projectFolderPath = r.text("projectFolderPath");
    s.midiDeviceId = r.text("midiDeviceId");
    s.midiDeviceName = r.text("midiDeviceName");
    s.startPresetPath = r.text("startPresetPath");
    s.startPresetBookmark = r.text("startPresetBookmark");
    s.presetsFolderPath = r.text("presetsFolderPath");
    s.presetsFolderBookmark = r.text("presetsFolderBookmark");
    s.soundFontPath = r.text("soundFontPath");
    s.startupMode = r.enumeration("startupMode", appStartupModeFromName, d.startupMode);
    s.startViewRaw = r.enumeration("startView", startViewFromName);
    s.metronomeOn = r.boolean("metronomeOn", d.metronomeOn);
    s.autoChordOn = r.boolean("autoChordOn", d.autoChordOn);
    s.ownNotesAudioOn = r.boolean("ownNotesAudioOn", d.ownNotesAudioOn);
    // A count-in of 0 bars is a choice of its own (no count-in); only negative values are unusable.
    const double countIn = r.real("countInBars", d.countInBars);
    s.countInBars = countIn >= 0.0 ? countIn : d.countInBars;
    s.noteInputScheme = r.enumeration("noteInputScheme", noteInputSchemeFromName, d.noteInputScheme);
    s.syncopationSingleGlyph = r.boolean("syncopationSingleGlyph", d.syncopationSingleGlyph);
    return s;
}

bool AppSettingsStore::save(const AppSettings& s) const
{
    PreferencesStore& p = store_;
    auto put = [&p](const char* field, const QVariant& value) { p.setValue(key(field), value); };
    auto putOptional = [&p](const char* field, const auto& value) {
        if (value)
            p.setValue(key(field), QVariant::fromValue(*value));
        else
            p.remove(key(field));
    };

    put("noteStyle", valueName(s.noteStyle));
    put("chordVoicing", valueName(s.chordVoicing));
    put("showNotationInModeA", s.showNotationInModeA);
    put("showNotationInModeB", s.showNotationInModeB);
    put("globalModus", valueName(s.globalModus));
    put("showShortcutHints", s.showShortcutHints);
    put("showRepeatedHeaders", s.showRepeatedHeaders);
    put("reverseTempoSwipe", s.reverseTempoSwipe);
    put("languagePrompted", s.languagePrompted);
    put("tutorialAtStart", s.tutorialAtStart);
    put("askTitleOnNewSong", s.askTitleOnNewSong);
    put("autoUpdateCheck", s.autoUpdateCheck);
    put("activeNoteValue", s.activeNoteValue);
    put("subdivisionsPerBeat", s.subdivisionsPerBeat);
    put("language", valueName(s.language));
    put("keyboardLayout", valueName(s.keyboardLayout));
    put("slashesActive", s.slashesActive);
    put("zoomLevel", s.zoomLevel);
    put("zoomFitMode", s.zoomFitMode);
    put("printRowDensity", valueName(s.printRowDensity));
    put("lyricsFontSize", s.lyricsFontSize);
    put("lyricsFont", valueName(s.lyricsFont));
    putOptional("showLyrics", s.showLyricsRaw);
    put("titleFontSize", s.titleFontSize);
    put("topBarScale", s.topBarScale);
    put("songBarScale", s.songBarScale);
    put("printMarginTopMm", s.printMarginTopMm);
    put("printMarginBottomMm", s.printMarginBottomMm);
    put("printMarginLeftMm", s.printMarginLeftMm);
    put("printMarginRightMm", s.printMarginRightMm);
    put("reverbOn", s.reverbOn);
    put("reverbRoomSize", s.reverbRoomSize);
    put("reverbDamp", s.reverbDamp);
    put("reverbMix", s.reverbMix);
    put("audioBufferFrames", s.audioBufferFrames);
    put("audioLatencyByDevice", latenzJeGeraetText(s.audioLatencyByDevice));
    put("zwischenspeicherMinuten", s.zwischenspeicherMinuten);
    put("accidentalDisplayMode", valueName(s.accidentalDisplayMode));
    put("halfDiminishedStyle", valueName(s.halfDiminishedStyle));
    put("useInternationalNoteNames", s.useInternationalNoteNames);
    put("schemeName", valueName(s.schemeName));
    put("chordColorPreset", valueName(s.chordColorPreset));
    put("chordColorWithGradient", s.chordColorWithGradient);
    put("harmonySevenths", s.harmonySevenths);
    put("invertZoomDirection", s.invertZoomDirection);
    put("instrumentPatch", s.instrumentPatch);
    putOptional("settingsDialogPosX", s.settingsDialogPosX);
    putOptional("settingsDialogPosY", s.settingsDialogPosY);
    putOptional("projectFolderPath", s.projectFolderPath);
    if (s.midiDeviceId) {
        put("midiDeviceId", *s.midiDeviceId);
        put("midiDeviceName", s.midiDeviceName.value_or(QStringLiteral("")));
    } else {
        p.remove(key("midiDeviceId"));
        p.remove(key("midiDeviceName"));
    }
    putOptional("startPresetPath", s.startPresetPath);
    putOptional("startPresetBookmark", s.startPresetBookmark);
    putOptional("presetsFolderPath", s.presetsFolderPath);
    putOptional("presetsFolderBookmark", s.presetsFolderBookmark);
    putOptional("soundFontPath", s.soundFontPath);
    put("startupMode", valueName(s.startupMode));
    if (s.startViewRaw)
        put("startView", valueName(*s.startViewRaw));
    else
        p.remove(key("startView"));
    put("metronomeOn", s.metronomeOn);
    put("autoChordOn", s.autoChordOn);
    put("ownNotesAudioOn", s.ownNotesAudioOn);
    put("countInBars", s.countInBars);
    put("noteInputScheme", valueName(s.noteInputScheme));
    put("syncopationSingleGlyph", s.syncopationSingleGlyph);

    QString error;
    if (!p.flush(&error)) {
        qWarning().noquote() << QStringLiteral("[AppSettingsStore] Einstellungen nicht gespeichert: ") + error;
        return false;
    }
    return true;
}

LatencyMap AppSettingsStore::latenzJeGeraetLesen(const std::optional<QString>& text)
{
    LatencyMap map;
    if (!text || text->isEmpty())
        return map;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return map;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isDouble())
            continue;
        const double ms = SettingRanges::latencyMs.apply(std::round(it.value().toDouble()));
        if (ms > 0.0)
            map[it.key()] = static_cast<int>(ms);
    }
    return map;
}

QString AppSettingsStore::latenzJeGeraetText(const LatencyMap& map)
{
    QJsonObject object;
    for (const auto& [device, ms] : map)
        object.insert(device, ms);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
