/*
 * Supplies the defaults of the data set base class, the search and relative moves built on its
 * virtual cursor calls, and a version holding its rows in memory. By default field access and
 * editing raise, while counts and names come back empty. The memory version keeps its cursor as a
 * row index plus two end flags, and collects changes in m_buffer until post stores them or cancel
 * leaves them behind. Calls that go through requireActive raise until open has run.
 */
#include "formula/functions/scriptdataset.h"

#include "formula/parsererrors.h"

namespace formula {

namespace {
// Being noreturn, it lets fieldValue end without a return statement.
[[noreturn]] void unsupported(const char *what)
{
    throw EScriptException(QStringLiteral("Data set does not support %1").arg(QLatin1String(what)));
}
} // namespace

QStringList ScriptDataset::fieldNames() const
{
    return {};
}
Variant ScriptDataset::fieldValue(const QString &) const
{
    unsupported("field access");
}
void ScriptDataset::setFieldValue(const QString &, const Variant &)
{
    unsupported("field access");
}
int ScriptDataset::recordCount() const
{
    return 0;
}
int ScriptDataset::recNo() const
{
    return 0;
}
void ScriptDataset::append()
{
    unsupported("Append");
}
void ScriptDataset::insert()
{
    unsupported("Insert");
}
void ScriptDataset::edit()
{
    unsupported("Edit");
}
void ScriptDataset::post()
{
    unsupported("Post");
}
void ScriptDataset::cancel()
{
    unsupported("Cancel");
}
void ScriptDataset::deleteRecord()
{
    unsupported("Delete");
}

bool ScriptDataset::locate(const QStringList &fields, const QList<Variant> &values, int options)
{
    // A closed data set, no fields, or lists of unequal length give false before the cursor moves.
    if (!isActive() || fields.isEmpty() || fields.size() != values.size())
        return false;
    const int start = recNo();
    auto matches = [&] {
        for (int i = 0; i < fields.size(); ++i) {
            const Variant v = fieldValue(fields[i]);
            const Variant &want = values[i];
            // Null matches only null, and is settled here before any text or value comparison.
            if (v.isNull() || want.isNull()) {
                if (v.isNull() != want.isNull())
                    return false;
                continue;
            }
            // Either option forces a text comparison, even between numbers: with option 2, a field
            // holding 125 matches the wanted value 12.
            if (v.isString() || want.isString() || (options & 3)) {
                const Qt::CaseSensitivity cs = (options & 1) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString a = v.toString(), b = want.toString();
                if ((options & 2) ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                    return false;
            } else if (!Variant::equals(v, want)) {
                return false;
            }
        }
        return true;
    };
    // The scan starts at the first record, not the current one, and leaves the cursor on the
    // match.
    for (first(); !eof(); next())
        if (matches())
            return true;
    first();
    // recNo counts from 1, so getting back to record 5 takes 4 steps from the first.
    moveBy(start - 1);
    return false;
}

int ScriptDataset::moveBy(int n)
{
    int moved = 0;
    for (; n > 0; --n) {
        const int before = recNo();
        next();
        // A step is left out of the count only if it hit the end and the record number stayed put.
        // From record 3 of 5, moveBy(10) gives 2.
        if (eof() && recNo() == before)
            break;
        ++moved;
    }
    for (; n < 0; ++n) {
        const int before = recNo();
        prior();
        if (bof() && recNo() == before)
            break;
        --moved;
    }
    return moved;
}

MemoryScriptDataset::MemoryScriptDataset(QStringList fields, QObject *parent)
    : ScriptDataset(parent), m_fields(std::move(fields))
{
}

void MemoryScriptDataset::addRow(const QList<Variant> &values)
{
    QList<Variant> row = values;
    // Every row gets exactly one value per field, which lets fieldValue index it by column
    // unchecked; surplus values are dropped.
    row.resize(m_fields.size());
    m_rows.append(row);
}

void MemoryScriptDataset::open()
{
    // Set before first, which raises on a closed data set.
    m_active = true;
    first();
}

void MemoryScriptDataset::close()
{
    m_active = false;
    m_state = State::Browse;
    m_bof = m_eof = true;
}

void MemoryScriptDataset::requireActive() const
{
    if (!m_active)
        throw EScriptException(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void MemoryScriptDataset::first()
{
    requireActive();
    m_pos = 0;
    m_bof = true;
    // An empty data set is at both ends at once, so a loop testing eof never enters.
    m_eof = m_rows.isEmpty();
}

void MemoryScriptDataset::last()
{
    requireActive();
    m_pos = std::max(0, int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void MemoryScriptDataset::next()
{
    requireActive();
    // Reaching the last row does not set eof; only a further next does. A loop running until eof
    // therefore still visits that row.
    if (m_pos + 1 < m_rows.size()) {
        ++m_pos;
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void MemoryScriptDataset::prior()
{
    requireActive();
    if (m_pos > 0) {
        --m_pos;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

int MemoryScriptDataset::column(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    throw EScriptException(QStringLiteral("Field '%1' not found").arg(name));
}

Variant MemoryScriptDataset::fieldValue(const QString &name) const
{
    requireActive();
    int c = column(name);
    // During an edit or insert, reads come from the buffer, so values not yet posted are visible.
    if (m_state != State::Browse)
        return m_buffer.value(c);
    if (m_rows.isEmpty())
        return Variant::null();
    return m_rows[m_pos][c];
}

void MemoryScriptDataset::setFieldValue(const QString &name, const Variant &value)
{
    requireActive();
    int c = column(name);
    // Writing a field while browsing starts an edit by itself, or an append when there are no
    // rows.
    if (m_state == State::Browse)
        edit();
    m_buffer[c] = value;
}

void MemoryScriptDataset::append()
{
    requireActive();
    m_buffer = QList<Variant>(m_fields.size(), Variant::null());
    m_state = State::Insert;
    // One past the last row until post or cancel: with 3 rows, recNo reports 4.
    m_pos = int(m_rows.size());
}

void MemoryScriptDataset::insert()
{
    append();
}

void MemoryScriptDataset::edit()
{
    requireActive();
    // A second edit must not reload the buffer, or the values set so far would be lost.
    if (m_state != State::Browse)
        return;
    if (m_rows.isEmpty()) {
        append();
        return;
    }
    m_buffer = m_rows[m_pos];
    m_state = State::Edit;
}

void MemoryScriptDataset::post()
{
    requireActive();
    if (m_state == State::Insert) {
        m_rows.append(m_buffer);
        m_pos = int(m_rows.size()) - 1;
    } else if (m_state == State::Edit) {
        m_rows[m_pos] = m_buffer;
    }
    m_state = State::Browse;
    m_bof = m_eof = false;
}

void MemoryScriptDataset::cancel()
{
    m_state = State::Browse;
    // After an append to 3 rows the index is 3 and returns to 2. The inner max keeps the range
    // valid when there are no rows.
    m_pos = std::clamp(m_pos, 0, std::max(0, int(m_rows.size()) - 1));
}

int MemoryScriptDataset::state() const
{
    if (!m_active)
        return 0;
    return m_state == State::Browse ? 1 : m_state == State::Edit ? 2 : 3;
}

void MemoryScriptDataset::deleteRecord()
{
    requireActive();
    if (m_rows.isEmpty())
        throw EScriptException(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_rows.removeAt(m_pos);
    // The following row slides into the freed index; removing the last of 3 rows moves the index
    // from 2 to 1.
    m_pos = std::clamp(m_pos, 0, std::max(0, int(m_rows.size()) - 1));
    m_eof = m_rows.isEmpty();
    m_state = State::Browse;
}

} // namespace formula
