// Texts of the menu bar, the tool bars, the sheet and the settings dialog.
//
// The spot tables hold the German and English texts typed in again, independently of the tables
// in src/i18n/texts, and favour entries where a slip would hide: umlauts and ß, typographic quotes,
// the one-character ellipsis, the middle dot, arrows and music signs, trailing blanks of prefixes.

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <QString>

#include <set>
#include <string>
#include <vector>

#include "i18n/qv_strings.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace catalogue_a_test {

namespace {

using Getter = QString (QvStrings::*)() const;

// The index into this array is also the column of a table row: Row::text holds German, English,
// Spanish and Italian in this order, and a failure message that ends in #2 means Spanish. Whoever
// reorders it or adds a language has to change the size of Row::text, the loops up to 4 and the
// order in QV_TEXT as well.
constexpr AppLanguage kAll[] = {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it};

// Calls one accessor in one language through a pointer to member, so that a table of getters can
// be walked in a loop. A QvStrings is made for each call and dropped on return; the result is a
// QString of its own and outlives it.
QString text(AppLanguage lang, Getter get)
{
    const QvStrings s(lang);
    return (s.*get)();
}

// QString has no gtest printer; show both sides as UTF-8 so a failing umlaut is readable.
void expectText(const QString& got, const char16_t* want, const std::string& what)
{
    // Without a length, fromUtf16 reads up to the terminating zero, which a string literal brings
    // with it.
    const QString expected = QString::fromUtf16(want);
    // Not fatal, so one run lists all wrong texts of a table instead of stopping at the first. The
    // brackets make a blank at either end visible, which is the whole difference between right and
    // wrong for a prefix such as "PDF saved: ".
    EXPECT_TRUE(got == expected) << what << "\n  got:  [" << got.toStdString() << "]\n  want: ["
                                 << expected.toStdString() << "]";
}

// A row of the two-language tables: an accessor with the German and the English text expected from
// it. The pointers refer to string literals, which live as long as the program, so rows can be
// copied into a vector without owning their texts.
struct Spot {
    const char* name;
    Getter get;
    const char16_t* de;
    const char16_t* en;
};
// Makes the printed name and the member pointer from one word, so a message cannot name another
// accessor than the one that was called. SPOT(menuFile, …) becomes a Spot with "menuFile" and
// &QvStrings::menuFile; a name that QvStrings does not have stops the compiler.
#define SPOT(n, de, en) Spot{#n, &QvStrings::n, de, en}

// Checks two texts a row, each under its own label such as "menuFile (de)". Swapped columns
// therefore show as two failures of one row, each with the other's text.
void checkSpots(const std::vector<Spot>& spots)
{
    for (const Spot& s : spots) {
        expectText(text(AppLanguage::de, s.get), s.de, std::string(s.name) + " (de)");
        expectText(text(AppLanguage::en, s.get), s.en, std::string(s.name) + " (en)");
    }
}

// A row with the texts of all four languages. Spot rows say nothing about Spanish and Italian;
// these rows do, for entries where one of the two goes its own way or where the text contains
// quotation marks.
struct Full {
    const char* name;
    Getter get;
    const char16_t* de;
    const char16_t* en;
    const char16_t* es;
    const char16_t* it;
};
// Works like SPOT with two more texts. The arguments are taken by position, so the order German,
// English, Spanish, Italian has to be kept; the compiler cannot notice two swapped literals.
#define FULL(n, de, en, es, it) Full{#n, &QvStrings::n, de, en, es, it}

// Reads through the same text() and expectText() as checkSpots, so a spot row can move into one of
// these tables once its two further texts are added.
void checkFull(const std::vector<Full>& rows)
{
    for (const Full& r : rows) {
        expectText(text(AppLanguage::de, r.get), r.de, std::string(r.name) + " (de)");
        expectText(text(AppLanguage::en, r.get), r.en, std::string(r.name) + " (en)");
        expectText(text(AppLanguage::es, r.get), r.es, std::string(r.name) + " (es)");
        expectText(text(AppLanguage::it, r.get), r.it, std::string(r.name) + " (it)");
    }
}

// The order of the rows has no meaning here, since each one is looked up through its own getter; a
// row can be added anywhere in the list.
TEST(CatalogueMenuBar, SpotTexts)
{
    // Long texts are split into neighbouring literals, which the compiler joins with nothing
    // between them. The blank at a break therefore has to stand inside one of the pieces, as in
    // "die das Programm von sich aus " with its blank at the end; without it two words would run
    // together and the comparison would fail.
    checkSpots({
        SPOT(titleClickHintText, u"Click → ", u"Click → "),
        SPOT(saveStatusDirty, u"Ungespeicherte Änderungen", u"Unsaved changes"),
        SPOT(saveStatusSaved, u"Gespeichert", u"Saved"),
        SPOT(menuFile, u"Datei", u"File"),
        SPOT(fileOpen, u"Öffnen…", u"Open…"),
        SPOT(fileRecentMore, u"Letzte Dateien…", u"Recent files…"),
        SPOT(fileSaveAs, u"Speichern unter…", u"Save as…"),
        SPOT(fileExampleSongs, u"Beispiel-Songs", u"Example Songs"),
        SPOT(fileSettings, u"Einstellungen…", u"Settings…"),
        SPOT(fileQuit, u"Beenden", u"Exit"),
        SPOT(presetSaveCurrent, u"Aktuellen Stand als Preset speichern…", u"Save current as preset…"),
        SPOT(presetNoneYet, u"(noch keine Presets)", u"(no presets yet)"),
        SPOT(menuTransposeStepper, u"Song + eigene Noten transponieren", u"Transpose song + own notes"),
        SPOT(editOctaveUp, u"Alle eigenen Noten 1 Oktave höher", u"All own notes 1 octave up"),
        SPOT(editOctaveDownSelection, u"Markierte Takte 1 Oktave tiefer", u"Selected bars 1 octave down"),
        SPOT(editTransposeVoice, u"Stimme", u"Instrument part"),
        SPOT(transposeBb, u"B♭ (Trompete, Klarinette, Tenorsax)", u"B♭ (trumpet, clarinet, tenor sax)"),
        SPOT(transposeEb, u"E♭ (Altsax, Baritonsax)", u"E♭ (alto sax, baritone sax)"),
        SPOT(transposeA, u"A (A-Klarinette)", u"A (A clarinet)"),
        SPOT(editTransposeSaveAs, u"Transponieren + neu speichern…", u"Transpose + save as…"),
        SPOT(toolsSongHeader, u"Song-Header…", u"Song header…"),
        SPOT(menuArrangementCheck, u"Arrangement prüfen…", u"Check arrangement…"),
        SPOT(toolsToggleBarHidden, u"Takt aus-/einblenden", u"Hide/show bar"),
        SPOT(toolsInsertBarAfter, u"Takt einfügen dahinter", u"Insert bar after"),
        SPOT(viewToolbarsReset, u"Toolbar-Größe zurücksetzen", u"Reset Toolbar Size"),
        SPOT(menuWhatsNew, u"Was ist neu…", u"What's New…"),
        SPOT(menuCheckUpdates, u"Nach Updates suchen…", u"Check for Updates…"),
        SPOT(fileAbout, u"Über Varnel Pro…", u"About Varnel Pro…"),
        SPOT(updateTitle, u"Update verfügbar", u"Update Available"),
        SPOT(menuCloseAction, u"Esc / Schließen", u"Esc / Close"),
        SPOT(duplikatZusatz, u"(Duplikat)", u"(Duplicate)"),
        SPOT(sizeGripTooltip, u"Ziehen: Größe ändern", u"Drag: Resize"),
        SPOT(chordNotesModeBadge,
             u"Akkord-Noten-Modus (M): eigene Noten ausgeblendet · M oder Esc blendet sie wieder ein",
             u"Chord-notes mode (M): own notes hidden · M or Esc shows them again"),
        SPOT(audioUnavailable, u"Keine Audio-Ausgabe: das Audiogerät ließ sich nicht öffnen.",
             u"No audio output: the audio device could not be opened."),
        SPOT(sicherungText,
             u"Varnel Pro wurde nicht normal beendet. Für folgende Stücke gibt es Sicherungskopien:",
             u"Varnel Pro did not close normally. Backup copies exist for the following pieces:"),
        SPOT(dialogCancel, u"Abbruch", u"Cancel"),
        SPOT(discardDialogBody,
             u"Im aktuellen Song gibt es ungespeicherte Änderungen. Vor dem Schließen speichern?",
             u"The current song has unsaved changes. Save before closing?"),
        SPOT(firstSaveDialogBody,
             u"Dieser Song wurde noch nie gespeichert. Im nächsten Schritt legst du Ordner und Dateinamen fest.",
             u"This song has never been saved. In the next step you choose the folder and file name."),
        SPOT(firstSaveContinue, u"Speichern unter…", u"Save As…"),
        SPOT(octaveOutOfRange, u"Transposition nicht möglich: außerhalb des Tonbereichs.",
             u"Transpose not possible: out of pitch range."),
        SPOT(pdfExportSavedPrefix, u"PDF gespeichert: ", u"PDF saved: "),
        SPOT(pdfExportFailedPrefix, u"PDF-Export fehlgeschlagen: ", u"PDF export failed: "),
        SPOT(presetNoAccess,
             u"Kein Zugriff auf das Preset. Die Datei liegt außerhalb der Ordner, die das Programm von sich aus "
             u"öffnen darf. Wähle sie in den Einstellungen einmal neu aus, dann bleibt der Zugriff erhalten.",
             u"No access to the preset. The file lies outside the folders the program may open on its own. "
             u"Pick it once more in the settings, then the access is kept."),
        SPOT(toolsHarmonyLockedHint,
             u"Die Harmonie-Analyse ist gesperrt, weil für dieses Blatt eine Instrumentenstimme eingestellt ist: "
             u"die Tonart folgt dann der Stimme. Zum Analysieren im Menü Transposition > Stimme auf "
             u"„Konzert (C)“ stellen.",
             u"Harmonic analysis is locked because this sheet is set to an instrument part: the key follows "
             u"that part. To analyse, set Transposition > Instrument part to “Concert (C)”."),
        SPOT(kompassHelpHeader, u"Kompass: Hilfe", u"Compass: Help"),
    });
}

TEST(CatalogueMenuBar, SpanishAndItalianWhereTheyDiffer)
{
    // quitConfirmDiscard and discardDiscard read the same in German, English and Spanish, but
    // "Ignora" and "Scarta" in Italian, so the fourth column alone tells whether one accessor
    // returns the other's text. Equal texts in two columns can still be right: menuFile is "File"
    // in English and in Italian.
    checkFull({
        FULL(menuFile, u"Datei", u"File", u"Archivo", u"File"),
        FULL(titleClickHintText, u"Click → ", u"Click → ", u"Clic → ", u"Clic → "),
        FULL(quitConfirmDiscard, u"Verwerfen", u"Discard", u"Descartar", u"Ignora"),
        FULL(discardDiscard, u"Verwerfen", u"Discard", u"Descartar", u"Scarta"),
        FULL(dialogCancel, u"Abbruch", u"Cancel", u"Cancelar", u"Annulla"),
        FULL(filePresets, u"Presets", u"Presets", u"Presets", u"Predefiniti"),
        FULL(toolsReverb, u"Reverb…", u"Reverb…", u"Reverb…", u"Riverbero…"),
        FULL(octaveOutOfRange, u"Transposition nicht möglich: außerhalb des Tonbereichs.",
             u"Transpose not possible: out of pitch range.", u"Transposición no posible: fuera del rango de notas.",
             u"Trasposizione non possibile: fuori dall’estensione."),
        FULL(toolsHarmonyLockedHint,
             u"Die Harmonie-Analyse ist gesperrt, weil für dieses Blatt eine Instrumentenstimme eingestellt ist: "
             u"die Tonart folgt dann der Stimme. Zum Analysieren im Menü Transposition > Stimme auf "
             u"„Konzert (C)“ stellen.",
             u"Harmonic analysis is locked because this sheet is set to an instrument part: the key follows "
             u"that part. To analyse, set Transposition > Instrument part to “Concert (C)”.",
             u"El análisis armónico está bloqueado porque esta hoja tiene una parte instrumental: la tonalidad "
             u"la sigue. Para analizar, pon Transposición > Parte instrumental en «Concierto (C)».",
             u"L’analisi armonica è bloccata perché per questo foglio è impostata una parte strumentale: la "
             u"tonalità la segue. Per analizzare, imposta Trasposizione > Parte strumentale su “Concerto (C)”."),
        FULL(pdfExportFailedPrefix, u"PDF-Export fehlgeschlagen: ", u"PDF export failed: ",
             u"Error al exportar PDF: ", u"Esportazione PDF non riuscita: "),
        FULL(discardDialogBody,
             u"Im aktuellen Song gibt es ungespeicherte Änderungen. Vor dem Schließen speichern?",
             u"The current song has unsaved changes. Save before closing?",
             u"La canción actual tiene cambios sin guardar. ¿Guardar antes de cerrar?",
             u"La canzone corrente ha modifiche non salvate. Salvare prima di chiudere?"),
    });
}

TEST(CatalogueToolbars, SpotTexts)
{
    // Some accessor names do not match their text, so go by the text typed in here:
    // topGroupAutoChord is "Audio On/Off", and btnPlay is "Start" in German. midiChooseDevice has
    // a blank before its ellipsis in both languages, unlike fileOpen with "Öffnen…"; the
    // comparison is exact and keeps that blank.
    checkSpots({
        SPOT(topGroupPlayback, u"Transport", u"Transport"),
        SPOT(topGroupMidi, u"MIDI-Input", u"MIDI Input"),
        SPOT(topGroupAutoChord, u"Audio On/Off", u"Audio On/Off"),
        SPOT(topGroupUndoRedo, u"Undo / Redo", u"Undo / Redo"),
        SPOT(topGroupModus, u"Modus", u"Mode"),
        SPOT(topGroupBarsPerLine, u"Takte/Zeile", u"Bars/line"),
        SPOT(topGroupTempo, u"Tempo · Metronom · Vorzähler", u"Tempo · Metronome · Count-in"),
        SPOT(tipTaktZurueck, u"Einen Takt zurück (Startpunkt) · <", u"One bar back (start point) · <"),
        SPOT(tipTaktVor, u"Einen Takt vor (Startpunkt) · >", u"One bar forward (start point) · >"),
        SPOT(tipRepeatPlay, u"Song als Arrangement abspielen: mit Sprungmarken und Wiederholungen",
             u"Play the song as an arrangement: with jumps and repeats"),
        SPOT(tipInstrument, u"Instrument wählen", u"Choose instrument"),
        SPOT(tipOwnNotesAudio, u"Eigene Noten beim Abspielen hören: an/aus",
             u"Hear your own notes during playback: on/off"),
        SPOT(tipChordDisplay, u"An: ganzer Akkord, aus: nur der Grundton. Ohne ♩ keine Noten.",
             u"On: full chord, off: root only. Without ♩ no notes at all."),
        SPOT(tipGrid, u"Raster zum Notensetzen (Snap)", u"Grid for note input (snap)"),
        SPOT(tipPdfPreview, u"PDF-Vorschau", u"PDF preview"),
        SPOT(btnPlay, u"Start", u"Play"),
        SPOT(btnStop, u"Stopp", u"Stop"),
        SPOT(keySpaceName, u"Leertaste", u"Space"),
        SPOT(tipMetro, u"Metronom an / aus", u"Metronome on / off"),
        SPOT(tipCountIn, u"Vorzähler vor dem Start", u"Count-in before start"),
        SPOT(midiChooseDevice, u"MIDI-Gerät wählen …", u"Choose MIDI device …"),
        SPOT(zoomFitWidth, u"Seitenbreite", u"Fit width"),
        SPOT(tooltipLyrics, u"Lyrics: Text-Flyout für den ganzen Song.", u"Lyrics: text flyout for the entire song."),
        SPOT(tooltipNoten, u"Notenpalette: Notenwerte und Pausen.", u"Note palette: values and rests."),
        SPOT(tooltipNoteEdit, u"Noten setzen mit Tastatur: Power-User-Modus",
             u"Set notes with keyboard: power-user mode"),
        SPOT(noteEditModeNeedsModeB, u"Kompass nur in Modus B verfügbar.", u"Compass only available in Mode B."),
        SPOT(stWdh, u"Wdh.", u"Repeat"),
        SPOT(tooltipWdh, u"Wiederholungen: ‖: / :‖.", u"Repeats: ‖: / :‖."),
        SPOT(tooltipVoltaInactive, u"Volta: 1. + 2. Endung über zwei Takt-Bereiche.",
             u"Volta: 1st + 2nd ending over two bar ranges."),
        SPOT(tooltipVoltaActive, u"Volta: 1. + 2. Endung. Nochmal V drücken zum Abbrechen.",
             u"Volta: 1st + 2nd ending. Press V again to cancel."),
        SPOT(tooltipDaCapo, u"Da Capo / Dal Segno: Sprung-Anweisungen.", u"Da Capo / Dal Segno: jump instructions."),
        SPOT(dcFine, u"Fine / Ende", u"Fine / End"),
        SPOT(tooltipCoda, u"Coda: Sprungziel zum Schlussteil.", u"Coda: jump target to the final section."),
        SPOT(tooltipStrich, u"Taktstrich: Doppel- und Schluss-Striche.", u"Barline: double and final barlines."),
        SPOT(strichFinal, u"Final-Strich", u"Final barline"),
        SPOT(stTimeSig, u"Taktart", u"Time sig."),
        SPOT(tooltipTimeSig, u"Taktart: Takt anklicken, ab dem sie wechselt.",
             u"Time signature: click the bar where it changes."),
        SPOT(tooltipScissors, u"Schere: Akkord-Balken splitten.", u"Scissors: split chord blocks."),
        SPOT(tooltipSection, u"Abschnitts-Marker: A / B / Intro / Bridge / Chorus etc.",
             u"Section label: A / B / Intro / Bridge / Chorus etc."),
        SPOT(sectionCustomLabelHint, u"Eigenes Label…", u"Custom label…"),
        SPOT(noteSixteenth, u"Sechzehntel", u"Sixteenth"),
        SPOT(noteTuplet, u"Triole", u"Triplet"),
        SPOT(noteAccidentalOverride, u"Vorzeichen (♮/♯/♭)", u"Accidental (♮/♯/♭)"),
        SPOT(noteTie, u"Haltebogen", u"Tie"),
        SPOT(noteNoChord, u"N.C. (kein Akkord)", u"N.C. (no chord)"),
    });
}

TEST(CatalogueToolbars, SpanishAndItalianWhereTheyDiffer)
{
    // Signs that look alike are different characters and fail when they are mixed up: Spanish
    // writes 1.º with a stop and a raised o, Italian 1ª with a raised a, and "sí" carries an acute
    // accent where "sì" carries a grave one. The two middle dots of topGroupTempo stand in all
    // four columns, because TypographicRules compares their number with English.
    checkFull({
        FULL(topGroupLoop, u"Loop", u"Loop", u"Bucle", u"Loop"),
        FULL(topGroupAutoChord, u"Audio On/Off", u"Audio On/Off", u"Audio sí/no", u"Audio sì/no"),
        FULL(topGroupTempo, u"Tempo · Metronom · Vorzähler", u"Tempo · Metronome · Count-in",
             u"Tempo · Metrónomo · Cuenta atrás", u"Tempo · Metronomo · Cont. iniz."),
        FULL(tipTempo, u"Tempo (BPM)", u"Tempo (BPM)", u"Tempo (BPM)", u"Tempo (BPM)"),
        FULL(tooltipVoltaInactive, u"Volta: 1. + 2. Endung über zwei Takt-Bereiche.",
             u"Volta: 1st + 2nd ending over two bar ranges.", u"Volta: final 1.º + 2.º sobre dos rangos de compases.",
             u"Volta: 1ª + 2ª chiusa su due intervalli di battute."),
        FULL(stLyrics, u"Lyrics", u"Lyrics", u"Letra", u"Lyrics"),
        FULL(notenPopupColumnNote, u"Note", u"Note", u"Nota", u"Nota"),
        // Traditional note names, not the words for whole, half, quarter …
        FULL(noteWhole, u"Ganze", u"Whole", u"Redonda", u"Semibreve"),
        FULL(noteHalf, u"Halbe", u"Half", u"Blanca", u"Minima"),
        FULL(noteQuarter, u"Viertel", u"Quarter", u"Negra", u"Semiminima"),
        FULL(noteEighth, u"Achtel", u"Eighth", u"Corchea", u"Croma"),
        FULL(noteSixteenth, u"Sechzehntel", u"Sixteenth", u"Semicorchea", u"Semicroma"),
    });
}

TEST(CatalogueToolbars, ShortcutTipsEndWithTheKeyInEveryLanguage)
{
    // The key comes last, behind a middle dot, whatever the label before it says: "One bar back
    // (start point) · <". The spot rows fix the full German and English texts; this loop holds
    // Spanish and Italian to the same ending without spelling out their labels.
    for (AppLanguage lang : kAll) {
        EXPECT_TRUE(text(lang, &QvStrings::tipTaktZurueck).endsWith(u" · <"));
        EXPECT_TRUE(text(lang, &QvStrings::tipTaktVor).endsWith(u" · >"));
    }
}

TEST(CatalogueSheet, SpotTexts)
{
    // lyricsFlyoutPlaceholder is an example of the notation that lyricsFlyoutSyntaxHint explains:
    // " : " separates two bars and " : : " leaves one empty. "Type the : lyrics here : : per bar"
    // thus shows four bars, the third of them empty, and the line break begins the next line. If
    // the separator changes, both texts have to change.
    checkSpots({
        SPOT(barOpInsertBeforeAction, u"Leer davor einfügen", u"Insert empty before"),
        SPOT(barOpMultiRestDissolveAction, u"Mehrtaktpause auflösen", u"Split multi-bar rest"),
        SPOT(barOpRepeatPrevAction, u"Vortakt wiederholen (%)", u"Repeat previous bar (%)"),
        SPOT(barOpTimeSigAction, u"Taktart ab hier…", u"Time signature from here…"),
        SPOT(barOpTimeSigRemoveAction, u"Taktart-Wechsel entfernen", u"Remove time signature change"),
        SPOT(barOpClearNotesAction, u"Eigene Noten löschen", u"Clear own notes"),
        SPOT(barOpSectionLine, u"Zeile:", u"Line:"),
        SPOT(barOpsTakteLabel, u"Takte:", u"Bars:"),
        SPOT(barOpInsertAtEnd, u"Hinter letzter Zeile einfügen", u"Insert after last line"),
        SPOT(dialogCancelEscHint, u"Abbruch [Esc]", u"Cancel [Esc]"),
        SPOT(dialogOkEnterHint, u"OK [Enter]", u"OK [Enter]"),
        SPOT(lineBreakPullUp, u"Takt aus der Folgezeile hochholen", u"Pull up a bar from the next line"),
        SPOT(deleteSectionLabel, u"Abschnitts-Marker löschen", u"Delete section label"),
        SPOT(freeTextSizeLarge, u"Groß", u"Large"),
        SPOT(deleteVoltaPair, u"Klammer löschen", u"Delete bracket"),
        SPOT(chordDelete, u"Löschen", u"Delete"),
        SPOT(timeSigDialogHint, u"Gilt ab diesem Takt bis zum nächsten Wechsel.",
             u"Applies from this bar until the next change."),
        SPOT(timeSigCutConfirm, u"Kürzen und setzen", u"Cut and set"),
        SPOT(hideBarNeedsEmpty, u"Nur leere Takte lassen sich ausblenden (Takte mit Inhalt bleiben sichtbar).",
             u"Only empty bars can be hidden (bars with content stay visible)."),
        SPOT(multiRestNeedsContiguous, u"Für eine Mehrtaktpause müssen die markierten Takte zusammenhängen.",
             u"The selected bars must be adjacent to form a multi-bar rest."),
        SPOT(restNeedsNoteBefore,
             u"Diese Pause lässt sich nicht löschen: davor steht keine Note, die sie schlucken könnte.",
             u"This rest cannot be deleted: there is no note before it that could swallow it."),
        SPOT(bowNotPossibleHint, u"Hier ist kein Bogen möglich", u"No tie or slur is possible here"),
        SPOT(kompassStatusHint,
             u"Kompass scharf gestellt · Pfeiltasten aktiv · Umschalt+Enter setzt Halte-/Legatobogen",
             u"Compass armed · arrow keys active · Shift+Enter sets tie / legato slur"),
        SPOT(rmkHeaderBeamActions, u"Balken-Aktionen:", u"Chord bar actions:"),
        SPOT(chordPaste, u"Einfügen", u"Paste"),
        SPOT(rmkHeaderBarDisplay, u"Takt-Darstellungen:", u"Bar display:"),
        SPOT(modeBarSetAWithNotes, u"Modus A: mit autom. Rhythmus Noten", u"Mode A: with auto rhythm notes"),
        SPOT(modeBarSetBWithoutNotes, u"Modus B: Staff leer, ohne Noten", u"Mode B: empty staff, no notes"),
        SPOT(modeBarResetGlobal, u"Reset auf globale Darstellung", u"Reset to global display"),
        SPOT(chordInputHint, u"Akkord…", u"Chord…"),
        SPOT(tieAltAutoChordHint, u"Alt+Klick: Akkord-Noten lassen sich nur über den Balken entfernen",
             u"Alt+click: chord notes can only be removed via the chord bar"),
        SPOT(tieShiftEnterHint, u"Umschalt+Enter: Setzen und Löschen von Halte-/Legatobogen",
             u"Shift+Enter: add or remove tie / legato slur"),
        SPOT(tieShiftClickHint, u"Umschalt+Klick: Setzen und Löschen von Halte-/Legatobogen",
             u"Shift+click: add or remove tie / legato slur"),
        SPOT(manualNotesClear, u"Eigene Noten entfernen", u"Remove own notes"),
        SPOT(tooltipCtBoxBadge, u"Akkord als Textbox", u"Chord as text box"),
        SPOT(lyricsFlyoutTitle, u"Text: ganzer Song", u"Lyrics: entire song"),
        SPOT(lyricsFlyoutBarLabel, u"Takt", u"Bar"),
        SPOT(lyricsFlyoutPlaceholder, u"Hier tippst : du den Text : : pro Takt\nEnter macht : die nächste : Zeile : auf",
             u"Type the : lyrics here : : per bar\nEnter starts : the next : line"),
        SPOT(lyricsFlyoutMultiRestHint,
             u"Eine Mehrtaktpause blendet den Text ihrer Takte aus. Diese Takte erscheinen hier nicht; ihr Text "
             u"bleibt erhalten und ist wieder da, sobald die Pause aufgelöst wird.",
             u"A multi-bar rest hides the lyrics of its bars. Those bars are not listed here; their text is kept "
             u"and reappears once the rest is split."),
        SPOT(lyricsFlyoutSyntaxHint, u"Takte trennen mit ' : ' · Leere Takte ' : : '",
             u"Separate bars with ' : ' · Empty bars ' : : '"),
        SPOT(lyricsFlyoutStyleLabel, u"Schriftbild", u"Text style"),
        SPOT(lyricsFlyoutApply, u"Übernehmen", u"Apply"),
        SPOT(lyricsFlyoutCancel, u"Abbrechen", u"Cancel"),
    });
}

TEST(CatalogueSheet, SpanishAndItalianWhereTheyDiffer)
{
    // The placeholder need not show the same number of bars in each language: its second line has
    // three separators in German and two in the other languages. Its one line break, however, has
    // to be there in all four, because TypographicRules counts line breaks against English.
    checkFull({
        FULL(dialogOkEnterHint, u"OK [Enter]", u"OK [Enter]", u"OK [Enter]", u"OK [Enter]"),
        FULL(freeTextSizeLarge, u"Groß", u"Large", u"Grande", u"Grande"),
        FULL(tieAltAutoChordHint, u"Alt+Klick: Akkord-Noten lassen sich nur über den Balken entfernen",
             u"Alt+click: chord notes can only be removed via the chord bar",
             u"Alt+clic: las notas del acorde solo se quitan por la barra de acorde",
             u"Alt+clic: le note dell’accordo si rimuovono solo dalla barra dell’accordo"),
        FULL(lyricsFlyoutPlaceholder,
             u"Hier tippst : du den Text : : pro Takt\nEnter macht : die nächste : Zeile : auf",
             u"Type the : lyrics here : : per bar\nEnter starts : the next : line",
             u"Aquí escribes : la letra : : por compás\nEnter abre : la siguiente : línea",
             u"Scrivi qui : il testo : : per battuta\nEnter apre : la riga : successiva"),
        FULL(lyricsFlyoutCancel, u"Abbrechen", u"Cancel", u"Cancelar", u"Annulla"),
    });
}

TEST(CatalogueSettingsDialog, SpotTexts)
{
    // updateAutoHint quotes a menu entry together with its ellipsis and then ends the sentence, so
    // "…." at its end is right: one ellipsis character and a full stop. As the stop comes last,
    // TypographicRules does not take the text for one that ends with an ellipsis, while "Wählen…"
    // of settingsProjectFolderChoose does count as one.
    checkSpots({
        SPOT(settingsTitle, u"Einstellungen", u"Settings"),
        SPOT(settingsTabAppearance, u"Darstellung", u"Appearance"),
        SPOT(settingsReset, u"Auf Werkseinstellungen zurücksetzen", u"Reset to factory defaults"),
        SPOT(settingsResetConfirm, u"Alle Einstellungen auf die Werkseinstellungen zurücksetzen?",
             u"Reset all settings to factory defaults?"),
        SPOT(noteInputSchemeChangedPrefix, u"Shortcuts sind jetzt eingestellt auf: ", u"Shortcuts are now set to: "),
        SPOT(settingsSectionLanguageInput, u"Sprache & Eingabe", u"Language & input"),
        SPOT(settingsLanguageHint, u"Sprache der gesamten Oberfläche.", u"Language for the entire interface."),
        SPOT(keyboardLayoutUs, u"US (Englisch)", u"US (English)"),
        SPOT(settingsNoteInputSchemeHint,
             u"Tastenbelegung für Notenwerte, Raster, Triole, Pause & Punkt beim Notensetzen. Wähle das gewohnte "
             u"Schema (z.B. als Umsteiger).",
             u"Key layout for note values, grid, triplet, rest & dot when entering notes. Pick the scheme you are "
             u"used to."),
        SPOT(settingsIntlNoteNames, u"Internationale Schreibweise anwenden: C-D-E-F-G-A-B",
             u"Use international note names: C-D-E-F-G-A-B"),
        SPOT(settingsShortcutHintsHint,
             u"Tastatur-Shortcuts werden eingeblendet: an Song-Toolbar-Buttons (beim Hovern, oben links) sowie in "
             u"den Popup-Menüs (rechts neben den Einträgen, in Gelb).",
             u"Keyboard shortcuts are shown: on Song-toolbar buttons (when hovering, top-left) and in popup menus "
             u"(right of each entry, in yellow)."),
        SPOT(settingsReverseTempoSwipeHint,
             u"Wischen über dem Tempo (Magic Mouse, Trackpad): aktiviert macht Wischen nach unten schneller, sonst "
             u"Wischen nach oben. Das Mausrad ist nicht betroffen.",
             u"Swiping over the tempo (Magic Mouse, trackpad): when enabled, swiping down makes it faster, "
             u"otherwise swiping up. The mouse wheel is not affected."),
        SPOT(settingsProjectFolderChoose, u"Wählen…", u"Choose…"),
        SPOT(settingsPresetsFolderHint,
             u"Ordner für Preset-Dateien (Datei → Presets). Leer = Standard: Dokumente/Varnel Projects/Presets.",
             u"Folder for preset files (File → Presets). Empty = default: Documents/Varnel Projects/Presets."),
        SPOT(settingsStartupLastProject, u"Zuletzt geöffnetes Projekt", u"Last opened project"),
        SPOT(tutorialAtStartHint, u"Jederzeit auch über Hilfe > Tutorial.",
             u"Also available any time via Help > Tutorial."),
        SPOT(updateAutoHint, u"Beim Programmstart und danach einmal am Tag. Jederzeit auch über Hilfe > Nach Updates suchen….",
             u"At startup and once a day after that. Also available any time via Help > Check for Updates…."),
        SPOT(askTitleOnNewSongHint, u"Erst den Titel eingeben, dann wird der Song gleich gespeichert.",
             u"Enter the title first, then the song is saved right away."),
        SPOT(settingsZwischenspeichernHint,
             u"Sicherungskopie bei ungespeicherten Änderungen. Nach einem Absturz wird sie beim nächsten Start "
             u"angeboten.",
             u"Backup copy while there are unsaved changes. After a crash it is offered at the next start."),
        SPOT(settingsTitleSize, u"Titel-Größe", u"Title size"),
        SPOT(settingsNoteStyleHint, u"Wie Notenköpfe und Pausen gezeichnet werden.",
             u"How noteheads and rests are drawn."),
        SPOT(settingsAccidentalDisplayHint,
             u"Akkord-basiert: jede Note zeigt ihr ♯/♭. Tonart-basiert: Tonart-Vorzeichen am Zeilenanfang, "
             u"skaleneigene Töne ohne Vorzeichen (Takt-Regel + Auflösungszeichen).",
             u"Chord-based: every note shows its ♯/♭. Key-based: key signature at the start, diatonic notes "
             u"without accidentals (measure rule + naturals)."),
        SPOT(settingsHalfDimHint,
             u"Schreibweise halbverminderter UND verminderter Akkorde: entweder beide als Symbol (ø / °) oder beide "
             u"ausgeschrieben (m7♭5 / dim).",
             u"Notation for half-diminished AND diminished chords: either both as symbols (ø / °) or both spelled "
             u"out (m7♭5 / dim)."),
        SPOT(settingsSyncopationHint,
             u"Wie synkopierte Noten über Beat-Grenzen geschrieben werden. Standard = eine Note (♪♩♪ = eine "
             u"Viertel), Taktmitte je Taktart geschützt. Konservativ = immer gebunden (♪♪‿♪♪). Gilt für alle "
             u"Taktarten.",
             u"How syncopated notes across beat boundaries are written. Standard = a single note (♪♩♪ = one "
             u"quarter), bar middle protected per meter. Conservative = always tied (♪♪‿♪♪). Applies to all "
             u"meters."),
        SPOT(settingsRepeatedHeaders, u"Schlüssel pro Zeile (Print)", u"Clef on every line (print)"),
        SPOT(settingsSchemeHint,
             u"Gilt für Menüs, Leisten und Fenster. Das Notenblatt bleibt Papier, im Druck ohnehin weiß.",
             u"Applies to menus, bars and windows. The sheet stays paper, and white in print anyway."),
        SPOT(settingsChordColorGradientHint, u"Vertikaler Farbverlauf im Akkord-Balken (aus = flache Mittelfarbe).",
             u"Vertical gradient inside the chord bar (off = flat middle color)."),
        SPOT(settingsManualNotesHintDesc,
             u"Eigene-Noten-Symbol (zwei Achtel) oben rechts an Takten mit eigenen Noten.",
             u"Own notes symbol (two eighth notes) at the top right of bars with own notes."),
        SPOT(settingsAudioBufferHint, u"kleiner = direkter, größer = sicherer gegen Knacksen",
             u"smaller = more direct, larger = safer against crackling"),
        SPOT(settingsAudioLatencyHint,
             u"verschiebt den Cursor, wenn der Ton verzögert ankommt, z.B. über Bluetooth-Kopfhörer",
             u"shifts the cursor when the sound arrives late, e.g. over Bluetooth headphones"),
        SPOT(settingsMidiNone, u"— Kein Gerät —", u"— None —"),
        SPOT(settingsMidiConnectFailed,
             u"Gerät ließ sich nicht öffnen, vielleicht benutzt es ein anderes Programm.",
             u"The device could not be opened; another program may be using it."),
        SPOT(settingsPrintVariantFormal, u"Formal (Real Book)", u"Formal (Real Book)"),
        SPOT(settingsPrintTitleComposerHint,
             u"Titel zentriert und Komponist rechts oben über dem ersten System anzeigen (klassischer "
             u"Lead-Sheet-Look).",
             u"Show title centered and composer right-aligned above the first system (classical lead-sheet "
             u"look)."),
        SPOT(settingsPrintMargins, u"Seitenrand (mm)", u"Page margin (mm)"),
        SPOT(settingsPrintMarginsHint,
             u"Zusätzlich zum Rand des Blatts. Das Notenbild wird im PDF entsprechend kleiner gesetzt, Zeilen und "
             u"Seiten bleiben gleich.",
             u"In addition to the sheet's own margin. The music is scaled down in the PDF accordingly; lines and "
             u"pages stay the same."),
        SPOT(settingsPrintMarginRight, u"Rechts", u"Right"),
    });
}

TEST(CatalogueSettingsDialog, SpanishAndItalianWhereTheyDiffer)
{
    // settingsProjectFolderReset and settingsResetConfirmAction share their text in German,
    // English and Spanish and part in Italian, "Reimposta" and "Ripristina". Crossed accessors of
    // this pair would show in the fourth column alone.
    checkFull({
        FULL(settingsTabGeneral, u"Allgemein", u"General", u"General", u"Generale"),
        FULL(settingsTabAudio, u"Audio", u"Audio", u"Audio", u"Audio"),
        // The two last steps of the default presets folder stay English in every language.
        FULL(settingsPresetsFolderNone, u"Standard (Dokumente/Varnel Projects/Presets)",
             u"Default (Documents/Varnel Projects/Presets)", u"Predeterminado (Documentos/Varnel Projects/Presets)",
             u"Standard (Documenti/Varnel Projects/Presets)"),
        FULL(settingsStartupNoPreset, u"Werksvorgabe (default)", u"Factory default (default)",
             u"Ajuste de fábrica (default)", u"Impostazione di fabbrica (default)"),
        FULL(settingsProjectFolderReset, u"Zurücksetzen", u"Reset", u"Restablecer", u"Reimposta"),
        FULL(settingsResetConfirmAction, u"Zurücksetzen", u"Reset", u"Restablecer", u"Ripristina"),
        FULL(settingsMidiDevice, u"MIDI-Gerät", u"MIDI device", u"Dispositivo MIDI", u"Dispositivo MIDI"),
        FULL(noteInputSchemeChangedPrefix, u"Shortcuts sind jetzt eingestellt auf: ", u"Shortcuts are now set to: ",
             u"Los atajos están ahora en: ", u"Le scorciatoie sono ora impostate su: "),
    });
}

// The texts that quote a label or a note name between straight double quotes.
TEST(CatalogueQuotedTexts, FourLanguages)
{
    // Quotation marks differ by language and by row and are compared as typed. German opens with „
    // and closes with a straight quote, which has to be escaped in the literal. Spanish and
    // Italian put labels between « and », yet note names such as H and B between straight quotes,
    // and the English dim7 stands between curly ones. The apostrophes of the Italian help text are
    // straight, while tieAltAutoChordHint has the curly one. An editor that replaces quotes by
    // itself breaks these rows.
    checkFull({
        FULL(manualNotesHelpDialogBody,
             u"Dieser Takt hat eigene Noten.\n\nKlassische Lead-Sheet-Regel: das Akkord-Symbol bleibt als Harmonie, "
             u"die eigenen Noten zeigen die Melodie: beides nebeneinander.\n\nUm die Noten wieder zu entfernen, "
             u"klicke auf „Eigene Noten entfernen\": oder lösche einzelne Noten mit gehaltener Alt-Taste.",
             u"This bar has your own notes.\n\nClassical lead-sheet rule: the chord symbol stays for harmony, your "
             u"own notes show the melody: side by side.\n\nTo remove the notes, click \"Remove own notes\": or "
             u"delete individual notes by clicking them while holding the Alt key.",
             u"Este compás tiene notas propias.\n\nRegla clásica de lead-sheet: el símbolo del acorde queda como "
             u"armonía, las notas propias muestran la melodía: lado a lado.\n\nPara eliminar las notas, haz clic en "
             u"«Quitar notas propias»: o borra notas individuales manteniendo pulsada la tecla Alt al hacer clic.",
             u"Questa battuta ha note proprie.\n\nRegola classica del lead-sheet: il simbolo dell'accordo rimane "
             u"come armonia, le note proprie mostrano la melodia: una accanto all'altra.\n\nPer rimuovere le note, "
             u"fai clic su «Rimuovi note proprie»: oppure elimina singole note tenendo premuto il tasto Alt durante "
             u"il clic."),
        FULL(tooltipCtBoxHelp,
             u"Steht an Stelle eines Akkords, der im Blatt ausgeblendet ist.\nAm Takt verankert: frei verschiebbar, "
             u"der Bezug bleibt. Inhalt frei editierbar.\nRechte Maustaste: Schriftgröße und „Wieder als Akkord "
             u"zeigen\".",
             u"Stands in for a chord that is hidden in the sheet.\nAnchored to the bar: freely movable, the "
             u"reference stays. Content is freely editable.\nRight-click: font size and \"Show as chord again\".",
             u"Sustituye a un acorde oculto en la partitura.\nAnclado al compás: se mueve libremente y mantiene la "
             u"referencia. Contenido editable.\nClic derecho: tamaño de letra y «Mostrar de nuevo como acorde».",
             u"Sta al posto di un accordo nascosto nel foglio.\nAncorato alla battuta: spostabile, il riferimento "
             u"resta. Contenuto modificabile.\nTasto destro: dimensione del testo e «Mostra di nuovo come "
             u"accordo»."),
        FULL(settingsIntlNoteNamesHint,
             u"Aus (deutsch): C-D-E-F-G-A-H, „B\" = B♭. Betrifft Akkord-Eingabe, Song-Header und Tonart-Namen.",
             u"Off (German): C-D-E-F-G-A-H, \"B\" = B♭. Affects chord input, song header and key names.",
             u"Desactivado (alemán): C-D-E-F-G-A-H, \"B\" = B♭. Afecta a la entrada de acordes, la cabecera y los "
             u"nombres de tonalidad.",
             u"Disattivo (tedesco): C-D-E-F-G-A-H, \"B\" = B♭. Riguarda inserimento accordi, intestazione e nomi "
             u"delle tonalità."),
        FULL(settingsChordSyntaxHint,
             u"Grundsätzlich internationale Schreibweise. Ausnahme: Deutsches „H\" wird automatisch als B (natural) "
             u"erkannt, „Hb\" als B♭. Konvertierung passiert still: angezeigt wird immer die internationale Form.",
             u"International notation by default. Exception: German \"H\" is automatically interpreted as B "
             u"(natural), \"Hb\" as B♭. The conversion happens silently: the displayed form is always "
             u"international.",
             u"Notación internacional por defecto. Excepción: la \"H\" alemana se interpreta automáticamente como B "
             u"(natural), \"Hb\" como B♭. La conversión es silenciosa.",
             u"Notazione internazionale per impostazione predefinita. Eccezione: la \"H\" tedesca viene "
             u"interpretata automaticamente come B (naturale), \"Hb\" come B♭. La conversione è silenziosa."),
        FULL(settingsProjectFolderHint,
             u"Startverzeichnis für „Speichern\", „Öffnen\" und den PDF-Export. Du kannst im Dialog trotzdem "
             u"woanders hin navigieren. Leer = zuletzt genutzter Ordner (System-Default).",
             u"Starting directory for \"Save\", \"Open\" and PDF export. You can still navigate elsewhere in the "
             u"dialog. Empty = last used folder (system default).",
             u"Directorio inicial para «Guardar», «Abrir» y la exportación a PDF. Aún puedes navegar a otro lugar "
             u"en el diálogo. Vacío = última carpeta usada (predeterminado).",
             u"Directory iniziale per «Salva», «Apri» ed esportazione PDF. Puoi comunque spostarti altrove nella "
             u"finestra. Vuoto = ultima cartella usata (predefinito di sistema)."),
        FULL(settingsDiminishedExplain,
             u"Halbvermindert (ø / m7♭5) = Moll-Septakkord mit verminderter Quinte. Vermindert (° / dim) = "
             u"übereinandergestapelte kleine Terzen (verminderter Dreiklang, „dim7\" mit verminderter Septime).",
             u"Half-diminished (ø / m7♭5) = minor seventh chord with a lowered fifth. Diminished (° / dim) = "
             u"stacked minor thirds (diminished triad; “dim7” adds a diminished seventh).",
             u"Semidisminuido (ø / m7♭5) = acorde de séptima menor con quinta bemol. Disminuido (° / dim) = "
             u"terceras menores apiladas (tríada disminuida; «dim7» añade séptima disminuida).",
             u"Semidiminuito (ø / m7♭5) = accordo di settima minore con quinta diminuita. Diminuito (° / dim) = "
             u"terze minori sovrapposte (triade diminuita; «dim7» aggiunge la settima diminuita)."),
    });
}

// German opens a quote with „ and closes it with a straight double quote, never with “; the quoted
// label is the very text of the button or menu entry it names.
TEST(CatalogueQuotedTexts, GermanQuotesOpenLowAndCloseStraight)
{
    const QvStrings de(AppLanguage::de);
    // The same texts as in the table above, held here to the rule instead of the wording.
    // toolsHarmonyLockedHint is not among them: its German text closes „Konzert (C)“ with the
    // curly sign and would fail the checks below.
    const Getter quoting[] = {&QvStrings::manualNotesHelpDialogBody, &QvStrings::tooltipCtBoxHelp,
                              &QvStrings::settingsIntlNoteNamesHint, &QvStrings::settingsChordSyntaxHint,
                              &QvStrings::settingsProjectFolderHint, &QvStrings::settingsDiminishedExplain};
    for (Getter get : quoting) {
        const QString t = (de.*get)();
        // Needed besides the comparison of the two numbers, which a text without quotes would pass
        // with 0 and 0.
        EXPECT_GT(t.count(u'„'), 0) << t.toStdString();
        // Pairs are checked by number, not by position: settingsProjectFolderHint puts „ before
        // Speichern and before Öffnen and a straight quote after each, so 2 and 2. A straight
        // quote used to open a label would make the second number larger than the first.
        EXPECT_EQ(t.count(u'„'), t.count(u'"')) << t.toStdString();
        // This is the sign that closes a quotation in the curly German style and opens one in
        // English, so it is easily typed or pasted in by habit.
        EXPECT_FALSE(t.contains(u'“')) << t.toStdString();
    }

    for (AppLanguage lang : kAll) {
        const QvStrings s(lang);
        // Looks for the button's present label inside the help text. Whoever rewords
        // manualNotesClear in one language therefore has to reword the quotation in
        // manualNotesHelpDialogBody too. contains() respects case, so "Remove own notes" must be
        // spelled the same in both places.
        EXPECT_TRUE(s.manualNotesHelpDialogBody().contains(s.manualNotesClear())) << int(lang);
        // The same bond for the entry that turns the text box back into a chord, quoted in English
        // as "Show as chord again".
        EXPECT_TRUE(s.tooltipCtBoxHelp().contains(s.freeTextRestoreChord())) << int(lang);
    }
}

// Accessors that look alike but are separate on purpose.
TEST(CatalogueLookAlikes, StaySeparate)
{
    // Each pair below is tested in a language where its two texts differ: the cancel texts in
    // German, the save texts in English, the discard texts in Italian.
    const QvStrings de(AppLanguage::de);
    const QvStrings en(AppLanguage::en);
    const QvStrings it(AppLanguage::it);
    EXPECT_EQ(de.dialogCancel().toStdString(), "Abbruch");
    // In English both accessors return "Cancel", so folding them into one would look harmless
    // there and still change the German button of the lyrics flyout to "Abbruch".
    EXPECT_EQ(de.lyricsFlyoutCancel().toStdString(), "Abbrechen");
    // Equal here and different in the next line: the same English text does not make the two
    // accessors interchangeable.
    EXPECT_EQ(en.quitConfirmDiscard(), en.discardDiscard());
    EXPECT_NE(it.quitConfirmDiscard(), it.discardDiscard());
    // The capital A is the sole difference from fileSaveAs in the next line. In German one wording
    // serves both, as the comparison after it records.
    EXPECT_EQ(en.firstSaveContinue().toStdString(), "Save As…");
    EXPECT_EQ(en.fileSaveAs().toStdString(), "Save as…");
    EXPECT_EQ(de.firstSaveContinue(), de.fileSaveAs());

    // The play button's tool tip is assembled by its caller from these three.
    EXPECT_EQ((en.btnPlay() + QString::fromUtf16(u" · ") + en.keySpaceName()).toStdString(), "Play · Space");
    // The blanks around the middle dot come from the separator, so btnPlay, btnStop and
    // keySpaceName have to be bare words. A blank at the end of btnStop would give two blanks
    // before the dot and fail here.
    EXPECT_EQ((de.btnStop() + QString::fromUtf16(u" · ") + de.keySpaceName()).toStdString(), "Stopp · Leertaste");

    // Parts that no translation may alter: the program's name, the closing "(default)" and the
    // folder names of the preset path.
    for (AppLanguage lang : kAll) {
        const QvStrings s(lang);
        EXPECT_TRUE(s.fileAbout().contains(u"Varnel Pro"));
        EXPECT_TRUE(s.sicherungText().contains(u"Varnel Pro"));
        // The word in brackets stays English after a translated label, as in "Ajuste de fábrica
        // (default)".
        EXPECT_TRUE(s.settingsStartupNoPreset().endsWith(u"(default)"));
        // The full stop is part of the text searched for: it shows that Presets is the last step
        // of the path, with no further folder behind it. The step before the first slash, such as
        // Documents or Dokumente, is left out of the search because it is translated.
        EXPECT_TRUE(s.settingsPresetsFolderHint().contains(u"/Varnel Projects/Presets."));
    }
}

// Every accessor of the four tables, walked through the tables themselves: each returns its own
// row in each language, and the rows keep the typographic rules of the interface.
struct Row {
    const char* name;
    Getter get;
    // An array where Full has four named fields, so that a loop can pick the language by number.
    const char16_t* text[4];
};

// Builds the rows from the .def files that hold the texts. QV_TEXT is defined to turn a table line
// into a Row, the files are included between the braces of the initialiser, and the macro is
// removed again afterwards. A line added to one of these files is therefore tested without a
// change here. The vector is filled at the first call and shared by reference from then on.
const std::vector<Row>& ownRows()
{
// The comma at the end belongs to the expansion and separates each row from the next; the one left
// over after the last row is allowed in a braced list. The macro has to be defined before the
// includes, or their lines would not turn into rows.
#define QV_TEXT(name, de, en, es, it) Row{#name, &QvStrings::name, {de, en, es, it}},
    // Being static, the list is built once, although the tests below call the function several
    // times.
    static const std::vector<Row> rows{
#include "i18n/texts/menubar.def"
#include "i18n/texts/toolbars.def"
#include "i18n/texts/sheet.def"
#include "i18n/texts/settings_dialog.def"
    };
#undef QV_TEXT
    return rows;
}

// Finds an accessor that returns another row or mixes up the languages. The expected text comes
// from the tables themselves, so a spelling slip in a table passes this test; the spot tests above
// exist for that case.
TEST(CatalogueTables, AccessorsReturnTheirRowInEachLanguage)
{
    // Fatal, and before the loop: with an empty or half-filled list the loop would pass after
    // testing little or nothing. The number is a lower bound, so new rows do not require a change
    // here.
    ASSERT_GT(ownRows().size(), 300u);
    for (const Row& r : ownRows()) {
        // i picks the language of the accessor and the column of the expected text at once, so
        // this is where the order of kAll and that of QV_TEXT have to agree.
        for (int i = 0; i < 4; ++i)
            expectText(text(kAll[i], r.get), r.text[i], std::string(r.name) + " #" + std::to_string(i));
    }
}

// Works on the table texts alone, without QvStrings, and puts the same rules to each row. A new
// text has to meet them all; the one exception that can be registered is the blank at the end,
// through the set of prefixes.
TEST(CatalogueTables, TypographicRules)
{
    // Prefixes that a caller completes; they alone may end with a blank.
    const std::set<std::string> prefixes{"titleClickHintText", "pdfExportSavedPrefix", "pdfExportFailedPrefix",
                                         "noteInputSchemeChangedPrefix"};
    for (const Row& r : ownRows()) {
        const std::string name = r.name;
        QString t[4];
        // The four texts are converted before the checks begin, because the next loop compares
        // each language with English, t[1], and the checks after it compare with German, t[0].
        for (int i = 0; i < 4; ++i)
            t[i] = QString::fromUtf16(r.text[i]);
        for (int i = 0; i < 4; ++i) {
            // For example "menuFile #3" for the Italian text of menuFile.
            const std::string where = name + " #" + std::to_string(i);
            EXPECT_FALSE(t[i].isEmpty()) << where;
            EXPECT_FALSE(t[i].contains(u"...")) << where << ": three dots instead of …";
            // A literal that was split in two with a blank on both sides of the break gives two
            // blanks in a row.
            EXPECT_FALSE(t[i].contains(u"  ")) << where;
            EXPECT_FALSE(t[i].startsWith(u' ')) << where;
            // Works both ways: a name in the set must end with a blank in all four languages, and
            // a name outside it must not. pdfExportSavedPrefix ends in ": ", which gives true on
            // both sides; menuFile gives false on both. A new prefix fails here until its name is
            // added to the set.
            EXPECT_EQ(t[i].endsWith(u' '), prefixes.count(name) == 1) << where;
            // A label that opens a window or a submenu ends with the ellipsis in every language.
            EXPECT_EQ(t[i].endsWith(u'…'), t[1].endsWith(u'…')) << where;
            // Label · key separators, line breaks and signs are shared by all four variants.
            for (QChar c : {QChar(u'·'), QChar(u'\n'), QChar(u'→'), QChar(u'♭'), QChar(u'‖')})
                EXPECT_EQ(t[i].count(c), t[1].count(c)) << where << " U+" << std::hex << int(c.unicode());
        }
        // German text left in a Spanish or Italian slot: only where English shares it too.
        if (t[0] != t[1]) {
            // menuFile reads Datei, File, Archivo, File: German and English differ, so the check
            // runs, and it passes because neither Archivo nor the Italian File is Datei.
            // filePresets reads Presets in German and in English, so the check is left out and the
            // same word is accepted in Spanish.
            EXPECT_NE(t[2], t[0]) << name << ": Spanish equals German";
            // A word that Italian truly shares with German but not with English would fail as
            // well, since the check compares the characters and knows nothing of the meaning.
            EXPECT_NE(t[3], t[0]) << name << ": Italian equals German";
        }
    }
}

TEST(CatalogueTables, SameInEveryLanguage)
{
    // These entries have to stay the same, character for character, in all languages:
    // dialogOkEnterHint is "OK [Enter]" and tipTempo "Tempo (BPM)" in each of them. An entry that
    // gets a translation of its own has to leave this list.
    const Getter shared[] = {&QvStrings::fileExportPdf,      &QvStrings::fileExportMusicXml,
                             &QvStrings::fileExportAudio,    &QvStrings::fileExportMidi,
                             &QvStrings::fileImportMusicXml, &QvStrings::menuTutorial,
                             &QvStrings::tipTempo,           &QvStrings::dialogOkEnterHint,
                             &QvStrings::settingsTabAudio};
    for (Getter get : shared) {
        // German is the reference, so its own turn passes by itself and the other three are really
        // tested. The message prints the differing text, because a getter alone carries no name
        // that could be shown.
        for (AppLanguage lang : kAll)
            EXPECT_EQ(text(lang, get), text(AppLanguage::de, get)) << text(lang, get).toStdString();
    }
}

} // namespace

}  // namespace catalogue_a_test
#undef SPOT
#undef FULL
#undef QV_TEXT
