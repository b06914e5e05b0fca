/*
 * Returns two help texts about items on the sheet, each as one string that pick chooses from four
 * translations. The line breaks are newline characters inside the literals, so the layout is part
 * of every translation.
 */
#include "i18n/qv_strings.h"

// Texts of the sheet that hold straight double quotes; "\"" below is that one character.

QString QvStrings::manualNotesHelpDialogBody() const
{
    // Three paragraphs, parted by "\n\n": what the bar holds, the rule for chord symbol and
    // melody, and how to remove the notes. The name of the remove command is typed into the text
    // and not fetched from a label method, so a new name has to be entered in all four versions.
    return pick(u"Dieser Takt hat eigene Noten.\n\nKlassische Lead-Sheet-Regel: das Akkord-Symbol bleibt als Harmonie, die eigenen Noten zeigen die Melodie: beides nebeneinander.\n\nUm die Noten wieder zu entfernen, klicke auf „Eigene Noten entfernen\": oder lösche einzelne Noten mit gehaltener Alt-Taste.",
                u"This bar has your own notes.\n\nClassical lead-sheet rule: the chord symbol stays for harmony, your own notes show the melody: side by side.\n\nTo remove the notes, click \"Remove own notes\": or delete individual notes by clicking them while holding the Alt key.",
                u"Este compás tiene notas propias.\n\nRegla clásica de lead-sheet: el símbolo del acorde queda como armonía, las notas propias muestran la melodía: lado a lado.\n\nPara eliminar las notas, haz clic en «Quitar notas propias»: o borra notas individuales manteniendo pulsada la tecla Alt al hacer clic.",
                u"Questa battuta ha note proprie.\n\nRegola classica del lead-sheet: il simbolo dell'accordo rimane come armonia, le note proprie mostrano la melodia: una accanto all'altra.\n\nPer rimuovere le note, fai clic su «Rimuovi note proprie»: oppure elimina singole note tenendo premuto il tasto Alt durante il clic.");
}

QString QvStrings::tooltipCtBoxHelp() const
{
    // Three lines with single newlines, shorter than the dialog text above. The last line quotes a
    // menu command literally, so its wording must be kept in step by hand. Rich text would
    // collapse these newlines into spaces.
    return pick(u"Steht an Stelle eines Akkords, der im Blatt ausgeblendet ist.\nAm Takt verankert: frei verschiebbar, der Bezug bleibt. Inhalt frei editierbar.\nRechte Maustaste: Schriftgröße und „Wieder als Akkord zeigen\".",
                u"Stands in for a chord that is hidden in the sheet.\nAnchored to the bar: freely movable, the reference stays. Content is freely editable.\nRight-click: font size and \"Show as chord again\".",
                u"Sustituye a un acorde oculto en la partitura.\nAnclado al compás: se mueve libremente y mantiene la referencia. Contenido editable.\nClic derecho: tamaño de letra y «Mostrar de nuevo como acorde».",
                u"Sta al posto di un accordo nascosto nel foglio.\nAncorato alla battuta: spostabile, il riferimento resta. Contenuto modificabile.\nTasto destro: dimensione del testo e «Mostra di nuovo come accordo».");
}
