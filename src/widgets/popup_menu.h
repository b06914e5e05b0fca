#pragma once

// The popup menu and everything a caller of it names: entries, options and the parts of the box.
#include "base/pending.h"
#include "base/scheduler.h"
#include "i18n/qv_strings.h"
#include "settings/app_language.h"
#include "theme/qv_surface.h"
#include "widgets/popup_barrier.h"
#include "widgets/popup_entry.h"
#include "widgets/popup_nav.h"
#include "widgets/popup_overlay.h"
#include "widgets/popup_placement.h"
#include "widgets/popup_rows.h"
#include "widgets/scaled_bar.h"

#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // A key the popup passes on (Arrow Left in a top-level popup, Arrow Right on a row without a
    // submenu, any key it has no use for) while it has the keyboard: true when the caller used it.
    // Its submenus pass theirs on to it as well.
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> onPassedKey;
    bool outsideClickOnlyCloses = false;
    bool passthroughOutsideTaps = false;
    // Opened by a key: the first entry that can be chosen is marked from the start (a checked one
    // still comes first).
    bool fromKeyboard = false;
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
        r.leadingWidth = e.leadingWidth;
        r.enabled = e.enabled;
        r.height = e.height;
        r.checked = e.checked;
        r.isDivider = e.isDivider;
        r.isHeader = e.isHeader;
        r.tooltip = e.tooltip;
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
    config.onPassedKey = options.onPassedKey;
    config.fromKeyboard = options.fromKeyboard;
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
