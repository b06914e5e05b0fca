#pragma once

#include "model/song.h"

#include <QPointF>
#include <QString>

class PageSheetState;

// The free texts of the sheet as the page edits them: where a text stands, selecting one and deleting
// the selected one (a chord text block given back as its chord). A member of the page state.
class FreeTextOps {
public:
    explicit FreeTextOps(PageSheetState& page) : page_(page) {}

    // The anchor point the text is drawn at: the default place of the bar and beat it follows, moved
    // by its offset; its stored position when it follows none.
    QPointF resolveFreeTextPosition(const FreeTextAnnotation& text) const;
    // Makes the text the one selection of the sheet (chords, bars and every other single selection
    // go, and note-edit mode ends); nothing when it is selected already.
    void selectFreeText(const QString& id);
    // One undo step: the selected text leaves the song, and a chord text block's chord prints again.
    void deleteSelectedFreeText();

private:
    PageSheetState& page_;
};
