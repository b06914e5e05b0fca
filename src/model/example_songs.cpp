/*
 * Lists the bundled example songs and loads one from the program's Qt resources: the resources are
 * registered first, then the asset is read whole and decoded into a Song.
 */
#include "model/example_songs.h"

#include <QFile>

#include <stdexcept>

const std::vector<ExampleSong>& exampleSongs()
{
    static const std::vector<ExampleSong> songs{
        {QStringLiteral("Amazing Grace"), QStringLiteral("assets/examples/amazing_grace.vrn")},
        {QStringLiteral("Drunken Sailor"), QStringLiteral("assets/examples/drunken_sailor.vrn")},
        {QStringLiteral("Hava Nagila"), QStringLiteral("assets/examples/hava_nagila.vrn")},
        {QStringLiteral("When the Saints Go Marching In"), QStringLiteral("assets/examples/when_the_saints.vrn")},
    };
    return songs;
}

// The resources live in a static library: their registration must be pulled in by hand, and from
// the global namespace.
static bool registerExampleResources()
{
    Q_INIT_RESOURCE(examples);
    return true;
}

static void ensureExampleResources()
{
    // The static initializer runs the registration once, on the first call, and later calls pass
    // straight through.
    static const bool registered = registerExampleResources();
    Q_UNUSED(registered);
}

Song loadExampleSong(const ExampleSong& example)
{
    ensureExampleResources();
    // The prefix addresses the resource system, as in ":/assets/examples/amazing_grace.vrn".
    QFile file(QStringLiteral(":/") + example.assetPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("example song not found: " + example.assetPath.toStdString());
    }
    return VrnFile::decodeUtf8(file.readAll());
}
