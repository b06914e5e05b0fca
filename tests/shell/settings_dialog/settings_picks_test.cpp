#include "shell/settings_dialog/settings_picks.h"

#include "io/preset_store.h"
#include "settings/app_settings_controller.h"
#include "shell/fake_document_ports.h"
#include "support/qstring_printer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace settings_picks_test {

using settings_dialog::SettingsPicks;

struct Rig {
    Rig() : presets(documents.path(), QStringLiteral("/nowhere/default.vrn")) {}

    QTemporaryDir documents;
    PresetStore presets;
    FakeFileDialogs dialogs;
    AppSettingsController settings{AppSettings::defaults(), [](const AppSettings&) {}};
    SettingsPicks picks{settings, dialogs, presets};
};

TEST(SettingsPicks, TheProjectFolderIsChosenFromWhereItIsAndACancelKeepsIt)
{
    Rig rig;
    Pending<Done> done = rig.picks.chooseProjectFolder();
    ASSERT_EQ(rig.dialogs.ordnerStarts.size(), 1u);
    EXPECT_EQ(rig.dialogs.ordnerStarts[0], std::nullopt);
    fulfil(rig.dialogs.ordner, std::optional<QString>(QStringLiteral("/home/ana/Songs")));
    EXPECT_TRUE(done.isComplete());
    EXPECT_EQ(rig.settings.settings().projectFolderPath, std::optional<QString>(QStringLiteral("/home/ana/Songs")));

    done = rig.picks.chooseProjectFolder();
    EXPECT_EQ(rig.dialogs.ordnerStarts[1], std::optional<QString>(QStringLiteral("/home/ana/Songs")));
    fulfil(rig.dialogs.ordner, std::optional<QString>());
    EXPECT_TRUE(done.isComplete());
    EXPECT_EQ(rig.settings.settings().projectFolderPath, std::optional<QString>(QStringLiteral("/home/ana/Songs")));
}

TEST(SettingsPicks, ThePresetsFolderReplacesPathAndBookmarkTogether)
{
    Rig rig;
    rig.settings.setPresetsFolderPath(QStringLiteral("/old/Presets"), QStringLiteral("old-bookmark"));
    rig.picks.choosePresetsFolder();
    EXPECT_EQ(rig.dialogs.ordnerStarts.at(0), std::optional<QString>(QStringLiteral("/old/Presets")));
    fulfil(rig.dialogs.ordner, std::optional<QString>(QStringLiteral("  /home/ana/Presets ")));
    EXPECT_EQ(rig.settings.settings().presetsFolderPath, std::optional<QString>(QStringLiteral("/home/ana/Presets")));
    // No bookmark here: the old folder's bookmark must not stay with the new folder.
    EXPECT_EQ(rig.settings.settings().presetsFolderBookmark, std::nullopt);
}

TEST(SettingsPicks, TheStartPresetIsASongFileFromThePresetsFolderMadeWhenMissing)
{
    Rig rig;
    const QString folder = QDir(rig.documents.path()).filePath(QStringLiteral("mine/Presets"));
    rig.settings.setPresetsFolderPath(folder);
    rig.settings.setStartupMode(AppStartupMode::lastProject);
    Pending<Done> done = rig.picks.chooseStartPreset();
    ASSERT_EQ(rig.dialogs.offen.size(), 1u);
    const DateiDialogAnfrage& asked = rig.dialogs.offen[0];
    EXPECT_EQ(asked.gruppe, QStringLiteral("Varnel"));
    EXPECT_EQ(asked.endungen, (QStringList{QStringLiteral("vrn"), QStringLiteral("klv")}));
    EXPECT_EQ(asked.startOrdner, std::optional<QString>(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    fulfil(rig.dialogs.geoeffnet, std::optional<QString>(folder + QStringLiteral("/Ballad.vrn")));
    EXPECT_TRUE(done.isComplete());
    EXPECT_EQ(rig.settings.settings().startPresetPath, std::optional<QString>(folder + QStringLiteral("/Ballad.vrn")));
    EXPECT_EQ(rig.settings.settings().startPresetBookmark, std::nullopt);
    // Choosing a file does not choose the start preset as the startup.
    EXPECT_EQ(rig.settings.settings().startupMode, AppStartupMode::lastProject);

    // A cancelled choice keeps the preset.
    rig.picks.chooseStartPreset();
    fulfil(rig.dialogs.geoeffnet, std::optional<QString>());
    EXPECT_EQ(rig.settings.settings().startPresetPath, std::optional<QString>(folder + QStringLiteral("/Ballad.vrn")));
}

TEST(SettingsPicks, APresetsFolderThatCannotBeMadeStillOpensTheDialog)
{
    Rig rig;
    // A file where the folder should be.
    const QString blocker = QDir(rig.documents.path()).filePath(QStringLiteral("blocked"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    rig.settings.setPresetsFolderPath(blocker + QStringLiteral("/Presets"));
    rig.picks.chooseStartPreset();
    ASSERT_EQ(rig.dialogs.offen.size(), 1u);
    EXPECT_EQ(rig.dialogs.offen[0].startOrdner, std::nullopt);
}

} // namespace settings_picks_test
