#pragma once

// The pictures of the compass help's slides 2 to 11, taken from the program's own window: the real
// main window, offscreen, with a song in display mode B, driven through the keys and the pointer as a
// user drives it into what each slide explains. The pictures hold no words (the slides' paths are
// the same in every language): the regions they show hold notes, chords and the compass's marks
// only. scripts/slide_pictures.sh writes them into the assets.

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

struct CompassSlidePicture {
    int slide = 0;     // 1-based, as the slideshow counts
    QString assetPath; // the slide's image path without extension, "images/k-help-slide_<n>"
    QImage image;      // pictureSize, opaque
};

struct CompassSlidePictures {
    std::vector<CompassSlidePicture> pictures;
    // What went differently from the plan (a key that did not do what the slide says, …): a picture
    // taken then would show something else than its slide explains.
    QStringList problems;
};

namespace compass_slide_pictures {

// Twice the slide's 200 × 150 box, so that a screen of double density shows them sharp.
inline constexpr int kWidth = 400;
inline constexpr int kHeight = 300;

} // namespace compass_slide_pictures

// Needs the application object (offscreen, with the bundled fonts loaded). Makes and closes a window
// of its own; its settings are not saved.
CompassSlidePictures takeCompassSlidePictures();

// Writes each picture as "<assets>/<assetPath>.png"; the files that could not be written are added to
// the problems.
QStringList writeCompassSlidePictures(const CompassSlidePictures& pictures, const QString& assetFolder);
