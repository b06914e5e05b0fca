/*
 * Places the menu triggers, the help toggle, the update icon, the title and the saved hint in one
 * row, and keeps them in step with the active tab. setInputs swaps in the tab's sources and listen
 * connects to their notices, which lead either to rebuildMenus (entries, letters, layout) or to
 * relayout alone (widths). A change of language runs rebuild, which ends in rebuildMenus. Keys
 * come through a filter on the application, which reads the letters of the last rebuildMenus and
 * opens menus through the shared MenuLeiste. triggers_, mnemonics_ and menuBarMenus() share one
 * index order.
 */
#include "app/menu/menu_bar.h"

#include "app/help/help_region.h"
#include "app/menu/menu_bar_parts.h"
#include "app/menu/menu_trigger.h"
#include "app/menu/transpose_menu_stepper.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "shell/help/help_mode.h"
#include "shell/preset_bus.h"
#include "shell/recent_files_controller.h"
#include "shell/song_info_bus.h"
#include "shell/transpose_bus.h"
#include "update/update_port.h"
#include "theme/qv_colors.h"
#include "widgets/popup_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <cstddef>
#include <utility>

namespace {

constexpr double kBarHeight = 24.0;

} // namespace

QvMenuBar::QvMenuBar(AppContext& context, QWidget* parent, MenuLeiste& leiste)
    : QWidget(parent),
      context_(context),
      leiste_(leiste),
      helpTrigger_(nullptr),
      updateTrigger_(nullptr),
      title_(nullptr),
      saved_(nullptr)
{
    // A click on the bar leaves the keyboard with the view that had it.
    setFocusPolicy(Qt::NoFocus);
    // A trigger's position here is its menu's position in menuBarMenus(). trigger(), setInputs()
    // and rebuildMenus() index one with the other, so the order must stay as it is.
    for (std::size_t i = 0; i < menuBarMenus().size(); ++i) {
        auto* t = new MenuTrigger(context_.scheduler, this, leiste_);
        t->setAfterAction([this] { afterAction(); });
        triggers_.push_back(t);
    }
    helpTrigger_ = new HelpTrigger(this);
    updateTrigger_ = new UpdateTrigger(this);
    title_ = new TitleLabel(this);
    saved_ = new SavedHint(this);
    // The menus speak the interface language, and read no other setting.
    connect(&context_.settings, &Observable::changed, this, [this] {
        // The slot is not told which setting changed, so the language is compared with that of the
        // last rebuild.
        if (context_.settings.settings().language != language_)
            rebuild();
    });
    qApp->installEventFilter(this);
    // Needs all the parts made above, since it sets the language on each and lays them out.
    rebuild();
}

QvMenuBar::~QvMenuBar()
{
    qApp->removeEventFilter(this);
    // Cut while the members still exist. Qt would drop these connections itself only in ~QObject,
    // when triggers_ and inputs_ are already gone.
    for (const QMetaObject::Connection& c : listeners_)
        QObject::disconnect(c);
}

QvStrings QvMenuBar::strings() const
{
    return QvStrings(context_.settings.settings().language);
}

// Null for a menu that is not in menuBarMenus().
MenuTrigger* QvMenuBar::trigger(MenuBarMenu menu) const
{
    const auto& menus = menuBarMenus();
    for (std::size_t i = 0; i < menus.size(); ++i) {
        if (menus[i] == menu)
            return triggers_[i];
    }
    return nullptr;
}

void QvMenuBar::setInputs(MenuBarInputs inputs)
{
    // Compared before inputs_ is overwritten below.
    const bool newHelp = inputs.helpController != inputs_.helpController;
    // A menu still open shows the tab that was in front: it closes.
    for (MenuTrigger* t : triggers_)
        t->schliessen();
    inputs_ = std::move(inputs);
    if (newHelp) {
        // The tour finds three of the menus through their marks.
        for (std::size_t i = 0; i < triggers_.size(); ++i) {
            // Deleted at once, so that no mark of the former controller stands beside a new one.
            // findChildren returns its own list, which the deletions do not disturb.
            for (TutorialMark* old : triggers_[i]->findChildren<TutorialMark*>(Qt::FindDirectChildrenOnly))
                delete old;
            // Built only to read its tutorialId, so an empty list of recent files will do.
            const MenuTriggerData probe = buildMenu(menuBarMenus()[i], strings(), inputs_, {});
            if (inputs_.helpController && probe.tutorialId) {
                MenuTrigger* t = triggers_[i];
                new TutorialMark(inputs_.helpController, *probe.tutorialId, t,
                                 [t](QWidget* parent) { return t->tutorialPicture(parent); });
            }
        }
    }
    helpTrigger_->setHelpController(inputs_.helpController);
    title_->setSongInfoBus(inputs_.songInfoBus);
    saved_->setSongInfoBus(inputs_.songInfoBus);
    // The test itself is unchanged, but the icon also takes the update checks and the tap's action
    // from the inputs just replaced.
    setUpdateOffered(updateOffered_);
    listen();
    rebuild();
}

void QvMenuBar::setUpdateOffered(std::function<bool()> offered)
{
    updateOffered_ = std::move(offered);
    // Copied, so the tap calls the function of the inputs as they are now; new inputs reach the
    // icon only through another call of this method.
    const auto onUpdate = inputs_.onUpdate;
    updateTrigger_->setUpdate(inputs_.updateController, updateOffered_, [onUpdate] {
        if (onUpdate)
            onUpdate(false);
    });
    relayout();
}

void QvMenuBar::listen()
{
    // Without this, the buses of the former tab would go on rebuilding the menus, and each call
    // would add another set of connections.
    for (const QMetaObject::Connection& c : listeners_)
        QObject::disconnect(c);
    listeners_.clear();
    const auto menusFollow = [this](Observable* source) {
        if (source)
            listeners_.push_back(connect(source, &Observable::changed, this, [this] { rebuildMenus(); }));
    };
    menusFollow(inputs_.recentFiles);
    menusFollow(inputs_.presetBus);
    menusFollow(inputs_.transposeBus);
    if (inputs_.hasBarSelection)
        listeners_.push_back(connect(inputs_.hasBarSelection, &Observable::changed, this, [this] { rebuildMenus(); }));
    // The saved hint and the update icon change their width.
    const auto sizesFollow = [this](Observable* source) {
        if (source)
            listeners_.push_back(connect(source, &Observable::changed, this, [this] { relayout(); }));
    };
    // The parts read their source anew at every sizeHint(), so it does not matter whether the bar
    // or the part hears a notice first.
    sizesFollow(inputs_.songInfoBus);
    sizesFollow(inputs_.updateController);
}

// The parts get the language before the menus are built, because rebuildMenus ends in relayout,
// which measures the saved hint's text in it.
void QvMenuBar::rebuild()
{
    const AppLanguage language = context_.settings.settings().language;
    language_ = language;
    for (MenuTrigger* t : triggers_)
        t->setLanguage(language);
    helpTrigger_->setLanguage(language);
    updateTrigger_->setLanguage(language);
    title_->setLanguage(language);
    saved_->setLanguage(language);
    rebuildMenus();
}

void QvMenuBar::rebuildMenus()
{
    const QvStrings s = strings();
    const QStringList recent = inputs_.recentFiles ? inputs_.recentFiles->paths() : QStringList{};
    const auto& menus = menuBarMenus();
    std::vector<QString> labels;
    // The builder stays with the trigger and may outlive the bus, so it holds a guarded pointer.
    QPointer<TransposeBus> bus(inputs_.transposeBus);
    const QString stepperText = s.menuTransposeStepper();
    for (std::size_t i = 0; i < menus.size(); ++i) {
        MenuTriggerData data = buildMenu(menus[i], s, inputs_, recent);
        // Taken before data is moved into the trigger.
        labels.push_back(data.label);
        MenuTrigger::HeaderBuilder stepper;
        if (data.stepper)
            stepper = [bus, stepperText] { return static_cast<QWidget*>(new TransposeMenuStepper(bus, stepperText)); };
        triggers_[i]->setMenu(std::move(data), std::move(stepper));
    }
    // The letters are worked out from all titles together, hence after the loop. A title may end
    // up without one.
    mnemonics_ = menuMnemonics(labels);
    for (std::size_t i = 0; i < triggers_.size(); ++i)
        triggers_[i]->setMnemonic(mnemonics_[i] ? std::optional<int>(mnemonics_[i]->position) : std::nullopt);
    relayout();
}

void QvMenuBar::setScale(double scale)
{
    if (scale == scale_)
        return;
    scale_ = scale;
    for (MenuTrigger* t : triggers_)
        t->setScale(scale);
    helpTrigger_->setScale(scale);
    updateTrigger_->setScale(scale);
    title_->setScale(scale);
    saved_->setScale(scale);
    relayout();
    update();
}

void QvMenuBar::relayout()
{
    // A height given from outside wins; while it is zero, the scaled default stands in, 36 px at
    // scale 1.5.
    const int h = height() > 0 ? height() : int(std::lround(kBarHeight * scale_));
    int x = 0;
    const auto place = [&x, h](QWidget* w) {
        const int width = w->sizeHint().width();
        w->setGeometry(x, 0, width, h);
        x += width;
    };
    for (MenuTrigger* t : triggers_)
        place(t);
    place(helpTrigger_);
    // An icon that is not offered is hidden and skips place(), so x does not move and the title
    // starts right after the help toggle.
    updateTrigger_->setVisible(updateTrigger_->offered());
    if (updateTrigger_->offered())
        place(updateTrigger_);
    const int savedW = saved_->sizeHint().width();
    saved_->setGeometry(width() - savedW, 0, savedW, h);
    // The title gets what is left between the triggers and the saved hint: with a width of 1000, x
    // at 400 and a hint of 100 it is 500 wide. In a bar of 450 the sum is -50, which becomes 0.
    title_->setGeometry(x, 0, std::max(0, width() - savedW - x), h);
}

void QvMenuBar::resizeEvent(QResizeEvent*)
{
    relayout();
}

void QvMenuBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QvColors::barBg());
    p.setPen(QvColors::border());
    // In a bar 24 px high, y is 23.5, the middle of the last pixel row.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void QvMenuBar::showMnemonics(bool show)
{
    // Key presses without Alt end up here too, so the usual case must cost nothing.
    if (show == mnemonicsShown_)
        return;
    mnemonicsShown_ = show;
    for (MenuTrigger* t : triggers_)
        t->setShowMnemonic(show);
}

bool QvMenuBar::eventFilter(QObject* watched, QEvent* e)
{
    // Every key passes its window first; seen there, each is seen once, before any view takes it.
    const QWidget* host = window();
    // The filter sits on the application and sees the events of all its objects; only those of
    // this window's QWindow go on. Before the window has a handle, nothing matches.
    if (!watched->isWindowType() || !host || watched != host->windowHandle())
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Alt) {
            // A letter is underlined only where it opens its menu: not while a dialog or another
            // popup lies over the window.
            showMnemonics(leiste_.offen() || !blocked_ || !blocked_());
            return false;
        }
        // A key without Alt shows that Alt is up, even if its release went elsewhere.
        if (!k->modifiers().testFlag(Qt::AltModifier))
            showMnemonics(false);
        const std::optional<int> index = menuForAltKey(k->key(), k->modifiers(), mnemonics_);
        // A letter held down acts once; its repeats are passed on.
        if (!index || k->isAutoRepeat())
            return false;
        // With a menu of the bar open the test is not asked, so a letter can still lead to another
        // menu.
        if (!leiste_.offen() && blocked_ && blocked_())
            return false;
        showMnemonics(false);
        leiste_.present(triggers_[std::size_t(*index)]);
        // Swallows the key, so the view with the focus does not also take the letter.
        return true;
    }
    case QEvent::KeyRelease:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt)
            showMnemonics(false);
        return false;
    // When the window loses the focus with Alt held, as on Alt+Tab, the release may never arrive
    // here, so the underlines go now.
    case QEvent::FocusOut:
    case QEvent::Hide:
        showMnemonics(false);
        return false;
    default: return false;
    }
}

void QvMenuBar::afterAction()
{
    // The keyboard is not left inside the closed menu: what had it before the menu takes it back
    // (the popup saw to that), and when nothing had it, the window's own focus takes it.
    const QWidget* focus = QApplication::focusWidget();
    // Focus that the command itself put elsewhere, say into a dialog, is kept.
    if ((!focus || qvPopupOwns(focus) || isAncestorOf(focus)) && focusHome_)
        focusHome_();
}
