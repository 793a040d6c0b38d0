/*
 * Runs a SELECT into the in-memory rows of a Dataset and writes edits back as INSERT, UPDATE and
 * DELETE. internalOpen prepares or reuses the statement, binds parameters, maps columns to fields
 * and loads the rows. On the first write prepareWrite works out table, keys and writable fields;
 * after that a post or delete runs either the caller's own SQL or a generated statement. Prepared
 * statements are kept in QueryPrivate for reuse, tied to the connection's schema stamp or retried
 * once on failure, and a close hook drops them before the session ends.
 */
#include "core/db/query.h"

#include <QDebug>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <map>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/drivers/sqlparams.h"

namespace db {

namespace {

// ":Name" placeholders outside quotes and comments, in order of first use.
QStringList parseParamNames(const QString &sql)
{
    QStringList names;
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char(':')) {
            // "::" is stepped over as a pair, so its second colon is not taken for the start of a
            // name.
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                ++i;
                continue;
            }
            // A colon directly after a letter, digit or underscore is no placeholder, as in 12:30.
            if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == QLatin1Char('_')))
                continue;
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_')))
                ++j;
            if (j > i + 1 && !sql[i + 1].isDigit()) {
                const QString name = sql.mid(i + 1, j - i - 1);
                if (!names.contains(name, Qt::CaseInsensitive))
                    names.append(name);
            }
            // The loop's own ++i then lands on the first character after the name.
            i = j - 1;
        }
    }
    return names;
}

// Used for names that are built into SQL text. Accented Latin letters pass, so "Straße" is
// accepted; "Geb-Datum", "2Name" and an empty name are not.
bool validIdentifier(const QString &name)
{
    static const QRegularExpression rx(
        QStringLiteral("^[A-Za-z_\\x{00C0}-\\x{024F}][A-Za-z0-9_$\\x{00C0}-\\x{024F}]*$"));
    return rx.match(name).hasMatch();
}

QStringList splitNames(const QString &names)
{
    // "ID; Name ;" gives "ID" and "Name"; blank parts are dropped.
    QStringList out;
    for (const QString &p : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out.append(p.trimmed());
    return out;
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt ||
           t == FieldType::AutoInc;
}

FieldType typeOfValue(const QVariant &v)
{
    // Integers of every width become LargeInt so that a later, larger value in the same column
    // still fits. Strings become WideMemo, which needs no length.
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::WideMemo;
    default:
        return FieldType::Unknown;
    }
}

const QString kNotFound = QStringLiteral("Der Datensatz wurde nicht gefunden; er wurde vermutlich von einem "
                                         "anderen Benutzer geändert oder gelöscht.");

// A statement of the caller's own SQL, with how each of its placeholders is bound: worked out
// once per field list, since a list of a hundred columns posts it over and over.
struct ExplicitStatement
{
    struct Binding
    {
        int position = 0;
        int field = -1;   // -1: bound with the query's parameter
        bool old = false; // the field's value before the edit
        QString param;
    };
    std::unique_ptr<Statement> statement;
    bool planned = false;
    quint64 planFields = 0;
    std::vector<Binding> plan;
};

// Each placeholder bound as the names of parseParamNames bind it: OLD_/NEW_ and a field's name
// take the field's value, any other name the query's parameter; a plain "?" stays unbound.
void planBindings(const Dataset &ds, const QString &sql, ExplicitStatement &kept)
{
    QHash<QString, QString> spelling; // case-folded -> the first spelling, which names resolve by
    for (const QString &name : parseParamNames(sql))
        spelling.insert(name.toCaseFolded(), name);
    // For "UPDATE t SET a=:NEW_a WHERE id=:OLD_id" on a query with fields a and id, the plan is
    // position 0 with the new value of a and position 1 with the old value of id. A name used
    // twice gets one entry per position.
    kept.plan.clear();
    const ParsedSql parsed = parseSqlParameters(sql);
    for (int p = 0; p < parsed.names.size(); ++p) {
        const auto it = spelling.constFind(parsed.names.at(p).toCaseFolded());
        if (parsed.names.at(p).isEmpty() || it == spelling.constEnd())
            continue;
        const QString &name = *it;
        ExplicitStatement::Binding b;
        b.position = p;
        // The prefix counts only when a field is named by the rest. Otherwise the whole name is
        // tried as a field, and after that it is left to the query's parameters.
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && ds.findField(name.mid(4))) {
            b.field = ds.fieldIndex(name.mid(4));
            b.old = true;
        } else if (name.startsWith(QLatin1String("NEW_"), Qt::CaseInsensitive) && ds.findField(name.mid(4))) {
            b.field = ds.fieldIndex(name.mid(4));
        } else if (const int i = ds.fieldIndex(name); i >= 0) {
            b.field = i;
        } else {
            b.param = name;
        }
        kept.plan.push_back(b);
    }
    kept.planned = true;
    // The plan holds field indexes, so it is valid only for this state of the field list;
    // runExplicit compares the stamp and plans again when it differs.
    kept.planFields = ds.fieldsStamp();
}

struct WriteStatement
{
    std::unique_ptr<Statement> statement;
    QList<int> newValues; // fields bound with their new values, in placeholder order
    QList<int> oldValues; // then fields bound with their old values
};

} // namespace

// State behind Query, mostly prepared statements at different ages: the current SELECT, SELECTs of
// earlier texts, generated writes by shape, and the caller's own statements by text. All of them
// belong to a session of the connection, so whatever adds another kept statement must also add it
// to dropStatements and call hookTo before preparing.
struct QueryPrivate
{
    Connection *connection = nullptr;
    QString sql;
    QStringList paramNames;
    QVariantMap params; // lower-case name -> value
    bool paramCheck = true;
    QVariantList positional; // values of the "?" placeholders while paramCheck is off
    std::unique_ptr<Statement> select;
    // Where each parameter of the SELECT stands, found when it is prepared: a list of many
    // parameters is bound without looking each name up in the statement.
    struct SelectBinding
    {
        QString key; // lower case, as the values are kept
        QList<int> positions;
    };
    std::vector<SelectBinding> selectBindings;
    Connection *selectConnection = nullptr;
    qint64 selectStamp = -1; // the connection's schema stamp when the SELECT was prepared
    // Result column -> persistent field of the last open; holds while the SELECT, its columns
    // and the field list stay (a detail reopened per student matches its columns once).
    QList<QPair<int, int>> columnMap;
    const Statement *columnMapStatement = nullptr;
    quint64 columnMapFields = 0;
    int columnMapColumns = -1;

    QString updateTable, keyFields;
    QString insertSql, modifySql, deleteSql, refreshSql;
    bool changedOnly = false;
    bool mergeMeanwhile = false;
    QStringList ownFields;

    // Resolved on the first write after open.
    bool writeReady = false;
    QString table; // quoted
    QList<int> keys;
    QList<int> updatable;
    std::map<std::string, WriteStatement> writes;
    std::string lastShape; // the shape of the last post and its statement, the usual next one
    WriteStatement *lastWrite = nullptr;
    std::map<QString, ExplicitStatement> explicitStatements;

    // Registered with the connection that the statements were prepared on, so they go
    // before its session does.
    int closeHook = 0;
    Connection *hookConnection = nullptr;

    // SELECTs of earlier texts, so that a query whose text goes back and forth (a filter switched
    // between a few lists) finds them prepared, with their bindings and column maps.
    struct EarlierSelect
    {
        QString sql;
        std::unique_ptr<Statement> statement;
        std::vector<SelectBinding> bindings;
        Connection *connection = nullptr;
        qint64 stamp = -1;
        QList<QPair<int, int>> columnMap;
        bool columnMapped = false;
        quint64 columnMapFields = 0;
        int columnMapColumns = -1;
    };
    static constexpr size_t kEarlierSelects = 4;
    std::vector<EarlierSelect> earlierSelects; // the newest last

    // Before the text changes: the SELECT of the old text goes to the earlier ones.
    void keepSelect()
    {
        if (!select)
            return;
        // A negative stamp means a schema change could not be noticed later, so such a statement
        // is dropped instead of kept.
        if (selectStamp < 0 || !selectConnection) {
            select.reset();
            return;
        }
        // Releases the read cursor, so a statement waiting in the list does not hold a read open.
        select->reset();
        EarlierSelect e;
        e.sql = sql;
        e.connection = selectConnection;
        e.stamp = selectStamp;
        e.bindings = std::move(selectBindings);
        // The column map is taken along only when it was made for this very statement;
        // columnMapStatement has to be compared before the statement moves out of select.
        if (columnMapStatement == select.get()) {
            e.columnMapped = true;
            e.columnMap = columnMap;
            e.columnMapFields = columnMapFields;
            e.columnMapColumns = columnMapColumns;
        }
        e.statement = std::move(select);
        columnMapStatement = nullptr;
        selectConnection = nullptr;
        selectBindings.clear();
        earlierSelects.push_back(std::move(e));
        // Adding a fifth entry drops the oldest one, at the front.
        if (earlierSelects.size() > kEarlierSelects)
            earlierSelects.erase(earlierSelects.begin());
    }

    // The SELECT of the current text from the earlier ones, while the schema is the same.
    void takeEarlierSelect(Connection *conn, qint64 stamp)
    {
        for (auto it = earlierSelects.begin(); it != earlierSelects.end(); ++it) {
            if (it->sql != sql)
                continue;
            // Text, connection and schema stamp must all agree. Moving the unique_ptr leaves the
            // statement at its address, so columnMapStatement can point to it again.
            if (it->connection == conn && stamp >= 0 && it->stamp == stamp) {
                select = std::move(it->statement);
                selectBindings = std::move(it->bindings);
                selectConnection = conn;
                selectStamp = stamp;
                if (it->columnMapped) {
                    columnMap = std::move(it->columnMap);
                    columnMapStatement = select.get();
                    columnMapFields = it->columnMapFields;
                    columnMapColumns = it->columnMapColumns;
                }
            }
            // The entry goes in either case: its statement has just been taken over, or it belongs
            // to another connection or an older schema.
            earlierSelects.erase(it);
            return;
        }
    }

    // Runs from the close hook and on a change of connection. The hook registration is left alone;
    // unhook() or the hook itself deals with that.
    void dropStatements()
    {
        clearWrites();
        explicitStatements.clear();
        earlierSelects.clear();
        select.reset();
        selectConnection = nullptr;
        columnMapStatement = nullptr;
    }

    // The kept map still fits when every mapped column still bears its field's name.
    bool columnMapHolds(const Statement &st, const Dataset &ds) const
    {
        // The cheap comparisons come first, and they also guard the loop: with another column
        // count or field list, the stored indexes could point outside.
        if (columnMapStatement != &st || columnMapFields != ds.fieldsStamp() ||
            columnMapColumns != st.columnCount())
            return false;
        for (const auto &[c, f] : columnMap) {
            const QString column = st.column(c).name;
            const QString &field = ds.field(f)->fieldName();
            // the same spelling, as mostly, needs no comparison letter by letter without case
            if (column != field && column.compare(field, Qt::CaseInsensitive) != 0)
                return false;
        }
        return true;
    }

    void unhook()
    {
        if (hookConnection && closeHook)
            hookConnection->removeCloseHook(closeHook);
        hookConnection = nullptr;
        closeHook = 0;
    }

    // One registration covers all statements of this query, so a repeated call for the same
    // connection does nothing. Call it before each prepare whose statement is kept; otherwise the
    // statement could outlive its session.
    void hookTo(Connection *conn)
    {
        if (hookConnection == conn && closeHook)
            return;
        unhook();
        hookConnection = conn;
        closeHook = conn->addCloseHook([this] {
            // The registration is used up once the hook runs. Forgetting it first lets the next
            // prepare after a reconnect register again.
            closeHook = 0;
            hookConnection = nullptr;
            dropStatements();
        });
    }

    void clearWrites()
    {
        // lastWrite points into the map, so it has to be cleared along with it.
        writes.clear();
        lastWrite = nullptr;
        lastShape.clear();
    }

    WriteStatement &writeFor(const std::string &shape)
    {
        if (lastWrite && shape == lastShape)
            return *lastWrite;
        lastShape = shape;
        // std::map keeps its entries in place when others are added, so the pointer holds until
        // clearWrites(). A new shape yields an entry without a statement, which the caller then
        // prepares.
        lastWrite = &writes[shape];
        return *lastWrite;
    }

    QString quote(const QString &name) const
    {
        // Wraps the name without escaping anything inside it, which is why prepareWrite checks
        // table and column names with validIdentifier first.
        if (connection && connection->kind() == DriverKind::ODBC)
            return QLatin1Char('[') + name + QLatin1Char(']');
        return QLatin1Char('`') + name + QLatin1Char('`');
    }
};

Query::Query(QObject *parent) : Dataset(parent), d(std::make_unique<QueryPrivate>())
{
    setEmptyAsNull(true);
}

Query::Query(Connection *connection, QObject *parent) : Query(parent)
{
    d->connection = connection;
}

Query::~Query()
{
    // The hook captures the private object; left registered, it would run on freed memory when the
    // connection closes later.
    d->unhook();
}

Connection *Query::connection() const
{
    return d->connection;
}

void Query::setConnection(Connection *connection)
{
    if (connection == d->connection)
        return;
    // Closing and dropping happen while the old connection is still set, because the statements
    // were prepared in its session.
    close();
    d->dropStatements();
    d->unhook();
    d->connection = connection;
}

QString Query::sql() const
{
    return d->sql;
}

void Query::setSql(const QString &sql)
{
    if (sql == d->sql)
        return;
    close();
    // Has to come before d->sql changes: the old text is the key under which the statement is
    // kept.
    d->keepSelect();
    d->sql = sql;
    d->paramNames = d->paramCheck ? parseParamNames(sql) : QStringList();
    d->select.reset();
}

bool Query::paramCheck() const
{
    return d->paramCheck;
}

void Query::setParamCheck(bool on)
{
    if (on == d->paramCheck)
        return;
    close();
    d->paramCheck = on;
    d->paramNames = on ? parseParamNames(d->sql) : QStringList();
    d->select.reset();
    d->earlierSelects.clear(); // bound by the other rule
}

QVariantList Query::positionalParams() const
{
    return d->positional;
}

void Query::setPositionalParams(const QVariantList &values)
{
    d->positional = values;
}

QStringList Query::paramNames() const
{
    return d->paramNames;
}

void Query::setParam(const QString &name, const QVariant &value)
{
    // Parameters are stored in lower case without the colon, so "ID", "id" and ":Id" address the
    // same value. param() applies the same rule, and the SELECT bindings use lower-case keys to
    // match.
    QString key = name.toLower();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    d->params.insert(key, value);
}

QVariant Query::param(const QString &name) const
{
    QString key = name.toLower();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    return d->params.value(key);
}

void Query::clearParams()
{
    d->params.clear();
}

QString Query::updateTable() const
{
    return d->updateTable;
}

void Query::setUpdateTable(const QString &table)
{
    d->updateTable = table;
    // Table, keys and generated statements depend on this setting, so they are worked out again at
    // the next write.
    d->writeReady = false;
    d->clearWrites();
}

QString Query::keyFields() const
{
    return d->keyFields;
}

void Query::setKeyFields(const QString &fields)
{
    d->keyFields = fields;
    d->writeReady = false;
    d->clearWrites();
}

void Query::setInsertSql(const QString &sql)
{
    d->insertSql = sql;
}
void Query::setModifySql(const QString &sql)
{
    d->modifySql = sql;
}
void Query::setDeleteSql(const QString &sql)
{
    d->deleteSql = sql;
}
void Query::setRefreshSql(const QString &sql)
{
    d->refreshSql = sql;
}
QString Query::insertSql() const
{
    return d->insertSql;
}
QString Query::modifySql() const
{
    return d->modifySql;
}
QString Query::deleteSql() const
{
    return d->deleteSql;
}
QString Query::refreshSql() const
{
    return d->refreshSql;
}
bool Query::updateChangedFieldsOnly() const
{
    return d->changedOnly;
}
void Query::setUpdateChangedFieldsOnly(bool on)
{
    d->changedOnly = on;
}
void Query::setMergeChangesMeanwhile(bool on, const QStringList &ownFields)
{
    d->mergeMeanwhile = on;
    d->ownFields = ownFields;
}

bool Query::internalCanModify() const
{
    return d->connection != nullptr;
}

// Fields for the result columns (made, or matched to the persistent ones); the map from column
// to field goes into d->columnMap. False, with the error set, when a persistent field has no column.
bool Query::mapColumns(const Statement &st, QList<Field *> &unknownType)
{
    const int columns = st.columnCount();
    // Fields that exist before the open are the persistent ones: each of their data fields must
    // find a column. Without any, one field is made for every column.
    const bool persistent = fieldCount() > 0;
    QList<int> map(columns, -1);
    QList<ColumnInfo> infos;
    infos.reserve(columns);
    for (int c = 0; c < columns; ++c)
        infos.append(st.column(c));
    if (!persistent) {
        for (int c = 0; c < columns; ++c) {
            const ColumnInfo &ci = infos[c];
            QString name = ci.name;
            // Two columns named ID become fields "ID" and "ID_1"; the origin name below keeps the
            // real column name for writing.
            for (int k = 1; findField(name); ++k) // a join may repeat a name
                name = ci.name + QLatin1Char('_') + QString::number(k);
            const FieldType type = ci.type;
            Field *f = createResultField(name, type, ci.size);
            // An auto-increment column may stay empty in a new row even when it is NOT NULL, since
            // the database fills it.
            f->setRequired(!ci.nullable && !ci.autoIncrement && ci.type != FieldType::AutoInc);
            f->setAutoIncrement(ci.autoIncrement || ci.type == FieldType::AutoInc);
            f->setInKey(ci.primaryKey);
            f->setOriginTable(ci.table);
            f->setOriginName(ci.name);
            if (type == FieldType::Unknown)
                unknownType.append(f);
            map[c] = f->index();
        }
    } else {
        for (int i = 0; i < fieldCount(); ++i) {
            Field *f = field(i);
            if (!f->isDataField())
                continue;
            int column = -1;
            // Takes the first column of that name that no field has claimed yet, so a column
            // serves at most one field.
            for (int c = 0; c < columns && column < 0; ++c)
                if (infos[c].name.compare(f->fieldName(), Qt::CaseInsensitive) == 0 && map[c] < 0)
                    column = c;
            if (column < 0) {
                setError(QStringLiteral("Das Feld \"%1\" wurde in der Abfrage \"%2\" nicht gefunden.")
                             .arg(f->fieldName(), objectName()));
                return false;
            }
            map[column] = i;
            const ColumnInfo &ci = infos[column];
            if (ci.autoIncrement || ci.type == FieldType::AutoInc)
                f->setAutoIncrement(true);
            if (ci.primaryKey)
                f->setInKey(true);
            // An origin table already set on the field is kept.
            if (f->originTable().isEmpty())
                f->setOriginTable(ci.table);
            if (f->dataType() == FieldType::Unknown)
                unknownType.append(f);
        }
    }
    d->columnMap.clear();
    for (int c = 0; c < columns; ++c)
        if (map[c] >= 0)
            d->columnMap.append({c, map[c]});
    // Only a map to persistent fields is offered for reuse; the null pointer makes
    // columnMapHolds() refuse any other. The pointer is used for comparison, not to reach the
    // statement.
    d->columnMapStatement = persistent ? &st : nullptr;
    d->columnMapFields = fieldsStamp();
    d->columnMapColumns = columns;
    return true;
}

bool Query::internalOpen()
{
    Connection *conn = d->connection;
    if (!conn || !conn->isOpen()) {
        setError(
            QStringLiteral("Die Datenmenge \"%1\" hat keine offene Datenbankverbindung.").arg(objectName()));
        return false;
    }
    if (d->sql.trimmed().isEmpty()) {
        setError(QStringLiteral("Die Datenmenge \"%1\" hat keine SQL-Anweisung.").arg(objectName()));
        return false;
    }
    // A detail without detail fields takes its parameters from the master fields of the same names.
    if (masterSource() && detailFields().isEmpty()) {
        const QStringList names = splitNames(masterFields());
        // Names and values are paired by position; a name without a master value is set to an
        // invalid QVariant.
        const QVariantList values = masterValues();
        for (int i = 0; i < names.size(); ++i)
            setParam(names[i], values.value(i));
    }
    // The statement of an earlier open is used again; one that fails (a MariaDB statement gone
    // stale after a schema change) is prepared anew once.
    const qint64 stamp = conn->schemaStamp();
    if (!d->select && !d->earlierSelects.empty())
        d->takeEarlierSelect(conn, stamp);
    // A negative stamp rules out reuse, since a schema change would go unnoticed. With an equal
    // stamp on the same connection, the prepared SELECT is just reset and bound again.
    bool reused = d->select && d->selectConnection == conn && stamp >= 0 && stamp == d->selectStamp;
    for (;;) {
        if (!reused) {
            d->select.reset();
            d->hookTo(conn);
            d->select = conn->prepare(d->sql);
            d->columnMapStatement = nullptr;
            d->selectConnection = conn;
            d->selectStamp = stamp;
            if (!d->select) {
                d->selectConnection = nullptr;
                setError(conn->lastErrorText(), conn->lastError());
                return false;
            }
            d->selectBindings.clear();
            if (!d->paramNames.isEmpty()) {
                // parsed.indexesOf gives every position of a name, so a parameter used twice in
                // the text is bound twice from one stored value.
                const ParsedSql parsed = parseSqlParameters(d->sql);
                for (const QString &name : std::as_const(d->paramNames))
                    d->selectBindings.push_back({name.toLower(), parsed.indexesOf(name)});
            }
        } else {
            d->select->reset();
        }
        Statement &st = *d->select;
        for (const QueryPrivate::SelectBinding &b : d->selectBindings) {
            const QVariant value = d->params.value(b.key);
            for (int p : b.positions)
                st.bind(p, value);
        }
        // With paramCheck off, the values go to the "?" marks in order; a mark beyond the end of
        // the list gets an invalid QVariant.
        if (!d->paramCheck) {
            for (int i = 0; i < st.parameterCount(); ++i)
                st.bind(i, d->positional.value(i));
        }
        if (st.exec())
            break;
        // One retry with a newly prepared statement; clearing the flag makes a second failure fall
        // through to the error below.
        if (reused) {
            reused = false;
            continue;
        }
        setError(st.error().message, st.error());
        st.reset();
        return false;
    }
    Statement &st = *d->select;
    QList<Field *> unknownType;
    // With the map still fitting, the matching is skipped, but columns of unknown type are
    // collected again because their type is read off the rows after loading.
    if (fieldCount() > 0 && d->columnMapHolds(st, *this)) {
        for (const auto &[c, f] : std::as_const(d->columnMap))
            if (field(f)->dataType() == FieldType::Unknown)
                unknownType.append(field(f));
    } else if (!mapColumns(st, unknownType)) {
        st.reset();
        return false;
    }
    // Only the columns that have a field are read.
    const QList<QPair<int, int>> &wanted = d->columnMap;
    const int width = fieldCount();
    // Each field's column (-1: none, NULL until calculated): every value is made in its place,
    // without a null one first to be overwritten.
    std::vector<int> columnOf(size_t(width), -1);
    for (const auto &[c, f] : std::as_const(wanted))
        if (f >= 0 && f < width)
            columnOf[size_t(f)] = c;
    while (st.next()) {
        QVariantList values;
        values.reserve(width);
        st.appendValues(values, columnOf.data(), width);
        appendLoaded(std::move(values));
    }
    if (!st.error().isEmpty()) {
        setError(st.error().message, st.error());
        st.reset();
        return false;
    }
    st.reset(); // lets go of the read cursor
    // Expression columns without a declared type take the type of their first value.
    for (Field *f : std::as_const(unknownType))
        for (const auto &r : records())
            if (!isNullValue(r->values[f->index()])) {
                // A column that is NULL in every row stays Unknown. The rows have to be loaded
                // before this can run.
                f->m_type = typeOfValue(r->values[f->index()]);
                break;
            }
    // The new result may have other fields or origins, so keys and writable fields are worked out
    // again at the first write.
    d->writeReady = false;
    return true;
}

void Query::internalClose()
{
    // The SELECT and the written statements stay for the next open (a detail reopens on every
    // scroll of its master); the connection's close hook drops them with the session.
    d->writeReady = false;
    // The generated statements go, because their shapes and field indexes rest on d->updatable and
    // d->keys, which the next open resolves anew. Statements of the caller's own SQL stay.
    d->clearWrites();
}

bool Query::internalMasterChanged()
{
    // If the data set is still active after this, the close did not take place, and reopening is
    // given up.
    close();
    if (isActive())
        return false;
    return open();
}

// Settles three things for the writes: the table, the key fields and the fields that may be
// written. The result stays valid until the next open or close, or until the update table or key
// fields are set again. An empty table is not an error here, since the caller's own statements may
// need none; internalPost and internalDelete check for it.
bool Query::prepareWrite()
{
    if (d->writeReady)
        return true;
    QString table = d->updateTable;
    // Without a set table, the one origin table that the data fields share is taken. As soon as
    // two fields come from different tables the choice is dropped, and the SQL text is tried next.
    if (table.isEmpty()) {
        for (int i = 0; i < fieldCount(); ++i) {
            const QString origin = field(i)->originTable();
            if (origin.isEmpty() || !field(i)->isDataField())
                continue;
            if (table.isEmpty()) {
                table = origin;
            } else if (table.compare(origin, Qt::CaseInsensitive) != 0) {
                table.clear();
                break;
            }
        }
    }
    if (table.isEmpty()) {
        static const QRegularExpression single(
            QStringLiteral(
                "\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:$|\\bwhere\\b|\\border\\b|\\bgroup\\b|;)"),
            QRegularExpression::CaseInsensitiveOption);
        // "select * from Schueler where ID=1" gives Schueler. A list such as "from A, B" or an
        // alias as in "from A x where" does not match, and neither does a statement containing a
        // join.
        const auto m = single.match(d->sql);
        if (m.hasMatch() && !d->sql.contains(QLatin1String(" join "), Qt::CaseInsensitive))
            table = m.captured(1);
    }
    d->keys.clear();
    const QStringList keyNames = splitNames(d->keyFields);
    for (const QString &k : keyNames) {
        const int i = fieldIndex(k);
        if (i < 0) {
            setError(QStringLiteral("Das Schlüsselfeld \"%1\" gibt es in der Abfrage nicht.").arg(k));
            return false;
        }
        d->keys.append(i);
    }
    // Keys are sought in three steps: the names set by the caller, then fields marked as key
    // columns, then a field named ID. An unknown name in the first step is an error rather than a
    // reason to go on.
    if (d->keys.isEmpty())
        for (int i = 0; i < fieldCount(); ++i)
            if (field(i)->isDataField() && field(i)->isInKey())
                d->keys.append(i);
    if (d->keys.isEmpty())
        if (const int i = fieldIndex(QStringLiteral("ID")); i >= 0)
            d->keys.append(i);
    d->updatable.clear();
    // With origin tables known, computed columns (no origin) and columns of other tables stay out.
    bool originsKnown = false;
    for (int i = 0; i < fieldCount() && !originsKnown; ++i)
        originsKnown = field(i)->isDataField() && !field(i)->originTable().isEmpty();
    for (int i = 0; i < fieldCount(); ++i) {
        Field *f = field(i);
        if (!f->isDataField() || !f->isInUpdate())
            continue;
        if (originsKnown && !table.isEmpty() && f->originTable().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // A column whose name cannot go into SQL text is quietly left out of the writes; for a key
        // field the same case is an error below, because a WHERE without it could reach other
        // rows.
        if (!validIdentifier(f->originName()))
            continue;
        d->updatable.append(i);
    }
    for (int k : std::as_const(d->keys))
        if (!validIdentifier(field(k)->originName())) {
            setError(QStringLiteral("Der Schlüsselname \"%1\" ist ungültig.").arg(field(k)->originName()));
            return false;
        }
    if (!table.isEmpty() && !validIdentifier(table)) {
        setError(QStringLiteral("Der Tabellenname \"%1\" ist ungültig.").arg(table));
        return false;
    }
    d->table = table.isEmpty() ? QString() : d->quote(table);
    d->clearWrites();
    d->writeReady = true;
    return true;
}

bool Query::takeBackKey(qint64 lastId)
{
    // Zero or less means the database reported no generated key.
    if (lastId <= 0)
        return true;
    QVariantList &buf = editBuffer();
    for (int i = 0; i < fieldCount(); ++i) {
        Field *f = field(i);
        // The first auto-increment field that is still NULL gets the number. If there is none, a
        // single integer key that is NULL takes it, so the new row can be found again by its key.
        // A key the user entered is not overwritten.
        if (f->isDataField() && f->isAutoIncrement() && isNullValue(buf[i])) {
            buf[i] = lastId;
            return true;
        }
    }
    if (d->keys.size() == 1 && isIntegerType(field(d->keys.first())->dataType()) &&
        isNullValue(buf[d->keys.first()]))
        buf[d->keys.first()] = lastId;
    return true;
}

// Runs the caller's own statement for a post or a delete. The placeholders are filled by the plan
// of planBindings, the statement is prepared on first use, and with checkAffected a run that
// touches no row counts as a missing record.
bool Query::runExplicit(const QString &sql, bool inserting, bool checkAffected)
{
    Connection *conn = d->connection;
    // Kept across closes like the SELECT (a detail reopened per student posts the same statements);
    // one that fails after reuse (a MariaDB statement gone stale after a schema change) is prepared
    // anew once.
    constexpr size_t kHoechstens = 64;
    // A full store is emptied as a whole. This has to come before the reference below is taken,
    // which would otherwise point to a removed entry.
    if (d->explicitStatements.size() >= kHoechstens && !d->explicitStatements.count(sql))
        d->explicitStatements.clear();
    ExplicitStatement &kept = d->explicitStatements[sql];
    auto &slot = kept.statement;
    bool reused = bool(slot);
    // A delete has no edit buffer, so the current row supplies the values; without an old buffer,
    // OLD_ and NEW_ names bind the same values.
    const QVariantList &now = editBuffer().isEmpty() && currentValues() ? *currentValues() : editBuffer();
    const QVariantList &before = oldBuffer().isEmpty() ? now : oldBuffer();
    if (!kept.planned || kept.planFields != fieldsStamp())
        planBindings(*this, sql, kept);
    for (;;) {
        if (!slot) {
            d->hookTo(conn);
            slot = conn->prepare(sql);
            if (!slot) {
                d->explicitStatements.erase(sql);
                setError(conn->lastErrorText(), conn->lastError());
                return false;
            }
        }
        Statement &st = *slot;
        st.reset();
        for (const ExplicitStatement::Binding &b : kept.plan)
            st.bind(b.position, b.field < 0 ? param(b.param) : b.old ? before[b.field] : now[b.field]);
        if (st.exec())
            break;
        if (reused) {
            reused = false;
            // The failed statement is thrown away so that the loop prepares it again; the plan
            // stays, since the text and the fields are the same.
            slot.reset();
            continue;
        }
        setError(st.error().message, st.error());
        st.reset();
        return false;
    }
    Statement &st = *slot;
    const qint64 affected = st.affectedRows();
    // Number and row count are read before the reset that follows.
    const qint64 lastId = inserting ? st.lastInsertId() : 0;
    st.reset();
    if (checkAffected && affected == 0) {
        setError(kNotFound);
        return false;
    }
    if (inserting)
        takeBackKey(lastId);
    return true;
}

// Order of a post: resolve table and keys, merge changes of other sessions if asked to, write with
// the caller's SQL or a generated statement, then read the row back through the refresh statement.
// The edit buffer holds the new values and the old buffer the values the row is found by, so a
// changed key still finds its row.
bool Query::internalPost(bool inserting)
{
    Connection *conn = d->connection;
    if (!conn || !conn->isOpen()) {
        setError(QStringLiteral("Keine offene Datenbankverbindung."));
        return false;
    }
    if (!prepareWrite())
        return false;
    if (!inserting && d->mergeMeanwhile && !mergeChangesMeanwhile())
        return false;
    bool ok;
    if (inserting && !d->insertSql.isEmpty()) {
        ok = runExplicit(d->insertSql, true, false);
    } else if (!inserting && !d->modifySql.isEmpty()) {
        ok = runExplicit(d->modifySql, false, true);
    } else {
        if (d->table.isEmpty()) {
            setError(QStringLiteral("Für die Abfrage \"%1\" ist keine Tabelle zum Speichern bekannt.")
                         .arg(objectName()));
            return false;
        }
        if (d->updatable.isEmpty()) {
            // Nothing to write would pass for success and lose the edit.
            setError(QStringLiteral("Die Abfrage \"%1\" hat keine Felder der Tabelle %2 zum Speichern.")
                         .arg(objectName(), d->table));
            return false;
        }
        QVariantList &buf = editBuffer();
        const QVariantList &old = oldBuffer();
        // Statements are prepared once per shape: which fields are written, which keys are NULL.
        std::string shape;
        shape.reserve(size_t(d->updatable.size() + d->keys.size() + 1));
        // One letter for the operation, one digit per updatable field, then for an update one
        // letter per key. Three updatable fields with the first and third written and one key that
        // is not NULL give "U101k". Equal shapes share the same SQL text.
        shape.push_back(inserting ? 'I' : 'U');
        for (int i : std::as_const(d->updatable)) {
            // An insert leaves NULL fields out, so defaults of the database can apply. An update
            // writes every field unless changedOnly is set; an auto-increment column is written
            // only when its value was really changed. Comparing NULL states first keeps NULL apart
            // from an empty or zero value.
            bool use;
            if (inserting)
                use = !isNullValue(buf[i]);
            else if (d->changedOnly || field(i)->isAutoIncrement())
                use = isAssigned(i) &&
                      (isNullValue(buf[i]) != isNullValue(old[i]) || !sameValue(buf[i], old[i]));
            else
                use = true;
            shape.push_back(use ? '1' : '0');
        }
        if (!inserting) {
            if (d->keys.isEmpty()) {
                setError(QStringLiteral("Für die Tabelle %1 ist kein Schlüssel bekannt.").arg(d->table));
                return false;
            }
            // Must be tested before the key letters are added, and keeps an UPDATE with an empty
            // SET list from being built.
            if (shape.find('1') == std::string::npos)
                return true; // nothing changed
            for (int k : std::as_const(d->keys))
                shape.push_back(isNullValue(old[k]) ? 'n' : 'k');
        }
        WriteStatement &ws = d->writeFor(shape);
        if (!ws.statement) {
            QStringList names, marks;
            // The digit of updatable field j stands at j + 1, behind the operation letter.
            for (int j = 0; j < d->updatable.size(); ++j)
                if (shape[j + 1] == '1') {
                    names.append(d->quote(field(d->updatable[j])->originName()));
                    marks.append(QStringLiteral("?"));
                    ws.newValues.append(d->updatable[j]);
                }
            QString sql;
            if (inserting) {
                // A row without a single value needs its own syntax, and MariaDB's differs from
                // that of the other kinds.
                if (names.isEmpty())
                    sql = conn->kind() == DriverKind::MariaDB
                              ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(d->table)
                              : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d->table);
                else
                    sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(d->table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            } else {
                QStringList sets, where;
                for (const QString &n : std::as_const(names))
                    sets.append(n + QStringLiteral("=?"));
                for (int k = 0; k < d->keys.size(); ++k) {
                    const QString n = d->quote(field(d->keys[k])->originName());
                    // The key letters are the tail of the shape: for "U101k" with one key this
                    // reads index 5 - 1 + 0 = 4. A NULL key needs IS NULL, because "=?" matches no
                    // row for NULL, and it takes no value to bind.
                    if (shape[shape.size() - size_t(d->keys.size()) + size_t(k)] == 'n') {
                        where.append(n + QStringLiteral(" IS NULL"));
                    } else {
                        where.append(n + QStringLiteral("=?"));
                        ws.oldValues.append(d->keys[k]);
                    }
                }
                sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                          .arg(d->table, sets.join(QLatin1Char(',')), where.join(QStringLiteral(" AND ")));
            }
            ws.statement = conn->prepare(sql);
            if (!ws.statement) {
                setError(conn->lastErrorText(), conn->lastError());
                // Removes the half-made entry, whose field lists are already filled; a second
                // attempt would append the same fields again. The reference ws is gone after this.
                d->clearWrites();
                return false;
            }
        }
        Statement &st = *ws.statement; // reset after its last use
        // The SET or VALUES marks stand before those of the WHERE part, so new values are bound
        // first and old ones after them.
        int p = 0;
        for (int i : std::as_const(ws.newValues))
            st.bind(p++, buf[i]);
        for (int i : std::as_const(ws.oldValues))
            st.bind(p++, old[i]);
        ok = st.exec();
        if (!ok) {
            setError(st.error().message, st.error());
        } else {
            const qint64 affected = st.affectedRows();
            if (inserting)
                takeBackKey(st.lastInsertId());
            else if (affected == 0) {
                setError(kNotFound);
                ok = false;
            }
        }
        st.reset();
    }
    if (ok && !d->refreshSql.isEmpty()) {
        // Values the database computes come back into the row.
        QVariantMap params;
        const QVariantList &buf = editBuffer();
        // OLD_ is dropped here because the row already carries its new values. After an insert the
        // key has been put into the buffer by takeBackKey, so the refresh statement can find the
        // new row.
        for (const QString &name : parseParamNames(d->refreshSql)) {
            const QString plain =
                name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) ? name.mid(4) : name;
            const int i = fieldIndex(plain);
            params.insert(name, i >= 0 ? buf[i] : param(name));
        }
        // readRow fills a copy, so columns that the refresh statement does not return keep the
        // values just posted.
        QVariantList values = buf;
        bool found = false;
        if (readRow(d->refreshSql, params, values, found) && found) {
            editBuffer() = values;
        } else if (!found) {
            // The row is written; only its read-back failed, which the caller cannot mend.
            qWarning() << "Query" << objectName() << ": refresh after post failed:" << lastError();
            setError(QString());
        }
    }
    return ok;
}

namespace {

// A stored value as the office reads it.
QString meanwhileText(const QVariant &v)
{
    // NULL is shown as the bare word leer, anything else in quotes, so a stored text "leer" can be
    // told apart. A number such as 2.5 appears as "2,5".
    if (isNullValue(v))
        return QStringLiteral("leer");
    const QLocale german(QLocale::German);
    QString text;
    switch (v.typeId()) {
    case QMetaType::QDate:
        text = v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        break;
    case QMetaType::QDateTime:
        text = v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        text = german.toString(v.toDouble());
        break;
    default:
        text = v.toString();
    }
    return u'"' + text + u'"';
}

} // namespace

// Reads the row as it is stored now and compares it field by field with what this edit started
// from. Changes made elsewhere to untouched fields are taken into the buffer. Where both sides
// changed a field to different values, the post is refused once with a message naming those
// fields. It needs the keys and writable fields from prepareWrite.
bool Query::mergeChangesMeanwhile()
{
    QVariantList &buf = editBuffer();
    QVariantList &old = oldBufferForMerge();
    // the row as this edit found it: its key before the edit
    QVariantMap params;
    const QString sql = rowSql(old, params);
    if (sql.isEmpty())
        return false;
    // Without an own refresh statement only the columns of the table count: the query's others
    // are not written.
    const bool nurTabelle = d->refreshSql.isEmpty();
    QVariantList stored = old;
    bool found = false;
    if (!readRow(sql, params, stored, found))
        return false;
    if (!found) {
        setError(kNotFound);
        return false;
    }
    // sameValue is asked only when both values are present; two NULLs count as the same.
    const auto same = [](const QVariant &a, const QVariant &b) {
        return isNullValue(a) == isNullValue(b) && (isNullValue(a) || sameValue(a, b));
    };
    QStringList both;
    QVariantList *row = currentValues(); // what a cancel goes back to
    bool rowTaken = false;
    for (int i = 0; i < stored.size(); ++i) {
        if (same(stored[i], old[i]) || (nurTabelle && !d->updatable.contains(i)))
            continue; // nobody else changed it, or it is not stored
        const Field *f = field(i);
        if (d->ownFields.contains(f->fieldName(), Qt::CaseInsensitive))
            continue; // this edit's stamp, also where it stamps the same name again
        // The row behind the edit takes the stored value too, whichever side wins in the buffer.
        if (row) {
            (*row)[i] = stored[i];
            rowTaken = true;
        }
        // Say the field was 1 when the edit began and is stored as 2 now. A buffer still at 1
        // takes the 2; a buffer at 3 is a conflict and is reported.
        if (same(buf[i], old[i])) {
            buf[i] = stored[i]; // only the other session changed it
            old[i] = stored[i];
        } else if (!same(buf[i], stored[i])) {
            both << QStringLiteral("%1 (jetzt %2)").arg(f->displayLabel(), meanwhileText(stored[i]));
            // In that example old becomes 2, so the next post finds stored and old equal, raises
            // no conflict and writes the 3.
            old[i] = stored[i]; // a second post writes this edit's value over it
        }
    }
    // the row's calculated values (a list's "name, first name") follow what it now holds
    if (rowTaken)
        calcLoaded(*row);
    if (both.isEmpty())
        return true;
    setError(QStringLiteral("Der Datensatz wurde inzwischen von einem anderen Benutzer geändert: %1. Ihre "
                            "Eingabe wurde nicht gespeichert. Speichern Sie erneut, um sie trotzdem zu "
                            "übernehmen, oder brechen Sie die Bearbeitung ab, um die gespeicherten Werte zu "
                            "sehen.")
                 .arg(both.join(QStringLiteral(", "))));
    return false;
}

// Deletes with the caller's SQL or with a generated statement over the keys of the current row.
// The generated form needs a key, since the row could not be singled out without one.
bool Query::internalDelete()
{
    Connection *conn = d->connection;
    if (!conn || !conn->isOpen()) {
        setError(QStringLiteral("Keine offene Datenbankverbindung."));
        return false;
    }
    if (!prepareWrite())
        return false;
    if (!d->deleteSql.isEmpty())
        return runExplicit(d->deleteSql, false, true);
    if (d->table.isEmpty() || d->keys.isEmpty()) {
        setError(QStringLiteral("Für die Abfrage \"%1\" ist keine Tabelle mit Schlüssel zum Löschen bekannt.")
                     .arg(objectName()));
        return false;
    }
    const QVariantList &row = *currentValues();
    // "D" followed by one letter per key, for example "Dk" or "Dkn". The first letter keeps these
    // apart from insert and update shapes in the same map.
    std::string shape("D");
    for (int k : std::as_const(d->keys))
        shape.push_back(isNullValue(row[k]) ? 'n' : 'k');
    WriteStatement &ws = d->writeFor(shape);
    if (!ws.statement) {
        QStringList where;
        for (int k = 0; k < d->keys.size(); ++k) {
            const QString n = d->quote(field(d->keys[k])->originName());
            if (shape[size_t(k) + 1] == 'n') {
                where.append(n + QStringLiteral(" IS NULL"));
            } else {
                where.append(n + QStringLiteral("=?"));
                ws.oldValues.append(d->keys[k]);
            }
        }
        ws.statement = conn->prepare(
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(d->table, where.join(QStringLiteral(" AND "))));
        // As with a post, a failed prepare must not leave an entry with filled key lists behind.
        if (!ws.statement) {
            setError(conn->lastErrorText(), conn->lastError());
            d->clearWrites();
            return false;
        }
    }
    Statement &st = *ws.statement; // reset after its last use
    int p = 0;
    for (int i : std::as_const(ws.oldValues))
        st.bind(p++, row[i]);
    bool ok = st.exec();
    if (!ok)
        setError(st.error().message, st.error());
    else if (st.affectedRows() == 0) {
        setError(kNotFound);
        ok = false;
    }
    st.reset();
    return ok;
}

// Reads one row into values. The result tells whether the read worked and found whether there was
// a row: true with found false means the query ran and returned nothing. Values without a matching
// column are left as they were, so the caller passes in the row it wants updated.
bool Query::readRow(const QString &sql, const QVariantMap &params, QVariantList &values, bool &found)
{
    found = false;
    Connection *conn = d->connection;
    // Kept like the written statements (a list refreshes its row after every post); only on kinds
    // that tell a schema change, and one that fails after reuse is prepared anew once.
    const bool keep = conn->schemaStamp() >= 0;
    std::unique_ptr<Statement> fresh;
    std::unique_ptr<Statement> *slot = &fresh;
    if (keep) {
        constexpr size_t kHoechstens = 64;
        if (d->explicitStatements.size() >= kHoechstens && !d->explicitStatements.count(sql))
            d->explicitStatements.clear();
        // Shares the store with runExplicit. An entry made here has no plan; the bindings below go
        // by name, and runExplicit would plan it on first use.
        slot = &d->explicitStatements[sql].statement;
    }
    bool reused = bool(*slot);
    for (;;) {
        if (!*slot) {
            if (keep)
                d->hookTo(conn);
            *slot = conn->prepare(sql);
            if (!*slot) {
                if (keep)
                    d->explicitStatements.erase(sql);
                setError(conn->lastErrorText(), conn->lastError());
                return false;
            }
        }
        Statement &st = **slot;
        st.reset();
        for (auto it = params.begin(); it != params.end(); ++it)
            st.bind(it.key(), it.value());
        // A kept statement that fails gets one more try in a newly prepared form; one prepared in
        // this call reports its error at once.
        if (st.exec())
            break;
        if (reused) {
            reused = false;
            slot->reset();
            continue;
        }
        setError(st.error().message, st.error());
        st.reset();
        return false;
    }
    Statement &st = **slot;
    if (!st.next()) {
        // No row and an error while stepping look alike from next(), so the error text decides. It
        // is read before the reset.
        const bool ok = st.error().isEmpty();
        st.reset();
        return ok;
    }
    found = true;
    for (int c = 0; c < st.columnCount(); ++c) {
        const int i = fieldIndex(st.column(c).name);
        // Columns are matched by field name, and calculated and lookup fields are skipped; the
        // callers recompute them where needed.
        if (i >= 0 && field(i)->isDataField())
            values[i] = st.value(c);
    }
    st.reset(); // a kept statement must not hold the read open
    return true;
}

// Builds the statement that reads a single row again and fills its parameters. The caller's
// refresh SQL is used as it stands, with field names bound from row and the rest from the query.
// An empty text means failure, with the error set. prepareWrite has to run first, because the keys
// come from there.
QString Query::rowSql(const QVariantList &row, QVariantMap &params)
{
    if (!d->refreshSql.isEmpty()) {
        for (const QString &name : parseParamNames(d->refreshSql)) {
            const QString plain =
                name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) ? name.mid(4) : name;
            const int i = fieldIndex(plain);
            params.insert(name, i >= 0 ? row[i] : param(name));
        }
        return d->refreshSql;
    }
    if (d->keys.isEmpty()) {
        setError(QStringLiteral("Für die Abfrage \"%1\" ist kein Schlüssel bekannt.").arg(objectName()));
        return QString();
    }
    // The query's own statement, narrowed to the key: works for joins too.
    QStringList where;
    for (int k = 0; k < d->keys.size(); ++k) {
        // For a key ID the result reads "SELECT * FROM (...) q_ WHERE q_.`ID`=:tessilKey0", with
        // brackets instead of backticks on ODBC. The numbered names keep the key values apart from
        // the query's own parameters, which the inner text still needs.
        const QString p = QStringLiteral("tessilKey%1").arg(k);
        where.append(QStringLiteral("q_.%1=:%2").arg(d->quote(field(d->keys[k])->fieldName()), p));
        params.insert(p, row[d->keys[k]]);
    }
    for (const QString &name : std::as_const(d->paramNames))
        params.insert(name, param(name));
    QString inner = d->sql.trimmed();
    // A semicolon inside the brackets of a subquery would be a syntax error.
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    return QStringLiteral("SELECT * FROM (%1) q_ WHERE %2").arg(inner, where.join(QStringLiteral(" AND ")));
}

bool Query::refreshRecord()
{
    clearError();
    if (!isActive() || isEmpty()) {
        setError(QStringLiteral("Es gibt keinen Datensatz zum Aktualisieren."));
        return false;
    }
    if (state() != DatasetState::Browse && !checkBrowseMode())
        return false;
    if (!prepareWrite())
        return false;
    QVariantList *row = currentValues();
    QVariantMap params;
    const QString sql = rowSql(*row, params);
    if (sql.isEmpty())
        return false;
    // The read goes into a copy, so the row on display stays unchanged when the read fails or
    // finds nothing.
    QVariantList values = *row;
    bool found = false;
    if (!readRow(sql, params, values, found))
        return false;
    if (!found) {
        setError(QStringLiteral("Der Datensatz ist in der Datenbank nicht mehr vorhanden."));
        return false;
    }
    *row = values;
    // Calculated values depend on the columns just read and have to be right before the change is
    // announced.
    calcLoaded(*row);
    notify(DataEvent::RecordChange, nullptr, currentRow());
    return true;
}

// Reopens the query and returns to the same record, by key where one is known and otherwise by
// position. Key values and record number are collected before the close, while the row can still
// be read. On a closed query it is the same as open().
bool Query::refresh()
{
    clearError();
    if (!isActive())
        return open();
    if (!checkBrowseMode())
        return false;
    QStringList keyNames;
    QVariantList keyValues;
    if (!prepareWrite())
        clearError(); // without a key the position is kept by number
    else if (!isEmpty())
        for (int k : std::as_const(d->keys)) {
            keyNames.append(field(k)->fieldName());
            keyValues.append(field(k)->value());
        }
    const int rec = recNo();
    // Paired with enableControls() below, which is reached after a failed reopen as well.
    disableControls();
    close();
    // Guards against a close that did not take effect; the data set is then left as it is and the
    // result is false.
    const bool ok = !isActive() && open();
    if (ok && !isEmpty()) {
        bool found = false;
        if (!keyNames.isEmpty())
            found = locate(keyNames.join(QLatin1Char(';')),
                           keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues));
        // Falls back to the position when the record is gone or has no key. From record 7, a
        // result that now has 5 rows leads to record 5.
        if (!found && rec > 1)
            setRecNo(std::min(rec, recordCount()));
    }
    enableControls();
    return ok;
}

// Runs the text directly on the connection, without opening the data set or keeping a prepared
// statement. affectedRows is handed through to the connection.
bool Query::execSql(qint64 *affectedRows)
{
    clearError();
    if (!d->connection || !d->connection->isOpen()) {
        setError(QStringLiteral("Keine offene Datenbankverbindung."));
        return false;
    }
    QVariantMap params;
    // The values are taken under the names as spelled in the SQL; a parameter that was not set
    // goes in as an invalid QVariant.
    for (const QString &name : std::as_const(d->paramNames))
        params.insert(name, param(name));
    if (!d->connection->execute(d->sql, params, affectedRows)) {
        setError(d->connection->lastErrorText(), d->connection->lastError());
        return false;
    }
    return true;
}

} // namespace db
