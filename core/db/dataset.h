#pragma once

// The program's data set: fields, a current record, navigation, states with
// edit/insert/post/cancel/delete, filters, sort order, master-detail links and events.
// Rows live in memory; subclasses say where they come from and where posts go
// (Query: SQL, MemTable: nowhere).

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/db/connection.h"
#include "core/db/field.h"

namespace db {

class DataSource;
class FilterExpression;

enum class DatasetState { Inactive, Browse, Edit, Insert };

// What OnPostError decides: report the error, end quietly, or try the post again.
enum class DataAction { Fail, Abort, Retry };

enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
using LocateOptions = int;

// Notifications sent to data sources.
enum class DataEvent {
    StateChange,
    DatasetChange,   // rows or their order changed as a whole
    RecordChange,    // values of the current record changed (post, cancel, refresh)
    FieldChange,     // one field of the edited record changed
    Scroll,          // another record became current
    BeforeReset,     // the views must let go of rows (before a change of rows)
    Reset,           // ... and read them again
    BeforeRowInsert, // arg: row about to appear
    RowInserted,
    BeforeRowRemove, // arg: row about to go
    RowRemoved,
};

// The silent abort: ends the caller's action without a message.
class AbortException : public std::exception
{
public:
    const char *what() const noexcept override { return "aborted"; }
};

// An error raised by an event handler or validation; the operation reports its text.
class DatasetError : public std::exception
{
public:
    explicit DatasetError(const QString &message) : m_message(message), m_utf8(message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

using Bookmark = quint64; // 0: none

class Dataset : public QObject
{
    Q_OBJECT
public:
    using Event = std::function<void(Dataset &)>;
    using FilterRecordEvent = std::function<void(Dataset &, bool &accept)>;
    using PostErrorEvent = std::function<void(Dataset &, const DbError &error, DataAction &action)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // Raises the silent abort from inside an event handler. The operation that ran the
    // handler ends, returns false and reports lastOperationAborted() with no message; a
    // handler that called such an operation itself passes the abort on by calling abort().
    [[noreturn]] static void abort();

    // --- fields
    // Fields added before open are persistent: they stay over close and open, and a
    // query then exposes only these.
    Field *addField(const QString &name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    Field *addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
                          Dataset *lookupDataset, const QString &lookupKeyFields,
                          const QString &lookupResultField);
    void clearFields(); // only while closed
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const { return m_fields[size_t(index)].get(); }
    // Differs between any two field lists of the process (also of a data set made later at a freed
    // address), so that a cache of Field pointers can tell whether they still hold.
    quint64 fieldsStamp() const { return m_fieldsStamp; }
    Field *findField(const QString &name) const; // case-insensitive, nullptr when absent
    // Display formats of number fields ("0.00"), by lower-case field name (Field::shownText).
    QHash<QString, QString> displayFormats;
    QString displayFormat(const QString &fieldName) const
    {
        return displayFormats.isEmpty() ? QString() : displayFormats.value(fieldName.toLower());
    }
    // As findField, but never null: an absent name is logged and answered by a stand-in field
    // that reads as NULL and refuses values, so that a wrong name cannot crash the program.
    Field *fieldByName(const QString &name) const;
    int fieldIndex(const QString &name) const;
    QStringList fieldNames() const;
    QList<Field *> modifiedFields() const; // while editing: fields whose value differs from the old one
    bool hasCalcFields() const { return m_hasCalc; }

    // --- open and close
    bool open();
    void close();
    bool isActive() const { return m_state != DatasetState::Inactive; }
    bool setActive(bool on);
    DatasetState state() const { return m_state; }
    bool isEmpty() const { return m_view.empty(); }

    // --- navigation (1-based record numbers like the grids show them)
    bool first();
    bool last();
    bool next();
    bool prior();
    int moveBy(int distance); // returns how far it moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return m_view.empty() ? 0 : m_cur + 1; }
    bool setRecNo(int recNo);
    int recordCount() const { return int(m_view.size()); }

    bool locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = 0);
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);
    bool bookmarkValid(Bookmark bookmark) const;

    // --- editing
    bool edit();
    bool insert(); // before the current record
    bool append(); // at the end
    bool post();
    bool cancel();
    bool remove();                                 // delete the current record
    bool checkBrowseMode();                        // posts a pending edit or insert (drops an untouched one)
    bool isModified() const { return m_modified; } // a value was set since edit or insert
    bool canModify() const;
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Empty text set into a text field becomes NULL.
    bool emptyAsNull() const { return m_emptyAsNull; }
    void setEmptyAsNull(bool on) { m_emptyAsNull = on; }
    bool checkRequired() const { return m_checkRequired; }
    void setCheckRequired(bool on) { m_checkRequired = on; }
    bool autoCalcFields() const { return m_autoCalcFields; }
    void setAutoCalcFields(bool on) { m_autoCalcFields = on; }
    // On: an open leaves the rows' calculated fields to their first read, so a big list opens
    // without computing rows nobody looks at. Only for a calculation without side effects
    // (one that sets nothing outside its own row).
    bool calcOnRead() const { return m_calcOnRead; }
    void setCalcOnRead(bool on) { m_calcOnRead = on; }

    // --- filter and sort: the filter text and OnFilterRecord apply while filtered is on.
    bool setFilter(const QString &expression); // false when it does not parse (see lastError)
    QString filter() const { return m_filterText; }
    bool setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return m_filterCaseInsensitive; }
    void refilter(); // after OnFilterRecord changed its mind
    // "Name;Vorname DESC" (also "," and ":D"); empty: the order of the rows as read.
    bool setSortOrder(const QString &sortOrder);
    QString sortOrder() const { return m_sortText; }

    // --- master-detail: the detail re-filters (or, for a query without detail fields,
    // re-queries with parameters named like the master fields) when the master scrolls.
    void setMasterSource(DataSource *source, const QString &masterFields, const QString &detailFields = {});
    DataSource *masterSource() const;
    QString masterFields() const { return m_masterFields; }
    QString detailFields() const { return m_detailFields; }

    // --- controls
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- errors of the last operation
    QString lastError() const { return m_error; }
    const DbError &lastDbError() const { return m_dbError; }
    bool lastOperationAborted() const { return m_aborted; }

    // --- rows for views: value of a field in a row of the current order; the edited
    // values for the current row while editing. Where it stands, without a copy: valid until
    // the rows, their values or the edit buffer change (copy it to keep it over such a change).
    const QVariant &rowValue(int row, int fieldIndex) const
    {
        // inline for a row outside the edit whose calculated values are made: a grid or a loop
        // over every value asks this millions of times
        if (size_t(row) < m_view.size() && size_t(fieldIndex) < m_fields.size() &&
            (m_state == DatasetState::Browse || row != m_cur)) {
            const Record *r = m_view[size_t(row)];
            if (!r->calcPending)
                return r->values.at(fieldIndex);
        }
        return rowValueSlow(row, fieldIndex);
    }
    int currentRow() const { return m_view.empty() ? -1 : m_cur; }
    bool isCurrentRowNew() const { return m_state == DatasetState::Insert; }

    // Recomputes calculated and lookup fields of every row.
    void recalculate();
    // Inside onCalcFields: sets a calculated field by index. A value of the field's own type is
    // stored as it is (moved, no events); any other value is converted as setValue would. False
    // outside a calculation and for data fields; the value is then left untouched.
    bool setCalcValue(int fieldIndex, QVariant &&value);
    bool setCalcValue(int fieldIndex, const QVariant &value)
    {
        return setCalcValue(fieldIndex, QVariant(value));
    }
    // Inside onCalcFields: the value of a field of the row being calculated, without a copy.
    // A null variant for a bad index or outside a calculation.
    const QVariant &calcRowValue(int fieldIndex) const;
    // Lookup fields that read `lookupSource` refresh their lists.
    void refreshLookupLists(Dataset *lookupSource = nullptr);

    // --- events (free when empty; objects bind and unbind them at run time)
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event onCalcFields;
    FilterRecordEvent onFilterRecord;
    PostErrorEvent onPostError;

protected:
    struct Record
    {
        Bookmark id = 0;
        QVariantList values;
        // Calculated and lookup values wait for their first read (a big list opens without
        // computing rows nobody looks at).
        bool calcPending = false;
        bool inBlock = false; // made in one of the data set's row blocks, which free it
    };
    struct RecordDelete
    {
        void operator()(Record *record) const;
    };
    using RecordPtr = std::unique_ptr<Record, RecordDelete>;

    // Subclasses: fill the records (and create fields when there are no persistent ones).
    virtual bool internalOpen() = 0;
    virtual void internalClose() {}
    // Writes the edited values (editBuffer(); oldBuffer() for edits); may change
    // editBuffer(), e.g. to take back an auto-increment key. Sets the error on failure.
    virtual bool internalPost(bool inserting);
    virtual bool internalDelete();
    virtual bool internalCanModify() const { return true; }
    // Whether a post writes into columns whose lengths count (not for tables in memory).
    virtual bool writesColumns() const = 0;
    // Master changed and this detail has no detail fields: re-read.
    virtual bool internalMasterChanged();

    Field *createResultField(const QString &name, FieldType type, int size);
    void appendLoaded(QVariantList &&values); // for internalOpen; one value per field
    void calcLoaded(QVariantList &values) { calcRecord(values); }
    void viewChanged(Bookmark keep) { rebuildView(keep); }
    std::vector<RecordPtr> &records()
    {
        ++m_rowsStamp; // the caller may change rows
        return m_records;
    }
    QVariantList &editBuffer() { return m_editBuf; }
    QVariantList *currentValues();
    const QVariantList &oldBuffer() const { return m_oldBuf; }
    // For a write that takes in what another session stored meanwhile.
    QVariantList &oldBufferForMerge() { return m_oldBuf; }
    // Whether the field was set since edit or insert (unset fields still hold the old value).
    bool isAssigned(int fieldIndex) const { return m_assigned[size_t(fieldIndex)] != 0; }
    void setError(const QString &message, const DbError &dbError = {});
    void clearError();
    void resetRecords();
    QVariantList masterValues() const;
    void notify(DataEvent event, Field *field = nullptr, int arg = -1);

private:
    friend class Field;
    friend class DataSource;

    const QVariant &rowValueSlow(int row, int fieldIndex) const;
    bool fire(const Event &event);
    template <class Body> bool guarded(Body &&body);
    // The values fields read; `calculated`: the reader wants a calculated or lookup value.
    const QVariantList *activeBuffer(bool calculated = true) const;
    QVariantList *writableBuffer(Field *field);
    bool setFieldValue(Field *field, const QVariant &value);
    void calcRecord(QVariantList &values);
    // Computes the record's calculated values when they still wait for their first read.
    void ensureCalc(Record *record) const;
    void ensureCalc(const QList<int> &fieldIndexes);
    // The calculated values of the row in edit, computed when read rather than at every assignment.
    void freshenEditCalc() const;
    void indexCalcFields();
    void rebuildView(Bookmark keep);
    // The rows a filter "field = n" can match, from an index kept until rows or values change;
    // nullptr when every row must be tested. allMatch: the filter text is that comparison alone.
    const std::vector<Record *> *filterCandidates(bool &allMatch);
    bool acceptRecord(Record *record);
    void sortView();
    // Moves the posted row (current in the view) to where a full rebuild would put it, without
    // sorting again; false where only a rebuild can tell.
    bool placeSorted(Record *record);
    void scrollTo(int index, bool fireEvents);
    bool navigate(int index);
    void placeEof(int index);
    int findView(Bookmark id) const;
    int locateIndex(const QList<int> &fields, const QVariantList &values, LocateOptions options);
    bool resolveFields(const QString &names, QList<int> &out);
    bool checkRequiredFields();
    // A changed text longer than its column takes is refused before the database sees it.
    bool checkFieldLengths();
    void finishOpen();
    void dropTransientFields();
    void masterChanged();
    void attach(DataSource *source);
    void detach(DataSource *source);
    void endInsertState();
    bool doInsert(bool atEnd);
    bool parseSort(const QString &sortOrder, QList<QPair<int, bool>> &out, bool strict);
    void prepareLookups();
    quint64 nextId() { return ++m_lastId; }

    std::vector<std::unique_ptr<Field>> m_fields;
    quint64 m_fieldsStamp = newFieldsStamp();
    static quint64 newFieldsStamp();
    QHash<QString, int> m_fieldByName;             // lower-case name
    mutable QHash<QString, int> m_fieldBySpelling; // name as asked -> index or -1
    mutable std::unique_ptr<Field> m_missingField;
    // The rows an open reads are made in blocks, a few allocations instead of one per row, and
    // go together with the rows; before m_records, which must go first.
    struct RecordBlock
    {
        std::unique_ptr<Record[]> rows;
        size_t size = 0, used = 0;
    };
    std::vector<RecordBlock> m_recordBlocks;
    Record *newLoadedRecord();
    std::vector<RecordPtr> m_records;    // rows in read order
    std::vector<Record *> m_view;        // rows after filter and sort
    std::unique_ptr<Record> m_newRecord; // row being inserted
    int m_cur = 0;
    bool m_bof = true;
    bool m_eof = true;
    DatasetState m_state = DatasetState::Inactive;
    QVariantList m_editBuf, m_oldBuf;
    std::vector<char> m_assigned;
    QVariantList *m_calcBuf = nullptr;
    const QVariantList *m_filterBuf = nullptr;
    quint64 m_lastId = 0;
    quint64 m_generation = 0; // changes with every change of rows or order

    bool m_readOnly = false;
    bool m_emptyAsNull = false;
    bool m_checkRequired = true;
    bool m_autoCalcFields = true;
    bool m_calcOnRead = false;
    bool m_hasCalc = false;
    bool m_editCalcStale = false; // the edit buffer's calculated values wait for a read
    // calculated and lookup field indexes, renewed with the field list
    std::vector<int> m_calcIndexes, m_lookupIndexes;
    bool m_modified = false; // a value was set since edit or insert

    QString m_filterText;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = false;
    std::unique_ptr<FilterExpression> m_filterExpr;
    QString m_sortText;
    QList<QPair<int, bool>> m_sort; // field index, descending

    QPointer<DataSource> m_masterSource;
    QString m_masterFields, m_detailFields;
    QList<int> m_detailIdx;
    QVariantList m_lastMasterValues;
    bool m_masterKnown = false;

    QList<DataSource *> m_sources;
    int m_disableCount = 0;
    bool m_pendingNotify = false;

    struct Index
    {
        QList<int> fields;
        bool caseInsensitive = false;
        quint64 generation = 0;
        QHash<QString, int> positions; // key -> first row in the current order
    };
    std::vector<Index> m_indexes;

    // The rows in read order by the whole-number value of one data field.
    struct KeyIndex
    {
        int field = -1;
        quint64 rowsStamp = 0;
        bool usable = false; // false: a value of another type, which "=" may still match
        QHash<qint64, std::vector<Record *>> rows;
    };
    KeyIndex m_keyIndex;
    quint64 m_rowsStamp = 1;    // changes with every change of rows or of their data values
    bool m_viewInOrder = false; // the view is what a rebuild would make of the rows

    QString m_error;
    DbError m_dbError;
    bool m_aborted = false;
};

} // namespace db
