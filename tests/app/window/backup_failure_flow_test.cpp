#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "base/fake_background_work.h"
#include "io/zwischenspeicher.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

// A crash backup that cannot be written is said in the message bar, with why, in the words of a
// failed save; once, not again at every tick, until a backup has been written again.
namespace backup_failure_flow_test {

using namespace std::chrono_literals;

namespace {

// The program's data folder, where the backups' folder has been replaced by a file.
struct DataFolder {
    QString folder() const { return appSupport.path() + QStringLiteral("/Sicherungskopien"); }
    void folderIsAFile() const
    {
        QDir(folder()).removeRecursively();
        QFile f(folder());
        if (!f.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot put a file in the folder's place";
    }
    void folderIsBack() const
    {
        QFile::remove(folder());
        QDir().mkpath(folder());
    }

    QTemporaryDir appSupport;
    FakeScheduler turns;
    Zwischenspeicher backupStore{appSupport.path(), turns, {}, std::make_unique<FakeBackgroundWork>(true)};
};

struct Flow : DataFolder, MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::en, nullptr, &backupStore) {}

    QString message() { return view->messageBar()->isVisible() ? view->messageBar()->text() : QString(); }
    // The backup interval (two minutes) second by second, the backup's write on its turn, and what
    // the bar said meanwhile.
    QString tick()
    {
        QString said;
        for (int second = 0; second < 120; ++second) {
            clock.advance(1s);
            turns.flush();
            if (said.isEmpty())
                said = message();
        }
        QApplication::processEvents();
        return said;
    }
    QString backupFile() const
    {
        return folder() + u'/' + static_cast<SheetPage*>(view->activeWorkspace()->page())->state().backup().backupId +
               QStringLiteral(".vrn");
    }
};

}  // namespace

TEST(BackupFailureFlow, ABackupThatCannotBeWrittenIsSaidOnceUntilOneIsWrittenAgain)
{
    Flow f;
    f.folderIsAFile();
    f.typeTempo(QStringLiteral("140"));
    ASSERT_TRUE(f.state->aktiv().songInfoBus.dirty());
    const QString said = QStringLiteral("Error while saving the backup copy of “Untitled”: The file cannot be written: "
                                        "a part of the path is not a folder\n") +
                         f.backupFile();
    EXPECT_EQ(f.tick(), said);
    EXPECT_EQ(f.tick(), QString()) << "tried again, and not said again";
    EXPECT_EQ(f.tick(), QString());

    f.folderIsBack();
    EXPECT_EQ(f.tick(), QString());
    EXPECT_TRUE(QFile::exists(f.backupFile()));

    f.folderIsAFile();
    f.typeTempo(QStringLiteral("150"));
    EXPECT_EQ(f.tick(), said) << "a failure after a backup written is news again";
}

}  // namespace backup_failure_flow_test
