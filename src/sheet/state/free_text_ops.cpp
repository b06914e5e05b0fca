#include "sheet/state/free_text_ops.h"

#include "model/linked_texts.h"
#include "shell/print_mode_controller.h"
#include "sheet/layout/linked_text_place.h"
#include "sheet/state/page_sheet.h"

#include <algorithm>

QPointF FreeTextOps::resolveFreeTextPosition(const FreeTextAnnotation& text) const
{
    const PrintModeController* printMode = page_.config_.printModeController;
    const bool print = printMode && printMode->variant() != PrintModeVariant::off;
    return freeTextAnchorPoint(page_.song(), page_.geometry_, print, text);
}

void FreeTextOps::selectFreeText(const QString& id)
{
    if (page_.sel_.selectedFreeTextId == id)
        return;
    page_.clearOtherSelections({.skipFreeText = true});
    page_.setState([&] {
        page_.sel_.selectedFreeTextId = id;
        page_.freeText_.hoveredFreeTextId.reset();
    });
    if (page_.config_.focusNode.request)
        page_.config_.focusNode.request();
}

void FreeTextOps::deleteSelectedFreeText()
{
    const std::optional<QString> id = page_.sel_.selectedFreeTextId;
    if (!id)
        return;
    page_.pushUndo();
    Song next = page_.song();
    const auto found = std::find_if(next.freeTexts.begin(), next.freeTexts.end(),
                                    [&id](const FreeTextAnnotation& t) { return t.id == *id; });
    const std::optional<FreeTextAnnotation> removed =
        found != next.freeTexts.end() ? std::optional<FreeTextAnnotation>(*found) : std::nullopt;
    std::erase_if(next.freeTexts, [&id](const FreeTextAnnotation& t) { return t.id == *id; });
    if (removed && removed->isChordTextblock)
        next = restoreLinkedChord(next, *removed);
    page_.setState([&] {
        page_.setSong(std::make_shared<const Song>(std::move(next)));
        page_.sel_.selectedFreeTextId.reset();
    });
}
