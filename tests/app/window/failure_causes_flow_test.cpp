#include "main_window_rig.h"

#include "io/io_test_support.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

// A file the system refuses to write or read is said with the reason the system gave, in the
// program's words: each row provokes one refusal through the real window, with the keys (Save As,
// Open), and reads the message bar.
namespace failure_causes_flow_test {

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
    ASSERT_TRUE(QDir(f.folder.path()).mkpath(QStringLiteral("locked")));
    io_test::writeFile(f.at(QStringLiteral("notes.txt")), "a file, not a folder");
    io_test::writeFile(f.at(QStringLiteral("locked.vrn")), "{}");
    // The child that is no superuser reaches the files through the folder of the test.
    ASSERT_TRUE(QFile::setPermissions(f.folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                         | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                         | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(f.at(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                                          | QFileDevice::ReadOther
                                                                          | QFileDevice::ExeOther));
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
         read + QStringLiteral("The file cannot be opened: permission denied")},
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
    QFile::setPermissions(f.at(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ExeOwner);
}

}  // namespace failure_causes_flow_test
