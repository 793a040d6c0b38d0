#pragma once

// Memory blocks of the script memory functions. Scripts see a block as an integer "address" in a private
// address space; every access is checked against the block it falls in, so a script can neither read nor
// write process memory, and a freed block's addresses stay invalid.

#include <QByteArray>
#include <map>
#include <unordered_map>

#include "formula/variant.h"

namespace formula {

class MemoryBlocks
{
public:
    static MemoryBlocks &instance();

    static constexpr qint32 maxBlockSize = 64 * 1024 * 1024;
    // All blocks together; a script that keeps allocating ends with "Out of memory" instead of the process.
    static constexpr qint64 maxTotalSize = 256 * 1024 * 1024;

    qint32 alloc(qint64 size);                   // zero-filled; 0 for size 0
    qint32 realloc(qint32 address, qint64 size); // keeps the content; size 0 frees and gives 0
    void free(qint32 address);                   // the block starting at address

    // Pointer to len bytes at address inside one live block; raises otherwise.
    char *span(qint32 address, qint64 len);
    // Bytes from address to the end of its block; raises when address lies in no block.
    qint64 bytesFrom(qint32 address);

    // Snapshot of an array's element data in a new block; unlock writes it back and frees it.
    qint32 lockArray(Variant &array);
    void unlockArray(Variant &array);

    int liveBlocks() const { return int(m_blocks.size()); }
    qint64 totalSize() const;

private:
    MemoryBlocks() = default;
    struct Block
    {
        QByteArray data;
    };
    std::map<quint32, Block>::iterator find(qint32 address);

    std::map<quint32, Block> m_blocks; // by base address
    std::unordered_map<const void *, qint32> m_locks;
    quint32 m_nextBase = 0x10000000u;
};

} // namespace formula
