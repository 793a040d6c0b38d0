/*
 * Keeps script memory in a map of byte arrays keyed by invented 32-bit base addresses, and turns
 * an address into a real pointer only after finding its block and checking the length. Inner
 * addresses are resolved through find, while realloc and free accept nothing but the base that
 * alloc returned. Locking a variant array copies its elements into such a block and notes the
 * address under the array's pointer; unlocking copies them back and drops both. The two directions
 * share one element layout, so elementSize, store and load have to change together.
 */
#include "formula/functions/memoryblocks.h"

#include <cstring>

#include "formula/parsererrors.h"

namespace formula {

namespace {

[[noreturn]] void accessViolation(qint32 address)
{
    // Going through quint32 shows a negative address as eight hex digits: -1 appears as FFFFFFFF.
    throw ERangeError(QStringLiteral("Access violation at address %1")
                          .arg(quint32(address), 8, 16, QLatin1Char('0'))
                          .toUpper());
}

// Bytes one element takes in a locked block, which must equal the memcpy widths in store and load.
// 0 marks a type without such a layout, and lockArray refuses it.
int elementSize(VarType t)
{
    switch (t) {
    case VarType::ShortInt:
    case VarType::Byte:
        return 1;
    case VarType::SmallInt:
    case VarType::Word:
    case VarType::Boolean:
        return 2;
    case VarType::Integer:
    case VarType::LongWord:
    case VarType::Single:
        return 4;
    case VarType::Double:
    case VarType::Currency:
    case VarType::Date:
    case VarType::Int64:
    case VarType::UInt64:
        return 8;
    default:
        return 0;
    }
}

void store(char *p, VarType t, const Variant &v)
{
    switch (t) {
    case VarType::ShortInt:
    case VarType::Byte: {
        // Narrowing keeps the low bits: 300 is stored as 44.
        auto b = quint8(v.toInt());
        std::memcpy(p, &b, 1);
        break;
    }
    case VarType::SmallInt:
    case VarType::Word: {
        auto w = quint16(v.toInt());
        std::memcpy(p, &w, 2);
        break;
    }
    case VarType::Boolean: {
        // True is written as -1, all 16 bits set; load accepts any nonzero word as true.
        qint16 w = v.toBool() ? -1 : 0;
        std::memcpy(p, &w, 2);
        break;
    }
    case VarType::Integer:
    case VarType::LongWord: {
        // LongWord shares this path because only the bit pattern counts: 4294967295 is stored as
        // FFFFFFFF, and load reads it back unsigned.
        qint32 i = qint32(v.toInt64());
        std::memcpy(p, &i, 4);
        break;
    }
    case VarType::Single: {
        auto f = float(v.toDouble());
        std::memcpy(p, &f, 4);
        break;
    }
    case VarType::Double:
    case VarType::Date: {
        double d = t == VarType::Date ? v.toDate() : v.toDouble();
        std::memcpy(p, &d, 8);
        break;
    }
    case VarType::Currency: {
        qint64 c = v.toCurrencyRaw();
        std::memcpy(p, &c, 8);
        break;
    }
    default: {
        qint64 i = v.toInt64();
        std::memcpy(p, &i, 8);
        break;
    }
    }
}

// The reverse of store. memcpy is used for the wider types because p carries no promise of
// alignment for them.
Variant load(const char *p, VarType t)
{
    switch (t) {
    case VarType::ShortInt:
        return Variant::fromShortInt(qint8(*p));
    case VarType::Byte:
        return Variant::fromByte(quint8(*p));
    case VarType::SmallInt: {
        qint16 w;
        std::memcpy(&w, p, 2);
        return Variant::fromSmallInt(w);
    }
    case VarType::Word: {
        quint16 w;
        std::memcpy(&w, p, 2);
        return Variant::fromWord(w);
    }
    case VarType::Boolean: {
        qint16 w;
        std::memcpy(&w, p, 2);
        return Variant(w != 0);
    }
    case VarType::Integer: {
        qint32 i;
        std::memcpy(&i, p, 4);
        return Variant(i);
    }
    case VarType::LongWord: {
        quint32 i;
        std::memcpy(&i, p, 4);
        return Variant::fromLongWord(i);
    }
    case VarType::Single: {
        float f;
        std::memcpy(&f, p, 4);
        return Variant::fromSingle(f);
    }
    case VarType::Double: {
        double d;
        std::memcpy(&d, p, 8);
        return Variant(d);
    }
    case VarType::Date: {
        double d;
        std::memcpy(&d, p, 8);
        return Variant::fromDate(d);
    }
    case VarType::Currency: {
        qint64 c;
        std::memcpy(&c, p, 8);
        return Variant::fromCurrencyRaw(c);
    }
    case VarType::UInt64: {
        quint64 u;
        std::memcpy(&u, p, 8);
        return Variant::fromUInt64(u);
    }
    default: {
        qint64 i;
        std::memcpy(&i, p, 8);
        return Variant::fromInt64(i);
    }
    }
}

} // namespace

MemoryBlocks &MemoryBlocks::instance()
{
    // Created on first use and never deleted, so it can still be used while other static objects
    // are destroyed at exit.
    static MemoryBlocks *blocks = new MemoryBlocks;
    return *blocks;
}

qint32 MemoryBlocks::alloc(qint64 size)
{
    // 0 serves as the null address: free ignores it and realloc treats it as a request for a new
    // block.
    if (size <= 0)
        return 0;
    if (size > maxBlockSize || totalSize() + size > maxTotalSize)
        throw ERangeError(QStringLiteral("Out of memory"));
    // Blocks lie apart (a gap of at least 64 KiB) so that running off one block never lands in the next.
    quint64 span = (quint64(size) + 0x1FFFF) & ~quint64(0xFFFF);
    // The span is rounded to 64 KiB steps: one byte reserves 0x20000, so the first two one-byte
    // blocks start at 0x10000000 and 0x10020000.
    if (quint64(m_nextBase) + span >= 0x7FFF0000u)
        m_nextBase = 0x10000000u;
    quint32 base = m_nextBase;
    while (m_blocks.count(base))
        base += quint32(span);
    m_nextBase = base + quint32(span);
    m_blocks[base].data = QByteArray(qsizetype(size), '\0');
    return qint32(base);
}

qint64 MemoryBlocks::totalSize() const
{
    qint64 total = 0;
    for (const auto &[base, block] : m_blocks)
        total += block.data.size();
    return total;
}

std::map<quint32, MemoryBlocks::Block>::iterator MemoryBlocks::find(qint32 address)
{
    auto a = quint32(address);
    // upper_bound gives the first block starting above the address, so only the one before it can
    // contain the address. With 16 bytes at 0x10000000, address 0x1000000F is found and 0x10000010
    // is not.
    auto it = m_blocks.upper_bound(a);
    if (it == m_blocks.begin())
        return m_blocks.end();
    --it;
    if (a - it->first >= quint32(it->second.data.size()))
        return m_blocks.end();
    return it;
}

qint32 MemoryBlocks::realloc(qint32 address, qint64 size)
{
    if (address == 0)
        return alloc(size);
    // An exact lookup, so an address inside a block raises just as an unknown one does.
    auto it = m_blocks.find(quint32(address));
    if (it == m_blocks.end())
        accessViolation(address);
    if (size <= 0) {
        m_blocks.erase(it);
        return 0;
    }
    // Holds the bytes while the old block is erased. Erasing comes before alloc so that the old
    // size does not count towards maxTotalSize.
    QByteArray old = it->second.data;
    m_blocks.erase(it);
    qint32 n = alloc(size);
    QByteArray &d = m_blocks[quint32(n)].data;
    // Copies the shorter of the two lengths; growing from 4 to 10 bytes leaves the last 6 zero.
    std::memcpy(d.data(), old.constData(), size_t(std::min<qint64>(size, old.size())));
    return n;
}

void MemoryBlocks::free(qint32 address)
{
    if (address == 0)
        return;
    auto it = m_blocks.find(quint32(address));
    if (it == m_blocks.end())
        accessViolation(address);
    m_blocks.erase(it);
}

char *MemoryBlocks::span(qint32 address, qint64 len)
{
    if (len < 0)
        accessViolation(address);
    auto it = find(address);
    if (it == m_blocks.end())
        accessViolation(address);
    quint32 offset = quint32(address) - it->first;
    // Summed in 64 bits so that a large len cannot wrap round. In a 16-byte block at offset 12,
    // len 4 passes and len 5 raises.
    if (quint64(offset) + quint64(len) > quint64(it->second.data.size()))
        accessViolation(address);
    // The pointer is good only until the block is erased by free, realloc or unlockArray.
    return it->second.data.data() + offset;
}

qint64 MemoryBlocks::bytesFrom(qint32 address)
{
    auto it = find(address);
    if (it == m_blocks.end())
        accessViolation(address);
    return it->second.data.size() - qint64(quint32(address) - it->first);
}

qint32 MemoryBlocks::lockArray(Variant &array)
{
    VariantArray *a = array.array();
    int es = elementSize(a->elementType);
    if (es == 0)
        throw EVariantError(QStringLiteral("Variant array of this element type cannot be locked"));
    // Locking again returns the same address without a fresh snapshot. Locks are not counted, so
    // one unlock ends them.
    auto existing = m_locks.find(a);
    if (existing != m_locks.end())
        return existing->second;
    qint64 bytes = qint64(es) * qint64(a->items.size());
    // An empty array still takes one byte, since alloc(0) would return the null address.
    qint32 address = alloc(std::max<qint64>(bytes, 1));
    char *p = span(address, bytes);
    for (size_t i = 0; i < a->items.size(); ++i)
        store(p + qint64(i) * es, a->elementType, a->items[i]);
    m_locks[a] = address;
    return address;
}

void MemoryBlocks::unlockArray(Variant &array)
{
    VariantArray *a = array.array();
    auto it = m_locks.find(a);
    if (it == m_locks.end())
        throw EVariantError(QStringLiteral("Variant array is not locked"));
    int es = elementSize(a->elementType);
    qint64 bytes = qint64(es) * qint64(a->items.size());
    auto block = m_blocks.find(quint32(it->second));
    // The script may have freed or resized the block meanwhile. If it is gone or too small, the
    // array keeps its values and only the lock entry is removed.
    if (block != m_blocks.end() && block->second.data.size() >= bytes) {
        const char *p = block->second.data.constData();
        for (size_t i = 0; i < a->items.size(); ++i)
            a->items[i] = load(p + qint64(i) * es, a->elementType);
        m_blocks.erase(block);
    }
    m_locks.erase(it);
}

} // namespace formula
