/*
 * Compares the chord type list in English and German line by line: the written forms must match,
 * while the explanations may differ.
 */
#include "shell/settings_dialog/chord_types_list.h"

#include "i18n/qv_strings.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace chord_types_list_test {

using settings_dialog::chordTypesList;
using settings_dialog::ChordTypesLine;

TEST(ChordTypesList, OnlyTheTitlesAndExplanationsFollowTheLanguage)
{
    const std::vector<ChordTypesLine> en = chordTypesList(QvStrings(AppLanguage::en));
    const std::vector<ChordTypesLine> de = chordTypesList(QvStrings(AppLanguage::de));
    // The loop indexes both lists by the length of the first, so unequal lengths must end the test
    // here.
    ASSERT_EQ(en.size(), de.size());
    for (size_t i = 0; i < en.size(); ++i)
        EXPECT_EQ(en[i].forms, de[i].forms) << i;
    // Without this, a list that ignored the language would pass.
    EXPECT_NE(en[0].text, de[0].text);
    // The augmented seventh's explanation is the same everywhere.
    const auto aug = std::find_if(de.begin(), de.end(), [](const ChordTypesLine& l) { return l.forms == "Caug7  C+7"; });
    ASSERT_NE(aug, de.end());
    EXPECT_EQ(aug->text, QStringLiteral("7♯5"));
}

} // namespace chord_types_list_test
