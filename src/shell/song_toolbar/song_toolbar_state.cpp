/*
 * Builds the song toolbar's column as plain data and carries out what its buttons, flyout rows and
 * letter keys ask for. buildColumn() reads the settings and the current tab's controllers and
 * returns items whose callbacks lead back into this object. Those callbacks either drive a mode
 * controller directly or put an action on the tab's tools bus. Changes in the settings or in the
 * watched controllers ask the view for a rebuild through a hook, so the column is never patched in
 * place. Row values are strings shared by the row builders and the result handlers, and both sides
 * must agree on them.
 */
#include "shell/song_toolbar/song_toolbar_state.h"

#include "i18n/qv_strings.h"
#include "model/note_input_keys.h"
#include "settings/app_settings.h"
#include "settings/app_settings_controller.h"
#include "shell/chord_notes_mode.h"
#include "shell/cut_mode_controller.h"
#include "shell/dialog_port.h"
#include "shell/dokument_tab.h"
#include "shell/marker_place_controller.h"
#include "shell/note_edit_mode_controller.h"
#include "shell/section_mode_controller.h"
#include "shell/song_info_bus.h"
#include "shell/text_tool_controller.h"
#include "shell/volta_mode_controller.h"

#include <array>

namespace {

// value identifies the row and comes back through handleNotenFlyoutResult(); beats counts a
// quarter note as 1. label is a member pointer, so the static table can stay the same while the
// text follows the QvStrings passed in.
struct StNoteValueRow {
    const char* value;
    double beats;
    StRowGlyph glyph;
    QString (QvStrings::*label)() const;
};

// The five note values, whole to sixteenth, in the order of a key map's durations.
const std::array<StNoteValueRow, 5>& stNoteValueRows()
{
    // All five beat values are exact in binary, which lets noteRows() compare them with == against
    // the active note value.
    static const std::array<StNoteValueRow, 5> rows = {{
        {"1/1", 4.0, StRowGlyph::whole, &QvStrings::noteWhole},
        {"1/2", 2.0, StRowGlyph::half, &QvStrings::noteHalf},
        {"1/4", 1.0, StRowGlyph::quarter, &QvStrings::noteQuarter},
        {"1/8", 0.5, StRowGlyph::eighth, &QvStrings::noteEighth},
        {"1/16", 0.25, StRowGlyph::sixteenth, &QvStrings::noteSixteenth},
    }};
    return rows;
}

// The grid rows: subdivisions per beat of the same five values.
constexpr std::array<double, 5> kStGridSubdivisions = {0.25, 0.5, 1.0, 2.0, 4.0};

// value is the row's identifier in the flyout, and jumpKindOf() turns it back into kind.
struct StJumpRow {
    const char* value;
    const char* label;  // the same in every language; none: the localised "Fine"
    MarkerKind kind;
};

// The order is the order on screen, and jumpRows() puts its dividers after "dc-coda" and
// "ds-coda", so these two have to stay last in their families.
constexpr std::array<StJumpRow, 8> kStJumpRows = {{
    {"dc", "D.C.", MarkerKind::daCapo},
    {"dc-fine", "D.C. al Fine", MarkerKind::daCapoFine},
    {"dc-coda", "D.C. al Coda", MarkerKind::daCapoCoda},
    {"ds", "D.S.", MarkerKind::dalSegno},
    {"ds-fine", "D.S. al Fine", MarkerKind::dalSegnoFine},
    {"ds-coda", "D.S. al Coda", MarkerKind::dalSegnoCoda},
    {"to-coda", "To Coda", MarkerKind::toCoda},
    {"fine", nullptr, MarkerKind::fine},
}};

// Fills the fields that the note and grid rows share, with a fixed height of 24. The jump and
// bar-line rows are built without it.
StFlyoutRow stRow(QString value, QString label, std::optional<QString> shortcut, StRowGlyph glyph, bool checked)
{
    StFlyoutRow r;
    r.value = std::move(value);
    r.label = std::move(label);
    r.shortcut = std::move(shortcut);
    r.glyph = glyph;
    r.height = 24.0;
    r.checked = checked;
    return r;
}

// None when the user has switched shortcut hints off. Hovering plays no part here, unlike for the
// letters on the column's buttons.
std::optional<QString> stHint(const AppSettings& settings, QString text)
{
    return settings.showShortcutHints ? std::optional<QString>(std::move(text)) : std::nullopt;
}

} // namespace

// The result holds the addresses of the tab's members, so the tab must stay alive for as long as
// the toolbar state uses them.
SongToolbarTab SongToolbarTab::of(DokumentTab& tab)
{
    SongToolbarTab t;
    t.voltaModeController = &tab.voltaModeController;
    t.sectionModeController = &tab.sectionModeController;
    t.textToolController = &tab.textToolController;
    t.noteEditModeController = &tab.noteEditModeController;
    t.chordNotesMode = &tab.chordNotesMode;
    t.markerPlaceController = &tab.markerPlaceController;
    t.cutModeController = &tab.cutModeController;
    t.songToolsBus = &tab.songToolsBus;
    t.songInfoBus = &tab.songInfoBus;
    t.printModeController = &tab.printModeController;
    return t;
}

// The settings connection is kept apart from tabListeners_, because setTab() drops those at each
// change of tab while this one has to last until dispose().
QvSongToolbarState::QvSongToolbarState(SongToolbarShared shared, Hooks hooks)
    : shared_(std::move(shared)), hooks_(std::move(hooks))
{
    // Every change of the settings (the language, the hints, the note values, the display mode)
    // shows in the column.
    if (shared_.settings)
        settingsListener_ = connect(shared_.settings, &Observable::changed, this, [this] { rebuildIfMounted(); });
}

QvSongToolbarState::~QvSongToolbarState()
{
    dispose();
}

// May run twice, once by an explicit call and again from the destructor: the second run finds no
// tab listeners left. disposed_ makes a later setTab() return early, so nothing is connected
// again.
void QvSongToolbarState::dispose()
{
    disposed_ = true;
    for (const QMetaObject::Connection& c : tabListeners_)
        disconnect(c);
    tabListeners_.clear();
    disconnect(settingsListener_);
}

void QvSongToolbarState::setTab(const SongToolbarTab& tab)
{
    // The same tab again keeps its connections and causes no rebuild.
    if (disposed_ || tab == tab_)
        return;
    // The old connections go first. Otherwise the previous tab's changes would keep rebuilding the
    // column, and its tools bus would call onToolsBusChanged(), which reads the new tab's bus.
    for (const QMetaObject::Connection& c : tabListeners_)
        disconnect(c);
    tabListeners_.clear();
    tab_ = tab;
    // The controllers whose state the column shows, plus the song info bus. The print-mode
    // controller is not among them, since it is only handed on to the settings dialog.
    const Observable* watched[] = {tab_.voltaModeController, tab_.sectionModeController, tab_.textToolController,
                                   tab_.noteEditModeController, tab_.chordNotesMode,     tab_.markerPlaceController,
                                   tab_.cutModeController,      tab_.songInfoBus};
    for (const Observable* o : watched) {
        if (o)
            tabListeners_.push_back(connect(o, &Observable::changed, this, [this] { rebuildIfMounted(); }));
    }
    // This bus carries commands and not a state to draw, so its changes go to a handler that takes
    // the action instead of to a rebuild.
    if (tab_.songToolsBus)
        tabListeners_.push_back(connect(tab_.songToolsBus, &Observable::changed, this, [this] { onToolsBusChanged(); }));
    // The buttons show the new tab's modes.
    rebuildIfMounted();
}

void QvSongToolbarState::rebuildIfMounted()
{
    // Nothing is remembered when the toolbar is not mounted; buildColumn() reads the current state
    // whenever it runs.
    if (mounted() && hooks_.rebuild)
        hooks_.rebuild();
}

void QvSongToolbarState::setHovering(bool hovering)
{
    // Hovering only decides whether the buttons show their letters, so a repeated event with the
    // same value needs no rebuild.
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    rebuildIfMounted();
}

// ---- one tool at a time ----

void QvSongToolbarState::cancelAllTools()
{
    // Any of the controllers may be absent. The section tool ends with complete(), the marker tool
    // with deactivate() and the others with cancel(). Chord-notes mode and an open section popup
    // are left as they are.
    if (tab_.voltaModeController)
        tab_.voltaModeController->cancel();
    if (tab_.sectionModeController)
        tab_.sectionModeController->complete();
    if (tab_.textToolController)
        tab_.textToolController->cancel();
    if (tab_.markerPlaceController)
        tab_.markerPlaceController->deactivate();
    if (tab_.noteEditModeController)
        tab_.noteEditModeController->cancel();
    if (tab_.cutModeController)
        tab_.cutModeController->cancel();
}

void QvSongToolbarState::activateMarker(MarkerKind kind)
{
    // Cancelling has to come first: it deactivates the marker controller too, so in the other
    // order it would end the marker just started.
    cancelAllTools();
    if (tab_.markerPlaceController)
        tab_.markerPlaceController->activate(kind);
}

bool QvSongToolbarState::markerPending(MarkerKind kind) const
{
    const MarkerPlaceController* m = tab_.markerPlaceController;
    // The kind counts only while the controller is placing; in another state kind() alone says
    // nothing about a pending marker.
    return m && m->state() == MarkerPlaceState::placing && m->kind() == kind;
}

void QvSongToolbarState::toggleMarker(MarkerKind kind)
{
    // A true result implies that the controller exists, so the next line needs no null check. With
    // segno pending, segno again ends it, while coda takes its place.
    if (markerPending(kind))
        tab_.markerPlaceController->deactivate();
    else
        activateMarker(kind);
}

void QvSongToolbarState::toggleVoltaMode()
{
    VoltaModeController* volta = tab_.voltaModeController;
    if (!volta)
        return;
    // Any state but idle counts as on. The other tools are cancelled only when volta is switched
    // on; switching it off touches volta alone.
    if (volta->state() == VoltaModeState::idle) {
        cancelAllTools();
        volta->activate();
    } else {
        volta->cancel();
    }
}

// Serves both the letter key and the button. It alternates between the two repeat signs and never
// ends the placement, so another tool or a cancel has to do that.
void QvSongToolbarState::handleWdhShortcut()
{
    MarkerPlaceController* m = tab_.markerPlaceController;
    if (!m)
        return;
    // A pending repeat sign turns into the other one, and nothing else is touched.
    if (markerPending(MarkerKind::wdhStart)) {
        m->activate(MarkerKind::wdhEnd);
        return;
    }
    if (markerPending(MarkerKind::wdhEnd)) {
        m->activate(MarkerKind::wdhStart);
        return;
    }
    // With neither sign pending, the choice is the opposite of the last one: after wdhStart comes
    // wdhEnd, otherwise wdhStart. The argument is worked out before activateMarker() cancels the
    // tools.
    activateMarker(m->lastRepeatKind() == MarkerKind::wdhStart ? MarkerKind::wdhEnd : MarkerKind::wdhStart);
}

void QvSongToolbarState::request(SongToolAction action)
{
    // Without a tab bus the action is dropped.
    if (tab_.songToolsBus)
        tab_.songToolsBus->request(action);
}

void QvSongToolbarState::handleNotenFlyoutResult(const std::optional<QString>& value)
{
    // None means the flyout closed without a choice. Values come from noteRows() and rasterRows(),
    // which share this one handler.
    if (!value)
        return;
    const QString& v = *value;
    if (v == QLatin1String("change-shortcuts")) {
        if (shared_.dialogs)
            shared_.dialogs->showSettingsDialog(tab_.songInfoBus, tab_.printModeController, shared_.midi);
        return;
    }
    // The prefix tells a grid row from the note row of the same name. "grid:1/8" leaves "1/8"
    // after its five leading characters, which is index 3 and sets 2.0 subdivisions per beat;
    // plain "1/8" falls through to the note values below.
    if (v.startsWith(QLatin1String("grid:"))) {
        const QString rest = v.mid(5);
        for (std::size_t i = 0; i < stNoteValueRows().size(); ++i) {
            if (rest == QLatin1String(stNoteValueRows()[i].value) && shared_.settings)
                shared_.settings->setSubdivisionsPerBeat(kStGridSubdivisions[i]);
        }
        return;
    }
    // The tie row changes no note: it shows a hint on how ties are entered, in the language set at
    // that moment.
    if (v == QLatin1String("tie")) {
        if (shared_.showMessage && shared_.settings)
            shared_.showMessage(QvStrings(shared_.settings->settings().language).tieDiscoveryHint(), kTieHintDuration);
        return;
    }
    if (v == QLatin1String("dot")) {
        request(SongToolAction::dotNote);
        return;
    }
    if (v == QLatin1String("accidental")) {
        request(SongToolAction::cycleAccidental);
        return;
    }
    // The same toggle as the letter action, so both ways in behave alike.
    if (v == QLatin1String("nc")) {
        toggleMarker(MarkerKind::noChord);
        return;
    }
    if (v == QLatin1String("tuplet")) {
        // Switches between triplet and none: 3 becomes 1, and any other ratio becomes 3.
        if (shared_.settings)
            shared_.settings->setActiveTupletRatio(shared_.settings->settings().activeTupletRatio == 3 ? 1 : 3);
        return;
    }
    // What is left is a plain note value: "1/2" sets 2.0 beats. A value that matches no row
    // changes nothing.
    for (const StNoteValueRow& row : stNoteValueRows()) {
        if (v == QLatin1String(row.value) && shared_.settings)
            shared_.settings->setActiveNote(row.beats);
    }
}

// ---- the section label popup ----

void QvSongToolbarState::useSectionTool()
{
    // One press does one of three things: it closes an open popup, ends a running placement, or
    // cancels the other tools and opens the popup.
    if (closeSectionPopup_) {
        // The popup closes without a value; its end clears the function.
        const std::function<void()> close = closeSectionPopup_;
        close();
        return;
    }
    if (tab_.sectionModeController && tab_.sectionModeController->state() == SectionModeState::placing) {
        tab_.sectionModeController->complete();
        return;
    }
    cancelAllTools();
    if (hooks_.openSectionPopup)
        hooks_.openSectionPopup();
}

void QvSongToolbarState::sectionPopupOpened(std::function<void()> close)
{
    // A stored function is also the sign that the popup is open, which useSectionTool() tests. It
    // must be set before the rebuild so that the button shows as active.
    closeSectionPopup_ = std::move(close);
    rebuildIfMounted();
}

void QvSongToolbarState::sectionPopupClosed(const std::optional<QString>& chosen)
{
    // Cleared before the rebuild, so the column no longer counts the popup as open, and before
    // activate(), so the next press finds the placement and not a stale popup.
    closeSectionPopup_ = nullptr;
    rebuildIfMounted();
    // The controller trims the label again and ignores a blank one.
    if (chosen && tab_.sectionModeController)
        tab_.sectionModeController->activate(*chosen);
}

std::optional<QString> QvSongToolbarState::customLabel(const QString& text)
{
    // "  Intro " gives "Intro"; blanks alone give none, the same answer as no label.
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// ---- letter keys ----

void QvSongToolbarState::onToolsBusChanged()
{
    SongToolsBus* bus = tab_.songToolsBus;
    // Not on screen: the action stays for when the bar is.
    if (!bus || !mounted())
        return;
    // Taken only after the mounted check, since an action taken off the bus can no longer wait
    // there.
    const std::optional<SongToolAction> action = bus->take(SongToolTaker::songToolbar);
    if (!action)
        return;
    switch (*action) {
    case SongToolAction::noten:
        // As with a click, where beforeOpen does it, a running tool ends before the list opens.
        cancelAllTools();
        if (hooks_.openFlyoutFromShortcut)
            hooks_.openFlyoutFromShortcut(StTool::noten);
        return;
    case SongToolAction::wdh: handleWdhShortcut(); return;
    case SongToolAction::section:
        // A missing hook counts as no button. The action has already left the bus by now, so the
        // key press then has no effect.
        if (hooks_.sectionButtonBuilt && hooks_.sectionButtonBuilt())
            useSectionTool();
        return;
    case SongToolAction::volta: toggleVoltaMode(); return;
    case SongToolAction::daCapo:
        cancelAllTools();
        if (hooks_.openFlyoutFromShortcut)
            hooks_.openFlyoutFromShortcut(StTool::daCapo);
        return;
    case SongToolAction::segno: toggleMarker(MarkerKind::segno); return;
    case SongToolAction::coda: toggleMarker(MarkerKind::coda); return;
    case SongToolAction::noChord: toggleMarker(MarkerKind::noChord); return;
    case SongToolAction::strich:
        cancelAllTools();
        if (hooks_.openFlyoutFromShortcut)
            hooks_.openFlyoutFromShortcut(StTool::strich);
        return;
    case SongToolAction::timeSig: toggleMarker(MarkerKind::timeSig); return;
    // Actions such as lyrics, noteEdit, scissors and text, which the buttons here put on the bus,
    // have no case and are not carried out by this class.
    default: return;
    }
}

// ---- the column ----

std::vector<StFlyoutRow> QvSongToolbarState::noteRows(const AppSettings& settings, const QvStrings& s) const
{
    const NoteInputKeymap& keys = keymap(settings.noteInputScheme);
    std::vector<StFlyoutRow> rows;
    // The index ties the table to the key map's durations, so both must keep the same order. An
    // active value of 0.5 checks "1/8"; a value outside the table checks none of the five.
    for (std::size_t i = 0; i < stNoteValueRows().size(); ++i) {
        const StNoteValueRow& n = stNoteValueRows()[i];
        rows.push_back(stRow(QString::fromLatin1(n.value), (s.*n.label)(),
                             stHint(settings, keyLabel(keys.durations[i].key)), n.glyph,
                             settings.activeNoteValue == n.beats));
    }
    // The check mark uses the same test for 3 as the toggle in handleNotenFlyoutResult().
    rows.push_back(stRow(QStringLiteral("tuplet"), s.noteTuplet(),
                         stHint(settings, noteKeyLabel(keys.tuplet, s.cmdPrefix())), StRowGlyph::tuplet,
                         settings.activeTupletRatio == 3));
    // Dot and accidental are single commands and not modes, so they are never checked. Their hints
    // are fixed texts and do not follow the key map.
    rows.push_back(stRow(QStringLiteral("dot"), s.noteDotted(), stHint(settings, QStringLiteral(".")),
                         StRowGlyph::dotted, false));
    rows.push_back(stRow(QStringLiteral("accidental"), s.noteAccidentalOverride(),
                         stHint(settings, QStringLiteral("#")), StRowGlyph::sharp, false));
    rows.push_back(StFlyoutRow::makeDivider());
    rows.push_back(stRow(QStringLiteral("tie"), s.noteTie(), stHint(settings, s.noteTieShortcut()), StRowGlyph::tie,
                         false));
    rows.push_back(StFlyoutRow::makeDivider());
    // Checked while the marker waits to be placed, not because of anything already in the song.
    rows.push_back(stRow(QStringLiteral("nc"), s.noteNoChord(), stHint(settings, QStringLiteral("nc")),
                         StRowGlyph::none, markerPending(MarkerKind::noChord)));
    rows.push_back(StFlyoutRow::makeDivider());
    StFlyoutRow change = stRow(QStringLiteral("change-shortcuts"), s.noteChangeShortcuts(), std::nullopt,
                               StRowGlyph::none, false);
    // Greyed, and saying why, while the window has no settings dialog.
    if (!shared_.dialogs || !shared_.dialogs->offers(WindowDialog::settings)) {
        change.enabled = false;
        change.tooltip = s.menuEntryNotYet();
    }
    rows.push_back(change);
    return rows;
}

std::vector<StFlyoutRow> QvSongToolbarState::rasterRows(const AppSettings& settings, const QvStrings& s)
{
    const NoteInputKeymap& keys = keymap(settings.noteInputScheme);
    std::vector<StFlyoutRow> rows;
    for (std::size_t i = 0; i < stNoteValueRows().size(); ++i) {
        const QString value = QString::fromLatin1(stNoteValueRows()[i].value);
        // The value carries the prefix that the handler looks for, while the label stays bare. The
        // hint is the note value's own key with shift, and a setting of 2.0 subdivisions checks
        // "1/8".
        rows.push_back(stRow(QStringLiteral("grid:") + value, value,
                             stHint(settings, s.shiftPrefix() + keyLabel(keys.durations[i].key)), StRowGlyph::none,
                             settings.subdivisionsPerBeat == kStGridSubdivisions[i]));
    }
    return rows;
}

std::vector<StFlyoutRow> QvSongToolbarState::jumpRows(const QvStrings& s)
{
    std::vector<StFlyoutRow> rows;
    for (const StJumpRow& j : kStJumpRows) {
        StFlyoutRow r;
        r.value = QString::fromLatin1(j.value);
        r.label = j.label ? QString::fromUtf8(j.label) : s.dcFine();
        // Copied and not moved, because r.value is read again just below.
        rows.push_back(r);
        // A divider after each family: the D.C.s, the D.S.s, then To Coda and Fine.
        if (r.value == QLatin1String("dc-coda") || r.value == QLatin1String("ds-coda"))
            rows.push_back(StFlyoutRow::makeDivider());
    }
    return rows;
}

std::vector<StFlyoutRow> QvSongToolbarState::strichRows(const QvStrings& s)
{
    // The two values must match those in strichKindOf(). These rows are 36 high against 24 for the
    // note rows.
    StFlyoutRow dbl;
    dbl.value = QStringLiteral("double");
    dbl.label = s.strichDouble();
    dbl.glyph = StRowGlyph::doubleBar;
    dbl.height = 36.0;
    StFlyoutRow fin;
    fin.value = QStringLiteral("final");
    fin.label = s.strichFinal();
    fin.glyph = StRowGlyph::finalBar;
    fin.height = 36.0;
    return {dbl, fin};
}

std::optional<MarkerKind> QvSongToolbarState::jumpKindOf(const QString& value)
{
    // Reads the same table that jumpRows() builds from, so a new jump needs only a new table
    // entry. An unknown value gives none, and the caller then does nothing.
    for (const StJumpRow& j : kStJumpRows) {
        if (value == QLatin1String(j.value))
            return j.kind;
    }
    return std::nullopt;
}

std::optional<MarkerKind> QvSongToolbarState::strichKindOf(const QString& value)
{
    if (value == QLatin1String("double"))
        return MarkerKind::strichDouble;
    if (value == QLatin1String("final"))
        return MarkerKind::strichFinal;
    return std::nullopt;
}

// The callbacks in the returned items capture this, so the items must not be used after the
// toolbar state is gone. settings and s are read only while the column is built.
std::vector<StItem> QvSongToolbarState::buildColumn(const AppSettings& settings, const QvStrings& s)
{
    // Chord-notes mode greys out the two note-entry tools, noten and kompass; the other tools do
    // not depend on it.
    const bool chordNotes = tab_.chordNotesMode && tab_.chordNotesMode->get();
    const bool modeB = settings.globalModus == SongModus::modeB;
    // The letters need both the pointer over the column and the hints setting.
    const bool hints = hovering_ && settings.showShortcutHints;

    // Capturing by reference is fine here because this helper is called only within this function.
    // The callbacks stored in the items live longer and capture nothing but this.
    const auto tool = [&](StTool t, const char* helpId, const char* letter, QString label, QString tooltip) {
        StItem i;
        i.tool = t;
        i.helpId = QString::fromLatin1(helpId);
        i.letter = QString::fromLatin1(letter);
        i.label = std::move(label);
        i.tooltip = std::move(tooltip);
        i.showLetter = hints;
        return i;
    };
    const auto flyout = [this](std::vector<StFlyoutRow> rows, std::function<void(const QString&)> onResult) {
        StFlyout f;
        f.left = std::move(rows);
        f.onResult = std::move(onResult);
        // Runs before a choice is made, so opening a flyout ends the current tool even if the user
        // then picks nothing.
        f.beforeOpen = [this] { cancelAllTools(); };
        return f;
    };

    std::vector<StItem> column;

    StItem lyrics = tool(StTool::lyrics, "st.lyrics", "l", s.stLyrics(), s.tooltipLyrics());
    // The lyrics editor is the sheet's: until the window has it, the tool stays greyed and says so.
    if (shared_.dialogs && shared_.dialogs->offers(WindowDialog::lyricsEditor)) {
        lyrics.onTap = [this] { request(SongToolAction::lyrics); };
    } else {
        lyrics.disabled = true;
        lyrics.tooltip = s.menuEntryNotYet();
    }
    column.push_back(lyrics);
    column.push_back(StItem::makeSeparator());

    StItem noten = tool(StTool::noten, "st.noten", "n", s.stNoten(), s.tooltipNoten());
    noten.disabled = chordNotes;
    // Both columns of this flyout report to the one handler. The flyout is attached even while the
    // tool is disabled.
    noten.flyout = flyout(noteRows(settings, s), [this](const QString& v) { handleNotenFlyoutResult(v); });
    noten.flyout->right = rasterRows(settings, s);
    noten.flyout->headerLeft = s.notenPopupColumnNote();
    noten.flyout->headerRight = s.notenPopupColumnRaster();
    column.push_back(noten);

    // Disabled outside mode B, where the tooltip gives the reason, and also during chord-notes
    // mode.
    StItem kompass = tool(StTool::kompass, "st.kompass", "k", s.stNoteEdit(),
                          modeB ? s.tooltipNoteEdit() : s.noteEditModeNeedsModeB());
    kompass.active = tab_.noteEditModeController && tab_.noteEditModeController->active();
    kompass.disabled = !modeB || chordNotes;
    // The tap only asks through the bus; whether the button looks active comes from the controller
    // at the next rebuild.
    kompass.onTap = [this] { request(SongToolAction::noteEdit); };
    column.push_back(kompass);
    column.push_back(StItem::makeSeparator());

    StItem wdh = tool(StTool::wdh, "st.wdh", "r", s.stWdh(), s.tooltipWdh());
    // One button stands for both repeat signs, so either pending kind lights it.
    wdh.active = markerPending(MarkerKind::wdhStart) || markerPending(MarkerKind::wdhEnd);
    wdh.onTap = [this] { handleWdhShortcut(); };
    column.push_back(wdh);

    StItem section = tool(StTool::section, "st.section", "a", s.stSection(), s.tooltipSection());
    // Active through both phases, choosing the label and placing it. These are the states in which
    // useSectionTool() ends the tool instead of starting it.
    section.active = sectionPopupOpen()
                     || (tab_.sectionModeController
                         && tab_.sectionModeController->state() == SectionModeState::placing);
    section.onTap = [this] { useSectionTool(); };
    column.push_back(section);

    const bool voltaOn = tab_.voltaModeController && tab_.voltaModeController->state() != VoltaModeState::idle;
    StItem volta = tool(StTool::volta, "st.volta", "v", QStringLiteral("Volta"),
                        voltaOn ? s.tooltipVoltaActive() : s.tooltipVoltaInactive());
    volta.active = voltaOn;
    volta.onTap = [this] { toggleVoltaMode(); };
    column.push_back(volta);
    column.push_back(StItem::makeSeparator());

    StItem jumps = tool(StTool::daCapo, "st.dacapo", "d", QStringLiteral("Da Capo"), s.tooltipDaCapo());
    // The button itself never shows as active, since a choice goes straight to activateMarker().
    // Picking the jump that is already pending starts it afresh instead of ending it.
    jumps.flyout = flyout(jumpRows(s), [this](const QString& v) {
        if (const std::optional<MarkerKind> kind = jumpKindOf(v))
            activateMarker(*kind);
    });
    column.push_back(jumps);

    StItem segno = tool(StTool::segno, "st.segno", "e", QStringLiteral("Segno"), s.tooltipSegno());
    segno.active = markerPending(MarkerKind::segno);
    segno.onTap = [this] { toggleMarker(MarkerKind::segno); };
    column.push_back(segno);

    StItem coda = tool(StTool::coda, "st.coda", "o", QStringLiteral("Coda"), s.tooltipCoda());
    coda.active = markerPending(MarkerKind::coda);
    coda.onTap = [this] { toggleMarker(MarkerKind::coda); };
    column.push_back(coda);
    column.push_back(StItem::makeSeparator());

    StItem strich = tool(StTool::strich, "st.strich", "i", s.stStrich(), s.tooltipStrich());
    // Works like the jump flyout: the chosen row becomes a marker to place, and an unknown value
    // is ignored.
    strich.flyout = flyout(strichRows(s), [this](const QString& v) {
        if (const std::optional<MarkerKind> kind = strichKindOf(v))
            activateMarker(*kind);
    });
    column.push_back(strich);

    StItem timeSig = tool(StTool::timeSig, "st.timesig", "w", s.stTimeSig(), s.tooltipTimeSig());
    timeSig.active = markerPending(MarkerKind::timeSig);
    timeSig.onTap = [this] { toggleMarker(MarkerKind::timeSig); };
    column.push_back(timeSig);
    column.push_back(StItem::makeSeparator());

    StItem scissors = tool(StTool::scissors, "st.scissors", "c", s.stScissors(), s.tooltipScissors());
    scissors.active = tab_.cutModeController && tab_.cutModeController->active();
    // Scissors and text both go out as actions on the bus, and their active look is read back from
    // their own controllers.
    scissors.onTap = [this] { request(SongToolAction::scissors); };
    column.push_back(scissors);

    StItem text = tool(StTool::text, "st.text", "t", s.stText(), s.tooltipText());
    text.active = tab_.textToolController && tab_.textToolController->active();
    text.onTap = [this] { request(SongToolAction::text); };
    column.push_back(text);
    return column;
}
