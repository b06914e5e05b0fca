#pragma once

#include "base/pending.h"
#include "shell/app_context.h"
#include "shell/app_shell_state.h"
#include "app/window/workspace.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ChordNotesModeBadge;
class HelpFrameLayer;
class HelpMarker;
class DokumentTab;
class DokumentTabLeiste;
class QCloseEvent;
class QvAppShellState;
class QMouseEvent;
class QvMenuBar;
class QvMessageBar;
class QvMessageBarPort;
class QvSizeGrip;
class QvStatusBar;
class QvStatusOverlay;
class QvSongToolbar;
class QvTopToolbar;
class TextMetrics;
class QvWindowOverlay;

// The room a tool bar will take, until the bar itself comes: its background and border at its
// height (or width) times the block's scale.
class ToolbarSlot : public QWidget {
public:
    enum class Kind { menuBar, topToolbar, songToolbar };
    static double basis(Kind kind);

    ToolbarSlot(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind kind_;
};

// The main window's views: the scaled top block (menu bar, top tool bar, tab bar), the song tool bar
// at the left, the sheet area with one workspace per tab (only the active one shown) and its status
// pill and badge, the grips of the two tool-bar blocks and the status bar, with the message bar at
// the bottom and the overlay over everything, which the sheet pages reach. It answers the window's
// shortcuts, handles the help keys on its own focus and runs the process-wide key handler, and
// asks every tab before the window closes.
class QvMainWindowView : public QWidget {
public:
    QvMainWindowView(QvAppShellState& state, AppContext& context, PageHooks pages, QWidget* parent = nullptr);
    ~QvMainWindowView() override;

    // The platform's side of the state (splash, dialogs, file chooser, keyboard query) and the
    // listeners that keep the view in step; call once, before the state starts.
    void wirePlatform();

    // The window's close button: refused until every tab agreed; then the window closes.
    bool mayClose(QCloseEvent* event);

    QvWorkspace* workspaceOf(const DokumentTab* tab) const;
    QvWorkspace* activeWorkspace() const;
    DokumentTabLeiste* tabBar() const { return tabBar_; }
    QvStatusBar* statusBar() const { return statusBar_; }
    QvMessageBar* messageBar() const { return messageBar_; }
    QvWindowOverlay* overlay() const { return overlay_; }
    QWidget* sheetArea() const { return sheetArea_; }
    QvMenuBar* menuBar() const { return menuBar_; }
    QvTopToolbar* topToolbar() const { return topToolbar_; }
    QvSongToolbar* songToolbar() const { return songToolbar_; }
    QWidget* topGripStrip() const { return topGripStrip_; }
    HelpFrameLayer* helpFrames() const { return helpFrames_; }
    HelpMarker* helpMarker() const { return helpMarker_; }
    QWidget* songGripStrip() const { return songGripStrip_; }
    int topBlockHeight() const;

    // A text field (or a view holding one) has the keyboard focus.
    static bool isTextInputFocused();

    void sync();

protected:
    void resizeEvent(QResizeEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    // How far the top block's grip strip reaches over the sheet area: nothing while it is hidden.
    int sheetCoveredTop() const;
    void syncWorkspaces();
    void syncMenuBar();
    bool dialogOnTop() const;

public:
    // Whether a dialog, the help, the tour or a popup lies over the widget's window: then the keyboard
    // stays there, and no sheet takes it.
    static bool dialogCovers(const QWidget* w);

private:
    // After a tool bar control did its work: the keys go to the active sheet, so that its keys
    // (Escape and the like) work at once, without a click on the sheet first.
    void handKeyboardToSheet();
    // In help mode a press on a framed area opens the help at its page and goes no further.
    bool helpClick(QObject* watched, QMouseEvent* e);
    void showTabMenu(int index, QPoint globalPos);
    // The instrument menu under the top tool bar's instrument button; none when it has no place.
    Pending<std::optional<int>> openInstrumentMenu(const std::vector<InstrumentEntry>& rows, double scale);
    void showBarMenu(QPoint globalPos);

    QvAppShellState& state_;
    AppContext& context_;
    PageHooks pages_;
    QWidget* top_;
    QvMenuBar* menuBar_;
    // The tab the menu bar shows; held weakly, so a later tab at the same address is not taken for it.
    std::weak_ptr<DokumentTab> menuTab_;
    std::unique_ptr<TextMetrics> textMetrics_;
    QvTopToolbar* topToolbar_ = nullptr;
    DokumentTabLeiste* tabBar_;
    QWidget* body_;
    QvSongToolbar* songToolbar_ = nullptr;
    QWidget* sheetArea_;
    QvStatusOverlay* status_;
    QPointer<ChordNotesModeBadge> badge_;
    const DokumentTab* badgeTab_ = nullptr;
    QWidget* topGripStrip_;
    QvSizeGrip* topGrip_;
    QWidget* songGripStrip_;
    QvSizeGrip* songGrip_;
    QvStatusBar* statusBar_;
    QvWindowOverlay* overlay_;
    // Help mode: the frames of the regions over the window and the "?" marker in the sheet area.
    HelpFrameLayer* helpFrames_;
    HelpMarker* helpMarker_;
    // The release of a press that help mode took.
    bool helpReleaseOwed_ = false;
    QvMessageBar* messageBar_;
    std::unique_ptr<QvMessageBarPort> messages_;
    std::map<const DokumentTab*, QPointer<QvWorkspace>> workspaces_;
    bool closeQuestion_ = false;
    bool mayClose_ = false;
    bool syncing_ = false;
};
