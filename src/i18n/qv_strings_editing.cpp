#include "i18n/qv_strings.h"

#include "model/arrangement_check.h"
#include "model/bar.h"
#include "model/bar_timing.h"
#include "model/song_lines.h"
#include "model/marker_kind.h"

using namespace Qt::StringLiterals;

QString QvStrings::barOpCopyAction(int n) const
{
    if (n == 1)
        return pick(u"Takt kopieren", u"Copy bar", u"Copiar compás", u"Copia battuta");
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"Copy "_s + c + u" bars"_s;
    case AppLanguage::es: return u"Copiar "_s + c + u" compases"_s;
    case AppLanguage::it: return u"Copia "_s + c + u" battute"_s;
    case AppLanguage::de: break;
    }
    return c + u" Takte kopieren"_s;
}

QString QvStrings::barOpDeleteAction(int n) const
{
    if (n == 1)
        return pick(u"Takt löschen", u"Delete bar", u"Eliminar compás", u"Elimina battuta");
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"Delete "_s + c + u" bars"_s;
    case AppLanguage::es: return u"Eliminar "_s + c + u" compases"_s;
    case AppLanguage::it: return u"Elimina "_s + c + u" battute"_s;
    case AppLanguage::de: break;
    }
    return c + u" Takte löschen"_s;
}

QString QvStrings::barOpHideAction(int n) const
{
    if (n == 1)
        return pick(u"Takt ausblenden", u"Hide bar", u"Ocultar compás", u"Nascondi battuta");
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"Hide "_s + c + u" bars"_s;
    case AppLanguage::es: return u"Ocultar "_s + c + u" compases"_s;
    case AppLanguage::it: return u"Nascondi "_s + c + u" battute"_s;
    case AppLanguage::de: break;
    }
    return c + u" Takte ausblenden"_s;
}

QString QvStrings::barOpShowAction(int n) const
{
    if (n == 1)
        return pick(u"Takt einblenden", u"Show bar", u"Mostrar compás", u"Mostra battuta");
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"Show "_s + c + u" bars"_s;
    case AppLanguage::es: return u"Mostrar "_s + c + u" compases"_s;
    case AppLanguage::it: return u"Mostra "_s + c + u" battute"_s;
    case AppLanguage::de: break;
    }
    return c + u" Takte einblenden"_s;
}

QString QvStrings::barOpPasteOverwriteAction(int n) const
{
    if (n == 1)
        return pick(u"Takt mit Kopie überschreiben", u"Overwrite bar with copy", u"Sobrescribir compás con la copia",
                    u"Sovrascrivi battuta con la copia");
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"Overwrite "_s + c + u" bars with copy"_s;
    case AppLanguage::es: return u"Sobrescribir "_s + c + u" compases con la copia"_s;
    case AppLanguage::it: return u"Sovrascrivi "_s + c + u" battute con la copia"_s;
    case AppLanguage::de: break;
    }
    return c + u" Takte mit Kopie überschreiben"_s;
}

// No singular: a multi-bar rest always spans several bars.
QString QvStrings::barOpMultiRestAction(int n) const
{
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"Combine "_s + c + u" bars as multi-bar rest"_s;
    case AppLanguage::es: return u"Unir "_s + c + u" compases como silencio multicompás"_s;
    case AppLanguage::it: return u"Unisci "_s + c + u" battute come pausa multipla"_s;
    case AppLanguage::de: break;
    }
    return c + u" Takte als Mehrtaktpause"_s;
}

QString QvStrings::labelForMultiRestBlock(MultiRestBlock reason) const
{
    switch (reason) {
    case MultiRestBlock::tooShort:
        return pick(u"Dafür müssen mindestens zwei Takte markiert sein.",
                    u"Select at least two bars for a multi-bar rest.", u"Selecciona al menos dos compases.",
                    u"Seleziona almeno due battute.");
    case MultiRestBlock::outOfRange:
        return pick(u"Der markierte Bereich liegt nicht im Song.", u"The selected range is outside the song.",
                    u"El rango seleccionado está fuera de la canción.", u"L'intervallo selezionato è fuori dal brano.");
    case MultiRestBlock::notBlank:
        return pick(u"Nur leere Takte lassen sich zusammenfassen: einer der markierten trägt Noten, einen Akkord oder "
                    u"Text.",
                    u"Only empty bars can be combined: one of the selected bars has notes, a chord or lyrics.",
                    u"Solo se pueden unir compases vacíos: uno tiene notas, acorde o letra.",
                    u"Si possono unire solo battute vuote: una ha note, un accordo o testo.");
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
        return pick(u"Mitten in der Strecke steht ein Taktstrich oder ein Wiederholungs-Zeichen, das sichtbar bleiben "
                    u"muss.",
                    u"A barline or repeat sign inside the range must stay visible.",
                    u"Una barra o signo de repetición dentro del rango debe seguir visible.",
                    u"Una stanghetta o un ritornello nell'intervallo deve restare visibile.");
    case MultiRestBlock::timeSigChange:
        return pick(u"Mitten in der Strecke wechselt die Taktart.", u"The time signature changes inside the range.",
                    u"El compás cambia dentro del rango.", u"Il tempo cambia all'interno dell'intervallo.");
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

QString QvStrings::labelForBarRepeatBlock(BarRepeatBlock reason) const
{
    switch (reason) {
    case BarRepeatBlock::firstBar:
        return pick(u"Der erste Takt kann nichts wiederholen", u"The first bar has nothing to repeat",
                    u"El primer compás no tiene nada que repetir", u"La prima battuta non ha nulla da ripetere");
    case BarRepeatBlock::outOfRange:
        return pick(u"Takt liegt außerhalb des Songs", u"Bar is outside the song", u"El compás está fuera de la canción",
                    u"La battuta è fuori dal brano");
    case BarRepeatBlock::nothingToRepeat:
        return pick(u"Davor steht kein Akkord, den man wiederholen könnte", u"There is no chord before this bar to repeat",
                    u"No hay ningún acorde anterior que repetir", u"Non c'è nessun accordo precedente da ripetere");
    case BarRepeatBlock::inMultiRest:
        break;
    }
    return pick(u"In einer Mehrtaktpause geht das nicht", u"Not possible inside a multi-bar rest",
                u"No es posible dentro de un silencio de varios compases", u"Non è possibile dentro una pausa multipla");
}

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
    default: break;
    }
    return pick(u"Marker löschen", u"Delete marker", u"Eliminar marcador", u"Elimina marcatore");
}

// The repeat signs stand between backticks in the texts themselves.
QString QvStrings::deleteBarline(Barline barline) const
{
    switch (barline) {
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

QString QvStrings::repeatCountLabel(int n) const
{
    return pick(u"Wiederholungen: ", u"Repeats: ", u"Repeticiones: ", u"Ripetizioni: ") + QString::number(n);
}

QString QvStrings::voltaFirstEndingPassesLabel(const QString& passes) const
{
    return pick(u"1. Endung: ", u"1st ending: ", u"1.ª casilla: ", u"1º finale: ") + passes;
}

QString QvStrings::voltaV2MustFollowV1(int bar) const
{
    const QString b = QString::number(bar);
    switch (language) {
    case AppLanguage::en: return u"Volta 2 must start directly after Volta 1 (bar "_s + b + u")."_s;
    case AppLanguage::es: return u"La Volta 2 debe comenzar justo después de la Volta 1 (compás "_s + b + u")."_s;
    case AppLanguage::it: return u"La Volta 2 deve iniziare subito dopo la Volta 1 (battuta "_s + b + u")."_s;
    case AppLanguage::de: break;
    }
    return u"Volta 2 muss direkt nach Volta 1 anfangen (Takt "_s + b + u")."_s;
}

QString QvStrings::voltaAutoRepeatAdded(int bar) const
{
    const QString b = QString::number(bar);
    switch (language) {
    case AppLanguage::en: return u"Repeat barline added automatically at bar "_s + b + u'.';
    case AppLanguage::es: return u"Barra de repetición añadida automáticamente en el compás "_s + b + u'.';
    case AppLanguage::it: return u"Stanghetta di ripetizione aggiunta automaticamente alla battuta "_s + b + u'.';
    case AppLanguage::de: break;
    }
    return u"Wiederholungs-Strich automatisch am Takt "_s + b + u" ergänzt."_s;
}

QString QvStrings::timeSigDialogTitle(int bar) const
{
    return pick(u"Taktart ab Takt ", u"Time signature from bar ", u"Compás desde el compás ", u"Metro dalla battuta ")
        + QString::number(bar);
}

QString QvStrings::lyricsFlyoutVerse(int n) const
{
    return pick(u"Strophe ", u"Verse ", u"Estrofa ", u"Strofa ") + QString::number(n);
}

QString QvStrings::timeSigCutBody(int n) const
{
    if (n == 1)
        return pick(u"Ein Takt wird kürzer, als sein Inhalt lang ist. Beim Setzen wird gekürzt, was über das neue "
                    u"Taktende hinausragt:",
                    u"One bar becomes shorter than its content. Applying will cut whatever runs past the new end of "
                    u"the bar:",
                    u"Un compás queda más corto que su contenido. Al aplicar se recortará lo que sobresalga del nuevo "
                    u"final:",
                    u"Una battuta diventa più corta del suo contenuto. Applicando verrà tagliato ciò che supera la "
                    u"nuova fine:");
    return QString::number(n)
        + pick(u" Takte werden kürzer, als ihr Inhalt lang ist. Beim Setzen wird gekürzt, was über das neue Taktende "
               u"hinausragt:",
               u" bars become shorter than their content. Applying will cut whatever runs past the new end of each "
               u"bar:",
               u" compases quedan más cortos que su contenido. Al aplicar se recortará lo que sobresalga:",
               u" battute diventano più corte del loro contenuto. Applicando verrà tagliato ciò che supera la fine:");
}

QString QvStrings::timeSigCutLine(int bar, int chords, int notes) const
{
    QStringList parts;
    if (chords > 0) {
        parts << (chords == 1 ? pick(u"1 Akkord", u"1 chord", u"1 acorde", u"1 accordo")
                              : QString::number(chords) + pick(u" Akkorde", u" chords", u" acordes", u" accordi"));
    }
    if (notes > 0) {
        parts << (notes == 1 ? pick(u"1 Note", u"1 note", u"1 nota", u"1 nota")
                             : QString::number(notes) + pick(u" Noten", u" notes", u" notas", u" note"));
    }
    return pick(u"Takt ", u"Bar ", u"Compás ", u"Battuta ") + QString::number(bar) + u": "_s + parts.join(u", "_s);
}

QString QvStrings::timeSigCutMore(int n) const
{
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"… and "_s + c + u" more bars"_s;
    case AppLanguage::es: return u"… y "_s + c + u" compases más"_s;
    case AppLanguage::it: return u"… e altre "_s + c + u" battute"_s;
    case AppLanguage::de: break;
    }
    return u"… und "_s + c + u" weitere Takte"_s;
}

QString QvStrings::harmonyBar(int bar) const
{
    return pick(u"Takt ", u"Bar ", u"Compás ", u"Battuta ") + QString::number(bar);
}

QString QvStrings::harmonyConfidenceWord(double confidence) const
{
    // A NaN fails both comparisons and so lands on the guess.
    if (confidence >= 0.6)
        return pick(u"ziemlich sicher", u"fairly sure", u"bastante seguro", u"abbastanza sicuro");
    if (confidence >= 0.35)
        return pick(u"gut möglich", u"quite possible", u"muy posible", u"ben possibile");
    return pick(u"geraten", u"a guess", u"una suposición", u"un'ipotesi");
}

QString QvStrings::harmonyPartKey(const QString& key) const
{
    return pick(u"Tonart ", u"key ", u"tonalidad ", u"tonalità ") + key;
}

QString QvStrings::harmonyPartChords(int n) const
{
    if (n == 1)
        return pick(u"1 Akkord", u"1 chord", u"1 acorde", u"1 accordo");
    return QString::number(n) + pick(u" Akkorde", u" chords", u" acordes", u" accordi");
}

QString QvStrings::harmonyPartCleared(int n) const
{
    if (n == 1)
        return pick(u"1 Takt wird geleert", u"1 bar is cleared", u"1 compás se vacía", u"1 battuta viene svuotata");
    return QString::number(n)
        + pick(u" Takte werden geleert", u" bars are cleared", u" compases se vacían", u" battute vengono svuotate");
}

QString QvStrings::harmonyWillWrite(const QString& summary) const
{
    switch (language) {
    case AppLanguage::en: return u"Apply will write: "_s + summary + u". The notes are not touched."_s;
    case AppLanguage::es: return u"Aplicar escribirá: "_s + summary + u". Las notas no se tocan."_s;
    case AppLanguage::it: return u"Applica scriverà: "_s + summary + u". Le note non vengono toccate."_s;
    case AppLanguage::de: break;
    }
    return u"Übernehmen schreibt: "_s + summary + u". An den Noten ändert sich nichts."_s;
}

QString QvStrings::harmonySkippedBars(int n) const
{
    if (n == 1)
        return pick(u"Ein Takt ohne eigene Noten ist nicht dabei.", u"One bar without notes of your own is not listed.",
                    u"Falta un compás sin notas propias.", u"Manca una battuta senza note proprie.");
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return c + u" bars without notes of your own are not listed."_s;
    case AppLanguage::es: return u"Faltan "_s + c + u" compases sin notas propias."_s;
    case AppLanguage::it: return u"Mancano "_s + c + u" battute senza note proprie."_s;
    case AppLanguage::de: break;
    }
    return c + u" Takte ohne eigene Noten sind nicht dabei."_s;
}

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

QString QvStrings::harmonyDoubtParallel(const QString& key1, const QString& key2) const
{
    switch (language) {
    case AppLanguage::en:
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
    return u"Melodie und Akkorde zeigen woandershin: die Melodie klingt nach "_s + melodyKey + u", die Akkorde nach "_s
        + chordKey + u". Angezeigt sind die Akkorde, sie tragen die Harmonie."_s;
}

QString QvStrings::arrangementAllGood(int n) const
{
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en: return u"Nothing to report. The song runs for "_s + c + u" bars, repeats included."_s;
    case AppLanguage::es: return u"Nada que objetar. La canción dura "_s + c + u" compases, repeticiones incluidas."_s;
    case AppLanguage::it: return u"Nulla da segnalare. Il brano dura "_s + c + u" battute, ripetizioni incluse."_s;
    case AppLanguage::de: break;
    }
    return u"Nichts zu beanstanden. Der Song läuft über "_s + c + u" Takte, Wiederholungen mitgezählt."_s;
}

// German picks singular or plural words; the other languages write both endings once.
QString QvStrings::arrangementSummary(int errors, int hints) const
{
    const QString e = QString::number(errors);
    const QString h = QString::number(hints);
    switch (language) {
    case AppLanguage::en:
        return e + u" error(s), "_s + h
            + u" note(s). An error means playback does something other than the sheet promises."_s;
    case AppLanguage::es:
        return e + u" error(es), "_s + h
            + u" aviso(s). Un error significa que la reproducción hace algo distinto de lo que promete la hoja."_s;
    case AppLanguage::it:
        return e + u" errore/i, "_s + h
            + u" avviso/i. Un errore significa che la riproduzione fa altro rispetto a quanto promette il foglio."_s;
    case AppLanguage::de: break;
    }
    const QString errorPart = errors == 1 ? u"1 Fehler"_s : e + u" Fehler"_s;
    const QString hintPart = hints == 1 ? u"1 Hinweis"_s : h + u" Hinweise"_s;
    return errorPart + u", "_s + hintPart
        + u". Fehler heißt: die Wiedergabe tut etwas anderes, als das Blatt verspricht."_s;
}

QString QvStrings::arrangementFlowHint(int n) const
{
    const QString c = QString::number(n);
    switch (language) {
    case AppLanguage::en:
        return u"Top to bottom: this is how the song plays. The bar shows the length, the names are your sections. "_s
            + c + u" bars in total."_s;
    case AppLanguage::es:
        return u"De arriba abajo: así suena la canción. La barra muestra la duración, los nombres son tus secciones. "_s
            + c + u" compases en total."_s;
    case AppLanguage::it:
        return u"Dall'alto in basso: così suona il brano. La barra mostra la durata, i nomi sono le tue sezioni. "
               u"In tutto "_s
            + c + u" battute."_s;
    case AppLanguage::de: break;
    }
    return u"Von oben nach unten: so spielt der Song. Der Balken zeigt die Länge, die Namen sind deine Abschnitte. "
           u"Zusammen "_s
        + c + u" Takte."_s;
}

QString QvStrings::arrangementBarsRange(int first, int last) const
{
    return pick(u"Takt ", u"bars ", u"compases ", u"battute ") + QString::number(first) + u'–'
        + QString::number(last);
}

QString QvStrings::arrangementSkippedBar(int bar) const
{
    return pick(u"weiter ohne Takt ", u"on without bar ", u"sigue sin el compás ", u"prosegue senza la battuta ")
        + QString::number(bar);
}

QString QvStrings::arrangementSkippedBars(int first, int last) const
{
    return pick(u"weiter ohne Takt ", u"on without bars ", u"sigue sin los compases ", u"prosegue senza le battute ")
        + QString::number(first) + u'–' + QString::number(last);
}

// The jump names To Coda, al Coda and al Fine stand between „ and a plain double quote in every
// language.
QString QvStrings::arrangementIssueText(ArrangementIssueKind kind, int further) const
{
    switch (kind) {
    case ArrangementIssueKind::dsOhneSegno:
        return pick(u"D.S. verlangt ein Segno, aber im Song steht keines. Der Sprung wird beim Abspielen einfach "
                    u"übergangen.",
                    u"D.S. needs a segno, but there is none. Playback ignores the jump.",
                    u"D.S. necesita un segno, pero no hay ninguno. La reproducción ignora el salto.",
                    u"Il D.S. richiede un segno, che qui manca. La riproduzione ignora il salto.");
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
    case ArrangementIssueKind::alFineOhneFine:
        return pick(u"al Fine verlangt ein Fine, aber im Song steht keines. Das Stück endet dann am letzten Takt statt "
                    u"am gemeinten Schluss.",
                    u"al Fine needs a fine mark, but there is none. The piece ends at the last bar instead of the "
                    u"intended close.",
                    u"al Fine necesita una marca fine, pero no hay ninguna. La pieza termina en el último compás.",
                    u"Il segno „al Fine\" richiede un fine, che qui manca. Il brano finisce all'ultima battuta.");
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
    case ArrangementIssueKind::zweitesSegno:
        return pick(u"Ein zweites Segno. Beim Abspielen zählt nur das erste.",
                    u"A second segno. Only the first one counts during playback.",
                    u"Un segundo segno. Solo cuenta el primero.", u"Un secondo segno. Conta solo il primo.");
    case ArrangementIssueKind::zweiteCoda:
        return pick(u"Ein zweites Coda-Zeichen. Beim Abspielen zählt nur das erste.",
                    u"A second coda sign. Only the first one counts during playback.",
                    u"Un segundo signo de coda. Solo cuenta el primero.", u"Un secondo segno di coda. Conta solo il primo.");
    case ArrangementIssueKind::voltaOhneWiederholung:
        return pick(u"Eine Volta-Klammer ohne Wiederholungszeichen. Ohne Rücksprung gibt es nur einen Durchlauf, die "
                    u"Klammern unterscheiden also nichts.",
                    u"A volta bracket without a repeat sign. Without a repeat there is only one pass, so the brackets "
                    u"distinguish nothing.",
                    u"Una casilla de repetición sin signo de repetición.", u"Una volta senza segno di ripetizione.");
    case ArrangementIssueKind::letzteVoltaMitWiederholung:
        return pick(u"Die letzte Volta-Klammer trägt selbst ein Wiederholungszeichen. Sie springt damit noch einmal "
                    u"zurück, statt den Durchlauf zu beenden.",
                    u"The last volta bracket carries a repeat sign of its own, so it jumps back once more instead of "
                    u"ending the pass.",
                    u"La última casilla lleva un signo de repetición propio, así que vuelve a saltar atrás en lugar de "
                    u"terminar la vuelta.",
                    u"L'ultima volta porta un proprio segno di ripetizione: torna indietro ancora una volta invece di "
                    u"concludere il giro.");
    case ArrangementIssueKind::taktKlingtNie: {
        const QString n = QString::number(further);
        switch (language) {
        case AppLanguage::en:
            return u"This bar never sounds in any pass"_s + (further > 0 ? u" (and "_s + n + u" more)"_s : QString())
                + u'.';
        case AppLanguage::es:
            return u"Este compás no suena en ninguna pasada"_s + (further > 0 ? u" (y "_s + n + u" más)"_s : QString())
                + u'.';
        case AppLanguage::it:
            return u"Questa battuta non suona in nessun passaggio"_s
                + (further > 0 ? u" (e altre "_s + n + u')' : QString()) + u'.';
        case AppLanguage::de: break;
        }
        QString addition;
        if (further == 1)
            addition = u" (und ein weiterer Takt)"_s;
        else if (further > 1)
            addition = u" (und "_s + n + u" weitere Takte)"_s;
        return u"Dieser Takt klingt in keinem Durchlauf"_s + addition + u'.';
    }
    case ArrangementIssueKind::wiederholungGreiftNie:
        return pick(u"Das Wiederholungszeichen an diesem Takt greift nie: die Wiedergabe springt hier nicht zurück. "
                    u"Meist steht es in einer Klammer, die im letzten Durchlauf übersprungen wird.",
                    u"The repeat sign at this bar never takes effect: playback does not jump back here. Usually it "
                    u"sits in a volta bracket that the last pass skips.",
                    u"El signo de repetición de este compás no actúa nunca: la reproducción no vuelve atrás aquí. "
                    u"Suele estar en una casilla que la última vuelta omite.",
                    u"Il segno di ripetizione di questa battuta non ha mai effetto: la riproduzione non torna "
                    u"indietro. Di solito sta in una volta che l'ultimo giro salta.");
    case ArrangementIssueKind::ablaufDrehtSich:
        break;
    }
    return pick(u"Der Ablauf dreht sich im Kreis: die Wiedergabe bricht nach einer Sicherheitsgrenze ab. Meist stehen "
                u"zwei Sprünge im Weg, die aufeinander zeigen.",
                u"The flow goes in circles: playback stops at a safety limit. Usually two jumps point at each other.",
                u"El recorrido gira en círculo: la reproducción se detiene en un límite de seguridad.",
                u"Il percorso gira in tondo: la riproduzione si ferma a un limite di sicurezza.");
}
