/*
 * Checks how requests on a SongToolsBus are shared out between its two takers, the song toolbar
 * and the sheet page. A request stores one action and notifies; a listener then calls take() with
 * its own taker and gets either the action or nothing. A refused take must leave the action in
 * place, because the taker it belongs to may ask later.
 */
#include "shell/song_tools_bus.h"

#include <gtest/gtest.h>

#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_tools_bus_test {

TEST(SongToolsBus, EachOfTheTwoTakersTakesOnlyItsOwnActions)
{
    struct Row {
        SongToolAction action;
        SongToolTaker taker;
    };
    using A = SongToolAction;
    const auto bar = SongToolTaker::songToolbar;
    const auto sheet = SongToolTaker::sheetPage;
    const Row rows[] = {
        {A::noten, bar},   {A::wdh, bar},         {A::section, bar},         {A::volta, bar},
        {A::daCapo, bar},  {A::segno, bar},       {A::coda, bar},            {A::noChord, bar},
        {A::strich, bar},  {A::timeSig, bar},     {A::lyrics, sheet},        {A::scissors, sheet},
        {A::text, sheet},  {A::dotNote, sheet},   {A::cycleAccidental, sheet}, {A::noteEdit, sheet},
    };
    // Both orders of listening: neither taker may take the other's action, whoever hears it first.
    for (const bool toolbarFirst : {true, false}) {
        // A new bus for each order, since slots run in the order they were connected.
        SongToolsBus bus;
        std::vector<SongToolAction> byToolbar;
        std::vector<SongToolAction> bySheet;
        auto toolbar = [&] {
            if (auto a = bus.take(SongToolTaker::songToolbar))
                byToolbar.push_back(*a);
        };
        auto page = [&] {
            if (auto a = bus.take(SongToolTaker::sheetPage))
                bySheet.push_back(*a);
        };
        if (toolbarFirst) {
            QObject::connect(&bus, &Observable::changed, toolbar);
            QObject::connect(&bus, &Observable::changed, page);
        } else {
            QObject::connect(&bus, &Observable::changed, page);
            QObject::connect(&bus, &Observable::changed, toolbar);
        }
        for (const auto& row : rows) {
            byToolbar.clear();
            bySheet.clear();
            bus.request(row.action);
            // The lists hold what each listener got during request(), so the delivery has to be
            // synchronous for these checks to see it.
            const auto& mine = row.taker == bar ? byToolbar : bySheet;
            const auto& theirs = row.taker == bar ? bySheet : byToolbar;
            EXPECT_EQ(mine, std::vector<SongToolAction>{row.action}) << int(row.action) << toolbarFirst;
            EXPECT_TRUE(theirs.empty()) << int(row.action) << toolbarFirst;
            // A successful take empties the bus, so no action is handed out twice.
            EXPECT_EQ(bus.action(), std::nullopt) << int(row.action);
        }
    }
}

TEST(SongToolsBus, AnActionNobodyTakesStaysUntilTheNextRequestReplacesIt)
{
    SongToolsBus bus;
    bus.request(SongToolAction::scissors);
    EXPECT_EQ(bus.take(SongToolTaker::songToolbar), std::nullopt);
    EXPECT_EQ(bus.action(), SongToolAction::scissors);
    // The bus holds one action: wdh replaces the scissors still waiting, which no later take can
    // return.
    bus.request(SongToolAction::wdh);
    EXPECT_EQ(bus.take(SongToolTaker::sheetPage), std::nullopt);
    EXPECT_EQ(bus.take(SongToolTaker::songToolbar), SongToolAction::wdh);
}

}  // namespace song_tools_bus_test
