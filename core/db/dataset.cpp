/*
 * Keeps the rows of a data set in memory and moves a cursor over a filtered and sorted view of
 * them, with editing, calculated fields and links to a master. m_records owns the rows in read
 * order, while m_view holds pointers to the visible ones in display order and m_cur indexes the
 * view. Changes gather in m_editBuf and reach the row only in post(), and operations that move the
 * cursor first settle a pending edit through checkBrowseMode(). Event handlers run inside
 * guarded(), which turns exceptions into an error text or the abort flag. Caches are tied to two
 * counters: m_generation for view positions and m_rowsStamp for row contents.
 */
#include "core/db/dataset.h"

#include <QCollator>
#include <QDebug>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "core/db/datasource.h"
#include "core/db/filterexpression.h"
#include "core/db/rowmemory.h"

namespace db {

namespace {

// Gives the text that stands for a value in the hash index of locateIndex(). Values that should be
// found by each other need the same text, whatever number type they arrive in; NULL gets a control
// character of its own.
QString keyPart(const QVariant &v, bool caseInsensitive)
{
    if (isNullValue(v))
        return QStringLiteral("\x02");
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // A whole number held as a double is written like an integer, so 3.0 gives "3" and meets
        // an integer 3. Below 9e15 doubles still hold whole numbers exactly; other values get 17
        // digits, which keep different doubles apart.
        if (d == double(qint64(d)) && std::abs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        // the clock time, whatever zone the value was built in
        const QDateTime dt = v.toDateTime();
        return dt.date().toString(Qt::ISODate) + QLatin1Char('T') + dt.time().toString(Qt::ISODateWithMs);
    }
    case QMetaType::QString:
        return caseInsensitive ? v.toString().toCaseFolded() : v.toString();
    default:
        return v.toString();
    }
}

// Blank parts are dropped and names trimmed, so " A ; ;B" gives "A" and "B".
QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &part : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString n = part.trimmed();
        if (!n.isEmpty())
            out.append(n);
    }
    return out;
}

// One field's comparison in the sort order: texts by their German collation keys, everything
// else (and a text against another type) by compareValues.
int compareSortValues(const QVariant &x, const QVariant &y, const QCollatorSortKey *kx,
                      const QCollatorSortKey *ky)
{
    // The keys count only when both values really are texts, because sortView() stores the key of
    // an empty text for any other value.
    if (kx && ky && x.metaType().id() == QMetaType::QString && y.metaType().id() == QMetaType::QString)
        return kx->compare(*ky);
    return compareValues(x, y);
}

QCollator &sortCollator()
{
    // One collator per thread, built on first use. sortView() and placeSorted() both take it from
    // here, which keeps their orders identical.
    static thread_local QCollator collator = [] {
        QCollator c{QLocale(QLocale::German, QLocale::Germany)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

const QString kNotEditing = QStringLiteral("Die Datenmenge ist nicht im Bearbeitungs- oder Einfügemodus.");
const QString kReadOnly = QStringLiteral("Die Datenmenge kann nur gelesen werden.");
const QString kInactive = QStringLiteral("Die Datenmenge ist nicht geöffnet.");

} // namespace

// Runs foreign code and returns true only when it ended normally. An abort sets m_aborted and
// leaves no message, so callers must look at the flag before they add a general error text.
// Exceptions not derived from the three caught types pass through.
template <class Body> bool Dataset::guarded(Body &&body)
{
    try {
        body();
        return true;
    } catch (const AbortException &) {
        m_aborted = true;
    } catch (const DatasetError &e) {
        setError(e.message());
    } catch (const std::exception &e) {
        setError(QString::fromUtf8(e.what()));
    }
    return false;
}

// The counter is shared by all data sets, so two of them do not get the same stamp and a cache
// keyed by it cannot mistake one field list for another. The first value handed out is 1.
quint64 Dataset::newFieldsStamp()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::~Dataset()
{
    // Data sources may outlive the data set, so their pointers back to it are cleared.
    for (DataSource *s : std::as_const(m_sources))
        s->m_dataset = nullptr;
}

// Meant to be called from a handler: the exception unwinds to guarded(), which ends the running
// operation without an error message.
void Dataset::abort()
{
    throw AbortException();
}

// ---------------------------------------------------------------- fields

Field *Dataset::addField(const QString &name, FieldType type, int size, FieldKind kind)
{
    // A name that exists already, in any case, gives back the existing field with its own type and
    // size; the arguments of the second call are ignored.
    if (findField(name)) {
        qWarning() << "Dataset" << objectName() << ": field" << name << "exists already";
        return findField(name);
    }
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    f->m_index = int(m_fields.size());
    // A field added while the data set is closed is persistent and survives close(); one added
    // while it is open goes with dropTransientFields().
    f->m_persistent = !isActive();
    if (kind != FieldKind::Data)
        m_hasCalc = true;
    if (kind == FieldKind::Calculated)
        m_calcIndexes.push_back(f->m_index);
    else if (kind == FieldKind::Lookup)
        m_lookupIndexes.push_back(f->m_index);
    m_fieldByName.insert(name.toLower(), f->m_index);
    // The spelling cache also remembers misses as -1, so the new name could stay unfound if the
    // cache were kept.
    m_fieldBySpelling.clear();
    m_fields.push_back(std::move(f));
    m_fieldsStamp = newFieldsStamp();
    if (isActive()) {
        // A field added to an open data set gets an empty slot in every row.
        ++m_rowsStamp;
        m_viewInOrder = false;
        for (auto &r : m_records)
            r->values.append(QVariant());
        // A row being inserted normally has no values yet, since they live in m_editBuf until the
        // post. It must not receive a single slot that would then stand at the wrong index.
        if (m_newRecord && !m_newRecord->values.isEmpty())
            m_newRecord->values.append(QVariant());
        // During an edit the buffers and the assigned marks must keep one entry per field, because
        // they are addressed by field index. m_oldBuf is empty during an insert and stays so.
        if (!m_editBuf.isEmpty()) {
            m_editBuf.append(QVariant());
            if (!m_oldBuf.isEmpty())
                m_oldBuf.append(QVariant());
            m_assigned.push_back(0);
        }
    }
    return m_fields.back().get();
}

Field *Dataset::addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
                               Dataset *lookupDataset, const QString &lookupKeyFields,
                               const QString &lookupResultField)
{
    Field *f = addField(name, type, size, FieldKind::Lookup);
    f->setKeyFields(keyFields);
    f->setLookupDataset(lookupDataset);
    f->setLookupKeyFields(lookupKeyFields);
    f->setLookupResultField(lookupResultField);
    return f;
}

Field *Dataset::createResultField(const QString &name, FieldType type, int size)
{
    Field *f = addField(name, type, size, FieldKind::Data);
    // Overrides the mark set by addField(): fields made from a result are dropped at close and
    // made again by the next open.
    f->m_persistent = false;
    return f;
}

void Dataset::clearFields()
{
    // The rows hold one slot per field, so they have to go before the fields do.
    if (isActive())
        close();
    m_fields.clear();
    m_fieldsStamp = newFieldsStamp();
    ++m_rowsStamp;
    m_fieldByName.clear();
    m_fieldBySpelling.clear();
    m_hasCalc = false;
    indexCalcFields();
}

// Two separate lists of positions let calcRecord() visit only the calculated and lookup slots of a
// row. They must be built again whenever field positions change.
void Dataset::indexCalcFields()
{
    m_calcIndexes.clear();
    m_lookupIndexes.clear();
    for (const auto &f : m_fields) {
        if (f->kind() == FieldKind::Calculated)
            m_calcIndexes.push_back(f->m_index);
        else if (f->kind() == FieldKind::Lookup)
            m_lookupIndexes.push_back(f->m_index);
    }
}

Field *Dataset::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Field *Dataset::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    qWarning() << "Dataset" << objectName() << ": no field" << name;
    if (!m_missingField)
        m_missingField = std::make_unique<Field>(const_cast<Dataset *>(this), QStringLiteral("?"),
                                                 FieldType::Unknown, 0, FieldKind::Data);
    m_missingField->m_readOnly = true;
    return m_missingField.get();
}

int Dataset::fieldIndex(const QString &name) const
{
    // Code asks by the same few spellings again and again (per row of every open): the answer
    // is kept per spelling, so a lookup does not fold the case each time.
    if (const auto known = m_fieldBySpelling.constFind(name); known != m_fieldBySpelling.constEnd())
        return *known;
    int index = -1;
    auto it = m_fieldByName.constFind(name.toLower());
    if (it != m_fieldByName.constEnd()) {
        index = *it;
    } else {
        // Only when the plain name misses is it trimmed and tried again, and then only if trimming
        // made it shorter. The outcome is cached under the spelling asked for, a miss included.
        const QString trimmed = name.trimmed().toLower();
        if (trimmed.size() != name.size()) {
            it = m_fieldByName.constFind(trimmed);
            if (it != m_fieldByName.constEnd())
                index = *it;
        }
    }
    if (m_fieldBySpelling.size() >= 1024)
        m_fieldBySpelling.clear(); // names built at run time must not pile up
    m_fieldBySpelling.insert(name, index);
    return index;
}

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out.append(f->fieldName());
    return out;
}

QList<Field *> Dataset::modifiedFields() const
{
    QList<Field *> out;
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return out;
    for (const auto &f : m_fields)
        if (f->isDataField() && f->isModified())
            out.append(f.get());
    return out;
}

// An empty list of names succeeds with an empty result, so callers that need at least one field
// check that themselves. On failure out may hold the fields found before the missing one.
bool Dataset::resolveFields(const QString &names, QList<int> &out)
{
    out.clear();
    for (const QString &n : splitNames(names)) {
        const int i = fieldIndex(n);
        if (i < 0) {
            setError(QStringLiteral("Das Feld \"%1\" gibt es in der Datenmenge \"%2\" nicht.")
                         .arg(n, objectName()));
            return false;
        }
        out.append(i);
    }
    return true;
}

// ---------------------------------------------------------------- events and errors

bool Dataset::fire(const Event &event)
{
    // An event without a handler counts as success. False means the handler aborted or threw, and
    // the before-events use that to stop the operation.
    if (!event)
        return true;
    // A handler may rebind the event it runs from: call a copy.
    const Event copy = event;
    return guarded([&] { copy(*this); });
}

void Dataset::setError(const QString &message, const DbError &dbError)
{
    m_error = message;
    m_dbError = dbError;
}

void Dataset::clearError()
{
    // The abort flag is reset even when there is no message, because an abort leaves none behind.
    m_aborted = false;
    if (m_error.isEmpty() && m_dbError.isEmpty())
        return;
    m_error.clear();
    m_dbError = DbError();
    m_aborted = false;
}

void Dataset::notify(DataEvent event, Field *field, int arg)
{
    if (m_sources.isEmpty() && m_disableCount == 0)
        return;
    // While controls are disabled events are not queued; one flag records that something happened,
    // and enableControls() sends a summary.
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    const auto sources = m_sources; // a handler may detach
    // The loop runs over a copy, and each source is looked up again in the live list, since an
    // earlier handler may have detached it.
    for (DataSource *s : sources)
        if (m_sources.contains(s))
            s->deliver(event, field, arg);
}

void Dataset::attach(DataSource *source)
{
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void Dataset::detach(DataSource *source)
{
    m_sources.removeAll(source);
}

void Dataset::disableControls()
{
    // Calls nest, and only the outermost one tells the sources. It delivers directly because
    // notify() would already hold the event back now that the count is 1.
    if (m_disableCount++ == 0) {
        m_pendingNotify = false;
        const auto sources = m_sources;
        for (DataSource *s : sources)
            s->deliver(DataEvent::BeforeReset, nullptr, -1);
    }
}

void Dataset::enableControls()
{
    // A call without a matching disableControls() is ignored, so the count does not turn negative.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        const auto sources = m_sources;
        for (DataSource *s : sources)
            if (m_sources.contains(s))
                s->deliver(DataEvent::Reset, nullptr, -1);
        // The Reset goes out after every outermost enable; the additional StateChange follows only
        // if an event was held back in between.
        if (m_pendingNotify)
            for (DataSource *s : sources)
                if (m_sources.contains(s))
                    s->deliver(DataEvent::StateChange, nullptr, -1);
        m_pendingNotify = false;
    }
}

// ---------------------------------------------------------------- buffers

const QVariantList *Dataset::activeBuffer(bool calculated) const
{
    // The order of these tests decides what a field reads. During a calculation or a filter test
    // it is the row in question and not the cursor row; after that the edit buffer comes before
    // the stored row.
    if (m_calcBuf)
        return m_calcBuf;
    if (m_filterBuf)
        return m_filterBuf;
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return &m_editBuf;
    if (!m_view.empty()) {
        Record *r = m_view[size_t(m_cur)];
        if (calculated)
            ensureCalc(r);
        return &r->values;
    }
    return nullptr;
}

// Hands out the stored row for writing, so the row counts as changed even if the caller only reads
// it. That costs the filter index and the quick placement in placeSorted().
QVariantList *Dataset::currentValues()
{
    if (m_view.empty())
        return nullptr;
    ++m_rowsStamp; // the caller may change the row
    m_viewInOrder = false;
    Record *r = m_view[size_t(m_cur)];
    ensureCalc(r);
    return &r->values;
}

void Dataset::ensureCalc(Record *record) const
{
    if (!record->calcPending)
        return;
    // Cleared before the calculation, so a handler that reads the same row does not start it
    // again.
    record->calcPending = false;
    const_cast<Dataset *>(this)->calcRecord(record->values);
}

void Dataset::ensureCalc(const QList<int> &fieldIndexes)
{
    bool berechnet = false;
    for (int i : fieldIndexes)
        if (i >= 0 && i < int(m_fields.size()) && !m_fields[size_t(i)]->isDataField())
            berechnet = true;
    // Plain data fields need no calculation; one calculated or lookup field in the list makes
    // every pending row of the view calculate.
    if (!berechnet)
        return;
    for (Record *r : m_view)
        ensureCalc(r);
}

const QVariant &Dataset::rowValueSlow(int row, int fieldIndex) const
{
    // The result is a reference, so an invalid row or field needs an empty value that outlives the
    // call.
    static const QVariant none;
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return none;
    // The row under edit is read from the buffer, which shows unsaved values. Its calculated
    // fields are brought up to date only when one of them is asked for.
    if (row == m_cur && (m_state == DatasetState::Edit || m_state == DatasetState::Insert)) {
        if (m_editCalcStale && !m_fields[size_t(fieldIndex)]->isDataField())
            freshenEditCalc();
        return m_editBuf.at(fieldIndex);
    }
    Record *r = m_view[size_t(row)];
    if (r->calcPending && !m_fields[size_t(fieldIndex)]->isDataField())
        ensureCalc(r);
    // The const access keeps the shared list from detaching, which would copy the whole row for a
    // read.
    return std::as_const(r->values)[fieldIndex];
}

// Takes one of three ways: inside a calculation it writes a calculated slot, for a lookup field it
// sets the key fields behind it, and for a data field it converts, validates and stores in the
// edit buffer. Failures leave a message and return false.
bool Dataset::setFieldValue(Field *field, const QVariant &value)
{
    const int idx = field->m_index;
    if (idx < 0) {
        setError(QStringLiteral("Das Feld gibt es in der Datenmenge \"%1\" nicht.").arg(objectName()));
        return false;
    }
    if (m_calcBuf) {
        if (field->isDataField()) {
            setError(QStringLiteral("Das Datenfeld \"%1\" kann beim Berechnen nicht gesetzt werden.")
                         .arg(field->fieldName()));
            return false;
        }
        QVariant &slot = (*m_calcBuf)[idx];
        if (field->hasOwnType(value)) {
            slot = value;
            return true;
        }
        QVariant converted;
        // In a calculation a value that cannot be converted is stored as it came, whereas a data
        // field refuses it with an error.
        if (!field->convert(value, converted))
            converted = value;
        slot = std::move(converted);
        return true;
    }
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) {
        setError(kNotEditing);
        return false;
    }
    if (field->kind() == FieldKind::Calculated) {
        setError(QStringLiteral("Das berechnete Feld \"%1\" kann nicht geändert werden.")
                     .arg(field->displayLabel()));
        return false;
    }
    if (field->kind() == FieldKind::Lookup) {
        // Choosing a lookup value sets the key fields to the chosen row's key.
        Dataset *lds = field->lookupDataset();
        const QStringList keys = splitNames(field->keyFields());
        if (!lds || !lds->isActive() || keys.isEmpty()) {
            setError(QStringLiteral("Das Nachschlagefeld \"%1\" kann nicht geändert werden.")
                         .arg(field->displayLabel()));
            return false;
        }
        // Clearing a lookup field clears all its key fields. Setting stops at the first key that
        // refuses the value, and keys set before it keep their new value.
        if (isNullValue(value)) {
            for (const QString &k : keys)
                if (Field *kf = findField(k); !kf || !kf->setValue(QVariant()))
                    return false;
            return true;
        }
        // The lookup runs backwards here: it searches the lookup data set by its result field and
        // fetches the key fields of the row found.
        const QVariant key = lds->lookup(field->lookupResultField(), value, field->lookupKeyFields());
        if (isNullValue(key)) {
            setError(QStringLiteral("\"%1\" ist kein gültiger Wert für das Feld \"%2\".")
                         .arg(value.toString(), field->displayLabel()));
            return false;
        }
        // lookup() returns a bare value for one key field and a list for several. With two key
        // fields the first entry goes to the first name in keyFields and the second to the other.
        const QVariantList keyValues = keys.size() == 1 ? QVariantList{key} : key.toList();
        for (int i = 0; i < keys.size(); ++i) {
            Field *kf = findField(keys[i]);
            if (!kf || !kf->setValue(keyValues.value(i)))
                return false;
        }
        return true;
    }
    if (field->isReadOnly()) {
        setError(QStringLiteral("Das Feld \"%1\" kann nicht geändert werden.").arg(field->displayLabel()));
        return false;
    }
    QVariant converted;
    QString error;
    if (!field->convert(value, converted, &error)) {
        setError(error);
        return false;
    }
    if (!field->onValidate) {
        m_editBuf[idx] = std::move(converted);
    } else {
        // The new value is in the buffer while OnValidate runs, so the handler reads it through
        // the field. If the handler refuses, the former value is put back.
        QVariant previous = m_editBuf[idx];
        m_editBuf[idx] = std::move(converted);
        const Field::Handler validate = field->onValidate;
        if (!guarded([&] { validate(*field); })) {
            m_editBuf[idx] = previous;
            if (m_error.isEmpty() && !m_aborted)
                setError(
                    QStringLiteral("Der Wert für das Feld \"%1\" ist ungültig.").arg(field->displayLabel()));
            return false;
        }
    }
    // Marks the record as changed, which makes checkBrowseMode() post it; without this mark
    // leaving the row would cancel the edit.
    m_modified = true;
    m_assigned[size_t(idx)] = 1;
    // Calculated fields are only marked as stale, so setting ten fields in a row does not
    // calculate ten times; the next read of a calculated value does it once.
    if (m_autoCalcFields && m_hasCalc)
        m_editCalcStale = true;
    notify(DataEvent::FieldChange, field, m_cur);
    if (field->onChange) {
        const Field::Handler change = field->onChange;
        // The value stays set whatever OnChange does. An abort still returns true, while an error
        // in the handler returns false with its message.
        if (!guarded([&] { change(*field); }))
            return m_aborted ? true : false;
    }
    return true;
}

void Dataset::calcRecord(QVariantList &values)
{
    if (!m_hasCalc)
        return;
    // Reset before the work starts, so that a read during the calculation does not find the buffer
    // stale and begin again.
    if (&values == &m_editBuf)
        m_editCalcStale = false;
    // Calculations can nest when a handler or a lookup leads to another row, so the outer buffer
    // is remembered and restored at the end.
    QVariantList *saved = m_calcBuf;
    m_calcBuf = &values;
    // one pass over the calculated slots, with the row detached once
    QVariant *werte = values.data();
    for (const int i : m_calcIndexes)
        if (werte[i].isValid())
            werte[i] = QVariant();
    // Lookups are filled in field order and before OnCalcFields, so the handler can read them. A
    // calculated slot was emptied just above and is still empty at this point.
    for (const int i : m_lookupIndexes)
        values[i] = m_fields[size_t(i)]->lookupValue(values);
    if (onCalcFields) {
        const Event calc = onCalcFields;
        const QString error = m_error;
        const bool aborted = m_aborted;
        guarded([&] { calc(*this); });
        // A failing calculation leaves the field empty but is no error of the operation.
        m_error = error;
        m_aborted = aborted;
    }
    m_calcBuf = saved;
}

void Dataset::freshenEditCalc() const
{
    // Not while a calculation or a filter reads its own buffer.
    if (!m_editCalcStale || m_calcBuf || m_filterBuf ||
        (m_state != DatasetState::Edit && m_state != DatasetState::Insert))
        return;
    auto *self = const_cast<Dataset *>(this);
    self->calcRecord(self->m_editBuf);
}

// The quick way by index for use inside a calculation. Outside one, or for a data field, it
// returns false and sets no message.
bool Dataset::setCalcValue(int fieldIndex, QVariant &&value)
{
    if (!m_calcBuf || fieldIndex < 0 || fieldIndex >= int(m_fields.size()))
        return false;
    const Field *field = m_fields[size_t(fieldIndex)].get();
    if (field->isDataField())
        return false;
    QVariant &slot = (*m_calcBuf)[fieldIndex];
    if (field->hasOwnType(value)) {
        slot = std::move(value);
        return true;
    }
    QVariant converted;
    if (!field->convert(value, converted))
        converted = std::move(value);
    slot = std::move(converted);
    return true;
}

const QVariant &Dataset::calcRowValue(int fieldIndex) const
{
    static const QVariant none;
    // Gives a value only while a calculation runs, and then from the row being calculated rather
    // than the cursor row.
    if (!m_calcBuf || fieldIndex < 0 || fieldIndex >= m_calcBuf->size())
        return none;
    return m_calcBuf->at(fieldIndex);
}

void Dataset::prepareLookups()
{
    for (const auto &f : m_fields) {
        if (f->kind() != FieldKind::Lookup)
            continue;
        f->m_keyIndexes.clear();
        for (const QString &k : splitNames(f->keyFields())) {
            const int i = fieldIndex(k);
            if (i < 0) {
                // One missing key name discards the positions already found: half a key would
                // match the wrong rows.
                f->m_keyIndexes.clear();
                qWarning() << "Dataset" << objectName() << ": lookup key" << k << "missing";
                break;
            }
            f->m_keyIndexes.append(i);
        }
        // An open reads a cached list again only where the lookup data set's rows changed since
        // (its generation moves with every open, post, delete and reorder): a detail reopened
        // for each student keeps the list of a catalogue.
        const Dataset *quelle = f->lookupDataset();
        if (!quelle || quelle->m_generation != f->m_lookupListGeneration)
            f->m_lookupListValid = false;
    }
}

void Dataset::recalculate()
{
    if (!m_hasCalc || !isActive())
        return;
    for (auto &r : m_records) {
        r->calcPending = false;
        calcRecord(r->values);
    }
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        calcRecord(m_editBuf);
    // Positions indexed by calculated values are out of date now. m_rowsStamp can stay, because
    // the index of filterCandidates() covers data fields only and a calculation cannot set those.
    ++m_generation;
    m_viewInOrder = false; // calculated sort or filter values may have changed
    notify(DataEvent::RecordChange, nullptr, -1);
}

void Dataset::refreshLookupLists(Dataset *lookupSource)
{
    // A null source stands for all lookup fields. However many lists are dropped, the rows are
    // calculated once at the end.
    bool any = false;
    for (const auto &f : m_fields)
        if (f->kind() == FieldKind::Lookup && (!lookupSource || f->lookupDataset() == lookupSource)) {
            f->dropLookupList();
            any = true;
        }
    if (any)
        recalculate();
}

// ---------------------------------------------------------------- open and close

void Dataset::resetRecords()
{
    // The view goes first because it merely points to rows. m_records must be cleared before
    // m_recordBlocks, since RecordDelete still writes to rows that lie in a block.
    m_view.clear();
    m_newRecord.reset();
    m_records.clear();
    m_recordBlocks.clear();
    m_editBuf.clear();
    m_oldBuf.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    m_indexes.clear();
    // Both counters move on and are not reset, so an index built for the former rows cannot look
    // current.
    ++m_generation;
    ++m_rowsStamp;
    m_viewInOrder = false;
}

void Dataset::RecordDelete::operator()(Record *record) const
{
    // Rows loaded by an open lie in arrays and cannot be freed one by one; only their values are
    // released. Rows created by an insert were allocated singly and are deleted.
    if (!record->inBlock)
        delete record;
    else
        record->values = QVariantList(); // the block goes with the rest of the rows
}

// Blocks double in size, so 200 rows take three of them: 64, 128 and 256. A full block is never
// enlarged, which keeps pointers to its rows valid while more are added.
Dataset::Record *Dataset::newLoadedRecord()
{
    if (m_recordBlocks.empty() || m_recordBlocks.back().used == m_recordBlocks.back().size) {
        // 64 rows first (a detail of a few rows), growing to 4,096 (a list of thousands)
        const size_t size =
            m_recordBlocks.empty() ? 64 : std::min<size_t>(m_recordBlocks.back().size * 2, 4096);
        m_recordBlocks.push_back({std::make_unique<Record[]>(size), size, 0});
    }
    RecordBlock &block = m_recordBlocks.back();
    Record *r = &block.rows[block.used++];
    r->inBlock = true;
    return r;
}

// Only adds the row in read order. During an open the calculation and the view follow in
// finishOpen(), once all rows are there.
void Dataset::appendLoaded(QVariantList &&values)
{
    RecordPtr r(newLoadedRecord());
    r->id = nextId();
    r->values = std::move(values);
    m_records.push_back(std::move(r));
    ++m_rowsStamp;
    m_viewInOrder = false;
}

// An open data set returns true at once and is not read again. The data set stays inactive until
// finishOpen(), so a failure on the way only has to clear away what was loaded.
bool Dataset::open()
{
    if (isActive())
        return true;
    clearError();
    if (!fire(beforeOpen))
        return false;
    keepFreedRowMemory();
    notify(DataEvent::BeforeReset);
    resetRecords();
    bool ok = false;
    if (!guarded([&] { ok = internalOpen(); }))
        ok = false;
    if (ok) {
        // Filter, sort and links need the fields, which a query may only now have.
        QString error;
        if (m_filtered && !m_filterText.trimmed().isEmpty()) {
            m_filterExpr = FilterExpression::compile(m_filterText, *this, m_filterCaseInsensitive, &error);
            if (!m_filterExpr) {
                setError(error);
                ok = false;
            }
        }
        // Names unknown while the data set was closed were skipped by setSortOrder(); here they
        // must resolve, or the open fails.
        if (ok && !parseSort(m_sortText, m_sort, true))
            ok = false;
        if (ok && m_masterSource && !m_detailFields.isEmpty() && !resolveFields(m_detailFields, m_detailIdx))
            ok = false;
    }
    if (!ok) {
        // Also runs when internalOpen() itself failed, so an implementation of internalClose()
        // must cope with a source that is only partly open.
        internalClose();
        resetRecords();
        dropTransientFields();
        notify(DataEvent::Reset);
        if (m_error.isEmpty() && !m_aborted)
            setError(QStringLiteral("Die Datenmenge \"%1\" konnte nicht geöffnet werden.").arg(objectName()));
        return false;
    }
    finishOpen();
    return true;
}

void Dataset::finishOpen()
{
    // The order of the steps matters: lookup keys are resolved before rows are calculated, and the
    // master values are known before the view is built.
    prepareLookups();
    m_state = DatasetState::Browse;
    if (m_hasCalc)
        for (auto &r : m_records) {
            // With calculation on read, rows are only marked here and ensureCalc() does the work
            // at first access; otherwise opening calculates every row.
            if (m_calcOnRead)
                r->calcPending = true;
            else
                calcRecord(r->values);
        }
    if (m_masterSource) {
        // acceptRecord() refuses every row of a linked detail until the master values are known,
        // so they are fetched before rebuildView().
        m_lastMasterValues = masterValues();
        m_masterKnown = true;
    }
    rebuildView(0);
    notify(DataEvent::Reset);
    notify(DataEvent::StateChange);
    // The results of the after-events are ignored: an abort here does not undo the open.
    fire(afterOpen);
    fire(afterScroll);
}

void Dataset::close()
{
    if (!isActive())
        return;
    clearError();
    // If BeforeClose aborts, the data set stays open with everything as it was. Past this point a
    // pending edit is dropped with the rows and not posted.
    if (!fire(beforeClose))
        return;
    notify(DataEvent::BeforeReset);
    internalClose();
    resetRecords();
    m_state = DatasetState::Inactive;
    m_filterExpr.reset();
    m_detailIdx.clear();
    m_masterKnown = false;
    dropTransientFields(); // fields made from a result go; persistent ones stay
    notify(DataEvent::Reset);
    notify(DataEvent::StateChange);
    fire(afterClose);
}

void Dataset::dropTransientFields()
{
    // Persistent fields only (a query that opens again and again): the indexes still hold.
    if (std::all_of(m_fields.begin(), m_fields.end(),
                    [](const std::unique_ptr<Field> &f) { return f->isPersistent(); }))
        return;
    std::erase_if(m_fields, [](const std::unique_ptr<Field> &f) { return !f->isPersistent(); });
    m_fieldsStamp = newFieldsStamp(); // a cache of the dropped fields' pointers must not hold
    ++m_rowsStamp;
    m_fieldByName.clear();
    m_fieldBySpelling.clear();
    m_hasCalc = false;
    // Erasing moved the remaining fields up, and a field's index must equal its position, since it
    // is also its slot in each row. This works only because both callers have already cleared the
    // rows.
    for (int i = 0; i < int(m_fields.size()); ++i) {
        Field *f = m_fields[size_t(i)].get();
        f->m_index = i;
        m_fieldByName.insert(f->fieldName().toLower(), i);
        if (f->kind() != FieldKind::Data)
            m_hasCalc = true;
    }
    indexCalcFields();
}

bool Dataset::setActive(bool on)
{
    if (on)
        return open();
    close();
    // Tells whether the data set is closed now, which is false when BeforeClose prevented it.
    return !isActive();
}

// ---------------------------------------------------------------- view: filter, sort, master

bool Dataset::acceptRecord(Record *record)
{
    // A detail link, the filter text or OnFilterRecord may read calculated values.
    ensureCalc(record);
    if (!m_detailIdx.isEmpty()) {
        // Before the master has been read no row belongs to the detail, so the view is empty
        // rather than complete.
        if (!m_masterKnown)
            return false;
        for (int i = 0; i < m_detailIdx.size(); ++i) {
            const QVariant &m = m_lastMasterValues.value(i);
            const QVariant &v = record->values[m_detailIdx[i]];
            // NULL links to nothing, not even to another NULL. A closed or empty master yields
            // NULL values, so its detail shows no rows.
            if (isNullValue(m) || isNullValue(v) || compareValues(v, m) != 0)
                return false;
        }
    }
    if (!m_filtered)
        return true;
    if (m_filterExpr && !m_filterExpr->matches(record->values))
        return false;
    if (onFilterRecord) {
        bool accept = true;
        const FilterRecordEvent handler = onFilterRecord;
        // While this is set, field reads in the handler go to the row being tested and not to the
        // cursor row.
        m_filterBuf = &record->values;
        const QString error = m_error;
        // A handler that fails or aborts rejects the row. Its message is discarded afterwards, so
        // filtering does not leave an error per row.
        if (!guarded([&] { handler(*this, accept); }))
            accept = false;
        m_error = error;
        m_filterBuf = nullptr;
        return accept;
    }
    return true;
}

void Dataset::sortView()
{
    if (m_sort.isEmpty() || m_view.size() < 2)
        return;
    {
        QList<int> felder;
        for (const auto &s : std::as_const(m_sort))
            felder.append(s.first);
        ensureCalc(felder);
    }
    QCollator &collator = sortCollator();
    const size_t n = m_view.size();
    // Texts compare by collation keys made once per row, not by the collator per comparison.
    struct Column
    {
        int idx;
        bool desc;
        std::vector<QCollatorSortKey> keys;
    };
    std::vector<Column> columns;
    for (const auto &[idx, desc] : std::as_const(m_sort)) {
        Column c{idx, desc, {}};
        const FieldType type = m_fields[size_t(idx)]->dataType();
        // Columns of unknown type may hold texts too, so they get keys as well. A row with another
        // type receives the key of an empty text, which just keeps the list aligned with the row
        // numbers.
        if (isTextType(type) || type == FieldType::Unknown) {
            c.keys.reserve(n);
            for (size_t r = 0; r < n; ++r) {
                const QVariant &v = m_view[r]->values[idx];
                c.keys.push_back(
                    collator.sortKey(v.metaType().id() == QMetaType::QString ? v.toString() : QString()));
            }
        }
        columns.push_back(std::move(c));
    }
    // Row numbers are sorted and not the rows, because the collation keys are addressed by the
    // original position. An order of 2, 0, 1 then puts the third row first.
    std::vector<size_t> order(n);
    for (size_t r = 0; r < n; ++r)
        order[r] = r;
    auto less = [&](size_t a, size_t b) {
        for (const Column &c : columns) {
            const bool keyed = !c.keys.empty();
            const int cmp = compareSortValues(m_view[a]->values[c.idx], m_view[b]->values[c.idx],
                                              keyed ? &c.keys[a] : nullptr, keyed ? &c.keys[b] : nullptr);
            // The first field that differs decides, and each field turns its own result round when
            // it is descending.
            if (cmp != 0)
                return c.desc ? cmp > 0 : cmp < 0;
        }
        return false;
    };
    // The view was filled in read order and the sort is stable, so rows equal in all sort fields
    // keep that order. placeSorted() relies on it.
    std::stable_sort(order.begin(), order.end(), less);
    std::vector<Record *> sorted(n);
    for (size_t r = 0; r < n; ++r)
        sorted[r] = m_view[order[r]];
    m_view.swap(sorted);
}

void Dataset::rebuildView(Bookmark keep)
{
    m_view.clear();
    const bool filtering = !m_detailIdx.isEmpty() || m_filtered;
    bool allMatch = false;
    // A null pointer means that there is no shortcut and all rows are tested; an empty list means
    // that no row can match.
    if (const std::vector<Record *> *candidates = filtering ? filterCandidates(allMatch) : nullptr) {
        // Rows that meet the filter text can still be refused by a master link or OnFilterRecord.
        const bool test = !allMatch || !m_detailIdx.isEmpty() || onFilterRecord;
        m_view.reserve(candidates->size());
        for (Record *r : *candidates)
            if (!test || acceptRecord(r))
                m_view.push_back(r);
    } else {
        m_view.reserve(m_records.size());
        for (auto &r : m_records)
            if (!filtering || acceptRecord(r.get()))
                m_view.push_back(r.get());
    }
    sortView();
    m_viewInOrder = true;
    ++m_generation;
    m_cur = 0;
    // The bookmark 0 puts the cursor on the first row, and so does a row that is no longer in the
    // view.
    if (keep) {
        const int i = findView(keep);
        if (i >= 0)
            m_cur = i;
    }
    m_bof = m_view.empty() || m_cur == 0;
    m_eof = m_view.empty();
}

// Moves one posted row to its sorted place without sorting everything again. Returns false before
// touching the view when a full rebuild is needed.
bool Dataset::placeSorted(Record *record)
{
    // Only where the other rows stand as a full rebuild would put them: then the rebuild's
    // stable sort differs from the view only in the posted row.
    if (!m_viewInOrder || m_cur >= int(m_view.size()) || m_view[size_t(m_cur)] != record ||
        (m_filtered && onFilterRecord))
        return false;
    // A row that no longer passes the filter or the link has no sorted place here; post() then
    // rebuilds the view and decides what to do with it.
    if ((!m_detailIdx.isEmpty() || m_filtered) && !acceptRecord(record))
        return false;
    // Taken out first: only the remaining rows are known to be in order, and the binary searches
    // below depend on that.
    m_view.erase(m_view.begin() + m_cur);
    struct Column
    {
        int idx;
        bool desc;
        bool text; // compared by the collator, which orders as the full sort's collation keys do
    };
    std::vector<Column> columns;
    for (const auto &[idx, desc] : std::as_const(m_sort)) {
        const FieldType type = m_fields[size_t(idx)]->dataType();
        columns.push_back({idx, desc, isTextType(type) || type == FieldType::Unknown});
    }
    // <0: the row comes before the posted one, >0: after it, 0: equal in every field
    auto order = [&](Record *row) {
        ensureCalc(row);
        for (const Column &c : columns) {
            const QVariant &x = row->values[c.idx];
            const QVariant &y = record->values[c.idx];
            const int cmp =
                c.text && x.metaType().id() == QMetaType::QString && y.metaType().id() == QMetaType::QString
                    ? sortCollator().compare(*static_cast<const QString *>(x.constData()),
                                             *static_cast<const QString *>(y.constData()))
                    : compareValues(x, y);
            if (cmp != 0)
                return c.desc ? -cmp : cmp;
        }
        return 0;
    };
    auto at = m_view.end();
    if (m_records.back().get() == record) {
        // read last: after every equal row
        at = std::partition_point(m_view.begin(), m_view.end(), [&](Record *r) { return order(r) <= 0; });
    } else {
        // lo and hi enclose the rows equal to the posted one in every sort field; the row belongs
        // somewhere between them.
        const auto lo =
            std::partition_point(m_view.begin(), m_view.end(), [&](Record *r) { return order(r) < 0; });
        const auto hi = std::partition_point(lo, m_view.end(), [&](Record *r) { return order(r) == 0; });
        // Equal rows keep their read order: count those read before the posted row.
        qsizetype before = 0;
        if (lo != hi) {
            const std::unordered_set<const Record *> equal(lo, hi);
            for (const auto &r : m_records) {
                if (r.get() == record)
                    break;
                before += equal.count(r.get()) ? 1 : 0;
            }
        }
        at = lo + before;
    }
    m_cur = int(m_view.insert(at, record) - m_view.begin());
    ++m_generation;
    return true;
}

// Narrows a filter that demands a whole number in a data field to the rows with that number. With
// the values 7, 8, 7 and a filter for 7, it returns the first and third row, in read order as a
// full pass would.
const std::vector<Dataset::Record *> *Dataset::filterCandidates(bool &allMatch)
{
    int field = -1;
    qint64 value = 0;
    if (!m_filtered || !m_filterExpr || !m_filterExpr->wholeNumberKey(field, value, &allMatch) || field < 0 ||
        field >= int(m_fields.size()) || !m_fields[size_t(field)]->isDataField())
        return nullptr;
    KeyIndex &ix = m_keyIndex;
    // The index serves one field at a time and is built again when another field is asked for or
    // any row has changed.
    if (ix.field != field || ix.rowsStamp != m_rowsStamp) {
        // Rows whose value is NULL never match "="; a value of another type (a text, a fraction)
        // compares by its own rules, so then every row is tested.
        ix.field = field;
        ix.rowsStamp = m_rowsStamp;
        ix.usable = true;
        ix.rows.clear();
        for (const auto &r : m_records) {
            const QVariant &v = r->values[field];
            if (isNullValue(v))
                continue;
            const int type = v.metaType().id();
            if (type != QMetaType::LongLong && type != QMetaType::Int) {
                ix.usable = false;
                ix.rows.clear();
                break;
            }
            ix.rows[v.toLongLong()].push_back(r.get());
        }
    }
    if (!ix.usable)
        return nullptr;
    // An empty list tells the caller that nothing matches, which differs from a null pointer
    // asking for a full test.
    static const std::vector<Record *> none;
    const auto it = ix.rows.constFind(value);
    return it == ix.rows.constEnd() ? &none : &*it;
}

int Dataset::findView(Bookmark id) const
{
    // 0 stands for no bookmark, and the search through the view is linear.
    if (!id)
        return -1;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == id)
            return int(i);
    return -1;
}

bool Dataset::setFilter(const QString &expression)
{
    clearError();
    if (isActive() && m_filtered) {
        QString error;
        // Compiled before anything is stored, so a faulty expression leaves the filter in force
        // untouched.
        auto expr = FilterExpression::compile(expression, *this, m_filterCaseInsensitive, &error);
        if (!expr) {
            setError(error);
            return false;
        }
        m_filterText = expression;
        m_filterExpr = std::move(expr);
        refilter();
        return true;
    }
    if (isActive()) {
        QString error;
        // The filter is off, so the expression is compiled only to report mistakes now. On a
        // closed data set the text is taken unchecked and tested by open().
        if (!FilterExpression::compile(expression, *this, m_filterCaseInsensitive, &error)) {
            setError(error);
            return false;
        }
    }
    m_filterText = expression;
    m_filterExpr.reset();
    return true;
}

bool Dataset::setFiltered(bool on)
{
    clearError();
    if (on == m_filtered)
        return true;
    // The flag changes only after the expression compiled, so a failure leaves the data set
    // unfiltered with its view as it was.
    if (on && isActive()) {
        QString error;
        auto expr = FilterExpression::compile(m_filterText, *this, m_filterCaseInsensitive, &error);
        if (!expr) {
            setError(error);
            return false;
        }
        m_filterExpr = std::move(expr);
    }
    m_filtered = on;
    if (!on)
        m_filterExpr.reset();
    if (isActive())
        refilter();
    return true;
}

void Dataset::setFilterCaseInsensitive(bool on)
{
    if (on == m_filterCaseInsensitive)
        return;
    m_filterCaseInsensitive = on;
    if (isActive() && m_filtered) {
        // The treatment of case is fixed when an expression is compiled, so the switch needs a new
        // one.
        m_filterExpr = FilterExpression::compile(m_filterText, *this, on, nullptr);
        refilter();
    }
}

void Dataset::refilter()
{
    if (!isActive())
        return;
    // Leaving the row may post it. If that fails, the old view stays so that the user does not
    // lose the record being edited.
    if (!checkBrowseMode())
        return;
    if (m_filtered && !m_filterExpr)
        m_filterExpr = FilterExpression::compile(m_filterText, *this, m_filterCaseInsensitive, nullptr);
    notify(DataEvent::BeforeReset);
    rebuildView(0);
    notify(DataEvent::Reset);
    fire(afterScroll);
}

bool Dataset::parseSort(const QString &sortOrder, QList<QPair<int, bool>> &out, bool strict)
{
    out.clear();
    if (sortOrder.isEmpty())
        return true; // most data sets: every open asks
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    // Takes both ways of giving a direction: "Name desc;Class:a" sorts by Name descending and
    // Class ascending. After a colon only the letter d has an effect, and without a suffix the
    // order is ascending.
    static const QRegularExpression suffix(QStringLiteral("^(.*?)(?:\\s+(asc|desc)|:([adn]+))$"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (QString part : sortOrder.split(separators, Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        bool desc = false;
        QString name = part;
        const auto m = suffix.match(part);
        if (m.hasMatch()) {
            name = m.captured(1).trimmed();
            desc = m.captured(2).compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0 ||
                   m.captured(3).contains(QLatin1Char('d'), Qt::CaseInsensitive);
        }
        const int idx = fieldIndex(name);
        if (idx < 0) {
            if (!strict)
                continue; // resolved again on open, when a query has its fields
            setError(QStringLiteral("Nach dem Feld \"%1\" kann nicht sortiert werden: es fehlt.").arg(name));
            return false;
        }
        out.append({idx, desc});
    }
    return true;
}

bool Dataset::setSortOrder(const QString &sortOrder)
{
    QList<QPair<int, bool>> sort;
    // The order is parsed into a local list first, so an unknown field on an open data set leaves
    // the former sort in place.
    if (!parseSort(sortOrder, sort, isActive()))
        return false;
    m_sortText = sortOrder.trimmed();
    m_sort = sort;
    m_viewInOrder = false;
    // During an edit the rows are not moved. The cleared m_viewInOrder makes the post do a full
    // rebuild, which applies the new order.
    if (isActive() && m_state == DatasetState::Browse) {
        const Bookmark keep = bookmark();
        notify(DataEvent::BeforeReset);
        rebuildView(keep);
        notify(DataEvent::Reset);
    }
    return true;
}

// With detail fields the link filters the loaded rows in acceptRecord(); without them a change of
// the master goes to internalMasterChanged().
void Dataset::setMasterSource(DataSource *source, const QString &masterFields, const QString &detailFields)
{
    if (m_masterSource)
        disconnect(m_masterSource, nullptr, this, nullptr);
    m_masterSource = source;
    m_masterFields = masterFields;
    m_detailFields = detailFields;
    m_masterKnown = false;
    m_detailIdx.clear();
    if (!source)
        return;
    connect(source, &DataSource::datasetEvent, this, [this](DataEvent event, Field *field, int) {
        // Nearly every event is passed on, because masterChanged() compares the values and does
        // nothing when they are the same.
        switch (event) {
        case DataEvent::Scroll:
        case DataEvent::Reset:
        case DataEvent::DatasetChange:
        case DataEvent::RecordChange:
        case DataEvent::RowRemoved:
        case DataEvent::StateChange:
            masterChanged();
            break;
        case DataEvent::FieldChange:
            // While the master is being edited, only a change to one of the link fields matters to
            // the detail.
            if (field && splitNames(m_masterFields).contains(field->fieldName(), Qt::CaseInsensitive))
                masterChanged();
            break;
        default:
            break;
        }
    });
    if (isActive()) {
        if (!detailFields.isEmpty() && !resolveFields(detailFields, m_detailIdx))
            return;
        masterChanged();
    }
}

DataSource *Dataset::masterSource() const
{
    return m_masterSource.data();
}

QVariantList Dataset::masterValues() const
{
    QVariantList out;
    Dataset *master = m_masterSource ? m_masterSource->dataset() : nullptr;
    // Gives one entry per master field name, with NULL where the master is missing, closed or
    // empty or lacks the field, so the positions always agree with the names.
    for (const QString &name : splitNames(m_masterFields)) {
        Field *f = master && master->isActive() && !master->isEmpty() ? master->findField(name) : nullptr;
        out.append(f ? f->value() : QVariant());
    }
    return out;
}

void Dataset::masterChanged()
{
    if (!isActive())
        return;
    const QVariantList values = masterValues();
    // Moving between master rows with the same key leaves the detail and its cursor alone. NULL is
    // compared separately from the value, so a change between NULL and a value is noticed.
    if (m_masterKnown && values.size() == m_lastMasterValues.size()) {
        bool same = true;
        for (int i = 0; i < values.size() && same; ++i)
            same = isNullValue(values[i]) == isNullValue(m_lastMasterValues[i]) &&
                   compareValues(values[i], m_lastMasterValues[i]) == 0;
        if (same)
            return;
    }
    // An edit in the detail is settled while the old master values still apply. If the post fails
    // they stay remembered, so the next master event tries again.
    if (!checkBrowseMode())
        return;
    m_lastMasterValues = values;
    m_masterKnown = true;
    if (m_detailIdx.isEmpty()) {
        internalMasterChanged();
        return;
    }
    notify(DataEvent::BeforeReset);
    rebuildView(0);
    notify(DataEvent::Reset);
    fire(afterScroll);
}

bool Dataset::internalMasterChanged()
{
    return true;
}

// ---------------------------------------------------------------- navigation

bool Dataset::navigate(int index)
{
    // The shared part of the cursor moves: it settles an edit, asks BeforeScroll and sets the
    // position. Callers set the BOF and EOF flags and fire AfterScroll themselves.
    clearError();
    if (!isActive()) {
        setError(kInactive);
        return false;
    }
    if (!checkBrowseMode())
        return false;
    if (!fire(beforeScroll))
        return false;
    const int old = m_cur;
    // last() passes -1 for an empty view, and clamp() must not be called with an upper bound below
    // the lower one, so an empty view is left out.
    if (!m_view.empty())
        m_cur = std::clamp(index, 0, int(m_view.size()) - 1);
    if (m_cur != old)
        notify(DataEvent::Scroll, nullptr, m_cur);
    return true;
}

bool Dataset::first()
{
    if (!navigate(0))
        return false;
    // Reaching the first row through first() sets BOF at once, while prior() sets it only on the
    // attempt to go beyond that row.
    m_bof = true;
    m_eof = m_view.empty();
    fire(afterScroll);
    return !m_view.empty();
}

bool Dataset::last()
{
    if (!navigate(int(m_view.size()) - 1))
        return false;
    m_eof = true;
    m_bof = m_view.empty();
    fire(afterScroll);
    return !m_view.empty();
}

// Returns the number of rows really moved, negative when going back.
int Dataset::moveBy(int distance)
{
    clearError();
    if (!isActive()) {
        setError(kInactive);
        return 0;
    }
    if (!checkBrowseMode())
        return 0;
    if (distance == 0)
        return 0;
    if (!fire(beforeScroll))
        return 0;
    const int n = int(m_view.size());
    int moved = 0;
    if (n == 0) {
        m_bof = m_eof = true;
    } else if (distance > 0) {
        if (!m_eof) {
            const int target = std::min(m_cur + distance, n - 1);
            moved = target - m_cur;
            m_bof = false;
            // Of 5 rows with the cursor at index 3, a distance of 3 stops at index 4, returns 1
            // and sets EOF because 6 lies past the end. A distance of 1 also reaches index 4 but
            // leaves EOF off.
            m_eof = m_cur + distance > n - 1;
            m_cur = target;
        }
    } else if (!m_bof) {
        const int target = std::max(m_cur + distance, 0);
        moved = target - m_cur;
        m_eof = false;
        m_bof = m_cur + distance < 0;
        m_cur = target;
    }
    if (moved != 0)
        notify(DataEvent::Scroll, nullptr, m_cur);
    fire(afterScroll);
    return moved;
}

bool Dataset::next()
{
    // On the last row the cursor does not move, so this returns false and EOF is set; a loop can
    // end on either.
    return moveBy(1) != 0;
}

bool Dataset::prior()
{
    return moveBy(-1) != 0;
}

bool Dataset::setRecNo(int recNo)
{
    if (recNo < 1 || recNo > int(m_view.size())) {
        setError(QStringLiteral("Den Datensatz Nummer %1 gibt es nicht.").arg(recNo));
        return false;
    }
    // The record number counts from 1. When the cursor is already there, only the flags are
    // cleared and no scroll events are fired.
    if (isActive() && m_state == DatasetState::Browse && recNo - 1 == m_cur) {
        m_bof = m_eof = false;
        return true;
    }
    if (!navigate(recNo - 1))
        return false;
    m_bof = m_eof = false;
    fire(afterScroll);
    return true;
}

Bookmark Dataset::bookmark() const
{
    // 0 means no bookmark. A row being inserted has none, because it may still be cancelled.
    if (m_view.empty() || m_state == DatasetState::Insert || !isActive())
        return 0;
    // The id belongs to the row and not to its position, so a bookmark stays valid when the view
    // is sorted again.
    return m_view[size_t(m_cur)]->id;
}

bool Dataset::bookmarkValid(Bookmark bookmark) const
{
    return findView(bookmark) >= 0;
}

bool Dataset::gotoBookmark(Bookmark bookmark)
{
    clearError();
    // Settled before the search, since a post can move rows and make an index found earlier point
    // to another one.
    if (!checkBrowseMode())
        return false;
    const int i = findView(bookmark);
    if (i < 0) {
        setError(QStringLiteral("Der gemerkte Datensatz ist nicht mehr vorhanden."));
        return false;
    }
    if (!navigate(i))
        return false;
    m_bof = m_eof = false;
    fire(afterScroll);
    return true;
}

int Dataset::locateIndex(const QList<int> &fields, const QVariantList &values, LocateOptions options)
{
    const bool ci = options & int(LocateOption::CaseInsensitive);
    // The row being inserted is not found until it is posted.
    const Record *pending = m_newRecord.get();
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        QVariant v = values.value(i);
        QVariant c;
        // The wanted value is brought to the type of the field, so the text "12" can find the
        // number 12. If that fails, the value is compared as given.
        if (m_fields[size_t(fields[i])]->convert(v, c))
            v = c;
        wanted.append(v);
    }
    ensureCalc(fields);
    // Partial keys cannot use the hash index and read the view from the start. Only texts match by
    // their beginning; other types must be equal, and NULL matches NULL alone.
    if (options & int(LocateOption::PartialKey)) {
        const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (size_t r = 0; r < m_view.size(); ++r) {
            if (m_view[r] == pending)
                continue;
            const QVariantList &row = m_view[r]->values;
            bool match = true;
            for (int i = 0; i < fields.size() && match; ++i) {
                const QVariant &v = row[fields[i]];
                const QVariant &w = wanted[i];
                if (isNullValue(w))
                    match = isNullValue(v);
                else if (isNullValue(v))
                    match = false;
                else if (w.metaType().id() == QMetaType::QString)
                    match = v.toString().startsWith(w.toString(), cs);
                else
                    match = compareValues(v, w, ci) == 0;
            }
            if (match)
                return int(r);
        }
        return -1;
    }
    // Exact keys go through a hash index over the current order, kept until the rows change.
    Index *index = nullptr;
    // There is one index for each combination of fields and case rule; a search that differs in
    // either gets its own.
    for (auto &ix : m_indexes)
        if (ix.fields == fields && ix.caseInsensitive == ci)
            index = &ix;
    if (!index) {
        m_indexes.push_back(Index{fields, ci, 0, {}});
        index = &m_indexes.back();
        index->generation = m_generation + 1; // forces a build
    }
    if (index->generation != m_generation) {
        index->positions.clear();
        index->positions.reserve(qsizetype(m_view.size()));
        // Keep the first row of each key: walk backwards so earlier rows win.
        for (size_t r = m_view.size(); r-- > 0;) {
            if (m_view[r] == pending)
                continue;
            QString key;
            for (int f : fields) {
                key += keyPart(m_view[r]->values[f], ci);
                // The separator keeps the keys "ab", "c" and "a", "bc" apart, which would
                // otherwise join to the same text.
                key += QChar(0x1f);
            }
            index->positions.insert(key, int(r));
        }
        index->generation = m_generation;
    }
    // Must be put together exactly as in the index above, separator included, or nothing is found.
    QString key;
    for (const QVariant &w : wanted) {
        key += keyPart(w, ci);
        key += QChar(0x1f);
    }
    return index->positions.value(key, -1);
}

bool Dataset::locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    clearError();
    if (!isActive()) {
        setError(kInactive);
        return false;
    }
    if (!checkBrowseMode())
        return false;
    QList<int> fields;
    if (!resolveFields(keyFields, fields) || fields.isEmpty())
        return false;
    // One field takes the value as it is, several take a list in the order of the names. Missing
    // entries count as NULL.
    const QVariantList values = fields.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    const int i = locateIndex(fields, values, options);
    if (i < 0)
        return false;
    if (!navigate(i))
        return false;
    m_bof = m_eof = false;
    fire(afterScroll);
    return true;
}

// Reads from another row without moving the cursor, settling an edit or firing events. Returns
// nothing when the row or a field is missing, and leaves the error text as it was.
QVariant Dataset::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!isActive())
        return {};
    QList<int> fields, results;
    const QString error = m_error;
    const bool ok = resolveFields(keyFields, fields) && resolveFields(resultFields, results);
    m_error = error;
    if (!ok || fields.isEmpty() || results.isEmpty())
        return {};
    const QVariantList values = fields.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    const int i = locateIndex(fields, values, 0);
    if (i < 0)
        return {};
    if (results.size() == 1)
        return rowValue(i, results.first());
    QVariantList out;
    for (int r : results)
        out.append(rowValue(i, r));
    return out;
}

// ---------------------------------------------------------------- editing

bool Dataset::canModify() const
{
    return isActive() && !m_readOnly && internalCanModify();
}

bool Dataset::edit()
{
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert)
        return true;
    clearError();
    if (!isActive()) {
        setError(kInactive);
        return false;
    }
    if (!canModify()) {
        setError(kReadOnly);
        return false;
    }
    // With no row to edit, the call starts a new one, and BeforeEdit is not fired.
    if (m_view.empty())
        return insert();
    if (!fire(beforeEdit))
        return false;
    // Calculated before the copy, so the edit buffer starts with current values and need not be
    // marked as stale.
    ensureCalc(m_view[size_t(m_cur)]);
    m_oldBuf = m_view[size_t(m_cur)]->values;
    m_editBuf = m_oldBuf;
    m_editCalcStale = false;
    m_modified = false;
    m_assigned.assign(m_fields.size(), 0);
    m_state = DatasetState::Edit;
    notify(DataEvent::StateChange);
    fire(afterEdit);
    return true;
}

bool Dataset::insert()
{
    return doInsert(false);
}

bool Dataset::append()
{
    return doInsert(true);
}

bool Dataset::doInsert(bool atEnd)
{
    clearError();
    if (!isActive()) {
        setError(kInactive);
        return false;
    }
    if (!canModify()) {
        setError(kReadOnly);
        return false;
    }
    if (!checkBrowseMode())
        return false;
    if (!fire(beforeInsert))
        return false;
    if (!fire(beforeScroll))
        return false;
    m_newRecord = std::make_unique<Record>();
    m_newRecord->id = nextId();
    // insert() puts the row before the current one, append() after the last.
    const int pos = atEnd || m_view.empty() ? int(m_view.size()) : m_cur;
    notify(DataEvent::BeforeRowInsert, nullptr, pos);
    // The view now points to a row whose own values are still empty. For that reason locateIndex()
    // skips it and rowValueSlow() reads the buffer in its place.
    m_view.insert(m_view.begin() + pos, m_newRecord.get());
    m_cur = pos;
    // A new row has no old values; its values live in the edit buffer until the post.
    m_editBuf = QVariantList(qsizetype(m_fields.size()));
    m_oldBuf.clear();
    m_assigned.assign(m_fields.size(), 0);
    m_state = DatasetState::Insert;
    m_bof = m_eof = false;
    ++m_generation;
    notify(DataEvent::RowInserted, nullptr, pos);
    notify(DataEvent::StateChange);
    if (onNewRecord) {
        const Event handler = onNewRecord;
        if (!guarded([&] { handler(*this); })) {
            // A new record that could not be set up goes again.
            const QString error = m_error;
            const bool aborted = m_aborted;
            endInsertState();
            m_error = error;
            m_aborted = aborted;
            return false;
        }
    }
    // Defaults set by OnNewRecord do not count as changes, so leaving an untouched new row cancels
    // it and does not store it.
    m_modified = false;
    if (m_hasCalc && m_autoCalcFields)
        m_editCalcStale = true;
    else if (m_hasCalc)
        calcRecord(m_editBuf);
    fire(afterInsert);
    fire(afterScroll);
    return true;
}

void Dataset::endInsertState()
{
    if (m_state != DatasetState::Insert)
        return;
    notify(DataEvent::BeforeRowRemove, nullptr, m_cur);
    // The pointer leaves the view before m_newRecord is freed in the next step.
    m_view.erase(m_view.begin() + m_cur);
    m_newRecord.reset();
    m_editBuf.clear();
    m_oldBuf.clear();
    m_state = DatasetState::Browse;
    if (m_cur >= int(m_view.size()))
        m_cur = std::max(0, int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    ++m_generation;
    notify(DataEvent::RowRemoved, nullptr, m_cur);
    notify(DataEvent::StateChange);
}

bool Dataset::checkRequiredFields()
{
    for (const auto &f : m_fields) {
        // An auto-increment field may be empty here, since its number is only given when the row
        // is stored.
        if (!f->isDataField() || !f->isRequired() || f->isAutoIncrement())
            continue;
        const QVariant &v = m_editBuf[f->m_index];
        // An empty text counts as missing just like NULL; a text of blanks passes.
        if (isNullValue(v) || (v.metaType().id() == QMetaType::QString &&
                               static_cast<const QString *>(v.constData())->isEmpty())) {
            setError(QStringLiteral("Das Feld \"%1\" muss einen Wert haben.").arg(f->displayLabel()));
            return false;
        }
    }
    return true;
}

bool Dataset::checkFieldLengths()
{
    for (const auto &f : m_fields) {
        if (!f->isDataField() || f->dataType() != FieldType::String || f->size() <= 0)
            continue;
        // The length first: it is read in place, while telling a change compares old and new.
        const QVariant &v = m_editBuf[f->m_index];
        // Only a changed value is refused, so a row that was loaded with an overlong text can
        // still be saved when other fields change.
        if (v.metaType().id() == QMetaType::QString &&
            static_cast<const QString *>(v.constData())->size() > f->size() && f->isModified()) {
            setError(QStringLiteral("%1: höchstens %2 Zeichen").arg(f->displayLabel()).arg(f->size()));
            return false;
        }
    }
    return true;
}

// The default accepts the row, so a data set that does not override it keeps its rows in memory
// only. The same holds for internalDelete().
bool Dataset::internalPost(bool)
{
    return true;
}

bool Dataset::internalDelete()
{
    return true;
}

bool Dataset::post()
{
    // With nothing to post, an open data set reports success.
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return isActive();
    clearError();
    if (!fire(beforePost))
        return false;
    // BeforePost may have cancelled without raising the abort: the post ends quietly.
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) {
        m_aborted = true;
        return false;
    }
    if (m_checkRequired && !checkRequiredFields())
        return false;
    const bool inserting = m_state == DatasetState::Insert;
    // Repeats the store while OnPostError asks for a retry. Attempts 0 to 9 may be repeated, so it
    // is tried at most 11 times.
    for (int attempt = 0;; ++attempt) {
        bool ok = false;
        clearError();
        // a text too long for its column fails like the database would, before it is sent
        if (!guarded([&] { ok = (!writesColumns() || checkFieldLengths()) && internalPost(inserting); }))
            ok = false;
        if (ok)
            break;
        if (m_error.isEmpty())
            setError(QStringLiteral("Der Datensatz konnte nicht gespeichert werden."));
        DataAction action = DataAction::Fail;
        if (onPostError) {
            const PostErrorEvent handler = onPostError;
            // Copied before the call, because the handler may change or clear the error it is told
            // about; if it leaves none, the original is put back.
            const DbError dbError = m_dbError;
            const QString error = m_error;
            if (!guarded([&] { handler(*this, dbError, action); }))
                action = m_aborted ? DataAction::Abort : DataAction::Fail;
            if (m_error.isEmpty())
                setError(error, dbError);
        }
        if (action == DataAction::Retry && attempt < 10 &&
            (m_state == DatasetState::Edit || m_state == DatasetState::Insert))
            continue;
        if (action == DataAction::Abort) {
            m_aborted = true;
            m_error.clear();
        }
        // After a failure the state and the edit buffer stay as they are, so the input can be
        // corrected and posted again.
        return false;
    }
    Record *record;
    if (inserting) {
        // Ownership passes to m_records, while the view already holds the same pointer and needs
        // no change.
        record = m_newRecord.release();
        // Keep the read order of the rows in step with the view.
        if (m_cur + 1 >= int(m_view.size())) {
            m_records.emplace_back(record);
        } else {
            const Record *following = m_view[size_t(m_cur) + 1];
            // The new row goes before the row that follows it in the view, so a later rebuild
            // without a sort shows it in the same place.
            auto it = std::find_if(m_records.begin(), m_records.end(),
                                   [following](const auto &r) { return r.get() == following; });
            m_records.emplace(it, record);
        }
    } else {
        record = m_view[size_t(m_cur)];
    }
    record->values = std::move(m_editBuf);
    ++m_rowsStamp;
    m_editBuf.clear();
    m_oldBuf.clear();
    m_editCalcStale = false;
    m_state = DatasetState::Browse;
    // The values were just replaced, so a calculation still pending from loading is replaced by
    // the one below.
    record->calcPending = false;
    if (m_hasCalc)
        calcRecord(record->values);
    ++m_generation;
    bool moved = false;
    if (!m_sort.isEmpty() && m_view.size() > 1) {
        // The row goes where the sort order puts it.
        notify(DataEvent::BeforeReset);
        if (!placeSorted(record)) {
            rebuildView(record->id);
            if (findView(record->id) < 0) { // filtered away by its new values: stays visible
                // Put back at the cursor although the filter rejects it, so the user still sees
                // the row just saved. The next refilter removes it.
                m_view.insert(m_view.begin() + std::min<size_t>(size_t(m_cur), m_view.size()), record);
                m_viewInOrder = false;
            }
            m_cur = std::max(0, findView(record->id));
        }
        m_bof = m_eof = false;
        moved = true;
        notify(DataEvent::Reset);
    }
    notify(DataEvent::StateChange);
    if (!moved)
        notify(DataEvent::RecordChange, nullptr, m_cur);
    fire(afterPost);
    return true;
}

bool Dataset::cancel()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert)
        return true;
    clearError();
    if (!fire(beforeCancel))
        return false;
    if (m_state == DatasetState::Insert) {
        endInsertState();
    } else {
        // The stored row was not touched during the edit, so dropping the buffers is enough to
        // bring back the old values.
        m_editBuf.clear();
        m_oldBuf.clear();
        m_state = DatasetState::Browse;
        notify(DataEvent::StateChange);
        notify(DataEvent::RecordChange, nullptr, m_cur);
    }
    fire(afterCancel);
    return true;
}

bool Dataset::remove()
{
    // A row that was never stored is simply cancelled; the delete events do not fire for it.
    if (m_state == DatasetState::Insert)
        return cancel();
    clearError();
    if (!isActive()) {
        setError(kInactive);
        return false;
    }
    if (!canModify()) {
        setError(kReadOnly);
        return false;
    }
    if (m_view.empty()) {
        setError(QStringLiteral("Es gibt keinen Datensatz zum Löschen."));
        return false;
    }
    if (!checkBrowseMode())
        return false;
    if (!fire(beforeDelete))
        return false;
    if (!fire(beforeScroll))
        return false;
    bool ok = false;
    // Runs while the row is still in the view under the cursor, so an implementation can read its
    // key. If it fails, nothing in memory has changed.
    if (!guarded([&] { ok = internalDelete(); }))
        ok = false;
    if (!ok) {
        if (m_error.isEmpty() && !m_aborted)
            setError(QStringLiteral("Der Datensatz konnte nicht gelöscht werden."));
        return false;
    }
    Record *record = m_view[size_t(m_cur)];
    notify(DataEvent::BeforeRowRemove, nullptr, m_cur);
    m_view.erase(m_view.begin() + m_cur);
    // Frees the row, so its pointer had to leave the view first. The new m_rowsStamp below keeps
    // the filter index from handing it out again.
    std::erase_if(m_records, [record](const auto &r) { return r.get() == record; });
    ++m_rowsStamp;
    // The cursor now stands on the row that followed. After deleting the last of three rows, index
    // 2 is past the end and becomes 1.
    if (m_cur >= int(m_view.size()))
        m_cur = std::max(0, int(m_view.size()) - 1);
    m_bof = m_view.empty();
    m_eof = m_view.empty();
    ++m_generation;
    notify(DataEvent::RowRemoved, nullptr, m_cur);
    fire(afterDelete);
    fire(afterScroll);
    return true;
}

// Ends an edit before the cursor moves or the view changes: a changed record is posted, an
// unchanged one cancelled. False means that the record is still being edited and the caller must
// stop.
bool Dataset::checkBrowseMode()
{
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        if (m_modified)
            return post();
        return cancel();
    }
    return true;
}

} // namespace db
