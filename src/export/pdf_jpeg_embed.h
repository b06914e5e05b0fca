#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>
#include <vector>

// The page pictures of the PDF are JPEG files already. Qt's PDF writer takes only decoded images and
// encodes them again (decode, convert, re-encode at its own quality), which costs far more than the
// rest of the export. So the document is written with a tiny stand-in image per page, and the
// stand-ins are then replaced by the JPEG files as they are, with the cross-reference table rebuilt.
namespace pdf_jpeg_embed {

struct Picture {
    QByteArray jpeg;
    int width = 0;
    int height = 0;
};

// A stand-in distinct from every other: drawn once per page, in page order.
QImage standIn();

// The document with its image objects, in the order they appear in the file, replaced by the
// pictures; none when the document does not hold exactly as many images as pictures or its
// cross-reference table cannot be read (the caller then draws the pictures the slow way).
std::optional<QByteArray> replaceImages(const QByteArray& pdf, const std::vector<Picture>& pictures);

}  // namespace pdf_jpeg_embed
