#include "settings/app_settings_store.h"
#include "settings/preferences_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace preferences_store_test {

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QSettings::SettingsMap readIni(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    EXPECT_TRUE(preferences_ini::read(buffer, map));
    return map;
}

// A value the toolkit's INI reader would turn into a list nested `depth` levels deep: each level is a
// variant of type list (9) holding one element, as its data stream writes them, escaped as in its files.
QByteArray nestedVariant(int depth)
{
    QByteArray text = "@Variant(";
    for (int i = 0; i < depth; ++i)
        text += "\\0\\0\\0\\t\\0\\0\\0\\x1";
    return text + "\\0\\0\\0\\x2\\0\\0\\0\\a)";
}

// 40,000 levels took the program down at every start, inside the toolkit's variant loading.
TEST(PreferencesIni, DeeplyNestedVariantIsReadAsText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    writeFile(path, "[General]\nqv.zoomLevel=" + nestedVariant(40'000) + "\nqv.lyricsFont=handwritten\n");

    QSettingsPreferencesStore prefs(path);
    const std::optional<QString> text = prefs.getString(QStringLiteral("qv.zoomLevel"));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->startsWith(QStringLiteral("@Variant(")));
    const AppSettings loaded = AppSettingsStore(prefs).load();
    EXPECT_EQ(loaded.zoomLevel, 1.0);
    EXPECT_EQ(loaded.lyricsFont, LyricsFont::handwritten);  // the keys after it still count
}

// What the toolkit's own INI writer puts in a file reads back as the same texts.
TEST(PreferencesIni, ReadsTheToolkitsIniFilesAsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("qv.on"), true);
        ini.setValue(QStringLiteral("qv.room"), 0.35);
        ini.setValue(QStringLiteral("qv.frames"), 512);
        ini.setValue(QStringLiteral("qv.at"), QStringLiteral("@Keys \"88\""));
        ini.setValue(QStringLiteral("qv.path"), QStringLiteral("  /home/ünï/Songs, alt; old = new "));
        ini.setValue(QStringLiteral("qv.lines"), QStringLiteral("a\nb\tc\\d\x01" "e"));
        ini.setValue(QStringLiteral("qv.json"), QStringLiteral(R"({"usb":12})"));
        ini.setValue(QStringLiteral("qv.list"), QStringList{QStringLiteral("x"), QStringLiteral("y, z")});
        ini.setValue(QStringLiteral("qv.none"), QStringList{});
        ini.setValue(QStringLiteral("qv.a key"), QStringLiteral("spaced"));
        ini.setValue(QStringLiteral("recent/files"), QStringLiteral("grouped"));
    }
    const QSettings::SettingsMap map = readIni(readFile(path));
    const QSettings::SettingsMap expected{
        {QStringLiteral("qv.on"), QStringLiteral("true")},
        {QStringLiteral("qv.room"), QStringLiteral("0.35")},
        {QStringLiteral("qv.frames"), QStringLiteral("512")},
        {QStringLiteral("qv.at"), QStringLiteral("@Keys \"88\"")},
        {QStringLiteral("qv.path"), QStringLiteral("  /home/ünï/Songs, alt; old = new ")},
        {QStringLiteral("qv.lines"), QStringLiteral("a\nb\tc\\d\x01" "e")},
        {QStringLiteral("qv.json"), QStringLiteral(R"({"usb":12})")},
        {QStringLiteral("qv.list"), QStringList{QStringLiteral("x"), QStringLiteral("y, z")}},
        {QStringLiteral("qv.none"), QVariant()},
        {QStringLiteral("qv.a key"), QStringLiteral("spaced")},
        {QStringLiteral("recent/files"), QStringLiteral("grouped")},
    };
    EXPECT_EQ(map, expected);
}

// The file as this program writes it, byte for byte, and read back.
TEST(PreferencesIni, WritesTheToolkitsIniForm)
{
    const QSettings::SettingsMap map{
        {QStringLiteral("qv.on"), true},
        {QStringLiteral("qv.room"), 0.35},
        {QStringLiteral("qv.at"), QStringLiteral("@home")},
        {QStringLiteral("qv.path"), QStringLiteral(" a,b ")},
        {QStringLiteral("qv.lines"), QStringLiteral("x\n\"y\"")},
        {QStringLiteral("qv.list"), QStringList{QStringLiteral("p"), QStringLiteral("q;r")}},
        {QStringLiteral("qv.a key"), 7},
        {QStringLiteral("recent/files"), QStringLiteral("grouped")},
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(preferences_ini::write(buffer, map));
    EXPECT_EQ(bytes, QByteArray("[General]\n"
                                "qv.a%20key=7\n"
                                "qv.at=@@home\n"
                                "qv.lines=x\\n\\\"y\\\"\n"
                                "qv.list=p, \"q;r\"\n"
                                "qv.on=true\n"
                                "qv.path=\" a,b \"\n"
                                "qv.room=0.35\n"
                                "\n"
                                "[recent]\n"
                                "files=grouped\n"));
    const QSettings::SettingsMap back = readIni(bytes);
    EXPECT_EQ(back.value(QStringLiteral("qv.at")), QStringLiteral("@home"));
    EXPECT_EQ(back.value(QStringLiteral("qv.path")), QStringLiteral(" a,b "));
    EXPECT_EQ(back.value(QStringLiteral("qv.lines")), QStringLiteral("x\n\"y\""));
    EXPECT_EQ(back.value(QStringLiteral("qv.list")), (QStringList{QStringLiteral("p"), QStringLiteral("q;r")}));
    EXPECT_EQ(back.value(QStringLiteral("qv.a key")), QStringLiteral("7"));
    EXPECT_EQ(back.value(QStringLiteral("recent/files")), QStringLiteral("grouped"));
}

// Lines the reader cannot make sense of are passed over; the rest of the file counts.
TEST(PreferencesIni, UnreadableLinesArePassedOver)
{
    const QSettings::SettingsMap map = readIni("qv.noValue\n"
                                               "=orphan\n"
                                               "; a comment\n"
                                               "qv.first=1\n"
                                               "[unterminated\n"
                                               "inside=2\n"
                                               "[General]\n"
                                               "qv.last = \"quoted\" \n"
                                               "\xff\xfe=3\n");
    EXPECT_EQ(map.value(QStringLiteral("qv.first")), QStringLiteral("1"));
    EXPECT_EQ(map.value(QStringLiteral("unterminated/inside")), QStringLiteral("2"));
    EXPECT_EQ(map.value(QStringLiteral("qv.last")), QStringLiteral("quoted"));
    EXPECT_FALSE(map.contains(QStringLiteral("qv.noValue")));
    EXPECT_EQ(map.size(), 4);  // and the key of undecodable bytes
}

// A file the toolkit's reader called broken ("qv.a" has no "=") used to leave that error in the
// store's status, and every later save reported failure although its write landed.
TEST(PreferencesStoreFile, SaveAfterABrokenFileReportsItsOwnWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    writeFile(path, "qv.a\n");
    QSettingsPreferencesStore prefs(path);
    AppSettings::Patch p;
    p.titleFontSize = 40.0;
    const AppSettings changed = AppSettings::defaults().copyWith(p);
    EXPECT_TRUE(AppSettingsStore(prefs).save(changed));
    EXPECT_TRUE(AppSettingsStore(prefs).save(AppSettings::defaults()));
    QSettingsPreferencesStore reader(path);
    EXPECT_EQ(AppSettingsStore(reader).load(), AppSettings::defaults());
}

// A write that failed once must not make the next one, which lands, report failure too.
TEST(PreferencesStoreFile, AWriteThatLandsAfterOneThatFailedReportsSuccess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.conf"));
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be: the write fails
    QSettingsPreferencesStore prefs(path);
    AppSettings::Patch p;
    p.titleFontSize = 40.0;
    EXPECT_FALSE(AppSettingsStore(prefs).save(AppSettings::defaults().copyWith(p)));
    ASSERT_TRUE(QDir().rmdir(path));
    EXPECT_TRUE(AppSettingsStore(prefs).save(AppSettings::defaults().copyWith(p)));
    QSettingsPreferencesStore reader(path);
    EXPECT_EQ(AppSettingsStore(reader).load().titleFontSize, 40.0);
}

}  // namespace

}  // namespace preferences_store_test
