/*
 * Holds a song's published values next to the header requests waiting for the sheet, and tells
 * listeners about changes through notify(). The setters write a published field and notify only
 * when it differs. The request methods leave the published value alone: they end open edits,
 * record the wish in a pending field and notify. The sheet then takes the wishes out with
 * takeRequests() and publishes the outcome through the setters.
 */
#include "shell/song_info_bus.h"

#include <utility>

namespace {

// Stores the value and tells whether it changed.
template <typename T>
bool store(T& field, T value)
{
    // Returning false here is what stops the setters from notifying, so publishing the same value
    // again wakes nobody.
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

template <typename T>
std::optional<T> take(std::optional<T>& field)
{
    // Moving from an optional leaves it engaged, so without the reset() the request would still
    // count as pending.
    std::optional<T> value = std::move(field);
    field.reset();
    return value;
}

bool takeFlag(bool& flag)
{
    const bool was = flag;
    flag = false;
    return was;
}

} // namespace

std::optional<QString> SongInfoBus::anzeigeName() const
{
    // A title of blanks counts as missing: title "  " with file base name "Blues" gives "Blues".
    const QString title = title_.trimmed();
    if (!title.isEmpty())
        return title;
    if (fileBaseName_) {
        const QString base = fileBaseName_->trimmed();
        if (!base.isEmpty())
            return base;
    }
    return std::nullopt;
}

void SongInfoBus::setInfo(const QString& title, const QString& composer, int tempoBpm)
{
    // The three header fields are compared and written together, so a listener gets one
    // notification and never sees a new title beside the old composer.
    if (title == title_ && composer == composer_ && tempoBpm == tempoBpm_)
        return;
    title_ = title;
    composer_ = composer;
    tempoBpm_ = tempoBpm;
    notify();
}

void SongInfoBus::setBarsPerLine(int barsPerLine)
{
    if (store(barsPerLine_, barsPerLine))
        notify();
}

void SongInfoBus::setOwnLineBreaks(bool own)
{
    if (store(ownLineBreaks_, own))
        notify();
}

void SongInfoBus::setFirstLineBarsPerLine(std::optional<int> barsPerLine)
{
    if (store(firstLineBarsPerLine_, barsPerLine))
        notify();
}

void SongInfoBus::setFileBaseName(std::optional<QString> name)
{
    if (store(fileBaseName_, std::move(name)))
        notify();
}

void SongInfoBus::setFilePath(std::optional<QString> path)
{
    if (store(filePath_, std::move(path)))
        notify();
}

void SongInfoBus::setAutoChordNotesMode(AutoChordNotesMode mode)
{
    if (store(autoChordNotesMode_, mode))
        notify();
}

void SongInfoBus::setDirty(bool dirty)
{
    if (store(dirty_, dirty))
        notify();
}

void SongInfoBus::requestTempoUpdate(int bpm)
{
    endOpenEdits();
    // Published 120 with 90 pending: asking for 120 must replace the 90, since dropping it would
    // let the 90 through.
    if (bpm == tempoBpm_ && !pendingTempoBpm_)
        return;
    pendingTempoBpm_ = bpm;
    notify();
}

void SongInfoBus::requestBarsPerLineUpdate(int barsPerLine)
{
    endOpenEdits();
    if (barsPerLine == barsPerLine_ && !ownLineBreaks_ && !pendingBarsPerLine_)
        return;
    pendingBarsPerLine_ = barsPerLine;
    notify();
}

void SongInfoBus::requestAutoChordNotesModeUpdate(AutoChordNotesMode mode)
{
    endOpenEdits();
    if (mode == autoChordNotesMode_ && !pendingAutoChordNotesMode_)
        return;
    pendingAutoChordNotesMode_ = mode;
    notify();
}

void SongInfoBus::requestAutoChordNotesModeTakeBack()
{
    // No open editor is ended for it: it is no command of the user's, only the end of a view.
    pendingAutoChordNotesTakeBack_ = true;
    // A pending mode request is left in place, so takeRequests() can return both.
    notify();
}

void SongInfoBus::requestEdit()
{
    // Open edits end even when a request is already pending.
    endOpenEdits();
    if (editRequested_)
        return;
    editRequested_ = true;
    notify();
}

void SongInfoBus::markPristine()
{
    endOpenEdits();
    // dirty_ keeps its value here; it changes only through setDirty().
    pendingPristine_ = true;
    notify();
}

std::optional<int> SongInfoBus::consumePendingTempoUpdate()
{
    return take(pendingTempoBpm_);
}

std::optional<int> SongInfoBus::consumePendingBarsPerLineUpdate()
{
    return take(pendingBarsPerLine_);
}

std::optional<AutoChordNotesMode> SongInfoBus::consumePendingAutoChordNotesModeUpdate()
{
    return take(pendingAutoChordNotesMode_);
}

bool SongInfoBus::consumeAutoChordNotesModeTakeBack()
{
    return takeFlag(pendingAutoChordNotesTakeBack_);
}

bool SongInfoBus::consumeEditRequest()
{
    return takeFlag(editRequested_);
}

bool SongInfoBus::consumePendingPristine()
{
    return takeFlag(pendingPristine_);
}

SongInfoBus::Requests SongInfoBus::takeRequests()
{
    // Each consume call clears its field, so a second takeRequests() straight after returns an
    // empty() result.
    Requests r;
    r.tempoBpm = consumePendingTempoUpdate();
    r.barsPerLine = consumePendingBarsPerLineUpdate();
    r.autoChordNotesMode = consumePendingAutoChordNotesModeUpdate();
    r.autoChordNotesModeTakenBack = consumeAutoChordNotesModeTakeBack();
    r.edit = consumeEditRequest();
    r.pristine = consumePendingPristine();
    return r;
}
