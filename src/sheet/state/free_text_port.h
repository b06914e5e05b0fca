#pragma once

#include "base/pending.h"
#include "model/song.h"
#include "settings/app_language.h"
#include "sheet/state/free_text_ops.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

// What the free texts' views ask of the page: the layer that takes the pointer for the text tool and
// the drawn boxes, and the inline editor's field. They read the song and the free texts' state and
// hand every tap, drag, hover and keystroke to the page, which runs it on its free text edits.
// `PageSheetState` serves it.
class FreeTextPort {
public:
    virtual ~FreeTextPort() = default;

    // ---- What they read
    virtual const Song& song() const = 0;
    virtual const FreeTextState& freeText() const = 0;
    virtual bool textToolActive() const = 0;
    virtual bool noteEditModeOn() const = 0;
    virtual AppLanguage language() const = 0;
    virtual std::optional<QString> freeTextAt(QPointF point) const = 0;
    virtual QPointF resolveFreeTextPosition(const FreeTextAnnotation& text) const = 0;
    virtual const QString& editorText() const = 0;

    // ---- The inline editor
    // How the editor's field takes the keyboard when the page asks (none: it does not).
    virtual void setEditorFocusRequest(std::function<void()> request) = 0;
    virtual void setEditorText(const QString& text) = 0;
    virtual void startFreeTextEdit(const QString& id) = 0;
    virtual void commitFreeTextEdit() = 0;
    virtual void cancelFreeTextEdit() = 0;

    // ---- The text tool's pointer and the boxes, in sheet coordinates
    virtual void setTextToolCursor(std::optional<QPointF> point) = 0;
    virtual void onTextToolHover(QPointF point) = 0;
    virtual void onTextToolTap(QPointF point) = 0;
    virtual void onTextToolPanStart(QPointF point) = 0;
    virtual void onTextToolPanUpdate(QPointF movement) = 0;
    virtual void onTextToolPanEnd() = 0;
    virtual void onBoxTap(const QString& id) = 0;
    virtual void onBoxDragStart(const QString& id) = 0;
    virtual void onBoxDrag(const QString& id, QPointF movement) = 0;
    virtual Pending<Done> showFreeTextSizeMenu(const QString& id, QPointF global) = 0;
};
