#include "glyve-utils/src/heap.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace glyve {

void retain_freed_heap() noexcept {
#if defined(__GLIBC__)
    // Blocks up to 64 MiB come from the heap, and its top is given back only
    // past 256 MiB free. This tunes glibc's own malloc, which serves only
    // where jemalloc is not linked in (VELMO_JEMALLOC off); jemalloc keeps
    // freed pages for some seconds by itself.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

} // namespace glyve
