#include "core/db/connection.h"

#include <algorithm>

#include "core/db/drivers/driver.h"

namespace db {

bool DbError::isDuplicateKey() const
{
    switch (driver) {
    case DriverKind::SQLite:
        // SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_CONSTRAINT_UNIQUE
        return code == 1555 || code == 2067;
    case DriverKind::MariaDB:
        // ER_DUP_ENTRY, ER_DUP_ENTRY_WITH_KEY_NAME, ER_DUP_KEY
        return code == 1062 || code == 1586 || code == 1022;
    case DriverKind::ODBC:
        // SQL Server 2627/2601; otherwise the integrity class with a duplicate text
        return code == 2627 || code == 2601 ||
               (sqlState == u"23000" && (message.contains(u"duplicate", Qt::CaseInsensitive) ||
                                         message.contains(u"unique", Qt::CaseInsensitive)));
    case DriverKind::None:
        break;
    }
    return false;
}

bool DbError::isConnectionLoss() const
{
    if (driver != DriverKind::MariaDB)
        return false;
    switch (code) {
    case 1053: // ER_SERVER_SHUTDOWN
    case 1927: // ER_CONNECTION_KILLED
    case 2002: // CR_CONNECTION_ERROR: a new session is refused
    case 2003: // CR_CONN_HOST_ERROR
    case 2006: // CR_SERVER_GONE_ERROR
    case 2013: // CR_SERVER_LOST
    case 2055: // CR_SERVER_LOST_EXTENDED
    case 4031: // ER_CLIENT_INTERACTION_TIMEOUT
        return true;
    default:
        return false;
    }
}

void Statement::bindAll(const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i, values[i]);
}

int ResultSet::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Connection::Connection()
{
    m_noDriver.message = QStringLiteral("Die Datenbankverbindung ist nicht geöffnet.");
    m_noDriver.code = -1;
}

Connection::~Connection()
{
    close();
}

bool Connection::open(const ConnectionParams &params)
{
    close();
    m_params = params;
    m_error = DbError{};
    switch (params.kind) {
    case DriverKind::SQLite:
        d = createSqliteDriver();
        break;
    case DriverKind::MariaDB:
        d = createMariaDbDriver();
        break;
    case DriverKind::ODBC:
        d = createOdbcDriver();
        break;
    case DriverKind::None:
        break;
    }
    if (!d) {
        m_error.code = -1;
        m_error.message = QStringLiteral("Für diese Datenbankart gibt es keinen Treiber.");
        return false;
    }
    if (!d->open(params)) {
        m_error = d->lastError();
        d.reset();
        return false;
    }
    return true;
}

void Connection::close()
{
    // Hooks run once and are gone: a hook may remove or add others while it runs. One it removes
    // does not run (its owner may be gone); one it adds waits for the next close.
    std::map<int, std::function<void()>> hooks = std::move(m_closeHooks);
    m_closeHooks.clear();
    m_closingHooks = &hooks;
    while (!hooks.empty()) {
        std::function<void()> hook = std::move(hooks.begin()->second);
        hooks.erase(hooks.begin());
        hook();
    }
    m_closingHooks = nullptr;
    m_cached.clear();
    ++m_cacheEpoch;
    m_cacheStamp = -1;
    m_catalogues.clear();
    m_catalogueVersion = -1;
    m_readHold.reset();
    m_readTurn = 0;
    if (d) {
        d->close();
        d.reset();
    }
}

int Connection::addCloseHook(std::function<void()> hook)
{
    const int id = ++m_nextHook;
    m_closeHooks.emplace(id, std::move(hook));
    return id;
}

void Connection::removeCloseHook(int id)
{
    m_closeHooks.erase(id);
    if (m_closingHooks)
        m_closingHooks->erase(id);
}

qint64 Connection::schemaStamp()
{
    if (!d)
        return -1;
    switch (m_params.kind) {
    case DriverKind::MariaDB: // its statements read their column list again on every execution
    case DriverKind::SQLite:  // and these whenever SQLite prepared them anew for a changed schema
        return 0;
    case DriverKind::ODBC:
    case DriverKind::None:
        break;
    }
    return -1;
}

bool Connection::isOpen() const
{
    return d && d->isOpen();
}

DriverKind Connection::kind() const
{
    return m_params.kind;
}

const ConnectionParams &Connection::params() const
{
    return m_params;
}

bool Connection::setBeforeWrite(std::function<bool()> hook)
{
    if (!d || !d->hasWriteGate())
        return false;
    WriteGate &gate = d->writeGate();
    if (!hook) {
        gate.beforeWrite = nullptr;
        return true;
    }
    gate.beforeWrite = [this, hook = std::move(hook)] {
        if (hook())
            return true;
        d->writeGate().failure = m_error.isEmpty() ? d->lastError() : m_error;
        return false;
    };
    return true;
}

std::unique_ptr<Statement> Connection::prepare(const QString &sql)
{
    if (!d) {
        m_error = m_noDriver;
        return nullptr;
    }
    auto st = d->prepare(sql);
    m_error = st ? DbError{} : d->lastError();
    return st;
}

namespace {

template <typename Binder>
bool runStatement(Statement *st, DbError &error, Binder bindValues, qint64 *affectedRows,
                  qint64 *lastInsertId = nullptr)
{
    if (!st)
        return false;
    bindValues(*st);
    if (!st->exec()) {
        error = st->error();
        return false;
    }
    if (affectedRows)
        *affectedRows = st->affectedRows();
    if (lastInsertId)
        *lastInsertId = st->lastInsertId();
    return true;
}

bool fetchAll(Statement &st, ResultSet &out, DbError &error)
{
    out.columns.clear();
    out.rows.clear();
    if (!st.exec()) {
        error = st.error();
        return false;
    }
    const int n = st.columnCount();
    while (st.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(st.value(i));
        out.rows.append(std::move(row));
    }
    if (!st.error().isEmpty()) {
        error = st.error();
        return false;
    }
    // column types may have been learnt from the rows
    out.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        out.columns.append(st.column(i));
    return true;
}

} // namespace

bool Connection::keepsStatements() const
{
    // ODBC cannot tell a schema change: nothing is kept there.
    return d && (m_params.kind == DriverKind::SQLite || m_params.kind == DriverKind::MariaDB);
}

Statement *Connection::statementFor(const QString &sql, Use use, std::unique_ptr<Statement> &fresh,
                                    bool *reused, KeptRef *kept)
{
    if (reused)
        *reused = false;
    bool keep = keepsStatements() && (use == Use::NoRows || m_cacheUsers > 0);
    if (keep && use == Use::Rows) {
        // A kept statement that reads rows keeps the column list of the schema it was prepared on;
        // one that only writes is prepared again by the driver when the schema changed.
        const qint64 stamp = schemaStamp();
        if (stamp < 0 || stamp != m_cacheStamp) {
            m_cached.clear();
            ++m_cacheEpoch;
            m_cacheStamp = stamp;
        }
        keep = stamp >= 0;
    }
    if (keep) {
        auto it = m_cached.find(sql);
        if (it == m_cached.end()) {
            if (m_cached.size() >= StatementCache::kMaxStatements) {
                // texts built per call must not pile up: the one used longest ago goes
                auto oldest =
                    std::min_element(m_cached.begin(), m_cached.end(), [](const auto &a, const auto &b) {
                        return a.second.lastUse < b.second.lastUse;
                    });
                m_cached.erase(oldest);
                ++m_cacheEpoch;
            }
            std::unique_ptr<Statement> st = prepare(sql);
            if (!st)
                return nullptr;
            it = m_cached.emplace(sql, Kept{std::move(st), 0, use}).first;
        } else {
            if (reused)
                *reused = true;
            if (use == Use::Rows)
                it->second.use = Use::Rows;
        }
        it->second.lastUse = ++m_useCounter;
        // no reset here: releaseStatement reset it after its last use, or dropped it
        m_error = DbError{}; // as a fresh prepare leaves it
        if (kept)
            *kept = {true, m_cacheEpoch};
        return it->second.statement.get();
    }
    fresh = prepare(sql);
    return fresh.get();
}

void Connection::dropReadingStatements()
{
    for (auto it = m_cached.begin(); it != m_cached.end();) {
        if (it->second.use == Use::Rows) {
            it = m_cached.erase(it);
            ++m_cacheEpoch;
        } else
            ++it;
    }
    m_cacheStamp = -1;
}

void Connection::releaseStatement(const QString &sql, Statement *st, bool ok, const KeptRef &kept)
{
    if (!st || m_cached.empty())
        return;
    // No open cursor or read lock stays behind; a statement that failed is prepared afresh.
    if (ok && kept.kept && kept.epoch == m_cacheEpoch) {
        st->reset(); // nothing left the cache since it was handed out: it is still kept
        return;
    }
    auto it = m_cached.find(sql);
    if (it == m_cached.end() || it->second.statement.get() != st)
        return;
    if (ok) {
        st->reset();
    } else {
        m_cached.erase(it);
        ++m_cacheEpoch;
    }
}

bool Connection::execute(const QString &sql, const QVariantList &params, qint64 *affectedRows,
                         qint64 *lastInsertId)
{
    std::unique_ptr<Statement> fresh;
    KeptRef kept;
    Statement *st = statementFor(sql, Use::NoRows, fresh, nullptr, &kept);
    const bool ok = runStatement(
        st, m_error, [&](Statement &s) { s.bindAll(params); }, affectedRows, lastInsertId);
    releaseStatement(sql, st, ok, kept);
    return ok;
}

bool Connection::execute(const QString &sql, const QVariantMap &params, qint64 *affectedRows)
{
    std::unique_ptr<Statement> fresh;
    KeptRef kept;
    Statement *st = statementFor(sql, Use::NoRows, fresh, nullptr, &kept);
    const bool ok = runStatement(
        st, m_error,
        [&](Statement &s) {
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                s.bind(it.key(), it.value());
        },
        affectedRows);
    releaseStatement(sql, st, ok, kept);
    return ok;
}

template <typename Read> bool Connection::readRows(const QString &sql, Read read)
{
    // A kept statement that fails may have gone stale (MariaDB after a schema change, its result
    // columns no longer match): reading again with a fresh one is harmless, unless rows went out.
    for (int versuch = 0; versuch < 2; ++versuch) {
        std::unique_ptr<Statement> fresh;
        bool reused = false;
        KeptRef kept;
        Statement *st = statementFor(sql, Use::Rows, fresh, &reused, &kept);
        if (!st)
            return false;
        bool again = true;
        const bool ok = read(*st, again);
        releaseStatement(sql, st, ok, kept);
        if (ok || !reused || !again)
            return ok;
    }
    return false;
}

template <typename Binder> bool Connection::selectRows(const QString &sql, ResultSet &out, Binder bindValues)
{
    return readRows(sql, [&](Statement &st, bool &) {
        bindValues(st);
        return fetchAll(st, out, m_error);
    });
}

bool Connection::select(const QString &sql, ResultSet &out, const QVariantList &params)
{
    return selectRows(sql, out, [&](Statement &st) { st.bindAll(params); });
}

bool Connection::selectCatalogue(const QString &sql, ResultSet &out)
{
    // asked before the read: a change during it shows as a new version next time
    const qint64 version = d && d->isOpen() ? d->dataVersion() : -1;
    if (version < 0 || version != m_catalogueVersion) {
        m_catalogues.clear();
        m_catalogueVersion = version;
    }
    if (version >= 0)
        if (auto it = m_catalogues.find(sql); it != m_catalogues.end()) {
            out = it->second;
            m_error = DbError{};
            return true;
        }
    if (!select(sql, out))
        return false;
    // rows read inside a transaction may be rolled back, which no change count shows
    if (version >= 0 && !d->inTransaction()) {
        if (m_catalogues.size() >= kMaxCatalogues)
            m_catalogues.clear();
        m_catalogues.emplace(sql, out);
    }
    return true;
}

bool Connection::select(const QString &sql, ResultSet &out, const QVariantMap &params)
{
    return selectRows(sql, out, [&](Statement &st) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            st.bind(it.key(), it.value());
    });
}

QVariant Connection::scalar(const QString &sql, const QVariantList &params)
{
    for (int versuch = 0; versuch < 2; ++versuch) {
        std::unique_ptr<Statement> fresh;
        bool reused = false;
        KeptRef kept;
        Statement *st = statementFor(sql, Use::Rows, fresh, &reused, &kept);
        if (!st)
            return QVariant();
        st->bindAll(params);
        QVariant value;
        bool ok = st->exec();
        if (ok && st->next())
            value = st->value(0);
        else
            m_error = st->error();
        ok = ok && st->error().isEmpty();
        releaseStatement(sql, st, ok, kept);
        if (ok || !reused) // as in select: a stale kept statement is read once more, fresh
            return value;
    }
    return QVariant();
}

bool Connection::forEachRow(const QString &sql, const QVariantList &params,
                            const std::function<void(const Statement &row)> &eachRow)
{
    return readRows(sql, [&](Statement &st, bool &again) {
        st.bindAll(params);
        bool ok = st.exec();
        if (ok) {
            while (st.next()) {
                again = false; // rows once handed over are not handed over again
                eachRow(st);
            }
            ok = st.error().isEmpty();
        }
        if (!ok)
            m_error = st.error();
        return ok;
    });
}

bool Connection::begin()
{
    if (!d) {
        m_error = m_noDriver;
        return false;
    }
    const bool ok = d->begin();
    m_error = ok ? DbError{} : d->lastError();
    return ok;
}

bool Connection::commit()
{
    if (!d) {
        m_error = m_noDriver;
        return false;
    }
    const bool ok = d->commit();
    m_error = ok ? DbError{} : d->lastError();
    return ok;
}

bool Connection::rollback()
{
    if (!d) {
        m_error = m_noDriver;
        return false;
    }
    const bool ok = d->rollback();
    m_error = ok ? DbError{} : d->lastError();
    return ok;
}

bool Connection::inTransaction() const
{
    return d && d->inTransaction();
}

QStringList Connection::tables()
{
    return d ? d->tables() : QStringList();
}

QList<ColumnInfo> Connection::columns(const QString &table)
{
    return d ? d->columns(table) : QList<ColumnInfo>();
}

const DbError &Connection::lastError() const
{
    return m_error;
}

StatementCache::StatementCache(Connection &connection) : m_connection(&connection)
{
    ++m_connection->m_cacheUsers;
    m_hook = m_connection->addCloseHook([this] {
        --m_connection->m_cacheUsers;
        m_connection = nullptr;
    });
}

StatementCache::~StatementCache()
{
    if (!m_connection)
        return;
    m_connection->removeCloseHook(m_hook);
    if (--m_connection->m_cacheUsers == 0)
        m_connection->dropReadingStatements();
}

void Connection::endReadHold()
{
    if (m_readTurn == 0)
        return;
    m_readTurn = 0;
    if (m_readHold)
        m_readHold->reset();
}

ReadBracket::ReadBracket(Connection *connection) : m_connection(connection)
{
    Connection *c = m_connection;
    if (!c || c->m_readTurn != 0 || c->kind() != DriverKind::SQLite || !c->isOpen() || c->inTransaction())
        return;
    // one row, read from the file: the lock stays until the statement is reset
    if (!c->m_readHold)
        c->m_readHold = c->d->prepare(QStringLiteral("PRAGMA schema_version"));
    if (!c->m_readHold)
        return;
    if (!c->m_readHold->exec()) {
        c->m_readHold->reset();
        return;
    }
    m_turn = c->m_readTurn = ++c->m_readTurns;
}

ReadBracket::~ReadBracket()
{
    if (m_turn != 0 && m_connection->m_readTurn == m_turn)
        m_connection->endReadHold();
}

void ReadBracket::end()
{
    if (m_connection)
        m_connection->endReadHold();
    m_turn = 0;
}

Transaction::Transaction(Connection &connection) : m_connection(connection)
{
    m_active = m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_active)
        m_connection.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    // a failed commit leaves the transaction to the destructor's rollback
    m_active = !m_connection.commit();
    return !m_active;
}

} // namespace db
