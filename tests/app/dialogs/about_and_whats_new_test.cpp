#include "app/dialogs/about_dialog_view.h"
#include "app/dialogs/app_dialogs.h"
#include "app/dialogs/whats_new_dialog_view.h"

#include "app/dialogs/dialog_rig.h"
#include "i18n/qv_strings.h"
#include "shell/fake_ports.h"
#include "support/qstring_printer.h"
#include "widgets/link_text.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    EXPECT_TRUE(texts.contains(QStringLiteral("Versione 2.0.9 (49)"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("© Test")));
    EXPECT_TRUE(texts.contains(QvStrings(AppLanguage::it).aboutFontsBody()));

    const QList<QvLinkText*> links = about->findChildren<QvLinkText*>();
    ASSERT_EQ(links.size(), 2);
    QTest::mouseClick(links[1], Qt::LeftButton);
    QTest::mouseClick(links[0], Qt::LeftButton);
    EXPECT_EQ(rig.browser.opened,
              (std::vector<QUrl>{QUrl(QStringLiteral("https://site.test/videos")), QUrl(QStringLiteral("https://site.test/"))}));

    // The licences open above the about dialog, which is still there when they close.
    DialogRig::button(about, QStringLiteral("Licenze pacchetti…"))->click();
    ASSERT_EQ(rig.dialogs().size(), 2u);
    QvOverlayDialog* licences = rig.dialogs().back();
    const QStringList page = DialogRig::texts(licences);
    EXPECT_EQ(page.value(0), QStringLiteral("Varnel Pro"));
    EXPECT_EQ(page.value(1), QStringLiteral("Versione 2.0.9 (49)"));
    EXPECT_EQ(page.value(2), QStringLiteral("© Test"));
    ASSERT_NE(licences->findChild<QPlainTextEdit*>(), nullptr);
    EXPECT_TRUE(licences->findChild<QPlainTextEdit*>()->toPlainText().startsWith(QStringLiteral("Qt ") +
                                                                                 QString::fromLatin1(qVersion())));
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

TEST(AboutDialog, TheLicencePageHoldsEveryPackagesLicenceText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("licenses")));
    const std::vector<PackageLicense> packages = packageLicenses();
    QStringList names;
    for (const PackageLicense& p : packages) {
        names << p.name;
        // The last package's text is missing from this installation.
        if (&p == &packages.back())
            continue;
        QFile file(dir.filePath(QStringLiteral("licenses/%1.txt").arg(p.textFile)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Full text for %1.").arg(p.name).toUtf8());
    }
    // The MIDI keyboard's library, the font library and the SoundFont the program plays are used too.
    for (const char* used : {"RtMidi", "Fontconfig", "TimGM6mb SoundFont"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(used))) << used;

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
}

TEST(WhatsNewDialog, SectionsUnderTheTitleAndTheEarlierVersionsHeading)
{
    DialogRig rig;
    const Pending<Done> closed = showWhatsNewDialog(&rig.window, QvStrings(AppLanguage::en));
    ASSERT_EQ(rig.dialogs().size(), 1u);
    QvOverlayDialog* d = rig.dialogs().back();
    EXPECT_EQ(d->cardRect().width(), 720);
    const QStringList texts = DialogRig::texts(d);
    EXPECT_EQ(texts.count(QStringLiteral("What's New in 2.0.9")), 1);
    EXPECT_EQ(texts.count(QStringLiteral("What's New in 2.0.8")), 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Version 2.0.9 (49)")));
    EXPECT_EQ(texts.count(QStringLiteral("•")), 11);
    // The heading of 2.0.8 comes after the last item of 2.0.9 and before the first of 2.0.8.
    const QvStrings en(AppLanguage::en);
    const qsizetype heading = texts.indexOf(QStringLiteral("What's New in 2.0.8"));
    EXPECT_LT(texts.indexOf(en.whatsNewItems(QStringLiteral("2.0.9")).back()), heading);
    EXPECT_GT(texts.indexOf(en.whatsNewItems(QStringLiteral("2.0.8")).front()), heading);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(closed.isComplete());
}

TEST(WhatsNewDialog, InANarrowLowWindowTheCardShrinksAndTheListScrolls)
{
    DialogRig rig(AppLanguage::en, QSize(500, 380));
    showWhatsNewDialog(&rig.window, QvStrings(AppLanguage::en));
    QvOverlayDialog* d = rig.dialogs().back();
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
    EXPECT_FALSE(*dialogs.showUpdateDialog(update).value());

    dialogs.setWindow(&rig.window);
    dialogs.showWhatsNewDialog();
    ASSERT_EQ(rig.dialogs().size(), 1u);
    EXPECT_EQ(rig.dialogs().back()->objectName(), QStringLiteral("qvWhatsNewDialog"));
    EXPECT_TRUE(DialogRig::texts(rig.dialogs().back()).contains(QStringLiteral("Was ist neu in 2.0.9")));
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
