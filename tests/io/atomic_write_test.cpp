#include "io/atomic_write.h"
#include "io/file_error.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include "io_test_support.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace atomic_write_test {

using namespace Qt::StringLiterals;

namespace {

using io_test::FileSizeLimit;
using io_test::readFile;
using io_test::writeFile;

TEST(AtomicWrite, CreatesAndReplacesWholeFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Song.vrn"_s);

    atomicWrite(path, "first, longer content");
    EXPECT_EQ(readFile(path), QByteArray("first, longer content"));
    atomicWrite(path, "second");
    EXPECT_EQ(readFile(path), QByteArray("second"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Song.vrn"_s});
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileByteForByte)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Song.vrn"_s);
    writeFile(path, "the only copy");

    std::optional<FileSystemError> error;
    {
        FileSizeLimit limit(1024);
        try {
            atomicWrite(path, QByteArray(4096, 'x'));
        } catch (const FileSystemError& e) {
            error = e;
        }
    }
    ASSERT_TRUE(error.has_value()) << "the write past the limit should have failed";
    EXPECT_EQ(error->message(), u"Cannot write file"_s);
    ASSERT_TRUE(error->osError().has_value());
    EXPECT_EQ(error->osError()->code, EFBIG);
    EXPECT_EQ(error->path(), path);
    EXPECT_EQ(readFile(path), QByteArray("the only copy"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Song.vrn"_s});
}

TEST(AtomicWrite, AMissingFolderIsReportedWithTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"gone/Song.vrn"_s);
    try {
        atomicWrite(path, "x");
        FAIL() << "no error";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), u"Cannot open file"_s);
        ASSERT_TRUE(e.osError().has_value());
        EXPECT_EQ(e.osError()->code, ENOENT);
        EXPECT_EQ(fileErrorDetail(e, path), u"Cannot open file: "_s + e.osError()->message + u" [2]\n"_s + path);
    }
}

TEST(FileErrorDetail, PutsTheSystemsReasonInTheFirstLineAndThePathInTheSecond)
{
    const FileSystemError withOs(u"Cannot open file"_s, u"/x/y.vrn"_s, OsError{u"Permission denied"_s, 13});
    EXPECT_EQ(fileErrorDetail(withOs, u"/x/y.vrn"_s), u"Cannot open file: Permission denied [13]\n/x/y.vrn"_s);
    EXPECT_EQ(withOs.describe(), u"Cannot open file: Permission denied [13] (/x/y.vrn)"_s);

    const FileSystemError plain(u"Cannot write file"_s, u"/x/y.vrn"_s);
    EXPECT_EQ(fileErrorDetail(plain, u"/x/y.vrn"_s), u"Cannot write file\n/x/y.vrn"_s);
}

}  // namespace

}  // namespace atomic_write_test
