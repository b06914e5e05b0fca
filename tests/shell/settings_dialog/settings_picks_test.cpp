#include "shell/settings_dialog/settings_picks.h"

#include "audio/fake_audio_engine.h"
#include "base/fake_scheduler.h"
#include "base/status_overlay_controller.h"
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
    ASSERT_EQ(rig.dialogs.folderStarts.size(), 1u);
    EXPECT_EQ(rig.dialogs.folderStarts[0], std::nullopt);
    fulfil(rig.dialogs.ordner, std::optional<QString>(QStringLiteral("/home/ana/Songs")));
    EXPECT_TRUE(done.isComplete());
    EXPECT_EQ(rig.settings.settings().projectFolderPath, std::optional<QString>(QStringLiteral("/home/ana/Songs")));

    done = rig.picks.chooseProjectFolder();
    EXPECT_EQ(rig.dialogs.folderStarts[1], std::optional<QString>(QStringLiteral("/home/ana/Songs")));
    fulfil(rig.dialogs.ordner, std::optional<QString>());
    EXPECT_TRUE(done.isComplete());
    EXPECT_EQ(rig.settings.settings().projectFolderPath, std::optional<QString>(QStringLiteral("/home/ana/Songs")));
}

TEST(SettingsPicks, ThePresetsFolderReplacesPathAndBookmarkTogether)
{
    Rig rig;
    rig.settings.setPresetsFolderPath(QStringLiteral("/old/Presets"), QStringLiteral("old-bookmark"));
    rig.picks.choosePresetsFolder();
    EXPECT_EQ(rig.dialogs.folderStarts.at(0), std::optional<QString>(QStringLiteral("/old/Presets")));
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
    const FileDialogRequest& asked = rig.dialogs.offen[0];
    EXPECT_EQ(asked.filterGroup, QStringLiteral("Varnel"));
    EXPECT_EQ(asked.fileExtensions, (QStringList{QStringLiteral("vrn"), QStringLiteral("klv")}));
    EXPECT_EQ(asked.startFolder, std::optional<QString>(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    fulfil(rig.dialogs.openAnswer, std::optional<QString>(folder + QStringLiteral("/Ballad.vrn")));
    EXPECT_TRUE(done.isComplete());
    EXPECT_EQ(rig.settings.settings().startPresetPath, std::optional<QString>(folder + QStringLiteral("/Ballad.vrn")));
    EXPECT_EQ(rig.settings.settings().startPresetBookmark, std::nullopt);
    // Choosing a file does not choose the start preset as the startup.
    EXPECT_EQ(rig.settings.settings().startupMode, AppStartupMode::lastProject);

    // A cancelled choice keeps the preset.
    rig.picks.chooseStartPreset();
    fulfil(rig.dialogs.openAnswer, std::optional<QString>());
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
    EXPECT_EQ(rig.dialogs.offen[0].startFolder, std::nullopt);
}

TEST(SettingsPicks, ASoundFontIsStoredOnlyWhenTheEngineLoadsItElseThePillSaysSoAndTheOldOneStays)
{
    Rig rig;
    FakeScheduler scheduler;
    StatusOverlayController status(scheduler);
    FakeAudioEngine engine;
    engine.brokenSoundFonts << QStringLiteral("/home/ana/Sounds/Broken.sf2") << QString();
    rig.picks.setSound(&engine, &status);

    Pending<Done> done = rig.picks.chooseSoundFont();
    ASSERT_EQ(rig.dialogs.offen.size(), 1u);
    EXPECT_EQ(rig.dialogs.offen[0].filterGroup, QStringLiteral("SoundFont"));
    EXPECT_EQ(rig.dialogs.offen[0].fileExtensions, QStringList{QStringLiteral("sf2")});
    EXPECT_EQ(rig.dialogs.offen[0].startFolder, std::nullopt);
    fulfil(rig.dialogs.openAnswer, std::optional<QString>(QStringLiteral("/home/ana/Sounds/Grand Piano.sf2")));
    EXPECT_TRUE(done.isComplete());
    EXPECT_EQ(engine.soundFont, QStringLiteral("/home/ana/Sounds/Grand Piano.sf2"));
    EXPECT_EQ(rig.settings.settings().soundFontPath,
              std::optional<QString>(QStringLiteral("/home/ana/Sounds/Grand Piano.sf2")));
    EXPECT_EQ(status.message(), std::nullopt);

    // A file that does not load: the engine keeps its bank, the setting its path, and the pill
    // names the file, in the interface language.
    rig.settings.setLanguage(AppLanguage::en);
    rig.picks.chooseSoundFont();
    EXPECT_EQ(rig.dialogs.offen.at(1).startFolder, std::optional<QString>(QStringLiteral("/home/ana/Sounds")));
    fulfil(rig.dialogs.openAnswer, std::optional<QString>(QStringLiteral("/home/ana/Sounds/Broken.sf2")));
    EXPECT_EQ(engine.soundFont, QStringLiteral("/home/ana/Sounds/Grand Piano.sf2"));
    EXPECT_EQ(rig.settings.settings().soundFontPath,
              std::optional<QString>(QStringLiteral("/home/ana/Sounds/Grand Piano.sf2")));
    ASSERT_TRUE(status.message().has_value());
    EXPECT_EQ(*status.message(), QStringLiteral("“Broken.sf2” could not be loaded as a SoundFont. The previous sound stays."));
    EXPECT_TRUE(status.danger());
    // The open dialog covers the pill: the Audio tab shows the same under its row.
    EXPECT_EQ(rig.picks.soundFontProblem().get(), status.message());

    // A cancelled dialog asks the engine nothing.
    const size_t asked = engine.soundFontAsked.size();
    rig.picks.chooseSoundFont();
    fulfil(rig.dialogs.openAnswer, std::optional<QString>());
    EXPECT_EQ(engine.soundFontAsked.size(), asked);

    // Back to the built-in sound on the same terms: here it fails too, and nothing changes.
    status.hide();
    rig.picks.resetSoundFont();
    EXPECT_EQ(engine.soundFontAsked.back(), QString());
    EXPECT_EQ(rig.settings.settings().soundFontPath,
              std::optional<QString>(QStringLiteral("/home/ana/Sounds/Grand Piano.sf2")));
    EXPECT_EQ(status.message(), std::optional<QString>(QStringLiteral(
                                    "“Built-in sound” could not be loaded as a SoundFont. The previous sound stays.")));
    engine.brokenSoundFonts.clear();
    rig.picks.resetSoundFont();
    EXPECT_EQ(engine.soundFont, QString());
    EXPECT_EQ(rig.settings.settings().soundFontPath, std::nullopt);
    EXPECT_EQ(rig.picks.soundFontProblem().get(), std::nullopt);
}

// While the engine plays the built-in sound in place of the chosen file, the Audio tab says so under
// the row that still shows the file; a new opening of the dialog too, and no more once it is back.
TEST(SettingsPicks, TheAudioTabSaysWhileTheChosenSoundFontIsMissing)
{
    Rig rig;
    FakeScheduler scheduler;
    StatusOverlayController status(scheduler);
    FakeAudioEngine engine;
    rig.picks.setSound(&engine, &status);
    rig.settings.setLanguage(AppLanguage::en);
    const QString chosen = QStringLiteral("/media/ana/Sounds/Grand Piano.sf2");
    rig.settings.setSoundFontPath(chosen);
    const QString note = QStringLiteral(
        "The chosen SoundFont file is missing: /media/ana/Sounds/Grand Piano.sf2. The built-in sound plays until it is back.");

    // The program's own file missing, with nothing playing, is not the row's to say.
    engine.missingFile.set({QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"), 1, false});
    EXPECT_EQ(rig.picks.soundFontProblem().get(), std::nullopt);
    engine.missingFile.set({chosen, 2, true});
    EXPECT_EQ(rig.picks.soundFontProblem().get(), std::optional<QString>(note));
    rig.picks.forgetSoundFontProblem();
    EXPECT_EQ(rig.picks.soundFontProblem().get(), std::optional<QString>(note));
    engine.missingFile.set({QString(), 2});
    EXPECT_EQ(rig.picks.soundFontProblem().get(), std::nullopt);
}

} // namespace settings_picks_test
