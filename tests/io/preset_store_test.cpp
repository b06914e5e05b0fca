/*
 * Exercises PresetStore on real files: which folder it picks, how it lists and seeds presets, and
 * how loading reports bad content. The fixture gives each test two temporary folders, one for
 * documents and one for the factory asset, and store() builds a new object on each call, so the
 * steps of a test build on what lies on disk. The last test and the ShippedPreset one read the
 * preset delivered with the program instead of the fixture's asset.
 */
#include "io/preset_store.h"

#include "base/assets.h"
#include "io/file_error.h"
#include "model/path_join.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "io_test_support.h"
#include "support/qstring_printer.h"
#include "support/running_version.h"

// A listed preset in failure messages: its name, then the path in parentheses.
inline void PrintTo(const PresetInfo& preset, std::ostream* os)
{
    *os << preset.name.toStdString() << " (" << preset.path.toStdString() << ")";
}

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace preset_store_test {

namespace {

using io_test::LogCapture;
using io_test::readFile;
using io_test::writeFile;

// A documents folder of its own and a factory preset asset of its own.
class PresetStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // folder that could not be made.
        ASSERT_TRUE(docs.isValid());
        ASSERT_TRUE(assets.isValid());
        assetPath = assets.filePath(QStringLiteral("default.vrn"));
        writeFile(assetPath, factoryContent);
    }

    QString docPath(const QString& relative) const { return docs.filePath(relative); }
    PresetStore store() const { return PresetStore(docs.path(), assetPath); }

    QTemporaryDir docs;
    QTemporaryDir assets;
    QString assetPath;
    // Kept as encoded bytes so that a seeded file can be compared exactly with its source.
    const QByteArray factoryContent = VrnFile::encodeUtf8(Song{}, VrnEditorState{});
};

}  // namespace

// Goes through the three states in order: neither folder, only the older one, then both. The
// choice depends on the folder existing, not on its content: at the end the new folder is empty
// and still wins over the older one that holds a preset.
TEST_F(PresetStoreTest, DefaultFolderPrefersVarnelProjectsThenTheOlderFolder)
{
    const QString varnel = docPath(QStringLiteral("Varnel Projects/Presets"));
    const QString older = docPath(QStringLiteral("Kalvero Projects/Presets"));
    EXPECT_EQ(store().defaultDir(), varnel);  // neither exists: not created here
    EXPECT_FALSE(QFileInfo::exists(varnel));

    ASSERT_TRUE(QDir().mkpath(older));
    writeFile(older + QStringLiteral("/Old.vrn"), factoryContent);
    EXPECT_EQ(store().defaultDir(), older);
    const auto listed = store().list(std::nullopt, std::nullopt);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, QStringLiteral("Old"));

    ASSERT_TRUE(QDir().mkpath(varnel));
    EXPECT_EQ(store().defaultDir(), varnel);
}

TEST_F(PresetStoreTest, ListingCreatesTheDefaultFolderAndSeedingWritesTheFactoryPreset)
{
    const QString varnel = docPath(QStringLiteral("Varnel Projects/Presets"));
    // Listing creates the folder but puts nothing in it; the factory preset appears only through
    // the seeding step below.
    EXPECT_TRUE(store().list(std::nullopt, std::nullopt).empty());
    EXPECT_TRUE(QFileInfo(varnel).isDir());

    // withPresetsDir resolves the folder, passes it to the callback and hands back the callback's
    // result, here the optional path of the seeded file.
    const auto seeded = store().withPresetsDir(std::nullopt, std::nullopt,
                                               [this](const QString& dir) { return store().werksvorgabeSichern(dir); });
    ASSERT_TRUE(seeded.has_value());
    EXPECT_EQ(*seeded, varnel + QStringLiteral("/default.vrn"));
    EXPECT_EQ(readFile(*seeded), factoryContent);

    const auto listed = store().list(std::nullopt, std::nullopt);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], (PresetInfo{QStringLiteral("default"), *seeded}));
}

// The file holds text that differs from the factory content, so overwriting it would show. The
// path is returned all the same, so a caller need not know whether the preset was just written or
// already there.
TEST_F(PresetStoreTest, AnExistingFactoryPresetIsLeftUntouched)
{
    // presetsDir also creates the folder, which must exist before the file can be written into it.
    const QString folder = store().presetsDir(std::nullopt);
    const QString path = PresetStore::werksvorgabePfad(folder);
    writeFile(path, "edited by the user");
    EXPECT_EQ(store().werksvorgabeSichern(folder), path);
    EXPECT_EQ(readFile(path), QByteArray("edited by the user"));
}

TEST_F(PresetStoreTest, FactoryPresetThatCannotBeWrittenGivesNone)
{
    // The asset is missing.
    const QString folder = store().presetsDir(std::nullopt);
    EXPECT_EQ(PresetStore(docs.path(), docPath(QStringLiteral("no-such-asset.vrn"))).werksvorgabeSichern(folder),
              std::nullopt);
    // A failed seeding leaves no empty or partial preset behind that a later call would take for
    // an existing one.
    EXPECT_FALSE(QFileInfo::exists(PresetStore::werksvorgabePfad(folder)));
    // The folder is a file, so nothing can be written into it.
    const QString notAFolder = docPath(QStringLiteral("plain-file"));
    writeFile(notAFolder, "x");
    EXPECT_EQ(store().werksvorgabeSichern(notAFolder), std::nullopt);
}

TEST_F(PresetStoreTest, ConfiguredFolderIsUsedAsGivenAndABlankOneCountsAsNone)
{
    // None of the three levels exists yet, so the whole path has to be created, not just its last
    // part.
    const QString configured = docPath(QStringLiteral("mine/deep/presets"));
    EXPECT_EQ(store().presetsDir(configured), configured);
    EXPECT_TRUE(QFileInfo(configured).isDir());
    // Three spaces are not an empty string, yet they lead to the default folder just as the null
    // string below does.
    EXPECT_EQ(store().presetsDir(QStringLiteral("   ")), docPath(QStringLiteral("Varnel Projects/Presets")));
    EXPECT_EQ(store().presetsDir(QString()), docPath(QStringLiteral("Varnel Projects/Presets")));
}

// The expected list shows the rules together: .vrn and .klv both count, the extension is matched
// in any case (Bass.VRN), and the shown name is the file name without it. The folder sub.vrn is
// left out, and so is inner.vrn inside it, as the listing does not descend.
TEST_F(PresetStoreTest, ListsSongFilesByNameWithoutRegardToCase)
{
    const QString folder = docPath(QStringLiteral("presets"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub.vrn")));  // a folder, not a preset
    // Names that sort differently with and without regard to case: "Bass" before "alto" by code unit.
    writeFile(folder + QStringLiteral("/Bass.VRN"), factoryContent);
    writeFile(folder + QStringLiteral("/alto.vrn"), factoryContent);
    writeFile(folder + QStringLiteral("/coda.klv"), factoryContent);
    writeFile(folder + QStringLiteral("/notes.txt"), "text");
    // Only the last extension decides: this name contains .vrn but ends in .bak, so it is not
    // listed.
    writeFile(folder + QStringLiteral("/default.vrn.bak"), factoryContent);
    writeFile(folder + QStringLiteral("/sub.vrn/inner.vrn"), factoryContent);

    const auto listed = store().list(folder, QStringLiteral("bookmark"));
    const std::vector<PresetInfo> expected{
        {QStringLiteral("alto"), folder + QStringLiteral("/alto.vrn")},
        {QStringLiteral("Bass"), folder + QStringLiteral("/Bass.VRN")},
        {QStringLiteral("coda"), folder + QStringLiteral("/coda.klv")},
    };
    // Compares order, names and paths at once; PrintTo above makes a mismatch readable.
    EXPECT_EQ(listed, expected);
}

// The same failure surfaces in two ways: list swallows it, giving an empty result and one log
// line, while presetsDir and withPresetsDir throw.
TEST_F(PresetStoreTest, AFolderThatCannotBeMadeListsNothingAndIsLogged)
{
    const QString blocked = docPath(QStringLiteral("blocked"));
    writeFile(blocked, "a file where the folder should be");
    // Must exist before the call whose log line it is to catch.
    LogCapture log;
    EXPECT_TRUE(store().list(blocked + QStringLiteral("/presets"), std::nullopt).empty());
    // Fatal on a mismatch, because front() on an empty list is undefined.
    ASSERT_EQ(LogCapture::lines().size(), 1);
    EXPECT_TRUE(LogCapture::lines().front().startsWith(QStringLiteral("[PresetStore] Presets-Ordner nicht lesbar: ")));
    EXPECT_THROW(store().presetsDir(blocked), PresetStoreError);
    EXPECT_THROW(store().withPresetsDir(blocked, std::nullopt, [](const QString&) { return 0; }), PresetStoreError);
}

TEST_F(PresetStoreTest, LoadGivesSongAndEditorState)
{
    Song song;
    song.title = QStringLiteral("Blues in F");
    song.tempoBpm = 96;
    VrnEditorState state;
    // 1.5 has an exact binary form, so the loaded value can be compared with plain equality.
    state.zoomLevel = 1.5;
    state.metronomeOn = true;
    const QString path = docPath(QStringLiteral("Blues.vrn"));
    writeFile(path, VrnFile::encodeUtf8(song, state));

    const LoadedPreset loaded = PresetStore::load(path);
    EXPECT_EQ(loaded.song.title, QStringLiteral("Blues in F"));
    EXPECT_EQ(loaded.song.tempoBpm, 96);
    ASSERT_TRUE(loaded.editorState.has_value());
    EXPECT_EQ(loaded.editorState->zoomLevel, 1.5);
    EXPECT_EQ(loaded.editorState->metronomeOn, true);

    // A state with no field set loads as no state at all, not as a state full of empty fields.
    writeFile(path, VrnFile::encodeUtf8(song, VrnEditorState{}));
    EXPECT_FALSE(PresetStore::load(path).editorState.has_value());
}

// A new song made from the shipped preset ends as a blank song does: with its final barline, and
// nowhere else with a special one.
TEST(ShippedPreset, EndsWithTheFinalBarline)
{
    const LoadedPreset loaded =
        PresetStore::load(pathJoin({assetDir(), QStringLiteral("presets"), QStringLiteral("default.vrn")}));
    const BarList& bars = loaded.song.bars;
    ASSERT_FALSE(bars.empty());
    EXPECT_EQ(bars.back()->endBarline, Barline::finalDouble);
    // Stops before the last bar, which was checked above: with four bars it visits 0, 1 and 2.
    // Writing i + 1 < size also avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < bars.size(); ++i)
        EXPECT_EQ(bars[i]->endBarline, Barline::normal) << "bar " << i;
}

TEST_F(PresetStoreTest, ABrokenPresetIsReportedWithItsGermanMessage)
{
    struct Case {
        const char* content;
        const char* messageStart;
    };
    // Each content fails at a different check: the top-level type, the JSON syntax, the version
    // and the song's type. The version case has a valid song object, so that only the number 2 can
    // be the cause.
    const Case cases[] = {
        {"[1, 2]", "Ungültige Song-Datei (kein JSON-Objekt am Top-Level)"},
        {"not json at all", "Ungültige Song-Datei (kein JSON): "},
        {R"({"formatVersion": 2, "song": {}})", "Unbekannte Song-Format-Version 2: App-Version aktualisieren"},
        {R"({"formatVersion": 1, "song": []})", "Ungültige Song-Datei (kein song-Objekt)"},
    };
    const QString path = docPath(QStringLiteral("broken.vrn"));
    for (const Case& c : cases) {
        // Adds the content to failure messages, as the cases share the same lines.
        SCOPED_TRACE(c.content);
        writeFile(path, c.content);
        try {
            PresetStore::load(path);
            // Reached only when load returns normally; an exception of another type leaves the
            // loop and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const VrnFormatError& e) {
            // Only the start is compared, since the syntax message goes on after its colon.
            // fromUtf8 is needed for the umlaut in the expected text.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.messageStart))) << e.message().toStdString();
        }
    }
    // A file that cannot be opened is a different error type from one with bad content, so callers
    // can tell the two apart.
    EXPECT_THROW(PresetStore::load(docPath(QStringLiteral("missing.vrn"))), FileSystemError);
}

// The factory preset the program ships is a readable song file.
TEST_F(PresetStoreTest, TheShippedFactoryPresetLoads)
{
    ASSERT_FALSE(assetDir().isEmpty());
    // Takes the real asset but the temporary documents folder, so seeding writes its copy there.
    const PresetStore shipped(docs.path(), assetDir() + QStringLiteral("/presets/default.vrn"));
    const auto seeded = shipped.werksvorgabeSichern(shipped.presetsDir(std::nullopt));
    ASSERT_TRUE(seeded.has_value());
    const LoadedPreset preset = PresetStore::load(*seeded);
    EXPECT_EQ(preset.song.tempoBpm, 120);
    EXPECT_FALSE(preset.song.bars.empty());

    // It is a file the program itself writes: it carries a full editor-state block, and encoding what
    // was read gives the same bytes again but for the version that wrote it.
    ASSERT_TRUE(preset.editorState.has_value());
    const VrnEditorState& state = *preset.editorState;
    // These fields are optional, and an empty one compares unequal to a value, so each line checks
    // presence as well as content.
    EXPECT_EQ(state.globalModus, QStringLiteral("modeA"));
    EXPECT_EQ(state.subdivisionsPerBeat, 2.0);
    EXPECT_EQ(state.zoomLevel, 1.0);
    EXPECT_EQ(state.instrumentPatch, 0);
    EXPECT_EQ(state.loopEnabled, false);
    EXPECT_EQ(state.repeatPlayback, true);
    // For these fields only presence matters; their values may change without breaking the test.
    for (const auto& field : {state.metronomeOn, state.autoChordOn, state.ownNotesAudioOn, state.showNotationInModeA,
                              state.showNotationInModeB, state.slashesActive, state.zoomFitMode})
        EXPECT_TRUE(field.has_value());
    EXPECT_TRUE(state.countInBars.has_value());
    // Compares byte for byte, so a field lost in loading or a change in the written layout shows
    // up here.
    EXPECT_EQ(VrnFile::encodeUtf8(preset.song, state), withRunningVersion(readFile(*seeded)));
}

}  // namespace preset_store_test
