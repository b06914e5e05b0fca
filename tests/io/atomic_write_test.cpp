#include "io/atomic_write.h"
#include "io/file_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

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

// A folder that takes no new file, where the file itself could be written in place: the save must
// fail and leave the old bytes, never fall back to overwriting the only copy.
TEST(AtomicWrite, WhereNoTemporaryFileCanBeMadeTheWriteFailsAndTheOldFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QFileDevice::Permissions readAndEnter = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions readAndWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                  QFileDevice::ReadOther | QFileDevice::WriteOther;
    // The writing child may be another user: it must reach the folder, and may write the file.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readAndEnter | QFileDevice::WriteOwner));
    const QString locked = dir.filePath(u"locked"_s);
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString path = locked + u"/Song.vrn"_s;
    writeFile(path, "the only copy");
    ASSERT_TRUE(QFile::setPermissions(path, readAndWrite));
    ASSERT_TRUE(QFile::setPermissions(locked, readAndEnter));

    const QString report = io_test::inUnprivilegedChild([&path, &locked] {
        const auto yesNo = [](bool b) { return b ? u"yes"_s : u"no"_s; };
        QStringList lines{u"in place: "_s + yesNo(access(path.toLocal8Bit().constData(), W_OK) == 0),
                          u"beside: "_s + yesNo(access(locked.toLocal8Bit().constData(), W_OK) == 0)};
        try {
            atomicWrite(path, "new bytes");
            lines << u"written"_s;
        } catch (const FileSystemError& e) {
            lines << e.message() + u" ["_s + QString::number(e.osError() ? e.osError()->code : 0) + u']';
        }
        return lines.join(u'\n');
    });
    QFile::setPermissions(locked, readAndEnter | QFileDevice::WriteOwner);

    // The first two lines show the fixture can tell: the file is writable where it is, the folder is not.
    EXPECT_EQ(report, u"in place: yes\nbeside: no\nCannot open file ["_s + QString::number(EACCES) + u']');
    EXPECT_EQ(readFile(path), QByteArray("the only copy"));
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{u"Song.vrn"_s});
}

// The replaced file keeps the mode it had, also a read-only one that its user may still write (the
// owner of the program's files on a shared disk, or root): a save never widens or narrows who may read it.
TEST(AtomicWrite, TheReplacedFileKeepsItsPermissionBits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Song.vrn"_s);
    const QByteArray native = QFile::encodeName(path);
    const mode_t modes[] = {0444, 0400, 0640, 0600, 0604, 0755};
    for (const mode_t mode : modes) {
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        QFile::remove(path);
        writeFile(path, "old");
        ASSERT_EQ(chmod(native.constData(), mode), 0);
        // Writing a file without its write bits takes the right to ignore them.
        if ((mode & S_IWUSR) == 0 && access(native.constData(), W_OK) != 0)
            continue;
        atomicWrite(path, "new");
        EXPECT_EQ(readFile(path), QByteArray("new"));
        struct stat st {};
        ASSERT_EQ(stat(native.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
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
