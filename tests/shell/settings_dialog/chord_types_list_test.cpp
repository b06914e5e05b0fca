#include "shell/settings_dialog/chord_types_list.h"

#include "i18n/qv_strings.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace chord_types_list_test {

using settings_dialog::chordTypesList;
using settings_dialog::ChordTypesLine;

TEST(ChordTypesList, NineKindsInOrderEachWithItsForms)
{
    QStringList sections;
    QStringList formsUnder;  // the first forms under each section
    const std::vector<ChordTypesLine> list = chordTypesList(QvStrings(AppLanguage::en));
    int lines = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].section) {
            sections << list[i].text;
            ASSERT_LT(i + 1, list.size());
            formsUnder << list[i + 1].forms;
        } else {
            ++lines;
        }
    }
    EXPECT_EQ(sections, (QStringList{"Root note", "Triad", "Seventh chords", "Sixth, 9th, 11th, 13th", "Alterations",
                                     "Add / voicing modifiers", "Bracket modifiers", "Slash / bass note",
                                     "Special cases"}));
    EXPECT_EQ(formsUnder, (QStringList{"C  C#  Db  D  Eb  E", "C", "C7", "C6  Cm6", "C7b5  C7#5  C7b9  C7#9",
                                       "Cadd9  Cadd2", "Am(maj7)  D7(b9)", "C/E  Bb/G  Am/G", "N.C.  NC  n.c."}));
    EXPECT_EQ(lines, 34);
    EXPECT_EQ(list.back().forms, QStringLiteral("/"));
    EXPECT_EQ(list.back().text, QStringLiteral("Rhythm slash: shows the previous chord’s duration"));
}

TEST(ChordTypesList, OnlyTheTitlesAndExplanationsFollowTheLanguage)
{
    const std::vector<ChordTypesLine> en = chordTypesList(QvStrings(AppLanguage::en));
    const std::vector<ChordTypesLine> de = chordTypesList(QvStrings(AppLanguage::de));
    ASSERT_EQ(en.size(), de.size());
    for (size_t i = 0; i < en.size(); ++i)
        EXPECT_EQ(en[i].forms, de[i].forms) << i;
    EXPECT_NE(en[0].text, de[0].text);
    // The augmented seventh's explanation is the same everywhere.
    const auto aug = std::find_if(de.begin(), de.end(), [](const ChordTypesLine& l) { return l.forms == "Caug7  C+7"; });
    ASSERT_NE(aug, de.end());
    EXPECT_EQ(aug->text, QStringLiteral("7♯5"));
}

} // namespace chord_types_list_test
