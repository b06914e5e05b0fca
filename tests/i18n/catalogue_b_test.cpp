// The catalogue of the reference dialogs (chord types, keyboard shortcuts), the song header,
// harmony, arrangement, new-song, reverb and start-view dialogs, and the help, tutorial, update and
// about texts.

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

#include "i18n/qv_strings.h"
#include "i18n/text_checks.h"
#include "model/app_version.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace catalogue_b_test {

using namespace Qt::StringLiterals;

namespace {

using Getter = QString (QvStrings::*)() const;

// Gives the UTF-8 bytes of a text for the message streamed after a failed check. GoogleTest writes
// these messages to a standard stream, and QString brings no output operator for one, so the tests
// below wrap a QString in this before streaming it.
std::string utf8(const QString& s)
{
    return s.toStdString();
}

// No length is passed, so fromUtf16 reads up to the terminating zero; a literal with a zero in its
// middle would be cut off there. The result is a QString of its own, which can be compared
// directly with what an accessor returns.
QString str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// German and English as the catalogue gives them, typed where a slip would show: umlauts, ß,
// en dashes, ellipses, arrows, music signs, apostrophes and line breaks.
struct Spot {
    // Used only as the trace label of a failing spot. SPOT makes it from the accessor's own name,
    // so label and getter cannot drift apart.
    const char* name;
    // Not tied to a language: the pointer is applied to a German and to an English object in turn,
    // so one Spot covers both texts.
    Getter get;
    // Points at a string literal, which lives as long as the program, so a Spot can be copied into
    // a vector without owning any text. It may hold the {version} placeholder, which is why it is
    // read through spotText and not through str alone.
    const char16_t* de;
    const char16_t* en;
};

// The single argument name yields both the label and the member pointer: SPOT(scUndo, ...) gives
// "scUndo" and &QvStrings::scUndo. An accessor that is renamed or removed therefore stops the
// build instead of failing at run time. The accessor must match Getter, that is, take no
// arguments, be const and return a QString.
#define SPOT(name, de, en) Spot{#name, &QvStrings::name, de, en}

// "{version}" in a spot stands for the running version and build, which the text is composed around.
QString spotText(const char16_t* s)
{
    // replace changes the temporary QString in place and returns a reference to it; returning by
    // value copies the text out before that temporary ends. A text without the placeholder passes
    // through unchanged, so the same path serves every spot. The version is read at run time, so a
    // new build number needs no change to the expected texts.
    return str(s).replace(u"{version}"_s, app_version::numberAndBuild());
}

// Compares each spot in German and English only. Spanish and Italian are covered by the
// four-language cases and by the check over all table rows further down.
void expectSpots(const std::vector<Spot>& spots)
{
    // Both objects stay alive through the whole loop and are asked alternately. If the language
    // were kept in some shared state instead of in the object, the second constructor would switch
    // the first one too, and the German expectations would fail.
    const QvStrings de(AppLanguage::de);
    const QvStrings en(AppLanguage::en);
    for (const Spot& s : spots) {
        // Without the trace a failure would point at the same two lines for every spot, with
        // nothing to say which entry is meant. It ends with each pass of the loop.
        SCOPED_TRACE(s.name);
        // The outer parentheses are needed because a call binds tighter than the member-pointer
        // operator; s.get itself is resolved first. EXPECT rather than ASSERT lets the loop go on,
        // so one run reports every wrong spot.
        EXPECT_EQ((de.*s.get)(), spotText(s.de));
        EXPECT_EQ((en.*s.get)(), spotText(s.en));
    }
}

// Every row of this catalogue, read from the same tables the class is built from.
struct Row {
    // The label for the trace, made from the first argument of the table line.
    const char* name;
    // Taken from the same table line as the texts, so a row states which accessor must return
    // which four strings.
    Getter get;
    // Order: German, English, Spanish, Italian. The loops below use one index for this array and
    // for kAllLanguages, so both must keep the same order; index 1 is also used on its own as the
    // English reference.
    const char16_t* text[4];
};

// Turns each table line into one initializer of kRows. The comma at the end belongs to the macro
// because the lines follow one another without separators, and an initializer list accepts the
// last one. The macro takes exactly five arguments, so a line that lacks a language does not
// compile.
#define QV_TEXT(name, de, en, es, it) Row{#name, &QvStrings::name, {de, en, es, it}},
// The tables are included inside the braces, so with this definition of QV_TEXT they can
// contribute nothing but rows. Their total is asserted as 207 in the row test below: whoever adds
// or removes a line in one of the three tables must change that number as well.
const std::vector<Row> kRows{
#include "i18n/texts/chord_types.def"
#include "i18n/texts/dialogs.def"
#include "i18n/texts/help.def"
};
#undef QV_TEXT

} // namespace

// Comparison is exact, character by character, so signs that look alike still count. The English
// chordTypesSlash has the curved apostrophe in "chord’s", while harmonyWithNotesHint in the next
// test has the straight one in "bar's". Evening out one of them in the table breaks its spot.
TEST(CatalogueB, ChordTypesAndShortcutsSpots)
{
    // The braced list becomes a temporary vector that lives until expectSpots returns. Commas
    // inside a string literal do not separate macro arguments, so texts such as scBarMarkClick can
    // be passed as they are.
    expectSpots({
        SPOT(chordTypesDialogTitle,
             u"Unterstützte Akkord-Typen",
             u"Supported chord types"),
        SPOT(chordTypesSectionTriad,
             u"Dreiklang (Triade)",
             u"Triad"),
        SPOT(chordTypesSectionExtensions,
             u"Sext, 9, 11, 13",
             u"Sixth, 9th, 11th, 13th"),
        SPOT(chordTypesSectionSpecial,
             u"Sonderfälle",
             u"Special cases"),
        SPOT(chordTypesRootNatural,
             u"Naturton + ♭/♯ (international)",
             u"Natural note + ♭/♯ (international)"),
        SPOT(chordTypesRootDash,
             u"–",
             u"–"),
        SPOT(chordTypesRootGerman,
             u"Deutsch: H = B, Hb = B♭ (auto-konvertiert)",
             u"German notation: H = B, Hb = B♭ (auto-converted)"),
        SPOT(chordTypesTriadAug,
             u"Übermäßig",
             u"Augmented"),
        SPOT(chordTypesTriadSus,
             u"Suspended (Sekund- bzw. Quart-Vorhalt)",
             u"Suspended (second or fourth)"),
        SPOT(chordTypesDom7,
             u"Dominant-Sept (mit ♭7)",
             u"Dominant 7 (with ♭7)"),
        SPOT(chordTypesMinMaj7Long,
             u"– (Lang-/Mischformen)",
             u"– (long / mixed forms)"),
        SPOT(chordTypesDim7,
             u"Verminderte Sept (♭♭7)",
             u"Diminished 7 (♭♭7)"),
        SPOT(chordTypesHalfDim,
             u"Halb-Vermindert (m7♭5)",
             u"Half-diminished (m7♭5)"),
        SPOT(chordTypesAug7,
             u"7♯5",
             u"7♯5"),
        SPOT(chordTypesAlt11_13,
             u"– (auch in Kombination: C7♭9♯11)",
             u"– (also combined: C7♭9♯11)"),
        SPOT(chordTypesAdd9,
             u"Mit Sekunde/Non hinzugefügt",
             u"With added second/ninth"),
        SPOT(chordTypesSlashGerman,
             u"Deutsch im Bass-Teil ebenfalls erlaubt",
             u"German notation also allowed in bass part"),
        SPOT(chordTypesSlash,
             u"Rhythmus-Schrägstrich: zeigt die Dauer des Vorakkords",
             u"Rhythm slash: shows the previous chord’s duration"),
        SPOT(shortcutsTitle,
             u"Tastatur-Shortcuts",
             u"Keyboard shortcuts"),
        SPOT(shortcutsToolsToggleHint,
             u"Alle Tools mit dem Shortcut AN und AUS schalten",
             u"Switch all tools ON and OFF with the shortcut"),
        SPOT(shortcutsNoteInputHint,
             u"Beim Notensetzen. Schema in den Einstellungen wählbar.",
             u"When entering notes. Scheme selectable in settings."),
        SPOT(scNoten,
             u"Noten-Flyout",
             u"Note palette"),
        SPOT(scWdh,
             u"Wiederholungen-Flyout",
             u"Repeats palette"),
        SPOT(scScissors,
             u"Schere (Cut-Mode)",
             u"Cut mode (scissors)"),
        SPOT(scChordNotesMode,
             u"Akkord-Noten-Modus (eigene Noten aus)",
             u"Chord-notes mode (own notes hidden)"),
        SPOT(scMultiRest,
             u"Mehrtaktpause setzen / auflösen",
             u"Multi-bar rest: combine / split"),
        SPOT(scBarMarkClick,
             u"Takt markieren, weiterer Klick erweitert (auch rechte Maustaste)",
             u"Select bar, another click extends (right button too)"),
        SPOT(scNoteStepShorter,
             u"Notenwert kürzer",
             u"Shorter note value"),
        SPOT(scNoteStepLonger,
             u"Notenwert länger",
             u"Longer note value"),
        SPOT(scUndo,
             u"Rückgängig",
             u"Undo"),
        SPOT(scRedo,
             u"Wiederherstellen",
             u"Redo"),
        SPOT(scZoomIn,
             u"Größer zoomen",
             u"Zoom in"),
        SPOT(scZoom100,
             u"Ansicht 100 %",
             u"View 100 %"),
        SPOT(scTabNaechster,
             u"Nächster Reiter",
             u"Next tab"),
        SPOT(scTabSchliessen,
             u"Reiter schließen",
             u"Close tab"),
    });
}

// The German and English wording need not match in length. arrangementLinkDaCapo is "D.C., zurück
// zum Anfang" in German but just "D.C." in English, and arrangementLinkDalSegno likewise. Spelling
// out the English ones would break this test and the four-language cases.
TEST(CatalogueB, DialogSpots)
{
    // Chord names inside running text use plain letters here: harmonySeventhsHint has Bm7b5,
    // whereas chordTypesHalfDim in the test above has m7♭5 with the music sign. Both are compared
    // literally, so one notation cannot be swapped for the other without changing the expectation.
    expectSpots({
        SPOT(headerTitle,
             u"Song-Header",
             u"Song header"),
        SPOT(headerSongTitleHint,
             u"Erscheint oben in der Menüleiste.",
             u"Shown in the menubar at the top."),
        SPOT(headerComposerHint,
             u"Optional: leer lassen für unbekannt/Trad.",
             u"Optional: leave empty for unknown / traditional."),
        SPOT(headerTempoHint,
             u"Voreinstellung in bpm (20–400).",
             u"Preset in bpm (20–400)."),
        SPOT(headerPlayStyleHint,
             u"Steht im Druck über dem Tempo. Freier Text.",
             u"Printed above the tempo. Free text."),
        SPOT(headerFeelHint,
             u"Wie die Achtel gespielt werden. Erscheint als Notenwert-Gleichung im Druck.",
             u"How the eighths are played. Printed as a note-value equation."),
        SPOT(headerFeelSwing,
             u"Swing (ternär)",
             u"Swing (triplet)"),
        SPOT(headerClef,
             u"Schlüssel",
             u"Clef"),
        SPOT(headerClefBass,
             u"Bassschlüssel",
             u"Bass clef"),
        SPOT(headerKeyTooltip,
             u"Melodie bleibt, wo sie ist",
             u"The melody stays put"),
        SPOT(headerKeyLockedHint,
             u"Stimme eingestellt: die Tonart folgt ihr. Zu ändern im Transpositions-Menü.",
             u"A part is set: the key follows it. Change it in the Transpose menu."),
        SPOT(headerTimeSigHint,
             u"Wirkt auf den ganzen Song (Mid-Song-Wechsel: später).",
             u"Applies to the whole song (mid-song changes: later)."),
        SPOT(headerVoiceHint,
             u"Für dieses Instrument ist das Blatt geschrieben. Ändern im Transpositions-Menü.",
             u"The instrument this sheet is written for. Change it in the Transpose menu."),
        SPOT(headerTransposeHint,
             u"Verschiebt Melodie und Akkorde, in Halbtönen. Die Stimme bleibt, wie sie ist.",
             u"Moves melody and chords, in semitones. The part stays as it is."),
        SPOT(harmonyNoNotes,
             u"Noch nichts da, woraus sich etwas ableiten ließe. Schreib ein paar Töne oder setz Akkorde, dann sage ich dir, wonach das klingt.",
             u"Nothing to work with yet. Write a few notes or set some chords, and I will tell you what it sounds like."),
        SPOT(harmonyDoubtNoDominant,
             u"Es kommt kein Septakkord auf der fünften Stufe vor (etwa G7 in C-Dur). Der wäre der schärfste Hinweis, er gehört zu genau einer Tonart.",
             u"There is no seventh chord on the fifth degree (such as G7 in C major). That would be the sharpest pointer: it belongs to exactly one key."),
        SPOT(harmonyNoChordSuggestions,
             u"Für Akkord-Vorschläge braucht es Melodie-Töne in den Takten. Aus Akkorden allein lassen sich keine Akkorde ableiten.",
             u"Chord suggestions need melody notes in the bars. Chords alone cannot suggest chords."),
        SPOT(harmonyPercentLegend,
             u"Die Prozentzahl sagt, wie gut der Akkord zu den Tönen des Takts passt. 100 % heißt: alle Töne gehören zu diesem Akkord.",
             u"The percentage says how well the chord fits the notes of the bar. 100 % means every note belongs to that chord."),
        SPOT(harmonyWithNotesHint,
             u"Beim Vorhören klingen die eigenen Noten des Takts mit. So hörst du, ob der Akkord zur Melodie passt.",
             u"Preview plays the bar's own notes along with the chord, so you can hear whether the chord fits the melody."),
        SPOT(harmonySeventhsHint,
             u"Schlägt Vierklänge der Tonart vor: Cmaj7, Dm7, Em7, Fmaj7, G7, Am7 und Bm7b5 in C-Dur. Die Septime zählt bei der Bewertung als Akkordton.",
             u"Suggests the seventh chords of the key: Cmaj7, Dm7, Em7, Fmaj7, G7, Am7 and Bm7b5 in C major. The seventh counts as a chord tone in the rating."),
        SPOT(harmonySkippedTip,
             u"Warum fehlen Takte?",
             u"Why are bars missing?"),
        SPOT(harmonyFillEmptyHint,
             u"Setzt den Vorschlag in jeden Takt, der eigene Noten, aber noch keinen Akkord hat. Vorhandene Akkorde bleiben.",
             u"Puts the suggestion into every bar that has notes of your own but no chord yet. Existing chords stay."),
        SPOT(harmonyApply,
             u"In den Song übernehmen",
             u"Apply to song"),
        SPOT(harmonyWillWriteNothing,
             u"Bisher würde nichts geschrieben. Bis du übernimmst, bleibt der Song unverändert.",
             u"Nothing would be written yet. Until you apply, the song stays as it is."),
        SPOT(harmonyPreviewTip,
             u"Takt vorhören, ohne etwas zu setzen. Steht noch kein Akkord im Takt, klingt der Vorschlag.",
             u"Hear this bar without setting anything. With no chord in the bar yet, the suggestion is played."),
        SPOT(harmonyClearTip,
             u"Akkord zurücknehmen: der Takt bleibt leer und klingt nur mit seinen eigenen Noten",
             u"Remove the chord: the bar stays empty and sounds with its own notes only"),
        SPOT(arrangementTitle,
             u"Arrangement prüfen",
             u"Check arrangement"),
        SPOT(arrangementLinkSkipped,
             u"übersprungen",
             u"skipped"),
        SPOT(arrangementLinkToCoda,
             u"zur Coda",
             u"to coda"),
        SPOT(arrangementLinkDalSegno,
             u"D.S., zurück zum Segno",
             u"D.S."),
        SPOT(arrangementLinkDaCapo,
             u"D.C., zurück zum Anfang",
             u"D.C."),
        SPOT(askTitleOnNewSongLabel,
             u"Songtitel abfragen beim Start und bei neuem Song",
             u"Ask for song title at startup and for a new song"),
        SPOT(reverbRoomSize,
             u"Raumgröße",
             u"Room Size"),
        SPOT(reverbDamping,
             u"Dämpfung",
             u"Damping"),
        SPOT(reverbClose,
             u"Schließen",
             u"Close"),
        SPOT(startViewDialogTitle,
             u"Womit möchtest du starten?",
             u"How would you like to start?"),
        SPOT(startViewDontAskAgain,
             u"Nicht mehr anzeigen. Auswahl später unter Einstellungen → Allgemein → Dateien & Start.",
             u"Don't show again. You can choose later under Settings → General → Files & startup."),
        SPOT(startViewLastUsedHint,
             u"Nichts umstellen, alles bleibt wie beim Beenden",
             u"Change nothing, keep everything as you left it"),
    });
}

// Two of these spots, updateUpToDate and updateInstalled, carry the {version} placeholder. The
// others are compared as typed, spotText finding nothing to replace in them.
TEST(CatalogueB, HelpTutorialUpdateAboutSpots)
{
    // In the tutorial bodies two line breaks separate paragraphs and a single one separates list
    // entries. The list of tools in tutSongToolbarBody relies on this: a later test splits the
    // text at exactly these breaks.
    expectSpots({
        SPOT(aboutTagline,
             u"Lead-Sheet-Maker für Musiker",
             u"Lead sheet maker for musicians"),
        SPOT(aboutFontsBody,
             u"Verwendete Schriften unter der SIL Open Font License 1.1: Bravura & Petaluma (Steinberg), IBM Plex (IBM), Sebastian, Edwin.",
             u"Fonts used under the SIL Open Font License 1.1: Bravura & Petaluma (Steinberg), IBM Plex (IBM), Sebastian, Edwin."),
        SPOT(aboutLicensesButton,
             u"Paket-Lizenzen…",
             u"Package licenses…"),
        SPOT(helpNoTextYet,
             u"Zu diesem Punkt steht noch kein Text in der Hilfe-Datei.",
             u"There is no text for this entry in the help file yet."),
        SPOT(helpFileNotFound,
             u"Hilfe-Datei nicht gefunden",
             u"Help file not found"),
        SPOT(helpDragHint,
             u"Zieh mich…",
             u"Drag me…"),
        SPOT(tutorialBack,
             u"Zurück",
             u"Back"),
        SPOT(tutWelcomeTitle,
             u"Willkommen bei Varnel Pro",
             u"Welcome to Varnel Pro"),
        SPOT(tutMenuBarBody,
             u"Takte einfügen, löschen, aus- und einblenden. Dafür zuerst die Takte im Blatt markieren, sonst sind die Einträge grau.\n\nNur eine Zeile am Ende einfügen geht ohne Markierung.",
             u"Insert, delete, hide and show bars. Select the bars on the sheet first, otherwise the entries are grey.\n\nOnly adding a line at the end works without a selection."),
        SPOT(tutBarBody,
             u"Ein Takt hat zwei Zonen: oben Balken und Akkord, darunter die Noten.\n\nAkkorde entstehen durch Ziehen oder Klicken im gestrichelten Rahmen.\n\nÜber dem Notensystem zeigt eine graue Vorschau-Note, wo die Note landet, ein Klick setzt sie. Grün heißt: passt zum Akkord.\n\nDie rechte Maustaste öffnet in jeder Zone ihr eigenes Menü.",
             u"A bar has two zones: chord bar and chord on top, notes below.\n\nChords are created by dragging or clicking in the dashed frame.\n\nOver the staff, a grey preview note shows where the note will land; a click sets it. Green means it fits the chord.\n\nThe right mouse button opens a menu of its own in each zone."),
        SPOT(tutHeaderBody,
             u"Ein Klick auf den Kopf des Blattes öffnet die Kopfdaten: Titel, Komponist, Stil und Feel, Tempo, Taktart und Tonart.\n\nDie Tonart ändert dort nur die Vorzeichnung, die Melodie bleibt, wo sie ist.",
             u"A click on the head of the sheet opens the header data: title, composer, style and feel, tempo, time signature and key.\n\nThe key there only changes the key signature; the melody stays where it is."),
        SPOT(tutSongToolbarBody,
             u"Die Werkzeuge für Song und Arrangement:\n\nLyrics\nNoten\nKompass\nWiederholungen\nAbschnitte\nVolta\nSprungmarken\nTaktart\nSchere\nFreier Text\n\nLinks an jedem Werkzeug steht sein Kürzel.",
             u"The tools for song and arrangement:\n\nLyrics\nNotes\nCompass\nRepeats\nSections\nVolta\nJump marks\nTime signature\nScissors\nFree text\n\nEach tool shows its shortcut on its left side."),
        SPOT(tutLayoutBody,
             u"Wie viele Takte in einer Zeile stehen.\n\nIn welchem Raster Noten und Balken einrasten.\n\nWie groß das Blatt erscheint.\n\nRechts Tempo, Metronom und Vorzähler für die Wiedergabe.",
             u"How many bars fit in a line.\n\nWhich grid notes and chord bars snap to.\n\nHow large the sheet appears.\n\nOn the right: tempo, metronome and count-in for playback."),
        SPOT(tutDisplayBody,
             u"So sieht das Blatt aus.\n\nModus A zeigt Akkorde, auf Wunsch mit Rhythmus-Noten.\n\nModus B zeigt ein Notensystem.\n\nDazu Slashes und die Vorzeichen-Anzeige.\n\nDas gilt für den ganzen Song und lässt sich pro Takt mit der rechten Maustaste überschreiben.",
             u"This is how the sheet looks.\n\nMode A shows chords, optionally with rhythm notes.\n\nMode B shows a staff.\n\nPlus slashes and the accidentals display.\n\nIt applies to the whole song and can be overridden per bar with the right mouse button."),
        SPOT(tutMidiBody,
             u"Ein MIDI-Keyboard spielt mit, gibt Noten Schritt für Schritt ein oder nimmt live auf. Das Gerät wählst du vorher in den Einstellungen unter Audio.\n\nDaneben die Klangauswahl für die Wiedergabe.\n\nDer Schalter rechts entscheidet, ob die Akkorde mitklingen.",
             u"A MIDI keyboard can play along, enter notes step by step or record live. Choose the device first in the settings under Audio.\n\nNext to it: the sound for playback.\n\nThe switch on the right decides whether the chords sound along."),
        SPOT(updateChecking,
             u"Suche nach Updates …",
             u"Checking for updates …"),
        SPOT(updateUpToDate,
             u"Varnel Pro {version} ist aktuell.",
             u"Varnel Pro {version} is up to date."),
        SPOT(updateNoInfo,
             u"Gerade sind keine Update-Informationen verfügbar.",
             u"No update information available right now."),
        SPOT(updateInstalled,
             u"Installiert ist {version}.",
             u"Installed: {version}."),
        SPOT(updateInstallHint,
             u"Varnel Pro wird beendet, das Update installiert und das Programm danach neu gestartet. Windows fragt dabei einmal nach Administratorrechten.",
             u"Varnel Pro will quit, install the update and restart. Windows will ask once for administrator permission."),
        SPOT(updateLater,
             u"Später",
             u"Later"),
        SPOT(updateVerifying,
             u"Signatur wird geprüft …",
             u"Checking signature …"),
        SPOT(updateVerifyFailed,
             u"Die geladene Datei trägt keine gültige Signatur von Varnel Pro und wird nicht gestartet.",
             u"The downloaded file does not carry a valid Varnel Pro signature and will not be started."),
        SPOT(updateCheckFailed,
             u"Die Suche nach Updates hat nicht geklappt. Bitte die Internetverbindung prüfen.",
             u"Could not check for updates. Please check your internet connection."),
        SPOT(updateRetry,
             u"Erneut versuchen",
             u"Try Again"),
    });
}

// Entries whose sharing of one literal between languages, or whose wording in one language, is
// easy to get wrong.
TEST(CatalogueB, AllFourLanguagesOfSharedAndSpecialEntries)
{
    // Differs from Spot in holding all four languages, in the order of kAllLanguages. It is local
    // to the test, like the other Case structs below, so the same name can be used again with
    // other members.
    struct Case {
        const char* name;
        Getter get;
        const char16_t* text[4];
    };
// As with SPOT, the label and the accessor come from one argument. Because the macro demands all
// four texts, a forgotten language is a build error and cannot leave an empty slot in the array.
// It stays defined only for the list that follows.
#define ALL4(name, de, en, es, it) Case{#name, &QvStrings::name, {de, en, es, it}}
    // Entries with equal texts are listed as deliberately as those that differ: headerFeel is
    // "Feel" four times, and reverbMix differs in Spanish alone. A text shared by several
    // languages must still be written out here for each of them, so that changing it for one
    // language shows up.
    const Case cases[] = {
        ALL4(chordTypesRootDash, u"–", u"–", u"–", u"–"),
        ALL4(chordTypesAug7, u"7♯5", u"7♯5", u"7♯5", u"7♯5"),
        ALL4(scZoom100, u"Ansicht 100 %", u"View 100 %", u"Vista 100 %", u"Vista 100 %"),
        ALL4(scRedo, u"Wiederherstellen", u"Redo", u"Rehacer", u"Ripristina"),
        ALL4(headerFeel, u"Feel", u"Feel", u"Feel", u"Feel"),
        ALL4(headerFeelSwing, u"Swing (ternär)", u"Swing (triplet)", u"Swing (ternario)", u"Swing (ternario)"),
        ALL4(headerVoice, u"Stimme", u"Part", u"Parte", u"Parte"),
        ALL4(headerTempoHint, u"Voreinstellung in bpm (20–400).", u"Preset in bpm (20–400).",
             u"Preset en bpm (20–400).", u"Valore standard in bpm (20–400)."),
        ALL4(reverbTitle, u"Room Reverb", u"Room Reverb", u"Room Reverb", u"Riverbero (Room)"),
        ALL4(reverbMix, u"Mix (Dry/Wet)", u"Mix (Dry/Wet)", u"Mezcla (Dry/Wet)", u"Mix (Dry/Wet)"),
        ALL4(arrangementLinkDaCapo, u"D.C., zurück zum Anfang", u"D.C.", u"D.C.", u"D.C."),
        ALL4(arrangementLinkDalSegno, u"D.S., zurück zum Segno", u"D.S.", u"D.S.", u"D.S."),
        ALL4(arrangementLinkStart, u"Anfang", u"start", u"inicio", u"inizio"),
        ALL4(arrangementLinkRepeat, u"Wiederholung", u"repeat", u"repetición", u"ripetizione"),
        ALL4(reverbClose, u"Schließen", u"Close", u"Cerrar", u"Chiudi"),
        ALL4(startViewDontAskAgain,
             u"Nicht mehr anzeigen. Auswahl später unter Einstellungen → Allgemein → Dateien & Start.",
             u"Don't show again. You can choose later under Settings → General → Files & startup.",
             u"No mostrar de nuevo. Puedes elegir después en Ajustes → General → Archivos e inicio.",
             u"Non mostrare più. Puoi scegliere dopo in Impostazioni → Generale → File e avvio."),
        ALL4(aboutVersionLabel, u"Version", u"Version", u"Versión", u"Versione"),
        ALL4(tutorialDone, u"Fertig", u"Done", u"Listo", u"Fine"),
        ALL4(updateNoInfo, u"Gerade sind keine Update-Informationen verfügbar.",
             u"No update information available right now.",
             u"Ahora mismo no hay información de actualizaciones disponible.",
             u"Al momento non sono disponibili informazioni sugli aggiornamenti."),
        ALL4(updateOpenDownloadPage, u"Download-Seite öffnen", u"Open Download Page", u"Abrir página de descarga",
             u"Apri pagina di download"),
        ALL4(updateInstallUnsupported,
             u"Auf diesem System kann Varnel Pro das Update nicht selbst installieren. Die neue Version gibt es auf der Download-Seite.",
             u"Varnel Pro cannot install the update by itself on this system. Get the new version from the download page.",
             u"En este sistema Varnel Pro no puede instalar la actualización por sí mismo. La nueva versión está en la página de descarga.",
             u"Su questo sistema Varnel Pro non può installare l'aggiornamento da solo. La nuova versione è nella pagina di download."),
        ALL4(chordTypesSlash, u"Rhythmus-Schrägstrich: zeigt die Dauer des Vorakkords",
             u"Rhythm slash: shows the previous chord’s duration",
             u"Barra rítmica: muestra la duración del acorde anterior",
             u"Barra ritmica: mostra la durata dell’accordo precedente"),
    };
#undef ALL4
    // These texts are compared through str, without replacing {version}, so an entry that names
    // the running version cannot be listed here. Such texts have a test of their own below.
    for (const Case& c : cases) {
        // The index selects the language and the expected text together. The bound is fixed at
        // four, matching the size of the text array, so a further language would need a larger
        // array, another macro argument and a new bound.
        for (int i = 0; i < 4; ++i) {
            // The trace is set in the inner loop because the failing line is the same for all
            // languages; it reads like "scRedo / " followed by the language name. Building a
            // std::string first is what makes the joining with + possible, since two plain
            // character pointers cannot be added.
            SCOPED_TRACE(std::string(c.name) + " / " + languageName(kAllLanguages[i]));
            // A fresh object is made for each comparison. It is a temporary, but the accessor
            // returns its QString by value, so the text does not depend on the object staying
            // alive.
            EXPECT_EQ((QvStrings(kAllLanguages[i]).*c.get)(), str(c.text[i]));
        }
    }
}

// Rows that continue the row above them begin with the dash and a blank; the lone dash is a row
// of its own.
TEST(CatalogueB, ContinuationRowsOfTheChordTypesList)
{
    // Runs over kAllLanguages directly, without an index, because the expectation is the same in
    // each language.
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        // The blank after the dash is part of the check. "– (long / mixed forms)" passes, while a
        // dash directly followed by the text, or a hyphen in its place, does not.
        EXPECT_TRUE(s.chordTypesAlt11_13().startsWith(u"– "));
        EXPECT_TRUE(s.chordTypesMinMaj7Long().startsWith(u"– "));
        // Equality and not startsWith, since nothing may follow the dash in this row. The en dash
        // is given by its code point, which leaves no doubt against the hyphen or the em dash,
        // which look much the same in an editor.
        EXPECT_EQ(s.chordTypesRootDash(), QString(QChar(0x2013)));
    }
}

// The words of the flow rows are written in lower case except in German, where they are nouns.
TEST(CatalogueB, FlowWordsStartLowerCaseOutsideGerman)
{
    // The two entries with "D.C." and "D.S." are left out on purpose of the rule: they are
    // abbreviations that begin with a capital letter in all four languages and would fail the
    // check for lower case.
    const Getter words[] = {&QvStrings::arrangementLinkStart, &QvStrings::arrangementLinkRepeat,
                            &QvStrings::arrangementLinkSkipped, &QvStrings::arrangementLinkToCoda};
    for (Getter get : words) {
        // German is missing from this list because its words follow another rule, checked after
        // the loop.
        for (AppLanguage lang : {AppLanguage::en, AppLanguage::es, AppLanguage::it}) {
            const QString w = (QvStrings(lang).*get)();
            // front must not be called on an empty string, so this has to be an ASSERT placed
            // before it. When it fails, it leaves the whole test, including the remaining words
            // and the German checks.
            ASSERT_FALSE(w.isEmpty());
            // Only the first character is examined, so a capital later in the text would not
            // matter. The text is streamed because the failure message would otherwise show just a
            // false condition.
            EXPECT_TRUE(w.front().isLower()) << utf8(w);
        }
    }
    // Only these two are nouns in German ("Anfang", "Wiederholung"). The other two words of the
    // list, "übersprungen" and "zur Coda", begin in lower case in German too and must not be added
    // here.
    EXPECT_TRUE(QvStrings(AppLanguage::de).arrangementLinkStart().front().isUpper());
    EXPECT_TRUE(QvStrings(AppLanguage::de).arrangementLinkRepeat().front().isUpper());
}

// Looks for one phrase per language instead of the whole text, so the rest of the sentence can be
// reworded. The German and English texts are also compared in full in the dialog spots, so there a
// rewording needs a change in both places.
TEST(CatalogueB, ProgramSpeaksInTheFirstPersonWhenThereIsNothingToAnalyse)
{
    // contains is sensitive to case, and the phrase stands in the middle of the sentence. Moving
    // it to the start of a sentence, with a capital letter in German, Spanish or Italian, would
    // therefore fail.
    EXPECT_TRUE(QvStrings(AppLanguage::en).harmonyNoNotes().contains(u"I will tell you"));
    EXPECT_TRUE(QvStrings(AppLanguage::de).harmonyNoNotes().contains(u"sage ich dir"));
    EXPECT_TRUE(QvStrings(AppLanguage::es).harmonyNoNotes().contains(u"te diré"));
    EXPECT_TRUE(QvStrings(AppLanguage::it).harmonyNoNotes().contains(u"ti dirò"));
}

// Ties the texts to app_version instead of to a typed number, so it holds for every build. It asks
// only whether the name and the version occur; the exact wording around them is checked by the
// next test.
TEST(CatalogueB, ProductNameAndRunningVersionInUpdateTexts)
{
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        // The braced list is an initializer list of QString whose elements last as long as the
        // loop, so binding them by reference is valid. The offending text is streamed, as the four
        // share one line and nothing else would tell them apart.
        for (const QString& t : {s.updateUpToDate(), s.updateVerifyFailed(), s.updateInstallHint(), s.tutWelcomeTitle()})
            EXPECT_TRUE(t.contains(u"Varnel Pro")) << utf8(t);
        // updateInstalled is in this list but not in the one above: it names the version without
        // the product, as in "Installed: " followed by the number.
        for (const QString& t : {s.updateUpToDate(), s.updateInstalled()})
            EXPECT_TRUE(t.contains(app_version::numberAndBuild())) << utf8(t);
        // Without a usable manifest nothing is known about being up to date.
        EXPECT_FALSE(s.updateNoInfo().contains(app_version::number())) << utf8(s.updateNoInfo());
        // The two outcomes must also differ as texts, so that a reader can tell a failed lookup of
        // the manifest from the news that the program is current.
        EXPECT_NE(s.updateNoInfo(), s.updateUpToDate());
    }
}

// The two update texts that name the running version are composed around it, not kept in the
// table: each language's whole text, as the table held it.
TEST(CatalogueB, UpdateTextsComposedAroundTheRunningVersion)
{
    // Holds QString templates rather than character pointers because arg, which fills in the
    // version, is a member of QString. Each %1 marks the place of the version.
    struct Case {
        AppLanguage lang;
        QString upToDate;
        QString installed;
    };
    // The position of %1 belongs to the language and is part of the check. The two German and
    // English texts also appear as spots with {version}, so changing their wording means changing
    // both tests.
    const Case cases[] = {
        {AppLanguage::de, u"Varnel Pro %1 ist aktuell."_s, u"Installiert ist %1."_s},
        {AppLanguage::en, u"Varnel Pro %1 is up to date."_s, u"Installed: %1."_s},
        {AppLanguage::es, u"Varnel Pro %1 está actualizado."_s, u"Instalada: %1."_s},
        {AppLanguage::it, u"Varnel Pro %1 è aggiornato."_s, u"Installata: %1."_s},
    };
    for (const Case& c : cases) {
        const QvStrings s(c.lang);
        // arg returns a new string and leaves the template as it is, so it works on the const
        // case. With a version text X, the Italian entry becomes "Varnel Pro X è aggiornato." and
        // must equal the composed text completely, including the full stop.
        EXPECT_EQ(s.updateUpToDate(), c.upToDate.arg(app_version::numberAndBuild())) << languageName(c.lang);
        EXPECT_EQ(s.updateInstalled(), c.installed.arg(app_version::numberAndBuild())) << languageName(c.lang);
    }
}

// The body lists the ten tools one per line, between an opening and a closing paragraph.
TEST(CatalogueB, SongToolbarBodyListsTheTenToolsInOrder)
{
    // One list per language, in the order of kAllLanguages, since the loop below uses the same
    // index for both. The order inside each list is checked too, so moving a tool means moving it
    // in all four.
    const QStringList expected[] = {
        {u"Lyrics"_s, u"Noten"_s, u"Kompass"_s, u"Wiederholungen"_s, u"Abschnitte"_s, u"Volta"_s,
         u"Sprungmarken"_s, u"Taktart"_s, u"Schere"_s, u"Freier Text"_s},
        {u"Lyrics"_s, u"Notes"_s, u"Compass"_s, u"Repeats"_s, u"Sections"_s, u"Volta"_s, u"Jump marks"_s,
         u"Time signature"_s, u"Scissors"_s, u"Free text"_s},
        {u"Letra"_s, u"Notas"_s, u"Brújula"_s, u"Repeticiones"_s, u"Secciones"_s, u"Volta"_s,
         u"Marcas de salto"_s, u"Compás"_s, u"Tijera"_s, u"Texto libre"_s},
        {u"Testo"_s, u"Note"_s, u"Bussola"_s, u"Ripetizioni"_s, u"Sezioni"_s, u"Volta"_s, u"Segni di salto"_s,
         u"Tempo in chiave"_s, u"Forbici"_s, u"Testo libero"_s},
    };
    for (int i = 0; i < 4; ++i) {
        // Splitting at a double line break leaves the single breaks between the tools untouched.
        // The parts are the opening paragraph at index 0, the tools at index 1 and the closing
        // paragraph at index 2.
        const QStringList paragraphs = QvStrings(kAllLanguages[i]).tutSongToolbarBody().split(u"\n\n"_s);
        // Must come before the access to paragraphs[1], which needs at least two parts. A blank
        // line slipped in between two tools would give four parts and is reported here, with the
        // language; the test then stops, leaving the later languages unchecked.
        ASSERT_EQ(paragraphs.size(), 3) << languageName(kAllLanguages[i]);
        // Comparing whole lists checks number, order and spelling at once. A stray blank at the
        // end of a line would also show, because split does not trim its parts.
        EXPECT_EQ(paragraphs[1].split(u'\n'), expected[i]) << languageName(kAllLanguages[i]);
    }
}

// Each accessor hands out its own row, in every language; and the literals keep the characters
// and the layout that every language of a row shares: line breaks, music signs, arrows, dashes,
// the ellipsis of labels that open a window, the per-cent sign, the product name.
TEST(CatalogueB, EveryRowIsCompleteAndConsistentAcrossLanguages)
{
    // Less the two update texts that name the running version, composed around it.
    ASSERT_EQ(kRows.size(), 207u);
    // Marks whose number must be the same in every translation of a row. A translator cannot add a
    // dash, an arrow or a line break in one language only; the sentence has to be worded around
    // it, or the other languages changed as well.
    const QString shared[] = {u"\n"_s, u"♭"_s, u"♯"_s, u"→"_s, u"–"_s, u"…"_s, u"%"_s, u"Varnel Pro"_s};
    // Visits 207 rows in 4 languages, which is 828 texts, each compared for 8 shared pieces. The
    // checks inside are EXPECTs, so one run lists all rows that need attention.
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        for (int i = 0; i < 4; ++i) {
            const QString t = QString::fromUtf16(r.text[i]);
            // The accessor and the expected text stem from the same table line, so this fails when
            // an accessor returns another row's text or when the languages are picked in a
            // different order than the table has them.
            EXPECT_EQ((QvStrings(kAllLanguages[i]).*r.get)(), t);
            EXPECT_FALSE(t.isEmpty());
            // trimmed removes white space at both ends, line breaks included, so this also finds a
            // body that ends in an empty line.
            EXPECT_EQ(t, t.trimmed()) << utf8(t);
            // Three full stops in a row would escape the count of "…" below, which knows only the
            // single character. Forbidding them makes that count reliable.
            EXPECT_FALSE(t.contains(u"...")) << utf8(t);
            // Forbids just the straight double quote. Apostrophes, straight or curved, are not
            // affected.
            EXPECT_FALSE(t.contains(u'"')) << utf8(t);
            EXPECT_FALSE(t.contains(u"  ")) << utf8(t);
            // English is the reference for the counts, so on the pass for English itself the
            // comparison below is trivially true. A wrong count in the English text appears as a
            // failure of the other three languages.
            const QString en = QString::fromUtf16(r.text[1]);
            // Counts occurrences, not positions, so word order may differ freely. For example,
            // startViewDontAskAgain has two arrows in each of its four texts, and chordTypesDim7
            // has two ♭ signs in German and English; a language with a single one would fail.
            for (const QString& piece : shared)
                EXPECT_EQ(t.count(piece), en.count(piece)) << utf8(piece) << " in " << utf8(t);
        }
    }
}

// Step titles joined from tool-bar and print-view labels follow the object's language.
TEST(CatalogueB, TutorialTitlesJoinedFromToolBarLabels)
{
    // The three titles are compared as complete strings, separators included, so the commas and
    // middle dots that join the labels are fixed here as well.
    struct Case {
        AppLanguage lang;
        const char16_t* pdf;
        const char16_t* layout;
        const char16_t* midi;
    };
    // The labels keep the form they have on the tool bar, even where it is shortened, as with
    // "Battute x riga" and "Cont. iniz." in Italian. When such a label changes, the title built
    // from it changes too, and the expectation here has to follow.
    const Case cases[] = {
        {AppLanguage::de, u"Kompakt, PDF", u"Takte/Zeile, Raster, Zoom, Tempo · Metronom · Vorzähler",
         u"MIDI-Input, Instrument, Audio On/Off"},
        {AppLanguage::en, u"Compact, PDF", u"Bars/line, Grid, Zoom, Tempo · Metronome · Count-in",
         u"MIDI Input, Instrument, Audio On/Off"},
        {AppLanguage::es, u"Compacta, PDF", u"Compases/línea, Rejilla, Zoom, Tempo · Metrónomo · Cuenta atrás",
         u"Entrada MIDI, Instrumento, Audio sí/no"},
        {AppLanguage::it, u"Compatta, PDF", u"Battute x riga, Griglia, Zoom, Tempo · Metronomo · Cont. iniz.",
         u"Ingresso MIDI, Strumento, Audio sì/no"},
    };
    for (const Case& c : cases) {
        // One object per language serves all three titles, so a part taken from a different
        // language than the object's would show up as a mixed title.
        const QvStrings s(c.lang);
        SCOPED_TRACE(languageName(c.lang));
        EXPECT_EQ(s.tutPdfTitle(), str(c.pdf));
        EXPECT_EQ(s.tutLayoutTitle(), str(c.layout));
        EXPECT_EQ(s.tutMidiTitle(), str(c.midi));
    }
}

// Texts that came after the first catalogue, read as a native speaker writes them: the Enter key is
// "Enter" in Italian as in every other Italian text, German says which bars cannot be cut, and the
// fonts line credits only the fonts that ship.
TEST(CatalogueB, LaterTextsReadAsANativeSpeakerWritesThem)
{
    // Each entry gives a label, a function that fetches the text and then the German, English,
    // Spanish and Italian wording. Neighbouring literals are joined before the suffix applies, so
    // where a text is broken over two source lines the blank between the words must stand at the
    // end of the first piece. The fonts line uses "&" in German and English but "y" and "e" in the
    // other two; that sign is not among the shared marks, so the row check allows it.
    expectRows({
        {"nothingToDeleteAtCursor", [](const QvStrings& s) { return s.nothingToDeleteAtCursor(); },
         u"Am Cursor gibt es nichts zu löschen: erst eine Note mit Enter auf ihrer Tonhöhe auswählen, dann "
         u"löschen."_s,
         u"Nothing to delete at the cursor: first select a note with Enter at its pitch, then delete it."_s,
         u"No hay nada que borrar en el cursor: primero selecciona una nota con Enter en su altura y luego "
         u"bórrala."_s,
         u"Al cursore non c'è nulla da cancellare: prima seleziona una nota con Enter sulla sua altezza, poi "
         u"cancellala."_s},
        {"songKeepsOneBar", [](const QvStrings& s) { return s.songKeepsOneBar(); },
         u"Ein Song behält mindestens einen Takt: Es lassen sich nicht alle Takte ausschneiden."_s,
         u"A song keeps at least one bar: not every bar can be cut."_s,
         u"Una canción conserva al menos un compás: no se pueden cortar todos."_s,
         u"Un brano conserva almeno una battuta: non si possono tagliare tutte."_s},
        {"aboutFontsBody", [](const QvStrings& s) { return s.aboutFontsBody(); },
         u"Verwendete Schriften unter der SIL Open Font License 1.1: Bravura & Petaluma (Steinberg), IBM Plex (IBM), "
         u"Sebastian, Edwin."_s,
         u"Fonts used under the SIL Open Font License 1.1: Bravura & Petaluma (Steinberg), IBM Plex (IBM), "
         u"Sebastian, Edwin."_s,
         u"Fuentes usadas bajo la SIL Open Font License 1.1: Bravura y Petaluma (Steinberg), IBM Plex (IBM), "
         u"Sebastian, Edwin."_s,
         u"Caratteri usati con la SIL Open Font License 1.1: Bravura e Petaluma (Steinberg), IBM Plex (IBM), "
         u"Sebastian, Edwin."_s},
    });
}

// The Enter key has one name in the Italian texts: "Enter", never "Invio".
TEST(CatalogueB, ItalianNamesTheEnterKeyEnterEverywhere)
{
    // Goes through the list of fixed texts that QvStrings itself provides, not through kRows, so
    // the search does not depend on which tables this program includes above.
    for (const QvFixedText& t : QvStrings::fixedTexts()) {
        const QString it = QString::fromUtf16(t.it);
        // The search is sensitive to case: it finds the key name with its capital letter, but not
        // "invio" in lower case. The accessor's name comes first in the message, as the text alone
        // would not tell where to change it.
        EXPECT_FALSE(it.contains(u"Invio"_s)) << t.accessor << ": " << it.toStdString();
    }
}

}  // namespace catalogue_b_test
#undef SPOT
#undef QV_TEXT
#undef ALL4
