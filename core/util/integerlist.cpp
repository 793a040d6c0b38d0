/*
 * Implements a list of 32-bit integers in one malloc block, with a sort mode that decides how
 * items enter and are found. In an unsorted list Add appends and IndexOf scans; in a sorted one
 * both use FindAscending or FindDescending, which also yield the insert position. InsertAt stores
 * the item for Add, Insert and Move, and SetCapacity is where the block changes size. SetSortType,
 * CopyFrom and LoadFromStream may reorder the items to suit the mode. Misuse of the list is
 * reported as EListError, stream trouble as EStreamError.
 */
#include "integerlist.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/util/utilerrors.h"

namespace {

// The texts are UTF-8; ErrMsg puts the offending number in place of %d.
const char *const SListIndexError = "Listenindex außerhalb des gültigen Bereichs (%d)";
const char *const SListCapacityError = "Kapazität der Liste ist erschöpft (%d)";
const char *const SListCountError = "Zu viele Einträge in der Liste (%d)";
const char *const SSortedListError = "Invalid method call (sorted list)!";
const char *const SEmptyListError = "Invalid method call (empty list)!";

[[noreturn]] void listError(const char *msg, int data)
{
    throw EListError(TIntegerList::ErrMsg(QString::fromUtf8(msg), data));
}

[[noreturn]] void listError(const char *msg)
{
    throw EListError(QString::fromUtf8(msg));
}

void putInt32(char *out, qint32 value)
{
    // Shifting the unsigned form gives the same bytes on any machine: 258 becomes 02 01 00 00 and
    // -1 becomes ff ff ff ff.
    const auto u = static_cast<quint32>(value);
    out[0] = static_cast<char>(u & 0xff);
    out[1] = static_cast<char>((u >> 8) & 0xff);
    out[2] = static_cast<char>((u >> 16) & 0xff);
    out[3] = static_cast<char>((u >> 24) & 0xff);
}

qint32 getInt32(const char *in)
{
    // Read as unsigned bytes: a plain char of 0x80 or more can be negative, and its sign bits
    // would spill into the higher bytes.
    const auto *b = reinterpret_cast<const unsigned char *>(in);
    return static_cast<qint32>(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) |
                               (quint32(b[3]) << 24));
}

// Loops because read may return fewer bytes than asked for. A device without data gets up to 30
// seconds to deliver more; a plain file cannot wait, so one that is too short throws at once. A
// size of 0 reads nothing.
void readExactly(QIODevice &stream, char *buffer, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = stream.read(buffer + done, size - done);
        if (got <= 0 && !stream.waitForReadyRead(30000)) {
            throw EStreamError(QStringLiteral("Lesefehler: der Datenstrom endet vorzeitig."));
        }
        if (got > 0) {
            done += got;
        }
    }
}

// A partial write counts as a failure too, so no caller goes on after a short block.
void writeExactly(QIODevice &stream, const char *buffer, qint64 size)
{
    if (stream.write(buffer, size) != size) {
        throw EStreamError(QStringLiteral("Schreibfehler: %1").arg(stream.errorString()));
    }
}

} // namespace

TIntegerList::TIntegerList() = default;

TIntegerList::TIntegerList(const TIntegerList &other)
{
    // Takes over the other list's sort mode together with its items, as the assignment operator
    // does.
    CopyFrom(other, false);
}

TIntegerList &TIntegerList::operator=(const TIntegerList &other)
{
    if (this != &other) {
        CopyFrom(other, false);
    }
    return *this;
}

TIntegerList::~TIntegerList()
{
    // The block comes from realloc and must go back through free, which accepts null for a list
    // that never allocated.
    std::free(FList);
}

QString TIntegerList::ErrMsg(const QString &msg, int data)
{
    QString result = msg;
    // Replaces the first %d only; a message without one comes back unchanged.
    const qsizetype pos = result.indexOf(QLatin1String("%d"));
    if (pos >= 0) {
        result.replace(pos, 2, QString::number(data));
    }
    return result;
}

void TIntegerList::CheckIndex(int index, int limit) const
{
    // The limit is exclusive: with 3 items, 0 to 2 pass. With FCount as limit an empty list
    // rejects every index.
    if (index < 0 || index >= limit) {
        listError(SListIndexError, index);
    }
}

void TIntegerList::CheckUnsorted() const
{
    if (FSortType != IntegerSortNone) {
        listError(SSortedListError);
    }
}

void TIntegerList::CheckNotEmpty() const
{
    if (FCount == 0) {
        listError(SEmptyListError);
    }
}

void TIntegerList::Clear()
{
    // The count must drop first, because SetCapacity refuses a value below FCount. The sort mode
    // stays as it is.
    SetCount(0);
    SetCapacity(0);
}

void TIntegerList::SetCapacity(int value)
{
    // A capacity below the count would cut off items, so it is refused instead of shortening the
    // list.
    if (value < FCount || value > MaxListSize) {
        listError(SListCapacityError, value);
    }
    if (value == FCapacity) {
        return;
    }
    // Zero is handled apart because realloc with size 0 behaves differently between C libraries.
    // FList is null whenever the capacity is 0.
    if (value == 0) {
        std::free(FList);
        FList = nullptr;
    } else {
        // On failure realloc returns null and leaves the old block alone. FList is replaced only
        // after the check, so the list keeps its items when the exception is thrown.
        void *p = std::realloc(FList, static_cast<size_t>(value) * sizeof(qint32));
        if (!p) {
            throw std::bad_alloc();
        }
        FList = static_cast<qint32 *>(p);
    }
    FCapacity = value;
}

// Growing past the capacity allocates exactly the requested number of slots, and the added items
// are 0. Shrinking only lowers the count and keeps the memory.
void TIntegerList::SetCount(int value)
{
    if (value < 0 || value > MaxListSize) {
        listError(SListCountError, value);
    }
    if (value > FCapacity) {
        SetCapacity(value);
    }
    if (value > FCount) {
        std::memset(FList + FCount, 0, static_cast<size_t>(value - FCount) * sizeof(qint32));
    }
    FCount = value;
}

// Fixed steps for small lists and a quarter for larger ones keep reallocations rare: the capacity
// runs 0, 4, 8, 12, 28, 44, 60, 76, 95. Close to MaxListSize, SetCapacity throws if the step would
// pass the limit.
void TIntegerList::Grow()
{
    int delta;
    if (FCapacity > 64) {
        delta = FCapacity / 4;
    } else if (FCapacity > 8) {
        delta = 16;
    } else {
        delta = 4;
    }
    SetCapacity(FCapacity + delta);
}

// Makes room for at least one more item without changing the count, and returns the list so that
// calls can be chained.
TIntegerList &TIntegerList::Expand()
{
    if (FCount == FCapacity) {
        Grow();
    }
    return *this;
}

// Callers must pass an index from 0 to FCount, since nothing is checked here. The sort mode is not
// consulted either, so for a sorted list the index has to come from one of the Find functions.
void TIntegerList::InsertAt(int index, qint32 item)
{
    if (FCount == FCapacity) {
        Grow();
    }
    // The ranges overlap, hence memmove. With index equal to FCount there is no tail to shift.
    if (index < FCount) {
        std::memmove(FList + index + 1, FList + index, static_cast<size_t>(FCount - index) * sizeof(qint32));
    }
    FList[index] = item;
    ++FCount;
}

int TIntegerList::AddAtEnd(qint32 item)
{
    InsertAt(FCount, item);
    return FCount - 1;
}

// Returns the index at which the item now stands, or -1 when a mode without duplicates already
// holds it and the list stays unchanged. Where duplicates are allowed, the new item goes in front
// of the equal one that the search hit.
int TIntegerList::Add(qint32 item)
{
    int position = 0;
    switch (FSortType) {
    case IntegerSortNone:
        return AddAtEnd(item);
    case IntegerSortUpWithDup:
    case IntegerSortUpNoDup:
        if (FindAscending(item, position) >= 0 && FSortType == IntegerSortUpNoDup) {
            return -1;
        }
        break;
    case IntegerSortDownWithDup:
    case IntegerSortDownNoDup:
        if (FindDescending(item, position) >= 0 && FSortType == IntegerSortDownNoDup) {
            return -1;
        }
        break;
    }
    InsertAt(position, item);
    return position;
}

void TIntegerList::Insert(int index, qint32 item)
{
    // A free choice of position would break the order that the bisection depends on, so sorted
    // lists take items through Add only.
    CheckUnsorted();
    // Unlike CheckIndex this admits index equal to FCount, which appends.
    if (index < 0 || index > FCount) {
        listError(SListIndexError, index);
    }
    InsertAt(index, item);
}

void TIntegerList::Delete(int index)
{
    CheckIndex(index, FCount);
    // The count is lowered first, so FCount - index is the number of items behind the gap. The
    // capacity stays, and a sorted list remains sorted.
    --FCount;
    if (index < FCount) {
        std::memmove(FList + index, FList + index + 1, static_cast<size_t>(FCount - index) * sizeof(qint32));
    }
}

// Removes one occurrence and returns the index it had, or -1 when the value is absent. In a sorted
// list with duplicates this is the one the bisection meets, not necessarily the first.
int TIntegerList::Remove(qint32 item)
{
    const int index = IndexOf(item);
    if (index >= 0) {
        Delete(index);
    }
    return index;
}

void TIntegerList::Pack(qint32 nilValue)
{
    // Runs backwards so that a deletion shifts only items already looked at. Packing 5, 0, 0, 7
    // with 0 deletes index 2, then index 1, and leaves 5, 7.
    for (int i = FCount - 1; i >= 0; --i) {
        if (FList[i] == nilValue) {
            Delete(i);
        }
    }
}

void TIntegerList::Exchange(int index1, int index2)
{
    CheckUnsorted();
    CheckIndex(index1, FCount);
    CheckIndex(index2, FCount);
    std::swap(FList[index1], FList[index2]);
}

// The new index counts in the list after the item has been taken out: moving index 0 to 2 in 1, 2,
// 3, 4 gives 2, 3, 1, 4.
void TIntegerList::Move(int curIndex, int newIndex)
{
    CheckUnsorted();
    if (curIndex == newIndex) {
        return;
    }
    // Both indexes are checked before Delete, the current one by Get, so a bad index leaves the
    // list untouched.
    CheckIndex(newIndex, FCount);
    const qint32 item = Get(curIndex);
    Delete(curIndex);
    InsertAt(newIndex, item);
}

qint32 TIntegerList::Get(int index) const
{
    CheckIndex(index, FCount);
    return FList[index];
}

void TIntegerList::Put(int index, qint32 item)
{
    CheckIndex(index, FCount);
    FList[index] = item;
}

qint32 TIntegerList::First() const
{
    return Get(0);
}

qint32 TIntegerList::Last() const
{
    // For an empty list this asks for index -1, which Get rejects with an index error.
    return Get(FCount - 1);
}

// Finds the first occurrence; an empty list gives -1 because begin and end coincide.
int TIntegerList::LinearIndexOf(qint32 value) const
{
    const qint32 *const begin = FList;
    const qint32 *const end = FList + FCount;
    const qint32 *it = std::find(begin, end, value);
    return it == end ? -1 : int(it - begin);
}

// Bisection in ascending order. Returns the index of a match, or -1 with position set to where the
// value belongs. Among duplicates it may hit any of them, except that a value equal to the first
// item gives 0. On a match, position equals the returned index.
int TIntegerList::FindAscending(qint32 value, int &position) const
{
    position = 0;
    if (FCount == 0) {
        return -1;
    }
    // Settling the first item here means that FList[low] is below the value throughout the loop,
    // while high is either FCount or the index of a larger item.
    if (value == FList[0]) {
        return 0;
    }
    if (value < FList[0]) {
        return -1;
    }
    int low = 0;
    int high = FCount;
    int mid = 0;
    // Looking for 25 in 10, 20, 30 probes index 1 (20, low becomes 1), then index 2 (30, high
    // becomes 2) and stops with position 2. The sum low + high cannot overflow, as MaxListSize is
    // far below half the int range...
    do {
        mid = (low + high) / 2;
        position = mid;
        if (FList[mid] == value) {
            return mid;
        }
        if (value < FList[mid]) {
            high = mid;
        } else {
            low = mid;
        }
    } while (high - low > 1);
    // The last probe may lie just before the insert place: 35 in 10, 20, 30 ends at index 2, and
    // 30 is smaller, so position becomes 3.
    if (FList[mid] < value) {
        position = mid + 1;
    }
    return -1;
}

// Mirror image of FindAscending with the comparisons reversed; the same contract holds for
// position. Looking for 15 in 30, 20, 10 ends with -1 and position 2.
int TIntegerList::FindDescending(qint32 value, int &position) const
{
    position = 0;
    if (FCount == 0) {
        return -1;
    }
    if (value == FList[0]) {
        return 0;
    }
    if (value > FList[0]) {
        return -1;
    }
    int low = 0;
    int high = FCount;
    int mid = 0;
    do {
        mid = (low + high) / 2;
        position = mid;
        if (FList[mid] == value) {
            return mid;
        }
        if (value > FList[mid]) {
            high = mid;
        } else {
            low = mid;
        }
    } while (high - low > 1);
    if (FList[mid] > value) {
        position = mid + 1;
    }
    return -1;
}

int TIntegerList::IndexOf(qint32 value) const
{
    // Needed by the Find functions but of no interest here.
    int position = 0;
    switch (FSortType) {
    case IntegerSortUpWithDup:
    case IntegerSortUpNoDup:
        return FindAscending(value, position);
    case IntegerSortDownWithDup:
    case IntegerSortDownNoDup:
        return FindDescending(value, position);
    case IntegerSortNone:
        break;
    }
    return LinearIndexOf(value);
}

// Hoare partition; the bound checks only matter for a compare function that is not a
// consistent order, which must not run off the array.
void TIntegerList::QuickSortUp(int l, int r)
{
    // Sorts the items from l to r, both included. The left part is sorted by recursion and the
    // right part by the next round of the outer loop, with l moved up to i.
    int i;
    do {
        i = l;
        int j = r;
        const qint32 pivot = FList[(l + r) / 2];
        do {
            // No bound checks are needed: the pivot value, or an item already swapped to the other
            // side, stops each scan.
            while (FList[i] < pivot) {
                ++i;
            }
            while (FList[j] > pivot) {
                --j;
            }
            // Items equal to the pivot are swapped as well, so both indexes move on and the loop
            // ends even when all values are the same.
            if (i <= j) {
                std::swap(FList[i], FList[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) {
            QuickSortUp(l, j);
        }
        l = i;
    } while (i < r);
}

void TIntegerList::QuickSortDown(int l, int r)
{
    // Same scheme as QuickSortUp with both comparisons turned round.
    int i;
    do {
        i = l;
        int j = r;
        const qint32 pivot = FList[(l + r) / 2];
        do {
            while (FList[i] > pivot) {
                ++i;
            }
            while (FList[j] < pivot) {
                --j;
            }
            if (i <= j) {
                std::swap(FList[i], FList[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) {
            QuickSortDown(l, j);
        }
        l = i;
    } while (i < r);
}

void TIntegerList::QuickSortBy(int l, int r, const TIntegerListSortCompare &compare)
{
    int i;
    do {
        i = l;
        int j = r;
        const qint32 pivot = FList[(l + r) / 2];
        do {
            // compare follows the usual convention: negative when the first item belongs before
            // the second, positive when after, 0 when equal. Items that compare equal may change
            // their relative order.
            while (i < r && compare(FList[i], pivot) < 0) {
                ++i;
            }
            while (j > l && compare(FList[j], pivot) > 0) {
                --j;
            }
            if (i <= j) {
                std::swap(FList[i], FList[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (l < j) {
            QuickSortBy(l, j, compare);
        }
        l = i;
    } while (i < r);
}

void TIntegerList::Sort(const TIntegerListSortCompare &compare)
{
    // An empty function object or fewer than two items leaves the list as it is.
    if (FCount > 1 && compare) {
        QuickSortBy(0, FCount - 1, compare);
    }
}

// Orders the items once. The mode becomes IntegerSortNone, so a later Add appends again;
// SetSortType is the way to have the order maintained.
void TIntegerList::SortUp()
{
    if (FCount > 1) {
        QuickSortUp(0, FCount - 1);
    }
    FSortType = IntegerSortNone;
}

void TIntegerList::SortDown()
{
    if (FCount > 1) {
        QuickSortDown(0, FCount - 1);
    }
    FSortType = IntegerSortNone;
}

// Expects equal values to stand next to each other, so the list must be sorted first. Kept items
// are moved forward in place: 1, 1, 2, 2, 3 becomes 1, 2, 3 with a count of 3. The capacity does
// not shrink.
void TIntegerList::RemoveAdjacentDuplicates()
{
    if (FCount < 2) {
        return;
    }
    int out = 1;
    for (int i = 1; i < FCount; ++i) {
        if (FList[i] != FList[out - 1]) {
            FList[out++] = FList[i];
        }
    }
    FCount = out;
}

// Switching between the two modes of one direction skips the sort, because the items are in that
// order already. Entering a mode without duplicates drops repeated values for good. Switching to
// IntegerSortNone leaves the order alone.
void TIntegerList::SetSortType(TIntegerSortOption value)
{
    if (value == FSortType) {
        return;
    }
    const TIntegerSortOption old = FSortType;
    switch (value) {
    case IntegerSortNone:
        break;
    case IntegerSortUpWithDup:
        if (old != IntegerSortUpNoDup && FCount > 1) {
            QuickSortUp(0, FCount - 1);
        }
        break;
    case IntegerSortUpNoDup:
        if (old != IntegerSortUpWithDup && FCount > 1) {
            QuickSortUp(0, FCount - 1);
        }
        RemoveAdjacentDuplicates();
        break;
    case IntegerSortDownWithDup:
        if (old != IntegerSortDownNoDup && FCount > 1) {
            QuickSortDown(0, FCount - 1);
        }
        break;
    case IntegerSortDownNoDup:
        if (old != IntegerSortDownWithDup && FCount > 1) {
            QuickSortDown(0, FCount - 1);
        }
        RemoveAdjacentDuplicates();
        break;
    }
    // Set last, after the items fulfil what the new mode promises.
    FSortType = value;
}

qint32 TIntegerList::Minimum() const
{
    CheckNotEmpty();
    // In a sorted list the extremes stand at the ends; only the unsorted list has to be scanned.
    switch (FSortType) {
    case IntegerSortUpWithDup:
    case IntegerSortUpNoDup:
        return FList[0];
    case IntegerSortDownWithDup:
    case IntegerSortDownNoDup:
        return FList[FCount - 1];
    case IntegerSortNone:
        break;
    }
    qint32 result = FList[0];
    for (int i = 1; i < FCount; ++i) {
        result = std::min(result, FList[i]);
    }
    return result;
}

qint32 TIntegerList::Maximum() const
{
    CheckNotEmpty();
    switch (FSortType) {
    case IntegerSortUpWithDup:
    case IntegerSortUpNoDup:
        return FList[FCount - 1];
    case IntegerSortDownWithDup:
    case IntegerSortDownNoDup:
        return FList[0];
    case IntegerSortNone:
        break;
    }
    qint32 result = FList[0];
    for (int i = 1; i < FCount; ++i) {
        result = std::max(result, FList[i]);
    }
    return result;
}

qint32 TIntegerList::Range() const
{
    CheckNotEmpty();
    if (FSortType != IntegerSortNone) {
        return Maximum() - Minimum();
    }
    // One pass finds both extremes, where calling Minimum and Maximum would scan twice.
    qint32 lo = FList[0];
    qint32 hi = FList[0];
    for (int i = 1; i < FCount; ++i) {
        lo = std::min(lo, FList[i]);
        hi = std::max(hi, FList[i]);
    }
    return hi - lo;
}

long double TIntegerList::Sum() const
{
    // Adding up in long double keeps the total from overflowing 32 bits; an empty list gives 0.
    long double result = 0;
    for (int i = 0; i < FCount; ++i) {
        result += FList[i];
    }
    return result;
}

long double TIntegerList::SumSqr() const
{
    long double result = 0;
    for (int i = 0; i < FCount; ++i) {
        // Widened before multiplying: in 32 bits the square would overflow from 46341 upwards.
        const long double v = FList[i];
        result += v * v;
    }
    return result;
}

long double TIntegerList::Average() const
{
    // Guards the division by FCount.
    CheckNotEmpty();
    return Sum() / FCount;
}

// Takes the last item, which shifts nothing. In a sorted list that is an extreme value, not the
// one pushed last. The default for an empty list cannot be told apart from an equal item.
qint32 TIntegerList::LifoPop(qint32 defValue)
{
    if (FCount == 0) {
        return defValue;
    }
    const qint32 result = FList[FCount - 1];
    Delete(FCount - 1);
    return result;
}

qint32 TIntegerList::FifoPop(qint32 defValue)
{
    if (FCount == 0) {
        return defValue;
    }
    const qint32 result = FList[0];
    // Moves all remaining items down one slot, so each call costs time in proportion to the list
    // length.
    Delete(0);
    return result;
}

// Replaces the items and normally the sort mode too. With keepCurrentSortType the former mode is
// applied again afterwards: a list without duplicates, ascending, that copies 3, 1, 3 from an
// unsorted one ends up as 1, 3.
void TIntegerList::CopyFrom(const TIntegerList &list, bool keepCurrentSortType)
{
    const TIntegerSortOption former = FSortType;
    if (&list != this) {
        // Emptied first so that SetCapacity accepts a size below the old count.
        SetCount(0);
        SetCapacity(list.FCount);
        SetCount(list.FCount);
        if (list.FCount > 0) {
            std::memcpy(FList, list.FList, static_cast<size_t>(list.FCount) * sizeof(qint32));
        }
        FSortType = list.FSortType;
    }
    if (keepCurrentSortType && former != FSortType) {
        SetSortType(former);
    }
}

void TIntegerList::CopyTo(TIntegerList &list, bool keepDestSortType) const
{
    list.CopyFrom(*this, keepDestSortType);
}

// Writes 8 header bytes and 4 per item. A descending list without duplicates holding 3 items
// starts with 03 00 00 00 04 00 00 00 and takes 20 bytes.
void TIntegerList::SaveToStream(QIODevice &stream) const
{
    char header[8];
    putInt32(header, FCount);
    putInt32(header + 4, static_cast<qint32>(FSortType) & 0xff);
    writeExactly(stream, header, 8);
    if (FCount == 0) {
        return;
    }
    // The items are put together in memory and written with one call.
    QByteArray items(qsizetype(FCount) * 4, Qt::Uninitialized);
    for (int i = 0; i < FCount; ++i) {
        putInt32(items.data() + qsizetype(i) * 4, FList[i]);
    }
    writeExactly(stream, items.constData(), items.size());
}

void TIntegerList::LoadFromStream(QIODevice &stream, bool keepCurrentSortType)
{
    char header[8];
    readExactly(stream, header, 8);
    const qint32 count = getInt32(header);
    const int storedByte = static_cast<unsigned char>(header[4]);
    const TIntegerSortOption former = FSortType;
    // The count is checked before the list is changed, so a bad header leaves the old content in
    // place.
    if (count < 0 || count > MaxListSize) {
        listError(SListCountError, count);
    }
    // A damaged header must not make us allocate gigabytes for data that is not there.
    if (!stream.isSequential() && stream.bytesAvailable() < qint64(count) * 4) {
        throw EStreamError(QStringLiteral("Lesefehler: der Datenstrom endet vorzeitig."));
    }
    // An unknown mode byte cannot be honoured; the items are then taken in stored order.
    const TIntegerSortOption stored =
        storedByte <= IntegerSortDownNoDup ? static_cast<TIntegerSortOption>(storedByte) : IntegerSortNone;

    Clear();
    FSortType = IntegerSortNone;
    SetCount(count);
    QByteArray items(qsizetype(count) * 4, Qt::Uninitialized);
    if (count > 0) {
        readExactly(stream, items.data(), items.size());
    }
    for (int i = 0; i < count; ++i) {
        FList[i] = getInt32(items.constData() + qsizetype(i) * 4);
    }
    // The mode is still IntegerSortNone here, so SetSortType really sorts and removes duplicates
    // where needed. Otherwise the stored mode is set without sorting, which relies on the items
    // having been saved in that order.
    if (keepCurrentSortType && stored != former) {
        SetSortType(former);
    } else {
        FSortType = stored;
    }
}

void TIntegerList::SaveToFile(const QString &fileName) const
{
    QFile file(fileName);
    // Truncate empties an existing file before the first byte is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw EStreamError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2")
                               .arg(fileName, file.errorString()));
    }
    SaveToStream(file);
}

void TIntegerList::LoadFromFile(const QString &fileName, bool keepCurrentSortType)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EStreamError(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2")
                               .arg(fileName, file.errorString()));
    }
    LoadFromStream(file, keepCurrentSortType);
}

// Gives for example 4,-1,7 without blanks; an empty list gives an empty string.
QString TIntegerList::CommaString() const
{
    QString result;
    result.reserve(FCount * 7);
    for (int i = 0; i < FCount; ++i) {
        if (i > 0) {
            result += QLatin1Char(',');
        }
        result += QString::number(FList[i]);
    }
    return result;
}

void TIntegerList::ShowList(QStringList *stringList, const TIntegerListDescriptor &descriptor,
                            bool clearIt) const
{
    // Without a target there is nothing to do. When clearIt is false the lines are added behind
    // those already there.
    if (!stringList) {
        return;
    }
    if (clearIt) {
        stringList->clear();
    }
    for (int i = 0; i < FCount; ++i) {
        // Without a descriptor a line reads like Items[0] = 42.
        stringList->append(descriptor ? descriptor(i, FList[i])
                                      : QStringLiteral("Items[%1] = %2").arg(i).arg(FList[i]));
    }
}
