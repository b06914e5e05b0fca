#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "base/fake_background_work.h"
#include "base/fake_scheduler.h"
#include "io/zwischenspeicher.h"
#include "shell/dokument_tab.h"
#include "support/qstring_printer.h"
#include "support/special_files.h"
#include "widgets/message_bar.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Crash backups offered at the start through the real window and restored from the program's own
// store: one that cannot be read when Restore is pressed is left on disk and named in the message
// bar with why, as a file opened would be; the others are restored.
namespace backup_restore_flow_test {

namespace {

using namespace Qt::StringLiterals;

constexpr char kGood[] = "1709629623045006-k3";
constexpr char kBad[] = "1709629623045007-zik0zi";

const QByteArray kBlues =
    R"({"formatVersion": 1, "song": {"title": "Backed Up Blues", "bars": [{"chordBars": [{"startBeat": 0, "lengthBeats": 4, "chord": "C7"}]}, {}]}})";

// The program's data folder with its backups, and the store that reads them, before the window that
// offers them at its start.
struct BackupFolder {
    BackupFolder()
    {
        EXPECT_TRUE(QDir().mkpath(folder()));
        plant(QString::fromLatin1(kGood), kBlues, "10:00:00");
        plant(QString::fromLatin1(kBad), kBlues, "11:00:00");
    }
    QString folder() const { return appSupport.path() + u"/Sicherungskopien"_s; }
    QString inFolder(const QString& name) const { return folder() + u'/' + name; }
    void write(const QString& path, const QByteArray& bytes) const
    {
        QFile::remove(path);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    void plant(const QString& id, const QByteArray& song, const char* time) const
    {
        write(inFolder(id + u".vrn"_s), song);
        write(inFolder(id + u".json"_s),
              QByteArray(R"({"originalPfad":null,"anzeigeName":null,"zeit":"2024-03-05T)") + time + R"(.000"})");
    }

    QTemporaryDir appSupport;
    FakeScheduler turns;
    // Its files read and written at once, on this thread.
    Zwischenspeicher backupStore{appSupport.path(), turns, {}, std::make_unique<FakeBackgroundWork>(true)};
};

struct Flow : BackupFolder, MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::en, nullptr, &backupStore) {}

    const Song& song() { return static_cast<SheetPage*>(activePage())->state().song(); }
    QString message() { return view->messageBar()->isVisible() ? view->messageBar()->text() : QString(); }
};

}  // namespace

TEST(BackupRestoreFlow, ABackupThatCannotBeReadIsNamedWithWhyAndTheOthersAreRestored)
{
    struct Case {
        const char* name;
        // What becomes of the second backup's song file between the offer and Restore.
        std::function<std::unique_ptr<special_files::FedPipe>(const BackupFolder&, const QString& path)> spoil;
        QString message;
    };
    const Case cases[] = {
        {"swapped for a named pipe",
         [](const BackupFolder&, const QString& path) {
             QFile::remove(path);
             // Were it opened, its writer would come after a while and hand it the song.
             return std::make_unique<special_files::FedPipe>(path, kBlues, std::chrono::seconds(2));
         },
         u"Error while reading: “1709629623045007-zik0zi.vrn” is a named pipe, not a file."_s},
        {"cut off",
         [](const BackupFolder& folder, const QString& path) {
             folder.write(path, kBlues.chopped(4));
             return std::unique_ptr<special_files::FedPipe>();
         },
         u"“1709629623045007-zik0zi.vrn” is damaged: it ends early."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Flow f;
        // The start offers both backups.
        ASSERT_EQ(f.questions.opened, QStringList{u"backups"_s});
        ASSERT_EQ(f.questions.backupLines.size(), 2);
        ASSERT_EQ(f.song().title, QString());

        const QString bad = f.inFolder(QString::fromLatin1(kBad) + u".vrn"_s);
        const std::unique_ptr<special_files::FedPipe> pipe = c.spoil(f, bad);
        f.questions.backups.complete(true);
        f.settle();

        // The good one is restored as unsaved changes; the other is named with why.
        EXPECT_EQ(f.state->tabs().size(), 1u);
        EXPECT_EQ(f.song().title, u"Backed Up Blues"_s);
        EXPECT_TRUE(f.state->aktiv().songInfoBus.dirty());
        EXPECT_EQ(f.message(), c.message);
        if (pipe)
            EXPECT_FALSE(pipe->fed()) << "the restore opened the pipe";
        // It stays on disk for a later look.
        EXPECT_TRUE(QFileInfo::exists(bad));
        EXPECT_TRUE(QFileInfo::exists(f.inFolder(QString::fromLatin1(kBad) + u".json"_s)));
    }
}

}  // namespace backup_restore_flow_test
