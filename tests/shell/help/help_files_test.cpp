#include "base/assets.h"
#include "i18n/qv_strings.h"
#include "shell/dialogs/shortcut_table.h"
#include "shell/help/help_mode.h"
#include "shell/help/help_outline.h"
#include "shell/help/help_outline_store.h"

#include "support/help_text.h"
#include "support/qstring_printer.h"

#include <QSet>
#include <gtest/gtest.h>

namespace help_files_test {

using namespace Qt::StringLiterals;

using help_text::kLanguages;
using help_text::ownOutline;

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

// The shortcuts chapter names the parts of the list as the list titles them, writes in its paragraph
// about the list only keys the list shows, and names the keys the list leaves out apart: the list
// holds the song tools, note entry and general commands, not every key of the program.
TEST(HelpFiles, TheShortcutsChapterSaysWhatTheListHolds)
{
    for (AppLanguage language : kLanguages) {
        SCOPED_TRACE(valueName(language).toStdString());
        const QvStrings s(language);
        const auto q = [&](const QString& name) { return help_text::quoted(s, name); };
        const std::optional<HelpOutline> outline = ownOutline(language);
        ASSERT_TRUE(outline);
        const HelpNode* chapter = outline->find(u"tastenkürzel"_s);
        ASSERT_NE(chapter, nullptr);

        // The list's keys in every key scheme.
        QSet<QString> listed;
        std::vector<ShortcutSection> sections;
        for (NoteInputScheme scheme : {NoteInputScheme::varnel, NoteInputScheme::museScore, NoteInputScheme::dorico}) {
            sections = shortcutSections(s, scheme);
            for (const ShortcutSection& section : sections) {
                for (const auto* rows : {&section.rows, &section.threeColumnRows}) {
                    for (const ShortcutRow& row : *rows) {
                        listed.insert(row.key);
                        if (row.secondKey)
                            listed.insert(*row.secondKey);
                    }
                }
            }
        }
        ASSERT_FALSE(sections.empty());

        const std::optional<QString> aboutList = help_text::paragraphWith(*chapter, q(sections.front().title));
        ASSERT_TRUE(aboutList) << "the chapter does not name the list's parts";
        for (const ShortcutSection& section : sections)
            EXPECT_TRUE(aboutList->contains(q(section.title))) << section.title.toStdString();
        for (const QString& key : help_text::codeSpans(*aboutList))
            EXPECT_TRUE(listed.contains(key)) << "said to be in the list, but not there: " << key.toStdString();
        for (const QString& paragraph : help_text::paragraphsOf(*chapter)) {
            if (paragraph == *aboutList)
                continue;
            for (const QString& key : help_text::codeSpans(paragraph))
                EXPECT_FALSE(listed.contains(key)) << "named as left out, but listed: " << key.toStdString();
        }
    }
}

// Line breaks are the "+" and "−" at the end of a line: their page, which help mode opens on them,
// quotes what each button says it does; the bars-per-line page does not send the reader to the
// scissors, and the scissors' page does not speak of line breaks, which the scissors do not set.
TEST(HelpFiles, LineBreaksAreExplainedAtTheLineButtonsNotAtTheScissors)
{
    for (AppLanguage language : kLanguages) {
        SCOPED_TRACE(valueName(language).toStdString());
        const QvStrings s(language);
        const auto q = [&](const QString& name) { return help_text::quoted(s, name); };
        const std::optional<HelpOutline> outline = ownOutline(language);
        ASSERT_TRUE(outline);
        const auto pageFor = [&](const QString& areaId) { return outline->find(*helpTargetFor(areaId)); };
        const auto textOf = [](const HelpNode& node) { return help_text::paragraphsOf(node).join(u' '); };

        const HelpNode* lineButtons = pageFor(u"sheet.linebreaks"_s);
        ASSERT_NE(lineButtons, nullptr);
        EXPECT_TRUE(textOf(*lineButtons).contains(q(s.lineBreakPullUp())));
        EXPECT_TRUE(textOf(*lineButtons).contains(q(s.lineBreakPushDown())));

        const HelpNode* barsPerLine = pageFor(u"tt.barsperline"_s);
        ASSERT_NE(barsPerLine, nullptr);
        EXPECT_FALSE(textOf(*barsPerLine).contains(s.stScissors(), Qt::CaseInsensitive));

        const HelpNode* scissors = pageFor(u"st.scissors"_s);
        ASSERT_NE(scissors, nullptr);
        EXPECT_FALSE(textOf(*scissors).contains(lineButtons->title, Qt::CaseInsensitive))
            << textOf(*scissors).toStdString();
    }
}

// MIDI and WAV hold the song once through in its written order, as playback without Arr. plays it,
// whatever the Audio On/Off switches say: the export page says so, naming the two switches as the top
// toolbar labels them.
TEST(HelpFiles, TheExportPageSaysMidiAndWavHoldTheSongOnceThrough)
{
    const std::pair<AppLanguage, QString> once[] = {
        {AppLanguage::de, u"einmal"_s}, {AppLanguage::en, u"once"_s}, {AppLanguage::es, u"una vez"_s}, {AppLanguage::it, u"una volta"_s}};
    for (const auto& [language, onceWords] : once) {
        SCOPED_TRACE(valueName(language).toStdString());
        const QvStrings s(language);
        const std::optional<HelpOutline> outline = ownOutline(language);
        ASSERT_TRUE(outline);
        const HelpNode* page = outline->find(u"export-und-import"_s);
        ASSERT_NE(page, nullptr);
        const std::optional<QString> aboutAudio = help_text::paragraphWith(*page, u"WAV"_s);
        ASSERT_TRUE(aboutAudio);
        EXPECT_TRUE(aboutAudio->contains(onceWords)) << aboutAudio->toStdString();
        EXPECT_TRUE(aboutAudio->contains(s.topGroupRepeatPlay())) << aboutAudio->toStdString();
        EXPECT_TRUE(aboutAudio->contains(s.topGroupAutoChord())) << aboutAudio->toStdString();
    }
}

} // namespace help_files_test
