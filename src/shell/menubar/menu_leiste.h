#pragma once

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

// What the registry needs of a menu trigger.
class MenuBarTrigger {
public:
    virtual ~MenuBarTrigger() = default;
    // Where the trigger lies on screen, in the coordinates of the pointer positions the open popup
    // reports; none while it is not laid out (or not shown).
    virtual std::optional<QRectF> screenRect() const = 0;
    // The trigger has entries to show.
    virtual bool hasEntries() const = 0;
    // Opens the trigger's menu (nothing when it has no entries or is not laid out).
    virtual void open() = 0;
    // The same for a key (its letter, an arrow from the neighbouring menu): the menu then marks its
    // first entry, ready for Enter.
    virtual void openFromKeyboard() { open(); }
    // Closes the trigger's open popup without a choice; nothing when none is open.
    virtual void schliessen() = 0;
};

// The registry of the menu-bar triggers: which one's popup is open, and the switch from one open
// menu to another, by the pointer moving onto another trigger or by the arrow keys. One serves the
// process (leiste()); a trigger enters it when it is made and leaves it when it goes.
class MenuLeiste {
public:
    static MenuLeiste& leiste();

    // Appends the trigger; one already listed keeps its place.
    void enrol(MenuBarTrigger* trigger);
    // Takes the trigger out, and clears the open one when it is that trigger.
    void abmelden(MenuBarTrigger* trigger);
    const std::vector<MenuBarTrigger*>& triggers() const { return triggers_; }

    MenuBarTrigger* offen() const { return offen_; }
    // The trigger opens its popup.
    void triggerOpens(MenuBarTrigger* trigger) { offen_ = trigger; }
    // The trigger's popup ended: clears the open one when it is still that trigger.
    void nichtMehrOffen(MenuBarTrigger* trigger);

    // The pointer moved, over the open popup's barrier, to this screen point: when a menu is open
    // and the point lies on another trigger that is laid out (left and top edges inside, right and
    // bottom edges outside), the open menu closes and that trigger's opens.
    void ueberfahren(QPointF screenPos);

    // An arrow key in the open menu that the menu itself did not use: the open menu gives way to
    // the next trigger to the right (step +1) or left (-1) that is laid out and has entries,
    // wrapping round the bar. False when no menu is open or no other trigger can open.
    bool weiter(int step);

    // A key asks for the trigger's menu: another open menu closes first. Nothing when the trigger
    // cannot open or its menu is open already; false then.
    bool present(MenuBarTrigger* trigger);

private:
    std::vector<MenuBarTrigger*> triggers_;
    MenuBarTrigger* offen_ = nullptr;
};
