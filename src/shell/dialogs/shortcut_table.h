#pragma once

#include "model/note_input_keys.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QvStrings;

// One line of the shortcuts list. A row of the note-entry section has a second key column, which
// may stay empty.
struct ShortcutRow {
    QString key;
    QString description;
    std::optional<QString> secondKey;
    bool hasSecondColumn = false;
};

struct ShortcutSection {
    QString title;
    std::optional<QString> hint;
    // The headers above the two key columns, when the section has them.
    std::optional<std::pair<QString, QString>> columnHeaders;
    std::vector<ShortcutRow> rows;
    std::vector<ShortcutRow> threeColumnRows;
};

// The program's shortcuts in three sections (song tools, note entry with the grid, general), in the
// interface language of the strings; the note-entry keys are those of the scheme.
std::vector<ShortcutSection> shortcutSections(const QvStrings& strings, NoteInputScheme scheme);

// A key text as its key cap shows it: a line may break after every "+", and nowhere else.
QString keyCapText(const QString& key);
