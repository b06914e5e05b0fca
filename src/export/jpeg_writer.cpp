#include "export/jpeg_writer.h"

#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace jpeg_writer {

namespace {

// Rows of one MCU with libjpeg's default 2 × 2 chroma subsampling.
constexpr int kBlockRows = 16;
constexpr int kBlockColumns = 16;
constexpr qsizetype kFirstChunk = qsizetype(64) << 10;

// libjpeg's default error handler ends the process; this one jumps back to the encode call.
struct JumpingErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf back{};
};

[[noreturn]] void jumpBack(j_common_ptr info)
{
    std::longjmp(static_cast<JumpingErrors*>(static_cast<void*>(info->err))->back, 1);
}

void stayQuiet(j_common_ptr) {}

// Collects the file in a byte array that doubles when full.
struct ByteDestination {
    jpeg_destination_mgr manager{};
    QByteArray* out = nullptr;
};

ByteDestination* destinationOf(j_compress_ptr info)
{
    return static_cast<ByteDestination*>(static_cast<void*>(info->dest));
}

void startBytes(j_compress_ptr info)
{
    ByteDestination* d = destinationOf(info);
    d->out->resize(kFirstChunk);
    d->manager.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data());
    d->manager.free_in_buffer = size_t(d->out->size());
}

boolean growBytes(j_compress_ptr info)
{
    ByteDestination* d = destinationOf(info);
    const qsizetype used = d->out->size();
    d->out->resize(used * 2);
    d->manager.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data() + used);
    d->manager.free_in_buffer = size_t(d->out->size() - used);
    return TRUE;
}

void endBytes(j_compress_ptr info)
{
    ByteDestination* d = destinationOf(info);
    d->out->resize(d->out->size() - qsizetype(d->manager.free_in_buffer));
}

// The pixels as libjpeg reads them, without a copy where the layout allows.
struct Pixels {
    QImage image;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int components = 0;
};

Pixels pixelsOf(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // 0xAARRGGBB in native order; the alpha byte is ignored, as by any JPEG writer.
        return {image, QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB, 4};
    case QImage::Format_RGB888:
        return {image, JCS_RGB, 3};
    default:
        return {image.convertToFormat(QImage::Format_RGB32),
                QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB, 4};
    }
}

// Rows first … first + rows − 1 of the pixels as one JPEG file.
bool encodeRows(const Pixels& px, int first, int rows, int quality, QByteArray& out)
{
    jpeg_compress_struct info{};
    JumpingErrors errors;
    ByteDestination destination;
    destination.out = &out;
    destination.manager.init_destination = startBytes;
    destination.manager.empty_output_buffer = growBytes;
    destination.manager.term_destination = endBytes;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.output_message = stayQuiet;
    if (setjmp(errors.back)) {
        jpeg_destroy_compress(&info);
        out.clear();
        return false;
    }
    jpeg_create_compress(&info);
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(px.image.width());
    info.image_height = JDIMENSION(rows);
    info.input_components = px.components;
    info.in_color_space = px.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const uchar* bits = px.image.constBits();
    const qsizetype stride = px.image.bytesPerLine();
    JSAMPROW batch[kBlockRows];
    while (info.next_scanline < info.image_height) {
        const int at = int(info.next_scanline);
        const int n = std::min(kBlockRows, rows - at);
        for (int i = 0; i < n; ++i)
            batch[i] = const_cast<JSAMPROW>(bits + stride * (first + at + i));
        jpeg_write_scanlines(&info, batch, JDIMENSION(n));
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Whether rows first … first + rows − 1 hold nothing but white (every byte of their pixels 0xFF).
bool isWhite(const Pixels& px, int first, int rows)
{
    const qsizetype used = qsizetype(px.image.width()) * px.components;
    const uchar* bits = px.image.constBits();
    const qsizetype stride = px.image.bytesPerLine();
    for (int y = first; y < first + rows; ++y) {
        const uchar* row = bits + stride * y;
        quint64 all = ~quint64(0);
        qsizetype x = 0;
        for (; x + 8 <= used; x += 8) {
            quint64 word;
            std::memcpy(&word, row + x, 8);
            all &= word;
        }
        for (; x < used; ++x)
            all &= quint64(row[x]) | ~quint64(0xFF);
        if (all != ~quint64(0))
            return false;
    }
    return true;
}

// Where the parts of a file from encodeRows lie: the frame header's height field, the start of the
// scan header and the entropy-coded data up to the end-of-image marker.
struct Layout {
    qsizetype heightAt = -1;
    qsizetype scanHeader = -1;
    qsizetype data = -1;
    qsizetype dataEnd = -1;
};

std::optional<Layout> layoutOf(const QByteArray& file)
{
    const auto byte = [&file](qsizetype i) { return static_cast<unsigned char>(file[i]); };
    const qsizetype n = file.size();
    if (n < 4 || byte(0) != 0xFF || byte(1) != 0xD8 || byte(n - 2) != 0xFF || byte(n - 1) != 0xD9)
        return std::nullopt;
    Layout layout;
    qsizetype at = 2;
    while (at + 4 <= n) {
        if (byte(at) != 0xFF)
            return std::nullopt;
        const unsigned char marker = byte(at + 1);
        const qsizetype length = (qsizetype(byte(at + 2)) << 8) | byte(at + 3);
        if (length < 2 || at + 2 + length > n)
            return std::nullopt;
        if (marker == 0xC0 && length >= 7)
            layout.heightAt = at + 5;
        if (marker == 0xDA) {
            layout.scanHeader = at;
            layout.data = at + 2 + length;
            layout.dataEnd = n - 2;
            return layout.heightAt > 0 ? std::optional<Layout>(layout) : std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// The bands as one file: the first band's headers with the whole height and a restart interval of
// one band, then every band's data, each but the last closed by the next restart marker.
QByteArray joined(const std::vector<QByteArray>& bands, int height, int restartInterval)
{
    std::vector<Layout> layouts;
    layouts.reserve(bands.size());
    qsizetype size = 16;
    for (const QByteArray& band : bands) {
        const std::optional<Layout> layout = layoutOf(band);
        if (!layout)
            return {};
        layouts.push_back(*layout);
        size += band.size();
    }
    const QByteArray& first = bands.front();
    QByteArray out;
    out.reserve(size);
    out.append(first.constData(), layouts.front().scanHeader);
    qToBigEndian(quint16(height), out.data() + layouts.front().heightAt);
    const char restart[] = {char(0xFF), char(0xDD), 0, 4, char(restartInterval >> 8), char(restartInterval & 0xFF)};
    out.append(restart, sizeof restart);
    out.append(first.constData() + layouts.front().scanHeader, layouts.front().data - layouts.front().scanHeader);
    for (size_t b = 0; b < bands.size(); ++b) {
        if (b > 0) {
            const char marker[] = {char(0xFF), char(0xD0 + int((b - 1) % 8))};
            out.append(marker, sizeof marker);
        }
        out.append(bands[b].constData() + layouts[b].data, layouts[b].dataEnd - layouts[b].data);
    }
    out.append("\xFF\xD9", 2);
    return out;
}

}  // namespace

QByteArray encode(const QImage& image, int quality, int bandRows)
{
    if (image.isNull() || image.width() > 65500 || image.height() > 65500)
        return {};
    const Pixels px = pixelsOf(image);
    if (px.image.isNull())
        return {};
    quality = std::clamp(quality, 1, 100);
    const int height = px.image.height();
    const int rows = bandRows <= 0 ? height : (bandRows + kBlockRows - 1) / kBlockRows * kBlockRows;
    const int count = (height + rows - 1) / rows;
    const int interval = rows / kBlockRows * ((px.image.width() + kBlockColumns - 1) / kBlockColumns);
    QByteArray whole;
    if (count <= 1 || interval > 0xFFFF) {
        encodeRows(px, 0, height, quality, whole);
        return whole;
    }

    // A page is mostly white paper, and every full band of white encodes to the same bytes (each
    // band starts afresh after its restart marker): the first one found is encoded for all of them.
    std::vector<QByteArray> bands(static_cast<size_t>(count));
    std::once_flag whiteOnce;
    QByteArray white;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (int b = next++; b < count; b = next++) {
            QByteArray& band = bands[size_t(b)];
            const int first = b * rows;
            const int n = std::min(rows, height - first);
            if (n == rows && isWhite(px, first, n)) {
                std::call_once(whiteOnce, [&] { encodeRows(px, first, n, quality, white); });
                band = white;
            } else {
                encodeRows(px, first, n, quality, band);
            }
            if (band.isEmpty())
                failed = true;
        }
    };
    const int helpers = std::min(count, std::max(1, QThread::idealThreadCount())) - 1;
    std::vector<std::thread> threads;
    threads.reserve(size_t(helpers));
    try {
        for (int t = 0; t < helpers; ++t)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer helpers then; this thread encodes whatever they leave.
    }
    work();
    for (std::thread& t : threads)
        t.join();
    if (failed)
        return {};
    whole = joined(bands, height, interval);
    if (whole.isEmpty())
        encodeRows(px, 0, height, quality, whole);
    return whole;
}

}  // namespace jpeg_writer
