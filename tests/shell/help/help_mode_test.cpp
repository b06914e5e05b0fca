#include "shell/help/help_mode.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace help_mode_test {

using namespace Qt::StringLiterals;

struct Place : HelpArea {
    explicit Place(std::vector<QRectF> r = {}, bool drops = true) : rects(std::move(r)), drops(drops) {}
    std::vector<QRectF> visibleRects() const override { return rects; }
    bool takesHelpDrops() const override { return drops; }
    std::vector<QRectF> rects;
    bool drops;
};

TEST(HelpController, TheRegistryKeepsRegistrationOrderWithoutNotifying)
{
    HelpController help;
    int notified = 0;
    QObject::connect(&help, &Observable::changed, [&] { ++notified; });
    Place zoom, tempo, other;
    EXPECT_TRUE(help.areasFor(u"tt.zoom"_s).empty());

    help.registerArea(u"tt.tempo"_s, &tempo);
    help.registerArea(u"tt.zoom"_s, &zoom);
    help.registerArea(u"tt.tempo"_s, &other);
    // Registering again keeps the place.
    help.registerArea(u"tt.tempo"_s, &tempo);
    EXPECT_EQ(help.areasFor(u"tt.tempo"_s), (std::vector<HelpArea*>{&tempo, &other}));

    // A region whose id changes from tt.zoom to tt.tempo is found under the new id only, last.
    help.unregisterArea(u"tt.zoom"_s, &zoom);
    help.registerArea(u"tt.tempo"_s, &zoom);
    EXPECT_TRUE(help.areasFor(u"tt.zoom"_s).empty());
    EXPECT_EQ(help.areasFor(u"tt.tempo"_s), (std::vector<HelpArea*>{&tempo, &other, &zoom}));

    // The last one gone leaves an empty list; an unknown id is no fault.
    help.unregisterArea(u"tt.tempo"_s, &tempo);
    help.unregisterArea(u"tt.tempo"_s, &other);
    help.unregisterArea(u"tt.tempo"_s, &zoom);
    help.unregisterArea(u"nie"_s, &zoom);
    EXPECT_TRUE(help.areasFor(u"tt.tempo"_s).empty());
    EXPECT_EQ(help.ids(), (std::vector<QString>{u"tt.tempo"_s, u"tt.zoom"_s}));
    EXPECT_EQ(notified, 0);
}

TEST(HelpController, TheMarkerDropsOnTheInnermostRegion)
{
    HelpController help;
    // The sheet area of the window and, inside it, one bar's chord zone (wholly visible) and note
    // zone (half scrolled out at the bottom); a tool bar group outside.
    Place sheet({QRectF(100, 100, 600, 400)});
    Place chords({QRectF(150, 150, 200, 40), QRectF(360, 150, 200, 40)});
    Place notes({QRectF(150, 460, 200, 100)});
    Place zoom({QRectF(400, 10, 60, 30)});
    Place menu({QRectF(10, 0, 50, 20)}, false);
    help.registerArea(u"sheet"_s, &sheet);
    help.registerArea(u"sheet.balken"_s, &chords);
    help.registerArea(u"sheet.notensystem"_s, &notes);
    help.registerArea(u"tt.zoom"_s, &zoom);
    help.registerArea(u"menu.bar"_s, &menu);

    struct Row {
        QPointF at;
        std::optional<QString> id;
    };
    const Row rows[] = {
        {{160, 160}, u"sheet.balken"_s},     // a chord zone inside the sheet: the zone, not the sheet
        {{400, 170}, u"sheet.balken"_s},     // the second bar's chord zone
        {{355, 170}, u"sheet"_s},            // between the two zones
        {{160, 480}, u"sheet.notensystem"_s},
        {{160, 520}, std::nullopt},          // the note zone's part below the visible sheet
        {{420, 20}, u"tt.zoom"_s},
        {{20, 10}, std::nullopt},            // a tutorial mark takes no drop
        {{50, 50}, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<HelpDropTarget> t = help.dropTargetAt(row.at);
        EXPECT_EQ(t ? std::optional<QString>(t->id) : std::nullopt, row.id) << row.at.x() << "," << row.at.y();
    }
    // Framed as help mode shows them: the note zone cut at the sheet's edge, the mark not framed.
    bool sawNotes = false;
    for (const HelpDropTarget& t : help.framedRects()) {
        EXPECT_NE(t.id, u"menu.bar"_s);
        if (t.id == u"sheet.notensystem"_s) {
            EXPECT_EQ(t.rect, QRectF(150, 460, 200, 40));
            sawNotes = true;
        }
    }
    EXPECT_TRUE(sawNotes);

    // Without a visible sheet its parts are neither framed nor dropped on.
    sheet.rects.clear();
    EXPECT_FALSE(help.dropTargetAt({160, 160}));
    EXPECT_EQ(help.framedRects().size(), 1u);
}

TEST(HelpTargetFor, TableZonesAndNone)
{
    const std::pair<QString, std::optional<QString>> rows[] = {
        {u"tt.play"_s, u"noten/abspielen"_s},
        {u"tt.repeat"_s, u"top-toolbar/arr."_s},
        {u"tt.barsperline"_s, u"top-toolbar/takte-zeile"_s},
        {u"tt.tempo"_s, u"top-toolbar/tempo"_s},
        {u"tt"_s, u"top-toolbar"_s},
        {u"tt.unbekannt"_s, u"top-toolbar"_s},
        {u"st.wdh"_s, u"song-toolbar/wdh."_s},
        {u"st.dacapo"_s, u"song-toolbar/d.c."_s},
        {u"st.section"_s, u"song-toolbar/abschnitt-label"_s},
        {u"st"_s, u"song-toolbar"_s},
        {u"st.neu"_s, u"song-toolbar"_s},
        {u"sheet"_s, u"einführung"_s},
        {u"sheet.balken"_s, u"akkord/balken"_s},
        {u"sheet.notensystem"_s, u"noten/notendarstellung-und-notensystem"_s},
        {u"sheet.headbar"_s, u"song-header"_s},
        {u"sheet.linebreaks"_s, u"grundidee-und-bearbeitung/zeilenumbrüche"_s},
        {u"sheet.unbekannt"_s, u"grundidee-und-bearbeitung"_s},
        {u"dialog.key"_s, u"song-header/tonart"_s},
        {u"dialog.harmony"_s, u"menü/tools/harmonie-analyse"_s},
        {u"dialog.harmony.bars"_s, u"menü/tools/harmonie-analyse/welche-takte-analysiert-werden"_s},
        {u"menu.bar"_s, std::nullopt},
        {u"dialog.unbekannt"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"ttx.play"_s, std::nullopt},
        {u"TT.play"_s, std::nullopt},
    };
    for (const auto& [area, node] : rows)
        EXPECT_EQ(helpTargetFor(area), node) << area.toStdString();
    EXPECT_EQ(helpAreaTableIds().size(), 34u);
}

} // namespace help_mode_test
