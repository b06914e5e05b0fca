// Bar menu labels, refusals, delete labels, volta and time-signature messages, harmony sentences and
// arrangement texts.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "i18n/qv_strings.h"
#include "i18n/text_checks.h"
#include "model/arrangement_check.h"
#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/song_lines.h"
#include "model/marker_kind.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace editing_texts_test {

using namespace Qt::StringLiterals;

namespace {

// Each row holds a name, a lambda that asks one QvStrings for a label, and the expected text in
// German, English, Spanish and Italian, in that order. With a count of 1 the delete, hide and
// overwrite labels drop the number altogether ("Takt löschen"), while 0 behaves like a plural and
// shows its digit ("0 Takte löschen"). The multi-rest label is the exception: it has no singular,
// so 1 still yields "1 Takte als Mehrtaktpause". That matches the refusal tested further down,
// which asks for at least two bars.
TEST(EditingTexts, BarMenuLabelsUseTheSingularOnlyForOne)
{
    // The singular and the plural are separate wordings, so a change to one verb has to be made in
    // both and in four languages. For overwriting, for instance, both "Takt mit Kopie
    // überschreiben" and "4 Takte mit Kopie überschreiben" are pinned.
    expectRows({
        {"delete 1", [](const QvStrings& s) { return s.barOpDeleteAction(1); }, u"Takt löschen"_s,
         u"Delete bar"_s, u"Eliminar compás"_s, u"Elimina battuta"_s},
        {"delete 2", [](const QvStrings& s) { return s.barOpDeleteAction(2); }, u"2 Takte löschen"_s,
         u"Delete 2 bars"_s, u"Eliminar 2 compases"_s, u"Elimina 2 battute"_s},
        {"delete 0", [](const QvStrings& s) { return s.barOpDeleteAction(0); }, u"0 Takte löschen"_s,
         u"Delete 0 bars"_s, u"Eliminar 0 compases"_s, u"Elimina 0 battute"_s},
        {"copy 12", [](const QvStrings& s) { return s.barOpCopyAction(12); }, u"12 Takte kopieren"_s,
         u"Copy 12 bars"_s, u"Copiar 12 compases"_s, u"Copia 12 battute"_s},
        {"hide 1", [](const QvStrings& s) { return s.barOpHideAction(1); }, u"Takt ausblenden"_s, u"Hide bar"_s,
         u"Ocultar compás"_s, u"Nascondi battuta"_s},
        {"show 3", [](const QvStrings& s) { return s.barOpShowAction(3); }, u"3 Takte einblenden"_s,
         u"Show 3 bars"_s, u"Mostrar 3 compases"_s, u"Mostra 3 battute"_s},
        {"overwrite 1", [](const QvStrings& s) { return s.barOpPasteOverwriteAction(1); },
         u"Takt mit Kopie überschreiben"_s, u"Overwrite bar with copy"_s, u"Sobrescribir compás con la copia"_s,
         u"Sovrascrivi battuta con la copia"_s},
        {"overwrite 4", [](const QvStrings& s) { return s.barOpPasteOverwriteAction(4); },
         u"4 Takte mit Kopie überschreiben"_s, u"Overwrite 4 bars with copy"_s,
         u"Sobrescribir 4 compases con la copia"_s, u"Sovrascrivi 4 battute con la copia"_s},
        {"multi-rest 1", [](const QvStrings& s) { return s.barOpMultiRestAction(1); },
         u"1 Takte als Mehrtaktpause"_s, u"Combine 1 bars as multi-bar rest"_s,
         u"Unir 1 compases como silencio multicompás"_s, u"Unisci 1 battute come pausa multipla"_s},
    });
}

// Only a count of exactly 1 takes the singular; any other count keeps its plain digits.
TEST(EditingTexts, CountsOtherThanOneTakeThePluralWithPlainDigits)
{
    // The two counts probe formatting, not only grammar. -1 must keep its minus sign and still
    // take the plural, so a test on the absolute value would fail here. 1000 must come out as
    // "1000" in all four languages: formatting through a German locale with digit grouping would
    // give "1.000" and break the row.
    expectRows({
        {"delete -1", [](const QvStrings& s) { return s.barOpDeleteAction(-1); }, u"-1 Takte löschen"_s,
         u"Delete -1 bars"_s, u"Eliminar -1 compases"_s, u"Elimina -1 battute"_s},
        {"cleared 1000", [](const QvStrings& s) { return s.harmonyPartCleared(1000); },
         u"1000 Takte werden geleert"_s, u"1000 bars are cleared"_s, u"1000 compases se vacían"_s,
         u"1000 battute vengono svuotate"_s},
    });
}

// The wording is pinned for three of the reasons only; the loop below the rows covers the others,
// and checks no more than that their texts differ from each other. A changed wording for a reason
// without a row therefore passes unnoticed as long as it stays unique within its language.
TEST(EditingTexts, MultiRestRefusals)
{
    expectRows({
        {"tooShort", [](const QvStrings& s) { return s.labelForMultiRestBlock(MultiRestBlock::tooShort); },
         u"Dafür müssen mindestens zwei Takte markiert sein."_s, u"Select at least two bars for a multi-bar rest."_s,
         u"Selecciona al menos dos compases."_s, u"Seleziona almeno due battute."_s},
        // Lyrics never block a multi-bar rest: the text names only what does.
        {"notBlank", [](const QvStrings& s) { return s.labelForMultiRestBlock(MultiRestBlock::notBlank); },
         u"Nur leere Takte lassen sich zusammenfassen: einer der markierten trägt Noten oder einen Akkord."_s,
         u"Only empty bars can be combined: one of the selected bars has notes or a chord."_s,
         u"Solo se pueden unir compases vacíos: uno tiene notas o un acorde."_s,
         u"Si possono unire solo battute vuote: una ha note o un accordo."_s},
        {"volta", [](const QvStrings& s) { return s.labelForMultiRestBlock(MultiRestBlock::volta); },
         u"Über der Strecke läuft eine Endungs-Klammer."_s, u"A volta bracket spans the range."_s,
         u"Una casilla de repetición abarca el rango."_s, u"Un finale alternativo copre l'intervallo."_s},
    });
    // Every reason has its own text in every language.
    for (AppLanguage lang : kAllLanguages) {
        // A fresh QvStrings per language keeps the comparison inside one language. The same text
        // in two languages would not count as a clash.
        const QvStrings s(lang);
        // The set drops equal strings, so its final size is the number of different texts. Two
        // reasons that share a text, or two that both come back empty, make it smaller than the
        // number of reasons visited.
        std::set<QString> seen;
        // The loop casts plain numbers to the enum, so it depends on the values running without
        // gaps from 0 up to volta, with volta last. A reason added after volta would not be
        // visited, and the test would go on passing without it.
        for (int v = 0; v <= static_cast<int>(MultiRestBlock::volta); ++v)
            seen.insert(s.labelForMultiRestBlock(static_cast<MultiRestBlock>(v)));
        // Twelve is the number of values from 0 to volta, both included. A reason inserted before
        // volta makes the loop visit thirteen, and this number has to rise with it. If two of
        // twelve reasons shared a text, the size would be 11, and the message would tell in which
        // language.
        EXPECT_EQ(seen.size(), 12u) << languageName(lang);
    }
}

// These refusals are short phrases without a final full stop, unlike the multi-bar rest refusals,
// which are whole sentences with one. The comparison includes the punctuation, so adding a stop to
// either text fails the row.
TEST(EditingTexts, BarRepeatRefusals)
{
    expectRows({
        {"firstBar", [](const QvStrings& s) { return s.labelForBarRepeatBlock(BarRepeatBlock::firstBar); },
         u"Der erste Takt kann nichts wiederholen"_s, u"The first bar has nothing to repeat"_s,
         u"El primer compás no tiene nada que repetir"_s, u"La prima battuta non ha nulla da ripetere"_s},
        {"inMultiRest", [](const QvStrings& s) { return s.labelForBarRepeatBlock(BarRepeatBlock::inMultiRest); },
         u"In einer Mehrtaktpause geht das nicht"_s, u"Not possible inside a multi-bar rest"_s,
         u"No es posible dentro de un silencio de varios compases"_s, u"Non è possibile dentro una pausa multipla"_s},
    });
}

// Three grades of strictness are used: segno and dalSegnoCoda are compared with their exact
// labels, the kinds in the list below must share one general label, and daCapoFine must merely
// differ from that label. The sign names themselves stay untranslated; only the verb and its
// position change, as in "Segno löschen" and "Delete Segno".
TEST(EditingTexts, DeleteMarkerNamesNineKindsAndGeneralisesTheRest)
{
    expectRows({
        {"segno", [](const QvStrings& s) { return s.deleteMarker(MarkerKind::segno); }, u"Segno löschen"_s,
         u"Delete Segno"_s, u"Eliminar Segno"_s, u"Elimina Segno"_s},
        {"dalSegnoCoda", [](const QvStrings& s) { return s.deleteMarker(MarkerKind::dalSegnoCoda); },
         u"D.S. al Coda löschen"_s, u"Delete D.S. al Coda"_s, u"Eliminar D.S. al Coda"_s,
         u"Elimina D.S. al Coda"_s},
    });
    // These kinds get no name of their own in the delete label. Giving one of them its own text
    // means taking it out of this list, as the loop below demands the general label for each
    // entry.
    const MarkerKind general[] = {MarkerKind::noChord, MarkerKind::wdhStart,     MarkerKind::wdhEnd,
                                  MarkerKind::toCoda,  MarkerKind::strichDouble, MarkerKind::strichFinal,
                                  MarkerKind::timeSig};
    // The position in this array is the language: entry i belongs to kAllLanguages[i]. The order
    // German, English, Spanish, Italian must therefore follow that of kAllLanguages, or correct
    // labels are compared with the wrong language.
    const QString expected[] = {u"Marker löschen"_s, u"Delete marker"_s, u"Eliminar marcador"_s,
                                u"Elimina marcatore"_s};
    // The bound comes from kAllLanguages, while the index also reads expected. Both need the same
    // length, so a language added to kAllLanguages needs its general label in expected as well.
    for (std::size_t i = 0; i < std::size(kAllLanguages); ++i) {
        const QvStrings s(kAllLanguages[i]);
        // A failure prints the kind as its enum number, because the texts alone could not tell
        // which of the kinds went wrong: they are all expected to be equal.
        for (MarkerKind kind : general)
            EXPECT_EQ(s.deleteMarker(kind), expected[i]) << static_cast<int>(kind);
        // The counterpart to the loop above: a kind with its own name must not fall into the
        // general case. Only the difference is checked here, so the wording for daCapoFine may
        // change freely.
        EXPECT_NE(s.deleteMarker(MarkerKind::daCapoFine), expected[i]);
    }
}

// The backticks belong to the returned string and reach whatever displays the label; stripping
// them inside QvStrings would fail these rows. The signs between them are the same in each
// language. For Barline::normal there is nothing to delete, so the label speaks of resetting the
// barline instead.
TEST(EditingTexts, DeleteBarlineKeepsTheBacktickedSigns)
{
    expectRows({
        {"normal", [](const QvStrings& s) { return s.deleteBarline(Barline::normal); },
         u"Taktstrich auf Standard zurücksetzen"_s, u"Reset barline to normal"_s,
         u"Restablecer barra a estándar"_s, u"Ripristina stanghetta predefinita"_s},
        {"repeatBoth", [](const QvStrings& s) { return s.deleteBarline(Barline::repeatBoth); },
         u"Wiederholungs-Klammer `:‖:` löschen"_s, u"Delete repeat bracket `:‖:`"_s,
         u"Eliminar corchete de repetición `:‖:`"_s, u"Elimina parentesi di ripetizione `:‖:`"_s},
        {"repeatStart", [](const QvStrings& s) { return s.deleteBarline(Barline::repeatStart); },
         u"Wiederholungs-Anfang `‖:` löschen"_s, u"Delete repeat start `‖:`"_s,
         u"Eliminar inicio de repetición `‖:`"_s, u"Elimina inizio ripetizione `‖:`"_s},
    });
}

// Bar numbers are printed just as they are passed: 9 becomes "Takt 9", 8 becomes "Takt 8", with no
// step from a zero-based index to a bar number. A caller that holds an index has to convert it
// before asking for the text.
TEST(EditingTexts, RepeatVoltaAndDialogTitles)
{
    // voltaFirstEndingPassesLabel takes a finished string, not a number. The passes "1.–3." go in
    // unchanged for all four languages, so their punctuation is settled by the caller, and only
    // the words in front of them are translated.
    expectRows({
        {"repeatCountLabel", [](const QvStrings& s) { return s.repeatCountLabel(3); }, u"Wiederholungen: 3"_s,
         u"Repeats: 3"_s, u"Repeticiones: 3"_s, u"Ripetizioni: 3"_s},
        {"voltaFirstEndingPassesLabel", [](const QvStrings& s) { return s.voltaFirstEndingPassesLabel(u"1.–3."_s); },
         u"1. Endung: 1.–3."_s, u"1st ending: 1.–3."_s, u"1.ª casilla: 1.–3."_s, u"1º finale: 1.–3."_s},
        {"voltaV2MustFollowV1", [](const QvStrings& s) { return s.voltaV2MustFollowV1(9); },
         u"Volta 2 muss direkt nach Volta 1 anfangen (Takt 9)."_s,
         u"Volta 2 must start directly after Volta 1 (bar 9)."_s,
         u"La Volta 2 debe comenzar justo después de la Volta 1 (compás 9)."_s,
         u"La Volta 2 deve iniziare subito dopo la Volta 1 (battuta 9)."_s},
        {"voltaAutoRepeatAdded", [](const QvStrings& s) { return s.voltaAutoRepeatAdded(8); },
         u"Wiederholungs-Strich automatisch am Takt 8 ergänzt."_s, u"Repeat barline added automatically at bar 8."_s,
         u"Barra de repetición añadida automáticamente en el compás 8."_s,
         u"Stanghetta di ripetizione aggiunta automaticamente alla battuta 8."_s},
        {"timeSigDialogTitle", [](const QvStrings& s) { return s.timeSigDialogTitle(17); },
         u"Taktart ab Takt 17"_s, u"Time signature from bar 17"_s, u"Compás desde el compás 17"_s,
         u"Metro dalla battuta 17"_s},
        {"lyricsFlyoutVerse", [](const QvStrings& s) { return s.lyricsFlyoutVerse(2); }, u"Strophe 2"_s,
         u"Verse 2"_s, u"Estrofa 2"_s, u"Strofa 2"_s},
    });
}

// The warning is built from three kinds of text: a body with the number of bars affected, a line
// per bar, and a closing line for further bars. The arguments of timeSigCutLine are bar, chords
// and notes, in that order; as all three are plain integers, swapping two of them compiles and
// only shows in rows with unequal counts such as (5, 1, 2).
TEST(EditingTexts, TimeSignatureCutWarning)
{
    // For one bar the body writes the number as a word ("Ein Takt", "One bar"), for 3 as a digit.
    // In a line, a count of zero drops its part together with the comma: (5, 1, 2) gives "1
    // Akkord, 2 Noten", (5, 0, 1) only "1 Note", and (12, 3, 0) only "3 Akkorde". With both at
    // zero the prefix remains, including the space after its colon, as in "Takt 2: ". Chords and
    // notes choose their singular independently of each other.
    expectRows({
        {"body 1", [](const QvStrings& s) { return s.timeSigCutBody(1); },
         u"Ein Takt wird kürzer, als sein Inhalt lang ist. Beim Setzen wird gekürzt, was über das neue Taktende "
         u"hinausragt:"_s,
         u"One bar becomes shorter than its content. Applying will cut whatever runs past the new end of the bar:"_s,
         u"Un compás queda más corto que su contenido. Al aplicar se recortará lo que sobresalga del nuevo final:"_s,
         u"Una battuta diventa più corta del suo contenuto. Applicando verrà tagliato ciò che supera la nuova fine:"_s},
        {"body 3", [](const QvStrings& s) { return s.timeSigCutBody(3); },
         u"3 Takte werden kürzer, als ihr Inhalt lang ist. Beim Setzen wird gekürzt, was über das neue Taktende "
         u"hinausragt:"_s,
         u"3 bars become shorter than their content. Applying will cut whatever runs past the new end of each "
         u"bar:"_s,
         u"3 compases quedan más cortos que su contenido. Al aplicar se recortará lo que sobresalga:"_s,
         u"3 battute diventano più corte del loro contenuto. Applicando verrà tagliato ciò che supera la fine:"_s},
        {"line 1 chord, 2 notes", [](const QvStrings& s) { return s.timeSigCutLine(5, 1, 2); },
         u"Takt 5: 1 Akkord, 2 Noten"_s, u"Bar 5: 1 chord, 2 notes"_s, u"Compás 5: 1 acorde, 2 notas"_s,
         u"Battuta 5: 1 accordo, 2 note"_s},
        {"line 0 chords, 1 note", [](const QvStrings& s) { return s.timeSigCutLine(5, 0, 1); },
         u"Takt 5: 1 Note"_s, u"Bar 5: 1 note"_s, u"Compás 5: 1 nota"_s, u"Battuta 5: 1 nota"_s},
        {"line 3 chords, 0 notes", [](const QvStrings& s) { return s.timeSigCutLine(12, 3, 0); },
         u"Takt 12: 3 Akkorde"_s, u"Bar 12: 3 chords"_s, u"Compás 12: 3 acordes"_s, u"Battuta 12: 3 accordi"_s},
        {"line nothing", [](const QvStrings& s) { return s.timeSigCutLine(2, 0, 0); }, u"Takt 2: "_s,
         u"Bar 2: "_s, u"Compás 2: "_s, u"Battuta 2: "_s},
        {"more", [](const QvStrings& s) { return s.timeSigCutMore(4); }, u"… und 4 weitere Takte"_s,
         u"… and 4 more bars"_s, u"… y 4 compases más"_s, u"… e altre 4 battute"_s},
    });
}

// The thresholds belong to the upper word: 0.6 is already "fairly sure" and 0.35 already "quite
// possible", while 0.5999 and 0.3499 fall one step lower. NaN has to land on the weakest word.
// Since each ordered comparison with NaN is false, a chain of "at least" tests falls through to "a
// guess", whereas a chain of "less than" tests would end at the surest word.
TEST(EditingTexts, HarmonyConfidenceBoundaries)
{
    // Only English is stored per case, since this table is about where one word gives way to the
    // next. The translations are compared in the rows further down.
    struct Case {
        double confidence;
        QString en;
    };
    // Each threshold has a value exactly on it and one just below it, so a shift of the limit or a
    // change from "at least" to "greater than" is noticed. 1.0 and 0.0 cover the ends of the
    // scale.
    const Case cases[] = {
        {1.0, u"fairly sure"_s},   {0.6, u"fairly sure"_s},    {0.5999, u"quite possible"_s},
        {0.35, u"quite possible"_s}, {0.3499, u"a guess"_s},   {0.0, u"a guess"_s},
        {std::nan(""), u"a guess"_s},
    };
    // One object serves all the cases, as the language stays the same and only the confidence
    // varies.
    const QvStrings en(AppLanguage::en);
    for (const Case& c : cases)
        EXPECT_EQ(en.harmonyConfidenceWord(c.confidence), c.en) << c.confidence;
    // One value per word is enough here: 0.7 and 0.4 lie clearly inside their bands, and NaN
    // stands in for the lowest one, so the translations do not depend on the exact limits.
    expectRows({
        {"0.7", [](const QvStrings& s) { return s.harmonyConfidenceWord(0.7); }, u"ziemlich sicher"_s,
         u"fairly sure"_s, u"bastante seguro"_s, u"abbastanza sicuro"_s},
        {"0.4", [](const QvStrings& s) { return s.harmonyConfidenceWord(0.4); }, u"gut möglich"_s,
         u"quite possible"_s, u"muy posible"_s, u"ben possibile"_s},
        {"NaN", [](const QvStrings& s) { return s.harmonyConfidenceWord(std::nan("")); }, u"geraten"_s,
         u"a guess"_s, u"una suposición"_s, u"un'ipotesi"_s},
    });
}

// Several of these sentences are put together from smaller texts that QvStrings supplies itself. A
// change to a part, such as the wording for cleared bars, therefore shows up in the whole sentence
// as well as in the row for the part.
TEST(EditingTexts, HarmonySentences)
{
    // The summary the dialog builds from its parts, as in the dialog's example.
    const auto willWrite = [](const QvStrings& s) {
        // The key goes in under its German name with a small letter, "a-Moll", and keyNameLabel
        // turns it into "A-Moll", "A minor", "LA"-free letter names "A menor" and "A minore".
        // harmonyPartKey then puts the word for key in front. The singular of the cleared bars
        // keeps its digit here ("1 Takt wird geleert"), unlike the skipped bars, which write "Ein
        // Takt".
        const QStringList parts{s.harmonyPartKey(s.keyNameLabel(u"a-Moll"_s, true)), s.harmonyPartChords(3),
                                s.harmonyPartCleared(1)};
        // The caller joins the parts with a comma and a space; harmonyWillWrite adds only the
        // opening words, the full stop and the closing sentence about the notes. The parts must
        // not end in punctuation of their own, or it would appear in the middle of the sentence.
        return s.harmonyWillWrite(parts.join(u", "_s));
    };
    // The row with missing names pins what happens to empty input: nothing is replaced or trimmed,
    // so the sentence starts with a space and shows ": ." where the tone would stand. The row for
    // chords and cleared bars joins two results with a bar sign, which lets one row check a
    // singular and a plural together. Zero skipped bars still produce a sentence, so leaving it
    // out is up to the caller.
    expectRows({
        {"willWrite", willWrite,
         u"Übernehmen schreibt: Tonart A-Moll, 3 Akkorde, 1 Takt wird geleert. An den Noten ändert sich nichts."_s,
         u"Apply will write: key A minor, 3 chords, 1 bar is cleared. The notes are not touched."_s,
         u"Aplicar escribirá: tonalidad A menor, 3 acordes, 1 compás se vacía. Las notas no se tocan."_s,
         u"Applica scriverà: tonalità A minore, 3 accordi, 1 battuta viene svuotata. Le note non vengono "
         u"toccate."_s},
        {"chords 1 / cleared 2",
         [](const QvStrings& s) { return s.harmonyPartChords(1) + u'|' + s.harmonyPartCleared(2); },
         u"1 Akkord|2 Takte werden geleert"_s, u"1 chord|2 bars are cleared"_s, u"1 acorde|2 compases se vacían"_s,
         u"1 accordo|2 battute vengono svuotate"_s},
        {"skipped 1", [](const QvStrings& s) { return s.harmonySkippedBars(1); },
         u"Ein Takt ohne eigene Noten ist nicht dabei."_s, u"One bar without notes of your own is not listed."_s,
         u"Falta un compás sin notas propias."_s, u"Manca una battuta senza note proprie."_s},
        {"skipped 0", [](const QvStrings& s) { return s.harmonySkippedBars(0); },
         u"0 Takte ohne eigene Noten sind nicht dabei."_s, u"0 bars without notes of your own are not listed."_s,
         u"Faltan 0 compases sin notas propias."_s, u"Mancano 0 battute senza note proprie."_s},
        {"bar", [](const QvStrings& s) { return s.harmonyBar(7); }, u"Takt 7"_s, u"Bar 7"_s, u"Compás 7"_s,
         u"Battuta 7"_s},
        {"one tone, names missing", [](const QvStrings& s) { return s.harmonyDoubtOneTone(QString(), u"e"_s, {}); },
         u" und e unterscheiden sich nur in einem Ton: . Solange der nicht vorkommt, bleibt beides möglich."_s,
         u" and e differ in a single note: . As long as it does not appear, both remain possible."_s,
         u" y e se diferencian en una sola nota: . Mientras no aparezca, ambas siguen siendo posibles."_s,
         u" e e differiscono per una sola nota: . Finché non compare, restano possibili entrambe."_s},
        {"parallel", [](const QvStrings& s) { return s.harmonyDoubtParallel(u"C"_s, u"a"_s); },
         u"C und a haben dieselbe Vorzeichnung. Welche gilt, entscheidet, wo die Musik ruht: Schluss und lange Töne "
         u"geben den Ausschlag."_s,
         u"C and a share the same key signature. Which one applies depends on where the music comes to rest: the "
         u"ending and the long notes."_s,
         u"C y a tienen la misma armadura. Cuál vale depende de dónde reposa la música: el final y las notas "
         u"largas."_s,
         u"C e a hanno la stessa armatura. Quale valga dipende da dove riposa la musica: la chiusa e le note "
         u"lunghe."_s},
        {"disagree", [](const QvStrings& s) { return s.harmonyDisagree(u"G"_s, u"C"_s); },
         u"Melodie und Akkorde zeigen woandershin: die Melodie klingt nach G, die Akkorde nach C. Angezeigt sind "
         u"die Akkorde, sie tragen die Harmonie."_s,
         u"Melody and chords point in different directions: the melody suggests G, the chords C. Shown are the "
         u"chords, they carry the harmony."_s,
         u"La melodía y los acordes apuntan a sitios distintos: la melodía suena a G, los acordes a C. Se muestran "
         u"los acordes, ellos llevan la armonía."_s,
         u"Melodia e accordi indicano cose diverse: la melodia suona come G, gli accordi come C. Sono mostrati gli "
         u"accordi, sono loro a reggere l'armonia."_s},
    });
}

// Only German inflects the summary by count: "1 Hinweis" but "0 Hinweise", while "Fehler" is the
// same in singular and plural. The other languages use forms such as "error(s)" that fit any
// number, so their text differs between the two summary rows in the digits alone.
TEST(EditingTexts, ArrangementHeadSentences)
{
    // The ends of a range are printed as passed, joined by an en dash instead of a hyphen. German
    // keeps the singular "Takt" even for 1–8, while the other languages switch to the plural. A
    // single skipped bar and a skipped range come from two methods, so the caller has to choose
    // between them.
    expectRows({
        {"summary 0/1", [](const QvStrings& s) { return s.arrangementSummary(0, 1); },
         u"0 Fehler, 1 Hinweis. Fehler heißt: die Wiedergabe tut etwas anderes, als das Blatt verspricht."_s,
         u"0 error(s), 1 note(s). An error means playback does something other than the sheet promises."_s,
         u"0 error(es), 1 aviso(s). Un error significa que la reproducción hace algo distinto de lo que promete la "
         u"hoja."_s,
         u"0 errore/i, 1 avviso/i. Un errore significa che la riproduzione fa altro rispetto a quanto promette il "
         u"foglio."_s},
        {"summary 1/0", [](const QvStrings& s) { return s.arrangementSummary(1, 0); },
         u"1 Fehler, 0 Hinweise. Fehler heißt: die Wiedergabe tut etwas anderes, als das Blatt verspricht."_s,
         u"1 error(s), 0 note(s). An error means playback does something other than the sheet promises."_s,
         u"1 error(es), 0 aviso(s). Un error significa que la reproducción hace algo distinto de lo que promete la "
         u"hoja."_s,
         u"1 errore/i, 0 avviso/i. Un errore significa che la riproduzione fa altro rispetto a quanto promette il "
         u"foglio."_s},
        {"all good", [](const QvStrings& s) { return s.arrangementAllGood(48); },
         u"Nichts zu beanstanden. Der Song läuft über 48 Takte, Wiederholungen mitgezählt."_s,
         u"Nothing to report. The song runs for 48 bars, repeats included."_s,
         u"Nada que objetar. La canción dura 48 compases, repeticiones incluidas."_s,
         u"Nulla da segnalare. Il brano dura 48 battute, ripetizioni incluse."_s},
        {"flow hint", [](const QvStrings& s) { return s.arrangementFlowHint(32); },
         u"Von oben nach unten: so spielt der Song. Der Balken zeigt die Länge, die Namen sind deine Abschnitte. "
         u"Zusammen 32 Takte."_s,
         u"Top to bottom: this is how the song plays. The bar shows the length, the names are your sections. 32 "
         u"bars in total."_s,
         u"De arriba abajo: así suena la canción. La barra muestra la duración, los nombres son tus secciones. 32 "
         u"compases en total."_s,
         u"Dall'alto in basso: così suona il brano. La barra mostra la durata, i nomi sono le tue sezioni. In tutto "
         u"32 battute."_s},
        {"range", [](const QvStrings& s) { return s.arrangementBarsRange(1, 8); }, u"Takt 1–8"_s, u"bars 1–8"_s,
         u"compases 1–8"_s, u"battute 1–8"_s},
        {"skipped bar", [](const QvStrings& s) { return s.arrangementSkippedBar(9); }, u"weiter ohne Takt 9"_s,
         u"on without bar 9"_s, u"sigue sin el compás 9"_s, u"prosegue senza la battuta 9"_s},
        {"skipped bars", [](const QvStrings& s) { return s.arrangementSkippedBars(9, 12); },
         u"weiter ohne Takt 9–12"_s, u"on without bars 9–12"_s, u"sigue sin los compases 9–12"_s,
         u"prosegue senza le battute 9–12"_s},
    });
    // The first 20 characters are exactly "2 Fehler, 3 Hinweise", so the comparison stops before
    // the explanation already pinned above. The length has to follow the expected text: a count
    // with two digits would need 21.
    EXPECT_EQ(QvStrings(AppLanguage::de).arrangementSummary(2, 3).left(20), u"2 Fehler, 3 Hinweise"_s);
}

// The number counts the bars beyond the one the finding is about. 0 leaves out the bracket
// entirely, 1 gives the German "ein weiterer Takt" in words, and 3 gives "3 weitere Takte". The
// other languages print the digit for 1 as well and keep the same wording for both counts.
TEST(EditingTexts, BarThatNeverSoundsCountsFurtherBars)
{
    // This builds the lambda for a row from a count. The inner lambda must capture by value: it is
    // called after the outer one has returned, when a reference to the parameter further would no
    // longer be valid.
    const auto never = [](int further) {
        return [=](const QvStrings& s) { return s.arrangementIssueText(ArrangementIssueKind::taktKlingtNie, further); };
    };
    expectRows({
        {"further 0", never(0), u"Dieser Takt klingt in keinem Durchlauf."_s, u"This bar never sounds in any pass."_s,
         u"Este compás no suena en ninguna pasada."_s, u"Questa battuta non suona in nessun passaggio."_s},
        {"further 1", never(1), u"Dieser Takt klingt in keinem Durchlauf (und ein weiterer Takt)."_s,
         u"This bar never sounds in any pass (and 1 more)."_s, u"Este compás no suena en ninguna pasada (y 1 más)."_s,
         u"Questa battuta non suona in nessun passaggio (e altre 1)."_s},
        {"further 3", never(3), u"Dieser Takt klingt in keinem Durchlauf (und 3 weitere Takte)."_s,
         u"This bar never sounds in any pass (and 3 more)."_s, u"Este compás no suena en ninguna pasada (y 3 más)."_s,
         u"Questa battuta non suona in nessun passaggio (e altre 3)."_s},
    });
}

// Jump names open with the low mark „ and close with a straight double quote in all four
// languages, not with the marks usual in each. The escaped quote in the literals is that closing
// mark, so an editor that replaces it with a curly one makes the rows fail.
TEST(EditingTexts, ArrangementFindingsQuoteJumpNamesWithLowAndStraightMarks)
{
    // The translations need not match sentence by sentence: for toCodaOhneAlCoda and
    // ablaufDrehtSich, Spanish and Italian leave out the remark that German and English add at the
    // end. ablaufDrehtSich is asked with 5 further bars, and that number must not appear in its
    // text.
    expectRows({
        {"alCodaOhneToCoda",
         [](const QvStrings& s) { return s.arrangementIssueText(ArrangementIssueKind::alCodaOhneToCoda, 0); },
         u"al Coda braucht ein „To Coda\" im Song: die Stelle, an der nach dem Sprung in die Coda gewechselt wird. "
         u"Sie fehlt."_s,
         u"al Coda needs a „To Coda\" mark: the point where playback moves to the coda after the jump. It is "
         u"missing."_s,
         u"al Coda necesita una marca „To Coda\": el punto donde se pasa a la coda tras el salto. Falta."_s,
         u"Il segno „al Coda\" richiede un „To Coda\": il punto in cui si passa alla coda dopo il salto. Manca."_s},
        {"toCodaOhneAlCoda",
         [](const QvStrings& s) { return s.arrangementIssueText(ArrangementIssueKind::toCodaOhneAlCoda, 0); },
         u"Ein „To Coda\" steht da, aber kein „al Coda\" führt dorthin. Im ersten Durchlauf wird es ohnehin "
         u"übergangen."_s,
         u"A „To Coda\" is set, but no „al Coda\" leads there. On the first pass it is ignored anyway."_s,
         u"Hay un „To Coda\", pero ningún „al Coda\" conduce a él."_s,
         u"C'è un „To Coda\", ma nessun „al Coda\" vi conduce."_s},
        {"ablaufDrehtSich",
         [](const QvStrings& s) { return s.arrangementIssueText(ArrangementIssueKind::ablaufDrehtSich, 5); },
         u"Der Ablauf dreht sich im Kreis: die Wiedergabe bricht nach einer Sicherheitsgrenze ab. Meist stehen zwei "
         u"Sprünge im Weg, die aufeinander zeigen."_s,
         u"The flow goes in circles: playback stops at a safety limit. Usually two jumps point at each other."_s,
         u"El recorrido gira en círculo: la reproducción se detiene en un límite de seguridad."_s,
         u"Il percorso gira in tondo: la riproduzione si ferma a un limite di sicurezza."_s},
        {"repeatStartUnclosed",
         [](const QvStrings& s) { return s.arrangementIssueText(ArrangementIssueKind::repeatStartUnclosed, 0); },
         u"Ein Wiederholungsbeginn, den kein Wiederholungsende schließt: die Wiedergabe wiederholt von hier aus "
         u"nichts."_s,
         u"A repeat start that no repeat end closes: playback repeats nothing from here."_s,
         u"Un inicio de repetición que ningún final de repetición cierra: la reproducción no repite nada desde "
         u"aquí."_s,
         u"Un inizio di ripetizione che nessuna fine di ripetizione chiude: la riproduzione non ripete nulla da "
         u"qui."_s},
    });
    // Every kind has its own explanation; only taktKlingtNie reads the count of further bars.
    for (AppLanguage lang : kAllLanguages) {
        // As with the refusals, texts are compared within one language, so the set is filled anew
        // for each.
        const QvStrings s(lang);
        std::set<QString> seen;
        // signInsideRest has to stay the last value and the numbering free of gaps. A kind placed
        // after it would be covered neither by the uniqueness check nor by the one for the count.
        for (int v = 0; v <= static_cast<int>(ArrangementIssueKind::signInsideRest); ++v) {
            const auto kind = static_cast<ArrangementIssueKind>(v);
            // The count is 0 for each kind, so taktKlingtNie adds its basic sentence without the
            // bracket, and differences between the texts come from the kind alone.
            seen.insert(s.arrangementIssueText(kind, 0));
            // taktKlingtNie is left out because its text does change: with 4 it gains a bracket
            // about further bars that it lacks with 0. A new kind that uses the count needs an
            // exception here too.
            if (kind != ArrangementIssueKind::taktKlingtNie) {
                EXPECT_EQ(s.arrangementIssueText(kind, 4), s.arrangementIssueText(kind, 0)) << v;
            }
        }
        // Twenty-five is the number of values from 0 to signInsideRest. A kind inserted before the
        // last one raises it to 26, while a text used twice lowers the size of the set.
        EXPECT_EQ(seen.size(), 25u) << languageName(lang);
    }
}

} // namespace

}  // namespace editing_texts_test
