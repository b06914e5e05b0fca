/*
 * Holds at most one open close question and one open copy question, each as a Pending that the
 * asker keeps and the sheet completes. An ask ends the open editors, stores answer and action,
 * then notifies; the sheet takes the action and answers through the matching method. After dispose
 * an ask is refused at once and notifies nobody.
 */
#include "shell/tab_aktion_bus.h"

#include <utility>

TabAktionBus::~TabAktionBus()
{
    dispose();
}

Pending<bool> TabAktionBus::schliessenAnfragen(bool wegenBeenden)
{
    if (disposed_)
        return Pending<bool>::completed(false);
    if (pendingClose_)
        return *pendingClose_;
    // What the musician typed and sees is in the song before the tab decides: a commit makes the
    // tab dirty, and the tab then asks.
    endOpenEdits();
    // Ending the edits can run code that asks too; its open answer is then shared, not
    // overwritten.
    if (pendingClose_)
        return *pendingClose_;
    Pending<bool> answer;
    pendingClose_ = answer;
    aktion_ = TabAktion::schliessen;
    wegenBeenden_ = wegenBeenden;
    notify();
    return answer;
}

Pending<std::optional<Song>> TabAktionBus::kopieAnfragen()
{
    if (disposed_)
        return Pending<std::optional<Song>>::completed(std::nullopt);
    if (pendingCopy_)
        return *pendingCopy_;
    endOpenEdits();
    if (pendingCopy_)
        return *pendingCopy_;
    Pending<std::optional<Song>> answer;
    pendingCopy_ = answer;
    aktion_ = TabAktion::kopie;
    notify();
    return answer;
}

void TabAktionBus::schliessenAntworten(bool mayClose)
{
    // A moved-from optional still holds a value, hence the reset. The member is empty before
    // complete runs, so a reaction to the answer can ask anew.
    std::optional<Pending<bool>> answer = std::move(pendingClose_);
    pendingClose_.reset();
    if (aktion_ == TabAktion::schliessen)
        aktion_.reset();
    if (answer)
        answer->complete(mayClose);
}

void TabAktionBus::kopieAntworten(std::optional<Song> song)
{
    std::optional<Pending<std::optional<Song>>> answer = std::move(pendingCopy_);
    pendingCopy_.reset();
    if (aktion_ == TabAktion::kopie)
        aktion_.reset();
    if (answer)
        answer->complete(std::move(song));
}

void TabAktionBus::roundEndedOpen()
{
    if (disposed_)
        return;
    roundEndedOpen_ = true;
    notify();
}

std::optional<TabAktion> TabAktionBus::takeAction()
{
    const auto a = aktion_;
    aktion_.reset();
    return a;
}

void TabAktionBus::dispose()
{
    if (disposed_)
        return;
    // Set first, so a question asked in reaction to these answers is refused at once.
    disposed_ = true;
    schliessenAntworten(false);
    kopieAntworten(std::nullopt);
}
