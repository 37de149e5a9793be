#include "platform/memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace zz {

void DiscardMemoryPages(void* begin, size_t size) {
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize <= 0 || size == 0)
        return;
    const uintptr_t page = uintptr_t(pageSize);
    const uintptr_t first = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(begin) + size) & ~(page - 1);
    // Only whole pages: the partial ones at either end may hold someone else's bytes.
    if (first < last)
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace zz
