#include "platform/memory_tuning.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace Platform {

void tuneAllocator()
{
#if defined(M_MXFAST)
    mallopt(M_MXFAST, 0);
#endif
#if defined(M_MMAP_THRESHOLD)
    // Fixed, so that the C library no longer raises it after each large block is freed (which
    // sends the next ones to the heap, where growing one means a copy). Not lower: blocks of a
    // megabyte or two come and go with every keystroke, and mapping each costs more than the heap.
    constexpr int kLargeBlockBytes = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace Platform
