#include "base/allocator_settings.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

void applyAllocatorSettings()
{
#ifdef M_TOP_PAD
    // Opening a long song grows the heap by a few hundred megabytes in small pieces. By default the
    // heap grows 128 KB at a time, and every growth is a system call that also flushes the address
    // caches of the program's other threads: on a 100,000-bar song that took about a third of the
    // open. Growing (and keeping when freeing) 32 MB at a time costs no memory until it is touched.
    constexpr int kHeapStep = 32 << 20;
    mallopt(M_TOP_PAD, kHeapStep);
#endif
}
