#pragma once

#include "base/scheduler.h"
#include "theme/qv_surface.h"
#include "widgets/popup_barrier.h"
#include "widgets/popup_nav.h"
#include "widgets/popup_rows.h"
#include "widgets/scaled_bar.h"

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the popup's widgets are built from: the fields of one open popup with values replaced by
// numbers into the caller's table.
struct QvPopupConfig {
    QPointF position;  // wanted top-left corner, in the overlay's coordinates
    QvSurface surface;
    std::vector<QvMenuRowData> entries;
    std::optional<double> width;
    std::function<void(int valueId)> onSelected;
    std::function<void()> onDismiss;
    std::function<QWidget*()> headerBuilder;  // select and dismiss are already bound
    std::optional<QString> closeLabel;        // a close row tops the left column
    std::function<QWidget*()> footerBuilder;
    std::optional<std::vector<QvMenuRowData>> entriesRight;
    std::optional<QString> columnHeaderLeft;
    std::optional<QString> columnHeaderRight;
    std::optional<int> altDismissKey;  // a Qt::Key
    bool isSubmenu = false;
    bool passthroughOutsideTaps = false;
    bool outsideClickOnlyCloses = false;
    std::optional<double> itemHeight;
    double itemIndent = 0.0;
    bool tracksHighlight = true;
    bool isStatic = false;
    // Opened by a key rather than the pointer: the first entry is marked from the start.
    bool fromKeyboard = false;
    std::function<void(QPointF globalPos)> onBarrierHover;
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> onPassedKey;
    double scale = 1.0;
};

class QvPopupShadow;
class QvPopupBoxContent;

// The box of one open popup or submenu, laid over the window. It draws its rows itself at the
// popup's scale (it is the scaled bar the rows and any header or footer widget sit in) and holds
// the popup's state: highlight, open submenu and focus.
class QvPopupOverlay : public QvScaledBar {
    Q_OBJECT
public:
    // A top-level popup, a submenu or (isStatic) a picture of a popup. The box is a child of
    // `layer`; a top-level popup also puts a barrier under it over the whole layer. Only the
    // picture may go without a scheduler.
    QvPopupOverlay(QvPopupConfig config, Scheduler* scheduler, QWidget* layer);
    ~QvPopupOverlay() override;

    const QvPopupConfig& config() const { return config_; }

    std::optional<int> highlighted() const { return highlighted_; }
    std::optional<int> highlightedRight() const { return highlightedRight_; }
    QvPopupOverlay* submenu() const { return submenu_; }
    std::optional<int> submenuIndex() const { return submenu_ ? submenuIndex_ : std::nullopt; }
    QvPopupBarrier* barrier() const { return barrier_; }
    QWidget* headerWidget() const;
    QWidget* footerWidget() const;

    // Opened by a key (Arrow Right, Enter), the submenu marks its first entry; by the pointer, none.
    void openSubmenu(int index, bool fromKeyboard = false);
    void closeSubmenu(bool restoreFocus = false);
    void commitHighlighted();
    void moveHighlight(int delta);
    std::vector<int> selectableIndices() const { return QvPopupNav::selectableIndices(config_.entries); }
    std::optional<int> firstSelectableIndex() const { return QvPopupNav::firstSelectableIndex(config_.entries); }
    static std::optional<int> activeIndex(const std::vector<QvMenuRowData>& entries)
    {
        return QvPopupNav::activeIndex(entries);
    }

    // Rectangles in this widget's coordinates (scaled), for placing and for tests.
    QRectF rowRect(int index) const;
    QRectF rightRowRect(int index) const;
    QRectF closeRowRect() const;
    // The unscaled size of the content.
    QSizeF contentSize() const;

    // Hides the popup with its submenu and barrier and deletes it later; safe inside its own
    // event handlers.
    void remove();
    bool removed() const { return removed_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;

private:
    friend class QvPopupBoxContent;
    void place();
    void hoverRow(int index, bool inside);
    void hoverRightRow(int index, bool inside);
    void tapRow(int index);
    void tapRightRow(int index);
    void dismiss();
    bool handlesKey(int key) const;

    QvPopupConfig config_;
    Scheduler* scheduler_;
    QPointer<QWidget> layer_;
    std::unique_ptr<QvPopupBoxContent> content_;
    QPointer<QvPopupBarrier> barrier_;
    QPointer<QvPopupShadow> shadow_;
    QPointer<QvPopupOverlay> submenu_;
    std::optional<int> submenuIndex_;
    std::optional<int> highlighted_;
    std::optional<int> highlightedRight_;
    QPointer<QWidget> focusBefore_;
    Scheduler::Handle focusRequest_;
    Scheduler::Handle hoverOpen_;
    bool removed_ = false;
};

// True when the widget is a popup box or lies inside one.
bool qvPopupOwns(const QWidget* w);
// True while a popup box is shown over the widget's window.
bool qvPopupOpenOver(const QWidget* w);
