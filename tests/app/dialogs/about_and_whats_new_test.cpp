/*
 * Opens the about, licence and what's-new dialogs over a test window, reads the texts and widgets
 * they show and closes them by button, Escape or a click beside the card. DialogRig brings the
 * window, the fake browser and the list of open dialogs, the newest last. The Pending a show call
 * returns tells whether its dialog is closed. The licence and font tests compare packageLicenses()
 * with files, either ones written to a temporary folder named in VARNEL_ASSET_DIR or the installed
 * assets, and skip when the installed ones are absent. The last two tests go through QvAppDialogs,
 * which needs a window before it opens anything.
 */
#include "app/dialogs/about_dialog_view.h"
#include "app/dialogs/app_dialogs.h"
#include "app/dialogs/whats_new_dialog_view.h"

#include "app/dialogs/dialog_rig.h"
#include "base/assets.h"
#include "i18n/qv_strings.h"
#include "model/app_version.h"
#include "shell/fake_ports.h"
#include "support/qstring_printer.h"
#include "widgets/link_text.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace about_and_whats_new_test {

TEST(AboutDialog, VersionLinksLicencesAndClosing)
{
    DialogRig rig(AppLanguage::it);
    const MakerFacts maker{QStringLiteral("© Test"),
                           {QStringLiteral("site.test"), QUrl(QStringLiteral("https://site.test/"))},
                           {QStringLiteral("Videos"), QUrl(QStringLiteral("https://site.test/videos"))}};
    const Pending<Done> closed = showAboutDialog(&rig.window, QvStrings(AppLanguage::it), rig.browser, maker);
    ASSERT_EQ(rig.dialogs().size(), 1u);
    QvOverlayDialog* about = rig.dialogs().back();
    EXPECT_EQ(about->cardRect().width(), 440);
    const QStringList texts = DialogRig::texts(about);
    // Only the label follows the language; the numbers are the running version and build.
    EXPECT_TRUE(texts.contains(QStringLiteral("Versione ") + app_version::numberAndBuild())) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("© Test")));
    EXPECT_TRUE(texts.contains(QvStrings(AppLanguage::it).aboutFontsBody()));

    const QList<QvLinkText*> links = about->findChildren<QvLinkText*>();
    ASSERT_EQ(links.size(), 2);
    // Clicked in reverse, the videos link first: the recorded order then shows that each link
    // opens its own address.
    QTest::mouseClick(links[1], Qt::LeftButton);
    QTest::mouseClick(links[0], Qt::LeftButton);
    EXPECT_EQ(rig.browser.opened,
              (std::vector<QUrl>{QUrl(QStringLiteral("https://site.test/videos")), QUrl(QStringLiteral("https://site.test/"))}));

    // The licences open above the about dialog, which is still there when they close.
    DialogRig::button(about, QStringLiteral("Licenze pacchetti…"))->click();
    ASSERT_EQ(rig.dialogs().size(), 2u);
    QvOverlayDialog* licences = rig.dialogs().back();
    const QStringList page = DialogRig::texts(licences);
    // value() gives an empty string past the end of the list, so a page with too few texts fails
    // the comparison instead of reading out of range.
    EXPECT_EQ(page.value(0), QStringLiteral("Varnel Pro"));
    EXPECT_EQ(page.value(1), QStringLiteral("Versione ") + app_version::numberAndBuild());
    EXPECT_EQ(page.value(2), QStringLiteral("© Test"));
    ASSERT_NE(licences->findChild<QPlainTextEdit*>(), nullptr);
    // qVersion() is the version of the Qt library loaded at run time, so the list must name that
    // one and not the version compiled against.
    EXPECT_TRUE(licences->findChild<QPlainTextEdit*>()->toPlainText().startsWith(QStringLiteral("Qt ") +
                                                                                 QString::fromLatin1(qVersion())));
    // Escape goes to the widget with the focus. It must close the licence page alone: the about
    // dialog stays the one open dialog and its Pending incomplete.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(rig.dialogs(), std::vector<QvOverlayDialog*>{about});
    EXPECT_FALSE(closed.isComplete());

    DialogRig::button(about, QStringLiteral("Chiudi"))->click();
    EXPECT_TRUE(closed.isComplete());
    EXPECT_TRUE(rig.dialogs().empty());

    // Also a click on the veil closes it.
    const Pending<Done> again = showAboutDialog(&rig.window, QvStrings(AppLanguage::en), rig.browser, maker);
    QTest::mouseClick(rig.dialogs().back(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(again.isComplete());
}

// Gives the page a made-up set of texts with the awkward cases in it: one package without a text,
// two that name the same full text, and a full text that is nowhere to be found. The page must
// show something for each of them.
TEST(AboutDialog, TheLicencePageHoldsEveryPackagesLicenceTextAndTheFullTextsTheyName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("licenses/common")));
    // An ASSERT inside a lambda leaves the lambda alone, and needs it to return nothing. A file
    // that can't be written is recorded as a failure while the test goes on.
    const auto write = [&](const QString& file, const QString& text) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    // The cases below are picked by position: 0 and 2 name a shared text, the last has none. That
    // needs at least four packages, as with three the package at 2 would also be the last and be
    // skipped.
    const std::vector<PackageLicense> packages = packageLicenses();
    QStringList names;
    // By reference, since the cases are told apart by address; a copy would not equal an element
    // of packages.
    for (const PackageLicense& p : packages) {
        names << p.name;
        // The last package's text is missing from this installation.
        if (&p == &packages.back())
            continue;
        QString text = QStringLiteral("Full text for %1.").arg(p.name);
        // Two packages name the same full text by its place, one names a text the installation lacks.
        if (&p == &packages[0] || &p == &packages[2])
            text += QStringLiteral(" See \"/usr/share/common-licenses/LGPL-3\".");
        if (&p == &packages[2])
            text += QStringLiteral(" Or `/usr/share/common-licenses/GPL-2'.");
        write(QStringLiteral("licenses/%1.txt").arg(p.textFile), text);
    }
    // LGPL-3 is written and GPL-2 is not, so that a named text is found in one case and reported
    // missing in the other.
    write(QStringLiteral("licenses/common/LGPL-3.txt"),
          QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE in full"));
    // The MIDI keyboard's library, the font library, the SoundFont the program plays and the fonts
    // it draws with are used too.
    for (const char* used : {"RtMidi", "Fontconfig", "TimGM6mb SoundFont", "IBM Plex Sans", "IBM Plex Serif",
                             "IBM Plex Mono", "Bravura", "Bravura Text", "Petaluma", "Petaluma Script", "Sebastian"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(used))) << used;

    // The old value is put back as soon as the page is open. The page must therefore have read its
    // texts during the call; texts read later would be looked for elsewhere.
    const QByteArray before = qgetenv("VARNEL_ASSET_DIR");
    qputenv("VARNEL_ASSET_DIR", dir.path().toUtf8());
    DialogRig rig(AppLanguage::en);
    showPackageLicenses(&rig.window, QvStrings(AppLanguage::en));
    qputenv("VARNEL_ASSET_DIR", before);
    auto* pane = rig.dialogs().back()->findChild<QPlainTextEdit*>();
    ASSERT_NE(pane, nullptr);
    const QString all = pane->toPlainText();
    for (const PackageLicense& p : packages) {
        EXPECT_TRUE(all.contains(p.license)) << p.name.toStdString();
        const QString text = &p == &packages.back()
                                 ? QvStrings(AppLanguage::en).aboutLicenseTextMissing(
                                       QStringLiteral("licenses/%1.txt").arg(p.textFile))
                                 : QStringLiteral("Full text for %1.").arg(p.name);
        EXPECT_TRUE(all.contains(text)) << text.toStdString();
    }
    // The full texts after the packages, each once.
    EXPECT_EQ(all.count(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE in full")), 1);
    // A full text stands under its name and a blank line. It is compared with the last package
    // that has a text, the one before the end, to show that the full texts follow the packages.
    EXPECT_GT(all.indexOf(QStringLiteral("LGPL-3\n\nGNU LESSER GENERAL PUBLIC LICENSE in full")),
              all.indexOf(QStringLiteral("Full text for %1.").arg(packages[packages.size() - 2].name)));
    EXPECT_TRUE(all.contains(QStringLiteral("GPL-2\n\n") + QvStrings(AppLanguage::en).aboutLicenseTextMissing(
                                                                 QStringLiteral("licenses/common/GPL-2.txt"))));
}

TEST(AboutDialog, FullLicenceTextsAreNamedByTheirPlaceOnADebianSystem)
{
    struct Row {
        const char* text;
        QStringList names;
    };
    const Row rows[] = {
        // The ways Debian's copyright files put it.
        {"can be found in \"/usr/share/common-licenses/LGPL-2.1\".", {QStringLiteral("LGPL-2.1")}},
        {"can be found in `/usr/share/common-licenses/GPL-2'.", {QStringLiteral("GPL-2")}},
        {"can be found in /usr/share/common-licenses/GPL-3 file.", {QStringLiteral("GPL-3")}},
        {"be found in \"/usr/share/common-licenses/Apache-2.0\"", {QStringLiteral("Apache-2.0")}},
        {"in /usr/share/common-licenses/LGPL-3.", {QStringLiteral("LGPL-3")}},
        // Each once, in the order first named.
        {"/usr/share/common-licenses/GPL-2 and /usr/share/common-licenses/LGPL-2, or /usr/share/common-licenses/GPL-2",
         {QStringLiteral("GPL-2"), QStringLiteral("LGPL-2")}},
        // A licence named otherwise is no place of a text.
        {"licensed under the GNU GPL version 2 (see COPYING)", {}},
        {"/usr/share/common-licenses/", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(commonLicensesNamedIn(QString::fromLatin1(row.text)), row.names) << row.text;
}

// What setup copies into the asset folder (scripts/setup.sh) and what the page lists must agree: every
// package's text, and the full text of every licence these name by its place.
TEST(AboutDialog, TheAssetsHoldEveryLicenceTextThePageShows)
{
    // The setup script brings the texts, so a checkout without them skips the test instead of
    // failing it.
    if (!QDir(assetFilePath(QStringLiteral("licenses"))).exists())
        GTEST_SKIP() << "the licence texts are missing: run scripts/setup.sh";
    QStringList common;
    for (const PackageLicense& p : packageLicenses()) {
        const QString text = packageLicenseText(p);
        EXPECT_FALSE(text.isEmpty()) << p.name.toStdString();
        if (p.license.contains(QStringLiteral("Open Font License")))
            EXPECT_TRUE(text.contains(QStringLiteral("SIL OPEN FONT LICENSE Version 1.1"))) << p.name.toStdString();
        common += commonLicensesNamedIn(text);
    }
    // Qt's, FluidSynth's and the SoundFont's licences at least.
    for (const char* name : {"LGPL-3", "LGPL-2.1", "GPL-2"})
        EXPECT_TRUE(common.contains(QString::fromLatin1(name))) << name;
    for (const QString& name : common)
        EXPECT_FALSE(commonLicenseText(name).isEmpty()) << name.toStdString();
}

// The fonts line names only fonts that ship, each with its entry on the licence page, and every font
// that ships is named. The names are read from the English line: after the colon, parted by commas and
// "&", without the makers in parentheses.
TEST(AboutDialog, TheFontsLineNamesTheFontsThatShipEachWithItsLicence)
{
    const QDir fonts(assetFilePath(QStringLiteral("fonts")));
    if (!fonts.exists())
        GTEST_SKIP() << "the bundled fonts are missing: run scripts/setup.sh";
    // The clean-up, by example: "Fonts: Bravura (A, B), Petaluma & Sebastian." becomes Bravura,
    // Petaluma and Sebastian. The parentheses go before the split, as a comma inside them would
    // otherwise make a false name.
    QString line = QvStrings(AppLanguage::en).aboutFontsBody();
    line = line.mid(line.indexOf(u':') + 1);
    line.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    line.replace(u'&', u',');
    line.remove(u'.');
    QStringList named;
    for (const QString& part : line.split(u',', Qt::SkipEmptyParts))
        named << part.trimmed();
    // With no names the loops over them would pass without checking anything.
    ASSERT_FALSE(named.isEmpty());
    QStringList fontPackages;
    for (const PackageLicense& p : packageLicenses()) {
        if (p.license.contains(QStringLiteral("Open Font License")))
            fontPackages << p.name;
    }
    const QStringList files = fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files);
    // Makes a font name comparable with a file name: "IBM Plex Sans" becomes "ibmplexsans", which
    // a lower-cased "IBMPlexSans-Regular.ttf" starts with. s is taken by value because remove()
    // changes it.
    const auto squeezed = [](QString s) { return s.remove(u' ').toLower(); };
    for (const QString& name : named) {
        SCOPED_TRACE(name.toStdString());
        // A prefix is enough, as one name can stand for a family: "Bravura" matches the packages
        // "Bravura" and "Bravura Text".
        EXPECT_TRUE(std::any_of(fontPackages.begin(), fontPackages.end(),
                                [&](const QString& p) { return p.startsWith(name); }))
            << "named without an entry on the licence page";
        EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                                [&](const QString& f) { return f.toLower().startsWith(squeezed(name)); }))
            << "named but not shipped";
    }
    // The other direction: a font package that no name in the line covers has been left out of it.
    for (const QString& package : fontPackages) {
        SCOPED_TRACE(package.toStdString());
        EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const QString& n) { return package.startsWith(n); }))
            << "shipped but not named";
    }
    // Each language names the same fonts.
    for (const AppLanguage language : {AppLanguage::de, AppLanguage::es, AppLanguage::it}) {
        const QString body = QvStrings(language).aboutFontsBody();
        for (const QString& name : named)
            EXPECT_TRUE(body.contains(name)) << name.toStdString() << " in " << valueName(language).toStdString();
        // Finding the English names does not show a font that one language adds. An extra entry
        // would bring another comma, so the comma counts must match.
        EXPECT_EQ(body.count(u','), QvStrings(AppLanguage::en).aboutFontsBody().count(u','))
            << valueName(language).toStdString();
    }
}

TEST(WhatsNewDialog, SectionsUnderTheTitleAndTheEarlierVersionsHeading)
{
    DialogRig rig;
    const Pending<Done> closed = showWhatsNewDialog(&rig.window, QvStrings(AppLanguage::en));
    ASSERT_EQ(rig.dialogs().size(), 1u);
    QvOverlayDialog* d = rig.dialogs().back();
    EXPECT_EQ(d->cardRect().width(), 720);
    const QStringList texts = DialogRig::texts(d);
    EXPECT_EQ(texts.count(QStringLiteral("What's New in ") + app_version::number()), 1);
    EXPECT_EQ(texts.count(QStringLiteral("What's New in 2.0.8")), 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Version ") + app_version::numberAndBuild()));
    // The bullets of all versions shown together, so the number has to follow when items are added
    // or removed.
    EXPECT_EQ(texts.count(QStringLiteral("•")), 11);
    // The heading of 2.0.8 comes after the last item of the running version and before the first of 2.0.8.
    const QvStrings en(AppLanguage::en);
    const std::vector<QString> running = en.whatsNewItems(app_version::number());
    ASSERT_FALSE(running.empty()) << "a new version brings its own what's-new items";
    const qsizetype heading = texts.indexOf(QStringLiteral("What's New in 2.0.8"));
    EXPECT_LT(texts.indexOf(running.back()), heading);
    EXPECT_GT(texts.indexOf(en.whatsNewItems(QStringLiteral("2.0.8")).front()), heading);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(closed.isComplete());
}

// In the low window 85 % of the height is 323, so the floor of 360 decides and the list no longer
// fits. In the tall one 85 % is 1190, which the card must stay below because the list needs less.
TEST(WhatsNewDialog, InANarrowLowWindowTheCardShrinksAndTheListScrolls)
{
    DialogRig rig(AppLanguage::en, QSize(500, 380));
    showWhatsNewDialog(&rig.window, QvStrings(AppLanguage::en));
    QvOverlayDialog* d = rig.dialogs().back();
    // The width is the window's 500 less 48, as the full 720 does not fit.
    EXPECT_EQ(d->cardRect().width(), 452);
    // The larger of 85 % of 380 and 360.
    EXPECT_EQ(d->cardRect().height(), 360);
    auto* list = d->findChild<QScrollArea*>(QStringLiteral("qvWhatsNewList"));
    ASSERT_TRUE(list);
    QCoreApplication::processEvents();
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);

    // A tall window shows the whole list without scrolling, in a card no taller than it needs.
    DialogRig tall(AppLanguage::en, QSize(1000, 1400));
    showWhatsNewDialog(&tall.window, QvStrings(AppLanguage::en));
    QvOverlayDialog* t = tall.dialogs().back();
    auto* tallList = t->findChild<QScrollArea*>(QStringLiteral("qvWhatsNewList"));
    QCoreApplication::processEvents();
    EXPECT_EQ(tallList->verticalScrollBar()->maximum(), 0);
    EXPECT_LT(t->cardRect().height(), 1400 * 85 / 100);
}

TEST(QvAppDialogs, TheWindowsEntriesOpenTheDialogsOverIt)
{
    DialogRig rig(AppLanguage::de);
    HelpViews help(rig.settings, rig.clock);
    QvAppDialogs dialogs(help, rig.settings, rig.clock, rig.browser);
    FakeUpdate update;
    // Without a window nothing opens, and the update question answers at once.
    dialogs.showAboutDialog();
    EXPECT_TRUE(rig.dialogs().empty());
    // Asked without a window, the question is complete on return, so value() can be read at once;
    // false means no install.
    EXPECT_FALSE(*dialogs.showUpdateDialog(update).value());

    dialogs.setWindow(&rig.window);
    dialogs.showWhatsNewDialog();
    ASSERT_EQ(rig.dialogs().size(), 1u);
    EXPECT_EQ(rig.dialogs().back()->objectName(), QStringLiteral("qvWhatsNewDialog"));
    EXPECT_TRUE(DialogRig::texts(rig.dialogs().back()).contains(QStringLiteral("Was ist neu in ") + app_version::number()));
    rig.dialogs().back()->close();
    dialogs.showAboutDialog();
    EXPECT_EQ(rig.dialogs().back()->objectName(), QStringLiteral("qvAboutDialog"));
    rig.dialogs().back()->close();
    const Pending<bool> install = dialogs.showUpdateDialog(update);
    ASSERT_EQ(rig.dialogs().size(), 1u);
    DialogRig::button(rig.dialogs().back(), QStringLiteral("Schließen"))->click();
    EXPECT_FALSE(*install.value());
    DialogRig::settle();
}

// The loop goes over the rows and not over the enum, so a new WindowDialog value needs its own row
// to be checked.
TEST(QvAppDialogs, SaysWhichOfTheMenusDialogsItHas)
{
    DialogRig rig;
    HelpViews help(rig.settings, rig.clock);
    QvAppDialogs dialogs(help, rig.settings, rig.clock, rig.browser);
    struct Row {
        WindowDialog dialog;
        bool offered;
    };
    // Every dialog of the window's menus but the help views' own is here now.
    const Row rows[] = {
        {WindowDialog::helpBrowser, true},       {WindowDialog::tutorial, true},
        {WindowDialog::update, true},            {WindowDialog::whatsNew, true},
        {WindowDialog::about, true},             {WindowDialog::settings, true},
        {WindowDialog::shortcuts, true},         {WindowDialog::reverb, true},
        {WindowDialog::songHeader, true},        {WindowDialog::harmonyAnalysis, true},
        {WindowDialog::arrangementCheck, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dialogs.offers(r.dialog), r.offered) << int(r.dialog);
}

} // namespace about_and_whats_new_test
