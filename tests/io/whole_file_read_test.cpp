#include "io/whole_file_read.h"

#include "io/file_error.h"
#include "io/file_stamp.h"
#include "io/musicxml_file.h"
#include "io/preset_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "io_test_support.h"
#include "support/qstring_printer.h"
#include "support/special_files.h"

#include <chrono>
#include <functional>
#include <exception>
#include <optional>
#include <ostream>

// A problem printed by its words for the log.
inline void PrintTo(FileProblem problem, std::ostream* os)
{
    *os << FileSystemError(problem, QString()).message().toStdString();
}

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace whole_file_read_test {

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

// The problem reading the path ends with; none when it is read, unknown when it failed otherwise.
std::optional<FileProblem> problemReading(
    const QString& path, const std::function<void(const QString&)>& read = [](const QString& p) { readWholeFile(p); })
{
    try {
        read(path);
    } catch (const FileSystemError& e) {
        return e.problem();
    } catch (const std::exception&) {
        return FileProblem::unknown;
    }
    return std::nullopt;
}

// What a pipe's late writer hands a reader that waited for it: a song, read as one.
const QByteArray kSongThroughAPipe = R"({"formatVersion": 1, "song": {"title": "Through the pipe", "bars": [{}]}})";
constexpr std::chrono::seconds kWriterComes{2};

// A song file up to 64 MiB is read whole; one byte more is refused by its size, so that a file of
// gigabytes costs no more than a small one. A file that states no size is read to its end.
TEST(WholeFileRead, AFileIsReadUpToItsBoundAndRefusedPastIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 mib = qint64{1} << 20;
    ASSERT_EQ(kMaxWholeFileBytes, 64 * mib);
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
        {"a file of the system, stating no size", QStringLiteral("/proc/self/status"), std::nullopt},
        {"missing", dir.filePath(QStringLiteral("missing.vrn")), FileProblem::open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(problemReading(c.path), c.problem);
    }
    EXPECT_TRUE(readWholeFile(QStringLiteral("/proc/self/status")).bytes.contains("Name:"));
    const WholeFile at = readWholeFile(dir.filePath(QStringLiteral("at.vrn")));
    EXPECT_EQ(at.bytes.size(), 64 * mib);
    EXPECT_EQ(at.stamp, fileStampAt(dir.filePath(QStringLiteral("at.vrn"))));
    try {
        readWholeFile(dir.filePath(QStringLiteral("past.vrn")));
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File is larger than 64 MiB"));
    }
}

// A source may give more than it states: a file of /proc states no size, a file written to while it is
// read grows. Whatever it stated, the reading stops one byte past 64 MiB and refuses the source as too
// large; it is never cut there and taken as if that were all. Here a sparse file gives the bytes, its
// size stated as none or as a few bytes.
TEST(WholeFileRead, ASourceThatGivesMoreThanTheBoundIsRefusedWhateverItStated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const qint64 mib = qint64{1} << 20;
    struct Case {
        const char* name;
        qint64 size;
        qint64 stated;
        std::optional<FileProblem> problem;
    };
    const Case cases[] = {
        {"stating no size, giving 64 MiB", 64 * mib, 0, std::nullopt},
        {"stating no size, giving a byte more", 64 * mib + 1, 0, FileProblem::tooLarge},
        {"stating 16 bytes, giving 65 MiB", 65 * mib, 16, FileProblem::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fileOfSize(dir, QStringLiteral("source.vrn"), c.size);
        QFile source(path);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        std::optional<FileProblem> problem;
        qsizetype read = -1;
        try {
            read = readOpenedWhole(source.handle(), c.stated, path).size();
        } catch (const FileSystemError& e) {
            problem = e.problem();
        }
        EXPECT_EQ(problem, c.problem);
        if (!c.problem)
            EXPECT_EQ(read, c.size) << "read whole";
    }
}

// Only a regular file is opened, and what anything else is comes from the file system before an open
// that could wait: a named pipe's open waits for a writer, a device's may wait or never end. A link
// is followed to what it names: to a song it opens, to /dev/zero it is a device.
TEST(WholeFileRead, OnlyARegularFileIsOpenedAndAnythingElseIsNamedForWhatItIs)
{
    using namespace special_files;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString song = dir.filePath(QStringLiteral("song.vrn"));
    ASSERT_NO_FATAL_FAILURE(io_test::writeFile(song, kSongThroughAPipe));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.vrn")));
    const FedPipe pipe(dir.filePath(QStringLiteral("pipe.vrn")), kSongThroughAPipe, kWriterComes);
    const FedPipe linkedPipe(dir.filePath(QStringLiteral("pipe2.vrn")), kSongThroughAPipe, kWriterComes);
    const BoundSocket socket(dir.filePath(QStringLiteral("socket.vrn")));
    struct Case {
        const char* name;
        QString path;
        std::optional<FileProblem> problem;
    };
    const Case cases[] = {
        {"a song", song, std::nullopt},
        {"a link to a song", linkTo(song, dir.filePath(QStringLiteral("linked.vrn"))), std::nullopt},
        {"a link to a link to a song", linkTo(dir.filePath(QStringLiteral("linked.vrn")), dir.filePath(QStringLiteral("twice.vrn"))),
         std::nullopt},
        {"a folder", dir.filePath(QStringLiteral("folder.vrn")), FileProblem::folder},
        {"a link to a folder", linkTo(dir.filePath(QStringLiteral("folder.vrn")), dir.filePath(QStringLiteral("to-folder.vrn"))),
         FileProblem::folder},
        {"a named pipe", dir.filePath(QStringLiteral("pipe.vrn")), FileProblem::pipe},
        {"a link to a named pipe", linkTo(dir.filePath(QStringLiteral("pipe2.vrn")), dir.filePath(QStringLiteral("to-pipe.vrn"))),
         FileProblem::pipe},
        {"a link to /dev/zero", linkTo(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.vrn"))),
         FileProblem::device},
        {"/dev/null", QStringLiteral("/dev/null"), FileProblem::device},
        {"a socket", dir.filePath(QStringLiteral("socket.vrn")), FileProblem::socket},
        {"a link to nothing", linkTo(dir.filePath(QStringLiteral("gone.vrn")), dir.filePath(QStringLiteral("dangling.vrn"))),
         FileProblem::open},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(problemReading(c.path), c.problem);
    }
    EXPECT_EQ(readWholeFile(dir.filePath(QStringLiteral("twice.vrn"))).bytes, kSongThroughAPipe);
    EXPECT_FALSE(pipe.fed()) << "the pipe was opened";
    EXPECT_FALSE(linkedPipe.fed()) << "the pipe was opened";
}

// Every reader of a file from outside passes the one rule: a song file opened or taken as a preset,
// a MusicXML file and an MXL archive imported.
TEST(WholeFileRead, EveryReaderOfAFileFromOutsideRefusesAPipeWithoutOpeningIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Reader {
        const char* name;
        const char* file;
        std::function<void(const QString&)> read;
    };
    const Reader readers[] = {
        {"a song file", "song.vrn", [](const QString& p) { readWholeFile(p); }},
        {"a preset", "preset.vrn", [](const QString& p) { PresetStore::load(p); }},
        {"a MusicXML file", "score.musicxml", [](const QString& p) { musicXmlTextLesen(p); }},
        {"an MXL archive", "packed.mxl", [](const QString& p) { musicXmlTextLesen(p); }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const QString path = dir.filePath(QString::fromLatin1(r.file));
        const special_files::FedPipe pipe(path, kSongThroughAPipe, kWriterComes);
        EXPECT_EQ(problemReading(path, r.read), FileProblem::pipe);
        EXPECT_FALSE(pipe.fed()) << "the pipe was opened";
    }
}

}  // namespace

}  // namespace whole_file_read_test
