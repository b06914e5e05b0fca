/*
 * Turns reasons, kinds, counts and key names from the song editor into texts in German, English,
 * Spanish or Italian. Plain texts go through pick, whose four arguments stand in that order, while
 * sentences built around inserted text switch on language. The methods that take an enum map one
 * value to one text and end with a return after the switch, which also serves the case that breaks
 * out. The caller has already made the finding: these methods only word it and do not look at bars
 * or chords themselves. Numbers, key names and summaries go in as given.
 */
#include "i18n/qv_strings.h"

#include "model/arrangement_check.h"
#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/song_lines.h"
#include "model/marker_kind.h"

using namespace Qt::StringLiterals;

// Every reason returns inside the switch except volta, which breaks out to the text at the end.
// There is no default label, so a compiler that warns about unhandled enum values can point here
// when a reason is added. Without a case of its own, a new reason would be shown to the user as a
// volta bracket.
QString QvStrings::labelForMultiRestBlock(MultiRestBlock reason) const
{
    switch (reason) {
    // The text states the lower limit of two bars. It fits a selection of bar 5 alone, but not one
    // of bars 5 and 6, so a change to that limit has to be made in all four languages.
    case MultiRestBlock::tooShort:
        return pick(u"Dafür müssen mindestens zwei Takte markiert sein.",
                    u"Select at least two bars for a multi-bar rest.", u"Selecciona al menos dos compases.",
                    u"Seleziona almeno due battute.");
    case MultiRestBlock::outOfRange:
        return pick(u"Der markierte Bereich liegt nicht im Song.", u"The selected range is outside the song.",
                    u"El rango seleccionado está fuera de la canción.", u"L'intervallo selezionato è fuori dal brano.");
    case MultiRestBlock::notBlank:
        // Lyrics do not block a multi-bar rest (the block only hides them), so the text names notes and chords.
        return pick(u"Nur leere Takte lassen sich zusammenfassen: einer der markierten trägt Noten oder einen Akkord.",
                    u"Only empty bars can be combined: one of the selected bars has notes or a chord.",
                    u"Solo se pueden unir compases vacíos: uno tiene notas o un acorde.",
                    u"Si possono unire solo battute vuote: una ha note o un accordo.");
    // Being hidden is a reason apart from notBlank: a hidden bar may be empty and still cannot go
    // into the rest. Sharing one text would send the user looking for notes that are not there.
    case MultiRestBlock::hidden:
        return pick(u"Ein ausgeblendeter Takt kann nicht Teil einer Mehrtaktpause sein.",
                    u"A hidden bar cannot be part of a multi-bar rest.",
                    u"Un compás oculto no puede formar parte de un silencio multicompás.",
                    u"Una battuta nascosta non può far parte di una pausa multipla.");
    case MultiRestBlock::alreadyMultiRest:
        return pick(u"Einer der markierten Takte gehört schon zu einer Mehrtaktpause.",
                    u"One of the selected bars is already part of a multi-bar rest.",
                    u"Uno de los compases ya pertenece a un silencio multicompás.",
                    u"Una delle battute fa già parte di una pausa multipla.");
    case MultiRestBlock::barline:
        // The German text is two adjacent literals that the compiler joins. The space has to stay
        // at the end of the first piece, or the words on either side of the break would run
        // together.
        return pick(u"Mitten in der Strecke steht ein Taktstrich oder ein Wiederholungs-Zeichen, das sichtbar bleiben "
                    u"muss.",
                    u"A barline or repeat sign inside the range must stay visible.",
                    u"Una barra o signo de repetición dentro del rango debe seguir visible.",
                    u"Una stanghetta o un ritornello nell'intervallo deve restare visibile.");
    case MultiRestBlock::timeSigChange:
        return pick(u"Mitten in der Strecke wechselt die Taktart.", u"The time signature changes inside the range.",
                    u"El compás cambia dentro del rango.", u"Il tempo cambia all'interno dell'intervallo.");
    // Only the marks that name a place are meant here: segno, coda and fine. Jumps have their own
    // reason and text below, although deleteMarker finds both groups in the single enum
    // MarkerKind.
    case MultiRestBlock::marker:
        return pick(u"Mitten in der Strecke steht ein Segno, eine Coda oder ein Fine.",
                    u"A segno, coda or fine sits inside the range.", u"Hay un segno, coda o fine dentro del rango.",
                    u"C'è un segno, una coda o un fine nell'intervallo.");
    case MultiRestBlock::jumpInstruction:
        return pick(u"Mitten in der Strecke steht eine Sprung-Anweisung.", u"A jump instruction sits inside the range.",
                    u"Hay una indicación de salto dentro del rango.", u"C'è un'indicazione di salto nell'intervallo.");
    case MultiRestBlock::sectionLabel:
        return pick(u"Mitten in der Strecke steht ein Abschnitts-Zeichen.", u"A section label sits inside the range.",
                    u"Hay una marca de sección dentro del rango.", u"C'è un'indicazione di sezione nell'intervallo.");
    case MultiRestBlock::lineBreak:
        return pick(u"Mitten in der Strecke steht ein Zeilenumbruch.", u"A line break sits inside the range.",
                    u"Hay un salto de línea dentro del rango.", u"C'è un'interruzione di riga nell'intervallo.");
    case MultiRestBlock::volta:
        break;
    }
    return pick(u"Über der Strecke läuft eine Endungs-Klammer.", u"A volta bracket spans the range.",
                u"Una casilla de repetición abarca el rango.", u"Un finale alternativo copre l'intervallo.");
}

// These texts end without a full stop, unlike those for the multi-bar rest, so a place that shows
// both has to allow for the difference. inMultiRest leaves the switch through break and gets the
// text at the end, as would a value without a case.
QString QvStrings::labelForBarRepeatBlock(BarRepeatBlock reason) const
{
    switch (reason) {
    case BarRepeatBlock::firstBar:
        return pick(u"Der erste Takt kann nichts wiederholen", u"The first bar has nothing to repeat",
                    u"El primer compás no tiene nada que repetir", u"La prima battuta non ha nulla da ripetere");
    case BarRepeatBlock::outOfRange:
        return pick(u"Takt liegt außerhalb des Songs", u"Bar is outside the song", u"El compás está fuera de la canción",
                    u"La battuta è fuori dal brano");
    // This differs from firstBar: there no bar comes before at all, here bars may come before but
    // no chord is found in them. Bar 1 fits the first text, bar 3 after two bars without chords
    // fits this one.
    case BarRepeatBlock::nothingToRepeat:
        return pick(u"Davor steht kein Akkord, den man wiederholen könnte", u"There is no chord before this bar to repeat",
                    u"No hay ningún acorde anterior que repetir", u"Non c'è nessun accordo precedente da ripetere");
    case BarRepeatBlock::inMultiRest:
        break;
    }
    return pick(u"In einer Mehrtaktpause geht das nicht", u"Not possible inside a multi-bar rest",
                u"No es posible dentro de un silencio de varios compases", u"Non è possibile dentro una pausa multipla");
}

// The musical terms stay the same in all four languages and only the verb and its place change:
// German puts it after the term, the others before. A new kind therefore needs its term copied
// unchanged into each text.
QString QvStrings::deleteMarker(MarkerKind kind) const
{
    switch (kind) {
    case MarkerKind::segno: return pick(u"Segno löschen", u"Delete Segno", u"Eliminar Segno", u"Elimina Segno");
    case MarkerKind::coda: return pick(u"Coda löschen", u"Delete Coda", u"Eliminar Coda", u"Elimina Coda");
    case MarkerKind::fine: return pick(u"Fine löschen", u"Delete Fine", u"Eliminar Fine", u"Elimina Fine");
    case MarkerKind::daCapo: return pick(u"D.C. löschen", u"Delete D.C.", u"Eliminar D.C.", u"Elimina D.C.");
    case MarkerKind::daCapoFine:
        return pick(u"D.C. al Fine löschen", u"Delete D.C. al Fine", u"Eliminar D.C. al Fine", u"Elimina D.C. al Fine");
    case MarkerKind::daCapoCoda:
        return pick(u"D.C. al Coda löschen", u"Delete D.C. al Coda", u"Eliminar D.C. al Coda", u"Elimina D.C. al Coda");
    case MarkerKind::dalSegno: return pick(u"D.S. löschen", u"Delete D.S.", u"Eliminar D.S.", u"Elimina D.S.");
    case MarkerKind::dalSegnoFine:
        return pick(u"D.S. al Fine löschen", u"Delete D.S. al Fine", u"Eliminar D.S. al Fine", u"Elimina D.S. al Fine");
    case MarkerKind::dalSegnoCoda:
        return pick(u"D.S. al Coda löschen", u"Delete D.S. al Coda", u"Eliminar D.S. al Coda", u"Elimina D.S. al Coda");
    // Unlike the other switches over kinds and reasons here, this one has a default. A marker kind
    // without a case gets the general wording below, which stays true for it, but the compiler
    // will usually not warn that the case is lacking.
    default: break;
    }
    return pick(u"Marker löschen", u"Delete marker", u"Eliminar marcador", u"Elimina marcatore");
}

// The repeat signs stand between backticks in the texts themselves.
QString QvStrings::deleteBarline(Barline barline) const
{
    switch (barline) {
    // A normal barline has no special sign that could be deleted, so it breaks out to the text
    // about resetting to normal. The other barline values name the sign that goes away.
    case Barline::normal:
        break;
    case Barline::finalThin:
        return pick(u"End-Strich löschen", u"Delete end barline", u"Eliminar barra de cierre",
                    u"Elimina stanghetta di chiusura");
    case Barline::doubleBarline:
        return pick(u"Doppelstrich löschen", u"Delete double barline", u"Eliminar doble barra",
                    u"Elimina doppia stanghetta");
    case Barline::finalDouble:
        return pick(u"Schluss-Strich löschen", u"Delete final barline", u"Eliminar barra final",
                    u"Elimina stanghetta finale");
    // The colon stands on the side of the bars that are repeated: right of the double line for a
    // start, left for an end, on both sides for repeatBoth. Swapping the two would name the wrong
    // sign while the words around it still read correctly.
    case Barline::repeatStart:
        return pick(u"Wiederholungs-Anfang `‖:` löschen", u"Delete repeat start `‖:`",
                    u"Eliminar inicio de repetición `‖:`", u"Elimina inizio ripetizione `‖:`");
    case Barline::repeatEnd:
        return pick(u"Wiederholungs-Ende `:‖` löschen", u"Delete repeat end `:‖`",
                    u"Eliminar fin de repetición `:‖`", u"Elimina fine ripetizione `:‖`");
    case Barline::repeatBoth:
        return pick(u"Wiederholungs-Klammer `:‖:` löschen", u"Delete repeat bracket `:‖:`",
                    u"Eliminar corchete de repetición `:‖:`", u"Elimina parentesi di ripetizione `:‖:`");
    }
    return pick(u"Taktstrich auf Standard zurücksetzen", u"Reset barline to normal", u"Restablecer barra a estándar",
                u"Ripristina stanghetta predefinita");
}

// The passes arrive as finished text and are appended unchanged, so "1, 2" gives "1st ending: 1,
// 2" in English. An empty text leaves just the label with its colon and space.
QString QvStrings::voltaFirstEndingPassesLabel(const QString& passes) const
{
    return pick(u"1. Endung: ", u"1st ending: ", u"1.ª casilla: ", u"1º finale: ") + passes;
}

// Says what a bar loses, with chords before notes. The bar number is printed without any shift, so
// the caller passes the number the user reads on the sheet and not an index from zero.
QString QvStrings::timeSigCutLine(int bar, int chords, int notes) const
{
    QStringList parts;
    // A count of zero adds no part, so no "0 chords" can appear and the separator is set only
    // between parts that exist. For bar 5 with 2 chords and 0 notes, the list holds just the
    // result of timeSigCutChords(2).
    if (chords > 0)
        parts << timeSigCutChords(chords);
    if (notes > 0)
        parts << timeSigCutNotes(notes);
    // The join puts a comma between two parts and nothing around a single one. If both counts are
    // zero the list is empty and the line ends after the colon, so the method is meant for bars
    // where something is cut.
    return pick(u"Takt ", u"Bar ", u"Compás ", u"Battuta ") + QString::number(bar) + u": "_s + parts.join(u", "_s);
}

// The limits belong to the higher step: 0.6 is already "fairly sure", 0.59 is "quite possible",
// 0.35 still is, and 0.34 is "a guess". Values above 1 or below 0 are not rejected, they take the
// top or bottom word.
QString QvStrings::harmonyConfidenceWord(double confidence) const
{
    // A NaN fails both comparisons and so lands on the guess.
    if (confidence >= 0.6)
        return pick(u"ziemlich sicher", u"fairly sure", u"bastante seguro", u"abbastanza sicuro");
    // The higher limit has to be tested first. With the order reversed, 0.8 would pass the test
    // for 0.35 and never reach the stronger word.
    if (confidence >= 0.35)
        return pick(u"gut möglich", u"quite possible", u"muy posible", u"ben possibile");
    return pick(u"geraten", u"a guess", u"una suposición", u"un'ipotesi");
}

QString QvStrings::harmonyPartKey(const QString& key) const
{
    // The space at the end of each literal is the only separator, so it must survive a change to
    // the text. The key "G" gives "key G" in English, in lower case except for the German noun.
    return pick(u"Tonart ", u"key ", u"tonalidad ", u"tonalità ") + key;
}

// The summary lands in the middle of the text, so each language writes the whole sentence around
// it. The full stop follows in the second literal, which means that the summary should come
// without one of its own.
QString QvStrings::harmonyWillWrite(const QString& summary) const
{
    switch (language) {
    case AppLanguage::en: return u"Apply will write: "_s + summary + u". The notes are not touched."_s;
    case AppLanguage::es: return u"Aplicar escribirá: "_s + summary + u". Las notas no se tocan."_s;
    case AppLanguage::it: return u"Applica scriverà: "_s + summary + u". Le note non vengono toccate."_s;
    // German leaves the switch and uses the return below. That return also catches a value outside
    // the four languages, so the method gives a full sentence in every case.
    case AppLanguage::de: break;
    }
    return u"Übernehmen schreibt: "_s + summary + u". An den Noten ändert sich nichts."_s;
}

// For two keys that one note tells apart, such as C major and G major with F sharp as the note.
// The English text then starts "C major and G major differ in a single note: F sharp". That the
// keys really differ by one note is not checked here, so the caller has to pick this method and
// the matching note.
QString QvStrings::harmonyDoubtOneTone(const QString& key1, const QString& key2, const QString& note) const
{
    switch (language) {
    case AppLanguage::en:
        return key1 + u" and "_s + key2 + u" differ in a single note: "_s + note
            + u". As long as it does not appear, both remain possible."_s;
    case AppLanguage::es:
        return key1 + u" y "_s + key2 + u" se diferencian en una sola nota: "_s + note
            + u". Mientras no aparezca, ambas siguen siendo posibles."_s;
    case AppLanguage::it:
        return key1 + u" e "_s + key2 + u" differiscono per una sola nota: "_s + note
            + u". Finché non compare, restano possibili entrambe."_s;
    case AppLanguage::de: break;
    }
    return key1 + u" und "_s + key2 + u" unterscheiden sich nur in einem Ton: "_s + note
        + u". Solange der nicht vorkommt, bleibt beides möglich."_s;
}

// Here the keys share all their notes in the key signature, as C major and A minor do. English
// calls these relative keys; C major and C minor, its parallel keys, have different signatures and
// do not fit this text. No note is passed because no single signature note could settle the
// question.
QString QvStrings::harmonyDoubtParallel(const QString& key1, const QString& key2) const
{
    switch (language) {
    case AppLanguage::en:
        // The suffix on the last of the two adjacent literals applies to the joined text, so the
        // first needs none. The result is one QString, appended after the second key.
        return key1 + u" and "_s + key2
            + u" share the same key signature. Which one applies depends on where the music comes to rest: the "
              u"ending and the long notes."_s;
    case AppLanguage::es:
        return key1 + u" y "_s + key2
            + u" tienen la misma armadura. Cuál vale depende de dónde reposa la música: el final y las notas "
              u"largas."_s;
    case AppLanguage::it:
        return key1 + u" e "_s + key2
            + u" hanno la stessa armatura. Quale valga dipende da dove riposa la musica: la chiusa e le note "
              u"lunghe."_s;
    case AppLanguage::de: break;
    }
    return key1 + u" und "_s + key2
        + u" haben dieselbe Vorzeichnung. Welche gilt, entscheidet, wo die Musik ruht: Schluss und lange Töne geben "
          u"den Ausschlag."_s;
}

// The melody key comes first and the chord key second. Both are plain strings, so swapping them
// compiles and yields a believable but false sentence. With G major and E minor, the English text
// says that the melody suggests G major and the chords E minor.
QString QvStrings::harmonyDisagree(const QString& melodyKey, const QString& chordKey) const
{
    switch (language) {
    case AppLanguage::en:
        return u"Melody and chords point in different directions: the melody suggests "_s + melodyKey
            + u", the chords "_s + chordKey + u". Shown are the chords, they carry the harmony."_s;
    case AppLanguage::es:
        return u"La melodía y los acordes apuntan a sitios distintos: la melodía suena a "_s + melodyKey
            + u", los acordes a "_s + chordKey + u". Se muestran los acordes, ellos llevan la armonía."_s;
    case AppLanguage::it:
        return u"Melodia e accordi indicano cose diverse: la melodia suona come "_s + melodyKey
            + u", gli accordi come "_s + chordKey + u". Sono mostrati gli accordi, sono loro a reggere l'armonia."_s;
    case AppLanguage::de: break;
    }
    // In all four languages the last sentence states that the chords are what is shown. If the
    // caller ever displays the melody's key in this case, these texts have to change with it.
    return u"Melodie und Akkorde zeigen woandershin: die Melodie klingt nach "_s + melodyKey + u", die Akkorde nach "_s
        + chordKey + u". Angezeigt sind die Akkorde, sie tragen die Harmonie."_s;
}

// The counts in front come from their own rows, where German picks singular or plural words.
QString QvStrings::arrangementSummary(int errors, int hints) const
{
    // Both counts are kept even at zero, unlike in timeSigCutLine. The explanation begins with the
    // full stop that closes the counts, so the two count texts must not end with one. For 2 errors
    // and 1 hint the line is the text for 2, a comma, the text for 1, then the explanation.
    return arrangementErrorCount(errors) + u", "_s + arrangementHintCount(hints)
        + pick(u". Fehler heißt: die Wiedergabe tut etwas anderes, als das Blatt verspricht.",
               u". An error means playback does something other than the sheet promises.",
               u". Un error significa que la reproducción hace algo distinto de lo que promete la hoja.",
               u". Un errore significa che la riproduzione fa altro rispetto a quanto promette il foglio.");
}

// The two numbers are joined by an en dash without spaces: 3 and 6 give "bars 3–6" in English.
// Equal numbers are not folded into one, so 4 and 4 give "bars 4–4", and the order of the two is
// taken as given.
QString QvStrings::arrangementBarsRange(int first, int last) const
{
    return pick(u"Takt ", u"bars ", u"compases ", u"battute ") + QString::number(first) + u'–'
        + QString::number(last);
}

// Starts in lower case because it reads as the continuation of something: 5 and 8 give "on without
// bars 5–8". The numbers are formed as in arrangementBarsRange but in separate code, so a change
// to the dash has to be made in both.
QString QvStrings::arrangementSkippedBars(int first, int last) const
{
    return pick(u"weiter ohne Takt ", u"on without bars ", u"sigue sin los compases ", u"prosegue senza le battute ")
        + QString::number(first) + u'–' + QString::number(last);
}

// The jump names To Coda, al Coda and al Fine stand between „ and a plain double quote in every
// language.
QString QvStrings::arrangementIssueText(ArrangementIssueKind kind, int further) const
{
    // The kind alone decides the text, and further is read only for taktKlingtNie. The other kinds
    // ignore it, so whatever is passed along with them has no effect.
    switch (kind) {
    case ArrangementIssueKind::dsOhneSegno:
        return pick(u"D.S. verlangt ein Segno, aber im Song steht keines. Der Sprung wird beim Abspielen einfach "
                    u"übergangen.",
                    u"D.S. needs a segno, but there is none. Playback ignores the jump.",
                    u"D.S. necesita un segno, pero no hay ninguno. La reproducción ignora el salto.",
                    u"Il D.S. richiede un segno, che qui manca. La riproduzione ignora il salto.");
    // A jump with al Coda needs two marks: a To Coda where playback leaves and a coda sign where
    // it arrives. This text is for the missing arrival, the next one for the missing exit, so the
    // user learns which mark to add.
    case ArrangementIssueKind::alCodaOhneCoda:
        return pick(u"al Coda verlangt ein Coda-Zeichen, aber im Song steht keines. Der Wechsel in die Coda findet nie "
                    u"statt.",
                    u"al Coda needs a coda sign, but there is none. The move to the coda never happens.",
                    u"al Coda necesita un signo de coda, pero no hay ninguno. El salto a la coda nunca ocurre.",
                    u"Il segno „al Coda\" richiede un segno di coda, che qui manca. Il passaggio alla coda non avviene "
                    u"mai.");
    case ArrangementIssueKind::alCodaOhneToCoda:
        return pick(u"al Coda braucht ein „To Coda\" im Song: die Stelle, an der nach dem Sprung in die Coda "
                    u"gewechselt wird. Sie fehlt.",
                    u"al Coda needs a „To Coda\" mark: the point where playback moves to the coda after the jump. It "
                    u"is missing.",
                    u"al Coda necesita una marca „To Coda\": el punto donde se pasa a la coda tras el salto. Falta.",
                    u"Il segno „al Coda\" richiede un „To Coda\": il punto in cui si passa alla coda dopo il salto. "
                    u"Manca.");
    // The texts are not word for word the same: German and English add that the intended close is
    // missed, while Spanish and Italian end with the last bar. The consequence they name is the
    // same in each.
    case ArrangementIssueKind::alFineOhneFine:
        return pick(u"al Fine verlangt ein Fine, aber im Song steht keines. Das Stück endet dann am letzten Takt statt "
                    u"am gemeinten Schluss.",
                    u"al Fine needs a fine mark, but there is none. The piece ends at the last bar instead of the "
                    u"intended close.",
                    u"al Fine necesita una marca fine, pero no hay ninguna. La pieza termina en el último compás.",
                    u"Il segno „al Fine\" richiede un fine, che qui manca. Il brano finisce all'ultima battuta.");
    // From here to toCodaOhneAlCoda the view is reversed. Above, a jump lacks its mark; in these
    // four kinds the mark is there and no jump uses it. Exchanging the texts of two such kinds
    // would tell the user to add what is already on the sheet.
    case ArrangementIssueKind::segnoOhneDs:
        return pick(u"Ein Segno steht da, aber kein D.S. springt dorthin. Das Zeichen bleibt ohne Wirkung.",
                    u"A segno is set, but no D.S. jumps to it. The sign does nothing.",
                    u"Hay un segno, pero ningún D.S. salta a él. El signo no hace nada.",
                    u"C'è un segno, ma nessun D.S. vi salta. Il segno non ha effetto.");
    case ArrangementIssueKind::codaOhneAlCoda:
        return pick(u"Ein Coda-Zeichen steht da, aber kein „al Coda\" führt dorthin.",
                    u"A coda sign is set, but no „al Coda\" leads to it.",
                    u"Hay un signo de coda, pero ningún „al Coda\" conduce a él.",
                    u"C'è un segno di coda, ma nessun „al Coda\" vi conduce.");
    case ArrangementIssueKind::fineOhneAlFine:
        return pick(u"Ein Fine steht da, aber kein „al Fine\" endet dort. Ohne den Sprung wird das Zeichen beim "
                    u"Abspielen übergangen.",
                    u"A fine mark is set, but no „al Fine\" ends there. Without the jump, playback passes it by.",
                    u"Hay una marca fine, pero ningún „al Fine\" termina ahí.",
                    u"C'è un fine, ma nessun „al Fine\" vi si ferma.");
    case ArrangementIssueKind::toCodaOhneAlCoda:
        return pick(u"Ein „To Coda\" steht da, aber kein „al Coda\" führt dorthin. Im ersten Durchlauf wird es "
                    u"ohnehin übergangen.",
                    u"A „To Coda\" is set, but no „al Coda\" leads there. On the first pass it is ignored anyway.",
                    u"Hay un „To Coda\", pero ningún „al Coda\" conduce a él.",
                    u"C'è un „To Coda\", ma nessun „al Coda\" vi conduce.");
    // The rule told to the user is that the first sign wins. With a segno at bar 3 and another at
    // bar 9, a D.S. goes to bar 3, and the one at bar 9 is the surplus sign. The same holds for
    // the second coda sign below.
    case ArrangementIssueKind::zweitesSegno:
        return pick(u"Ein zweites Segno. Beim Abspielen zählt nur das erste.",
                    u"A second segno. Only the first one counts during playback.",
                    u"Un segundo segno. Solo cuenta el primero.", u"Un secondo segno. Conta solo il primo.");
    case ArrangementIssueKind::zweiteCoda:
        return pick(u"Ein zweites Coda-Zeichen. Beim Abspielen zählt nur das erste.",
                    u"A second coda sign. Only the first one counts during playback.",
                    u"Un segundo signo de coda. Solo cuenta el primero.", u"Un secondo segno di coda. Conta solo il primo.");
    // Volta brackets exist to tell passes apart, so they mean nothing when the music runs through
    // once. Here the repeat sign is lacking altogether; voltaWithoutRepeatEnd is about a sign that
    // is not where the first bracket ends.
    case ArrangementIssueKind::voltaOhneWiederholung:
        return pick(u"Eine Volta-Klammer ohne Wiederholungszeichen. Ohne Rücksprung gibt es nur einen Durchlauf, die "
                    u"Klammern unterscheiden also nichts.",
                    u"A volta bracket without a repeat sign. Without a repeat there is only one pass, so the brackets "
                    u"distinguish nothing.",
                    u"Una casilla de repetición sin signo de repetición.", u"Una volta senza segno di ripetizione.");
    // The opposite of the case above: one repeat sign too many. With endings 1 and 2, a repeat
    // sign on ending 2 sends playback back again where the music was meant to go on.
    case ArrangementIssueKind::letzteVoltaMitWiederholung:
        return pick(u"Die letzte Volta-Klammer trägt selbst ein Wiederholungszeichen. Sie springt damit noch einmal "
                    u"zurück, statt den Durchlauf zu beenden.",
                    u"The last volta bracket carries a repeat sign of its own, so it jumps back once more instead of "
                    u"ending the pass.",
                    u"La última casilla lleva un signo de repetición propio, así que vuelve a saltar atrás en lugar de "
                    u"terminar la vuelta.",
                    u"L'ultima volta porta un proprio segno di ripetizione: torna indietro ancora una volta invece di "
                    u"concludere il giro.");
    case ArrangementIssueKind::taktKlingtNie:
        // The full stop is kept out of the four literals because the count of further bars may
        // come before it. With further at 3 the text is followed by a space, the result of
        // arrangementFurtherBars(3) and the stop; at 0 or below the stop follows directly. The
        // space belongs to the branch, so none is left over. The parentheses are needed because +
        // binds more tightly than > and ?:.
        return pick(u"Dieser Takt klingt in keinem Durchlauf", u"This bar never sounds in any pass",
                    u"Este compás no suena en ninguna pasada", u"Questa battuta non suona in nessun passaggio")
            + (further > 0 ? u" "_s + arrangementFurtherBars(further) : QString()) + u'.';
    // The second sentence gives a likely cause, not a finding. The method knows only the kind and
    // not the bar's surroundings, so the word "usually" has to stay in each language.
    case ArrangementIssueKind::wiederholungGreiftNie:
        return pick(u"Das Wiederholungszeichen an diesem Takt greift nie: die Wiedergabe springt hier nicht zurück. "
                    u"Meist steht es in einer Klammer, die im letzten Durchlauf übersprungen wird.",
                    u"The repeat sign at this bar never takes effect: playback does not jump back here. Usually it "
                    u"sits in a volta bracket that the last pass skips.",
                    u"El signo de repetición de este compás no actúa nunca: la reproducción no vuelve atrás aquí. "
                    u"Suele estar en una casilla que la última vuelta omite.",
                    u"Il segno di ripetizione di questa battuta non ha mai effetto: la riproduzione non torna "
                    u"indietro. Di solito sta in una volta che l'ultimo giro salta.");
    case ArrangementIssueKind::closingBarlineBeforeTheEnd:
        return pick(u"Vor dem letzten Takt steht ein Schlussstrich: das Blatt scheint hier zu enden, die Wiedergabe "
                    u"geht aber weiter.",
                    u"A final barline stands before the last bar: the sheet seems to end here, but playback goes on.",
                    u"Hay una barra final antes del último compás: la hoja parece terminar aquí, pero la reproducción "
                    u"sigue.",
                    u"Prima dell'ultima battuta c'è una barra finale: il foglio sembra finire qui, ma la riproduzione "
                    u"continua.");
    // A start sign alone causes no jump, since it is the repeat end that sends playback back. The
    // text therefore says that nothing is repeated from here, not that playback stops.
    case ArrangementIssueKind::repeatStartUnclosed:
        return pick(u"Ein Wiederholungsbeginn, den kein Wiederholungsende schließt: die Wiedergabe wiederholt von hier "
                    u"aus nichts.",
                    u"A repeat start that no repeat end closes: playback repeats nothing from here.",
                    u"Un inicio de repetición que ningún final de repetición cierra: la reproducción no repite nada "
                    u"desde aquí.",
                    u"Un inizio di ripetizione che nessuna fine di ripetizione chiude: la riproduzione non ripete "
                    u"nulla da qui.");
    // One kind covers three faults, so the text lists them all and cannot say which applies. In a
    // song of 16 bars, a bracket over bars 15 to 17 passes the end, one from 8 to 6 runs
    // backwards, and one over 7 to 9 overlaps a bracket over 5 to 8.
    case ArrangementIssueKind::voltaOutsideTheSong:
        return pick(u"Eine Volta-Klammer reicht über das Ende des Songs, läuft rückwärts oder überlappt die Klammer "
                    u"davor: die Wiedergabe kann ihr nicht so folgen, wie sie dasteht.",
                    u"A volta bracket reaches past the end of the song, runs backwards or overlaps the bracket before "
                    u"it: playback cannot follow it as it is drawn.",
                    u"Una casilla sobrepasa el final de la canción, va hacia atrás o se solapa con la anterior: la "
                    u"reproducción no puede seguirla tal como está escrita.",
                    u"Una volta va oltre la fine del brano, procede all'indietro o si sovrappone a quella precedente: "
                    u"la riproduzione non può seguirla come è scritta.");
    case ArrangementIssueKind::voltaWithoutRepeatEnd:
        return pick(u"Die erste Volta-Klammer endet nicht mit dem Wiederholungszeichen, das die Wiedergabe "
                    u"zurückschickt: die Klammern klingen nicht so, wie sie sich lesen.",
                    u"The first volta bracket does not end with the repeat sign that sends playback back: the "
                    u"brackets do not play as they read.",
                    u"La primera casilla no termina con el signo de repetición que hace volver la reproducción: las "
                    u"casillas no suenan como se leen.",
                    u"La prima volta non finisce con il segno di ripetizione che riporta indietro la riproduzione: le "
                    u"volte non suonano come si leggono.");
    // Two causes share this text. In a song of 16 bars, a rest of 4 that starts at bar 14 would
    // need bars 14 to 17 and so passes the end. If another rest starts at bar 12, a rest of 4 from
    // bar 10 would run into it.
    case ArrangementIssueKind::multiRestPastItsBars:
        return pick(u"Die Mehrtaktpause zählt mehr Takte, als sie vertritt: sie reicht über das Ende des Songs oder in "
                    u"die nächste Pause.",
                    u"The multi-bar rest counts more bars than it stands for: it reaches past the end of the song or "
                    u"into the next rest.",
                    u"El silencio multicompás cuenta más compases de los que ocupa: sobrepasa el final de la canción "
                    u"o entra en el silencio siguiente.",
                    u"La pausa multipla conta più battute di quelle che occupa: va oltre la fine del brano o nella "
                    u"pausa successiva.");
    // Corresponds to the reasons notBlank and hidden in labelForMultiRestBlock, joined into one
    // text. Those explain why a rest cannot be made, while this describes a rest that already lies
    // over such bars. Lyrics are not named here either.
    case ArrangementIssueKind::multiRestOverContent:
        return pick(u"Die Mehrtaktpause liegt über Takten mit Akkorden oder Noten oder über einem ausgeblendeten Takt: "
                    u"das Blatt zeigt Pause, wo diese Takte stehen.",
                    u"The multi-bar rest covers bars with chords or notes, or a hidden bar: the sheet shows a rest "
                    u"where those bars are.",
                    u"El silencio multicompás cubre compases con acordes o notas, o un compás oculto: la hoja muestra "
                    u"un silencio donde están esos compases.",
                    u"La pausa multipla copre battute con accordi o note, o una battuta nascosta: il foglio mostra una "
                    u"pausa dove stanno quelle battute.");
    // Content and signs of a hidden bar are treated differently, hence two kinds. Chords and notes
    // are neither shown nor played, whereas the signs named in hiddenBarWithSign still steer the
    // music although the sheet leaves them out.
    case ArrangementIssueKind::hiddenBarWithContent:
        return pick(u"Ein ausgeblendeter Takt enthält Akkorde oder Noten: sie werden weder gezeigt noch gespielt.",
                    u"A hidden bar holds chords or notes: they neither show nor sound.",
                    u"Un compás oculto contiene acordes o notas: ni se ven ni suenan.",
                    u"Una battuta nascosta contiene accordi o note: non si vedono e non suonano.");
    // The section label has its own kind here, and the text speaks only of the sheet, with no word
    // about playback. For this reason signInsideRest leaves the label out of its list, while
    // hiddenBarWithSign, which has no such companion, includes it.
    case ArrangementIssueKind::labelInsideRest:
        return pick(u"Ein Abschnittsname auf einem Takt innerhalb einer Mehrtaktpause: das Blatt zeigt ihn nicht.",
                    u"A section label on a bar inside a multi-bar rest: the sheet does not show it.",
                    u"Un nombre de sección en un compás dentro de un silencio multicompás: la hoja no lo muestra.",
                    u"Un nome di sezione su una battuta dentro una pausa multipla: il foglio non lo mostra.");
    case ArrangementIssueKind::hiddenBarWithSign:
        return pick(u"Ein ausgeblendeter Takt trägt ein Zeichen (einen Taktstrich, eine Volta-Klammer, einen Sprung, eine "
                    u"Taktart, einen Abschnittsnamen): die Musik folgt ihm, das Blatt zeigt es aber nicht.",
                    u"A hidden bar carries a sign (a barline, a volta bracket, a jump, a time signature, a section "
                    u"label): the music follows it, but the sheet does not show it.",
                    u"Un compás oculto lleva un signo (una barra, una casilla, un salto, un compás, un nombre de "
                    u"sección): la música lo sigue, pero la hoja no lo muestra.",
                    u"Una battuta nascosta porta un segno (una stanghetta, una volta, un salto, un tempo, un nome di "
                    u"sezione): la musica lo segue, ma il foglio non lo mostra.");
    // The list in parentheses tells the user what to look for. When another sign is reported under
    // this kind, it has to be added in all four languages, or the text will not lead to it.
    case ArrangementIssueKind::signInsideRest:
        return pick(u"Ein Takt innerhalb einer Mehrtaktpause trägt ein Zeichen, das die Pause nicht zeigt (ein "
                    u"Taktstrich, eine Volta-Klammer, ein Sprung, eine Taktart): die Wiedergabe folgt ihm trotzdem.",
                    u"A bar inside a multi-bar rest carries a sign the rest does not show (a barline, a volta bracket, "
                    u"a jump, a time signature): playback follows it all the same.",
                    u"Un compás dentro de un silencio multicompás lleva un signo que el silencio no muestra (una "
                    u"barra, una casilla, un salto, un compás): la reproducción lo sigue igualmente.",
                    u"Una battuta dentro di una pausa multipla porta un segno che la pausa non mostra (una stanghetta, "
                    u"una volta, un salto, un tempo): la riproduzione lo segue comunque.");
    case ArrangementIssueKind::ablaufDrehtSich:
        break;
    }
    // The text for ablaufDrehtSich, reached through the break. Two jumps that lead to each other
    // would never let the music end, which is why playback stops at a limit. A kind added without
    // a case would also arrive here and wrongly report a circle, so each new kind needs its own
    // return above.
    return pick(u"Der Ablauf dreht sich im Kreis: die Wiedergabe bricht nach einer Sicherheitsgrenze ab. Meist stehen "
                u"zwei Sprünge im Weg, die aufeinander zeigen.",
                u"The flow goes in circles: playback stops at a safety limit. Usually two jumps point at each other.",
                u"El recorrido gira en círculo: la reproducción se detiene en un límite de seguridad.",
                u"Il percorso gira in tondo: la riproduzione si ferma a un limite di sicurezza.");
}
