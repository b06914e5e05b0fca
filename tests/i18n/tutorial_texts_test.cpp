// Tutorial texts built from other labels, the compass help and the what's-new items.

#include <gtest/gtest.h>

#include "i18n/qv_strings.h"
#include "model/note_input_keys.h"
#include "i18n/text_checks.h"
#include "settings/app_settings.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace tutorial_texts_test {

using namespace Qt::StringLiterals;

namespace {

// Splits at blank lines. Empty parts are kept, so a stray blank line at either end or a doubled
// one raises the count and fails the size checks below; an empty text gives one empty paragraph,
// not none.
QStringList paragraphsOf(const QString& text)
{
    return text.split(u"\n\n"_s);
}

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a language is added. A value without a case gets an empty mark, and quoted() then lacks its
// opening mark.
QString open(AppLanguage lang)
{
    switch (lang) {
    case AppLanguage::de: return u"„"_s;
    case AppLanguage::en: return u"“"_s;
    case AppLanguage::es:
    case AppLanguage::it: return u"«"_s;
    }
    return {};
}

// Pairs with open(). The German closing mark is the same character as the English opening one, so
// both functions must be given the same language; a mix is easy to overlook in a failure message.
QString close(AppLanguage lang)
{
    switch (lang) {
    case AppLanguage::de: return u"“"_s;
    case AppLanguage::en: return u"”"_s;
    case AppLanguage::es:
    case AppLanguage::it: return u"»"_s;
    }
    return {};
}

// Gives a label the marks it must carry inside tutorial prose: Next becomes “Next” in English and
// «Next» in Spanish. The tests mostly feed it labels read from QvStrings, so prose that does not
// follow a renamed label fails.
QString quoted(AppLanguage lang, const QString& text)
{
    return open(lang) + text + close(lang);
}

TEST(TutorialTexts, TitlesBuiltFromLabels)
{
    // Both tables are in the order of kAllLanguages: German, English, Spanish, Italian. The
    // abbreviation “Arr.” is the same in all four titles.
    const QString transport[] = {u"Transport, Loop, Arr."_s, u"Transport, Loop, Arr."_s,
                                 u"Transporte, Bucle, Arr."_s, u"Trasporto, Loop, Arr."_s};
    const QString header[] = {u"Song-Header"_s, u"Song header"_s, u"Encabezado de la canción"_s,
                              u"Intestazione del brano"_s};
    for (std::size_t i = 0; i < std::size(kAllLanguages); ++i) {
        SCOPED_TRACE(languageName(kAllLanguages[i]));
        const QvStrings s(kAllLanguages[i]);
        EXPECT_EQ(s.tutTransportTitle(), transport[i]);
        EXPECT_EQ(s.tutHeaderTitle(), header[i]);
    }
}

TEST(TutorialTexts, WelcomeQuotesTheNextButton)
{
    // English is compared as a whole, which fixes the wording, the paragraph breaks and the menu
    // paths at once. German is compared in its last paragraph only; the loop below then checks the
    // structure in all four languages.
    EXPECT_EQ(QvStrings(AppLanguage::en).tutWelcomeBody(),
              u"Good to have you here. Varnel Pro is for writing lead sheets: chords, melody and lyrics on one sheet, "
              u"from the first bar to the finished PDF.\n\n"
              u"To try it out: File > Example Songs has four finished songs.\n\n"
              u"This short tour shows you where to find what, in a few steps. You don't need to do anything, just "
              u"click on.\n\n"
              u"Use “Next” or the arrow key to continue; Esc ends the tour at any time. You can find it again under "
              u"Help > Tutorial."_s);
    EXPECT_EQ(paragraphsOf(QvStrings(AppLanguage::de).tutWelcomeBody()).at(3),
              u"Mit „Weiter“ oder der Pfeiltaste geht es weiter, Esc beendet die Tour jederzeit. Später findest du sie "
              u"unter Hilfe > Tutorial."_s);
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        const QStringList paras = paragraphsOf(s.tutWelcomeBody());
        // Has to be an ASSERT, since paras[3] below would read past the end of a shorter list. It
        // leaves the whole test, so languages after the failing one are not checked in that run.
        ASSERT_EQ(paras.size(), 4) << languageName(lang);
        // Index 3 is the closing paragraph on how to move on. The search includes the marks, so in
        // English it looks for “Next”; the bare word would not be enough.
        EXPECT_TRUE(paras[3].contains(quoted(lang, s.tutorialNext()))) << languageName(lang);
    }
}

TEST(TutorialTexts, ToolsMenuParagraphsOpenWithQuotedLabelsWithoutEllipsis)
{
    EXPECT_EQ(QvStrings(AppLanguage::en).tutMenuToolsBody(),
              u"“Song header” opens the song's header data.\n\n"
              u"“Harmonic analysis” suggests key and chords from your own notes.\n\n"
              u"“Check arrangement” shows how the song actually runs with all jump marks and reports what doesn't "
              u"fit.\n\n"
              u"“Reverb” sets the room reverb."_s);
    // German and Italian are sampled at the last paragraph only. The Italian check stops after the
    // closing mark and the blank, so the rest of that sentence may change freely.
    EXPECT_EQ(paragraphsOf(QvStrings(AppLanguage::de).tutMenuToolsBody()).at(3), u"„Reverb“ stellt den Raumhall ein."_s);
    EXPECT_TRUE(paragraphsOf(QvStrings(AppLanguage::it).tutMenuToolsBody()).at(3).startsWith(u"«Riverbero» "_s));
    for (AppLanguage lang : kAllLanguages) {
        SCOPED_TRACE(languageName(lang));
        const QvStrings s(lang);
        const QStringList paras = paragraphsOf(s.tutMenuToolsBody());
        ASSERT_EQ(paras.size(), 4);
        // Listed in the order in which the paragraphs name them: header, analysis, arrangement
        // check, reverb. A paragraph that moves in the text has to move here too.
        const QString labels[] = {s.toolsSongHeader(), s.toolsHarmonyAnalysis(), s.menuArrangementCheck(),
                                  s.toolsReverb()};
        // QString::remove changes the string in place, so it works on a copy of the const label. A
        // label “Reverb…” is thus expected as “Reverb” in quotation marks. The blank after the
        // closing mark shows that the sentence goes on right behind the label.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(paras[i].startsWith(quoted(lang, QString(labels[i]).remove(u'…')) + u' ')) << i;
        // Covers the whole body, so an ellipsis later in a paragraph fails as well, not just one
        // inside an opening label.
        EXPECT_FALSE(s.tutMenuToolsBody().contains(u'…'));
    }
}

TEST(TutorialTexts, TransposeMenuQuotesPartAndSaveAs)
{
    const QStringList en = paragraphsOf(QvStrings(AppLanguage::en).tutMenuTransposeBody());
    // Guards the indexes 2 and 3 below. Only these last two paragraphs name the labels this test
    // is about, so the first two are just counted.
    ASSERT_EQ(en.size(), 4);
    EXPECT_EQ(en[2], u"“Instrument part” states which instrument the sheet is written for (B♭, E♭, F, A)."_s);
    EXPECT_EQ(en[3], u"“Transpose + save as” stores the part as a file of its own."_s);
    const QStringList de = paragraphsOf(QvStrings(AppLanguage::de).tutMenuTransposeBody());
    ASSERT_EQ(de.size(), 4);
    EXPECT_EQ(de[3], u"„Transponieren + neu speichern“ legt die Stimme als eigene Datei ab."_s);
    // Spanish and Italian are checked against the labels instead of fixed sentences: the paragraph
    // must open with the quoted label, whatever follows. English and German have their wording
    // pinned above.
    for (AppLanguage lang : {AppLanguage::es, AppLanguage::it}) {
        const QvStrings s(lang);
        const QStringList paras = paragraphsOf(s.tutMenuTransposeBody());
        ASSERT_EQ(paras.size(), 4) << languageName(lang);
        EXPECT_TRUE(paras[2].startsWith(quoted(lang, s.editTransposeVoice())));
        // The menu entry may end in an ellipsis, the prose must not. It is taken off a copy before
        // quoting, so the closing mark follows directly on the last word.
        EXPECT_TRUE(paras[3].startsWith(quoted(lang, QString(s.editTransposeSaveAs()).remove(u'…'))));
    }
}

TEST(TutorialTexts, PdfStepQuotesTheDensityLabels)
{
    // Paragraph 1 names both density labels, and the second of them twice: once in the choice
    // before the semicolon and once in the explanation after it. The loop below relies on this
    // shape in all four languages.
    EXPECT_EQ(paragraphsOf(QvStrings(AppLanguage::en).tutPdfBody()).at(1),
              u"“Compact” or “Expanded” sets how densely the lines are spaced; “Expanded” leaves room for "
              u"handwritten notes."_s);
    EXPECT_EQ(paragraphsOf(QvStrings(AppLanguage::de).tutPdfBody()).at(1),
              u"„Kompakt“ oder „Erweitert“ bestimmt, wie dicht die Zeilen stehen; „Erweitert“ lässt Platz für Notizen "
              u"von Hand."_s);
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        const QStringList paras = paragraphsOf(s.tutPdfBody());
        ASSERT_EQ(paras.size(), 4) << languageName(lang);
        EXPECT_TRUE(paras[1].startsWith(quoted(lang, s.labelForPrintRowDensity(PrintRowDensity::compact))));
        // Exactly two: with one, the choice or its explanation would no longer use the label as
        // the print setting shows it. The marks are part of the search, so the same word without
        // them is not counted.
        EXPECT_EQ(paras[1].count(quoted(lang, s.labelForPrintRowDensity(PrintRowDensity::expanded))), 2);
    }
}

TEST(TutorialTexts, TransportStepQuotesLoopAndArr)
{
    EXPECT_EQ(QvStrings(AppLanguage::en).tutTransportBody(),
              u"Start and stop playback here.\n\n“Loop” plays the selected bars in a loop.\n\n"
              u"With “Arr.” active, the song plays with all repeats, volta brackets and jump marks; when inactive, "
              u"they are skipped."_s);
    for (AppLanguage lang : kAllLanguages) {
        const QvStrings s(lang);
        const QStringList paras = paragraphsOf(s.tutTransportBody());
        ASSERT_EQ(paras.size(), 3) << languageName(lang);
        // The loop label is read from topGroupLoop(), since it differs by language: the title
        // table of the first test has Bucle in Spanish and Loop in the other three.
        EXPECT_TRUE(paras[1].startsWith(quoted(lang, s.topGroupLoop())));
        // “Arr.” is written out because it is not translated; only the marks around it change. It
        // is searched for instead of expected at the start, as the English sentence begins with
        // “With”.
        EXPECT_TRUE(paras[2].contains(quoted(lang, u"Arr."_s))) << languageName(lang);
    }
}

TEST(TutorialTexts, CompassHelpHasElevenSlidesInEveryLanguage)
{
    // One row per slide, one column per language in the order of kAllLanguages, hence titles[i][l]
    // below: titles[8][1] is “Triplets”, the English title of the ninth slide. A new slide needs
    // its row at the same position.
    const QString titles[][4] = {
        {u"Kompass"_s, u"Compass"_s, u"Brújula"_s, u"Bussola"_s},
        {u"Kompass aktivieren"_s, u"Activate Compass"_s, u"Activar la brújula"_s, u"Attivare la bussola"_s},
        {u"Cursor wird zum Kompass"_s, u"The cursor becomes the Compass"_s, u"El cursor se convierte en brújula"_s,
         u"Il cursore diventa la bussola"_s},
        {u"Kompass setzen"_s, u"Placing the Compass"_s, u"Colocar la brújula"_s, u"Posizionare la bussola"_s},
        {u"Kompass und Akkorde"_s, u"Compass and chords"_s, u"Brújula y acordes"_s, u"Bussola e accordi"_s},
        {u"Noten setzen"_s, u"Entering notes"_s, u"Escribir notas"_s, u"Inserire note"_s},
        {u"Auf eine Note treffen"_s, u"Landing on a note"_s, u"Caer sobre una nota"_s, u"Arrivare su una nota"_s},
        {u"Notenwerte wechseln"_s, u"Changing note values"_s, u"Cambiar la figura"_s, u"Cambiare il valore"_s},
        {u"Triolen"_s, u"Triplets"_s, u"Tresillos"_s, u"Terzine"_s},
        {u"Am Anfang tricky"_s, u"Tricky at first"_s, u"Al principio cuesta"_s, u"All'inizio è insolito"_s},
        {u"Löschen und Escape"_s, u"Delete and Escape"_s, u"Borrar y Escape"_s, u"Cancellare ed Esc"_s},
    };
    for (std::size_t l = 0; l < std::size(kAllLanguages); ++l) {
        SCOPED_TRACE(languageName(kAllLanguages[l]));
        const auto slides = QvStrings(kAllLanguages[l]).kompassHelpTexts();
        // Equals the number of rows in titles. Without this stop, a twelfth slide would make the
        // loop read past the end of the table.
        ASSERT_EQ(slides.size(), 11u);
        for (std::size_t i = 0; i < slides.size(); ++i) {
            EXPECT_EQ(slides[i].first, titles[i][l]) << i;
            // The body texts are only required to exist here; a few of them are sampled below, and
            // the two that name keys are compared in the next test.
            EXPECT_FALSE(slides[i].second.isEmpty()) << i;
        }
    }
    const auto en = QvStrings(AppLanguage::en).kompassHelpTexts();
    // The samples use the same slide indexes as the table: 1 is activating, 3 is placing the
    // Compass, 8 is triplets.
    EXPECT_EQ(en[1].second, u"Press K or click the Compass button in the song toolbar: power-user mode is ready."_s);
    EXPECT_TRUE(en[3].second.contains(u"the note has become the “Compass” (the mouse"_s));
    EXPECT_TRUE(QvStrings(AppLanguage::de).kompassHelpTexts()[3].second.contains(u"zum „Kompass\" geworden"_s));
    EXPECT_TRUE(QvStrings(AppLanguage::es).kompassHelpTexts()[3].second.contains(u"«brújula»"_s));
    EXPECT_TRUE(QvStrings(AppLanguage::it).kompassHelpTexts()[3].second.contains(u"«bussola»"_s));
    EXPECT_TRUE(QvStrings(AppLanguage::de).kompassHelpTexts()[8].second.contains(u"mit 3× Enter"_s));
}

TEST(TutorialTexts, TheCompassSlidesOnNoteValuesNameTheKeysOfTheChosenScheme)
{
    // values is the complete text of slide 7, triplets only the beginning of slide 8, so that
    // slide may go on with sentences that this table does not fix.
    struct Row {
        NoteInputScheme scheme;
        AppLanguage language;
        QString values;
        QString triplets;
    };
    // Shows that keys are looked up per scheme and then put into the sentence. A quarter is 4 in
    // varnel, 5 in museScore and 6 in dorico, and the triplet key is 3, Ctrl+3 and ; in turn, so
    // quarter triplets read 4+3, 5+Ctrl+3 and 6+;. The German row also shows the key name
    // translated: Strg+3 instead of Ctrl+3.
    const Row rows[] = {
        {NoteInputScheme::varnel, AppLanguage::en,
         u"The number keys change the note value: 1 = whole, 2 = half, 3 = triplets, 4 = quarter, 6 = sixteenth, "
         u"8 = eighth. For a rest, move on with the right arrow key instead of Enter: the beats you skip stay free "
         u"and show as rests."_s,
         u"Enter triplets with a 3 after the note-value number: 4+3 = quarter triplets, 8+3 = eighth triplets, "
         u"6+3 = sixteenth triplets."_s},
        {NoteInputScheme::museScore, AppLanguage::en,
         u"The number keys change the note value: 7 = whole, 6 = half, Ctrl+3 = triplets, 5 = quarter, "
         u"3 = sixteenth, 4 = eighth. For a rest, move on with the right arrow key instead of Enter: the beats you "
         u"skip stay free and show as rests."_s,
         u"Enter triplets with a Ctrl+3 after the note-value number: 5+Ctrl+3 = quarter triplets, "
         u"4+Ctrl+3 = eighth triplets, 3+Ctrl+3 = sixteenth triplets."_s},
        {NoteInputScheme::museScore, AppLanguage::de,
         u"Mit den Zahlen wechselst du die Notenwerte: 7 = Ganze Noten, 6 = Halbe, Strg+3 = Triolen, 5 = Viertel, "
         u"3 = Sechzehntel, 4 = Achtel. Für eine Pause gehst du statt mit Enter mit der Pfeiltaste nach rechts "
         u"weiter: Die übersprungenen Zählzeiten bleiben frei und werden als Pause angezeigt."_s,
         u"Triolen setzt du mit einer Strg+3 hinter der Zahl für die Notenwerte: 5+Strg+3 = Viertel-Triolen, "
         u"4+Strg+3 = Achtel-Triolen, 3+Strg+3 = Sechzehntel-Triolen."_s},
        {NoteInputScheme::dorico, AppLanguage::it,
         u"I tasti numerici cambiano il valore: 8 = semibreve, 7 = minima, ; = terzine, 6 = semiminima, "
         u"4 = semicroma, 5 = croma. Per una pausa, vai avanti con la freccia destra invece di premere Enter: i "
         u"movimenti che salti restano liberi e appaiono come pause."_s,
         u"Le terzine si inseriscono con un ; dopo il numero del valore: 6+; = terzine di semiminime, "
         u"5+; = terzine di crome, 4+; = terzine di semicrome."_s},
        {NoteInputScheme::varnel, AppLanguage::es,
         u"Las teclas numéricas cambian la figura: 1 = redonda, 2 = blanca, 3 = tresillos, 4 = negra, "
         u"6 = semicorchea, 8 = corchea. Para un silencio, avanza con la flecha derecha en lugar de pulsar Enter: los "
         u"tiempos que te saltas quedan libres y se muestran como silencios."_s,
         u"Los tresillos se escriben con un 3 después del número de la figura: 4+3 = tresillos de negra, "
         u"8+3 = tresillos de corchea, 6+3 = tresillos de semicorchea."_s},
    };
    for (const Row& row : rows) {
        const auto slides = QvStrings(row.language).kompassHelpTexts(row.scheme);
        EXPECT_EQ(slides[7].second, row.values);
        // A prefix check prints only true or false when it fails, so the actual text is streamed
        // into the message.
        EXPECT_TRUE(slides[8].second.startsWith(row.triplets)) << slides[8].second.toStdString();
        // The other slides do not depend on the scheme.
        const auto plain = QvStrings(row.language).kompassHelpTexts();
        // These are pairs, so title and text are compared together with those of the call that
        // names no scheme. Slides 7 and 8 are left out because their texts carry the keys.
        for (size_t i : {0u, 1u, 5u, 9u, 10u})
            EXPECT_EQ(slides[i], plain[i]) << i;
    }
}

// The version has to match as a whole: a build suffix, a leading blank, another version or a null
// string gives an empty list, not an error and not the items of the nearest version.
TEST(TutorialTexts, WhatsNewListsOnlyTheTwoKnownVersions)
{
    for (AppLanguage lang : kAllLanguages) {
        SCOPED_TRACE(languageName(lang));
        const QvStrings s(lang);
        EXPECT_EQ(s.whatsNewItems(u"2.0.9"_s).size(), 6u);
        EXPECT_EQ(s.whatsNewItems(u"2.0.8"_s).size(), 5u);
        // A caller that holds a version such as “2.0.9 (49)” has to cut it down to “2.0.9” before
        // asking, or it gets nothing to show.
        for (const QString& version : {u"2.0.7"_s, QString(), u"2.0.9 (49)"_s, u" 2.0.9"_s})
            EXPECT_TRUE(s.whatsNewItems(version).empty()) << version.toStdString();
        for (const QString& item : s.whatsNewItems(u"2.0.9"_s))
            EXPECT_FALSE(item.isEmpty());
        for (const QString& item : s.whatsNewItems(u"2.0.8"_s))
            EXPECT_FALSE(item.isEmpty());
    }
    const auto en = QvStrings(AppLanguage::en).whatsNewItems(u"2.0.9"_s);
    // The order of the items is fixed too: item 0 is about the toolbars and item 3 about this
    // window. The next two tests use the same positions in the other languages.
    EXPECT_EQ(en[0],
              u"Resize the toolbars: drag the pill below the top toolbars or to the right of the song toolbar, "
              u"double-click to reset. The size is remembered. New View menu with \"Fit Toolbars to Window\" and "
              u"\"Reset Toolbar Size\"."_s);
    EXPECT_EQ(en[3], u"This window: appears once after an update and any time under Help > What's New…"_s);
    EXPECT_EQ(QvStrings(AppLanguage::de).whatsNewItems(u"2.0.8"_s)[2],
              u"Entf löscht das angeklickte Wiederholungszeichen statt des zuletzt gesetzten."_s);
}

// The items name menu entries and tab labels; in every language they must read as those labels do.
TEST(TutorialTexts, WhatsNewItemsQuoteTheLabelsTheyName)
{
    // German is handled after the loop, since its items put labels in „…“, while these three use
    // straight quotation marks. That is also why quoted() is not used here: it would ask for “…”
    // or «…».
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::es, AppLanguage::it}) {
        SCOPED_TRACE(languageName(lang));
        const QvStrings s(lang);
        const auto new209 = s.whatsNewItems(u"2.0.9"_s);
        // With the marks included, the label must match from its first to its last character; a
        // longer or shortened menu entry in the item would fail.
        EXPECT_TRUE(new209[0].contains(u'"' + s.viewToolbarsFit() + u'"'));
        EXPECT_TRUE(new209[0].contains(u'"' + s.viewToolbarsReset() + u'"'));
        EXPECT_TRUE(new209[2].startsWith(s.menuFile() + u" > "_s + s.fileExampleSongs()));
        // The item closes with the menu path, ellipsis of the label included: in English it ends
        // in “Help > What's New…”. In the tutorial prose, by contrast, the ellipsis is cut.
        EXPECT_TRUE(new209[3].endsWith(s.menuHelp() + u" > "_s + s.menuWhatsNew()));
        const auto new208 = s.whatsNewItems(u"2.0.8"_s);
        // The argument is the verse number shown in the label, and the item names the labels for 1
        // and 4.
        EXPECT_TRUE(new208[0].contains(u'"' + s.lyricsFlyoutVerse(1) + u'"'));
        EXPECT_TRUE(new208[0].contains(u'"' + s.lyricsFlyoutVerse(4) + u'"'));
    }
    const QvStrings de(AppLanguage::de);
    EXPECT_TRUE(de.whatsNewItems(u"2.0.9"_s)[0].contains(u"„"_s + de.viewToolbarsFit() + u"“"_s));
    EXPECT_TRUE(de.whatsNewItems(u"2.0.8"_s)[0].contains(u"„"_s + de.lyricsFlyoutVerse(4) + u"“"_s));
}

// Menu paths named inside prose read as the menus themselves do in the same language.
TEST(TutorialTexts, MenuPathsInProseMatchTheMenuLabels)
{
    // The paths are put together from the labels with “ > ” between them, so renaming a menu
    // without touching the prose fails in the language concerned.
    for (AppLanguage lang : kAllLanguages) {
        SCOPED_TRACE(languageName(lang));
        const QvStrings s(lang);
        const QStringList welcome = paragraphsOf(s.tutWelcomeBody());
        ASSERT_EQ(welcome.size(), 4);
        // In English this is “File > Example Songs”, in the second paragraph; the last one has
        // “Help > Tutorial”. Each path is searched for in its own paragraph, so a path that
        // wanders into another one fails as well.
        EXPECT_TRUE(welcome[1].contains(s.menuFile() + u" > "_s + s.fileExampleSongs()));
        EXPECT_TRUE(welcome[3].contains(s.menuHelp() + u" > "_s + s.menuTutorial()));
        // The test before this one checks the same start for English, Spanish and Italian; here
        // German is included.
        EXPECT_TRUE(s.whatsNewItems(u"2.0.9"_s)[2].startsWith(s.menuFile() + u" > "_s + s.fileExampleSongs()));
        // The title of the settings window stands for the menu part of this path, followed by the
        // label of its audio tab.
        EXPECT_TRUE(s.whatsNewItems(u"2.0.8"_s)[1].contains(s.settingsTitle() + u" > "_s + s.settingsTabAudio()));
    }
}

} // namespace

}  // namespace tutorial_texts_test
