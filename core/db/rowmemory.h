#pragma once

namespace db {

// Keeps the heap a closed data set frees for the next open instead of giving it back to the
// system at once: a reopened list of 100,000 rows otherwise faults in its 25 MB page by page
// again. Once per process; later calls cost a flag check.
void keepFreedRowMemory();

} // namespace db
