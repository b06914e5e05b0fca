// Language choice, key names, shortcut texts and quote marks.

#include <gtest/gtest.h>

#include "i18n/qv_strings.h"
#include "i18n/text_checks.h"
#include "settings/app_settings_controller.h"
#include "settings/app_settings_scope.h"

#include "support/qv_strings_access.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace strings_core_test {

using namespace Qt::StringLiterals;

namespace {

// A QvStrings built without an argument speaks German, so code that forgets to pass a language
// shows German text instead of failing.
TEST(QvStringsCore, DefaultsToGermanAndPicksTheVariantOfItsLanguage)
{
    EXPECT_EQ(QvStrings().language, AppLanguage::de);
    EXPECT_EQ(QvStrings().tabUnbenannt(), u"Ohne Titel"_s);
    EXPECT_EQ(QvStrings(AppLanguage::en).tabUnbenannt(), u"Untitled"_s);
    EXPECT_EQ(QvStrings(AppLanguage::es).tabUnbenannt(), u"Sin título"_s);
    EXPECT_EQ(QvStrings(AppLanguage::it).tabUnbenannt(), u"Senza titolo"_s);
}

// Checks that QvStrings::of reads the language at the time of the call, through the controller as
// well as through a scope made from it.
TEST(QvStringsCore, OfFollowsTheLanguageOfTheCurrentSettings)
{
    // The callback handed to the controller ignores the settings it receives, so the language
    // change below has no effect outside this test.
    AppSettingsController controller(AppSettings::defaults(), [](const AppSettings&) {});
    // Declared after the controller it is built on, and therefore destroyed before it.
    const AppSettingsScope scope(controller);
    EXPECT_EQ(QvStrings::of(controller).language, AppLanguage::de);

    // A text built before the change keeps its language; the next lookup speaks the new one.
    const QString before = QvStrings::of(scope).tipUndo();
    controller.setLanguage(AppLanguage::it);
    EXPECT_EQ(QvStrings::of(controller).language, AppLanguage::it);
    // The scope was created while the language was still German, yet it yields Italian without
    // being rebuilt.
    EXPECT_EQ(QvStrings::of(scope).tipUndo(), u"Annulla · Ctrl+Z"_s);
    EXPECT_EQ(before, u"Rückgängig · Strg+Z"_s);
}

TEST(QvStringsCore, KeyNamesAreGermanOnlyInGerman)
{
    struct Case {
        AppLanguage lang;
        QString cmd, shift, cmdPrefix, shiftPrefix;
    };
    // Each prefix is the key name plus a trailing "+", ready to be put in front of a key. Alt has
    // no column because its name is the same in every language.
    const Case cases[] = {
        {AppLanguage::de, u"Strg"_s, u"Umschalt"_s, u"Strg+"_s, u"Umschalt+"_s},
        {AppLanguage::en, u"Ctrl"_s, u"Shift"_s, u"Ctrl+"_s, u"Shift+"_s},
        {AppLanguage::es, u"Ctrl"_s, u"Shift"_s, u"Ctrl+"_s, u"Shift+"_s},
        {AppLanguage::it, u"Ctrl"_s, u"Shift"_s, u"Ctrl+"_s, u"Shift+"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(languageName(c.lang));
        const QvStrings s(c.lang);
        EXPECT_EQ(s.keyCmdName(), c.cmd);
        EXPECT_EQ(s.keyShiftName(), c.shift);
        EXPECT_EQ(s.keyAltName(), u"Alt"_s);
        EXPECT_EQ(s.cmdPrefix(), c.cmdPrefix);
        EXPECT_EQ(s.shiftPrefix(), c.shiftPrefix);
    }
}

TEST(QvStringsCore, KbdOrdersModifiersAndKeepsTheKey)
{
    struct Case {
        AppLanguage lang;
        QString key;
        // An empty initialiser means the command key alone, as {} with R gives "Ctrl+R". A
        // shortcut without it must say .cmd = false. Designated initialisers have to follow the
        // member order cmd, alt, shift.
        QvKbd mods;
        QString expected;
    };
    // Modifiers come out as command, Alt, Shift, so K with all three reads "Ctrl+Alt+Shift+K". The
    // key is appended as given: "+/−" yields "Ctrl++/−", and a word such as click or clic must
    // already be in the right language.
    const Case cases[] = {
        {AppLanguage::en, u"Z"_s, {.shift = true}, u"Ctrl+Shift+Z"_s},
        {AppLanguage::de, u"Z"_s, {.shift = true}, u"Strg+Umschalt+Z"_s},
        {AppLanguage::en, u"F4"_s, {.cmd = false, .alt = true}, u"Alt+F4"_s},
        {AppLanguage::de, u"F4"_s, {.cmd = false, .alt = true}, u"Alt+F4"_s},
        {AppLanguage::en, u"+/−"_s, {}, u"Ctrl++/−"_s},
        {AppLanguage::de, u"+/−"_s, {}, u"Strg++/−"_s},
        {AppLanguage::en, u"click"_s, {.cmd = false, .shift = true}, u"Shift+click"_s},
        {AppLanguage::it, u"clic"_s, {.cmd = false, .shift = true}, u"Shift+clic"_s},
        {AppLanguage::en, u"K"_s, {.cmd = true, .alt = true, .shift = true}, u"Ctrl+Alt+Shift+K"_s},
        {AppLanguage::de, u"K"_s, {.cmd = true, .alt = true, .shift = true}, u"Strg+Alt+Umschalt+K"_s},
        {AppLanguage::es, u"K"_s, {.cmd = false}, u"K"_s},
        {AppLanguage::es, u"R"_s, {}, u"Ctrl+R"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(languageName(c.lang));
        EXPECT_EQ(QvStrings(c.lang).kbd(c.key, c.mods), c.expected);
    }
}

TEST(QvStringsCore, QuotesWithTheMarksOfTheLanguage)
{
    struct Case {
        AppLanguage lang;
        QString open, close;
    };
    // Written as escapes because the marks look alike: U+201C closes a German quote but opens an
    // English one.
    const Case cases[] = {
        {AppLanguage::de, u"\u201E"_s, u"\u201C"_s},
        {AppLanguage::en, u"\u201C"_s, u"\u201D"_s},
        {AppLanguage::es, u"\u00AB"_s, u"\u00BB"_s},
        {AppLanguage::it, u"\u00AB"_s, u"\u00BB"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(languageName(c.lang));
        const QvStrings s(c.lang);
        // An empty text still gets both marks, with nothing between them.
        EXPECT_EQ(QvStringsTestAccess::q(s, QString()), c.open + c.close);
        // No blank inside the marks, and the text is kept as it is, blanks included.
        EXPECT_EQ(QvStringsTestAccess::q(s, u" Arr. "_s), c.open + u" Arr. "_s + c.close);
    }
}

} // namespace

}  // namespace strings_core_test
