#include "core/db/rowmemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace db {

void keepFreedRowMemory()
{
    static const bool done = [] {
#ifdef __GLIBC__
        // Setting the trim threshold fixes the mmap threshold too (glibc no longer moves it):
        // blocks below 32 MB come from the heap, which keeps up to 64 MB free at its top.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
        return true;
    }();
    (void)done;
}

} // namespace db
