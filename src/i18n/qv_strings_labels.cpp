/*
 * Turns settings values, key names and shortcuts into the text the user reads in German, English,
 * Spanish or Italian. Texts that are fixed, or that only get a tail appended, come from pick,
 * which takes its arguments in the order German, English, Spanish, Italian. Sentences with a value
 * in the middle switch on language and build each version whole. Key notation in the shortcut tips
 * comes from kbd. The result is built anew on each call and nothing is stored here, so a string
 * already handed out does not follow a later change of language.
 */
#include "i18n/qv_strings.h"

#include "model/key_names.h"
#include "model/note_input_keys.h"
#include "settings/app_settings.h"

using namespace Qt::StringLiterals;

QString QvStrings::labelForNoteStyle(NoteStyle style) const
{
    // sebastian breaks out to the return below the switch, which also answers for a value without
    // a case. A new style added without its own case would therefore be labelled Sebastian rather
    // than left blank.
    switch (style) {
    case NoteStyle::ovals: return pick(u"Klassisch (Ovale)", u"Classic (ovals)", u"Clásico (óvalos)", u"Classico (ovali)");
    case NoteStyle::bravura: return pick(u"Bravura (SMuFL)", u"Bravura (SMuFL)", u"Bravura (SMuFL)", u"Bravura (SMuFL)");
    case NoteStyle::petaluma:
        return pick(u"Petaluma (SMuFL, handschriftlich)", u"Petaluma (SMuFL, handwritten)",
                    u"Petaluma (SMuFL, manuscrito)", u"Petaluma (SMuFL, manoscritto)");
    case NoteStyle::sebastian: break;
    }
    return pick(u"Sebastian (SMuFL)", u"Sebastian (SMuFL)", u"Sebastian (SMuFL)", u"Sebastian (SMuFL)");
}

QString QvStrings::labelForChordVoicing(ChordVoicingStyle voicing) const
{
    switch (voicing) {
    case ChordVoicingStyle::block:
        return pick(u"Grundstellung", u"Block (root position)", u"Posición fundamental", u"Posizione fondamentale");
    case ChordVoicingStyle::smooth:
        return pick(u"Voice-Leading (weich)", u"Voice leading (smooth)", u"Conducción de voces (suave)",
                    u"Condotta delle voci (morbida)");
    case ChordVoicingStyle::rich: break;
    }
    return pick(u"Voice-Leading + Farbe", u"Voice leading + color", u"Conducción de voces + color",
                u"Condotta delle voci + colore");
}

QString QvStrings::labelForLyricsFont(LyricsFont font) const
{
    if (font == LyricsFont::handwritten)
        return pick(u"Handschrift", u"Handwritten", u"Manuscrita", u"Corsivo");
    return pick(u"Sans", u"Sans", u"Sans", u"Sans");
}

QString QvStrings::labelForAccidentalDisplayMode(AccidentalDisplayMode mode) const
{
    if (mode == AccidentalDisplayMode::chordBased)
        return pick(u"Akkord-basiert", u"Chord-based", u"Por acordes", u"Per accordi");
    return pick(u"Tonart-basiert", u"Key-based", u"Por tonalidad", u"Per tonalità");
}

QString QvStrings::labelForHalfDiminishedStyle(HalfDiminishedStyle style) const
{
    // Both labels give the half-diminished sign first and the diminished one second: m7♭5 / dim
    // here, ø / ° below. Keep that order, or the two choices stop being comparable.
    if (style == HalfDiminishedStyle::minorSevenFlatFive)
        return pick(u"Ausgeschrieben (m7♭5 / dim)", u"Spelled out (m7♭5 / dim)", u"Escrito (m7♭5 / dim)",
                    u"Per esteso (m7♭5 / dim)");
    return pick(u"Symbol (ø / °)", u"Symbol (ø / °)", u"Símbolo (ø / °)", u"Simbolo (ø / °)");
}

QString QvStrings::labelForScheme(QvSchemeName scheme) const
{
    // The fallback sits in the middle of the list: hell breaks to the last return, so a value
    // without a case reads as Light.
    switch (scheme) {
    case QvSchemeName::dunkel: return pick(u"Dunkel", u"Dark", u"Oscuro", u"Scuro");
    case QvSchemeName::dunkelRuhig: return pick(u"Dunkel ruhig", u"Dark, even", u"Oscuro uniforme", u"Scuro uniforme");
    case QvSchemeName::hell: break;
    case QvSchemeName::hellRuhig: return pick(u"Hell ruhig", u"Light, even", u"Claro uniforme", u"Chiaro uniforme");
    }
    return pick(u"Hell", u"Light", u"Claro", u"Chiaro");
}

QString QvStrings::labelForChordColorPreset(ChordColorPreset preset) const
{
    switch (preset) {
    case ChordColorPreset::blaugrau: break;
    case ChordColorPreset::warmSand: return pick(u"Warm-Sand", u"Warm sand", u"Arena cálida", u"Sabbia calda");
    case ChordColorPreset::sageMint: return pick(u"Sage-Mint", u"Sage mint", u"Menta salvia", u"Salvia menta");
    }
    return pick(u"Blaugrau", u"Blue-grey", u"Azul grisáceo", u"Grigio-blu");
}

QString QvStrings::labelForPrintRowDensity(PrintRowDensity density) const
{
    if (density == PrintRowDensity::compact)
        return pick(u"Kompakt", u"Compact", u"Compacta", u"Compatta");
    return pick(u"Erweitert", u"Expanded", u"Ampliada", u"Ampia");
}

QString QvStrings::labelForMidiInputMode(MidiInputMode mode) const
{
    // off leads to the return below the switch, so a mode without a case is shown as Off.
    switch (mode) {
    case MidiInputMode::off: break;
    case MidiInputMode::audition: return pick(u"Playback", u"Playback", u"Playback", u"Playback");
    case MidiInputMode::stepTime: return pick(u"Step-Time", u"Step-time", u"Paso a paso", u"Passo-passo");
    case MidiInputMode::record: return pick(u"Aufnahme", u"Record", u"Grabar", u"Registra");
    }
    return pick(u"Aus", u"Off", u"Apagado", u"Spento");
}

QString QvStrings::labelForInstrument(int program) const
{
    // Program numbers count from 0, as in the MIDI message, so 0 is the grand piano and 48 the
    // strings. 128 lies just past the MIDI range of 0 to 127 and cannot clash with a real program
    // number; here it selects the drum kit.
    switch (program) {
    case 0: return pick(u"Flügel", u"Grand Piano", u"Piano", u"Pianoforte");
    case 4: return pick(u"E-Piano 1", u"E-Piano 1", u"E-Piano 1", u"E-Piano 1");
    case 5: return pick(u"E-Piano 2", u"E-Piano 2", u"E-Piano 2", u"E-Piano 2");
    case 6: return pick(u"Cembalo", u"Harpsichord", u"Clavecín", u"Clavicembalo");
    case 11: return pick(u"Vibraphon", u"Vibraphone", u"Vibráfono", u"Vibrafono");
    case 16: return pick(u"Drawbar-Orgel", u"Drawbar Organ", u"Órgano barras", u"Organo drawbar");
    case 19: return pick(u"Kirchenorgel", u"Church Organ", u"Órgano iglesia", u"Organo chiesa");
    case 24: return pick(u"Nylon-Gitarre", u"Nylon Guitar", u"Guit. nylon", u"Chitarra nylon");
    case 48: return pick(u"Streicher", u"Strings", u"Cuerdas", u"Archi");
    case 128: return pick(u"Drumkit", u"Drum Kit", u"Batería", u"Batteria");
    // A number without a case gives a null QString, for which isEmpty() is true. Program 1, for
    // example, comes back empty.
    default: return QString();
    }
}

QString QvStrings::printDensityTooltip(PrintRowDensity density) const
{
    // The tooltip names the present state and the one a click leads to, so the opposite value is
    // worked out first. Anything but compact counts as expanded, as in labelForPrintRowDensity.
    // For compact in English the text reads "Print density: Compact, click for Expanded".
    const PrintRowDensity other =
        density == PrintRowDensity::compact ? PrintRowDensity::expanded : PrintRowDensity::compact;
    const QString current = labelForPrintRowDensity(density);
    const QString next = labelForPrintRowDensity(other);
    switch (language) {
    case AppLanguage::en: return u"Print density: "_s + current + u", click for "_s + next;
    case AppLanguage::es: return u"Densidad de impresión: "_s + current + u", clic para "_s + next;
    case AppLanguage::it: return u"Densità di stampa: "_s + current + u", clic per "_s + next;
    case AppLanguage::de: break;
    }
    return u"Druckdichte: "_s + current + u", klick für "_s + next;
}

QString QvStrings::accidentalModeCurrent(const QString& label) const
{
    // label is appended unchanged, so it must already be in the current language. Each prefix
    // brings its own colon and space.
    return pick(u"Aktuelle Vorzeichen-Anzeige: ", u"Current accidental display: ",
                u"Visualización de alteraciones actual: ", u"Visualizzazione alterazioni attuale: ")
        + label;
}

QString QvStrings::tipUndo() const
{
    return pick(u"Rückgängig · ", u"Undo · ", u"Deshacer · ", u"Annulla · ") + kbd(u"Z"_s);
}

QString QvStrings::tipRedo() const
{
    // Only .shift is named, so the command key keeps its default. Redo thus differs from tipUndo
    // by Shift alone.
    return pick(u"Wiederherstellen · ", u"Redo · ", u"Rehacer · ", u"Ripristina · ")
        + kbd(u"Z"_s, {.shift = true});
}

QString QvStrings::tipLoop() const
{
    return pick(u"Loop an / scharfgestellt · ", u"Loop on / armed · ", u"Bucle activo / preparado · ",
                u"Loop attivo / armato · ")
        + kbd(u"L"_s);
}

QString QvStrings::tipMidiMode() const
{
    // The mode names are typed into the sentences and match labelForMidiInputMode, in English Off,
    // Playback, Step-time and Record. Renaming a mode there means changing these four sentences
    // too.
    const QString record = kbd(u"R"_s);
    switch (language) {
    case AppLanguage::en:
        return u"MIDI input: Off, Playback, Step-time or Record · "_s + record + u" = Record"_s;
    case AppLanguage::es:
        return u"Entrada MIDI: Apagado, Playback, Paso a paso o Grabar · "_s + record + u" = Grabar"_s;
    case AppLanguage::it:
        return u"Ingresso MIDI: Spento, Playback, Passo-passo o Registra · "_s + record + u" = Registra"_s;
    case AppLanguage::de: break;
    }
    return u"MIDI-Eingabe: Aus, Playback, Step-Time oder Aufnahme · "_s + record + u" = Aufnahme"_s;
}

QString QvStrings::tipZoom() const
{
    // Just these three words are translated; the frame of keys, equals signs and dots is shared by
    // the four languages.
    const QString fit = pick(u"Seitenbreite", u"fit width", u"ancho de página", u"larghezza pagina");
    const QString wheel = pick(u"Mausrad", u"wheel", u"rueda", u"rotellina");
    const QString stepless = pick(u"stufenlos", u"stepless", u"continuo", u"continuo");
    // The wheel zooms with the command key held (the workspace's rule); alone it scrolls.
    return u"Zoom · "_s + kbd(u"0"_s) + u" = 100 % · "_s + kbd(u"1"_s) + u" = "_s + fit + u" · "_s + kbd(wheel)
        + u" = "_s + stepless;
}

QString QvStrings::noteChangeShortcuts() const
{
    // The opening bracket ends each translation and the closing one is added after the key, so a
    // translation that loses its bracket leaves the pair unbalanced.
    return pick(u"Shortcuts ändern…  (", u"Change shortcuts…  (", u"Cambiar atajos…  (",
                u"Cambia scorciatoie…  (")
        + kbd(u","_s) + u')';
}

QString QvStrings::noteTieShortcut() const
{
    // This gesture is Shift and click without the command key, so .cmd is switched off by name.
    // Leaving that out would give the same text as scBarMarkClickKey.
    return kbd(pick(u"Klick", u"click", u"clic", u"clic"), {.cmd = false, .shift = true});
}

QString QvStrings::scBarMarkClickKey() const
{
    return kbd(pick(u"Klick", u"click", u"clic", u"clic"), {.shift = true});
}

QString QvStrings::settingsKeyboardLayoutHint() const
{
    // "+/−" goes through kbd as one key text, so the modifier is written once for both keys.
    const QString zoom = kbd(u"+/−"_s);
    switch (language) {
    case AppLanguage::en:
        return u"For keyboard shortcuts (e.g. zoom "_s + zoom + u"). Independent of language."_s;
    case AppLanguage::es:
        return u"Para atajos de teclado (p. ej. zoom "_s + zoom + u"). Independiente del idioma."_s;
    case AppLanguage::it:
        return u"Per le scorciatoie da tastiera (es. zoom "_s + zoom + u"). Indipendente dalla lingua."_s;
    case AppLanguage::de: break;
    }
    return u"Für Tasten-Shortcuts (z.B. Zoom "_s + zoom + u"). Unabhängig von der Sprache."_s;
}

// Names the keys inside the sentence with spaces around "+", so it does not go through kbd.
QString QvStrings::tieDiscoveryHint() const
{
    const QString shift = keyShiftName();
    switch (language) {
    case AppLanguage::en:
        return u"Tie: hold "_s + shift + u" and click a note on the staff (Mode B). Remove with Alt + click."_s;
    case AppLanguage::es:
        return u"Ligadura: mantén pulsado "_s + shift
            + u" y haz clic en una nota del pentagrama (modo B). Para quitarla: Alt + clic."_s;
    case AppLanguage::it:
        return u"Legatura: tieni premuto "_s + shift
            + u" e fai clic su una nota del pentagramma (modalità B). Per rimuoverla: Alt + clic."_s;
    case AppLanguage::de: break;
    }
    return u"Haltebogen: "_s + shift
        + u" gedrückt halten und auf eine Note im 5-Liniensystem klicken (Modus B). Entfernen mit Alt + Klick."_s;
}

QString QvStrings::settingsInvertZoomHint() const
{
    // Names the key the workspace zooms with, inside the sentence with a space on each side of "+".
    const QString cmd = keyCmdName();
    switch (language) {
    case AppLanguage::en:
        return u"By default, "_s + cmd
            + u" + scroll up (or mouse-wheel forward) zooms in. When enabled, the direction is reversed."_s;
    // Neighbouring literals are joined into one before _s applies, so the space at the joint has
    // to be inside the quotes.
    case AppLanguage::es:
        return u"Por defecto, "_s + cmd
            + u" + desplazar hacia arriba (o rueda del ratón hacia adelante) amplía. Al activar, la dirección se "
              u"invierte."_s;
    case AppLanguage::it:
        return u"Per impostazione predefinita, "_s + cmd
            + u" + scorrimento verso l'alto (o rotellina in avanti) ingrandisce. Se abilitato, la direzione si "
              u"inverte."_s;
    case AppLanguage::de: break;
    }
    return u"Standardmäßig zoomt "_s + cmd
        + u" + Wisch nach oben (oder Mausrad nach vorne) hinein. Wenn aktiviert, kehrt sich die Richtung um."_s;
}

QString QvStrings::noteInputSchemeSummary(NoteInputScheme scheme) const
{
    const NoteInputKeymap& keys = keymap(scheme);
    // These names run parallel to keys.durations: longest value first, and at least as many names
    // as durations, because the loop below uses one index for both.
    const QString names[] = {noteWhole(), noteHalf(), noteQuarter(), noteEighth(), noteSixteenth()};
    QStringList entries;
    for (std::size_t i = 0; i < keys.durations.size(); ++i)
        entries << names[i] + u' ' + keyLabel(keys.durations[i].key);
    // The triplet key goes through noteKeyLabel with the command prefix, while the durations above
    // pass only their key to keyLabel. With five durations the summary has eight entries: the
    // five, then triplet, dot and grid.
    entries << pick(u"Triole", u"Triplet", u"Tresillo", u"Terzina") + u' ' + noteKeyLabel(keys.tuplet, cmdPrefix());
    entries << pick(u"Punkt", u"Dot", u"Puntillo", u"Punto") + u" ."_s;
    entries << pick(u"Raster", u"Grid", u"Rejilla", u"Griglia") + u' '
            + pick(u"Umschalt+Dauer", u"Shift+duration", u"Shift+duración", u"Shift+durata");
    return entries.join(u" · "_s);
}

QString QvStrings::keyNameLabel(const QString& name, bool international) const
{
    // A name that cannot be split into tonic and mode goes to keyDisplayName, and so does every
    // name when the language is German.
    const std::optional<GermanKeyName> split = splitGermanKeyName(name);
    if (!split || language == AppLanguage::de)
        return keyDisplayName(name, international);
    // international decides only how the tonic is named; the word for the mode follows the
    // language. A split into "h" and minor, with international false, gives "H minor" in English
    // and "H menor" in Spanish.
    QString tonic = international ? internationalTonic(split->tonic) : split->tonic;
    // German writes minor tonics in small letters, the other three languages want a capital. The
    // check comes first because an empty string has no character 0 to write to.
    if (!tonic.isEmpty())
        tonic[0] = tonic[0].toUpper();
    QString mode;
    switch (language) {
    case AppLanguage::en: mode = split->minor ? u"minor"_s : u"major"_s; break;
    case AppLanguage::es: mode = split->minor ? u"menor"_s : u"mayor"_s; break;
    case AppLanguage::it: mode = split->minor ? u"minore"_s : u"maggiore"_s; break;
    // German has already returned above, so mode is set whenever the switch is reached with one of
    // the other three languages.
    case AppLanguage::de: break;
    }
    return tonic + u' ' + mode;
}
