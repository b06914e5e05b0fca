#pragma once

#include "shell/tab_request_bus.h"

// A tab's MusicXML export requests, from the File menu to the sheet.
class MusicXmlExportBus : public TabRequestBus {
public:
    bool pending() const { return pending_; }

    void requestExport()
    {
        endOpenEdits();
        pending_ = true;
        notify();
    }
    void consume() { pending_ = false; }
    // Whether an export was requested, consumed.
    bool take()
    {
        const bool was = pending_;
        consume();
        return was;
    }

private:
    bool pending_ = false;
};
