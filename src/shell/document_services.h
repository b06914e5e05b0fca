#pragma once

class BackgroundWork;
class DialogPort;
class DocumentDialogPort;
class FileDialogPort;
class PresetStore;
class BackupStore;

// What a song's life needs beyond the window: file dialogs, the document questions, the dialogs of
// the song (header, harmony, arrangement), the crash-backup store and the presets. One set for the
// whole program, handed to the main window and to every sheet page; any of them may be missing, and
// what needs it then does nothing.
struct DocumentServices {
    FileDialogPort* fileDialogs = nullptr;
    DocumentDialogPort* questions = nullptr;
    DialogPort* dialogs = nullptr;
    BackupStore* backups = nullptr;
    const PresetStore* presets = nullptr;
    // Where a crash backup's text is made, off the interface thread; without it, on the spot.
    BackgroundWork* work = nullptr;
};
