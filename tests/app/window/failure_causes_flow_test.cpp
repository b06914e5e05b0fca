#include "main_window_rig.h"

#include "app/menu/menu_bar_parts.h"
#include "app/window/dokument_tab_leiste.h"
#include "io/io_test_support.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// A file the system refuses to write or read is said with the reason the system gave, in the
// program's words: each row provokes one refusal through the real window, with the keys (Save As,
// Open), and reads the message bar.
namespace failure_causes_flow_test {

using namespace Qt::StringLiterals;

namespace {

struct Flow : MainWindowRig {
    QString message() { return view->messageBar()->isVisible() ? view->messageBar()->text() : QString(); }
    // Ctrl+Shift+S and the path chosen in the save dialog; what the message bar says then.
    QString saveAs(const QString& path)
    {
        const std::size_t asked = files.saveRequests.size();
        shortcut(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        if (files.saveRequests.size() != asked + 1)
            return QStringLiteral("no save dialog");
        files.saveAnswer.complete(path);
        settle();
        return message();
    }
    // Ctrl+O and the path chosen in the open dialog; what the message bar says then.
    QString open(const QString& path)
    {
        key(Qt::Key_O, Qt::ControlModifier);
        files.openAnswer.complete(path);
        settle();
        return message();
    }
    QString at(const QString& name) const { return folder.filePath(name); }
    // The folder "locked", which a child that is no superuser may not write in; the child reaches
    // the files through the folder of the test. Written to again at the end.
    void makeLockedFolder()
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("locked")));
        ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                           | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                           | QFileDevice::ExeOther));
        ASSERT_TRUE(QFile::setPermissions(at(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                                          | QFileDevice::ReadOther
                                                                          | QFileDevice::ExeOther));
    }
    ~Flow()
    {
        QFile::setPermissions(at(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                              | QFileDevice::ExeOwner);
    }
    // The document as the window shows it: the song's title, the tab's and the menu bar's, the title
    // of each step of the history, and whether the tab shows it saved.
    QString document()
    {
        const PageSheetState& page = sheet().state();
        QStringList steps;
        for (const SongPtr& step : page.history().undoStack())
            steps << step->title;
        return QStringLiteral("song \"%1\", tab \"%2\", menu bar \"%3\", history [%4], %5")
            .arg(page.song().title, view->tabBar()->knopf(0)->shownLabel(), view->menuBar()->titleLabel()->titleText(),
                 steps.join(u','), view->tabBar()->knopf(0)->showsDot() ? u"unsaved"_s : u"saved"_s);
    }
    QTemporaryDir folder;
};

// Where the step runs: in this process, in a child that may not write where the superuser may, or
// in a child with a disk of its own at the folder "disk".
enum class Where { here, unprivileged, readOnlyDisk, fullDisk };

}  // namespace

TEST(FailureCausesFlow, EachRefusedFileIsSaidWithTheReasonTheSystemGave)
{
    Flow f;
    const QString save = QStringLiteral("Error while saving: ");
    const QString read = QStringLiteral("Error while reading: ");
    ASSERT_TRUE(QDir(f.folder.path()).mkpath(QStringLiteral("disk")));
    ASSERT_NO_FATAL_FAILURE(f.makeLockedFolder());
    io_test::writeFile(f.at(QStringLiteral("notes.txt")), "a file, not a folder");
    io_test::writeFile(f.at(QStringLiteral("locked.vrn")), "{}");
    ASSERT_TRUE(QFile::setPermissions(f.at(QStringLiteral("locked.vrn")), QFileDevice::WriteOwner));
    const QString longName = QString(300, u'n') + QStringLiteral(".vrn");

    struct Row {
        const char* name;
        Where where;
        std::function<QString(Flow&)> step;
        QString said;
    };
    const Row rows[] = {
        {"a folder that is missing", Where::here,
         [](Flow& f) { return f.saveAs(f.at(QStringLiteral("gone/Song.vrn"))); },
         save + QStringLiteral("The file cannot be opened: file or folder not found\n") + f.at(QStringLiteral("gone/Song.vrn"))},
        {"a file where a folder should be", Where::here,
         [](Flow& f) { return f.saveAs(f.at(QStringLiteral("notes.txt/Song.vrn"))); },
         save + QStringLiteral("The file cannot be opened: a part of the path is not a folder\n")
             + f.at(QStringLiteral("notes.txt/Song.vrn"))},
        {"a name too long", Where::here, [&longName](Flow& f) { return f.saveAs(f.at(longName)); },
         save + QStringLiteral("The file cannot be written: the name is too long\n") + f.at(longName)},
        {"a folder the user may not write in", Where::unprivileged,
         [](Flow& f) { return f.saveAs(f.at(QStringLiteral("locked/Song.vrn"))); },
         save + QStringLiteral("The file cannot be opened: permission denied\n") + f.at(QStringLiteral("locked/Song.vrn"))},
        {"a read-only disk", Where::readOnlyDisk,
         [](Flow& f) { return f.saveAs(f.at(QStringLiteral("disk/Song.vrn"))); },
         save + QStringLiteral("The file cannot be opened: the disk is read-only\n") + f.at(QStringLiteral("disk/Song.vrn"))},
        {"a full disk", Where::fullDisk, [](Flow& f) { return f.saveAs(f.at(QStringLiteral("disk/Song.vrn"))); },
         save + QStringLiteral("The file cannot be written: no space left on the disk\n")
             + f.at(QStringLiteral("disk/Song.vrn"))},
        {"a song the user may not read", Where::unprivileged,
         [](Flow& f) { return f.open(f.at(QStringLiteral("locked.vrn"))); },
         read + QStringLiteral("The file cannot be opened: permission denied\n") + f.at(QStringLiteral("locked.vrn"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto step = [&f, &row] { return row.step(f); };
        // A child has none of the threads Qt paints large areas with: it paints nothing.
        const auto childStep = [&f, &step] {
            f.window.setUpdatesEnabled(false);
            return step();
        };
        QString said;
        switch (row.where) {
        case Where::here: said = step(); break;
        case Where::unprivileged: said = io_test::inUnprivilegedChild(childStep); break;
        case Where::readOnlyDisk:
            said = io_test::onDiskOfItsOwn(f.at(QStringLiteral("disk")), io_test::OwnDisk::readOnly, childStep);
            break;
        case Where::fullDisk:
            said = io_test::onDiskOfItsOwn(f.at(QStringLiteral("disk")), io_test::OwnDisk::full, childStep);
            break;
        }
        EXPECT_EQ(said, row.said);
    }
    // Nothing was written, and the song is still the untitled one, unsaved.
    EXPECT_EQ(QDir(f.folder.path()).entryList(QDir::Files), (QStringList{QStringLiteral("locked.vrn"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), std::nullopt);
}

// Save As of an untitled song to where the write fails: the message says so and the song, its title
// wherever it shows, its history and whether it shows saved are what they were. Only the write that
// succeeds gives the song, and every step of its history, the title from the file's name.
TEST(FailureCausesFlow, AFailedSaveLeavesTheSongAsItWas)
{
    Flow f;
    io_test::writeFile(f.at(QStringLiteral("notes.txt")), "a file, not a folder");
    ASSERT_NO_FATAL_FAILURE(f.makeLockedFolder());
    // The message's first words, then the document.
    const auto failedSave = [&f](const QString& path, bool unprivileged) {
        const auto step = [&f, &path] {
            const QString said = f.saveAs(path);
            return said.left(said.indexOf(u':')) + u" | "_s + f.document();
        };
        return unprivileged ? io_test::inUnprivilegedChild([&f, &step] {
            f.window.setUpdatesEnabled(false);
            return step();
        })
                            : step();
    };
    const QString fresh = f.document();
    ASSERT_EQ(fresh, u"song \"\", tab \"Untitled\", menu bar \"\", history [], saved"_s);
    EXPECT_EQ(failedSave(f.at(QStringLiteral("gone/Song.vrn")), false), u"Error while saving | "_s + fresh)
        << "a song just made, a folder that is missing";

    f.typeTempo(QStringLiteral("96"));
    const QString edited = f.document();
    ASSERT_EQ(edited, u"song \"\", tab \"Untitled\", menu bar \"\", history [], unsaved"_s);
    const struct {
        const char* name;
        QString path;
        bool unprivileged;
    } rows[] = {
        {"a folder that is missing", f.at(QStringLiteral("gone/Song.vrn")), false},
        {"a file where a folder should be", f.at(QStringLiteral("notes.txt/Song.vrn")), false},
        {"a folder the user may not write in", f.at(QStringLiteral("locked/Song.vrn")), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(failedSave(row.path, row.unprivileged), u"Error while saving | "_s + edited) << row.name;
    f.shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.document(), fresh) << "the edit undone";
    f.shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);

    // Written: the title comes from the file's name, in the step before the edit too, and the song is
    // saved; the step undone keeps it and is unsaved.
    f.saveAs(f.at(QStringLiteral("My Tune.vrn")));
    EXPECT_EQ(f.document(), u"song \"My Tune\", tab \"My Tune\", menu bar \"My Tune\", history [My Tune], saved"_s);
    f.shortcut(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.document(), u"song \"My Tune\", tab \"My Tune\", menu bar \"My Tune\", history [], unsaved"_s);
}

}  // namespace failure_causes_flow_test
