#pragma once

#include "shell/tab_request_bus.h"
#include "model/bar.h"

#include <QString>

#include <optional>

// What the sheet publishes about its song (header, file, dirty flag, automatic chord-notes mode) and
// the header requests that menus and toolbars send it. The sheet is the only writer of the published
// values; everyone else reads them or sends requests.
class SongInfoBus : public TabRequestBus {
public:
    // Everything requested, taken out of the bus at once (see takeRequests).
    struct Requests {
        std::optional<int> tempoBpm;
        std::optional<int> barsPerLine;
        std::optional<AutoChordNotesMode> autoChordNotesMode;
        bool autoChordNotesModeTakenBack = false;
        bool edit = false;
        bool pristine = false;

        bool empty() const
        {
            return !tempoBpm && !barsPerLine && !autoChordNotesMode && !autoChordNotesModeTakenBack && !edit &&
                   !pristine;
        }
    };

    const QString& title() const { return title_; }
    const QString& composer() const { return composer_; }
    int tempoBpm() const { return tempoBpm_; }
    int barsPerLine() const { return barsPerLine_; }
    // The song keeps line breaks of its own, so that its lines need not hold barsPerLine bars.
    bool ownLineBreaks() const { return ownLineBreaks_; }
    std::optional<int> firstLineBarsPerLine() const { return firstLineBarsPerLine_; }
    bool editRequested() const { return editRequested_; }
    std::optional<int> pendingTempoBpm() const { return pendingTempoBpm_; }
    std::optional<int> pendingBarsPerLine() const { return pendingBarsPerLine_; }
    bool dirty() const { return dirty_; }
    AutoChordNotesMode autoChordNotesMode() const { return autoChordNotesMode_; }
    std::optional<AutoChordNotesMode> pendingAutoChordNotesMode() const { return pendingAutoChordNotesMode_; }
    // The file's name without folder and song-file extension.
    const std::optional<QString>& fileBaseName() const { return fileBaseName_; }
    // None while the song was never saved or opened from a file.
    const std::optional<QString>& filePath() const { return filePath_; }
    bool pendingPristine() const { return pendingPristine_; }

    // The name a tab shows: the trimmed title, else the trimmed file base name, else none.
    std::optional<QString> anzeigeName() const;

    // Publishing, by the sheet: each notifies only when something changed.
    void setInfo(const QString& title, const QString& composer, int tempoBpm);
    void setBarsPerLine(int barsPerLine);
    void setOwnLineBreaks(bool own);
    void setFirstLineBarsPerLine(std::optional<int> barsPerLine);
    void setFileBaseName(std::optional<QString> name);
    void setFilePath(std::optional<QString> path);
    void setAutoChordNotesMode(AutoChordNotesMode mode);
    void setDirty(bool dirty);

    // Requests. A value equal to the published one is dropped unless one of its kind is pending
    // (then it replaces the pending one, so the last choice wins). Bars per line equal to the
    // published value still lays out a song that keeps line breaks of its own.
    void requestTempoUpdate(int bpm);
    void requestBarsPerLineUpdate(int barsPerLine);
    void requestAutoChordNotesModeUpdate(AutoChordNotesMode mode);
    // The automatic chord notes asked for last go back to what they were, when that change is still
    // the song's last one: chord-notes mode, which asked for triads to show, has ended.
    void requestAutoChordNotesModeTakeBack();
    // Does not notify again while an edit request is pending.
    void requestEdit();
    // Treat the song as untouched; notifies every time.
    void markPristine();

    // Taking a request clears it without notifying.
    std::optional<int> consumePendingTempoUpdate();
    std::optional<int> consumePendingBarsPerLineUpdate();
    std::optional<AutoChordNotesMode> consumePendingAutoChordNotesModeUpdate();
    bool consumeAutoChordNotesModeTakeBack();
    bool consumeEditRequest();
    bool consumePendingPristine();
    // All six at once, in the order the sheet acts on them. Taking everything before acting keeps a
    // notification that the action itself causes from seeing the same request again.
    Requests takeRequests();

private:
    QString title_;
    QString composer_;
    int tempoBpm_ = 76;
    int barsPerLine_ = 4;
    bool ownLineBreaks_ = false;
    std::optional<int> firstLineBarsPerLine_;
    bool editRequested_ = false;
    std::optional<int> pendingTempoBpm_;
    std::optional<int> pendingBarsPerLine_;
    bool dirty_ = false;
    AutoChordNotesMode autoChordNotesMode_ = AutoChordNotesMode::none;
    std::optional<AutoChordNotesMode> pendingAutoChordNotesMode_;
    bool pendingAutoChordNotesTakeBack_ = false;
    std::optional<QString> fileBaseName_;
    std::optional<QString> filePath_;
    bool pendingPristine_ = false;
};
