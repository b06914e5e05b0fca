// Texts with values: file, preset, closing, update, audio, MIDI and backup messages.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <functional>

#include "i18n/qv_strings.h"
#include "i18n/text_checks.h"
#include "model/file_problem.h"
#include "model/musicxml_problem.h"
#include "model/vrn_file.h"
#include "settings/app_settings.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace composed_texts_test {

using namespace Qt::StringLiterals;

namespace {

// The sample name holds what a careless replacement would trip over: a percent sign as in %n,
// braces as in a named placeholder, and blanks at both ends that trimming would remove. The
// expected texts are joined from the same variable, so the name has to appear in the message
// character for character.
TEST(ComposedTexts, FileMessagesInsertTheirValueUnchanged)
{
    // A name with a percent sign, braces and blanks must come through untouched.
    const QString name = u" 100%_{n} Song.vrn "_s;
    // Each row holds a label, the call, and then the expected German, English, Spanish and Italian
    // text, in that order. Lambdas that use name capture it by reference, which holds because name
    // lives until the end of the test. Only the frame is translated: "kein JSON" is passed in as a
    // reason and stays German in all four languages.
    expectRows({
        {"saveError", [](const QvStrings& s) { return s.saveError(u"disk full"_s); },
         u"Fehler beim Speichern: disk full"_s, u"Error while saving: disk full"_s, u"Error al guardar: disk full"_s,
         u"Errore durante il salvataggio: disk full"_s},
        {"backupSaveError", [&](const QvStrings& s) { return s.backupSaveError(name, u"disk full"_s); },
         u"Fehler beim Speichern der Sicherungskopie von „"_s + name + u"“: disk full"_s,
         u"Error while saving the backup copy of “"_s + name + u"”: disk full"_s,
         u"Error al guardar la copia de seguridad de «"_s + name + u"»: disk full"_s,
         u"Errore durante il salvataggio della copia di sicurezza di «"_s + name + u"»: disk full"_s},
        {"savedPrefix", [&](const QvStrings& s) { return s.savedPrefix(name); }, u"Gespeichert: "_s + name,
         u"Saved: "_s + name, u"Guardado: "_s + name, u"Salvato: "_s + name},
        {"readError", [](const QvStrings& s) { return s.readError(u"x"_s); }, u"Fehler beim Lesen: x"_s,
         u"Error while reading: x"_s, u"Error al leer: x"_s, u"Errore durante la lettura: x"_s},
        {"openedPrefix", [](const QvStrings& s) { return s.openedPrefix(u"a.vrn"_s); }, u"Geöffnet: a.vrn"_s,
         u"Opened: a.vrn"_s, u"Abierto: a.vrn"_s, u"Aperto: a.vrn"_s},
        {"fileNotFound", [](const QvStrings& s) { return s.fileNotFound(u"a.vrn"_s); },
         u"Datei nicht gefunden: a.vrn"_s, u"File not found: a.vrn"_s, u"Archivo no encontrado: a.vrn"_s,
         u"File non trovato: a.vrn"_s},
        {"invalidFile", [](const QvStrings& s) { return s.invalidFile(u"kein JSON"_s); },
         u"Datei ungültig: kein JSON"_s, u"Invalid file: kein JSON"_s, u"Archivo no válido: kein JSON"_s,
         u"File non valido: kein JSON"_s},
    });
}

// The system's reasons come in the program's own words, never in the system's English.
TEST(ComposedTexts, AFailedFileOperationAndItsReasonAreNamedInEveryLanguage)
{
    // The sentence is put together from the failed operation and the errno value: open with EACCES
    // gives "The file cannot be opened", a colon, and "permission denied". EXDEV stands for the
    // codes without a wording, which show their number instead; it is taken from the macro because
    // errno values differ between systems. tooLarge and notText are called without a code, and
    // their sentences end without a colon and reason. A message that states a limit other than 64
    // MiB fails here.
    expectRows({
        {"write, no space", [](const QvStrings& s) { return s.fileProblem(FileProblem::write, ENOSPC); },
         u"Die Datei lässt sich nicht schreiben: kein Platz mehr auf dem Datenträger"_s,
         u"The file cannot be written: no space left on the disk"_s,
         u"No se puede escribir el archivo: no queda espacio en el disco"_s,
         u"Impossibile scrivere il file: spazio esaurito sul disco"_s},
        {"open, no access", [](const QvStrings& s) { return s.fileProblem(FileProblem::open, EACCES); },
         u"Die Datei lässt sich nicht öffnen: keine Berechtigung"_s, u"The file cannot be opened: permission denied"_s,
         u"No se puede abrir el archivo: permiso denegado"_s, u"Impossibile aprire il file: permesso negato"_s},
        {"read-only disk", [](const QvStrings& s) { return s.fileProblem(FileProblem::write, EROFS); },
         u"Die Datei lässt sich nicht schreiben: der Datenträger ist schreibgeschützt"_s,
         u"The file cannot be written: the disk is read-only"_s,
         u"No se puede escribir el archivo: el disco es de solo lectura"_s,
         u"Impossibile scrivere il file: il disco è di sola lettura"_s},
        {"missing", [](const QvStrings& s) { return s.fileProblem(FileProblem::open, ENOENT); },
         u"Die Datei lässt sich nicht öffnen: Datei oder Ordner nicht gefunden"_s,
         u"The file cannot be opened: file or folder not found"_s,
         u"No se puede abrir el archivo: no se encuentra el archivo o la carpeta"_s,
         u"Impossibile aprire il file: file o cartella non trovati"_s},
        {"a file where a folder should be", [](const QvStrings& s) { return s.fileProblem(FileProblem::write, ENOTDIR); },
         u"Die Datei lässt sich nicht schreiben: ein Teil des Pfads ist kein Ordner"_s,
         u"The file cannot be written: a part of the path is not a folder"_s,
         u"No se puede escribir el archivo: una parte de la ruta no es una carpeta"_s,
         u"Impossibile scrivere il file: una parte del percorso non è una cartella"_s},
        {"a reason without words of its own", [](const QvStrings& s) { return s.fileProblem(FileProblem::read, EXDEV); },
         u"Die Datei lässt sich nicht lesen: Systemfehler "_s + QString::number(EXDEV),
         u"The file cannot be read: system error "_s + QString::number(EXDEV),
         u"No se puede leer el archivo: error del sistema "_s + QString::number(EXDEV),
         u"Impossibile leggere il file: errore di sistema "_s + QString::number(EXDEV)},
        {"too large, no reason", [](const QvStrings& s) { return s.fileProblem(FileProblem::tooLarge); },
         u"Die Datei ist größer als 64 MiB"_s, u"The file is larger than 64 MiB"_s, u"El archivo ocupa más de 64 MiB"_s,
         u"Il file supera i 64 MiB"_s},
        {"not text", [](const QvStrings& s) { return s.fileProblem(FileProblem::notText); },
         u"Die Datei ist kein UTF-8-Text"_s, u"The file is not UTF-8 text"_s, u"El archivo no es texto UTF-8"_s,
         u"Il file non è testo UTF-8"_s},
    });
}

// A broken MusicXML or MXL file is told in the program's words; the libraries' reasons stay out.
TEST(ComposedTexts, ABrokenMusicXmlFileIsNamedWithWhatIsWrong)
{
    // The second argument is the detail that goes into the sentence: a file name, a root element,
    // a limit or a time signature. Problems that need none, such as notMxl and notXml, are called
    // without it. The limit arrives as text, so "5000" appears just as it was passed, with no
    // separator between the digits. The angle brackets around the root elements are expected as
    // plain characters and not as XML entities.
    expectRows({
        {"no archive", [](const QvStrings& s) { return s.musicXmlProblem(MusicXmlProblem::notMxl); },
         u"Die Datei ist keine gültige .mxl-Datei"_s, u"The file is not a valid .mxl file"_s,
         u"El archivo no es un archivo .mxl válido"_s, u"Il file non è un file .mxl valido"_s},
        {"entry larger than stated",
         [](const QvStrings& s) { return s.musicXmlProblem(MusicXmlProblem::entryLargerThanStated, u"score.xml"_s); },
         u"„score.xml“ ist größer, als die .mxl angibt"_s, u"“score.xml” is larger than the .mxl states"_s,
         u"«score.xml» es más grande de lo que indica el .mxl"_s, u"«score.xml» è più grande di quanto indica il .mxl"_s},
        {"not XML", [](const QvStrings& s) { return s.musicXmlProblem(MusicXmlProblem::notXml); },
         u"Die Datei ist kein gültiges XML"_s, u"The file is not valid XML"_s, u"El archivo no es XML válido"_s,
         u"Il file non è XML valido"_s},
        {"other root", [](const QvStrings& s) { return s.musicXmlProblem(MusicXmlProblem::notPartwise, u"opus"_s); },
         u"Nicht unterstützt: erwartet <score-partwise>, gefunden <opus>"_s,
         u"Not supported: expected <score-partwise>, found <opus>"_s,
         u"No compatible: se esperaba <score-partwise>, se encontró <opus>"_s,
         u"Non supportato: atteso <score-partwise>, trovato <opus>"_s},
        {"too many bars", [](const QvStrings& s) { return s.musicXmlProblem(MusicXmlProblem::tooManyMeasures, u"5000"_s); },
         u"Zu viele Takte für ein Leadsheet (mehr als 5000)"_s, u"Too many bars for a lead sheet (more than 5000)"_s,
         u"Demasiados compases para un lead sheet (más de 5000)"_s, u"Troppe battute per un lead sheet (più di 5000)"_s},
        {"a compound time signature longer than a bar",
         [](const QvStrings& s) { return s.musicXmlProblem(MusicXmlProblem::timeTooLong, u"12+12+12/8"_s); },
         u"Die Taktart „12+12+12/8“ ergibt mehr Schläge, als ein Takt fassen kann"_s,
         u"The time signature “12+12+12/8” adds up to more beats than a bar can hold"_s,
         u"El compás «12+12+12/8» suma más tiempos de los que caben en un compás"_s,
         u"L'indicazione di tempo «12+12+12/8» somma più movimenti di quanti ne stiano in una battuta"_s},
    });
}

// What an import could not keep, each kind with its count, in one sentence: the verb agrees with one
// thing of one kind, and the kinds keep one order.
TEST(ComposedTexts, WhatAnImportCouldNotKeepIsCountedInOneSentence)
{
    // Makes the call for a row out of nothing but the counts, so that each row below shows only
    // what differs. Designated initializers must follow the order in which the members are
    // declared, and a member left out keeps its default, which has to read as "none lost" for the
    // rows to hold.
    const auto losses = [](MusicXmlLosses l) {
        // Captures the counts by value: the parameter ends with this call, while the returned
        // lambda runs later.
        return [l](const QvStrings& s) { return s.musicXmlImportLosses(l); };
    };
    // The verb is singular only when a single thing of a single kind was lost: "konnte" and "no se
    // pudo" for one tempo change, but "konnten" and "no se pudieron" both for two bars and for
    // nine kinds with one each. Counting only the kinds, or only looking at the first number,
    // would break one of these rows. The kinds are joined by commas, with "and" and no comma
    // before the last. Without any loss the text is empty in every language.
    expectRows({
        {"one tempo change", losses({.tempoChanges = 1}),
         u"Importiert: 1 Tempowechsel konnte nicht übernommen werden"_s, u"Imported: 1 tempo change could not be kept"_s,
         u"Importado: no se pudo conservar 1 cambio de tempo"_s,
         u"Importato: non è stato possibile mantenere 1 cambio di tempo"_s},
        {"two of one kind", losses({.incompleteBars = 2}),
         u"Importiert: 2 unvollständige Takte konnten nicht übernommen werden"_s,
         u"Imported: 2 incomplete bars could not be kept"_s, u"Importado: no se pudieron conservar 2 compases incompletos"_s,
         u"Importato: non è stato possibile mantenere 2 battute incomplete"_s},
        {"three kinds", losses({.tempoChanges = 3, .shortNotes = 16, .graceNotes = 2}),
         u"Importiert: 3 Tempowechsel, 16 Noten kürzer als ein Sechzehntel und 2 Vorschlagsnoten konnten nicht "
         u"übernommen werden"_s,
         u"Imported: 3 tempo changes, 16 notes shorter than a sixteenth and 2 grace notes could not be kept"_s,
         u"Importado: no se pudieron conservar 3 cambios de tempo, 16 notas más cortas que una semicorchea y 2 notas "
         u"de adorno"_s,
         u"Importato: non è stato possibile mantenere 3 cambi di tempo, 16 note più brevi di una semicroma e 2 note di "
         u"abbellimento"_s},
        {"every kind once",
         losses({.tempoChanges = 1, .shortNotes = 1, .graceNotes = 1, .quarterTones = 1, .crowdedChords = 1,
                 .incompleteBars = 1, .notesPastBarEnd = 1, .notesOverOthers = 1, .doubleBarlinesAtRepeats = 1}),
         u"Importiert: 1 Tempowechsel, 1 Note kürzer als ein Sechzehntel, 1 Vorschlagsnote, 1 Vierteltonvorzeichen, "
         u"1 Akkordsymbol ohne eigenen Platz, 1 unvollständiger Takt, 1 Note nach dem Taktende, 1 Note zugleich mit "
         u"einer anderen und 1 Doppelstrich vor einem Wiederholungsbeginn konnten nicht übernommen werden"_s,
         u"Imported: 1 tempo change, 1 note shorter than a sixteenth, 1 grace note, 1 quarter-tone alteration, 1 chord "
         u"symbol without a place of its own, 1 incomplete bar, 1 note past the end of its bar, 1 note sounding with "
         u"another and 1 double barline before a repeat start could not be kept"_s,
         u"Importado: no se pudieron conservar 1 cambio de tempo, 1 nota más corta que una semicorchea, 1 nota de "
         u"adorno, 1 alteración de cuarto de tono, 1 símbolo de acorde sin lugar propio, 1 compás incompleto, 1 nota "
         u"después del final de su compás, 1 nota a la vez que otra y 1 doble barra antes del inicio de una "
         u"repetición"_s,
         u"Importato: non è stato possibile mantenere 1 cambio di tempo, 1 nota più breve di una semicroma, 1 nota di "
         u"abbellimento, 1 alterazione di quarto di tono, 1 simbolo d'accordo senza un posto proprio, 1 battuta "
         u"incompleta, 1 nota oltre la fine della sua battuta, 1 nota insieme a un'altra e 1 doppia stanghetta prima "
         u"dell'inizio di un ritornello"_s},
        {"one double barline alone takes the singular", losses({.doubleBarlinesAtRepeats = 1}),
         u"Importiert: 1 Doppelstrich vor einem Wiederholungsbeginn konnte nicht übernommen werden"_s,
         u"Imported: 1 double barline before a repeat start could not be kept"_s,
         u"Importado: no se pudo conservar 1 doble barra antes del inicio de una repetición"_s,
         u"Importato: non è stato possibile mantenere 1 doppia stanghetta prima dell'inizio di un ritornello"_s},
        {"nothing left out", losses({}), {}, {}, {}, {}},
    });
}

// The README's list of what MusicXML leaves out names, in bold, each kind the import's message counts,
// as the English message names it.
TEST(ComposedTexts, TheReadmeNamesEveryKindAnImportCannotKeep)
{
    // The variable has to name a directory two levels below the one that holds README.md. The test
    // therefore depends on its environment as well as on the program's texts.
    QFile readme(QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(u"../../README.md"_s));
    // Stops the test if the file cannot be opened, since every kind would otherwise be reported as
    // not named and hide the real cause.
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Finds the section by its wording, so a change to this title in the README has to be repeated
    // here.
    const qsizetype from = text.indexOf(u"What MusicXML, MIDI and WAV leave out"_s);
    // indexOf() returns -1 when the title is not found, and the next statement would then use that
    // as a start position.
    ASSERT_GE(from, 0);
    // The section reaches to the next second-level heading: with the title at 1000 and that
    // heading at 1600, 600 characters are taken. This keeps bold words elsewhere in the README
    // from counting. simplified() turns each line break and run of blanks into one blank, so a
    // name that is wrapped over two lines in the README is still found.
    const QString list = text.mid(from, text.indexOf(u"\n## "_s, from) - from).simplified();
    const QvStrings en(AppLanguage::en);
    // Calls the accessor of each kind with 2 to get the plural wording, for instance "2 grace
    // notes". These are the same nine kinds as in the row "every kind once" above; a new kind has
    // to be added by hand in both places.
    const QString kinds[] = {en.importLostTempoChanges(2),  en.importLostShortNotes(2),     en.importLostGraceNotes(2),
                             en.importLostQuarterTones(2),  en.importLostCrowdedChords(2), en.importLostIncompleteBars(2),
                             en.importLostNotesPastBarEnd(2), en.importLostNotesOverOthers(2),
                             en.importLostDoubleBarlinesAtRepeats(2)};
    for (const QString& kind : kinds) {
        // sliced(2) cuts off the digit and the blank, so "2 grace notes" becomes "**grace
        // notes**". It fits only a count of one digit: with 10 as the sample, the blank would stay
        // in front of the name and nothing would match. The asterisks on both sides make sure that
        // the bold text is the whole name and not a longer phrase containing it.
        const QString named = u"**"_s + kind.sliced(2) + u"**"_s;
        // EXPECT lets the loop go on, so one run lists all the kinds that the README does not
        // name.
        EXPECT_TRUE(list.contains(named)) << named.toStdString();
    }
}

// Unlike the operating system failures above, these sentences begin with the file's name in the
// quotation marks of each language, so the user can tell which song is meant.
TEST(ComposedTexts, AnUnreadableSongFileIsNamedWithWhatIsWrong)
{
    // The last argument is a bar number and is given only for a note or chord outside its bar. It
    // is printed as passed, 12 as "bar 12", so the caller must already have the number the user
    // counts by, not an index from 0. The limits of 100000 bars and 2000000 entries are expected
    // without separators between the digits, in every language. The name is repeated with its
    // ending, also for a file such as "Notizen.txt".
    expectRows({
        {"not a song file", [](const QvStrings& s) { return s.songFileProblem(u"Notizen.txt"_s, VrnProblem::notSongFile); },
         u"„Notizen.txt“ ist keine Song-Datei."_s, u"“Notizen.txt” is not a song file."_s,
         u"«Notizen.txt» no es un archivo de canción."_s, u"«Notizen.txt» non è un file di brano."_s},
        {"ends early", [](const QvStrings& s) { return s.songFileProblem(u"Blues.vrn"_s, VrnProblem::endsEarly); },
         u"„Blues.vrn“ ist beschädigt: Die Datei bricht vorzeitig ab."_s, u"“Blues.vrn” is damaged: it ends early."_s,
         u"«Blues.vrn» está dañado: termina antes de tiempo."_s,
         u"«Blues.vrn» è danneggiato: si interrompe prima della fine."_s},
        {"damaged", [](const QvStrings& s) { return s.songFileProblem(u"Blues.vrn"_s, VrnProblem::damaged); },
         u"„Blues.vrn“ ist beschädigt und lässt sich nicht lesen."_s, u"“Blues.vrn” is damaged and cannot be read."_s,
         u"«Blues.vrn» está dañado y no se puede leer."_s, u"«Blues.vrn» è danneggiato e non si può leggere."_s},
        {"empty", [](const QvStrings& s) { return s.songFileProblem(u"Blues.vrn"_s, VrnProblem::empty); },
         u"„Blues.vrn“ ist leer."_s, u"“Blues.vrn” is empty."_s, u"«Blues.vrn» está vacío."_s,
         u"«Blues.vrn» è vuoto."_s},
        {"too many bars", [](const QvStrings& s) { return s.songFileProblem(u"Blues.vrn"_s, VrnProblem::tooManyBars); },
         u"„Blues.vrn“ hat zu viele Takte für ein Leadsheet (mehr als 100000)."_s,
         u"“Blues.vrn” has too many bars for a lead sheet (more than 100000)."_s,
         u"«Blues.vrn» tiene demasiados compases para un lead sheet (más de 100000)."_s,
         u"«Blues.vrn» ha troppe battute per un lead sheet (più di 100000)."_s},
        {"too many entries", [](const QvStrings& s) { return s.songFileProblem(u"Blues.vrn"_s, VrnProblem::tooManyValues); },
         u"„Blues.vrn“ hat zu viele Einträge für ein Leadsheet (mehr als 2000000)."_s,
         u"“Blues.vrn” has too many entries for a lead sheet (more than 2000000)."_s,
         u"«Blues.vrn» tiene demasiadas entradas para un lead sheet (más de 2000000)."_s,
         u"«Blues.vrn» ha troppe voci per un lead sheet (più di 2000000)."_s},
        {"a note outside its bar",
         [](const QvStrings& s) { return s.songFileProblem(u"Blues.vrn"_s, VrnProblem::noteOutsideBar, 12); },
         u"„Blues.vrn“ ist beschädigt: Takt 12 enthält eine Note außerhalb des Takts."_s,
         u"“Blues.vrn” is damaged: bar 12 holds a note outside the bar."_s,
         u"«Blues.vrn» está dañado: el compás 12 contiene una nota fuera del compás."_s,
         u"«Blues.vrn» è danneggiato: la battuta 12 contiene una nota fuori dalla battuta."_s},
        {"a chord outside its bar",
         [](const QvStrings& s) { return s.songFileProblem(u"Blues.vrn"_s, VrnProblem::chordOutsideBar, 3); },
         u"„Blues.vrn“ ist beschädigt: Takt 3 enthält einen Akkord außerhalb des Takts."_s,
         u"“Blues.vrn” is damaged: bar 3 holds a chord outside the bar."_s,
         u"«Blues.vrn» está dañado: el compás 3 contiene un acorde fuera del compás."_s,
         u"«Blues.vrn» è danneggiato: la battuta 3 contiene un accordo fuori dalla battuta."_s},
    });
}

// What is no file at all is named for what it is, with the name the user chose.
TEST(ComposedTexts, APathThatIsNoFileIsNamedForWhatItIs)
{
    // The article follows the gender of the noun: German has "ein Ordner" but "eine benannte
    // Pipe", Spanish "una carpeta" but "un dispositivo". One sentence with a fixed article and an
    // inserted noun could not satisfy all these rows. The four values belong to the same enum that
    // fileProblem takes, but here the name is needed as well.
    expectRows({
        {"folder", [](const QvStrings& s) { return s.notAFile(u"Lieder"_s, FileProblem::folder); },
         u"„Lieder“ ist ein Ordner, keine Datei."_s, u"“Lieder” is a folder, not a file."_s,
         u"«Lieder» es una carpeta, no un archivo."_s, u"«Lieder» è una cartella, non un file."_s},
        {"pipe", [](const QvStrings& s) { return s.notAFile(u"x.vrn"_s, FileProblem::pipe); },
         u"„x.vrn“ ist eine benannte Pipe, keine Datei."_s, u"“x.vrn” is a named pipe, not a file."_s,
         u"«x.vrn» es una tubería con nombre, no un archivo."_s, u"«x.vrn» è una pipe con nome, non un file."_s},
        {"device", [](const QvStrings& s) { return s.notAFile(u"zero.vrn"_s, FileProblem::device); },
         u"„zero.vrn“ ist ein Gerät, keine Datei."_s, u"“zero.vrn” is a device, not a file."_s,
         u"«zero.vrn» es un dispositivo, no un archivo."_s, u"«zero.vrn» è un dispositivo, non un file."_s},
        {"socket", [](const QvStrings& s) { return s.notAFile(u"s.vrn"_s, FileProblem::socket); },
         u"„s.vrn“ ist ein Socket, keine Datei."_s, u"“s.vrn” is a socket, not a file."_s,
         u"«s.vrn» es un socket, no un archivo."_s, u"«s.vrn» è un socket, non un file."_s},
    });
}

// These four messages close the German quotation with a straight mark, written \" in the source,
// whereas the file messages above close it with “. An expected text can therefore not be copied
// from one group to the other without looking at its marks. The other three languages use the same
// pairs in both groups.
TEST(ComposedTexts, QuotedNamesUseTheMarksOfTheirLiterals)
{
    // German opens with „ and closes with a straight double quote.
    expectRows({
        {"presetSaved", [](const QvStrings& s) { return s.presetSaved(u"Jazz"_s); },
         u"Preset „Jazz\" gespeichert"_s, u"Preset “Jazz” saved"_s, u"Preset «Jazz» guardado"_s,
         u"Predefinito «Jazz» salvato"_s},
        {"presetLoaded", [](const QvStrings& s) { return s.presetLoaded(u"Jazz"_s); },
         u"Preset „Jazz\" geladen"_s, u"Preset “Jazz” loaded"_s, u"Preset «Jazz» cargado"_s,
         u"Predefinito «Jazz» caricato"_s},
        {"quitConfirmMessage", [](const QvStrings& s) { return s.quitConfirmMessage(u"Blue"_s); },
         u"Änderungen an „Blue\" speichern, bevor Varnel Pro geschlossen wird?"_s,
         u"Save changes to “Blue” before Varnel Pro closes?"_s,
         u"¿Guardar los cambios de «Blue» antes de cerrar Varnel Pro?"_s,
         u"Salvare le modifiche a «Blue» prima di chiudere Varnel Pro?"_s},
        {"tabCloseConfirmMessage", [](const QvStrings& s) { return s.tabCloseConfirmMessage(u"Blue"_s); },
         u"Änderungen an „Blue\" speichern, bevor der Reiter geschlossen wird?"_s,
         u"Save changes to “Blue” before closing the tab?"_s,
         u"¿Guardar los cambios de «Blue» antes de cerrar la pestaña?"_s,
         u"Salvare le modifiche a «Blue» prima di chiudere la scheda?"_s},
    });
}

// The question before a save over a file that changed elsewhere, the SoundFont notice and the
// missing licence text, as a native speaker writes them: where the file changed comes with the verb,
// the loss is in the future, and an opening clause is set off by a comma.
TEST(ComposedTexts, FileChangedSoundFontAndLicenceTextsReadNaturally)
{
    // The value sits in a different place in each message. The file name opens the first sentence
    // in quotation marks; the SoundFont path stands without marks and is followed directly by the
    // full stop; the license file ends its line after a colon with no full stop. The long texts
    // are split into adjacent literals, which the compiler joins before _s applies, so the blank
    // at the end of each piece is part of the text and must be kept when the lines are wrapped
    // anew.
    expectRows({
        {"fileChangedMessage", [](const QvStrings& s) { return s.fileChangedMessage(u"Blues.vrn"_s); },
         u"„Blues.vrn“ wurde in einem anderen Programm oder Fenster geändert, seit du die Datei hier geöffnet oder "
         u"zuletzt gespeichert hast. Beim Überschreiben gehen diese Änderungen verloren. Möchtest du deinen Song "
         u"lieber unter einem anderen Namen speichern?"_s,
         u"“Blues.vrn” has been changed in another program or window since you opened or last saved it here. If "
         u"you overwrite it, those changes will be lost. Save your song under another name instead?"_s,
         u"«Blues.vrn» se ha modificado en otro programa o ventana desde que lo abriste o guardaste aquí por última "
         u"vez. Si lo sobrescribes, esos cambios se perderán. ¿Prefieres guardar tu canción con otro nombre?"_s,
         u"«Blues.vrn» è stato modificato in un altro programma o finestra da quando l’hai aperto o salvato qui "
         u"l’ultima volta. Se lo sovrascrivi, quelle modifiche andranno perse. Preferisci salvare il brano con un "
         u"altro nome?"_s},
        {"chosenSoundFontMissing", [](const QvStrings& s) { return s.chosenSoundFontMissing(u"/sf/Piano.sf2"_s); },
         u"Die gewählte SoundFont-Datei fehlt: /sf/Piano.sf2. Bis sie wieder da ist, spielt der mitgelieferte "
         u"Klang."_s,
         u"The chosen SoundFont file is missing: /sf/Piano.sf2. The built-in sound plays until it is back."_s,
         u"Falta el archivo SoundFont elegido: /sf/Piano.sf2. Hasta que vuelva, suena el sonido incluido."_s,
         u"Manca il file SoundFont scelto: /sf/Piano.sf2. Finché non torna, si sente il suono incluso."_s},
        {"aboutLicenseTextMissing", [](const QvStrings& s) { return s.aboutLicenseTextMissing(u"qt.txt"_s); },
         u"Der Lizenztext fehlt in dieser Installation: qt.txt"_s,
         u"This installation lacks the license text: qt.txt"_s,
         u"A esta instalación le falta el texto de la licencia: qt.txt"_s,
         u"In questa installazione manca il testo della licenza: qt.txt"_s},
    });
}

// Collects short texts that carry one or two values, where the risk lies in the order of the
// values and in the words around them.
TEST(ComposedTexts, UpdateAndPageTexts)
{
    // updateDownloading takes both sizes as text, so a "?" can stand in for a total that is not
    // known. pdfFooterPageOf takes the page first and the total second: 2 and 10 give "Page 2 of
    // 10", and swapped arguments would show at once. An empty device name leaves the MIDI status
    // as its label with the colon and the blank after it. The dots in the download text are the
    // single ellipsis character, which flaw() in completeness_test.cpp insists on.
    expectRows({
        {"updateAvailable", [](const QvStrings& s) { return s.updateAvailable(u"2.1.0"_s); },
         u"Version 2.1.0 ist verfügbar."_s, u"Version 2.1.0 is available."_s,
         u"La versión 2.1.0 está disponible."_s, u"La versione 2.1.0 è disponibile."_s},
        {"updateDownloading", [](const QvStrings& s) { return s.updateDownloading(u"3"_s, u"?"_s); },
         u"Wird geladen … 3 von ? MB"_s, u"Downloading … 3 of ? MB"_s, u"Descargando … 3 de ? MB"_s,
         u"Download in corso … 3 di ? MB"_s},
        {"pdfFooterPageOf", [](const QvStrings& s) { return s.pdfFooterPageOf(2, 10); }, u"Seite 2 von 10"_s,
         u"Page 2 of 10"_s, u"Página 2 de 10"_s, u"Pagina 2 di 10"_s},
        {"whatsNewTitle", [](const QvStrings& s) { return s.whatsNewTitle(u"2.0.9"_s); },
         u"Was ist neu in 2.0.9"_s, u"What's New in 2.0.9"_s, u"Novedades de 2.0.9"_s, u"Novità della 2.0.9"_s},
        {"settingsAudioLatencyDevice", [](const QvStrings& s) { return s.settingsAudioLatencyDevice(u"USB"_s); },
         u"gilt für: USB"_s, u"applies to: USB"_s, u"se aplica a: USB"_s, u"vale per: USB"_s},
        {"settingsMidiStatusConnected", [](const QvStrings& s) { return s.settingsMidiStatusConnected(QString()); },
         u"Verbunden: "_s, u"Connected: "_s, u"Conectado: "_s, u"Connesso: "_s},
    });
}

// Both hints are tried with and without a device name, because the brackets belong to the name and
// have to go when it does.
TEST(ComposedTexts, AudioNoticesLeaveOutAnUnnamedDevice)
{
    // With "Headset" the sentence starts "Bluetooth output (Headset):", and with an empty name
    // "Bluetooth output:". The blank before the bracket must vanish too, or a gap would be left in
    // front of the colon. The latency is an int in milliseconds and is printed as passed, 180 as
    // "180 ms". Spanish and Italian put their word for "active" last, so the number cannot simply
    // be added at the end of the sentence.
    expectRows({
        {"audioBluetoothHint, no device", [](const QvStrings& s) { return s.audioBluetoothHint(QString()); },
         u"Bluetooth-Ausgabe: Der Ton kommt verzögert an. Für dieses Gerät ist kein Latenzausgleich eingestellt."_s,
         u"Bluetooth output: the sound arrives late. No latency compensation is set for this device."_s,
         u"Salida Bluetooth: el sonido llega con retraso. No hay compensación de latencia para este dispositivo."_s,
         u"Uscita Bluetooth: il suono arriva in ritardo. Nessuna compensazione della latenza per questo dispositivo."_s},
        {"audioBluetoothHint, Headset", [](const QvStrings& s) { return s.audioBluetoothHint(u"Headset"_s); },
         u"Bluetooth-Ausgabe (Headset): Der Ton kommt verzögert an. Für dieses Gerät ist kein Latenzausgleich "
         u"eingestellt."_s,
         u"Bluetooth output (Headset): the sound arrives late. No latency compensation is set for this device."_s,
         u"Salida Bluetooth (Headset): el sonido llega con retraso. No hay compensación de latencia para este "
         u"dispositivo."_s,
         u"Uscita Bluetooth (Headset): il suono arriva in ritardo. Nessuna compensazione della latenza per questo "
         u"dispositivo."_s},
        {"audioLatencyActiveHint", [](const QvStrings& s) { return s.audioLatencyActiveHint(u"AirPods"_s, 180); },
         u"Ausgabe (AirPods): Latenzausgleich von 180 ms ist aktiv."_s,
         u"Output (AirPods): latency compensation of 180 ms is active."_s,
         u"Salida (AirPods): compensación de latencia de 180 ms activa."_s,
         u"Uscita (AirPods): compensazione della latenza di 180 ms attiva."_s},
        {"audioLatencyActiveHint, no device", [](const QvStrings& s) { return s.audioLatencyActiveHint(QString(), 5); },
         u"Ausgabe: Latenzausgleich von 5 ms ist aktiv."_s, u"Output: latency compensation of 5 ms is active."_s,
         u"Salida: compensación de latencia de 5 ms activa."_s, u"Uscita: compensazione della latenza di 5 ms attiva."_s},
    });
}

// The shortcut is part of the expected text, so a change of the key for recording has to be made
// here as well.
TEST(ComposedTexts, MidiStatusNamesTheRecordShortcut)
{
    // The key cap is translated along with the sentence: German shows "Strg+R", the other three
    // "Ctrl+R", and Esc is the same in all. The three hint rows cover off, audition and stepTime;
    // the mode record is left to the loop below, because its text is already fixed by the first
    // row.
    expectRows({
        {"midiRecordArmedStatus", [](const QvStrings& s) { return s.midiRecordArmedStatus(); },
         u"Aufnahme aktiv – Strg+R / Esc = Aus"_s, u"Recording armed – Ctrl+R / Esc = off"_s,
         u"Grabación activa – Ctrl+R / Esc = desactivar"_s, u"Registrazione attiva – Ctrl+R / Esc = off"_s},
        {"midiInputModeHint off", [](const QvStrings& s) { return s.midiInputModeHint(MidiInputMode::off); },
         u"MIDI-Eingabe aus"_s, u"MIDI input off"_s, u"Entrada MIDI apagada"_s, u"Ingresso MIDI spento"_s},
        {"midiInputModeHint audition",
         [](const QvStrings& s) { return s.midiInputModeHint(MidiInputMode::audition); },
         u"Playback: gespielte MIDI-Noten erklingen sofort"_s, u"Playback: incoming MIDI notes sound live"_s,
         u"Playback: las notas MIDI suenan al instante"_s, u"Playback: le note MIDI suonano subito"_s},
        {"midiInputModeHint stepTime",
         [](const QvStrings& s) { return s.midiInputModeHint(MidiInputMode::stepTime); },
         u"Step-Time – Nutze deinen MIDI-Controller zusammen mit dem Kompass-Mode (Modus B)"_s,
         u"Step-time – use your MIDI controller together with the compass mode (mode B)"_s,
         u"Paso a paso – usa tu controlador MIDI junto con el modo brújula (modo B)"_s,
         u"Passo-passo – usa il tuo controller MIDI con la modalità bussola (modo B)"_s},
    });
    // Compares the two accessors with each other and not with a literal. Together with the first
    // row above, this pins the hint for the mode record in each language without writing its text
    // a second time, and it fails as soon as one of the two is reworded alone.
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        EXPECT_EQ(s.midiInputModeHint(MidiInputMode::record), s.midiRecordArmedStatus()) << languageName(lang);
    }
}

TEST(ComposedTexts, BackupTimeHasTwoDigitPartsAndNoConversion)
{
    // Day, month, hour and minute are all below ten, so each part shows whether its leading zero
    // is there: 7, 3, 9 and 5 must become 07, 03, 09 and 05.
    const QDateTime morning(QDate(2025, 3, 7), QTime(9, 5));
    // One minute before the year ends in UTC. Converted to a zone ahead of UTC, the value would
    // turn into 1 January 988, and in a zone behind it the hour would change. On a machine whose
    // local time is UTC the conversion would not show. The year has three digits so that padding
    // it to 0987 would be noticed.
    const QDateTime utcEvening(QDate(987, 12, 31), QTime(23, 59), Qt::UTC);
    // The date is laid out by language: day first with dots in German, year first with hyphens and
    // no comma in English, day first with slashes in Spanish and Italian. The lambdas capture the
    // two times by reference, which holds as both live until the test ends.
    expectRows({
        {"sicherungZeit", [&](const QvStrings& s) { return s.sicherungZeit(morning); }, u"07.03.2025, 09:05"_s,
         u"2025-03-07 09:05"_s, u"07/03/2025, 09:05"_s, u"07/03/2025, 09:05"_s},
        // The year keeps its own digits; a UTC value is read as it is, not turned into local time.
        {"sicherungZeit, UTC", [&](const QvStrings& s) { return s.sicherungZeit(utcEvening); },
         u"31.12.987, 23:59"_s, u"987-12-31 23:59"_s, u"31/12/987, 23:59"_s, u"31/12/987, 23:59"_s},
    });
}

// Three forms come from one number: 0 gives the word for "off" without any digit, 1 the singular,
// and larger values the plural.
TEST(ComposedTexts, BackupIntervalChoosesOffSingularOrPlural)
{
    // 0 has to be told apart before the choice between singular and plural, otherwise it would
    // read "0 minutes". 2 is the smallest value that takes the plural, so it guards the border to
    // the singular, and 10 shows that a number of two digits is inserted whole. Spanish and
    // Italian share "1 minuto" but differ in the plural, "minutos" against "minuti".
    expectRows({
        {"0", [](const QvStrings& s) { return s.settingsZwischenspeichernMinuten(0); }, u"Aus"_s, u"Off"_s,
         u"Desactivado"_s, u"Disattivato"_s},
        {"1", [](const QvStrings& s) { return s.settingsZwischenspeichernMinuten(1); }, u"1 Minute"_s,
         u"1 minute"_s, u"1 minuto"_s, u"1 minuto"_s},
        {"2", [](const QvStrings& s) { return s.settingsZwischenspeichernMinuten(2); }, u"2 Minuten"_s,
         u"2 minutes"_s, u"2 minutos"_s, u"2 minuti"_s},
        {"10", [](const QvStrings& s) { return s.settingsZwischenspeichernMinuten(10); }, u"10 Minuten"_s,
         u"10 minutes"_s, u"10 minutos"_s, u"10 minuti"_s},
    });
}

} // namespace

}  // namespace composed_texts_test
