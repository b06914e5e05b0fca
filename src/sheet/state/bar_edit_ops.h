#pragma once

#include "model/chord_bar.h"
#include "model/song.h"
#include "model/edits/bar_form_edits.h"
#include "sheet/state/selection_model.h"
#include "settings/app_language.h"
#include "settings/app_settings.h"
#include "sheet/state/page_core.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <vector>

class BarMutationBus;
class MessageBarPort;
class NotenAblage;
enum class BarMutationIntent;

// What the bar menu offers.
enum class BarOpKind {
    insertBefore,
    insertAfter,
    toggleHidden,
    multiRest,
    repeatPrev,
    timeSig,
    copy,
    delete_,
    pasteOverwrite,
    clearNotes,
    insertLineBefore,
    insertLineAfter,
};

struct BarOp {
    BarOpKind kind = BarOpKind::insertBefore;
    // toggleHidden: hide (else show); timeSig: remove the change (else open the dialog).
    bool flag = false;
    friend bool operator==(const BarOp&, const BarOp&) = default;
};

// One row of the bar menu as the page builds it; the popup view draws it.
struct BarMenuRow {
    enum class Kind { entry, divider, header };
    Kind kind = Kind::entry;
    BarOp op{};
    QString label{};
    // A name the view maps to its icon: "west", "east", "eyeOff", "eye", "unfoldMore", "unfoldLess",
    // "barRepeat", "barRepeatRemove", "timer", "timerOff", "copy", "delete", "paste", "backspace",
    // "alignTop", "alignBottom".
    QString icon{};
    QString shortcut{};
    bool enabled = true;
};

struct BarMenuModel {
    // The count in the header: selected bars, or 1.
    int count = 1;
    std::vector<BarMenuRow> rows;
    // The header's label and the language of the popup's own texts.
    QString countLabel{};
    AppLanguage language = AppLanguage::de;
    // The note style of the moment: the repeat rows show the simile sign in its music font.
    NoteStyle noteStyle = NoteStyle::sebastian;
};

// The texts of the end-of-sheet panel.
struct EndInsertTexts {
    QString countLabel;
    QString insertAtEnd;
    QString cancel;
    QString ok;
    AppLanguage language = AppLanguage::de;
};

// The count fields of the bar menu (1 … 99) and of the end-of-sheet panel (1 … 999): an empty or
// unreadable text counts as 1.
int parseMenuCount(const QString& text, int max);

// What the bar edits reach of the page beyond what every part does.
class BarEditPage : public PageCore {
public:
    // The commit of one bar edited in its view, and the repeat of the previous bar.
    virtual void updateBar(int index, BarPtr bar) = 0;
    virtual void toggleBarRepeat(int bar) = 0;
    // The page has gone (not merely not yet started).
    virtual bool disposed() const = 0;
    // The tab's bar requests and the bar clipboard shared by all tabs; none where the tab has none.
    virtual BarMutationBus* barMutationBus() const = 0;
    virtual NotenAblage* notenAblage() const = 0;
    virtual MessageBarPort* messages() const = 0;
    // The bar menu's rows of the song's form (a multi-bar rest, a time signature), which the page
    // hands to the form's edits.
    virtual void handOnBarOp(int bar, BarOp op) = 0;
    // Bars came or went: what the other parts keep of bars (the tools, note entry, free texts, the
    // bar marking) follows them, inside the edit's state update.
    virtual void barsShifted(const bar_form::BarShift& shift) = 0;

protected:
    ~BarEditPage() = default;
};

// Inserting, deleting, clearing, hiding, copying and pasting bars, the bar intents of the menus and
// the bar menu's operations. A member of the page state; every operation is one undo step pushed
// before its one state update.
class BarEditOps {
public:
    explicit BarEditOps(BarEditPage& page) : page_(page) {}

    // Work of the sheet that these operations hand on: the intents of barlines, repeats, marks and
    // jumps and "N.C.", the start bar, harmony analysis, song header and arrangement check intents,
    // and making text blocks of chords.
    std::function<void(BarMutationIntent)> otherIntents;
    std::function<void(const std::vector<ChordRef>&)> hideAndMakeTextblocks;

    // ---- Intents
    // The bar intent on the tab's bus, consumed and run once; afterwards the sheet takes the focus
    // back from the menu or toolbar.
    void onBarMutationBusChanged();
    // An intent the page does not know is ignored.
    void runIntent(BarMutationIntent intent);
    void insertBarBeforeSelection();
    void insertBarAfterSelection();
    // Exactly the selected bars (and the bars of the selected chords) go; a selected multi-bar rest
    // goes with all its bars.
    void deleteSelectedBars();
    void toggleSelectedBarsHidden();
    void handleBarAction(ChordAction action);
    void applyModeAction(const std::vector<int>& bars, ChordAction action);
    std::vector<ChordRef> chordRefsForBars(const std::vector<int>& bars) const;

    // ---- Inserting and deleting
    void insertBarsAt(int afterBar, int count);
    void insertLinesAtEnd(int count);
    void insertBlankLineAt(int afterBar);
    void insertLineBeforeBar(int bar);
    void insertLineAfterBar(int bar);
    void deleteBarRange(int first, int last);
    // Removes exactly these bars; a song keeps at least one bar (nothing happens otherwise).
    void deleteBars(const std::set<int>& bars);

    // ---- Clearing, hiding and the clipboard
    void clearBars(const std::vector<int>& sortedBars);
    void clearNotesInBars(const std::set<int>& bars);
    void clearManualNotesForBars(const std::vector<int>& bars);
    void setBarsHidden(const std::set<int>& bars, bool hide);
    void copyBarsToClipboard(const std::vector<int>& bars);
    void pasteBarsOverwrite();
    void pasteIntoSlot(int bar, double startBeat, double slotLength);
    // The copy, cut and paste keys with bars selected; false when no bar is selected (the chords'
    // clipboard then has its turn).
    bool clipCopy();
    bool clipCut();
    bool clipPaste();

    // ---- Bar menu and end-of-sheet panel
    // Exactly these bars become the selection (chords, their primary one and the single selections
    // go), as when a bar is right-clicked outside the selection.
    void selectBars(const std::set<int>& bars);
    BarMenuModel barMenuModel(int bar) const;
    EndInsertTexts endInsertTexts() const;
    // The chosen row, with the count as last set in the header.
    void runBarOp(int bar, BarOp op, int count);
    // The end-of-sheet panel confirmed with this many lines.
    void confirmEndInsert(int lines) { insertLinesAtEnd(lines); }

    // Moves every bar-based selection and hover state along with the bars (or drops it).
    void remapAfter(const bar_form::BarShift& shift);

private:
    std::set<int> selectedBarsInSong() const;
    // The bars a bar command takes for these selected bars: a selected multi-bar rest is all its bars,
    // as the sheet draws it selected.
    std::set<int> shownBars(const std::set<int>& bars) const;
    // The bars the bar menu's entries count and take: the selected ones, or the menu's bar alone.
    std::set<int> menuTargets(int bar) const;
    void commitStructural(Song next, const bar_form::BarShift& shift);

    BarEditPage& page_;
};
