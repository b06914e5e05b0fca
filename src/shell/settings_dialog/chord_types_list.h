#pragma once

#include <QString>

#include <vector>

class QvStrings;

namespace settings_dialog {

// One line of the chord types list: a section title (forms empty), or the written forms of a chord
// kind with their explanation. The forms are the same in every language; two blanks separate them.
struct ChordTypesLine {
    bool section = false;
    QString forms;
    QString text;
};

// The accepted chord spellings, grouped by kind, in the interface language.
std::vector<ChordTypesLine> chordTypesList(const QvStrings& strings);

} // namespace settings_dialog
