/*
 * Keeps a register of window places by help-area id and finds the help page for each. Areas are
 * held as raw pointers that are not owned, so a place must be unregistered before it is destroyed.
 * Rectangles are not stored: framedRects() asks the areas for them on each call, and
 * dropTargetAt() picks from that list. The id of the chosen target can then be turned into a help
 * node id by helpTargetFor(), first by the exact table and then by the zone.
 */
#include "shell/help/help_mode.h"

#include <algorithm>
#include <utility>

namespace {

// Serves both tables below; in the zone table areaId holds only the part before the first dot.
// Both pointers refer to string literals, which last for the whole run.
struct HelpTargetRow {
    const char16_t* areaId;
    const char16_t* nodeId;
};

// Which page of the help explains which area. The node ids are those of the German help file; the
// other languages' files carry them as explicit ids.
constexpr HelpTargetRow kHelpTargets[] = {
    {u"tt.play", u"noten/abspielen"},
    {u"tt.loop", u"top-toolbar/loop"},
    {u"tt.repeat", u"top-toolbar/arr."},
    {u"tt.midi", u"top-toolbar/midi-input"},
    {u"tt.instrument", u"top-toolbar/instrument"},
    {u"tt.autochord", u"top-toolbar/akkord-audio"},
    {u"tt.undo", u"top-toolbar/undo-redo"},
    {u"tt.mode", u"top-toolbar/globale-darstellung"},
    {u"tt.barsperline", u"top-toolbar/takte-zeile"},
    {u"tt.raster", u"top-toolbar/raster"},
    {u"tt.zoom", u"top-toolbar/zoom"},
    {u"tt.tempo", u"top-toolbar/tempo"},
    {u"tt.pdf", u"top-toolbar/pdf"},
    {u"st.lyrics", u"song-toolbar/lyrics"},
    {u"st.noten", u"song-toolbar/noten"},
    {u"st.kompass", u"song-toolbar/kompass"},
    {u"st.wdh", u"song-toolbar/wdh."},
    {u"st.section", u"song-toolbar/abschnitt-label"},
    {u"st.volta", u"song-toolbar/volta"},
    {u"st.dacapo", u"song-toolbar/d.c."},
    {u"st.segno", u"song-toolbar/segno"},
    {u"st.coda", u"song-toolbar/coda"},
    {u"st.strich", u"song-toolbar/strich"},
    {u"st.timesig", u"song-toolbar/taktart"},
    {u"st.scissors", u"song-toolbar/schere"},
    {u"st.text", u"song-toolbar/text"},
    {u"dialog.harmony", u"menü/tools/harmonie-analyse"},
    {u"dialog.key", u"song-header/tonart"},
    {u"dialog.harmony.bars", u"menü/tools/harmonie-analyse/welche-takte-analysiert-werden"},
    {u"sheet", u"einführung"},
    {u"sheet.balken", u"akkord/balken"},
    {u"sheet.notensystem", u"noten/notendarstellung-und-notensystem"},
    {u"sheet.headbar", u"song-header"},
    {u"sheet.linebreaks", u"grundidee-und-bearbeitung/zeilenumbrüche"},
};

// Fallback for ids without a row of their own. "menu" and "dialog" have no entry, so such an id
// gets a page only through the exact table.
constexpr HelpTargetRow kZoneTargets[] = {
    {u"tt", u"top-toolbar"},
    {u"st", u"song-toolbar"},
    {u"sheet", u"grundidee-und-bearbeitung"},
};

bool isSheetPart(const QString& id)
{
    // The dot matters: the "sheet" area itself is no part and is not cut to the clip, which is
    // taken from its own rectangles.
    return id.startsWith(QLatin1String("sheet."));
}

double rectArea(const QRectF& r)
{
    return r.width() * r.height();
}

} // namespace

void HelpController::registerArea(const QString& id, HelpArea* area)
{
    // The first registration of an id creates its list. A repeated pointer is ignored, so a place
    // is not framed twice.
    std::vector<HelpArea*>& list = areas_[id];
    if (std::find(list.begin(), list.end(), area) == list.end())
        list.push_back(area);
}

void HelpController::unregisterArea(const QString& id, HelpArea* area)
{
    const auto it = areas_.find(id);
    if (it == areas_.end())
        return;
    std::erase(it->second, area);
}

std::vector<HelpArea*> HelpController::areasFor(const QString& id) const
{
    const auto it = areas_.find(id);
    // Hands out a copy of the list, so a later change to the register does not disturb a caller's
    // loop; the areas pointed to must still exist.
    return it == areas_.end() ? std::vector<HelpArea*>{} : it->second;
}

std::vector<QString> HelpController::ids() const
{
    std::vector<QString> out;
    out.reserve(areas_.size());
    for (const auto& [id, list] : areas_)
        out.push_back(id);
    return out;
}

void HelpController::registerIcon(const QString& id, HelpIcon icon)
{
    icons_[id] = std::move(icon);
}

std::optional<QRectF> HelpController::sheetClip() const
{
    for (const HelpArea* area : areasFor(QStringLiteral("sheet"))) {
        for (const QRectF& r : area->visibleRects()) {
            if (!r.isEmpty())
                return r;
        }
    }
    return std::nullopt;
}

std::vector<HelpDropTarget> HelpController::framedRects() const
{
    const std::optional<QRectF> clip = sheetClip();
    std::vector<HelpDropTarget> out;
    for (const auto& [id, list] : areas_) {
        const bool sheetPart = isSheetPart(id);
        // While no sheet area is visible, its parts are left out as a whole; tool-bar regions go
        // on as usual.
        if (sheetPart && !clip)
            continue;
        for (const HelpArea* area : list) {
            if (!area->takesHelpDrops())
                continue;
            for (QRectF r : area->visibleRects()) {
                if (sheetPart)
                    r = r.intersected(*clip);
                // A part scrolled fully out of the clip has an empty intersection and is dropped.
                // One from y 480 to 540 under a clip ending at 500 is kept as 480 to 500.
                if (!r.isEmpty())
                    out.push_back(HelpDropTarget{id, r});
            }
        }
    }
    return out;
}

std::optional<HelpDropTarget> HelpController::dropTargetAt(QPointF windowPos) const
{
    std::optional<HelpDropTarget> best;
    for (HelpDropTarget& candidate : framedRects()) {
        if (!candidate.rect.contains(windowPos))
            continue;
        // A 40 × 30 region (1200) inside a 400 × 30 group (12000) wins. With equal areas the
        // earlier one stays, by id order and then by order of registration.
        if (!best || rectArea(candidate.rect) < rectArea(best->rect))
            best = std::move(candidate);
    }
    return best;
}

std::optional<QString> helpTargetFor(const QString& areaId)
{
    // An exact row comes first: "sheet" gives "einführung", while a "sheet." id without a row
    // gives the zone's "grundidee-und-bearbeitung". Likewise an unlisted "tt." id ends at
    // "top-toolbar".
    for (const HelpTargetRow& row : kHelpTargets) {
        if (areaId == QStringView(row.areaId))
            return QString::fromUtf16(row.nodeId);
    }
    const QString zone = areaId.section(u'.', 0, 0);
    for (const HelpTargetRow& row : kZoneTargets) {
        if (zone == QStringView(row.areaId))
            return QString::fromUtf16(row.nodeId);
    }
    return std::nullopt;
}

const std::vector<QString>& helpAreaTableIds()
{
    // Built on the first call and kept, so the returned reference stays valid for the run.
    static const std::vector<QString> ids = [] {
        std::vector<QString> out;
        for (const HelpTargetRow& row : kHelpTargets)
            out.push_back(QString::fromUtf16(row.areaId));
        return out;
    }();
    return ids;
}
