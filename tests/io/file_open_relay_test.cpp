/*
 * Drives LocalSocketRelay over real Unix sockets in a temporary folder: a program start either
 * receives files, hands its own to a receiver already there, or runs alone. The fixture holds the
 * socket name, two song files, a fake scheduler and the list that receiving callbacks fill. Tests
 * start relays under the same name, or write raw bytes through rawClient, then run the Qt event
 * loop in processUntil until the effect shows. Socket traffic moves in real time, while the
 * connection timeout moves only when a test advances the fake scheduler. A valid message is the
 * eight bytes VRNOPEN1 followed by one length-prefixed frame for each path.
 */
#include "io/file_open_relay.h"

#include "base/fake_scheduler.h"
#include "io/file_open_channel.h"
#include "io/local_file_open_host.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "io_test_support.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace file_open_relay_test {

using namespace Qt::StringLiterals;

namespace {

using io_test::LogCapture;
using io_test::writeFile;

// Real sockets need the real event loop; this only bounds how long a broken test hangs, no test
// depends on how quickly anything happens.
bool processUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(10000);
    // The condition is tested before the deadline, so one that already holds returns true without
    // running any events.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Builds one path as it travels on the wire: a four-byte big-endian length, then the bytes.
// "A.vrn" becomes 00 00 00 05 and its five letters, nine bytes in all. The length counts bytes,
// not characters, so callers encode to UTF-8 first.
QByteArray frame(const QByteArray& payload)
{
    char length[4];
    qToBigEndian(static_cast<quint32>(payload.size()), length);
    return QByteArray(length, 4) + payload;
}

// A socket name of its own for every test, and songs to hand over.
class LocalSocketRelayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        name = dir.path() + u"/open.sock"_s;
        songA = dir.path() + u"/A.vrn"_s;
        songB = dir.path() + u"/B.musicxml"_s;
        writeFile(songA, "{}");
        writeFile(songB, "<score-partwise/>");
    }

    // The callback writes into the fixture, which outlives it because the relays are locals of the
    // test bodies.
    std::function<void(const QString&)> collect()
    {
        return [this](const QString& path) { received << path; };
    }

    // A client that speaks to the relay byte by byte, as a hostile program of the same user might.
    std::unique_ptr<QLocalSocket> rawClient(const QByteArray& bytes)
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(name);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(socket->waitForConnected(2000));
        socket->write(bytes);
        socket->waitForBytesWritten(2000);
        return socket;
    }

    // The client learns of the closing through its own socket events, so its state has to be
    // polled while the event loop runs.
    bool droppedByTheRelay(QLocalSocket& socket)
    {
        return processUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    }

    QTemporaryDir dir;
    QString name;
    QString songA;
    QString songB;
    FakeScheduler scheduler;
    QStringList received;
};

TEST_F(LocalSocketRelayTest, ASecondStartHandsItsFilesToTheRunningProgram)
{
    LocalSocketRelay running(name, scheduler);
    ASSERT_EQ(running.start({}, collect()), FileOpenRelay::Start::receiving);
    // Owner bits are left out of the mask: mode 0600 gives an empty result, while 0660 would leave
    // the group's read and write bits and fail.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(name) & others, QFileDevice::Permissions{}) << "only this user may connect";

    LocalSocketRelay second(name, scheduler);
    EXPECT_EQ(second.start({songA, songB}, [](const QString&) { FAIL() << "the second start receives nothing"; }),
              FileOpenRelay::Start::handedOver);
    // The result handedOver alone does not prove delivery, so the test waits for both paths and
    // then compares their order too.
    ASSERT_TRUE(processUntil([&] { return received.size() == 2; })) << received.join(u", "_s).toStdString();
    EXPECT_EQ(received, (QStringList{songA, songB}));
}

TEST_F(LocalSocketRelayTest, HandedOverFilesOpenThroughTheChannel)
{
    LocalFileOpenHost host({}, scheduler);
    QvFileOpenChannel channel(&host);
    QStringList opened;
    channel.onOpenFile([&](const QString& path) { opened << path; });
    // Done before the relay starts, so the path under test arrives with the callback already set
    // and the pending open already taken.
    channel.takePendingOpen();
    LocalSocketRelay running(name, scheduler);
    ASSERT_EQ(running.start({}, [&](const QString& path) { host.receive(path); }), FileOpenRelay::Start::receiving);

    LocalSocketRelay second(name, scheduler);
    ASSERT_EQ(second.start({songA}, {}), FileOpenRelay::Start::handedOver);
    // Each pass drives both halves: processUntil runs the socket events that lead to host.receive,
    // and flush runs what waits on the fake scheduler.
    ASSERT_TRUE(processUntil([&] {
        scheduler.flush();
        return !opened.isEmpty();
    }));
    EXPECT_EQ(opened, QStringList{songA});
}

TEST_F(LocalSocketRelayTest, WithNoProgramRunningTheStartReceivesItself)
{
    LocalSocketRelay first(name, scheduler);
    EXPECT_EQ(first.start({songA}, collect()), FileOpenRelay::Start::receiving);
    EXPECT_EQ(received, QStringList{}) << "its own start files are not relayed to itself";

    LocalSocketRelay later(name, scheduler);
    EXPECT_EQ(later.start({songB}, {}), FileOpenRelay::Start::handedOver);
    ASSERT_TRUE(processUntil([&] { return !received.isEmpty(); }));
    // Compared after the event loop has run, so this also shows that songA did not arrive late.
    EXPECT_EQ(received, QStringList{songB});
}

TEST_F(LocalSocketRelayTest, AStartWithoutFilesBesideARunningProgramRunsAlone)
{
    LocalSocketRelay running(name, scheduler);
    ASSERT_EQ(running.start({}, collect()), FileOpenRelay::Start::receiving);
    LocalSocketRelay other(name, scheduler);
    // With a receiver present, the file list decides: songs to pass on give handedOver, an empty
    // list gives alone.
    EXPECT_EQ(other.start({}, collect()), FileOpenRelay::Start::alone);
}

TEST_F(LocalSocketRelayTest, ASocketLeftByACrashedProgramIsTakenOver)
{
    // A socket file with no one behind it, as a killed program leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed so that the path copied below without its terminator still ends in a zero byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = name.toLocal8Bit();
    // Strictly less, which keeps at least one byte for that terminator and keeps the memcpy inside
    // the array.
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // bind creates the socket file, and closing the descriptor does not remove it. Since listen is
    // never called, a connection to it is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    LocalSocketRelay next(name, scheduler);
    EXPECT_EQ(next.start({songA}, collect()), FileOpenRelay::Start::receiving);
    // A second start proves that the takeover gave a working receiver under the same name, not
    // just a favourable result.
    LocalSocketRelay later(name, scheduler);
    EXPECT_EQ(later.start({songB}, {}), FileOpenRelay::Start::handedOver);
    ASSERT_TRUE(processUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{songB});
}

TEST_F(LocalSocketRelayTest, MalformedConnectionsAreDroppedWithoutOpeningAnything)
{
    LocalSocketRelay running(name, scheduler);
    ASSERT_EQ(running.start({}, collect()), FileOpenRelay::Start::receiving);
    struct Case {
        const char* why;
        QByteArray bytes;
        const char* log;
    };
    // Each entry breaks one rule of the message. The far too long frame claims 4294967295 bytes
    // and is followed by a real path, which would open if the length were ignored. In the zero
    // byte case, cutting the text at the zero would leave songA, an existing file. That byte is
    // added through QByteArray(1, '\0') because a plain literal would end there.
    const Case cases[] = {
        {"another protocol", "GET / HTTP/1.1\r\n\r\n", "[FileOpen] foreign message dropped"},
        {"a frame far too long", "VRNOPEN1" + QByteArray("\xff\xff\xff\xff", 4) + songA.toUtf8(),
         "[FileOpen] message dropped: invalid length or too many files"},
        {"one byte over the frame limit",
         "VRNOPEN1" + frame(QByteArray(LocalSocketRelay::kMaxFrameBytes + 1, '/')),
         "[FileOpen] message dropped: invalid length or too many files"},
        {"an empty frame", "VRNOPEN1" + frame(""),
         "[FileOpen] message dropped: invalid length or too many files"},
        {"not UTF-8", "VRNOPEN1" + frame("/tmp/\xff\xfe.vrn"), "[FileOpen] message dropped: no valid path"},
        {"a zero byte", "VRNOPEN1" + frame(songA.toUtf8() + QByteArray(1, '\0') + ".vrn"),
         "[FileOpen] message dropped: no valid path"},
    };
    // One relay serves all cases, so each case after the first also shows that a dropped
    // connection does not stop it from accepting the next.
    for (const Case& c : cases) {
        // Constructed anew in each round because its constructor clears the shared lines; the
        // comparison below expects exactly one line per case.
        LogCapture log;
        auto client = rawClient(c.bytes);
        EXPECT_TRUE(droppedByTheRelay(*client)) << c.why;
        EXPECT_EQ(LogCapture::startingWith(u"[FileOpen] "_s), QStringList{QString::fromUtf8(c.log)}) << c.why;
    }
    EXPECT_EQ(received, QStringList{});
}

TEST_F(LocalSocketRelayTest, OnlyOpenableFilesAndPathsToReportArePassedOn)
{
    LocalSocketRelay running(name, scheduler);
    ASSERT_EQ(running.start({}, collect()), FileOpenRelay::Start::receiving);
    const QString text = dir.path() + u"/notes.txt"_s;
    // The file really exists, so its refusal cannot come from its being absent.
    writeFile(text, "x");

    LogCapture log;
    // Two frames to refuse come first and songA last: once three paths have arrived in order, the
    // refused ones have been dealt with and their log lines can be compared.
    auto client = rawClient("VRNOPEN1" + frame(text.toUtf8()) + frame("A.vrn") +
                            frame((dir.path() + u"/gone.vrn"_s).toUtf8()) + frame(dir.path().toUtf8()) +
                            frame(songA.toUtf8()));
    ASSERT_TRUE(processUntil([&] { return received.size() >= 3; }));
    // A file that is not there, and a folder, are passed on: the running program says what is wrong.
    EXPECT_EQ(received, (QStringList{dir.path() + u"/gone.vrn"_s, dir.path(), songA}));
    EXPECT_EQ(LogCapture::startingWith(u"[FileOpen] handed-over file cannot be opened: "_s),
              (QStringList{u"[FileOpen] handed-over file cannot be opened: "_s + text,
                           u"[FileOpen] handed-over file cannot be opened: A.vrn"_s}));
}

TEST_F(LocalSocketRelayTest, AConnectionEndsAfterTheMostFramesAllowed)
{
    LocalSocketRelay running(name, scheduler);
    ASSERT_EQ(running.start({}, collect()), FileOpenRelay::Start::receiving);
    QByteArray bytes = "VRNOPEN1";
    // The bound is inclusive, which sends one frame more than allowed: with a limit of 3, i runs
    // from 0 to 3 and makes four frames.
    for (int i = 0; i <= LocalSocketRelay::kMaxFrames; ++i)
        bytes += frame(songA.toUtf8());

    auto client = rawClient(bytes);
    EXPECT_TRUE(droppedByTheRelay(*client));
    // Counted after the drop: the frames up to the limit are still passed on, and only the surplus
    // one is not.
    EXPECT_EQ(received.size(), LocalSocketRelay::kMaxFrames);
}

TEST_F(LocalSocketRelayTest, AConnectionThatNeverFinishesIsDroppedAfterFiveSeconds)
{
    LocalSocketRelay running(name, scheduler);
    ASSERT_EQ(running.start({}, collect()), FileOpenRelay::Start::receiving);
    LogCapture log;
    // Six bytes of the frame are the whole length and two bytes of the path, so the relay is left
    // waiting for the rest.
    auto client = rawClient("VRNOPEN1" + frame(songA.toUtf8()).left(6));
    // The timeout must be pending before the fake time moves; advancing earlier would not count
    // towards it.
    ASSERT_TRUE(processUntil([&] { return scheduler.pendingCount() == 1; })) << "the relay took the connection";

    // Stops one millisecond short of 5000, and the events are run so that a drop made too early
    // would show in the client's state.
    scheduler.advance(Scheduler::Duration(4999));
    QCoreApplication::processEvents();
    EXPECT_EQ(client->state(), QLocalSocket::ConnectedState);
    scheduler.advance(Scheduler::Duration(1));
    EXPECT_TRUE(droppedByTheRelay(*client));
    EXPECT_EQ(LogCapture::lines(), QStringList{u"[FileOpen] connection closed before it was complete"_s});
    EXPECT_EQ(received, QStringList{});
}

// A program of the version before, which listened through Qt's local server, still takes the files of
// a new start: the same socket name and the same bytes on the wire.
TEST_F(LocalSocketRelayTest, AProgramListeningThroughQtsLocalServerGetsTheSameBytes)
{
    QLocalServer earlier;
    earlier.setSocketOptions(QLocalServer::UserAccessOption);
    ASSERT_TRUE(earlier.listen(name)) << earlier.errorString().toStdString();
    QByteArray bytes;
    bool closed = false;
    QObject::connect(&earlier, &QLocalServer::newConnection, &earlier, [&] {
        QLocalSocket* socket = earlier.nextPendingConnection();
        // The socket pointer is captured by value because the local variable is gone once the
        // outer lambda returns.
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [&, socket] { bytes += socket->readAll(); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, [&, socket] {
            bytes += socket->readAll();
            closed = true;
        });
    });

    LocalSocketRelay second(name, scheduler);
    ASSERT_EQ(second.start({songA, songB}, {}), FileOpenRelay::Start::handedOver);
    // Waiting for the close instead of a byte count lets surplus bytes at the end show up in the
    // comparison.
    ASSERT_TRUE(processUntil([&] { return closed; }));
    EXPECT_EQ(bytes, "VRNOPEN1" + frame(songA.toUtf8()) + frame(songB.toUtf8()));
}

// The socket file appears owner-only under its name and nothing else is left beside it; when the
// receiving program ends, the name is free again and the next start receives.
TEST_F(LocalSocketRelayTest, TheSocketFileComesAndGoesWithTheReceiver)
{
    {
        LocalSocketRelay running(name, scheduler);
        ASSERT_EQ(running.start({}, collect()), FileOpenRelay::Start::receiving);
        // System is needed for the listing to include sockets, and Hidden reveals temporary files
        // whose names start with a dot.
        QStringList beside = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // The lock file is tolerated but not required: removeAll does nothing when it is absent.
        beside.removeAll(u"open.sock.lock"_s);
        EXPECT_EQ(beside, (QStringList{u"A.vrn"_s, u"B.musicxml"_s, u"open.sock"_s}));
    }
    // The inner block has ended the relay, whose destruction must remove the socket file.
    EXPECT_FALSE(QFileInfo::exists(name));
    LocalSocketRelay next(name, scheduler);
    EXPECT_EQ(next.start({songA}, collect()), FileOpenRelay::Start::receiving);
}

// A name that cannot be a socket address (too long) leaves the program running alone, with the reason
// in the log, instead of failing its start.
TEST_F(LocalSocketRelayTest, ANameTooLongForASocketRunsAlone)
{
    // The last part has 205 characters, which common file systems accept as a file name, but the
    // path exceeds the 108 bytes a Linux socket address holds.
    const QString tooLong = dir.path() + u'/' + QString(200, u'n') + u".sock"_s;
    LogCapture log;
    LocalSocketRelay relay(tooLong, scheduler);
    EXPECT_EQ(relay.start({songA}, collect()), FileOpenRelay::Start::alone);
    EXPECT_EQ(LogCapture::startingWith(u"[FileOpen] cannot receive: "_s).size(), 1);
}

TEST(LocalSocketRelayName, IsPrivateToTheUser)
{
    const QString name = LocalSocketRelay::serverNameForUser();
    // For user id 1000 the name must end in "-1000"; the leading slash pins the whole last part of
    // the path.
    EXPECT_TRUE(name.endsWith(u"/varnel-pro-fileopen-"_s + QString::number(::getuid()))) << name.toStdString();
}

}  // namespace

}  // namespace file_open_relay_test
