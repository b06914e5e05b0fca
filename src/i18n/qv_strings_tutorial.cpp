/*
 * Supplies the longer help texts: tour step titles and bodies, the slides about the compass, and
 * the news items of a version. Tour bodies are written out as one list of paragraphs per language,
 * with button and menu labels fetched from other text methods and quoted through q. Slides and
 * news lie in constant tables of four-language records, from which pick takes the text to show.
 * Slide bodies also hold placeholders in braces, replaced after pick with the key names of a note
 * input scheme. No result is cached, so each call follows the language set at that moment.
 */
#include "i18n/qv_strings.h"

#include "model/note_input_keys.h"
#include "settings/app_settings.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A menu label quoted inside prose drops its ellipsis.
QString withoutEllipsis(QString label)
{
    // Removes the single character U+2026 wherever it stands; three separate full stops stay.
    // label is a copy, so the caller's string keeps its ellipsis: "Reverb…" becomes "Reverb" only
    // in the returned text.
    return label.remove(u'…');
}

// Puts an empty line between neighbouring parts, with none before the first or after the last.
// Four parts get three separators, one part comes back as it is, and an empty list gives an empty
// string. An empty part would still get its separators and leave a wider gap.
QString paragraphs(const QStringList& parts)
{
    return parts.join(u"\n\n"_s);
}

// One text in four languages. The tables fill these fields by position, and the order is the one
// pick takes, so two swapped texts still compile and show up in the wrong language. The pointers
// refer to string literals, which live as long as the program: nothing here owns memory, and no
// QString is built until pick is called.
struct Localised {
    const char16_t* de;
    const char16_t* en;
    const char16_t* es;
    const char16_t* it;
};

// Title and body are kept apart because only the body goes through the key replacement in
// kompassHelpTexts. A placeholder in a title would be shown with its braces.
struct KompassSlide {
    Localised title;
    Localised body;
};

// Slides in reading order, which kompassHelpTexts keeps. A body may use {W}, {H}, {Q}, {E}, {S}
// and {T} for whole, half, quarter, eighth, sixteenth and triplet; any other name in braces has no
// replacement and reaches the reader as typed. Use the same placeholders in all four languages, or
// one of them will lack a key. The size is part of the type: a twelfth entry does not compile
// until 11 is raised, while a size larger than the number of entries compiles and leaves null
// pointers at the end.
const std::array<KompassSlide, 11> kKompassSlides{{
    {{u"Kompass", u"Compass", u"Brújula", u"Bussola"},
     {u"Kompass ist dein Tool, wenn du schnell eine passende Melodie setzen willst. Die Tastatur ist dein Freund: "
      u"markiere die Note, bewege sie, setze sie. Intuitiv und schnell: wie alles bei Varnel.",
      u"Compass is your tool for quickly entering a fitting melody. The keyboard is your friend: select the note, "
      u"move it, place it. Intuitive and fast: like everything in Varnel.",
      u"La brújula es tu herramienta para escribir rápido una melodía que encaje. El teclado es tu amigo: "
      u"selecciona la nota, muévela, colócala. Intuitivo y rápido: como todo en Varnel.",
      u"La bussola è il tuo strumento per inserire in fretta una melodia adatta. La tastiera è tua amica: "
      u"seleziona la nota, spostala, posizionala. Intuitivo e veloce: come tutto in Varnel."}},
    {{u"Kompass aktivieren", u"Activate Compass", u"Activar la brújula", u"Attivare la bussola"},
     {u"K-Taste drücken oder Kompass-Button in der Song-Toolbar klicken: der Power-User-Mode ist bereit.",
      u"Press K or click the Compass button in the song toolbar: power-user mode is ready.",
      u"Pulsa K o haz clic en el botón Brújula de la barra de canción: el modo power-user está listo.",
      u"Premi K o fai clic sul pulsante Bussola nella barra della canzone: la modalità power-user è pronta."}},
    {{u"Cursor wird zum Kompass", u"The cursor becomes the Compass", u"El cursor se convierte en brújula",
      u"Il cursore diventa la bussola"},
     {u"Sobald der Kompass-Mode bereit ist und über dem Notensystem (Staff) schwebt, signalisiert ein kleiner "
      u"Kompass und eine Preview-Note, dass der nächste Klick den Kompass aktiviert.",
      u"As soon as Compass mode is ready and hovers over the staff, a small compass and a preview note show that "
      u"the next click activates the Compass.",
      u"En cuanto el modo brújula está listo y el cursor pasa sobre el pentagrama, una pequeña brújula y una nota "
      u"de vista previa indican que el próximo clic activa la brújula.",
      u"Non appena la modalità bussola è pronta e il cursore passa sopra il pentagramma, una piccola bussola e una "
      u"nota di anteprima indicano che il prossimo clic attiva la bussola."}},
    {{u"Kompass setzen", u"Placing the Compass", u"Colocar la brújula", u"Posizionare la bussola"},
     {u"Klick auf einen freien Platz oder auf eine Note im Staff → der blaue Ring um die Note zeigt: Der Kompass "
      u"ist aktiv, du kannst ab jetzt die Tastatur nutzen, die Note ist jetzt zum „Kompass\" geworden (die Maus ist "
      u"immer noch aktiv und du siehst sie noch, bewege sie einfach ein Stück weg).",
      u"Click an empty spot or a note on the staff → the blue ring around the note shows that the Compass is "
      u"active. From now on you can use the keyboard; the note has become the “Compass” (the mouse is still active "
      u"and visible, just move it aside a little).",
      u"Haz clic en un hueco libre o en una nota del pentagrama → el anillo azul alrededor de la nota indica que "
      u"la brújula está activa. A partir de ahora puedes usar el teclado; la nota se ha convertido en la «brújula» "
      u"(el ratón sigue activo y visible, simplemente apártalo un poco).",
      u"Fai clic su un punto libero o su una nota del pentagramma → l'anello blu intorno alla nota indica che la "
      u"bussola è attiva. Da ora puoi usare la tastiera; la nota è diventata la «bussola» (il mouse è ancora attivo "
      u"e visibile, spostalo semplicemente un po' di lato)."}},
    {{u"Kompass und Akkorde", u"Compass and chords", u"Brújula y acordes", u"Bussola e accordi"},
     {u"Zu jedem Akkord-Balken kennt der Kompass die diatonischen Töne. Beim Bewegen färbt sich die Preview grün, "
      u"sobald du auf einen Akkord-Ton triffst. Bei chromatischen Akkord-Tönen (z.B. Eb in Cm7) wird das passende "
      u"Vorzeichen automatisch gesetzt.",
      u"For every chord bar the Compass knows the diatonic notes. While moving, the preview turns green as soon as "
      u"you hit a chord tone. For chromatic chord tones (e.g. Eb in Cm7) the matching accidental is set "
      u"automatically.",
      u"Para cada barra de acorde, la brújula conoce las notas diatónicas. Al moverte, la vista previa se pone "
      u"verde en cuanto das con una nota del acorde. En las notas cromáticas del acorde (p. ej. Eb en Cm7) la "
      u"alteración correspondiente se pone automáticamente.",
      u"Per ogni barra di accordo la bussola conosce le note diatoniche. Mentre ti sposti, l'anteprima diventa "
      u"verde appena trovi una nota dell'accordo. Per le note cromatiche dell'accordo (es. Eb in Cm7) l'alterazione "
      u"giusta viene messa automaticamente."}},
    {{u"Noten setzen", u"Entering notes", u"Escribir notas", u"Inserire note"},
     {u"Mit Enter setzt du die Note und der nächste Platz wird im Notenwert nach rechts angesprungen. Der Kompass "
      u"ist jetzt bereit für eine neue Note. Du kannst jederzeit mit der Maus beliebige Plätze anspringen, der "
      u"Kompass-Mode ist weiterhin aktiv.",
      u"Press Enter to place the note; the cursor jumps right by the note value. The Compass is now ready for the "
      u"next note. You can jump to any spot with the mouse at any time; Compass mode stays active.",
      u"Pulsa Enter para colocar la nota; el cursor avanza a la derecha lo que dura la figura. La brújula ya está lista "
      u"para la siguiente nota. Puedes saltar con el ratón a cualquier punto en cualquier momento; el modo brújula "
      u"sigue activo.",
      u"Premi Enter per inserire la nota; il cursore avanza a destra di quanto dura la nota. La bussola è ora "
      u"pronta per la nota successiva. Puoi saltare con il mouse in qualsiasi punto in ogni momento; la modalità bussola "
      u"resta attiva."}},
    {{u"Auf eine Note treffen", u"Landing on a note", u"Caer sobre una nota", u"Arrivare su una nota"},
     {u"Wenn Du auf eine Note kommst mit derselben Tonhöhe, zeigt dir ein kleiner i-Punkt über der Preview-Note an, "
      u"dass du diese Note mit Enter zum Kompass machen kannst. Bist du auf selben Beat wie eine Note, aber anderer "
      u"Pitch, ersetzt du die Note.",
      u"When you land on a note with the same pitch, a small dot above the preview note shows that Enter turns this "
      u"note into the Compass. On the same beat as a note but at a different pitch, you replace the note.",
      u"Si caes sobre una nota de la misma altura, un puntito sobre la nota de vista previa indica que con Enter "
      u"conviertes esa nota en la brújula. En el mismo pulso que una nota pero a otra altura, sustituyes la nota.",
      u"Se arrivi su una nota della stessa altezza, un puntino sopra la nota di anteprima indica che con Enter "
      u"quella nota diventa la bussola. Sullo stesso movimento di una nota ma a un'altezza diversa, sostituisci la "
      u"nota."}},
    {{u"Notenwerte wechseln", u"Changing note values", u"Cambiar la figura", u"Cambiare il valore"},
     {u"Mit den Zahlen wechselst du die Notenwerte: {W} = Ganze Noten, {H} = Halbe, {T} = Triolen, {Q} = Viertel, "
      u"{S} = Sechzehntel, {E} = Achtel. Für eine Pause gehst du statt mit Enter mit der Pfeiltaste nach rechts "
      u"weiter: Die übersprungenen Zählzeiten bleiben frei und werden als Pause angezeigt.",
      u"The number keys change the note value: {W} = whole, {H} = half, {T} = triplets, {Q} = quarter, {S} = sixteenth, "
      u"{E} = eighth. For a rest, move on with the right arrow key instead of Enter: the beats you skip stay free and "
      u"show as rests.",
      u"Las teclas numéricas cambian la figura: {W} = redonda, {H} = blanca, {T} = tresillos, {Q} = negra, "
      u"{S} = semicorchea, {E} = corchea. Para un silencio, avanza con la flecha derecha en lugar de pulsar Enter: los "
      u"tiempos que te saltas quedan libres y se muestran como silencios.",
      u"I tasti numerici cambiano il valore: {W} = semibreve, {H} = minima, {T} = terzine, {Q} = semiminima, "
      u"{S} = semicroma, {E} = croma. Per una pausa, vai avanti con la freccia destra invece di premere Enter: i "
      u"movimenti che salti restano liberi e appaiono come pause."}},
    {{u"Triolen", u"Triplets", u"Tresillos", u"Terzine"},
     {u"Triolen setzt du mit einer {T} hinter der Zahl für die Notenwerte: {Q}+{T} = Viertel-Triolen, "
      u"{E}+{T} = Achtel-Triolen, {S}+{T} = Sechzehntel-Triolen. Triolen kommen immer in 3-er Gruppen und können mit 3× "
      u"Enter hintereinander schnell gesetzt werden. Pitch kannst du danach ändern. Willst du Triolen frühzeitig "
      u"abbrechen, drücke Esc.",
      u"Enter triplets with a {T} after the note-value number: {Q}+{T} = quarter triplets, {E}+{T} = eighth triplets, "
      u"{S}+{T} = sixteenth triplets. Triplets always come in groups of three and can be placed quickly with Enter "
      u"three times. You can change the pitch afterwards. To stop a triplet early, press Esc.",
      u"Los tresillos se escriben con un {T} después del número de la figura: {Q}+{T} = tresillos de negra, "
      u"{E}+{T} = tresillos de corchea, {S}+{T} = tresillos de semicorchea. Los tresillos siempre van en grupos de tres y "
      u"se colocan rápido pulsando Enter tres veces. La altura la puedes cambiar después. Para cortar un tresillo "
      u"antes de tiempo, pulsa Esc.",
      u"Le terzine si inseriscono con un {T} dopo il numero del valore: {Q}+{T} = terzine di semiminime, "
      u"{E}+{T} = terzine di crome, {S}+{T} = terzine di semicrome. Le terzine vanno sempre in gruppi di tre e si "
      u"inseriscono in fretta premendo Enter tre volte. L'altezza puoi cambiarla dopo. Per interrompere una terzina "
      u"prima del tempo, premi Esc."}},
    {{u"Am Anfang tricky", u"Tricky at first", u"Al principio cuesta", u"All'inizio è insolito"},
     {u"Das Setzen von Noten in Varnel ist anfangs ungewohnt. Die Faustregel: Willst du eine Note behalten, dann "
      u"setze die neue Note am Ende der Zählzeit. Setzt du eine Achtel knapp hinter eine Viertelnote, kürzt du "
      u"damit die Viertel. Das ist am Anfang verwirrend, weil plötzlich Notenwerte oder Pausen entstehen, die du "
      u"vielleicht nicht beabsichtigt hast. Das leuchtet aber nach ein paar Minuten ein.",
      u"Entering notes in Varnel feels unusual at first. Rule of thumb: if you want to keep a note, place the new "
      u"note at the end of its beat. Placing an eighth right after a quarter note shortens the quarter. That is "
      u"confusing at first, because note values or rests appear that you may not have intended. After a few "
      u"minutes it makes sense.",
      u"Escribir notas en Varnel resulta raro al principio. Regla práctica: si quieres conservar una nota, coloca "
      u"la nueva al final de su pulso. Si pones una corchea justo detrás de una negra, acortas la negra. Al "
      u"principio confunde, porque aparecen figuras o silencios que quizá no querías. A los pocos minutos le "
      u"pillas el truco.",
      u"Inserire note in Varnel all'inizio è insolito. Regola pratica: se vuoi tenere una nota, metti la nuova nota "
      u"alla fine del suo movimento. Se metti una croma subito dopo una semiminima, accorci la semiminima. "
      u"All'inizio confonde, perché compaiono valori o pause che forse non volevi. Dopo qualche minuto diventa "
      u"naturale."}},
    {{u"Löschen und Escape", u"Delete and Escape", u"Borrar y Escape", u"Cancellare ed Esc"},
     {u"Backspace löscht die Kompass-Note, Escape geht in Reihe zurück: zunächst Kompass-Note, dann Preview und "
      u"zuletzt den Kompass-Mode.",
      u"Backspace deletes the Compass note. Escape steps back in order: first the Compass note, then the preview, "
      u"finally Compass mode.",
      u"Backspace borra la nota brújula. Escape retrocede por orden: primero la nota brújula, luego la vista "
      u"previa y por último el modo brújula.",
      u"Backspace cancella la nota bussola. Esc torna indietro in ordine: prima la nota bussola, poi l'anteprima e "
      u"infine la modalità bussola."}},
}};

// Items of one version in the four languages, in item order. The straight double quotes inside the
// items belong to the texts.
const std::array<Localised, 6> kWhatsNew209{{
    {u"Leisten vergrößern: An der Pille unter den oberen Leisten und rechts neben der Song-Toolbar ziehen, "
     u"Doppelklick setzt zurück. Die Größe bleibt gespeichert. Neues Menü „Ansicht“ mit „Toolbars an Fensterbreite "
     u"anpassen“ und „Toolbar-Größe zurücksetzen“.",
     u"Resize the toolbars: drag the pill below the top toolbars or to the right of the song toolbar, double-click "
     u"to reset. The size is remembered. New View menu with \"Fit Toolbars to Window\" and \"Reset Toolbar Size\".",
     u"Cambia el tamaño de las barras: arrastra la píldora bajo las barras superiores o a la derecha de la barra "
     u"de canción; doble clic para restablecerlo. El tamaño se guarda. Nuevo menú Ver con \"Ajustar barras de "
     u"herramientas a la ventana\" y \"Restablecer tamaño de las barras\".",
     u"Ridimensiona le barre: trascina la pillola sotto le barre in alto o a destra della barra della canzone, "
     u"doppio clic per ripristinare. La dimensione viene ricordata. Nuovo menu Visualizza con \"Adatta barre degli "
     u"strumenti alla finestra\" e \"Ripristina dimensione delle barre\"."},
    {u"Druck und PDF: Textfelder, Segno, Coda, Fine und Section-Labels stehen an derselben Stelle wie auf dem "
     u"Bildschirm.",
     u"Print and PDF: text boxes, segno, coda, fine and section labels sit in the same place as on screen.",
     u"Impresión y PDF: los cuadros de texto, segno, coda, fine y las marcas de sección quedan en el mismo sitio "
     u"que en pantalla.",
     u"Stampa e PDF: caselle di testo, segno, coda, fine e indicazioni di sezione stanno nello stesso punto in "
     u"cui appaiono sullo schermo."},
    {u"Datei > Beispiel-Songs: vier fertige Songs zum Ausprobieren.",
     u"File > Example Songs: four finished songs to try out.",
     u"Archivo > Canciones de ejemplo: cuatro canciones terminadas para probar.",
     u"File > Brani di esempio: quattro brani pronti da provare."},
    {u"Dieses Fenster: erscheint nach einem Update einmal und jederzeit unter Hilfe > Was ist neu…",
     u"This window: appears once after an update and any time under Help > What's New…",
     u"Esta ventana: aparece una vez tras cada actualización y en cualquier momento en Ayuda > Novedades…",
     u"Questa finestra: compare una volta dopo un aggiornamento e in qualsiasi momento in Guida > Novità…"},
    {u"Ein langer Komponistenname bricht im Blattkopf neben dem Titel um, statt ihn zu überdecken.",
     u"A long composer name wraps next to the title in the sheet header instead of covering it.",
     u"Un nombre de compositor largo pasa a la línea siguiente junto al título en la cabecera de la hoja, en lugar "
     u"de taparlo.",
     u"Un nome di compositore lungo va a capo accanto al titolo nell'intestazione del foglio invece di coprirlo."},
    {u"Kräftigere Schrift in den Leisten, aufgeräumtes Einstellungsfenster und weitere Texte auf Englisch, "
     u"Spanisch und Italienisch.",
     u"Stronger toolbar text, a tidier Settings window and more texts in English, Spanish and Italian.",
     u"Texto más marcado en las barras, una ventana de Ajustes más ordenada y más textos en inglés, español e "
     u"italiano.",
     u"Testo più marcato nelle barre, una finestra Impostazioni più ordinata e più testi in inglese, spagnolo e "
     u"italiano."},
}};

// Shown in this order when whatsNewItems is asked for 2.0.8. The size has to match the number of
// records, as for the slides. Names of menus and tabs, such as Settings > Audio or "Verse 1", are
// typed into the items, so these texts do not follow a label that is renamed later.
const std::array<Localised, 5> kWhatsNew208{{
    {u"Bis zu 4 Strophen je Takt: Das Lyrics-Fenster hat Reiter für „Strophe 1“ bis „Strophe 4“. Die Strophen "
     u"stehen nummeriert untereinander, auch im Druck, im PDF und im MusicXML-Export.",
     u"Up to 4 verses per bar: the Lyrics window has tabs \"Verse 1\" to \"Verse 4\". The verses are numbered and "
     u"stacked, also in print, in PDF and in MusicXML export.",
     u"Hasta 4 estrofas por compás: la ventana de letra tiene pestañas de \"Estrofa 1\" a \"Estrofa 4\". Las "
     u"estrofas aparecen numeradas una debajo de otra, también en la impresión, en el PDF y en la exportación "
     u"MusicXML.",
     u"Fino a 4 strofe per battuta: la finestra del testo ha le schede da \"Strofa 1\" a \"Strofa 4\". Le strofe "
     u"sono numerate e disposte una sotto l'altra, anche in stampa, nel PDF e nell'esportazione MusicXML."},
    {u"Latenzausgleich (Einstellungen > Audio): gleicht die Verzögerung von Bluetooth-Kopfhörern aus und wird je "
     u"Ausgabegerät gemerkt. Beim Verbinden der Kopfhörer erscheint ein Hinweis.",
     u"Latency compensation (Settings > Audio): offsets the delay of Bluetooth headphones and is remembered per "
     u"output device. A notice appears when the headphones connect.",
     u"Compensación de latencia (Ajustes > Audio): compensa el retraso de los auriculares Bluetooth y se recuerda "
     u"para cada dispositivo de salida. Al conectar los auriculares aparece un aviso.",
     u"Compensazione della latenza (Impostazioni > Audio): compensa il ritardo delle cuffie Bluetooth e viene "
     u"ricordata per ogni dispositivo di uscita. Quando colleghi le cuffie compare un avviso."},
    {u"Entf löscht das angeklickte Wiederholungszeichen statt des zuletzt gesetzten.",
     u"Delete removes the repeat sign you clicked instead of the last one placed.",
     u"Supr borra el signo de repetición en el que hiciste clic, en lugar del último que pusiste.",
     u"Canc elimina il segno di ripetizione su cui hai fatto clic invece dell'ultimo inserito."},
    {u"Nach dem Markieren schließt der erste Klick daneben nur das Menü, die Markierung bleibt.",
     u"After selecting, the first click outside only closes the menu; the selection stays.",
     u"Tras seleccionar, el primer clic fuera solo cierra el menú; la selección se mantiene.",
     u"Dopo la selezione, il primo clic fuori chiude solo il menu; la selezione resta."},
    {u"Kleine Verbesserungen an Hover-Rahmen und Hilfe.", u"Small improvements to hover frames and help.",
     u"Pequeñas mejoras en los marcos al pasar el ratón y en la ayuda.",
     u"Piccoli miglioramenti ai riquadri al passaggio del mouse e alla guida."},
}};

} // namespace

// Names the controls in the order in which tutTransportBody explains them: playback, loop, Arr.
QString QvStrings::tutTransportTitle() const
{
    // "Arr." is the same in all four languages and is therefore a literal here. tutTransportBody
    // holds its own copy, so the two have to be changed together.
    return topGroupPlayback() + u", "_s + topGroupLoop() + u", Arr."_s;
}

// tutMenuToolsBody calls this method for the first name in its text, so the step title and that
// mention always have the same wording.
QString QvStrings::tutHeaderTitle() const
{
    return withoutEllipsis(toolsSongHeader());
}

QString QvStrings::tutWelcomeBody() const
{
    // The button name comes from tutorialNext(), so the last paragraph quotes the button as it is
    // labelled in the current language. It is fetched ahead of the switch because all four
    // versions use it.
    const QString next = q(tutorialNext());
    // Each language has its complete text instead of one frame filled with translated pieces, so
    // word order and the words around the button name can follow that language. The four versions
    // keep the same four paragraphs in the same order; a change to one has to be carried into the
    // others.
    switch (language) {
    case AppLanguage::en:
        // A comma ends a paragraph. Literals that follow each other without a comma are joined at
        // compile time, which is wanted for long lines but also means that a forgotten comma
        // between two paragraphs still compiles and runs them together. The space at a joint must
        // be inside one of the literals.
        return paragraphs({
            u"Good to have you here. Varnel Pro is for writing lead sheets: chords, melody and lyrics on one sheet, "
            u"from the first bar to the finished PDF."_s,
            u"To try it out: File > Example Songs has four finished songs."_s,
            u"This short tour shows you where to find what, in a few steps. You don't need to do anything, just "
            u"click on."_s,
            u"Use "_s + next
                + u" or the arrow key to continue; Esc ends the tour at any time. You can find it again under Help > "
                  u"Tutorial."_s,
        });
    case AppLanguage::es:
        // Menu paths such as Archivo > Canciones de ejemplo are typed in, and the news for 2.0.9
        // names the same path. When a menu entry is renamed, both places need the new wording in
        // every language.
        return paragraphs({
            u"Qué bien que estés aquí. Con Varnel Pro escribes lead sheets: acordes, melodía y letra en una sola "
            u"hoja, desde el primer compás hasta el PDF terminado."_s,
            u"Para probarlo: en Archivo > Canciones de ejemplo hay cuatro canciones terminadas."_s,
            u"Este breve recorrido te muestra en pocos pasos dónde está cada cosa. No tienes que hacer nada, solo "
            u"seguir haciendo clic."_s,
            u"Con "_s + next
                + u" o la tecla de flecha sigues adelante; Esc termina el recorrido en cualquier momento. Más tarde "
                  u"lo encontrarás en Ayuda > Tutorial."_s,
        });
    case AppLanguage::it:
        return paragraphs({
            u"Che bello averti qui. Con Varnel Pro scrivi lead sheet: accordi, melodia e testo su un unico foglio, "
            u"dalla prima battuta al PDF finito."_s,
            u"Per provarlo: in File > Brani di esempio trovi quattro brani già pronti."_s,
            u"Questo breve tour ti mostra in pochi passi dove trovare cosa. Non devi fare nulla, basta continuare a "
            u"cliccare."_s,
            u"Con "_s + next
                + u" o il tasto freccia vai avanti; Esc chiude il tour in qualsiasi momento. Più tardi lo ritrovi in "
                  u"Guida > Tutorial."_s,
        });
    // German is the one language without a return inside the switch. It breaks out to the text
    // below, which therefore also answers for a value without a case and gives the method a result
    // on every path.
    case AppLanguage::de: break;
    }
    return paragraphs({
        u"Schön, dass du da bist. Mit Varnel Pro schreibst du Lead Sheets: Akkorde, Melodie und Songtext auf einem "
        u"Blatt, vom ersten Takt bis zum fertigen PDF."_s,
        u"Zum Ausprobieren: Unter Datei > Beispiel-Songs liegen vier fertige Songs."_s,
        u"Diese kurze Tour zeigt dir in wenigen Schritten, wo du was findest. Du musst dabei nichts tun, nur "
        u"weiterklicken."_s,
        u"Mit "_s + next
            + u" oder der Pfeiltaste geht es weiter, Esc beendet die Tour jederzeit. Später findest du sie unter "
              u"Hilfe > Tutorial."_s,
    });
}

QString QvStrings::tutMenuToolsBody() const
{
    // tutHeaderTitle has already dropped the ellipsis, so this name needs only the quotes; the
    // three below start from the plain labels and go through withoutEllipsis first.
    const QString header = q(tutHeaderTitle());
    const QString harmony = q(withoutEllipsis(toolsHarmonyAnalysis()));
    const QString arrangement = q(withoutEllipsis(menuArrangementCheck()));
    const QString reverb = q(withoutEllipsis(toolsReverb()));
    // Each paragraph opens with the name of a tool and goes on with what it does, in the order
    // header, harmony, arrangement, reverb. The names arrive translated, so only the rest of the
    // sentence is written here, and it has to read on from a quoted name in the singular.
    switch (language) {
    case AppLanguage::en:
        // The space at the start of each literal separates the name from the verb; without it the
        // verb would stick to the closing quotation mark. The trailing comma after the last
        // paragraph is allowed in a braced list and adds no empty paragraph.
        return paragraphs({
            header + u" opens the song's header data."_s,
            harmony + u" suggests key and chords from your own notes."_s,
            arrangement + u" shows how the song actually runs with all jump marks and reports what doesn't fit."_s,
            reverb + u" sets the room reverb."_s,
        });
    case AppLanguage::es:
        // The two literals after arrangement are joined before the plus is applied, so the name is
        // added to one whole sentence and the three source lines still form a single paragraph.
        return paragraphs({
            header + u" abre los datos de cabecera de la canción."_s,
            harmony + u" propone tonalidad y acordes a partir de tus propias notas."_s,
            arrangement
                + u" muestra cómo suena de verdad la canción con todas las marcas de salto e indica lo que no "
                  u"encaja."_s,
            reverb + u" ajusta la reverberación de la sala."_s,
        });
    case AppLanguage::it:
        return paragraphs({
            header + u" apre i dati di intestazione del brano."_s,
            harmony + u" propone tonalità e accordi a partire dalle tue note."_s,
            arrangement
                + u" mostra come scorre davvero il brano con tutti i segni di salto e segnala ciò che non torna."_s,
            reverb + u" regola il riverbero dell'ambiente."_s,
        });
    case AppLanguage::de: break;
    }
    return paragraphs({
        header + u" öffnet die Kopfdaten des Songs."_s,
        harmony + u" schlägt aus den eigenen Noten Tonart und Akkorde vor."_s,
        arrangement
            + u" zeigt, wie der Song mit allen Sprungmarken tatsächlich läuft, und meldet, was nicht zusammenpasst."_s,
        reverb + u" stellt den Raumhall ein."_s,
    });
}

QString QvStrings::tutMenuTransposeBody() const
{
    // This label goes in as it stands, while the next one loses its ellipsis, which would look
    // like a broken-off sentence inside the prose.
    const QString voice = q(editTransposeVoice());
    const QString saveAs = q(withoutEllipsis(editTransposeSaveAs()));
    // The first two paragraphs point to their controls by position, at the top and below it, and
    // the last two by name. The text thus depends on the order of the controls as well as on their
    // labels: moving the stepper or the octave entry means rewording all four languages.
    switch (language) {
    case AppLanguage::en:
        // The first paragraph speaks of chords and own notes, the second of own notes only. That
        // difference matters and must survive rewording: an octave is 12 semitones, and a chord
        // symbol moved by 12 semitones has its old name again, so C7 stays C7 while a melody note
        // changes its height.
        return paragraphs({
            u"At the top, the stepper shifts chords and your own notes by semitones."_s,
            u"Below it, your own notes move by an octave."_s,
            voice + u" states which instrument the sheet is written for (B♭, E♭, F, A)."_s,
            saveAs + u" stores the part as a file of its own."_s,
        });
    case AppLanguage::es:
        return paragraphs({
            u"Arriba, el selector desplaza los acordes y tus propias notas por semitonos."_s,
            u"Debajo, tus propias notas se mueven una octava."_s,
            voice + u" indica para qué instrumento está escrita la hoja (B♭, E♭, F, A)."_s,
            saveAs + u" guarda la parte como un archivo propio."_s,
        });
    case AppLanguage::it:
        return paragraphs({
            u"In alto, il selettore sposta di semitoni gli accordi e le tue note."_s,
            u"Sotto, le tue note si spostano di un'ottava."_s,
            voice + u" indica per quale strumento è scritto il foglio (B♭, E♭, F, A)."_s,
            saveAs + u" salva la parte come file a sé."_s,
        });
    case AppLanguage::de: break;
    }
    // The instrument keys keep their international names in German as well. B♭ is the note that
    // German naming calls B, as settingsIntlNoteNamesHint explains, so the list must not be
    // translated into German note names.
    return paragraphs({
        u"Oben verschiebt der Stepper Akkorde und eigene Noten um Halbtöne."_s,
        u"Darunter wandern die eigenen Noten um eine Oktave."_s,
        voice + u" sagt, für welches Instrument das Blatt geschrieben ist (B♭, E♭, F, A)."_s,
        saveAs + u" legt die Stimme als eigene Datei ab."_s,
    });
}

QString QvStrings::tutPdfBody() const
{
    // Both names come from labelForPrintRowDensity, which also feeds printDensityTooltip and the
    // title of this step. A density renamed there changes in all of these texts at once. In
    // English the names are Compact and Expanded.
    const QString compact = q(labelForPrintRowDensity(PrintRowDensity::compact));
    const QString expanded = q(labelForPrintRowDensity(PrintRowDensity::expanded));
    // After an opening line the paragraphs follow the order of work: choose the density, check the
    // preview, export. The last one begins with "Then" or its counterpart, so it relies on
    // standing directly after the preview.
    switch (language) {
    case AppLanguage::en:
        // expanded is used twice in one paragraph, first as one of the two choices and then as the
        // subject of the remark about handwritten notes. If the two densities ever change their
        // meaning, this second use has to be looked at separately, because the sentence would
        // still read well with the wrong name.
        return paragraphs({
            u"The way to the printout."_s,
            compact + u" or "_s + expanded + u" sets how densely the lines are spaced; "_s + expanded
                + u" leaves room for handwritten notes."_s,
            u"The preview shows the sheet as printed, and movable elements can still be adjusted there."_s,
            u"Then export as PDF."_s,
        });
    case AppLanguage::es:
        return paragraphs({
            u"El camino hacia la impresión."_s,
            compact + u" o "_s + expanded + u" determina lo juntas que van las líneas; "_s + expanded
                + u" deja espacio para notas a mano."_s,
            u"La vista previa muestra la hoja tal como se imprime, y allí aún puedes recolocar los elementos "
            u"móviles."_s,
            u"Después, la exportación a PDF."_s,
        });
    case AppLanguage::it:
        return paragraphs({
            u"La strada verso la stampa."_s,
            compact + u" o "_s + expanded + u" stabilisce quanto sono fitte le righe; "_s + expanded
                + u" lascia spazio per appunti a mano."_s,
            u"L'anteprima mostra il foglio come in stampa, e lì puoi ancora sistemare gli elementi mobili."_s,
            u"Poi l'esportazione in PDF."_s,
        });
    case AppLanguage::de: break;
    }
    return paragraphs({
        u"Der Weg zum Ausdruck."_s,
        compact + u" oder "_s + expanded + u" bestimmt, wie dicht die Zeilen stehen; "_s + expanded
            + u" lässt Platz für Notizen von Hand."_s,
        u"Die Vorschau zeigt das Blatt wie im Druck, dort lassen sich bewegliche Elemente noch zurechtschieben."_s,
        u"Danach der Export als PDF."_s,
    });
}

QString QvStrings::tutTransportBody() const
{
    // Taken from the same label method as in tutTransportTitle, so the name in the title and the
    // quoted name in the text agree in every language.
    const QString loop = q(topGroupLoop());
    // The full stop belongs to the name and is passed to q with it, so it ends up inside the
    // quotation marks and does not end the sentence around it.
    const QString arr = q(u"Arr."_s);
    // The last paragraph covers both states of Arr. in one sentence, active first. By its rule a
    // repeated passage of 8 bars sounds for 16 bars while Arr. is active and for 8 while it is
    // not.
    switch (language) {
    case AppLanguage::en:
        return paragraphs({
            u"Start and stop playback here."_s,
            loop + u" plays the selected bars in a loop."_s,
            u"With "_s + arr
                + u" active, the song plays with all repeats, volta brackets and jump marks; when inactive, they "
                  u"are skipped."_s,
        });
    case AppLanguage::es:
        return paragraphs({
            u"Aquí inicias y detienes la reproducción."_s,
            loop + u" reproduce en bucle los compases seleccionados."_s,
            u"Con "_s + arr
                + u" activo, la canción suena con todas las repeticiones, casillas y marcas de salto; si está "
                  u"inactivo, se omiten."_s,
        });
    case AppLanguage::it:
        return paragraphs({
            u"Qui avvii e fermi la riproduzione."_s,
            loop + u" riproduce in loop le battute selezionate."_s,
            u"Con "_s + arr
                + u" attivo, il brano suona con tutte le ripetizioni, i finali alternativi e i segni di salto; se è "
                  u"inattivo, vengono saltati."_s,
        });
    case AppLanguage::de: break;
    }
    // Here the name stands in the middle of a sentence, so the literal before it ends with a space
    // and the one after it begins with one. The loop name opens its paragraph and needs a space
    // only after it.
    return paragraphs({
        u"Hier startest und stoppst du die Wiedergabe."_s,
        loop + u" spielt markierte Takte in Schleife."_s,
        u"Ist "_s + arr
            + u" aktiv, läuft der Song mit allen Wiederholungen, Volta-Klammern und Sprungmarken; inaktiv werden sie "
              u"übersprungen."_s,
    });
}

// Without an argument the slides name the keys of the varnel scheme, whatever scheme the user has
// set.
std::vector<std::pair<QString, QString>> QvStrings::kompassHelpTexts() const
{
    // Passing the enumerator selects the overload below, which does the work, so both forms return
    // the same slides in the same order and differ only in the key names. A caller that wants the
    // user's own keys has to pass the scheme.
    return kompassHelpTexts(NoteInputScheme::varnel);
}

// Returns one pair per slide, title first and body second, both in the current language. The
// language is chosen first and the keys are filled in afterwards, so the table needs no copy of a
// slide for each scheme.
std::vector<std::pair<QString, QString>> QvStrings::kompassHelpTexts(NoteInputScheme scheme) const
{
    // The slides on note values name the keys of the scheme the user has chosen.
    const NoteInputKeymap& keys = keymap(scheme);
    // The indices rely on the order of durations: 0 whole, 1 half, 2 quarter, 3 eighth, 4
    // sixteenth, the same order that noteInputSchemeSummary uses for its names. A reordered keymap
    // would still compile here and name the wrong keys. The list is built once ahead of the loop
    // because the labels are the same for all slides.
    const std::pair<QString, QString> placeholders[] = {
        {QStringLiteral("{W}"), keyLabel(keys.durations[0].key)}, {QStringLiteral("{H}"), keyLabel(keys.durations[1].key)},
        {QStringLiteral("{Q}"), keyLabel(keys.durations[2].key)}, {QStringLiteral("{E}"), keyLabel(keys.durations[3].key)},
        {QStringLiteral("{S}"), keyLabel(keys.durations[4].key)}, {QStringLiteral("{T}"), noteKeyLabel(keys.tuplet, cmdPrefix())},
    };
    std::vector<std::pair<QString, QString>> slides;
    // The number of slides is known, so the memory is taken once and emplace_back below never has
    // to move finished slides.
    slides.reserve(kKompassSlides.size());
    for (const KompassSlide& slide : kKompassSlides) {
        // body is a string of its own. replace works in place, and the table has to stay as it is
        // so that the next call can fill in the keys of another scheme.
        QString body = pick(slide.body.de, slide.body.en, slide.body.es, slide.body.it);
        // replace exchanges every occurrence, not just the first: the English triplet slide holds
        // {T} four times. If the labels were 5 for {Q} and 3 for {T}, "{Q}+{T}" would become
        // "5+3". A body without placeholders passes through unchanged.
        for (const auto& [placeholder, key] : placeholders)
            body.replace(placeholder, key);
        // body is not needed again in this round, so its text is moved into the pair rather than
        // copied. The title does not read body, so the order in which the two arguments are
        // evaluated does not matter.
        slides.emplace_back(pick(slide.title.de, slide.title.en, slide.title.es, slide.title.it), std::move(body));
    }
    return slides;
}

// Returns the items of exactly one version, in table order. An empty vector means that there is no
// table for that version, so a caller can use it to decide whether there is anything to show.
std::vector<QString> QvStrings::whatsNewItems(const QString& version) const
{
    std::vector<QString> items;
    // The parameter is generic because the tables have different types: an array of 6 and an array
    // of 5 records share no common type. items and this are captured by reference, which is sound
    // because take is called only while this method runs.
    auto take = [&](const auto& table) {
        items.reserve(table.size());
        for (const Localised& item : table)
            items.push_back(pick(item.de, item.en, item.es, item.it));
    };
    // The whole text has to match: "2.0.9" finds its items, "2.0.10", "2.0" and "v2.0.9" find
    // none. A further version needs its own table and its own branch here. At most one branch
    // runs, so the items of two versions are never mixed.
    if (version == u"2.0.9")
        take(kWhatsNew209);
    else if (version == u"2.0.8")
        take(kWhatsNew208);
    return items;
}
