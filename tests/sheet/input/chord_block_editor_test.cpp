/*
 * Drives a chord block's editor through taps, keys, focus loss and selection changes, and checks
 * what it reports upward and in what order. A fake clock stands in for time and frames: deferred
 * work runs on flush, timed work on advance. The callbacks write into one shared log that the
 * tests compare as a whole list, so both a missing call and a surplus one fail. The helpers flush
 * and then clear that log, so a test sees only the calls its own steps cause. Note-name reading is
 * shared state outside the block, and the tests that change it put it back.
 */
#include "sheet/input/chord_block_editor.h"
#include "sheet/paint/chord_row_view.h"

#include "base/fake_scheduler.h"
#include "i18n/qv_strings.h"
#include "model/chord_syntax.h"
#include "settings/app_language.h"
#include "shell/settings_dialog/chord_types_list.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_block_editor_test {

namespace {

using namespace std::chrono_literals;

// Records what a block sends up, in order.
struct ChordBlockLog {
    std::vector<std::string> calls;
    int focusEditor = 0;
    int releaseEditor = 0;
    int requestSelection = 0;
    // The block's focus query reads this. A focus request only counts up and does not set it, so
    // by default the block sees its requests go unanswered.
    bool selectionFocused = false;

    // The lambdas capture this log by address, so it has to outlive every block built on it.
    // Assigning a fresh ChordBlockLog to the same object is fine: the address stays, and blocks
    // still alive write into the emptied log.
    ChordBlockCallbacks callbacks()
    {
        ChordBlockCallbacks cb;
        cb.onUpdate = [this](const QString& t) { calls.push_back("update:" + t.toStdString()); };
        cb.onEditingChanged = [this](bool e) { calls.push_back(e ? "editing" : "closed"); };
        cb.onSelectionRequest = [this](SelectionMode m) {
            calls.push_back(m == SelectionMode::extend ? "select:extend" : "select:single");
        };
        cb.onClearSelection = [this] { calls.push_back("clear"); };
        cb.onTab = [this](bool back) { calls.push_back(back ? "tab:back" : "tab"); };
        cb.onArrow = [this](bool back) { calls.push_back(back ? "arrow:left" : "arrow:right"); };
        cb.onVerticalArrow = [this](bool up) { calls.push_back(up ? "arrow:up" : "arrow:down"); };
        cb.onPreExtensionCycle = [this] { calls.push_back("preext"); };
        // Only deletion is told apart; other chord actions are all logged as "action".
        cb.onChordAction = [this](ChordAction a) { calls.push_back(a == ChordAction::delete_ ? "delete" : "action"); };
        return cb;
    }
    ChordBlockFocus focus()
    {
        ChordBlockFocus f;
        f.focusEditor = [this] { ++focusEditor; };
        f.releaseEditor = [this] { ++releaseEditor; };
        f.selectionHasFocus = [this] { return selectionFocused; };
        f.requestSelectionFocus = [this] { ++requestSelection; };
        f.releaseSelectionFocus = [this] { selectionFocused = false; };
        return f;
    }
};

// The blocks are locals of the tests, so they are destroyed before the clock and the log they
// refer to.
struct ChordBlockEditorTest : ::testing::Test {
    FakeScheduler clock;
    ChordBlockLog log;

    // Returns a block that has settled. The flush runs what construction deferred, such as the
    // "editing" of a new empty slot, and the clear then drops it from the log. It also swallows a
    // late "closed" from an earlier block that was destroyed while still editing.
    std::unique_ptr<ChordBlockEditor> block(const QString& stored,
                                            ChordBlockEditor::Origin origin = ChordBlockEditor::Origin::songChord)
    {
        auto b = std::make_unique<ChordBlockEditor>(clock, stored, log.callbacks(), log.focus(), origin);
        clock.flush();
        log.calls.clear();
        return b;
    }
    // Opens the editor the regular way and replaces its text. The log is cleared after the opening
    // calls, so the first entry a test sees comes from the key or call it makes next.
    std::unique_ptr<ChordBlockEditor> editing(const QString& stored, const QString& typed)
    {
        auto b = block(stored);
        b->startEdit();
        clock.flush();
        log.calls.clear();
        b->setText(typed);
        return b;
    }
};

using Calls = std::vector<std::string>;

// The order matters: the editor reports itself closed before the new text goes up, and the
// selection request comes last. Here "  CMaj7 \t" loses its blanks and is stored as "Cmaj7".
TEST_F(ChordBlockEditorTest, EnterStoresTrimmedNormalisedTextAndSelects)
{
    auto b = editing(QStringLiteral("C"), QStringLiteral("  CMaj7 \t"));
    EXPECT_TRUE(b->onEditorKeyEvent(Qt::Key_Return, {}));
    EXPECT_EQ(log.calls, (Calls{"closed", "update:Cmaj7", "select:single"}));
    EXPECT_FALSE(b->editing());
    EXPECT_TRUE(b->selected());
    EXPECT_TRUE(b->cursorHidden());
    // The focus request is deferred, so it is counted only once the frame has run.
    clock.flush();
    EXPECT_EQ(log.requestSelection, 1) << "the selected block takes the focus after the frame";
}

TEST_F(ChordBlockEditorTest, TheEditorRules)
{
    struct Row {
        const char* name;
        QString stored;
        QString typed;
        int key;
        Calls calls;
        bool stillEditing;
        bool flash;
        // True builds the block as a slot just created, with no chord in the song yet. With the
        // same empty text, Escape then sends "update:" to remove the slot; for a chord the song
        // holds it sends only "closed".
        bool newSlot = false;
    };
    const std::vector<Row> rows{
        {"percent verbatim", "C", "%", Qt::Key_Enter, {"closed", "update:%", "select:single"}, false, false},
        {"empty + Enter removes", "C", "  ", Qt::Key_Return, {"closed", "update:"}, false, false},
        {"empty + Tab keeps", "C", "", Qt::Key_Tab, {"closed", "tab"}, false, false},
        {"valid + Tab stores and moves on", "C", "Am", Qt::Key_Tab, {"closed", "update:Am", "tab"}, false, false},
        {"valid + Shift+Tab", "C", "Am", Qt::Key_Backtab, {"closed", "update:Am", "tab:back"}, false, false},
        {"invalid + Enter flashes", "C", "Hxq", Qt::Key_Return, {}, true, true},
        {"invalid + Tab flashes", "C", "Hxq", Qt::Key_Tab, {}, true, true},
        {"invalid + Escape restores", "C", "Hxq", Qt::Key_Escape, {"closed"}, false, false},
        {"Escape on a never filled slot removes it", "", "Am", Qt::Key_Escape, {"closed", "update:"}, false, false,
         true},
        // An empty chord the song holds (undo brought it back): Escape leaves it, Enter on nothing
        // removes it.
        {"Escape on an empty chord of the song keeps it", "", "Am", Qt::Key_Escape, {"closed"}, false, false},
        {"empty chord of the song + empty Enter removes", "", "", Qt::Key_Return, {"closed", "update:"}, false, false},
    };
    for (const Row& r : rows) {
        log = ChordBlockLog{};
        // A new slot opens its own editor, so it takes the plain helper and gets its text below;
        // the other rows need an explicit start of editing.
        auto b = r.newSlot ? block(r.stored, ChordBlockEditor::Origin::newSlot) : editing(r.stored, r.typed);
        if (r.newSlot) {
            ASSERT_TRUE(b->editing()) << "an empty slot opens its editor";
            b->setText(r.typed);
        }
        EXPECT_TRUE(b->onEditorKeyEvent(r.key, {})) << r.name;
        EXPECT_EQ(log.calls, r.calls) << r.name;
        EXPECT_EQ(b->editing(), r.stillEditing) << r.name;
        EXPECT_EQ(b->errorFlash(), r.flash) << r.name;
    }
}

// Under German note names the editor opened on a stored B natural shows it as H, and Enter on the text
// as shown stores the chord it was opened on, in the root and in the bass.
TEST_F(ChordBlockEditorTest, EnterOnTheChordAsShownStoresItUnchangedUnderGermanNames)
{
    // The reading applies to the whole process, so it is saved here and put back at the end. The
    // loop uses only EXPECT checks, which do not leave the test early, so a failed one still
    // reaches the restore.
    const bool was = ChordSyntax::useInternationalNoteNames();
    ChordSyntax::setUseInternationalNoteNames(false);
    // Each pair is the stored chord and the text the editor shows. Only B natural turns into H, in
    // the root (B7 to H7) and in the bass (F/B to F/H); the B flat rows must come through
    // unchanged. "Bm7b5" also shows that a shortened display goes back to the stored spelling.
    const std::pair<const char*, const char16_t*> rows[] = {
        {"B7", u"H7"}, {"F/B", u"F/H"}, {"Bm7b5", u"H\u00F8"}, {"Bb7", u"Bb7"}, {"C/Bb", u"C/Bb"}};
    for (const auto& [stored, shown] : rows) {
        log = ChordBlockLog{};
        auto b = block(QString::fromLatin1(stored));
        b->startEdit();
        EXPECT_EQ(b->text(), QString::fromUtf16(shown)) << stored;
        clock.flush();
        log.calls.clear();
        EXPECT_TRUE(b->onEditorKeyEvent(Qt::Key_Return, {}));
        EXPECT_EQ(log.calls, (Calls{"closed", std::string("update:") + stored, "select:single"}));
    }
    ChordSyntax::setUseInternationalNoteNames(was);
}

// The chord types list is where a musician looks up how to write a chord: every form it shows is
// one the chord field stores with Enter, in either note-name reading (a German H, a B that is B flat
// there, the same list for both).
TEST_F(ChordBlockEditorTest, EnterStoresEveryFormTheChordTypesListShowsInBothNoteNameReadings)
{
    // Puts the reading back on every way out, including the early return of the ASSERT below.
    struct ReadingGuard {
        bool was = ChordSyntax::useInternationalNoteNames();
        ~ReadingGuard() { ChordSyntax::setUseInternationalNoteNames(was); }
    } guard;
    QStringList forms;
    // Forms on a line are separated by two blanks, so a form with a single blank inside stays in
    // one piece.
    for (const settings_dialog::ChordTypesLine& line : settings_dialog::chordTypesList(QvStrings(AppLanguage::en)))
        forms << line.forms.split(QStringLiteral("  "), Qt::SkipEmptyParts);
    // An empty list would let the loops pass without checking anything.
    ASSERT_FALSE(forms.isEmpty());
    for (const bool international : {true, false}) {
        ChordSyntax::setUseInternationalNoteNames(international);
        for (const QString& form : forms) {
            SCOPED_TRACE(form.toStdString() + (international ? " (international names)" : " (German names)"));
            log = ChordBlockLog{};
            auto b = editing(QStringLiteral("C"), form);
            EXPECT_TRUE(b->onEditorKeyEvent(Qt::Key_Return, {}));
            const auto update = std::find_if(log.calls.begin(), log.calls.end(),
                                             [](const std::string& call) { return call.starts_with("update:"); });
            // Stored means a non-empty update went up and the editor closed. A bare "update:" is a
            // removal and does not count.
            const bool stored = update != log.calls.end() && *update != "update:" && !b->editing();
            const std::string outcome = b->errorFlash() ? "refused" : stored ? "stored" : "nothing stored";
            EXPECT_EQ(outcome, "stored");
        }
    }
}

TEST_F(ChordBlockEditorTest, EscapeShowsTheStoredChordAgain)
{
    auto b = editing(QStringLiteral("Am7"), QStringLiteral("Hxq"));
    b->cancel();
    EXPECT_EQ(b->text(), QStringLiteral("Am7"));
    EXPECT_EQ(log.releaseEditor, 1);
}

// Losing focus must not hold the user in the field: invalid text is dropped and the stored chord
// shown again, where Enter would refuse and flash. Other text is treated as a commit, so an empty
// field removes the chord.
TEST_F(ChordBlockEditorTest, FocusLossCancelsInvalidAndCommitsTheRest)
{
    auto invalid = editing(QStringLiteral("C"), QStringLiteral("Hxq"));
    invalid->leaveEdit();
    EXPECT_EQ(log.calls, (Calls{"closed"})) << "thrown away, no flash";
    EXPECT_FALSE(invalid->errorFlash());
    EXPECT_EQ(invalid->text(), QStringLiteral("C"));

    log.calls.clear();
    auto emptied = editing(QStringLiteral("C"), QString());
    emptied->leaveEdit();
    EXPECT_EQ(log.calls, (Calls{"closed", "update:"})) << "an emptied field removes the chord";
}

// The refusals come at 0 and 1000 ms. The first alone would end at 1500, but the flash is still on
// at 2499 and goes out at 2500, 1500 ms after the second.
TEST_F(ChordBlockEditorTest, RefusalFlashLastsFifteenHundredMillisecondsFromTheLastRefusal)
{
    auto b = editing(QStringLiteral("C"), QStringLiteral("Hxq"));
    b->commit();
    clock.advance(1000ms);
    b->commit();
    clock.advance(1499ms);
    EXPECT_TRUE(b->errorFlash()) << "the second refusal restarted the timer";
    clock.advance(1ms);
    EXPECT_FALSE(b->errorFlash());
    EXPECT_TRUE(b->editing());
    EXPECT_EQ(b->text(), QStringLiteral("Hxq")) << "the text stays as typed";
}

TEST_F(ChordBlockEditorTest, TapsMoreThanThreeHundredMillisecondsApartSelectTwice)
{
    auto b = block(QStringLiteral("C"));
    clock.advance(5000ms);
    b->onBlockTap(false);
    clock.advance(301ms);
    b->onBlockTap(true);
    EXPECT_EQ(log.calls, (Calls{"select:single", "select:extend"}));
    EXPECT_FALSE(b->editing());

    log.calls.clear();
    // Keeps the next tap from pairing with the one before it.
    clock.advance(1000ms);
    b->onBlockTap(false);
    clock.advance(300ms);
    b->onBlockTap(false);
    // The first tap of a pair is not held back: it selects at once, and the second then opens the
    // editor and clears that selection.
    EXPECT_EQ(log.calls, (Calls{"select:single", "editing", "clear"})) << "300 ms apart: a double tap edits";
    EXPECT_TRUE(b->editing());
    clock.flush();
    EXPECT_EQ(log.focusEditor, 1);

    log.calls.clear();
    b->onBlockTap(false);
    EXPECT_TRUE(log.calls.empty()) << "a tap while editing does nothing";
}

// The first tap has no predecessor, so it must not count as the second of a pair, however little
// time the clock has run.
TEST_F(ChordBlockEditorTest, ATapRightAfterStartIsASingleTap)
{
    auto b = block(QStringLiteral("C"));
    b->onBlockTap(false);
    EXPECT_EQ(log.calls, (Calls{"select:single"}));
}

TEST_F(ChordBlockEditorTest, KeysOfTheSelectedBlock)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers mods;
        bool taken;
        Calls calls;
    };
    // A key reported as not taken must also cause no call: plain A and B are left alone, while
    // Ctrl+A is handled.
    const std::vector<Row> rows{
        {Qt::Key_Delete, {}, true, {"delete"}},
        {Qt::Key_Backspace, {}, true, {"delete"}},
        {Qt::Key_Tab, {}, true, {"tab"}},
        {Qt::Key_Tab, Qt::ShiftModifier, true, {"tab:back"}},
        {Qt::Key_Right, {}, true, {"arrow:right"}},
        {Qt::Key_Left, {}, true, {"arrow:left"}},
        {Qt::Key_Up, {}, true, {"arrow:up"}},
        {Qt::Key_Down, {}, true, {"arrow:down"}},
        {Qt::Key_Escape, {}, true, {"clear"}},
        {Qt::Key_A, Qt::ControlModifier, true, {"preext"}},
        {Qt::Key_A, {}, false, {}},
        {Qt::Key_B, {}, false, {}},
        {Qt::Key_Enter, {}, true, {"editing", "clear"}},
    };
    for (const Row& r : rows) {
        log.calls.clear();
        auto b = block(QStringLiteral("C"));
        b->followSelection({.selected = true, .glow = false});
        EXPECT_EQ(b->onSelectionKeyEvent(r.key, r.mods, false), r.taken) << r.key;
        EXPECT_EQ(log.calls, r.calls) << r.key;
    }
}

// The last argument marks an auto-repeat. Repeats are still taken, so they do not travel on to
// another handler, but only the first press moves.
TEST_F(ChordBlockEditorTest, HeldKeysDoNotRepeat)
{
    auto b = block(QStringLiteral("C"));
    EXPECT_TRUE(b->onSelectionKeyEvent(Qt::Key_Right, {}, false));
    EXPECT_TRUE(b->onSelectionKeyEvent(Qt::Key_Right, {}, true));
    EXPECT_TRUE(b->onSelectionKeyEvent(Qt::Key_Right, {}, true));
    EXPECT_EQ(log.calls, (Calls{"arrow:right"}));
}

TEST_F(ChordBlockEditorTest, BackspaceInAnEmptyEditorDeletesTheChord)
{
    auto b = editing(QStringLiteral("C"), QStringLiteral("x"));
    EXPECT_FALSE(b->onEditorKeyEvent(Qt::Key_Backspace, {})) << "text left: the field edits";
    b->setText(QString());
    EXPECT_TRUE(b->onEditorKeyEvent(Qt::Key_Backspace, {}));
    EXPECT_EQ(log.calls, (Calls{"delete"}));
}

// The first selection state a block receives only sets its starting point, so it does not glow.
// Going from unselected to selected afterwards does, for 800 ms.
TEST_F(ChordBlockEditorTest, FollowingTheSelectionRequestsFocusAtMostThreeTimesAndGlowsOnlyAfterTheFirstAnswer)
{
    auto b = block(QStringLiteral("C"));
    b->followSelection({.selected = true, .glow = true});
    EXPECT_FALSE(b->glowProgress()) << "no glow on the first answer";
    clock.flush();
    clock.flush();
    clock.flush();
    clock.flush();
    EXPECT_EQ(log.requestSelection, 3) << "the focus never came: three tries, one per frame";

    b->followSelection({.selected = false, .glow = true});
    b->followSelection({.selected = true, .glow = true});
    ASSERT_TRUE(b->glowProgress());
    clock.advance(799ms);
    EXPECT_TRUE(b->glowProgress());
    clock.advance(1ms);
    EXPECT_FALSE(b->glowProgress());
}

// The wave is sampled at its start, middle and end. Spread does not return to zero: it is 6 at the
// middle and 2 at the end.
TEST_F(ChordBlockEditorTest, GlowSwellsAndFades)
{
    EXPECT_DOUBLE_EQ(leuchtWelle(0.0).opacity, 0.0);
    EXPECT_DOUBLE_EQ(leuchtWelle(0.5).opacity, 0.35);
    EXPECT_DOUBLE_EQ(leuchtWelle(0.5).spread, 6.0);
    EXPECT_DOUBLE_EQ(leuchtWelle(0.5).blur, 6.0);
    EXPECT_NEAR(leuchtWelle(1.0).spread, 2.0, 1e-12);
}

// The first pointer position after the commit is the reference. (106, 18) is 6 and 8 px away,
// exactly 10, and stays hidden; (106.1, 18) is about 10.06 away and shows the cursor, though it
// moved only 0.1 from the last position.
TEST_F(ChordBlockEditorTest, CursorShowsAgainAfterTenPixels)
{
    auto b = editing(QStringLiteral("C"), QStringLiteral("G7"));
    b->commit();
    ASSERT_TRUE(b->cursorHidden());
    b->pointerMoved(QPointF(100, 10));
    b->pointerMoved(QPointF(106, 18));
    EXPECT_TRUE(b->cursorHidden()) << "exactly 10 px away";
    b->pointerMoved(QPointF(106.1, 18));
    EXPECT_FALSE(b->cursorHidden());
}

// Destruction itself makes no call; the report waits for the frame, so it must work without the
// block.
TEST_F(ChordBlockEditorTest, ABlockGoneWhileEditingReportsTheEditorClosedAfterTheFrame)
{
    auto b = editing(QStringLiteral("C"), QStringLiteral("D"));
    b.reset();
    EXPECT_TRUE(log.calls.empty());
    clock.flush();
    EXPECT_EQ(log.calls, (Calls{"closed"}));
}

TEST_F(ChordBlockEditorTest, ANewEmptySlotOpensItsEditorAfterTheFrame)
{
    // Built directly, because the helper would flush and clear away the very calls checked here.
    // The block counts as editing at once, but reports it and asks for focus only after the frame.
    ChordBlockEditor b(clock, QString(), log.callbacks(), log.focus(), ChordBlockEditor::Origin::newSlot);
    EXPECT_TRUE(b.editing());
    EXPECT_TRUE(log.calls.empty());
    clock.flush();
    EXPECT_EQ(log.calls, (Calls{"editing"}));
    EXPECT_EQ(log.focusEditor, 1);

    // An empty chord that the song holds is shown, not opened.
    ChordBlockEditor held(clock, QString(), log.callbacks(), log.focus());
    clock.flush();
    EXPECT_FALSE(held.editing());
    // The log was not cleared, so the single entry is still the first block's.
    EXPECT_EQ(log.calls, (Calls{"editing"}));
}

// Escape takes a new slot away throughout its first edit, a refused text included; once a chord was
// stored in it, the slot is the song's, and Escape leaves it even when undo has emptied it again.
TEST_F(ChordBlockEditorTest, OnlyTheFirstEditOfANewSlotTakesItAwayOnEscape)
{
    // The refused Enter leaves the first edit running, so Escape still removes the slot.
    auto refused = block(QString(), ChordBlockEditor::Origin::newSlot);
    refused->setText(QStringLiteral("xq"));
    refused->onEditorKeyEvent(Qt::Key_Return, {});
    ASSERT_TRUE(refused->editing());
    refused->onEditorKeyEvent(Qt::Key_Escape, {});
    EXPECT_EQ(log.calls, (Calls{"closed", "update:"}));

    log = ChordBlockLog{};
    auto filled = block(QString(), ChordBlockEditor::Origin::newSlot);
    filled->setText(QStringLiteral("Dm7"));
    filled->onEditorKeyEvent(Qt::Key_Return, {});
    // Plays the song's part: it hands the block the stored chord, then an empty one as undo would.
    // The slot is empty again but no longer new, so Escape sends no "update:".
    filled->setStoredChord(QStringLiteral("Dm7"));
    filled->setStoredChord(QString());  // undone
    filled->startEdit();
    clock.flush();
    log.calls.clear();
    filled->onEditorKeyEvent(Qt::Key_Escape, {});
    EXPECT_EQ(log.calls, (Calls{"closed"}));
}

}  // namespace

}  // namespace chord_block_editor_test
