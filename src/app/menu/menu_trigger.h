#pragma once

#include "app/menu/menu_bar_parts.h"
#include "base/scheduler.h"
#include "shell/menubar/menu_bar_model.h"
#include "shell/menubar/menu_leiste.h"
#include "widgets/popup_entry.h"
#include "widgets/popup_menu.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// One menu of the menu bar: its title in the bar, and on a tap the popup menu below it. It registers
// with the process's menu registry, which switches between open menus when the pointer moves onto
// another title or an arrow key asks for the neighbour. The entries are replaced whenever the bar
// builds them anew; an open popup keeps the ones it was opened with.
class MenuTrigger : public MenuBarPart, public MenuBarTrigger {
public:
    // Builds the header view of the popup (the transposition stepper).
    using HeaderBuilder = std::function<QWidget*()>;

    MenuTrigger(Scheduler& scheduler, QWidget* parent = nullptr, MenuLeiste& leiste = MenuLeiste::leiste());
    ~MenuTrigger() override;

    void setMenu(MenuTriggerData data, HeaderBuilder stepper = {});
    const MenuTriggerData& menu() const { return data_; }
    // The letter that opens the menu with Alt, underlined while Alt is held.
    void setMnemonic(std::optional<int> position);
    std::optional<int> mnemonic() const { return mnemonic_; }
    void setShowMnemonic(bool show);
    // Runs after a chosen entry's action.
    void setAfterAction(std::function<void()> fn) { afterAction_ = std::move(fn); }

    bool enabled() const { return !data_.entries.empty(); }
    // A popup of this trigger is shown and ready.
    bool popupOpen() const { return static_cast<bool>(close_); }

    // The popup's rows: entry i carries the value i, entry j of the submenu at i (i + 1) × 1000 + j.
    std::vector<QvMenuEntry<int>> popupEntries() const;
    // The popup's header: the stepper when the menu has one, else the hint, else none.
    std::function<QWidget*(QvPopupOptions<int>::Select, std::function<void()>)> headerBuilder() const;
    // A lifeless copy of the menu for the tour, a child of parent; null for a menu without entries.
    QWidget* tutorialPicture(QWidget* parent) const;

    // MenuBarTrigger
    std::optional<QRectF> screenRect() const override;
    bool hasEntries() const override { return enabled(); }
    void open() override { open(false); }
    void openFromKeyboard() override { open(true); }
    void schliessen() override;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void tapped() override { open(); }

private:
    void open(bool fromKeyboard);
    QFont labelFont() const;
    void refreshCursor();

    Scheduler& scheduler_;
    MenuLeiste& leiste_;
    MenuTriggerData data_;
    HeaderBuilder stepper_;
    std::function<void()> afterAction_;
    std::function<void()> close_;
    std::optional<int> mnemonic_;
    bool showMnemonic_ = false;
};

// The header of a menu that only says something (the Bar menu without a selection).
class MenuHintHeader : public QWidget {
public:
    explicit MenuHintHeader(QString text, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QString text_;
};
