#include "shell/song_io_bus.h"

#include <utility>

SongIoBus::~SongIoBus()
{
    dispose();
}

void SongIoBus::begin(SongIoIntent intent)
{
    endOpenEdits();
    // An answer exists only while its request is pending. Replaced before anyone took it, it would
    // never complete, and whoever waits for it (the start chain, the window's tabs) would wait for ever.
    releaseAnswers();
    intent_ = intent;
}

void SongIoBus::releaseAnswers()
{
    // Taken out of the bus before they complete: whoever waits may send the next request at once.
    if (titleDone_)
        fulfil(*std::exchange(titleDone_, std::nullopt));
    if (opened_)
        fulfil(*std::exchange(opened_, std::nullopt), false);
}

void SongIoBus::requestSave()
{
    begin(SongIoIntent::save);
    originalPfad_.reset();
    notify();
}

void SongIoBus::requestSaveAs()
{
    begin(SongIoIntent::saveAs);
    originalPfad_.reset();
    notify();
}

Pending<bool> SongIoBus::requestOpenPath(const QString& path, Pending<bool> taken)
{
    begin(SongIoIntent::openPath);
    originalPfad_ = path;
    opened_ = taken;
    notify();
    return taken;
}

void SongIoBus::requestPresetLaden(const QString& path, std::optional<QString> fileBookmark,
                                   std::optional<QString> folderBookmark)
{
    begin(SongIoIntent::presetLaden);
    originalPfad_ = path;
    preset_ = PresetBookmarks{std::move(fileBookmark), std::move(folderBookmark)};
    song_.reset();
    notify();
}

void SongIoBus::requestPresetSpeichern()
{
    begin(SongIoIntent::presetSpeichern);
    originalPfad_.reset();
    song_.reset();
    preset_.reset();
    notify();
}

void SongIoBus::requestAdopt(Song song)
{
    begin(SongIoIntent::adopt);
    originalPfad_.reset();
    song_ = std::move(song);
    notify();
}

void SongIoBus::requestWiederherstellen(VrnEditorState editorState, QString backupId,
                                        std::optional<QString> formerPath, Song song)
{
    begin(SongIoIntent::wiederherstellen);
    originalPfad_ = std::move(formerPath);
    song_ = std::move(song);
    restore_ = BackupRestore{std::move(editorState), std::move(backupId)};
    preset_.reset();
    notify();
}

Pending<Done> SongIoBus::requestNeuMitTitel(const QString& title)
{
    begin(SongIoIntent::neuMitTitel);
    originalPfad_.reset();
    title_ = title;
    Pending<Done> done;
    titleDone_ = done;
    notify();
    return done;
}

void SongIoBus::consume()
{
    // The taker of a new-song or open request has read its answer and completes it; nothing to do here.
    intent_.reset();
    originalPfad_.reset();
    song_.reset();
    preset_.reset();
    restore_.reset();
    title_.reset();
    titleDone_.reset();
    opened_.reset();
}

std::optional<SongIoRequest> SongIoBus::take()
{
    if (!intent_)
        return std::nullopt;
    SongIoRequest request{*intent_, originalPfad_, song_, preset_, restore_, title_, titleDone_, opened_};
    consume();
    return request;
}

void SongIoBus::dispose()
{
    releaseAnswers();
}
