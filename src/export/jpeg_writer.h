#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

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

struct BandJob;

// The same file, encoded while the picture is still being painted from the top down: each band goes
// to the helpers as soon as the rows it covers are final, so that painting the rows below and
// encoding the ones above overlap. The picture must be 32-bit RGB or 24-bit RGB (null otherwise)
// and stay where it is until finish() has returned or the encoder is gone; the encoder keeps no copy
// of it, so painting into the rows below does not copy the picture.
class PictureEncoder {
public:
    PictureEncoder(const QImage& image, int quality, int bandRows = kBandRows, QThreadPool* helpers = nullptr,
                   int paintedRows = -1);
    // Waits for the bands the helpers have begun; the others are dropped.
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    // Rows 0 … rows − 1 will not change any more.
    void rowsFinal(int rows);
    // Every row is final: the bands left are encoded on this thread together with the helpers, and
    // the file is returned (empty when the picture is null or libjpeg fails). Once only.
    QByteArray finish();

private:
    std::shared_ptr<BandJob> job_;
    QThreadPool* helpers_ = nullptr;
    int interval_ = 0;
    bool banded_ = false;
    bool finished_ = false;
};

}  // namespace jpeg_writer
