#include "base/assets.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace assets_test {

// The setup step installs the fonts; the program must find and register them from a build tree.
TEST(Assets, BundledFontsRegisterUnderTheirFamilies)
{
    ASSERT_FALSE(assetDir().isEmpty());
    SKIP_WITHOUT_BUNDLED_FONTS();
    EXPECT_GT(loadBundledFonts(), 0);
    const QStringList families = QFontDatabase::families();
    for (const char* family : {"Bravura", "Bravura Text", "Petaluma", "Petaluma Script", "Sebastian", "IBM Plex Sans",
                               "IBM Plex Mono", "IBM Plex Serif"})
        EXPECT_TRUE(families.contains(QString::fromLatin1(family))) << family;
    // The names the program asks for resolve to the installed faces.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("BravuraText"))).family(), QStringLiteral("Bravura Text"));
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("PetalumaScript"))).family(), QStringLiteral("Petaluma Script"));
}

// The program loads the faces the window measures while it is built beneath the splash before it
// makes the window, the others after the first frame: the interface's face in its weights and
// italics, the status bar's, the tool bars' symbol face and the handwritten script first; the notes'
// faces, read only when the sheet paints, IBM Plex Serif and Plex Sans's light weights later.
TEST(Assets, TheFirstFramesFacesComeFirstAndTheOthersLater)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    QFontDatabase::removeAllApplicationFonts();
    EXPECT_GT(loadBundledFonts(BundledFonts::firstFrame), 0);
    const QStringList first = QFontDatabase::families();
    for (const char* family : {"Bravura Text", "Petaluma Script", "IBM Plex Sans", "IBM Plex Mono"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(family))) << family;
    for (const char* family : {"Bravura", "Petaluma", "Sebastian", "IBM Plex Serif"})
        EXPECT_FALSE(first.contains(QString::fromLatin1(family))) << family;
    const QStringList sansStyles = QFontDatabase::styles(QStringLiteral("IBM Plex Sans"));
    for (const char* style : {"Regular", "Medium", "SemiBold", "Bold", "Italic", "SemiBold Italic", "Bold Italic"})
        EXPECT_TRUE(sansStyles.contains(QString::fromLatin1(style))) << style;
    EXPECT_FALSE(sansStyles.contains(QStringLiteral("Light")));
    EXPECT_GT(loadBundledFonts(BundledFonts::rest), 0);
    for (const char* family : {"Bravura", "Petaluma", "Sebastian", "IBM Plex Serif"})
        EXPECT_TRUE(QFontDatabase::families().contains(QString::fromLatin1(family))) << family;
    EXPECT_TRUE(QFontDatabase::styles(QStringLiteral("IBM Plex Sans")).contains(QStringLiteral("Light")));
}

// A face setup has unpacked is loaded from its unpacked file; the packed one left beside it is not
// read at all.
TEST(Assets, AnUnpackedFaceIsLoadedInsteadOfItsPackedFile)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    const QString regular = QDir(assetDir()).filePath(QStringLiteral("fonts/IBMPlexSans-Regular.ttf"));
    if (!QFile::exists(regular))
        GTEST_SKIP() << "the fonts are not unpacked: run scripts/setup.sh";
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("fonts")));
    ASSERT_TRUE(QFile::copy(regular, folder.filePath(QStringLiteral("fonts/IBMPlexSans-Regular.ttf"))));
    QFile packed(folder.filePath(QStringLiteral("fonts/IBMPlexSans-Regular.woff")));
    ASSERT_TRUE(packed.open(QIODevice::WriteOnly));
    packed.write("not a font");
    packed.close();
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    qputenv("VARNEL_ASSET_DIR", folder.path().toUtf8());
    const int loaded = loadBundledFonts();
    qunsetenv("VARNEL_ASSET_DIR");
    qInstallMessageHandler(previous);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(warnings, QStringList());
}

// The program finds its assets from its own folder: a build tree's "assets" up to three folders
// above it, or an install's <prefix>/share/varnel-pro/assets beside <prefix>/bin.
TEST(Assets, FoundFromTheProgramsFolderInABuildTreeAndInAnInstall)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir r(root.path());
    const auto dir = [&r](const QString& path) {
        EXPECT_TRUE(r.mkpath(path)) << path.toStdString();
        return r.absoluteFilePath(path);
    };
    struct Case {
        const char* name;
        QString program;
        QString assets;
    };
    const Case cases[] = {
        {"installed", dir("prefix/bin"), dir("prefix/share/varnel-pro/assets")},
        {"build tree", dir("repo/build/test"), dir("repo/assets")},
        {"beside the program", dir("portable"), dir("portable/assets")},
        {"four folders up is too far", dir("far/a/b/c/d"), QString()},
        {"nothing", dir("lonely/bin"), QString()},
    };
    dir("far/assets");
    QFile plain(r.absoluteFilePath("lonely/assets"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly)) << "a file called assets is no asset folder";
    plain.close();
    for (const Case& c : cases)
        EXPECT_EQ(assetDirNear(c.program), c.assets) << c.name;
}

// Fontconfig's list of the faces it knows, as the families of the faces from files below a folder.
QStringList fontconfigFamiliesBelow(const QString& folder)
{
    QStringList families;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, all, wanted);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch &&
            QFile::decodeName(reinterpret_cast<const char*>(file)).startsWith(folder))
            families << QString::fromUtf8(reinterpret_cast<const char*>(family));
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(all);
    return families;
}

// A start without fontconfig's cache of the bundled folder loads the faces one by one and writes the
// cache once the window is up; the next start finds the whole folder in fontconfig's own list, read
// from that cache. A folder that still holds a packed face beside its unpacked one is never handed
// over whole: its face would be listed twice.
TEST(Assets, TheBundledFolderIsListedWholeFromTheCacheAnEarlierStartWrote)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    const QString script = QDir(assetDir()).filePath(QStringLiteral("fonts/petalumascript.otf"));
    if (!QFile::exists(script))
        GTEST_SKIP() << "the fonts are not installed: run scripts/setup.sh";
    FcConfig* before = FcConfigReference(nullptr);
    struct Case {
        const char* name;
        bool packedBeside;
        QStringList listedAfterTheSecondStart;
    };
    const Case cases[] = {
        {"unpacked faces", false, {QStringLiteral("Petaluma Script")}},
        {"a packed face beside its unpacked file", true, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("fonts")));
        const QString fonts = QDir(folder.path()).absoluteFilePath(QStringLiteral("fonts"));
        ASSERT_TRUE(QFile::copy(script, fonts + QStringLiteral("/petalumascript.otf")));
        if (c.packedBeside)
            ASSERT_TRUE(QFile::copy(script, fonts + QStringLiteral("/petalumascript.woff")));
        qputenv("VARNEL_ASSET_DIR", folder.path().toUtf8());

        prepareFontLibrary();
        EXPECT_EQ(fontconfigFamiliesBelow(fonts), QStringList()) << c.name << ": no cache yet";
        cacheBundledFonts();
        prepareFontLibrary();
        EXPECT_EQ(fontconfigFamiliesBelow(fonts), c.listedAfterTheSecondStart) << c.name;

        qunsetenv("VARNEL_ASSET_DIR");
        FcDirCacheUnlink(reinterpret_cast<const FcChar8*>(QFile::encodeName(fonts).constData()), nullptr);
        FcConfigSetCurrent(before);
    }
    FcConfigDestroy(before);
}

}  // namespace assets_test
