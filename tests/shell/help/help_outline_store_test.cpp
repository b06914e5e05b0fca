/*
 * Checks how a help text is chosen, read, parsed and kept, with a map of paths standing in for
 * real files. A request tries the file of its language and then the German one, and the key names
 * in the text follow whichever file was read. The fake reader logs each path it is asked for,
 * which is how the tests tell a fallback or a second read from an answer already held.
 */
#include "shell/help/help_outline_store.h"

#include "support/qstring_printer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace help_outline_store_test {

using namespace Qt::StringLiterals;

// Asset files by path; a missing entry cannot be read. Counts the reads.
struct FakeAssets {
    std::map<QString, QString> files;
    QStringList reads;

    // The returned function holds a pointer to this object, so the object must outlive any store
    // built with it. In return, files changed later are seen by the next read.
    TextAssetReader reader()
    {
        return [this](const QString& path) -> std::optional<QString> {
            // Logged before the lookup, so that a failed read counts as well.
            reads << path;
            const auto it = files.find(path);
            if (it == files.end())
                return std::nullopt;
            return it->second;
        };
    }
};

TEST(HelpOutlineAsset, OneFilePerLanguage)
{
    EXPECT_EQ(helpOutlineAsset(AppLanguage::de), u"assets/help/hilfe-begriffe.md"_s);
    EXPECT_EQ(helpOutlineAsset(AppLanguage::en), u"assets/help/help-terms.md"_s);
    EXPECT_EQ(helpOutlineAsset(AppLanguage::es), u"assets/help/ayuda-terminos.md"_s);
    EXPECT_EQ(helpOutlineAsset(AppLanguage::it), u"assets/help/aiuto-termini.md"_s);
}

TEST(LadeMitRueckfall, TheLanguageElseGermanElseNothing)
{
    FakeAssets assets;
    assets.files[u"assets/help/hilfe-begriffe.md"_s] = u"Deutsch"_s;
    assets.files[u"assets/help/ayuda-terminos.md"_s] = u"Español"_s;

    const std::optional<LoadedHelpText> es = ladeMitRueckfall(AppLanguage::es, assets.reader());
    ASSERT_TRUE(es);
    EXPECT_EQ(es->language, AppLanguage::es);
    EXPECT_EQ(es->text, u"Español"_s);

    // There is no Italian file here. The result names German, the language of the text, not the
    // one asked for; the store needs this to pick key names.
    const std::optional<LoadedHelpText> it = ladeMitRueckfall(AppLanguage::it, assets.reader());
    ASSERT_TRUE(it);
    EXPECT_EQ(it->language, AppLanguage::de);
    EXPECT_EQ(it->text, u"Deutsch"_s);

    // The log still holds the paths of the two calls above and must be emptied before the order of
    // this one can be compared.
    assets.files.clear();
    assets.reads.clear();
    EXPECT_FALSE(ladeMitRueckfall(AppLanguage::en, assets.reader()));
    // The language's own file comes first, German second, and then the search ends.
    EXPECT_EQ(assets.reads, (QStringList{u"assets/help/help-terms.md"_s, u"assets/help/hilfe-begriffe.md"_s}));
}

TEST(HelpOutlineStore, KeyNamesFollowTheLanguageActuallyRead)
{
    FakeAssets assets;
    assets.files[u"assets/help/hilfe-begriffe.md"_s] = u"Speichern\n\t- `⌘S` speichert.\n"_s;
    assets.files[u"assets/help/help-terms.md"_s] = u"Saving\n\t- `⌘S` saves.\n"_s;
    HelpOutlineStore store(assets.reader());

    // Reads the first block of the first heading. std::get throws if that block is a picture, so
    // the sample texts must begin with a paragraph.
    const auto textOf = [](const Pending<HelpOutlineResult>& p) {
        EXPECT_TRUE(p.isComplete());
        const HelpOutline& o = **p.value();
        return std::get<HelpTextBlock>(o.nodes[0].blocks[0]).text;
    };
    EXPECT_EQ(textOf(store.load(AppLanguage::en)), u"`Ctrl+S` saves."_s);
    // Italian falls back to the German file and so to the German key names.
    EXPECT_EQ(textOf(store.load(AppLanguage::it)), u"`Strg+S` speichert."_s);
}

TEST(HelpOutlineStore, ALoadedLanguageIsReadOnceAndAFailedOneIsTriedAgain)
{
    FakeAssets assets;
    HelpOutlineStore store(assets.reader());

    // Nothing to read: no outline, and nothing remembered.
    const Pending<HelpOutlineResult> missing = store.load(AppLanguage::de);
    ASSERT_TRUE(missing.isComplete());
    // A failure is a completed answer holding a null outline, not one that stays pending.
    EXPECT_EQ(*missing.value(), nullptr);

    assets.files[u"assets/help/hilfe-begriffe.md"_s] = u"Einführung\n"_s;
    // Drops the failed attempt from the log, so that the count of 1 below belongs to this load
    // alone and shows that the failure was not kept.
    assets.reads.clear();
    const Pending<HelpOutlineResult> first = store.load(AppLanguage::de);
    ASSERT_NE(*first.value(), nullptr);
    EXPECT_EQ((*first.value())->nodes[0].title, u"Einführung"_s);
    EXPECT_EQ(assets.reads.size(), 1);

    // Later requests answer the same outline without reading again, even when the file changed.
    assets.files[u"assets/help/hilfe-begriffe.md"_s] = u"Anders\n"_s;
    const Pending<HelpOutlineResult> again = store.load(AppLanguage::de);
    EXPECT_TRUE(again.sameAs(first));
    EXPECT_EQ(assets.reads.size(), 1);
}

} // namespace help_outline_store_test
