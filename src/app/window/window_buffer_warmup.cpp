#include "app/window/window_buffer_warmup.h"

#include "base/thread_sanitizer.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QRegion>
#include <QWidget>

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr qsizetype pageBytes = 4096;

#ifdef VARNEL_TELLS_TSAN
// The flush reads the pixel it sends inside Qt, where the sanitizer does not see it: it is told, so
// that a write of the warm-up's thread not ordered after that read is reported.
void tellFlushReads(const QImage& image)
{
    static void* const tag = __tsan_external_register_tag("window buffer");
    __tsan_external_read(const_cast<uchar*>(image.constBits()), __builtin_return_address(0), tag);
}
#endif

void touchEveryPage(uchar* bits, qsizetype bytes)
{
#ifdef MADV_POPULATE_WRITE
    // One call maps every page, far cheaper than a fault per page where faults are dear (in a virtual
    // machine above all); the writes below then find them mapped. A kernel without it refuses the
    // call, and the writes take the faults as before.
    const auto first = reinterpret_cast<std::uintptr_t>(bits) & ~std::uintptr_t(pageBytes - 1);
    madvise(reinterpret_cast<void*>(first), reinterpret_cast<std::uintptr_t>(bits) + bytes - first,
            MADV_POPULATE_WRITE);
#endif
    for (qsizetype at = 0; at < bytes; at += pageBytes)
        bits[at] = 0;
    if (bytes > 0)
        bits[bytes - 1] = 0;
}
} // namespace

WindowBufferWarmup::WindowBufferWarmup(QWidget* window)
{
    if (!window || !window->isWindow() || window->isVisible())
        return;
    window->winId();
    QBackingStore* store = window->backingStore();
    if (!store)
        return;
    // The size the first paint asks for: the buffer made here is the one it paints into.
    store->resize(window->size());
    auto* image = dynamic_cast<QImage*>(store->paintDevice());
    uchar* bits = image && !image->isNull() ? image->bits() : nullptr;
    // Flushed once, even one unpainted pixel of the window not yet on the screen, the buffer has the
    // display server set up its side of the window now, not inside the first frame. The flush reads
    // that pixel: it comes before the thread that writes the buffer starts, whose start orders all its
    // writes after the read.
#ifdef VARNEL_TELLS_TSAN
    if (bits)
        tellFlushReads(*image);
#endif
    store->flush(QRegion(0, 0, 1, 1));
    if (bits) {
        const qsizetype bytes = image->sizeInBytes();
        toucher_ = std::thread([bits, bytes] { touchEveryPage(bits, bytes); });
    }
}

WindowBufferWarmup::~WindowBufferWarmup()
{
    wait();
}

void WindowBufferWarmup::wait()
{
    if (toucher_.joinable())
        toucher_.join();
}
