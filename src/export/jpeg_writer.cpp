#include "export/jpeg_writer.h"

#include "base/background_work.h"

#include "export/jpeg_library.h"

#include <QDebug>

#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// How libjpeg reads an image of that format in place: 32-bit RGB (0xAARRGGBB in native order, the
// alpha byte ignored, as by any JPEG writer) and 24-bit RGB; none for the others.
struct InPlaceLayout {
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int components = 0;
};

std::optional<InPlaceLayout> readInPlace(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return InPlaceLayout{QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB, 4};
    case QImage::Format_RGB888:
        return InPlaceLayout{JCS_RGB, 3};
    default:
        return std::nullopt;
    }
}

// The image itself where libjpeg can read it in place, else a converted copy.
QImage readableImage(const QImage& image)
{
    return readInPlace(image.format()) ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Where the helper threads read the pixels. Plain pointers: a helper holding a copy of the image
// would make the caller's next write into it copy the whole image.
struct Rows {
    const uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    int components = 0;
    int painted = 0;                  // rows from here on are white
    const uchar* white = nullptr;     // one white row

    const uchar* row(int y) const { return y < painted ? bits + stride * y : white; }
};

// libjpeg's functions; null (said once in the log) when the library cannot be opened, and then no
// picture is encoded and the export fails.
const JpegApi* loadedJpeg()
{
    static const JpegApi* const jpeg = [] {
        QString error;
        const JpegApi* api = jpegApi(&error);
        if (!api)
            qWarning().noquote() << QStringLiteral("[PDF] JPEG library missing: ") + error;
        return api;
    }();
    return jpeg;
}

// Rows first … first + rows − 1 of the pixels as one JPEG file.
bool encodeRows(const Rows& px, int first, int rows, int quality, QByteArray& out)
{
    const JpegApi* jpeg = loadedJpeg();
    if (!jpeg)
        return false;
    jpeg_compress_struct info{};
    JumpingErrors errors;
    ByteDestination destination;
    destination.out = &out;
    destination.manager.init_destination = startBytes;
    destination.manager.empty_output_buffer = growBytes;
    destination.manager.term_destination = endBytes;
    info.err = jpeg->jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.output_message = stayQuiet;
    if (setjmp(errors.back)) {
        jpeg->jpeg_destroy_compress(&info);
        out.clear();
        return false;
    }
    jpeg->jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(info));
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(px.width);
    info.image_height = JDIMENSION(rows);
    info.input_components = px.components;
    info.in_color_space = px.space;
    jpeg->jpeg_set_defaults(&info);
    jpeg->jpeg_set_quality(&info, quality, TRUE);
    jpeg->jpeg_start_compress(&info, TRUE);
    JSAMPROW batch[kBlockRows];
    while (info.next_scanline < info.image_height) {
        const int at = int(info.next_scanline);
        const int n = std::min(kBlockRows, rows - at);
        for (int i = 0; i < n; ++i)
            batch[i] = const_cast<JSAMPROW>(px.row(first + at + i));
        jpeg->jpeg_write_scanlines(&info, batch, JDIMENSION(n));
    }
    jpeg->jpeg_finish_compress(&info);
    jpeg->jpeg_destroy_compress(&info);
    return true;
}

// Whether rows first … first + rows − 1 hold nothing but white (every byte of their pixels 0xFF).
bool isWhite(const Rows& px, int first, int rows)
{
    const qsizetype used = qsizetype(px.width) * px.components;
    for (int y = first; y < std::min(first + rows, px.painted); ++y) {
        const uchar* row = px.row(y);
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

// One picture's bands, shared by the threads that encode them. A helper that starts after all bands
// are taken finds nothing to do and touches only this.
struct BandJob {
    Rows px;
    std::vector<uchar> whiteRow;  // what px.white points to
    int height = 0;
    int rows = 0;
    int count = 0;
    int quality = 0;
    std::vector<QByteArray> bands;
    std::once_flag whiteOnce;
    QByteArray white;
    std::atomic<int> next{0};   // the first band no thread has taken
    std::atomic<int> ready{0};  // the bands whose rows are final
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::condition_variable progress;
    int done = 0;
};

namespace {

// The next band whose rows are final and which no thread has taken; −1 when there is none.
int takeBand(BandJob& job)
{
    int b = job.next.load();
    while (b < job.ready.load()) {
        if (job.next.compare_exchange_weak(b, b + 1))
            return b;
    }
    return -1;
}

// A page is mostly white paper, and every full band of white encodes to the same bytes (each band
// starts afresh after its restart marker): the first one found is encoded for all of them.
void encodeBands(BandJob& job)
{
    for (int b = takeBand(job); b >= 0; b = takeBand(job)) {
        QByteArray& band = job.bands[size_t(b)];
        const int first = b * job.rows;
        const int n = std::min(job.rows, job.height - first);
        if (n == job.rows && isWhite(job.px, first, n)) {
            std::call_once(job.whiteOnce, [&] { encodeRows(job.px, first, n, job.quality, job.white); });
            band = job.white;
        } else {
            encodeRows(job.px, first, n, job.quality, band);
        }
        if (band.isEmpty())
            job.failed = true;
        const std::lock_guard<std::mutex> hold(job.lock);
        ++job.done;
        job.progress.notify_all();
    }
}

// Starts that many helpers: one from the calling thread, each other one from the helper before it, so
// that the caller (a thread that paints meanwhile) starts at most one thread of the pool itself.
void startHelpers(const std::shared_ptr<BandJob>& job, QThreadPool* pool, int count)
{
    if (!pool || count <= 0)
        return;
    startOnPool(*pool, [job, pool, count] {
        startHelpers(job, pool, count - 1);
        encodeBands(*job);
    });
}

}  // namespace

QByteArray encode(const QImage& image, int quality, int bandRows, QThreadPool* helpers, int paintedRows)
{
    if (image.isNull())
        return {};
    const QImage readable = readableImage(image);
    return PictureEncoder(readable, quality, bandRows, helpers, paintedRows).finish();
}

PictureEncoder::PictureEncoder(const QImage& image, int quality, int bandRows, QThreadPool* helpers,
                               int paintedRows)
    : job_(std::make_shared<BandJob>()), helpers_(helpers)
{
    const std::optional<InPlaceLayout> layout = readInPlace(image.format());
    if (image.isNull() || image.width() > 65500 || image.height() > 65500 || !layout)
        return;  // no bands: finish() gives nothing
    BandJob& job = *job_;
    job.whiteRow.assign(size_t(image.width()) * size_t(layout->components), 0xFF);
    const int height = image.height();
    job.px = Rows{image.constBits(), image.bytesPerLine(), image.width(), layout->space, layout->components,
                  paintedRows < 0 ? height : std::min(paintedRows, height), job.whiteRow.data()};
    job.height = height;
    job.rows = bandRows <= 0 ? height : (bandRows + kBlockRows - 1) / kBlockRows * kBlockRows;
    job.count = (height + job.rows - 1) / job.rows;
    job.quality = std::clamp(quality, 1, 100);
    job.bands.resize(size_t(job.count));
    interval_ = job.rows / kBlockRows * ((image.width() + kBlockColumns - 1) / kBlockColumns);
    banded_ = job.count > 1 && interval_ <= 0xFFFF;
}

PictureEncoder::~PictureEncoder()
{
    BandJob& job = *job_;
    // No band is taken from here on; those taken are waited for, since they read the picture.
    const int taken = std::min(job.next.exchange(job.count), job.count);
    std::unique_lock<std::mutex> hold(job.lock);
    job.progress.wait(hold, [&] { return job.done >= taken; });
}

void PictureEncoder::rowsFinal(int rows)
{
    BandJob& job = *job_;
    if (!banded_ || finished_)
        return;
    // The rows below the painted ones are white whatever the picture holds there.
    const int bands = rows >= job.px.painted ? job.count : std::min(job.count, std::max(0, rows) / job.rows);
    const int before = job.ready.load();
    if (bands <= before)
        return;
    job.ready.store(bands);
    startHelpers(job_, helpers_, std::min(bands - before, std::max(1, QThread::idealThreadCount())));
}

QByteArray PictureEncoder::finish()
{
    BandJob& job = *job_;
    if (finished_ || job.count == 0)
        return {};
    finished_ = true;
    QByteArray whole;
    if (!banded_) {
        encodeRows(job.px, 0, job.height, job.quality, whole);
        return whole;
    }
    const int left = job.count - std::min(job.next.load(), job.count);
    job.ready.store(job.count);
    // This thread encodes too: one helper fewer than there are bands left or threads.
    startHelpers(job_, helpers_, std::min(left, std::max(1, QThread::idealThreadCount())) - 1);
    encodeBands(job);
    {
        std::unique_lock<std::mutex> hold(job.lock);
        job.progress.wait(hold, [&] { return job.done == job.count; });
    }
    if (job.failed)
        return {};
    whole = joined(job.bands, job.height, interval_);
    if (whole.isEmpty())
        encodeRows(job.px, 0, job.height, job.quality, whole);
    return whole;
}

}  // namespace jpeg_writer
