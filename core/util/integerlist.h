/*
 * Declares the integer list and the sort modes that govern it. Items enter through Add, which
 * obeys the mode, or through Insert, which needs an unsorted list; changing the mode with
 * SetSortType rearranges what is already stored. The mode travels with the items when a list is
 * copied or streamed, unless the caller asks to keep the receiver's own.
 */
#pragma once

// Growable array of signed 32-bit integers: unsorted (append order) or kept sorted
// ascending/descending with or without duplicates. Carries sets of record IDs between
// the parts of the program; sorted lists are searched by bisection.

#include <QString>
#include <QtGlobal>
#include <functional>

class QIODevice;
#include <QStringList>

// The numbers are written to streams as the mode byte, so existing values must keep their meaning.
// Loading compares against IntegerSortDownNoDup as the highest known value.
enum TIntegerSortOption {
    IntegerSortNone = 0,
    IntegerSortUpWithDup = 1,
    IntegerSortUpNoDup = 2,
    IntegerSortDownWithDup = 3,
    IntegerSortDownNoDup = 4
};

using TIntegerListSortCompare = std::function<int(qint32 item1, qint32 item2)>;
using TIntegerListDescriptor = std::function<QString(int index, qint32 value)>;

class TIntegerList
{
public:
    // With 4 bytes per item the largest block is 2147483644 bytes, just within a signed 32-bit
    // size.
    static constexpr int MaxListSize = 536870911; // 2^29 - 1

    TIntegerList();
    TIntegerList(const TIntegerList &other);
    TIntegerList &operator=(const TIntegerList &other);
    virtual ~TIntegerList();

    void Clear();
    int Add(qint32 item);
    // Goes through Add, so a sorted list files the item by value and a mode without duplicates may
    // drop it silently.
    void Push(qint32 item) { Add(item); }
    void Insert(int index, qint32 item);
    void Delete(int index);
    int Remove(qint32 item);
    void Pack(qint32 nilValue);
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    qint32 Get(int index) const;
    void Put(int index, qint32 item);
    qint32 First() const;
    qint32 Last() const;
    TIntegerList &Expand();
    int IndexOf(qint32 value) const;
    bool Contains(qint32 value) const { return IndexOf(value) >= 0; }
    void Sort(const TIntegerListSortCompare &compare);
    void SortUp();
    void SortDown();

    qint32 Minimum() const;
    qint32 Maximum() const;
    qint32 Range() const;
    long double Sum() const;
    long double SumSqr() const;
    long double Average() const;

    qint32 LifoPop(qint32 defValue);
    qint32 FifoPop(qint32 defValue);

    void CopyFrom(const TIntegerList &list, bool keepCurrentSortType);
    void CopyTo(TIntegerList &list, bool keepDestSortType) const;

    // Stream form: Count (Int32), mode (Int32, low byte), the items (Int32 each), little-endian.
    void SaveToStream(QIODevice &stream) const;
    void LoadFromStream(QIODevice &stream, bool keepCurrentSortType);
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName, bool keepCurrentSortType);

    QString CommaString() const;
    void ShowList(QStringList *stringList, const TIntegerListDescriptor &descriptor, bool clearIt) const;
    static QString ErrMsg(const QString &msg, int data);

    // Properties
    qint32 operator[](int index) const { return Get(index); }
    int Count() const { return FCount; }
    void SetCount(int value);
    int Capacity() const { return FCapacity; }
    void SetCapacity(int value);
    TIntegerSortOption SortType() const { return FSortType; }
    void SetSortType(TIntegerSortOption value);
    // The pointer is valid until the capacity next changes, and is null while no memory is
    // allocated.
    const qint32 *List() const { return FList; }

protected:
    // An override must raise the capacity by at least one, because InsertAt writes to the new slot
    // right afterwards.
    virtual void Grow();

private:
    int AddAtEnd(qint32 item);
    int LinearIndexOf(qint32 value) const;
    int FindAscending(qint32 value, int &position) const;
    int FindDescending(qint32 value, int &position) const;
    void InsertAt(int index, qint32 item);
    void RemoveAdjacentDuplicates();
    void QuickSortUp(int l, int r);
    void QuickSortDown(int l, int r);
    void QuickSortBy(int l, int r, const TIntegerListSortCompare &compare);
    void CheckIndex(int index, int limit) const;
    void CheckUnsorted() const;
    void CheckNotEmpty() const;

    // Owned by the list and managed with realloc and free. The rule is 0 <= FCount <= FCapacity <=
    // MaxListSize; slots from FCount on hold no defined value.
    qint32 *FList = nullptr;
    int FCount = 0;
    int FCapacity = 0;
    TIntegerSortOption FSortType = IntegerSortNone;
};
