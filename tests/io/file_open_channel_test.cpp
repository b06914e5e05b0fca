/*
 * Checks the way a file named from outside takes into the program. The program asks the host once
 * for its start file through takePendingOpen, and later files arrive as openFile calls that the
 * channel passes to one callback. The first tests put a fake host behind the channel; the later
 * ones use the real LocalFileOpenHost with a FakeScheduler, where deliveries wait for flush(). In
 * between, the path filters are run against real files, folders and a pipe.
 */
#include "io/file_open_channel.h"
#include "io/local_file_open_host.h"

#include "base/fake_scheduler.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "io_test_support.h"
#include "support/qstring_printer.h"
#include "support/special_files.h"

#include <chrono>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace file_open_channel_test {

using namespace Qt::StringLiterals;

namespace {

using io_test::LogCapture;
using io_test::writeFile;

// A host that answers every call with the reply set by the test and keeps the program's handler.
class FakeFileOpenHost : public FileOpenHost {
public:
    // Completes at once, so a test can read the answer without an event loop, and notes the method
    // name so that the test can check what was asked.
    Pending<FileOpenHostReply> invoke(const QString& method) override
    {
        invoked << method;
        return Pending<FileOpenHostReply>::completed(reply);
    }
    void setHandler(Handler h) override { handler = std::move(h); }

    FileOpenHostReply reply = FileOpenHostReply::missing();
    QStringList invoked;
    Handler handler;
};

// Unwraps two layers: whether the call produced a value, and whether that value is a path. An
// unfinished call fails the check and then reads as none.
std::optional<QString> answerOf(const Pending<std::optional<QString>>& pending)
{
    EXPECT_TRUE(pending.isComplete());
    return pending.value().value_or(std::nullopt);
}

TEST(QvFileOpenChannel, TakePendingOpenGivesTheHostsPathOrNone)
{
    struct Case {
        const char* why;
        FileOpenHostReply reply;
        std::optional<QString> expected;
        QStringList log;
    };
    // Five of the six replies lead to no path, but only a host error is logged. A host without a
    // handler is a normal case and stays silent.
    const Case cases[] = {
        {"a path", FileOpenHostReply::of(u"/songs/A.vrn"_s), u"/songs/A.vrn"_s, {}},
        {"null", FileOpenHostReply::of(QVariant()), std::nullopt, {}},
        {"empty text", FileOpenHostReply::of(u""_s), std::nullopt, {}},
        {"not a text", FileOpenHostReply::of(QVariantList{u"/songs/A.vrn"_s}), std::nullopt, {}},
        {"no handler on the host", FileOpenHostReply::missing(), std::nullopt, {}},
        {"host error", FileOpenHostReply::failed(u"kaputt"_s), std::nullopt,
         {u"[FileOpen] takePendingOpen-Fehler: kaputt"_s}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // Declared before the channel, which holds a pointer to it: locals are destroyed in
        // reverse order, so the host outlives the channel.
        FakeFileOpenHost host;
        host.reply = c.reply;
        QvFileOpenChannel channel(&host);
        EXPECT_EQ(answerOf(channel.takePendingOpen()), c.expected) << c.why;
        EXPECT_EQ(host.invoked, QStringList{u"takePendingOpen"_s}) << c.why;
        EXPECT_EQ(LogCapture::lines(), c.log) << c.why;
    }
    // A channel may have no host at all. Asking then gives none, and setting a callback must
    // simply do nothing.
    QvFileOpenChannel withoutHost(nullptr);
    EXPECT_EQ(answerOf(withoutHost.takePendingOpen()), std::nullopt);
    withoutHost.onOpenFile([](const QString&) {});
}

TEST(QvFileOpenChannel, OnlyOpenFileCallsWithATextReachTheCallback)
{
    FakeFileOpenHost host;
    QvFileOpenChannel channel(&host);
    QStringList opened;
    channel.onOpenFile([&](const QString& path) { opened << u"first "_s + path; });
    channel.onOpenFile([&](const QString& path) { opened << path; });  // replaces the first
    // Stops the test if the channel did not register with the host, as the calls below need a
    // handler.
    ASSERT_TRUE(host.handler);

    // Only this call gets through. Empty text, a list, a null value, a number and another method
    // name are dropped, and the missing “first ” shows that the earlier callback is gone.
    host.handler(u"openFile"_s, QVariant(u"/songs/A.vrn"_s));
    host.handler(u"openFile"_s, QVariant(u""_s));
    host.handler(u"openFile"_s, QVariant(QVariantList{u"/songs/B.vrn"_s}));
    host.handler(u"openFile"_s, QVariant());
    host.handler(u"openFile"_s, QVariant(42));
    host.handler(u"somethingElse"_s, QVariant(u"/songs/C.vrn"_s));
    EXPECT_EQ(opened, QStringList{u"/songs/A.vrn"_s});
}

// A folder with one file of every kind a start may name.
class OpenableFilesTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on a half-made folder. The directory
    // folder.vrn carries a song extension, so a filter that looks at the name alone would be
    // caught.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"song.vrn", "LOUD.VRN", "old.klv", "score.musicxml", "score.xml", "packed.mxl",
                                 "notes.txt", "noext", "song.vrn.bak"})
            writeFile(path(QString::fromLatin1(name)), "x");
        ASSERT_TRUE(QDir().mkpath(path(u"folder.vrn"_s)));
    }
    QString path(const QString& name) const { return dir.path() + u"/"_s + name; }

    QTemporaryDir dir;
};

TEST_F(OpenableFilesTest, AcceptsExistingSongAndMusicXmlFilesByAbsolutePath)
{
    // Needs all of it: an absolute path, an existing regular file and a known last extension in
    // any case. The relative song.vrn is refused although the folder holds such a file, and
    // song.vrn.bak counts as bak.
    const std::pair<QString, bool> cases[] = {
        {path(u"song.vrn"_s), true},
        {path(u"LOUD.VRN"_s), true},
        {path(u"old.klv"_s), true},
        {path(u"score.musicxml"_s), true},
        {path(u"score.xml"_s), true},
        {path(u"packed.mxl"_s), true},
        {path(u"notes.txt"_s), false},
        {path(u"noext"_s), false},
        {path(u"song.vrn.bak"_s), false},
        {path(u"folder.vrn"_s), false},
        {path(u"gone.vrn"_s), false},
        {u"song.vrn"_s, false},
        {u""_s, false},
    };
    for (const auto& [p, expected] : cases)
        EXPECT_EQ(isOpenableFile(p), expected) << p.toStdString();
    // Taken as well, so the program can say what is wrong: an absolute path that names nothing, and
    // one that names no regular file, whatever its name. Not another kind of file or a relative path.
    const special_files::FedPipe pipe(path(u"pipe.vrn"_s), "{}", std::chrono::seconds(2));
    // Compared with the table above, gone.vrn and folder.vrn change from false to true, while
    // notes.txt and relative paths stay refused.
    const std::pair<QString, bool> taken[] = {
        {path(u"song.vrn"_s), true},
        {path(u"gone.vrn"_s), true},
        {path(u"gone"_s), true},
        {path(u"folder.vrn"_s), true},
        {dir.path(), true},
        {path(u"pipe.vrn"_s), true},
        {special_files::linkTo(u"/dev/zero"_s, path(u"zero.vrn"_s)), true},
        {path(u"notes.txt"_s), false},
        {u"gone.vrn"_s, false},
        {u""_s, false},
    };
    for (const auto& [p, expected] : taken)
        EXPECT_EQ(isOpenableOrReported(p), expected) << p.toStdString();
    // The check has to decide without opening the path: opening a pipe can block and would take
    // the content meant for the real reader.
    EXPECT_FALSE(pipe.fed()) << "the pipe was opened";
}

TEST_F(OpenableFilesTest, TakesOpenableFilesFromTheCommandLine)
{
    LogCapture log;
    // Element 0 is skipped although it names an openable file. Relative names are resolved against
    // the given folder and tidied, so sub/../packed.mxl works without a folder sub. The option is
    // dropped silently, while notes.txt is dropped with a log line.
    const QStringList arguments{path(u"song.vrn"_s),  // the program itself
                                u"song.vrn"_s,
                                u"sub/../packed.mxl"_s,
                                u"-style"_s,
                                path(u"notes.txt"_s),
                                u"gone.vrn"_s,
                                u"folder.vrn"_s,
                                path(u"old.klv"_s)};
    // A file that is not there, and a folder, are passed on for the program to report.
    EXPECT_EQ(openableFilesFromArguments(arguments, dir.path()),
              (QStringList{path(u"song.vrn"_s), path(u"packed.mxl"_s), path(u"gone.vrn"_s), path(u"folder.vrn"_s),
                           path(u"old.klv"_s)}));
    EXPECT_EQ(LogCapture::lines(), (QStringList{u"[FileOpen] cannot be opened, skipped: "_s + path(u"notes.txt"_s)}));
}

TEST_F(OpenableFilesTest, TheFirstStartFileOpensFirstAndTheOthersFollowInOrder)
{
    FakeScheduler scheduler;
    LocalFileOpenHost host({path(u"song.vrn"_s), path(u"old.klv"_s), path(u"packed.mxl"_s)}, scheduler);
    QvFileOpenChannel channel(&host);
    QStringList opened;
    channel.onOpenFile([&](const QString& p) { opened << p; });
    // Shows that the files are held back even with a callback set and the scheduler run; asking
    // for the start file is what releases them.
    scheduler.flush();
    EXPECT_EQ(opened, QStringList{}) << "before the program asked for its start file";

    // The first file is the answer itself. The other two are only scheduled, so the callback is
    // not entered while the caller is still handling that answer.
    EXPECT_EQ(answerOf(channel.takePendingOpen()), std::optional<QString>(path(u"song.vrn"_s)));
    EXPECT_EQ(opened, QStringList{}) << "not inside the answer";
    scheduler.flush();
    EXPECT_EQ(opened, (QStringList{path(u"old.klv"_s), path(u"packed.mxl"_s)}));
    // Must be none, or a second request would open song.vrn again.
    EXPECT_EQ(answerOf(channel.takePendingOpen()), std::nullopt) << "the start file is given out once";
}

TEST_F(OpenableFilesTest, HandedOverFilesWaitForTheProgramAndAreCheckedAgain)
{
    LogCapture log;
    FakeScheduler scheduler;
    LocalFileOpenHost host({}, scheduler);
    QvFileOpenChannel channel(&host);
    // Both arrive before the program has asked for anything and before a callback exists, so the
    // host has to keep them.
    host.receive(path(u"score.xml"_s));
    host.receive(path(u"notes.txt"_s));
    // Handed-over files are not start files: the answer is none, yet the request tells the host
    // that the program is ready.
    EXPECT_EQ(answerOf(channel.takePendingOpen()), std::nullopt);

    QStringList opened;
    // Set after the request but before the flush, which is early enough to get the waiting file.
    // The text file is refused at this point and logged.
    channel.onOpenFile([&](const QString& p) { opened << p; });
    scheduler.flush();
    EXPECT_EQ(opened, QStringList{path(u"score.xml"_s)});
    EXPECT_EQ(LogCapture::lines(), QStringList{u"[FileOpen] handed-over file cannot be opened: "_s + path(u"notes.txt"_s)});

    // From now on a received file needs no further request, only the next run of the scheduler.
    host.receive(path(u"song.vrn"_s));
    scheduler.flush();
    EXPECT_EQ(opened, (QStringList{path(u"score.xml"_s), path(u"song.vrn"_s)}));
    // openFile goes from host to program; asked of the host, it is reported as not implemented.
    EXPECT_EQ(host.invoke(u"openFile"_s).value()->kind, FileOpenHostReply::Kind::notImplemented);
}

}  // namespace

}  // namespace file_open_channel_test
