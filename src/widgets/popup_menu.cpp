#include "widgets/popup_menu.h"

namespace {
bool gShowGuard = false;
// Never destroyed: a pending timer must not be cancelled during static destruction.
Scheduler::Handle& guardHandle()
{
    static auto* handle = new Scheduler::Handle;
    return *handle;
}
} // namespace

bool QvPopupMenu::showGuard()
{
    return gShowGuard;
}

bool QvPopupMenu::takeGuard(Scheduler& scheduler)
{
    if (gShowGuard)
        return false;
    gShowGuard = true;
    guardHandle() = scheduler.after(Scheduler::Duration(0), [] { gShowGuard = false; });
    return true;
}

QvPopupOverlay* QvPopupMenu::insert(QWidget* layer, QvPopupConfig config, Scheduler& scheduler)
{
    return new QvPopupOverlay(std::move(config), &scheduler, layer);
}
