/*
 * Pins how song titles become file names and where saves and exports are placed. The name
 * functions are driven by tables of input and expected output, and “Ohne Titel” is the name they
 * fall back on when a title leaves nothing usable. The export tests work in a real temporary
 * folder, because exportInitialDir creates the folder it proposes.
 */
#include "io/file_names.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "io_test_support.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace file_names_test {

using namespace Qt::StringLiterals;

namespace {

struct NameCase {
    // Streamed into the failure message, since the loops do not print which row they are at.
    const char* why;
    QString in;
    QString out;
};

// Reserved and control characters turn into one dash each and runs are not merged: a//b gives
// a--b. Blanks at the ends and trailing periods are cut, and if nothing is left the fallback is
// used. Leading periods stay when more follows, so ../etc gives ..-etc. A device name in any case
// gets a dash behind the part before the first period: CON.tar.gz gives CON-.tar.gz.
TEST(SafeFileBaseName, MakesNamesEveryFileSystemAccepts)
{
    const NameCase cases[] = {
        {"empty title", u""_s, u"Ohne Titel"_s},
        {"blanks only", u"   "_s, u"Ohne Titel"_s},
        {"periods only", u"..."_s, u"Ohne Titel"_s},
        {"parent folder", u".."_s, u"Ohne Titel"_s},
        {"slash and colon", u"x/y:z"_s, u"x-y-z"_s},
        {"every reserved character", u"a\\b*c?d\"e<f>g|h"_s, u"a-b-c-d-e-f-g-h"_s},
        {"one dash per character", u"a//b"_s, u"a--b"_s},
        {"climbing out of a folder", u"../etc"_s, u"..-etc"_s},
        {"tab inside", u"a\tb"_s, u"a-b"_s},
        {"line break and unit separator", u"a\nb\x1f"_s, u"a-b-"_s},
        {"blank inside stays", u"a b"_s, u"a b"_s},
        {"trimmed, trailing period cut", u" Title. "_s, u"Title"_s},
        {"trailing run of periods and blanks", u"Song. . ."_s, u"Song"_s},
        {"device name, upper case", u"LPT1"_s, u"LPT1-"_s},
        {"device name", u"con"_s, u"con-"_s},
        {"not a device name", u"lpt10"_s, u"lpt10"_s},
        {"com0 is not reserved", u"com0"_s, u"com0"_s},
        {"longer word", u"conx"_s, u"conx"_s},
        {"device name with extension", u"nul.txt"_s, u"nul-.txt"_s},
        {"mixed case with extension", u"Aux.final"_s, u"Aux-.final"_s},
        {"stem with blank", u"com1 .x"_s, u"com1 -.x"_s},
        {"split at the first period", u"CON.tar.gz"_s, u"CON-.tar.gz"_s},
        {"umlauts stay", u"Für Elise"_s, u"Für Elise"_s},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(safeFileBaseName(c.in), c.out) << c.why;
}

// A run of blanks becomes one underscore. The tab in “My \t Tune” becomes a dash, and the blanks
// around it give My_-_Tune. Exactly “Ohne Titel” keeps its blank, typed or not; with two blanks it
// is treated as a title.
TEST(SuggestedFileName, JoinsWordsWithUnderscores)
{
    const NameCase cases[] = {
        {"two blanks", u"Autumn  Leaves"_s, u"Autumn_Leaves"_s},
        {"slash", u"a/b"_s, u"a-b"_s},
        {"tab and blank run", u"My \t Tune"_s, u"My_-_Tune"_s},
        {"trimmed first", u" My Tune "_s, u"My_Tune"_s},
        {"transposition mark", u"Blues (Bb)"_s, u"Blues_(Bb)"_s},
        {"fallback keeps its blank", u""_s, u"Ohne Titel"_s},
        {"fallback typed as title", u"Ohne Titel"_s, u"Ohne Titel"_s},
        {"fallback with two blanks is a title", u"Ohne  Titel"_s, u"Ohne_Titel"_s},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(suggestedFileName(c.in), c.out) << c.why;
    EXPECT_EQ(suggestedNameWithExtension(suggestedFileName(u"Autumn  Leaves"_s), u"vrn"_s), u"Autumn_Leaves.vrn"_s);
    EXPECT_EQ(suggestedNameWithExtension(suggestedFileName(u"a/b"_s), u"vrn"_s), u"a-b.vrn"_s);
}

// The extension may come with or without its period, but the name must have one: Songvrn ends in
// the right letters and still becomes Songvrn.vrn. A different extension is kept and added to, as
// in Song.txt.mid.
TEST(SaveTargetPath, AddsTheExtensionUnlessPresentInAnyCase)
{
    struct Case {
        QString location;
        QString extension;
        QString out;
    };
    const Case cases[] = {
        {u"/x/Song.MusicXML"_s, u"musicxml"_s, u"/x/Song.MusicXML"_s},
        {u"/x/Song"_s, u"musicxml"_s, u"/x/Song.musicxml"_s},
        {u"/x/Song"_s, u".pdf"_s, u"/x/Song.pdf"_s},
        {u"/x/Song.PDF"_s, u".pdf"_s, u"/x/Song.PDF"_s},
        {u"/x/Song.txt"_s, u"mid"_s, u"/x/Song.txt.mid"_s},
        {u"/x/Songvrn"_s, u"vrn"_s, u"/x/Songvrn.vrn"_s},
        {u"/x/My Tune.vrn"_s, u"vrn"_s, u"/x/My Tune.vrn"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saveTargetPath(c.location, c.extension), c.out) << c.location.toStdString();
        // Both functions must agree on the whole table, also for full paths.
        EXPECT_EQ(suggestedNameWithExtension(c.location, c.extension), c.out) << c.location.toStdString();
    }
}

TEST(ExportInitialDir, IsNoneWithoutAProjectFolder)
{
    // No folder, an empty one and one of blanks and tabs count alike as none.
    EXPECT_EQ(exportInitialDir(std::nullopt, u"Song"_s), std::nullopt);
    EXPECT_EQ(exportInitialDir(u""_s, u"Song"_s), std::nullopt);
    EXPECT_EQ(exportInitialDir(u"  \t"_s, u"Song"_s), std::nullopt);
}

TEST(ExportInitialDir, MakesOneFolderPerSongUnderExport)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    // The slash in the title becomes a dash; kept, it would make two nested folders.
    const QString expected = project.path() + u"/Export/a-b Song"_s;

    EXPECT_EQ(exportInitialDir(project.path(), u"a/b Song"_s), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // A second export of the same song, in whatever format, is proposed the same folder.
    EXPECT_EQ(exportInitialDir(project.path(), u"a/b Song"_s), expected);
    // A trailing slash on the project folder must not be doubled in the result.
    EXPECT_EQ(exportInitialDir(project.path() + u"/"_s, u""_s), project.path() + u"/Export/Ohne Titel"_s);
}

TEST(ExportInitialDir, FallsBackToTheProjectFolderWhenTheFolderCannotBeMade)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    // A file where the folder "Export" belongs: works even for a user whom permissions do not stop.
    io_test::writeFile(project.filePath(u"Export"_s), "not a folder");

    // The blocking file must survive, and the export still gets a usable folder.
    EXPECT_EQ(exportInitialDir(project.path(), u"Song"_s), project.path());
    EXPECT_TRUE(QFileInfo(project.filePath(u"Export"_s)).isFile());
}

TEST(TitelOhnePlatzhalter, PutsTheFileNameInPlaceOfTheMark)
{
    struct Case {
        const char* why;
        QString title;
        std::optional<QString> path;
        QString out;
    };
    // Each %f is replaced, so “%f (%f)” with X.KLV gives “X (X)”. Only the song extensions vrn and
    // klv are cut, in any case.
    const Case cases[] = {
        {"file name without song extension", u"%f"_s, u"/songs/Blues in F.vrn"_s, u"Blues in F"_s},
        {"older extension in capitals", u"%f (%f)"_s, u"/a/X.KLV"_s, u"X (X)"_s},
        {"other extension stays", u"%f"_s, u"/a/b.musicxml"_s, u"b.musicxml"_s},
        {"no file: removed and trimmed", u"Lead sheet – %f"_s, std::nullopt, u"Lead sheet –"_s},
        {"empty path counts as none", u" %f Blues"_s, u""_s, u"Blues"_s},
    };
    for (const Case& c : cases) {
        Song song;
        song.title = c.title;
        // An arbitrary value that shows the other fields are carried over.
        song.tempoBpm = 97;
        const Song result = titelOhnePlatzhalter(song, c.path);
        EXPECT_EQ(result.title, c.out) << c.why;
        EXPECT_EQ(result.tempoBpm, 97) << c.why;
    }
}

// Trimming belongs to the replacement: “% f” is not the mark, so the outer blanks stay.
TEST(TitelOhnePlatzhalter, LeavesATitleWithoutTheMarkUntrimmed)
{
    Song song;
    song.title = u" 100% fun "_s;
    EXPECT_EQ(titelOhnePlatzhalter(song, u"/a/b.vrn"_s).title, u" 100% fun "_s);
}

}  // namespace

}  // namespace file_names_test
