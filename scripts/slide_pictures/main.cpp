// Takes the pictures of the compass help's slides from the program's own window and writes them into
// an asset folder: varnel_slide_pictures <asset folder>. scripts/slide_pictures.sh builds and runs it.

#include "compass_slide_pictures.h"

#include "base/assets.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: varnel_slide_pictures <asset folder>\n";
        return 2;
    }
    // No screen, no sound card; drawn at double density, the size the pictures are kept in.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("SDL_AUDIODRIVER", "dummy");
    // A run from a shell without a desktop session: a runtime folder of its own.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString assets = QString::fromLocal8Bit(argv[1]);
    qputenv("VARNEL_ASSET_DIR", assets.toLocal8Bit());
    QApplication app(argc, argv);
    // The window's settings and files stay apart from the user's.
    QApplication::setOrganizationName(QStringLiteral("VarnelSlidePictures"));
    QApplication::setApplicationName(QStringLiteral("VarnelSlidePictures"));
    QStandardPaths::setTestModeEnabled(true);
    QTextStream err(stderr);
    if (loadBundledFonts() == 0) {
        err << "no fonts in " << assets << "/fonts: run scripts/setup.sh\n";
        return 1;
    }

    const CompassSlidePictures pictures = takeCompassSlidePictures();
    QStringList problems = pictures.problems;
    if (problems.isEmpty())
        problems = writeCompassSlidePictures(pictures, assets);
    for (const QString& problem : problems)
        err << problem << '\n';
    if (!problems.isEmpty())
        return 1;
    QTextStream out(stdout);
    for (const CompassSlidePicture& p : pictures.pictures)
        out << assets << '/' << p.assetPath << ".png\n";
    return 0;
}
