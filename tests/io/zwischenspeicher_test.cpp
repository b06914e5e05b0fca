/*
 * Checks a store that keeps backups of songs on disk, two files to a backup: the song's bytes as
 * .vrn and a small JSON description as .json, both named by the backup's id. Each request returns
 * a pending answer and joins one queue, so a test asks first, then turns the fake scheduler, steps
 * the fake work or runs the event loop, and looks at the answer and the folder after that. The
 * tests cover the id form, the exact bytes written, failures and what they log, the order of the
 * queue, what runs while the store is destroyed, and how planted files are listed and read back.
 * The fixture holds the folder, the scheduler and the clock that its store works with, and the
 * second fixture adds work that is finished by hand.
 */
#include "io/zwischenspeicher.h"

#include "base/background_work.h"
#include "base/fake_background_work.h"
#include "base/fake_scheduler.h"
#include "io/file_error.h"
#include "model/file_problem.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "io_test_support.h"
#include "support/qstring_printer.h"
#include "support/special_files.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace zwischenspeicher_test {

using namespace Qt::StringLiterals;

namespace {

using io_test::FileSizeLimit;
using io_test::LogCapture;
using io_test::readFile;
using io_test::writeFile;

// The digits before the dash are microseconds since 1970: 1709629623045006 is 2024-03-05
// 09:07:03.045006 in UTC. The three ids ascend by one microsecond, so their order by name is
// known, and the listing test plants times that go against it.
constexpr char kId1[] = "1709629623045006-k3";
constexpr char kId2[] = "1709629623045007-zik0zi";
constexpr char kId3[] = "1709629623045008-0";

// The date and time are taken as local time, so the text expected in a description is the same in
// whatever time zone the test runs. QTime ends at milliseconds, which is why the last three digits
// come in apart: 45 ms and 6 extra give .045006.
qint64 localMicroseconds(QDate date, QTime time, int extraMicroseconds)
{
    return QDateTime(date, time).toMSecsSinceEpoch() * 1000 + extraMicroseconds;
}

// A data folder of its own, fake time, and a clock the test sets.
class ZwischenspeicherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends the set-up, and GoogleTest then skips the test's body, so
        // no test runs with a store that was never made.
        ASSERT_TRUE(appSupport.isValid());
        // The clock is read through the fixture when the store asks for it, so a test can set now
        // after the store exists and still be heard.
        store = std::make_unique<Zwischenspeicher>(appSupport.path(), scheduler, [this] { return now; });
    }

    // Gives the path alone and creates nothing. The folder's name is spelled out here instead of
    // being asked of the store, so the tests also hold the store to that name.
    QString inFolder(const QString& name) const { return appSupport.path() + u"/Sicherungskopien/"_s + name; }
    // A failed assertion leaves just this function; the test that called it goes on.
    void makeFolder() const { ASSERT_TRUE(QDir().mkpath(appSupport.path() + u"/Sicherungskopien"_s)); }

    // Runs the queue until the answer is there.
    template <typename T>
    T await(const Pending<T>& pending)
    {
        // One flush also runs the turns that are added while it works, so an answer that sits
        // behind several queued operations is there afterwards.
        scheduler.flush();
        // This line tells a missing answer from a negative one: the default below is false for a
        // bool and an empty list for a listing, which some tests expect as the real result.
        EXPECT_TRUE(pending.isComplete());
        return pending.value().value_or(T{});
    }

    // A backup laid down by hand: a song file and the given description.
    void plant(const QString& id, const QByteArray& description) const
    {
        // The files are written past the store and its queue, so a description can hold what the
        // store itself would not write. The song file is just {}, enough for a listing, but a test
        // about reading the song has to replace it.
        makeFolder();
        writeFile(inFolder(id + u".vrn"_s), "{}");
        writeFile(inFolder(id + u".json"_s), description);
    }

    // The listing waits its turn in the queue like any other request, so it sees the files as the
    // requests before it left them.
    std::vector<Sicherung> list() { return await(store->liste()); }

    QTemporaryDir appSupport;
    FakeScheduler scheduler;
    // Stands for 2024-03-05T09:07:03.045006 local time until a test changes it.
    qint64 now = localMicroseconds(QDate(2024, 3, 5), QTime(9, 7, 3, 45), 6);
    // Declared last so that it is destroyed first: a store that goes away still runs what is
    // queued, and for that it needs the folder, the scheduler and the clock above.
    std::unique_ptr<Zwischenspeicher> store;
};

TEST(ZwischenspeicherId, NewIdsHaveTheIdFormAndDiffer)
{
    using namespace std::chrono;
    // New ids take their time from the system's clock, not from the clock a test sets, so the id's
    // time is checked by bracketing the call between two readings of the same clock.
    const qint64 before = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const QString a = Zwischenspeicher::neueId();
    const QString b = Zwischenspeicher::neueId();
    const qint64 after = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();

    // Six base-36 digits reach 36^6 = 2176782336, just above 2^31 = 2147483648, so a number below
    // 2^31 never needs a seventh.
    const QRegularExpression form(u"^([0-9]+)-[0-9a-z]{1,6}$"_s);
    const auto match = form.match(a);
    ASSERT_TRUE(match.hasMatch()) << a.toStdString();
    const qint64 micro = match.captured(1).toLongLong();
    EXPECT_GE(micro, before);
    EXPECT_LE(micro, after);
    EXPECT_TRUE(Zwischenspeicher::isId(a));
    // Both calls can fall in the same microsecond, so the time alone would not be enough to keep
    // two ids apart.
    EXPECT_NE(a, b);
}

TEST(ZwischenspeicherId, OnlyTheIdFormCounts)
{
    // An id becomes part of a file name, so the form has to hold for the whole text: a valid id
    // with something before or after it, such as a folder step or a suffix, must fail as surely as
    // one with a part missing.
    const std::pair<QString, bool> cases[] = {
        {u"1709629623045006-k3"_s, true},
        {u"1-0"_s, true},
        {u"1-zzzzzz"_s, true},
        {u"1-zzzzzzz"_s, false},  // seven base-36 digits: more than 2^31
        {u"123-ABC"_s, false},
        {u"-abc"_s, false},
        {u"123-"_s, false},
        {u"123_abc"_s, false},
        {u"../123-abc"_s, false},
        {u"123-abc/../../x"_s, false},
        {u"123-abc.vrn"_s, false},
        {u""_s, false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Zwischenspeicher::isId(text), expected) << text.toStdString();
}

TEST_F(ZwischenspeicherTest, WritesTheSongAndACompactDescriptionLater)
{
    // Asking returns at once with a pending answer. The check that follows looks at the disk
    // before the scheduler has had a turn, when the file must not exist yet.
    const Pending<BackupWrite> written =
        store->schreiben(u"Für \"Elise\""_s, kId1, u"{\"song\": \"ä\"}"_s.toUtf8(), u"/songs/Für Elise.vrn"_s);
    EXPECT_FALSE(QFileInfo::exists(inFolder(u"1709629623045006-k3.vrn"_s))) << "written before the event loop ran";

    EXPECT_TRUE(await(written).written);
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.vrn"_s)), QByteArray("{\"song\": \"\xc3\xa4\"}"));
    // Compared byte by byte, which fixes the order of the keys, the absence of spaces, the escaped
    // quotes and umlauts as plain UTF-8. In the literal, \xbc ends before the r because r is no
    // hex digit; a letter from a to f there would be read as part of the escape.
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.json"_s)),
              QByteArray("{\"originalPfad\":\"/songs/F\xc3\xbcr Elise.vrn\",\"anzeigeName\":\"F\xc3\xbcr \\\"Elise\\\"\","
                         "\"zeit\":\"2024-03-05T09:07:03.045006\"}"));
}

TEST_F(ZwischenspeicherTest, ANeverSavedSongHasNullsAndWholeMicrosecondsAreLeftOut)
{
    // Milliseconds and microseconds are both zero here. The milliseconds are still written, as
    // .000, while the three microsecond digits are dropped; with 45 ms and 6 microseconds the same
    // field reads .045006.
    now = localMicroseconds(QDate(2024, 12, 31), QTime(23, 59, 59, 0), 0);
    EXPECT_TRUE(await(store->schreiben(std::nullopt, kId1, "{}"_ba, std::nullopt)).written);
    // A song without a name or path keeps both keys, with null as their value.
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.json"_s)),
              QByteArray("{\"originalPfad\":null,\"anzeigeName\":null,\"zeit\":\"2024-12-31T23:59:59.000\"}"));
}

TEST_F(ZwischenspeicherTest, TheFolderIsMadeWhenFirstNeeded)
{
    EXPECT_EQ(store->folderPath(), appSupport.path() + u"/Sicherungskopien"_s);
    // Asking for the path does not create the folder; asking for the folder through the queue
    // does.
    EXPECT_FALSE(QFileInfo::exists(store->folderPath()));
    EXPECT_EQ(await(store->ordner()), std::optional<QString>(store->folderPath()));
    EXPECT_TRUE(QFileInfo(store->folderPath()).isDir());
}

TEST_F(ZwischenspeicherTest, AFailedDescriptionWriteAnswersFalseAndKeepsTheEarlierDescription)
{
    // Lays down a complete backup first, so that the failing write below has an earlier
    // description to leave alone.
    ASSERT_TRUE(await(store->schreiben(u"Old"_s, kId1, "old song"_ba, std::nullopt)).written);
    const QByteArray oldDescription = readFile(inFolder(u"1709629623045006-k3.json"_s));

    LogCapture log;
    // Starts as true so that the check below can pass just by an answer of false.
    bool written = true;
    {
        // The song file fits under the limit, the description with its long name does not.
        FileSizeLimit limit(1024);
        // The song is 8 bytes and fits under 1024, the description carries a name of 2000
        // characters and does not. The song file is written before it, so the backup ends with the
        // new song beside the old description.
        written = await(store->schreiben(QString(2000, u'n'), kId1, "new song"_ba, std::nullopt)).written;
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.vrn"_s)), QByteArray("new song"));
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.json"_s)), oldDescription);
    const QStringList lines = LogCapture::startingWith(u"[Zwischenspeicher] Schreiben fehlgeschlagen: "_s);
    ASSERT_EQ(lines.size(), 1);
    // 27 is EFBIG on Linux, the error for a file that would grow past the size limit.
    EXPECT_TRUE(lines[0].contains(u"[27]"_s)) << lines[0].toStdString();
    // Hidden files are counted too, so a temporary file with a leading dot would be noticed. The
    // two expected are the song and its description.
    EXPECT_EQ(QDir(store->folderPath()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "a temporary file was left";
}

// A write that cannot reach the disk answers why, as the system said it, against the backup's song
// file: the sheet tells the user in the words of a failed save.
TEST_F(ZwischenspeicherTest, AFailedWriteAnswersWhyAsTheSystemSaidIt)
{
    // Each case has a data folder of its own, so what one arranges cannot affect the next.
    struct Case {
        const char* name;
        QString dataFolder;  // where the store keeps its folder
        std::function<void()> arrange;
        int code;
    };
    const QString here = appSupport.path();
    // Linux file systems commonly allow 255 bytes for one name, so a folder called by 300 letters
    // cannot be created.
    const QString longName(300, u'x');
    const Case cases[] = {
        {"the backup folder is a file", here + u"/a"_s,
         [&] {
             // The data folder itself is fine, but a plain file takes the name of the backup
             // folder, so a path through it fails with ENOTDIR.
             ASSERT_TRUE(QDir().mkpath(here + u"/a"_s));
             writeFile(here + u"/a/Sicherungskopien"_s, "a file");
         },
         ENOTDIR},
        {"a folder of its path cannot be made", here + u"/"_s + longName, [] {}, ENAMETOOLONG},
        {"the disk takes no more", here + u"/c"_s, [] {}, EFBIG},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // A store for this case alone, on the fixture's scheduler. It is destroyed at the end of
        // the round, before the next case arranges its files.
        Zwischenspeicher backups(c.dataFolder, scheduler, [this] { return now; });
        const Pending<BackupWrite> pending = backups.schreiben(u"A"_s, kId1, "new song"_ba, std::nullopt);
        BackupWrite w;
        {
            // For the full disk the limit is 4 bytes, fewer than the 8 of "new song". The other
            // cases get 1 MiB, far more than they write, so the error they meet is the one
            // arranged for them.
            FileSizeLimit limit(c.code == EFBIG ? 4 : 1 << 20);
            w = await(pending);
        }
        EXPECT_FALSE(w.written);
        // The checks below look into the error, so the test must stop here if there is none.
        ASSERT_TRUE(w.error.has_value());
        EXPECT_EQ(w.error->problem(), FileProblem::write);
        // The path named is the song file's in each case, even where the folder above it was the
        // obstacle.
        EXPECT_EQ(w.error->path(), c.dataFolder + u"/Sicherungskopien/1709629623045006-k3.vrn"_s);
        ASSERT_TRUE(w.error->osError().has_value());
        EXPECT_EQ(w.error->osError()->code, c.code);
    }
}

TEST_F(ZwischenspeicherTest, IdsOutsideTheIdFormAreRefused)
{
    LogCapture log;
    // The folder has to exist for a path with .. in it to lead back out. Without it the refusals
    // below could pass merely because the path does not resolve.
    makeFolder();
    // Lies beside the backup folder, exactly where the id ../victim with .vrn added would lead.
    writeFile(appSupport.filePath(u"victim.vrn"_s), "keep me");

    EXPECT_FALSE(await(store->schreiben(u"x"_s, u"../victim"_s, "overwritten"_ba, std::nullopt)).written);
    EXPECT_FALSE(await(store->loeschen(u"../victim"_s)));
    EXPECT_EQ(readFile(appSupport.filePath(u"victim.vrn"_s)), QByteArray("keep me"));
    // Both refusals are logged like failures of the disk, one line each, and the file outside
    // keeps its content.
    EXPECT_EQ(LogCapture::startingWith(u"[Zwischenspeicher] Schreiben fehlgeschlagen: "_s).size(), 1);
    EXPECT_EQ(LogCapture::startingWith(u"[Zwischenspeicher] Löschen fehlgeschlagen: "_s).size(), 1);
}

TEST_F(ZwischenspeicherTest, DeletingRemovesEveryFileOfTheIdAndNothingElse)
{
    makeFolder();
    // Temporary files count as part of a backup. The second id gets the same four files, to show
    // that a neighbour's are left alone.
    for (const char* suffix : {".vrn", ".json", ".vrn.tmp", ".json.tmp"}) {
        writeFile(inFolder(QString::fromLatin1(kId1) + QString::fromLatin1(suffix)), "x");
        writeFile(inFolder(QString::fromLatin1(kId2) + QString::fromLatin1(suffix)), "x");
    }
    EXPECT_TRUE(await(store->loeschen(kId1)));
    EXPECT_EQ(QDir(store->folderPath()).entryList(QDir::Files, QDir::Name),
              (QStringList{u"1709629623045007-zik0zi.json"_s, u"1709629623045007-zik0zi.json.tmp"_s,
                           u"1709629623045007-zik0zi.vrn"_s, u"1709629623045007-zik0zi.vrn.tmp"_s}));
}

TEST_F(ZwischenspeicherTest, DeletingOnlyALeftoverTemporaryFileLogsNothing)
{
    LogCapture log;
    makeFolder();
    writeFile(inFolder(u"1709629623045006-k3.json.tmp"_s), "x");
    // The answer is true whether a delete found one file of the four or none: what counts is that
    // nothing of the id remains. A missing file is therefore no reason for a log line.
    EXPECT_TRUE(await(store->loeschen(kId1)));
    EXPECT_FALSE(QFileInfo::exists(inFolder(u"1709629623045006-k3.json.tmp"_s)));
    EXPECT_TRUE(await(store->loeschen(kId2))) << "nothing there to delete";
    EXPECT_EQ(LogCapture::lines(), QStringList{});
}

TEST_F(ZwischenspeicherTest, AFailedDeleteStopsAtTheFirstFileAndIsLogged)
{
    LogCapture log;
    makeFolder();
    // A folder with content where the song file belongs cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(inFolder(u"1709629623045006-k3.vrn/inner"_s)));
    writeFile(inFolder(u"1709629623045006-k3.json"_s), "{}");

    EXPECT_FALSE(await(store->loeschen(kId1)));
    // The description could have been removed without trouble. That it is still there shows that
    // the song file is tried first and that its failure ends the delete.
    EXPECT_TRUE(QFileInfo::exists(inFolder(u"1709629623045006-k3.json"_s)));
    EXPECT_EQ(LogCapture::startingWith(u"[Zwischenspeicher] Löschen fehlgeschlagen: "_s).size(), 1);
}

TEST_F(ZwischenspeicherTest, OperationsRunOneAtATimeInTheOrderAsked)
{
    QStringList order;
    // The answer runs inside the flush below, while the delete is already waiting. The listing it
    // asks for therefore goes behind the delete and finds 0 backups, not the one just written.
    store->schreiben(u"A"_s, kId1, "song"_ba, std::nullopt).then([&](const BackupWrite&) {
        order << u"write"_s;
        // Asked for from inside an answer: runs after everything asked for before it.
        store->liste().then([&](const std::vector<Sicherung>& found) {
            order << u"list "_s + QString::number(found.size());
        });
    });
    store->loeschen(kId1).then([&](bool) { order << u"delete"_s; });
    // Two operations have been asked for, yet a single turn is scheduled.
    EXPECT_EQ(scheduler.pendingCount(), 1) << "one operation per turn";

    scheduler.flush();
    EXPECT_EQ(order, (QStringList{u"write"_s, u"delete"_s, u"list 0"_s}));
    EXPECT_FALSE(QFileInfo::exists(inFolder(u"1709629623045006-k3.vrn"_s)));
    EXPECT_FALSE(QFileInfo::exists(inFolder(u"1709629623045006-k3.json"_s)));
}

TEST_F(ZwischenspeicherTest, AWriteAskedForAfterADeleteStays)
{
    // The answer is ignored here, which does not cancel the delete. Were it to run after the
    // write, the new song file would be gone.
    store->loeschen(kId1);
    const Pending<BackupWrite> written = store->schreiben(u"A"_s, kId1, "song"_ba, std::nullopt);
    EXPECT_TRUE(await(written).written);
    EXPECT_TRUE(QFileInfo::exists(inFolder(u"1709629623045006-k3.vrn"_s)));
}

TEST_F(ZwischenspeicherTest, AThrowingAnswerDoesNotStopTheQueue)
{
    LogCapture log;
    // The write itself succeeds; it is the caller's code that throws, in the middle of the store's
    // turn.
    store->schreiben(u"A"_s, kId1, "song"_ba, std::nullopt).then([](const BackupWrite&) { throw std::runtime_error("caller"); });
    const Pending<bool> deleted = store->loeschen(kId1);
    EXPECT_TRUE(await(deleted));
    EXPECT_FALSE(QFileInfo::exists(inFolder(u"1709629623045006-k3.vrn"_s)));
    // The write and the delete both went well, so the one line logged comes from the exception.
    EXPECT_EQ(LogCapture::startingWith(u"[Zwischenspeicher] "_s).size(), 1);
}

TEST_F(ZwischenspeicherTest, WhatIsQueuedStillRunsWhenTheStoreGoes)
{
    store->schreiben(u"A"_s, kId1, "song"_ba, std::nullopt);
    store->schreiben(u"B"_s, kId2, "song"_ba, std::nullopt);
    store->loeschen(kId1);
    // Destroying the store runs the three operations before it returns, still in order: the first
    // backup is written and then deleted, so the second is what remains.
    store.reset();
    scheduler.flush();  // nothing left to run, nothing runs on a store that is gone

    EXPECT_EQ(QDir(appSupport.path() + u"/Sicherungskopien"_s).entryList(QDir::Files, QDir::Name),
              (QStringList{u"1709629623045007-zik0zi.json"_s, u"1709629623045007-zik0zi.vrn"_s}));
}

TEST_F(ZwischenspeicherTest, ListsBackupsOldestFirstWithTheirDescriptions)
{
    // The times run against the ids: the second id is from 9:00, the first from 10:00, the third
    // from 11:00. A listing sorted by file name would put the first id in front and fail.
    plant(kId1, R"({"originalPfad":"/songs/B.vrn","anzeigeName":"Ten","zeit":"2024-03-05T10:00:00.000"})");
    plant(kId2, R"({"originalPfad":null,"anzeigeName":null,"zeit":"2024-03-05T09:00:00.000123"})");
    plant(kId3, R"({"anzeigeName":"Eleven","zeit":"2024-03-05T11:00:00.000"})");

    const std::vector<Sicherung> found = list();
    ASSERT_EQ(found.size(), 3u);
    // The planted time ends in .000123, but QDateTime holds milliseconds, so it comes back as 9:00
    // exactly. The null values come back as no value, and so does the key left out of the third
    // description.
    EXPECT_EQ(found[0], (Sicherung{kId2, inFolder(u"1709629623045007-zik0zi.vrn"_s), std::nullopt, std::nullopt,
                                   QDateTime(QDate(2024, 3, 5), QTime(9, 0))}));
    EXPECT_EQ(found[1], (Sicherung{kId1, inFolder(u"1709629623045006-k3.vrn"_s), u"/songs/B.vrn"_s, u"Ten"_s,
                                   QDateTime(QDate(2024, 3, 5), QTime(10, 0))}));
    EXPECT_EQ(found[2], (Sicherung{kId3, inFolder(u"1709629623045008-0.vrn"_s), std::nullopt, u"Eleven"_s,
                                   QDateTime(QDate(2024, 3, 5), QTime(11, 0))}));
}

TEST_F(ZwischenspeicherTest, WhatIsWrittenIsListedAsWritten)
{
    ASSERT_TRUE(await(store->schreiben(u"My Tune"_s, kId1, "{}"_ba, u"/songs/My Tune.vrn"_s)).written);
    const std::vector<Sicherung> found = list();
    ASSERT_EQ(found.size(), 1u);
    // The clock stands at .045006 and the description keeps those digits, but the time listed is
    // 45 ms: the 6 microseconds are lost in reading.
    EXPECT_EQ(found[0], (Sicherung{kId1, inFolder(u"1709629623045006-k3.vrn"_s), u"/songs/My Tune.vrn"_s,
                                   u"My Tune"_s, QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 45))}));
}

TEST_F(ZwischenspeicherTest, OnlyDescriptionsWithTheirSongFileAndTheIdFormAreListed)
{
    LogCapture log;
    const QByteArray description = R"({"zeit":"2024-03-05T10:00:00.000"})";
    makeFolder();
    writeFile(inFolder(u"1709629623045006-k3.json"_s), description);  // no song file
    // This one has its song file and a valid id, so the suffix in capitals is the sole reason to
    // pass it over.
    writeFile(inFolder(u"1709629623045007-zik0zi.JSON"_s), description);  // capitals
    writeFile(inFolder(u"1709629623045007-zik0zi.vrn"_s), "{}");
    writeFile(inFolder(u"notes.json"_s), description);  // not an id
    writeFile(inFolder(u"notes.vrn"_s), "{}");
    ASSERT_TRUE(QDir().mkpath(inFolder(u"1709629623045008-0.vrn"_s)));  // a folder, not a song file
    writeFile(inFolder(u"1709629623045008-0.json"_s), description);

    EXPECT_EQ(list(), std::vector<Sicherung>{});
    // These files are passed over in silence, unlike descriptions that are there but cannot be
    // read, which are logged.
    EXPECT_EQ(LogCapture::lines(), QStringList{});
}

// A description that is a named pipe is refused for what it is, never opened: the listing at start
// answers at once instead of waiting in the pipe's open for a writer, says in the log what the
// description is, and lists the other backups.
TEST_F(ZwischenspeicherTest, AListingWithAPipeForADescriptionAnswersAtOnceAndNamesIt)
{
    const QByteArray description = R"({"anzeigeName":"Piped","zeit":"2024-03-05T10:00:00.000"})";
    makeFolder();
    // The song file is there and the id is valid, so the pipe is the one thing that can keep this
    // backup from the list.
    writeFile(inFolder(u"1709629623045006-k3.vrn"_s), "{}");
    // Were it opened, its writer would come after a while and hand it a good description.
    const special_files::FedPipe pipe(inFolder(u"1709629623045006-k3.json"_s), description, std::chrono::seconds(2));
    plant(kId2, R"({"anzeigeName":"Good","zeit":"2024-03-05T11:00:00.000"})");

    LogCapture log;
    const std::vector<Sicherung> found = list();
    // A pipe that was opened would have been fed a good description and listed as a second backup,
    // so this check and the count below back each other up.
    EXPECT_FALSE(pipe.fed()) << "the listing opened the pipe";
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].anzeigeName, std::optional<QString>(u"Good"_s));
    EXPECT_EQ(LogCapture::startingWith(u"[Zwischenspeicher] "_s),
              QStringList{u"[Zwischenspeicher] unlesbar, übergangen: "_s + inFolder(u"1709629623045006-k3.json"_s) +
                          u": Path is a named pipe, not a file ("_s + inFolder(u"1709629623045006-k3.json"_s) + u')'});
}

TEST_F(ZwischenspeicherTest, AMissingOrUnreadableTimeIsTheSongFilesTime)
{
    // Lies in neither the test's clock, which stands in 2024, nor the time at which the files are
    // really written, so a match can come just from the song file's own date.
    const QDateTime modified(QDate(2023, 7, 1), QTime(8, 30));
    plant(kId1, R"({"zeit":"yesterday"})");
    plant(kId2, R"({"zeit":null})");
    plant(kId3, R"({})");
    for (const char* id : {kId1, kId2, kId3}) {
        QFile song(inFolder(QString::fromLatin1(id) + u".vrn"_s));
        // Setting a file's time needs the file open, and ReadWrite opens it without emptying it.
        ASSERT_TRUE(song.open(QIODevice::ReadWrite));
        ASSERT_TRUE(song.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const std::vector<Sicherung> found = list();
    ASSERT_EQ(found.size(), 3u);
    for (const Sicherung& s : found)
        EXPECT_EQ(s.zeit, modified) << s.id.toStdString();
}

TEST_F(ZwischenspeicherTest, HostileDescriptionsAreSkippedLoggedAndLeftOnDisk)
{
    struct Case {
        const char* id;
        QByteArray description;
    };
    // The ids all have the valid form and each gets a song file, so the description is what is at
    // fault. The last is proper JSON with a name of the right type; its length of over 100 KiB is
    // what rules it out.
    const Case cases[] = {
        {"1-a", "not json"},
        {"2-a", ""},
        {"3-a", "[\"an\",\"array\"]"},
        {"4-a", R"({"anzeigeName":42})"},
        {"5-a", R"({"originalPfad":{"a":1}})"},
        {"6-a", R"({"zeit":20240305})"},
        {"7-a", R"({"anzeigeName":true})"},
        {"8-a", "{\"anzeigeName\":\"" + QByteArray(100 * 1024, 'x') + "\"}"},
    };
    for (const Case& c : cases)
        plant(QString::fromLatin1(c.id), c.description);
    plant(kId1, R"({"anzeigeName":"Good","zeit":"2024-03-05T10:00:00.000"})");

    LogCapture log;
    const std::vector<Sicherung> found = list();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].anzeigeName, std::optional<QString>(u"Good"_s));

    const QStringList lines = LogCapture::startingWith(u"[Zwischenspeicher] unlesbar, übergangen: "_s);
    // One line for each refused description and none for the good one.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (const Case& c : cases) {
        const QString path = inFolder(QString::fromLatin1(c.id) + u".json"_s);
        // The path is searched with its text before and after it, so a line counts for exactly one
        // case.
        EXPECT_EQ(lines.filter(u"übergangen: "_s + path + u": "_s).size(), 1) << c.id;
        EXPECT_EQ(readFile(path), c.description) << c.id;
        EXPECT_TRUE(QFileInfo::exists(inFolder(QString::fromLatin1(c.id) + u".vrn"_s))) << c.id;
    }
}

TEST_F(ZwischenspeicherTest, OnlyAnAbsoluteSongFilePathIsTakenAsTheOriginal)
{
    // A path that is refused costs the backup its original path but not its place in the list: all
    // six cases are still listed. To be taken, a path has to be absolute and end like a song file.
    const std::pair<QByteArray, std::optional<QString>> cases[] = {
        {"/songs/A.vrn", u"/songs/A.vrn"_s},
        {"/songs/A.KLV", u"/songs/A.KLV"_s},
        {"songs/A.vrn", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"/songs/A.musicxml", std::nullopt},
        {"", std::nullopt},
    };
    // Gives each case its id and its time: 1-a at 11:00, 2-a at 12:00, up to 6-a at 16:00. The
    // listing is sorted oldest first, so its entries stand in the order of the cases and can be
    // compared by index.
    int hour = 1;
    for (const auto& [path, expected] : cases) {
        plant(u"%1-a"_s.arg(hour),
              "{\"originalPfad\":\"" + path + "\",\"zeit\":\"2024-03-05T" + QByteArray::number(10 + hour) + ":00:00\"}");
        ++hour;
    }
    const std::vector<Sicherung> found = list();
    ASSERT_EQ(found.size(), std::size(cases));
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i].originalPfad, cases[i].second) << cases[i].first.toStdString();
}

TEST_F(ZwischenspeicherTest, ReadsABackupBackForRestoring)
{
    Song song;
    song.title = u"Backed up"_s;
    VrnEditorState state;
    state.zoomLevel = 1.5;
    // The bytes come from the program's own encoder, so the test covers the full way from a song
    // to a file and back.
    ASSERT_TRUE(await(store->schreiben(u"Backed up"_s, kId1, VrnFile::encodeUtf8(song, state), std::nullopt)).written);
    const std::vector<Sicherung> found = list();
    ASSERT_EQ(found.size(), 1u);

    const ReadBackup read = await(store->readBackup(found[0]));
    EXPECT_EQ(read.fehler, QString());
    ASSERT_TRUE(read.song.has_value());
    EXPECT_EQ(read.song->title, u"Backed up"_s);
    ASSERT_TRUE(read.editorState.has_value());
    // 1.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(read.editorState->zoomLevel, std::optional<double>(1.5));
}

TEST_F(ZwischenspeicherTest, ABrokenSongFileIsReportedAndStays)
{
    plant(kId1, R"({"zeit":"2024-03-05T10:00:00.000"})");
    // Replaces the {} that was planted. The backup is listed all the same, since listing does not
    // judge the song's content; the damage shows when it is read.
    writeFile(inFolder(u"1709629623045006-k3.vrn"_s), "not a song");
    const std::vector<Sicherung> found = list();
    ASSERT_EQ(found.size(), 1u);

    LogCapture log;
    const ReadBackup read = await(store->readBackup(found[0]));
    EXPECT_FALSE(read.song.has_value());
    EXPECT_FALSE(read.fehler.isEmpty());
    // The log line carries the same reason as the answer, after the path of the file.
    EXPECT_EQ(LogCapture::lines(), QStringList{u"[Zwischenspeicher] nicht wiederherstellbar: "_s +
                                               inFolder(u"1709629623045006-k3.vrn"_s) + u": "_s + read.fehler});
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.vrn"_s)), QByteArray("not a song"));
}

// The store with work of its own, stepped by hand: the files of one operation at a time are handed to
// the work, and each answer comes once its files are done.
class ZwischenspeicherWork : public ZwischenspeicherTest {
protected:
    // Takes the place of the base set-up instead of adding to it, since the work is given to the
    // store when it is made.
    void SetUp() override
    {
        ASSERT_TRUE(appSupport.isValid());
        auto fake = std::make_unique<FakeBackgroundWork>();
        // The plain pointer has to be taken before the work is moved into the store, which owns it
        // from then on.
        work = fake.get();
        store = std::make_unique<Zwischenspeicher>(appSupport.path(), scheduler, [this] { return now; },
                                                   std::move(fake));
    }

    // Includes hidden files, so leftovers show. If the folder does not exist yet the list is
    // empty.
    QStringList files() const
    {
        return QDir(appSupport.path() + u"/Sicherungskopien"_s).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Valid as long as the store lives; a test that destroys the store must not use it afterwards.
    FakeBackgroundWork* work = nullptr;
};

TEST_F(ZwischenspeicherWork, OneOperationAtATimeGoesToTheWorkAndAnswersWhenItsFilesAreDone)
{
    QStringList answered;
    store->schreiben(u"A"_s, kId1, "song"_ba, std::nullopt).then([&](const BackupWrite& w) { answered << u"write %1"_s.arg(w.written); });
    store->loeschen(kId1).then([&](bool ok) { answered << u"delete %1"_s.arg(ok); });
    store->schreiben(u"B"_s, kId2, "song"_ba, std::nullopt).then([&](const BackupWrite& w) { answered << u"write %1"_s.arg(w.written); });
    // Even with the scheduler run dry, one operation alone is with the work. The next is not
    // handed over before the first has finished, which keeps a delete from overtaking its write.
    scheduler.flush();
    EXPECT_EQ(work->pending(), 1) << "the delete waits for the write it follows";
    EXPECT_EQ(files(), QStringList{}) << "nothing is written where it was asked";

    // Finishing the write brings its answer and hands over the delete at once, with no further
    // turn of the scheduler.
    ASSERT_TRUE(work->finishOne());
    EXPECT_EQ(answered, QStringList{u"write 1"_s});
    EXPECT_EQ(files(), (QStringList{u"1709629623045006-k3.json"_s, u"1709629623045006-k3.vrn"_s}));
    EXPECT_EQ(work->pending(), 1);

    work->finishAll();
    EXPECT_EQ(answered, (QStringList{u"write 1"_s, u"delete 1"_s, u"write 1"_s}));
    EXPECT_EQ(files(), (QStringList{u"1709629623045007-zik0zi.json"_s, u"1709629623045007-zik0zi.vrn"_s}));
}

// The program ends with a write handed to the work and more queued behind it: each still runs, in
// its turn and whole, and its answer comes, so that a sheet's delete asked for from the answer of
// its write runs too.
TEST_F(ZwischenspeicherWork, GoingAwayItFinishesWhatWasHandedOverAndWhatIsQueuedInOrder)
{
    QStringList answered;
    // As a sheet holds it.
    Zwischenspeicher* const backups = store.get();
    // The answer runs while the store is being destroyed. By then reset has already emptied the
    // smart pointer, so calling through store would go through null; the plain pointer still
    // reaches the object until its destructor is done.
    backups->schreiben(u"A"_s, kId1, "first"_ba, std::nullopt).then([&answered, backups](const BackupWrite& w) {
        answered << u"write A %1"_s.arg(w.written);
        backups->loeschen(kId1).then([&answered](bool deleted) { answered << u"delete A %1"_s.arg(deleted); });
    });
    store->schreiben(u"B"_s, kId2, "second"_ba, std::nullopt).then([&](const BackupWrite& w) { answered << u"write B %1"_s.arg(w.written); });
    ASSERT_EQ(work->pending(), 1);
    // The fake work is destroyed along with the store, so the pointer is cleared first.
    work = nullptr;
    store.reset();

    // The delete was asked for last, from the first answer, so it comes after the write of B that
    // was already queued.
    EXPECT_EQ(answered, (QStringList{u"write A 1"_s, u"write B 1"_s, u"delete A 1"_s}));
    EXPECT_EQ(files(), (QStringList{u"1709629623045007-zik0zi.json"_s, u"1709629623045007-zik0zi.vrn"_s}));
    EXPECT_EQ(readFile(inFolder(u"1709629623045007-zik0zi.vrn"_s)), QByteArray("second"));
}

// The program's store: its files are written on the threads of its own work while this thread goes
// on, and each answer comes here through the event loop. Also run under ThreadSanitizer.
TEST_F(ZwischenspeicherTest, ThreadsOfItsOwnWriteWhileThisThreadGoesOnAndAnswerHere)
{
    // Replaces the fixture's store, which has nothing queued.
    store = std::make_unique<Zwischenspeicher>(appSupport.path(), scheduler, [this] { return now; },
                                               std::make_unique<ThreadPoolWork>());
    // A long song's text: a few megabytes.
    const QByteArray text = "{\"song\": \"" + QByteArray(3'000'000, 'x') + "\"}";
    // Empty until the answer comes, so no answer yet and an answer of false stay apart.
    std::optional<bool> first;
    std::optional<bool> deleted;
    std::optional<std::vector<Sicherung>> listed;
    store->schreiben(u"Long"_s, kId1, text, std::nullopt).then([&](const BackupWrite& w) { first = w.written; });
    store->schreiben(u"Short"_s, kId2, "{}"_ba, std::nullopt);
    store->loeschen(kId2).then([&](bool ok) { deleted = ok; });
    store->liste().then([&](const std::vector<Sicherung>& found) { listed = found; });
    // Asks whether there is an answer at all, not what it says.
    EXPECT_FALSE(first) << "answered before the event loop ran";
    // The listing was asked for last, so once it answers the earlier answers are in as well. Each
    // round sleeps until an event arrives.
    while (!listed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(first, std::optional<bool>(true));
    EXPECT_EQ(deleted, std::optional<bool>(true));
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].anzeigeName, std::optional<QString>(u"Long"_s));
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.vrn"_s)).size(), text.size());

    // Going away in the middle of a write: the file is whole, and nothing is left half written.
    const QByteArray longer = text + QByteArray(1'000'000, 'y');
    store->schreiben(u"Long"_s, kId1, longer, std::nullopt);
    // Nothing of this id exists; it is there to have an operation waiting behind the long write
    // when the store goes.
    store->loeschen(kId3);
    // The event loop is not run again, so the destructor itself has to wait for the threads and
    // finish the queue before the files are checked.
    store.reset();
    EXPECT_EQ(readFile(inFolder(u"1709629623045006-k3.vrn"_s)), longer);
    EXPECT_EQ(QDir(appSupport.path() + u"/Sicherungskopien"_s).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{u"1709629623045006-k3.json"_s, u"1709629623045006-k3.vrn"_s}));
}

}  // namespace

}  // namespace zwischenspeicher_test
