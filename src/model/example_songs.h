#pragma once

#include "model/song.h"
#include "model/vrn_file.h"

#include <QString>

#include <vector>

// One of the example songs shipped with the program.
struct ExampleSong {
    QString title;
    QString assetPath;  // e.g. "assets/examples/amazing_grace.vrn"
};

// In menu order.
const std::vector<ExampleSong>& exampleSongs();

// Reads and decodes the example's asset; its editor state is not used. Throws VrnDecodeError when the
// asset cannot be decoded and std::runtime_error when it cannot be read.
Song loadExampleSong(const ExampleSong& example);
