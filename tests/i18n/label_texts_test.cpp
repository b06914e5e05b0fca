// Labels of settings values, instruments and keys, the note-input summary and the tool tips with
// shortcuts.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "i18n/qv_strings.h"
#include "i18n/text_checks.h"
#include "model/note_input_keys.h"
#include "settings/app_settings.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace label_texts_test {

using namespace Qt::StringLiterals;

namespace {

// Samples the label functions with one or two values each, so a pass here says nothing about the
// values left out. Adding an enum value to a settings type needs its own row to be covered.
TEST(LabelTexts, SettingsValues)
{
    // A row is a name, a getter, then the expected German, English, Spanish and Italian texts in
    // that order. The getter takes the QvStrings as a parameter instead of capturing one, so the
    // same call can be made for whichever language is being checked. Swapping two text columns
    // still compiles, because they are all QString. Rows such as sebastian repeat one text four
    // times on purpose: the label must stay unchanged in translation.
    expectRows({
        {"petaluma", [](const QvStrings& s) { return s.labelForNoteStyle(NoteStyle::petaluma); },
         u"Petaluma (SMuFL, handschriftlich)"_s, u"Petaluma (SMuFL, handwritten)"_s,
         u"Petaluma (SMuFL, manuscrito)"_s, u"Petaluma (SMuFL, manoscritto)"_s},
        {"sebastian", [](const QvStrings& s) { return s.labelForNoteStyle(NoteStyle::sebastian); },
         u"Sebastian (SMuFL)"_s, u"Sebastian (SMuFL)"_s, u"Sebastian (SMuFL)"_s, u"Sebastian (SMuFL)"_s},
        {"block", [](const QvStrings& s) { return s.labelForChordVoicing(ChordVoicingStyle::block); },
         u"Grundstellung"_s, u"Block (root position)"_s, u"Posición fundamental"_s, u"Posizione fondamentale"_s},
        {"handwritten", [](const QvStrings& s) { return s.labelForLyricsFont(LyricsFont::handwritten); },
         u"Handschrift"_s, u"Handwritten"_s, u"Manuscrita"_s, u"Corsivo"_s},
        {"sans", [](const QvStrings& s) { return s.labelForLyricsFont(LyricsFont::sans); }, u"Sans"_s, u"Sans"_s,
         u"Sans"_s, u"Sans"_s},
        {"keyBased", [](const QvStrings& s) { return s.labelForAccidentalDisplayMode(AccidentalDisplayMode::keyBased); },
         u"Tonart-basiert"_s, u"Key-based"_s, u"Por tonalidad"_s, u"Per tonalità"_s},
        {"symbol", [](const QvStrings& s) { return s.labelForHalfDiminishedStyle(HalfDiminishedStyle::symbol); },
         u"Symbol (ø / °)"_s, u"Symbol (ø / °)"_s, u"Símbolo (ø / °)"_s, u"Simbolo (ø / °)"_s},
        {"m7b5",
         [](const QvStrings& s) { return s.labelForHalfDiminishedStyle(HalfDiminishedStyle::minorSevenFlatFive); },
         u"Ausgeschrieben (m7♭5 / dim)"_s, u"Spelled out (m7♭5 / dim)"_s, u"Escrito (m7♭5 / dim)"_s,
         u"Per esteso (m7♭5 / dim)"_s},
        {"dunkelRuhig", [](const QvStrings& s) { return s.labelForScheme(QvSchemeName::dunkelRuhig); },
         u"Dunkel ruhig"_s, u"Dark, even"_s, u"Oscuro uniforme"_s, u"Scuro uniforme"_s},
        {"hell", [](const QvStrings& s) { return s.labelForScheme(QvSchemeName::hell); }, u"Hell"_s, u"Light"_s,
         u"Claro"_s, u"Chiaro"_s},
        {"warmSand", [](const QvStrings& s) { return s.labelForChordColorPreset(ChordColorPreset::warmSand); },
         u"Warm-Sand"_s, u"Warm sand"_s, u"Arena cálida"_s, u"Sabbia calda"_s},
        {"compact", [](const QvStrings& s) { return s.labelForPrintRowDensity(PrintRowDensity::compact); },
         u"Kompakt"_s, u"Compact"_s, u"Compacta"_s, u"Compatta"_s},
        {"stepTime", [](const QvStrings& s) { return s.labelForMidiInputMode(MidiInputMode::stepTime); },
         u"Step-Time"_s, u"Step-time"_s, u"Paso a paso"_s, u"Passo-passo"_s},
    });
}

// The MIDI toggle finds its row by label, so the four labels must differ in every language.
TEST(LabelTexts, MidiModeLabelsDifferInEveryLanguage)
{
    // Runs over kAllLanguages instead of a list written here, so a language added there is checked
    // without touching this test.
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        // The set drops equal strings, so its size is the number of different labels. If two modes
        // shared a text in one language, three entries would remain. Two empty labels would
        // collapse in the same way, while a single empty one would still count as different.
        const std::set<QString> labels{
            s.labelForMidiInputMode(MidiInputMode::off), s.labelForMidiInputMode(MidiInputMode::audition),
            s.labelForMidiInputMode(MidiInputMode::stepTime), s.labelForMidiInputMode(MidiInputMode::record)};
        // The literal is unsigned to match the size type of the set and avoid a signed/unsigned
        // comparison. A new MidiInputMode has to be added to the set and to this number together.
        EXPECT_EQ(labels.size(), 4u) << languageName(lang);
    }
}

// Checks the lookup from both sides: exact texts for three programs, then a non-empty name for the
// menu programs and an empty string for numbers outside the menu. The empty string is how
// labelForInstrument reports an unknown program, so a caller can test for it with isEmpty().
TEST(LabelTexts, InstrumentsOutsideTheMenuHaveNoName)
{
    // These rows pin the wording for the first, a middle and the highest number of the menu list
    // below. The remaining menu programs are only checked for having some name, so rewording one
    // of those does not fail here.
    expectRows({
        {"0", [](const QvStrings& s) { return s.labelForInstrument(0); }, u"Flügel"_s, u"Grand Piano"_s, u"Piano"_s,
         u"Pianoforte"_s},
        {"24", [](const QvStrings& s) { return s.labelForInstrument(24); }, u"Nylon-Gitarre"_s, u"Nylon Guitar"_s,
         u"Guit. nylon"_s, u"Chitarra nylon"_s},
        {"128", [](const QvStrings& s) { return s.labelForInstrument(128); }, u"Drumkit"_s, u"Drum Kit"_s,
         u"Batería"_s, u"Batteria"_s},
    });
    // The numbers are neither contiguous nor sorted, and the order has no effect on the checks. An
    // instrument added to the menu belongs in this list too, and must then not appear among the
    // unnamed numbers below.
    const int menu[] = {0, 4, 5, 16, 19, 6, 11, 48, 24, 128};
    // Both loops run in every language, since a name could be present in one translation and
    // absent in another.
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        for (int program : menu)
            EXPECT_FALSE(s.labelForInstrument(program).isEmpty()) << program;
        // -1 and 129 lie just outside the ends of the menu list, while 1, 7 and 127 fall into its
        // gaps: 7, for example, sits between 6 and 11. A lookup that only tested for the range 0
        // to 128 would therefore fail on the gaps.
        for (int program : {-1, 1, 7, 127, 129})
            EXPECT_TRUE(s.labelForInstrument(program).isEmpty()) << program;
    }
}

// The density tool tip names the current value first and then the one a click leads to, so the
// argument is the state before the click.
TEST(LabelTexts, CurrentValueTooltips)
{
    // The two density rows mirror each other: expanded gives "Expanded, click for Compact" and
    // compact gives the reverse, which catches a swapped pair. The words for Compact equal those
    // expected from labelForPrintRowDensity in SettingsValues, so rewording them means changing
    // both tables. accidentalModeCurrent takes a finished text instead of an enum value; the dummy
    // "X" shows that it is inserted unchanged after the translated lead-in.
    expectRows({
        {"expanded", [](const QvStrings& s) { return s.printDensityTooltip(PrintRowDensity::expanded); },
         u"Druckdichte: Erweitert, klick für Kompakt"_s, u"Print density: Expanded, click for Compact"_s,
         u"Densidad de impresión: Ampliada, clic para Compacta"_s, u"Densità di stampa: Ampia, clic per Compatta"_s},
        {"compact", [](const QvStrings& s) { return s.printDensityTooltip(PrintRowDensity::compact); },
         u"Druckdichte: Kompakt, klick für Erweitert"_s, u"Print density: Compact, click for Expanded"_s,
         u"Densidad de impresión: Compacta, clic para Ampliada"_s, u"Densità di stampa: Compatta, clic per Ampia"_s},
        {"accidentalModeCurrent", [](const QvStrings& s) { return s.accidentalModeCurrent(u"X"_s); },
         u"Aktuelle Vorzeichen-Anzeige: X"_s, u"Current accidental display: X"_s,
         u"Visualización de alteraciones actual: X"_s, u"Visualizzazione alterazioni attuale: X"_s},
    });
}

TEST(LabelTexts, KeyNames)
{
    // Cases are listed one by one instead of through expectRows, because the result depends on the
    // language, the stored name and a flag together.
    struct Case {
        AppLanguage lang;
        // The name as stored, in German spelling whatever the display language is: tonic, hyphen,
        // mode word.
        QString name;
        // When true, German note names become international ones: Fis turns into F#, h into B, B
        // into Bb. When false, the tonic keeps its German spelling even in other languages, as in
        // "Fis major".
        bool international;
        QString expected;
    };
    // B and h are the pair to watch. In English with the flag set, "B-Dur" gives "Bb major" while
    // "h-MOLL" gives "B minor", so mapping h to B and then B to Bb in a second pass would be
    // wrong. The mode word is recognised in any of the spellings Moll, moll and MOLL. A name fails
    // to split when the mode word is unknown (lydisch), the tonic is empty ("-Dur") or there is no
    // hyphen ("Fis"); it then keeps its German mode word, though the flag still turns Fis into F#.
    // An empty name stays empty.
    const Case cases[] = {
        // German keeps the stored name, or gives the international form.
        {AppLanguage::de, u"Fis-Dur"_s, false, u"Fis-Dur"_s},
        {AppLanguage::de, u"Fis-Dur"_s, true, u"F#-Dur"_s},
        {AppLanguage::de, u"h-Moll"_s, true, u"B-Moll"_s},
        // Other languages read tonic and mode word, the tonic upper-cased.
        {AppLanguage::en, u"Fis-Dur"_s, false, u"Fis major"_s},
        {AppLanguage::en, u"Fis-Dur"_s, true, u"F# major"_s},
        {AppLanguage::en, u"a-moll"_s, false, u"A minor"_s},
        {AppLanguage::en, u"B-Dur"_s, true, u"Bb major"_s},
        {AppLanguage::en, u"h-MOLL"_s, true, u"B minor"_s},
        {AppLanguage::es, u"es-Moll"_s, true, u"Eb menor"_s},
        {AppLanguage::es, u"C-Dur"_s, false, u"C mayor"_s},
        {AppLanguage::it, u"cis-Moll"_s, true, u"C# minore"_s},
        {AppLanguage::it, u"G-Dur"_s, true, u"G maggiore"_s},
        // Names that do not split go to keyDisplayName in every language.
        {AppLanguage::en, u"Fis-lydisch"_s, false, u"Fis-lydisch"_s},
        {AppLanguage::en, u"Fis-lydisch"_s, true, u"F#-lydisch"_s},
        {AppLanguage::en, u"-Dur"_s, true, u"-Dur"_s},
        {AppLanguage::it, u"Fis"_s, true, u"F#"_s},
        {AppLanguage::es, QString(), true, QString()},
    };
    for (const Case& c : cases) {
        // All cases share one expectation, so the trace supplies the stored name and language that
        // identify the failing one. The flag is not part of it and has to be read from the
        // expected text.
        SCOPED_TRACE(c.name.toStdString() + " / " + languageName(c.lang));
        EXPECT_EQ(QvStrings(c.lang).keyNameLabel(c.name, c.international), c.expected);
    }
}

TEST(LabelTexts, NoteInputSummaryOfEachScheme)
{
    // Pairs a language with a scheme because the two vary independently: the scheme decides the
    // keys, the language decides the words.
    struct Case {
        AppLanguage lang;
        NoteInputScheme scheme;
        QString expected;
    };
    // English covers all three schemes listed here, and the other languages are sampled with one
    // each. The quarter, for instance, is 4 in varnel, 5 in museScore and 6 in dorico. In
    // museScore the plain 3 already means the sixteenth, so the triplet needs Ctrl+3, which German
    // shows as Strg+3. Where a text is split over two lines, the compiler joins the neighbouring
    // literals and the closing suffix applies to the whole, so the blank before the break must
    // stay.
    const Case cases[] = {
        {AppLanguage::en, NoteInputScheme::varnel,
         u"Whole 1 · Half 2 · Quarter 4 · Eighth 8 · Sixteenth 6 · Triplet 3 · Dot . · Grid Shift+duration"_s},
        {AppLanguage::en, NoteInputScheme::museScore,
         u"Whole 7 · Half 6 · Quarter 5 · Eighth 4 · Sixteenth 3 · Triplet Ctrl+3 · Dot . · Grid Shift+duration"_s},
        {AppLanguage::en, NoteInputScheme::dorico,
         u"Whole 8 · Half 7 · Quarter 6 · Eighth 5 · Sixteenth 4 · Triplet ; · Dot . · Grid Shift+duration"_s},
        {AppLanguage::de, NoteInputScheme::museScore,
         u"Ganze 7 · Halbe 6 · Viertel 5 · Achtel 4 · Sechzehntel 3 · Triole Strg+3 · Punkt . · Raster "
         u"Umschalt+Dauer"_s},
        {AppLanguage::es, NoteInputScheme::varnel,
         u"Redonda 1 · Blanca 2 · Negra 4 · Corchea 8 · Semicorchea 6 · Tresillo 3 · Puntillo . · Rejilla "
         u"Shift+duración"_s},
        {AppLanguage::it, NoteInputScheme::museScore,
         u"Semibreve 7 · Minima 6 · Semiminima 5 · Croma 4 · Semicroma 3 · Terzina Ctrl+3 · Punto . · Griglia "
         u"Shift+durata"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(languageName(c.lang));
        // The whole line is compared, so the order of the durations and the separators are fixed
        // along with the keys.
        EXPECT_EQ(QvStrings(c.lang).noteInputSchemeSummary(c.scheme), c.expected);
    }
}

// Guards the places where a shortcut is embedded in a translated sentence: the modifier names have
// to change with the language just as the words around them do.
TEST(LabelTexts, TooltipsWithShortcuts)
{
    // German expects Strg and Umschalt where the other three languages expect Ctrl and Shift,
    // while Alt is the same in all of them. In "Ctrl++/−" the first plus joins modifier and key
    // and the second belongs to the key text; in "Ctrl+," the comma is the key. Comparison is
    // exact, so the middle dot, the one-character ellipsis, the long minus sign and the double
    // blank before a bracket all count. topGroupRepeatPlay has no shortcut and is expected to read
    // the same in every language.
    expectRows({
        {"tipUndo", [](const QvStrings& s) { return s.tipUndo(); }, u"Rückgängig · Strg+Z"_s, u"Undo · Ctrl+Z"_s,
         u"Deshacer · Ctrl+Z"_s, u"Annulla · Ctrl+Z"_s},
        {"tipRedo", [](const QvStrings& s) { return s.tipRedo(); }, u"Wiederherstellen · Strg+Umschalt+Z"_s,
         u"Redo · Ctrl+Shift+Z"_s, u"Rehacer · Ctrl+Shift+Z"_s, u"Ripristina · Ctrl+Shift+Z"_s},
        {"tipLoop", [](const QvStrings& s) { return s.tipLoop(); }, u"Loop an / scharfgestellt · Strg+L"_s,
         u"Loop on / armed · Ctrl+L"_s, u"Bucle activo / preparado · Ctrl+L"_s, u"Loop attivo / armato · Ctrl+L"_s},
        {"tipMidiMode", [](const QvStrings& s) { return s.tipMidiMode(); },
         u"MIDI-Eingabe: Aus, Playback, Step-Time oder Aufnahme · Strg+R = Aufnahme"_s,
         u"MIDI input: Off, Playback, Step-time or Record · Ctrl+R = Record"_s,
         u"Entrada MIDI: Apagado, Playback, Paso a paso o Grabar · Ctrl+R = Grabar"_s,
         u"Ingresso MIDI: Spento, Playback, Passo-passo o Registra · Ctrl+R = Registra"_s},
        {"noteChangeShortcuts", [](const QvStrings& s) { return s.noteChangeShortcuts(); },
         u"Shortcuts ändern…  (Strg+,)"_s, u"Change shortcuts…  (Ctrl+,)"_s, u"Cambiar atajos…  (Ctrl+,)"_s,
         u"Cambia scorciatoie…  (Ctrl+,)"_s},
        {"noteTieShortcut", [](const QvStrings& s) { return s.noteTieShortcut(); }, u"Umschalt+Klick"_s,
         u"Shift+click"_s, u"Shift+clic"_s, u"Shift+clic"_s},
        {"scBarMarkClickKey", [](const QvStrings& s) { return s.scBarMarkClickKey(); }, u"Strg+Umschalt+Klick"_s,
         u"Ctrl+Shift+click"_s, u"Ctrl+Shift+clic"_s, u"Ctrl+Shift+clic"_s},
        {"settingsKeyboardLayoutHint", [](const QvStrings& s) { return s.settingsKeyboardLayoutHint(); },
         u"Für Tasten-Shortcuts (z.B. Zoom Strg++/−). Unabhängig von der Sprache."_s,
         u"For keyboard shortcuts (e.g. zoom Ctrl++/−). Independent of language."_s,
         u"Para atajos de teclado (p. ej. zoom Ctrl++/−). Independiente del idioma."_s,
         u"Per le scorciatoie da tastiera (es. zoom Ctrl++/−). Indipendente dalla lingua."_s},
        {"tipZoom", [](const QvStrings& s) { return s.tipZoom(); },
         u"Zoom · Strg+0 = 100 % · Strg+1 = Seitenbreite · Strg+Mausrad = stufenlos"_s,
         u"Zoom · Ctrl+0 = 100 % · Ctrl+1 = fit width · Ctrl+wheel = stepless"_s,
         u"Zoom · Ctrl+0 = 100 % · Ctrl+1 = ancho de página · Ctrl+rueda = continuo"_s,
         u"Zoom · Ctrl+0 = 100 % · Ctrl+1 = larghezza pagina · Ctrl+rotellina = continuo"_s},
        {"tieDiscoveryHint", [](const QvStrings& s) { return s.tieDiscoveryHint(); },
         u"Haltebogen: Umschalt gedrückt halten und auf eine Note im 5-Liniensystem klicken (Modus B). Entfernen "
         u"mit Alt + Klick."_s,
         u"Tie: hold Shift and click a note on the staff (Mode B). Remove with Alt + click."_s,
         u"Ligadura: mantén pulsado Shift y haz clic en una nota del pentagrama (modo B). Para quitarla: Alt + "
         u"clic."_s,
         u"Legatura: tieni premuto Shift e fai clic su una nota del pentagramma (modalità B). Per rimuoverla: Alt + "
         u"clic."_s},
        {"settingsInvertZoomHint", [](const QvStrings& s) { return s.settingsInvertZoomHint(); },
         u"Standardmäßig zoomt Strg + Wisch nach oben (oder Mausrad nach vorne) hinein. Wenn aktiviert, kehrt "
         u"sich die Richtung um."_s,
         u"By default, Ctrl + scroll up (or mouse-wheel forward) zooms in. When enabled, the direction is "
         u"reversed."_s,
         u"Por defecto, Ctrl + desplazar hacia arriba (o rueda del ratón hacia adelante) amplía. Al activar, la "
         u"dirección se invierte."_s,
         u"Per impostazione predefinita, Ctrl + scorrimento verso l'alto (o rotellina in avanti) ingrandisce. Se "
         u"abilitato, la direzione si inverte."_s},
        {"topGroupRepeatPlay", [](const QvStrings& s) { return s.topGroupRepeatPlay(); }, u"Arr."_s, u"Arr."_s,
         u"Arr."_s, u"Arr."_s},
    });
}

} // namespace

}  // namespace label_texts_test
