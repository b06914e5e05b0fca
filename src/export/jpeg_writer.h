#pragma once

#include <QByteArray>
#include <QImage>

class QThreadPool;

// Baseline JPEG files straight from an image's pixels, through libjpeg without Qt's image writer,
// which copies and converts every row before encoding. A page picture is encoded in bands of
// pixel rows on several threads at once and the bands are joined with restart markers: the file
// decodes to the same pixels as one encoded in one piece, and its bytes do not depend on how many
// threads there were.
namespace jpeg_writer {

// Rows per band: a whole number of 16-row blocks, so that no band but the last pads its edge.
inline constexpr int kBandRows = 256;

// The JPEG file of the image at that quality (1 … 100), in bands of `bandRows` rows (rounded up
// to a multiple of 16; 0 encodes in one piece); empty when the image is null or libjpeg fails.
// Images other than 32-bit RGB and 24-bit RGB are converted first. The calling thread encodes the
// bands together with the threads of `helpers` (kept by the caller, so that a page does not start
// threads of its own), or alone without them. The rows from `paintedRows` on are white in the file
// whatever the image holds there (a page picture painted only as far down as its content reaches);
// a negative number takes every row from the image.
QByteArray encode(const QImage& image, int quality, int bandRows = kBandRows, QThreadPool* helpers = nullptr,
                  int paintedRows = -1);

}  // namespace jpeg_writer
