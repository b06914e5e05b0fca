#pragma once

#include "base/value.h"
#include "theme/qv_surface.h"
#include "widgets/shown_texts.h"

#include <QComboBox>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

// The toolkit's dropdown with the program's look: no hover or press tint anywhere, a dense closed
// button without underline, and in the open menu an accent outline on the item under the pointer
// or, before the pointer has entered an item, on the selected one. Works on item indices; the
// generic QvDropdownButton maps them to values.
class QvDropdownBase : public QComboBox, public QvShowsTexts {
    Q_OBJECT
public:
    struct Look {
        QvTextStyle style;    // closed button and menu texts
        bool isExpanded = false;  // the closed button fills the width it is given
        QColor dropdownColor;     // fill of the open menu (callers pass QvColors::menuDropdownBg)
        std::optional<QString> hint;          // shown while there is no value
        std::optional<QString> disabledHint;  // shown while disabled
        bool spalte = false;  // column look: fills a settings row, value at the right edge
        // The items are names from outside (devices) that the closed button may shorten; the hints
        // and the items of every other list are shown in full.
        bool itemsMayShorten = false;
    };

    static constexpr double kArrowWidth = 24.0;
    static constexpr double kFrameHeight = 24.0;  // the framed box of one menu item
    static constexpr double kFrameInset = 9.0;    // its content inset at left and right
    static constexpr double kMenuRowHeight = 28.0;

    QvDropdownBase(Look look, QWidget* parent = nullptr);

    const Look& look() const { return look_; }
    // The index of the item under the pointer in the open menu; none when each opening starts.
    Value<std::optional<int>>& hovered() { return hovered_; }
    const Value<std::optional<int>>& hovered() const { return hovered_; }
    // The menu item outlined: the one under the pointer, else the selected one.
    bool outlined(int index) const;
    // What the closed button shows for an item (by default the item's own text).
    void setSelectedItemBuilder(std::function<QString(int index)> builder);
    QString closedText(int index) const;
    // What the closed button shows now: the current item, the hint, or the disabled hint.
    QString shownText() const;

    // Natural width of the plain (not expanded) closed button: its widest item and the arrow.
    double naturalWidth() const;
    // What the closed button needs to show in full what is never shortened: its hints and, unless
    // they are names from outside, its items; with the arrow.
    double fullTextWidth() const;
    // The closed button's text, with the room it has.
    std::vector<QvShownText> shownTexts() const override;
    // Width of the open menu in the column look for the width available to the row.
    static double menuWidthFor(double available, std::optional<double> measuredWidth);
    // The width the open menu is given, if the look asks for one.
    std::optional<double> menuWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    double widestText(bool withItems) const;
    // Where the closed button's text goes: left of the arrow, right of the item's icon.
    QRectF textRoom() const;

    Look look_;
    Value<std::optional<int>> hovered_;
    std::function<QString(int)> selectedItemBuilder_;
};

// Paints one menu item as QvDropdownRahmen: the item's text in a box 24 high inset 9 at the
// sides, outlined in the accent border colour when it is the outlined item; no tint for hover,
// focus or selection.
class QvDropdownFrameDelegate : public QStyledItemDelegate {
public:
    explicit QvDropdownFrameDelegate(QvDropdownBase* dropdown);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The framed box inside a menu row.
    static QRectF frameRect(const QRectF& row);
    // An item's text from x to at most right, in the dropdown's text style, centred in the frame.
    static void paintLabel(QPainter* p, const QvDropdownBase& dropdown, const QRectF& frame, double x, double right,
                           const QString& text);
    // The accent outline of the outlined item, drawn over the item's content.
    static void paintOutline(QPainter* p, const QRectF& frame);

private:
    QvDropdownBase* dropdown_;
};

template <typename T>
struct QvDropdownItem {
    T value;
    QString text;
    QIcon icon;
};

// The program's choice field for settings and song properties. It shows `value` and reports a
// choice through onChanged without changing what it shows: the owner answers with setValue (so
// a refused or clamped choice never shows). Without onChanged it is disabled.
template <typename T>
class QvDropdownButton : public QvDropdownBase {
public:
    QvDropdownButton(std::optional<T> value, std::vector<QvDropdownItem<T>> items,
                     std::function<void(std::optional<T>)> onChanged, Look look, QWidget* parent = nullptr)
        : QvDropdownBase(std::move(look), parent), items_(std::move(items)), onChanged_(std::move(onChanged))
    {
        for (const auto& item : items_)
            addItem(item.icon, item.text);
        setEnabled(static_cast<bool>(onChanged_));
        setValue(std::move(value));
        QObject::connect(this, &QComboBox::activated, this, [this](int index) {
            const std::optional<T> chosen =
                index >= 0 && index < int(items_.size()) ? std::optional<T>(items_[std::size_t(index)].value)
                                                          : std::nullopt;
            // The owner decides what is shown.
            setCurrentIndex(indexOf(value_));
            if (onChanged_)
                onChanged_(chosen);
        });
    }

    const std::optional<T>& value() const { return value_; }
    void setValue(std::optional<T> value)
    {
        value_ = std::move(value);
        setCurrentIndex(indexOf(value_));
        update();
    }
    const std::vector<QvDropdownItem<T>>& items() const { return items_; }

private:
    int indexOf(const std::optional<T>& value) const
    {
        if (!value)
            return -1;
        for (int i = 0; i < int(items_.size()); ++i)
            if (items_[std::size_t(i)].value == *value)
                return i;
        return -1;
    }

    std::vector<QvDropdownItem<T>> items_;
    std::function<void(std::optional<T>)> onChanged_;
    std::optional<T> value_;
};
