#pragma once

#include "settings/app_language.h"
#include "shell/app_context.h"
#include "shell/menubar/menu_bar_model.h"
#include "shell/menubar/menu_keys.h"
#include "shell/menubar/menu_leiste.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class HelpTrigger;
class MenuTrigger;
class SavedHint;
class TitleLabel;
class UpdateTrigger;

// The top row of the main window: the File, Transposition, Bar, Tools, View and Help menus, the
// help-mode toggle, the update icon, the song's title in the middle and the saved hint at the right
// end. It holds no document state: it shows what the active tab's buses, the help and the update
// checks publish, follows them as they notify, and sends every command out through them or the
// window's operations. Alt with a menu's letter opens that menu from anywhere in the window.
class QvMenuBar : public QWidget {
public:
    QvMenuBar(AppContext& context, QWidget* parent = nullptr, MenuLeiste& leiste = MenuLeiste::leiste());
    ~QvMenuBar() override;

    // For the tab now in front: what the bar shows and where its commands go. The bar follows the
    // new tab's buses from now on.
    void setInputs(MenuBarInputs inputs);
    const MenuBarInputs& inputs() const { return inputs_; }
    // Whether the update checks hold a newer build (the update icon is shown only then).
    void setUpdateOffered(std::function<bool()> offered);
    // True while something lies over the window (a dialog, the help, another popup): Alt with a
    // letter then leaves the menus shut. The bar's own open menu does not count.
    void setBlocked(std::function<bool()> blocked) { blocked_ = std::move(blocked); }
    // Where the keyboard goes after a chosen command when nothing else has it.
    void setFocusHome(std::function<void()> focusHome) { focusHome_ = std::move(focusHome); }
    void setScale(double scale);
    double scale() const { return scale_; }

    // Builds every menu anew from the inputs as they stand (also after a change of language).
    void rebuild();

    const std::vector<MenuTrigger*>& triggers() const { return triggers_; }
    MenuTrigger* trigger(MenuBarMenu menu) const;
    HelpTrigger* helpTrigger() const { return helpTrigger_; }
    UpdateTrigger* updateTrigger() const { return updateTrigger_; }
    TitleLabel* titleLabel() const { return title_; }
    SavedHint* savedHint() const { return saved_; }
    const std::vector<std::optional<MenuMnemonic>>& mnemonics() const { return mnemonics_; }
    // Whether the titles show their letters underlined (Alt is held where the letters open menus).
    bool mnemonicsShown() const { return mnemonicsShown_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void listen();
    void rebuildMenus();
    void showMnemonics(bool show);
    void afterAction();
    QvStrings strings() const;

    AppContext& context_;
    MenuLeiste& leiste_;
    MenuBarInputs inputs_;
    std::vector<MenuTrigger*> triggers_;
    HelpTrigger* helpTrigger_;
    UpdateTrigger* updateTrigger_;
    TitleLabel* title_;
    SavedHint* saved_;
    std::vector<std::optional<MenuMnemonic>> mnemonics_;
    std::function<bool()> updateOffered_;
    std::function<bool()> blocked_;
    std::function<void()> focusHome_;
    std::vector<QMetaObject::Connection> listeners_;
    double scale_ = 1.0;
    bool mnemonicsShown_ = false;
    // The language the menus were last built in.
    AppLanguage language_ = AppLanguage::de;
};
