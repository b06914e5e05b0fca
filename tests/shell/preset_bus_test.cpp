#include "shell/preset_bus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace preset_bus_test {

TEST(PresetBus, RefreshListsTheFolderItWasGivenAndNotifies)
{
    QTemporaryDir docs;
    QTemporaryDir chosen;
    ASSERT_TRUE(docs.isValid() && chosen.isValid());
    for (const char* name : {"b Trio.vrn", "A Duo.vrn", "notes.txt"}) {
        QFile f(chosen.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    const PresetStore store(docs.path(), QStringLiteral("/nonexistent/default.vrn"));
    PresetBus bus(store);
    int notified = 0;
    QObject::connect(&bus, &Observable::changed, [&] { ++notified; });

    bus.setFolder(chosen.path(), QStringLiteral("bm"));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(bus.folderPath(), chosen.path());
    EXPECT_EQ(bus.folderBookmark(), QStringLiteral("bm"));
    EXPECT_TRUE(bus.presets().empty());

    bus.refresh();
    EXPECT_EQ(notified, 1);
    ASSERT_EQ(bus.presets().size(), 2u);
    EXPECT_EQ(bus.presets()[0].name, QStringLiteral("A Duo"));
    EXPECT_EQ(bus.presets()[1].name, QStringLiteral("b Trio"));

    // An unchanged folder still notifies: a saved preset may have been added under a known name.
    bus.refresh();
    EXPECT_EQ(notified, 2);
}

}  // namespace preset_bus_test
