#include "base/assets.h"
#include "shell/help/help_mode.h"
#include "shell/help/help_outline.h"
#include "shell/help/help_outline_store.h"
#include "shell/help/help_platform_keys.h"

#include "support/qstring_printer.h"

#include <gtest/gtest.h>

namespace help_files_test {

using namespace Qt::StringLiterals;

constexpr AppLanguage kLanguages[] = {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it};

// The language's own file, read as the program reads it, without the German fallback.
std::optional<HelpOutline> ownOutline(AppLanguage language)
{
    const std::optional<QString> text = readTextAsset(helpOutlineAsset(language));
    if (!text)
        return std::nullopt;
    return parseHelpOutline(helpKeysForPlatform(*text, language));
}

QStringList idsOf(const HelpOutline& outline)
{
    QStringList ids;
    for (const HelpNode* node : outline.allNodes())
        ids << node->id();
    return ids;
}

TEST(HelpFiles, EveryHelpAreaOpensAPageWithTextInEachLanguage)
{
    // The table's ids, and one id of each zone that is not in the table.
    std::vector<QString> areaIds = helpAreaTableIds();
    for (const char16_t* zone : {u"tt", u"st", u"tt.unbekannt", u"st.unbekannt", u"sheet.unbekannt"})
        areaIds.push_back(QString::fromUtf16(zone));

    for (AppLanguage language : kLanguages) {
        const std::optional<HelpOutline> outline = ownOutline(language);
        ASSERT_TRUE(outline) << "missing help file " << helpOutlineAsset(language).toStdString();
        for (const QString& areaId : areaIds) {
            const std::optional<QString> nodeId = helpTargetFor(areaId);
            ASSERT_TRUE(nodeId) << areaId.toStdString();
            const HelpNode* node = outline->find(*nodeId);
            ASSERT_NE(node, nullptr) << valueName(language).toStdString() << ": " << nodeId->toStdString();
            EXPECT_TRUE(node->hasTextSomewhere()) << valueName(language).toStdString() << ": " << nodeId->toStdString();
        }
    }
}

TEST(HelpFiles, TheFourFilesAreWellFormedAndOfOneShape)
{
    const std::optional<HelpOutline> german = ownOutline(AppLanguage::de);
    ASSERT_TRUE(german);
    EXPECT_TRUE(german->problems.empty()) << german->problems.front().toString().toStdString();
    const QStringList germanIds = idsOf(*german);
    for (AppLanguage language : kLanguages) {
        const std::optional<HelpOutline> outline = ownOutline(language);
        ASSERT_TRUE(outline);
        for (const HelpOutlineProblem& p : outline->problems)
            ADD_FAILURE() << valueName(language).toStdString() << ": " << p.toString().toStdString();
        // The same headings in the same order: a translation carries the German ids.
        EXPECT_EQ(idsOf(*outline), germanIds) << valueName(language).toStdString();
        // Pictures the files name are installed.
        for (const HelpNode* node : outline->allNodes()) {
            for (const HelpBlock& block : node->blocks) {
                if (const auto* image = std::get_if<HelpImageBlock>(&block))
                    EXPECT_FALSE(readTextAsset(u"images/help/"_s + image->fileName) == std::nullopt)
                        << image->fileName.toStdString();
            }
        }
    }
}

} // namespace help_files_test
