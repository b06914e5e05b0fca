/*
 * Translates key events into sheet intents and decides what Delete and Escape act on. An event
 * becomes a stroke, the stroke a logical key with its modifiers, and that activator is looked up
 * in a table built from fixed bindings plus those of the note input scheme. Keys known by the
 * character they type, and the delete keys, take a separate path that yields a handling instead of
 * an intent. No state is kept between calls: the caller passes the context in, and the order of
 * the lists and of the table's additions sets the precedence.
 */
#include "sheet/state/sheet_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Joins several lambdas into one callable for std::visit. As intentText passes no catch-all
// lambda, a new kind of intent needs its own entry there before the code compiles.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

// Native codes of the main-row digit keys 0 to 9 and of the keypad decimal key.
constexpr quint32 kWinVk0 = 0x30;       // VK_0 … VK_9 follow
constexpr quint32 kWinVkDecimal = 0x6E;  // VK_DECIMAL
constexpr quint32 kXcbKeycode1 = 10;     // "1" … "9" follow, then "0" at 19
constexpr quint32 kXcbKeycode0 = 19;
constexpr quint32 kXcbKeypadDecimal = 91;

// Reads the digit from the native code, because the Qt key follows the typed character: Shift+1
// may arrive as an exclamation mark, and some layouts type digits only with Shift. On xcb, scan
// code 12 gives 12 - 10 + 1 = 3 and 19 gives 0; on Windows, 0x35 gives 5.
std::optional<int> mainRowDigit(const KeyStroke& stroke, KeyPlatform platform)
{
    switch (platform) {
    case KeyPlatform::windows:
        if (stroke.nativeVirtualKey >= kWinVk0 && stroke.nativeVirtualKey <= kWinVk0 + 9)
            return static_cast<int>(stroke.nativeVirtualKey - kWinVk0);
        break;
    case KeyPlatform::xcb:
        if (stroke.nativeScanCode >= kXcbKeycode1 && stroke.nativeScanCode < kXcbKeycode0)
            return static_cast<int>(stroke.nativeScanCode - kXcbKeycode1) + 1;
        if (stroke.nativeScanCode == kXcbKeycode0)
            return 0;
        break;
    case KeyPlatform::other:
        break;
    }
    return std::nullopt;
}

// The keypad's decimal key types a point or a comma depending on the layout, so it is recognised
// by its native code too.
bool isKeypadDecimal(const KeyStroke& stroke, KeyPlatform platform)
{
    switch (platform) {
    case KeyPlatform::windows: return stroke.nativeVirtualKey == kWinVkDecimal;
    case KeyPlatform::xcb: return stroke.nativeScanCode == kXcbKeypadDecimal;
    case KeyPlatform::other: break;
    }
    return false;
}


KeyActivator plain(LogicalKey key) { return KeyActivator{key}; }
KeyActivator plain(int qtKey) { return KeyActivator{LogicalKey::main(qtKey)}; }
// The flags after the key are control, shift and alt, in the order in which activatorOf fills
// them.
KeyActivator ctrl(int qtKey) { return KeyActivator{LogicalKey::main(qtKey), true}; }
KeyActivator shifted(LogicalKey key) { return KeyActivator{key, false, true}; }

// At most six significant digits without trailing zeros: 4.0 becomes "4" and a third becomes
// "0.333333".
QString number(double v) { return QString::number(v, 'g', 6); }

}  // namespace

QString intentText(const SheetIntent& intent)
{
    return std::visit(
        Overloaded{
            [](const UndoIntent&) { return QStringLiteral("UndoIntent"); },
            [](const RedoIntent&) { return QStringLiteral("RedoIntent"); },
            [](const ClipCopyIntent&) { return QStringLiteral("ClipCopyIntent"); },
            [](const ClipCutIntent&) { return QStringLiteral("ClipCutIntent"); },
            [](const ClipPasteIntent&) { return QStringLiteral("ClipPasteIntent"); },
            [](const ExitCutModeIntent&) { return QStringLiteral("ExitCutModeIntent"); },
            [](const ToggleCutModeIntent&) { return QStringLiteral("ToggleCutModeIntent"); },
            [](const MultiRestIntent&) { return QStringLiteral("MultiRestIntent"); },
            [](const SongToolIntent& i) {
                return QStringLiteral("SongToolIntent(%1)").arg(static_cast<int>(i.action));
            },
            [](const DotNoteIntent&) { return QStringLiteral("DotNoteIntent"); },
            [](const SetNoteValueIntent& i) { return QStringLiteral("SetNoteValueIntent(%1)").arg(number(i.beats)); },
            [](const StepNoteValueIntent& i) { return QStringLiteral("StepNoteValueIntent(%1)").arg(i.direction); },
            [](const SetGridIntent& i) {
                return QStringLiteral("SetGridIntent(%1)").arg(number(i.subdivisionsPerBeat));
            },
            [](const ToggleTupletIntent&) { return QStringLiteral("ToggleTupletIntent"); },
            [](const MoveNoteIntent& i) {
                // The flags appear only when set: one fine step to the left reads
                // "MoveNoteIntent(-1, 0, fine)".
                return QStringLiteral("MoveNoteIntent(%1, %2%3%4)")
                    .arg(i.dx)
                    .arg(i.dy)
                    .arg(i.group ? QStringLiteral(", group") : QString())
                    .arg(i.fine ? QStringLiteral(", fine") : QString());
            },
            [](const ToggleBowIntent&) { return QStringLiteral("ToggleBowIntent"); },
            [](const CommitNoteMoveIntent&) { return QStringLiteral("CommitNoteMoveIntent"); },
        },
        intent);
}

// The names are matched exactly. With a name such as "wayland" the result is other, and native
// codes are then not consulted: the Qt key alone decides.
KeyPlatform keyPlatformFromName(const QString& platformName)
{
    if (platformName == QLatin1String("windows"))
        return KeyPlatform::windows;
    if (platformName == QLatin1String("xcb"))
        return KeyPlatform::xcb;
    return KeyPlatform::other;
}

KeyPlatform currentKeyPlatform() { return keyPlatformFromName(QGuiApplication::platformName()); }

KeyStroke KeyStroke::fromEvent(const QKeyEvent& event)
{
    KeyStroke stroke;
    stroke.key = event.key();
    stroke.modifiers = event.modifiers();
    stroke.nativeVirtualKey = event.nativeVirtualKey();
    stroke.nativeScanCode = event.nativeScanCode();
    stroke.text = event.text();
    // A release counts as up even when auto-repeat produced it; repeat is kept for presses.
    if (event.type() == QEvent::KeyRelease)
        stroke.phase = KeyPhase::up;
    else
        stroke.phase = event.isAutoRepeat() ? KeyPhase::repeat : KeyPhase::down;
    return stroke;
}

// Reduces a stroke to the key the tables are written in. Main-row digits and the keypad's decimal
// key are settled by native code first, and the Qt key is the fallback for the rest.
LogicalKey logicalKeyOf(const KeyStroke& stroke, KeyPlatform platform)
{
    const bool keypad = stroke.modifiers.testFlag(Qt::KeypadModifier);
    if (!keypad) {
        if (const std::optional<int> digit = mainRowDigit(stroke, platform))
            return LogicalKey::main(Qt::Key_0 + *digit);
    } else if (isKeypadDecimal(stroke, platform)) {
        // The decimal key is stored as a keypad period whatever character it types, which is the
        // form noteInputShortcuts binds to the dot.
        return LogicalKey::numpad(Qt::Key_Period);
    }
    // The keypad matters for its digits, its decimal key and its Enter; its arrows (NumLock off) are
    // the arrows.
    const bool keypadOwn = (stroke.key >= Qt::Key_0 && stroke.key <= Qt::Key_9) || stroke.key == Qt::Key_Enter
                        || stroke.key == Qt::Key_Period || stroke.key == Qt::Key_Comma;
    // A keypad 5 keeps its flag and stays distinct from the main row's 5, while a left arrow that
    // arrives with the keypad flag loses it and matches the ordinary arrow binding.
    return LogicalKey{stroke.key, keypad && keypadOwn};
}

std::optional<KeyActivator> activatorOf(const KeyStroke& stroke, KeyPlatform platform)
{
    // With Meta held there is no activator, so such a combination matches no entry instead of
    // acting like the key without Meta.
    if (stroke.modifiers.testFlag(Qt::MetaModifier))
        return std::nullopt;
    return KeyActivator{logicalKeyOf(stroke, platform), stroke.modifiers.testFlag(Qt::ControlModifier),
                        stroke.modifiers.testFlag(Qt::ShiftModifier), stroke.modifiers.testFlag(Qt::AltModifier)};
}

// An activator has at most one entry. Adding it again replaces the intent in place, so the later
// binding wins; buildKeyTable relies on this when it adds the scheme's keys last.
void KeyTable::add(KeyActivator activator, SheetIntent intent)
{
    for (auto& entry : entries_) {
        if (entry.first == activator) {
            entry.second = std::move(intent);
            return;
        }
    }
    entries_.emplace_back(activator, std::move(intent));
}

std::optional<SheetIntent> KeyTable::find(const KeyActivator& activator) const
{
    for (const auto& entry : entries_) {
        if (entry.first == activator)
            return entry.second;
    }
    return std::nullopt;
}

// Repeats match just as first presses do, so holding an arrow keeps moving the note; releases
// match nothing.
std::optional<SheetIntent> KeyTable::match(const KeyStroke& stroke, KeyPlatform platform) const
{
    if (stroke.phase == KeyPhase::up)
        return std::nullopt;
    const std::optional<KeyActivator> activator = activatorOf(stroke, platform);
    if (!activator)
        return std::nullopt;
    return find(*activator);
}

KeyTable noteInputShortcuts(NoteInputScheme scheme)
{
    const NoteInputKeymap& map = keymap(scheme);
    KeyTable table;
    // Each duration key gets two bindings: alone it sets the note value, with Shift the grid. When
    // the key has a keypad twin, the twin gets the same pair, because main and keypad digits are
    // different logical keys.
    for (const NoteDuration& d : map.durations) {
        table.add(plain(d.key), SetNoteValueIntent{d.value});
        table.add(shifted(d.key), SetGridIntent{d.grid});
        if (const std::optional<LogicalKey> pad = numpadForDigit(d.key)) {
            table.add(plain(*pad), SetNoteValueIntent{d.value});
            table.add(shifted(*pad), SetGridIntent{d.grid});
        }
    }
    // The scheme decides through the command flag whether the tuplet key needs Ctrl; the flag goes
    // into the activator's control place.
    table.add(KeyActivator{map.tuplet.key, map.tuplet.command}, ToggleTupletIntent{});
    if (const std::optional<LogicalKey> pad = numpadForDigit(map.tuplet.key))
        table.add(KeyActivator{*pad, map.tuplet.command}, ToggleTupletIntent{});
    table.add(plain(map.dot), DotNoteIntent{});
    // Bound in every scheme, next to the scheme's own dot key.
    table.add(plain(LogicalKey::numpad(Qt::Key_Period)), DotNoteIntent{});
    // A scheme may leave out either step key, and then that direction simply has no binding.
    if (map.stepDown)
        table.add(plain(*map.stepDown), StepNoteValueIntent{-1});
    if (map.stepUp)
        table.add(plain(*map.stepUp), StepNoteValueIntent{+1});
    return table;
}

// Builds the whole table for one scheme. When blocked, it holds undo, redo and Escape and nothing
// else, so clipboard, arrow, tool and note keys find no intent.
KeyTable buildKeyTable(NoteInputScheme scheme, bool blocked)
{
    KeyTable table;
    table.add(ctrl(Qt::Key_Z), UndoIntent{});
    table.add(KeyActivator{LogicalKey::main(Qt::Key_Z), true, true}, RedoIntent{});
    if (!blocked) {
        table.add(ctrl(Qt::Key_C), ClipCopyIntent{});
        table.add(ctrl(Qt::Key_X), ClipCutIntent{});
        table.add(ctrl(Qt::Key_V), ClipPasteIntent{});
    }
    // Added before the early return, so Escape works in the blocked table as well.
    table.add(plain(Qt::Key_Escape), ExitCutModeIntent{});
    if (blocked)
        return table;

    struct Arrow {
        int key;
        int dx;
        int dy;
    };
    // Up is +1 in dy, the opposite of screen coordinates.
    const Arrow arrows[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, 1}, {Qt::Key_Down, 0, -1}};
    for (const Arrow& a : arrows)
        table.add(plain(a.key), MoveNoteIntent{a.dx, a.dy, false, false});
    // Ctrl with an arrow yields the same intent as the arrow alone; Shift and Alt together set the
    // group flag instead.
    for (const Arrow& a : arrows)
        table.add(ctrl(a.key), MoveNoteIntent{a.dx, a.dy, false, false});
    for (const Arrow& a : arrows)
        table.add(KeyActivator{LogicalKey::main(a.key), false, true, true}, MoveNoteIntent{a.dx, a.dy, true, false});
    // Shift alone gives fine steps sideways; no such binding is made here for Up and Down.
    table.add(shifted(LogicalKey::main(Qt::Key_Left)), MoveNoteIntent{-1, 0, false, true});
    table.add(shifted(LogicalKey::main(Qt::Key_Right)), MoveNoteIntent{1, 0, false, true});
    // Return is the main keyboard's Enter; Enter with the keypad flag is the keypad's.
    const LogicalKey enterKeys[] = {LogicalKey::main(Qt::Key_Return), LogicalKey::numpad(Qt::Key_Enter)};
    for (const LogicalKey& k : enterKeys)
        table.add(plain(k), CommitNoteMoveIntent{});
    for (const LogicalKey& k : enterKeys)
        table.add(shifted(k), ToggleBowIntent{});

    table.add(plain(Qt::Key_C), ToggleCutModeIntent{});
    const std::pair<int, SongToolAction> tools[] = {
        {Qt::Key_L, SongToolAction::lyrics},  {Qt::Key_N, SongToolAction::noten},
        {Qt::Key_R, SongToolAction::wdh},     {Qt::Key_A, SongToolAction::section},
        {Qt::Key_V, SongToolAction::volta},   {Qt::Key_D, SongToolAction::daCapo},
        {Qt::Key_E, SongToolAction::segno},   {Qt::Key_O, SongToolAction::coda},
        {Qt::Key_I, SongToolAction::strich}, {Qt::Key_T, SongToolAction::text},
        {Qt::Key_K, SongToolAction::noteEdit}, {Qt::Key_W, SongToolAction::timeSig},
    };
    for (const auto& [key, action] : tools)
        table.add(plain(key), SongToolIntent{action});
    table.add(plain(Qt::Key_P), MultiRestIntent{});

    // These come last on purpose of precedence: a scheme that uses a plain letter bound above
    // takes that letter away from its tool.
    const KeyTable noteKeys = noteInputShortcuts(scheme);
    for (const auto& [activator, intent] : noteKeys.entries())
        table.add(activator, intent);
    return table;
}

// Handles the keys that are told by the typed character, since "<", ">" and "#" sit on different
// keys from layout to layout, and then Backspace and Delete. Only a first press counts, and while
// text is being edited the result is ignored, which leaves the characters and the delete keys to
// the text.
SheetKeyHandling resolveSheetKey(const KeyStroke& stroke, const SheetKeyContext& context)
{
    const bool down = stroke.phase == KeyPhase::down;
    if (down && !context.editingText) {
        // Outside note edit mode a question mark matches none of the later tests either and ends
        // as ignored.
        if (stroke.text == QLatin1String("?") && context.noteEditMode)
            return SheetKeyHandling::kompassHelp;
        // Alt+< and Alt+> extend the marking where the keyboard types no "≤" or "≥" with Alt.
        const bool alt = (stroke.modifiers & (Qt::AltModifier | Qt::ControlModifier)) == Qt::AltModifier;
        // Alt counts only without Ctrl, because Windows reports AltGr as both together; a "<"
        // typed with AltGr therefore still moves without extending.
        if (stroke.text == QLatin1String("<"))
            return alt ? SheetKeyHandling::barBackExtending : SheetKeyHandling::barBack;
        if (stroke.text == QLatin1String(">"))
            return alt ? SheetKeyHandling::barForwardExtending : SheetKeyHandling::barForward;
        if (stroke.text == QStringLiteral("\u2264"))
            return SheetKeyHandling::barBackExtending;
        if (stroke.text == QStringLiteral("\u2265"))
            return SheetKeyHandling::barForwardExtending;
        if (stroke.text == QLatin1String("#"))
            return SheetKeyHandling::cycleAccidental;
    }
    // Repeats stop here, so holding Delete acts once per press.
    if (!down)
        return SheetKeyHandling::ignored;
    if (stroke.key != Qt::Key_Backspace && stroke.key != Qt::Key_Delete)
        return SheetKeyHandling::ignored;
    if (context.editingText)
        return SheetKeyHandling::ignored;
    return SheetKeyHandling::deleteKey;
}

// Lists what one press of Delete removes. A single selected thing shuts out everything after it;
// with none present, the compass cursor and the bars may both apply. Nothing to delete gives an
// empty list.
std::vector<DeleteStep> deleteSteps(const DeleteContext& c)
{
    // The order is the precedence: with a selected marker and selected bars, the marker alone is
    // deleted and the bars stay.
    const std::pair<bool, DeleteStep> singles[] = {
        {c.lastPlacedMarker, DeleteStep::lastPlacedMarker}, {c.selectedMarker, DeleteStep::selectedMarker},
        {c.selectedSection, DeleteStep::selectedSection},   {c.selectedVolta, DeleteStep::selectedVolta},
        {c.selectedBarline, DeleteStep::selectedBarline},   {c.repeatBarlines, DeleteStep::repeatBarlines},
        {c.freeText, DeleteStep::freeText},                 {c.note, DeleteStep::note},
    };
    for (const auto& [present, step] : singles) {
        if (present)
            return {step};
    }
    // With both present the result is compassRest followed by bars, and the caller receives them
    // in that order.
    std::vector<DeleteStep> steps;
    if (c.compassCursor)
        steps.push_back(DeleteStep::compassRest);
    if (c.bars)
        steps.push_back(DeleteStep::bars);
    return steps;
}

// Picks exactly one step for each press, so nested states are left one at a time. With a selected
// marker in note edit mode, the first press clears the marker; once the context no longer reports
// it, the next press leaves the mode.
EscapeStep escapeStep(const EscapeContext& c)
{
    // The first entry that applies wins, so a new state must be placed according to what it should
    // yield to: open edits come first, plain selections last.
    const std::pair<bool, EscapeStep> cascade[] = {
        {c.editingSection, EscapeStep::endSectionEdit},
        {c.editingFreeText, EscapeStep::cancelFreeTextEdit},
        {c.midiRecord, EscapeStep::disarmRecord},
        {c.sectionPlacing, EscapeStep::completeSectionPlacing},
        {c.voltaModeActive, EscapeStep::cancelVoltaMode},
        {c.markerPlacing, EscapeStep::deactivateMarkerPlacing},
        {c.tupletRatioActive, EscapeStep::resetTupletRatio},
        {c.lastPlacedMarker, EscapeStep::forgetLastPlacedMarker},
        {c.selectedMarker, EscapeStep::clearSelectedMarker},
        {c.textTool, EscapeStep::exitTextTool},
        {c.selectedSection, EscapeStep::clearSelectedSection},
        {c.selectedVolta, EscapeStep::clearSelectedVolta},
        {c.selectedBarline, EscapeStep::clearSelectedBarline},
        {c.selectedFreeText, EscapeStep::clearSelectedFreeText},
    };
    for (const auto& [applies, step] : cascade) {
        if (applies)
            return step;
    }
    // Reached when nothing in the list applies. Without note mode, selected note or compass cursor
    // the answer is exitCutMode, whether or not cut mode is on, as the context is not asked about
    // it here.
    if (!c.noteEditMode && !c.selectedNote && !c.compassCursor)
        return EscapeStep::exitCutMode;
    return EscapeStep::exitNoteEditMode;
}
