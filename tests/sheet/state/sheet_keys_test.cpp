/*
 * Tests how a key press becomes an action on the sheet, first as plain functions and then on a
 * live page. One path builds a key table for a note input scheme and matches strokes to intents;
 * the other resolves the sheet's own keys, such as Delete and the bar steps, from the stroke and a
 * small context. Delete and Escape go on to a priority order, computed from flags that say what is
 * selected or active. The page tests at the end set up real controllers and check that the same
 * orders hold there. The stroke helpers at the top stand in for the keyboard.
 */
#include "page_sheet_fixture.h"

#include "sheet/state/sheet_keys.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace sheet_keys_test {

namespace {

using namespace sheet_test;

// Key events as a Windows keyboard with a US layout sends them: the main-row digits carry their
// virtual key 0x30 + n whatever symbol Shift makes of them; the keypad carries its own.
constexpr int kShiftedDigit[] = {Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign, Qt::Key_Dollar,
                                 Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk,
                                 Qt::Key_ParenLeft};

// The native codes default to 0, which the tests use for a stroke that carries no key position.
KeyStroke stroke(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, quint32 vk = 0, quint32 scan = 0)
{
    KeyStroke s;
    s.key = key;
    s.modifiers = mods;
    s.nativeVirtualKey = vk;
    s.nativeScanCode = scan;
    return s;
}
KeyStroke digit(int n, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Qt numbers its digit keys in a row, so n can be added: digit(3) is Qt::Key_3 with virtual
    // key 0x33.
    return stroke(Qt::Key_0 + n, mods, 0x30 + static_cast<quint32>(n));
}
// The key is the symbol, not the digit: shiftDigit(4) is Qt::Key_Dollar with Shift and 0x34, so a
// match has to come from the virtual key. n must be 0 to 9, as it indexes the table.
KeyStroke shiftDigit(int n) { return stroke(kShiftedDigit[n], Qt::ShiftModifier, 0x30 + static_cast<quint32>(n)); }
KeyStroke pad(int n, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The key code equals the main row's; what tells the two apart is the keypad modifier and the
    // virtual key, 0x64 against 0x34 for a 4.
    return stroke(Qt::Key_0 + n, mods | Qt::KeypadModifier, 0x60 + static_cast<quint32>(n));
}
// The key stays unknown unless given, so a handler can recognise such a stroke by its text alone.
KeyStroke text(const QString& t, int key = Qt::Key_unknown)
{
    KeyStroke s = stroke(key);
    s.text = t;
    return s;
}

// One line of a scheme's table; an empty intent means the stroke must match nothing, which is
// checked just as strictly as a match.
struct KeyRow {
    const char* name;
    KeyStroke key;
    std::optional<SheetIntent> intent;
};

void expectRows(NoteInputScheme scheme, const std::vector<KeyRow>& rows)
{
    // The false means that no editor is open, so the full set of shortcuts is built. One table
    // serves all rows.
    const KeyTable table = buildKeyTable(scheme, false);
    for (const KeyRow& row : rows)
        EXPECT_EQ(table.match(row.key, KeyPlatform::windows), row.intent) << debugText(scheme).toStdString() << ": "
                                                                          << row.name;
}

// The digits follow the note names, counted in quarters: 1 is a whole note (4), 4 a quarter (1), 8
// an eighth (0.5), and 6 a sixteenth (0.25). With Shift the same digit sets the grid to the
// reciprocal, so Shift+8 gives 1 / 0.5 = 2. The keypad does the same as the main row, and 3 is
// free for the tuplet.
TEST(SheetKeys, TheVarnelScheme)
{
    expectRows(NoteInputScheme::varnel,
               {
                   {"1", digit(1), SetNoteValueIntent{4}},
                   {"Shift+1", shiftDigit(1), SetGridIntent{0.25}},
                   {"2", digit(2), SetNoteValueIntent{2}},
                   {"Shift+2", shiftDigit(2), SetGridIntent{0.5}},
                   {"4", digit(4), SetNoteValueIntent{1}},
                   {"Shift+4", shiftDigit(4), SetGridIntent{1}},
                   {"8", digit(8), SetNoteValueIntent{0.5}},
                   {"Shift+8", shiftDigit(8), SetGridIntent{2}},
                   {"6", digit(6), SetNoteValueIntent{0.25}},
                   {"Shift+6", shiftDigit(6), SetGridIntent{4}},
                   {"3", digit(3), ToggleTupletIntent{}},
                   {"Ctrl+3", digit(3, Qt::ControlModifier), std::nullopt},
                   {"keypad 6", pad(6), SetNoteValueIntent{0.25}},
                   {"Shift+keypad 4", pad(4, Qt::ShiftModifier), SetGridIntent{1}},
                   {"keypad 3", pad(3), ToggleTupletIntent{}},
                   {"Y", stroke(Qt::Key_Y), StepNoteValueIntent{-1}},
                   {"X", stroke(Qt::Key_X), StepNoteValueIntent{1}},
                   {".", stroke(Qt::Key_Period, Qt::NoModifier, 0xBE), DotNoteIntent{}},
                   {"keypad decimal on a German layout", stroke(Qt::Key_Comma, Qt::KeypadModifier, 0x6E),
                    DotNoteIntent{}},
                   {"5", digit(5), std::nullopt},
                   {"7", digit(7), std::nullopt},
                   {"0", digit(0), std::nullopt},
               });
}

// Digits 3 to 7 double the value at each step, from 0.25 to 4, with 5 as the quarter. As 3 is a
// note value here, the tuplet needs Ctrl, on the keypad too. Y and X do nothing in this scheme.
TEST(SheetKeys, TheMuseScoreScheme)
{
    expectRows(NoteInputScheme::museScore,
               {
                   {"7", digit(7), SetNoteValueIntent{4}},
                   {"6", digit(6), SetNoteValueIntent{2}},
                   {"5", digit(5), SetNoteValueIntent{1}},
                   {"4", digit(4), SetNoteValueIntent{0.5}},
                   {"3", digit(3), SetNoteValueIntent{0.25}},
                   {"Shift+3", shiftDigit(3), SetGridIntent{4}},
                   {"Shift+7", shiftDigit(7), SetGridIntent{0.25}},
                   {"Ctrl+3", digit(3, Qt::ControlModifier), ToggleTupletIntent{}},
                   {"Ctrl+keypad 3", pad(3, Qt::ControlModifier), ToggleTupletIntent{}},
                   {"keypad 3", pad(3), SetNoteValueIntent{0.25}},
                   {"Y", stroke(Qt::Key_Y), std::nullopt},
                   {"X", stroke(Qt::Key_X), std::nullopt},
                   {"1", digit(1), std::nullopt},
                   {"8", digit(8), std::nullopt},
               });
}

// The same doubling one digit higher: 4 is 0.25, 6 the quarter and 8 the whole note. Shift+5 gives
// the grid 1 / 0.5 = 2. The tuplet sits on the semicolon, which leaves 3 without a meaning.
TEST(SheetKeys, TheDoricoScheme)
{
    expectRows(NoteInputScheme::dorico,
               {
                   {"8", digit(8), SetNoteValueIntent{4}},
                   {"7", digit(7), SetNoteValueIntent{2}},
                   {"6", digit(6), SetNoteValueIntent{1}},
                   {"5", digit(5), SetNoteValueIntent{0.5}},
                   {"4", digit(4), SetNoteValueIntent{0.25}},
                   {"Shift+5", shiftDigit(5), SetGridIntent{2}},
                   {";", stroke(Qt::Key_Semicolon), ToggleTupletIntent{}},
                   {"3", digit(3), std::nullopt},
                   {"Y", stroke(Qt::Key_Y), StepNoteValueIntent{-1}},
                   {"X", stroke(Qt::Key_X), StepNoteValueIntent{1}},
               });
}

// These rows run once per scheme, so a scheme that takes over one of these keys fails here.
// Modifiers count: an extra Meta on Ctrl+Z or Alt on C finds nothing, while Ctrl+Right moves just
// like Right. In MoveNoteIntent the first two numbers are the sideways and upward steps;
// Shift+Alt+Up sets the first flag, Shift+Left the second.
TEST(SheetKeys, KeysEverySchemeShares)
{
    for (NoteInputScheme scheme : {NoteInputScheme::varnel, NoteInputScheme::museScore, NoteInputScheme::dorico}) {
        expectRows(scheme,
                   {
                       {"Ctrl+Z", stroke(Qt::Key_Z, Qt::ControlModifier), UndoIntent{}},
                       {"Ctrl+Shift+Z", stroke(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier), RedoIntent{}},
                       {"Ctrl+Meta+Z", stroke(Qt::Key_Z, Qt::ControlModifier | Qt::MetaModifier), std::nullopt},
                       {"Ctrl+C", stroke(Qt::Key_C, Qt::ControlModifier), ClipCopyIntent{}},
                       {"Ctrl+X", stroke(Qt::Key_X, Qt::ControlModifier), ClipCutIntent{}},
                       {"Ctrl+V", stroke(Qt::Key_V, Qt::ControlModifier), ClipPasteIntent{}},
                       {"Escape", stroke(Qt::Key_Escape), ExitCutModeIntent{}},
                       {"Left", stroke(Qt::Key_Left), MoveNoteIntent{-1, 0, false, false}},
                       {"Up", stroke(Qt::Key_Up), MoveNoteIntent{0, 1, false, false}},
                       {"Down", stroke(Qt::Key_Down), MoveNoteIntent{0, -1, false, false}},
                       {"keypad Left", stroke(Qt::Key_Left, Qt::KeypadModifier), MoveNoteIntent{-1, 0, false, false}},
                       {"Ctrl+Right", stroke(Qt::Key_Right, Qt::ControlModifier), MoveNoteIntent{1, 0, false, false}},
                       {"Shift+Alt+Up", stroke(Qt::Key_Up, Qt::ShiftModifier | Qt::AltModifier),
                        MoveNoteIntent{0, 1, true, false}},
                       {"Shift+Left", stroke(Qt::Key_Left, Qt::ShiftModifier), MoveNoteIntent{-1, 0, false, true}},
                       {"Shift+Up", stroke(Qt::Key_Up, Qt::ShiftModifier), std::nullopt},
                       {"Return", stroke(Qt::Key_Return), CommitNoteMoveIntent{}},
                       {"keypad Enter", stroke(Qt::Key_Enter, Qt::KeypadModifier), CommitNoteMoveIntent{}},
                       {"Shift+Return", stroke(Qt::Key_Return, Qt::ShiftModifier), ToggleBowIntent{}},
                       {"Shift+keypad Enter", stroke(Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier),
                        ToggleBowIntent{}},
                       {"C", stroke(Qt::Key_C), ToggleCutModeIntent{}},
                       {"Alt+C", stroke(Qt::Key_C, Qt::AltModifier), std::nullopt},
                       {"L", stroke(Qt::Key_L), SongToolIntent{SongToolAction::lyrics}},
                       {"K", stroke(Qt::Key_K), SongToolIntent{SongToolAction::noteEdit}},
                       {"I", stroke(Qt::Key_I), SongToolIntent{SongToolAction::strich}},
                       {"W", stroke(Qt::Key_W), SongToolIntent{SongToolAction::timeSig}},
                       {"P", stroke(Qt::Key_P), MultiRestIntent{}},
                   });
    }
}

TEST(SheetKeys, DigitsAreKnownByTheirPlaceOnTheKeyboard)
{
    // The varnel table makes the place visible in the result: the key 1 must give 4 quarters
    // whichever symbol arrives with it.
    const KeyTable table = buildKeyTable(NoteInputScheme::varnel, false);
    // On a French layout the key 1 types "&".
    EXPECT_EQ(table.match(stroke(Qt::Key_Ampersand, Qt::NoModifier, 0x31), KeyPlatform::windows),
              std::optional<SheetIntent>(SetNoteValueIntent{4}));
    // X11 reports the key's place as its key code: 10 for 1 … 18 for 9, 19 for 0.
    EXPECT_EQ(table.match(stroke(Qt::Key_Dollar, Qt::ShiftModifier, 0x24, 13), KeyPlatform::xcb),
              std::optional<SheetIntent>(SetGridIntent{1}));
    // The scan code less 9 is the digit: 17 gives 8 here, as 13 gave 4 for the "$" above.
    EXPECT_EQ(table.match(stroke(Qt::Key_8, Qt::NoModifier, 0x38, 17), KeyPlatform::xcb),
              std::optional<SheetIntent>(SetNoteValueIntent{0.5}));
    // Without the native codes only the symbol is known, and "$" is no digit.
    EXPECT_EQ(table.match(stroke(Qt::Key_Dollar, Qt::ShiftModifier), KeyPlatform::other), std::nullopt);
    // Here the key itself is the digit, so it matches without any native code, and Shift still
    // selects the grid.
    EXPECT_EQ(table.match(stroke(Qt::Key_4, Qt::ShiftModifier), KeyPlatform::other),
              std::optional<SheetIntent>(SetGridIntent{1}));

    // Zero breaks the row: 19 less 9 would be 10, so this code needs its own case.
    EXPECT_EQ(logicalKeyOf(stroke(Qt::Key_0, Qt::NoModifier, 0, 19), KeyPlatform::xcb), LogicalKey::main(Qt::Key_0));
    // The same digit yields a different logical key on the keypad than on the main row, so a table
    // can tell them apart.
    EXPECT_EQ(logicalKeyOf(pad(4), KeyPlatform::windows), LogicalKey::numpad(Qt::Key_4));
    // Enter with the keypad modifier and Return stay two logical keys, although both commit a note
    // move in the shared rows.
    EXPECT_EQ(logicalKeyOf(stroke(Qt::Key_Enter, Qt::KeypadModifier), KeyPlatform::windows),
              LogicalKey::numpad(Qt::Key_Enter));
    EXPECT_EQ(logicalKeyOf(stroke(Qt::Key_Return), KeyPlatform::windows), LogicalKey::main(Qt::Key_Return));
}

TEST(SheetKeys, AnOpenEditorLeavesOnlyUndoRedoAndEscape)
{
    // The true says that an editor is open. The size check catches a shortcut that would slip into
    // this table without a row of its own here.
    const KeyTable table = buildKeyTable(NoteInputScheme::varnel, true);
    ASSERT_EQ(table.entries().size(), 3u);
    EXPECT_EQ(table.match(stroke(Qt::Key_Z, Qt::ControlModifier), KeyPlatform::windows),
              std::optional<SheetIntent>(UndoIntent{}));
    // Both strokes have a meaning in the full table; here they must stay unmatched, so that the
    // editor gets the letter and the digit.
    EXPECT_EQ(table.match(stroke(Qt::Key_C), KeyPlatform::windows), std::nullopt);
    EXPECT_EQ(table.match(digit(4), KeyPlatform::windows), std::nullopt);

    // Escape is in this table, so the failed match can come from the phase alone.
    KeyStroke released = stroke(Qt::Key_Escape);
    released.phase = KeyPhase::up;
    EXPECT_EQ(table.match(released, KeyPlatform::windows), std::nullopt);
}

TEST(SheetKeys, TheSheetsOwnKeyHandler)
{
    // The context carries what the page knows and the stroke does not: whether note-edit mode is
    // on and whether a text is being edited.
    struct Case {
        const char* name;
        KeyStroke key;
        SheetKeyContext context;
        SheetKeyHandling expected;
    };
    // Same keys as in the accepted rows, with another phase: these show that a release or a held
    // key does not act a second time.
    KeyStroke deleteUp = stroke(Qt::Key_Delete);
    deleteUp.phase = KeyPhase::up;
    KeyStroke deleteRepeat = stroke(Qt::Key_Delete);
    deleteRepeat.phase = KeyPhase::repeat;
    KeyStroke lessUp = text("<");
    lessUp.phase = KeyPhase::up;
    // Takes the stroke by value, so changing the modifiers leaves the caller's stroke as it was.
    const auto with = [](KeyStroke k, Qt::KeyboardModifiers m) {
        k.modifiers = m;
        return k;
    };
    const Case cases[] = {
        {"? in note-edit mode", text("?"), {.noteEditMode = true}, SheetKeyHandling::kompassHelp},
        {"? otherwise", text("?"), {}, SheetKeyHandling::ignored},
        {"<", text("<"), {}, SheetKeyHandling::barBack},
        {">", text(">"), {}, SheetKeyHandling::barForward},
        {"Alt+<", text(QStringLiteral("\u2264")), {}, SheetKeyHandling::barBackExtending},
        {"Alt+>", text(QStringLiteral("\u2265")), {}, SheetKeyHandling::barForwardExtending},
        {"Alt+< typing <", with(text("<"), Qt::AltModifier), {}, SheetKeyHandling::barBackExtending},
        {"Alt+Shift+> typing >", with(text(">"), Qt::AltModifier | Qt::ShiftModifier), {},
         SheetKeyHandling::barForwardExtending},
        {"Ctrl+Alt+< (AltGr) only moves", with(text("<"), Qt::AltModifier | Qt::ControlModifier), {},
         SheetKeyHandling::barBack},
        {"< while typing a label", text("<"), {.editingText = true}, SheetKeyHandling::ignored},
        {"< released", lessUp, {}, SheetKeyHandling::ignored},
        {"#", text("#"), {}, SheetKeyHandling::cycleAccidental},
        {"# while typing a label", text("#"), {.editingText = true}, SheetKeyHandling::ignored},
        {"Delete", stroke(Qt::Key_Delete), {}, SheetKeyHandling::deleteKey},
        {"Backspace", stroke(Qt::Key_Backspace), {}, SheetKeyHandling::deleteKey},
        {"Delete while typing", stroke(Qt::Key_Delete), {.editingText = true}, SheetKeyHandling::ignored},
        {"Delete released", deleteUp, {}, SheetKeyHandling::ignored},
        {"Delete held", deleteRepeat, {}, SheetKeyHandling::ignored},
        {"a letter", text("a", Qt::Key_A), {}, SheetKeyHandling::ignored},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveSheetKey(c.key, c.context), c.expected) << c.name;
}

TEST(SheetKeys, WhatDeleteLooksForFirst)
{
    // The expected value is a list because a step may find nothing to delete, and the next one is
    // then tried.
    struct Case {
        const char* name;
        DeleteContext context;
        std::vector<DeleteStep> steps;
    };
    // Most rows set the expected winner together with something of lower rank, so a swapped order
    // shows up. A winner normally stands alone in the list; the compass cursor is the exception,
    // giving compassRest and then bars. An empty context gives an empty list, not a default step.
    const Case cases[] = {
        {"a marker just placed wins over bars", {.lastPlacedMarker = true, .selectedMarker = true, .bars = true},
         {DeleteStep::lastPlacedMarker}},
        {"a selected marker", {.selectedMarker = true, .selectedSection = true}, {DeleteStep::selectedMarker}},
        {"a section label before a volta", {.selectedSection = true, .selectedVolta = true},
         {DeleteStep::selectedSection}},
        {"a volta before a barline", {.selectedVolta = true, .selectedBarline = true}, {DeleteStep::selectedVolta}},
        {"a barline before repeat barlines", {.selectedBarline = true, .repeatBarlines = true},
         {DeleteStep::selectedBarline}},
        {"repeat barlines before a free text", {.repeatBarlines = true, .freeText = true},
         {DeleteStep::repeatBarlines}},
        {"a free text before a note", {.freeText = true, .note = true}, {DeleteStep::freeText}},
        {"a note before the compass cursor", {.note = true, .compassCursor = true, .bars = true}, {DeleteStep::note}},
        {"the rest at the compass cursor, else the bars", {.compassCursor = true, .bars = true},
         {DeleteStep::compassRest, DeleteStep::bars}},
        {"the bars", {.bars = true}, {DeleteStep::bars}},
        {"nothing", {}, {}},
    };
    // Compares the whole list, so an extra step after the right one fails as well.
    for (const Case& c : cases)
        EXPECT_EQ(deleteSteps(c.context), c.steps) << c.name;
}

TEST(SheetKeys, TheEscapeCascade)
{
    // Escape has a single step per press, unlike Delete, so the expected value is one step and not
    // a list.
    struct Case {
        const char* name;
        EscapeContext context;
        EscapeStep step;
    };
    // The last three flags stay on during the whole walk, which shows that each of the 14 steps
    // below ranks above leaving note-edit mode.
    const EscapeContext everything{.editingSection = true, .editingFreeText = true, .midiRecord = true,
                                   .sectionPlacing = true, .voltaModeActive = true, .markerPlacing = true,
                                   .tupletRatioActive = true, .lastPlacedMarker = true, .selectedMarker = true,
                                   .textTool = true, .selectedSection = true, .selectedVolta = true,
                                   .selectedBarline = true, .selectedFreeText = true, .noteEditMode = true,
                                   .selectedNote = true, .compassCursor = true};
    // Switching the first applicable step off each time walks the cascade in its order.
    const EscapeStep order[] = {
        EscapeStep::endSectionEdit,       EscapeStep::cancelFreeTextEdit,     EscapeStep::disarmRecord,
        EscapeStep::completeSectionPlacing, EscapeStep::cancelVoltaMode,      EscapeStep::deactivateMarkerPlacing,
        EscapeStep::resetTupletRatio,     EscapeStep::forgetLastPlacedMarker, EscapeStep::clearSelectedMarker,
        EscapeStep::exitTextTool,         EscapeStep::clearSelectedSection,   EscapeStep::clearSelectedVolta,
        EscapeStep::clearSelectedBarline, EscapeStep::clearSelectedFreeText,
    };
    // Pointers to members, so the loop can clear a flag by its index. Entry i must be the flag
    // that causes order[i], and both arrays must have the same length, since the loop counts by
    // order alone. A new step goes into both at the same place.
    bool EscapeContext::*const flags[] = {
        &EscapeContext::editingSection,   &EscapeContext::editingFreeText,   &EscapeContext::midiRecord,
        &EscapeContext::sectionPlacing,   &EscapeContext::voltaModeActive,   &EscapeContext::markerPlacing,
        &EscapeContext::tupletRatioActive, &EscapeContext::lastPlacedMarker, &EscapeContext::selectedMarker,
        &EscapeContext::textTool,         &EscapeContext::selectedSection,   &EscapeContext::selectedVolta,
        &EscapeContext::selectedBarline,  &EscapeContext::selectedFreeText,
    };
    // A working copy that loses one flag per round; round 7, for example, starts with the first
    // six cleared and expects resetTupletRatio.
    EscapeContext context = everything;
    for (size_t i = 0; i < std::size(order); ++i) {
        // Checked before the flag is cleared: afterwards the same context would already answer
        // with the next step.
        EXPECT_EQ(escapeStep(context), order[i]) << "step " << i + 1;
        context.*flags[i] = false;
    }

    // The end of the cascade. Any one of the three remaining flags leads to the same exit, and
    // with no flag at all the answer is still a step, exitCutMode. The last row leaves a gap
    // between two flags, which the walk above never does.
    const Case rest[] = {
        {"note-edit mode", {.noteEditMode = true}, EscapeStep::exitNoteEditMode},
        {"a selected note with the mode off", {.selectedNote = true}, EscapeStep::exitNoteEditMode},
        {"a compass cursor", {.compassCursor = true}, EscapeStep::exitNoteEditMode},
        {"nothing else: cut mode", {}, EscapeStep::exitCutMode},
        {"a tuplet ratio before a selected section", {.tupletRatioActive = true, .selectedSection = true},
         EscapeStep::resetTupletRatio},
    };
    for (const Case& c : rest)
        EXPECT_EQ(escapeStep(c.context), c.step) << c.name;
}

class PageSheetKeys : public PageSheetFixture {};

TEST_F(PageSheetKeys, EscapeEndsTheLabelEditFirstAndThenGoesOn)
{
    start();
    // Cut mode is the lowest step of the cascade, so it can be seen to survive the first Escape.
    tab.cutModeController.setActive(true);
    page->setEditingSection(2);
    EXPECT_TRUE(page->blockedForShortcuts());
    // The intent is named for the last step, but running it goes through the whole cascade: this
    // first run ends the label edit and touches nothing else.
    page->runIntent(ExitCutModeIntent{});
    EXPECT_FALSE(page->placing().editingSection.has_value());
    EXPECT_TRUE(tab.cutModeController.active());
    // With the label edit gone nothing ranks above cut mode, so the same intent now ends it.
    page->runIntent(ExitCutModeIntent{});
    EXPECT_FALSE(tab.cutModeController.active());
}

TEST_F(PageSheetKeys, EscapeResetsATripletRatioBeforeAnythingBelow)
{
    start();
    // 3 is the active triplet; 1 is the resting value that Escape puts back.
    settings.setActiveTupletRatio(3);
    page->setSelectedSection(4);
    page->escape();
    EXPECT_EQ(settings.settings().activeTupletRatio, 1);
    // The section keeps its selection because one Escape takes one step; the second call below
    // clears it.
    EXPECT_EQ(page->selection().selectedSection, std::optional<int>(4));
    page->escape();
    EXPECT_FALSE(page->selection().selectedSection.has_value());
}

TEST_F(PageSheetKeys, EscapeLeavesNoteEditModeAndRecording)
{
    start();
    // The mode is set before arming, as it is the one expected back once recording is disarmed.
    midi.setMode(MidiInputMode::stepTime);
    midi.toggleRecordArm();
    tab.noteEditModeController.activate();
    // Recording ranks above note-edit mode, so the first Escape disarms it and leaves the edit
    // mode on; the second turns that off.
    page->escape();
    EXPECT_EQ(midi.mode(), MidiInputMode::stepTime);
    EXPECT_TRUE(tab.noteEditModeController.active());
    page->escape();
    EXPECT_FALSE(tab.noteEditModeController.active());
}

TEST_F(PageSheetKeys, ShortcutsRunTheirIntents)
{
    startWith(songWithChords(4));
    // These strokes carry no native codes, so they are matched by their key. Shift+4 is the grid
    // of one step per beat.
    EXPECT_TRUE(page->handleShortcut(stroke(Qt::Key_4, Qt::ShiftModifier)));
    EXPECT_EQ(settings.settings().subdivisionsPerBeat, 1.0);
    EXPECT_TRUE(page->handleShortcut(stroke(Qt::Key_3)));
    EXPECT_EQ(settings.settings().activeTupletRatio, 3);
    // The same key toggles: the ratio goes from 1 to 3 and back to 1.
    EXPECT_TRUE(page->handleShortcut(stroke(Qt::Key_3)));
    EXPECT_EQ(settings.settings().activeTupletRatio, 1);
    // The notes palette is the song toolbar's: the request waits on the bus for it.
    EXPECT_TRUE(page->handleShortcut(stroke(Qt::Key_N)));
    EXPECT_EQ(tab.songToolsBus.action(), std::optional<SongToolAction>(SongToolAction::noten));

    // Empties the chords of bar 0 first, which gives the undo at the end something to bring back.
    page->updateBar(0, page->song().bars[0]->copyShared({.chordBars = std::vector<ChordBar>{}}));
    // Marks a chord as being edited, which switches the page to the short table of undo, redo and
    // Escape.
    page->onChordEditingChanged(1, 0, true);
    // False tells the caller that the key was not used, and the cut mode check shows that it had
    // no side effect either.
    EXPECT_FALSE(page->handleShortcut(stroke(Qt::Key_C))) << "typing a chord: no letter shortcuts";
    EXPECT_FALSE(tab.cutModeController.active());
    EXPECT_TRUE(page->handleShortcut(stroke(Qt::Key_Z, Qt::ControlModifier)));
    // One chord again: the undo took back the emptying of the bar.
    EXPECT_EQ(page->song().bars[0]->chordBars.size(), 1u) << "undo still works";
}

TEST_F(PageSheetKeys, TheDeleteOrderReadsThePage)
{
    startWith(songWithChords(4));
    // The modifiers are held in the fixture's keyboard, not passed with the click, so they must be
    // pressed before it. The click then leaves bars as the one thing to delete.
    keyboard.press(Qt::ControlModifier | Qt::ShiftModifier);
    page->onTaktKlick({500, 60});
    EXPECT_EQ(page->deleteSteps(), std::vector<DeleteStep>{DeleteStep::bars});
    // The section comes on top of the clicked bars and takes their place in the list, since it
    // ranks higher.
    page->setSelectedSection(1);
    EXPECT_EQ(page->deleteSteps(), std::vector<DeleteStep>{DeleteStep::selectedSection});
    EXPECT_EQ(page->sheetKeyHandling(stroke(Qt::Key_Delete)), SheetKeyHandling::deleteKey);
    // The section is still the same, but its label is being edited now, so Delete belongs to the
    // text and the sheet ignores it.
    page->setEditingSection(1);
    EXPECT_EQ(page->sheetKeyHandling(stroke(Qt::Key_Delete)), SheetKeyHandling::ignored);
}

}  // namespace

}  // namespace sheet_keys_test
