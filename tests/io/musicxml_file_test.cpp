#include "io/musicxml_file.h"

#include "io/file_error.h"
#include "io/musicxml_error.h"
#include "io/mxl_archive.h"
#include "io_test_support.h"
#include "musicxml_test_support.h"
#include "support/qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

namespace musicxml_file_test {

namespace {

using musicxml_test::containerXml;
using musicxml_test::zipOf;

const QByteArray kScore = "<score-partwise version=\"4.0\"><part id=\"P1\"/></score-partwise>";

QString formatErrorOf(const QByteArray& archive)
{
    try {
        mxlEntpacken(archive);
    } catch (const MusicXmlFormatError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Writes a 32-bit little-endian number into the bytes at the offset.
void putU32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The archive with every entry's uncompressed size, in its local header and in the central
// directory, replaced by the given number: an archive that lies about what it holds.
QByteArray withDeclaredSize(QByteArray zip, std::uint32_t size)
{
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        putU32(zip, at + 22, size);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        putU32(zip, at + 24, size);
    return zip;
}

// An archive of n empty folder entries, written out byte by byte (libzip takes minutes for thousands).
QByteArray folderEntries(int n)
{
    const auto u16 = [](QByteArray& b, int v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto u32 = [&u16](QByteArray& b, std::uint32_t v) {
        u16(b, static_cast<int>(v & 0xFFFF));
        u16(b, static_cast<int>(v >> 16));
    };
    QByteArray local;
    QByteArray central;
    for (int i = 0; i < n; ++i) {
        const QByteArray name = "d" + QByteArray::number(i) + "/";
        const auto offset = static_cast<std::uint32_t>(local.size());
        local.append("PK\x03\x04");
        u16(local, 20);
        for (int k = 0; k < 4; ++k)
            u16(local, 0);  // flags, method, time, date
        u32(local, 0);      // crc
        u32(local, 0);      // sizes
        u32(local, 0);
        u16(local, static_cast<int>(name.size()));
        u16(local, 0);
        local.append(name);
        central.append("PK\x01\x02");
        u16(central, 20);
        u16(central, 20);
        for (int k = 0; k < 4; ++k)
            u16(central, 0);
        u32(central, 0);
        u32(central, 0);
        u32(central, 0);
        u16(central, static_cast<int>(name.size()));
        for (int k = 0; k < 4; ++k)
            u16(central, 0);  // extra, comment, disk, internal attributes
        u32(central, 0);      // external attributes
        u32(central, offset);
        central.append(name);
    }
    QByteArray zip = local + central;
    zip.append("PK\x05\x06");
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, n);
    u16(zip, n);
    u32(zip, static_cast<std::uint32_t>(central.size()));
    u32(zip, static_cast<std::uint32_t>(local.size()));
    u16(zip, 0);
    return zip;
}

}  // namespace

TEST(MusicXmlFile, OnlyTheEndingDecidesTheKind)
{
    const std::pair<const char*, bool> rows[] = {{"Song.MXL", true},        {"a/b/song.mxl", true},
                                                 {"song.musicxml", false},  {"song.XML", false},
                                                 {"song.txt", false},       {"song.mxl.xml", false}};
    for (const auto& [path, mxl] : rows)
        EXPECT_EQ(istMxl(QString::fromLatin1(path)), mxl) << path;
}

TEST(MusicXmlFile, ReadingPlainFilesAndArchivesFromDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("Song.XML"));
    const QByteArray withBom = "\xEF\xBB\xBF" + kScore;
    io_test::writeFile(plain, withBom);
    // A plain file comes back unchanged, its byte-order mark included (the parser copes).
    EXPECT_EQ(musicXmlTextLesen(plain), withBom);

    const QString archive = dir.filePath(QStringLiteral("Song.MXL"));
    io_test::writeFile(archive, zipOf({{"META-INF/container.xml", containerXml({QStringLiteral("s.xml")})},
                                       {"s.xml", kScore}}));
    EXPECT_EQ(musicXmlTextLesen(archive), kScore);

    const QString latin1 = dir.filePath(QStringLiteral("latin.musicxml"));
    io_test::writeFile(latin1, "<score-partwise><work-title>Caf\xE9</work-title></score-partwise>");
    try {
        musicXmlTextLesen(latin1);
        FAIL() << "a plain file that is not UTF-8 was read";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File is not UTF-8 text"));
    }
    try {
        musicXmlTextLesen(dir.filePath(QStringLiteral("missing.musicxml")));
        FAIL() << "a missing file was read";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file"));
    }
    try {
        musicXmlTextLesen(dir.path());
        FAIL() << "a folder was read";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Path is a folder, not a file"));
    }
    // A file that tells no size, as those of /proc, is read whole all the same.
    QFile told(QStringLiteral("/proc/version"));
    if (told.open(QIODevice::ReadOnly) && told.size() == 0) {
        const QByteArray whole = told.readAll();
        ASSERT_FALSE(whole.isEmpty());
        EXPECT_EQ(musicXmlTextLesen(told.fileName()), whole);
    }
    // A file past the cap is refused before it is read whole.
    const QString huge = dir.filePath(QStringLiteral("huge.musicxml"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxMusicXmlFileBytes + 1));
    }
    try {
        musicXmlTextLesen(huge);
        FAIL() << "a file past the cap was read";
    } catch (const FileSystemError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("File is larger than 64 MiB"));
    }
}

TEST(MusicXmlFile, TheScoreEntryIsFoundByContainerOrByScan)
{
    EXPECT_EQ(mxlEntpacken(zipOf({{"META-INF/x.xml", "meta"}, {"Score/part.MusicXML", kScore}, {"b.xml", "other"}})),
              kScore);
    EXPECT_EQ(mxlEntpacken(zipOf({{"META-INF/container.xml", containerXml({QString(), QStringLiteral("score.xml")})},
                                  {"first.xml", "first"},
                                  {"score.xml", kScore}})),
              kScore);
    EXPECT_EQ(mxlEntpacken(zipOf({{"META-INF/container.xml", "<container><rootfiles>"}, {"folder/", {}}, {"x.musicxml", kScore}})),
              kScore);
    EXPECT_EQ(formatErrorOf(zipOf({{"META-INF/container.xml", containerXml({QStringLiteral("gone.xml")})}, {"s.xml", kScore}})),
              QStringLiteral("„gone.xml\" fehlt in der .mxl"));
    EXPECT_EQ(formatErrorOf(zipOf({{"META-INF/container.xml", containerXml({QStringLiteral("dir/")})}, {"dir/", {}}})),
              QStringLiteral("„dir/\" fehlt in der .mxl"));
    EXPECT_EQ(formatErrorOf(zipOf({{"readme.txt", "hi"}, {"META-INF/a.xml", "x"}})),
              QStringLiteral("keine MusicXML-Partitur in der .mxl gefunden"));
}

TEST(MusicXmlFile, ScoreTextMustBeUtf8)
{
    EXPECT_EQ(mxlEntpacken(zipOf({{"s.xml", "\xEF\xBB\xBF" + kScore}})), kScore);
    QByteArray utf16("\xFF\xFE", 2);
    for (const char c : kScore) {
        utf16.append(c);
        utf16.append('\0');
    }
    EXPECT_EQ(formatErrorOf(zipOf({{"s.xml", utf16}})), QStringLiteral("Partitur in der .mxl ist nicht UTF-8"));
    EXPECT_EQ(formatErrorOf(zipOf({{"META-INF/container.xml", "\xC3\x28"}, {"s.xml", kScore}})),
              QStringLiteral("Partitur in der .mxl ist nicht UTF-8"));
    const std::pair<QByteArray, bool> rows[] = {
        {"plain ascii", true},
        {"\xC3\xA9", true},                 // é
        {"\xE2\x80\x9E", true},             // „
        {"\xF0\x9F\x8E\xB5", true},         // a note symbol outside the BMP
        {"\xC0\xAF", false},                // overlong "/"
        {"\xED\xA0\x80", false},            // a surrogate
        {"\xF4\x90\x80\x80", false},        // past U+10FFFF
        {"\xE2\x80", false},                // cut short
        {"\x80", false},                    // a lone continuation byte
        // Long runs of ASCII before, across and after an eight-byte step
        {"<note>12\xC3\xA9", true},
        {"<note>1\xE2\x80\x9E<step>", true},
        {"<score-partwise><\xC3\x28", false},
        {"<score-partwise>\x80", false},
        {"<score-partwise><part>\xE2\x80", false},
        {"<score-partwise><part><measure>\xED\xA0\x80</measure>", false},
    };
    for (const auto& [bytes, ok] : rows)
        EXPECT_EQ(isStrictUtf8(bytes), ok) << bytes.toHex().toStdString();
}

TEST(MusicXmlFile, HostileArchivesAreRefusedWithAMessage)
{
    EXPECT_TRUE(formatErrorOf(kScore).startsWith(QStringLiteral("keine gültige .mxl-Datei (ZIP nicht lesbar: ")));
    const QByteArray good = zipOf({{"s.xml", kScore}});
    EXPECT_TRUE(formatErrorOf(good.left(good.size() / 2)).startsWith(QStringLiteral("keine gültige .mxl-Datei")));

    EXPECT_EQ(formatErrorOf(zipOf({{"../evil.xml", kScore}})), QStringLiteral("„../evil.xml\" liegt außerhalb der .mxl"));
    EXPECT_EQ(formatErrorOf(zipOf({{"s.xml", kScore}, {"a/../../x", "x"}})),
              QStringLiteral("„a/../../x\" liegt außerhalb der .mxl"));
    EXPECT_EQ(formatErrorOf(zipOf({{"/etc/s.xml", kScore}})), QStringLiteral("„/etc/s.xml\" liegt außerhalb der .mxl"));

    // An entry that declares a gigabyte is not inflated at all.
    const QString declared = formatErrorOf(withDeclaredSize(zipOf({{"s.xml", kScore}}), 1u << 30));
    EXPECT_TRUE(declared == QStringLiteral("„s.xml\" ist größer als 64 MiB") ||
                declared.startsWith(QStringLiteral("keine gültige .mxl-Datei")))
        << declared.toStdString();

    // Entries that claim fewer bytes than they inflate to: the bytes that come out count, and no more
    // than the claim is inflated, far below the cap as well as beyond it.
    for (const qint64 real : {qint64{1} << 20, MxlArchive::kMaxEntryBytes + 4096}) {
        SCOPED_TRACE(real);
        const QByteArray bomb = withDeclaredSize(zipOf({{"s.xml", QByteArray(real, ' ')}}), 1000);
        ASSERT_LT(bomb.size(), 1 << 20);  // deflated, a zip bomb is small
        EXPECT_EQ(formatErrorOf(bomb), QStringLiteral("„s.xml\" ist größer, als die .mxl angibt"));
    }
    // A claim that is true to the byte is no lie.
    const QByteArray exact = QByteArray(1000, ' ');
    EXPECT_EQ(mxlEntpacken(withDeclaredSize(zipOf({{"s.xml", exact}}), 1000)), exact);

    // The cap on entries, at its edge: an archive of exactly the cap opens (and holds no score).
    EXPECT_EQ(formatErrorOf(folderEntries(MxlArchive::kMaxEntries)),
              QStringLiteral("keine MusicXML-Partitur in der .mxl gefunden"));
    EXPECT_EQ(formatErrorOf(folderEntries(MxlArchive::kMaxEntries + 1)),
              QStringLiteral("keine gültige .mxl-Datei (ZIP nicht lesbar: mehr als 10000 Einträge)"));
}

TEST(MusicXmlFile, EncryptedEntriesAreRefused)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_source_keep(buffer);
    zip_source_t* data = zip_source_buffer(archive, kScore.constData(), static_cast<zip_uint64_t>(kScore.size()), 0);
    const zip_int64_t index = zip_file_add(archive, "s.xml", data, 0);
    if (zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "secret") != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        GTEST_SKIP() << "this libzip cannot write encrypted entries";
    }
    zip_close(archive);
    QByteArray bytes;
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(static_cast<qsizetype>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(bytes.size()));
    zip_source_close(buffer);
    zip_source_free(buffer);
    EXPECT_EQ(formatErrorOf(bytes), QStringLiteral("„s.xml\" ist verschlüsselt"));
}

}  // namespace musicxml_file_test
