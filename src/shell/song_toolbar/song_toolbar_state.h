#pragma once

#include "model/marker_kind.h"
#include "shell/song_tools_bus.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

struct AppSettings;
class AppSettingsController;
class ChordNotesMode;
class CutModeController;
class DialogPort;
class DokumentTab;
class MarkerPlaceController;
class MidiInputPort;
class NoteEditModeController;
class PrintModeController;
class QvStrings;
class SectionModeController;
class SongInfoBus;
class SongToolsBus;
class TextToolController;
class VoltaModeController;

// The active tab's objects the song tool bar reads, arms and sends requests to.
struct SongToolbarTab {
    VoltaModeController* voltaModeController = nullptr;
    SectionModeController* sectionModeController = nullptr;
    TextToolController* textToolController = nullptr;
    NoteEditModeController* noteEditModeController = nullptr;
    ChordNotesMode* chordNotesMode = nullptr;
    MarkerPlaceController* markerPlaceController = nullptr;
    CutModeController* cutModeController = nullptr;
    SongToolsBus* songToolsBus = nullptr;
    SongInfoBus* songInfoBus = nullptr;
    // Only handed on to the settings dialog.
    PrintModeController* printModeController = nullptr;

    static SongToolbarTab of(DokumentTab& tab);
    friend bool operator==(const SongToolbarTab&, const SongToolbarTab&) = default;
};

// What the song tool bar shares with the whole window.
struct SongToolbarShared {
    AppSettingsController* settings = nullptr;
    DialogPort* dialogs = nullptr;
    MidiInputPort* midi = nullptr;
    // The window's message bar; without one the tie hint is not shown.
    std::function<void(const QString& text, std::chrono::milliseconds duration)> showMessage;
};

// The thirteen tools of the column; each tool also names its glyph.
enum class StTool { lyrics, noten, kompass, wdh, section, volta, daCapo, segno, coda, strich, timeSig, scissors, text };

// The small pictures in front of flyout rows.
enum class StRowGlyph { none, whole, half, quarter, eighth, sixteenth, tuplet, dotted, sharp, tie, doubleBar, finalBar };

struct StFlyoutRow {
    QString value;
    QString label;
    std::optional<QString> shortcut;
    StRowGlyph glyph = StRowGlyph::none;
    std::optional<double> height;
    bool checked = false;
    bool enabled = true;
    bool divider = false;
    std::optional<QString> tooltip;

    static StFlyoutRow makeDivider()
    {
        StFlyoutRow r;
        r.divider = true;
        r.enabled = false;
        return r;
    }
};

// A tool's flyout: its one or two columns, what the chosen value does, and what runs on every tap
// before the flyout opens or closes.
struct StFlyout {
    std::vector<StFlyoutRow> left;
    std::vector<StFlyoutRow> right;
    std::optional<QString> headerLeft;
    std::optional<QString> headerRight;
    std::function<void(const QString& value)> onResult;
    std::function<void()> beforeOpen;
};

// One entry of the column: a separator, or a tool with what its button shows and does.
struct StItem {
    bool separator = false;
    StTool tool = StTool::lyrics;
    QString helpId;
    QString letter;
    QString label;
    QString tooltip;
    bool active = false;
    bool disabled = false;
    bool showLetter = false;
    // A tool without a flyout; none for a tool that takes no taps.
    std::function<void()> onTap;
    std::optional<StFlyout> flyout;

    static StItem makeSeparator()
    {
        StItem i;
        i.separator = true;
        return i;
    }
};

// The song tool bar's state without its view: the tools it shows for the settings and the active
// tab, the rule that arms one tool at a time, the letter keys that come through the tab's song-tools
// bus, the alternation of the repeat signs and the section label popup's steps. It lives as long
// as the bar; a tab switch only moves its subscriptions.
class QvSongToolbarState : public QObject {
public:
    // What the view answers and does for the state.
    struct Hooks {
        std::function<void()> rebuild;
        // The bar is on screen; letter keys and notifications do nothing while it is not.
        std::function<bool()> mounted;
        // Opens the flyout of a flyout tool as its tap would, or closes it when open; nothing when
        // the tool's button is not built or is disabled.
        std::function<void(StTool tool)> openFlyoutFromShortcut;
        // The section tool's button is built (the popup's anchor for the letter key).
        std::function<bool()> sectionButtonBuilt;
        // Opens the section label popup beside the section tool's button; nothing when the button
        // has no place on screen. The view reports back through sectionPopupOpened/Closed.
        std::function<void()> openSectionPopup;
    };

    static constexpr std::chrono::milliseconds kTieHintDuration{8000};

    QvSongToolbarState(SongToolbarShared shared, Hooks hooks);
    ~QvSongToolbarState() override;
    QvSongToolbarState(const QvSongToolbarState&) = delete;
    QvSongToolbarState& operator=(const QvSongToolbarState&) = delete;

    // Listens to the tab's tool modes and buses, leaving those of the tab before.
    void setTab(const SongToolbarTab& tab);
    const SongToolbarTab& tab() const { return tab_; }
    // Lets go of every subscription; nothing rebuilds the bar afterwards.
    void dispose();

    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);

    // Ends volta, section and marker placing, the text tool, note-edit mode and scissors mode;
    // chord-notes mode, an open flyout and an open popup stay.
    void cancelAllTools();
    void activateMarker(MarkerKind kind);
    // Ends placing of this kind when it is pending, else arms it.
    void toggleMarker(MarkerKind kind);
    void toggleVoltaMode();
    // The repeat tool: switches a pending repeat sign to the other one, else arms the sign opposite
    // to the one placed last (the start repeat when none was).
    void handleWdhShortcut();
    void handleNotenFlyoutResult(const std::optional<QString>& value);

    // The section tool, from its tap or its letter: closes an open popup, ends placing, or ends
    // every tool and asks the view to open the popup.
    void useSectionTool();
    bool sectionPopupOpen() const { return closeSectionPopup_ != nullptr; }
    void sectionPopupOpened(std::function<void()> close);
    // Clears the popup's close function; a chosen label arms section placing.
    void sectionPopupClosed(const std::optional<QString>& chosen);
    // The label a custom text submits: the text trimmed, none when nothing is left.
    static std::optional<QString> customLabel(const QString& text);

    // The letter keys' actions that the bar takes; the sheet's stay on the bus.
    void onToolsBusChanged();

    // The column for the settings and the tab as they are now: thirteen tools and five separators.
    std::vector<StItem> buildColumn(const AppSettings& settings, const QvStrings& strings);
    // The flyouts' rows, as the column builds them.
    std::vector<StFlyoutRow> noteRows(const AppSettings& settings, const QvStrings& strings) const;
    static std::vector<StFlyoutRow> rasterRows(const AppSettings& settings, const QvStrings& strings);
    static std::vector<StFlyoutRow> jumpRows(const QvStrings& strings);
    static std::vector<StFlyoutRow> strichRows(const QvStrings& strings);
    // The marker kind of a row of the jumps or barline flyout; none for any other value.
    static std::optional<MarkerKind> jumpKindOf(const QString& value);
    static std::optional<MarkerKind> strichKindOf(const QString& value);

private:
    void request(SongToolAction action);
    void rebuildIfMounted();
    bool mounted() const { return !disposed_ && (!hooks_.mounted || hooks_.mounted()); }
    bool markerPending(MarkerKind kind) const;

    SongToolbarShared shared_;
    Hooks hooks_;
    SongToolbarTab tab_;
    bool hovering_ = false;
    bool disposed_ = false;
    std::function<void()> closeSectionPopup_;
    std::vector<QMetaObject::Connection> tabListeners_;
    QMetaObject::Connection settingsListener_;
};
