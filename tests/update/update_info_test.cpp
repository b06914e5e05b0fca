/*
 * Pins down what UpdateInfo accepts from the update server: the manifest as raw bytes, the
 * installer address in it and the file name derived from that address. Tables pair an input with
 * the exact result, with refusals beside the accepted cases they resemble. The rules build on each
 * other: parse also refuses a manifest whose address is on another host or not https, so the
 * address table matters for manifests too. The functions are called directly on constants, with no
 * network and no shared state besides kSite.
 */
#include "update/update_info.h"

#include "support/qstring_printer.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace update_info_test {

// Port -1 stands for an address without a port, as in QUrl; manifestUrl then leaves the port out.
const UpdateSite kSite{QStringLiteral("dl.varnel.test"), -1, QStringLiteral("Varnel Test"),
                       QUrl(QStringLiteral("https://dl.varnel.test/"))};

TEST(UpdateInfo, LabelAndFileVersionJoinVersionAndBuild)
{
    UpdateInfo info;
    info.version = QStringLiteral("2.0.9");
    info.build = 49;
    EXPECT_EQ(info.label(), QStringLiteral("2.0.9 (49)"));
    EXPECT_EQ(info.fileVersion(), QStringLiteral("2.0.9.49"));
    EXPECT_EQ(kSite.manifestUrl().toString(), QStringLiteral("https://dl.varnel.test/version-windows.json"));
    const UpdateSite testServer{QStringLiteral("127.0.0.1"), 8443, {}, {}};
    EXPECT_EQ(testServer.manifestUrl().toString(), QStringLiteral("https://127.0.0.1:8443/version-windows.json"));
}

// The installer address: passed once into a QUrl, which is what is downloaded.
TEST(UpdateInfo, InstallerAddressRule)
{
    struct Row {
        const char* what;
        QString text;
        // The address downloaded, or empty when refused.
        const char* normal;
        // The same for test mode; nullptr leaves this mode unchecked for the row, which is not the
        // same as a refusal.
        const char* testMode;
    };
    const char* refused = "";
    // An accepted address comes back as QUrl normalises it: scheme and host in lower case, the
    // path and its extension as written, an explicit 443 kept. Escaped backslashes stay escaped
    // and pass here; the file name rule deals with them. In the row named user info, what precedes
    // the @ is only a user name, and the host is the one after it.
    const Row rows[] = {
        {"good", QStringLiteral("https://dl.varnel.test/files/VarnelPro-2.1.0.exe"),
         "https://dl.varnel.test/files/VarnelPro-2.1.0.exe", "https://dl.varnel.test/files/VarnelPro-2.1.0.exe"},
        {"host in other case", QStringLiteral("https://DL.Varnel.TEST/a.exe"), "https://dl.varnel.test/a.exe",
         "https://dl.varnel.test/a.exe"},
        {"upper-case extension", QStringLiteral("https://dl.varnel.test/Setup.EXE"), "https://dl.varnel.test/Setup.EXE",
         "https://dl.varnel.test/Setup.EXE"},
        // The scheme is read as https and the download goes over https, never to a file of that name.
        {"upper-case scheme", QStringLiteral("HTTPS://dl.varnel.test/a.exe"), "https://dl.varnel.test/a.exe",
         "https://dl.varnel.test/a.exe"},
        {"explicit default port", QStringLiteral("https://dl.varnel.test:443/a.exe"), "https://dl.varnel.test:443/a.exe",
         "https://dl.varnel.test:443/a.exe"},
        {"query after .exe", QStringLiteral("https://dl.varnel.test/a.exe?mirror=2"),
         "https://dl.varnel.test/a.exe?mirror=2", "https://dl.varnel.test/a.exe?mirror=2"},
        {"escaped backslashes", QStringLiteral("https://dl.varnel.test/dl/..%5C..%5Cevil.exe"),
         "https://dl.varnel.test/dl/..%5C..%5Cevil.exe", "https://dl.varnel.test/dl/..%5C..%5Cevil.exe"},
        {"wrong host", QStringLiteral("https://evil.test/a.exe"), refused, refused},
        {"host as a prefix", QStringLiteral("https://dl.varnel.test.evil.test/a.exe"), refused, refused},
        // Look-alikes that end in the update host's name: only the host itself is the update site.
        {"host as a suffix after a dash", QStringLiteral("https://evil-dl.varnel.test/a.exe"), refused, refused},
        {"host as a suffix after a letter", QStringLiteral("https://xdl.varnel.test/a.exe"), refused, refused},
        {"a name below the host", QStringLiteral("https://files.dl.varnel.test/a.exe"), refused, refused},
        {"http", QStringLiteral("http://dl.varnel.test/a.exe"), refused, nullptr},
        {"user info", QStringLiteral("https://dl.varnel.test@evil.test/a.exe"), refused, refused},
        {"user info on the host", QStringLiteral("https://user@dl.varnel.test/a.exe"), refused, refused},
        {"user and password", QStringLiteral("https://user:pw@dl.varnel.test/a.exe"), refused, refused},
        {"other port", QStringLiteral("https://dl.varnel.test:8443/a.exe"), refused, refused},
        {"trailing line break", QStringLiteral("https://dl.varnel.test/a.exe\n"), refused, refused},
        {"leading blank", QStringLiteral(" https://dl.varnel.test/a.exe"), refused, refused},
        {"direction override", QStringLiteral(u"https://dl.varnel.test/a\u202Eexe.exe"), refused, refused},
        {"not an installer", QStringLiteral("https://dl.varnel.test/a.exe.zip"), refused, refused},
        {"empty", QString(), refused, refused},
        {"local path", QStringLiteral("/tmp/VarnelPro.exe"), refused, "file:///tmp/VarnelPro.exe"},
        {"local path, not an installer", QStringLiteral("/tmp/readme.txt"), refused, refused},
    };
    for (const Row& row : rows) {
        // Test mode takes a local .exe path in addition; a web address with the wrong host is
        // refused in both modes.
        for (const bool testMode : {false, true}) {
            const char* expected = testMode ? row.testMode : row.normal;
            if (!expected)
                continue;
            SCOPED_TRACE(std::string(row.what) + (testMode ? " (test mode)" : ""));
            const std::optional<QUrl> url = UpdateInfo::checkedUrl(row.text, kSite, testMode);
            if (*expected == '\0') {
                // The message dereferences url, but GoogleTest evaluates it only when the check
                // fails, that is when url holds a value.
                EXPECT_FALSE(url) << url->toString().toStdString();
            } else {
                // ASSERT leaves the test here, so the next line never reads an empty optional.
                ASSERT_TRUE(url);
                EXPECT_EQ(url->toString(QUrl::FullyEncoded), QString::fromUtf8(expected));
            }
        }
    }

    // A test site on its own port takes exactly that port.
    const UpdateSite testServer{QStringLiteral("127.0.0.1"), 8443, {}, {}};
    EXPECT_TRUE(UpdateInfo::checkedUrl(QStringLiteral("https://127.0.0.1:8443/a.exe"), testServer, false));
    // The address without a port means 443 and is refused, since the site names 8443.
    EXPECT_FALSE(UpdateInfo::checkedUrl(QStringLiteral("https://127.0.0.1/a.exe"), testServer, false));
    EXPECT_FALSE(UpdateInfo::checkedUrl(QStringLiteral("https://127.0.0.1:8444/a.exe"), testServer, false));
}

// The name is what follows the last slash or backslash of the raw text, taken only if it is a
// plain .exe name; anything else falls back to the constant name. A query is therefore not cut
// off: the text ends in a.exe?x=1, which is not plain, and is replaced.
TEST(UpdateInfo, InstallerFileNameIsAPlainNameElseTheFixedOne)
{
    const QString fixed = QStringLiteral("VarnelPro-Setup.exe");
    // 100 characters before .exe are still taken; the row that adds a b has 101 and falls back.
    const QString hundred(100, u'a');
    struct Row {
        QString urlText;
        QString expected;
    };
    // Windows reserves device names such as CON, NUL, LPT1 and COM1 whatever extension follows, so
    // the part before the first dot decides, in upper or lower case: com1.setup.exe is replaced.
    // It has to match as a whole, which is why console.exe stays.
    const Row rows[] = {
        {QStringLiteral("https://h/files/VarnelPro-2.1.0.exe"), QStringLiteral("VarnelPro-2.1.0.exe")},
        {QStringLiteral("https://h/Setup_2.EXE"), QStringLiteral("Setup_2.EXE")},
        {QStringLiteral("C:\\x\\setup_1.exe"), QStringLiteral("setup_1.exe")},
        {QStringLiteral("https://h/console.exe"), QStringLiteral("console.exe")},
        {QStringLiteral("https://h/") + hundred + QStringLiteral(".exe"), hundred + QStringLiteral(".exe")},
        {QStringLiteral("https://h/") + hundred + QStringLiteral("b.exe"), fixed},
        {QStringLiteral("https://h/a.exe?x=1"), fixed},
        {QStringLiteral("https://h/dl/..%5C..%5Cevil.exe"), fixed},
        {QStringLiteral("https://h/a b.exe"), fixed},
        {QStringLiteral("https://h/.exe"), fixed},
        {QStringLiteral(u"https://h/Ärger.exe"), fixed},
        {QStringLiteral("https://h/setup.msi"), fixed},
        {QStringLiteral("https://h/con.exe"), fixed},
        {QStringLiteral("https://h/NUL.exe"), fixed},
        {QStringLiteral("https://h/LPT1.exe"), fixed},
        {QStringLiteral("https://h/com1.setup.exe"), fixed},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UpdateInfo::installerFileName(row.urlText), row.expected) << row.urlText.toStdString();
}

// The arguments are pasted in as raw JSON, so a text has to bring its own quotes. That is what
// lets the table pass a build as a quoted text, as 50.0 or as null.
QByteArray manifest(const char* version, const char* build, const char* url)
{
    return QByteArray("{\"version\":") + version + ",\"build\":" + build + ",\"url\":" + url + "}";
}

TEST(UpdateInfo, ManifestRules)
{
    const char* good = "\"https://dl.varnel.test/VarnelPro-2.1.0.exe\"";
    struct Row {
        const char* what;
        QByteArray body;
        std::optional<int> build; // none: unusable
    };
    // The build must be written as an integer that fits 32 bits with sign: 4294967346 is 2^32 + 50
    // and would become 50 if it were cut to 32 bits, and 50.0 and 5e1 are refused although they
    // equal 50. The version is three groups of ASCII digits with nothing around them. Bad UTF-8
    // refuses the whole manifest, even in a key that is otherwise ignored.
    const Row rows[] = {
        {"good", manifest("\"2.1.0\"", "50", good), 50},
        {"other keys ignored", "{\"notes\":[1,2],\"version\":\"2.1.0\",\"url\":" + QByteArray(good) + ",\"build\":51}", 51},
        {"negative build", manifest("\"2.1.0\"", "-1", good), -1},
        {"largest build", manifest("\"2.1.0\"", "2147483647", good), 2147483647},
        {"build past the field", manifest("\"2.1.0\"", "2147483648", good), std::nullopt},
        {"build that would wrap to 50", manifest("\"2.1.0\"", "4294967346", good), std::nullopt},
        {"build below the field", manifest("\"2.1.0\"", "-2147483649", good), std::nullopt},
        {"build as text", manifest("\"2.1.0\"", "\"50\"", good), std::nullopt},
        {"build as a fraction", manifest("\"2.1.0\"", "50.0", good), std::nullopt},
        {"build with an exponent", manifest("\"2.1.0\"", "5e1", good), std::nullopt},
        {"build null", manifest("\"2.1.0\"", "null", good), std::nullopt},
        {"two groups", manifest("\"2.1\"", "50", good), std::nullopt},
        {"four groups", manifest("\"2.1.0.1\"", "50", good), std::nullopt},
        {"final line break", manifest("\"2.1.0\\n\"", "50", good), std::nullopt},
        {"leading blank", manifest("\" 2.1.0\"", "50", good), std::nullopt},
        {"letter before", manifest("\"v2.1.0\"", "50", good), std::nullopt},
        {"other digits", manifest("\"\xd9\xa2.1.0\"", "50", good), std::nullopt},
        {"version as a number", manifest("2.1", "50", good), std::nullopt},
        {"http address", manifest("\"2.1.0\"", "50", "\"http://dl.varnel.test/a.exe\""), std::nullopt},
        {"other host", manifest("\"2.1.0\"", "50", "\"https://evil.test/a.exe\""), std::nullopt},
        {"address as a number", manifest("\"2.1.0\"", "50", "7"), std::nullopt},
        {"no address", "{\"version\":\"2.1.0\",\"build\":50}", std::nullopt},
        {"no version", "{\"build\":50,\"url\":" + QByteArray(good) + "}", std::nullopt},
        {"no build", "{\"version\":\"2.1.0\",\"url\":" + QByteArray(good) + "}", std::nullopt},
        {"array", "[" + manifest("\"2.1.0\"", "50", good) + "]", std::nullopt},
        {"text", "\"2.1.0\"", std::nullopt},
        {"empty", "", std::nullopt},
        {"cut short", manifest("\"2.1.0\"", "50", good).chopped(1), std::nullopt},
        {"bad UTF-8 in a value", manifest("\"2.1.0\"", "50", "\"https://dl.varnel.test/a\xff.exe\""), std::nullopt},
        {"bad UTF-8 in an ignored key",
         "{\"n\":\"\xc3\x28\",\"version\":\"2.1.0\",\"build\":50,\"url\":" + QByteArray(good) + "}", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<UpdateInfo> info = UpdateInfo::parse(row.body, kSite, false);
        // No expected build means the manifest must be refused as a whole, so there are no fields
        // to compare.
        if (!row.build) {
            EXPECT_FALSE(info);
            continue;
        }
        ASSERT_TRUE(info);
        EXPECT_EQ(info->build, *row.build);
        EXPECT_EQ(info->version, QStringLiteral("2.1.0"));
    }

    const std::optional<UpdateInfo> info = UpdateInfo::parse(manifest("\"2.1.0\"", "50", good), kSite, false);
    ASSERT_TRUE(info);
    // The address is handed on as a QUrl, and the installer keeps its own file name instead of the
    // fallback.
    EXPECT_EQ(info->url, QUrl(QStringLiteral("https://dl.varnel.test/VarnelPro-2.1.0.exe")));
    EXPECT_EQ(info->fileName(), QStringLiteral("VarnelPro-2.1.0.exe"));
}

TEST(UpdateInfo, ManifestUpToItsCap)
{
    const QByteArray body = manifest("\"2.1.0\"", "50", "\"https://dl.varnel.test/a.exe\"");
    // Padding with blanks keeps the JSON valid, so length is the one thing that can refuse it:
    // 65536 bytes pass, 65537 do not.
    const QByteArray atCap = body + QByteArray(UpdateInfo::manifestCap - body.size(), ' ');
    // Nails the cap itself to 65536, since the line above would follow any change of manifestCap.
    ASSERT_EQ(atCap.size(), 64 * 1024);
    EXPECT_TRUE(UpdateInfo::parse(atCap, kSite, false));
    EXPECT_FALSE(UpdateInfo::parse(atCap + ' ', kSite, false));
}

TEST(UpdateInfo, LocalInstallerOnlyInTestMode)
{
    // Build 1 is accepted: parse reads the number and compares it with no installed build.
    const QByteArray body = manifest("\"2.1.0\"", "1", "\"/tmp/updates/Setup.exe\"");
    EXPECT_FALSE(UpdateInfo::parse(body, kSite, false));
    const std::optional<UpdateInfo> info = UpdateInfo::parse(body, kSite, true);
    ASSERT_TRUE(info);
    // The plain path in the manifest has become a file URL.
    EXPECT_TRUE(info->url.isLocalFile());
    EXPECT_EQ(info->url.toLocalFile(), QStringLiteral("/tmp/updates/Setup.exe"));
    EXPECT_EQ(info->fileName(), QStringLiteral("Setup.exe"));
}

} // namespace update_info_test
