#pragma once

#include "base/pending.h"
#include "shell/dialogs/lyrics_editor.h"
#include "widgets/tap_area.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppSettingsController;

// One verse tab of the lyrics editor: its label, a dot when its verse holds text, the accent look
// while it is the verse shown, the accent border while the pointer is over it.
class LyricsVerseTab : public QvTapArea {
public:
    LyricsVerseTab(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    void setSelected(bool selected);
    void setHasText(bool hasText);
    bool selected() const { return selected_; }
    bool hasText() const { return hasText_; }
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    bool selected_ = false;
    bool hasText_ = false;
};

// The lyrics of the whole song in a card over the window, one verse at a time: completes with the
// four verses' slot texts on Apply, none on Cancel, the close button or any other dismissal. The
// style row acts on the settings at once.
Pending<std::optional<LyricsEditorResult>> showLyricsEditorDialog(QWidget* window, AppSettingsController& settings,
                                                                  const LyricsEditorInput& input);
