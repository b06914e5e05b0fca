#pragma once

// The songs the print tests export: the example songs as the program opens them, and a long lead
// sheet whose pages end beside section labels, segno and coda, raised diminished signs, volta
// brackets, two verses of lyrics, triplets and a free text below its last line
// (tests/data/print/foot_of_pages.vrn, in display mode B as its file says).

#include "model/example_songs.h"
#include "model/vrn_file.h"
#include "settings/app_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace print_songs {

struct PrintSong {
    std::string name;
    std::shared_ptr<const Song> song;
    AppSettings settings;
};

inline AppSettings englishSettings()
{
    AppSettings settings = AppSettings::defaults();
    settings.language = AppLanguage::en;
    return settings;
}

// A song file with the display settings it carries, as the program opens it.
inline PrintSong songFileAt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("song file missing: " + path.toStdString());
    const VrnDocument document = VrnFile::decodeDocumentUtf8(file.readAll());
    AppSettings settings = englishSettings();
    if (const auto& state = document.editorState) {
        if (state->globalModus)
            settings.globalModus = songModusFromName(*state->globalModus).value_or(settings.globalModus);
        settings.showNotationInModeA = state->showNotationInModeA.value_or(settings.showNotationInModeA);
        settings.showNotationInModeB = state->showNotationInModeB.value_or(settings.showNotationInModeB);
        settings.slashesActive = state->slashesActive.value_or(settings.slashesActive);
    }
    return PrintSong{QFileInfo(path).baseName().toStdString(), std::make_shared<const Song>(document.song),
                     settings};
}

// A song file of the tests' data folder.
inline PrintSong songFile(const QString& relative)
{
    return songFileAt(QDir(qEnvironmentVariable("VARNEL_TEST_DATA_DIR")).filePath(relative));
}

// The example songs opened from their files, which show them in display mode B.
inline std::vector<PrintSong> exampleFiles()
{
    std::vector<PrintSong> songs;
    for (const ExampleSong& example : exampleSongs()) {
        PrintSong song = songFileAt(QStringLiteral(":/") + example.assetPath);
        song.name += " (file)";
        songs.push_back(std::move(song));
    }
    return songs;
}

// The songs in both row densities of print, named with theirs.
inline std::vector<PrintSong> inBothDensities(const std::vector<PrintSong>& songs)
{
    std::vector<PrintSong> out;
    for (const auto& [density, name] :
         {std::pair{PrintRowDensity::expanded, "expanded"}, std::pair{PrintRowDensity::compact, "compact"}})
        for (PrintSong song : songs) {
            song.name += std::string(", ") + name;
            song.settings.printRowDensity = density;
            out.push_back(std::move(song));
        }
    return out;
}

inline std::vector<PrintSong> printSongs()
{
    std::vector<PrintSong> songs;
    for (const ExampleSong& example : exampleSongs())
        songs.push_back(PrintSong{QFileInfo(example.assetPath).baseName().toStdString(),
                                  std::make_shared<const Song>(loadExampleSong(example)), englishSettings()});
    songs.push_back(songFile(QStringLiteral("print/foot_of_pages.vrn")));
    return songs;
}

}  // namespace print_songs
