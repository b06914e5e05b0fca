/*
 * Drives the harmony analysis and arrangement check dialogs through their whole life: veil, busy
 * line, result, clicks and closing. Rig holds the two things that make this steady, a clock moved
 * by hand and background work that ends when finishAll() is called, so a test can stop between two
 * stages. A test opens a dialog, finishes the work, lets the card be laid out before it clicks at
 * a fixed point inside it, then reads the Pending: an optional song from the harmony dialog, a
 * list of bars from the arrangement check. tune() gives the harmony tests a melody whose key is
 * already set.
 */
#include "app/dialogs/arrangement_check_dialog_view.h"
#include "app/dialogs/harmony_analysis_dialog_view.h"

#include "app/dialogs/dialog_rig.h"
#include "audio/fake_audio_engine.h"
#include "base/fake_background_work.h"
#include "shell/analysis/harmony_analysis_dialog.h"
#include "support/harmony_bars.h"
#include "support/qstring_printer.h"
#include "support/song_form_builder.h"
#include "widgets/link_text.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace analysis_dialogs_test {

using namespace std::chrono_literals;

struct Rig : DialogRig {
    Rig() : DialogRig(AppLanguage::en) {}

    // The help callback captures this and the other members are handed on, so the rig must outlive
    // the dialogs opened with it.
    AnalysisDialogServices services()
    {
        return {settings, clock, work, [this](const QString& node) { helped << node; }};
    }

    QvOverlayDialog* top() const
    {
        const std::vector<QvOverlayDialog*> open = dialogs();
        return open.empty() ? nullptr : open.back();
    }

    static QLabel* label(const QWidget* in, const QString& objectName)
    {
        return in->findChild<QLabel*>(objectName);
    }

    // Lays the card out as the next turn of the event loop would.
    static void settle(QvOverlayDialog* d)
    {
        // The first turn handles what is already posted, the second what relayout() causes. This
        // overload hides DialogRig::settle(), which is why the tests call that one by its full
        // name.
        QCoreApplication::processEvents();
        d->relayout();
        QCoreApplication::processEvents();
    }

    FakeBackgroundWork work;
    QStringList helped;
};

// A tune in C major: C E G E | F A C | G B D F | C.
Song tune()
{
    Song song;
    // Pairs of MIDI pitch and length in beats, four beats to a bar: in bar 2, 65 and 69 take one
    // beat each and 72 takes two.
    song.bars = {makeBar({{60, 1}, {64, 1}, {67, 1}, {64, 1}}), makeBar({{65, 1}, {69, 1}, {72, 2}}),
                 makeBar({{67, 1}, {71, 1}, {74, 1}, {77, 1}}), makeBar({{60, 4}})};
    // The key the analysis finds, so that applying writes chords only.
    song.keyName = analyseHarmonyOpening(song, false).ergebnis.keys.at(0).name;
    return song;
}

// ---------------------------------------------------------------------------- harmony

TEST(HarmonyAnalysisView, VeilAtOnceBusyAfterAFrameThenTheAnalysis)
{
    Rig rig;
    const Song song = tune();
    const Pending<std::optional<Song>> result = showHarmonyAnalysisDialog(&rig.window, rig.services(), nullptr, song);
    // The veil lies over the window at once: nothing below can change while the song is looked at.
    QvOverlayDialog* d = rig.top();
    ASSERT_TRUE(d);
    EXPECT_TRUE(QvOverlayDialog::anyOpen(&rig.window));
    EXPECT_FALSE(d->card()->isVisibleTo(d));
    EXPECT_EQ(rig.work.pending(), 1);

    // One millisecond short of the frame the card is still hidden, at the full frame it shows with
    // the busy line. An answer that comes earlier spares the line, as the next test shows.
    rig.clock.advance(AnalysisOpening::kFrame - 1ms);
    EXPECT_FALSE(d->card()->isVisibleTo(d));
    rig.clock.advance(1ms);
    EXPECT_TRUE(d->card()->isVisibleTo(d));
    QLabel* busy = Rig::label(d, QStringLiteral("qvAnalysisBusy"));
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->isVisibleTo(d));
    EXPECT_EQ(busy->text(), QStringLiteral("One moment, I am looking at the song…"));

    rig.work.finishAll();
    EXPECT_FALSE(busy->isVisibleTo(d));
    const QStringList texts = DialogRig::texts(d);
    EXPECT_TRUE(texts.contains(QStringLiteral("Harmony analysis")));
    EXPECT_TRUE(texts.contains(QStringLiteral("What the song sounds like")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Chords per bar")));
    EXPECT_EQ(d->findChildren<QWidget*>(QStringLiteral("qvHarmonyKey")).size(), 3);
    // Without an engine: the chain and the sevenths, no "Play the notes too".
    EXPECT_EQ(d->findChildren<QWidget*>(QStringLiteral("qvHarmonySwitch")).size(), 2);
    EXPECT_FALSE(texts.contains(QStringLiteral("Play the notes too")));
    EXPECT_EQ(Rig::label(d, QStringLiteral("qvHarmonySummary"))->text(),
              QStringLiteral("Nothing would be written yet. Until you apply, the song stays as it is."));
    EXPECT_GE(d->cardRect().width(), 600);
    EXPECT_LE(d->cardRect().width(), 832);
    EXPECT_FALSE(result.isComplete());
    DialogRig::button(d, QStringLiteral("Cancel"))->click();
    ASSERT_TRUE(result.isComplete());
    // The star reaches the optional inside the Pending: the dialog has answered, but with no song.
    EXPECT_FALSE(*result.value());
    DialogRig::settle();
}

TEST(HarmonyAnalysisView, AnAnswerWithinAFrameShowsNoBusyLineAndAClickedChordIsApplied)
{
    Rig rig;
    const Song song = tune();
    // The same analysis the dialog makes, so the chord to expect is not written out here. The two
    // ASSERTs make sure that its first suggestion belongs to bar 1, the one clicked below.
    const HarmonyOpening expected = analyseHarmonyOpening(song, false);
    ASSERT_FALSE(expected.proposals.folge.empty());
    ASSERT_EQ(expected.proposals.folge.front().barIndex, 0);
    const Pending<std::optional<Song>> result = showHarmonyAnalysisDialog(&rig.window, rig.services(), nullptr, song);
    QvOverlayDialog* d = rig.top();
    // The work ends before the clock has moved, so the card opens with the result. Moving the
    // clock on afterwards must not bring the busy line up late.
    rig.work.finishAll();
    EXPECT_TRUE(d->card()->isVisibleTo(d));
    EXPECT_FALSE(Rig::label(d, QStringLiteral("qvAnalysisBusy"))->isVisibleTo(d));
    rig.clock.advance(1s);
    EXPECT_FALSE(Rig::label(d, QStringLiteral("qvAnalysisBusy"))->isVisibleTo(d));
    // The clicks on the chords go to fixed points, which are right once the card is laid out.
    Rig::settle(d);

    // The help of the dialog opens at its page.
    for (QWidget* w : d->findChildren<QWidget*>()) {
        if (w->toolTip() == QStringLiteral("Read more in the help"))
            QTest::mouseClick(w, Qt::LeftButton);
    }
    // Comparing with a list of one also shows that a single widget opened the help.
    EXPECT_EQ(rig.helped, QStringList{QStringLiteral("menü/tools/harmonie-analyse")});

    // The first button of bar 1 is the chain's choice; a click sets it.
    QWidget* bars = d->findChild<QWidget*>(QStringLiteral("qvHarmonyBars"));
    ASSERT_TRUE(bars);
    // The point is in the widget's own coordinates, in the first row: x 150 meets the first chord,
    // x 64 the play button used by the preview test.
    QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(Rig::label(d, QStringLiteral("qvHarmonySummary"))->text(),
              QStringLiteral("Apply will write: 1 chord. The notes are not touched."));
    DialogRig::button(d, QStringLiteral("Apply to song"))->click();
    ASSERT_TRUE(result.isComplete() && *result.value());
    const Song& applied = **result.value();
    ASSERT_EQ(applied.bars[0]->chordBars.size(), 1u);
    EXPECT_EQ(applied.bars[0]->chordBars[0].chord, expected.proposals.folge.front().chord);
    EXPECT_EQ(applied.bars[0]->chordBars[0].lengthBeats, 4.0);
    for (size_t i = 1; i < applied.bars.size(); ++i)
        EXPECT_TRUE(applied.bars[i]->chordBars.empty()) << i;
    EXPECT_TRUE(rig.dialogs().empty());
    DialogRig::settle();
}

TEST(HarmonyAnalysisView, AnotherKeysSuggestionsComeFromTheBackgroundAndWaitForNoClick)
{
    Rig rig;
    const Pending<std::optional<Song>> result = showHarmonyAnalysisDialog(&rig.window, rig.services(), nullptr, tune());
    QvOverlayDialog* d = rig.top();
    rig.work.finishAll();
    Rig::settle(d);
    const QList<QWidget*> keys = d->findChildren<QWidget*>(QStringLiteral("qvHarmonyKey"));
    ASSERT_EQ(keys.size(), 3);
    QTest::mouseClick(keys[1], Qt::LeftButton);
    // The key counts as chosen at once, as the summary shows, while the suggestions for it are
    // still being worked out.
    EXPECT_EQ(rig.work.pending(), 1);
    QLabel* summary = Rig::label(d, QStringLiteral("qvHarmonySummary"));
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("Apply will write: key ")));
    // Kept to show that the click on the dimmed suggestions changes nothing; the same click after
    // finishAll() adds the chord.
    const QString keyOnly = summary->text();

    // A frame later the old suggestions are dimmed and take no click.
    rig.clock.advance(AnalysisOpening::kFrame);
    QWidget* bars = d->findChild<QWidget*>(QStringLiteral("qvHarmonyBars"));
    QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_EQ(summary->text(), keyOnly);
    rig.work.finishAll();
    QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_TRUE(summary->text().endsWith(QStringLiteral(", 1 chord. The notes are not touched.")));

    // The sevenths switch is the setting.
    const QList<QWidget*> switches = d->findChildren<QWidget*>(QStringLiteral("qvHarmonySwitch"));
    ASSERT_EQ(switches.size(), 2);
    QTest::mouseClick(switches[1], Qt::LeftButton, {}, QPoint(5, 13));
    EXPECT_TRUE(rig.settings.settings().harmonySevenths);
    // Switching the sevenths asks for a new analysis, which is left unfinished so that Escape
    // closes the dialog with work still under way.
    EXPECT_EQ(rig.work.pending(), 1);

    // Escape closes without a result; the answer arriving afterwards is dropped.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(result.isComplete());
    EXPECT_FALSE(*result.value());
    rig.work.finishAll();
    DialogRig::settle();
}

TEST(HarmonyAnalysisView, ClosedBeforeTheAnalysisEndsItReturnsNothingAndTheAnalysisGoesUnused)
{
    Rig rig;
    Song song = tune();
    const Pending<std::optional<Song>> result = showHarmonyAnalysisDialog(&rig.window, rig.services(), nullptr, song);
    QvOverlayDialog* d = rig.top();
    // The card is not shown yet, so the click at (3, 3) meets the veil, which closes the dialog
    // even before there is anything to see.
    QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(result.isComplete());
    EXPECT_FALSE(*result.value());
    // Neither the late answer nor the frame running out may open anything again.
    rig.work.finishAll();
    rig.clock.advance(1s);
    EXPECT_TRUE(rig.dialogs().empty());
    DialogRig::settle();

    // A song without melody or chords: only the explanation, and Apply hands the song back as it was.
    Song empty;
    empty.bars = {std::make_shared<const Bar>()};
    // A key that comes back unchanged shows that Apply returned the song it was given. Unlike
    // Cancel, Apply answers with a song even when there is nothing to write.
    empty.keyName = QStringLiteral("F-Dur");
    const Pending<std::optional<Song>> nothing = showHarmonyAnalysisDialog(&rig.window, rig.services(), nullptr, empty);
    rig.work.finishAll();
    QvOverlayDialog* e = rig.top();
    const QStringList texts = DialogRig::texts(e);
    EXPECT_TRUE(texts.contains(QStringLiteral("Nothing to work with yet. Write a few notes or set some chords, and I "
                                              "will tell you what it sounds like.")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Chords per bar")));
    DialogRig::button(e, QStringLiteral("Apply to song"))->click();
    ASSERT_TRUE(nothing.isComplete() && *nothing.value());
    EXPECT_EQ((*nothing.value())->keyName, QStringLiteral("F-Dur"));
    DialogRig::settle();
}

// A window on its way out hides before it lets go of the engine: what the preview holds is released
// then, while the engine is still there.
TEST(HarmonyAnalysisView, APreviewSoundingWhenTheWindowHidesIsReleased)
{
    Rig rig;
    // Declared after the rig, the engine is destroyed first; the dialog is closed at the end of
    // the test while both still exist.
    FakeAudioEngine engine;
    const Pending<std::optional<Song>> result = showHarmonyAnalysisDialog(&rig.window, rig.services(), &engine, tune());
    rig.work.finishAll();
    QvOverlayDialog* d = rig.top();
    Rig::settle(d);
    EXPECT_EQ(d->findChildren<QWidget*>(QStringLiteral("qvHarmonySwitch")).size(), 3);
    // The play button of bar 1: its first note sounds at once, the others wait for their beats.
    QWidget* bars = d->findChild<QWidget*>(QStringLiteral("qvHarmonyBars"));
    QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(64, 15));
    EXPECT_EQ(engine.auditionKeys, std::vector<int>{60});
    EXPECT_TRUE(engine.auditionReleased.empty());
    rig.window.hide();
    EXPECT_EQ(engine.auditionReleased, std::vector<int>{60});
    // Moving the clock on must not start the bar's other three notes, which were still waiting:
    // hiding ends the whole preview, not just the sounding note.
    rig.clock.advance(10s);
    EXPECT_EQ(engine.auditionKeys, std::vector<int>{60});
    d->close();
    DialogRig::settle();
}

// ---------------------------------------------------------------------------- arrangement

TEST(ArrangementCheckView, FindingsListedAndAClickGoesToTheirBars)
{
    Rig rig;
    // In the form text each mark is a bar: a dot is a plain one, S one with a segno. Three bars,
    // then, with the last two marked.
    const Pending<std::vector<int>> result =
        showArrangementCheckDialog(&rig.window, rig.services(), song_form_test::formSong(". S S"));
    QvOverlayDialog* d = rig.top();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->card()->isVisibleTo(d));
    rig.work.finishAll();
    Rig::settle(d);
    EXPECT_EQ(d->cardRect().width(), 660);
    EXPECT_EQ(Rig::label(d, QStringLiteral("qvArrangementSummary"))->text(),
              QStringLiteral("0 error(s), 2 note(s). An error means playback does something other than the sheet promises."));
    const QStringList texts = DialogRig::texts(d);
    EXPECT_TRUE(texts.contains(QStringLiteral("How the song runs")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Findings")));
    EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("qvArrangementFlow")));

    // Two rows of one line each: the segno without a D.S. on bar 2, the second segno on bar 3.
    QWidget* findings = d->findChild<QWidget*>(QStringLiteral("qvArrangementFindings"));
    ASSERT_TRUE(findings);
    // Two rows share the height, so three quarters down is the middle of the second, the one for
    // bar 3. The result counts bars from 0 and so holds 2.
    QTest::mouseClick(findings, Qt::LeftButton, {}, QPoint(200, findings->height() * 3 / 4));
    ASSERT_TRUE(result.isComplete());
    EXPECT_EQ(*result.value(), (std::vector<int>{2}));
    EXPECT_TRUE(rig.dialogs().empty());
    DialogRig::settle();
}

TEST(ArrangementCheckView, AnEmptySongAndTheWaysToClose)
{
    Rig rig;
    const Pending<std::vector<int>> result = showArrangementCheckDialog(&rig.window, rig.services(), Song{});
    rig.work.finishAll();
    QvOverlayDialog* d = rig.top();
    const QStringList texts = DialogRig::texts(d);
    EXPECT_TRUE(texts.contains(QStringLiteral("The song has no bars yet.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Nothing to report. The song runs for 0 bars, repeats included.")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Findings")));
    EXPECT_FALSE(d->findChild<QWidget*>(QStringLiteral("qvArrangementFlow")));
    DialogRig::button(d, QStringLiteral("Close"))->click();
    ASSERT_TRUE(result.isComplete());
    // An empty list means no bar to go to; Escape below gives the same as the button.
    EXPECT_TRUE(result.value()->empty());
    DialogRig::settle();

    const Pending<std::vector<int>> escaped =
        showArrangementCheckDialog(&rig.window, rig.services(), song_form_test::formSong(". :| ."));
    rig.work.finishAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(escaped.isComplete());
    EXPECT_TRUE(escaped.value()->empty());
    DialogRig::settle();
}

// The examples picture follows the interface language and falls back to the German one.
TEST(ArrangementCheckView, TheJumpExamplesOpenAboveAndCloseAlone)
{
    QTemporaryDir assets;
    ASSERT_TRUE(assets.isValid());
    ASSERT_TRUE(QDir(assets.path()).mkpath(QStringLiteral("images/help")));
    // The pictures differ in size, so the height a widget asks for tells which file was loaded.
    const auto picture = [&](const char* lang, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(assets.filePath(QStringLiteral("images/help/sprungziele-%1.png").arg(QLatin1String(lang)))));
    };
    picture("de", 100, 50);
    picture("en", 200, 200);
    // The folder stays set for the whole test, as pictures are opened at two points, and the old
    // value is put back at the end.
    const QByteArray before = qgetenv("VARNEL_ASSET_DIR");
    qputenv("VARNEL_ASSET_DIR", assets.path().toUtf8());

    Rig rig;
    const Pending<std::vector<int>> result =
        showArrangementCheckDialog(&rig.window, rig.services(), song_form_test::formSong(". ."));
    rig.work.finishAll();
    QvOverlayDialog* check = rig.top();
    QvLinkText* link = check->findChild<QvLinkText*>(QStringLiteral("qvArrangementExamples"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->label(), QStringLiteral("Jump examples"));
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(rig.dialogs().size(), 2u);
    QvOverlayDialog* examples = rig.top();
    QWidget* shown = examples->findChild<QWidget*>(QStringLiteral("qvJumpExamplesPicture"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->heightForWidth(940), 200);  // the English picture, at its own width
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Escape takes the examples away and leaves the check open, its result still to come.
    EXPECT_EQ(rig.dialogs(), std::vector<QvOverlayDialog*>{check});
    EXPECT_FALSE(result.isComplete());

    // No Italian picture: the German one, at its own width.
    const Pending<Done> italian = showSprungzieleBild(&rig.window, AppLanguage::it);
    shown = rig.top()->findChild<QWidget*>(QStringLiteral("qvJumpExamplesPicture"));
    EXPECT_EQ(shown->heightForWidth(940), 50);
    // Narrower than the picture, the space scales it down with its proportions kept: 60 of 100
    // wide gives 30 of 50 high. With 940 to fill it stays at 50, as it is not enlarged.
    EXPECT_EQ(shown->heightForWidth(60), 30);
    // The close button is found by its tooltip, which is in Italian like the dialog.
    for (QWidget* w : rig.top()->findChildren<QWidget*>()) {
        if (w->toolTip() == QStringLiteral("Chiudi"))
            QTest::mouseClick(w, Qt::LeftButton);
    }
    EXPECT_TRUE(italian.isComplete());
    DialogRig::button(check, QStringLiteral("Close"))->click();
    EXPECT_TRUE(result.isComplete());
    qputenv("VARNEL_ASSET_DIR", before);
    DialogRig::settle();
}

} // namespace analysis_dialogs_test
