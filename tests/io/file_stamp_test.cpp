/*
 * Checks that a FileStamp tells whether a file was replaced or rewritten since the stamp was
 * taken. Stamps come from atomicWrite or from fileStampAt on a path, and are compared before and
 * after a change. File times are set by hand, so the outcome does not depend on the clock's
 * resolution.
 */
#include "io/atomic_write.h"
#include "io/file_stamp.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

#include "io_test_support.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace file_stamp_test {

using namespace Qt::StringLiterals;

namespace {

using io_test::writeFile;

// Sets the file's time of last change, so that two writes within one tick of the clock can be told
// apart or made to look alike.
void setModified(const QString& path, time_t seconds, long nanoseconds)
{
    // The first entry is the access time, the second the time of last change.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(FileStamp, TheStampOfAWriteIsTheStampOfTheFileItLeaves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Song.vrn"_s);
    const std::optional<FileStamp> created = atomicWrite(path, "first");
    ASSERT_TRUE(created);
    EXPECT_EQ(fileStampAt(path), created);
    EXPECT_EQ(created->size, 5);
    const std::optional<FileStamp> replaced = atomicWrite(path, "other");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(fileStampAt(path), replaced);
    // Both texts are five bytes long, so the size cannot be what tells the two stamps apart.
    EXPECT_NE(replaced, created) << "a save renames a new file over the old one";
}

// What someone else's save can look like, against the stamp taken before it.
TEST(FileStamp, AnyWriteInBetweenChangesTheStampAndALookDoesNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Song.vrn"_s);
    struct Case {
        const char* name;
        std::function<void()> between;
        bool changed;
    };
    // All start from seven bytes stamped 5 nanoseconds past the second. The rename keeps size and
    // time, so the stamp must notice that it is another file. The in-place writes keep the file
    // and change one value each: 6 nanoseconds instead of 5, or three bytes instead of seven.
    const Case cases[] = {
        {"only looked at", [&] { (void)io_test::readFile(path); }, false},
        {"renamed over with the same size and time",
         [&] {
             const QString other = dir.filePath(u"other.vrn"_s);
             writeFile(other, "Am7 Dm7");
             setModified(other, 1'700'000'000, 5);
             ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         },
         true},
        {"written in place with the same size a moment later",
         [&] {
             writeFile(path, "Em7 Em7");
             setModified(path, 1'700'000'000, 6);
         },
         true},
        {"written in place to another size at the same time",
         [&] {
             writeFile(path, "Em7");
             setModified(path, 1'700'000'000, 5);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the same starting state in each round, whatever the case before did to the
        // file.
        writeFile(path, "Cm7 Fm7");
        setModified(path, 1'700'000'000, 5);
        const std::optional<FileStamp> before = fileStampAt(path);
        ASSERT_TRUE(before);
        c.between();
        const std::optional<FileStamp> after = fileStampAt(path);
        ASSERT_TRUE(after);
        // Tests both directions: a stamp that changed after mere reading would fail as well.
        EXPECT_EQ(*after != *before, c.changed);
    }
}

TEST(FileStamp, NoPlainFileHasNoStamp)
{
    QTemporaryDir dir;
    EXPECT_EQ(fileStampAt(dir.filePath(u"gone.vrn"_s)), std::nullopt);
    EXPECT_EQ(fileStampAt(dir.path()), std::nullopt) << "a folder";
    // An invalid descriptor gives an empty result too, so callers have one way to recognise that
    // there is no stamp.
    EXPECT_EQ(fileStampOf(-1), std::nullopt);
}

}  // namespace

}  // namespace file_stamp_test
