#include "main_window_rig.h"

#include "app/sheet/sheet_page.h"
#include "app/window/main_window_view.h"
#include "io/song_file_read.h"
#include "model/vrn_file.h"
#include "shell/dokument_tab.h"
#include "support/qstring_printer.h"
#include "widgets/message_bar.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

// Files that cannot be opened, chosen with File > Open (Ctrl+O) through the real window: each is
// refused with a message that says why, and the tab strip stays as it was; the next good file opens
// in the first tab.
namespace refused_open_flow_test {

namespace {

struct Flow : MainWindowRig {
    Flow() : MainWindowRig(AppLanguage::en) {}

    const Song& song() { return static_cast<SheetPage*>(activePage())->state().song(); }
    std::vector<const DokumentTab*> strip() const
    {
        std::vector<const DokumentTab*> tabs;
        for (const auto& tab : state->tabs())
            tabs.push_back(tab.get());
        return tabs;
    }
    QString message() { return view->messageBar()->isVisible() ? view->messageBar()->text() : QString(); }

    void open(const QString& path)
    {
        key(Qt::Key_O, Qt::ControlModifier);
        files.geoeffnet.complete(path);
        settle();
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = docs.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return path;
    }
    // A file of the size whose bytes are nothing (a sparse file costs no disk).
    QString ofSize(const QString& name, qint64 size)
    {
        const QString path = docs.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            ADD_FAILURE() << "cannot make " << name.toStdString();
        return path;
    }
};

QByteArray songFile(const char* title, int bars)
{
    return QByteArray(R"({"formatVersion": 1, "song": {"title": ")") + title + R"(", "bars": [{})" +
           QByteArray(",{}").repeated(bars - 1) + "]}}";
}

}  // namespace

TEST(RefusedOpenFlow, ARefusedFileIsNamedAndChangesNoTab)
{
    Flow f;
    const QByteArray good = songFile("Good", 4);
    // A song at the size bound: the song, then blanks up to 64 MiB.
    QByteArray atBound = songFile("At the bound", 4);
    atBound += QByteArray(kMaxSongFileBytes - atBound.size(), ' ');
    struct Case {
        const char* name;
        QString path;
        QString message;
    };
    const Case refused[] = {
        {"cut off", f.write(QStringLiteral("cut.vrn"), good.chopped(4)), QStringLiteral("“cut.vrn” is damaged: it ends early.")},
        {"a picture", f.write(QStringLiteral("picture.vrn"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         QStringLiteral("“picture.vrn” is not a song file.")},
        {"another JSON file", f.write(QStringLiteral("empty.vrn"), "{}"), QStringLiteral("“empty.vrn” is not a song file.")},
        {"one byte past the size bound", f.ofSize(QStringLiteral("large.vrn"), kMaxSongFileBytes + 1),
         QStringLiteral("Error while reading: The file is larger than 64 MiB")},
        {"one bar past the bar bound", f.write(QStringLiteral("bars.vrn"), songFile("Bars", VrnFile::kMaxBars + 1)),
         QStringLiteral("“bars.vrn” has too many bars for a lead sheet (more than 100000).")},
        // Read through the JSON tree (a key given twice), whose values are bounded: six and the list's.
        {"one value past the tree's bound",
         f.write(QStringLiteral("values.vrn"), QByteArray(R"({"formatVersion": 1, "song": {"title": "a", "title": "b", "x": [0)") +
                                                    QByteArray(",0").repeated(2'000'000 - 6) + "]}}"),
         QStringLiteral("“values.vrn” has too many entries for a lead sheet (more than 2000000).")},
    };
    const std::vector<const DokumentTab*> fresh = f.strip();
    ASSERT_EQ(fresh.size(), 1u);
    const size_t newSongBars = f.song().bars.size();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        f.open(c.path);
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.strip(), fresh);
        EXPECT_EQ(f.song().bars.size(), newSongBars) << "the new song as it was";
        EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), std::nullopt);
        EXPECT_FALSE(f.state->aktiv().songInfoBus.dirty());
    }

    // The next file opens in the first tab, also one at the size bound.
    f.open(f.write(QStringLiteral("at-bound.vrn"), atBound));
    EXPECT_EQ(f.strip(), fresh);
    EXPECT_EQ(f.song().title, QStringLiteral("At the bound"));
    EXPECT_EQ(f.state->aktiv().songInfoBus.filePath(), f.docs.filePath(QStringLiteral("at-bound.vrn")));

    // With a song file in front, a refused file's new tab goes again and the song stays in front.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        f.open(c.path);
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.strip(), fresh);
        EXPECT_EQ(f.song().title, QStringLiteral("At the bound"));
    }
}

}  // namespace refused_open_flow_test
