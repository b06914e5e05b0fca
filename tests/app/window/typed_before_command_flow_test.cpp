#include "main_window_rig.h"

#include "app/sheet/chord_row_input.h"
#include "app/sheet/free_text_editor_view.h"
#include "app/sheet/section_label_editor_view.h"
#include "app/sheet/sheet_page.h"
#include "app/toolbar/metro_group.h"
#include "app/toolbar/top_toolbar.h"
#include "app/window/dokument_tab_leiste.h"
#include "model/vrn_file.h"
#include "shell/dokument_tab.h"
#include "sheet/paint/bar_element.h"
#include "sheet/state/page_sheet.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What the musician has typed into an editor on the sheet or in the tool bar and sees there, but has
// not confirmed with Enter, when a command comes first: the command finds it in the song, in the
// tab where it was typed. Two saved songs are open, as a musician works; after every step the songs
// and their files are read.
namespace typed_before_command_flow_test {

namespace {

// Four empty bars at tempo 120; the first bar carries the section label "Intro".
QByteArray songFile(const QString& title)
{
    return QByteArray(R"({"formatVersion":1,"song":{"title":")") + title.toUtf8()
           + R"(","tempoBpm":120,"bars":[{"sectionLabel":"Intro"},{},{},{}]}})";
}

// What a song holds where the editors write: the first chord of bar 1, the free texts, the first
// bar's label and the tempo.
QString described(const Song& s)
{
    QStringList texts;
    for (const FreeTextAnnotation& t : s.freeTexts)
        texts << t.text;
    const QString chord = s.bars.size() > 1 && !s.bars[1]->chordBars.empty() ? s.bars[1]->chordBars[0].chord
                                                                            : QStringLiteral("-");
    const QString label = s.bars.empty() ? QString() : s.bars[0]->sectionLabel.value_or(QString());
    return QStringLiteral("chord %1 | text %2 | label %3 | tempo %4")
        .arg(chord, texts.join(u','), label)
        .arg(s.tempoBpm);
}

const QString kUntouched = QStringLiteral("chord - | text  | label Intro | tempo 120");

struct Flow : MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::de) {}

    SheetPage& page() { return *static_cast<SheetPage*>(activePage()); }
    const Song& song() { return page().state().song(); }
    QLineEdit* chordEditor() { return page().chordInput().editor(); }

    // A song file written into the test's folder and opened through File > Open.
    QString openSaved(const QString& title)
    {
        const QString path = docs.filePath(title + QStringLiteral(".vrn"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(songFile(title));
        file.close();
        shortcut(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
        return path;
    }
    // Song A in the first tab, song B in the second, which is in front.
    void openTwo()
    {
        pathA = openSaved(QStringLiteral("A"));
        a = &state->aktiv();
        pathB = openSaved(QStringLiteral("B"));
        b = &state->aktiv();
        ASSERT_EQ(state->tabs().size(), 2u);
        ASSERT_NE(a, b);
    }
    static QString fileSong(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("no file");
        return described(VrnFile::decodeUtf8(file.readAll()));
    }
    // The song of a tab, in front or not.
    QString songOf(DokumentTab* tab)
    {
        auto* ws = view->workspaceOf(tab);
        return ws ? described(static_cast<SheetPage*>(ws->page())->state().song()) : QStringLiteral("closed");
    }

    void clickWidget(QWidget* w)
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, w->mapTo(&window, w->rect().center()));
        settle();
    }
    // Letters as the keyboard sends them, to whatever has the keys.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(window.windowHandle(), c.toLatin1(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
            settle();
        }
    }

    // The editors, each opened and typed into as a musician does, without Enter.
    void typeChord(int bar, const QString& chord)
    {
        click(page().page().barElement(bar)->chordRow()->rect.center());
        ASSERT_TRUE(chordEditor()->hasFocus());
        type(chord);
    }
    void typeFreeText(const QString& text)
    {
        key(Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
        const QRectF bar = page().layout().bar(1)->rect;
        click(QPointF(bar.left() + 30.0, bar.top() - 20.0));
        QPlainTextEdit* field = page().freeTextEditor().field();
        ASSERT_TRUE(field && field->hasFocus());
        type(text);
    }
    void typeSectionLabel(const QString& text)
    {
        // The label stands over the first bar: a double click on it opens its field.
        const QRectF bar = page().layout().bar(0)->rect;
        std::optional<QPointF> on;
        for (double y = bar.top() - 4.0; y > bar.top() - 80.0 && !on; y -= 2.0)
            for (double x = bar.left(); x < bar.left() + 120.0 && !on; x += 4.0)
                if (page().form().sectionLabelAt(QPointF(x, y)) == 0)
                    on = QPointF(x, y);
        ASSERT_TRUE(on) << "the label is drawn over the first bar";
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint(*on));
        settle();
        ASSERT_TRUE(page().labelEditor().field()->hasFocus());
        type(text);
    }
    void typeTempo(const QString& bpm)
    {
        auto* metro = dynamic_cast<MetroGroup*>(view->topToolbar()->control(QStringLiteral("tempo")));
        ASSERT_NE(metro, nullptr);
        clickWidget(metro->tempo());
        ASSERT_TRUE(metro->tempo()->field()->hasFocus());
        type(bpm);
    }
    void clickCross(int tab)
    {
        QWidget* cross = view->tabBar()->knopf(tab)->closeCross();
        ASSERT_TRUE(cross->isVisible());
        clickWidget(cross);
    }

    QString pathA, pathB;
    DokumentTab* a = nullptr;
    DokumentTab* b = nullptr;
};

} // namespace

// The chord editor open on an empty slot of the song in front, Ctrl+W: the tab closes without a
// question, the other song stays as it was. The program used to end here.
TEST(TypedBeforeCommand, CtrlWWhileAnEmptyChordSlotIsOpenClosesTheTab)
{
    loadBundledFonts();
    SKIP_WITHOUT_BUNDLED_FONTS();
    Flow f;
    f.openTwo();
    f.click(f.page().page().barElement(1)->chordRow()->rect.center());
    ASSERT_TRUE(f.chordEditor()->hasFocus());
    f.shortcut(Qt::Key_W, Qt::ControlModifier);
    f.settle();
    EXPECT_EQ(f.questions.opened, QStringList());
    ASSERT_EQ(f.state->tabs().size(), 1u);
    EXPECT_EQ(&f.state->aktiv(), f.a);
    EXPECT_EQ(f.songOf(f.a), kUntouched);
    EXPECT_FALSE(f.a->songInfoBus.dirty());
    EXPECT_EQ(Flow::fileSong(f.pathB), kUntouched);
}

// Each editor, typed into and left open, then saved or closed: a commit lands in its song and file
// (a tab that got a change asks before it closes, and Save there writes it); the section label's
// field, which leaving discards, leaves the song as it was and asks nothing. The other song keeps
// its own tempo and stays clean.
TEST(TypedBeforeCommand, EachEditorEndsBeforeSaveAndCloseInTheTabItWasTypedIn)
{
    loadBundledFonts();
    SKIP_WITHOUT_BUNDLED_FONTS();
    struct Editor {
        const char* name;
        std::function<void(Flow&)> typeInto;
        QString stored;
    };
    const Editor editors[] = {
        {"chord", [](Flow& f) { f.typeChord(1, QStringLiteral("Am7")); },
         QStringLiteral("chord Am7 | text  | label Intro | tempo 120")},
        {"free text", [](Flow& f) { f.typeFreeText(QStringLiteral("slow")); },
         QStringLiteral("chord - | text slow | label Intro | tempo 120")},
        {"section label", [](Flow& f) { f.typeSectionLabel(QStringLiteral("Coda")); }, kUntouched},
        {"tempo", [](Flow& f) { f.typeTempo(QStringLiteral("96")); },
         QStringLiteral("chord - | text  | label Intro | tempo 96")},
    };
    struct Command {
        const char* name;
        std::function<void(Flow&)> run;
        bool closes;
    };
    const Command commands[] = {
        {"Ctrl+S", [](Flow& f) { f.shortcut(Qt::Key_S, Qt::ControlModifier); }, false},
        {"to the other tab and back, Ctrl+S",
         [](Flow& f) {
             f.shortcut(Qt::Key_Tab, Qt::ControlModifier);
             ASSERT_EQ(&f.state->aktiv(), f.a);
             f.shortcut(Qt::Key_Tab, Qt::ControlModifier);
             ASSERT_EQ(&f.state->aktiv(), f.b);
             f.shortcut(Qt::Key_S, Qt::ControlModifier);
         },
         false},
        {"Ctrl+W", [](Flow& f) { f.shortcut(Qt::Key_W, Qt::ControlModifier); }, true},
        {"the tab's cross", [](Flow& f) { f.clickCross(1); }, true},
    };
    // One case in a window of its own; a fatal failure ends only its case.
    const auto run = [](const Editor& e, const Command& c) {
        Flow f;
        f.openTwo();
        e.typeInto(f);
        c.run(f);
        const bool changed = e.stored != kUntouched;
        if (c.closes && changed) {
            ASSERT_EQ(f.questions.opened, QStringList{QStringLiteral("quit")}) << "the tab asks first";
            EXPECT_EQ(f.state->tabs().size(), 2u);
            EXPECT_EQ(f.songOf(f.b), e.stored) << "the question is over the song as typed";
            f.questions.quit.complete(QuitChoice::save);
            f.settle();
        } else {
            EXPECT_EQ(f.questions.opened, QStringList());
        }
        EXPECT_EQ(f.state->tabs().size(), c.closes ? 1u : 2u);
        EXPECT_EQ(Flow::fileSong(f.pathB), e.stored);
        if (!c.closes) {
            EXPECT_EQ(f.songOf(f.b), e.stored);
            EXPECT_FALSE(f.b->songInfoBus.dirty()) << "saved";
        }
        EXPECT_EQ(f.songOf(f.a), kUntouched);
        EXPECT_FALSE(f.a->songInfoBus.dirty());
        EXPECT_EQ(Flow::fileSong(f.pathA), kUntouched);
    };
    for (const Editor& e : editors)
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(e.name) + ", " + c.name);
            run(e, c);
        }
}

// A text typed and left open, then a command that plays the song or takes the tab for a file: the
// command finds the text in the song.
TEST(TypedBeforeCommand, PlayingAndOpeningAFileFindWhatIsTypedInTheSong)
{
    loadBundledFonts();
    SKIP_WITHOUT_BUNDLED_FONTS();
    const auto firstChordOfBar1 = [](const Song& s) {
        return s.bars.size() > 1 && !s.bars[1]->chordBars.empty() ? s.bars[1]->chordBars[0].chord : QString();
    };
    {
        // A free text stays open when the keyboard goes elsewhere: the tool bar's button does not
        // end it by itself.
        SCOPED_TRACE("the play button");
        Flow f;
        f.openTwo();
        f.typeFreeText(QStringLiteral("slow"));
        f.clickWidget(f.view->topToolbar()->control(QStringLiteral("play")));
        ASSERT_EQ(f.engine->plays.size(), 1u);
        ASSERT_TRUE(f.engine->song());
        ASSERT_EQ(f.engine->song()->freeTexts.size(), 1u);
        EXPECT_EQ(f.engine->song()->freeTexts[0].text, QStringLiteral("slow")) << "what the engine plays";
        EXPECT_EQ(f.songOf(f.b), QStringLiteral("chord - | text slow | label Intro | tempo 120"));
    }
    {
        // An untouched new song takes an opened file in its own tab; one with a chord typed into it
        // is a song of its own and keeps it.
        SCOPED_TRACE("a file opened over a new song");
        Flow f;
        f.typeChord(1, QStringLiteral("Am7"));
        DokumentTab* typed = &f.state->aktiv();
        const QString path = f.openSaved(QStringLiteral("A"));
        ASSERT_EQ(f.state->tabs().size(), 2u);
        EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), path);
        EXPECT_EQ(f.songOf(&f.state->aktiv()), kUntouched);
        EXPECT_EQ(firstChordOfBar1(static_cast<SheetPage*>(f.view->workspaceOf(typed)->page())->state().song()),
                  QStringLiteral("Am7"));
        EXPECT_TRUE(typed->songInfoBus.dirty());
    }
}

// A chord typed into a slot and left open, then Transposition "+" twice: the typed chord moves with
// every other chord.
TEST(TypedBeforeCommand, AChordTypedAndLeftOpenIsTransposedWithTheOthers)
{
    loadBundledFonts();
    SKIP_WITHOUT_BUNDLED_FONTS();
    Flow f;
    f.openTwo();
    f.typeChord(0, QStringLiteral("Dm7"));
    f.key(Qt::Key_Return);
    f.typeChord(1, QStringLiteral("Gb"));
    ASSERT_EQ(f.song().bars[0]->chordBars[0].chord, QStringLiteral("Dm7"));
    f.key(Qt::Key_T, Qt::AltModifier);
    QvPopupOverlay* menu = f.popup();
    ASSERT_NE(menu, nullptr);
    auto* stepper = dynamic_cast<TransposeMenuStepper*>(menu->headerWidget());
    ASSERT_NE(stepper, nullptr);
    for (int i = 0; i < 2; ++i)
        f.clickWidget(stepper->plus());
    // The chord stored on the way does not take the keyboard from the open menu.
    EXPECT_TRUE(menu->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == menu);
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.popup(), nullptr);
    ASSERT_EQ(f.song().bars[0]->chordBars.size(), 1u);
    ASSERT_EQ(f.song().bars[1]->chordBars.size(), 1u);
    EXPECT_EQ(f.song().bars[0]->chordBars[0].chord, QStringLiteral("Em7"));
    // Up a whole tone from C the song is in D, which writes its black keys as sharps.
    EXPECT_EQ(f.song().bars[1]->chordBars[0].chord, QStringLiteral("G#"));
    EXPECT_FALSE(f.chordEditor()->isVisible());
}

// A chord typed and stored with Enter stays selected; Control+Tab then goes to the other tab, as it
// does from the open field, and copies the chord into no other slot.
TEST(TypedBeforeCommand, ControlTabWithAChordSelectedGoesToTheOtherTabAndCopiesNothing)
{
    loadBundledFonts();
    SKIP_WITHOUT_BUNDLED_FONTS();
    Flow f;
    f.openTwo();
    f.typeChord(1, QStringLiteral("Am7"));
    f.key(Qt::Key_Return);
    const auto chords = [&f] {
        QStringList all;
        for (const auto& bar : static_cast<SheetPage*>(f.view->workspaceOf(f.b)->page())->state().song().bars)
            for (const ChordBar& c : bar->chordBars)
                all << c.chord;
        return all;
    };
    ASSERT_EQ(chords(), QStringList{QStringLiteral("Am7")});
    f.key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(&f.state->aktiv(), f.a);
    EXPECT_EQ(chords(), QStringList{QStringLiteral("Am7")});
    EXPECT_EQ(f.songOf(f.a), kUntouched);
    f.key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(&f.state->aktiv(), f.b);
    EXPECT_EQ(chords(), QStringList{QStringLiteral("Am7")});
}

} // namespace typed_before_command_flow_test
