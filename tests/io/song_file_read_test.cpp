#include "io/song_file_read.h"

#include "io/file_error.h"
#include "io/file_stamp.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/qstring_printer.h"

#include <optional>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace song_file_read_test {

namespace {

// A file of the size, its bytes nothing (a sparse file costs no disk and no time to make).
QString fileOfSize(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        ADD_FAILURE() << "cannot make " << name.toStdString();
    return path;
}

// The problem reading the path ends with; none when it is read.
std::optional<FileProblem> problemReading(const QString& path)
{
    try {
        readSongFileBytes(path);
    } catch (const FileSystemError& e) {
        return e.problem();
    }
    return std::nullopt;
}

// A song file up to 64 MiB is read whole; one byte more is refused by its size, so that a file of
// gigabytes costs no more than a small one. A file that states no size is read up to the bound and
// not a byte further.
TEST(SongFileRead, AFileIsReadUpToItsBoundAndRefusedPastIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 mib = qint64{1} << 20;
    ASSERT_EQ(kMaxSongFileBytes, 64 * mib);
    struct Case {
        const char* name;
        QString path;
        std::optional<FileProblem> problem;
    };
    const Case cases[] = {
        {"empty", fileOfSize(dir, QStringLiteral("empty.vrn"), 0), std::nullopt},
        {"at the bound", fileOfSize(dir, QStringLiteral("at.vrn"), 64 * mib), std::nullopt},
        {"one byte past the bound", fileOfSize(dir, QStringLiteral("past.vrn"), 64 * mib + 1), FileProblem::tooLarge},
        {"sixteen gigabytes", fileOfSize(dir, QStringLiteral("huge.vrn"), 16384 * mib), FileProblem::tooLarge},
        {"endless, stating no size", QStringLiteral("/dev/zero"), FileProblem::tooLarge},
        {"missing", dir.filePath(QStringLiteral("missing.vrn")), FileProblem::open},
        {"a folder", dir.path(), FileProblem::open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(problemReading(c.path), c.problem);
    }
    const SongFileBytes at = readSongFileBytes(dir.filePath(QStringLiteral("at.vrn")));
    EXPECT_EQ(at.bytes.size(), 64 * mib);
    EXPECT_EQ(at.stamp, fileStampAt(dir.filePath(QStringLiteral("at.vrn"))));
    try {
        readSongFileBytes(dir.filePath(QStringLiteral("past.vrn")));
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File is larger than 64 MiB"));
    }
}

}  // namespace

}  // namespace song_file_read_test
