/*
 * Pins down how key presses become window and workspace intents and how KeyboardState tracks held
 * keys. windowIntentFor and workspaceIntentFor map a key with its modifiers to an intent or to
 * nullopt, and needsFreeWindow sorts the window intents by whether they must wait. KeyboardState
 * is separate: it is fed events in order and updates its modifiers from the set each event
 * carries.
 */
#include "shell/window_keys.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace window_keys_test {

namespace {

constexpr Qt::KeyboardModifiers C = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers S = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers A = Qt::AltModifier;
constexpr Qt::KeyboardModifiers M = Qt::MetaModifier;
// Qt sets this flag on events from the number pad; the tables expect it to make no difference.
constexpr Qt::KeyboardModifiers K = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers N = Qt::NoModifier;

} // namespace

TEST(WindowKeys, EachShortcutNeedsExactlyItsModifiers)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<WindowIntent> intent;
    };
    using I = WindowIntent;
    // Shift with Tab appears under two key codes because Qt commonly reports it as Key_Backtab;
    // with Control both must give vorigerTab, while Key_Backtab with Shift alone gives nothing.
    const Row rows[] = {
        {Qt::Key_Comma, C, I::openSettings},
        {Qt::Key_N, C, I::newSong},
        {Qt::Key_O, C, I::openSong},
        {Qt::Key_S, C, I::saveSong},
        {Qt::Key_S, C | S, I::saveSongAs},
        {Qt::Key_S, A, I::openShortcuts},
        {Qt::Key_Space, N, I::togglePlay},
        {Qt::Key_R, C, I::toggleRecord},
        {Qt::Key_L, C, I::toggleLoop},
        {Qt::Key_Tab, C, I::naechsterTab},
        {Qt::Key_Backtab, C | S, I::vorigerTab},
        {Qt::Key_Tab, C | S, I::vorigerTab},
        {Qt::Key_W, C, I::tabSchliessen},
        {Qt::Key_H, A, I::openHarmonyAnalysis},
        {Qt::Key_A, A, I::openArrangementCheck},
        {Qt::Key_R, A, I::openReverb},
        // The keypad flag is no modifier.
        {Qt::Key_N, C | K, I::newSong},
        // One modifier too many or too few.
        {Qt::Key_N, C | S, std::nullopt},
        {Qt::Key_N, C | A, std::nullopt},
        {Qt::Key_N, C | M, std::nullopt},
        {Qt::Key_N, N, std::nullopt},
        {Qt::Key_S, A | S, std::nullopt},
        {Qt::Key_S, C | S | A, std::nullopt},
        {Qt::Key_Space, S, std::nullopt},
        {Qt::Key_Space, C, std::nullopt},
        {Qt::Key_Backtab, S, std::nullopt},
        {Qt::Key_Tab, N, std::nullopt},
        {Qt::Key_W, A, std::nullopt},
        {Qt::Key_R, C | A, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(windowIntentFor(r.key, r.mods), r.intent) << r.key << " " << r.mods.toInt();
}

TEST(WindowKeys, OnlyTheDialogOpeningShortcutsWaitForAFreeWindow)
{
    using I = WindowIntent;
    // This list and the next together name the fifteen intents of the shortcut table. A new intent
    // has to be added to one of them by hand, since nothing here walks the enum.
    for (I i : {I::openSettings, I::openShortcuts, I::openHarmonyAnalysis, I::openArrangementCheck, I::openReverb})
        EXPECT_TRUE(needsFreeWindow(i)) << static_cast<int>(i);
    for (I i : {I::newSong, I::openSong, I::saveSong, I::saveSongAs, I::togglePlay, I::toggleRecord, I::toggleLoop,
                I::naechsterTab, I::vorigerTab, I::tabSchliessen})
        EXPECT_FALSE(needsFreeWindow(i)) << static_cast<int>(i);
}

TEST(WindowKeys, WorkspaceZoomKeys)
{
    struct Row {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<WorkspaceIntent> intent;
    };
    using W = WorkspaceIntent;
    // Unlike the window shortcuts, zooming in tolerates an extra Shift, since some layouts need it
    // to type the plus sign; Control stays required and an added Alt rules the match out.
    const Row rows[] = {
        // "+" on its own key (German), over "=" with Shift (US), on the number pad; "=" itself.
        {Qt::Key_Equal, C, W::zoomIn},         {Qt::Key_Plus, C | K, W::zoomIn},   {Qt::Key_Plus, C, W::zoomIn},
        {Qt::Key_Plus, C | S, W::zoomIn},      {Qt::Key_Equal, C | S, W::zoomIn},  {Qt::Key_Plus, S, std::nullopt},
        {Qt::Key_Plus, C | A, std::nullopt},
        {Qt::Key_Minus, C, W::zoomOut},        {Qt::Key_Minus, C | K, W::zoomOut}, {Qt::Key_0, C, W::zoomReset},
        {Qt::Key_1, C, W::fitWidth},           {Qt::Key_Minus, N, std::nullopt},
        {Qt::Key_0, C | A, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(workspaceIntentFor(r.key, r.mods), r.intent) << r.key << " " << r.mods.toInt();
}

TEST(WindowKeys, KeyboardStateFollowsModifierKeysAndTheModifiersOfOtherKeys)
{
    KeyboardState k;
    // The modifiers passed are those after the event: a modifier's own press includes its flag,
    // and the release of Alt further down omits it.
    k.observe({Qt::Key_Control, KeyKind::down, C});
    EXPECT_FALSE(k.diatonicPeek());
    k.observe({Qt::Key_Shift, KeyKind::down, C | S});
    EXPECT_TRUE(k.diatonicPeek());
    k.observe({Qt::Key_Alt, KeyKind::down, C | S | A});
    // The extra Alt suspends the peek that Control with Shift turned on; its release restores it.
    EXPECT_FALSE(k.diatonicPeek());
    k.observe({Qt::Key_Alt, KeyKind::up, C | S});
    EXPECT_TRUE(k.diatonicPeek());
    // Another key reported without modifiers: Control and Shift went up unseen.
    k.observe({Qt::Key_A, KeyKind::down, N});
    EXPECT_FALSE(k.control());
    EXPECT_FALSE(k.shift());
    EXPECT_TRUE(k.isDown(Qt::Key_A));
    // And a modifier reported with a key but never seen going down is taken as held.
    k.observe({Qt::Key_B, KeyKind::down, M});
    EXPECT_TRUE(k.meta());
    // Meta is still reported here and missing from the next event, which therefore releases both
    // Key_B and meta and leaves nothing held.
    k.observe({Qt::Key_A, KeyKind::up, M});
    k.observe({Qt::Key_B, KeyKind::up, N});
    EXPECT_TRUE(k.leer());
}

}  // namespace window_keys_test
