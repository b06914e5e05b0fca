#include "base/assets.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

#include <fontconfig/fontconfig.h>

#include <atomic>

// Where an install puts the assets below its prefix; the build names it from its data folder.
#ifndef VARNEL_ASSETS_BELOW_PREFIX
#define VARNEL_ASSETS_BELOW_PREFIX "share/varnel-pro/assets"
#endif

QString assetDirNear(const QString& programDir)
{
    if (programDir.isEmpty())
        return {};
    QDir dir(programDir);
    for (int up = 0; up < 4; ++up) {
        for (const QString& candidate : {QStringLiteral("assets"), QStringLiteral(VARNEL_ASSETS_BELOW_PREFIX)})
            if (QFileInfo(dir.filePath(candidate)).isDir())
                return QDir::cleanPath(dir.absoluteFilePath(candidate));
        if (!dir.cdUp())
            break;
    }
    return {};
}

namespace {
QString assetDirOfProgramIn(const QString& programDir)
{
    const QString env = qEnvironmentVariable("VARNEL_ASSET_DIR");
    if (!env.isEmpty() && QFileInfo(env).isDir())
        return QDir(env).absolutePath();
    return assetDirNear(programDir);
}
}  // namespace

QString assetDir()
{
    return assetDirOfProgramIn(QCoreApplication::applicationDirPath());
}

QString assetFilePath(const QString& assetPath)
{
    const QString base = assetDir();
    if (base.isEmpty())
        return {};
    QString relative = assetPath;
    if (relative.startsWith(QLatin1String("assets/")))
        relative.remove(0, 7);
    return QDir(base).filePath(relative);
}

std::optional<QString> readTextAsset(const QString& assetPath)
{
    const QString path = assetFilePath(assetPath);
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

namespace {

// The faces of the first frame, by file name without its extension: the ones the window measures its
// text with while it is built beneath the splash. The interface face keeps its italics (section
// labels and jump texts are laid out in them), Bravura Text draws the tool bars' symbols and Petaluma
// Script the wordmark and the handwritten chords. The notes' own faces (Bravura, Petaluma, Sebastian)
// are read only when the sheet paints, which the splash's first frame never lets it do: they come with
// the others, Bravura alone being a fifth of the registering time.
bool shownInFirstFrame(const QString& baseName)
{
    static const QStringList kFaces{
        QStringLiteral("IBMPlexSans-Regular"),  QStringLiteral("IBMPlexSans-Italic"),
        QStringLiteral("IBMPlexSans-Medium"),   QStringLiteral("IBMPlexSans-MediumItalic"),
        QStringLiteral("IBMPlexSans-SemiBold"), QStringLiteral("IBMPlexSans-SemiBoldItalic"),
        QStringLiteral("IBMPlexSans-Bold"),     QStringLiteral("IBMPlexSans-BoldItalic"),
        QStringLiteral("IBMPlexMono-Regular"),  QStringLiteral("bravuratext"),
        QStringLiteral("petalumascript"),
    };
    return kFaces.contains(baseName, Qt::CaseInsensitive);
}

// Registers the faces of `which` among the folder's files with the application; returns how many.
int registerFaces(const QDir& fonts, const QStringList& files, BundledFonts which)
{
    int loaded = 0;
    for (const QString& f : files) {
        const QFileInfo file(fonts.filePath(f));
        const QString name = file.completeBaseName();
        // A face setup has unpacked is loaded from its unpacked file.
        if (file.suffix() == QLatin1String("woff") &&
            (fonts.exists(name + QStringLiteral(".ttf")) || fonts.exists(name + QStringLiteral(".otf"))))
            continue;
        if (which != BundledFonts::all && shownInFirstFrame(name) != (which == BundledFonts::firstFrame))
            continue;
        if (QFontDatabase::addApplicationFont(file.filePath()) >= 0)
            ++loaded;
        else
            qWarning().noquote() << "[Assets] could not load font" << f;
    }
    return loaded;
}

// Set once the bundled folder is part of fontconfig's own font list, read from its cache.
std::atomic<bool> bundledFolderInFontList{false};

// The bundled font folder, when it can be handed to fontconfig whole: a folder that still holds a
// packed (WOFF) face beside its unpacked file would list that face twice.
QByteArray wholeBundledFontFolder(const QString& assets)
{
    if (assets.isEmpty())
        return {};
    const QDir fonts(QDir(assets).filePath(QStringLiteral("fonts")));
    if (!fonts.exists() || !fonts.entryList({QStringLiteral("*.woff")}, QDir::Files).isEmpty())
        return {};
    return QFile::encodeName(fonts.absolutePath());
}

}  // namespace

void prepareFontLibrary()
{
    // The application object, which knows the program's folder, does not exist yet.
    const QFileInfo program(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    const QByteArray folder =
        wholeBundledFontFolder(assetDirOfProgramIn(program.exists() ? program.absolutePath() : QString()));
    FcConfig* config = FcInitLoadConfig();
    if (!config) {
        FcInit();
        return;
    }
    // With the folder's cache written by an earlier start, fontconfig lists the bundled faces with
    // the system's, from that cache, and no face file is read at start. Without one, the faces are
    // loaded one by one (loadBundledFonts) and the cache is written for the next start
    // (cacheBundledFonts).
    bool withFolder = false;
    if (!folder.isEmpty()) {
        if (FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.constData()), config, nullptr)) {
            FcDirCacheUnload(cache);
            const QByteArray xml = "<fontconfig><dir>" + QString::fromLocal8Bit(folder).toHtmlEscaped().toUtf8() +
                                   "</dir></fontconfig>";
            withFolder =
                FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()), FcFalse);
        }
    }
    if (!FcConfigBuildFonts(config) || !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        FcInit();
        return;
    }
    // The current configuration holds its own reference now.
    FcConfigDestroy(config);
    bundledFolderInFontList = withFolder;
}

void cacheBundledFonts()
{
    if (bundledFolderInFontList)
        return;
    const QByteArray folder = wholeBundledFontFolder(assetDir());
    if (folder.isEmpty())
        return;
    // Reads every face of the folder and writes fontconfig's cache of it, unless a valid one exists.
    if (FcCache* cache = FcDirCacheRead(reinterpret_cast<const FcChar8*>(folder.constData()), FcFalse, nullptr))
        FcDirCacheUnload(cache);
}

int loadBundledFonts(BundledFonts which)
{
    const QString base = assetDir();
    if (base.isEmpty()) {
        qWarning().noquote() << "[Assets] no asset folder found; using system fonts";
        return 0;
    }
    const QDir fonts(QDir(base).filePath(QStringLiteral("fonts")));
    const QStringList files =
        fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf"), QStringLiteral("*.woff")}, QDir::Files);
    if (files.isEmpty())
        qWarning().noquote() << "[Assets] no fonts in" << fonts.absolutePath();
    // Listed by fontconfig with the system's fonts (prepareFontLibrary), every face is there already.
    const bool listed = bundledFolderInFontList;
    if (listed && which == BundledFonts::rest)
        return 0;
    const int loaded = listed ? int(files.size()) : registerFaces(fonts, files, which);
    if (which == BundledFonts::rest)
        return loaded;
    // The program names some fonts by their PostScript-style names; the files carry spaced family
    // names. The formal chord font has no free source: Edwin, a Century Schoolbook drawn for the
    // texts of engraved music (with its own flat, natural and sharp), stands in for it, so the formal
    // print looks engraved where the handwritten one looks written.
    QFont::insertSubstitution(QStringLiteral("BravuraText"), QStringLiteral("Bravura Text"));
    QFont::insertSubstitution(QStringLiteral("PetalumaScript"), QStringLiteral("Petaluma Script"));
    QFont::insertSubstitution(QStringLiteral("Norfolk PlainChords Std"), QStringLiteral("Edwin"));
    return loaded;
}
