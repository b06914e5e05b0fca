#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/window/dokument_tab_leiste.h"
#include "app/window/main_window_view.h"
#include "app/window/workspace.h"
#include "io/file_open_channel.h"
#include "io/file_open_relay.h"
#include "io/local_file_open_host.h"
#include "shell/dokument_tab.h"
#include "shell/host_file_open.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Files handed to the program from outside, named on the command line of the start or handed over by
// a later start through the local socket, as a file manager hands several selected songs: each opens
// in a tab of its own in the order given, and one that cannot be opened is named with why.
namespace handed_over_files_flow_test {

namespace {

// The program's host of the files from outside, made on the window's clock as the program makes it on
// its event loop: its hand-overs, one per turn, take turns with the window's own work.
struct Host {
    std::unique_ptr<LocalFileOpenHost> host;
    std::unique_ptr<HostFileOpen> port;
};

struct Flow : Host, MainWindowRig {
    explicit Flow(const QStringList& arguments, const QString& folder)
        : MainWindowRig(AppLanguage::en, [this, arguments, folder](Scheduler& turns) -> FileOpenPort* {
              QStringList commandLine{QStringLiteral("varnel")};
              commandLine += arguments;
              host = std::make_unique<LocalFileOpenHost>(openableFilesFromArguments(commandLine, folder), turns);
              port = std::make_unique<HostFileOpen>(host.get());
              return port.get();
          })
    {
    }

    // The tab strip as drawn, and under each label the song and the file its sheet holds.
    QStringList strip() const
    {
        QStringList labels;
        for (int i = 0; i < view->tabBar()->knopfCount(); ++i)
            labels << view->tabBar()->knopf(i)->label();
        return labels;
    }
    QStringList sheets() const
    {
        QStringList held;
        for (const auto& tab : state->tabs()) {
            const auto& page = static_cast<SheetPage*>(view->workspaceOf(tab.get())->page())->state();
            held << page.song().title + QStringLiteral(" in ") + page.filePath().value_or(QString()).section(u'/', -1);
        }
        return held;
    }
    QString message() const { return view->messageBar()->isVisible() ? view->messageBar()->text() : QString(); }
};

QByteArray songFile(const QString& title)
{
    return QByteArray(R"({"formatVersion": 1, "song": {"title": ")") + title.toUtf8() + R"(", "bars": [{}, {}, {}, {}]}})";
}

// Songs titled as their files are named, written into the folder; the names come back as given.
QStringList songs(const QTemporaryDir& dir, const QStringList& names)
{
    for (const QString& name : names) {
        QFile f(dir.filePath(name + QStringLiteral(".vrn")));
        if (!f.open(QIODevice::WriteOnly) || f.write(songFile(name)) < 0)
            ADD_FAILURE() << "cannot write " << name.toStdString();
    }
    return names;
}

QStringList withExtension(const QStringList& names)
{
    QStringList files;
    for (const QString& name : names)
        files << name + QStringLiteral(".vrn");
    return files;
}

QStringList heldAsGiven(const QStringList& names)
{
    QStringList held;
    for (const QString& name : names)
        held << name + QStringLiteral(" in ") + name + QStringLiteral(".vrn");
    return held;
}

}  // namespace

TEST(HandedOverFilesFlow, EveryFileOfTheStartOpensInATabOfItsOwnInTheOrderGiven)
{
    struct Case {
        const char* name;
        QStringList songs;
    };
    const Case cases[] = {
        {"two files", {QStringLiteral("Alpha"), QStringLiteral("Bravo")}},
        {"five files",
         {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta"),
          QStringLiteral("Echo")}},
        {"eight files",
         {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta"),
          QStringLiteral("Echo"), QStringLiteral("F6"), QStringLiteral("F7"), QStringLiteral("F8")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QStringList names = songs(dir, c.songs);
        Flow f(withExtension(names), dir.path());
        EXPECT_EQ(f.strip(), names);
        EXPECT_EQ(f.sheets(), heldAsGiven(names));
        EXPECT_EQ(f.state->aktiverTab(), names.size() - 1) << "the last file is in front";
    }
}

// A later start of the program hands its files to the one running, through the socket both find: the
// songs open after the tab in front in the order given; of the files that cannot be opened each is
// named, with why, and none of them takes a tab.
TEST(HandedOverFilesFlow, ASecondStartsFilesOpenInOrderAndEveryRefusedOneIsNamed)
{
    QTemporaryDir dir;
    const QStringList good = songs(dir, {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("04"),
                                         QStringLiteral("06"), QStringLiteral("07"), QStringLiteral("08"),
                                         QStringLiteral("09"), QStringLiteral("10"), QStringLiteral("11"),
                                         QStringLiteral("12")});
    {
        QFile damaged(dir.filePath(QStringLiteral("03.vrn")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(songFile(QStringLiteral("03")).chopped(4));
    }
    QStringList handedOver;
    for (int i = 1; i <= 12; ++i)
        handedOver << dir.filePath(QStringLiteral("%1.vrn").arg(i, 2, 10, QLatin1Char('0')));  // 05 is not there

    Flow f({}, dir.path());
    ASSERT_EQ(f.strip(), QStringList{QStringLiteral("Untitled")});
    const QString socket = dir.filePath(QStringLiteral("open.sock"));
    LocalSocketRelay running(socket, f.clock);
    ASSERT_EQ(running.start({}, [&f](const QString& path) { f.host->receive(path); }),
              FileOpenRelay::Start::receiving);
    LocalSocketRelay second(socket, f.clock);
    ASSERT_EQ(second.start(handedOver, [](const QString&) {}), FileOpenRelay::Start::handedOver);

    // The socket needs the real event loop; the deadline only bounds a broken run.
    QDeadlineTimer deadline(10000);
    while (f.state->tabs().size() < size_t(good.size()) && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        f.settle();
    }
    EXPECT_EQ(f.strip(), good);
    EXPECT_EQ(f.sheets(), heldAsGiven(good));
    EXPECT_EQ(f.message(), QStringLiteral("“03.vrn” is damaged: it ends early.\n"
                                          "File not found: 05.vrn\n"
                                          "Opened: 12.vrn"));
}

}  // namespace handed_over_files_flow_test
