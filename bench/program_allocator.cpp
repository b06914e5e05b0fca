// Linked into every benchmark: the heap is set up as the program's main sets it up, before the
// benchmark's first allocation that counts.

#include "base/allocator_settings.h"

namespace {

[[maybe_unused]] const bool kProgramAllocator = [] {
    applyAllocatorSettings();
    return true;
}();

}  // namespace
