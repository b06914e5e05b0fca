#pragma once

#include "settings/app_language.h"

#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QVBoxLayout;
class QWidget;
class QvDialogButton;

// One piece of a help text: plain text, or the option-key sign shown as a larger glyph.
struct TextSeg {
    QString text;
    bool isGlyph = false;

    friend bool operator==(const TextSeg&, const TextSeg&) = default;
};

// The text cut at every option-key sign "⌥" (by code points, so a surrogate pair stays whole): the
// runs between them as plain pieces, each sign as a glyph piece; no empty pieces.
std::vector<TextSeg> splitWithOptionGlyph(const QString& text);

// The help of the own-notes hint, filled into a dialog's card: the title "Own notes", the text that
// explains them, and a row with Close (the keyboard starts there) and the primary "Remove own notes".
// Each button answers once: false for Close, true for Remove.
struct ManualNotesHelpContent {
    QLabel* title = nullptr;
    QLabel* body = nullptr;
    QvDialogButton* close = nullptr;
    QvDialogButton* remove = nullptr;
};
ManualNotesHelpContent buildManualNotesHelp(QWidget* card, QVBoxLayout* column, AppLanguage language,
                                            std::function<void(bool remove)> answer);
