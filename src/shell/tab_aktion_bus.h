#pragma once

#include "shell/tab_request_bus.h"
#include "base/pending.h"
#include "model/song.h"

#include <optional>
#include <utility>

enum class TabAktion { schliessen, kopie };

// The main window's two questions to a tab's sheet, may it close and a copy of its song, with their
// answers. A question asked again while the first is open shares the first one's answer.
class TabAktionBus : public TabRequestBus {
public:
    ~TabAktionBus() override;

    std::optional<TabAktion> aktion() const { return aktion_; }
    const std::optional<Pending<bool>>& pendingClose() const { return pendingClose_; }
    const std::optional<Pending<std::optional<Song>>>& pendingCopy() const { return pendingCopy_; }
    // The open close request comes from quitting the application.
    bool wegenBeenden() const { return wegenBeenden_; }

    // A second call while a close request is open gets the same answer; its flag is ignored.
    Pending<bool> schliessenAnfragen(bool wegenBeenden = false);
    Pending<std::optional<Song>> kopieAnfragen();

    // Answer and close the open request; no notification.
    void schliessenAntworten(bool mayClose);
    void kopieAntworten(std::optional<Song> song);

    // The requested action, consumed, so that a later notification does not start it again; the
    // open answer stays until the sheet gives it.
    std::optional<TabAktion> takeAction();

    // The close or quit round that asked this tab ended with the tab still open: an agreement given
    // in it (Discard, a save) holds no longer, and the next round asks again. Notifies.
    void roundEndedOpen();
    // Whether such a round ended since the last call.
    bool takeRoundEndedOpen() { return std::exchange(roundEndedOpen_, false); }

    // Answers an open close request with false and an open copy request with none. A question asked
    // afterwards is answered the same way at once.
    void dispose();

private:
    std::optional<TabAktion> aktion_;
    std::optional<Pending<bool>> pendingClose_;
    std::optional<Pending<std::optional<Song>>> pendingCopy_;
    bool wegenBeenden_ = false;
    bool disposed_ = false;
    bool roundEndedOpen_ = false;
};
