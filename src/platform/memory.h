#pragma once

#include <cstddef>

// Memory the program gives back to the system before it frees it.
namespace zz {

// Gives the whole memory pages within [begin, begin + size) back to the system while the range
// stays allocated; its bytes read as zeros afterwards. For buffers read once, front to back,
// whose consumed part is no longer needed. Best effort: where the system cannot, nothing
// changes.
void DiscardMemoryPages(void* begin, size_t size);

} // namespace zz
