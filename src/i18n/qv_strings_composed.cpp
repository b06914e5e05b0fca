/*
 * Builds the texts that carry a name, a number or an error in the current language. Where the
 * value sits alike in all four languages, pick chooses the words around it; where order or quote
 * marks differ, a switch on language holds whole sentences, with German breaking out to the return
 * behind it. Values are joined with + and not through QString::arg, so a percent sign in a song or
 * file name comes out unchanged. The methods only read the language field, so they can be called
 * in any order.
 */
#include "i18n/qv_strings.h"

#include "model/app_version.h"
#include "model/file_problem.h"
#include "model/musicxml_problem.h"
#include "model/json_tree_reader.h"
#include "model/vrn_file.h"
#include "settings/app_language.h"
#include "settings/app_settings.h"

#include <QDateTime>
#include <QStringList>

#include <cerrno>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Pads with a zero and cuts nothing off: 7 becomes 07, 12 stays 12, and a longer number keeps all
// its digits.
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

// " (device)" behind the first word of an audio notice, nothing for an unnamed device.
QString devicePart(const QString& device)
{
    // The leading space belongs to this part, so with an empty name the word before it meets the
    // colon directly, with no gap.
    return device.isEmpty() ? QString() : u" ("_s + device + u')';
}

} // namespace

// The detail ends the text and nothing follows it, so any full stop has to come with the detail.
QString QvStrings::saveError(const QString& detail) const
{
    return pick(u"Fehler beim Speichern: ", u"Error while saving: ", u"Error al guardar: ",
                u"Errore durante il salvataggio: ")
        + detail;
}

// Only the song's name goes through q for quote marks; the detail is added bare after the colon.
QString QvStrings::backupSaveError(const QString& song, const QString& detail) const
{
    return pick(u"Fehler beim Speichern der Sicherungskopie von ", u"Error while saving the backup copy of ",
                u"Error al guardar la copia de seguridad de ", u"Errore durante il salvataggio della copia di sicurezza di ")
        + q(song) + u": "_s + detail;
}

// The name stands without quote marks here, as the colon already sets it apart.
QString QvStrings::savedPrefix(const QString& name) const
{
    return pick(u"Gespeichert: ", u"Saved: ", u"Guardado: ", u"Salvato: ") + name;
}

QString QvStrings::readError(const QString& detail) const
{
    return pick(u"Fehler beim Lesen: ", u"Error while reading: ", u"Error al leer: ",
                u"Errore durante la lettura: ")
        + detail;
}

QString QvStrings::openedPrefix(const QString& name) const
{
    return pick(u"Geöffnet: ", u"Opened: ", u"Abierto: ", u"Aperto: ") + name;
}

QString QvStrings::fileNotFound(const QString& name) const
{
    return pick(u"Datei nicht gefunden: ", u"File not found: ", u"Archivo no encontrado: ",
                u"File non trovato: ")
        + name;
}

// An empty detail would leave the text ending in a colon and a space, so callers should have one
// to give.
QString QvStrings::invalidFile(const QString& detail) const
{
    return pick(u"Datei ungültig: ", u"Invalid file: ", u"Archivo no válido: ", u"File non valido: ")
        + detail;
}

// Joins two halves: what could not be done, from the problem, and why, from the system's error
// code. A write problem with ENOSPC reads "The file cannot be written: no space left on the disk".
// The result has no full stop, so it can serve as the detail of another text.
QString QvStrings::fileProblem(FileProblem problem, int osCode) const
{
    QString text;
    // Has no default, so a compiler that checks enum switches can point to a value added later;
    // such a value would leave the first half empty.
    switch (problem) {
    // Named with what they are by notAFile, where the file's name is known.
    case FileProblem::folder:
    case FileProblem::pipe:
    case FileProblem::device:
    case FileProblem::socket:
    case FileProblem::open:
        text = pick(u"Die Datei lässt sich nicht öffnen", u"The file cannot be opened", u"No se puede abrir el archivo",
                    u"Impossibile aprire il file");
        break;
    case FileProblem::read:
        text = pick(u"Die Datei lässt sich nicht lesen", u"The file cannot be read", u"No se puede leer el archivo",
                    u"Impossibile leggere il file");
        break;
    case FileProblem::write:
        text = pick(u"Die Datei lässt sich nicht schreiben", u"The file cannot be written",
                    u"No se puede escribir el archivo", u"Impossibile scrivere il file");
        break;
    case FileProblem::tooLarge:
        // The limit is written out in the words of each language, here and in musicXmlProblem's
        // entryTooLarge, so a changed limit means editing all eight texts.
        text = pick(u"Die Datei ist größer als 64 MiB", u"The file is larger than 64 MiB",
                    u"El archivo ocupa más de 64 MiB", u"Il file supera i 64 MiB");
        break;
    case FileProblem::notText:
        text = pick(u"Die Datei ist kein UTF-8-Text", u"The file is not UTF-8 text", u"El archivo no es texto UTF-8",
                    u"Il file non è testo UTF-8");
        break;
    case FileProblem::unknown:
        text = pick(u"Der Dateizugriff ist fehlgeschlagen", u"The file could not be accessed",
                    u"No se pudo acceder al archivo", u"Impossibile accedere al file");
        break;
    }
    // Zero is the errno convention for no error, so the first half stands alone without a colon.
    if (osCode == 0)
        return text;
    QString reason;
    switch (osCode) {
    // The system tells a refused access from a forbidden operation; for the user both come down to
    // a missing permission.
    case EACCES:
    case EPERM:
        reason = pick(u"keine Berechtigung", u"permission denied", u"permiso denegado", u"permesso negato");
        break;
    case EROFS:
        reason = pick(u"der Datenträger ist schreibgeschützt", u"the disk is read-only", u"el disco es de solo lectura",
                      u"il disco è di sola lettura");
        break;
    // EDQUOT means that the user's quota is used up, which can happen while the disk itself still
    // has room; the text does not tell the two apart.
    case ENOSPC:
    case EDQUOT:
        reason = pick(u"kein Platz mehr auf dem Datenträger", u"no space left on the disk",
                      u"no queda espacio en el disco", u"spazio esaurito sul disco");
        break;
    // The system reports this for a missing folder on the way as well as for the file itself,
    // hence both are named.
    case ENOENT:
        reason = pick(u"Datei oder Ordner nicht gefunden", u"file or folder not found",
                      u"no se encuentra el archivo o la carpeta", u"file o cartella non trovati");
        break;
    // Some part of the path before its end exists but is not a folder.
    case ENOTDIR:
        reason = pick(u"ein Teil des Pfads ist kein Ordner", u"a part of the path is not a folder",
                      u"una parte de la ruta no es una carpeta", u"una parte del percorso non è una cartella");
        break;
    case EISDIR:
        reason = pick(u"das ist ein Ordner", u"it is a folder", u"es una carpeta", u"è una cartella");
        break;
    case EFBIG:
        reason = pick(u"die Datei wäre zu groß", u"the file would be too large", u"el archivo sería demasiado grande",
                      u"il file sarebbe troppo grande");
        break;
    case ENAMETOOLONG:
        reason = pick(u"der Name ist zu lang", u"the name is too long", u"el nombre es demasiado largo",
                      u"il nome è troppo lungo");
        break;
    case EIO:
        reason = pick(u"Fehler des Datenträgers", u"the disk reported an error", u"error del disco",
                      u"errore del disco");
        break;
    // Keeps the number, so that a code without words of its own can still be looked up. The
    // numbers belong to the platform, and the same one may mean something else on another system.
    default:
        reason = pick(u"Systemfehler ", u"system error ", u"error del sistema ", u"errore di sistema ") +
                 QString::number(osCode);
        break;
    }
    return text + u": "_s + reason;
}

// What subject holds depends on the problem: the name of an entry, a limit as digits, the name of
// an XML element or a time signature. Several problems ignore it. The caller has to pass the kind
// that the case below expects.
QString QvStrings::musicXmlProblem(MusicXmlProblem problem, const QString& subject) const
{
    // The quoted form, for cases that name an entry or a time signature. Limits and element names
    // use subject itself, since quote marks would be wrong inside the brackets.
    const QString n = q(subject);
    switch (problem) {
    case MusicXmlProblem::notMxl:
        return pick(u"Die Datei ist keine gültige .mxl-Datei", u"The file is not a valid .mxl file",
                    u"El archivo no es un archivo .mxl válido", u"Il file non è un file .mxl valido");
    case MusicXmlProblem::mxlUnavailable:
        return pick(u".mxl-Dateien lassen sich auf diesem System nicht lesen", u".mxl files cannot be read on this system",
                    u"Los archivos .mxl no se pueden leer en este sistema",
                    u"I file .mxl non si possono leggere su questo sistema");
    case MusicXmlProblem::entryOutside:
        return n + pick(u" liegt außerhalb der .mxl", u" lies outside the .mxl", u" está fuera del .mxl",
                        u" si trova fuori dal .mxl");
    case MusicXmlProblem::entryEncrypted:
        return n + pick(u" ist verschlüsselt", u" is encrypted", u" está cifrado", u" è cifrato");
    case MusicXmlProblem::entryTooLarge:
        return n + pick(u" ist größer als 64 MiB", u" is larger than 64 MiB", u" ocupa más de 64 MiB",
                        u" supera i 64 MiB");
    // Differs from entryTooLarge: here the measure is the size the container itself gives for the
    // entry, not a fixed limit.
    case MusicXmlProblem::entryLargerThanStated:
        return n + pick(u" ist größer, als die .mxl angibt", u" is larger than the .mxl states",
                        u" es más grande de lo que indica el .mxl", u" è più grande di quanto indica il .mxl");
    case MusicXmlProblem::noScore:
        return pick(u"Keine MusicXML-Partitur in der .mxl gefunden", u"No MusicXML score found in the .mxl",
                    u"No se encontró ninguna partitura MusicXML en el .mxl", u"Nessuna partitura MusicXML nel .mxl");
    case MusicXmlProblem::scoreMissing:
        return n + pick(u" fehlt in der .mxl", u" is missing from the .mxl", u" falta en el .mxl", u" manca nel .mxl");
    case MusicXmlProblem::scoreNotUtf8:
        return pick(u"Die Partitur in der .mxl ist kein UTF-8", u"The score in the .mxl is not UTF-8",
                    u"La partitura del .mxl no está en UTF-8", u"La partitura nel .mxl non è in UTF-8");
    case MusicXmlProblem::notXml:
        return pick(u"Die Datei ist kein gültiges XML", u"The file is not valid XML", u"El archivo no es XML válido",
                    u"Il file non è XML valido");
    // Each language's words end with the open bracket, and the shared ending closes it: a subject
    // of 5000 gives "(more than 5000)". The limit comes from the caller, so this text needs no
    // change when it moves.
    case MusicXmlProblem::tooManyElements:
        return pick(u"Zu viele Elemente für ein Leadsheet (mehr als ", u"Too many elements for a lead sheet (more than ",
                    u"Demasiados elementos para un lead sheet (más de ", u"Troppi elementi per un lead sheet (più di ") +
               subject + u')';
    case MusicXmlProblem::tooManyMeasures:
        return pick(u"Zu viele Takte für ein Leadsheet (mehr als ", u"Too many bars for a lead sheet (more than ",
                    u"Demasiados compases para un lead sheet (más de ", u"Troppe battute per un lead sheet (più di ") +
               subject + u')';
    // The opening angle bracket is the last character of each text and the closing one is added
    // after subject, so score-timewise shows as <score-timewise>.
    case MusicXmlProblem::notPartwise:
        return pick(u"Nicht unterstützt: erwartet <score-partwise>, gefunden <",
                    u"Not supported: expected <score-partwise>, found <",
                    u"No compatible: se esperaba <score-partwise>, se encontró <",
                    u"Non supportato: atteso <score-partwise>, trovato <") +
               subject + u'>';
    case MusicXmlProblem::noPart:
        return pick(u"MusicXML ohne <part>: nichts zu lesen", u"MusicXML without <part>: nothing to read",
                    u"MusicXML sin <part>: nada que leer", u"MusicXML senza <part>: niente da leggere");
    // Needs two picks, because the time signature stands in the middle of the sentence in all four
    // languages.
    case MusicXmlProblem::timeTooLong:
        return pick(u"Die Taktart ", u"The time signature ", u"El compás ", u"L'indicazione di tempo ") + n +
               pick(u" ergibt mehr Schläge, als ein Takt fassen kann",
                    u" adds up to more beats than a bar can hold",
                    u" suma más tiempos de los que caben en un compás",
                    u" somma più movimenti di quanti ne stiano in una battuta");
    }
    // Every case above returns, so only a value without a case gets here; it yields an empty text.
    return {};
}

// Turns the counts of what an import dropped into one sentence, listing the kinds in the fixed
// order of the calls below. The words for each kind come from the counted texts, which choose
// singular or plural by themselves; only the verb around the list is settled here.
QString QvStrings::musicXmlImportLosses(const MusicXmlLosses& losses) const
{
    QStringList parts;
    // The text is made before the count is looked at, so a count of 0 builds one too and it is
    // dropped here.
    const auto add = [&parts](int count, QString text) {
        if (count > 0)
            parts << std::move(text);
    };
    // A new kind of loss needs a call here and a term in the sum further down, or a single loss of
    // that kind would get the plural verb.
    add(losses.tempoChanges, importLostTempoChanges(losses.tempoChanges));
    add(losses.shortNotes, importLostShortNotes(losses.shortNotes));
    add(losses.graceNotes, importLostGraceNotes(losses.graceNotes));
    add(losses.quarterTones, importLostQuarterTones(losses.quarterTones));
    add(losses.crowdedChords, importLostCrowdedChords(losses.crowdedChords));
    add(losses.incompleteBars, importLostIncompleteBars(losses.incompleteBars));
    add(losses.notesPastBarEnd, importLostNotesPastBarEnd(losses.notesPastBarEnd));
    add(losses.notesOverOthers, importLostNotesOverOthers(losses.notesOverOthers));
    add(losses.doubleBarlinesAtRepeats, importLostDoubleBarlinesAtRepeats(losses.doubleBarlinesAtRepeats));
    // An empty result tells the caller that nothing was lost. The return also has to come before
    // takeLast, which must not be called on an empty list.
    if (parts.isEmpty())
        return {};
    // Takes the last part out, so from here on an empty parts means that exactly one kind was
    // lost. With parts A, B and C the list reads "A, B and C"; with A alone it is just A.
    const QString last = parts.takeLast();
    const QString list = parts.isEmpty()
                             ? last
                             : parts.join(u", "_s) + pick(u" und ", u" and ", u" y ", u" e ") + last;
    // One thing of one kind takes the verb in the singular where the language tells.
    const bool one = parts.isEmpty() && losses.tempoChanges + losses.shortNotes + losses.graceNotes +
                                                losses.quarterTones + losses.crowdedChords + losses.incompleteBars +
                                                losses.notesPastBarEnd + losses.notesOverOthers +
                                                losses.doubleBarlinesAtRepeats ==
                                            1;
    // Only German and Spanish use the singular flag; the English and Italian wording is the same
    // for one and for many. One grace note gives "konnte", while three grace notes are one kind
    // but sum to 3 and give "konnten".
    switch (language) {
    case AppLanguage::en: return u"Imported: "_s + list + u" could not be kept"_s;
    case AppLanguage::es:
        return (one ? u"Importado: no se pudo conservar "_s : u"Importado: no se pudieron conservar "_s) + list;
    case AppLanguage::it: return u"Importato: non è stato possibile mantenere "_s + list;
    case AppLanguage::de: break;
    }
    return u"Importiert: "_s + list + (one ? u" konnte nicht übernommen werden"_s : u" konnten nicht übernommen werden"_s);
}

// Gives a whole sentence with its full stop, unlike fileProblem, because the name is known here
// and can be the subject.
QString QvStrings::notAFile(const QString& name, FileProblem kind) const
{
    const QString n = q(name);
    switch (kind) {
    case FileProblem::folder:
        return n + pick(u" ist ein Ordner, keine Datei.", u" is a folder, not a file.", u" es una carpeta, no un archivo.",
                        u" è una cartella, non un file.");
    case FileProblem::pipe:
        return n + pick(u" ist eine benannte Pipe, keine Datei.", u" is a named pipe, not a file.",
                        u" es una tubería con nombre, no un archivo.", u" è una pipe con nome, non un file.");
    case FileProblem::device:
        return n + pick(u" ist ein Gerät, keine Datei.", u" is a device, not a file.", u" es un dispositivo, no un archivo.",
                        u" è un dispositivo, non un file.");
    case FileProblem::socket:
        return n + pick(u" ist ein Socket, keine Datei.", u" is a socket, not a file.", u" es un socket, no un archivo.",
                        u" è un socket, non un file.");
    // These values tell how an access failed, not what the name stands for, so they get the
    // general sentence at the end. They are listed rather than covered by a default, so that a
    // compiler can still report a value added later.
    case FileProblem::unknown:
    case FileProblem::open:
    case FileProblem::read:
    case FileProblem::write:
    case FileProblem::tooLarge:
    case FileProblem::notText:
        break;
    }
    return n + pick(u" ist keine Datei.", u" is not a file.", u" no es un archivo.", u" non è un file.");
}

// Explains why a song file was not read, as a full sentence about its quoted name. The bar matters
// only to the two problems about a note or a chord outside its bar; for the others it may be left
// out.
QString QvStrings::songFileProblem(const QString& name, VrnProblem problem, std::optional<int> bar) const
{
    const QString n = q(name);
    // A question mark fills the gap when no bar is known, so the sentence still reads whole. The
    // number is shown as passed, with nothing added to it.
    const QString number = bar ? QString::number(*bar) : u"?"_s;
    switch (problem) {
    case VrnProblem::empty:
        return n + pick(u" ist leer.", u" is empty.", u" está vacío.", u" è vuoto.");
    case VrnProblem::notSongFile:
        return n + pick(u" ist keine Song-Datei.", u" is not a song file.", u" no es un archivo de canción.",
                        u" non è un file di brano.");
    case VrnProblem::endsEarly:
        return n + pick(u" ist beschädigt: Die Datei bricht vorzeitig ab.", u" is damaged: it ends early.",
                        u" está dañado: termina antes de tiempo.", u" è danneggiato: si interrompe prima della fine.");
    case VrnProblem::newerVersion:
        return n + pick(u" wurde mit einer neueren Version von Varnel Pro gespeichert. Bitte das Programm aktualisieren.",
                        u" was saved by a newer version of Varnel Pro. Please update the program.",
                        u" se guardó con una versión más nueva de Varnel Pro. Actualiza el programa.",
                        u" è stato salvato con una versione più recente di Varnel Pro. Aggiorna il programma.");
    // The text leaves both explanations open, as this problem alone does not settle which one
    // holds.
    case VrnProblem::tooDeep:
        return n + pick(u" ist keine Song-Datei oder beschädigt.", u" is not a song file, or it is damaged.",
                        u" no es un archivo de canción o está dañado.", u" non è un file di brano oppure è danneggiato.");
    // The braces are needed because a variable is initialised inside the case, and C++ forbids a
    // jump to a later case past that. The limit comes from VrnFile itself, so the text follows
    // when the constant changes.
    case VrnProblem::tooManyBars: {
        const QString cap = QString::number(VrnFile::kMaxBars);
        return n + pick(u" hat zu viele Takte für ein Leadsheet (mehr als ", u" has too many bars for a lead sheet (more than ",
                        u" tiene demasiados compases para un lead sheet (más de ",
                        u" ha troppe battute per un lead sheet (più di ") +
               cap + u")."_s;
    }
    // Built like the case above, but with the JSON reader's limit on values; that one covers the
    // whole file and not just its bars.
    case VrnProblem::tooManyValues: {
        const QString cap = QString::number(kJsonMaxValues);
        return n + pick(u" hat zu viele Einträge für ein Leadsheet (mehr als ", u" has too many entries for a lead sheet (more than ",
                        u" tiene demasiadas entradas para un lead sheet (más de ",
                        u" ha troppe voci per un lead sheet (più di ") +
               cap + u")."_s;
    }
    // Both problems share the opening and the bar number, and only the ending differs. For bar 12
    // and a note, the English reads: the name, then " is damaged: bar 12 holds a note outside the
    // bar."
    case VrnProblem::noteOutsideBar:
    case VrnProblem::chordOutsideBar:
        return n + pick(u" ist beschädigt: Takt ", u" is damaged: bar ", u" está dañado: el compás ",
                        u" è danneggiato: la battuta ") +
               number +
               (problem == VrnProblem::noteOutsideBar
                    ? pick(u" enthält eine Note außerhalb des Takts.", u" holds a note outside the bar.",
                           u" contiene una nota fuera del compás.", u" contiene una nota fuori dalla battuta.")
                    : pick(u" enthält einen Akkord außerhalb des Takts.", u" holds a chord outside the bar.",
                           u" contiene un acorde fuera del compás.", u" contiene un accordo fuori dalla battuta."));
    // Breaks out to the general sentence below, which also catches a value without a case.
    case VrnProblem::damaged: break;
    }
    return n + pick(u" ist beschädigt und lässt sich nicht lesen.", u" is damaged and cannot be read.",
                    u" está dañado y no se puede leer.", u" è danneggiato e non si può leggere.");
}

// The German texts open the name with „ and close it with a plain double quote.
QString QvStrings::presetSaved(const QString& name) const
{
    // Whole sentences per language, because each brings its own quote marks around the name; q is
    // not used here.
    switch (language) {
    case AppLanguage::en: return u"Preset “"_s + name + u"” saved"_s;
    case AppLanguage::es: return u"Preset «"_s + name + u"» guardado"_s;
    case AppLanguage::it: return u"Predefinito «"_s + name + u"» salvato"_s;
    case AppLanguage::de: break;
    }
    return u"Preset „"_s + name + u"\" gespeichert"_s;
}

// The counterpart of presetSaved, with the same marks and word order; a change to one usually
// belongs in the other too.
QString QvStrings::presetLoaded(const QString& name) const
{
    switch (language) {
    case AppLanguage::en: return u"Preset “"_s + name + u"” loaded"_s;
    case AppLanguage::es: return u"Preset «"_s + name + u"» cargado"_s;
    case AppLanguage::it: return u"Predefinito «"_s + name + u"» caricato"_s;
    case AppLanguage::de: break;
    }
    return u"Preset „"_s + name + u"\" geladen"_s;
}

// The title stands inside the question, and Spanish also needs its opening question mark at the
// very start, so a chosen prefix with the title behind it would not do.
QString QvStrings::quitConfirmMessage(const QString& title) const
{
    switch (language) {
    case AppLanguage::en: return u"Save changes to “"_s + title + u"” before Varnel Pro closes?"_s;
    case AppLanguage::es: return u"¿Guardar los cambios de «"_s + title + u"» antes de cerrar Varnel Pro?"_s;
    case AppLanguage::it: return u"Salvare le modifiche a «"_s + title + u"» prima di chiudere Varnel Pro?"_s;
    case AppLanguage::de: break;
    }
    return u"Änderungen an „"_s + title + u"\" speichern, bevor Varnel Pro geschlossen wird?"_s;
}

// Asks about one tab only; quitConfirmMessage is the question for leaving the program. The title
// is put in as passed, so an empty one would show as a bare pair of quote marks.
QString QvStrings::tabCloseConfirmMessage(const QString& title) const
{
    switch (language) {
    case AppLanguage::en: return u"Save changes to “"_s + title + u"” before closing the tab?"_s;
    case AppLanguage::es: return u"¿Guardar los cambios de «"_s + title + u"» antes de cerrar la pestaña?"_s;
    case AppLanguage::it: return u"Salvare le modifiche a «"_s + title + u"» prima di chiudere la scheda?"_s;
    case AppLanguage::de: break;
    }
    return u"Änderungen an „"_s + title + u"\" speichern, bevor der Reiter geschlossen wird?"_s;
}

// The closing question offers another name, so agreeing has to lead to saving under a new name and
// never to overwriting.
QString QvStrings::fileChangedMessage(const QString& name) const
{
    switch (language) {
    case AppLanguage::en:
        // The neighbouring literals below are joined by the compiler into one before the _s at the
        // end applies to them all, so each piece must end in the space that parts it from the
        // next.
        return u"“"_s + name
               + u"” has been changed in another program or window since you opened or last saved it here. "
                 u"If you overwrite it, those changes will be lost. Save your song under another name instead?"_s;
    case AppLanguage::es:
        return u"«"_s + name
               + u"» se ha modificado en otro programa o ventana desde que lo abriste o guardaste aquí por "
                 u"última vez. Si lo sobrescribes, esos cambios se perderán. ¿Prefieres guardar tu canción con "
                 u"otro nombre?"_s;
    case AppLanguage::it:
        return u"«"_s + name
               + u"» è stato modificato in un altro programma o finestra da quando l’hai aperto o salvato qui "
                 u"l’ultima volta. Se lo sovrascrivi, quelle modifiche andranno perse. Preferisci salvare il "
                 u"brano con un altro nome?"_s;
    case AppLanguage::de: break;
    }
    return u"„"_s + name
           + u"“ wurde in einem anderen Programm oder Fenster geändert, seit du die Datei hier geöffnet oder "
             u"zuletzt gespeichert hast. Beim Überschreiben gehen diese Änderungen verloren. Möchtest du deinen "
             u"Song lieber unter einem anderen Namen speichern?"_s;
}

// The version is put in bare; Spanish and Italian need an article before the word, which is why
// the sentence is written out for each language.
QString QvStrings::updateAvailable(const QString& version) const
{
    switch (language) {
    case AppLanguage::en: return u"Version "_s + version + u" is available."_s;
    case AppLanguage::es: return u"La versión "_s + version + u" está disponible."_s;
    case AppLanguage::it: return u"La versione "_s + version + u" è disponibile."_s;
    case AppLanguage::de: break;
    }
    return u"Version "_s + version + u" ist verfügbar."_s;
}

// Both amounts arrive as finished text without a unit, and MB is added once at the end: 12 and 80
// give "Downloading … 12 of 80 MB". The caller must therefore have turned bytes into megabytes and
// chosen the decimals.
QString QvStrings::updateDownloading(const QString& done, const QString& total) const
{
    switch (language) {
    case AppLanguage::en: return u"Downloading … "_s + done + u" of "_s + total + u" MB"_s;
    case AppLanguage::es: return u"Descargando … "_s + done + u" de "_s + total + u" MB"_s;
    case AppLanguage::it: return u"Download in corso … "_s + done + u" di "_s + total + u" MB"_s;
    case AppLanguage::de: break;
    }
    return u"Wird geladen … "_s + done + u" von "_s + total + u" MB"_s;
}

// The text states that no compensation is set, which is not checked here, so it fits only while
// that is true; audioLatencyActiveHint is the one for a device that has a value.
QString QvStrings::audioBluetoothHint(const QString& device) const
{
    // Worked out once before the switch, since the bracketed name follows the opening words in all
    // four languages.
    const QString dev = devicePart(device);
    switch (language) {
    case AppLanguage::en:
        return u"Bluetooth output"_s + dev
            + u": the sound arrives late. No latency compensation is set for this device."_s;
    case AppLanguage::es:
        return u"Salida Bluetooth"_s + dev
            + u": el sonido llega con retraso. No hay compensación de latencia para este dispositivo."_s;
    case AppLanguage::it:
        return u"Uscita Bluetooth"_s + dev
            + u": il suono arriva in ritardo. Nessuna compensazione della latenza per questo dispositivo."_s;
    case AppLanguage::de: break;
    }
    return u"Bluetooth-Ausgabe"_s + dev
        + u": Der Ton kommt verzögert an. Für dieses Gerät ist kein Latenzausgleich eingestellt."_s;
}

// The value is printed as it comes, zero and negative numbers included, so the caller decides when
// compensation counts as active. A device named Box with 120 ms reads "Output (Box): latency
// compensation of 120 ms is active."
QString QvStrings::audioLatencyActiveHint(const QString& device, int ms) const
{
    const QString dev = devicePart(device);
    const QString n = QString::number(ms);
    switch (language) {
    case AppLanguage::en: return u"Output"_s + dev + u": latency compensation of "_s + n + u" ms is active."_s;
    case AppLanguage::es: return u"Salida"_s + dev + u": compensación de latencia de "_s + n + u" ms activa."_s;
    case AppLanguage::it: return u"Uscita"_s + dev + u": compensazione della latenza di "_s + n + u" ms attiva."_s;
    case AppLanguage::de: break;
    }
    return u"Ausgabe"_s + dev + u": Latenzausgleich von "_s + n + u" ms ist aktiv."_s;
}

// The file comes last and bare, so that it can be read and copied without marks around it.
QString QvStrings::aboutLicenseTextMissing(const QString& file) const
{
    return pick(u"Der Lizenztext fehlt in dieser Installation: ", u"This installation lacks the license text: ",
                u"A esta instalación le falta el texto de la licencia: ",
                u"In questa installazione manca il testo della licenza: ")
        + file;
}

// Announces silence, so it fits only when no other sound takes over; a missing file of the user's
// choice has its own text in chosenSoundFontMissing.
QString QvStrings::soundFontMissing(const QString& path) const
{
    return pick(u"Kein Ton: Die SoundFont-Datei fehlt: ", u"No sound: the SoundFont file is missing: ",
                u"Sin sonido: falta el archivo SoundFont: ", u"Nessun suono: manca il file SoundFont: ")
        + path;
}

// The path sits between two sentences, so the second pick starts with the full stop that ends the
// first one. The text promises that the built-in sound plays meanwhile, which the caller has to
// make true.
QString QvStrings::chosenSoundFontMissing(const QString& path) const
{
    return pick(u"Die gewählte SoundFont-Datei fehlt: ", u"The chosen SoundFont file is missing: ",
                u"Falta el archivo SoundFont elegido: ", u"Manca il file SoundFont scelto: ")
        + path
        + pick(u". Bis sie wieder da ist, spielt der mitgelieferte Klang.", u". The built-in sound plays until it is back.",
               u". Hasta que vuelva, suena el sonido incluido.", u". Finché non torna, si sente il suono incluso.");
}

// Starts in lower case in all four languages, so it reads as an addition to another text and not
// as a sentence of its own.
QString QvStrings::settingsAudioLatencyDevice(const QString& device) const
{
    return pick(u"gilt für: ", u"applies to: ", u"se aplica a: ", u"vale per: ") + device;
}

// The name is not tested for being empty as devicePart does, so an unnamed device would leave just
// the word and its colon.
QString QvStrings::settingsMidiStatusConnected(const QString& device) const
{
    return pick(u"Verbunden: ", u"Connected: ", u"Conectado: ", u"Connesso: ") + device;
}

// Spanish and Italian put the name in the middle and the others at the start, hence the full
// sentences. The last part says that the previous sound stays, so a failed load must not have
// replaced it.
QString QvStrings::settingsSoundFontNotLoaded(const QString& fileName) const
{
    switch (language) {
    case AppLanguage::en:
        return u"“"_s + fileName + u"” could not be loaded as a SoundFont. The previous sound stays."_s;
    case AppLanguage::es:
        return u"No se pudo cargar «"_s + fileName + u"» como SoundFont. Se mantiene el sonido anterior."_s;
    case AppLanguage::it:
        return u"Impossibile caricare «"_s + fileName + u"» come SoundFont. Resta il suono precedente."_s;
    case AppLanguage::de: break;
    }
    return u"„"_s + fileName + u"\" lässt sich nicht als SoundFont laden. Der bisherige Klang bleibt."_s;
}

// Describes what the chosen input mode does with incoming notes. Recording has no words of its own
// here: it leaves the switch and shares midiRecordArmedStatus, so the hint and the status cannot
// drift apart.
QString QvStrings::midiInputModeHint(MidiInputMode mode) const
{
    switch (mode) {
    case MidiInputMode::off:
        return pick(u"MIDI-Eingabe aus", u"MIDI input off", u"Entrada MIDI apagada", u"Ingresso MIDI spento");
    case MidiInputMode::audition:
        return pick(u"Playback: gespielte MIDI-Noten erklingen sofort", u"Playback: incoming MIDI notes sound live",
                    u"Playback: las notas MIDI suenan al instante", u"Playback: le note MIDI suonano subito");
    case MidiInputMode::stepTime:
        return pick(u"Step-Time – Nutze deinen MIDI-Controller zusammen mit dem Kompass-Mode (Modus B)",
                    u"Step-time – use your MIDI controller together with the compass mode (mode B)",
                    u"Paso a paso – usa tu controlador MIDI junto con el modo brújula (modo B)",
                    u"Passo-passo – usa il tuo controller MIDI con la modalità bussola (modo B)");
    case MidiInputMode::record:
        break;
    }
    return midiRecordArmedStatus();
}

QString QvStrings::midiRecordArmedStatus() const
{
    // The shortcut's text comes from kbd, so its spelling is settled in one place; Esc is written
    // into the sentences. Only the key is passed, which leaves the modifiers at their defaults.
    const QString shortcut = kbd(u"R"_s);
    switch (language) {
    case AppLanguage::en: return u"Recording armed – "_s + shortcut + u" / Esc = off"_s;
    case AppLanguage::es: return u"Grabación activa – "_s + shortcut + u" / Esc = desactivar"_s;
    case AppLanguage::it: return u"Registrazione attiva – "_s + shortcut + u" / Esc = off"_s;
    case AppLanguage::de: break;
    }
    return u"Aufnahme aktiv – "_s + shortcut + u" / Esc = Aus"_s;
}

// Writes a point in time in the order each language expects, without seconds. It takes date and
// clock as the value holds them and converts no time zone, so the caller passes local time if that
// is to be shown. The value must be valid: for an invalid one Qt reports day 0 and hour -1, and
// both would end up in the text.
QString QvStrings::sicherungZeit(const QDateTime& time) const
{
    const QDate d = time.date();
    const QTime t = time.time();
    const QString day = twoDigits(d.day());
    const QString month = twoDigits(d.month());
    const QString year = QString::number(d.year());
    // Hours run from 0 to 23 with no morning or afternoon mark in any language, so 9:07 in the
    // evening shows as 21:07.
    const QString clock = twoDigits(t.hour()) + u':' + twoDigits(t.minute());
    switch (language) {
    // English puts the year first and uses dashes, with no comma before the clock. The chain has
    // to begin with a QString, as two bare characters side by side would be added as numbers.
    case AppLanguage::en: return year + u'-' + month + u'-' + day + u' ' + clock;
    case AppLanguage::es:
    // Both write the day first with slashes; German differs only in using dots.
    case AppLanguage::it: return day + u'/' + month + u'/' + year + u", "_s + clock;
    case AppLanguage::de: break;
    }
    return day + u'.' + month + u'.' + year + u", "_s + clock;
}

// Zero minutes stands for switched off and gets a word in place of a number; other values,
// negative ones included, go on to settingsMinutes.
QString QvStrings::settingsZwischenspeichernMinuten(int n) const
{
    if (n == 0)
        return pick(u"Aus", u"Off", u"Desactivado", u"Disattivato");
    return settingsMinutes(n);
}

// Both numbers are printed as given, so the caller counts pages from 1 and must know the total
// before the first footer is written.
QString QvStrings::pdfFooterPageOf(int page, int total) const
{
    const QString p = QString::number(page);
    const QString t = QString::number(total);
    switch (language) {
    case AppLanguage::en: return u"Page "_s + p + u" of "_s + t;
    case AppLanguage::es: return u"Página "_s + p + u" de "_s + t;
    case AppLanguage::it: return u"Pagina "_s + p + u" di "_s + t;
    case AppLanguage::de: break;
    }
    return u"Seite "_s + p + u" von "_s + t;
}

// The version closes the heading and is added bare, so whatever form the caller passes is what
// appears.
QString QvStrings::whatsNewTitle(const QString& version) const
{
    return pick(u"Was ist neu in ", u"What's New in ", u"Novedades de ", u"Novità della ") + version;
}

// Product name and version come from app_version and so follow the running program. The questions
// on closing and the text about a newer song file spell the product name out instead, so a new
// name means changing those too.
QString QvStrings::updateUpToDate() const
{
    return app_version::product() + u' ' + app_version::numberAndBuild() +
           pick(u" ist aktuell.", u" is up to date.", u" está actualizado.", u" è aggiornato.");
}

// The words differ but the number stands last in all four languages, so the full stop is added
// once at the end.
QString QvStrings::updateInstalled() const
{
    return pick(u"Installiert ist ", u"Installed: ", u"Instalada: ", u"Installata: ") + app_version::numberAndBuild() +
           u'.';
}
