/*
 * Returns explanatory texts for settings, each a single pick over four complete translations in
 * the order German, English, Spanish, Italian. No value is inserted, so the language is the one
 * thing that changes the result. The quotation marks are part of each translation and differ
 * between languages.
 */
#include "i18n/qv_strings.h"

// Settings hints that hold straight double quotes; "\"" below is that one character.

QString QvStrings::settingsIntlNoteNamesHint() const
{
    // The hint describes the switched-off state, in which note names are German: H is the note
    // other languages call B, and "B" means B♭. Read that way, the scale C-D-E-F-G-A-H is plain C
    // major.
    return pick(u"Aus (deutsch): C-D-E-F-G-A-H, „B\" = B♭. Betrifft Akkord-Eingabe, Song-Header und Tonart-Namen.",
                u"Off (German): C-D-E-F-G-A-H, \"B\" = B♭. Affects chord input, song header and key names.",
                u"Desactivado (alemán): C-D-E-F-G-A-H, \"B\" = B♭. Afecta a la entrada de acordes, la cabecera y los nombres de tonalidad.",
                u"Disattivo (tedesco): C-D-E-F-G-A-H, \"B\" = B♭. Riguarda inserimento accordi, intestazione e nomi delle tonalità.");
}

QString QvStrings::settingsChordSyntaxHint() const
{
    // By this rule "H7" is read as B7 and "Hb" as B♭.
    return pick(u"Grundsätzlich internationale Schreibweise. Ausnahme: Deutsches „H\" wird automatisch als B (natural) erkannt, „Hb\" als B♭. Konvertierung passiert still: angezeigt wird immer die internationale Form.",
                u"International notation by default. Exception: German \"H\" is automatically interpreted as B (natural), \"Hb\" as B♭. The conversion happens silently: the displayed form is always international.",
                u"Notación internacional por defecto. Excepción: la \"H\" alemana se interpreta automáticamente como B (natural), \"Hb\" como B♭. La conversión es silenciosa.",
                u"Notazione internazionale per impostazione predefinita. Eccezione: la \"H\" tedesca viene interpretata automaticamente come B (naturale), \"Hb\" come B♭. La conversione è silenziosa.");
}

QString QvStrings::settingsProjectFolderHint() const
{
    // The text makes three promises: where the dialogs start, that the user may leave that folder,
    // and what an empty field means. A change to one of them has to be made in all four
    // translations.
    return pick(u"Startverzeichnis für „Speichern\", „Öffnen\" und den PDF-Export. Du kannst im Dialog trotzdem woanders hin navigieren. Leer = zuletzt genutzter Ordner (System-Default).",
                u"Starting directory for \"Save\", \"Open\" and PDF export. You can still navigate elsewhere in the dialog. Empty = last used folder (system default).",
                u"Directorio inicial para «Guardar», «Abrir» y la exportación a PDF. Aún puedes navegar a otro lugar en el diálogo. Vacío = última carpeta usada (predeterminado).",
                u"Directory iniziale per «Salva», «Apri» ed esportazione PDF. Puoi comunque spostarti altrove nella finestra. Vuoto = ultima cartella usata (predefinito di sistema).");
}

QString QvStrings::settingsDiminishedExplain() const
{
    // The sign pairs are those offered by labelForHalfDiminishedStyle, so the explanation fits
    // either choice. Built on C, half-diminished is C, E♭, G♭, B♭; the diminished triad is C, E♭,
    // G♭, three notes a minor third apart, and dim7 puts one more minor third on top.
    return pick(u"Halbvermindert (ø / m7♭5) = Moll-Septakkord mit verminderter Quinte. Vermindert (° / dim) = übereinandergestapelte kleine Terzen (verminderter Dreiklang, „dim7\" mit verminderter Septime).",
                u"Half-diminished (ø / m7♭5) = minor seventh chord with a lowered fifth. Diminished (° / dim) = stacked minor thirds (diminished triad; “dim7” adds a diminished seventh).",
                u"Semidisminuido (ø / m7♭5) = acorde de séptima menor con quinta bemol. Disminuido (° / dim) = terceras menores apiladas (tríada disminuida; «dim7» añade séptima disminuida).",
                u"Semidiminuito (ø / m7♭5) = accordo di settima minore con quinta diminuita. Diminuito (° / dim) = terze minori sovrapposte (triade diminuita; «dim7» aggiunge la settima diminuita).");
}
