#pragma once

#include "base/pending.h"
#include "base/scheduler.h"
#include "i18n/qv_strings.h"
#include "settings/app_language.h"
#include "theme/qv_surface.h"
#include "widgets/popup_rows.h"
#include "widgets/scaled_bar.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One row of a popup menu: an item, a divider or a section header. Generic over the value the
// popup hands back. Build items with designated initialisers:
//   QvMenuEntry<Cmd>{.value = Cmd::cut, .label = s.cut(), .shortcut = s.kbd(u"X"_s)}
template <typename T>
struct QvMenuEntry {
    std::optional<T> value;
    QString label;
    std::optional<QString> shortcut;  // not drawn on rows with a submenu
    QvMenuIcon leading;
    bool enabled = true;
    std::optional<double> height;  // overrides the popup's row height
    bool checked = false;          // drawn in the accent colour; first one is highlighted on open
    std::vector<QvMenuEntry> submenu;  // non-empty: the row opens it instead of ending the popup
    bool isDivider = false;
    bool isHeader = false;

    static QvMenuEntry divider()
    {
        QvMenuEntry e;
        e.isDivider = true;
        e.enabled = false;
        return e;
    }
    static QvMenuEntry header(QString label)
    {
        QvMenuEntry e;
        e.label = std::move(label);
        e.isHeader = true;
        e.enabled = false;
        return e;
    }

    bool selectable() const { return enabled && !isDivider && !isHeader; }
    bool hasSubmenu() const { return !submenu.empty(); }
    // The same entry at the compact flyouts' row height of 24.
    QvMenuEntry copyWith() const
    {
        QvMenuEntry c = *this;
        c.height = 24.0;
        return c;
    }
};

// Where the box of a popup goes: inside the overlay with a margin of 8 on every side. A box that
// would cross the right margin opens to the left of the anchor; one that would cross the bottom
// margin moves up (it does not open above the anchor), never above 8.
struct PopupLayoutDelegate {
    PopupLayoutDelegate() = delete;
    static constexpr double kMargin = 8.0;
    static QPointF place(const QSizeF& overlay, const QSizeF& box, const QPointF& anchor);
};

// Highlight rules of a popup column, over any entry type with enabled/isDivider/isHeader/checked
// flags and a submenu list. Pure, so they are tested without a display.
struct QvPopupNav {
    QvPopupNav() = delete;

    template <typename E>
    static bool selectable(const E& e)
    {
        return e.enabled && !e.isDivider && !e.isHeader;
    }

    template <typename E>
    static std::vector<int> selectableIndices(const std::vector<E>& entries)
    {
        std::vector<int> out;
        for (int i = 0; i < int(entries.size()); ++i)
            if (selectable(entries[std::size_t(i)]))
                out.push_back(i);
        return out;
    }

    template <typename E>
    static std::optional<int> firstSelectableIndex(const std::vector<E>& entries)
    {
        const auto s = selectableIndices(entries);
        return s.empty() ? std::nullopt : std::optional<int>(s.front());
    }

    // The first entry that is checked and selectable: highlighted when the popup opens.
    template <typename E>
    static std::optional<int> activeIndex(const std::vector<E>& entries)
    {
        for (int i = 0; i < int(entries.size()); ++i) {
            const E& e = entries[std::size_t(i)];
            if (e.checked && selectable(e))
                return i;
        }
        return std::nullopt;
    }

    // The highlight after an arrow key: wraps at both ends and skips what cannot be chosen. With
    // nothing highlighted the first selectable entry counts as the current one.
    template <typename E>
    static std::optional<int> moveHighlight(const std::vector<E>& entries, std::optional<int> current, int delta)
    {
        const auto s = selectableIndices(entries);
        if (s.empty())
            return current;
        const int cur = current.value_or(s.front());
        const auto it = std::find(s.begin(), s.end(), cur);
        if (it == s.end())
            return delta < 1 ? s.back() : s.front();
        const int n = int(s.size());
        const int pos = int(it - s.begin());
        return s[std::size_t((((pos + delta) % n) + n) % n)];
    }

    enum class Commit { nothing, openSubmenu, select };

    // What committing the highlighted entry does.
    template <typename E>
    static Commit commit(const std::vector<E>& entries, std::optional<int> highlighted)
    {
        if (!highlighted || *highlighted < 0 || *highlighted >= int(entries.size()))
            return Commit::nothing;
        const E& e = entries[std::size_t(*highlighted)];
        if (e.isDivider || !e.enabled)
            return Commit::nothing;
        return e.submenu.empty() ? Commit::select : Commit::openSubmenu;
    }

    enum class EnterAction { commit, dismiss };

    // Enter commits the highlight when anything can be chosen, else closes the popup.
    template <typename E>
    static EnterAction enter(const std::vector<E>& entries)
    {
        return selectableIndices(entries).empty() ? EnterAction::dismiss : EnterAction::commit;
    }
};

// How a popup treats presses outside its box.
enum class QvOutsideClick {
    tapDismisses,        // a completed tap closes the popup; nothing below gets it
    pressCloses,         // the press closes the popup and goes no further
    pressClosesAndPasses // the press closes the popup and also reaches what lies below
};

QvOutsideClick qvOutsideClickMode(bool passthroughOutsideTaps, bool outsideClickOnlyCloses);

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
    std::function<void(QPointF globalPos)> onBarrierHover;
    double scale = 1.0;
};

class QvPopupBarrier;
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

    void openSubmenu(int index);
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

// The invisible layer under a top-level popup that catches pointer presses outside the box.
class QvPopupBarrier : public QWidget {
    Q_OBJECT
public:
    QvPopupBarrier(QvOutsideClick mode, std::function<void()> onDismiss, std::function<void(QPointF)> onHover,
                   QWidget* layer);

    QvOutsideClick mode() const { return mode_; }
    // Deletes the barrier, after the press it is handling has ended.
    void retire();
    // The widget a passed-through press went to, while that press lasts.
    QWidget* forwardTarget() const { return forward_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void press(QMouseEvent* e);
    void forward(QMouseEvent* e);
    QWidget* widgetBelow(const QPoint& layerPos);

    QvOutsideClick mode_;
    std::function<void()> onDismiss_;
    std::function<void(QPointF)> onHover_;
    QPointer<QWidget> forward_;
    bool pressing_ = false;
    QPointF pressAt_;
    bool retired_ = false;
};

// What QvPopupMenu::show needs of the place it is called from.
struct QvPopupContext {
    QvPopupContext(QWidget* caller, Scheduler& scheduler, AppLanguage language = AppLanguage::de)
        : widget(caller), scheduler(&scheduler), language(language)
    {
    }
    QWidget* widget;  // its window is the overlay layer, its scaled bar gives the default scale
    Scheduler* scheduler;
    AppLanguage language;  // of the close row's text
};

// Named options of QvPopupMenu::show.
template <typename T>
struct QvPopupOptions {
    using Select = std::function<void(std::optional<T>)>;
    std::optional<int> altDismissKey;  // a Qt::Key that also closes the popup
    std::optional<QString> columnHeaderLeft;
    std::optional<QString> columnHeaderRight;
    std::optional<std::vector<QvMenuEntry<T>>> entriesRight;
    std::function<QWidget*(Select select)> footerBuilder;
    std::function<QWidget*(Select select, std::function<void()> dismiss)> headerBuilder;
    std::optional<double> itemHeight;  // rows are 28 without
    double itemIndent = 0.0;
    std::function<void(QPointF globalPos)> onBarrierHover;
    std::function<void(std::function<void()> close)> onReady;
    bool outsideClickOnlyCloses = false;
    bool passthroughOutsideTaps = false;
    std::optional<double> scale;  // default: the scale of the caller's tool bar
    std::optional<double> width;  // minimum width of the box
};

// The program's popup menu: every context menu, tool-bar flyout and menu-bar menu.
class QvPopupMenu {
public:
    QvPopupMenu() = delete;

    // Set from a call of show until the next turn of the event loop.
    static bool showGuard();

    // Opens a popup over the caller's window at `position` (window coordinates) and returns at
    // once; the result completes with the chosen value, or none when the popup closed without a
    // choice. A second call in the same turn opens nothing and completes with none.
    template <typename T>
    static Pending<std::optional<T>> show(const QvPopupContext& context, std::vector<QvMenuEntry<T>> entries,
                                          QPointF position, QvSurface surface, QvPopupOptions<T> options = {});

    // A lifeless picture of a popup, as large as its content, for the caller to place. The header
    // is built as for a real popup, but its select and dismiss do nothing.
    template <typename T>
    static QvPopupOverlay* showcase(
        std::vector<QvMenuEntry<T>> entries,
        std::function<QWidget*(typename QvPopupOptions<T>::Select select, std::function<void()> dismiss)> headerBuilder,
        double scale, QvSurface surface, QWidget* parent = nullptr);

    // Turns entries into rows, collecting their values in `values` (a row's valueId indexes it).
    template <typename T>
    static std::vector<QvMenuRowData> rowsOf(const std::vector<QvMenuEntry<T>>& entries,
                                             std::vector<std::optional<T>>& values);

private:
    static bool takeGuard(Scheduler& scheduler);
    static QvPopupOverlay* insert(QWidget* layer, QvPopupConfig config, Scheduler& scheduler);
};

// ---- template implementation ----

template <typename T>
std::vector<QvMenuRowData> QvPopupMenu::rowsOf(const std::vector<QvMenuEntry<T>>& entries,
                                               std::vector<std::optional<T>>& values)
{
    std::vector<QvMenuRowData> rows;
    rows.reserve(entries.size());
    for (const QvMenuEntry<T>& e : entries) {
        QvMenuRowData r;
        r.label = e.label;
        r.shortcut = e.shortcut;
        r.leading = e.leading;
        r.enabled = e.enabled;
        r.height = e.height;
        r.checked = e.checked;
        r.isDivider = e.isDivider;
        r.isHeader = e.isHeader;
        if (e.value) {
            r.valueId = int(values.size());
            values.push_back(e.value);
        }
        r.submenu = rowsOf(e.submenu, values);
        rows.push_back(std::move(r));
    }
    return rows;
}

template <typename T>
Pending<std::optional<T>> QvPopupMenu::show(const QvPopupContext& context, std::vector<QvMenuEntry<T>> entries,
                                            QPointF position, QvSurface surface, QvPopupOptions<T> options)
{
    Pending<std::optional<T>> result;
    Scheduler& scheduler = *context.scheduler;
    QWidget* layer = context.widget ? context.widget->window() : nullptr;
    if (!layer || !takeGuard(scheduler)) {
        scheduler.after(Scheduler::Duration(0), [result]() mutable { result.complete(std::nullopt); }).release();
        return result;
    }

    // One popup from opening to its single completion; every way of ending it goes through end().
    struct Session {
        Pending<std::optional<T>> result;
        std::vector<std::optional<T>> values;
        QPointer<QvPopupOverlay> overlay;
        bool done = false;

        void end(std::optional<T> value)
        {
            if (done)
                return;
            done = true;
            if (overlay)
                overlay->remove();
            result.complete(std::move(value));
        }
        std::optional<T> valueOf(int id) const
        {
            return (id >= 0 && id < int(values.size())) ? values[std::size_t(id)] : std::nullopt;
        }
    };
    auto session = std::make_shared<Session>();
    session->result = result;
    std::weak_ptr<Session> weak = session;

    QvPopupConfig config;
    config.position = position;
    config.surface = surface;
    config.entries = rowsOf(entries, session->values);
    config.width = options.width;
    config.onSelected = [session](int id) { session->end(session->valueOf(id)); };
    config.onDismiss = [session] { session->end(std::nullopt); };
    const auto select = [weak](std::optional<T> v) {
        if (auto s = weak.lock())
            s->end(std::move(v));
    };
    const auto dismiss = [weak] {
        if (auto s = weak.lock())
            s->end(std::nullopt);
    };
    if (options.headerBuilder)
        config.headerBuilder = [hb = options.headerBuilder, select, dismiss] { return hb(select, dismiss); };
    if (options.footerBuilder)
        config.footerBuilder = [fb = options.footerBuilder, select] { return fb(select); };
    if (options.passthroughOutsideTaps && !entries.empty())
        config.closeLabel = QvStrings(context.language).menuCloseAction();
    if (options.entriesRight)
        config.entriesRight = rowsOf(*options.entriesRight, session->values);
    config.columnHeaderLeft = options.columnHeaderLeft;
    config.columnHeaderRight = options.columnHeaderRight;
    config.altDismissKey = options.altDismissKey;
    config.passthroughOutsideTaps = options.passthroughOutsideTaps;
    config.outsideClickOnlyCloses = options.outsideClickOnlyCloses;
    config.itemHeight = options.itemHeight;
    config.itemIndent = options.itemIndent;
    config.onBarrierHover = options.onBarrierHover;
    config.scale = options.scale.value_or(QvBarScale::of(context.widget));

    session->overlay = insert(layer, std::move(config), scheduler);
    if (options.onReady)
        options.onReady(dismiss);
    return result;
}

template <typename T>
QvPopupOverlay* QvPopupMenu::showcase(
    std::vector<QvMenuEntry<T>> entries,
    std::function<QWidget*(typename QvPopupOptions<T>::Select select, std::function<void()> dismiss)> headerBuilder,
    double scale, QvSurface surface, QWidget* parent)
{
    std::vector<std::optional<T>> values;
    QvPopupConfig config;
    config.surface = std::move(surface);
    config.entries = rowsOf(entries, values);
    config.onSelected = [](int) {};
    config.onDismiss = [] {};
    if (headerBuilder)
        config.headerBuilder = [hb = std::move(headerBuilder)] { return hb([](std::optional<T>) {}, [] {}); };
    config.tracksHighlight = false;
    config.isStatic = true;
    config.scale = scale;
    return new QvPopupOverlay(std::move(config), nullptr, parent);
}
