#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

#include <optional>

class QPainter;

// How a chord block's box looks on screen: its fill (a gradient over the box, or one colour), its
// 1 px border and, while selected, a 1.5 px border inside it.
struct ChordBoxLook {
    QRectF box;  // sheet coordinates, the border's middle
    bool openLeft = false;
    bool openRight = false;
    std::optional<QLinearGradient> gradient;
    QColor fill;
    QColor border;
    std::optional<QColor> innerBorder;

    friend bool operator==(const ChordBoxLook&, const ChordBoxLook&) = default;
};

// Paints the box. Its fill (an antialiased clip of its outline with the gradient filled through it)
// costs far more than the pixels it touches, and a bar that changed paints all its boxes again: so
// on a raster device the outline's coverage is painted once into an image for each shape, scale
// and place within a device pixel, and the fill is laid over the target from there, each pixel
// the coverage times the colour the engine gives the gradient in that device row. Laid over the
// target once, as the fill itself is, it leaves the very pixels the fill leaves, whatever lies
// beneath. The images hold the box's two ends and a strip of its middle, whose columns are all
// alike: boxes that differ by whole pixels in width share them. The borders (half the cost of a box)
// are kept as images too, painted once in their colours over nothing for each shape, scale, place
// and colour, and laid over the target: the engine lays a thin border's antialiased pixels in other
// steps, so those may come out a few of 255 apart in a channel, as they do between a border painted
// under a clip rectangle and one painted without.
//
// Anywhere the images could not give the same pixels (another paint engine or target format, a
// transform that rotates, a clip that cuts the box or not on whole device pixels, another
// composition mode or opacity), the fill is painted straight too.
void paintChordBox(QPainter& p, const ChordBoxLook& look);

// The same, always painted straight: what the images must reproduce.
void paintChordBoxStraight(QPainter& p, const ChordBoxLook& look);

// How many fills, and how many boxes' borders, this thread has laid from images.
long long chordBoxFillsLaid();
long long chordBoxBordersLaid();
