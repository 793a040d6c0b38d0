#include "core/db/rowmemory.h"

#include <malloc.h>

namespace db {

void keepFreedRowMemory()
{
    static const bool done = [] {
        // Setting the trim threshold fixes the mmap threshold too (glibc no longer moves it):
        // blocks below 32 MB come from the heap, which keeps up to 64 MB free at its top.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)done;
}

} // namespace db
