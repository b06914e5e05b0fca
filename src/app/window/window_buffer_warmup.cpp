#include "app/window/window_buffer_warmup.h"

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QRegion>
#include <QWidget>

#include <sys/mman.h>

#include <cstdint>

namespace {
constexpr qsizetype pageBytes = 4096;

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
    if (auto* image = dynamic_cast<QImage*>(store->paintDevice()); image && !image->isNull()) {
        uchar* bits = image->bits();
        const qsizetype bytes = image->sizeInBytes();
        toucher_ = std::thread([bits, bytes] { touchEveryPage(bits, bytes); });
    }
    // Flushed once, even one unpainted pixel of the window not yet on the screen, the buffer has the
    // display server set up its side of the window now, not inside the first frame.
    store->flush(QRegion(0, 0, 1, 1));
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
